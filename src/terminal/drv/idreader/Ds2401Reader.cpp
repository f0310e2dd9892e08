/*
 * Runs a serial port as a 1-Wire master and follows whether a key is on the bus. Creation opens
 * the named port, or lets the port search try candidates with Probe, then starts a thread whose
 * passes each send a reset. A new presence leads from Reset to ReadRom, which stores the checked
 * bytes before the pass marks the key held and pushes the event; a missing presence undoes the
 * mark. The getter reads that mark first and the bytes second, each under its own lock.
 */
#include "drv/idreader/Ds2401Reader.h"

#include "drv/common/AutoPortScan.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "drv/common/SerialLine.h"
#include "drv/idreader/codec/KnownKeys.h"
#include "drv/idreader/codec/OneWire.h"
#include "fwk/platform/DeviceEventSink.h"

#include <termios.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace ds2401drv {

namespace {
constexpr uint32_t kPassMs = 50;
// A slot's echo comes back within a byte time on a real adapter; the wait for it is bounded here
// (no echo: the slot reads a 1 bit, the reset no presence).
constexpr int kEchoMs = 100;
constexpr int kProbeEchoMs = 300;
constexpr int kResetTries = 5;
} // namespace

// The serial port as a 1-Wire bus master.
class OneWirePort {
public:
    bool Open(const std::string& path)
    {
        if (!mLine.Open(path, 9600, CS8 | CREAD | CLOCAL, "owos")) return false;
        struct termios tio {};
        if (::tcgetattr(mLine.Fd(), &tio) == 0) {
            // Breaks and bytes with framing or parity errors are dropped instead of being read as
            // data, so such an echo counts as none.
            tio.c_iflag |= IGNBRK | IGNPAR;
            ::tcsetattr(mLine.Fd(), TCSANOW, &tio);
        }
        return true;
    }
    void Close() { mLine.Close(); }
    bool IsOpen() const { return mLine.IsOpen(); }
    // Pending bytes in both directions are flushed before the new speed is set, so an old echo is
    // not taken for the answer to the next byte.
    void SetSpeed(bool fast)
    {
        struct termios tio {};
        if (::tcgetattr(mLine.Fd(), &tio) != 0) return;
        ::cfsetispeed(&tio, fast ? B115200 : B9600);
        ::cfsetospeed(&tio, fast ? B115200 : B9600);
        ::tcflush(mLine.Fd(), TCIOFLUSH);
        ::tcsetattr(mLine.Fd(), TCSANOW, &tio);
    }
    // Sends one byte and waits for its echo; false when none came.
    bool Exchange(uint8_t out, uint8_t* echo, int waitMs = kEchoMs)
    {
        if (mLine.Write(&out, 1) != 1) return false;
        return mLine.WaitReadable(waitMs) && mLine.Read(echo, 1) == 1;
    }
    void Discard() { ::tcflush(mLine.Fd(), TCIOFLUSH); }

    bool Reset()
    {
        SetSpeed(false);
        uint8_t echo = onewire::kResetByte;
        for (int i = 0; i < kResetTries; ++i) {
            // A failed exchange counts as an unchanged echo: 0xF0 lies above 0xE0, so Presence is
            // false and the next try follows.
            if (!Exchange(onewire::kResetByte, &echo)) echo = onewire::kResetByte;
            if (onewire::Presence(echo)) break;
        }
        return onewire::Presence(echo);
    }
    void WriteBit(bool bit)
    {
        uint8_t echo = 0;
        Exchange(onewire::SlotByte(bit), &echo);
        // Whatever is still pending goes now; a leftover byte would be read as the next slot's
        // echo and shift the bits after it.
        Discard();
    }
    bool ReadBit()
    {
        uint8_t echo = 0xFF;
        if (!Exchange(0xFF, &echo)) echo = 0xFF;
        Discard();
        return onewire::ReadBit(echo);
    }
    // The byte given reaches the bus complemented: a set bit is sent as a 0 slot.
    void WriteByte(uint8_t byte)
    {
        SetSpeed(true);
        for (int i = 0; i < 8; ++i) WriteBit(((byte >> i) & 1) != 0 ? false : true);
    }
    uint8_t ReadByte()
    {
        SetSpeed(true);
        uint8_t byte = 0;
        // The first slot gives bit 0: if only the first and third echoes are 0xFF, the byte is
        // 0x05.
        for (int i = 0; i < 8; ++i)
            if (ReadBit()) byte |= static_cast<uint8_t>(1u << i);
        return byte;
    }
    // 0 when a 1-Wire adapter answers on the port, -2 when not.
    int Probe()
    {
        SetSpeed(false);
        Discard();
        uint8_t echo = 0, extra = 0;
        if (!Exchange(onewire::kResetByte, &echo, kProbeEchoMs)) return -2;
        // One byte sent may bring back only one; a second within 10 ms rules the port out as an
        // adapter.
        if (mLine.WaitReadable(10) && mLine.Read(&extra, 1) == 1) return -2;
        // An unchanged 0xF0 is accepted as an adapter without a key, while a changed echo must be
        // confirmed as presence by Reset.
        if (echo != onewire::kResetByte && !Reset()) return -2;
        return 0;
    }

private:
    drvcommon::SerialLine mLine;
};

