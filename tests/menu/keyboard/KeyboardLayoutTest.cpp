// The keyboard built from its layout file: every key's codes, place and glyphs, the strip and its
// control keys, the generated layout, and broken files that leave the keyboard off without harm.
#include "KeyboardFixture.h"

#include "gui/label/Tlabel.h"

#include <SDL.h>

#include <cmath>
#include <string>

namespace keyboardtest {
namespace {

// Builds a keyboard from layout text and checks what comes out: codes, places, glyphs, hit tests
// and log lines. A test first chooses its layout, with WriteLayout or the generated resources, and
// then calls Make, which loads it; the file has to be in place before that call. KeyboardFit needs
// no keyboard, because it runs the shrinking arithmetic on a plain LayoutDef. BrokenLayout puts
// one test body through a table of bad files, and all of them must leave the same empty,
// switched-off keyboard.
class KeyboardLayout : public KeyboardFixture {};

// What one key must look like after loading. align is 0 for centred, 1 for right and -1 for left;
// the glyph test shows the label alignments that follow from it.
struct KeyRow {
    const char* id;
    int32_t code;
    int32_t shiftCode;
    SDL_Rect place;   // relative to the keyboard
    bool enabled;
    int align;
};

TEST_F(KeyboardLayout, EachKeyGetsItsCodesAndPlaceFromTheFile)
{
    WriteLayout(kThreeRows);
    ASSERT_FALSE(Make()) << "false is success";
    // Places follow from the margin of 5, gaps of 2 across and 4 down. Rows start at x = 2 x 5 =
    // 10, so after a 50 wide Escape the next key is at 10 + 50 + 2 = 62. The second row is at 5 +
    // 40 + 4 = 49, the third at 49 + 30 + 4 = 83. A name without a known code, like Nonsense,
    // still gives an enabled key, with code 0.
    const KeyRow rows[] = {
        {"KeyboardBtnEscape", SDLK_ESCAPE, 0, {10, 5, 50, 40}, true, 0},
        {"KeyboardBtnDigit1", '1', 0, {62, 5, 50, 40}, true, 0},
        {"KeyboardBtnDigit3", '3', 248, {114, 5, 50, 40}, true, 0},
        {"KeyboardBtnBackSlash", '\\', SDLK_SEPARATOR, {166, 5, 50, 40}, true, 1},
        {"KeyboardBtnBackspace", SDLK_BACKSPACE, 0, {218, 5, 80, 40}, true, -1},
        {"KeyboardBtnCapsLock", SDLK_CAPSLOCK, 0, {10, 49, 70, 30}, true, 0},
        {"KeyboardBtnQ", 'q', 0, {82, 49, 50, 30}, true, 0},
        {"KeyboardBtnFn", SDLK_MODE, 0, {342, 49, 50, 30}, false, 0},
        {"KeyboardBtnNonsense", 0, 0, {394, 49, 50, 30}, true, 0},
        {"KeyboardBtnLeftShift", SDLK_LSHIFT, 0, {10, 83, 90, 40}, true, 0},
        {"KeyboardBtnUpArrow", SDLK_UP, 0, {102, 83, 50, 40}, true, 0},
        {"KeyboardBtnPageDown", SDLK_PAGEDOWN, 0, {206, 83, 50, 40}, true, 0},
        {"KeyboardBtnReturn", SDLK_RETURN, 0, {258, 83, 70, 40}, true, 0},
    };
    // 5 + 8 + 5 keys from the rows; the strip's move, close and console keys are not in this list.
    ASSERT_EQ(keyboard->GetKeys().size(), 18u);
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.id);
        TKeyboardButton* key = keyboard->FindKey(row.id);
        // An assertion, not an expectation: the lines below dereference the key.
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->GetCode(), row.code);
        EXPECT_EQ(key->GetShiftCode(), row.shiftCode);
        EXPECT_EQ(key->GetAltCode(), 0);
        EXPECT_EQ(key->GetRelativeX(), row.place.x);
        EXPECT_EQ(key->GetRelativeY(), row.place.y);
        EXPECT_EQ(key->GetWidth(), row.place.w);
        EXPECT_EQ(key->GetHeight(), row.place.h);
        EXPECT_EQ(key->IsEnabled(), row.enabled);
        EXPECT_EQ(key->GetAlign(), row.align);
        // The key is found where it lies, unless the layout disabled it.
        const TKeyboardButton* hit = keyboard->KeyAt(row.place.x + row.place.w / 2, row.place.y + row.place.h / 2);
        EXPECT_EQ(hit, row.enabled ? key : nullptr);
    }
    // The middle row has eight keys, the other two five each.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(keyboard->GetRowKeyCount(row), row == 1 ? 8 : 5);
    EXPECT_EQ(keyboard->GetRowHeight(3), 0) << "rows the file has not are never hit";
}

