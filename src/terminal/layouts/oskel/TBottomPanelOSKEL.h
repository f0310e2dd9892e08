#pragma once
// The OSKEL layout's player screen (1024 x 768, board only, no racetrack): the board panel with the
// board module "BoardGraphics1" on top, and under it the denomination button beneath the betting
// time bar, the jackpot boxes with their lucky number, pot and minimum bet, the last-win picture
// and the number bar before it, the game message, the credit, bet, win and chip-value meters, the
// status lines, the message box, the lock overlay and the jackpot win film. The station is played
// mostly from its key deck: the ids the keys produce ("btnChip", "btnBet", "btnStart", ...) reach
// action like the few on-screen buttons.
//
// Split by concern: construction (TBottomPanelOSKEL.cpp), the button and key vocabulary
// (TBottomPanelOSKELButtons.cpp), the round events (TBottomPanelOSKELEvents.cpp), the per-frame
// logic (TBottomPanelOSKELFrame.cpp); the pure rules in OskelRules.h.
//
// A panel without a parent keeps its members null; a refused board module leaves the panel
// running without a board panel. Every operation tests the members it uses.
//
// Threads: built on the draw thread. The base's round handlers (queue 1) run on the draw thread;
// action, logic, the screen-saver reset and the bet-meter clear task on the main loop; both take
// turns on the GUI lock, so the panel takes no lock of its own.
#include "screen/panel/TBottomPanel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBoardPanel;
class TGameSA;
class TJackpotClient;
class TPayoutPanel;
class TStyleImageList;
class TStyleNumberBar;
class TStyleTimeBar;
class TVideoPanel;
class TVirtualCreditSelect;
struct MasterLinkClient;
namespace gcn {
class SDLTrueTypeFont;
class TImage;
} // namespace gcn

class TBottomPanelOSKEL : public TBottomPanel {
public:
    // The fonts, in the order they are opened.
    enum Font : int {
        kJackpotWinFont = 0,
        kMessageBoxFont,
        kGameMessageFont,
        kSmallFont,
        kStatusFont,
        kButtonFont,
        kJackpotFont,
        kNumberFont,
        kMeterFont,
        kFontCount
    };
    static constexpr int kNumberBarCapacity = 18;
    static constexpr uint32_t kClearMetersMs = 3000;

    TBottomPanelOSKEL(gcn::Container* parent, int x, int y, int width, int height);
    ~TBottomPanelOSKEL() override;

    // ---- buttons and keys (TBottomPanelOSKELButtons.cpp) --------------------------------------------
    void action(const gcn::ActionEvent& event) override;
    // The insert-credit hint: with no credit, nothing on the table and bets open, the pop-up and the
    // message box ask for credit for 3500 ms.
    virtual void ShowInsertCredit();

    // ---- round events (TBottomPanelOSKELEvents.cpp) ---------------------------------------------------
    void OnShowBegin() override {}
    bool IsAfterGameDone() override;
    void OnBetsOpen() override;
    void OnBetsClosed() override;
    void OnWinNumber(const std::string& name, void* value) override;
    void OnClientLock() override;
    void OnClientUnlock() override;
    void OnScreenSaverShow() override;

    // ---- per frame (TBottomPanelOSKELFrame.cpp) ---------------------------------------------------------
    void logic() override;

