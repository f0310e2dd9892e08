#pragma once
// What the log viewers' queries and titles share: the text form of a timestamp column, the
// readable name of the column that holds a row's writer, and the title with the phrase that names
// the viewer's filter. The SQL pieces hold column names only, never values: every value a viewer
// puts into its query is a bound parameter.
#include <string>

namespace logsql {

// The column as "year-month-day hours:minutes:seconds", every field but the year two digits with a
// leading zero (fractions of a second dropped). No alias.
std::string TimeText(const std::string& column);

// The writer column as CLIENT: "WHEEL" for 192.168.0.254, "DATABASE" for "DB", "REMOTE ADMIN" for
// 192.168.0.253, "PLAYBOARD n" for any other 192.168.0.n but .0, else the id with every "_" as a
// blank. Ends with "as CLIENT," (a select list goes on after it).
std::string ClientName(const std::string& column);

// The filter phrases: " [ Showing only <middle>PLATFORM <platform> ]" and
// " [ Showing ALL <middle> - Filter is OFF ]".
std::string OnlyPlatform(const std::string& middle, const std::string& platform);
std::string ShowingAll(const std::string& middle);

// The title, the phrase, and with a player keyboard the hint on the key that changes the filter.
std::string TitleWithFilter(const std::string& title, const std::string& phrase, bool playerKeyboard);

} // namespace logsql
