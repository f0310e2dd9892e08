/*
 * Holds the station overview's decisions as plain functions. For a remote command,
 * StationDirectory picks the slot's directory, going through CommandDirectory and AddressDirectory
 * for other stations, and WriteCommandFile then puts the word there. AssignSlots makes the slots
 * that StationDirectory takes, and ReadDeviceTable fills the status table from a directory through
 * the reader it is given. Functions that can refuse report the reason through the optional why and
 * leave it untouched on success.
 */
#include "menu/stations/StationRules.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stations {

namespace {

void Tell(std::string* why, const std::string& text)
{
    if (why != nullptr)
        *why = text;
}

bool HasControl(const std::string& text)
{
    // The cast matters: iscntrl is undefined for a negative char, which bytes above 127 can be.
    return std::any_of(text.begin(), text.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

bool OldGamesDirUsable(const std::string& oldGamesDir, std::string* why)
{
    if (oldGamesDir.empty() || oldGamesDir.front() != '/' || HasControl(oldGamesDir)) {
        Tell(why, "the old-games directory '" + oldGamesDir + "' is not an absolute path");
        return false;
    }
    return true;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Only builds the text and does not look at the disk: "/games/old", "st" and 7 give
// "/games/old/../st7". The system resolves the "..", so the old-games directory must exist when
// the path is used.
std::optional<std::string> AddressDirectory(const std::string& oldGamesDir, const std::string& prefix, int number,
                                            std::string* why)
{
    if (!OldGamesDirUsable(oldGamesDir, why))
        return std::nullopt;
    // Keeps the prefix and number a single name beside the old-games directory; a "/" or ".."
    // could lead elsewhere.
    if (prefix.empty() || prefix.find('/') != std::string::npos || prefix.find("..") != std::string::npos ||
        HasControl(prefix)) {
        Tell(why, "the station address prefix '" + prefix + "' cannot name a directory");
        return std::nullopt;
    }
    if (number < 0) {
        Tell(why, "no station number");
        return std::nullopt;
    }
    return oldGamesDir + "/../" + prefix + std::to_string(number);
}

std::optional<std::string> CommandDirectory(const std::string& oldGamesDir, const std::string& prefix,
                                            const std::string& type, bool standalone, int number, int* shownNumber,
                                            std::string* why)
{
    // Set before any check, so a refusal also leaves the caller a number to show.
    if (shownNumber != nullptr)
        *shownNumber = number;
    if (standalone || type == "TERMINAL" || type == "PLATFORM")
        return AddressDirectory(oldGamesDir, prefix, number, why);
    if (!OldGamesDirUsable(oldGamesDir, why))
        return std::nullopt;
    // This branch does not pass through AddressDirectory and needs its own check; the default
    // number -1 would otherwise name directory 149.
    if (number < 0) {
        Tell(why, "no station number");
        return std::nullopt;
    }
    // Station 7 is shown as 157, the same number as in the path returned below.
    if (shownNumber != nullptr)
        *shownNumber = number + 150;
    return oldGamesDir + "/../" + std::to_string(number + 150);
}

std::optional<std::string> StationDirectory(const std::string& oldGamesDir, const std::string& prefix,
                                            const Slot& slot, int* shownNumber, std::string* why)
{
    const StationEntry& e = slot.entry;
    // Only other stations need a prefix and a number; for this one an empty prefix or a negative
    // number is no obstacle.
    if (!slot.isThis)
        return CommandDirectory(oldGamesDir, prefix, e.type, e.standalone, e.number, shownNumber, why);
    if (shownNumber != nullptr)
        *shownNumber = e.number;
    if (!OldGamesDirUsable(oldGamesDir, why))
        return std::nullopt;
    return oldGamesDir;
}

bool WriteCommandFile(const std::string& stationDir, const std::string& word, std::string* why)
{
    // A line break in the word would put more than one line into the command file.
    if (word.empty() || HasControl(word)) {
        Tell(why, "not a command word");
        return false;
    }
    std::string temp = stationDir + "/.command_file.XXXXXX";
    // mkstemp replaces the X's in temp itself, so from here on temp is the real file name.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        Tell(why, "cannot write in " + stationDir + ": " + std::strerror(errno));
        return false;
    }
    const std::string line = word + "\n";
    // A short write counts as a failure, so a cut-off word is not renamed into place.
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    int error = ok ? 0 : errno;
    // The close error is taken only if the write succeeded; the first failure is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // mkstemp creates the file for its owner only. The mode is widened before the rename, so a
    // reader under another user can open the file as soon as it appears.
    if (ok && ::chmod(temp.c_str(), 0644) != 0) {
        ok = false;
        error = errno;
    }
    const std::string target = stationDir + "/CMD/command_file";
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    // Also reached when CMD does not exist, since the rename then fails. The message uses the
    // saved error because unlink may change errno.
    if (!ok) {
        ::unlink(temp.c_str());
        Tell(why, "cannot write " + target + ": " + std::strerror(error));
    }
    return ok;
}

std::string StationCaption(const std::string& type, int number)
{
    // An empty type is handled apart because substr(1) on an empty string throws.
    std::string text = type.empty() ? type : type.substr(0, 1) + Lower(type.substr(1));
    return text + " " + std::to_string(number);
}

std::vector<Slot> AssignSlots(int stationCount, const std::vector<StationEntry>& entries, const std::string& ownId)
{
    // The larger of the two counts wins, so a station count that is too low still leaves room for
    // the entries, up to kMaxSlots.
    const int count = std::min(std::max(stationCount, static_cast<int>(entries.size())), kMaxSlots);
    std::vector<Slot> slots(static_cast<size_t>(std::max(count, 0)));
    for (Slot& s : slots)
        s.valid = true;
    int rcOnly = static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                                [](const StationEntry& e) { return !e.standalone; }));
    int standalone = 0;
    for (const StationEntry& e : entries) {
        // Counting rcOnly down keeps the list order at the back: with 5 slots and 2 such entries
        // the first gets 5 - 2 = 3 and the second 5 - 1 = 4. With 20 of them and 19 slots the
        // first gets -1 and is dropped below.
        const int at = e.standalone ? standalone++ : count - rcOnly--;
        if (at < 0 || at >= count)
            continue;
        Slot& slot = slots[static_cast<size_t>(at)];
        // A slot that a station already took keeps it.
        if (slot.filled)
            continue;
        slot.filled = true;
        slot.entry = e;
        slot.caption = StationCaption(e.type, e.number);
        // An empty own id matches no station, even one whose id is empty too.
        slot.isThis = e.standalone && !ownId.empty() && e.id == ownId;
    }
    return slots;
}

int FirstCustomCounter(int keyLevel)
{
    switch (keyLevel) {
    case 1: return 101;
    case 5: return 201;
    case 6: return 205;
    default: return 105;
    }
}

std::string ProfitText(int64_t amount, const std::string& moneyText)
{
    return amount > 0 ? "+" + moneyText : moneyText;
}

Shade TemperatureShade(const std::string& text, int yellowAbove, int redAbove)
{
    // atoi stops at the first character that is no digit, so "45.7" counts as 45 and "-" as 0. The
    // limits themselves belong to the lower shade: with 40 and 50, a value of 50 is yellow and 51
    // is red.
    const int value = std::atoi(text.c_str());
    if (value > redAbove)
        return Shade::Red;
    if (value > yellowAbove)
        return Shade::Yellow;
    return Shade::White;
}

// Makes 44 reads, four for each of the ten devices and one for each of the four readings. The row
// numbers in the two tables are positions in the result; row 4 is left out of them because the
// bill version uses it.
DeviceTable ReadDeviceTable(const std::string& statusDir, const FirstLine& read, const MessageText& text)
{
    DeviceTable t;
    t.visible.fill(true);
    t.shade.fill(Shade::White);
    t.cells[0] = {"", text(1786, "Type"), text(1787, "Port"), text(1788, "Status"), text(1789, "Version")};
    struct Device {
        int row;
        int id;
        const char* name;
        const char* prefix;
    };
    const Device devices[] = {
        {1, 1762, "Coins", "coin"},        {2, 1778, "Hopper", "hopper"},     {3, 1761, "Bills", "bill"},
        {5, 1779, "Tickets", "ticket"},    {6, 1780, "User ID", "uid"},       {7, 1781, "Keyboard", "keyboard"},
        {8, 1782, "Touch", "touch"},       {9, 1783, "Switches", "switches"}, {10, 1784, "Counters", "counters"},
        {11, 1785, "Online", "sas"},
    };
    for (const Device& d : devices) {
        auto& row = t.cells[static_cast<size_t>(d.row)];
        row[0] = text(d.id, d.name);
        const std::string p = d.prefix;
        row[1] = read(statusDir, p + ".type");
        row[2] = read(statusDir, p + ".port");
        row[3] = read(statusDir, p + ".status");
        row[4] = read(statusDir, p + ".version");
    }
    // A long bill version gets a row of its own, right under the Bills row and named.
    const std::string billVersion = t.cells[3][4];
    // Filled in either case but visible only for a long version: 15 characters stay in the Bills
    // row, 16 move here and the Bills cell is cleared so that the version shows once.
    t.cells[4] = {text(1789, "Version"), billVersion, "", "", ""};
    t.longBillVersion = billVersion.size() > 15;
    if (t.longBillVersion)
        t.cells[3][4].clear();
    t.visible[4] = t.longBillVersion;

    struct Reading {
        int row;
        int id;
        const char* name;
        const char* file;
        const char* suffix;
        int yellowAbove;   // 0: no shade
        int redAbove;
    };
    const Reading readings[] = {
        {12, 1795, "Cabinet Temperature", "board.temperature", "/60\u00B0C", 40, 50},
        {13, 1804, "CPU Temperature", "cpu.temperature", "/90\u00B0C", 70, 80},
        {14, 1796, "Voltage", "board.voltage5v", "V", 0, 0},
        {15, 1796, "Voltage", "board.voltage12v", "V", 0, 0},
    };
    for (const Reading& r : readings) {
        const std::string value = read(statusDir, r.file);
        auto& row = t.cells[static_cast<size_t>(r.row)];
        row = {text(r.id, r.name), "", "", value + r.suffix, ""};
        // Both voltages share one message id, so the suffix tells them apart.
        if (r.row == 14)
            row[0] += " (5V)";
        if (r.row == 15)
            row[0] += " (12V)";
        t.shade[static_cast<size_t>(r.row)] = r.yellowAbove > 0 ? TemperatureShade(value, r.yellowAbove, r.redAbove)
                                                                : Shade::White;
        // "-" is the reader's sign for a missing file; such a reading is hidden, while device rows
        // stay visible with "-" in their cells.
        t.visible[static_cast<size_t>(r.row)] = value != "-";
    }
    return t;
}

std::vector<int> DeviceColumnWidths(const std::vector<int>& needs, const std::vector<int>& current, int inner)
{
    const size_t n = needs.size();
    // Without columns, or with lists of different lengths, the widths come back unchanged.
    if (n == 0 || current.size() != n)
        return current;
    bool fits = true;
    int64_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        fits = fits && needs[i] <= current[i];
        sum += std::max(0, needs[i]);
    }
    if (fits)
        return current;
    std::vector<int> widths(n);
    int given = 0;
    if (sum <= inner) {
        // Needs of 60, 40 and 20 in 200 pixels leave 80, a share of 26 each: 86, 66 and 46. The
        // missing 2 pixels make the last column 48.
        const int share = static_cast<int>((inner - sum) / static_cast<int64_t>(n));
        for (size_t i = 0; i < n; ++i)
            given += widths[i] = std::max(0, needs[i]) + share;
    } else {
        // Needs of 100, 100 and 100 in 200 pixels give 66 each, and the last column ends at 68.
        // The product is taken in 64 bits so that it cannot overflow an int.
        for (size_t i = 0; i < n; ++i)
            given += widths[i] = sum > 0 ? static_cast<int>(std::max(0, needs[i]) * static_cast<int64_t>(inner) / sum) : 0;
    }
    widths.back() += inner - given;   // the rounding's pixels to the last column
    return widths;
}

} // namespace stations
