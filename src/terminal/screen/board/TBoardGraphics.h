#pragma once
// The GUI module that owns everything drawn on the betting area: the board view (the grid of
// numbers and outside bets) and the racetrack view (the numbers in wheel order), each with its
// table of board buttons, its grid of hot spots (each carrying the chip of its bet cell) and its
// chip set with the chip layers; the chip cursor, the eraser cursor, the win display and the
// cross-fade between the views.
//
// Abstract: each player-screen layout derives one class that sets the board geometry and builds
// the four tables; the layout's bottom panel registers it as "BoardGraphics1". The game client
// and the play board reach it through the game core's board interface (IBoardGraphics).
//
// Threads: Load, Unload, the queue-1 handlers, the five tasks and every paint run on the draw
// thread; HitTest and GetHotSpot are asked on the main loop while it handles a touch, and
// RefreshChipValues runs on the main thread (it writes only the chip values). The main loop and
// the draw thread never run at the same time, so the module has no lock of its own.
#include "game/client/IBoardGraphics.h"
#include "gui/TAppGuiModule.h"
#include "screen/board/TBoardChipSet.h"
#include "screen/board/THotSpot.h"

#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;
class IBoardClient;
class TBoardButton;
class TCurrentChipSprite;
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TBoardGraphics : public wsfwk_sdl2::TAppGuiModule, public IBoardGraphics {
public:
    static constexpr int kButtons = 60;
    static constexpr int kColumns = 26;
    static constexpr int kRows = 11;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int kFadeStep = 20;
    static constexpr uint32_t kFadePeriodMs = 30;
    static constexpr int kTransparentAlpha = 90;
    // CopyToBoard's alpha for a picture copied with the alpha it has.
    static constexpr int kKeepAlpha = -1;
    // Button indexes, the same in both views.
    enum Button : int {
        BTN_DOUBLE_ZERO = 37,
        BTN_DOZEN_1 = 38,
        BTN_DOZEN_2 = 39,
        BTN_DOZEN_3 = 40,
        BTN_COLUMN_3 = 41,   // numbers divisible by 3
        BTN_COLUMN_2 = 42,   // remainder 2
        BTN_COLUMN_1 = 43,   // remainder 1
        BTN_LOW = 44,
        BTN_EVEN = 45,
        BTN_BLACK = 46,
        BTN_RED = 47,
        BTN_ODD = 48,
        BTN_HIGH = 49,
    };

    TBoardGraphics();
    ~TBoardGraphics() override;

    // 0, or -1 when "Bets1", "GameClient1" or the system GUI is missing (nothing changed then).
    int32_t Load(void* startData) override;
    int32_t Unload() override;

    // ---- the layout's tables ------------------------------------------------------------------
    virtual void CreateBoardButtons() = 0;
    virtual void CreateBoardHotSpots() = 0;
    virtual void CreateTrackButtons() = 0;
    virtual void CreateTrackHotSpots() = 0;

    // ---- loading ------------------------------------------------------------------------------
    // 0, or -1 when the TrueType library cannot start.
    int LoadChipImages();
    // Frames of w x h from "CurrentChips.png", or (with a path) the atlas animation at the path.
    void LoadCursorChipImage(int32_t w, int32_t h, const std::string& spritePath);
    void LoadEraseCursorImage(int32_t w, int32_t h);

    // ---- views and round ----------------------------------------------------------------------
    // v: 0 follow the bets, 1 racetrack, 3 the other view, any other value the board.
    void ToggleTrackMode(int32_t value);
    void FadePlayboardVisibility();
    void OnBetsOpen();
    void OnBetsClosed();
    bool IsTrackMode() const override { return mTrackMode; }
    BoardRect GetBoardArea() const override { return {mBoardRect.x, mBoardRect.y, mBoardRect.w, mBoardRect.h}; }
    int32_t GetCursorCellX() const override;
    int32_t GetCursorCellY() const override;
    bool IsWinAnimationRunning() const { return mWinAnimationStart != 0; }
    bool AreWinsShown() const { return mWinsShown; }
    int GetViewFade() const { return mViewFade; }

    // ---- touch and cursors --------------------------------------------------------------------
    // The hot spot under the screen point in the active view, or null.
    THotSpot* HitTest(int32_t x, int32_t y) override;
    // The active view's spot of cell (x 0..25, y 0..8), or null.
    THotSpot* GetHotSpot(int32_t x, int32_t y) override;
    void MoveCursorToCell(int32_t x, int32_t y) override;
    void MoveEraseCursor(int32_t x, int32_t y) override;
    bool IsEraseMode() const { return mEraseMode; }
    // A flag of 0 also hides the eraser cursor.
    void SetEraseMode(int32_t flag) override;

    // ---- chips, buttons and win display -------------------------------------------------------
    void SetChipValue(int32_t x, int32_t y, int64_t credits) override;
    void ClearChip(int32_t x, int32_t y) override;
    void ClearAllChips() override;
    void RefreshChipLabels(bool moneyDisplay);
    void RefreshChipValues();
    void OnChipsRefreshRequest() { RefreshChipLabels(mCurrencyDisplay); }
    void ShowChipWinValue(int32_t x, int32_t y, int64_t credits);
    void ShowChipStakeValue(int32_t x, int32_t y, int64_t credits);
    void SetChipsTransparent(uint32_t ms) override;
    void setChipsOpaque() override;
    void ToggleChipsTransparent(int32_t ms);
    void ResetButtonStates();
    void ClearButtonHighlights() override;
    void SetButtonState(int32_t n, int32_t request) override;
    void ShowWins(int32_t number);
    // Each chip of either view learns whether it stands on winning number n's own cell.
    void MarkChipsOverWinningNumber(int32_t n);
    void AnimateWinChips();
    void ShowPossibleWinsOnButtons(uint32_t ms);
    void hidePossibleWinsOnButtons();
    void TogglePossibleWinsOnNumbers(int32_t ms);
    void ShowIncompatibleBetsAsWinsOnNumbers();
    void OnKioskTicketClearAll();
    void OnKioskTicketClearChips();
    void FadeOutAllChips();
    // The text on a chip and on a number button for an amount in credits.
    std::string ChipText(int64_t credits);
    std::string NumberText(int64_t credits);

    // ---- drawing (draw thread) ----------------------------------------------------------------
    int DrawBackground();
    void DrawWinAnimations();
    int DrawChipLayers();
    // DrawBackground then DrawChipLayers, for a panel that draws nothing between them. While no
    // chip cursor is shown and no win chips move, the backgrounds and layers come from one prepared
    // picture: made from them, in their order and alphas, once they stood still for a frame, and
    // copied in one call until one of them changes (a chip, a caption, a button's state, the fade,
    // the skin). The same pixels as the two steps.
    int DrawBoard();
    // Whether DrawWinAnimations would draw anything now.
    bool HasWinAnimationToDraw() const;
    // A change of layers the prepared picture is made of (a chip placed or taken, a caption, a
    // button's state) is drawn again into it at once, only where the layers changed (as the canvas
    // knows it), and the board stays one copy; a change of what the picture is made of (another
    // skin or view, an alpha, a fade) is drawn step by step until it stands still again.
    // The prepared picture (null until made), how often it was made whole and how often patched,
    // and the area of the last patch (board coordinates).
    SDL_Texture* GetPreparedPicture() const { return mpPrepared; }
    uint64_t GetPreparedBuilds() const { return mPreparedBuilds; }
    uint64_t GetPreparedPatches() const { return mPreparedPatches; }
    SDL_Rect GetLastPatchArea() const { return mLastPatchArea; }

    // ---- state for the panel, the layouts and tests -------------------------------------------
    TBoardButton* GetBoardButton(int n) const { return n >= 0 && n < kButtons ? mBoardButtons[n] : nullptr; }
    TBoardButton* GetTrackButton(int n) const { return n >= 0 && n < kButtons ? mTrackButtons[n] : nullptr; }
    THotSpot* GetBoardSpot(int x, int y) const;
    THotSpot* GetTrackSpot(int x, int y) const;
    TBoardChipSet* GetBoardChipSet() const { return mpBoardChips.get(); }
    TBoardChipSet* GetTrackChipSet() const { return mpTrackChips.get(); }
    TCurrentChipSprite* GetChipCursor() const { return mpChipCursor.get(); }
    TCurrentChipSprite* GetEraseCursor() const { return mpEraseCursor.get(); }
    SDL_Texture* GetBoardBackground() const { return mpBoardBackground; }
    SDL_Texture* GetTrackBackground() const { return mpTrackBackground; }
    SDL_Texture* GetBoardButtonLayer() const { return mpBoardButtonLayer; }
    SDL_Texture* GetTrackButtonLayer() const { return mpTrackButtonLayer; }
    SDL_Texture* GetCaptionPanel(int i) const { return i == 0 || i == 1 ? mCaptionPanel[i] : nullptr; }
    SDL_Surface* GetSkinCrop(int i) const { return i >= 0 && i < 8 ? mSkinCrops[i] : nullptr; }
    SDL_Rect GetBoardRect() const { return mBoardRect; }
    // Where the eraser sprite follows the finger (screen pixels, bounds included): the board
    // rectangle unless the layout narrows it after the load.
    SDL_Rect GetEraseRect() const { return mEraseRect; }
    int GetChipsAlpha() const { return mChipsAlpha; }
    bool IsCurrencyDisplay() const { return mCurrencyDisplay; }
    bool IsDoubleZero() const { return mDoubleZero; }
    int64_t GetShowWinValuesMode() const { return mShowWinValues; }
    int32_t GetWinChipAnimationMode() const { return mWinChipAnimation; }
    int32_t GetWinAnimationStart() const { return mWinAnimationStart; }
    SDL_Point GetBoardWinCentre() const { return mBoardWinCentre; }
    SDL_Point GetTrackWinCentre() const { return mTrackWinCentre; }
    IBoardClient* GetClient() const { return mpClient; }
    wsfwk_sdl2::TTimedTaskHandler* GetFadeTask() const { return mpFadeTask; }
    wsfwk_sdl2::TTimedTaskHandler* GetOpaqueTask() const { return mpOpaqueTask; }
    wsfwk_sdl2::TTimedTaskHandler* GetHidePossibleWinsTask() const { return mpHidePossibleWinsTask; }
    wsfwk_sdl2::TTimedTaskHandler* GetIncompatibleTask() const { return mpIncompatibleTask; }
    wsfwk_sdl2::TTimedTaskHandler* GetKioskFadeTask() const { return mpKioskFadeTask; }
    // A client to use instead of the one built over "GameClient1" and "Bets1" (not owned); set
    // before Load.
    void SetClient(IBoardClient* client) { mpInjectedClient = client; }

protected:
    // The layout's table builders store their objects here (the module owns them).
    void SetBoardButton(int n, TBoardButton* button);
    void SetTrackButton(int n, TBoardButton* button);
    void SetBoardSpot(THotSpot* spot);
    void SetTrackSpot(THotSpot* spot);
    void SetEraseRect(const SDL_Rect& area) { mEraseRect = area; }

    // Copies a board-sized picture (background or layer) over the board rectangle, with alpha set
    // on the texture first; kKeepAlpha copies it as it is. Every copy of the betting area's three
    // draw steps goes through here (draw thread).
    virtual void CopyToBoard(SDL_Texture* texture, int alpha);

    bool mDoubleZero = false;

private:
    void RegisterHandlers();
    void RemoveTasks();
    wsfwk_sdl2::TTimedTaskHandler* AddPausedTask(void (TBoardGraphics::*method)(), uint32_t period, const char* label,
                                                 bool fixedRate);
    // An action whose value is an integer; user is the function that takes it.
    void OnValuedAction(const std::string& name, void* data, void* user);
    void LightWinButtons(int number);
    void SetLayerAlphas(bool chipLayers, bool stakeLayers);
    // captions: whether the view's caption layer may hold pixels.
    // One copy of the betting area's draw steps: a board-sized picture and the alpha it is copied with.
    struct BoardCopy {
        SDL_Texture* texture;
        int alpha;
    };
    // The copies of DrawBackground, and of the three layers and the captions of a view, in drawing order.
    void PlanBackground(std::vector<BoardCopy>& plan) const;
    // everyLayer: the layers known to be empty too (what the prepared picture is made of).
    void PlanViewLayers(std::vector<BoardCopy>& plan, TBoardChipSet* set, SDL_Texture* buttonLayer, bool captions,
                        int alpha, bool everyLayer) const;
    void PlanChipLayers(std::vector<BoardCopy>& plan, bool everyLayer) const;
    // Cuts the pictures of a view's buttons out of its four state crops (normal, hover, win,
    // disable; a missing one is left out) into one picture per state, side by side, and hands each
    // button its place in them; left to the buttons' own cuts when they do not fit a texture.
    void MakeButtonAtlas(TBoardButton* const* buttons, SDL_Surface* const* crops, SDL_Texture** atlas);
    // Draws the plan into the prepared picture (made when missing), within area only when given;
    // false when it cannot be.
    bool Prepare(const std::vector<BoardCopy>& plan, const SDL_Rect* area);
    // Brings the fresh prepared picture up to key (made of the same copies, only some of them
    // changed) by drawing the plan again where they changed; false when that cannot be done.
    bool PatchPrepared(const std::vector<uint64_t>& key, const std::vector<BoardCopy>& plan);
    static bool CaptionLayerMayHoldPixels(TBoardButton* const* buttons);
    // Clears the painted ones of the set's three layers to transparent.
    static void ClearPaintedLayers(TBoardChipSet* set);
    bool IsTaskRunning(wsfwk_sdl2::TTimedTaskHandler* task) const;
    void RestartIncompatibleTask();
    void FreeChipSets();

    // Board geometry copy and parameters.
    SDL_Rect mBoardRect{0, 0, 0, 0};
    SDL_Rect mEraseRect{0, 0, 0, 0};
    bool mTrackMode = false;
    int64_t mShowWinValues = 2;
    int32_t mWinChipAnimation = 1;
    float mScreenDpi = 0.0f;
    std::string mCurrency;
    bool mCurrencyDisplay = false;
    bool mEraseMode = false;
    bool mKiosk = false;
    bool mLoaded = false;

    IBoardClient* mpInjectedClient = nullptr;
    std::unique_ptr<IBoardClient> mpOwnClient;
    IBoardClient* mpClient = nullptr;

    std::unique_ptr<TBoardChipSet> mpBoardChips;
    std::unique_ptr<TBoardChipSet> mpTrackChips;
    std::unique_ptr<TCurrentChipSprite> mpChipCursor;
    std::unique_ptr<TCurrentChipSprite> mpEraseCursor;
    SDL_Surface* mSkinCrops[8] = {};   // board normal, hover, win, disable; track the same
    SDL_Texture* mpBoardBackground = nullptr;
    SDL_Texture* mpTrackBackground = nullptr;
    int mChipsAlpha = 255;
    SDL_Texture* mCaptionPanel[2] = {};
    SDL_Texture* mButtonAtlas[2][4] = {};   // board, track: normal, lit, win, special
    SDL_Texture* mpBoardButtonLayer = nullptr;
    SDL_Texture* mpTrackButtonLayer = nullptr;
    bool mWinsShown = true;
    bool mWinAnimationRunning = false;
    int32_t mWinAnimationStart = 0;
    SDL_Point mBoardWinCentre{0, 0};
    SDL_Point mTrackWinCentre{0, 0};
    int mViewFade = 0;
    // The prepared picture of the board: what it was made from (texture, content version and
    // alpha of each copy), whether it still shows that, and where CopyToBoard copies to while it is
    // made (draw thread).
    SDL_Texture* mpPrepared = nullptr;
    std::vector<uint64_t> mPreparedFor;
    bool mPreparedFresh = false;
    bool mPreparing = false;
    uint64_t mPreparedBuilds = 0;
    uint64_t mPreparedPatches = 0;
    SDL_Rect mLastPatchArea{0, 0, 0, 0};
    TBoardButton* mBoardButtons[kButtons] = {};
    TBoardButton* mTrackButtons[kButtons] = {};
    // Takes the spot into its cell of spots, freeing the one it replaces; a spot outside the grid is freed.
    static void PlaceSpot(THotSpot* (&spots)[kCells], THotSpot* spot);
    THotSpot* mBoardSpots[kCells] = {};
    THotSpot* mTrackSpots[kCells] = {};

    wsfwk_sdl2::TTimedTaskHandler* mpHidePossibleWinsTask = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpOpaqueTask = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpKioskFadeTask = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpFadeTask = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpIncompatibleTask = nullptr;
};
