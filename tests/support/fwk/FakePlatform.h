#pragma once
// Stand-ins for the platform seams: a clock a test steps by hand, a command runner that records
// what it was asked instead of running it and a status-file writer that records its writes.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/StatusFileWriter.h"
#include "fwk/platform/TimeSource.h"

namespace MyUtils {

// A time source a test steps by hand.
class ManualTimeSource : public ITimeSource {
public:
    explicit ManualTimeSource(uint32_t ticks = 1000, std::time_t now = 1797206400 /* 2026-12-14 00:00 UTC */);
    uint32_t Ticks() override;
    uint64_t Ticks64() override;
    std::time_t Now() override;
    void SetTicks(uint32_t ticks);
    // Ticks past the 32-bit wrap (Ticks gives the low 32 bits).
    void SetTicks64(uint64_t ticks);
    void SetNow(std::time_t now);
    // Moves both clocks forward by ms milliseconds (the wall clock by whole seconds carried).
    void Advance(uint32_t ms);

private:
    std::atomic<std::uint64_t> mTicks;
    std::atomic<std::int64_t> mNowMs;   // wall clock in milliseconds
};

// A manual time source that is the one in force for the life of the object.
class InstalledClock : public ManualTimeSource {
public:
    explicit InstalledClock(uint32_t ticks = 1000, std::time_t now = 1797206400 /* 2026-12-14 00:00 UTC */)
        : ManualTimeSource(ticks, now)
    {
        SetTimeSource(this);
    }
    ~InstalledClock() override { SetTimeSource(nullptr); }
    InstalledClock(const InstalledClock&) = delete;
    InstalledClock& operator=(const InstalledClock&) = delete;
};

// A command runner that runs nothing and records what it was asked, for tests.
class RecordingCommandRunner : public ICommandRunner {
public:
    struct Call {
        std::string kind;   // "argv", "argv-output", "argv-detached", "power", "power-detached", "shell", "detached", "sync", "reboot", "poweroff", "clock", "clock-source", "system"
        std::string text;   // the command line (argv joined by single spaces) or the clock value
    };
    int RunArgv(const std::vector<std::string>& argv) override;
    // Recorded as "argv-output"; hands back `output`.
    int RunArgvOutput(const std::vector<std::string>& argv, std::string* out) override;
    int RunShell(const std::string& line, std::string* output = nullptr) override;
    void RunShellDetached(const std::string& line, unsigned delayMs = 0) override;
    void RunArgvDetached(const std::vector<std::string>& argv) override;
    // Recorded as "power" (waited) or "power-detached" (with " +<delay>ms" when delayed).
    int RunPowerCommand(const std::vector<std::string>& argv, bool detached, unsigned delayMs = 0) override;
    int RunClockSourceCommand(const std::vector<std::string>& argv) override;
    // Recorded as "system".
    int RunSystemCommand(const std::vector<std::string>& argv) override;
    void Sync() override;
    int Reboot(bool powerOff) override;
    int SetClock(std::time_t utc) override;

    std::vector<Call> Calls() const;
    void Clear();
    int result = 0;              // what RunArgv/RunShell return
    std::string output;          // what RunShell and RunArgvOutput hand back as output

private:
    void Record(const char* kind, std::string text);
    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
};

// A status-file writer that writes nothing and records each write as "directory|name|text".
class RecordingStatusFileWriter : public IStatusFileWriter {
public:
    void Write(const std::string& directory, const std::string& name, const std::string& text) override;
    void Flush() override {}
    std::vector<std::string> Writes() const;

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mWrites;
};

} // namespace MyUtils
