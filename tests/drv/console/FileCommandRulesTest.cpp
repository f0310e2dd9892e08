// The file command service's rules on their own: how a line reads and is logged, the master's
// removal line of FORGET, the trust in the command directory and the reading of one file in it,
// and the stick names the shared helper accepts.
#include "drv/console/FileCommandRules.h"
#include "fwk/platform/UsbStick.h"
#include "support/fwk/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using filecmd::Keyword;

namespace {

// Fifty 'y' plus one 'n' make 51 characters, the one length the rights field is accepted with. The
// rows below shorten it to 50, lengthen it to 52 or swap the last letter for an 'x', and each of
// those turns the line into an error.
const std::string kRights51 = std::string(50, 'y') + "n";

// Match ignores case but trims nothing: a leading blank, a trailing blank or a carriage return
// each make the line Unknown. "OUT_OF_ORDER" shows that the beginning of a longer keyword does not
// count. "command_error" has to stay Unknown because SplitDirectoryLine puts that text in place of
// a line whose arguments are wrong, and it must not run as a command.
TEST(FileCommandLine, KeywordsMatchTheWholeLineWithoutRegardToCase)
{
    const struct {
        const char* line;
        Keyword keyword;
    } cases[] = {
        {"RESTART", Keyword::Restart},
        {"restart", Keyword::Restart},
        {" RESTART", Keyword::Unknown},
        {"RESTART ", Keyword::Unknown},
        {"RESTART\r", Keyword::Unknown},
        {"tellon", Keyword::TellOn},
        {"Out_Of_Order_Unlock", Keyword::OutOfOrderUnlock},
        {"OUT_OF_ORDER", Keyword::Unknown},
        {"payout", Keyword::Payout},
        {"show_messagebox", Keyword::ShowMessageBox},
        {"command_error", Keyword::Unknown},
        {"", Keyword::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filecmd::Match(c.line), c.keyword) << "'" << c.line << "'";
}

// A bad argument needs a known keyword at the very start, a blank and then some text. The keyword
// is logged in upper case however it was typed, so "payout 500" gives "PAYOUT: bad amount '500'".
// PAYOUT has its own wording, and the two commands that do take arguments are not reported here at
// all.
TEST(FileCommandLine, AKnownKeywordWithAnArgumentItDoesNotTakeIsNamedAsABadArgument)
{
    const struct {
        const char* line;
        const char* logged;   // null: not a bad argument (an unknown command, or a good line)
    } cases[] = {
        {"PAYOUT -5", "PAYOUT: bad amount '-5'"},
        {"payout 500", "PAYOUT: bad amount '500'"},
        {"LOCK extra args", "LOCK: bad argument 'extra args'"},
        {"RESTART now", "RESTART: bad argument 'now'"},
        {"TELLON x", "TELLON: bad argument 'x'"},
        {"UNLOCK \x1b[2J", "UNLOCK: bad argument '\\x1B[2J'"},   // escaped as the log escapes a line
        {"PAYOUT", nullptr},
        {"RESTART ", nullptr},   // a trailing blank alone stays an unknown command
        {" RESTART now", nullptr},
        {"FROBNICATE 5", nullptr},
        {"PAYOUTS 5", nullptr},
        {"SHOW_MESSAGEBOX Hello", nullptr},
        {"OPEN_ADMIN_MENU_CUSTOM_ACCESS_WITH_PIN 1234 yyyy", nullptr},   // never its PIN in the log
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<filecmd::BadArgument> bad = filecmd::FindBadArgument(c.line);
        // This is an ASSERT because the comparison below needs c.logged to be set whenever bad is.
        // Carrying on after a mismatch could compare a string with a null pointer. It ends the
        // whole test, so the rows after a failing one do not run.
        ASSERT_EQ(bad.has_value(), c.logged != nullptr);
        if (bad) {
            EXPECT_EQ(filecmd::BadArgumentText(*bad), c.logged);
        }
    }
}

// Unlike Match, SplitDirectoryLine is strict about case: "show_messagebox Hello" comes back whole,
// with no message and no problem. The message keeps the blank that separates it from the command,
// hence " Hello". For the PIN command the blank after the PIN is required: "1234 " gets the
// default rights, while "1234" without it is an error, and so is an empty PIN between two blanks.
TEST(FileCommandLine, ArgumentsOfTheMessageAndPinCommandsAreTakenOffOrTheLineIsAnError)
{
    const std::string pin = filecmd::kPinCommand;
    const struct {
        std::string raw;
        std::string line;
        const char* message;   // null: none
        const char* pin;       // null: no PIN taken
        // Compared only in rows that expect a PIN, so the empty string in the other rows is just a
        // filler.
        std::string rights;
    } cases[] = {
        {"SHOW_MESSAGEBOX Hello", "SHOW_MESSAGEBOX", " Hello", nullptr, ""},
        {"SHOW_MESSAGEBOX", "command_error", nullptr, nullptr, ""},
        {"SHOW_MESSAGEBOX ", "SHOW_MESSAGEBOX", " ", nullptr, ""},
        {"show_messagebox Hello", "show_messagebox Hello", nullptr, nullptr, ""},
        {pin + " 1234 " + kRights51, pin, nullptr, "1234", kRights51},
        {pin + " 1234 ", pin, nullptr, "1234", filecmd::kDefaultPinRights},
        {pin + " 1234", "command_error", nullptr, nullptr, ""},
        {pin, "command_error", nullptr, nullptr, ""},
        {pin + "  " + kRights51, "command_error", nullptr, nullptr, ""},
        {pin + " 1234 " + kRights51.substr(1), "command_error", nullptr, nullptr, ""},
        {pin + " 1234 " + kRights51 + "y", "command_error", nullptr, nullptr, ""},
        {pin + " 1234 " + std::string(50, 'y') + "x", "command_error", nullptr, nullptr, ""},
        {pin + "X 1234 " + kRights51, "command_error", nullptr, nullptr, ""},
        {"LOCK", "LOCK", nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const filecmd::DirectoryLine d = filecmd::SplitDirectoryLine(c.raw);
        EXPECT_EQ(d.line, c.line);
        EXPECT_EQ(d.message.has_value(), c.message != nullptr);
        // The EXPECT above does not stop the test, so both sides are checked again before either
        // is dereferenced.
        if (c.message != nullptr && d.message) {
            EXPECT_EQ(*d.message, c.message);
        }
        // The flag must be false for a PIN line that became an error, so a caller can tell from it
        // whether pin and rights hold anything.
        EXPECT_EQ(d.pinCommand, c.pin != nullptr);
        if (c.pin != nullptr) {
            EXPECT_EQ(d.pin, c.pin);
            EXPECT_EQ(d.rights, c.rights);
        }
        // A line that became an error says what its arguments lack, never the PIN it held.
        EXPECT_EQ(d.problem.empty(), d.line != "command_error") << d.problem;
        EXPECT_EQ(d.problem.find("1234"), std::string::npos);
    }
}

// ForLog hides everything after the PIN command, the rights included, behind four stars whatever
// the PIN's length. The second row matters because that line lacks the blank after the PIN:
// SplitDirectoryLine would reject it, yet it still holds a PIN and must be masked. A line feed is
// written as a backslash and an 'n', so one command stays one line in the log.
TEST(FileCommandLine, TheLogNeverShowsAPinNorARawControlCharacter)
{
    const std::string pin = filecmd::kPinCommand;
    EXPECT_EQ(filecmd::ForLog(pin + " 987654 " + kRights51), pin + " ****");
    EXPECT_EQ(filecmd::ForLog(pin + " 987654"), pin + " ****");
    EXPECT_EQ(filecmd::ForLog(pin), pin);
    EXPECT_EQ(filecmd::ForLog("LOCK\nForged line"), "LOCK\\nForged line");
}

TEST(FileCommandLine, AMessageLosesControlCharactersAndStopsAt200Characters)
{
    // Only the control characters go. The tab and the escape byte vanish, while the leading blank
    // and the printable "[2J" stay.
    EXPECT_EQ(filecmd::MessageText(" Hello\tthere\x1b[2J"), " Hellothere[2J");
    EXPECT_EQ(filecmd::MessageText(std::string(300, 'a')), std::string(200, 'a'));
    // Two-byte characters count as one and are never cut.
    std::string umlauts;
    for (int i = 0; i < 250; ++i)
        umlauts += "\xc3\xa4";
    // The limit counts characters, not bytes: 250 umlauts are 500 bytes, and the first 200 of them
    // take 400 bytes.
    EXPECT_EQ(filecmd::MessageText(umlauts), umlauts.substr(0, 400));
    // The bytes C2 85 are the UTF-8 form of U+0085, so both must go together. Dropping only one
    // would leave a broken sequence.
    EXPECT_EQ(filecmd::MessageText("a\xc2\x85z"), "az") << "a C1 control character is dropped too";
}

// The line deletes a directory tree, so each part has its own rule. The homes path must be
// absolute, end in a slash and hold no "..", blank or shell character. The prefix is exactly three
// groups of digits, each followed by a dot, so "10.5.10", "10.5.10.1." and "10..10." all fail. The
// number runs from 1 to 254. An accepted "/srv/homes/", "10.5.10." and 13 are simply joined inside
// single quotes.
TEST(FileCommandForget, TheMastersLineIsBuiltOnlyFromCheckedParts)
{
    const struct {
        const char* homes;
        const char* prefix;
        int number;
        const char* expected;   // null: refused
    } cases[] = {
        {"/srv/homes/", "10.5.10.", 13, "sleep 3; rm -rf '/srv/homes/10.5.10.13'"},
        {"/srv/homes/", "192.168.1.", 254, "sleep 3; rm -rf '/srv/homes/192.168.1.254'"},
        {"/srv/homes/", "10.5.10. / #", 13, nullptr},
        {"/srv/homes/", "10.5.10", 13, nullptr},
        {"/srv/homes/", "10.5.10.1.", 13, nullptr},
        {"/srv/homes/", "1000.5.10.", 13, nullptr},
        {"/srv/homes/", "10..10.", 13, nullptr},
        {"/srv/homes/", "10.5.10.'", 13, nullptr},
        {"/srv/homes/", "", 13, nullptr},
        {"/srv/homes/", "10.5.10.", 0, nullptr},
        {"/srv/homes/", "10.5.10.", 255, nullptr},
        {"/srv/homes/", "10.5.10.", -1, nullptr},
        {"", "10.5.10.", 13, nullptr},
        {"srv/homes/", "10.5.10.", 13, nullptr},
        {"/srv/homes", "10.5.10.", 13, nullptr},
        {"/srv/../", "10.5.10.", 13, nullptr},
        {"/srv/ho mes/", "10.5.10.", 13, nullptr},
        {"/srv/$(x)/", "10.5.10.", 13, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.homes) + " | " + c.prefix + " | " + std::to_string(c.number));
        // Declared inside the loop so that a reason left by an earlier row cannot satisfy the
        // check that a refusal explains itself.
        std::string why;
        const auto line = filecmd::ForgetCommand(c.homes, c.prefix, c.number, &why);
        EXPECT_EQ(line.has_value(), c.expected != nullptr);
        if (line && c.expected) {
            EXPECT_EQ(*line, c.expected);
        }
        if (!line) {
            EXPECT_FALSE(why.empty());
        }
    }
}

// ---- the directory and its files

class CommandFiles : public ::testing::Test {
protected:
    // The mode is set outright so that the umask plays no part: the group may write and others may
    // not, which is what TrustedDirectory accepts. If the open fails, the ASSERT keeps the test
    // body from running, but TearDown still runs and close(-1) merely returns an error.
    void SetUp() override
    {
        ::chmod(dir.path().c_str(), 0770);
        fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override { ::close(fd); }

    // The temporary stream is destroyed at the end of its statement, so the file is flushed and
    // closed before utimes runs. With a named stream the late write would set the time to the
    // present and spoil the chosen age. The default time lies 100 seconds before Read's default
    // now, so such a file counts as old.
    void Write(const std::string& name, const std::string& text, time_t mtime = 1000000000)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
        const struct timeval times[2] = {{mtime, 0}, {mtime, 0}};
        ::utimes((dir / name).c_str(), times);
    }
    // The test's own user is the expected owner and 4242 stands for the writers' group. The
    // ownership test below hands a file to that same group number, so the two must change
    // together.
    filecmd::FileRead Read(const std::string& name, time_t now = 1000000100)
    {
        return filecmd::ReadCommandFile(fd, name, ::geteuid(), 4242, now);
    }

    stationtest::TempDir dir{"cmdfiles"};
    int fd = -1;
};

// A file is finished when it ends in a line feed or is at least 2 seconds old. At an age of 1
// second, or with a time in the future, it waits, and an unfinished last line holds back the
// complete lines before it too. The longest line is 4095 bytes plus its line feed. The 65537 line
// feeds are all empty lines, so there it is the file's size that exceeds the limit. Blank lines
// and carriage returns are passed on unchanged.
TEST_F(CommandFiles, EveryLineOfAFinishedRegularFileIsRead)
{
    using O = filecmd::FileRead::Outcome;
    using Lines = std::vector<std::string>;
    const time_t now = 1000000100;
    const struct {
        const char* name;
        std::string text;
        time_t mtime;
        O outcome;
        Lines lines;
    } cases[] = {
        {"one", "LOCK\n", now - 100, O::Lines, {"LOCK"}},
        {"several", "UNLOCK\nRESTART\n", now - 100, O::Lines, {"UNLOCK", "RESTART"}},
        {"after a bad line", "PAYOUT -5\nLOCK extra args\nUNLOCK\n", now - 100, O::Lines,
         {"PAYOUT -5", "LOCK extra args", "UNLOCK"}},
        {"empty lines kept in place", "\nLOCK\n\n", now - 100, O::Lines, {"", "LOCK", ""}},
        {"crlf kept", "LOCK\r\n", now - 100, O::Lines, {"LOCK\r"}},
        {"no line feed, fresh", "SHOW_MESSAGEBOX Hel", now - 1, O::Wait, {}},
        {"no line feed, from the future", "SHOW_MESSAGEBOX Hel", now + 1, O::Wait, {}},
        {"last line unfinished, fresh", "LOCK\nSHOW_MESSAGEBOX Hel", now - 1, O::Wait, {}},
        {"no line feed, old", "SHOW_MESSAGEBOX Hello", now - 2, O::Lines, {"SHOW_MESSAGEBOX Hello"}},
        {"last line without a line feed, old", "LOCK\nUNLOCK", now - 100, O::Lines, {"LOCK", "UNLOCK"}},
        {"empty and fresh", "", now, O::Wait, {}},
        {"empty and old", "", now - 100, O::Lines, {}},
        {"4 KiB without a line feed", std::string(4096, 'a'), now - 100, O::TooLong, {}},
        {"a long second line", "LOCK\n" + std::string(4096, 'a') + "\n", now - 100, O::TooLong, {}},
        {"a line feed at 4 KiB", std::string(4095, 'a') + "\n", now - 100, O::Lines, {std::string(4095, 'a')}},
        {"above 64 KiB", std::string(65537, '\n'), now - 100, O::TooLong, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.text, c.mtime);
        const filecmd::FileRead r = Read(c.name, now);
        // The casts make a failure print plain numbers, since the enum has no printer here.
        EXPECT_EQ(static_cast<int>(r.outcome), static_cast<int>(c.outcome)) << r.why;
        EXPECT_EQ(r.lines, c.lines);
    }
}

TEST_F(CommandFiles, LinksFifosSubdirectoriesAndForeignFilesAreNeverRead)
{
    using O = filecmd::FileRead::Outcome;
    // An ordinary readable command file, so the link's refusal can only come from its being a
    // link.
    Write("target", "RESTART\n");
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open in
    // ReadCommandFile would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
    EXPECT_EQ(Read("link").outcome, O::Refused);
    EXPECT_EQ(Read("fifo").outcome, O::Refused) << "a FIFO is never opened (nor waited on)";
    EXPECT_EQ(Read("sub").outcome, O::Skip);
    EXPECT_EQ(Read("missing").outcome, O::Unreadable);
    // Only root can give files away. The checks above have already run by now and their failures
    // still count.
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a file to other owners needs root";
    Write("foreign", "PAYOUT\n");
    ASSERT_EQ(::chown((dir / "foreign").c_str(), 12345, 12345), 0);
    const filecmd::FileRead foreign = Read("foreign");
    EXPECT_EQ(foreign.outcome, O::Refused);
    EXPECT_EQ(foreign.owner, 12345u);
    Write("writers", "PAYOUT\n");
    // The owner is still foreign; the group 4242 alone, the one Read passes, makes the difference
    // to the refused file above.
    ASSERT_EQ(::chown((dir / "writers").c_str(), 12345, 4242), 0);
    EXPECT_EQ(Read("writers").outcome, O::Lines) << "the writers' group may leave commands";
    Write("root", "PAYOUT\n");
    EXPECT_EQ(Read("root").outcome, O::Lines);
}

// The same directory is first accepted with 0770 and then refused with 0777. The mode is put back
// before the link is tried, so that refusal cannot be blamed on the mode. A plain file is refused
// as well, although its owner is right.
TEST_F(CommandFiles, TheDirectoryIsTrustedOnlyWhenOthersCannotWriteIt)
{
    std::string why;
    EXPECT_TRUE(filecmd::TrustedDirectory(dir.path(), ::geteuid(), &why)) << why;
    ::chmod(dir.path().c_str(), 0777);
    EXPECT_FALSE(filecmd::TrustedDirectory(dir.path(), ::geteuid(), &why));
    EXPECT_NE(why.find("writable by everyone"), std::string::npos);
    ::chmod(dir.path().c_str(), 0770);
    ASSERT_EQ(::symlink(dir.path().c_str(), (dir / "alias").c_str()), 0);
    EXPECT_FALSE(filecmd::TrustedDirectory(dir / "alias", ::geteuid(), &why)) << "a link is not the directory";
    Write("plain", "x\n");
    EXPECT_FALSE(filecmd::TrustedDirectory(dir / "plain", ::geteuid(), &why));
    // An if rather than a skip, so without root the test still counts as passed on the checks
    // above.
    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir((dir / "theirs").c_str(), 0700), 0);
        ASSERT_EQ(::chown((dir / "theirs").c_str(), 12345, 12345), 0);
        EXPECT_FALSE(filecmd::TrustedDirectory(dir / "theirs", 1000, &why)) << "neither the station's user nor root";
        EXPECT_TRUE(filecmd::TrustedDirectory(dir / "theirs", 12345, &why));
    }
}

