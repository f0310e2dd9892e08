// The shell lines that read and write key=value lines of configuration files on the master: what
// they look like, that whatever value they carry arrives as plain text (they are run here on a
// scratch file, the way the master's shell runs them), and what is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fwk/platform/CommandRunner.h"
#include "game/master/MasterLink.h"
#include "support/fwk/TempDir.h"

namespace {

const std::string kVolume = "/WheelHost/config/volume.conf";

class ConfigLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The builders answer with an empty line for a file that was not made known, so both paths
        // have to be announced before a test asks for a line.
        whclient_AllowConfigFile(kVolume);
        file = dir / "wheel.conf";
        whclient_AllowConfigFile(file);
    }

    // The unnamed stream closes at the end of the statement, so the text is complete in the file
    // before the shell opens it.
    void Write(const std::string& text) { std::ofstream(file) << text; }
    std::string Read()
    {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    stationtest::TempDir dir;
    std::string file;
};

TEST_F(ConfigLines, SetAndGetLinesKeepTheirShape)
{
    EXPECT_EQ(whclient_BuildSetConfigLine(kVolume, "VOLUME=", "a b", false, "", ""),
              "sed \"s/\\(^VOLUME=\\)\\(..*$\\)/\\1\"a\\ b\"/\" /WheelHost/config/volume.conf > "
              "/WheelHost/config/volume.conf_TMP && cat /WheelHost/config/volume.conf_TMP > "
              "/WheelHost/config/volume.conf; rm -f /WheelHost/config/volume.conf_TMP");
    EXPECT_EQ(whclient_BuildSetConfigLine(kVolume, "VOLUME=", "7", true, "", ""),
              "sed \"s/\\(^VOLUME=\\)\\(..*$\\)/\\1\"\\\"7\\\"\"/\" /WheelHost/config/volume.conf > "
              "/WheelHost/config/volume.conf_TMP && cat /WheelHost/config/volume.conf_TMP > "
              "/WheelHost/config/volume.conf; rm -f /WheelHost/config/volume.conf_TMP");
    // The command substitution drops the trailing line end and printf %s adds none, so the caller
    // gets the bare value.
    EXPECT_EQ(whclient_BuildGetConfigLine(kVolume, "VOLUME=", false, "2"),
              "printf %s \"$(/bin/cat /WheelHost/config/volume.conf | grep \"VOLUME=\" | cut -d \\= -f 2)\"");
    // For a quoted value the double quote is the separator: NAME="Wheel one" splits into NAME=,
    // Wheel one and an empty rest, so field 2 is the text without its quotes.
    EXPECT_EQ(whclient_BuildGetConfigLine(kVolume, "NAME=", true, "2"),
              "printf %s \"$(/bin/cat /WheelHost/config/volume.conf | grep \"NAME=\" | cut -d \\\" -f  2)\"");
}

TEST_F(ConfigLines, AnyValueArrivesInTheFileAsPlainText)
{
    // Texts the shell would act on (substitutions, separators, * and ~), texts sed would act on in
    // a replacement (/, & and \1), both kinds of quotes, a percent sign and two-byte UTF-8
    // letters.
    const std::string values[] = {
        "a b", "$(touch PWNED)", "`touch PWNED`", "x; touch PWNED", "x | touch PWNED", "a/b&c\\d\\1",
        "it's \"quoted\"", "*", "~root", "50%", "\xc3\xa9t\xc3\xa9",
    };
    for (const auto& value : values) {
        for (bool quoted : {false, true}) {
            SCOPED_TRACE(value + (quoted ? " quoted" : ""));
            Write("OTHER=1\nVOLUME=old\n");
            const std::string line = whclient_BuildSetConfigLine(file, "VOLUME=", value, quoted, "[", "]");
            ASSERT_FALSE(line.empty());
            std::string out;
            // Run in the scratch folder, so a command that got through would leave its file there.
            EXPECT_EQ(MyUtils::Commands().RunShell("cd " + dir.path() + " && " + line, &out), 0) << out;
            // Prefix and suffix count as part of the value, so the quotes go around all of it: a b
            // is stored as "[a b]" when quoted and as [a b] when not.
            const std::string stored = quoted ? "\"[" + value + "]\"" : "[" + value + "]";
            EXPECT_EQ(Read(), "OTHER=1\nVOLUME=" + stored + "\n");
            EXPECT_FALSE(std::filesystem::exists(dir / "PWNED"));
        }
    }
}

