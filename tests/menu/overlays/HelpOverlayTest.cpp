// The help overlay "Help1" on a hidden window (Xvfb): generated help pictures with one colour per
// page in a resource folder of the test's own, an application with in-memory parameters and the
// localisation module, the manual clock. The overlay's sounds and posted actions are recorded.
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/util/ImageCache.h"
#include "gui/TouchGesture.h"
#include "lang/TLangMessages.h"
#include "OverlayTestApp.h"
#include "menu/overlays/THelpSystem2.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/game/TestGameClient.h"
#include "support/gui/CountedGesture.h"
#include "support/gui/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using HelpApp = overlaytest::App;
using overlaytest::Device;
using overlaytest::Release;

// Page i of a generated picture is filled with entry i % 4, so a captured pixel tells which page
// was drawn. Neighbouring pages differ, and a fifth page would start again with the first colour.
const guitest::Colour kPageColours[] = {{200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 255}, {200, 200, 30, 255}};

// The overlay with its sounds and posts written down in order.
class RecordingHelp : public THelpSystem2 {
public:
    using THelpSystem2::THelpSystem2;
    // Sounds and actions share one list, so a test also checks their order, such as
    // "menu_back.wav" before "ShowLadyWindow".
    std::vector<std::string> heard;

protected:
    // Both overrides only record. A sound is not played, and an action the overlay posts this way
    // does not reach the application; tests that need the action bus call app->PostAction
    // themselves.
    void PlayEffect(const char* name) override { heard.emplace_back(name); }
    void Post(const char* action) override { heard.emplace_back(action); }
};

// A game client whose bet credit the test sets directly. Only the test of the round events
// registers one.
class BettingClient : public stationtest::TestGameClient {
public:
    int64_t GetBetCredit() override { return bet; }
    int64_t bet = 0;
};

