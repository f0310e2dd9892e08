#pragma once
// The parameters' change log of the test database (CONFIGURATION_LOG), read committed on a
// connection of its own.
//
// Use (link station_test_db):
//   #include "support/db/ChangeLogRows.h"
//   for (const auto& row : stationtest::ReadChangeLog("TERMINAL_3", "AUDIO_VOLUME")) ...
#include <string>
#include <vector>

namespace stationtest {

struct ChangeLogRow {
    std::string changer;    // CHANGED_BY, "" for NULL
    std::string oldValue;   // "" for NULL
    std::string newValue;   // "" for NULL
};

// The rows of a parameter name, oldest first; of one client id, or of every client for "".
std::vector<ChangeLogRow> ReadChangeLog(const std::string& client, const std::string& name);
// The changers of the rows whose new value is that text, oldest first.
std::vector<std::string> ChangersOf(const std::string& client, const std::string& name, const std::string& newValue);

} // namespace stationtest
