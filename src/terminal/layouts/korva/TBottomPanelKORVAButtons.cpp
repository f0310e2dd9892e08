// The KORVA panel's button handler: the gate, the eraser, every id, and the destructor that
// releases what the panel registered.
#include "layouts/korva/TBottomPanelKORVA.h"

#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleScrollingComponent.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/comp/TStyleTimeBar.h"
#include "lang/TLangMessages.h"
#include "layouts/korva/KorvaCaptions.h"
#include "layouts/korva/KorvaRules.h"
#include "layouts/korva/TPresetsPanelKORVA.h"
#include "layouts/korva/TStatisticsFrame_KORVA.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panel/TStatisticsFrame.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "screen/panels/TLastGames.h"
#include "screen/panels/TLastGamesPanel.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights2.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>

#include <SDL_ttf.h>

// Teardown order matters: first nothing may call into the panel any more (listeners, tasks), then
// the outside pointers to its parts go, then the widgets, and last the panel's picture references.
// Members not reset in the body are destroyed after it, in reverse order of declaration, so the
// body must not leave them anything that needs the parts reset here.
TBottomPanelKORVA::~TBottomPanelKORVA()
{
    // A newer panel may already have made itself the current one; its entry must survive the end
    // of this one.
    if (sCurrent == this)
        sCurrent = nullptr;
    if (mpApp != nullptr) {
        mpApp->RemoveOwnerListeners(static_cast<TBottomPanelKORVA*>(this), true);
        // Stopped tasks are not found again, so this ends; their queues delete them.
        while (wsfwk_sdl2::TTimedTaskHandler* task = mpApp->FindTask(static_cast<TBottomPanelKORVA*>(this)))
            mpApp->RemoveTask(task, true);
    }
    // The task belongs to the task manager, so the pointer is only dropped here, not deleted.
    mpHideWinStatsTask = nullptr;
    // The last games module can hold the wheel video's control, which dies with this panel. It is
    // taken back only if the module still holds this very one; a control set by another panel
    // stays.
    if (mpWheelVideo) {
        auto* lastGames = gApplication != nullptr ? dynamic_cast<TLastGames*>(gApplication->FindModule("LastGames1"))
                                                  : nullptr;
        if (lastGames != nullptr && lastGames->GetVideoControl() == mpWheelVideo->GetVideoControl())
            lastGames->SetVideoControl(nullptr);
    }
    // The base only tests these; they go with the panel.
    mpMessageBox = nullptr;
    mpLockOverlay = nullptr;
    mpStatisticsFrame = nullptr;
    mpCreditSelectPanel = nullptr;
    mpPayoutPanel = nullptr;
    mpKioskTicketsPanel = nullptr;
    mpKioskTicketsInnerPanel = nullptr;
    mpVideoPanel = nullptr;
    mpJackpotVideo = nullptr;
    mpWheelChoicePanel = nullptr;
    mpNumberBar = nullptr;
    mpWinNumberImages = nullptr;
    mpCreditsPanel = nullptr;
    mpBoardPanel = nullptr;
    mpJackpotWinLabel = nullptr;
    mpJackpotAmountLabel = nullptr;
    for (auto& chip : mpChipButtons)
        chip = nullptr;
    mpBetModeButton = nullptr;
    mpStartButton = nullptr;
    // SDL_ttf must still be running for a font to be closed. After its shutdown the handle is only
    // forgotten.
    if (mpStatusFont != nullptr && TTF_WasInit() != 0)
        TTF_CloseFont(mpStatusFont);
    mpStatusFont = nullptr;
    // Children of the parent go from it first; the panel's own children with their owners.
    for (gcn::Widget* beside : {static_cast<gcn::Widget*>(mpPayout.get()), static_cast<gcn::Widget*>(mpKioskPanel.get()),
                                static_cast<gcn::Widget*>(mpMessageBoxOwned.get()),
                                static_cast<gcn::Widget*>(mpLockOverlayOwned.get())})
        if (beside != nullptr)
            if (auto* container = dynamic_cast<gcn::Container*>(beside->getParent()))
                container->remove(beside);
    // The raw pointers to these components (pots, marquee and the like) dangle from here on, so
    // nothing below may use them.
    mOwned.clear();
    mpKioskPanel.reset();
    mpPayout.reset();
    mpMessageBoxOwned.reset();
    mpLockOverlayOwned.reset();
    mpLogo.reset();
    // Cached pictures can be shared, so each is released and not deleted. Widgets that are
    // destroyed after the body hold references of their own.
    for (gcn::Image* image : mHeldImages)
        stylecomp::ReleaseImage(image);
    mHeldImages.clear();
}

