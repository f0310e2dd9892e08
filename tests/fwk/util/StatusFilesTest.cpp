/*
 * Checks that short status texts reach their files unchanged, that the last of many quick writes
 * wins, and that file names cannot lead out of the given directory. Each test runs with a
 * recording command runner installed, and tear-down demands that it recorded nothing.
 * WriteFileAsync may return before the file is written, so a test calls Flush before it reads the
 * result back.
 */
#include "support/fwk/TempDir.h"

#include "support/fwk/FakePlatform.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/util/StatusFiles.h"
#include "fwk/util/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns the whole file, line ends included, so the newline added by the writer can be checked. A
// file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Any shell command started by a status write would show up here.
class StatusFiles : public ::testing::Test {
protected:
    void SetUp() override { MyUtils::SetCommandRunner(&runner); }
    void TearDown() override
    {
        // Pending writes have to finish while the recorder is still installed and the temporary
        // directory still exists; a command started later would escape the check below.
        MyUtils::StatusFiles().Flush();
        // The runner is a member of the fixture, so the global pointer to it must be dropped
        // before the fixture is destroyed.
        MyUtils::SetCommandRunner(nullptr);
        EXPECT_TRUE(runner.Calls().empty()) << "a status write reached the command runner";
    }
    MyUtils::RecordingCommandRunner runner;
    stationtest::TempDir tmp;
};

TEST_F(StatusFiles, HostileTextIsStoredLiterallyAndNothingRuns)
{
    const std::string marker = tmp / "ran";
    // If a shell ever expanded one of the touch texts, the marker file would appear. The last text
    // covers variables, backslashes and format signs, which must also stay as typed.
    const std::string texts[] = {
        "plain v1.02",
        "quote \" inside",
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "'; touch " + marker + "; echo '",
        "$HOME and \\n and %s",
    };
    const std::string dir = tmp / "old/VER/";   // the directory does not exist yet
    for (const auto& text : texts) {
        MyUtils::WriteFileAsync(dir, "BV.version", text);
        MyUtils::StatusFiles().Flush();
        EXPECT_EQ(Slurp(dir + "BV.version"), text + "\n");
        EXPECT_EQ(MyUtils::ReadFirstLine(dir, "BV.version"), text);
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
    // Nothing half-written is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(StatusFiles, QuickWritesOfOneFileEndWithTheLast)
{
    const std::string dir = tmp.path();
    // The two files take turns with no wait between writes, so each must end with its own number
    // 299, whatever happens to the earlier ones.
    for (int i = 0; i < 300; ++i) {
        MyUtils::WriteFileAsync(dir, "HOPPER.status", "status " + std::to_string(i));
        MyUtils::WriteFileAsync(dir, "HOPPER.port", "/dev/ttyS" + std::to_string(i));
    }
    MyUtils::StatusFiles().Flush();
    EXPECT_EQ(MyUtils::ReadFirstLine(dir, "HOPPER.status"), "status 299");
    EXPECT_EQ(MyUtils::ReadFirstLine(dir + "/", "HOPPER.port"), "/dev/ttyS299");
}

TEST_F(StatusFiles, NamesThatLeaveTheDirectoryAreRefused)
{
    const std::string dir = tmp / "VER";
    std::filesystem::create_directories(dir);
    // The third name steps into a, back out, and then above VER, so it would land on the same
    // escaped file as the first.
    for (const char* name : {"../escaped", "/tmp/escaped_abs", "a/../../escaped", ""}) {
        EXPECT_FALSE(MyUtils::WriteStatusFileNow(dir, name, "x")) << name;
        EXPECT_EQ(MyUtils::StatusFilePath(dir, name), "") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(tmp / "escaped"));
    EXPECT_EQ(MyUtils::StatusFilePath("/a/b", "c.type"), "/a/b/c.type");
    EXPECT_EQ(MyUtils::StatusFilePath("/a/b/", "c.type"), "/a/b/c.type");
    EXPECT_EQ(MyUtils::StatusFilePath("/a/b", "sub/c.type"), "/a/b/sub/c.type");
}

TEST_F(StatusFiles, ReadFirstLine)
{
    const std::string dir = tmp.path();
    struct Case {
        const char* name;
        const char* content;   // null: no file
        // A missing file reads as a dash and an empty one as an empty string, so the two can be
        // told apart.
        const char* expected;
    } cases[] = {
        {"missing.status", nullptr, "-"},
        {"empty.status", "", ""},
        {"two.status", "first\nsecond\n", "first"},
        {"noend.status", "only", "only"},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before it is read.
        if (c.content)
            std::ofstream(dir + "/" + c.name) << c.content;
        EXPECT_EQ(MyUtils::ReadFirstLine(dir, c.name), c.expected) << c.name;
    }
}

TEST_F(StatusFiles, WriterCanBeReplaced)
{
    MyUtils::RecordingStatusFileWriter recorder;
    MyUtils::SetStatusFileWriter(&recorder);
    MyUtils::WriteFileAsync(tmp / "VER/", "CP.type", "COINPAY");
    // The recorder is local to this test and must be unset before it goes out of scope.
    MyUtils::SetStatusFileWriter(nullptr);
    EXPECT_EQ(recorder.Writes(), (std::vector<std::string>{tmp / "VER/" + "|CP.type|COINPAY"}));
    EXPECT_FALSE(std::filesystem::exists(tmp / "VER"));
}

} // namespace
