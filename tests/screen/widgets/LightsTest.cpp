// The number lights over the real bets module: which lights a bet turns on and with which code,
// the running light, the pictures drawn, the number-group buttons, and the freely placed lights
// with their outside states.
#include "screen/widgets/TStyleLights.h"
#include "screen/widgets/TStyleLights2.h"
#include "screen/widgets/TStyleLightsButton.h"

#include "game/bets/TBetSpot.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"
#include "fwk/platform/TCanvas.h"

#include <guichan/image.hpp>
#include <guichan/mouseevent.hpp>

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

// A picture with a name and a fixed size of 10 x 10, unlike the widgets' size, so a record shows
// whether a width came from the picture or from the widget.
class NamedImage : public gcn::Image {
public:
    explicit NamedImage(std::string name) : mName(std::move(name)) {}
    void free() override {}
    int getWidth() const override { return 10; }
    int getHeight() const override { return 10; }
    gcn::Color getPixel(int, int) override { return gcn::Color(); }
    void putPixel(int, int, const gcn::Color&) override {}
    void convertToDisplayFormat() override {}
    const std::string& Name() const { return mName; }

private:
    std::string mName;
};

struct Drawn {
    const gcn::Image* image;
    int srcX, srcY, dstX, dstY, w, h;
};

// Keeps both the source and the place of each picture. The short form of drawImage is recorded as
// the whole picture from (0, 0), so the two forms give records that can be compared alike.
class RecordingGraphics : public gcn::SDLTextureGraphics {
public:
    void drawImage(const gcn::Image* image, int srcX, int srcY, int dstX, int dstY, int w, int h) override
    {
        drawn.push_back({image, srcX, srcY, dstX, dstY, w, h});
    }
    void drawImage(const gcn::Image* image, int dstX, int dstY) override
    {
        drawn.push_back({image, 0, 0, dstX, dstY, image->getWidth(), image->getHeight()});
    }
    std::vector<Drawn> drawn;
};

// The bets module as the station loads it, on the test database, with no table limits.
class LightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<stationtest::GameTestApp>();
        app->AddDBManager();
        client = new stationtest::TestGameClient();
        client->Register(app.get(), "GameClient1", nullptr);
        ASSERT_EQ(client->Load(nullptr), 0);
    }
    // The client and the bets module are not deleted by the fixture; they are registered with the
    // app, and neither pointer may be used after this.
    void TearDown() override { app.reset(); }

    // The wheel parameter is set before the module is made and loaded. Call this before building a
    // TStyleLights: one made without the module has a count of 0. With the checks off and the
    // stake's limits at 0, a bet of 1 or 5 is accepted on the cells the tests use.
    void LoadBets(bool doubleZero)
    {
        app->SetParam("IS_DOUBLE_ZERO", doubleZero ? "1" : "0");
        bets = new TBets();
        bets->Register(app.get(), "Bets1", nullptr);
        ASSERT_EQ(bets->Load(nullptr), 0);
        bets->DisableChecks();
        TBetStake& stake = *bets->GetCurrentStake();
        stake.Clear();
        stake.playboardMax = 0;
        stake.maxBetsCount = 0;
        stake.maxWin = 0;
    }
    // Reads the bet codes alone, so a highlight or the running light does not count as lit here.
    static std::set<int> LitNumbers(const TStyleLights& lights)
    {
        std::set<int> lit;
        for (int p = 0; p < lights.GetCount(); ++p)
            if (lights.GetBetCode(p) != 0)
                lit.insert(lights.GetNumber(p));
        return lit;
    }
    // A position is a place on the wheel, not a number: on the single-zero wheel 32 stands at
    // position 1 and 17 at position 8. A number the wheel lacks gives -1.
    static int PositionOf(const TStyleLights& lights, int number)
    {
        for (int p = 0; p < lights.GetCount(); ++p)
            if (lights.GetNumber(p) == number)
                return p;
        return -1;
    }

    MyUtils::InstalledClock clock;
    std::unique_ptr<stationtest::GameTestApp> app;
    stationtest::TestGameClient* client = nullptr;
    TBets* bets = nullptr;
};

class LightsOnBothWheels : public LightsTest, public ::testing::WithParamInterface<bool> {};