// The press takes the whole path of a real one, gate and eraser step included, so the gate can
// refuse it too. The source counts for ids that read it, such as "historyButton".
void TBottomPanelKORVA::Press(const std::string& id, gcn::Widget* source)
{
    action(gcn::ActionEvent(source, id));
}

// The credit and bet meters are handled in each call, the win meter only with withWin; the null
// that stands in for it is skipped like a meter that was not made.
void TBottomPanelKORVA::JumpMeters(uint32_t ms, bool withWin)
{
    for (TStyleOdoValueLabel* odo : {mpCreditOdo.get(), mpBetOdo.get(), withWin ? mpWinOdo.get() : nullptr})
        if (odo != nullptr)
            odo->SuppressCountingFor(ms, ms);
}

// A press goes through three stages: the gate refuses it or hands it to an open window, the eraser
// step settles the chip mode, and Dispatch acts on the id. The eraser step must come first,
// because the chip ids in Dispatch then overwrite mSelectedChip with their own choice.
void TBottomPanelKORVA::action(const gcn::ActionEvent& event)
{
    // Each visibility fact is true only when its window exists. The forwards below use the window
    // pointers untested, so PassGate may answer ToPayout, ToChooser or ToStatistics only when the
    // matching fact is true.
    korva::GateFacts facts;
    facts.lockLevel = LockLevel();
    facts.lockKeepsCashOut = LockKeepsCashOut();
    facts.id = event.getId();
    facts.payoutVisible = mpPayout && mpPayout->isVisible();
    facts.chooserVisible = mpCreditSelect && mpCreditSelect->isVisible();
    facts.statisticsVisible = mpStatistics && mpStatistics->isVisible();
    facts.jackpotFilmVisible = mpJackpotFilm && mpJackpotFilm->isVisible();
    switch (korva::PassGate(facts)) {
    case korva::Gate::Ignored:
        return;
    case korva::Gate::ToPayout:
        mpPayout->action(event);
        return;
    case korva::Gate::ToChooser:
        mpCreditSelect->action(event);
        return;
    case korva::Gate::ToStatistics:
        mpStatistics->action(event);
        return;
    case korva::Gate::Handled:
        break;
    }
    // Runs for each press that passed the gate, whatever its id, but not for those refused or
    // forwarded.
    ShowInsertCredit();

    // Any button but the eraser ends the eraser mode and leaves a real chip selected.
    TRaravizeClient* client = RaravizeClient();
    auto* board = mpBoard ? mpBoard->GetBoard() : nullptr;
    const std::string& id = event.getId();
    if (id == "btnChip1") {
        if (board != nullptr)
            board->SetEraseMode(1);
    } else {
        // The cursor is taken off the board only when erase mode is really being left. This has to
        // be asked before SetEraseMode(0) below, which would make the test false.
        if (board != nullptr && board->IsEraseMode() && client != nullptr)
            client->SetCursor(-1, -1);
        if (board != nullptr)
            board->SetEraseMode(0);
        // Index 0 is the eraser, so the choice falls back to index 1. Example: with the eraser
        // selected, a press on "btnHelp" leaves chip 1 selected and sends chipValues[1] to the
        // client; with chip 3 selected nothing changes.
        if (mSelectedChip == 0) {
            mSelectedChip = 1;
            if (client != nullptr && CurrentStake() != nullptr)
                client->SetChipValue(static_cast<int64_t>(CurrentStake()->chipValues[1]));
        }
    }
    Dispatch(event);
}

// The index is stored before the tests, so the choice is kept even without a client or stake; only
// the value is not sent then.
void TBottomPanelKORVA::ChipPicked(int index)
{
    mSelectedChip = index;
    TRaravizeClient* client = RaravizeClient();
    TBetStake* stake = CurrentStake();
    if (client == nullptr || stake == nullptr)
        return;
    client->SetChipValue(static_cast<int64_t>(stake->chipValues[static_cast<size_t>(index)]));
    Logf(LOG_INFO, 0, "Player screen: chip %d selected (%lld)", index,
         static_cast<long long>(stake->chipValues[static_cast<size_t>(index)]));
}