    // ---- what the tests, the benchmark and the screenshot read -----------------------------------------
    static TBottomPanelOSKEL* Current();
    wsfwk_sdl2::TAppModule* GetBoardModule() const { return mpBoardModule; }
    TBoardPanel* GetBoardPanel() const { return mpBoard.get(); }
    TVirtualCreditSelect* GetCreditSelect() const { return mpCreditSelect.get(); }
    TPayoutPanel* GetPayout() const { return mpPayout.get(); }
    TVideoPanel* GetJackpotFilm() const { return mpJackpotFilm.get(); }
    TStyleButton2* GetDenomiButton() const { return mpBtnDenomi; }
    TStyleTimeBar* GetTimeBar() const { return mpTimeBarOwned.get(); }
    TStyleImageList* GetLastWinPictures() const { return mpLastWin.get(); }
    TStyleNumberBar* GetNumberBar() const { return mpBar.get(); }
    TPanelBase* GetJackpotBox() const { return mpJackpotBox.get(); }
    TPanelBase* GetJackpotBoxDisabled() const { return mpJackpotBoxDisabled.get(); }
    TStyleContainer* GetLockPanel() const { return mpLockOverlay; }
    TStyleLabel* GetChipValueLabel() const { return mpChipValueLabel; }
    TStyleLabel* GetCreditLabel() const { return mpCreditLabel; }
    TStyleLabel* GetWinLabel() const { return mpWinLabel; }
    TStyleLabel* GetBetLabel() const { return mpBetLabel; }
    TStyleLabel* GetGameMessageLabel() const { return mpGameMessageLabel; }
    TStyleLabel* GetNetworkErrorLabel() const { return mpNetworkErrorLabel; }
    TStyleLabel* GetGameIdLabel() const { return mpGameIdLabel; }
    TStyleLabel* GetBillStatusLabel() const { return mpBillStatusLabel; }
    TStyleLabel* GetBoardNumberLabel() const { return mpBoardNumberLabel; }
    TStyleLabel* GetMalfunctionLabel() const { return mpMalfunctionLabel; }
    TStyleLabel* GetVersionLabel() const { return mpVersionLabel; }
    TStyleLabel* GetLuckyNumberLabel() const { return mpLuckyNumberLabel; }
    TStyleLabel* GetJackpotValueLabel() const { return mpJackpotValueLabel; }
    TStyleLabel* GetJackpotValueLabelDisabled() const { return mpJackpotValueLabelDisabled; }
    TStyleLabel* GetJackpotBetLabel() const { return mpJackpotBetLabel; }
    TStyleLabel* GetJackpotWinTitle() const { return mpJackpotWinTitle; }
    TStyleLabel* GetJackpotWinValue() const { return mpJackpotWinValue; }
    gcn::SDLTrueTypeFont* GetFont(Font font) const { return mFonts[static_cast<size_t>(font)].get(); }
    // The last-win picture of a number (0 to 37): its place in the list, or TStyleImageList::kNothing
    // when its file did not load.
    int32_t WinPictureIndex(int number) const;
    int GetChipIndex() const { return mSelectedChip; }
    int64_t GetLateralBetMaxWidth() const { return mLateralBetMaxWidth; }
    int64_t GetSelectWhilePlaying() const { return mAllowDenominationSelectWhilePlaying; }
    bool GetQuestionMarkWhenHidden() const { return mJackpotQuestionMarkWhenHidden; }
    int64_t GetLastBetCredit() const { return mLatchedBet; }
    int64_t GetLastWonCredit() const { return mLatchedWon; }
    // The OSKEL screen has no statistics window: always null.
    TStatisticsFrame* GetStatisticsWindow() const { return mpStatisticsFrame; }

protected:
    // ---- construction steps (TBottomPanelOSKEL.cpp) ------------------------------------------------------
    int64_t Param(const char* key, const char* def, const char* caption, const char* description,
                  bool changeLog = false);
    void MakeFonts();
    bool MakeBoard(int x, int y);
    void MakeJackpotBoxes();
    void MakeJackpotShow(int width);
    void MakeWinPictures();
    void MakeNumberBar();
    void MakeTimeBar();
    void MakeMeters();
    void MakeStatusLines(gcn::Container* parent);
    // A label of the panel's own (kept by the panel, whatever container it lies in).
    TStyleLabel* Label(gcn::Container* container, const std::string& text, int x, int y, int w, int h,
                       const gcn::Color& colour, Font font, int alignment);
    gcn::TImage* Picture(const std::string& name);
    std::string BoardNumberText() const;

    // ---- the vocabulary (TBottomPanelOSKELButtons.cpp) -----------------------------------------------------
    void Dispatch(const std::string& id);
    void TakeChip(int index);
    void PayPressed();
    void StartPressed();
    bool CursorOnStraightUp() const;