// Every inside bet of the board (and every wheel-neighbour split of the double-zero racetrack)
// lights exactly the numbers the bets module says it covers.
TEST_P(LightsOnBothWheels, EveryInsideBetLightsExactlyItsNumbers)
{
    const bool doubleZero = GetParam();
    LoadBets(doubleZero);
    TStyleLights lights(nullptr, 0, 0, 200, 200);
    ASSERT_EQ(lights.GetCount(), doubleZero ? 38 : 37);
    // The inside bets are looked for in rows 0 to 6; the racetrack's neighbour splits lie in rows
    // 9 and 10 and are added for the double zero.
    std::vector<int> rows = {0, 1, 2, 3, 4, 5, 6};
    if (doubleZero)
        rows.insert(rows.end(), {9, 10});
    int checked = 0;
    for (int x = 0; x < 26; ++x)
        for (int y : rows) {
            TBetSpot* spot = bets->GetSpot(x, y);
            // Outside bets are left out because they light nothing, so the comparison with the
            // numbers they cover would fail; empty cells and spots without numbers have nothing to
            // compare.
            if (spot == nullptr || spot->betType < BT_STRAIGHT_UP || spot->betType > BT_SIX_NUMBERS ||
                !spot->CoversNumbers())
                continue;
            bets->ClearBets();
            ASSERT_EQ(bets->AddBet(x, y, 1), 0) << x << "," << y;
            // The codes are taken from the table in a logic pass; without it they would still be
            // those of the bet before.
            lights.logic();
            EXPECT_EQ(LitNumbers(lights), spot->numbers) << "bet on (" << x << "," << y << ") " << spot->name;
            ++checked;
        }
    EXPECT_GT(checked, 100);
    // Outside bets light nothing.
    bets->ClearBets();
    ASSERT_EQ(bets->AddBet(15, 7, 1), 0);
    lights.logic();
    EXPECT_TRUE(LitNumbers(lights).empty());
}

TEST_P(LightsOnBothWheels, CodesSayWhichKindOfBetCoversTheNumber)
{
    // A row names the wheel, the cells that get a bet together, and the code expected for the
    // numbers listed; numbers not listed are not checked. The code is not just the type of the
    // bet: the five numbers give 7 to the zeros and 6 to 1 and 3, and the street 16-18 gives 4 to
    // 16 and 17 but 5 to 18. With two bets on a number one code wins: 17 straight up and the split
    // 17-20 leave 17 at 2 and 20 at 3.
    struct Case {
        bool doubleZero;
        std::vector<std::pair<int, int>> cells;
        std::vector<std::pair<int, int>> numberCodes;
        const char* what;
    } cases[] = {
        {false, {{12, 3}}, {{17, 2}}, "straight up 17"},
        {false, {{13, 3}}, {{17, 3}, {20, 3}}, "split 17-20"},
        {false, {{13, 2}}, {{17, 5}, {18, 5}, {20, 5}, {21, 5}}, "corner 17-18-20-21"},
        {false, {{12, 0}}, {{16, 4}, {17, 4}, {18, 5}}, "street 16-18 (18 also touches its cell)"},
        {false, {{13, 6}}, {{16, 6}, {21, 6}}, "line 16-21"},
        {false, {{12, 3}, {13, 3}}, {{17, 2}, {20, 3}}, "straight up wins over the split"},
        {false, {{0, 3}}, {{0, 2}}, "zero straight up"},
        {false, {{1, 1}}, {{0, 3}, {3, 3}}, "split 0-3"},
        {false, {{1, 2}}, {{0, 4}, {2, 4}, {3, 4}}, "trio 0-2-3"},
        {false, {{1, 0}}, {{0, 5}, {1, 5}, {2, 5}, {3, 5}}, "corner 0-1-2-3"},
        {true, {{0, 1}}, {{37, 2}}, "00 straight up"},
        {true, {{0, 5}}, {{0, 2}}, "0 straight up"},
        {true, {{0, 3}}, {{0, 3}, {37, 3}}, "split 0-00"},
        {true, {{1, 6}}, {{0, 7}, {37, 7}, {1, 6}, {3, 6}}, "five numbers"},
        {true, {{1, 3}}, {{0, 3}, {37, 3}, {2, 5}}, "trio 0-2-00"},
        {true, {{1, 9}}, {{28, 3}, {9, 3}}, "neighbour split 28-9"},
        {true, {{19, 9}}, {{37, 3}, {27, 3}}, "neighbour split 00-27"},
        {true, {{11, 10}}, {{2, 3}, {0, 3}}, "neighbour split 2-0 (the last one)"},
    };
    const bool doubleZero = GetParam();
    LoadBets(doubleZero);
    TStyleLights lights(nullptr, 0, 0, 200, 200);
    for (const Case& c : cases) {
        if (c.doubleZero != doubleZero)
            continue;
        bets->ClearBets();
        for (const auto& [x, y] : c.cells)
            ASSERT_EQ(bets->AddBet(x, y, 5), 0) << c.what;
        lights.logic();
        for (const auto& [number, code] : c.numberCodes)
            EXPECT_EQ(lights.GetBetCode(PositionOf(lights, number)), code) << c.what << ": number " << number;
    }
}

