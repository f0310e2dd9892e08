#pragma once
// The KORVA layout's player screen (also TOLVANE's): despite its name it covers the whole 1920 x
// 1080 screen. The board panel with the board module "BoardGraphics1" sits in the lower part; the
// panel places around and over it the top bar (language, mute, help, last game, info, lock, cash
// out, credit visibility), the denomination and limits buttons, the wheel video with the mini track
// and mini table lights, the last win number, the jackpot frames with their pots and lucky number,
// the credit, bet and win meters, the six chips, the preset, neighbour, track and lateral buttons,
// the number history, the status line and win marquee, the statistics window, the presets pop-up,
// the message box and the lock overlay; in kiosk mode the ticket button and the kiosk ticket panel.
//
// Split by concern: construction (TBottomPanelKORVA.cpp), the button handler
// (TBottomPanelKORVAButtons.cpp), the round events (TBottomPanelKORVAEvents.cpp), the per-frame
// logic and the captions (TBottomPanelKORVAFrame.cpp); the pure rules in KorvaCaptions.h and
// KorvaFrameRules.h.
//
// A panel whose construction stopped early (no parent, the board module refused) keeps its later
// members null; every operation tests them.
//
// Threads: built on the draw thread. The base's round handlers (queue 1), drawLogic and SetCaptions
// run on the draw thread; the view-switch and back-to-start slots, the constructor's own handlers
// and the timed tasks on the main thread (queue 0); both take turns on the GUI lock.
#include "gui/comp/ISkinSource.h"
#include "screen/panel/TBottomPanel.h"

#include <SDL_ttf.h>
#include <guichan/image.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MasterLinkClient;
class TBoardPanel;
class TGameSA;
class TJackpotClient;
class TRNGManager;
class TKioskTicketsPanel;
class TPayoutPanel;
class TPresetsPanelKORVA;
class TRNGMenuPanel;
class TStyleCyphers2;
class TStyleGlyphLabel;
class TStyleImageList;
class TStyleLights2;
class TStyleNumberBar2;
class TStyleOdoValueLabel;
class TStyleRadioButton;
class TStyleScrollingComponent;
class TStyleSprite;
class TStyleTimeBar;
class TVideoPanel;
class TVirtualCreditSelect;
namespace gcn {
class Image;
class SDLTrueTypeFont;
class TImage;
} // namespace gcn
namespace wsfwk_sdl2 {
class TAppModule;
class TTimedTaskHandler;
} // namespace wsfwk_sdl2

class TBottomPanelKORVA : public TBottomPanel {
public:
    static constexpr int kFonts = 19;

    TBottomPanelKORVA(gcn::Container* parent, int x, int y, int width, int height);
    ~TBottomPanelKORVA() override;

    // ---- buttons (TBottomPanelKORVAButtons.cpp) ------------------------------------------------------
    void action(const gcn::ActionEvent& event) override;

    // ---- round events (TBottomPanelKORVAEvents.cpp) ---------------------------------------------------
    bool IsAfterGameDone() override { return !mJackpotShowRunning; }
    void OnBetsOpen() override;
    void OnBetsClosed() override;
    void OnWinNumber(const std::string& name, void* value) override;
    void OnWinsCalculated(const std::string& name, void* value) override;
    void OnClientLock() override;
    void OnClientUnlock() override;
    void OnMessage(const std::string& name, void* value) override;
    void OnTableTrackToggle(const std::string& name, void* value) override;
    void OnTableTrackFinish(const std::string& name, void* value) override;
    void OnBetsGivenBack() override;
    void OnScreenSaverShow() override;
    void OnBetsStakeChange(const std::string& name, void* value) override;
    void OnShowBegin() override {}
    gcn::Widget* GetPresetsPanel() override;
    void SetChipButtonValues(const int64_t values[kChips]) override;
    // The status line is hidden while a status box of the system GUI covers the board.
    void SetStateLineShown(bool shown) override;
    std::vector<gcn::Widget*> GetTouchTakingPanels() override;