class HelpOverlay : public ::testing::Test {
protected:
    // Builds the surroundings but not the overlay: each test writes its pictures first and then
    // calls Make, because Load already reads a picture.
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        savedLayout = LayoutVariant;
        // Layout 7 is the default for all tests here. Coordinates such as 1002,932 (next) and
        // 1415,949 (close) used outside the area table hold for this layout only.
        LayoutVariant = 7;
        canvas = std::make_unique<guitest::Canvas>(64, 32);
        ASSERT_TRUE(canvas->Ok()) << SDL_GetError();
        MyUtils::SetResourcePath(dir.path() + "/");
        app = std::make_unique<HelpApp>(dir / "help.log");
        lang = new TLangMessages();
        ASSERT_EQ(lang->Register(app.get(), "LangMessages1", nullptr), 0);
        // Language 11 is the one whose picture serves as the fallback, so a test that writes only
        // "Help_11.png" gets it without selecting a language.
        lang->SetCurrentLanguage(11);
        Param("IS_DOUBLE_ZERO", 0);
    }
    // GoogleTest calls this even when SetUp stopped early, hence the checks for help and app. The
    // overlay goes first, while the application's modules and the canvas whose renderer it was
    // given still exist.
    void TearDown() override
    {
        if (help) {
            help->Unload();
            help.reset();
        }
        if (app) {
            app->CloseModules();
            app.reset();
        }
        MyUtils::SetResourcePath("");
        canvas.reset();
        LayoutVariant = savedLayout;
    }

    // Writes the number as text. Tests call it again for a name already set and count on the new
    // value: SetUp gives IS_DOUBLE_ZERO 0, the picture table then 1.
    void Param(const char* name, int value) { app->CreateParam(name, std::to_string(value), 1, "", ""); }

    // A picture of count pages of w x h, side by side or one above the other, page i in colour i.
    void Picture(const std::string& name, int w, int h, int count, bool vertical = false)
    {
        // Only the side along the strip grows with count: three pages of 64 x 32 give 192 x 32
        // side by side, or 64 x 96 one above the other.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, vertical ? w : w * count, vertical ? h * count : h, 32,
                                                        SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < count; ++i) {
            const guitest::Colour& c = kPageColours[i % 4];
            const SDL_Rect page{vertical ? 0 : w * i, vertical ? h * i : 0, w, h};
            SDL_FillRect(s, &page, SDL_MapRGBA(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                                               static_cast<Uint8>(c.b), 255));
        }
        const std::string path = dir / name;
        // The length check comes first because size() - 4 would wrap round for a shorter name.
        // Every name that does not end in ".bmp" is written as PNG.
        const bool bmp = name.size() > 4 && name.substr(name.size() - 4) == ".bmp";
        ASSERT_EQ(bmp ? SDL_SaveBMP(s, path.c_str()) : IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(s);
    }

    // The overlay as the system GUI makes it, loaded, on a screen of w x h.
    void Make(int w, int h)
    {
        Param("ScreenW", w);
        Param("ScreenH", h);
        // On a second call the new overlay is constructed before the old one is destroyed. A test
        // that wants only one at a time resets help first.
        help = std::make_unique<RecordingHelp>(canvas->Renderer(), 0, 0, w, h, "Help1");
        // Load closes the overlay, so after Make the record already holds "menu_back.wav" and
        // "ShowLadyWindow". Tests that check the record of a later step clear it first.
        ASSERT_EQ(help->Load(nullptr), 0);
    }
    // Opened, the record of what it did up to then cleared.
    void Open()
    {
        // ShowHelp does nothing on an overlay already shown, so the loops over cases end with
        // HideHelp; otherwise the next case would start on the page the last one left.
        help->ShowHelp();
        ASSERT_TRUE(help->IsShown());
        help->heard.clear();
    }
    // The event travels as its address in a 64-bit number and has to live only for the call. The
    // result is 1 when the overlay swallows the event and 0 when it passes it on.
    int32_t Event(const SDL_Event& e) { return help->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uint64_t>(&e)); }
    int32_t Gesture(int phase, int totalX, double speedX, uint32_t lasted = 200)
    {
        int deletions = 0;
        auto* g = new guitest::CountedGesture(deletions);
        g->phase = phase;
        // totalX is the whole way since the press, not the step since the last event; to the left
        // it is negative.
        g->totalX = totalX;
        g->speedX = speedX;
        g->ticks = clock.Ticks();
        // The start is counted back from the manual clock: at 5000 with the default of 200 it is
        // 4800. A gesture of only 10 ms is too short to count as a flick.
        g->startTicks = g->ticks - lasted;
        const int32_t r = Event(Device(kTouchGestureEventBits, reinterpret_cast<intptr_t>(g)));
        // Gives up the reference the test has held since new, after the overlay has handled the
        // event.
        g->Release();
        return r;
    }
    // A drag from the view's rest of dx pixels, released at speedX.
    void Swipe(int dx, double speedX)
    {
        // The three events carry the same clock time, since nothing advances the clock between
        // them. A dx of 0 goes out as a move to the right.
        Gesture(TouchGesture::PRESSED, 0, 0);
        Gesture(dx < 0 ? TouchGesture::MOVING_LEFT : TouchGesture::MOVING_RIGHT, dx, speedX);
        Gesture(TouchGesture::RELEASED, dx, speedX);
    }
    void Draw()
    {
        // Cleared first so that pixels of an earlier frame cannot satisfy a colour check. Drawing
        // also moves a running animation on to the clock's time, so tests draw before they look at
        // the resting offset.
        canvas->Clear();
        help->Draw();
    }

    // Time moves only through Advance. Starting at 5000 leaves room to subtract a gesture's
    // duration without the unsigned ticks wrapping below zero.
    MyUtils::InstalledClock clock{5000};
    // Declared before app and so destroyed after it: the application's log file lies in this
    // folder.
    stationtest::TempDir dir{"help"};
    std::unique_ptr<guitest::Canvas> canvas;
    std::unique_ptr<HelpApp> app;
    TLangMessages* lang = nullptr;   // owned by the application
    std::unique_ptr<RecordingHelp> help;
    int32_t savedLayout = 0;
};

using Heard = std::vector<std::string>;

// ---- which picture, how many pages --------------------------------------------------------------

struct FileCase {
    const char* name;
    int doubleZero;
    int language;
    std::vector<const char*> files;
    const char* expected;   // "" none
};