// A chain of id tests in which the first match ends the handling, even if the object it needs is
// missing or inactive. Ids inside the client blocks fall through without effect when there is no
// client. A new id must not be caught by an earlier test.
void TBottomPanelKORVA::Dispatch(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    TRaravizeClient* client = RaravizeClient();
    TBetStake* stake = CurrentStake();
    auto* bets = dynamic_cast<TBets*>(GetModule(&Shared::bets));
    // The number travels in the pointer itself, not as an address: 5000 arrives as the pointer
    // value 5000. The receiver must cast it back and never dereference it.
    auto post = [this](const char* name, intptr_t value) {
        if (mpApp != nullptr)
            mpApp->PostAction(name, reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
    };

    // Steps to the next chip and wraps at kChips: with six chips, 3 gives 4 and 5 gives 0.
    if (id == "btnChip") {
        const int index = (mSelectedChip + 1) % kChips;
        mSelectedChip = index;
        if (client != nullptr && stake != nullptr)
            client->SetChipValue(static_cast<int64_t>(stake->chipValues[static_cast<size_t>(index)]));
        return;
    }
    if (id == "btnChip1") {
        EraserPressed();
        return;
    }
    // "btnChip2" to "btnChip6" stand for the indices 1 to 5: "btnChip4" gives '4' - '1' = 3. The
    // length test comes first, so id[7] exists when it is read.
    if (id.size() == 8 && id.compare(0, 7, "btnChip") == 0 && id[7] >= '2' && id[7] <= '6') {
        const int index = id[7] - '1';
        const int64_t value = stake != nullptr ? static_cast<int64_t>(stake->chipValues[static_cast<size_t>(index)]) : 0;
        // The chip counts as pressed again when the client already has its value; values are
        // compared, not indices. This can be true only with a client, which the next test relies
        // on.
        const bool again = client != nullptr && stake != nullptr && client->GetChipValue() == value;
        mSelectedChip = index;
        // Pressing the chosen chip again bets at the cursor, provided CheckSpot returns 0 for that
        // spot. In other cases the press just selects the chip.
        if (again && bets != nullptr && bets->CheckSpot(client->GetCursorX(), client->GetCursorY()) == 0)
            client->PlaceBet(client->GetCursorX(), client->GetCursorY());
        else
            ChipPicked(index);
        return;
    }
    // The position in this table is the index into mpWideBets, the number is the width sent to the
    // client. They differ in the last row: index 3 sends width 4.
    static const std::pair<const char*, int> kWide[] = {
        {"btnWideBet0", 0}, {"btnWideBet1", 1}, {"btnWideBet2", 2}, {"btnWideBet4", 4}};
    for (size_t i = 0; i < 4; ++i)
        if (id == kWide[i].first) {
            if (client != nullptr)
                client->SetLateralWidth(kWide[i].second);
            if (mpWideBets[i] != nullptr)
                mpWideBets[i]->SetSelected(true);
            return;
        }
    if (id == "btnBetMode") {
        if (mpApp != nullptr)
            mpApp->PlaySound("radiobtn_press.wav", -1);
        // The button's state at this moment decides: selected posts "SetBetModeDragDrop"; not
        // selected, or no button at all, posts "SetBetModePaint".
        post(mpBetMode != nullptr && mpBetMode->isSelected() ? "SetBetModeDragDrop" : "SetBetModePaint", 0);
        return;
    }
    if (client != nullptr) {
        using Op = int (TRaravizeClient::*)();
        // Calls without arguments, looked up by id; another one of that kind needs only a new row.
        // Their return values are dropped.
        static const std::pair<const char*, Op> kPlain[] = {
            {"btnZerroGame", &TRaravizeClient::ZeroGame},
            {"btnBigSeries", &TRaravizeClient::BigSeries},
            {"btnOrphans", &TRaravizeClient::Orphans},
            {"btnSeries58", &TRaravizeClient::Series58},
            {"btnAdditionalRedLeft", &TRaravizeClient::AdditionalRedLeft},
            {"btnAdditionalBlackLeft", &TRaravizeClient::AdditionalBlackLeft},
            {"btnAdditionalRedRight", &TRaravizeClient::AdditionalRedRight},
            {"btnAdditionalBlackRight", &TRaravizeClient::AdditionalBlackRight}};
        for (const auto& [name, op] : kPlain)
            if (id == name) {
                (client->*op)();
                return;
            }
        using TrackOp = int (TRaravizeClient::*)(int);
        // The third column is passed to the call as it stands: 0 for the zero game, 1 for the
        // other three.
        static const std::tuple<const char*, TrackOp, int> kTrack[] = {
            {"btnBigSeriesTrack", &TRaravizeClient::BigSeriesTrack, 1},
            {"btnOrphansTrack", &TRaravizeClient::OrphansTrack, 1},
            {"btnSeries58Track", &TRaravizeClient::Series58Track, 1},
            {"btnZerroGameTrack", &TRaravizeClient::ZeroGameTrack, 0}};
        for (const auto& [name, op, onTrack] : kTrack)
            if (id == name) {
                (client->*op)(onTrack);
                return;
            }
        if (id == "btnMax") {
            client->MaxBet(false);
            return;
        }
    }
    // The press is used up even when the button is inactive, so it cannot reach a later test.
    if (id == "btnLock") {
        if (mpLockButton != nullptr && mpLockButton->IsActive())
            ToggleLock();
        return;
    }
    if (id == "btnLang") {
        if (auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages))
            lang->SwitchToNextLanguage();
        return;
    }
    if (id == "btnRepeat") {
        // The button's active state is tested here as well, because a press can also come from
        // Press() without a touch on the button.
        if (mpRepeatButton != nullptr && mpRepeatButton->IsActive() && client != nullptr) {
            client->RepeatOrDoubleAll();
            JumpMeters(100, false);
        }
        return;
    }
    if (client != nullptr) {
        if (id == "btnUndo") {
            client->UndoBet();
            JumpMeters(50, false);
            return;
        }
        if (id == "btnClear") {
            client->ClearBets(true);
            JumpMeters(50, false);
            return;
        }
        if (id == "btnBet") {
            client->PlaceBet(client->GetCursorX(), client->GetCursorY());
            return;
        }
        // Result 1 means the bets were stored, 2 that they were fetched back. Any other result
        // shows no message.
        if (id == "btnMem") {
            const int result = client->BetsMemory();
            if (mpMessageBox != nullptr && (result == 1 || result == 2))
                mpMessageBox->ShowMessage("", result == 1 ? "SAVED TO MEMORY" : "LOADED FROM MEMORY", "", 2500, 0,
                                          result == 1 ? 210 : 211, 0);
            return;
        }
        if (id == "btnNeighb1") {
            client->Neighbours(mLateralMaxWidth, 4);
            return;
        }
        if (id == "btnNeighb") {
            client->Neighbours(2, 2);
            return;
        }
    }
    if (id == "btnTrack") {
        auto* board = mpBoard ? mpBoard->GetBoard() : nullptr;
        // The view does not change during the win animation. Before the switch the lateral width
        // goes back to 0, and the radio button for width 0 is selected so that the display matches
        // the client.
        if (board != nullptr && !board->IsWinAnimationRunning()) {
            if (client != nullptr)
                client->SetLateralWidth(0);
            if (mpWideBets[0] != nullptr)
                mpWideBets[0]->SetSelected(true);
            post("ToggleTrackMode", 3);
        }
        return;
    }
    if (id == "btnStatistics") {
        // The window is raised before it is toggled, so it opens above the other widgets.
        if (mpStatistics) {
            mpStatistics->requestMoveToTop();
            mpStatistics->Toggle();
        }
        return;
    }
    // A close press reaches the panel only while the window is hidden (a shown window takes it
    // itself): it never opens the window.
    if (id == "btnCloseStatistics") {
        if (mpStatistics && mpStatistics->isVisible()) {
            mpStatistics->requestMoveToBottom();
            mpStatistics->Toggle();
        }
        return;
    }
    if (id == "btnStart") {
        // Hiding the button right after sending also blocks a double press: the second one finds
        // it invisible and sends nothing. Without credit the press has no effect and the button
        // stays.
        if (mpStart != nullptr && mpStart->isVisible() && Credits() != 0) {
            whclient_GameStart(CurrentLink());
            Logf(LOG_SILENT, 0, "GAME_START signal sent to wheelhost.");
            mpStart->setVisible(false);
        }
        return;
    }
    if (id == "btnHelp") {
        post("ShowHelp", 0);
        return;
    }
    if (id == "btnDenomi") {
        if (mpCreditSelect)
            mpCreditSelect->SelectNext();
        return;
    }
    // Mode 2 pays out directly through the standalone ledger, mode 0 announces the press and opens
    // the payout panel; other modes only use up the press. The ledger is null when the game client
    // has another kind of balance manager, and then mode 2 does no more than log.
    if (id == "btnPay") {
        auto* ledger = mpGameClient != nullptr
                           ? dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager())
                           : nullptr;
        if (mPayoutMode == 2) {
            Logf(LOG_INFO, 0, "Player screen: CASH OUT pressed");
            if (ledger != nullptr)
                ledger->StartPayout(ledger->GetCashoutAmount(false));
        } else if (mPayoutMode == 0) {
            Logf(LOG_INFO, 0, "Player screen: CASH OUT pressed");
            post("CashOutButtonPressed", 0);
            if (mpPayout) {
                // Set before each opening, so the mode left by an earlier use of the panel does
                // not carry over.
                mpPayout->SetAttendantMode(false);
                mpPayout->Show();
            }
        }
        return;
    }
    if (id == "btnShowPossibleWins") {
        post("TogglePossibleWinsOnNumbers", 5000);
        return;
    }
    if (id == "btnShowChipsTransparent") {
        post("ToggleChipsTransparent", 5000);
        return;
    }
    if (id == "btnCreditDisplayToggle") {
        CreditDisplayPressed(event);
        return;
    }
    if (id == "btnPresets") {
        if (mpPresets)
            mpPresets->Open();
        return;
    }
    if (id == "btnLastGame") {
        if (TLastGamesPanel* viewer = GetLastGamesPanel()) {
            // Station number 1 is used when the application is not a TDBApplication.
            int number = 1;
            if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
                number = db->GetOwnInstance().TYPE_NUMBER;
            viewer->SetStation(number, gApplication != nullptr ? gApplication->GetAppId() : std::string());
            viewer->requestMoveToTop();
            // The station must be set before this. The log lines follow because they report the
            // slot and game the viewer ended up with.
            viewer->Show();
            if (viewer->HasPicture())
                Logf(LOG_INFO, 0, "Player screen: last games viewer: slot %d, game %lld", viewer->GetCurrentIndex(),
                     static_cast<long long>(viewer->GetGameId()));
            else
                Logf(LOG_INFO, 0, "Player screen: last games viewer: no picture in slot %d", viewer->GetCurrentIndex());
        }
        return;
    }
    if (id == "historyButton") {
        // A number of the history bar the station played: its game's bets again. Only a real game
        // id counts (the bar's empty places carry -1, numbers without bets 0).
        auto* number = dynamic_cast<TStyleButton2*>(event.getSource());
        // A source that is missing or of another class makes the cast null, and the press is
        // ignored.
        if (number != nullptr && number->mUserState > 0 && client != nullptr) {
            client->RepeatGame(number->mUserState);
            JumpMeters(50, false);
        }
        return;
    }
    // Despite the id, no history opens here. A pot whose display still differs from its value is
    // given its own unscaled value again, with the second argument true; a pot already at its
    // value is left alone.
    if (id == "btnJackpotHistory") {
        for (TStyleCyphers2* pot : {mpGoldPot, mpSilverPot})
            if (pot != nullptr && pot->GetDisplayedValue() != pot->GetValue())
                pot->SetValue(pot->GetUnscaledValue(), true);
        return;
    }
    if (id == "btnMute") {
        ToggleMute();
        return;
    }
    if (id == "btnCreditsVisibility") {
        ToggleCreditsPanel();
        return;
    }
    if (id == "btnSetRNG") {
        if (mpSetRNG != nullptr && mpSetRNG->isVisible() && mpWheelChoice)
            mpWheelChoice->Show();
        return;
    }
    if (id == "btnTicket") {
        if (mpTicketButton != nullptr && mpTicketButton->IsActive() && mpKioskPanel)
            mpKioskPanel->Show();
        return;
    }
    // The last test needs no return. An id that matched nothing ends here without effect.
    if (id == "btnWinStatsButton")
        WinStatsPressed();
}