// Label alignments count through a grid of three by three, row x 3 + column: 0 is top left, 2 top
// right, 3 middle left, 7 bottom centre (2 x 3 + 1) and 8 bottom right (2 x 3 + 2). A shift glyph
// pushes the main glyph into the bottom row.
TEST_F(KeyboardLayout, GlyphsFollowTheKeysAttributes)
{
    WriteLayout(kThreeRows);
    ASSERT_FALSE(Make());
    TKeyboardButton* escape = keyboard->FindKey("KeyboardBtnEscape");
    const SDL_Color red = escape->GetTextColour();
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.b, 0);
    // A layout colour has red, green and blue only, so the loader has to supply the full opacity.
    EXPECT_EQ(red.a, 255);
    TKeyboardButton* three = keyboard->FindKey("KeyboardBtnDigit3");
    // Both labels are optional parts of a key, so they are asserted before their text is read.
    ASSERT_NE(three->GetShiftLabel(), nullptr);
    ASSERT_NE(three->GetAltLabel(), nullptr);
    EXPECT_EQ(three->GetShiftLabel()->GetText(), "#");
    EXPECT_EQ(three->GetAltLabel()->GetText(), "3/4");
    // Centred with a shift glyph: the main glyph at the bottom centre, shift top-left, alt top-right.
    EXPECT_EQ(three->GetMainLabel()->GetAlignment(), 7);
    EXPECT_EQ(three->GetShiftLabel()->GetAlignment(), 0);
    EXPECT_EQ(three->GetAltLabel()->GetAlignment(), 2);
    TKeyboardButton* backslash = keyboard->FindKey("KeyboardBtnBackSlash");
    EXPECT_EQ(backslash->GetMainLabel()->GetAlignment(), 8) << "right-aligned under its shift glyph";
    EXPECT_EQ(backslash->GetShiftLabel()->GetAlignment(), 2);
    // Left-aligned in the middle row, as no shift glyph pushes it down.
    EXPECT_EQ(keyboard->FindKey("KeyboardBtnBackspace")->GetMainLabel()->GetAlignment(), 3);
    EXPECT_EQ(keyboard->FindKey("KeyboardBtnQ")->GetMainLabel()->GetText(), "q") << "letters start in lower case";
    TKeyboardButton* up = keyboard->FindKey("KeyboardBtnUpArrow");
    EXPECT_NE(up->GetIcon(), nullptr);
    EXPECT_FALSE(up->GetMainLabel()->IsShown()) << "the icon replaces the glyph";
    // The angle depends on the key: up and left are a quarter turn apart.
    EXPECT_FLOAT_EQ(up->GetIconAngle(), 180.0f);
    EXPECT_FLOAT_EQ(keyboard->FindKey("KeyboardBtnLeftArrow")->GetIconAngle(), 90.0f);
    TKeyboardButton* fn = keyboard->FindKey("KeyboardBtnFn");
    // Tries to override the layout. The refusal matters when hexadecimal entry ends: all keys are
    // enabled again then, and this one must not come along.
    fn->SetEnabled(true);
    EXPECT_FALSE(fn->IsEnabled()) << "a key the layout disabled stays so";
}

