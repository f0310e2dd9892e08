#pragma once
// Player panels the bottom panel base makes or looks after, until the player-panel subsystem
// brings the full ones: the last-games panel (screenshots and log of the last games), the jackpot
// history list, the hot and cold numbers panel and the live video panel. Each is a plain panel of
// the player screen with the surface the bottom panel uses.
//
// Threads: made and drawn on the draw thread.
#include "gui/comp/TStyleContainer.h"

#include <cstdint>
#include <string>
#include <vector>

class TLastGamesPanel : public TStyleContainer {
public:
    TLastGamesPanel(gcn::Container* parent, int x, int y, int width, int height);
    // Marks the panel as shown on the player screen and centres its title horizontally.
    void PrepareForPlayer();
    bool IsForPlayer() const { return mForPlayer; }
    int GetTitleX() const { return mTitleX; }

private:
    bool mForPlayer = false;
    int mTitleX = 0;
};

class TJackpotHistoryPanel : public TStyleContainer {
public:
    TJackpotHistoryPanel(gcn::Container* parent, int x, int y, int width, int height);
};

class THotColdPanel : public TStyleContainer {
public:
    THotColdPanel(gcn::Container* parent, int x, int y, int width, int height);
    // The number goes to the front of the bar (the bar keeps its last 50).
    void PushHot(int32_t number);
    void PushCold(int32_t number);
    void Clear();
    const std::vector<int32_t>& GetHot() const { return mHot; }
    const std::vector<int32_t>& GetCold() const { return mCold; }

private:
    std::vector<int32_t> mHot;
    std::vector<int32_t> mCold;
};

class TVideoPanel : public TStyleContainer {
public:
    TVideoPanel(gcn::Container* parent, int x, int y, int width, int height);
    // The empty source resets the panel and answers 0; no video source can be opened in this
    // build, so any other answers -1 and the picture list stays in front.
    int OpenSource(const std::string& source);
    void StopVideo() { mStopped = true; }
    void SetAutoZoom(bool on);
    void SetPaused(bool paused) { mPaused = paused; }
    bool IsStopped() const { return mStopped; }
    bool IsPaused() const { return mPaused; }
    bool GetAutoZoom() const { return mAutoZoom; }

private:
    bool mStopped = false;
    bool mPaused = false;
    bool mAutoZoom = false;
};
