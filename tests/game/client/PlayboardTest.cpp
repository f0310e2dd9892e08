// Touch scripts on the play board: SDL mouse events and board keys in, bets out, in both bet
// modes, with the repeat timing on the time seam, the painted line, the eraser and dragging a chip.
#include "RaravizeClientFixture.h"

#include <SDL.h>

#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "game/GameServices.h"
#include "game/client/TPlayboard.h"
#include "game/devices/DeviceEvent.h"

#include <functional>

namespace clienttest {
namespace {

constexpr int kSize = stationtest::RecordingBoardGraphics::kSpotSize;

class Playboard : public ClientTest {
public:
    void Start(const char* betMode, int layout = 0)
    {
        LayoutVariant = layout;
        // A global setting: made as the station would, then given its value.
        game::GetOrSet("TOUCH_BET_MODE", "1", "", "", game::kReadGlobalStoreGlobal | 1)->SetValue(betMode);
        app->SetParam("ScreenH", "800");
        LoadClient();
        playboard = new TPlayboard();
        playboard->Register(app.get(), "Playboard1", nullptr);
        ASSERT_EQ(playboard->Load(nullptr), 0);
        playboard->Enable();
        client->CloseBetsUnlessKiosk();
        OpenBets();
        NoLimits();
        Credits(0, 0, 100000);
        client->SetChipValue(5);
    }
    void Fresh()
    {
        bets->ClearBets();
        ledger->ClearTableBets();
    }
    void TearDown() override
    {
        LayoutVariant = 0;
        ClientTest::TearDown();
    }
    // The centre of a cell on the screen.
    static int X(int cx) { return cx * kSize + kSize / 2; }
    static int Y(int cy) { return cy * kSize + kSize / 2; }
    int Send(const SDL_Event& e) { return playboard->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e)); }
    int Button(bool down, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        return Send(e);
    }
    int Move(int x, int y, bool leftHeld = true)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = leftHeld ? SDL_BUTTON_LMASK : 0;
        return Send(e);
    }
    int Key(int cx, int cy)
    {
        SDL_Event e{};
        e.type = devices::kDeviceEventType;
        e.user.code = devices::kClassKeyboard | devices::kKeyboardKey;
        e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(cx));
        e.user.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(cy));
        return Send(e);
    }
    std::map<std::pair<int, int>, int64_t> Bets()
    {
        std::map<std::pair<int, int>, int64_t> cells;
        for (int x = 0; x < 26; ++x)
            for (int y = 0; y < 11; ++y)
                if (const int64_t b = client->GetBetAt(x, y))
                    cells[{x, y}] = b;
        return cells;
    }
    std::vector<std::string> CallsLike(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& c : BoardCalls())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }

    TPlayboard* playboard = nullptr;
};

using Cells = std::map<std::pair<int, int>, int64_t>;

TEST_F(Playboard, DragAndDropPlacesOnRelease)
{
    Start("0");
    EXPECT_EQ(playboard->GetBetMode(), TPlayboard::DRAG_AND_DROP);
    EXPECT_EQ(Button(true, X(4), Y(5)), 1);
    EXPECT_TRUE(Bets().empty()) << "nothing on the press";
    EXPECT_EQ(CallsLike("highlight"), (std::vector<std::string>{"highlight 4 5"}));
    EXPECT_EQ(Button(false, X(4), Y(5)), 1);
    EXPECT_EQ(Bets(), (Cells{{{4, 5}, 5}}));

    // Sliding to another spot and lifting there bets there only.
    Button(true, X(4), Y(5));
    Move(X(6), Y(5));
    Button(false, X(6), Y(5));
    EXPECT_EQ(Bets(), (Cells{{{4, 5}, 5}, {{6, 5}, 5}}));

    // A motion without the left button is neither handled nor consumed.
    EXPECT_EQ(Move(X(8), Y(5), false), 0);
    // Outside every spot: not consumed.
    EXPECT_EQ(Button(true, 26 * kSize + 5, Y(5)), 0);
}