INSTANTIATE_TEST_SUITE_P(Wheels, LightsOnBothWheels, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DoubleZero" : "SingleZero"; });

TEST_F(LightsTest, RunningLightCirclesOnePlacePerPassAndStopsOnTheTarget)
{
    LoadBets(false);
    TStyleLights lights(nullptr, 0, 0, 200, 200);
    const auto runningAt = [&] {
        std::vector<int> at;
        for (int p = 0; p < lights.GetCount(); ++p)
            if (lights.IsRunningLit(p))
                at.push_back(p);
        return at;
    };
    // Betting closes: the light runs, one place per logic pass, wrapping at the end of the ring.
    lights.mRunning = true;
    // The ring has 37 places, so from 35 one pass reaches the last, 36, and the next has to wrap
    // to 0.
    lights.mCurrentPosition = 35;
    lights.logic();
    EXPECT_EQ(runningAt(), std::vector<int>{36});
    lights.logic();
    EXPECT_EQ(runningAt(), std::vector<int>{0});
    // The winning number becomes known: it stops when it reaches it and stays there.
    const int target = PositionOf(lights, 17);
    // 17 stands at position 8 and the light at 0, so it takes 8 passes, which is why the count is
    // compared with the position itself.
    lights.mTargetNumber = 17;
    int passes = 0;
    // The bound of 100 is more than two turns of the ring; a light that misses its target fails
    // the test instead of looping for ever.
    while (lights.mRunning && passes < 100) {
        lights.logic();
        ++passes;
    }
    EXPECT_EQ(passes, target);
    EXPECT_EQ(runningAt(), std::vector<int>{target});
    lights.logic();
    lights.logic();
    EXPECT_EQ(runningAt(), std::vector<int>{target}) << "a stopped light stays on the winning number";
    EXPECT_EQ(lights.GetShownKind(target), TStyleLights::KIND_RUNNING);
    // Betting opens: the layouts reset it and the next pass clears it.
    lights.mTargetNumber = -1;
    // mRunning is already off here, so the missing target alone decides that the light goes out
    // instead of resting on 17.
    lights.logic();
    EXPECT_TRUE(runningAt().empty());
    // A position written out of range restarts the ring instead of writing outside it.
    lights.mRunning = true;
    lights.mCurrentPosition = 99;
    lights.logic();
    EXPECT_EQ(runningAt(), std::vector<int>{0});
    // A hidden widget does not step.
    lights.setVisible(false);
    // mRunning is still on, so being hidden is what holds the light at 0.
    lights.logic();
    EXPECT_EQ(runningAt(), std::vector<int>{0});
}

TEST_F(LightsTest, DrawsOnePictureOfEachLightByItsState)
{
    LoadBets(false);
    std::vector<std::unique_ptr<NamedImage>> images;   // outlive the widget
    NamedImage stray("stray");
    TStyleLights lights(nullptr, 30, 40, 200, 100);
    for (int p = 0; p < lights.GetCount(); ++p)
        for (int kind = 0; kind < 4; ++kind) {
            // Named number/kind and stored four to a position, so images[position * 4 + kind] is
            // the picture of that slot; images[1] is position 0, kind 1.
            images.push_back(std::make_unique<NamedImage>(std::to_string(lights.GetNumber(p)) + "/" + std::to_string(kind)));
            lights.SetLightImage(p, kind, images.back().get());
        }
    // The stray picture goes to a position and to a kind just past the end; both calls must leave
    // the slots as they are.
    lights.SetLightImage(37, 1, &stray);   // position equal to the count
    lights.SetLightImage(0, 4, &stray);
    lights.SetLightImage(0, 1, nullptr);
    EXPECT_EQ(lights.GetLightImage(0, 1), images[1].get()) << "a missing image keeps the one there";

    ASSERT_EQ(bets->AddBet(12, 3, 5), 0);   // 17
    lights.logic();
    // The flags are set after the pass, because a pass with no light running and no target clears
    // the running flag.
    lights.SetNumberFlag(5, TStyleLights::FLAG_HIGHLIGHT);
    lights.SetNumberFlag(32, TStyleLights::FLAG_RUNNING);
    RecordingGraphics graphics;
    lights.draw(&graphics);
    ASSERT_EQ(graphics.drawn.size(), 37u);
    std::vector<std::string> lit;
    for (size_t p = 0; p < graphics.drawn.size(); ++p) {
        const Drawn& d = graphics.drawn[p];
        const std::string& name = static_cast<const NamedImage*>(d.image)->Name();
        EXPECT_EQ(name.substr(0, name.find('/')), std::to_string(lights.GetNumber(static_cast<int>(p)))) << "wheel order";
        // The destination is (0, 0) although the widget stands at (30, 40): places are counted
        // from the widget's own corner, and the size is the widget's 200 x 100, not the picture's
        // 10 x 10.
        EXPECT_EQ((std::vector<int>{d.srcX, d.srcY, d.dstX, d.dstY, d.w, d.h}), (std::vector<int>{0, 0, 0, 0, 200, 100}));
        if (name.back() != '0')
            lit.push_back(name);
    }
    // Wheel order of the single-zero wheel: 0, 32, 15, 19, 4, 21, 2, 25, 17, 34, 6, 27, 13, 36, 11, 30, 8, 23, 10, 5 ...
    EXPECT_EQ(lit, (std::vector<std::string>{"32/2", "17/1", "5/1"}));

    // Hidden: nothing.
    lights.setVisible(false);
    graphics.drawn.clear();
    lights.draw(&graphics);
    EXPECT_TRUE(graphics.drawn.empty());
    // Clearing every flag puts the lights out until the next logic pass reads the table again.
    lights.setVisible(true);
    lights.SetNumberFlag(0, TStyleLights::FLAG_CLEAR_ALL);
    for (int p = 0; p < lights.GetCount(); ++p)
        EXPECT_EQ(lights.GetShownKind(p), TStyleLights::KIND_OFF) << p;
}

TEST_F(LightsTest, LightPicturesAreHeldUntilTheWidgetGoes)
{
    LoadBets(true);
    auto* picture = new gcn::SDLTexture(nullptr, false);
    // The test's own reference, which keeps the picture alive so that its count can be read after
    // the widget is gone.
    gcn::TImage::AddRef(picture);
    {
        TStyleLights lights(nullptr, 0, 0, 100, 100);
        lights.SetLightImage(0, 0, picture);
        lights.SetLightImage(37, 2, picture);
        // One for the test and one for each of the two slots: the same picture in two slots is
        // counted twice, and the widget has to give both back when it goes.
        EXPECT_EQ(picture->getRefCount(), 3);
    }
    EXPECT_EQ(picture->getRefCount(), 1);
    gcn::TImage::Release(picture);
}

TEST_F(LightsTest, GroupButtonLightsItsNumbersWhileHeld)
{
    LoadBets(false);
    TStyleLights lights(nullptr, 0, 0, 400, 300);
    TStyleLightsButton* button = lights.AddButton("btnVoisins", "Voisins", 20, 250, 80, 30);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getParent(), &lights);
    EXPECT_EQ((std::vector<int>{button->getX(), button->getY(), button->getWidth(), button->getHeight()}),
              (std::vector<int>{20, 250, 80, 30}));
    EXPECT_EQ(button->getActionEventId(), "btnVoisins");
    EXPECT_EQ(button->GetCaption(), "Voisins");
    EXPECT_EQ(button->mClickSound, "button_press.wav");
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->GetLights(), nullptr) << "the layout gives the button its lights";

    button->SetLights(&lights);
    for (int n : {0, 32, 15})
        button->LightNumber(n);
    button->LightNumber(99);
    const auto highlighted = [&] {
        std::set<int> numbers;
        for (int p = 0; p < lights.GetCount(); ++p)
            if (lights.IsHighlighted(p))
                numbers.insert(lights.GetNumber(p));
        return numbers;
    };
    lights.SetNumberFlag(7, TStyleLights::FLAG_HIGHLIGHT);   // another group's, still shown
    gcn::MouseEvent press(button, false, false, false, false, gcn::MouseEvent::PRESSED, gcn::MouseEvent::LEFT, 5, 5, 1);
    // The first press wipes the highlights that are there, so 7 goes out, and lights the button's
    // own three.
    button->mousePressed(press);
    EXPECT_EQ(highlighted(), (std::set<int>{0, 32, 15}));
    EXPECT_EQ(lights.GetShownKind(PositionOf(lights, 32)), TStyleLights::KIND_COVERED);
    // Press events that keep coming while held change nothing.
    lights.SetHighlightAt(PositionOf(lights, 26));
    button->mousePressed(press);
    EXPECT_EQ(highlighted(), (std::set<int>{0, 32, 15, 26}));
    gcn::MouseEvent release(button, false, false, false, false, gcn::MouseEvent::RELEASED, gcn::MouseEvent::LEFT, 5, 5,
                            1);
    button->mouseReleased(release);
    // The release clears highlights the button did not set as well: 26 goes out with its own
    // three.
    EXPECT_TRUE(highlighted().empty());
    // The bet codes follow the table regardless of the highlights.
    ASSERT_EQ(bets->AddBet(0, 3, 5), 0);
    // Cell (0, 3) is the zero on this board, which is also one of the button's numbers: the
    // release takes its highlight away, and the bet keeps it shown as covered.
    button->mousePressed(press);
    button->mouseReleased(release);
    lights.logic();
    EXPECT_EQ(lights.GetShownKind(PositionOf(lights, 0)), TStyleLights::KIND_COVERED);
}