TEST_F(KeyboardLayout, TheStripIsHiddenBelowTheScreenWithItsControlKeysAtTheRight)
{
    WriteLayout(kThreeRows);
    ASSERT_FALSE(Make());
    EXPECT_FALSE(keyboard->isVisible());
    EXPECT_EQ(keyboard->getX(), 0);
    // The first line below the screen, where a keyboard docked at the bottom rests while hidden.
    EXPECT_EQ(keyboard->getY(), kScreenH);
    EXPECT_EQ(keyboard->getWidth(), kScreenW);
    // The running y after three rows is 5 + 44 + 34 + 44 = 127, each row with its gap. The gap
    // after the last row is taken off and a bottom margin of 5 added, which makes 128.
    EXPECT_EQ(keyboard->getHeight(), 5 + 127 - 4) << "margin, rows, gaps";
    // The lower edge of the last row without its gap: 83 + 40.
    EXPECT_EQ(keyboard->GetRowsBottom(), 123);
    EXPECT_EQ(keyboard->getBackgroundColor(), gcn::Color(55, 55, 55, 255));
    EXPECT_TRUE(keyboard->IsDockedAtBottom());
    EXPECT_EQ(keyboard->GetSlideState(), TKeyboard::HIDDEN);

    // Expected place and code of one control key, next to the pointer its own getter returned.
    struct Control {
        TKeyboardButton* key;
        const char* id;
        SDL_Rect place;
        int32_t code;
    };
    // B = round(1.4 x 50) = 70, C = round(1.4 x 40) = 56; the console key centred between the widest
    // row's end (446) and the close key, at most 200 wide.
    const Control controls[] = {
        {keyboard->GetMoveKey(), "KeyboardMoveBtn", {1845, 5, 70, 56}, TKeyboard::kMoveCode},
        {keyboard->GetCloseKey(), "KeyboardCloseBtn", {1845, 67, 70, 56}, TKeyboard::kCloseCode},
        {keyboard->GetConsoleKey(), "KeyboardConsoleBtn", {1045, 83, 200, 40}, TKeyboard::kConsoleCode},
    };
    // Move and close keys end a margin from the right edge: 1920 - 5 - 70 = 1845. The close key
    // stands on the bottom of the rows, 123 - 56 = 67. The console key shares the last row's y and
    // height; the free space is 1845 - 446 = 1399, so its x is 446 + (1399 - 200) / 2 = 1045,
    // rounded down.
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(c.key, nullptr);
        // The search by name covers the control keys too, although GetKeys leaves them out.
        EXPECT_EQ(keyboard->FindKey(c.id), c.key);
        EXPECT_EQ(c.key->GetRelativeX(), c.place.x);
        EXPECT_EQ(c.key->GetRelativeY(), c.place.y);
        EXPECT_EQ(c.key->GetWidth(), c.place.w);
        EXPECT_EQ(c.key->GetHeight(), c.place.h);
        EXPECT_EQ(c.key->GetCode(), c.code);
        // One pixel inside the corner, in the keyboard's own coordinates. The keyboard is still
        // hidden here, so finding a key does not depend on its being shown.
        EXPECT_EQ(keyboard->KeyAt(c.place.x + 1, c.place.y + 1), c.key);
    }
    EXPECT_FLOAT_EQ(keyboard->GetMoveKey()->GetKeyScale(), 0.6f);
    EXPECT_EQ(keyboard->GetMoveKey()->GetIconFlip(), SDL_FLIP_VERTICAL) << "pointing down at the bottom";
    EXPECT_EQ(keyboard->GetCloseKey()->GetIconFlip(), SDL_FLIP_NONE);
}

