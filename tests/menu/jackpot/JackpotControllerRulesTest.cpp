// The jackpot controller panel's decisions without widgets: which widgets a frame shows and
// activates for each (D, L, I, N, A, E, level 1 status), the status line, the total percentage's
// rounding, the controller addresses an attendant may type, and which preset script may run.
#include "menu/jackpot/JackpotControllerRules.h"
#include "support/fwk/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using jackpotrules::Evaluate;
using jackpotrules::Frame;
using jackpotrules::State;
using jackpotrules::Status;

// Takes the values in the order D, L, I, N, A, E, level 1 status. The three bools and the three
// ints stand side by side and convert silently, so two swapped arguments still compile and merely
// test another state. The default "ON" keeps the level status out of the decision.
State Make(bool d, bool l, bool i, int n, int a, int e, const std::string& status = "ON")
{
    State s;
    s.doorOpen = d;
    s.local = l;
    s.internal = i;
    s.chosen = n;
    s.available = a;
    s.enabled = e;
    s.level1Status = status;
    return s;
}

// Index i stands for level i + 1. A level is selected when i < N and active when i <= N and i < A,
// so levels are switched on one after another, without gaps.
TEST(JackpotControllerRules, LevelButtonsFollowTheChosenCount)
{
    // N = 3 of 4: levels 1 to 3 selected, all four active up to level N + 1.
    Frame f = Evaluate(Make(true, true, true, 3, 4, 3));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.levels[i].selected, i < 3) << i;
        EXPECT_TRUE(f.levels[i].active) << i;
        EXPECT_EQ(f.levels[i].editVisible, i < 3) << i;
        EXPECT_EQ(f.levels[i].editActive, i < 3) << i;
    }
    // After level 2 was deselected (N = 1): level 3 is neither selected nor active.
    f = Evaluate(Make(true, true, true, 1, 4, 3));
    // With N = 1 index 1 is the next level that may be switched on; index 2 has to wait until N is
    // 2.
    EXPECT_TRUE(f.levels[1].active);
    EXPECT_FALSE(f.levels[1].selected);
    EXPECT_FALSE(f.levels[2].active);
    EXPECT_FALSE(f.levels[2].selected);
    // N = 2: level 3 may be switched on, level 4 not yet.
    f = Evaluate(Make(true, true, true, 2, 4, 2));
    EXPECT_TRUE(f.levels[2].active);
    EXPECT_FALSE(f.levels[3].active);
    // Levels beyond A get nothing.
    f = Evaluate(Make(true, true, true, 2, 2, 2));
    // By N + 1 alone index 2 would be active here, but A = 2 cuts it off.
    EXPECT_FALSE(f.levels[2].active);
    EXPECT_FALSE(f.levels[3].selected);
}

TEST(JackpotControllerRules, WidgetsAndStatusLineByState)
{
    const struct {
        const char* name;
        // N against E tells a pending change from the stored state: 2 and 2 give None, 3 and 2
        // ModeChanged, 0 and 2 DisabledPressSave. A disabled level 1 outranks this, as the last
        // row with N = 1 and E = 2 still expects LevelDisabled.
        State s;
        // The rows fill these flags by position, so a flag added or moved here must be added or
        // moved in every row.
        bool door, notices, total, autoReset, autoResetEnabled, presets, pots, become;
        Status status;
    } cases[] = {
        {"nothing available", Make(true, true, true, 0, 0, 0), false, false, false, false, true, true, false, false,
         Status::NowDisabled},
        {"in play as stored", Make(true, true, true, 2, 4, 2), false, false, true, true, true, true, false, false,
         Status::None},
        {"changed, not saved", Make(true, true, true, 3, 4, 2), false, false, true, true, true, true, false, false,
         Status::ModeChanged},
        {"all off, client still on", Make(true, true, true, 0, 4, 2), false, false, false, false, true, true, false,
         false, Status::DisabledPressSave},
        {"logic door closed", Make(false, true, true, 2, 4, 2), true, false, true, true, false, false, false, false,
         Status::None},
        {"remote, linked", Make(true, false, false, 2, 4, 2), false, true, false, false, false, false, true, false,
         Status::None},
        {"remote, internal chosen", Make(true, false, true, 2, 4, 2), false, true, false, true, false, false, false,
         true, Status::None},
        {"level 1 DISABLED", Make(true, true, true, 2, 4, 2, "DISABLED"), false, false, true, true, true, true, false,
         false, Status::LevelDisabled},
        {"level 1 disabled, unsaved", Make(true, true, true, 1, 4, 2, "level disabled"), false, false, true, true,
         true, true, false, false, Status::LevelDisabled},
    };
    for (const auto& c : cases) {
        // Names the row in each failure below, since the expectations themselves do not say which
        // state they belong to.
        SCOPED_TRACE(c.name);
        const Frame f = Evaluate(c.s);
        EXPECT_EQ(f.doorNotice, c.door);
        EXPECT_EQ(f.notControllerNotices, c.notices);
        EXPECT_EQ(f.totalVisible, c.total);
        EXPECT_EQ(f.autoResetVisible, c.autoReset);
        EXPECT_EQ(f.autoResetEnabled, c.autoResetEnabled);
        EXPECT_EQ(f.presetsActive, c.presets);
        EXPECT_EQ(f.potsVisible, c.pots);
        EXPECT_EQ(f.becomeVisible, c.become);
        // Compared as numbers so that a failure prints two readable values.
        EXPECT_EQ(static_cast<int>(f.status), static_cast<int>(c.status));
    }
    // With the logic door closed nothing of the levels can be touched.
    const Frame closed = Evaluate(Make(false, true, true, 2, 4, 2));
    // With the door open, N = 2 of A = 4 would leave indexes 0 to 2 active; the closed door
    // overrides the count for all four.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(closed.levels[i].active) << i;
        EXPECT_FALSE(closed.levels[i].editActive) << i;
    }
}