TEST_F(LightsTest, WithoutTheBetsModuleThereAreNoLights)
{
    NamedImage image("x");
    // LoadBets has not been called, so the ring is empty; setting a picture, a logic pass with the
    // light running and a draw must each come back without touching a position.
    TStyleLights lights(nullptr, 0, 0, 100, 100);
    EXPECT_EQ(lights.GetCount(), 0);
    lights.SetLightImage(0, 0, &image);
    lights.mRunning = true;
    lights.logic();
    RecordingGraphics graphics;
    lights.draw(&graphics);
    EXPECT_TRUE(graphics.drawn.empty());
    TStyleLightsButton button("b");
    // With neither lights nor a bets module there is no wheel to find the number on, so no
    // position gets flagged.
    button.LightNumber(0);
    for (int p = 0; p < 38; ++p)
        EXPECT_FALSE(button.IsNumberFlagged(p));
}

// ---- freely placed lights

// Real textures on a software renderer, so that the lights see pictures that hold one.
class Lights2Test : public LightsTest {
protected:
    void SetUp() override
    {
        LightsTest::SetUp();
        // The software renderer draws into this surface, so a test can read the resulting pixels
        // from memory. At 64 pixels of four bytes its rows follow each other without gaps.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    // The order matters: SDL destroys a renderer's textures along with it, so the pictures are
    // released while it still exists; the surface it draws into goes after it, and the app last.
    void TearDown() override
    {
        for (gcn::SDLTexture* t : textures)
            gcn::TImage::Release(t);
        textures.clear();
        wsfwk_sdl2::TCanvas::DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        LightsTest::TearDown();
    }
    // A picture with a texture (one reference the test holds).
    gcn::SDLTexture* Picture()
    {
        auto* t = new gcn::SDLTexture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 4, 4), true);
        gcn::TImage::AddRef(t);
        // Listed for TearDown, which gives this reference back; a widget holds references of its
        // own.
        textures.push_back(t);
        return t;
    }
    std::array<gcn::Image*, 4> Pictures() { return {Picture(), Picture(), Picture(), Picture()}; }
    // p holds the pictures for states 0 to 3 in that order, and ignore is a mask of the bet kinds
    // that do not light this number. Answers 1 when the light was placed and 0 when it was
    // refused.
    int Set(TStyleLights2& w, int number, int x, int y, const std::array<gcn::Image*, 4>& p, uint32_t ignore)
    {
        return w.SetLight(x, y, number, p[0], p[1], p[2], p[3], ignore);
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<gcn::SDLTexture*> textures;
};

