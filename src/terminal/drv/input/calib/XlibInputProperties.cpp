// The X input device access over libXi (the X server's input extension).
#include "drv/input/calib/XInputProperties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// While a request of ours is in flight an X error (a device gone, a property of the wrong type)
// must not end the program as Xlib's default handler does: it is noted and the call fails.
std::atomic<bool> gXError{false};
// Xlib ignores the return value, and a handler must not send requests of its own, so this only
// sets the flag.
int NoteXError(Display*, XErrorEvent*)
{
    gXError = true;
    return 0;
}

// Swaps in NoteXError for one scope. Xlib's error handler is process-wide and gXError is shared,
// so guards must not overlap: a second one would clear what the first has noted.
class XErrorGuard {
public:
    explicit XErrorGuard(Display* display) : mDisplay(display)
    {
        gXError = false;
        mOld = XSetErrorHandler(NoteXError);
    }
    ~XErrorGuard()
    {
        // Errors arrive later than the requests that cause them. Syncing first brings in the last
        // ones, such as from XCloseDevice, while NoteXError is still installed; otherwise they
        // would reach the old handler.
        XSync(mDisplay, False);
        XSetErrorHandler(mOld);
    }
    // Whether an error came back for the requests sent so far.
    bool Failed()
    {
        // The round trip is needed because a one-way request returns before the server has judged
        // it.
        XSync(mDisplay, False);
        return gXError.load();
    }

private:
    Display* mDisplay;
    XErrorHandler mOld;
};

// Holds one display connection for its lifetime. The property calls resolve the atom, put up an
// XErrorGuard, open the device for this one call, send the request and close the device again, so
// no device handle is kept between calls.
class XlibInputProperties final : public XInputProperties {
public:
    XlibInputProperties()
    {
        mDisplay = XOpenDisplay(nullptr);
        // False lets the server create the atom when nobody has used the name yet.
        if (mDisplay) mFloat = XInternAtom(mDisplay, "FLOAT", False);
    }
    ~XlibInputProperties() override
    {
        if (mDisplay) XCloseDisplay(mDisplay);
    }

    bool connected() const override { return mDisplay != nullptr && mFloat != None; }

    std::vector<XInputDevice> list_devices() override
    {
        std::vector<XInputDevice> out;
        if (!connected()) return out;
        int count = 0;
        XDeviceInfo* info = XListInputDevices(mDisplay, &count);
        for (int i = 0; info && i < count; ++i) {
            XInputDevice d;
            d.id = static_cast<long>(info[i].id);
            d.name = info[i].name ? info[i].name : "";
            // None names no atom, and asking the server for its name would raise an X error; the
            // type stays empty instead.
            if (info[i].type != None) d.type = AtomName(info[i].type);
            out.push_back(d);
        }
        // Frees the names along with the list, which is why they were copied into strings above.
        if (info) XFreeDeviceList(info);
        return out;
    }

