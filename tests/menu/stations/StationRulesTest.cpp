// What the station overview decides on its own: the slots each instance takes, the directories of
// another station and the command file written there (read back as the file command service reads
// it), the custom counters of a key level, the profit and reset texts and the device table from a
// station's status files, in a temporary directory tree of stations.
#include "menu/stations/StationRules.h"
#include "support/fwk/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using stations::StationEntry;

// A path that cannot be opened gives an empty string instead of an error, so a missing file shows
// up as a failed text comparison in the calling test.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------- the slots

TEST(StationSlots, CountsCaptionsThisStationAndTheOthersFromTheBack)
{
    // The fields are id, type, number and the standalone flag. Only the billboard has the flag
    // false, and it is the entry expected in the last slot although it stands second in the list.
    const std::vector<StationEntry> entries = {
        {"TERMINAL_3", "TERMINAL", 3, true},
        {"BILLBOARD_1", "BILLBOARD", 1, false},
        {"PLATFORM_7", "PLATFORM", 7, true},
    };
    // Five slots for three entries: Terminal 3 and Platform 7 take 0 and 1 from the front,
    // Billboard 1 takes 4 from the back, and 2 and 3 stay unfilled between them. The last argument
    // is the id of the running station, which marks slot 1.
    const auto slots = stations::AssignSlots(5, entries, "PLATFORM_7");
    ASSERT_EQ(slots.size(), 5u) << "TERMINALS_COUNT 5 with three stations";
    EXPECT_EQ(slots[0].caption, "Terminal 3");
    EXPECT_FALSE(slots[0].isThis);
    EXPECT_EQ(slots[1].caption, "Platform 7");
    EXPECT_TRUE(slots[1].isThis);
    EXPECT_FALSE(slots[2].filled);
    EXPECT_FALSE(slots[3].filled);
    EXPECT_EQ(slots[4].caption, "Billboard 1") << "the others at the end";
    EXPECT_FALSE(slots[4].entry.standalone);

    // More stations than slots: 19 at most, the rest ignored; a smaller count grows to the list.
    std::vector<StationEntry> many;
    for (int i = 1; i <= 22; ++i)
        many.push_back({"TERMINAL_" + std::to_string(i), "TERMINAL", i, true});
    // The count of 1 is smaller than the list of 22, so the slots grow with the list until the
    // limit of 19. Entries 20 to 22 drop out, among them the running station, and so no slot may
    // carry the isThis mark.
    const auto full = stations::AssignSlots(1, many, "TERMINAL_21");
    ASSERT_EQ(full.size(), 19u);
    EXPECT_EQ(full[18].caption, "Terminal 19");
    for (const auto& s : full)
        EXPECT_FALSE(s.isThis) << "station 21 has no slot";
    // With no entries the count alone decides: 0 gives an empty vector, while 3 still gives three
    // slots.
    EXPECT_EQ(stations::AssignSlots(0, {}, "X").size(), 0u);
    EXPECT_EQ(stations::AssignSlots(3, {}, "X").size(), 3u);
}

// ---------------------------------------------------------------- commands

class StationCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        own = fs::path(root.path()) / "192.168.0.5";
        fs::create_directories(own);
        fs::create_directories(fs::path(root.path()) / "192.168.0.13" / "CMD");
    }
    stationtest::TempDir root{"stations"};
    // The running station's directory, absolute because it lies under the temporary root. It is
    // the base from which AddressDirectory and CommandDirectory find the other stations.
    fs::path own;
};

TEST_F(StationCommands, PayoutLandsInTheStationsCommandFileAsOneLine)
{
    std::string why;
    const auto dir = stations::AddressDirectory(own.string(), "192.168.0.", 13, &why);
    ASSERT_TRUE(dir) << why;
    ASSERT_TRUE(stations::WriteCommandFile(*dir, "PAYOUT", &why)) << why;
    const fs::path file = fs::path(root.path()) / "192.168.0.13" / "CMD" / "command_file";
    EXPECT_EQ(ReadAll(file), "PAYOUT\n");
    // As the service reads it: every file inside CMD, line by line.
    std::vector<std::string> lines;
    // Reads whatever lies in CMD and not just command_file, so a leftover file with text in it
    // would add its lines and break the comparison with the single PAYOUT.
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    EXPECT_EQ(lines, std::vector<std::string>{"PAYOUT"});
    // A second command replaces the first; nothing is left beside CMD.
    ASSERT_TRUE(stations::WriteCommandFile(*dir, "LOCK", &why)) << why;
    EXPECT_EQ(ReadAll(file), "LOCK\n");
    int others = 0;
    // Adds 1 for each name other than CMD, so a temporary file left in the station's directory
    // would make the sum differ from 0.
    for (const auto& entry : fs::directory_iterator(fs::path(root.path()) / "192.168.0.13"))
        others += entry.path().filename() != "CMD";
    EXPECT_EQ(others, 0);
}