// What a press does depends on the state. Example with chipValues[0] = 0: while the client holds
// 25, the first press only sets the value to 0; the next one, if bets can be placed, clears bets
// through ClearBets and updates the caption. action() has already switched the board to erase
// mode.
void TBottomPanelKORVA::EraserPressed()
{
    mSelectedChip = 0;
    TRaravizeClient* client = RaravizeClient();
    TBetStake* stake = CurrentStake();
    if (client == nullptr || stake == nullptr)
        return;
    const int64_t eraser = static_cast<int64_t>(stake->chipValues[0]);
    if (client->GetChipValue() != eraser) {
        client->SetChipValue(eraser);
        return;
    }
    // Clearing is only for an eraser value of 0 while bets can be placed. In other cases the press
    // goes to the client as a bet at the cursor.
    if (eraser != 0 || !client->CanPlaceBets()) {
        client->PlaceBet(client->GetCursorX(), client->GetCursorY());
        return;
    }
    TStyleRadioButton* button = mpChips[0];
    const std::string clearAll = Message(1718, korva::DefaultText(1718));
    // The caption serves as the state: everything is cleared only if the button already reads
    // message 1718 in the current language. With another caption, or without a button, ClearBets
    // gets false.
    const bool all = button != nullptr && button->getCaption() == clearAll;
    const int result = client->ClearBets(all);
    const korva::EraserCaption outcome = korva::EraserCaptionFor(result, client->GetBetCredit(), clearAll.size());
    // For 1718 the text fetched above is used again, so the button shows exactly the string the
    // next press compares with. mScratch is filled even when there is no button.
    mScratch = outcome.message == 1718 ? clearAll : Message(outcome.message, korva::DefaultText(outcome.message));
    if (button == nullptr)
        return;
    // Font 0 means keep the present font, as does a number for which no font was loaded.
    if (outcome.font != 0 && GetFont(outcome.font) != nullptr)
        button->setFont(GetFont(outcome.font));
    button->SetCaption(mScratch);
}