TEST_F(Playboard, PaintRepeatsWhileHeld)
{
    Start("1");
    Button(true, X(4), Y(5));
    EXPECT_EQ(Bets(), (Cells{{{4, 5}, 5}})) << "at once";
    struct Step {
        uint32_t advance;
        int64_t total;
    };
    // Small moves within the spot: the next bet no earlier than 700 ms after the press, then at
    // most one every 200 ms.
    const Step steps[] = {{100, 5}, {500, 5}, {100, 10}, {100, 10}, {100, 15}, {150, 15}, {50, 20}};
    int wiggle = 1;
    for (const Step& s : steps) {
        clock.Advance(s.advance);
        Move(X(4) + (wiggle = -wiggle), Y(5));
        EXPECT_EQ(client->GetBetAt(4, 5), s.total);
    }
    Button(false, X(4), Y(5));
    EXPECT_EQ(client->GetBetAt(4, 5), 20) << "lifting places nothing in paint mode";
}

TEST_F(Playboard, APaintedStrokeBetsOnEverySpotItCrosses)
{
    Start("1");
    // Along row 1 from column 2 to column 8: the five spots between, in column order, then 8.
    Button(true, X(2), Y(1));
    BoardCalls();
    board->ClearCalls();
    Move(X(8), Y(1));
    std::vector<std::string> chips;
    for (const std::string& c : BoardCalls())
        if (c.rfind("chip", 0) == 0)
            chips.push_back(c);
    EXPECT_EQ(chips, (std::vector<std::string>{"chip 3 1 5", "chip 4 1 5", "chip 5 1 5", "chip 6 1 5", "chip 7 1 5",
                                               "chip 8 1 5"}));
    Button(false, X(8), Y(1));

    // Next to each other: no line.
    Fresh();
    Button(true, X(10), Y(3));
    Move(X(11), Y(3));
    EXPECT_EQ(Bets(), (Cells{{{10, 3}, 5}, {{11, 3}, 5}}));
    Button(false, X(11), Y(3));

    // A diagonal stroke from (2, 1) to (6, 5) crosses the cells on the diagonal and those whose
    // corner it grazes; never a cell away from the line.
    Fresh();
    Button(true, X(2), Y(1));
    Move(X(6), Y(5));
    for (const auto& [cell, bet] : Bets()) {
        const int off = (cell.first - 2) - (cell.second - 1);
        EXPECT_LE(std::abs(off), 1) << cell.first << "," << cell.second;
    }
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(client->GetBetAt(2 + k, 1 + k), 5) << "the diagonal cell " << k;
}

TEST_F(Playboard, TheEraserPaintsInEveryModeAndFollowsTheFinger)
{
    Start("0");
    ASSERT_EQ(Add({4, 5}, 10), 0);
    ASSERT_EQ(Add({6, 5}, 10), 0);
    client->SetChipValue(0);
    BoardCalls();
    board->ClearCalls();
    Button(true, X(4), Y(5));
    Move(X(6), Y(5));
    Button(false, X(6), Y(5));
    EXPECT_TRUE(Bets().empty()) << "each touched spot cleared";
    EXPECT_EQ(CallsLike("eraser"), (std::vector<std::string>{"eraser " + std::to_string(X(4)) + " " + std::to_string(Y(5)),
                                                            "eraser " + std::to_string(X(6)) + " " + std::to_string(Y(5)),
                                                            "eraser -100 -100"}));
}

TEST_F(Playboard, AChipHeldLongEnoughMovesWithTheFinger)
{
    Start("0");
    board->SetBoardOrigin(100, 50);
    auto sx = [](int cx) { return 100 + X(cx); };
    auto sy = [](int cy) { return 50 + Y(cy); };
    ASSERT_EQ(Add({4, 5}, 10), 0);

    Button(true, sx(4), sy(5));
    clock.Advance(250);
    Move(sx(4) + 1, sy(5));   // held on the chip long enough: lifted
    Move(sx(8), sy(5));
    EXPECT_EQ(CallsLike("move chip"),
              (std::vector<std::string>{"move chip 4 5 to " + std::to_string(X(8)) + " " + std::to_string(Y(5))}))
        << "the chip follows the finger in board coordinates";
    Button(false, sx(8), sy(5));
    EXPECT_EQ(Bets(), (Cells{{{8, 5}, 10}}));
    EXPECT_EQ(CallsLike("move chip 4 5 to -1"), (std::vector<std::string>{"move chip 4 5 to -1 -1 animated"}));

    // Released outside every spot: the chip goes home and nothing moves.
    board->ClearCalls();
    Button(true, sx(8), sy(5));
    clock.Advance(250);
    Move(sx(8) + 1, sy(5));
    Move(sx(30), sy(5));
    Button(false, sx(30), sy(5));
    EXPECT_EQ(Bets(), (Cells{{{8, 5}, 10}}));
    EXPECT_EQ(CallsLike("move chip 8 5 to -1"), (std::vector<std::string>{"move chip 8 5 to -1 -1 animated"}));

    // Held too briefly: a tap, no lift.
    Button(true, sx(8), sy(5));
    clock.Advance(100);
    Move(sx(8) + 1, sy(5));
    Move(sx(10), sy(5));
    Button(false, sx(10), sy(5));
    EXPECT_EQ(Bets(), (Cells{{{8, 5}, 10}, {{10, 5}, 5}}));
}

