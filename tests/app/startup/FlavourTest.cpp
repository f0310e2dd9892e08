// The layout key and the layout's defaults: exact keys, working and image directories, the forced
// double zero, the screen size, the shell commands and the currency sign.
#include "app/TRaravizeStandaloneApp.h"
#include "fwk/core/TAppParam.h"
#include "fwk/util/ImageCache.h"
#include "support/fwk/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A key as configured and its layout number, with 0 for a key that is not known.
struct KeyCase {
    const char* key;
    int code;
};

class LayoutKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(LayoutKey, MapsExactlyToItsCode)
{
    EXPECT_EQ(wsfwk_sdl2::TApplication::SelectLayoutVariant(GetParam().key), GetParam().code);
    // The chosen number is also kept in a global that later code reads. An unknown key has to set
    // it to 0 and not leave the number of the case before.
    EXPECT_EQ(LayoutVariant, GetParam().code);
}

// The keys that give 0 differ from real ones by letter case, a trailing space or one extra digit,
// so the comparison may neither fold case, trim nor accept a mere prefix.
INSTANTIATE_TEST_SUITE_P(Station, LayoutKey,
                         ::testing::Values(KeyCase{"TREVIX", 1}, KeyCase{"PALVIN", 2}, KeyCase{"PALVIN2", 3},
                                           KeyCase{"SIVRO", 4}, KeyCase{"OSKEL", 5}, KeyCase{"MARLET", 6},
                                           KeyCase{"KORVA", 7}, KeyCase{"QUENDO", 8}, KeyCase{"TOLVANE", 9},
                                           KeyCase{"korva", 0}, KeyCase{"KORVA ", 0}, KeyCase{"", 0},
                                           KeyCase{"PALVIN3", 0}));

// A layout, the suffix configured beforehand and the defaults expected once SetupFlavour has run.
struct FlavourCase {
    const char* key;
    const char* configuredSuffix;   // null: none stored
    const char* workingDir;
    const char* suffix;
    int width;
    int height;
    const char* doubleZero;         // null: not forced
};

void PrintTo(const FlavourCase& c, std::ostream* os)
{
    *os << c.key << (c.configuredSuffix ? std::string(" with ") + c.configuredSuffix : std::string());
}

// The rows show that layouts treat a configured suffix differently. TREVIX keeps /OEM_SKIN3/ but
// turns /SKIN1/ into /OEM_SKIN1/, QUENDO replaces /SKIN7/, and MARLET keeps a folder name of its
// own. TOLVANE has no working directory of its own and shares the one of KORVA.
const FlavourCase kFlavours[] = {
    {"KORVA", nullptr, "/d/KORVA", "/OEM_SKIN1/", 1920, 1080, nullptr},
    {"TOLVANE", nullptr, "/d/KORVA", "/OEM_SKIN1/", 1920, 1080, nullptr},
    {"QUENDO", "/SKIN7/", "/d/QUENDO", "/OEM_SKIN1/", 1920, 1080, nullptr},
    {"TREVIX", "/OEM_SKIN3/", "/d/TREVIX", "/OEM_SKIN3/", 1280, 1024, nullptr},
    {"TREVIX", "/SKIN1/", "/d/TREVIX", "/OEM_SKIN1/", 1280, 1024, nullptr},
    {"PALVIN", nullptr, "/d/PALVIN", "/OEM_SKIN2/", 1024, 768, nullptr},
    {"PALVIN2", nullptr, "/d/PALVIN2", "/OEM_SKIN2/", 1280, 1024, "1"},
    {"SIVRO", nullptr, "/d/SIVRO", "/OEM_SKIN2/", 1280, 1024, "0"},
    {"OSKEL", nullptr, "/d/OSKEL", "/OEM_SKIN2/", 1024, 768, "0"},
    {"MARLET", nullptr, "/d/MARLET", "/SKIN1/", 1024, 768, nullptr},
    {"MARLET", "/MY_SKIN/", "/d/MARLET", "/MY_SKIN/", 1024, 768, nullptr},
};

