// The CORE package's checksum: which package file counts, the backup document's entry in place of
// the digest (and a hostile one ignored), and what a check does in each mode: the parameters, the
// change log's lines and the actions.
#include "CommandsFixture.h"

#include "fwk/core/TAppParam.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/game/GameTestApp.h"
#include "support/fwk/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using commandtest::CommandApp;

const std::string kAbc = "900150983cd24fb0d6963f7d28e17f72";   // MD5 of "abc"
const std::string kXyz = "d16fb36f0911f878998c136191af705e";   // MD5 of "xyz"

using stationtest::ReadFile;

// Param and Value need Start to have run, since they work on app, while Package only writes a
// file. app is declared last and so destroyed first, while its directories and the installed clock
// still exist.
class CoreChecksum : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "packages");
        fs::create_directories(dir / "old_games");
    }
    CommandApp& Start(const std::string& backup = "/nonexistent/backup.chk")
    {
        app = std::make_unique<CommandApp>(dir / "checksum.log", backup);
        app->SetPackagesDir(dir / "packages");
        // The change log is looked for in this directory, see ChangeLog, so pointing it into dir
        // gives each test a fresh one.
        app->CreateParam("OldGamesDir", dir / "old_games", 1, "", "");
        return *app;
    }
    void Package(const std::string& name, const std::string& content)
    {
        // The content is written without a line break, so "abc" has exactly the digest kAbc. The
        // temporary stream closes at the end of the statement, which puts the content on disk
        // before a checksum is taken.
        std::ofstream(dir / ("packages/" + name)) << content;
    }
    // The mode lives in the global domain, the checksums in the station's.
    void Param(const std::string& name, const std::string& value)
    {
        // Tests also call this for a name that already exists, to set a new value, as when mode 2
        // is asked for a second time.
        app->CreateParam(name, value, name == "DO_INTEGRITY_CHECK" ? 2 : 8, "", "");
    }
    std::string Value(const std::string& name)
    {
        wsfwk_sdl2::TAppParam* param = app->GetParam(name, 15);
        return param != nullptr && !param->IsNull() ? param->AsString() : "<none>";
    }
    std::string ChangeLog() { return ReadFile(dir / "old_games/MD5_changes.log"); }

    // With the time pinned, a test can compare a change log line whole, timestamp included.
    MyUtils::InstalledClock clock{1000, 1797206400};   // Monday, 14 December 2026, 00:00:00 UTC
    stationtest::TempDir dir;
    std::unique_ptr<CommandApp> app;
};

// A case may accept several checksums because the order of a directory walk is not fixed: of
// CORE_a.pack and CoRe_b.pack either can come first, so kAbc and kXyz are both right.
struct PackageCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;   // name, content
    std::vector<std::string> accepted;                        // any of these; "" for none
};

// GoogleTest finds this by argument type and prints the case's name where it would otherwise dump
// the object's bytes.
void PrintTo(const PackageCase& c, std::ostream* os) { *os << c.name; }

class PackageFiles : public CoreChecksum, public ::testing::WithParamInterface<PackageCase> {};

TEST_P(PackageFiles, TheCorePackageIsFoundByItsName)
{
    const PackageCase& c = GetParam();
    Start();
    for (const auto& [name, content] : c.files)
        Package(name, content);
    // The packages were written after Start, so the directory has to be read at this call and not
    // when the application was made.
    const std::string checksum = app->GetCoreChecksum();
    EXPECT_NE(std::find(c.accepted.begin(), c.accepted.end(), checksum), c.accepted.end()) << checksum;
}