TEST_F(HelpOverlay, PictureChosenByWheelAndLanguageWithEnglishAsFallback)
{
    // With a double zero, any 00 picture wins over a plain one, even the English 00 picture over
    // the player's own language: language 5 with "Help_5.png" present still gets "00_Help11.bmp".
    // Within a group the player's language comes before English.
    const FileCase cases[] = {
        {"double zero, no 00 picture: the language's own", 1, 22, {"Help_22.png", "Help_11.png"}, "Help_22.png"},
        {"no picture of the language: English", 0, 12, {"Help_11.png"}, "Help_11.png"},
        {"double zero prefers the 00 English one", 1, 12, {"00_Help_11.png", "Help_12.png"}, "00_Help_11.png"},
        {"single zero ignores 00 pictures", 0, 12, {"00_Help_12.png", "Help_12.png"}, "Help_12.png"},
        {"names without the underscore", 0, 22, {"Help11.bmp"}, "Help11.bmp"},
        {"00 names without the underscore", 1, 5, {"00_Help11.bmp", "Help_5.png"}, "00_Help11.bmp"},
        {"nothing at all", 1, 22, {}, ""},
    };
    Make(64, 32);
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the pictures of the case before. The log stays, because the application is still
        // using it and the counts below read from what was logged.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().extension() != ".log")
                std::filesystem::remove(entry.path());
        help->SelectLanguage(999);   // nothing loaded: the next selection reads the files again
        for (const char* f : c.files)
            Picture(f, 64, 32, 1);
        Param("IS_DOUBLE_ZERO", c.doubleZero);
        // The log grows over all cases and language 22 occurs more than once, so only the
        // difference from this count belongs to the current case.
        const int before = app->Count("Can not load help file for lang_id=" + std::to_string(c.language));
        help->SelectLanguage(c.language);
        EXPECT_EQ(help->GetLoadedFile(), c.expected);
        EXPECT_EQ(help->GetPageCount(), *c.expected ? 1 : 0);
        // The fallback keeps the language asked for: with "Help_11.png" loaded for language 12 the
        // id is 12. It is -1 only when no picture was found.
        EXPECT_EQ(help->GetLanguageId(), *c.expected ? c.language : -1);
        EXPECT_EQ(app->Count("Can not load help file for lang_id=" + std::to_string(c.language)) - before,
                  *c.expected ? 0 : 1);
    }
}

TEST_F(HelpOverlay, ABrokenPictureIsLoggedAndTheNextNameTried)
{
    Make(64, 32);
    std::ofstream(dir / "Help_22.png") << "not a picture";
    Picture("Help_11.png", 64, 32, 2);
    // Calls the loader directly with the page size. "Help_22.png" exists but cannot be decoded, so
    // the search goes on to "Help_11.png", whose 128 x 32 pixels make two pages.
    EXPECT_EQ(help->LoadHelpImage(22, 64, 32), 0);
    EXPECT_EQ(help->GetLoadedFile(), "Help_11.png");
    EXPECT_EQ(help->GetPageCount(), 2);
    EXPECT_EQ(app->Count("Help_22.png does not load"), 1);
}

struct PagesCase {
    int w, h;   // picture
    bool vertical;
    int pages;
};

TEST_F(HelpOverlay, PagesCountedAlongTheStripOnly)
{
    // The 1280 x 1024 screen at a tenth: 3840 x 1024 and 1280 x 3072 hold three pages, 1000 x 1024 none.
    const PagesCase cases[] = {{384, 102, false, 3}, {128, 306, true, 3}, {128, 102, false, 1}, {100, 102, false, 0}};
    Make(128, 102);
    for (const PagesCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_EQ(IMG_SavePNG(s, (dir / "Help_11.png").c_str()), 0);
        SDL_FreeSurface(s);
        // The file name and language stay the same for every case, so the test needs a call that
        // reads the file again each time.
        help->LoadHelpImage(11, 128, 102);
        EXPECT_EQ(help->GetPageCount(), c.pages);
        EXPECT_EQ(help->GetLanguageId(), 11) << "a picture without a whole page still counts as loaded";
    }
}

// ---- drawing -------------------------------------------------------------------------------------

