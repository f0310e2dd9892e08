// Exceptions, parameter blocks, versions and value conversions of the Firebird layer.
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <cstring>
#include <ctime>

#include "db/fb/FbStatus.h"

namespace IBPP {

namespace {
// Turns the client library's status vectors into exceptions, builds the byte blocks passed on
// attach and service calls, converts timestamps, and keeps two process-wide atomics. Check is the
// hub: it is called after a library call, gathers the engine codes of a failed one into a
// SQLException, and IsConnectionLost and IsValueRefused search those codes later. One atomic holds
// the statement observer, the other counts the holds that let the shutdown callback refuse a
// signal.
std::atomic<StatementObserver> gObserver{nullptr};

std::atomic<int> gSignalHolds{0};

// Asked by the library before it shuts down for a signal (and at exit): a non-zero answer to the
// confirmation question keeps every connection open.
int RefuseSignalShutdown(const int reason, const int mask, void*)
{
    // All three conditions must hold. A shutdown for another reason, or a signal while the count
    // is zero, gets 0 and goes ahead.
    return mask == fb_shut_confirmation && reason == fb_shutrsn_signal && gSignalHolds.load() > 0 ? 1 : 0;
}
} // namespace

Exception::Exception(std::string context, std::string message)
    : mContext(std::move(context)), mMessage(std::move(message))
{
    mWhat = mContext.empty() ? mMessage : mContext + ": " + mMessage;
}

SQLException::SQLException(std::string context, std::string message, int sqlCode, int engineCode,
                           std::vector<int> codes)
    : Exception(std::move(context), std::move(message)), mSqlCode(sqlCode), mEngineCode(engineCode),
      mCodes(std::move(codes))
{
    // HasCode looks only at this list, so an exception built without codes still has to carry its
    // engine code here. That is how the one from ThrowNotConnected is recognised by
    // IsConnectionLost.
    if (mCodes.empty()) mCodes.push_back(engineCode);
    mWhat += " (SQL code " + std::to_string(sqlCode) + ", engine code " + std::to_string(engineCode) + ")";
}

namespace {

bool HasCode(const std::exception& e, std::initializer_list<long> wanted)
{
    const auto* sql = dynamic_cast<const SQLException*>(&e);
    if (!sql) return false;
    // The whole list is searched because the telling code may follow a more general one in the
    // status vector.
    for (int code : sql->Codes())
        for (long w : wanted)
            if (code == w) return true;
    return false;
}

} // namespace

bool IsConnectionLost(const std::exception& e)
{
    return HasCode(e, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection, isc_conn_lost,
                       isc_att_shutdown, isc_shutdown, isc_shutinprog, isc_bad_db_handle, isc_net_server_shutdown,
                       isc_net_connect_err, isc_connect_reject, isc_unavailable});
}

bool IsValueRefused(const std::exception& e)
{
    return HasCode(e, {isc_arith_except, isc_string_truncation, isc_malformed_string, isc_transliteration_failed});
}

bool CheckVersion(uint32_t asked)
{
    // The lowest byte is ignored: 0x01020304 and 0x010203FF match each other, 0x01020404 matches
    // neither.
    return (asked & 0xFFFFFF00u) == (Version & 0xFFFFFF00u);
}

int GDSVersion()
{
    return isc_get_client_major_version() * 10 + isc_get_client_minor_version();
}

bool HoldConnectionsOnSignals()
{
    // The library keeps its callbacks for the life of the process: registered once, steered by
    // the count.
    static const bool registered = [] {
        ISC_STATUS_ARRAY status = {};
        fb_shutdown_callback(status, RefuseSignalShutdown, fb_shut_confirmation, nullptr);
        return !(status[0] == 1 && status[1] != 0);
    }();
    // A hold is counted only when the callback is in place, so a caller that got false has nothing
    // to release.
    if (registered)
        gSignalHolds.fetch_add(1);
    return registered;
}

