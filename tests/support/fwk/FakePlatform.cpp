/*
 * Implements a clock that moves only when told to, and recorders that take the place of the
 * command runner and the status-file writer. The runner's methods reduce their arguments to a kind
 * and a line of text, which Record appends under a mutex. Calls and Writes return copies, so a
 * test can inspect them while other threads go on recording. `result` and `output` are read
 * without the lock, so set them beforehand.
 */
#include "support/fwk/FakePlatform.h"

namespace MyUtils {

// Wall time is held in milliseconds so short steps add up: two Advance(600) calls move Now by one
// second, with 200 ms carried.
ManualTimeSource::ManualTimeSource(uint32_t ticks, std::time_t now) : mTicks(ticks), mNowMs(static_cast<int64_t>(now) * 1000) {}
// The cast keeps the low 32 bits: 0x100000005 reads as 5.
uint32_t ManualTimeSource::Ticks() { return static_cast<uint32_t>(mTicks.load()); }
uint64_t ManualTimeSource::Ticks64() { return mTicks.load(); }
std::time_t ManualTimeSource::Now() { return static_cast<std::time_t>(mNowMs.load() / 1000); }
void ManualTimeSource::SetTicks(uint32_t ticks) { mTicks.store(ticks); }
void ManualTimeSource::SetTicks64(uint64_t ticks) { mTicks.store(ticks); }
void ManualTimeSource::SetNow(std::time_t now) { mNowMs.store(static_cast<int64_t>(now) * 1000); }
// Moves the clocks one after the other, so another thread may briefly see only the ticks advanced.
void ManualTimeSource::Advance(uint32_t ms)
{
    mTicks.fetch_add(ms);
    mNowMs.fetch_add(ms);
}

void RecordingCommandRunner::Record(const char* kind, std::string text)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back({kind, std::move(text)});
}

// Arguments are joined without quoting, so {"a b"} and {"a", "b"} record the same text.
int RecordingCommandRunner::RunArgv(const std::vector<std::string>& argv)
{
    std::string joined;
    for (const auto& a : argv)
        joined += (joined.empty() ? "" : " ") + a;
    Record("argv", joined);
    return result;
}

int RecordingCommandRunner::RunArgvOutput(const std::vector<std::string>& argv, std::string* out)
{
    std::string joined;
    for (const auto& a : argv)
        joined += (joined.empty() ? "" : " ") + a;
    Record("argv-output", joined);
    // `output` is handed back whatever `result` is; a null out is skipped.
    if (out)
        *out = output;
    return result;
}

int RecordingCommandRunner::RunShell(const std::string& line, std::string* out)
{
    Record("shell", line);
    if (out)
        *out = output;
    return result;
}

// The delay is dropped here, unlike that of a detached power command.
void RecordingCommandRunner::RunShellDetached(const std::string& line, unsigned) { Record("detached", line); }

int RecordingCommandRunner::RunPowerCommand(const std::vector<std::string>& argv, bool detached, unsigned delayMs)
{
    std::string joined;
    for (const auto& a : argv)
        joined += (joined.empty() ? "" : " ") + a;
    // "x" detached with a delay of 500 is recorded as "x +500ms"; a waited command never shows its
    // delay.
    if (detached && delayMs > 0)
        joined += " +" + std::to_string(delayMs) + "ms";
    Record(detached ? "power-detached" : "power", joined);
    return result;
}

int RecordingCommandRunner::RunSystemCommand(const std::vector<std::string>& argv)
{
    std::string joined;
    for (const auto& a : argv)
        joined += (joined.empty() ? "" : " ") + a;
    Record("system", joined);
    return result;
}

int RecordingCommandRunner::RunClockSourceCommand(const std::vector<std::string>& argv)
{
    std::string joined;
    for (const auto& a : argv)
        joined += (joined.empty() ? "" : " ") + a;
    Record("clock-source", joined);
    return result;
}

void RecordingCommandRunner::RunArgvDetached(const std::vector<std::string>& argv)
{
    std::string joined;
    for (const auto& a : argv)
        joined += (joined.empty() ? "" : " ") + a;
    Record("argv-detached", joined);
}
void RecordingCommandRunner::Sync() { Record("sync", ""); }
// Returns 0 whatever `result` holds, as SetClock does.
int RecordingCommandRunner::Reboot(bool powerOff)
{
    Record(powerOff ? "poweroff" : "reboot", "");
    return 0;
}
int RecordingCommandRunner::SetClock(std::time_t utc)
{
    Record("clock", std::to_string(static_cast<long long>(utc)));
    return 0;
}

std::vector<RecordingCommandRunner::Call> RecordingCommandRunner::Calls() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

void RecordingCommandRunner::Clear()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

void RecordingStatusFileWriter::Write(const std::string& directory, const std::string& name, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mWrites.push_back(directory + "|" + name + "|" + text);
}

std::vector<std::string> RecordingStatusFileWriter::Writes() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mWrites;
}

} // namespace MyUtils