    // ---- state the handlers read ------------------------------------------------------------------------------
    int64_t ChipValue(int index) const;
    // A credit amount as the meters show it: credits or money by the display toggle.
    std::string MeterText(int64_t credits) const;
    static MasterLinkClient* CurrentLink();
    static TJackpotClient* Jackpot();
    static TGameSA* Automaton();

    // ---- per frame (TBottomPanelOSKELFrame.cpp) ---------------------------------------------------------------
    void FrameJackpot();
    static void SetTextIfChanged(TStyleLabel* label, const std::string& text);

    static TBottomPanelOSKEL* sCurrent;

    // Parameters kept in members.
    int64_t mLateralBetMaxWidth = 2;
    int64_t mAllowDenominationSelectWhilePlaying = 1;
    bool mJackpotQuestionMarkWhenHidden = false;
    // The operator's switches, read (default 0, not created here) when the panel is built: 1 is off.
    bool mPayoutSwitchedOff = false;
    bool mLockSwitchedOff = false;
    int mMoneyDecimals = 2;   // "SYSTEM_CURRENCY_DECIMAL_PLACES"
    std::string mLoggedStatus;
    int64_t mLoggedCredit = -1;   // the credit and bet last written to the log
    int64_t mLoggedBet = -1;

    std::array<std::unique_ptr<gcn::SDLTrueTypeFont>, kFontCount> mFonts;
    std::vector<gcn::Image*> mHeldImages;   // one cache reference each, given back by the destructor
    std::vector<std::unique_ptr<gcn::Widget>> mOwned;   // labels, in the order made
    std::array<int32_t, 38> mWinPictureIndex{};

    std::unique_ptr<TVirtualCreditSelect> mpCreditSelect;
    std::unique_ptr<TPayoutPanel> mpPayout;
    wsfwk_sdl2::TAppModule* mpBoardModule = nullptr;   // the application's once listed
    std::unique_ptr<TBoardPanel> mpBoard;
    std::unique_ptr<TPanelBase> mpJackpotBox;
    std::unique_ptr<TPanelBase> mpJackpotBoxDisabled;
    std::unique_ptr<TVideoPanel> mpJackpotFilm;
    std::unique_ptr<TStyleImageList> mpLastWin;
    std::unique_ptr<TStyleNumberBar> mpBar;
    std::unique_ptr<TStyleTimeBar> mpTimeBarOwned;
    std::unique_ptr<gcn::Image> mpTimeBarBack;
    std::unique_ptr<gcn::Image> mpTimeBarCover;
    std::unique_ptr<TMessageBox> mpMessageBoxOwned;
    std::unique_ptr<TStyleContainer> mpLockOverlayOwned;

    TStyleButton2* mpBtnDenomi = nullptr;   // the panel's factory's
    TStyleLabel* mpJackpotWinTitle = nullptr;
    TStyleLabel* mpJackpotWinValue = nullptr;
    TStyleLabel* mpLuckyNumberLabel = nullptr;
    TStyleLabel* mpJackpotValueLabel = nullptr;
    TStyleLabel* mpJackpotValueLabelDisabled = nullptr;
    TStyleLabel* mpJackpotBetLabel = nullptr;
    TStyleLabel* mpGameMessageLabel = nullptr;
    TStyleLabel* mpCreditLabel = nullptr;
    TStyleLabel* mpWinLabel = nullptr;
    TStyleLabel* mpBetLabel = nullptr;
    TStyleLabel* mpChipValueLabel = nullptr;
    TStyleLabel* mpVersionLabel = nullptr;
    TStyleLabel* mpNetworkErrorLabel = nullptr;
    TStyleLabel* mpBoardNumberLabel = nullptr;
    TStyleLabel* mpGameIdLabel = nullptr;
    TStyleLabel* mpMalfunctionLabel = nullptr;
    TStyleLabel* mpBillStatusLabel = nullptr;
};