// ---- stick names

TEST(StickNames, TheHelperTakesDiskNamesAndKnowsTheirFirstPartition)
{
    const struct {
        const char* name;
        bool valid;
        const char* partition;
    } cases[] = {
        {"sda", true, "sda1"},         {"sdb", true, "sdb1"},        {"mmcblk0", true, "mmcblk0p1"},
        {"loop3", true, "loop3p1"},    {"nvme0n1", true, "nvme0n1p1"}, {"a", false, nullptr},
        {"0sda", false, nullptr},      {"Sda", false, nullptr},      {"sd;b", false, nullptr},
        {"sd/a", false, nullptr},      {"abcdefghijklmnop", true, "abcdefghijklmnop1"},
        {"abcdefghijklmnopq", false, nullptr}, {"", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MyUtils::UsbStick::ValidDeviceName(c.name), c.valid);
        if (c.partition != nullptr) {
            EXPECT_EQ(MyUtils::UsbStick::FirstPartition(c.name), c.partition);
        }
    }
}

// The digit rule of FirstPartition holds here too: "loop31" is another disk than "loop3", and
// "sdbp1" is no partition of "sdb". A bare "loop3p" lacks the number.
TEST(StickNames, PresenceMatchesTheNameOrItsPartitionsExactly)
{
    stationtest::TempDir dir{"diskstats"};
    const std::string stats = dir / "diskstats";
    MyUtils::Stick().SetDiskStatsPath(stats);
    const struct {
        const char* device;
        const char* listed;
        bool present;
    } cases[] = {
        {"loop3", "loop3", true},   {"loop3", "loop3p1", true},   {"loop3", "loop31", false},
        {"loop3", "loop3p", false}, {"mmcblk0", "mmcblk0p2", true}, {"sdb", "sdb1", true},
        {"sdb", "sdbp1", false},    {"sd", "sda", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " in " + c.listed);
        // Opening the stream truncates the file, so each row sees only its own device, and the
        // temporary closes it before IsPresent reads. The name is the third column, after the
        // major and minor numbers.
        std::ofstream(stats) << "   7       0 " << c.listed << " 1 2 3\n";
        EXPECT_EQ(MyUtils::Stick().IsPresent(c.device), c.present);
    }
    // The path set above would otherwise outlast this test and its directory. The loop uses only
    // EXPECT, so a failing row still reaches this line.
    MyUtils::Stick().SetDiskStatsPath("");
}

} // namespace