void ReleaseConnectionsOnSignals()
{
    // A failed exchange reloads holds, so the test against zero is repeated with the fresh count.
    // A release without a hold leaves the count at zero instead of making it negative.
    int holds = gSignalHolds.load();
    while (holds > 0 && !gSignalHolds.compare_exchange_weak(holds, holds - 1)) {
    }
}

void SetStatementObserver(StatementObserver observer)
{
    gObserver.store(observer);
}

Timestamp Timestamp::FromUnix(int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // The fields are in UTC, whatever the local time zone: 0 gives 1970-01-01 00:00:00. ToUnix
    // reverses this with timegm, which also reads UTC.
    gmtime_r(&t, &tm);
    return Timestamp(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

int64_t Timestamp::ToUnix() const
{
    std::tm tm{};
    tm.tm_year = mYear - 1900;
    tm.tm_mon = mMonth - 1;
    tm.tm_mday = mDay;
    tm.tm_hour = mHour;
    tm.tm_min = mMinute;
    tm.tm_sec = mSecond;
    return static_cast<int64_t>(timegm(&tm));
}

namespace detail {

void NotifyStatement(const std::string& sql)
{
    // The pointer is loaded once, so a concurrent reset to null cannot fall between the test and
    // the call.
    if (StatementObserver o = gObserver.load()) o(sql);
}

std::string StatusText(const ISC_STATUS* status)
{
    std::string text;
    const ISC_STATUS* p = status;
    char buf[1024];
    // Each call moves p on to the next message and returns 0 after the last one.
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!text.empty()) text += "; ";
        text += buf;
    }
    return text;
}

void Check(const ISC_STATUS* status, const char* context)
{
    if (status[0] == 1 && status[1] != 0) {
        std::vector<int> codes;
        // A cstring argument takes three slots (tag, length, pointer), the others two. A wrong
        // step would read an argument as a tag.
        for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
            switch (*p) {
            case isc_arg_gds:
                codes.push_back(static_cast<int>(p[1]));
                p += 2;
                break;
            case isc_arg_cstring: p += 3; break;
            default: p += 2; break;
            }
        }
        throw SQLException(context, StatusText(status), static_cast<int>(isc_sqlcode(status)),
                           static_cast<int>(status[1]), std::move(codes));
    }
}

void ThrowNotConnected(const char* context)
{
    throw SQLException(context, "database is not connected", -902, isc_bad_db_handle);
}

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ParamBlock::AddString(char tag, const std::string& value)
{
    if (value.size() > 255) throw LogicException("ParamBlock", "value too long");
    mBytes.push_back(tag);
    mBytes.push_back(static_cast<char>(value.size()));
    mBytes.append(value);
}

void ParamBlock::AddString2(char tag, const std::string& value)
{
    if (value.size() > 65535) throw LogicException("ParamBlock", "value too long");
    mBytes.push_back(tag);
    // Low byte first: a length of 300 is written as 0x2C, 0x01. AddString has just one length
    // byte, hence its limit of 255.
    mBytes.push_back(static_cast<char>(value.size() & 0xFF));
    mBytes.push_back(static_cast<char>((value.size() >> 8) & 0xFF));
    mBytes.append(value);
}

void ParamBlock::AddInt(char tag, int32_t value)
{
    mBytes.push_back(tag);
    mBytes.push_back(4);
    for (int i = 0; i < 4; ++i) mBytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void ParamBlock::AddInt4(char tag, int32_t value)
{
    mBytes.push_back(tag);
    // Unlike AddInt, no length byte is written between the tag and the four value bytes.
    for (int i = 0; i < 4; ++i) mBytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void ParamBlock::AddByte(char tag, char value)
{
    mBytes.push_back(tag);
    mBytes.push_back(1);
    mBytes.push_back(value);
}

std::string ConnectString(const std::string& server, const std::string& name)
{
    return server.empty() ? name : server + ":" + name;
}

} // namespace detail
} // namespace IBPP