TEST_F(StationCommands, AMissingCommandDirectoryFailsAndLeavesNothing)
{
    // This station has a directory but no CMD in it. AddressDirectory still returns its path, so
    // the missing CMD comes to light only when WriteCommandFile fails.
    fs::create_directories(fs::path(root.path()) / "192.168.0.14");
    std::string why;
    const auto dir = stations::AddressDirectory(own.string(), "192.168.0.", 14, &why);
    ASSERT_TRUE(dir);
    EXPECT_FALSE(stations::WriteCommandFile(*dir, "PAYOUT", &why));
    // The reason must name the file that could not be written, so that whoever reads the message
    // knows where to look.
    EXPECT_NE(why.find("command_file"), std::string::npos) << why;
    EXPECT_TRUE(fs::is_empty(fs::path(root.path()) / "192.168.0.14")) << "no temporary file left";
    EXPECT_FALSE(stations::WriteCommandFile((fs::path(root.path()) / "nowhere").string(), "PAYOUT", &why));
}

TEST_F(StationCommands, HostileAddressPrefixesAreRefused)
{
    // Each prefix breaks the rule in its own way: a path separator, nothing at all, a line break,
    // or two dots in a row. "a..b" shows that the dots are refused inside a name too, not just as
    // a whole path step.
    for (const std::string prefix : {"../x", "a/b", "", "192.168.0.\n", "..", "a..b"}) {
        std::string why;
        EXPECT_FALSE(stations::AddressDirectory(own.string(), prefix, 13, &why)) << "'" << prefix << "'";
        EXPECT_FALSE(why.empty());
    }
    // Here the prefix is good and the base directory is at fault. The call also leaves out the
    // reason pointer, which is optional.
    EXPECT_FALSE(stations::AddressDirectory("relative/dir", "192.168.0.", 13)) << "the old-games directory is absolute";
    EXPECT_FALSE(stations::AddressDirectory(own.string(), "192.168.0.", -1));
    EXPECT_FALSE(stations::WriteCommandFile(own.string(), "PAY\nOUT"));
}

