#pragma once
// The PALVIN2 layout's player screen: despite its name it covers the whole 1280 x 1024 screen. The
// board panel with the board module "BoardGraphics1" fills the lower part (0, 348, 1280 x 676);
// around and over it the panel places the top row (help, start, language, lock, info, cash out,
// mute, last game, chips-transparent, possible wins), the denomination and limit buttons, the
// wheel's live video or the promo, the mini racetrack and mini table lights (double zero), the
// last win picture, the jackpot area with its pots, markers and lucky number (when the jackpot
// offers levels), the credit, bet and win meters, the six chips, the series, crown, memory,
// presets and bet-mode buttons, the racetrack's wide-bet and lateral buttons, the number history,
// the statistics window, the presets pop-up, the message box and the lock overlay; in kiosk mode
// the ticket button and the kiosk ticket panel.
//
// Split by concern: construction (TBottomPanelPALVIN2.cpp), its widget groups
// (TBottomPanelPALVIN2Parts.cpp), the button handler and round events
// (TBottomPanelPALVIN2Actions.cpp); the pure rules in Palvin2Rules.h.
//
// A panel whose construction stopped early (no parent, the board module refused) keeps its later
// members null; every operation tests them. A font that cannot be opened throws out of the
// constructor; what was made by then is released with the members that own it.
//
// Threads: built on the draw thread. The base's round handlers (queue 1) run on the draw thread;
// the constructor's own handlers and the start blink on the main thread (queue 0); both take turns
// on the GUI lock.
#include "gui/comp/ISkinSource.h"
#include "screen/panel/TBottomPanel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBoardPanel;
class TJackpotClient;
class TKioskTicketsPanel;
class TPayoutPanel;
class TPresetsPanelPALVIN2;
class TRNGManager;
class TRNGMenuPanel;
class TStyleCyphers2;
class TStyleImageList;
class TStyleLights2;
class TStyleNumberBar2;
class TStyleOdoValueLabel;
class TStyleRadioButton;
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

class TBottomPanelPALVIN2 : public TBottomPanel {
public:
    // The 22 fonts, in the order they are made.
    enum FontId {
        AppFont64, AppFont10, AppFont11, AppFont12, AppFont13, AppFont14, FontMessageBox, FontGameMessage,
        NumbersHistory26, AppFont16, AppFont18, AppFont22, AppFont26, AppFont42, FontBalance, NumbersHistory32,
        Bold14, Bold15, Bold18, Bold22, Bold25, AppFont110, kFontCount
    };
    // Where the jackpot area lies.
    static constexpr int kJackpotX = 848;
    static constexpr int kJackpotY = 211;
    static constexpr int kJackpotW = 414;
    static constexpr int kJackpotH = 97;
    // The language button's text caption moved right of its middle: centred on the gap between
    // the game number (to x 1045) and the player (from x 1105).
    static constexpr int kLanguageTextOffsetX = 41;

    TBottomPanelPALVIN2(gcn::Container* parent, int x, int y, int width, int height);
    ~TBottomPanelPALVIN2() override;

    // ---- buttons and round events (TBottomPanelPALVIN2Actions.cpp) ------------------------------------
    void action(const gcn::ActionEvent& event) override;
    bool IsAfterGameDone() override { return !mJackpotShowRunning; }
    void OnShowBegin() override {}
    gcn::Widget* GetPresetsPanel() override;
    void SetChipButtonValues(const int64_t values[kChips]) override;
    std::vector<gcn::Widget*> GetTouchTakingPanels() override;
    void SetCaptions() override;

    // ---- round display (TBottomPanelPALVIN2Round.cpp) -------------------------------------------------
    void logic() override;
    void drawLogic(gcn::Graphics* graphics) override;
    void OnBetsOpen() override;
    void OnBetsClosed() override;
    void OnWinNumber(const std::string& name, void* value) override;
    void OnWinsCalculated(const std::string& name, void* value) override;
    void OnClientLock() override;
    void OnClientUnlock() override;
    void OnMessage(const std::string& name, void* value) override;
    void OnTableTrackToggle(const std::string& name, void* value) override;
    void OnTableTrackFinish(const std::string& name, void* value) override;
    void OnScreenSaverShow() override;
    void OnBetsStakeChange(const std::string& name, void* value) override;

    // The panel's own slots, in this order.
    virtual void OnHideLastWinNumberInfo();
    virtual void ShowInsertCredit();
    virtual void BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    virtual void OnCreditPollOff();
    virtual void OnCreditPollOn();

