#pragma once
// The play board ("Playboard1"): turns touches (the touch screen's SDL mouse events) and the board
// keys of a player keyboard into bets. It finds the bet spot under the finger through the board
// graphics, shows the touched spot and the eraser, and asks the game client to place, clear or
// move bets. Paint mode places a bet as soon as the finger touches a spot, repeats it while the
// finger stays and draws bets along the finger's path; drag-and-drop mode places a bet when the
// finger is lifted, and a chip held long enough can be picked up and moved to another spot.
//
// Threads: main thread only (Ioctl from the event dispatch, the two action handlers on queue 0).
// Times come from the time seam.
#include <cstdint>

#include "fwk/app/TAppModule.h"

class IBoardGraphics;
namespace wsfwk_sdl2 {
class TAppParam;
}
class IHotSpot;
class TRaravizeClient;

class TPlayboard : public wsfwk_sdl2::TAppModule {
public:
    // Press states of HandleTouch.
    enum Press : int { LIFTED = 0, PUT_DOWN = 1, MOVED = 2 };
    // Bet modes.
    enum Mode : int { DRAG_AND_DROP = 0, PAINT = 1 };

    TPlayboard();
    ~TPlayboard() override;

    // 0; -1 when "GameClient1", "BoardGraphics1" or "DBManager1" is missing.
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    // 1 when the SDL event (code AIOCTL_HANDLE_SDL_EVENT, data the SDL_Event) was consumed.
    int32_t Ioctl(uint32_t code, uint64_t data) override;

    // A board key for cell (x, y): one tap in drag-and-drop mode.
    void KeyBet(int x, int y);
    // 0 handled, -1 no spot under the point. spot: a known spot, or null to hit-test (x, y).
    int HandleTouch(int x, int y, int press, int mode, IHotSpot* spot);
    void BetOnCell(int x, int y);
    void SetLineStart(int x, int y, IHotSpot* spot);
    // Bets on every spot the painted line from the line start to (x, y) crosses; their number.
    int TraceLine(int x, int y, IHotSpot* spot);

    int GetBetMode() const { return mBetMode; }
    void SetBetModePaint() { mBetMode = PAINT; }
    void SetBetModeDragDrop() { mBetMode = DRAG_AND_DROP; }

private:
    uint32_t mLastRepeatTime = 0;
    uint32_t mLastTouchTime = 0;
    int32_t mBetDelay = 0;
    int32_t mInitialBetDelay = 0;
    int32_t mLiftoffDelay = 0;
    int32_t mBetMode = 0;
    TRaravizeClient* mClient = nullptr;
    wsfwk_sdl2::TAppParam* mpTrackGames = nullptr;   // "TRACK_GAMES_PLAIN_CHEVAL"
    IBoardGraphics* mGraphics = nullptr;
    IHotSpot* mCurrentSpot = nullptr;
    IHotSpot* mDraggedSpot = nullptr;
    int32_t mLineX = 0;
    int32_t mLineY = 0;
    IHotSpot* mLineSpot = nullptr;
    int32_t mScreenHeight = 0;
    bool mPressed = false;
};
