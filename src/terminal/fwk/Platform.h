#pragma once
// Seams between the station and the machine it runs on. Everything that reads the clock,
// runs a shell command, syncs disks or reboots goes through these, so tests and the local
// run can step time and never touch the machine for real.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <ctime>
#include <string>
#include <vector>

namespace MyUtils {

// Ticks are milliseconds of the SDL tick counter (32-bit, wraps after ~49.7 days).
class ITimeSource {
public:
    virtual ~ITimeSource() = default;
    virtual uint32_t Ticks() = 0;          // millisecond tick counter
    virtual std::time_t Now() = 0;         // wall clock, seconds since the epoch
};

// The time source in force (the real one unless a test installed another).
ITimeSource& Time();
// Installs a time source; nullptr puts the real one back. The caller keeps ownership.
void SetTimeSource(ITimeSource* source);
inline uint32_t GetTicks() { return Time().Ticks(); }
inline std::time_t GetNow() { return Time().Now(); }

// A time source a test steps by hand.
class ManualTimeSource : public ITimeSource {
public:
    explicit ManualTimeSource(uint32_t ticks = 1000, std::time_t now = 1797206400 /* 2026-12-14 00:00 UTC */);
    uint32_t Ticks() override;
    std::time_t Now() override;
    void SetTicks(uint32_t ticks);
    void SetNow(std::time_t now);
    // Moves both clocks forward by ms milliseconds (the wall clock by whole seconds carried).
    void Advance(uint32_t ms);

private:
    std::atomic<std::uint32_t> mTicks;
    std::atomic<std::int64_t> mNowMs;   // wall clock in milliseconds
};

// Runs commands on the machine. Every shell command, disk sync, clock change and reboot
// of the station goes through the command runner in force.
class ICommandRunner {
public:
    virtual ~ICommandRunner() = default;
    // Runs argv[0] with the given arguments (no shell), waits; returns the exit status or -1.
    virtual int RunArgv(const std::vector<std::string>& argv) = 0;
    // Runs one line through /bin/sh -c (the line is one argument, never spliced), waits;
    // returns the exit status or -1. Output is collected into *output when given.
    virtual int RunShell(const std::string& line, std::string* output = nullptr) = 0;
    // Starts one line through /bin/sh -c in a detached child after delayMs; does not wait.
    virtual void RunShellDetached(const std::string& line, unsigned delayMs = 0) = 0;
    // Flushes file system buffers (sync).
    virtual void Sync() = 0;
    // Reboots (powerOff false) or powers off the machine. Returns -1 when refused or failed.
    virtual int Reboot(bool powerOff) = 0;
    // Sets the system clock (and the hardware clock) to the given UTC time. -1 when refused or failed.
    virtual int SetClock(std::time_t utc) = 0;
};

ICommandRunner& Commands();
// Installs a command runner; nullptr puts the real one back. The caller keeps ownership.
void SetCommandRunner(ICommandRunner* runner);

// The real runner refuses to reboot or set the clock while the environment says this is not a
// production cabinet ("DISABLE_REBOOT_ON_EXIT" set to anything but empty or "0").
bool RebootDisabledByEnvironment();

// A command runner that runs nothing and records what it was asked, for tests.
class RecordingCommandRunner : public ICommandRunner {
public:
    struct Call {
        std::string kind;   // "argv", "shell", "detached", "sync", "reboot", "poweroff", "clock"
        std::string text;   // the command line (argv joined by single spaces) or the clock value
    };
    int RunArgv(const std::vector<std::string>& argv) override;
    int RunShell(const std::string& line, std::string* output = nullptr) override;
    void RunShellDetached(const std::string& line, unsigned delayMs = 0) override;
    void Sync() override;
    int Reboot(bool powerOff) override;
    int SetClock(std::time_t utc) override;

    std::vector<Call> Calls() const;
    void Clear();
    int result = 0;              // what RunArgv/RunShell return
    std::string output;          // what RunShell hands back as output

private:
    void Record(const char* kind, std::string text);
    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
};

} // namespace MyUtils