    // ---- what the tests, the screenshot harness and the benchmark read ------------------------------
    // The buttons and radio buttons of the panel, the board panel and the jackpot area.
    std::vector<gcn::Widget*> AllControls() const;
    // The nth control of that id (buttons and radio buttons of the panel, the board panel and the
    // jackpot area, in the order they were made), or null.
    gcn::Widget* FindWidget(const std::string& id, int nth = 0) const;
    TStyleButton2* FindButton(const std::string& id, int nth = 0) const;
    TStyleRadioButton* FindRadio(const std::string& id) const;
    gcn::SDLTrueTypeFont* GetFont(int id) const;
    TVirtualCreditSelect* GetCreditSelect() const { return mpCreditSelect.get(); }
    TPayoutPanel* GetPayout() const { return mpPayout.get(); }
    TPresetsPanelPALVIN2* GetPresets() const { return mpPresetsPanel.get(); }
    TKioskTicketsPanel* GetKioskPanel() const { return mpKioskPanel.get(); }
    TVideoPanel* GetWheelVideo() const { return mpWheelVideo.get(); }
    TVideoPanel* GetJackpotFilm() const { return mpJackpotFilm.get(); }
    TRNGMenuPanel* GetWheelChoice() const { return mpWheelChoice.get(); }
    TBoardPanel* GetBoardPanel() const { return mpBoard.get(); }
    wsfwk_sdl2::TAppModule* GetBoardModule() const { return mpBoardModule; }
    TStyleLights2* GetMiniTrack() const { return mpMiniTrackLights.get(); }
    TStyleLights2* GetMiniTable() const { return mpMiniTableLights.get(); }
    TStyleImageList* GetLastWinPicture() const { return mpLastWinPicture.get(); }
    TStyleTimeBar* GetTimeBar() const { return mpTimeBar.get(); }
    TStyleNumberBar2* GetHistoryBar() const { return mpHistoryBar.get(); }
    TStyleSprite* GetPromo() const { return mpPromo; }
    TPanelBase* GetJackpotArea() const { return mpJackpotArea.get(); }
    TPanelBase* GetJackpotAreaDisabled() const { return mpJackpotAreaDisabled.get(); }
    TPanelBase* GetJackpotWinPanel() const { return mpJackpotWinPanel.get(); }
    TStyleLabel* GetJackpotWinText() const { return mpJackpotWinText; }
    TStyleLabel* GetJackpotValueText() const { return mpJackpotValueText; }
    TStyleLabel* GetJackpotMinBetLabel() const { return mpJackpotMinBet; }
    TStyleButton2* GetLuckyButton() const { return mpBtnLuckyNumber; }
    const std::array<TStyleCyphers2*, 3>& GetPots() const { return mpPots; }
    const std::array<TStyleButton2*, 3>& GetLevelMarkers() const { return mpLevelMarkers; }
    TStyleOdoValueLabel* GetCreditMeter() const { return mpCreditOdo.get(); }
    TStyleOdoValueLabel* GetBetMeter() const { return mpBetOdo.get(); }
    TStyleOdoValueLabel* GetWinMeter() const { return mpWinOdo.get(); }
    TStyleLabel* GetMaxWinValueLabel() const { return mpMaxWinValue; }
    // The labels by the member names of the screen's tables ("GameMessage", "CreditCaption", ...).
    TStyleLabel* GetLabel(const std::string& name) const;
    TStyleContainer* GetLockOverlay() const { return mpLockOverlayOwned.get(); }
    std::vector<gcn::Widget*> GetGlowSprites() const;
    int64_t GetSelectWhilePlaying() const { return mAllowDenominationSelectWhilePlaying; }
    int GetPayoutMode() const { return mPayoutButtonDisabled; }
    int64_t GetLockButtonDisabled() const { return mLockButtonDisabled; }
    bool GetShowGameId() const { return mShowGameId; }
    bool GetJackpotQuestionMark() const { return mJackpotQuestionMarkWhenHidden; }
    int GetLateralMaxWidth() const { return mLateralBetMaxWidth; }
    int GetChipIndex() const { return mChipIndex; }
    int GetEnabledLevels() const { return mEnabledLevels; }
    int GetAnnouncedLevel() const { return mAnnouncedLevel; }
    // The promo's frame delay in milliseconds (0 without a promo).
    double GetPromoFrameDelay() const { return mPromoFrameDelay; }
    // Where the live video was taken from ("" none, else the stream or the file's path).
    const std::string& GetVideoSource() const { return mVideoSource; }
    bool IsVideoStream() const { return mVideoIsStream; }
    // The process-wide current bottom panel (the layout's other code reads it).
    static TBottomPanelPALVIN2* Current();

protected:
    // A synthetic press of the id through the panel's own handler.
    void Press(const std::string& id, gcn::Widget* source);

