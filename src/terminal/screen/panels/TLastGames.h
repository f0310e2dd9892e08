#pragma once
// The last-games module "LastGames1": a picture of every round a player takes part in. When bets
// close and when the wins are known it draws the player screen (overlays and pop-ups hidden) into
// a reduced copy, writes the round's game events beside it and its money figures into nine text
// chunks, and saves the picture into the ring of LastGamesFiles.h after a random delay, on a
// writer thread "SaveScreen_<slot>" of its own. At game finish with a wheel camera the screen shows
// (a video control handed over) it waits for the master's screenshot flag (at most 17 checks,
// 500 ms apart) and renews the video's region from a fresh copy of the screen first. After "AFTER_PLAYER_IDLE_HISTORY_SAVE" pictures without
// a present player it posts "OnPlayerGone" once and saves nothing until a player is back. Kiosk
// ticket orders get a picture of their own; F6 saves a print of the whole screen, overlays
// included, as screenshoot<k>.png.
//
// Each save owns its copy of the picture and of the chunks, taken when the picture was composed (a
// round's final picture waiting for the camera keeps its own round and picture while the next
// round's bets close); a picture of bets closing waits until every final picture composed before
// it is saved, so each round's pictures share one slot. Unload drops the queued save tasks and
// waits for the writers. "OnScreenshotGame" carries a text that stays the module's (receivers copy
// it at once).
//
// Threads: the round handlers, the flag checks and the drawing on the draw thread; the save tasks,
// "ForceHistoryImageInCurrentGame" and F6 on the main thread (the two take turns on the GUI lock);
// the writers on their own threads.
#include "app/PlayerLayout.h"
#include "fwk/app/TAppModule.h"
#include "gui/TGuiComponent.h"
#include "screen/panels/LastGamesFiles.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TAnyGameClient;
class TCounterSystem;
class TVideoControl2;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

class TLastGames : public TGuiComponent, public wsfwk_sdl2::TAppModule, public station::IRoundScreenshots {
public:
    static constexpr int kRightColumn = 300;   // the game-events column
    static constexpr int kBottomBand = 226;    // the two text rows under the screen copy
    static constexpr int kFlagChecks = 17;

    TLastGames(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name);
    ~TLastGames() override;
    int Load() override { return 0; }
    // 0, or -1 when a needed module is missing or the fonts cannot be opened.
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    // 1 for the F6 key going down (the print is saved), else 0.
    int32_t Ioctl(uint32_t code, uint64_t data) override;
    void OnShow() override;
    void OnHide() override;
    // False while a round's final picture is composed and not written yet.
    bool IsScreenshotSaved() override { return mPendingFinals.load() == 0; }

    // The video control whose region is renewed in the final picture (null: none).
    void SetVideoControl(TVideoControl2* video) { mpVideo = video; }
    TVideoControl2* GetVideoControl() const { return mpVideo; }

    // ---- the round (draw thread) --------------------------------------------------------------
    void OnClientAfterBet();
    void OnGameFinished();
    void OnKioskTicketScreenshot(const std::string& name, void* data, void* user);
    void OnForceHistoryImage() { mForce = true; }
    void CheckRPCFlagForPrintscreen();
    // ---- the save tasks (main thread) ---------------------------------------------------------
    void DelayedSaveScreen() { SaveScreen(false); }
    void DelayedSaveScreenIncremented() { SaveScreen(true); }
    // Waits for every writer started so far.
    void JoinWriters();

    // ---- what tests and tools look at ---------------------------------------------------------
    SDL_Surface* GetComposition() const { return mpComposition.get(); }
    lastgames::TextChunks GetChunks() const;
    const std::string& GetDirectory() const { return mDirectory; }
    int GetRingSize() const { return mRingSize; }
    int GetIdleCount() const { return mIdleCount; }
    int GetFlagChecks() const { return mFlagChecks; }
    uint64_t GetRoundId() const { return mRoundId; }
    // The path of the last final save ("" when its write failed).
    std::string GetLastSavedPath() const;

    // Composes the player screen into the picture (draw thread): -1 when nothing was composed
    // (no fonts, or the player is gone).
    int SavePlayerScreen();

protected:
    // Draws the player screen into the renderer's current target, overlays and pop-ups hidden
    // (the system GUI's screenshot mode); with overlays for a print.
    virtual void DrawScreen(bool forPrint);
    // A random delay below bound ms.
    virtual uint32_t RandomDelay(uint32_t bound);
    // The current round's game id.
    virtual uint64_t CurrentGameId();

private:
    int ScreenWidth() const;
    int ScreenHeight() const;
    // Draws the screen into the texture, copies it (reduced) and reads it into surface.
    bool CopyScreen(SDL_Texture*& full, SDL_Texture*& copy, SDL_Surface* surface, const char* error, bool reduce,
                    bool forPrint);
    void TrackRound();
    // The round's picture with its events and chunks; final drops the events and moves the
    // counter baselines.
    void ComposeRoundPicture(const char* moment, bool final);
    bool IsPlayerPresent();
    void AddGameEventsToTmp(bool drop);
    void AddGameCountersToTmp(bool final);
    void AddCameraToTmp();
    void DrawTextRow(TTF_Font* font, const std::string& text, int y, int height);
    // The composition as it stands, queued for the save task of its kind (draw thread).
    void QueueComposition(bool final);
    void SaveScreen(bool final);
    void StartTask(void (TLastGames::*method)(), uint32_t delay, int queue, const char* label);
    std::string Amount(int64_t credits) const;
    int SavePrint();

    wsfwk_sdl2::TApplication* mpApp = nullptr;
    TAnyGameClient* mpGameClient = nullptr;
    TCounterSystem* mpCounters = nullptr;
    TVideoControl2* mpVideo = nullptr;
    lastgames::SurfacePtr mpComposition;
    lastgames::SurfacePtr mpCamera;
    mutable std::mutex mPictureMutex;   // the composition and the chunk list
    SDL_Texture* mpFullTexture = nullptr;
    SDL_Texture* mpCopyTexture = nullptr;
    TTF_Font* mpTitleFont = nullptr;
    TTF_Font* mpInfoFont = nullptr;
    TTF_Font* mpListFont = nullptr;
    std::string mTitle, mGameLine, mMomentLine;
    std::string mDirectory;
    int mRingSize = lastgames::kDefaultRingSize;
    int mIdleLimit = 2;
    int mIdleCount = 4;
    bool mForce = false;
    bool mKiosk = false;
    uint64_t mRoundId = lastgames::kNoRound;
    int mRoundPictures = 0;
    int64_t mBaseIn = 0;
    int64_t mBaseOut = 0;
    lastgames::TextChunks mChunks;
    // What each save task of its kind saves, oldest first (under mPictureMutex).
    struct Composed {
        lastgames::SurfacePtr picture;
        lastgames::TextChunks chunks;
        uint64_t gameId = lastgames::kNoRound;
        int pictureCount = 0;
        uint64_t order = 0;   // when it was composed, in the order of compositions
    };
    std::deque<Composed> mComposedFinals, mComposedOthers;
    uint64_t mCompositions = 0;
    int mDeferredSaves = 0;   // how often the waiting picture of bets closing was put off
    int mFlagChecks = 0;
    int mPrintCounter = 0;
    bool mLoaded = false;

    std::atomic<int> mPendingFinals{0};
    mutable std::mutex mWritersMutex;
    std::vector<std::thread> mWriters;
    std::string mLastSavedPath;
    std::deque<std::string> mPostedPaths;   // the texts "OnScreenshotGame" carried, kept for receivers
};