    int get_property(long device, const std::string& property, std::vector<std::string>& values) override
    {
        values.clear();
        const Atom prop = PropertyAtom(property);
        // Must come before the guard: without a connection PropertyAtom gives None, and the guard
        // would sync on a null display.
        if (prop == None) return -1;
        XErrorGuard guard(mDisplay);
        XDevice* dev = Open(device);
        if (!dev) return -2;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Offset and length count 32-bit units, so one fetch brings at most 4000 bytes.
        // AnyPropertyType accepts whatever type is stored and reports it in type and format.
        const int status = XGetDeviceProperty(mDisplay, dev, prop, 0, 1000, False, AnyPropertyType, &type, &format,
                                              &items, &after, &data);
        // Closed before the result is looked at, so no return below has to release the device.
        XCloseDevice(mDisplay, dev);
        if (status != Success || guard.Failed()) {
            if (data) XFree(data);
            return -2;
        }
        if (items == 0) {
            if (data) XFree(data);
            return -4;
        }
        // Xlib delivers 32-bit items as longs, so on a 64-bit system they lie 8 bytes apart, not
        // 4.
        const size_t step = format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long);
        const unsigned char* ptr = data;
        for (unsigned long i = 0; i < items; ++i) {
            char text[64];
            if (type == XA_ATOM && format == 32) {
                values.push_back(AtomName(static_cast<Atom>(*reinterpret_cast<const long*>(ptr))));
            } else if (type == XA_INTEGER || type == XA_CARDINAL) {
                // Reads each width as signed first; the cardinal branch below turns it back into
                // unsigned.
                long v = format == 8 ? *reinterpret_cast<const signed char*>(ptr)
                       : format == 16 ? *reinterpret_cast<const short*>(ptr) : *reinterpret_cast<const long*>(ptr);
                // Narrowing to the item's own width removes the sign extension: the byte 0xFF was
                // read as -1 and prints as 255.
                if (type == XA_CARDINAL)
                    std::snprintf(text, sizeof text, "%lu",
                                  format == 8 ? static_cast<unsigned long>(static_cast<unsigned char>(v))
                                  : format == 16 ? static_cast<unsigned long>(static_cast<unsigned short>(v))
                                                 : static_cast<unsigned long>(static_cast<unsigned int>(v)));
                else
                    std::snprintf(text, sizeof text, "%ld", v);
                values.emplace_back(text);
            } else if (type == XA_STRING) {
                if (format != 8) {
                    values.emplace_back("<Unknown string format>");
                    break;
                }
                // String items are bytes, and one property can hold several texts separated by
                // NULs. With the six bytes of "ab", NUL, "cd", NUL, the first round takes 2
                // characters, moves ptr by 3 and i by 2, and the loop's own ++i makes it 3, where
                // "cd" starts. The limit covers a last text without a NUL.
                const size_t left = items - i;
                const size_t len = strnlen(reinterpret_cast<const char*>(ptr), left);
                values.emplace_back(reinterpret_cast<const char*>(ptr), len);
                ptr += len + 1;
                i += len;
                // Skips the fixed step below, as ptr has already moved past the text.
                continue;
            } else if (type == mFloat && format == 32) {
                float f = 0;
                // The float's bits are the first four bytes of the long, where set_property puts
                // them too.
                std::memcpy(&f, ptr, sizeof f);
                std::snprintf(text, sizeof text, "%f", static_cast<double>(f));
                values.emplace_back(text);
            } else {
                // One text stands for the whole property, since items of an unknown type can't be
                // read one by one; the call still returns 0.
                values.push_back("<unknown type: '" + AtomName(type) + "'>");
                break;
            }
            ptr += step;
        }
        if (data) XFree(data);
        return 0;
    }

    int set_property(long device, const std::string& property, const std::string& type, int format,
                     const std::vector<std::string>& values) override
    {
        const Atom prop = PropertyAtom(property);
        // Bad arguments are refused before anything is sent to the device.
        if (prop == None || values.empty() || (format != 8 && format != 16 && format != 32)) return -1;
        const bool isFloat = type == "FLOAT";
        if (isFloat && format != 32) return -1;
        if (!isFloat && type != "INTEGER") return -1;
        // One buffer for each item width; the format picks which one is sent. Floats fill only the
        // longs, hence the demand for format 32 above.
        std::vector<long> longs(values.size());
        std::vector<short> shorts(values.size());
        std::vector<char> chars(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            if (isFloat) {
                const float f = std::strtof(values[i].c_str(), nullptr);
                std::memcpy(&longs[i], &f, sizeof f);   // a 32-bit item occupies a long in Xlib's data
            } else {
                longs[i] = std::strtol(values[i].c_str(), nullptr, 10);
                shorts[i] = static_cast<short>(longs[i]);
                chars[i] = static_cast<char>(longs[i]);
            }
        }
        // Put up before Open, because opening a device that is gone raises an X error.
        XErrorGuard guard(mDisplay);
        XDevice* dev = Open(device);
        if (!dev) return -2;
        const unsigned char* data = format == 32 ? reinterpret_cast<const unsigned char*>(longs.data())
                                  : format == 16 ? reinterpret_cast<const unsigned char*>(shorts.data())
                                                 : reinterpret_cast<const unsigned char*>(chars.data());
        // Gets no reply, so a refusal by the server shows only in the sync of guard.Failed().
        XChangeDeviceProperty(mDisplay, dev, prop, isFloat ? mFloat : XA_INTEGER, format, PropModeReplace, data,
                              static_cast<int>(values.size()));
        const bool failed = guard.Failed();
        XCloseDevice(mDisplay, dev);
        return failed ? -2 : 0;
    }

    void flush() override
    {
        if (mDisplay) XSync(mDisplay, False);
    }

private:
    std::string AtomName(Atom atom)
    {
        char* name = XGetAtomName(mDisplay, atom);
        // A nameless atom becomes its number, a form that PropertyAtom also accepts.
        if (!name) return std::to_string(atom);
        std::string text(name);
        XFree(name);
        return text;
    }
    // A name of decimal digits is the atom's number; any other is interned.
    Atom PropertyAtom(const std::string& property)
    {
        if (!connected()) return None;
        Atom atom = None;
        if (!property.empty() && property.find_first_not_of("0123456789") == std::string::npos)
            atom = static_cast<Atom>(std::strtoul(property.c_str(), nullptr, 10));
        else
            atom = XInternAtom(mDisplay, property.c_str(), False);
        // Reached without a connection too, and for digits that come to 0, which is None.
        if (atom == None) std::fprintf(stderr, "invalid property '%s'\n", property.c_str());
        return atom;
    }
    XDevice* Open(long device)
    {
        XDevice* dev = connected() ? XOpenDevice(mDisplay, static_cast<XID>(device)) : nullptr;
        if (!dev) std::fprintf(stderr, "unable to open device '%ld'\n", device);
        return dev;
    }

    Display* mDisplay = nullptr;
    Atom mFloat = None;
};

} // namespace

std::unique_ptr<XInputProperties> OpenXInputProperties() { return std::make_unique<XlibInputProperties>(); }
