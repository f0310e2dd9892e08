/*
 * Joins strings into pieces of SQL and title text; nothing here runs a query or keeps state. A
 * column name is pasted as it stands, several times over, so callers pass plain names.
 */
#include "menu/logs/LogSql.h"

namespace logsql {

namespace {

// One field of a timestamp as two digits: 100 + the field, from its second character.
std::string TwoDigits(const char* field, const std::string& column)
{
    // The 100 keeps the leading zero: month 7 becomes 107 and gives 07, and 5.25 seconds become
    // 105.25 and give 05.
    return std::string("substring(100+extract(") + field + " from " + column + ") from 2 for 2)";
}

} // namespace

std::string TimeText(const std::string& column)
{
    return "extract(year from " + column + ")||'-'||" + TwoDigits("month", column) + "||'-'||" +
           TwoDigits("day", column) + " ||' '||" + TwoDigits("hour", column) + "||':'||" +
           TwoDigits("minute", column) + "||':'||" + TwoDigits("second", column);
}

std::string ClientName(const std::string& column)
{
    const std::string& c = column;
    return "           case when " + c + " = '192.168.0.254' then 'WHEEL'"
           "                when " + c + " = 'DB' then 'DATABASE'"
           "                when " + c + " = '192.168.0.253' then 'REMOTE ADMIN'"
           "                when " + c + " like '192.168.0.%' and " + c + " <> '192.168.0.254' and " + c +
           " <> '192.168.0.253' and " + c + " <> '192.168.0.0' then replace(" + c + ", '192.168.0.', 'PLAYBOARD ')"
           "                else replace(" + c + ", '_', ' ') end as CLIENT,";
}

std::string OnlyPlatform(const std::string& middle, const std::string& platform)
{
    return " [ Showing only " + middle + "PLATFORM " + platform + " ]";
}

std::string ShowingAll(const std::string& middle) { return " [ Showing ALL " + middle + " - Filter is OFF ]"; }

std::string TitleWithFilter(const std::string& title, const std::string& phrase, bool playerKeyboard)
{
    // The phrases bring their own leading blank, so none is added here.
    return title + phrase + (playerKeyboard ? " - press [ PAY ] button to change filter" : "");
}

} // namespace logsql