TEST_F(ConfigLines, AFailingEditLeavesTheFileAsItWas)
{
    Write("VOLUME=old\n");
    // A key that sed cannot use as a pattern makes the edit fail: the file must keep its text.
    const std::string line = whclient_BuildSetConfigLine(file, "VOLUME=", "new", false, "", "");
    std::string broken = line;
    // The extra \( opens a group that is never closed, so sed ends with an error and the cat
    // behind && does not overwrite the file. The first "s/" in the line is the start of sed's
    // command, ahead of any path.
    broken.replace(broken.find("s/"), 2, "s/\\(");
    std::string out;
    MyUtils::Commands().RunShell(broken, &out);
    EXPECT_EQ(Read(), "VOLUME=old\n");
    EXPECT_FALSE(std::filesystem::exists(file + "_TMP"));
}

TEST_F(ConfigLines, TheReadLineGivesTheValueBack)
{
    Write("OTHER=1\nVOLUME=42\nNAME=\"Wheel one\"\n");
    std::string number, name;
    ASSERT_EQ(MyUtils::Commands().RunShell(whclient_BuildGetConfigLine(file, "VOLUME=", false, "2"), &number), 0);
    EXPECT_EQ(number, "42");
    ASSERT_EQ(MyUtils::Commands().RunShell(whclient_BuildGetConfigLine(file, "NAME=", true, "2"), &name), 0);
    EXPECT_EQ(name, "Wheel one");
}

TEST_F(ConfigLines, AnIndentedKeyKeepsItsBlankAndTheBlankBeforeTheValue)
{
    // The relay tunnel's line: one blank, the key, one blank, the address.
    Write("# relay\n serverhost 10.0.0.1\n port 3591\n");
    // The pattern takes everything behind the key, the blank included, so the prefix " " has to
    // put that blank back.
    ASSERT_EQ(MyUtils::Commands().RunShell(whclient_BuildSetConfigLine(file, " serverhost", "jackpot-host.local",
                                                                       false, " ", "")),
              0);
    EXPECT_EQ(Read(), "# relay\n serverhost jackpot-host.local\n port 3591\n");
    std::string value;
    // The separator is a blank here and the line starts with one: field 1 is empty, field 2 is
    // serverhost and field 3 is the address.
    ASSERT_EQ(MyUtils::Commands().RunShell(whclient_BuildGetConfigLine(file, " serverhost ", false, "3"), &value), 0);
    EXPECT_EQ(value, "jackpot-host.local");
    for (const char* key : {"  serverhost", " ", "\tserverhost", " server host"})
        EXPECT_TRUE(whclient_BuildSetConfigLine(file, key, "x", false, "", "").empty()) << "[" << key << "]";
}

TEST_F(ConfigLines, UnknownFilesOddKeysAndLinesTooLongAreRefused)
{
    struct Case {
        const char* name;
        std::string file, key, value, field;
        bool setRefused, getRefused;
    };
    // Both builders check the file and the key, but only the set line carries the value and only
    // the get line the field. So a bad value leaves the get line usable, and a bad field leaves
    // the set line usable.
    const Case cases[] = {
        {"file not made known", "/etc/passwd", "root:", "x", "2", true, true},
        {"relative file", "wheel.conf", "VOLUME=", "x", "2", true, true},
        {"file with a blank", "/WheelHost/a b.conf", "VOLUME=", "x", "2", true, true},
        {"key with a semicolon", kVolume, "A;touch x;B=", "x", "2", true, true},
        {"key with a quote", kVolume, "A\"=", "x", "2", true, true},
        {"key of a separator only", kVolume, "=", "x", "2", true, true},
        {"value with a line end", kVolume, "VOLUME=", "1\ntouch x", "2", true, false},
        {"empty value", kVolume, "VOLUME=", "", "2", true, false},
        {"line too long for its buffer", kVolume, "VOLUME=", std::string(1000, 'v'), "2", true, false},
        {"field that is no number", kVolume, "VOLUME=", "x", "2; touch x", false, true},
    };
    whclient_AllowConfigFile("wheel.conf");   // refused itself: not an absolute path
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        EXPECT_EQ(whclient_BuildSetConfigLine(c.file, c.key, c.value, false, "", "", &problem).empty(), c.setRefused);
        EXPECT_EQ(whclient_BuildGetConfigLine(c.file, c.key, false, c.field, &problem).empty(), c.getRefused);
    }
    // Just short enough still goes.
    const std::string longest = whclient_BuildSetConfigLine(kVolume, "VOLUME=", std::string(700, 'v'), false, "", "");
    // The text around the value takes a little over 200 characters for this path: with 700 more
    // the line stays below 1024, with the 1000 of the refused case it does not.
    EXPECT_FALSE(longest.empty());
    EXPECT_LT(longest.size(), 1024u);
}

} // namespace