    // ---- construction steps (TBottomPanelPALVIN2.cpp, TBottomPanelPALVIN2Parts.cpp) ----------------
    void MakeFonts();
    bool MakeBoard(int x, int y);
    void MakeScreenButtons();
    void MakeSeriesButtons();
    void MakeBetModeButtons();
    void MakeMiniLights();
    void MakeVideo(int width, int height);
    void MakeWheelMenu(int width, int height);
    void MakePromo();
    void MakeWinNumberPictures();
    void MakeJackpot(int width, int height);
    void MakeChips();
    void MakeMeters();
    void MakeKiosk(gcn::Container* parent, int width, int height);
    void MakeLabels(gcn::Container* parent);
    void MakeNumberBar();
    void WriteDenominationButtons();
    void AddOnceTask(void (TBottomPanelPALVIN2::*method)(), uint32_t ms, const char* label);
    void SetLateral(int width);
    // The jackpot area's step of each frame (TBottomPanelPALVIN2Round.cpp).
    void FrameJackpot();
    static void SetTextIfChanged(TStyleLabel* label, const std::string& text);
    static void SetActiveIfChanged(TStyleButton2* button, bool active);
    static void SetVisibleIfChanged(gcn::Widget* widget, bool visible);
    // A setting registered with its caption and description (mask 79 unless given).
    static int64_t Setting(const char* key, const char* def, const char* caption, const char* description,
                           int mask);
    // A cached picture held by the panel until it goes (the widgets take references of their own);
    // null when it does not load.
    gcn::TImage* Picture(const std::string& name, int blendCode = 1);
    // A new picture of that rectangle of a skin (the caller's); null without the skin or a renderer.
    static gcn::TImage* CutSkin(ISkinSource::View view, ISkinSource::Look look, int x, int y, int w, int h,
                               int blendCode);
    // The caption of a message id, upper-cased.
    std::string Up(int32_t id, const char* text) const;
    // A button of the screen's tables: its caption cut into two lines unless whole.
    TStyleButton2* ScreenButton(TPanelBase* on, bool track, const char* id, const std::string& caption, bool whole,
                                int x, int y, int w, int h, int font, uint32_t colour, int shiftY);

    static TBottomPanelPALVIN2* sCurrent;
    static TRNGManager* Wheels();
    static TJackpotClient* Jackpot();

    // ---- members ------------------------------------------------------------------------------------
    std::string mCaptionText;
    std::vector<gcn::Image*> mHeldImages;
    std::array<std::unique_ptr<gcn::SDLTrueTypeFont>, kFontCount> mFonts;
    int64_t mAllowDenominationSelectWhilePlaying = 1;
    int mPayoutButtonDisabled = 0;
    int64_t mLockButtonDisabled = 0;
    bool mShowGameId = true;
    bool mJackpotQuestionMarkWhenHidden = false;
    int mLateralBetMaxWidth = 4;
    int mChipIndex = 1;
    int mEnabledLevels = 0;
    std::array<uint32_t, 4> mPotBlinkTicks{};
    double mPromoFrameDelay = 0;
    int mAnnouncedLevel = -1;    // the jackpot level last announced (-1 none)
    bool mLoggedBadFraction = false;
    int64_t mMaxWinForBet = 0;   // the bet credit the max-win text was last read for
    bool mMaxWinKnown = false;
    int64_t mLoggedCredit = -1;   // the credit and bet last written to the log
    int64_t mLoggedBet = -1;
    int64_t mLoggedOnTable = -1;
    std::string mVideoSource;
    bool mVideoIsStream = false;
    std::vector<TStyleButton2*> mBoardControls;   // buttons the board panel made, in order

    std::unique_ptr<TVirtualCreditSelect> mpCreditSelect;
    std::unique_ptr<TPayoutPanel> mpPayout;
    wsfwk_sdl2::TAppModule* mpBoardModule = nullptr;
    std::unique_ptr<TBoardPanel> mpBoard;
    std::unique_ptr<gcn::Image> mpTimeBarBack;
    std::unique_ptr<gcn::Image> mpTimeBarCover;
    std::unique_ptr<TStyleTimeBar> mpTimeBar;
    std::unique_ptr<TStyleLights2> mpMiniTrackLights;
    std::unique_ptr<TStyleLights2> mpMiniTableLights;
    std::unique_ptr<TVideoPanel> mpWheelVideo;
    std::unique_ptr<TRNGMenuPanel> mpWheelChoice;
    std::unique_ptr<TStyleImageList> mpLastWinPicture;
    std::unique_ptr<TPanelBase> mpJackpotArea;
    std::unique_ptr<TPanelBase> mpJackpotAreaDisabled;
    std::unique_ptr<TVideoPanel> mpJackpotFilm;
    std::unique_ptr<TPanelBase> mpJackpotWinPanel;
    std::unique_ptr<TStatisticsFrame> mpStatistics;
    std::unique_ptr<TPresetsPanelPALVIN2> mpPresetsPanel;
    std::unique_ptr<TKioskTicketsPanel> mpKioskPanel;
    std::unique_ptr<TMessageBox> mpMessageBoxOwned;
    std::unique_ptr<TStyleContainer> mpLockOverlayOwned;
    std::unique_ptr<TStyleOdoValueLabel> mpCreditOdo;
    std::unique_ptr<TStyleOdoValueLabel> mpWinOdo;
    std::unique_ptr<TStyleOdoValueLabel> mpBetOdo;
    std::unique_ptr<TStyleNumberBar2> mpHistoryBar;
    // Components that need the GUI renderer (null without one): owned here, drawn in the tree.
    std::vector<std::unique_ptr<gcn::Widget>> mOwned;
    TStyleSprite* mpPromo = nullptr;
    std::array<TStyleCyphers2*, 3> mpPots{};
    std::array<TStyleSprite*, kChips> mpGlow{};