TEST_F(HelpOverlay, PagesCutFromEitherStripAndDrawnSideBySideWhileDragged)
{
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "one above the other" : "side by side");
        Picture("Help_11.png", 64, 32, 3, vertical);
        // Destroys the overlay of the first round before Make builds the next, which then loads
        // the vertical strip from the same file name.
        help.reset();
        Make(64, 32);
        Open();
        Draw();
        EXPECT_TRUE(guitest::RegionIs(canvas->Capture(), {0, 0, 64, 32}, kPageColours[0]));
        help->NextPage();
        Draw();
        EXPECT_TRUE(guitest::RegionIs(canvas->Capture(), {0, 0, 64, 32}, kPageColours[1]));
        // Back to offset 0, so that the drag below is measured from the first page.
        help->PrevPage();
        // Dragged half a page to the left: the right half of page 0, then the left half of page 1.
        Gesture(TouchGesture::PRESSED, 0, 0);
        Gesture(TouchGesture::MOVING_LEFT, -32, 0);
        // The offset runs against the finger: 32 pixels to the left move the view 32 pixels
        // further along the strip.
        ASSERT_EQ(help->GetOffset(), 32);
        Draw();
        const guitest::Shot shot = canvas->Capture();
        EXPECT_TRUE(guitest::RegionIs(shot, {0, 0, 32, 32}, kPageColours[0]));
        EXPECT_TRUE(guitest::RegionIs(shot, {32, 0, 32, 32}, kPageColours[1]));
    }
}

// ---- page areas and keys -------------------------------------------------------------------------

enum class Effect { NONE, NEXT, PREVIOUS, FIRST, CLOSE };

struct AreaCase {
    int variant;
    int x, y;
    Effect effect;
};

// Checks offset, visibility and record against one effect; w is the page width. The caller must
// clear the record after turning to page 2, or the sound of that turn would be counted too.
void ExpectEffect(RecordingHelp& help, Effect effect, int w)
{
    // Every case starts on page 2 of 3 (offset w).
    switch (effect) {
    case Effect::NONE:
        EXPECT_EQ(help.GetOffset(), w);
        EXPECT_TRUE(help.IsShown());
        EXPECT_EQ(help.heard, Heard{});
        break;
    case Effect::NEXT:
        EXPECT_EQ(help.GetOffset(), 2 * w);
        EXPECT_EQ(help.heard, Heard{"menu_select.wav"});
        break;
    case Effect::PREVIOUS:
    // From page 2, one page back and a jump to the first page both end at offset 0 with the same
    // sound, so they share a check.
    case Effect::FIRST:
        EXPECT_EQ(help.GetOffset(), 0);
        EXPECT_EQ(help.heard, Heard{"menu_select.wav"});
        break;
    case Effect::CLOSE:
        EXPECT_FALSE(help.IsShown());
        // The extra parentheses keep the preprocessor from splitting the braced list at its comma
        // into two macro arguments.
        EXPECT_EQ(help.heard, (Heard{"menu_back.wav", "ShowLadyWindow"}));
        break;
    }
}

