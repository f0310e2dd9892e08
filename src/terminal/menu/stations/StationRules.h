#pragma once
// What the station overview decides without widgets, threads or a database, so that it is tested
// on its own: where another station's command and status directories are, how a remote command is
// written there, which slot each instance takes, which custom counters a key level shows, and how
// the counters, the reset time and the device status files read.
//
// A remote command goes to another station as one line ("WORD\n") in the file CMD/command_file of
// its directory beside this station's old-games directory; the file command service of that
// station reads every file inside CMD. The line is written to a temporary file in the station's
// directory (beside CMD, so the service never sees a half-written file) and renamed onto
// CMD/command_file, which replaces whatever is there (a symbolic link included) without following
// it. No shell is involved, and the directory names are checked before they are used.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace stations {

// ---- directories and commands

// The directory of a station beside this station's old-games directory: "<oldGamesDir>/../<prefix>
// <number>" for the address rule. Refused (nullopt, with the reason in why) when oldGamesDir is not
// absolute, or the prefix ("NETWORK_ADDR_WITHOUT_NUMBER") is empty or holds "/", ".." or a control
// character, or the number is negative.
std::optional<std::string> AddressDirectory(const std::string& oldGamesDir, const std::string& prefix, int number,
                                            std::string* why = nullptr);
// The directory a station's commands and checks use, by its type: the address rule for a station
// with "STANDALONE" or of type TERMINAL or PLATFORM; for any other station the directory named by
// its number + 150 alone beside the old-games directory (one rule for the check and the write).
// The number that directory and the log line name goes to shownNumber.
std::optional<std::string> CommandDirectory(const std::string& oldGamesDir, const std::string& prefix,
                                            const std::string& type, bool standalone, int number, int* shownNumber,
                                            std::string* why = nullptr);
struct Slot;
// The directory of a slot's station as this station reaches it, for its commands (CMD/) and its
// device status files (VER/): this station's own is its old-games directory, where its file
// command service and its drivers work (on an installation the same directory as its address
// directory, but the station never depends on the names agreeing); any other station's is its
// CommandDirectory.
std::optional<std::string> StationDirectory(const std::string& oldGamesDir, const std::string& prefix,
                                            const Slot& slot, int* shownNumber, std::string* why = nullptr);
// Writes "word\n" to stationDir/CMD/command_file through a temporary file in stationDir. True only
// when every step succeeded; otherwise the reason in why and no temporary file left behind.
bool WriteCommandFile(const std::string& stationDir, const std::string& word, std::string* why = nullptr);

// ---- the station list

struct StationEntry {
    std::string id;
    std::string type;
    int number = -1;
    bool standalone = false;
};
struct Slot {
    bool valid = false;
    bool filled = false;
    StationEntry entry;
    bool isThis = false;
    std::string caption;   // "Terminal 3"; empty while the slot has no station
};
constexpr int kMaxSlots = 19;
// The slots of the overview: min(max(stationCount, entries), 19) of them; the STANDALONE entries
// from the front in list order, the others from the back; entries beyond the slots are ignored.
std::vector<Slot> AssignSlots(int stationCount, const std::vector<StationEntry>& entries, const std::string& ownId);
// "Terminal 3": the type with its first letter kept and the rest lower-cased, a blank, the number.
std::string StationCaption(const std::string& type, int number);

// ---- counters

// The first of the four custom counters a key level shows: 1 → 101, 5 → 201, 6 → 205, else 105.
int FirstCustomCounter(int keyLevel);
// The profit text: "+" before a positive amount's money text; the text as it is otherwise.
std::string ProfitText(int64_t amount, const std::string& moneyText);

// ---- device status

enum class Shade { White, Yellow, Red };
// A temperature's shade: red above redAbove, yellow above yellowAbove, else white (atoi of the text).
Shade TemperatureShade(const std::string& text, int yellowAbove, int redAbove);

struct DeviceTable {
    static constexpr int kRows = 16;
    static constexpr int kColumns = 5;
    std::array<std::array<std::string, kColumns>, kRows> cells{};
    std::array<bool, kRows> visible{};
    std::array<Shade, kRows> shade{};
    // Row 4 holds the bill version (it is longer than 15 characters): "Version" under the Bills
    // row's name, the version in the cells beside it.
    bool longBillVersion = false;
};
// The names of the rows and headers as the message table gives them: (id, default) → text.
using MessageText = std::function<std::string(int id, const std::string& defaultText)>;
// The first line of a status file in the directory, "-" when there is none.
using FirstLine = std::function<std::string(const std::string& directory, const std::string& name)>;
// The device table of a station from its status directory (46 file reads).
DeviceTable ReadDeviceTable(const std::string& statusDir, const FirstLine& read, const MessageText& text);
// The table's column widths for the widths its texts need (needs) within inner pixels: the current
// widths while every text fits them; else each column its need and an even share of what is left;
// when even the needs are more than the room, each a share of it in proportion to its need.
std::vector<int> DeviceColumnWidths(const std::vector<int>& needs, const std::vector<int>& current, int inner);

} // namespace stations
