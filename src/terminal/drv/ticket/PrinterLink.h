#pragma once
// The serial link both ticket printers share: the port through the serial-port seam at the
// printer's speed (9600 for any speed it does not know), 8N1, raw, software flow control for the
// GEN2; a read takes a reply whose bytes come no more than 100 ms apart, waiting at most the read
// budget for all of it together (GEN2 10 ms, Ithaca 950 1 s) and never more than 100 ms after the
// last byte, cut at 1028 bytes; a transaction is write, wait, read.
//
// Threads: the driver thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ticketdrv {

constexpr size_t kReplyRoom = 1028;

struct PrinterLinkSettings {
    const char* closeLine;   // "gen2serial: Device file closed."
    int readBudgetMs;
    bool flowControl;        // XON/XOFF both ways
};

class PrinterLink {
public:
    explicit PrinterLink(const PrinterLinkSettings& settings) : mSettings(settings) {}
    ~PrinterLink() { Close(); }
    PrinterLink(const PrinterLink&) = delete;
    PrinterLink& operator=(const PrinterLink&) = delete;

    // False, with the system's reason printed after the port, when the port does not open.
    bool Open(const std::string& path, int baud);
    void Close();
    bool IsOpen() const { return mFd >= 0; }

    // The count written; -1 without a link or bytes, -2 when a write moves nothing.
    int Write(const uint8_t* data, size_t size);
    int Write(const std::string& text) { return Write(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
    // One reply (possibly empty).
    std::vector<uint8_t> Read();
    // Write, wait waitMs, read: 0 when at least one byte came back (in reply), else -1 after one
    // more wait.
    int Transact(const uint8_t* data, size_t size, int waitMs, std::vector<uint8_t>& reply);
    int Transact(const std::string& text, int waitMs, std::vector<uint8_t>& reply)
    {
        return Transact(reinterpret_cast<const uint8_t*>(text.data()), text.size(), waitMs, reply);
    }

private:
    const PrinterLinkSettings mSettings;
    int mFd = -1;
};

// The printers' search order for "AUTO": /dev/ttyUSB0-2, /dev/ttyS0-3, /dev/ttyUSB3-4, /dev/ttyS4.
const std::vector<std::string>& PrinterPortCandidates();

// The line speed a printer runs at: 9600, 19200, 38400, 57600 or 115200; 9600 for any other value.
int PrinterBaud(int baud);

} // namespace ticketdrv