TEST_F(StationCommands, ASymlinkAtTheTargetIsReplacedNotFollowed)
{
    const fs::path victim = fs::path(root.path()) / "victim.txt";
    std::ofstream(victim) << "keep";
    const fs::path target = fs::path(root.path()) / "192.168.0.13" / "CMD" / "command_file";
    // Puts a link where the command file belongs. Opening that path for writing would go through
    // the link and overwrite victim.txt, so the write has to replace the directory entry itself;
    // afterwards the target is a plain file and the victim still reads "keep".
    fs::create_symlink(victim, target);
    ASSERT_TRUE(stations::WriteCommandFile((fs::path(root.path()) / "192.168.0.13").string(), "RESTART"));
    EXPECT_EQ(ReadAll(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadAll(target), "RESTART\n");
}

TEST_F(StationCommands, OneDirectoryRuleByTypeForTheCheckAndTheWrite)
{
    // A standalone station is found by prefix and number whatever its type. A BILLBOARD or DISPLAY
    // that is not standalone goes by 150 plus its number instead, so 2 gives 152 and 7 gives 157,
    // while a PLATFORM keeps the address form even without the flag. The last field is the number
    // reported back to the caller.
    const struct {
        const char* type;
        bool standalone;
        int number;
        std::string dir;
        int shown;
    } cases[] = {
        {"TERMINAL", true, 13, "192.168.0.13", 13},
        {"PLATFORM", false, 4, "192.168.0.4", 4},
        {"BILLBOARD", false, 2, "152", 152},
        {"DISPLAY", false, 7, "157", 157},
        {"BILLBOARD", true, 3, "192.168.0.3", 3},
    };
    for (const auto& c : cases) {
        // Starts at -1, which no case expects, so a call that leaves the number unset fails the
        // comparison.
        int shown = -1;
        const auto dir = stations::CommandDirectory(own.string(), "192.168.0.", c.type, c.standalone, c.number, &shown);
        ASSERT_TRUE(dir) << c.type;
        // The ".." stays in the returned path as it is; the comparison is on the text, so a
        // normalised path would fail here.
        EXPECT_EQ(*dir, own.string() + "/../" + c.dir) << c.type;
        EXPECT_EQ(shown, c.shown) << c.type;
    }
}

TEST_F(StationCommands, ThisStationIsReachedInItsOwnOldGamesDirectory)
{
    stations::Slot self;
    self.filled = true;
    self.isThis = true;
    self.entry = {"TERMINAL_5", "TERMINAL", 5, true};
    int shown = -1;
    // For the running station the result is own itself, without the way round through "..", and
    // the number reported is still the entry's 5.
    EXPECT_EQ(stations::StationDirectory(own.string(), "192.168.0.", self, &shown), own.string());
    EXPECT_EQ(shown, 5);
    EXPECT_FALSE(stations::StationDirectory("relative/dir", "192.168.0.", self, nullptr)) << "never a relative path";
    // A copy with isThis cleared takes the address rule again, so the flag alone decides between
    // the two ways.
    stations::Slot other = self;
    other.isThis = false;
    other.entry = {"TERMINAL_13", "TERMINAL", 13, true};
    EXPECT_EQ(stations::StationDirectory(own.string(), "192.168.0.", other, &shown), own.string() + "/../192.168.0.13");
    EXPECT_EQ(shown, 13);
}

// ---------------------------------------------------------------- counters and texts

TEST(StationTexts, CounterIdsAndProfit)
{
    // Levels 1, 5 and 6 have starting ids of their own, 101, 201 and 205; the other levels tried,
    // 0, 2 and 3, share 105.
    const std::pair<int, int> levels[] = {{1, 101}, {5, 201}, {6, 205}, {0, 105}, {2, 105}, {3, 105}};
    for (const auto& [level, id] : levels)
        EXPECT_EQ(stations::FirstCustomCounter(level), id) << level;
    // The amount only decides the sign and the text is passed through: above zero a plus goes in
    // front, zero stays bare, and a negative text already brings its own minus.
    EXPECT_EQ(stations::ProfitText(500, "5.00 EUR"), "+5.00 EUR");
    EXPECT_EQ(stations::ProfitText(0, "0.00 EUR"), "0.00 EUR");
    EXPECT_EQ(stations::ProfitText(-3, "-0.03 EUR"), "-0.03 EUR");
    EXPECT_EQ(stations::StationCaption("TERMINAL", 3), "Terminal 3");
}

// ---------------------------------------------------------------- device table

class DeviceStatus : public ::testing::Test {
protected:
    // Builds the table from the files map instead of a disk. The first callback answers a file
    // that is not in the map with "-", the second returns the default text it is given, so the
    // captions the tests compare are the table's own defaults.
    stations::DeviceTable Read()
    {
        return stations::ReadDeviceTable(
            "VER/",
            [this](const std::string& dir, const std::string& name) {
                ++reads;
                EXPECT_EQ(dir, "VER/");
                auto it = files.find(name);
                return it != files.end() ? it->second : std::string("-");
            },
            [](int, const std::string& def) { return def; });
    }
    std::map<std::string, std::string> files;
    int reads = 0;
};

TEST_F(DeviceStatus, NoFilesReadDashesAndHideTheReadings)
{
    const auto t = Read();
    EXPECT_EQ(t.cells[0][1], "Type");
    EXPECT_EQ(t.cells[1][0], "Coins");
    for (int row : {1, 2, 3, 5, 11})
        for (int col = 1; col <= 4; ++col)
            EXPECT_EQ(t.cells[static_cast<size_t>(row)][static_cast<size_t>(col)], "-") << row << "," << col;
    // Row 4 takes a bill version too long for the Bills row and rows 12 to 15 hold the readings.
    // All five are hidden when there is nothing to show, while a device row such as 11 stays
    // visible with dashes.
    for (int row : {4, 12, 13, 14, 15})
        EXPECT_FALSE(t.visible[static_cast<size_t>(row)]) << row;
    EXPECT_TRUE(t.visible[11]);
    // Ten device rows with four files each make 40 reads, and one for each of the four reading
    // rows makes 44.
    EXPECT_EQ(reads, 44);
}

// Each device row shows its own device's four files, never a neighbour's (the Bills row showed the
// coin board's version).
TEST_F(DeviceStatus, EveryDeviceRowShowsItsOwnDevicesFiles)
{
    // Row 4 is left out because it belongs to the bill version and not to a device. The file
    // prefix cannot be derived from the caption: User ID reads "uid" files and Online reads "sas"
    // files.
    const struct {
        int row;
        const char* name;
        const char* prefix;
    } rows[] = {{1, "Coins", "coin"},       {2, "Hopper", "hopper"},     {3, "Bills", "bill"},
                {5, "Tickets", "ticket"},   {6, "User ID", "uid"},       {7, "Keyboard", "keyboard"},
                {8, "Touch", "touch"},      {9, "Switches", "switches"}, {10, "Counters", "counters"},
                {11, "Online", "sas"}};
    const char* fields[] = {"type", "port", "status", "version"};
    for (const auto& r : rows)
        for (const char* field : fields)
            files[std::string(r.prefix) + "." + field] = std::string(r.prefix) + " " + field;
    const auto t = Read();
    for (const auto& r : rows) {
        const auto& cells = t.cells[static_cast<size_t>(r.row)];
        EXPECT_EQ(cells[0], r.name);
        for (size_t col = 1; col <= 4; ++col)
            EXPECT_EQ(cells[col], std::string(r.prefix) + " " + fields[col - 1]) << r.name << ", column " << col;
        EXPECT_TRUE(t.visible[static_cast<size_t>(r.row)]) << r.name;
    }
}

TEST_F(DeviceStatus, BillVersionRowTemperaturesAndVoltages)
{
    // 15 characters is the longest version tried that stays in the Bills row; the 16 characters
    // further down move to row 4 and leave the Bills cell empty.
    files["bill.version"] = std::string(15, 'v');
    files["board.voltage5v"] = "5.02";
    auto t = Read();
    EXPECT_EQ(t.cells[3][4], std::string(15, 'v')) << "15 characters stay in the Bills row";
    EXPECT_FALSE(t.visible[4]);
    EXPECT_EQ(t.cells[14][0], "Voltage (5V)");
    EXPECT_EQ(t.cells[14][3], "5.02V");
    EXPECT_TRUE(t.visible[14]);
    EXPECT_FALSE(t.visible[15]);

    files["bill.version"] = std::string(16, 'w');
    t = Read();
    EXPECT_EQ(t.cells[3][4], "");
    EXPECT_TRUE(t.visible[4]);
    // Named, right under the Bills row: a version on a line of its own read as no device's.
    EXPECT_EQ(t.cells[4][0], "Version");
    EXPECT_EQ(t.cells[4][1], std::string(16, 'w'));

    using stations::Shade;
    // The values lie around the colour limits: the board is white at 40, yellow at 45 and red at
    // 51, the processor white at 70, yellow at 71 and red at 81.
    const struct {
        const char* file;
        const char* value;
        int row;
        Shade shade;
    } temps[] = {
        {"board.temperature", "40", 12, Shade::White}, {"board.temperature", "45", 12, Shade::Yellow},
        {"board.temperature", "51", 12, Shade::Red},   {"cpu.temperature", "70", 13, Shade::White},
        {"cpu.temperature", "71", 13, Shade::Yellow},  {"cpu.temperature", "81", 13, Shade::Red},
    };
    for (const auto& c : temps) {
        files[c.file] = c.value;
        t = Read();
        EXPECT_EQ(t.shade[static_cast<size_t>(c.row)], c.shade) << c.file << " " << c.value;
        EXPECT_TRUE(t.visible[static_cast<size_t>(c.row)]);
    }
    // The files map keeps the last value set for each sensor, 51 and 81, and both are written
    // against their fixed upper figures, 60 and 90.
    EXPECT_EQ(t.cells[12][3], "51/60\u00B0C");
    EXPECT_EQ(t.cells[13][3], "81/90\u00B0C");
}

// The table's columns: kept while every text fits them, else as wide as the texts need with the
// rest shared out, else in proportion to the needs; always filling the table's inner width.
TEST(DeviceColumns, KeptWhileTheTextsFitElseByTheirNeeds)
{
    const std::vector<int> equal = {83, 83, 83, 83, 82};   // 414 pixels in five
    // In the second case the needs add up to 404, so the 10 pixels left over give 2 to each
    // column. In the last they add up to 599: 100 * 414 / 599 is cut to 69, four of those take
    // 276, and the last column gets the remaining 138.
    const struct {
        const char* what;
        std::vector<int> needs;
        std::vector<int> widths;
    } cases[] = {
        {"every text fits its fifth", {70, 80, 83, 60, 82}, equal},
        {"a port too long for its fifth: each its need, the rest shared",
         {78, 96, 100, 70, 60}, {80, 98, 102, 72, 62}},
        {"the needs fill the table exactly", {78, 96, 100, 70, 70}, {78, 96, 100, 70, 70}},
        {"more than the table holds: shares in proportion, rounding to the last",
         {100, 100, 100, 100, 199}, {69, 69, 69, 69, 138}},
    };
    for (const auto& c : cases) {
        const std::vector<int> widths = stations::DeviceColumnWidths(c.needs, equal, 414);
        EXPECT_EQ(widths, c.widths) << c.what;
        // Checked apart from the widths, so that a case added with expected widths that do not
        // fill the 414 pixels fails as well.
        int sum = 0;
        for (int w : widths)
            sum += w;
        EXPECT_EQ(sum, 414) << c.what;
    }
}

} // namespace