    // The panel's own slots, in this order.
    virtual void OnHideLastWinNumberInfo();
    virtual void ShowInsertCredit();
    virtual void BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    virtual void OnCreditPollOff();
    virtual void OnCreditPollOn();
    // "AfterGameStartPressed": the start is sent, the button goes (not in kiosk mode).
    void OnAfterGameStartPressed();
    // The pending win-statistics hide ran (or the frame logic cut it short): the marquee fades out.
    void OnHideWinStats();

    // ---- per frame and captions (TBottomPanelKORVAFrame.cpp) ------------------------------------------
    void drawLogic(gcn::Graphics* graphics) override;
    // The frame logic without a graphics object (tests, the benchmark).
    void RunFrameLogic() { drawLogic(nullptr); }
    void SetCaptions() override;

    // ---- what the tests and the screenshot module read -------------------------------------------------
    // The buttons and radio buttons in the order they were made; by id (the nth of that id).
    std::vector<gcn::Widget*> AllControls() const;
    static std::string OwnId(gcn::Widget* widget);
    gcn::Widget* FindWidget(const std::string& id, int nth = 0) const;
    TStyleButton2* FindButton(const std::string& id, int nth = 0) const;
    // The chip button at index 0 (the eraser) to 5.
    TStyleRadioButton* GetChipButton(int index) const { return mpChips[static_cast<size_t>(index)]; }
    TStyleRadioButton* FindRadio(const std::string& id) const;
    TVirtualCreditSelect* GetCreditSelect() const { return mpCreditSelect.get(); }
    TPayoutPanel* GetPayout() const { return mpPayout.get(); }
    TPresetsPanelKORVA* GetPresets() const { return mpPresets.get(); }
    TKioskTicketsPanel* GetKioskPanel() const { return mpKioskPanel.get(); }
    TVideoPanel* GetWheelVideo() const { return mpWheelVideo.get(); }
    TVideoPanel* GetJackpotFilm() const { return mpJackpotFilm.get(); }
    TRNGMenuPanel* GetWheelChoice() const { return mpWheelChoice.get(); }
    TBoardPanel* GetBoardPanel() const { return mpBoard.get(); }
    // The board module the panel made (the application's once listed).
    wsfwk_sdl2::TAppModule* GetBoardModule() const { return mpBoardModule; }
    TStyleLights2* GetMiniTrack() const { return mpMiniTrack.get(); }
    TStyleLights2* GetMiniTable() const { return mpMiniTable.get(); }
    TStyleImageList* GetLastWinPicture() const { return mpLastWinPicture.get(); }
    TStyleImageList* GetLuckyPicture() const { return mpLuckyPicture.get(); }
    TStyleImageList* GetLogo() const { return mpLogo.get(); }
    TStyleCyphers2* GetGoldPot() const { return mpGoldPot; }
    TStyleCyphers2* GetSilverPot() const { return mpSilverPot; }
    TStyleScrollingComponent* GetMarquee() const { return mpMarquee; }
    TStyleOdoValueLabel* GetCreditMeter() const { return mpCreditOdo.get(); }
    TStyleOdoValueLabel* GetBetMeter() const { return mpBetOdo.get(); }
    TStyleOdoValueLabel* GetWinMeter() const { return mpWinOdo.get(); }
    TStyleLabel* GetStatusLabel() const { return mpStatusLabel; }
    TStyleLabel* GetWinCaption() const { return mpWinCaption; }
    TStyleLabel* GetCreditCaption() const { return mpCreditCaption; }
    TStyleLabel* GetLastWinLabel() const { return mpLastWinLabel; }
    TStyleLabel* GetGameLabel() const { return mpGameLabel; }
    TStyleLabel* GetPlayerLabel() const { return mpPlayerLabel; }
    TStyleLabel* GetJackpotMinBetLabel() const { return mpJackpotMinBet; }
    TStyleLabel* GetTicketMinPriceLabel() const { return mpTicketMinPrice; }
    TStyleTimeBar* GetTimeBar() const { return mpTimeBarOwned.get(); }
    // The time bar's pictures: the filled look (hover skin) or the empty one (normal skin).
    gcn::Image* GetTimeBarLook(bool filled) const { return filled ? mpTimeBarFilled.get() : mpTimeBarEmpty.get(); }
    TStyleNumberBar2* GetHistoryBar() const { return mpHistoryBar.get(); }
    gcn::SDLTrueTypeFont* GetFont(int number) const;
    int64_t GetSelectWhilePlaying() const { return mSelectWhilePlaying; }
    int GetPayoutMode() const { return mPayoutMode; }
    int GetJackpotLevels() const { return mJackpotLevels; }
    int GetLateralMaxWidth() const { return mLateralMaxWidth; }
    int GetAnnouncedLevel() const { return mAnnouncedLevel; }
    // What the pot display of the level (0 gold, 1 silver) shows, unscaled: the jackpot client's pot
    // as the money of its whole credits, in cents, times the pot fraction.
    int64_t PotTarget(int level) const;
    int64_t GetLastBetCredit() const { return mLastBetCredit; }
    int64_t GetLastWonCredit() const { return mLastWonCredit; }
    uint32_t GetBetsOpenStamp() const { return mBetsOpenStamp; }
    bool HasGlow() const { return mHasGlow; }
    wsfwk_sdl2::TTimedTaskHandler* GetPendingWinStatsHide() const { return mpHideWinStatsTask; }
    const std::string& GetScratchCaption() const { return mScratch; }
    // The process-wide current bottom panel (the operator menu compares the focus with it).
    static TBottomPanelKORVA* Current();

protected:
    // Button presses after the gate and the eraser step, by id (TBottomPanelKORVAButtons.cpp).
    void Dispatch(const gcn::ActionEvent& event);
    void EraserPressed();
    void CreditDisplayPressed(const gcn::ActionEvent& event);
    void WinStatsPressed();
    // A synthetic press of the id through the panel's own handler.
    void Press(const std::string& id, gcn::Widget* source);
    void JumpMeters(uint32_t ms, bool withWin);
    void ChipPicked(int index);