TEST_F(KeyboardLayout, TheGeneratedLayoutBuildsSixtyFiveKeys)
{
    // Takes the place of WriteLayout and likewise has to come before Make.
    guitest::UseGeneratedResources();
    ASSERT_FALSE(Make());
    EXPECT_TRUE(keyboard->IsLoaded());
    EXPECT_EQ(keyboard->GetKeys().size(), 65u);
    // Five rows of 72 with four gaps of 6 between them and a margin of 10 above and below: 404.
    EXPECT_EQ(keyboard->getHeight(), 10 + 5 * 72 + 4 * 6 + 10);
    for (const char* id : {"KeyboardBtnLeftShift", "KeyboardBtnRightShift", "KeyboardBtnCapsLock", "KeyboardBtnAlt",
                           "KeyboardBtnAltGr", "KeyboardBtnLeftCtrl", "KeyboardBtnRightCtrl", "KeyboardBtnWindows",
                           "KeyboardBtnFn", "KeyboardBtnUpArrow", "KeyboardBtnDownArrow", "KeyboardBtnLeftArrow",
                           "KeyboardBtnRightArrow", "KeyboardBtnReturn", "KeyboardBtnBackspace", "KeyboardBtnTab"})
        EXPECT_NE(keyboard->FindKey(id), nullptr) << id;
    EXPECT_FALSE(keyboard->FindKey("KeyboardBtnFn")->IsEnabled()) << "the layout's disabled key";
    // The console key fits between the widest row and the close key.
    TKeyboardButton* console = keyboard->GetConsoleKey();
    // A width of 0 would mean that no room was left for the console key.
    EXPECT_GT(console->GetWidth(), 0);
    EXPECT_LE(console->GetRelativeX() + console->GetWidth(), keyboard->GetCloseKey()->GetRelativeX());
}