// Letter case is ignored in the stem but not in the extension: core-1.pack counts, CORE.PACK does
// not. CORE.pack.old drops out although its name starts like a match, because it does not end in
// .pack.
INSTANTIATE_TEST_SUITE_P(
    Station, PackageFiles,
    ::testing::Values(PackageCase{"Exact", {{"CORE.pack", "abc"}}, {kAbc}},
                      PackageCase{"AnyCaseOfTheStemAndASuffix", {{"core-1.pack", "abc"}}, {kAbc}},
                      PackageCase{"ExtensionInUpperCase", {{"CORE.PACK", "abc"}}, {""}},
                      PackageCase{"StemTooShort", {{"COR.pack", "abc"}}, {""}},
                      PackageCase{"OtherPackagesOnly", {{"GAME.pack", "abc"}, {"CORE.pack.old", "xyz"}}, {""}},
                      PackageCase{"TwoMatchesTheFirstWalkedWins",
                                  {{"CORE_a.pack", "abc"}, {"CoRe_b.pack", "xyz"}},
                                  {kAbc, kXyz}}),
    [](const ::testing::TestParamInfo<PackageCase>& info) { return std::string(info.param.name); });

TEST_F(CoreChecksum, NoPackagesDirectoryGivesAnEmptyChecksum)
{
    Start();
    app->SetPackagesDir(dir / "missing");
    EXPECT_EQ(app->GetCoreChecksum(), "");
}

TEST_F(CoreChecksum, TheBackupDocumentsEntryWinsInLowerCase)
{
    // The key is the package's stem, CORE_7 without .pack. The value differs from kAbc, so a
    // digest taken from the package itself would fail the comparison.
    std::ofstream(dir / "backup.chk") << "{\"CORE_7\": \"0123456789ABCDEF0123456789ABCDEF\"}";
    Start(dir / "backup.chk");
    Package("CORE_7.pack", "abc");
    EXPECT_EQ(app->GetCoreChecksum(), "0123456789abcdef0123456789abcdef");
}

TEST_F(CoreChecksum, AHostileBackupChecksumRunsNothingAndIsIgnored)
{
    // Acts as the witness: if a shell ever ran the entry's text, touch would create this path.
    const std::string marker = dir / "marker";
    std::ofstream(dir / "backup.chk") << "{\"CORE\": \"'$(touch " + marker + ")'\"}";
    Start(dir / "backup.chk");
    Package("CORE.pack", "abc");
    Param("DO_INTEGRITY_CHECK", "1");
    // Both stored values differ from kAbc, so the check meets a changed checksum as well as a
    // wrong one and has to return 0.
    Param("MD5_LAST", kXyz);
    Param("MD5_CORE", kXyz);
    app->SetCurrentCoreChecksum(app->GetCoreChecksum());
    EXPECT_EQ(app->GetCurrentCoreChecksum(), kAbc) << "the digest stays";
    EXPECT_EQ(app->OnIntegrityCheck(), 0);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(app->LogCount("Backup checksum of CORE ignored"), 1);
}

// Storing counts as passing: the call returns 1 although MD5_CORE held another checksum, and
// CoreChecksumChanged is posted ahead of OnIntegrityCheck.
TEST_F(CoreChecksum, ModeTwoStoresTheChecksumAndSwitchesToChecking)
{
    Start();
    stationtest::ActionLog actions(*app, {"CoreChecksumChanged", "CoreChecksumFailed", "OnIntegrityCheck"});
    Param("DO_INTEGRITY_CHECK", "2");
    Param("MD5_CORE", kXyz);
    app->SetCurrentCoreChecksum(kAbc);
    EXPECT_EQ(app->OnIntegrityCheck(), 1);
    EXPECT_EQ(Value("MD5_CORE"), kAbc);
    EXPECT_EQ(Value("DO_INTEGRITY_CHECK"), "1");
    EXPECT_EQ(actions.DrainNames(), (std::vector<std::string>{"CoreChecksumChanged", "OnIntegrityCheck"}));

    // Stored again with the same checksum: nothing changed.
    Param("DO_INTEGRITY_CHECK", "2");
    EXPECT_EQ(app->OnIntegrityCheck(), 1);
    // The earlier drain emptied the record, so only the second check's actions are compared here.
    EXPECT_EQ(actions.DrainNames(), (std::vector<std::string>{"OnIntegrityCheck"}));
    // Even the replacement of kXyz by kAbc left no line: mode 2 does not write the change log.
    EXPECT_FALSE(fs::exists(dir / "old_games/MD5_changes.log"));
}

