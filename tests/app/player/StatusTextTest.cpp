// The texts of the status overlay and the player-screen build that depend on data alone: the
// lock message and its split, the door list, the skin file names, the layout table and the master's
// error phases.
#include "app/PlayerLayout.h"
#include "app/TSystemGUI.h"
#include "lang/TLangDescriptor.h"
#include "lang/TLangMessages.h"

#include <gtest/gtest.h>

namespace {

// The stop stays with the first part and the blank is dropped. Both characters are needed: "1.2"
// has no blank after its stop, and a stop at the very end has nothing after it, so neither text is
// split. Later stops remain in the second part.
TEST(LockMessage, SplitsAtTheFirstFullStopAndBlank)
{
    struct Case {
        const char* text;
        const char* line2;
        const char* line3;
    } cases[] = {
        {"Station locked. Call the attendant. Now.", "Station locked.", "Call the attendant. Now."},
        {"No sentence here", "No sentence here", ""},
        {"Version 1.2 running", "Version 1.2 running", ""},
        {"Ends with a stop.", "Ends with a stop.", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Both outputs start as "x", so a split that leaves one untouched fails. The cases without
        // a second sentence depend on line3 being cleared.
        std::string line2 = "x", line3 = "x";
        TSystemGUI::SplitLockMessage(c.text, line2, line3);
        EXPECT_EQ(line2, c.line2) << c.text;
        EXPECT_EQ(line3, c.line3) << c.text;
    }
}

// A lock's message comes from the message tables by its id; a lock without an id (the I/O board's)
// keeps its own text, for which the tables would give nothing.
TEST(LockMessage, ByItsIdOrItsOwnTextWithoutOne)
{
    TLangMessages lang;
    lang.AddLanguage(TLangDescriptor::kEnglish, "English");
    lang.SetLanguageMessage(TLangDescriptor::kEnglish, 303, 0, "This play station is locked. Please call attendant.");
    // The four rows cross "has an id" with "has tables". Only id 303 with tables takes the table's
    // text; the other three keep their own, and a null table pointer is a valid argument.
    struct Case {
        int32_t id;
        const char* own;
        bool tables;
        const char* shown;
    } cases[] = {
        {303, "General lock text", true, "This play station is locked. Please call attendant."},
        {-1, "Board silent. Please call attendant.", true, "Board silent. Please call attendant."},
        {303, "General lock text", false, "General lock text"},
        {-1, "Board silent.", false, "Board silent."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSystemGUI::LockMessageText(c.id, c.own, c.tables ? &lang : nullptr), c.shown)
            << c.id << (c.tables ? " with tables" : " without");
}

TEST(DoorOverlay, MasterDoorsThenTheStationsInTableOrder)
{
    // Each name is quoted and followed by two blanks, the last one too, so the expected texts end
    // in blanks. The first mask is the master's and the second the station's: 0x4 there gives
    // 'Logic Door', without the "main-" prefix.
    EXPECT_EQ(TSystemGUI::OpenDoorsText(0x3, 0x4, false), "'main-Cupola Door'  'main-Big Door'  'Logic Door'  ");
    // With the same masks, the flag swaps 'main-Cupola Door' for 'Shock Sensor' and changes
    // nothing else.
    EXPECT_EQ(TSystemGUI::OpenDoorsText(0x3, 0x4, true), "'Shock Sensor'  'main-Big Door'  'Logic Door'  ");
    EXPECT_EQ(TSystemGUI::OpenDoorsText(0x1c, 0, false), "'main-Small Door'  'main-Logic Door'  'Cupola Guard'  ");
    EXPECT_EQ(TSystemGUI::OpenDoorsText(0, 0xf, false), "'Big Door'  'Deposit Box Door'  'Logic Door'  'Small Door'  ");
    EXPECT_EQ(TSystemGUI::OpenDoorsText(0, 0, false), "");
}

TEST(SkinFiles, PrefixKindWidthAndEnding)
{
    // The parts are joined as they are, so the folder must bring its own slash. The flag puts
    // "00_" in front of the kind.
    EXPECT_EQ(TSystemGUI::SkinFile("/r/", true, "Screen", "1280", "_normal.png"), "/r/00_Screen1280_normal.png");
    EXPECT_EQ(TSystemGUI::SkinFile("/r/", false, "Track", "1920", "_disable_win.png"), "/r/Track1920_disable_win.png");
}

TEST(LayoutTable, PanelClassRacetrackAndFontPerVariant)
{
    // Variants 7 and 9 share one panel class, 5 and 6 have no racetrack, and 8 alone has font
    // "16". Variant 0 stands for an unknown one: it has no panel class but still gets the
    // racetrack and font "15".
    struct Row {
        int variant;
        const char* panel;
        bool track;
        const char* font;
    } rows[] = {
        {1, "TBottomPanelTREVIX", true, "15"},  {2, "TBottomPanelPALVIN", true, "15"},
        {3, "TBottomPanelPALVIN2", true, "15"}, {4, "TBottomPanelSIVRO", true, "15"},
        {5, "TBottomPanelOSKEL", false, "15"},  {6, "TBottomPanelMARLET", false, "15"},
        {7, "TBottomPanelKORVA", true, "15"},   {8, "TBottomPanelQUENDO", true, "16"},
        {9, "TBottomPanelKORVA", true, "15"},   {0, "", true, "15"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(station::BottomPanelClassOf(r.variant), r.panel) << r.variant;
        EXPECT_EQ(station::HasRacetrackSkins(r.variant), r.track) << r.variant;
        EXPECT_STREQ(station::DefaultGlobalFontSize(r.variant), r.font) << r.variant;
    }
}

TEST(LayoutFactory, MakesTheRegisteredClassOfTheVariantOnly)
{
    // The registry outlives a single test, so it is emptied before use and again at the end, where
    // the registered lambda would otherwise keep a reference to the local made.
    station::ClearBottomPanelClasses();
    int made = 0;
    station::RegisterBottomPanelClass("TBottomPanelKORVA", [&](gcn::Container*, int, int, int w, int h) {
        ++made;
        EXPECT_EQ(w, 1920);
        EXPECT_EQ(h, 1080);
        // The result is null whether or not a class was found, so only the count in made tells the
        // two apart.
        return static_cast<station::IPlayerBottomPanel*>(nullptr);
    });
    EXPECT_EQ(station::MakeBottomPanel(9, nullptr, 0, 0, 1920, 1080), nullptr);
    EXPECT_EQ(made, 1);   // TOLVANE makes the KORVA panel
    EXPECT_EQ(station::MakeBottomPanel(1, nullptr, 0, 0, 1920, 1080), nullptr);
    EXPECT_EQ(made, 1);   // nothing registered for TREVIX
    station::ClearBottomPanelClasses();
}

TEST(MasterPhases, ErrorPhasesAreZeroAnd51To99)
{
    // The values sit on the edges: 51 and 99 are inside, 50 and 100 just outside, and 0 counts
    // although its neighbours 1 and -1 do not.
    for (int phase : {0, 51, 81, 99})
        EXPECT_TRUE(TSystemGUI::IsErrorPhase(phase)) << phase;
    for (int phase : {1, 21, 40, 50, 100, -1})
        EXPECT_FALSE(TSystemGUI::IsErrorPhase(phase)) << phase;
}

} // namespace