// A layout drawn for 1920 pixels on the narrower screens: whatever fits stays exactly as the file
// says; one too wide shrinks in one proportion until its rows, a key's room for the console key and
// the control keys are on the screen, its fonts no smaller than a person reads on a key.
TEST(KeyboardFit, ALayoutShrinksOnlyWhereItWouldRunOffTheScreen)
{
    // Filled in by hand, so the arithmetic is tested without a file, a renderer or a window.
    keyboard::LayoutDef wide;
    wide.buttonWidth = 96;
    wide.buttonHeight = 72;
    wide.verticalSpacing = 6;
    wide.horizontalSpacing = 6;
    wide.fontLarge = 26;
    wide.fontSmall = 14;
    wide.margin = 10;
    keyboard::RowDef row;
    row.height = 72;
    // Fourteen keys, the first 180 wide and the rest as wide as a standard button.
    for (int i = 0; i < 14; ++i)
        row.keys.push_back(keyboard::KeyDef{"K" + std::to_string(i), "k", false, "", false, "", 0, i == 0 ? 180 : 96});
    wide.rows = {row, row};
    // The rows differ in height so that the test can see whether shrinking keeps their order.
    wide.rows[1].height = 60;
    // 20 + 180 + 13 x 96 + 14 x 6 = 1532; the control keys 134 wide, 10 from the edge.
    ASSERT_EQ(keyboard::WidestRowEnd(wide), 1532);
    struct Case {
        int screen;
        // True where the layout fits and must come back unchanged.
        bool same;   // the file's sizes as they are
    };
    // The limit is exact: 1532 for the rows + 134 for the control keys + 10 margin = 1676. That
    // screen still takes the layout as it is; one pixel less makes it shrink.
    const Case cases[] = {{1920, true}, {1676, true}, {1675, false}, {1280, false}, {1024, false}, {800, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const keyboard::LayoutDef fitted = keyboard::FitToScreenWidth(wide, c.screen);
        // Control keys take their width from the fitted button, so they shrink along with the
        // rows: round(1.4 x 96) = 134 before any shrinking.
        const int controls = static_cast<int>(std::lround(1.4f * static_cast<float>(fitted.buttonWidth)));
        EXPECT_LE(keyboard::WidestRowEnd(fitted) + controls + fitted.margin, c.screen) << "a key under the controls";
        if (c.same) {
            EXPECT_EQ(keyboard::WidestRowEnd(fitted), 1532);
            EXPECT_EQ(fitted.rows[1].height, 60);
            EXPECT_EQ(fitted.fontLarge, 26);
            EXPECT_EQ(fitted.fontSmall, 14);
            // The checks below hold for a shrunk layout only. At 1676, for example, nothing is
            // left over for the console key.
            continue;
        }
        // The console key keeps at least a key's width between the rows and the close key.
        EXPECT_GE(c.screen - controls - fitted.margin - keyboard::WidestRowEnd(fitted), fitted.buttonWidth);
        EXPECT_LT(fitted.buttonWidth, 96);
        // One proportion: the wide key stays wider than the others, the rows keep their order of height.
        EXPECT_GT(fitted.rows[0].keys[0].width, fitted.rows[0].keys[1].width);
        // Key widths and the standard button width are stored separately and must still round to
        // the same number.
        EXPECT_EQ(fitted.rows[0].keys[1].width, fitted.buttonWidth);
        EXPECT_GT(fitted.rows[0].height, fitted.rows[1].height);
        // Shrinking must leave at least one pixel between neighbouring keys.
        EXPECT_GE(fitted.horizontalSpacing, 1);
        // The fonts may leave the common proportion: they stop at these lower limits while the
        // keys go on shrinking.
        EXPECT_GE(fitted.fontLarge, keyboard::kLeastLargeFont);
        EXPECT_GE(fitted.fontSmall, keyboard::kLeastSmallFont);
        EXPECT_LE(fitted.fontLarge, 26);
    }
}

// The generated keyboard on every screen width a layout has: all 65 keys left of the control keys,
// row by row without overlaps, the control keys on the screen, keys a finger can hit, and each
// glyph on its own key: at 1024 "Enter" was drawn over Shift with its key off the screen.
TEST_F(KeyboardLayout, TheGeneratedKeyboardStaysOnEveryLayoutsScreen)
{
    guitest::UseGeneratedResources();
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{1920, 1080}, Case{1280, 1024}, Case{1024, 768}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The screen size parameters are set before the keyboard is built and loaded, so both see
        // the same screen.
        app->GetParam("ScreenW", 15)->SetInt(c.w);
        app->GetParam("ScreenH", 15)->SetInt(c.h);
        // Built here and not by Make, since each turn needs its own width and a start just below
        // its own screen. The assignment destroys the keyboard of the turn before.
        keyboard = std::make_unique<TKeyboard>(&top, 0, c.h, c.w, 0);
        ASSERT_FALSE(keyboard->Load());
        ASSERT_EQ(keyboard->GetKeys().size(), 65u);
        EXPECT_EQ(keyboard->getWidth(), c.w);
        EXPECT_LE(keyboard->getHeight(), c.h / 2) << "half the screen at most";
        const TKeyboardButton* close = keyboard->GetCloseKey();
        const TKeyboardButton* move = keyboard->GetMoveKey();
        const TKeyboardButton* console = keyboard->GetConsoleKey();
        for (const TKeyboardButton* control : {close, move})
            EXPECT_LE(control->GetRelativeX() + control->GetWidth(), c.w) << control->GetName();
        EXPECT_GT(console->GetWidth(), 0);
        EXPECT_LE(console->GetRelativeX() + console->GetWidth(), close->GetRelativeX());
        // Index of the current row's first key. GetKeys is one flat list in row order, so the row
        // counts added up give each row's start.
        size_t first = 0;
        // Goes over the whole row table; a row the layout does not use must report no keys, or the
        // index would run past the list.
        for (int row = 0; row < TKeyboard::kMaxRows; ++row) {
            int right = 0;
            for (int i = 0; i < keyboard->GetRowKeyCount(row); ++i) {
                const TKeyboardButton* key = keyboard->GetKeys()[first + static_cast<size_t>(i)];
                // Keys may touch but not overlap. The right edge starts again at 0 for each row,
                // which also catches a key left of the screen.
                EXPECT_GE(key->GetRelativeX(), right) << key->GetName() << " over the key before it";
                right = key->GetRelativeX() + key->GetWidth();
                // The console key begins left of the close key, so staying clear of it keeps a key
                // clear of both.
                EXPECT_LE(right, console->GetRelativeX()) << key->GetName() << " under the control keys";
                EXPECT_GE(key->GetWidth(), 36) << key->GetName();
                EXPECT_GE(key->GetHeight(), 36) << key->GetName();
            }
            first += static_cast<size_t>(keyboard->GetRowKeyCount(row));
        }
        // The picture is checked on the narrowest screen only.
        if (c.w != 1024)
            continue;
        // Shown at the bottom of a 1024 x 768 screen: the green "Enter" on its own key only.
        keyboard->setVisible(true);
        // Puts the keyboard straight at its shown position, without a slide and without touching
        // the clock.
        keyboard->setY(c.h - keyboard->getHeight());
        // The capture reads what was drawn, so a frame has to come first.
        Frame();
        const guitest::Shot shot = canvas->Capture();
        shot.Save("keyboard_on_1024x768");
        // Counts the pixels in a key's rectangle that are within 40 of the label's green. Key
        // places are relative to the keyboard, so its y is added; its x is 0 and needs no adding.
        auto greenIn = [&](const TKeyboardButton* key) {
            int n = 0;
            for (int y = key->GetRelativeY(); y < key->GetRelativeY() + key->GetHeight(); ++y)
                for (int x = key->GetRelativeX(); x < key->GetRelativeX() + key->GetWidth(); ++x)
                    n += guitest::Near(shot.At(x, keyboard->getY() + y), {120, 230, 120, 255}, 40);
            return n;
        };
        // A few dozen pixels prove the text is there without depending on the exact shape of the
        // font.
        EXPECT_GT(greenIn(keyboard->FindKey("KeyboardBtnReturn")), 20) << "Enter on its key";
        EXPECT_EQ(greenIn(keyboard->FindKey("KeyboardBtnLeftShift")), 0) << "Enter over Shift";
        // The log is counted over all turns so far, so this works only with 1024 as the last case.
        // The layout fits 1920 and adds no line there.
        EXPECT_EQ(app->Count("shrunk to"), 2) << "1280 and 1024 said once each";
    }
}