class SetupFlavour : public ::testing::TestWithParam<FlavourCase> {};

TEST_P(SetupFlavour, AppliesTheLayoutsDefaults)
{
    const FlavourCase& c = GetParam();
    TRaravizeStandaloneApp app("/nonexistent/backup.chk");
    // The base directory must exist as a parameter first, because the layout's folder is appended
    // to it: "/d" becomes "/d/KORVA".
    app.CreateParam("WorkingDir", "/d", 1, "", "");
    // Without a configured value the parameter is not created at all, so the layout's own default
    // is what gets tested.
    if (c.configuredSuffix)
        app.CreateParam("IMAGE_DIR_SUFFIX", c.configuredSuffix, 1, "", "");
    // SetupFlavour takes no key and works from the layout selected here, so this call has to come
    // first.
    ASSERT_NE(wsfwk_sdl2::TApplication::SelectLayoutVariant(c.key), 0);

    app.SetupFlavour();

    EXPECT_EQ(app.ReadTextParam("WorkingDir", 1), c.workingDir);
    EXPECT_EQ(app.ReadTextParam("IMAGE_DIR_SUFFIX", 1), c.suffix);
    // The resource path is the two parts put together without a separator, for example "/d/PALVIN"
    // and "/OEM_SKIN2/". The suffix therefore has to bring its own leading slash.
    EXPECT_EQ(MyUtils::GetResourcePath(), std::string(c.workingDir) + c.suffix);
    EXPECT_EQ(app.ReadTextParam("ScreenW", 1), std::to_string(c.width));
    EXPECT_EQ(app.ReadTextParam("ScreenH", 1), std::to_string(c.height));
    EXPECT_EQ(app.ReadTextParam("NETWORK_ADDR_WITHOUT_NUMBER", 1), "10.5.10.");
    // A layout that forces nothing leaves the parameter unset, which reads as empty text and is
    // not the same as "0".
    EXPECT_EQ(app.ReadTextParam("IS_DOUBLE_ZERO", 1), c.doubleZero ? c.doubleZero : "");
    // No shell command was configured above, so these are the defaults.
    EXPECT_EQ(app.ReadTextParam("SHELL_CMD_RESTART", 1), "/sbin/init 6");
    EXPECT_EQ(app.ReadTextParam("SHELL_CMD_SHUTDOWN", 1), "/sbin/init 0");
}

INSTANTIATE_TEST_SUITE_P(Station, SetupFlavour, ::testing::ValuesIn(kFlavours));

// The master's wheel, when it answered at start-up, decides "IS_DOUBLE_ZERO" over the layout's forced
// value and the stored one: a board never shows a 00 cell the wheel cannot pay, nor lacks one it can.
struct WheelCase {
    const char* key;
    const char* stored;   // "IS_DOUBLE_ZERO" in the database (null: none)
    int master;           // the master's answer (-1: none)
    const char* used;
    bool warned;          // the station's own value was set aside
};

void PrintTo(const WheelCase& c, std::ostream* os)
{
    *os << c.key << " stored " << (c.stored ? c.stored : "-") << " master " << c.master;
}

class MasterWheel : public ::testing::TestWithParam<WheelCase> {};

TEST_P(MasterWheel, DecidesTheDoubleZero)
{
    const WheelCase& c = GetParam();
    TRaravizeStandaloneApp app("/nonexistent/backup.chk");
    stationtest::CapturedLog log;
    app.CreateParam("WorkingDir", "/d", 1, "", "");
    // Stored with 4, unlike the 1 used for the other parameters here, so that it stands for the
    // database's value and not for one already in the cache.
    if (c.stored)
        app.CreateParam("IS_DOUBLE_ZERO", c.stored, 4, "", "");
    ASSERT_NE(wsfwk_sdl2::TApplication::SelectLayoutVariant(c.key), 0);
    // With -1 the call is left out, as when the master gave no answer. Otherwise it must come
    // before SetupFlavour, which settles the value.
    if (c.master >= 0)
        app.TakeMasterWheel(c.master != 0);

    app.SetupFlavour();

    wsfwk_sdl2::TAppParam* used = app.GetParam("IS_DOUBLE_ZERO", 15);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->AsInt(0), std::atoi(c.used));
    // LevelOf gives -1 when no line matches, so any level from 0 up means that the override was
    // logged.
    EXPECT_EQ(log.LevelOf("IS_DOUBLE_ZERO") >= 0, c.warned);
}