    // Widgets of the factories (owned by their panel) or labels (owned by their container).
    TStyleButton2* mpBtnLock = nullptr;
    TStyleButton2* mpBtnStatistics = nullptr;
    TStyleButton2* mpBtnPay = nullptr;
    TStyleButton2* mpBtnDenomi = nullptr;
    TStyleButton2* mpBtnBetLimits = nullptr;
    TStyleButton2* mpBtnLang = nullptr;
    TStyleButton2* mpBtnStart = nullptr;
    TStyleButton2* mpBtnHelp = nullptr;
    TStyleButton2* mpBtnMute = nullptr;
    TStyleButton2* mpBtnLastGame = nullptr;
    TStyleButton2* mpBtnRepeat = nullptr;
    TStyleButton2* mpBtnUndo = nullptr;
    TStyleButton2* mpBtnNeighb = nullptr;
    TStyleButton2* mpBtnTrack = nullptr;
    TStyleButton2* mpBtnTableView = nullptr;
    TStyleButton2* mpBtnAdditionalRedLeft = nullptr;
    TStyleButton2* mpBtnAdditionalBlackLeft = nullptr;
    TStyleButton2* mpBtnAdditionalRedRight = nullptr;
    TStyleButton2* mpBtnAdditionalBlackRight = nullptr;
    TStyleButton2* mpBtnBigSeries = nullptr;
    TStyleButton2* mpBtnSeries58 = nullptr;
    TStyleButton2* mpBtnOrphans = nullptr;
    TStyleButton2* mpBtnBigSeriesTrack = nullptr;
    TStyleButton2* mpBtnOrphansTrack = nullptr;
    TStyleButton2* mpBtnSeries58Track = nullptr;
    TStyleButton2* mpBtnMax = nullptr;
    TStyleButton2* mpBtnMem = nullptr;
    TStyleButton2* mpBtnPresets = nullptr;
    TStyleRadioButton* mpBtnBetMode = nullptr;
    std::array<TStyleRadioButton*, 4> mpBtnWideBet{};
    TStyleButton2* mpBtnSetRNG = nullptr;
    TStyleButton2* mpBtnLuckyNumber = nullptr;
    std::array<TStyleButton2*, 3> mpLevelMarkers{};
    TStyleButton2* mpBtnJackpotHistory = nullptr;
    TStyleLabel* mpJackpotWinText = nullptr;
    TStyleLabel* mpJackpotValueText = nullptr;
    TStyleLabel* mpJackpotMinBet = nullptr;
    std::array<TStyleRadioButton*, kChips> mpBtnChip{};
    TStyleLabel* mpGameMessageLabel = nullptr;
    TStyleLabel* mpCreditCaption = nullptr;
    TStyleLabel* mpBetCaption = nullptr;
    TStyleLabel* mpWinCaption = nullptr;
    TStyleLabel* mpMaxWinCaption = nullptr;
    TStyleLabel* mpMaxWinValue = nullptr;
    TStyleLabel* mpLastWinLabel = nullptr;
    TStyleButton2* mpBtnTicket = nullptr;
    TStyleButton2* mpBtnShowChipsTransparent = nullptr;
    TStyleButton2* mpBtnShowPossibleWins = nullptr;
    TStyleLabel* mpNoMasterLabel = nullptr;
    TStyleLabel* mpPlayerLabel = nullptr;
    TStyleLabel* mpStationLabel = nullptr;
    TStyleLabel* mpGameIdLabel = nullptr;
    TStyleLabel* mpDisclaimerLabel = nullptr;
    std::array<TStyleLabel*, 3> mpDeviceLabels{};
};