// The base handler must run first: the caption below reads mShowInCredits as the base leaves it.
void TBottomPanelKORVA::CreditDisplayPressed(const gcn::ActionEvent& event)
{
    TBottomPanel::action(event);
    if (mpCreditCaption != nullptr)
        mpCreditCaption->SetText(mShowInCredits ? MyUtils::ToUpper(Message(1011, "Credit")) : GetCurrency(), 0);
    // A press that changes how the meters read also brings a hidden meter panel back, so the
    // player sees the result.
    if (mpMeterPanel && !mpMeterPanel->isVisible())
        mpMeterPanel->SetVisible(true);
    // The win meter is included, unlike after bet changes, because the display mode concerns all
    // three meters.
    for (TStyleOdoValueLabel* odo : {mpCreditOdo.get(), mpBetOdo.get(), mpWinOdo.get()})
        if (odo != nullptr)
            odo->SuppressCountingFor(100, 100);
}

// Shows the win marquee again on request. It needs at least one item, must be hidden at present,
// and the phase may be 29 at most: 29 still shows it, 30 does not.
void TBottomPanelKORVA::WinStatsPressed()
{
    const int16_t phase = whclient_GetPhase(CurrentLink());
    if (mpMarquee == nullptr || mpMarquee->GetItemCount() < 1 || mpMarquee->isVisible() || phase > 29)
        return;
    mpMarquee->setVisible(true);
    mpMarquee->FadeIn();
    // Only one hide task may be pending. If one already is, no second is added and the marquee
    // goes with the earlier one. The pointer must therefore be cleared once the task has run or is
    // removed, or later presses would show a marquee that no task hides.
    if (mpApp != nullptr && mpHideWinStatsTask == nullptr) {
        mpHideWinStatsTask = new wsfwk_sdl2::TtthMember<TBottomPanelKORVA>(
            this, &TBottomPanelKORVA::OnHideWinStats, 10000, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
            "TBottomPanelKORVA::OnHideWinStats, 10000");
        // From here the task manager owns the task; the member only marks it as pending. Queue 0
        // runs it on the main thread, 10000 ms later.
        mpApp->AddTask(mpHideWinStatsTask, 0);
    }
}