// The arguments are hundredths of a percent and the result is in percent. EXPECT_EQ compares
// doubles exactly, without a tolerance, so the result must be the very double the literal stands
// for.
TEST(JackpotControllerRules, TotalPercentIsRoundedToTwoDecimals)
{
    // 0.10 + 0.20 is 0.30000000000000004 in binary; the total shows 0.30.
    EXPECT_EQ(jackpotrules::TotalPercent({10, 20}), 0.3);
    // 1005 + 250 + 1 = 1256 hundredths, which is 12.56.
    EXPECT_EQ(jackpotrules::TotalPercent({1005, 250, 1}), 12.56);
    EXPECT_EQ(jackpotrules::TotalPercent({}), 0.0);
}

TEST(JackpotControllerRules, ControllerAddressesAreDottedIPv4OrHostNames)
{
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"10.1.2.3", true},        {"127.0.0.1", true},      {"jackpot-host", true},
        {"jp.example.local", true}, {"1.2.3.4;reboot", false}, {"a/b", false},
        {"", false},               {"1.2.3", false},         {"1.2.3.256", false},
        {"1.2.3.4.5", false},      {"$(reboot)", false},     {"a b", false},
        {"-host", false},          {"host..name", false},    {"a\\b", false},
        {"host\nname", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jackpotrules::IsControllerAddress(c.text), c.ok) << c.text;
    // 63 characters is the longest label DNS allows, so two of them joined by a dot are still a
    // valid name.
    EXPECT_TRUE(jackpotrules::IsControllerAddress(std::string(63, 'a') + "." + std::string(63, 'b')));
    // A single label of 254 characters exceeds both the 63 for a label and the 253 for a whole
    // name.
    EXPECT_FALSE(jackpotrules::IsControllerAddress(std::string(254, 'a')));
}

// The presets are looked up under "./presets/", so each test runs with a temporary directory as
// its current one. The current directory belongs to the whole process, so these tests must not
// share it with threads that use relative paths.
class PresetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to be read before the change of directory, or TearDown would have no place to return
        // to.
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        std::filesystem::create_directory("presets");
    }
    // Runs before the member dir is destroyed, so the process is not left standing in a directory
    // that goes away.
    void TearDown() override { std::filesystem::current_path(old); }
    // The temporary stream is closed at the end of the statement, so the script is complete on
    // disk when the next line runs.
    static void Script(const std::string& name) { std::ofstream("presets/" + name) << "exit 0\n"; }

    stationtest::TempDir dir{"jpcfg"};
    std::filesystem::path old;
};

TEST_F(PresetFiles, TheCurrencysScriptOrElseEurWhenPlainFiles)
{
    Script("JP_4LEVELS_2PERCENT_EUR.sh");
    Script("JP_4LEVELS_1PERCENT_USD.sh");
    // A link's target is resolved from the link's own directory, so this one leads to an existing
    // plain script. It is refused for being a link, not for dangling.
    ASSERT_EQ(::symlink("JP_4LEVELS_2PERCENT_EUR.sh", "presets/JP_4LEVELS_2PERCENT_CHF.sh"), 0);
    ASSERT_EQ(::symlink("JP_4LEVELS_2PERCENT_EUR.sh", "presets/JP_4LEVELS_3PERCENT_EUR.sh"), 0);
    const struct {
        int percent;
        const char* currency;
        const char* path;
        // True whenever the currency's own script was not usable, even if the EUR one is not
        // usable either and the path stays empty, as in the rows for 3 EUR and 1 GBP.
        bool fellBack;
    } cases[] = {
        {1, "USD", "./presets/JP_4LEVELS_1PERCENT_USD.sh", false},
        {2, "USD", "./presets/JP_4LEVELS_2PERCENT_EUR.sh", true},   // missing: EUR
        {2, "../x", "./presets/JP_4LEVELS_2PERCENT_EUR.sh", true},  // no currency code
        {2, "EURO$(x)", "./presets/JP_4LEVELS_2PERCENT_EUR.sh", true},
        {2, "CHF", "./presets/JP_4LEVELS_2PERCENT_EUR.sh", true},   // a symlink is not run
        {3, "EUR", "", true},                                        // nor a symlinked fallback
        {1, "GBP", "", true},                                        // no EUR script at all
    };
    for (const auto& c : cases) {
        const jackpotrules::PresetChoice choice = jackpotrules::ChoosePreset(c.percent, c.currency);
        EXPECT_EQ(choice.path, c.path) << c.percent << " " << c.currency;
        EXPECT_EQ(choice.fellBack, c.fellBack) << c.percent << " " << c.currency;
    }
    // The name fits the pattern of a preset, so only the file type can make the check fail.
    std::filesystem::create_directory("presets/JP_4LEVELS_1PERCENT_NOK.sh");
    EXPECT_FALSE(jackpotrules::IsPlainPresetFile("./presets/JP_4LEVELS_1PERCENT_NOK.sh")) << "a directory";
    // Nine letters are refused and eight accepted, which fixes the upper length at eight.
    EXPECT_FALSE(jackpotrules::IsCurrencyCode("ABCDEFGHI"));
    EXPECT_TRUE(jackpotrules::IsCurrencyCode("ABCDEFGH"));
}

} // namespace