// The largest number of rows that loads; SevenRows below is the first that fails.
TEST_F(KeyboardLayout, SixRowsFillTheRowTable)
{
    std::string xml = "<keyboard buttonWidth=\"40\" buttonHeight=\"30\" verticalSpacing=\"2\" horizontalSpacing=\"2\" "
                      "fontLarge=\"16\" fontSmall=\"10\" margin=\"4\">";
    for (int i = 0; i < 6; ++i)
        xml += "<row><btn name=\"Digit" + std::to_string(i) + "\" symbol=\"" + std::to_string(i) + "\"/></row>";
    WriteLayout(xml + "</keyboard>");
    ASSERT_FALSE(Make());
    // Each row takes 30 + 2 = 32, so the sixth starts at 4 + 160 = 164.
    EXPECT_EQ(keyboard->GetRowY(5), 4 + 5 * 32);
    // Rows start at x = 2 x 4 = 8, so 20 is inside the first key. The name "Digit5" in the file
    // becomes "KeyboardBtnDigit5" in the keyboard.
    EXPECT_EQ(keyboard->KeyAt(20, keyboard->GetRowY(5) + 1), keyboard->FindKey("KeyboardBtnDigit5"));
}

// One bad layout and the message it must cause. The name also becomes part of the test's name, so
// it may hold only letters and digits.
struct BrokenCase {
    const char* name;
    std::string xml;
    const char* logged;   // in the log line; empty: the standard-output warning below
};

// GoogleTest finds this by its name and prints the case with it; otherwise it would dump the bytes
// of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// The fixture has its own base class, so the parameter comes in through the interface and not
// through TestWithParam.
class BrokenLayout : public KeyboardFixture, public ::testing::WithParamInterface<BrokenCase> {};

// A complete opening element. A case built on it adds its rows and the closing tag, so the fault
// lies in what it adds.
const std::string kRoot = "<keyboard buttonWidth=\"40\" buttonHeight=\"30\" verticalSpacing=\"2\" "
                          "horizontalSpacing=\"2\" fontLarge=\"16\" fontSmall=\"10\" margin=\"4\">";