TEST_F(HelpOverlay, PageAndCloseAreasByLayoutWithTheirBoundsIncluded)
{
    // Many points sit on an edge or one pixel beyond it. In layout 1 "next" begins at x 1156 and
    // 1155 has no effect; in layout 4 at x 950 "previous" covers y 32 to 79, 80 does nothing and
    // "close" begins at 131.
    const AreaCase cases[] = {
        {1, 1156, 407, Effect::NEXT},     {1, 1275, 688, Effect::NEXT},     {1, 1155, 500, Effect::NONE},
        {1, 19, 407, Effect::PREVIOUS},   {1, 517, 1, Effect::CLOSE},       {1, 755, 112, Effect::NONE},
        {8, 1779, 983, Effect::NEXT},     {8, 142, 869, Effect::PREVIOUS},  {8, 904, 126, Effect::CLOSE},
        {7, 1002, 932, Effect::NEXT},     {7, 1198, 1023, Effect::NEXT},    {7, 920, 1023, Effect::PREVIOUS},
        {7, 1415, 949, Effect::CLOSE},    {7, 1541, 1007, Effect::NONE},    {9, 724, 932, Effect::PREVIOUS},
        {3, 682, 904, Effect::NEXT},      {3, 404, 994, Effect::PREVIOUS},  {3, 404, 904, Effect::NONE},
        {3, 1269, 997, Effect::CLOSE},    {4, 909, 82, Effect::NEXT},       {4, 1023, 125, Effect::NEXT},
        {4, 909, 1, Effect::FIRST},       {4, 1000, 31, Effect::NONE},      {4, 950, 32, Effect::PREVIOUS},
        {4, 950, 79, Effect::PREVIOUS},   {4, 950, 80, Effect::NONE},       {4, 950, 128, Effect::NONE},
        {4, 100, 126, Effect::NONE},      {4, 100, 130, Effect::NONE},      {4, 100, 131, Effect::CLOSE},
        {4, 950, 131, Effect::CLOSE},     {4, 908, 90, Effect::NONE},       {5, 1700, 900, Effect::CLOSE},
    };
    Picture("Help_11.png", 1920, 1080, 3);
    Make(1920, 1080);
    for (const AreaCase& c : cases) {
        SCOPED_TRACE("variant " + std::to_string(c.variant) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        // One overlay serves all layouts, so a change of the variant has to take effect without
        // loading again.
        LayoutVariant = c.variant;
        Open();
        help->NextPage();
        help->heard.clear();
        // The release is swallowed even where it hits no area; only ExpectEffect tells a hit from
        // a miss.
        EXPECT_EQ(Event(Release(c.x, c.y)), 1);
        ExpectEffect(*help, c.effect, 1920);
        help->HideHelp();
    }
}

struct KeyCase {
    int32_t first, second;
    Effect effect;
};

TEST_F(HelpOverlay, PlayerKeysTurnAndCloseAndTheEdgesAreSilent)
{
    // Both values of a key event have to match: 11 with 7 turns the page, while 7 with 11 and 214
    // with 0 do nothing.
    const KeyCase cases[] = {{214, 214, Effect::NEXT},     {226, 226, Effect::NEXT},      {11, 7, Effect::NEXT},
                             {212, 212, Effect::PREVIOUS}, {210, 210, Effect::PREVIOUS},  {15, 7, Effect::PREVIOUS},
                             {218, 218, Effect::CLOSE},    {110, 110, Effect::CLOSE},     {7, 11, Effect::NONE},
                             {214, 0, Effect::NONE}};
    Picture("Help_11.png", 64, 32, 3);
    Make(64, 32);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.second));
        Open();
        help->NextPage();
        help->heard.clear();
        // The unmatched pairs are swallowed as well, so the result is 1 in every case.
        EXPECT_EQ(Event(Device(0x20001, c.first, c.second)), 1);
        ExpectEffect(*help, c.effect, 64);
        help->HideHelp();
    }
    // Previous on the first page and next on the last do nothing, without a sound.
    Open();
    EXPECT_EQ(help->PrevPage(), 0);
    help->NextPage();
    help->NextPage();
    help->heard.clear();
    EXPECT_EQ(help->NextPage(), 0);
    // Two pages of 64 pixels: the last of three pages rests at offset 128.
    EXPECT_EQ(help->GetOffset(), 128);
    EXPECT_EQ(help->heard, Heard{});
}

// ---- gestures ------------------------------------------------------------------------------------

TEST_F(HelpOverlay, DragFollowsTheFingerPastTwentyNinePixelsAndStopsAtTheEnds)
{
    Picture("Help_11.png", 1920, 1080, 3);
    Make(1920, 1080);
    Open();
    struct DragCase {
        int dx;
        int offset;
    };
    // A move of 29 pixels is ignored, one of 30 shifts the view by the full 30. A pull of 300 to
    // the right stops at 0, one of 5000 to the left at 3840, the start of the third page.
    for (const DragCase& c : {DragCase{-29, 0}, DragCase{29, 0}, DragCase{-30, 30}, DragCase{300, 0},
                              DragCase{-5000, 3840}}) {
        SCOPED_TRACE(c.dx);
        Gesture(TouchGesture::PRESSED, 0, 0);
        Gesture(c.dx < 0 ? TouchGesture::MOVING_LEFT : TouchGesture::MOVING_RIGHT, c.dx, 0);
        EXPECT_EQ(help->GetOffset(), c.offset);
        // The cases can follow one another in a single opening because each drag counts from this
        // anchor, not from the offset the last drag left.
        EXPECT_EQ(help->GetAnchor(), 0) << "the rest the drag is measured from stays";
    }
    // Vertical moves do nothing.
    Gesture(TouchGesture::MOVING_UP, -500, 0);
    // 3840 is what the last case of the loop left, so this check depends on the order of the
    // cases.
    EXPECT_EQ(help->GetOffset(), 3840);
}