// Each light's picture fills the widget but shows only the light: the widget draws the part that
// shows (one picture measured once), and the window ends up with the same pixels as when every
// picture is drawn whole.
TEST_F(Lights2Test, EachLightDrawsOnlyThePartOfItsPictureThatShows)
{
    LoadBets(false);
    constexpr int kSize = 64;
    // A picture of the widget's size, clear but for the given rectangles (RGBA, by row).
    struct Spot {
        SDL_Rect rect;
        uint32_t rgba;
    };
    // Builds a widget-sized picture that is clear except for the spots. Later spots are written
    // over earlier ones, so a case can start with a black ground. In ABGR8888 the alpha is the top
    // byte: 0xff0000ff is opaque red and 0x0100ff00 a green that is nearly clear.
    auto picture = [&](std::initializer_list<Spot> spots, SDL_BlendMode mode) {
        std::vector<uint32_t> pixels(kSize * kSize, 0);
        for (const Spot& spot : spots)
            for (int y = spot.rect.y; y < spot.rect.y + spot.rect.h; ++y)
                for (int x = spot.rect.x; x < spot.rect.x + spot.rect.w; ++x)
                    pixels[static_cast<size_t>(y * kSize + x)] = spot.rgba;
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kSize * 4);
        SDL_SetTextureBlendMode(texture, mode);
        auto* image = new gcn::SDLTexture(texture, true);
        gcn::TImage::AddRef(image);
        textures.push_back(image);
        return image;
    };
    TStyleLights lights(nullptr, 0, 0, kSize, kSize);
    ASSERT_EQ(lights.GetCount(), 37);
    struct Case {
        const char* what;
        int position, kind;
        std::initializer_list<Spot> spots;
        SDL_BlendMode mode;
        SDL_Rect drawn;   // w 0: not drawn
    };
    // The expected part is the smallest rectangle around the pixels that change the window. In the
    // second case a square at columns and rows 20 to 21 and a pixel at (60, 5) span x 20 to 60 and
    // y 5 to 21, so 41 x 17. The blend mode decides what counts: added black changes nothing,
    // while an unblended picture overwrites with its clear pixels too and is drawn whole.
    const Case cases[] = {
        {"one opaque square", 0, TStyleLights::KIND_OFF, {{{10, 12, 4, 3}, 0xff0000ffu}}, SDL_BLENDMODE_BLEND, {10, 12, 4, 3}},
        {"a faint pixel far off counts", 1, TStyleLights::KIND_OFF,
         {{{20, 20, 2, 2}, 0xff00ff00u}, {{60, 5, 1, 1}, 0x0100ff00u}}, SDL_BLENDMODE_BLEND, {20, 5, 41, 17}},
        {"clear all over: nothing drawn", 2, TStyleLights::KIND_OFF, {}, SDL_BLENDMODE_BLEND, {0, 0, 0, 0}},
        {"added: black pixels add nothing", 3, TStyleLights::KIND_OFF,
         {{{0, 0, 64, 64}, 0xff000000u}, {{30, 40, 5, 5}, 0xff203040u}}, SDL_BLENDMODE_ADD, {30, 40, 5, 5}},
        {"not blended: all of it", 4, TStyleLights::KIND_OFF, {{{3, 3, 1, 1}, 0xffffffffu}}, SDL_BLENDMODE_NONE,
         {0, 0, 64, 64}},
        {"a bet's picture of its own", 5, TStyleLights::KIND_COVERED, {{{40, 50, 6, 6}, 0xffff0000u}},
         SDL_BLENDMODE_BLEND, {40, 50, 6, 6}},
    };
    for (const Case& c : cases)
        lights.SetLightImage(c.position, c.kind, picture(c.spots, c.mode));
    for (int p = 6; p < lights.GetCount(); ++p)   // the others: a dot each, off
        lights.SetLightImage(p, TStyleLights::KIND_OFF, picture({{{p, p, 1, 1}, 0xffffffffu}}, SDL_BLENDMODE_BLEND));
    // Position 5 has a picture for the covered kind alone, so it needs the bet flag to show. No
    // logic pass may follow: it would read the empty table and put the light out.
    lights.SetNumberFlag(lights.GetNumber(5), TStyleLights::FLAG_BET);

    RecordingGraphics recorded;
    recorded.setTarget(renderer, kSize, kSize);
    lights.draw(&recorded);
    // Looks a light up by its picture, because a picture that is clear all over is left out of the
    // record and the indexes then no longer match the positions.
    auto drawnAt = [&](int position) -> const Drawn* {
        const gcn::Image* image = lights.GetLightImage(position, lights.GetShownKind(position));
        for (const Drawn& d : recorded.drawn)
            if (d.image == image)
                return &d;
        return nullptr;
    };
    for (const Case& c : cases) {
        const Drawn* d = drawnAt(c.position);
        if (c.drawn.w == 0) {
            EXPECT_EQ(d, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(d, nullptr) << c.what;
        EXPECT_EQ((std::vector<int>{d->srcX, d->srcY, d->dstX, d->dstY, d->w, d->h}),
                  (std::vector<int>{c.drawn.x, c.drawn.y, c.drawn.x, c.drawn.y, c.drawn.w, c.drawn.h}))
            << c.what;
    }
    // The measure is kept: drawing again reads nothing back and draws the same.
    const std::vector<Drawn> first = recorded.drawn;
    recorded.drawn.clear();
    lights.draw(&recorded);
    ASSERT_EQ(recorded.drawn.size(), first.size());

    // The same pixels as every shown picture drawn whole, over a ground that is not black.
    gcn::SDLTextureGraphics real;
    real.setTarget(renderer, kSize, kSize);
    // Each shot starts from the same ground. The flush is needed because SDL gathers draw
    // commands, and without it the surface could still lack them. The pixels are copied, since the
    // next shot draws over the surface.
    auto shot = [&](const std::function<void()>& draw) {
        SDL_SetRenderDrawColor(renderer, 30, 60, 90, 255);
        SDL_RenderClear(renderer);
        real._beginDraw();
        draw();
        real._endDraw();
        SDL_RenderFlush(renderer);
        const auto* pixels = static_cast<const uint32_t*>(surface->pixels);
        return std::vector<uint32_t>(pixels, pixels + kSize * kSize);
    };
    const auto parts = shot([&] { lights.draw(&real); });
    // Goes in position order, as the widget does: the unblended picture at position 4 covers those
    // before it, so another order would give other pixels.
    const auto whole = shot([&] {
        for (int p = 0; p < lights.GetCount(); ++p)
            if (const gcn::Image* image = lights.GetLightImage(p, lights.GetShownKind(p)))
                real.drawImage(image, 0, 0, 0, 0, kSize, kSize);
    });
    EXPECT_EQ(parts, whole);
    EXPECT_NE(whole, shot([] {})) << "the pictures show at all";
}

TEST_F(Lights2Test, NumbersAndStatesOutOfRangeAreRefused)
{
    LoadBets(true);
    TStyleLights2 w(nullptr, nullptr, 0, 0, 300, 100);
    const auto p = Pictures();
    EXPECT_EQ(Set(w, 38, 0, 0, p, 0), 0);
    EXPECT_EQ(Set(w, -1, 0, 0, p, 0), 0);
    EXPECT_EQ(Set(w, 37, 5, 6, p, 0), 1);
    EXPECT_EQ(w.SetLightState(38, 1), 0);
    EXPECT_EQ(w.SetLightState(12, 1), 0) << "no light of that number";
    EXPECT_EQ(w.SetLightState(37, 2), 1);
    EXPECT_EQ(w.GetLight(37)->GetState(), 2);
}

TEST_F(Lights2Test, LightsFollowTheBetFamiliesTheyWatch)
{
    LoadBets(false);
    gcn::SDLTexture* background = Picture();
    TStyleLights2 w(background, nullptr, 0, 0, 300, 100);
    const auto p17 = Pictures();
    const auto p20 = Pictures();
    const auto p0 = Pictures();
    Set(w, 17, 10, 11, p17, 0);
    Set(w, 20, 30, 31, p20, TBets::WK_STRAIGHT_UP | TBets::WK_SPLIT);   // only outside families light it
    Set(w, 0, 50, 51, p0, 0);
    RecordingGraphics graphics;
    const auto draw = [&] {
        graphics.drawn.clear();
        w.draw(&graphics);
        std::vector<std::tuple<const gcn::Image*, int, int>> seen;
        for (const Drawn& d : graphics.drawn)
            seen.emplace_back(d.image, d.dstX, d.dstY);
        return seen;
    };
    using Seen = std::vector<std::tuple<const gcn::Image*, int, int>>;
    // The lights are drawn after the background in the order of their numbers, 0, 17, 20, not in
    // the order they were set.
    EXPECT_EQ(draw(), (Seen{{background, 0, 0}, {p0[0], 50, 51}, {p17[0], 10, 11}, {p20[0], 30, 31}}));

    ASSERT_EQ(bets->AddBet(13, 3, 5), 0);   // split 17-20
    EXPECT_EQ(draw(), (Seen{{background, 0, 0}, {p0[0], 50, 51}, {p17[1], 10, 11}, {p20[0], 30, 31}}));
    EXPECT_EQ(w.GetLight(17)->GetPreviousState(), 0);
    ASSERT_EQ(bets->AddBet(15, 7, 5), 0);   // red does not hold 20 (black)
    ASSERT_EQ(bets->AddBet(21, 8, 5), 0);   // neither does the third dozen
    ASSERT_EQ(bets->AddBet(13, 8, 5), 0);   // the second dozen does
    // Index 3 is light 20, after the background, 0 and 17. Neither the red bet nor the third dozen
    // covers it, so the second dozen is what switches it on.
    EXPECT_EQ(std::get<0>(draw()[3]), p20[1]);

    // State 2 from outside survives the bets; any other state gives way to them at the next draw.
    w.SetLightState(0, 2);
    w.SetLightState(17, 3);
    EXPECT_EQ(draw(), (Seen{{background, 0, 0}, {p0[2], 50, 51}, {p17[1], 10, 11}, {p20[1], 30, 31}}));
    bets->ClearBets();
    // With the table cleared, the outside state 7 on 20 gives way to 0, just as 3 on 17 gave way
    // to 1 while the split was there; state 2 on light 0 stays.
    w.SetLightState(20, 7);
    EXPECT_EQ(draw(), (Seen{{background, 0, 0}, {p0[2], 50, 51}, {p17[0], 10, 11}, {p20[0], 30, 31}}));

    // Clearing puts every light back to 0; the lights stay.
    w.clear();
    EXPECT_EQ(w.GetLight(0)->GetState(), 0);
    ASSERT_NE(w.GetLight(17), nullptr);
}

// The winning kinds are asked of the bets module only after the board changed, whatever way it
// changed; the states drawn are those of asking every frame.
TEST_F(Lights2Test, WinningKindsAreAskedAgainOnlyAfterTheBoardChanged)
{
    LoadBets(true);
    TStyleLights2 w(nullptr, nullptr, 0, 0, 300, 100);
    const std::vector<std::pair<int, uint32_t>> watched = {
        {17, 0}, {20, TBets::WK_STRAIGHT_UP | TBets::WK_SPLIT}, {0, 0}, {37, TBets::WK_RACETRACK}, {5, 0}};
    for (const auto& [number, ignore] : watched)
        Set(w, number, number, 0, Pictures(), ignore);
    RecordingGraphics graphics;
    const auto expectStatesOfTheBets = [&](const std::string& step) {
        for (const auto& [number, ignore] : watched) {
            // Works the state out afresh by asking the module directly, which leaves the widget's
            // counter alone: the number is lit when a winning kind remains after the ignored ones
            // are taken out.
            const int asked = (bets->GetWinningBetKinds(number) & ~ignore) != 0 ? 1 : 0;
            EXPECT_EQ(w.GetLight(number)->GetState(), asked) << step << ", light " << number;
        }
    };
    // Each step changes the board in its own way and draws twice; only the first draw asks.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"nothing yet", [] {}},
        {"split 17-20 added", [&] { ASSERT_EQ(bets->AddBet(13, 3, 5), 0); }},
        {"second dozen added", [&] { ASSERT_EQ(bets->AddBet(13, 8, 5), 0); }},
        {"split cleared", [&] { ASSERT_EQ(bets->ClearBet(13, 3), 0); }},
        {"bet written on a record", [&] { bets->GetSpot(12, 3)->bet = 5; }},   // straight-up 17
        {"amount changed, same cells", [&] { bets->GetSpot(12, 3)->bet = 7; }},
        {"cell type changed", [&] { bets->SetSpotType(12, 3, 0); }},
        {"neighbour split with 00", [&] { ASSERT_EQ(bets->AddBet(19, 9, 5), 0); }},
        {"table cleared", [&] { bets->ClearBets(); }},
    };
    uint64_t before = w.GetKindsComputations();
    // The steps build on each other and must keep their order: the split is added before it is
    // cleared, and the straight-up cell gets an amount before that amount and then the cell's type
    // change.
    for (const auto& [step, change] : steps) {
        change();
        graphics.drawn.clear();
        w.draw(&graphics);
        const uint64_t afterFirst = w.GetKindsComputations();
        // Five numbers are watched, so the counter rises by five, also in the first step, where
        // the table is empty but nothing has been asked yet.
        EXPECT_EQ(afterFirst - before, watched.size()) << step << ": every watched number asked once";
        expectStatesOfTheBets(step);
        for (int frame = 0; frame < 3; ++frame)
            w.draw(&graphics);
        EXPECT_EQ(w.GetKindsComputations(), afterFirst) << step << ": steady frames ask nothing";
        expectStatesOfTheBets(step);
        before = afterFirst;
    }

    // A state set from outside gives way at the next draw without asking the bets again, and a
    // light put back from state 2 takes the kept kinds.
    ASSERT_EQ(bets->AddBet(13, 3, 5), 0);
    w.draw(&graphics);
    // Taken after the draw that asked about the new split, so the count must stand still from here
    // on.
    before = w.GetKindsComputations();
    w.SetLightState(17, 2);
    w.SetLightState(5, 3);
    w.draw(&graphics);
    EXPECT_EQ(w.GetLight(17)->GetState(), 2);
    EXPECT_EQ(w.GetLight(5)->GetState(), 0);
    w.SetLightState(17, 0);
    w.draw(&graphics);
    EXPECT_EQ(w.GetLight(17)->GetState(), 1);
    EXPECT_EQ(w.GetKindsComputations(), before);
}