// Two stored values do separate jobs: MD5_CORE decides whether the check passes, MD5_LAST whether
// there is a change to note. The first check moves MD5_LAST from kXyz to kAbc and writes a line.
// MD5_CORE stays at kXyz, so the second check fails again but finds nothing new to write.
TEST_F(CoreChecksum, ModeOneNotesAChangeOnceAndFailsUntilStored)
{
    Start();
    stationtest::ActionLog actions(*app, {"CoreChecksumChanged", "CoreChecksumFailed", "OnIntegrityCheck"});
    Param("DO_INTEGRITY_CHECK", "1");
    Param("MD5_CORE", kXyz);
    Param("MD5_LAST", kXyz);
    app->SetCurrentCoreChecksum(kAbc);
    EXPECT_EQ(app->OnIntegrityCheck(), 0);
    EXPECT_EQ(Value("MD5_LAST"), kAbc);
    EXPECT_EQ(actions.DrainNames(), (std::vector<std::string>{"CoreChecksumFailed", "OnIntegrityCheck"}));
    const std::string line =
        "Mon 14.Dec.2026 00:00:00: MD5 for CORE pack changed from '" + kXyz + "' to '" + kAbc + "'\n";
    EXPECT_EQ(ChangeLog(), line);

    EXPECT_EQ(app->OnIntegrityCheck(), 0) << "fails again";
    EXPECT_EQ(ChangeLog(), line) << "no second line for the same checksum";

    Param("DO_INTEGRITY_CHECK", "2");
    // This call stores kAbc and puts the mode back to 1, so the next call is a real comparison.
    app->OnIntegrityCheck();
    EXPECT_EQ(app->OnIntegrityCheck(), 1) << "passes once stored";
}

// With neither value stored there is nothing to differ from, so the current checksum becomes both
// and no change is logged.
TEST_F(CoreChecksum, TheFirstCheckCreatesBothParametersAndPasses)
{
    Start();
    Param("DO_INTEGRITY_CHECK", "1");
    app->SetCurrentCoreChecksum(kAbc);
    EXPECT_EQ(app->OnIntegrityCheck(), 1);
    EXPECT_EQ(Value("MD5_CORE"), kAbc);
    EXPECT_EQ(Value("MD5_LAST"), kAbc);
    EXPECT_FALSE(fs::exists(dir / "old_games/MD5_changes.log"));
}

TEST_F(CoreChecksum, OtherModesCheckNothing)
{
    for (const char* mode : {"0", "3", "no number", ""}) {
        SCOPED_TRACE(mode);
        Start();
        {
            // Lives in an inner block so that it is gone before app.reset() destroys the
            // application it was given.
            stationtest::ActionLog actions(*app, {"CoreChecksumChanged", "CoreChecksumFailed", "OnIntegrityCheck"});
            // The empty mode leaves the parameter uncreated, so that round covers its absence and
            // not an empty value.
            if (*mode != '\0')
                Param("DO_INTEGRITY_CHECK", mode);
            Param("MD5_CORE", kXyz);
            app->SetCurrentCoreChecksum(kAbc);
            // Passes although MD5_CORE holds kXyz and the current checksum is kAbc, which shows
            // that nothing was compared.
            EXPECT_EQ(app->OnIntegrityCheck(), 1);
            EXPECT_EQ(actions.DrainNames(), (std::vector<std::string>{"OnIntegrityCheck"}));
            EXPECT_EQ(Value("MD5_LAST"), "<none>");
        }
        // Start assigns a new application to app, and the assignment would free the old one only
        // after the new one was built. Resetting first keeps two of them from sharing
        // checksum.log.
        app.reset();
    }
}

TEST_F(CoreChecksum, AStoredValueCannotForgeALineOfTheChangeLog)
{
    Start();
    Param("DO_INTEGRITY_CHECK", "1");
    // The old value is quoted in the change log line, so its line break has to be written as a
    // backslash and an n. The one real line break left is the one that ends the entry.
    Param("MD5_LAST", "x'; touch /tmp/y; '\nMon 14.Dec.2026 00:00:00: forged");
    app->SetCurrentCoreChecksum(kAbc);
    app->OnIntegrityCheck();
    const std::string log = ChangeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("\\n"), std::string::npos) << log;
}

} // namespace