    // ---- construction steps (TBottomPanelKORVA.cpp) ----------------------------------------------------
    void MakeFonts();
    bool MakeBoard(int x, int y);
    void MakeTopButtons();
    void MakeBoardButtons();
    void MakeWheelButtons();
    void MakeBetModeButtons();
    void MakeLights();
    void MakeVideo(int width, int height);
    void MakeJackpot(int width, int height);
    void MakeChips();
    void MakeMeters();
    void MakeKiosk(gcn::Container* parent, int width, int height);
    void MakeLabels(gcn::Container* parent);
    TStyleCyphers2* MakePot(bool gold, int x, int y);
    void MakeWinNumberPictures(TStyleImageList* list, const std::string& type);
    // A cached picture held by the panel until it goes (the widgets take references of their own);
    // null when it does not load.
    gcn::TImage* Picture(const std::string& name, int blendCode = 1);
    // The history bar's pictures: full for numbers the station played, empty for the others (also
    // the pressed look), the newest number large.
    void SetHistoryPictures(TStyleNumberBar2& bar);
    // A new picture (the caller's) of that rectangle of the board view's skin in that look.
    static gcn::Image* CutSkin(ISkinSource::Look look, const SDL_Rect& area, int blendCode);
    // A button made by the factories of the panel, moved onto the board panel.
    template <typename W>
    W* OntoBoard(W* widget);

    // ---- round helpers (TBottomPanelKORVAEvents.cpp) -----------------------------------------------------
    void WriteDenominationButtons();
    void BuildMarquee();
    void AddOnceTask(void (TBottomPanelKORVA::*method)(), uint32_t ms, const char* label);
    std::string MoneyOf(int64_t virtualCredits) const;

