#pragma once
// The simulator's devices and its command loop (see README.md). One thread: the loop polls the
// pty masters and the command input.
#include "drv/line/DeviceLine.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace devicesim {

struct Device {
    std::string name;
    std::string kind;
    std::string path;   // the station's end
    int master = -1;
    int slave = -1;     // kept open so the master never sees a hang-up between station runs
    devline::LineSplitter splitter;
    std::vector<std::string> received;
    bool muted = false;
    bool holdAcks = false;
    int heldAcks = 0;
    // validators
    bool enabled = false;
    int escrowChannel = 0;
    std::string escrowTicket;
    // printers
    int flags = 1 | 16;   // ready, paper loaded
    bool jobHeld = false;
    // boards
    std::array<uint8_t, 32> status{};
    std::vector<uint8_t> settings;
    std::vector<uint8_t> eeprom;
    bool coinEnabled = false;
    int switches = 0;

    bool IsValidator() const;
    bool IsPrinter() const;
    bool IsBoard() const;   // Velto or BrexaV6
    // A hopper's (0, 1) word of the status reply at offset word (0 unpaid, 2 stock).
    int HopperWord(size_t hopper, size_t word) const;
    void SetHopperWord(size_t hopper, size_t word, int value);
};

class Simulator {
public:
    // Makes the pty pairs; false (with a message on standard error) when one cannot be made.
    bool Add(const std::string& name, const std::string& kind);
    bool WriteReadyFile(const std::string& path) const;
    void SetLog(const std::string& path) { mLogPath = path; }
    // Runs until "quit", or until the command input ends unless stay.
    int Run(int commandFd, bool prompt, bool stay);

    // One command line; the reply lines (the first starts with "ok" or "err").
    std::vector<std::string> Command(const std::string& line);

private:
    Device* Find(const std::string& name);
    void Send(Device& d, const std::string& word, std::vector<std::string> args = {});
    // A board's status reply as it is now.
    void SendStatus(Device& d);
    void SendRaw(Device& d, const std::string& bytes);
    void OnBytes(Device& d, const char* data, size_t size);
    void OnLine(Device& d, const std::string& text);
    void OnRequest(Device& d, const devline::Line& line);
    void Ack(Device& d);
    void Note(const std::string& text) const;

    std::vector<std::unique_ptr<Device>> mDevices;
    std::string mLogPath;
};

} // namespace devicesim
