#pragma once
// The KORVA layout's bottom panel (also TOLVANE's): the playable stand-in panel on the
// 1920 x 1080 screen, with the board module of the KORVA board registered as "BoardGraphics1",
// and the layout's pop-ups: the denomination and stake chooser over the whole panel, the presets
// panel (opened by "btnPresets") and, in kiosk mode, the kiosk ticket order panel centred on the
// screen (opened by "btnTicket") with its summary. While the layout is the stand-in, its "CASH OUT"
// button ("btnCashOut") asks the ledger for the player's cash-out (hoppers, recycler or handpay).
//
// The wheel video "pVideoControl" shows the current wheel's camera (its INSTANCE_VIDEO_URL) at the
// layout's video rectangle; with two or more wheels in the registry "btnSetRNG" over the video
// opens the wheel choice panel (over the whole panel). With jackpot levels in use the jackpot film
// "JackpotWin.mp4" of the resource folder waits, loaded and hidden, over the whole panel for the
// base's jackpot show.
//
// "btnLastGame" opens the last games' viewer (player mode) for the own station; the wheel video's
// control is handed to the round pictures ("LastGames1").
//
// While the chooser is visible every action the panel receives (its buttons and the player
// keyboard's keys) goes to the chooser. "btnDenomi" steps to the next denomination.
//
// The statistics window (the stand-in's "btnStatistics") is KORVA's own, TStatisticsFrame_KORVA.
//
// Bindings, all on the main thread (queue 0): the start button's blink task every 500 ms; at each
// bets open the once tasks that clear the bet value shown (5000 ms) and hide the last number's
// information (7000 ms); "btnWinStatsButton" queues the win statistics' hide (10000 ms, one
// pending at a time); "OnKioskTicketDone" goes back to the start state, "SACalculateWinsCreate"
// stops and "SAWaitGUIDoneExit" restarts the credit poll. The tasks and handlers go with the panel.
//
// Threads: built on the draw thread; action and logic in the main loop's GUI logic.
#include "layouts/common/TStandInBottomPanel.h"

#include <memory>

class TKioskTicketsPanel;
class TPresetsPanelKORVA;
class TRNGMenuPanel;
class TVideoPanel;
class TVirtualCreditSelect;
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TBottomPanelKORVA : public TStandInBottomPanel {
public:
    TBottomPanelKORVA(gcn::Container* parent, int x, int y, int width, int height);
    ~TBottomPanelKORVA() override;

    void action(const gcn::ActionEvent& event) override;
    void logic() override;
    gcn::Widget* GetPresetsPanel() override;
    // Back to the start state (also on "OnKioskTicketDone"): chip 1, and in kiosk mode the order
    // emptied and hidden and every bet cleared.
    void OnScreenSaverShow() override;
    // "LanguageChanged" (and the end of construction): the fixed button captions in the current
    // language with the layout's rules (KorvaCaptions.h) for the buttons the panel has, and the
    // kiosk order panel's fixed texts.
    void SetCaptions() override;
    // Starts the bets-open tasks after the stand-in's bets open.
    void OnBetsOpen() override;

    // ---- the operations of the panel's tasks and handlers
    // Every 500 ms: the start button (when the layout has one) lit on every other run while a blink
    // is due, else unlit.
    virtual void BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    // 7000 ms after bets open. The stand-in shows the last number only in its state line, which
    // the bets open replaced already: nothing is left to hide.
    virtual void OnHideLastWinNumberInfo() {}
    // The pending hide of the win statistics ran: forgotten (the stand-in has no marquee to fade).
    void OnHideWinStats();
    // The credit shown stays while the wins are worked out, and follows again once the round's
    // result was shown.
    virtual void OnCreditPollOff() { mCreditHeld = true; }
    virtual void OnCreditPollOn() { mCreditHeld = false; }
    bool IsCreditPollOn() const { return !mCreditHeld; }
    bool IsStartLit() const { return mStartLit; }
    wsfwk_sdl2::TTimedTaskHandler* GetPendingWinStatsHide() const { return mpHideWinStatsTask; }
    // "btnCashOut": the ledger's StartPayout of everything that can be paid out; its result, -1
    // without a ledger that pays out.
    int CashOut();
    // "btnLastGame": the viewer for the own station, on top.
    void OpenLastGames();

    TVirtualCreditSelect* GetCreditSelect() const { return mpCreditSelect.get(); }
    TPresetsPanelKORVA* GetPresets() const { return mpPresets.get(); }
    // Null outside kiosk mode.
    TKioskTicketsPanel* GetKioskPanel() const { return mpKioskPanel.get(); }
    TStyleButton2* GetPresetsButton() const { return mpPresetsButton; }
    TStyleButton2* GetTicketButton() const { return mpTicketButton; }
    TStyleButton2* GetCashOutButton() const { return mpCashOutButton; }
    TStyleButton2* GetLastGamesButton() const { return mpLastGamesButton; }
    TVideoPanel* GetWheelVideo() const { return mpWheelVideo.get(); }
    // Null without jackpot levels or when the film did not load.
    TVideoPanel* GetJackpotFilm() const { return mpJackpotFilm.get(); }
    TRNGMenuPanel* GetWheelChoice() const { return mpWheelChoice.get(); }
    TStyleButton2* GetWheelChoiceButton() const { return mpSetRNGButton; }
    // The select-while-playing value after the chooser was made (0 or 1).
    int64_t GetSelectWhilePlaying() const { return mSelectWhilePlaying; }

private:
    // The caption fonts by number: 1 the large, 2 the middle, 3 the small one; null for 0 and for a
    // font that did not open.
    gcn::SDLTrueTypeFont* CaptionFont(int number) const;
    // The ticket button's state and captions from the order and the bets on the table.
    void RefreshTicketButton();
    // The wheel video and the wheel choice with its button.
    void MakeWheelParts(int x, int y, int width, int height);

    bool mStartLit = false;
    wsfwk_sdl2::TTimedTaskHandler* mpHideWinStatsTask = nullptr;   // the task manager's
    int64_t mSelectWhilePlaying = 1;
    int64_t mKioskTicketMinPrice = 1;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpButtonFont;       // bold 20
    std::unique_ptr<gcn::SDLTrueTypeFont> mpMiddleFont;       // bold 16
    std::unique_ptr<gcn::SDLTrueTypeFont> mpSmallButtonFont;  // bold 14
    std::unique_ptr<TVirtualCreditSelect> mpCreditSelect;
    std::unique_ptr<TPresetsPanelKORVA> mpPresets;
    std::unique_ptr<TKioskTicketsPanel> mpKioskPanel;
    std::unique_ptr<TVideoPanel> mpWheelVideo;
    std::unique_ptr<TVideoPanel> mpJackpotFilm;
    std::unique_ptr<TRNGMenuPanel> mpWheelChoice;
    TStyleButton2* mpSetRNGButton = nullptr;   // the panel base's
    TStyleButton2* mpPresetsButton = nullptr;   // the panel base's
    TStyleButton2* mpTicketButton = nullptr;    // the panel base's
    TStyleButton2* mpCashOutButton = nullptr;   // the panel base's
    TStyleButton2* mpLastGamesButton = nullptr; // the panel base's
};
