#pragma once
// A test layout of the board graphics module: a 400 x 200 board at (10, 20) with 50 x 50 chips, a
// few number buttons and outside-bet buttons, straight-up hot spots of 0 to 3 in the board view
// and polygon spots in the racetrack view; tables may be replaced per test. A scripted game client
// answers the board's questions from plain fields. Skins: eight full-screen surfaces, one colour
// per state and view.
#include "screen/board/IBoardClient.h"
#include "screen/board/TBoardGraphics.h"

#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class THotSpot;
class TBoardButton;

namespace boardtest {

constexpr int kLeft = 10;
constexpr int kTop = 20;
constexpr int kWidth = 400;
constexpr int kHeight = 200;
constexpr int kScreenW = 420;
constexpr int kScreenH = 240;

// Colours of the skins (0xRRGGBB): board normal, hover, win, disable; racetrack the same.
constexpr uint32_t kSkinColours[8] = {0x2040a0, 0x20a040, 0xc02020, 0x808080,
                                      0x402060, 0x206060, 0xa06020, 0x505050};

// Sets the board geometry of the test layout.
void UseTestGeometry();
// Fills the eight skin globals with full-screen surfaces of the skin colours (racetrack ones only
// when track is true); FreeSkins gives them back.
void MakeSkins(bool track = true);
void FreeSkins();
// Fills the skin globals of both views with the generated skins of a resource folder for the
// screen width and wheel, as the system GUI loads them (the win picture stands for the disabled
// one); false when one of the board view's is missing.
bool LoadGeneratedSkins(const std::string& dir, int screenW, bool doubleZero);

class FakeClient : public IBoardClient {
public:
    FakeClient();
    int32_t GetBet(int32_t x, int32_t y) override;
    int64_t GetWin(int32_t x, int32_t y) override;
    int GetBetType(int32_t x, int32_t y) override;
    int32_t GetSpotMaxBet(int32_t x, int32_t y) override { return spotMax; }
    // As the bets module answers afterwards: a cell voided with type 0 has no bet type.
    void SetSpotType(int32_t x, int32_t y, int type) override { betTypes[{x, y}] = type == 0 ? -1 : type; }
    uint32_t GetWinningBetKinds(int number) override;
    void GetChipValues(int32_t values[6]) override;
    int GetViewCompatibility() override { return compatibility; }
    int32_t GetCursorX() override { return cursorX; }
    int32_t GetCursorY() override { return cursorY; }
    void SetCursor(int32_t x, int32_t y) override;
    bool CanPlaceBets() override { return canPlaceBets; }
    int64_t GetNumberWin(int number) override;
    bool IsKioskMode() override { return kiosk; }
    int64_t GetGameId() override { return 4711; }
    void ClearAllBets() override { ++clearAllBetsCalls; }
    double CreditsToMoney(int64_t credits) override { return static_cast<double>(credits) * moneyPerCredit; }
    int64_t ToVirtualCredits(int64_t credits) override { return credits; }
    int64_t AdjustCashoutAmount(int64_t credits) override { return credits; }

    std::map<std::pair<int, int>, int32_t> bets;
    std::map<std::pair<int, int>, int64_t> wins;
    // Bet types by cell; cells not listed answer -1 unless they are straight-up cells (type 1).
    std::map<std::pair<int, int>, int> betTypes;
    std::map<int, int64_t> numberWins;
    std::map<int, uint32_t> winningKinds;
    int32_t chipValues[6] = {1, 5, 10, 25, 100, 500};
    int compatibility = 3;
    int32_t cursorX = -1, cursorY = -1;
    std::vector<std::pair<int32_t, int32_t>> cursorCalls;
    bool canPlaceBets = true;
    bool kiosk = false;
    int32_t spotMax = 100;
    double moneyPerCredit = 1.0;
    int clearAllBetsCalls = 0;
};

// The test layout. Each builder may be replaced before Load; the defaults build the tables
// described above.
class TestBoard : public TBoardGraphics {
public:
    void CreateBoardButtons() override;
    void CreateBoardHotSpots() override;
    void CreateTrackButtons() override;
    void CreateTrackHotSpots() override;

    // Table builders of a test; the default ones run when these are empty.
    std::function<void(TestBoard&)> boardButtons, boardSpots, trackButtons, trackSpots;
    bool defaultTrack = true;

    // For the builders.
    void PutBoardButton(int n, TBoardButton* b) { SetBoardButton(n, b); }
    void PutTrackButton(int n, TBoardButton* b) { SetTrackButton(n, b); }
    void PutBoardSpot(THotSpot* s) { SetBoardSpot(s); }
    void PutTrackSpot(THotSpot* s) { SetTrackSpot(s); }
};

// The straight-up cell of n on a single-zero wheel.
std::pair<int, int> NumberCell(int n);
// Rectangles of the default board view's numbers 0 to 3 (board coordinates).
SDL_Rect NumberRect(int n);

// Pixel of a render-target texture (RGBA).
struct Rgba {
    int r, g, b, a;
};
Rgba TexturePixel(SDL_Renderer* renderer, SDL_Texture* texture, int x, int y);
Rgba SurfacePixel(SDL_Surface* surface, int x, int y);

} // namespace boardtest
