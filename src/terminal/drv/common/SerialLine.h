#pragma once
// A driver's serial line: opened through the serial-port seam (fwk/platform/SerialPort.h: port
// rules, terminal check, pseudo-terminals only under STATION_SERIAL_PTY_ONLY), then set to the
// driver's control flags on zeroed termios (no input, output or local processing, VMIN = VTIME =
// 0, so a read returns at once with what is there), pending input discarded. Close puts back the
// settings found after opening.
//
// Threads: the driver thread.
#include <termios.h>

#include <string>

namespace drvcommon {

class SerialLine {
public:
    SerialLine() = default;
    ~SerialLine() { Close(); }
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // prefix names the driver in its lines ("id003", "ICTserial"); controlFlags are the c_cflag
    // bits besides the speed (CS8 | PARENB | CREAD | CLOCAL ...). False, with the reason printed,
    // when the port does not open.
    bool Open(const std::string& path, int baud, tcflag_t controlFlags, const char* prefix);
    void Close();
    bool IsOpen() const { return mFd >= 0; }
    int Fd() const { return mFd; }
    const std::string& Path() const { return mPath; }

    // One non-blocking read / write; the count moved, 0 when nothing could be moved.
    size_t Read(void* buffer, size_t size);
    size_t Write(const void* data, size_t size);
    // Drops what was received and not read yet.
    void DiscardInput();
    // Waits (unscaled, at most ms) until a byte can be read; false on time-out or error.
    bool WaitReadable(int ms);

private:
    int mFd = -1;
    std::string mPath;
    std::string mPrefix;
    struct termios mSaved {};
    bool mHaveSaved = false;
};

} // namespace drvcommon
