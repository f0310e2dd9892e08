#pragma once
// Setting the station's clocks from the wheel master's time. The master's answer is trusted only
// as far as it is plausible: a value of 100 seconds or less is no time at all, and a time before
// this program was built cannot be right; both are refused. A jump of the clock is logged with
// the old and the new time. The clocks are set through the command runner, never by a shell line.
#include <cstdint>
#include <ctime>
#include <string>

namespace station {

enum class ClockVerdict {
    Set,           // plausible: the clocks are set
    NoTime,        // 100 or less: no usable answer
    BeforeBuild,   // earlier than the program's build time
};

struct ClockDecision {
    ClockVerdict verdict = ClockVerdict::NoTime;
    int64_t jumpSeconds = 0;   // new time minus the clock now (Set only)
};

// Jumps larger than this are logged at WARN.
constexpr int64_t kClockJumpLogSeconds = 60;

// The program's build time (UTC), from the compiler's date and time of this file.
std::time_t BuildTime();

ClockDecision DecideClock(int64_t masterTime, std::time_t now, std::time_t buildTime);

// "Setting localtime to DD.MM.YYYY hh:mm" for the time (UTC).
std::string SettingLocaltimeText(int64_t masterTime);

// Decides, logs and applies a master time through the command runner; source names the query
// in the log lines. True when the clocks were set.
bool ApplyMasterTime(int64_t masterTime, const char* source);

// The master's clock query at start-up: "GetTimestamp" with no parameters on host:port, element
// 0 of the answer array. False when the call fails, times out or answers a fault.
bool QueryStartupTimestamp(const std::string& host, int port, double timeoutSeconds, int64_t& seconds);

// The master's wheel at start-up: "GetDoubleZero" on its game port, true in doubleZero when the
// wheel has a 00 pocket. False when the call fails, times out or answers a fault.
bool QueryStartupDoubleZero(const std::string& host, int port, double timeoutSeconds, bool& doubleZero);

} // namespace station