struct ReleaseCase {
    const char* name;
    int dx;           // from page 2 of 3 (offset 1920); negative: the finger to the left
    double speedX;    // at the release
    uint32_t ms;      // animation time
    int endOffset;
};

TEST_F(HelpOverlay, ReleaseSnapsOrFlicksToAPageOnTheClock)
{
    // The time is in proportion to the way left, 1500 ms for a page of 1920. Dragging 480 to the
    // left gives offset 2400: on to 3840 is 1440 pixels, 1125 ms; back to 1920 is 480 pixels, 375
    // ms. The slow cases each have 768 pixels to go, 600 ms.
    const ReleaseCase cases[] = {
        {"slow, 40 % on: back", -768, 0, 600, 1920},
        {"slow, 60 % on: forward", -1152, 0, 600, 3840},
        {"slow, 40 % back: forward again", 768, 0, 600, 1920},
        {"flick left after a quarter page", -480, -2000, 1125, 3840},
        {"flick right after a quarter page", -480, 2000, 375, 1920},
        {"slow flick left", -480, -150, 1125, 3840},
        {"too short to be a flick", -480, -5000, 375, 1920},
    };
    Picture("Help_11.png", 1920, 1080, 3);
    Make(1920, 1080);
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        help->NextPage();
        Gesture(TouchGesture::PRESSED, 0, 0);
        Gesture(c.dx < 0 ? TouchGesture::MOVING_LEFT : TouchGesture::MOVING_RIGHT, c.dx, c.speedX);
        // The case's name selects the duration: one containing "short" lasts 10 ms, the others
        // 200. Renaming a case can therefore change what it tests.
        Gesture(TouchGesture::RELEASED, c.dx, c.speedX, std::string(c.name).find("short") != std::string::npos ? 10 : 200);
        EXPECT_EQ(help->GetAnimationTime(), c.ms);
        ASSERT_TRUE(help->IsAnimating());
        // Page areas and keys do nothing while the pages move, but are swallowed.
        help->heard.clear();
        EXPECT_EQ(Event(Release(1002, 932)), 1);
        EXPECT_EQ(Event(Device(0x20001, 214, 214)), 1);
        EXPECT_EQ(help->heard, Heard{});
        // One millisecond before the end the pages still move; exactly at the end the next drawing
        // finishes the animation and sets offset and anchor to the page.
        clock.Advance(c.ms - 1);
        Draw();
        EXPECT_TRUE(help->IsAnimating());
        clock.Advance(1);
        Draw();
        EXPECT_FALSE(help->IsAnimating());
        EXPECT_EQ(help->GetOffset(), c.endOffset);
        EXPECT_EQ(help->GetAnchor(), c.endOffset);
        help->HideHelp();
    }
}

TEST_F(HelpOverlay, ReleaseOnAWholePageOrAFlickTowardsItStartsNothing)
{
    Picture("Help_11.png", 1920, 1080, 3);
    Make(1920, 1080);
    Open();
    Gesture(TouchGesture::PRESSED, 0, 0);
    Gesture(TouchGesture::RELEASED, 0, 0);
    EXPECT_FALSE(help->IsAnimating());
    // A flick to the right on the first page: nothing to travel, no animation, no curve.
    Swipe(0, 3000);
    EXPECT_FALSE(help->IsAnimating());
    // With no way to travel, a curve worked out by dividing by the distance would be infinite or
    // not a number.
    EXPECT_TRUE(std::isfinite(help->GetCurve()));
    EXPECT_EQ(help->GetOffset(), 0);
    // A flick to the left on the last page would leave the pages: the view stays.
    help->NextPage();
    help->NextPage();
    // Ten pixels are below the drag threshold, so the view is still at 3840 when the flick is
    // judged by its speed.
    Swipe(-10, -3000);
    EXPECT_FALSE(help->IsAnimating());
    EXPECT_EQ(help->GetOffset(), 3840);
}