// PALVIN2 forces 1, so an answer of 0 overrides it with a warning, while an answer of 1 agrees and
// stays quiet. Without an answer the forced 1 beats a stored 0, also without a warning. TREVIX has
// neither a forced nor a stored value, so the master's 0 sets nothing aside.
INSTANTIATE_TEST_SUITE_P(Station, MasterWheel,
                         ::testing::Values(WheelCase{"PALVIN2", nullptr, 0, "0", true},
                                           WheelCase{"PALVIN2", "0", -1, "1", false},
                                           WheelCase{"PALVIN2", nullptr, 1, "1", false},
                                           WheelCase{"SIVRO", nullptr, 1, "1", true},
                                           WheelCase{"KORVA", "1", 0, "0", true},
                                           WheelCase{"KORVA", "1", -1, "1", false},
                                           WheelCase{"TREVIX", nullptr, 0, "0", false}));

// The image-directory suffix becomes part of every resource path and of the command line the master
// runs for the jackpot sound: anything but one plain folder name is refused with an ERROR.
struct SuffixCase {
    const char* configured;
    const char* used;
};

void PrintTo(const SuffixCase& c, std::ostream* os) { *os << c.configured; }

class ImageSuffix : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(ImageSuffix, OnlyOnePlainFolderIsTaken)
{
    TRaravizeStandaloneApp app("/nonexistent/backup.chk");
    stationtest::CapturedLog log;   // after the application, which makes itself the global log
    app.CreateParam("WorkingDir", "/d", 1, "", "");
    app.CreateParam("IMAGE_DIR_SUFFIX", GetParam().configured, 1, "", "");
    // MARLET suits these cases because it accepts a custom folder and falls back to /SKIN1/, so an
    // accepted suffix and a refused one give different results.
    ASSERT_EQ(wsfwk_sdl2::TApplication::SelectLayoutVariant("MARLET"), 6);

    app.SetupFlavour();

    EXPECT_EQ(app.ReadTextParam("IMAGE_DIR_SUFFIX", 1), GetParam().used);
    EXPECT_EQ(MyUtils::GetResourcePath(), std::string("/d/MARLET") + GetParam().used);
    // A case expects a refusal when the used suffix differs from the configured one. A refused
    // value must leave a line of level 5, and an accepted one no such line, which LevelOf reports
    // as -1.
    const bool refused = std::string(GetParam().used) != GetParam().configured;
    EXPECT_EQ(log.LevelOf("IMAGE_DIR_SUFFIX refused"), refused ? 5 : -1);
}

// An accepted suffix has a slash at each end and one name between them, where letters, digits,
// underscore, hyphen and single dots may stand. The refused ones lack a slash, have an empty name,
// hold more than one folder or "..", or contain spaces or shell characters.
INSTANTIATE_TEST_SUITE_P(Station, ImageSuffix,
                         ::testing::Values(SuffixCase{"/My_Skin-2.v1/", "/My_Skin-2.v1/"},
                                           SuffixCase{"/../", "/SKIN1/"}, SuffixCase{"/a..b/", "/SKIN1/"},
                                           SuffixCase{"/a/b/", "/SKIN1/"}, SuffixCase{"SKIN1/", "/SKIN1/"},
                                           SuffixCase{"/SKIN1", "/SKIN1/"}, SuffixCase{"//", "/SKIN1/"},
                                           SuffixCase{"/x' ; touch /tmp/p '/", "/SKIN1/"},
                                           SuffixCase{"/x$(id)/", "/SKIN1/"}, SuffixCase{"/sk in/", "/SKIN1/"}));

} // namespace