TEST_F(Playboard, BoardKeysAndModes)
{
    Start("1");
    EXPECT_EQ(Key(4, 5), 0);
    EXPECT_EQ(Bets(), (Cells{{{4, 5}, 5}})) << "one tap on the straight-up 4";
    Key(4, 9);
    Key(26, 1);
    EXPECT_EQ(Bets(), (Cells{{{4, 5}, 5}})) << "keys outside the board rows are ignored";

    app->PostAction("SetBetModeDragDrop", nullptr, wsfwk_sdl2::AHT_ANY);
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    EXPECT_EQ(playboard->GetBetMode(), TPlayboard::DRAG_AND_DROP);
    app->PostAction("SetBetModePaint", nullptr, wsfwk_sdl2::AHT_ANY);
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    EXPECT_EQ(playboard->GetBetMode(), TPlayboard::PAINT);
}

// A tap on a racetrack area's row-10 cell places the area's whole group through the client, as the
// client's own group bet does; the setting "TRACK_GAMES_PLAIN_CHEVAL" decides straight-up or cheval
// for the cells that follow it. Closed bets place nothing.
TEST_F(Playboard, RacetrackAreasPlaceTheirGroups)
{
    Start("0");
    board->SetTrackMode(true);
    wsfwk_sdl2::TAppParam* setting = game::GetOrSet("TRACK_GAMES_PLAIN_CHEVAL", "200", "", "", game::kReadGlobalStoreGlobal | 1);
    ASSERT_NE(setting, nullptr);
    struct Case {
        int x;
        const char* setting;
        int (TRaravizeClient::*group)(int);
        int cheval;
    };
    const Case cases[] = {
        {15, "0", &TRaravizeClient::ZeroGameTrack, 0},   {23, "1", &TRaravizeClient::ZeroGameTrack, 1},
        {12, "1", &TRaravizeClient::BigSeriesTrack, 1},  {16, "0", &TRaravizeClient::BigSeriesTrack, 0},
        {13, "0", &TRaravizeClient::OrphansTrack, 0},    {17, "1", &TRaravizeClient::OrphansTrack, 1},
        {14, "1", &TRaravizeClient::Series58Track, 1},   {18, "0", &TRaravizeClient::Series58Track, 0},
        {19, "1", &TRaravizeClient::ZeroGameTrack, 0},   {22, "1", &TRaravizeClient::Series58Track, 0},
        {24, "0", &TRaravizeClient::BigSeriesTrack, 1},  {25, "0", &TRaravizeClient::OrphansTrack, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cell " + std::to_string(c.x) + ", setting " + c.setting);
        setting->SetValue(c.setting);
        Fresh();
        // Through std::invoke: GCC 12's undefined-behaviour check of `client->*c.group`, with
        // `client` a member of the fixture's base, checks a wrong address for the fixture itself.
        std::invoke(c.group, *client, c.cheval);
        const Cells expected = Bets();
        ASSERT_GT(expected.size(), 1u) << "a group places several bets";
        Fresh();
        Button(true, X(c.x), Y(1));
        Button(false, X(c.x), Y(1));
        EXPECT_EQ(Bets(), expected);
    }
    Fresh();
    client->CloseBetsUnlessKiosk();
    Button(true, X(13), Y(1));
    Button(false, X(13), Y(1));
    EXPECT_TRUE(Bets().empty()) << "bets closed";
}

TEST_F(Playboard, SomeLayoutsAlwaysPaint)
{
    Start("0", 7);
    EXPECT_EQ(playboard->GetBetMode(), TPlayboard::PAINT);
}

} // namespace
} // namespace clienttest