TEST_F(HelpOverlay, PressDuringAnAnimationStopsThePagesWhereTheyAre)
{
    Picture("Help_11.png", 1920, 1080, 3);
    Make(1920, 1080);
    Open();
    Swipe(-480, -2000);
    ASSERT_TRUE(help->IsAnimating());
    // Nothing is drawn after this advance, so the press itself has to work out the position from
    // the clock.
    clock.Advance(500);
    // ScrollPosition takes the elapsed share of the animation, here 500 of 1125 ms, about 0.44.
    // The cast drops the fraction, as the offset is in whole pixels.
    const int expected = static_cast<int>(help->ScrollPosition(500.0 / 1125.0));
    // These bounds make sure that the pages are truly between start and target; otherwise a press
    // that jumped to either end could pass.
    ASSERT_GT(expected, 480);
    ASSERT_LT(expected, 1920);
    Gesture(TouchGesture::PRESSED, 0, 0);
    EXPECT_FALSE(help->IsAnimating());
    EXPECT_EQ(help->GetOffset(), expected);
    EXPECT_EQ(help->GetAnchor(), expected);
}

TEST_F(HelpOverlay, FlickCurvesStartAtTheFingersSpeedAndEndOnThePage)
{
    Picture("Help_11.png", 1920, 1080, 3);
    Make(1920, 1080);
    struct CurveCase {
        double speedX;
        bool positiveCurve;
    };
    // From 480 to 1920 in 1.125 s is 1280 pixels a second on average. A finger at 4000 is faster,
    // so the pages must slow down and the curve is negative; at 150 they must speed up and it is
    // positive.
    for (const CurveCase& c : {CurveCase{-4000, false}, CurveCase{-150, true}}) {
        SCOPED_TRACE(c.speedX);
        Open();
        Swipe(-480, c.speedX);
        ASSERT_TRUE(help->IsAnimating());
        EXPECT_EQ(help->GetCurve() > 0, c.positiveCurve);
        const double seconds = help->GetAnimationTime() / 1000.0;
        EXPECT_NEAR(help->ScrollPosition(0), 480, 1e-6);
        EXPECT_NEAR(help->ScrollPosition(1), 1920, 1e-6);
        const double dx = 1e-4;
        // The share of the animation is turned into seconds, which gives pixels per second, the
        // unit of speedX. The sign is reversed because the offset grows when the finger goes left.
        const double slope = (help->ScrollPosition(dx) - help->ScrollPosition(0)) / (dx * seconds);
        EXPECT_NEAR(slope, -c.speedX, std::fabs(c.speedX) * 0.01);
        help->HideHelp();
    }
}

// ---- opening and closing -------------------------------------------------------------------------

TEST_F(HelpOverlay, LoadClosesOnceAndShowsTheLadyWindow)
{
    Picture("Help_11.png", 64, 32, 2);
    Make(64, 32);
    EXPECT_FALSE(help->IsShown());
    // Make does not clear the record, so this is exactly what Load itself caused, each entry once.
    EXPECT_EQ(help->heard, (Heard{"menu_back.wav", "ShowLadyWindow"}));
    EXPECT_EQ(help->GetPageCount(), 2);
}

TEST_F(HelpOverlay, LoadFailsWithoutTheLanguageModule)
{
    // Closing the modules destroys the language module too, so the test's plain pointer to it is
    // cleared next.
    app->CloseModules();
    lang = nullptr;
    // Built by hand, because Make asserts that Load succeeds.
    help = std::make_unique<RecordingHelp>(canvas->Renderer(), 0, 0, 64, 32, "Help1");
    EXPECT_EQ(help->Load(nullptr), -1);
}

TEST_F(HelpOverlay, OpeningAndClosingSequences)
{
    Picture("Help_11.png", 64, 32, 2);
    Picture("Help_22.png", 64, 32, 3);
    Make(64, 32);
    help->heard.clear();
    // In the language loaded: the first page with its sound; a second "ShowHelp" does nothing.
    help->ShowHelp();
    help->ShowHelp();
    EXPECT_EQ(help->heard, (Heard{"HideLadyWindow", "menu_select.wav"}));
    // Closed by the player: the lady window back.
    help->heard.clear();
    EXPECT_EQ(Event(Release(1415, 949)), 1);
    EXPECT_EQ(help->heard, (Heard{"menu_back.wav", "ShowLadyWindow"}));
    // The player changed the language: its picture, first page, no sound.
    lang->SetCurrentLanguage(22);
    help->heard.clear();
    help->ShowHelp();
    EXPECT_EQ(help->heard, Heard{"HideLadyWindow"});
    EXPECT_EQ(help->GetLoadedFile(), "Help_22.png");
    EXPECT_EQ(help->GetPageCount(), 3);
    EXPECT_EQ(help->GetOffset(), 0);
    // The attendant key closes it without the lady window.
    help->heard.clear();
    app->PostAction("OnAdminKeyIn");
    // PostAction only queues the action; Pass delivers it to the overlay.
    app->Pass();
    EXPECT_FALSE(help->IsShown());
    EXPECT_EQ(help->heard, Heard{"menu_back.wav"});
    // "ShowHelp" reaches it through the action bus.
    app->PostAction("ShowHelp");
    app->Pass();
    EXPECT_TRUE(help->IsShown());
}