struct Ds2401Context : drvcommon::DriverCore<Ds2401Context> {
    Ds2401Context() : DriverCore("ds2401drv", kPassMs) {}
    // Stop is called here because the members that Pass uses are destroyed right after this body.
    ~Ds2401Context() override { Stop(); }

    int Pass();
    bool ReadRom();

    OneWirePort port;
    drvcommon::DeviceStatusFiles files{"uid"};
    std::mutex idMutex;
    uint8_t id[7] = {};     // under idMutex: ROM bytes 0 to 6 of the last key read
    std::mutex indexMutex;
    int16_t index = -1;     // under indexMutex
    int32_t insertedCode = 0, removedCode = 0;
};

bool Ds2401Context::ReadRom()
{
    // The command byte 0x0F reaches the bus as its complement's slots: 0xFF x4, 0x00 x4.
    port.WriteByte(static_cast<uint8_t>(~onewire::kReadRomCommand));
    uint8_t rom[onewire::kRomSize] = {};
    for (uint8_t& b : rom) b = port.ReadByte();
    switch (onewire::CheckRom(rom)) {
    case onewire::RomCheck::Zeros: drvcommon::PrintLine("ShortCircuit - read only zeros"); return false;
    case onewire::RomCheck::BadCrc: return false;
    case onewire::RomCheck::Ok: break;
    }
    // CheckRom has already caught zeros, so this refuses seven bytes of 0xFF even if the CRC fits.
    // A failed read returns before the copy and leaves the previous bytes in id.
    if (idreader::IsBlankId(rom, 7)) return false;
    std::lock_guard<std::mutex> lock(idMutex);
    std::copy(rom, rom + 7, id);
    return true;
}

int Ds2401Context::Pass()
{
    if (port.Reset()) {
        files.Write("status", "OK");
        // Held through the pause and the ROM read, so ds2401drv_GetId waits meanwhile. ReadRom
        // takes idMutex inside it; code taking the two in the opposite order could deadlock.
        std::lock_guard<std::mutex> lock(indexMutex);
        // A held key is not read again. After a failed read index stays -1, so the next pass that
        // sees presence tries once more.
        if (index == -1) {
            std::printf("Reading...");
            if (PauseUnscaled(80)) {
                if (ReadRom()) {
                    drvcommon::PrintLine("OK.");
                    index = 0;
                    MyUtils::DeviceEvents().Push(insertedCode, 0, 0);
                } else {
                    drvcommon::PrintLine("ERROR");
                }
            }
        }
    } else {
        files.Write("status", "ERROR");
        std::lock_guard<std::mutex> lock(indexMutex);
        if (index != -1) {
            MyUtils::DeviceEvents().Push(removedCode, index, 0);
            index = -1;
        }
    }
    return 0;
}

} // namespace ds2401drv

int ds2401drv_Create(Ds2401Handle* handle, const drvcfg::Ds2401Config* config)
{
    if (!handle || !config) return 1;
    auto c = std::make_unique<ds2401drv::Ds2401Context>();
    c->files.Write("version", "Connecting..");
    // The length is bounded by the field's size, so a name that fills it without a terminating
    // zero is still read correctly.
    const std::string port(config->port, strnlen(config->port, sizeof config->port));
    if (!drvcommon::IsAutoPort(port)) {
        if (!c->port.Open(port)) return -1;
        c->files.Write("version", "1.0");
    } else {
        // An accepted candidate stays open for the thread to use; a refused one is closed before
        // the next is tried.
        const std::string found =
            drvcommon::AutoPortScan("ds2401drv", drvcommon::DefaultPortCandidates(), c->files, [&c](const std::string& p) {
                if (!c->port.Open(p)) return false;
                if (c->port.Probe() == 0) {
                    c->files.Write("status", "OK");
                    c->files.Write("version", "");
                    return true;
                }
                c->port.Close();
                return false;
            });
        if (found.empty()) return -1;
    }
    // Both codes must be set before Start, since Pass reads them without a lock.
    c->insertedCode = config->insertedCode;
    c->removedCode = config->removedCode;
    c->Start(&ds2401drv::Ds2401Context::Pass);
    drvcommon::PrintLine("ds2401drv: Thread started.");
    *handle = c.release();
    return 0;
}

void ds2401drv_Destroy(Ds2401Handle handle) { drvcommon::DestroyDriver(handle, "ds2401drv"); }

int ds2401drv_GetId(Ds2401Handle handle, int16_t* index, uint8_t* id)
{
    if (!handle || (!index && !id)) return -1;
    int16_t held = -1;
    {
        std::lock_guard<std::mutex> lock(handle->indexMutex);
        held = handle->index;
    }
    // The bytes of a removed key stay in id, so this test is what keeps them from being handed
    // out.
    if (held < 0) return 1;
    if (index) *index = held;
    if (id) {
        std::lock_guard<std::mutex> lock(handle->idMutex);
        // The bytes are stored in bus order and handed out reversed: id[0] gets stored byte 6,
        // id[6] stored byte 0.
        for (int i = 0; i < 7; ++i) id[i] = handle->id[6 - i];
    }
    return 0;
}