    // ---- per frame (TBottomPanelKORVAFrame.cpp) ------------------------------------------------------------
    void FrameStatus(int16_t phase);
    void FrameWinStats(int16_t phase);
    void FrameMeters();
    void FrameTicketButton();
    void FrameLastWin();
    void FrameButtons();
    void FrameJackpot(int16_t phase);
    void FramePotDisplays();
    void FrameAnnouncement(bool luckyWindow);
    static void SetTextIfChanged(TStyleLabel* label, const std::string& text);
    static void SetCaptionIfChanged(TStyleButton2* button, const std::string& line1, const std::string& line2);
    static void SetActiveIfChanged(TStyleButton2* button, bool active);
    static void SetVisibleIfChanged(gcn::Widget* widget, bool visible);

    static TBottomPanelKORVA* sCurrent;
    static TRNGManager* Wheels();
    static MasterLinkClient* CurrentLink();
    static TJackpotClient* Jackpot();
    static TGameSA* Automaton();

    // ---- members -------------------------------------------------------------------------------------------
    std::string mScratch;
    std::vector<gcn::Image*> mHeldImages;
    std::array<std::unique_ptr<gcn::SDLTrueTypeFont>, kFonts + 1> mFonts;   // index 1 .. 19
    TTF_Font* mpStatusFont = nullptr;
    int64_t mSelectWhilePlaying = 0;
    int mPayoutMode = 0;
    int64_t mLockDisabled = 0;
    int64_t mStartDisabled = 0;
    bool mShowGameId = true;
    int mLateralMaxWidth = 4;
    int64_t mKioskMinPrice = 1;
    int mJackpotLevels = 0;
    bool mHasGlow = false;
    uint32_t mBetsOpenStamp = 0;
    int64_t mLastWonCredit = 0;
    int64_t mLastBetCredit = 0;
    int mAnnouncedLevel = -1;
    wsfwk_sdl2::TTimedTaskHandler* mpHideWinStatsTask = nullptr;   // the task manager's
    bool mStateLineShown = true;
    std::string mLoggedStatus;
    int64_t mLoggedCredit = -1;
    int64_t mLoggedBet = -1;
    // The pot displays' affixes and scale were last written for this mode.
    bool mPotsInCredits = false;
    bool mPotModeKnown = false;
    bool mLoggedBadFraction = false;

    std::unique_ptr<TVirtualCreditSelect> mpCreditSelect;
    std::unique_ptr<TPayoutPanel> mpPayout;
    wsfwk_sdl2::TAppModule* mpBoardModule = nullptr;
    std::unique_ptr<TBoardPanel> mpBoard;
    // The time bar's two looks, cut from the board view's skins (empty: normal, filled: hover).
    std::unique_ptr<gcn::Image> mpTimeBarEmpty;
    std::unique_ptr<gcn::Image> mpTimeBarFilled;
    std::unique_ptr<TStyleTimeBar> mpTimeBarOwned;
    std::unique_ptr<TStyleLights2> mpMiniTrack;
    std::unique_ptr<TStyleLights2> mpMiniTable;
    std::unique_ptr<TVideoPanel> mpWheelVideo;
    std::unique_ptr<TStyleImageList> mpLastWinPicture;
    std::unique_ptr<TRNGMenuPanel> mpWheelChoice;
    std::unique_ptr<TStyleImageList> mpLuckyPicture;
    std::unique_ptr<TStyleImageList> mpLogo;
    std::unique_ptr<TVideoPanel> mpJackpotFilm;
    std::unique_ptr<TStatisticsFrame> mpStatistics;
    std::unique_ptr<TPresetsPanelKORVA> mpPresets;
    std::unique_ptr<TKioskTicketsPanel> mpKioskPanel;
    std::unique_ptr<TMessageBox> mpMessageBoxOwned;
    std::unique_ptr<TStyleContainer> mpLockOverlayOwned;
    std::unique_ptr<TPanelBase> mpMeterPanel;
    std::unique_ptr<TStyleOdoValueLabel> mpCreditOdo;
    std::unique_ptr<TStyleOdoValueLabel> mpBetOdo;
    std::unique_ptr<TStyleOdoValueLabel> mpWinOdo;
    std::unique_ptr<TStyleNumberBar2> mpHistoryBar;
    // Components that need the GUI renderer (null without one): owned here, drawn in the tree.
    std::vector<std::unique_ptr<gcn::Widget>> mOwned;
    TStyleCyphers2* mpGoldPot = nullptr;
    TStyleCyphers2* mpSilverPot = nullptr;
    TStyleSprite* mpGoldSprite = nullptr;
    TStyleSprite* mpSilverSprite = nullptr;
    TStyleGlyphLabel* mpGoldTitle = nullptr;
    TStyleGlyphLabel* mpSilverTitle = nullptr;
    TStyleScrollingComponent* mpMarquee = nullptr;