TEST_F(HelpOverlay, RoundEventsCloseItOnlyWithBetsOnTheTable)
{
    Picture("Help_11.png", 64, 32, 2);
    auto* client = new BettingClient();
    ASSERT_EQ(client->Register(app.get(), "GameClient1", nullptr), 0);
    Make(64, 32);
    for (const char* action : {"SACloseBetsEnter", "SACalculateWinsCreate"}) {
        SCOPED_TRACE(action);
        // The same action is sent twice, first without and then with a bet, so only the credit can
        // explain why the second one closes the help.
        client->bet = 0;
        Open();
        app->PostAction(action);
        app->Pass();
        EXPECT_TRUE(help->IsShown());
        client->bet = 5;
        app->PostAction(action);
        app->Pass();
        EXPECT_FALSE(help->IsShown());
        // The round closes it with the sound but without "ShowLadyWindow", unlike a close by the
        // player.
        EXPECT_EQ(help->heard, Heard{"menu_back.wav"});
    }
}

TEST_F(HelpOverlay, OpeningWithoutPagesIsReportedAndClosedAtOnce)
{
    Make(64, 32);   // no picture at all
    help->heard.clear();
    help->ShowHelp();
    EXPECT_FALSE(help->IsShown()) << "an empty overlay would take every touch";
    // The lady window is hidden before the missing pages are noticed, so closing has to bring it
    // back.
    EXPECT_EQ(help->heard, (Heard{"HideLadyWindow", "menu_back.wav", "ShowLadyWindow"}));
    EXPECT_EQ(app->Count("Unable to show Help with LangID=11"), 1);
    // The picture installed later is found at the next opening.
    Picture("Help_11.png", 64, 32, 1);
    help->ShowHelp();
    EXPECT_TRUE(help->IsShown());
}

// ---- what it takes from the event list -----------------------------------------------------------

TEST_F(HelpOverlay, InputSwallowedWhileShownAndPassedOnWhileHidden)
{
    Picture("Help_11.png", 64, 32, 2);
    Make(64, 32);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    struct ConsumeCase {
        const char* name;
        SDL_Event event;
        int32_t shown;
    };
    // The last column is the result while shown. The point 5,5 and the key pair 1,1 trigger
    // nothing, so these cases test the swallowing alone. The keyboard and the other device are
    // passed on even then.
    const ConsumeCase cases[] = {
        {"mouse motion", motion, 1},
        {"mouse press", press, 1},
        {"mouse release elsewhere", Release(5, 5), 1},
        {"player key pressed", Device(0x20001, 1, 1), 1},
        {"player key released", Device(0x20002, 1, 1), 1},
        {"touch class", Device(0x10000), 1},
        {"keyboard", key, 0},
        {"another device", Device(0x40004), 0},
    };
    for (const ConsumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Load and the HideHelp at the end of each round leave the overlay hidden at this point.
        EXPECT_EQ(Event(c.event), 0) << "hidden";
        Open();
        EXPECT_EQ(Event(c.event), c.shown);
        help->HideHelp();
    }
    // A wrong code: passed on, shown or not.
    EXPECT_EQ(help->Ioctl(7, reinterpret_cast<uint64_t>(&motion)), 0);
    Open();
    EXPECT_EQ(help->Ioctl(7, reinterpret_cast<uint64_t>(&motion)), 0);
    // An event address of 0 is passed on, even with the right code and the overlay shown.
    EXPECT_EQ(help->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, 0), 0);
}

} // namespace
