// Exceptions, parameter blocks, versions and value conversions of the Firebird layer.
#include <atomic>
#include <cstring>
#include <ctime>

#include "db/fb/FbStatus.h"

namespace IBPP {

namespace {
std::atomic<StatementObserver> gObserver{nullptr};
}

Exception::Exception(std::string context, std::string message)
    : mContext(std::move(context)), mMessage(std::move(message))
{
    mWhat = mContext.empty() ? mMessage : mContext + ": " + mMessage;
}

SQLException::SQLException(std::string context, std::string message, int sqlCode, int engineCode)
    : Exception(std::move(context), std::move(message)), mSqlCode(sqlCode), mEngineCode(engineCode)
{
    mWhat += " (SQL code " + std::to_string(sqlCode) + ", engine code " + std::to_string(engineCode) + ")";
}

bool CheckVersion(uint32_t asked)
{
    return (asked & 0xFFFFFF00u) == (Version & 0xFFFFFF00u);
}

int GDSVersion()
{
    return isc_get_client_major_version() * 10 + isc_get_client_minor_version();
}

void SetStatementObserver(StatementObserver observer)
{
    gObserver.store(observer);
}

Timestamp Timestamp::FromUnix(int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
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
    if (StatementObserver o = gObserver.load()) o(sql);
}

std::string StatusText(const ISC_STATUS* status)
{
    std::string text;
    const ISC_STATUS* p = status;
    char buf[1024];
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!text.empty()) text += "; ";
        text += buf;
    }
    return text;
}

void Check(const ISC_STATUS* status, const char* context)
{
    if (status[0] == 1 && status[1] != 0) {
        throw SQLException(context, StatusText(status), static_cast<int>(isc_sqlcode(status)),
                           static_cast<int>(status[1]));
    }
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