TEST_F(Lights2Test, PicturesWithoutATextureAreNotDrawnAndReplacedLightsGiveTheirsBack)
{
    LoadBets(false);
    TStyleLights2 w(nullptr, nullptr, 0, 0, 300, 100);
    auto* empty = new gcn::SDLTexture(nullptr, false);
    gcn::TImage::AddRef(empty);
    const auto first = Pictures();
    ASSERT_EQ(w.SetLight(1, 2, 9, empty, first[1], first[2], first[3], 0), 1);
    EXPECT_EQ(empty->getRefCount(), 2);
    RecordingGraphics graphics;
    w.draw(&graphics);
    EXPECT_TRUE(graphics.drawn.empty()) << "no background, and light 9's state-0 picture has no texture";
    const auto second = Pictures();
    Set(w, 9, 3, 4, second, 0);
    EXPECT_EQ(empty->getRefCount(), 1) << "the replaced light gave its pictures back";
    EXPECT_EQ(static_cast<gcn::SDLTexture*>(first[1])->getRefCount(), 1);
    EXPECT_EQ(w.GetLight(9)->GetX(), 3);
    // Not made by Picture(), so TearDown does not know of it and the test's reference is given
    // back here.
    gcn::TImage::Release(empty);
}

TEST_F(Lights2Test, WithoutTheBetsModuleOnlyOutsideStatesShow)
{
    TStyleLights2 w(nullptr, nullptr, 0, 0, 300, 100);
    const auto p = Pictures();
    Set(w, 5, 0, 0, p, 0);
    RecordingGraphics graphics;
    // Without bets there is nothing to give way to, so states 1 and 3 hold through the draw too,
    // where a loaded module would have replaced them.
    for (int state : {1, 3, 2, 0}) {
        w.SetLightState(5, state);
        graphics.drawn.clear();
        w.draw(&graphics);
        ASSERT_EQ(graphics.drawn.size(), 1u);
        EXPECT_EQ(graphics.drawn[0].image, p[static_cast<size_t>(state)]) << state;
    }
    w.SetLightState(5, 7);
    graphics.drawn.clear();
    w.draw(&graphics);
    EXPECT_TRUE(graphics.drawn.empty()) << "a state beyond 3 draws nothing";
}

} // namespace