// Each row is valid by itself, which leaves the number of rows as the only reason to fail.
std::string SevenRows()
{
    std::string xml = kRoot;
    for (int i = 0; i < 7; ++i)
        xml += "<row><btn name=\"Q\" symbol=\"q\"/></row>";
    return xml + "</keyboard>";
}

TEST_P(BrokenLayout, LoadFailsWithOneLineAndTheKeyboardStaysOff)
{
    const BrokenCase& c = GetParam();
    WriteLayout(c.xml);
    // Capturing starts before Make because the warning is printed during loading.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Make()) << "true is failure";
    // Ends the capture, so that failures reported below reach the real output again.
    const std::string printed = testing::internal::GetCapturedStdout();
    // A case without a log text expects the printed warning, compared as a whole; the others
    // expect their text in exactly one log line.
    if (*c.logged == 0)
        EXPECT_EQ(printed, "WARNING: Could not find keyboard layout XML!\n");
    else
        EXPECT_EQ(app->Count(c.logged), 1) << c.logged;
    EXPECT_FALSE(keyboard->IsLoaded());
    // Nothing half built may remain: in SevenRows the rows before the surplus one were valid, and
    // their keys must be gone too.
    EXPECT_TRUE(keyboard->GetKeys().empty());
    // The control keys are missing as well, so code that uses them has to expect null.
    EXPECT_EQ(keyboard->GetMoveKey(), nullptr);
    // Without a handler "ToggleKeyboard" shows nothing.
    app->PostAction("ToggleKeyboard", reinterpret_cast<void*>(intptr_t{1}), wsfwk_sdl2::AHT_ANY);
    // Delivers the posted action; before this the check for visibility would prove nothing.
    app->Pass();
    EXPECT_FALSE(keyboard->isVisible());
    EXPECT_TRUE(Press(10, 10)) << "touches are still consumed";
    // The touch was taken but no key event came of it.
    EXPECT_TRUE(TakeKeys().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenLayout,
    ::testing::Values(
        BrokenCase{"SevenRows", SevenRows(), "more than 6 rows"},
        BrokenCase{"MissingRootAttribute",
                   "<keyboard buttonWidth=\"40\" buttonHeight=\"30\" verticalSpacing=\"2\" horizontalSpacing=\"2\" "
                   "fontLarge=\"16\" fontSmall=\"10\"><row><btn name=\"Q\" symbol=\"q\"/></row></keyboard>",
                   "the keyboard element has no \"margin\""},
        BrokenCase{"KeyWithoutSymbol", kRoot + "<row><btn name=\"Q\"/></row></keyboard>",
                   "a key of row 1 has no symbol"},
        BrokenCase{"KeyWithoutName", kRoot + "<row><btn symbol=\"q\"/></row></keyboard>", "a key of row 1 has no name"},
        BrokenCase{"ShortColour", kRoot + "<row><btn name=\"Q\" symbol=\"q\" color=\"255,0\"/></row></keyboard>",
                   "has the colour \"255,0\", not red, green and blue"},
        BrokenCase{"NotXml", "<keyboard buttonWidth=\"40\"<<row>", "not well-formed XML"},
        BrokenCase{"NoKeyboardElement", "<keys><row><btn name=\"Q\" symbol=\"q\"/></row></keys>", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// No layout is written first, so Make meets a missing file, not a faulty one.
TEST_F(KeyboardLayout, AMissingFileIsLoggedAndLeavesTheKeyboardOff)
{
    EXPECT_TRUE(Make());
    EXPECT_EQ(app->Count("KeyboardLayout.xml; the keyboard stays off"), 1);
    EXPECT_FALSE(keyboard->IsLoaded());
}

TEST_F(KeyboardLayout, WithoutARendererTheKeyboardSaysSo)
{
    // The layout is a good one, so only the missing renderer can make the loading fail.
    WriteLayout(kThreeRows);
    // Taken away before Make, which is when the keyboard asks for its renderer.
    app->SetGui(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Make());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: Keyboard could not get renderer!\n");
    EXPECT_FALSE(keyboard->IsLoaded());
}

} // namespace
} // namespace keyboardtest
