/*
 * Takes the wheel master's time from query to system clock. The start-up queries share one XML-RPC
 * helper that reduces the answer to a whole number. ApplyMasterTime then reads the current time,
 * has DecideClock judge the master's value against it and the build time, logs what is unusual and
 * hands the accepted value to the command runner. DecideClock itself touches no clock and writes
 * no log, so its rules can be checked with plain numbers. Times are handled in UTC throughout.
 */
#include "app/ClockSync.h"

#include "fwk/base/TLogManager.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/TimeSource.h"

#include <XmlRpc.h>

#include <cstdio>
#include <cstring>

namespace station {

namespace {

// Formats for the log lines in UTC, so the text does not depend on the station's time zone; 0
// gives "1970-01-01 00:00:00".
std::string Utc(std::time_t t)
{
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

} // namespace

std::time_t BuildTime()
{
    // __DATE__ is "Mmm dd yyyy", __TIME__ "hh:mm:ss".
    static const std::time_t built = [] {
        // The month's offset in this string divided by 3 is its zero-based number: "Mar" is found
        // at 6, so tm_mon becomes 2.
        static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
        char month[4] = {0};
        int day = 1, year = 1970, hour = 0, minute = 0, second = 0;
        std::sscanf(__DATE__, "%3s %d %d", month, &day, &year);
        std::sscanf(__TIME__, "%d:%d:%d", &hour, &minute, &second);
        const char* at = std::strstr(kMonths, month);
        std::tm parts{};
        parts.tm_year = year - 1900;
        parts.tm_mon = at ? static_cast<int>(at - kMonths) / 3 : 0;
        parts.tm_mday = day;
        parts.tm_hour = hour;
        parts.tm_min = minute;
        parts.tm_sec = second;
        // The build machine's local time is not known here; a day's margin covers any zone.
        return timegm(&parts) - 24 * 3600;
    }();
    return built;
}

// The two limits are tested in this order, so a tiny or negative value is reported as NoTime and
// not as BeforeBuild. With a build time of 1000, 100 gives NoTime, 999 BeforeBuild and 1000 Set;
// if the clock then reads 1300, jumpSeconds is -300, a step back.
ClockDecision DecideClock(int64_t masterTime, std::time_t now, std::time_t buildTime)
{
    ClockDecision decision;
    if (masterTime <= 100) {
        decision.verdict = ClockVerdict::NoTime;
    } else if (masterTime < static_cast<int64_t>(buildTime)) {
        decision.verdict = ClockVerdict::BeforeBuild;
    } else {
        decision.verdict = ClockVerdict::Set;
        decision.jumpSeconds = masterTime - static_cast<int64_t>(now);
    }
    return decision;
}

// The text says localtime but shows UTC, without the seconds: 86400 gives "Setting localtime to
// 02.01.1970 00:00".
std::string SettingLocaltimeText(int64_t masterTime)
{
    const std::time_t t = static_cast<std::time_t>(masterTime);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "Setting localtime to %02d.%02d.%04d %02d:%02d", parts.tm_mday, parts.tm_mon + 1,
                  parts.tm_year + 1900, parts.tm_hour, parts.tm_min);
    return text;
}

bool ApplyMasterTime(int64_t masterTime, const char* source)
{
    const std::time_t now = MyUtils::GetNow();
    const ClockDecision decision = DecideClock(masterTime, now, BuildTime());
    switch (decision.verdict) {
    case ClockVerdict::NoTime:
        // A missing time is refused without a log line here; the caller sees only the false.
        return false;
    case ClockVerdict::BeforeBuild:
        Logf(LOG_WARN, 0, "%s: master time %s is before this program was built; clock left alone", source,
             Utc(static_cast<std::time_t>(masterTime)).c_str());
        return false;
    case ClockVerdict::Set:
        break;
    }
    // Both directions count and the limit itself is not logged: 60 or -60 stays quiet, 61 or -61
    // is reported. The line is written before the clock is set, so it also appears when setting
    // fails.
    if (decision.jumpSeconds > kClockJumpLogSeconds || decision.jumpSeconds < -kClockJumpLogSeconds)
        Logf(LOG_WARN, 0, "%s: clock jumps by %lld s, from %s to %s", source,
             static_cast<long long>(decision.jumpSeconds), Utc(now).c_str(),
             Utc(static_cast<std::time_t>(masterTime)).c_str());
    if (MyUtils::Commands().SetClock(static_cast<std::time_t>(masterTime)) != 0) {
        Logf(LOG_WARN, 0, "%s: the clock could not be set", source);
        return false;
    }
    return true;
}

namespace {

// One start-up call with no parameters; element 0 of the answer array as a whole number.
bool QueryFirstNumber(const char* method, const std::string& host, int port, double timeoutSeconds, int64_t& number)
{
    try {
        XmlRpc::XmlRpcClient client(host.c_str(), port);
        XmlRpc::XmlRpcValue params;
        params.setSize(0);
        XmlRpc::XmlRpcValue answer;
        const bool done = client.execute(method, params, answer, timeoutSeconds);
        // The fault flag is read before the client is closed, and both results are judged
        // afterwards, so a failed call closes its connection too.
        const bool fault = client.isFault();
        client.close();
        if (!done || fault)
            return false;
        // The type is tested first because size() and the index below only make sense on an array.
        if (answer.getType() != XmlRpc::XmlRpcValue::TypeArray || answer.size() < 1)
            return false;
        XmlRpc::XmlRpcValue& first = answer[0];
        if (first.getType() == XmlRpc::XmlRpcValue::TypeInt) {
            number = static_cast<int>(first);
            return true;
        }
        // A boolean counts as 1 or 0, which lets a yes-or-no answer pass through the same number
        // as a numeric one.
        if (first.getType() == XmlRpc::XmlRpcValue::TypeBoolean) {
            number = static_cast<bool>(first) ? 1 : 0;
            return true;
        }
        if (first.getType() == XmlRpc::XmlRpcValue::TypeDouble) {
            // The fraction is cut off towards zero: 12.9 becomes 12.
            number = static_cast<int64_t>(static_cast<double>(first));
            return true;
        }
        if (first.getType() == XmlRpc::XmlRpcValue::TypeString) {
            const std::string text = first;
            char* end = nullptr;
            number = std::strtoll(text.c_str(), &end, 10);
            // Leading digits are enough, so "12 s" gives 12. Text without any gives false, but
            // number has then been set to 0, so use it only after true.
            return end != text.c_str();
        }
    } catch (const XmlRpc::XmlRpcException& e) {
        Logf(LOG_WARN, 0, "%s: %s", method, e.getMessage().c_str());
    }
    return false;
}

} // namespace

bool QueryStartupTimestamp(const std::string& host, int port, double timeoutSeconds, int64_t& seconds)
{
    return QueryFirstNumber("GetTimestamp", host, port, timeoutSeconds, seconds);
}

bool QueryStartupDoubleZero(const std::string& host, int port, double timeoutSeconds, bool& doubleZero)
{
    int64_t answer = 0;
    // The answer goes into a local first, so doubleZero keeps the caller's value when the query
    // fails.
    if (!QueryFirstNumber("GetDoubleZero", host, port, timeoutSeconds, answer))
        return false;
    doubleZero = answer != 0;
    return true;
}

} // namespace station