    // Widgets of the factories (owned by the panel base) or labels (owned by their container).
    TStyleButton2* mpLangButton = nullptr;
    TStyleButton2* mpStatisticsButton = nullptr;
    TStyleButton2* mpLockButton = nullptr;
    TStyleButton2* mpPayButton = nullptr;
    TStyleButton2* mpDenomiButton = nullptr;
    TStyleButton2* mpLimitsButton = nullptr;
    TStyleButton2* mpStart = nullptr;
    TStyleButton2* mpCreditsVisibility = nullptr;
    TStyleButton2* mpRepeatButton = nullptr;
    TStyleButton2* mpUndoButton = nullptr;
    TStyleButton2* mpNeighbButton = nullptr;
    TStyleButton2* mpTrackLayoutButton = nullptr;   // to the racetrack
    TStyleButton2* mpTableViewButton = nullptr;     // back to the table
    std::array<TStyleButton2*, 4> mpLateral{};      // red left, black left, red right, black right
    std::vector<TStyleButton2*> mPresetButtons;     // the table's presets of the wheel variant
    std::vector<TStyleButton2*> mTrackAreas;        // the racetrack's hit areas
    TStyleButton2* mpPresetsButton = nullptr;
    TStyleRadioButton* mpBetMode = nullptr;
    std::array<TStyleRadioButton*, 4> mpWideBets{};
    TStyleButton2* mpSetRNG = nullptr;
    TStyleButton2* mpGoldFrame = nullptr;
    TStyleButton2* mpSilverFrame = nullptr;
    TStyleButton2* mpLuckyFrame = nullptr;
    TStyleButton2* mpGoldSelector = nullptr;
    TStyleButton2* mpSilverSelector = nullptr;
    TStyleButton2* mpJackpotHistoryButton = nullptr;
    TStyleLabel* mpJackpotMinBet = nullptr;
    TStyleLabel* mpJackpotWinText = nullptr;
    TStyleLabel* mpJackpotInitText = nullptr;
    std::array<TStyleRadioButton*, kChips> mpChips{};
    TStyleLabel* mpStatusLabel = nullptr;
    TStyleButton2* mpWinStatsButton = nullptr;
    TStyleLabel* mpCreditCaption = nullptr;
    TStyleLabel* mpBetCaption = nullptr;
    TStyleLabel* mpWinCaption = nullptr;
    TStyleLabel* mpLastWinLabel = nullptr;
    TStyleButton2* mpTicketButton = nullptr;
    TStyleLabel* mpTicketMinPrice = nullptr;
    TStyleButton2* mpKioskOverlay = nullptr;
    TStyleButton2* mpChipsTransparent = nullptr;
    TStyleButton2* mpPossibleWins = nullptr;
    TStyleLabel* mpNoMasterLabel = nullptr;
    TStyleLabel* mpPlayerLabel = nullptr;
    TStyleLabel* mpGameLabel = nullptr;
    TStyleLabel* mpDisclaimer = nullptr;
    std::array<TStyleLabel*, 3> mpDeviceLabels{};
};
