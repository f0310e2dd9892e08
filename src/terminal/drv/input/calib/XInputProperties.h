#pragma once
// Access to the X server's input devices: the list (id, product name, the name of the device's
// type atom) and the values of a device property as texts. The real access (libXi) opens its own
// connection to the display named by "DISPLAY"; tests hand the calibrator a fake.
//
// Threads: the thread that owns the calibrator (the main thread for the X calibration module).
#include <memory>
#include <string>
#include <vector>

struct XInputDevice {
    long id = 0;
    std::string name;
    std::string type;   // the type atom's name ("TOUCHSCREEN", "KEYBOARD", ...), empty when none
};

class XInputProperties {
public:
    virtual ~XInputProperties() = default;
    // Whether the connection to the X server is open; every other operation fails without one.
    virtual bool connected() const = 0;
    virtual std::vector<XInputDevice> list_devices() = 0;
    // Every value of the property as text. 0; -1 invalid property name; -2 the device could not
    // be opened or the fetch failed; -4 the property has no values.
    virtual int get_property(long device, const std::string& property, std::vector<std::string>& values) = 0;
    // Replaces the property's values in one change (type by atom name, "FLOAT" or "INTEGER";
    // format 8, 16 or 32) and flushes. 0; -1 invalid name, type or value; -2 the device could not
    // be opened.
    virtual int set_property(long device, const std::string& property, const std::string& type, int format,
                             const std::vector<std::string>& values) = 0;
    // Waits until the server has handled every request sent so far.
    virtual void flush() = 0;
};

// The real access: a connection to the display named by "DISPLAY" (not connected when there is
// none or it cannot be reached).
std::unique_ptr<XInputProperties> OpenXInputProperties();
