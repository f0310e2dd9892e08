// The PALVIN2 panel's button handler (the acceptance order, the insert-credit hint, the dispatch
// by id), its small timed and polled slots, what the tests read, and the destructor that releases
// what the panel registered.
#include "layouts/palvin2/TBottomPanelPALVIN2.h"

#include "app/TSystemGUI.h"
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
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/comp/TStyleTimeBar.h"
#include "jackpot/TJackpotClient.h"
#include "lang/TLangMessages.h"
#include "layouts/palvin2/Palvin2Rules.h"
#include "layouts/palvin2/TPresetsPanelPALVIN2.h"
#include "layouts/palvin2/TStatisticsFrame_PALVIN2.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panel/TStatisticsFrame.h"
#include "screen/panels/TJackpotHistoryPanel.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "screen/panels/TLastGames.h"
#include "screen/panels/TLastGamesPanel.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights2.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <algorithm>

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>

namespace {

// Passes a missing client on as a null balance manager, so callers have one pointer to test. The
// credit sums below read a null as 0 credits, and the cash-out branch casts it to a null ledger
// and tests that.
TBalanceManager* P2Balance(TAnyGameClient* client) { return client != nullptr ? client->GetBalanceManager() : nullptr; }

// Gives the same time to both arguments of SuppressCountingFor on each meter. Null entries are
// skipped, so callers can pass get() of a meter that was not built.
void P2JumpFor(std::initializer_list<TStyleOdoValueLabel*> meters, uint32_t ms)
{
    for (TStyleOdoValueLabel* odo : meters)
        if (odo != nullptr)
            odo->SuppressCountingFor(ms, ms);
}

} // namespace

// Teardown runs from the outside in: first whatever could still call into the panel, then the
// pointers other objects hold to its parts, then the widgets, and the shared images last. Moving a
// widget release further up would leave listeners, tasks or the parent container with a pointer to
// a freed object.
TBottomPanelPALVIN2::~TBottomPanelPALVIN2()
{
    // Cleared only while it still names this panel. If another panel has put itself there in the
    // meantime, its entry stays.
    if (sCurrent == this)
        sCurrent = nullptr;
    // Listeners and timed tasks go while every member is still alive, so no callback can arrive at
    // a half-destroyed panel.
    if (mpApp != nullptr) {
        mpApp->RemoveOwnerListeners(static_cast<TBottomPanelPALVIN2*>(this), true);
        // Stopped tasks are not found again, so this ends; their queues delete them.
        while (wsfwk_sdl2::TTimedTaskHandler* task = mpApp->FindTask(static_cast<TBottomPanelPALVIN2*>(this)))
            mpApp->RemoveTask(task, true);
    }
    if (mpWheelVideo) {
        // The module is looked up by name at this moment rather than kept, since it may be absent
        // or the application may already be gone. Its video control is taken away only if it is
        // the one belonging to this panel's wheel video; a control set by someone else is left
        // alone. This has to happen before mpWheelVideo is destroyed, because the comparison reads
        // from it.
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
    mpJackpotFrame = nullptr;
    mpJackpotPanel = nullptr;
    mpWheelChoicePanel = nullptr;
    mpNumberBar = nullptr;
    mpWinNumberImages = nullptr;
    mpBoardPanel = nullptr;
    mpJackpotWinLabel = nullptr;
    mpJackpotAmountLabel = nullptr;
    mpLuckyNumberButton = nullptr;
    for (auto& chip : mpChipButtons)
        chip = nullptr;
    mpBetModeButton = nullptr;
    mpStartButton = nullptr;
    // Children of the parent go from it first; the panel's own children with their owners.
    for (gcn::Widget* beside : {static_cast<gcn::Widget*>(mpPayout.get()), static_cast<gcn::Widget*>(mpKioskPanel.get()),
                                static_cast<gcn::Widget*>(mpMessageBoxOwned.get()),
                                static_cast<gcn::Widget*>(mpLockOverlayOwned.get())})
        if (beside != nullptr)
            if (auto* container = dynamic_cast<gcn::Container*>(beside->getParent()))
                container->remove(beside);
    // By now the four widgets that sit beside the panel have been taken out of their parent, so
    // the parent keeps no pointer to what is deleted here.
    mOwned.clear();
    mpKioskPanel.reset();
    mpPayout.reset();
    mpMessageBoxOwned.reset();
    mpLockOverlayOwned.reset();
    // Images are released after the widgets above are gone, as a widget may refer to its image
    // until it is destroyed. One release is made per list entry, so an image held twice must be
    // listed twice.
    for (gcn::Image* image : mHeldImages)
        stylecomp::ReleaseImage(image);
    mHeldImages.clear();
}

// ---- acceptance and dispatch --------------------------------------------------------------------------------

void TBottomPanelPALVIN2::action(const gcn::ActionEvent& event)
{
    // The tests from here to the dispatch form a chain, and their order matters: lock and pop-ups
    // first, then the statistics window, then the jackpot film and win panel. A press taken by one
    // of them goes no further, so it neither raises the insert-credit hint nor changes the board's
    // erase mode.
    if (PressTakenByLockOrPopUp(event, mpPayout.get(), mpCreditSelect.get()))
        return;
    const std::string& id = event.getId();
    // While the statistics window is visible it receives the press in place of the panel.
    // btnStatistics is let through so that the button which opened the window can also toggle it
    // shut.
    if (mpStatistics && mpStatistics->isVisible() && id != "btnStatistics") {
        mpStatistics->action(event);
        return;
    }
    // Presses are dropped, not kept for later, as long as the jackpot film or the win panel is on
    // screen.
    if ((mpJackpotFilm && mpJackpotFilm->isVisible()) || (mpJackpotWinPanel && mpJackpotWinPanel->isVisible()))
        return;
    // Runs for each press that got this far, whatever its id; the method decides for itself
    // whether a hint is due.
    ShowInsertCredit();
    // The erase mode is rewritten on each accepted press: 1 for btnChip1 and 0 for any other id.
    // Even btnHelp therefore ends erasing.
    if (auto* board = mpBoard ? mpBoard->GetBoard() : nullptr)
        board->SetEraseMode(id == "btnChip1" ? 1 : 0);

    TRaravizeClient* client = RaravizeClient();
    TBetStake* stake = CurrentStake();
    // Without a stake each index reads as value 0. The index is not checked here, so callers must
    // keep it within the chip slots; those below pass 0 to 5 or a value already reduced by kChips.
    auto chipValue = [stake](int index) {
        return stake != nullptr ? static_cast<int64_t>(stake->chipValues[static_cast<size_t>(index)]) : 0;
    };
    // The number travels inside the pointer argument itself. A receiver has to cast it back to an
    // integer and must not dereference or free it.
    auto post = [this](const char* name, intptr_t value) {
        if (mpApp != nullptr)
            mpApp->PostAction(name, reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
    };

    // Steps to the next chip and wraps from the last slot to 0. The panel's own index moves even
    // without a client, and only the client's chip value is then left unset.
    if (id == "btnChip") {
        mChipIndex = (mChipIndex + 1) % kChips;
        mSelectedChip = mChipIndex;
        if (client != nullptr)
            client->SetChipValue(chipValue(mChipIndex));
        return;
    }
    // The first chip does one of three things. If its value is not the current one, the press only
    // selects it. If it is already selected, has value 0 and bets are open, the press clears bets.
    // Otherwise it places a bet at the cursor.
    if (id == "btnChip1") {
        mChipIndex = 0;
        mSelectedChip = 0;
        if (client == nullptr)
            return;
        if (client->GetChipValue() != chipValue(0)) {
            client->SetChipValue(chipValue(0));
            return;
        }
        if (client->GetChipValue() == 0 && client->CanPlaceBets()) {
            // The button's caption serves as the memory between presses. With another caption
            // showing, ClearBets gets false; if that returns 0 the caption becomes "Clear All",
            // and the next press finds that text and passes true. Anything that rewrites this
            // caption in between starts the sequence over.
            TStyleRadioButton* eraser = mpBtnChip[0];
            const std::string clearAll = Message(1718, "Clear All");
            const int result = client->ClearBets(eraser != nullptr && eraser->getCaption() == clearAll);
            int font = AppFont11;
            if (result == 0) {
                mCaptionText = clearAll;
                if (mCaptionText.size() > 10)
                    font = AppFont10;
            } else if (result == -1 && client->GetBetCredit() != 0) {
                // A result of -1 counts as a refusal only while credit is still bet. The same -1
                // with nothing on the table falls through to the plain "Clear" caption.
                mCaptionText = Message(1719, "Denied");
            } else {
                mCaptionText = Message(695, "Clear");
            }
            if (eraser != nullptr) {
                // After a result of 0 the font is touched only when the text is longer than 10
                // bytes. "Clear All" has 9, so it keeps the font the button already has.
                if (result != 0 || font == AppFont10)
                    eraser->setFont(GetFont(font));
                eraser->SetCaption(mCaptionText);
            }
            return;
        }
        // Reached when the chip is already selected and either has a value other than 0 or bets
        // cannot be placed now; in the second case the client gets the call all the same.
        client->PlaceBet(client->GetCursorX(), client->GetCursorY());
        return;
    }
    // Matches exactly btnChip2 to btnChip6, as btnChip and btnChip1 have returned above. The digit
    // is one higher than the slot: btnChip2 gives index 1 and btnChip6 gives index 5.
    if (id.size() == 8 && id.compare(0, 7, "btnChip") == 0 && id[7] >= '2' && id[7] <= '6') {
        const int index = id[7] - '1';
        mChipIndex = index;
        mSelectedChip = index;
        if (client == nullptr)
            return;
        auto* bets = dynamic_cast<TBets*>(GetModule(&Shared::bets));
        // A press on the chip already in use places it at the cursor, provided CheckSpot returns 0
        // there. In every other case, including a missing bets module, the press only sets the
        // chip value.
        if (client->GetChipValue() == chipValue(index) && bets != nullptr &&
            bets->CheckSpot(client->GetCursorX(), client->GetCursorY()) == 0)
            client->PlaceBet(client->GetCursorX(), client->GetCursorY());
        else
            client->SetChipValue(chipValue(index));
        return;
    }
    // The position in this table is the button's slot in mpBtnWideBet, while the number beside the
    // id is the width sent to the client. The two part at the end: btnWideBet4 is slot 3 with
    // width 4.
    static const std::pair<const char*, int> kWide[] = {
        {"btnWideBet0", 0}, {"btnWideBet1", 1}, {"btnWideBet2", 2}, {"btnWideBet4", 4}};
    for (size_t i = 0; i < 4; ++i)
        if (id == kWide[i].first) {
            if (client != nullptr)
                client->SetLateralWidth(kWide[i].second);
            if (mpBtnWideBet[i] != nullptr)
                mpBtnWideBet[i]->SetSelected(true);
            return;
        }
    if (id == "btnBetMode") {
        if (mpApp != nullptr)
            mpApp->PlaySound("radiobtn_press.wav", -1);
        // The choice follows the button's selected state at the time this runs. A button that was
        // not built counts as not selected and gives SetBetModePaint.
        post(mpBtnBetMode != nullptr && mpBtnBetMode->isSelected() ? "SetBetModeDragDrop" : "SetBetModePaint", 0);
        return;
    }
    // Everything in this block needs a client. Without one these ids match nothing further down,
    // and the press ends without effect.
    if (client != nullptr) {
        using Op = int (TRaravizeClient::*)();
        // Commands without arguments go through a table of member pointers, so a new one needs
        // only a row. btnBigSeries and btnBigSeries1 share one command. The return values are
        // ignored.
        static const std::pair<const char*, Op> kPlain[] = {
            {"btnZerroGame", &TRaravizeClient::ZeroGame},
            {"btnBigSeries", &TRaravizeClient::BigSeries},
            {"btnBigSeries1", &TRaravizeClient::BigSeries},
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
        // The racetrack's series areas are crossed against the client's groups of the same name:
        // on this layout's double-zero racetrack the two groups lie under each other's names.
        using TrackOp = int (TRaravizeClient::*)(int);
        // The last column is the argument handed to the command. btnOrphans1 and btnOrphansTrack
        // call the same method and differ only there, 0 against 1.
        static const std::tuple<const char*, TrackOp, int> kTrack[] = {
            {"btnOrphans1", &TRaravizeClient::OrphansTrack, 0},
            {"btnBigSeriesTrack", &TRaravizeClient::Series58Track, 1},
            {"btnOrphansTrack", &TRaravizeClient::OrphansTrack, 1},
            {"btnSeries58Track", &TRaravizeClient::BigSeriesTrack, 1}};
        for (const auto& [name, op, onTrack] : kTrack)
            if (id == name) {
                (client->*op)(onTrack);
                return;
            }
        if (id == "btnMax") {
            client->MaxBet(false);
            return;
        }
        if (id == "btnRepeat") {
            client->RepeatOrDoubleAll();
            // Only the credit and bet meters are held back from counting, for 100 ms; the win
            // meter is left out. Undo, clear and the history bar do the same with 50.
            P2JumpFor({mpCreditOdo.get(), mpBetOdo.get()}, 100);
            return;
        }
        if (id == "btnUndo") {
            client->UndoBet();
            P2JumpFor({mpCreditOdo.get(), mpBetOdo.get()}, 50);
            return;
        }
        if (id == "btnClear") {
            // Passes true at once, unlike the first chip, which passes it only after its caption
            // has changed to "Clear All".
            client->ClearBets(true);
            P2JumpFor({mpCreditOdo.get(), mpBetOdo.get()}, 50);
            return;
        }
        if (id == "btnBet") {
            client->PlaceBet(client->GetCursorX(), client->GetCursorY());
            return;
        }
        if (id == "btnMem") {
            const int result = client->BetsMemory();
            // 1 reports a save and 2 a load. Any other result shows no message.
            if (mpMessageBox != nullptr && (result == 1 || result == 2)) {
                const std::string text =
                    result == 1 ? Message(210, "SAVED TO MEMORY") : Message(211, "LOADED FROM MEMORY");
                mpMessageBox->ShowMessage("", text, "", 2500);
            }
            return;
        }
        if (id == "btnNeighb1") {
            client->Neighbours(mLateralBetMaxWidth, 4);
            return;
        }
        if (id == "btnNeighb") {
            client->Neighbours(2, 2);
            return;
        }
    }
    if (id == "btnLock") {
        if (mpBtnLock != nullptr && mpBtnLock->IsActive())
            ToggleLock();
        return;
    }
    if (id == "btnLang") {
        if (auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages))
            lang->SwitchToNextLanguage();
        return;
    }
    if (id == "btnTrack") {
        auto* board = mpBoard ? mpBoard->GetBoard() : nullptr;
        // A running win animation blocks the whole branch, so the width and the track mode stay
        // together. Otherwise the lateral width goes back to 0 and the matching "+0" button is
        // selected before the toggle is posted.
        if (board != nullptr && !board->IsWinAnimationRunning()) {
            if (client != nullptr)
                client->SetLateralWidth(0);
            if (mpBtnWideBet[0] != nullptr)
                mpBtnWideBet[0]->SetSelected(true);
            post("ToggleTrackMode", 3);
        }
        return;
    }
    if (id == "btnStatistics") {
        if (mpStatistics) {
            mpStatistics->requestMoveToTop();
            mpStatistics->Toggle();
        }
        return;
    }
    if (id == "btnCloseStatistics") {
        // Only closes: a close press never opens the window.
        if (mpStatistics && mpStatistics->isVisible()) {
            mpStatistics->requestMoveToBottom();
            mpStatistics->Toggle();
        }
        return;
    }
    if (id == "btnStart") {
        TBalanceManager* balance = P2Balance(mpGameClient);
        // With no balance manager the sum is 0, which makes the press a no-op just as an empty
        // balance does.
        const int64_t credits = balance != nullptr ? balance->GetCredits().Sum() : 0;
        if (mpBtnStart == nullptr || !mpBtnStart->IsActive() || credits == 0)
            return;
        TRNGManager* wheels = Wheels();
        const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
        const int result = whclient_GameStart(link.get());
        if (result < 0) {
            // Not queued: the player may try again.
            Logf(LOG_SILENT, 0, "GAME_START not sent (code %d)", result);
            return;
        }
        Logf(LOG_SILENT, 0, "GAME_START signal sent to wheelhost.");
        // Taking the button out of action makes a second press fail the IsActive test above, so
        // one start signal goes out until something activates the button again.
        mpBtnStart->SetActive(false);
        mpBtnStart->SetCaption("", 0);
        return;
    }
    if (id == "btnHelp") {
        post("ShowHelp", 0);
        return;
    }
    // The denomination and the cash-out act only while the per-frame rule lets them: a key or a
    // made-up press may arrive while the button is off.
    if (id == "btnDenomi") {
        if (mpCreditSelect && mpBtnDenomi != nullptr && mpBtnDenomi->IsActive())
            mpCreditSelect->SelectNext();
        return;
    }
    if (id == "btnPay") {
        if (mpBtnPay == nullptr || !mpBtnPay->IsActive())
            return;
        // The ledger is null when the client works with another kind of balance manager, and the
        // direct payout in mode 2 then does nothing.
        auto* ledger = dynamic_cast<TStandaloneBalanceManager*>(P2Balance(mpGameClient));
        // Mode 1 swallows the press. Mode 2 starts a payout of the current cash-out amount without
        // opening the panel. Any other value posts the action and shows the payout panel.
        if (mPayoutButtonDisabled == 1)
            return;
        if (mPayoutButtonDisabled == 2) {
            if (ledger != nullptr)
                ledger->StartPayout(ledger->GetCashoutAmount(false));
            return;
        }
        post("CashOutButtonPressed", 0);
        if (mpPayout) {
            // The panel object is reused for each showing, so the attendant mode is set back
            // before it appears.
            mpPayout->SetAttendantMode(false);
            mpPayout->Show();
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
        // The base handles the press first, and the caption and font are then picked from
        // mShowInCredits. The text must match the choice made in SetCaptions, or the next refresh
        // would change it. All three meters are held, the win meter included.
        TBottomPanel::action(event);
        if (mpCreditCaption != nullptr) {
            mpCreditCaption->setFont(GetFont(mShowInCredits ? Bold22 : Bold25));
            mpCreditCaption->SetText(mShowInCredits ? Up(1011, "Credit") : GetCurrency(), 0);
        }
        P2JumpFor({mpCreditOdo.get(), mpBetOdo.get(), mpWinOdo.get()}, 100);
        return;
    }
    if (id == "btnPresets") {
        if (mpPresetsPanel)
            mpPresetsPanel->Open();
        return;
    }
    if (id == "historyButton") {
        // The bar's empty places carry no game (-1), numbers without bets 0.
        auto* number = dynamic_cast<TStyleButton2*>(event.getSource());
        if (number != nullptr && number->mUserState > 0 && client != nullptr) {
            client->RepeatGame(number->mUserState);
            P2JumpFor({mpCreditOdo.get(), mpBetOdo.get()}, 50);
        }
        return;
    }
    if (id == "btnLastGame") {
        if (TLastGamesPanel* viewer = GetLastGamesPanel()) {
            // Station 1 is used unless the application is a TDBApplication, whose own instance
            // then supplies the number.
            int number = 1;
            if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
                number = db->GetOwnInstance().TYPE_NUMBER;
            viewer->SetStation(number, gApplication != nullptr ? gApplication->GetAppId() : std::string());
            viewer->requestMoveToTop();
            viewer->Show();
        }
        return;
    }
    if (id == "btnJackpotHistory") {
        OpenJackpotHistory(std::vector<TStyleCyphers2*>(mpPots.begin(), mpPots.end()));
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
        if (mpBtnSetRNG != nullptr && mpBtnSetRNG->isVisible() && mpWheelChoice)
            mpWheelChoice->Show();
        return;
    }
    if (id == "btnTicket") {
        if (mpBtnTicket != nullptr && mpBtnTicket->IsActive() && mpKioskPanel)
            mpKioskPanel->Show();
        return;
    }
}

// The hint appears only if all of these hold: no kiosk mode, less than 1 credit available, less
// than 1 credit bet, and bets can be placed. With 0 available and 5 on the table, for example, it
// stays away, since the player is still in the game.
void TBottomPanelPALVIN2::ShowInsertCredit()
{
    if (IsKioskMode() || mpGameClient == nullptr)
        return;
    TBalanceManager* balance = P2Balance(mpGameClient);
    const int64_t available = balance != nullptr ? balance->GetAvailableCredits().Sum() : 0;
    if (available >= 1 || mpGameClient->GetBetCredit() >= 1)
        return;
    TRaravizeClient* client = RaravizeClient();
    if (client == nullptr || !client->CanPlaceBets())
        return;
    const std::string text = Message(201, "--- INSERT CREDIT ---");
    // The same text goes to the system GUI and to the panel's own message box, each for 3500;
    // either one may be absent.
    if (mpGui != nullptr)
        mpGui->ShowPopupMessage("", text, "", 3500, -1, 206, -1);
    if (mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("", text, "", 3500);
}

// ---- timed and polled slots -----------------------------------------------------------------------------------

void TBottomPanelPALVIN2::OnHideLastWinNumberInfo()
{
    if (mpLastWinPicture)
        mpLastWinPicture->ShowImage(-1);
    if (mpLastWinLabel != nullptr)
        mpLastWinLabel->setVisible(false);
    // Posted even if neither the picture nor the label exists, so the zoom does not depend on what
    // this panel has built.
    if (mpApp != nullptr)
        mpApp->PostAction("VideoZoomOut", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TBottomPanelPALVIN2::BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* /*data*/)
{
    if (mpBtnStart == nullptr)
        return;
    // Each run starts from the normal look and darkens it again only if the conditions below hold.
    // Once the credit is gone or the state item drops under 1, the next run therefore leaves the
    // button looking normal.
    mpBtnStart->mLookInactive = false;
    TBalanceManager* balance = P2Balance(mpGameClient);
    const int64_t available = balance != nullptr ? balance->GetAvailableCredits().Sum() : 0;
    const int64_t bet = mpGameClient != nullptr ? mpGameClient->GetBetCredit() : 0;
    TRNGManager* wheels = Wheels();
    const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    // Even run counts give the inactive look and odd ones the normal look, so runs 2, 3, 4 show
    // inactive, normal, inactive. Only the look changes here; whether the button accepts a press
    // is not touched. Without a task it stays normal.
    if ((bet > 0 || available > 0) && whclient_GetStateItem18(link.get()) >= 1)
        mpBtnStart->mLookInactive = task != nullptr && task->GetRunCount() % 2 == 0;
}

// Counterpart of OnCreditPollOn: this one disables the client's credit poll and lets the win meter
// count, the other enables the poll and lets the credit meter count, both for 2500. The meters get
// their call even without a client.
void TBottomPanelPALVIN2::OnCreditPollOff()
{
    if (mpGameClient != nullptr)
        mpGameClient->DisableCreditPoll();
    if (mpWinOdo)
        mpWinOdo->AllowCountingFor(2500, 0);
}

void TBottomPanelPALVIN2::OnCreditPollOn()
{
    if (mpGameClient != nullptr)
        mpGameClient->EnableCreditPoll();
    if (mpCreditOdo)
        mpCreditOdo->AllowCountingFor(2500, 0);
}

// ---- base hooks ------------------------------------------------------------------------------------------------

gcn::Widget* TBottomPanelPALVIN2::GetPresetsPanel() { return mpPresetsPanel.get(); }

// The array must hold kChips values. The base runs first, and the loop then writes this layout's
// faces over whatever it set.
void TBottomPanelPALVIN2::SetChipButtonValues(const int64_t values[kChips])
{
    TBottomPanel::SetChipButtonValues(values);
    for (int i = 0; i < kChips; ++i) {
        TStyleRadioButton* chip = mpBtnChip[static_cast<size_t>(i)];
        if (chip == nullptr)
            continue;
        const palvin2::ChipFace face = palvin2::ChipFaceFor(i, values[i]);
        // Translates the font named by the layout rules into one of the panel's font ids. Anything
        // other than the first two becomes NumbersHistory32.
        const int font = face.font == palvin2::ChipFace::Font::AppFont18 ? AppFont18
                         : face.font == palvin2::ChipFace::Font::Bold25  ? Bold25
                                                                          : NumbersHistory32;
        // A font that is not loaded leaves the chip with the one it has.
        if (GetFont(font) != nullptr)
            chip->setFont(GetFont(font));
        // For slot 0 this also replaces the caption in which action() remembers the "Clear All"
        // step, so new chip values normally start that sequence again.
        chip->SetCaption(face.line1);
        chip->mCaptionLine2 = face.line2;
        chip->mCaptionOffsetY = face.captionShiftY;
        // Slot 0 keeps its own two-line setting; only the other slots follow the face.
        if (i != 0)
            chip->mTwoLines = face.twoLines;
    }
}

std::vector<gcn::Widget*> TBottomPanelPALVIN2::GetTouchTakingPanels()
{
    std::vector<gcn::Widget*> panels = TBottomPanel::GetTouchTakingPanels();
    // Added as soon as the panel exists, with no look at whether it is visible.
    if (mpJackpotWinPanel)
        panels.push_back(mpJackpotWinPanel.get());
    return panels;
}

void TBottomPanelPALVIN2::SetCaptions()
{
    // Without a board no caption is written at all. The method reads the language and
    // mShowInCredits afresh on each call, so it has to run again after either changes.
    if (mpBoard == nullptr)
        return;
    auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages);
    const int language = lang != nullptr ? lang->GetCurrentLanguage() : 0;
    // Puts the text through SplitCaption and fills both lines of the button. The twoLines flag
    // only switches the two-line mode on; passing false leaves the button's setting as it is.
    // mCaptionText is scratch space here and is overwritten by each call.
    auto split = [this](TStyleButton2* button, int32_t id, const char* text, bool twoLines) {
        if (button == nullptr)
            return;
        mCaptionText = Up(id, text);
        const auto [line1, line2] = palvin2::SplitCaption(mCaptionText);
        button->SetCaption(line1, 0);
        button->SetCaptionLine2(line2);
        if (twoLines)
            button->mTwoLines = true;
    };
    // Empties the second line as well, so that no remainder of an earlier two-line caption stays
    // on the button.
    auto whole = [](TStyleButton2* button, const std::string& text) {
        if (button == nullptr)
            return;
        button->SetCaption(text, 0);
        button->SetCaptionLine2("");
    };

    if (mpBtnLang != nullptr) {
        mpBtnLang->mLanguage = language;
        mpBtnLang->SetCaption("SELECT LANGUAGE", 3);
    }
    SetTextIfChanged(mpCreditCaption, mShowInCredits ? Up(1011, "Credit") : GetCurrency());
    SetTextIfChanged(mpBetCaption, Up(1013, "BET"));
    SetTextIfChanged(mpWinCaption, Up(1012, "WIN"));
    SetTextIfChanged(mpMaxWinCaption, Up(1016, "MAX WIN"));
    whole(mpBtnStart, "");
    WriteDenominationButtons();
    split(mpBtnShowChipsTransparent, 1734, "Hide Chips", true);
    whole(mpBtnStatistics, Message(624, "Info"));
    split(mpBtnShowPossibleWins, 699, "Show Wins", true);
    split(mpBtnLastGame, 1741, "Last Game", true);
    whole(mpBtnLock, Message(676, "Lock"));
    whole(mpBtnPay, Message(717, "Cash Out"));
    mCaptionText.clear();
    whole(mpBtnHelp, mCaptionText);
    split(mpBtnUndo, 1714, "Undo", false);
    split(mpBtnNeighb, 694, "Neighbour Bet", false);
    split(mpBtnTrack, 697, "Track Layout", false);
    split(mpBtnTableView, 698, "Table Layout", false);
    split(mpBtnMem, 687, "Memory", false);
    if (mpBtnPresets != nullptr) {
        mCaptionText = Up(1720, "Presets");
        whole(mpBtnPresets, mCaptionText);
        // The length is counted in bytes, so a caption with multi-byte characters reaches the
        // smaller font with fewer letters.
        mpBtnPresets->setFont(GetFont(mCaptionText.size() > palvin2::kPresetsLongCaption ? AppFont14 : AppFont16));
    }
    split(mpBtnOrphans, 691, "Orphans", false);
    if (mpBtnOrphansTrack != nullptr)
        whole(mpBtnOrphansTrack, Up(691, "Orphans"));
    split(mpBtnMax, 693, "Crown", false);
    if (mpBtnBetMode != nullptr) {
        std::string paint = Up(1707, "Paint");
        // Pads short texts with blanks to 10 bytes: a five-byte "Paint" gets five blanks. Longer
        // texts stay as they are.
        if (paint.size() < 10)
            paint.append(10 - paint.size(), ' ');
        mpBtnBetMode->SetCaption(paint);
        mpBtnBetMode->mCaptionLine2 = Up(1706, "Drag&Drop");
    }
    if (mpBtnBigSeries != nullptr) {
        mCaptionText = Up(1716, "Double Zero Game");
        // This language's name for the group is cut at its first blank from the ninth byte on.
        const size_t from = language == 23 ? std::min<size_t>(8, mCaptionText.size()) : 0;
        // The blank found is dropped and the rest goes to the second line. "Double Zero Game" has
        // blanks at 6 and 11: searching from 0 gives "Double" and "Zero Game", while searching
        // from 8, as for language 23, gives "Double Zero" and "Game". With no blank the whole text
        // goes on line one and line two is emptied.
        const size_t blank = mCaptionText.find(' ', from);
        mpBtnBigSeries->SetCaption(blank == std::string::npos ? mCaptionText : mCaptionText.substr(0, blank), 0);
        mpBtnBigSeries->SetCaptionLine2(blank == std::string::npos ? std::string() : mCaptionText.substr(blank + 1));
    }
    split(mpBtnSeries58, 1715, "Single Zero Game", false);
    if (mpBtnBigSeriesTrack != nullptr)
        whole(mpBtnBigSeriesTrack, Up(1716, "Double Zero Game"));
    if (mpBtnSeries58Track != nullptr)
        whole(mpBtnSeries58Track, Up(1715, "Single Zero Game"));
    static const char* const kWide[] = {"+0", "+1", "+2", "+4"};
    // Message ids follow the slot, not the width: slot 3 uses id 1704 with the fallback "+4".
    for (size_t i = 0; i < mpBtnWideBet.size(); ++i)
        if (mpBtnWideBet[i] != nullptr)
            mpBtnWideBet[i]->SetCaption(Up(1701 + static_cast<int32_t>(i), kWide[i]));
    SetTextIfChanged(mpDisclaimerLabel, Message(765, "Malfunction voids all plays and pays."));
    split(mpBtnAdditionalRedLeft, 1722, "Left Reds", false);
    split(mpBtnAdditionalBlackLeft, 1723, "Left Blacks", false);
    split(mpBtnAdditionalRedRight, 1724, "Right Reds", false);
    split(mpBtnAdditionalBlackRight, 1725, "Right Blacks", false);
}

// ---- what the tests read ----------------------------------------------------------------------------------------

std::vector<gcn::Widget*> TBottomPanelPALVIN2::AllControls() const
{
    // The order of this list is part of the result, because FindWidget counts controls that share
    // an id in this order. Inserting a control in the middle can change which one a given nth
    // finds.
    std::vector<gcn::Widget*> all = {
        mpBtnLock,     mpBtnStatistics, mpBtnPay,      mpBtnDenomi,   mpBtnBetLimits, mpBtnLang,  mpBtnStart,
        mpBtnHelp,     mpBtnMute,       mpBtnLastGame, mpBtnRepeat,   mpBtnUndo,      mpBtnNeighb, mpBtnTrack,
        mpBtnTableView, mpBtnAdditionalRedLeft, mpBtnAdditionalBlackLeft, mpBtnAdditionalRedRight,
        mpBtnAdditionalBlackRight, mpBtnBigSeries, mpBtnSeries58, mpBtnOrphans, mpBtnBigSeriesTrack,
        mpBtnOrphansTrack, mpBtnSeries58Track, mpBtnMax, mpBtnMem, mpBtnPresets};
    all.push_back(mpBtnBetMode);
    all.insert(all.end(), mpBtnWideBet.begin(), mpBtnWideBet.end());
    all.push_back(mpBtnSetRNG);
    all.push_back(mpBtnLuckyNumber);
    all.insert(all.end(), mpLevelMarkers.begin(), mpLevelMarkers.end());
    all.push_back(mpBtnJackpotHistory);
    all.insert(all.end(), mpBtnChip.begin(), mpBtnChip.end());
    for (gcn::Widget* w : {static_cast<gcn::Widget*>(mpBtnTicket), static_cast<gcn::Widget*>(mpBtnShowChipsTransparent),
                           static_cast<gcn::Widget*>(mpBtnShowPossibleWins),
                           static_cast<gcn::Widget*>(mpCreditDisplayToggle)})
        all.push_back(w);
    // Controls that were not built are dropped here, which lets FindWidget use each entry without
    // a null test.
    std::erase(all, nullptr);
    return all;
}

// nth counts from 0 and goes down only on a matching id: with nth 1 the first match lowers it to 0
// and the second is returned. Too few matches give null.
gcn::Widget* TBottomPanelPALVIN2::FindWidget(const std::string& id, int nth) const
{
    for (gcn::Widget* control : AllControls()) {
        // Styled buttons and radio buttons are compared by their own action id; the general event
        // id serves only for other widgets.
        std::string own = control->getActionEventId();
        if (auto* button = dynamic_cast<TStyleButton2*>(control))
            own = button->GetOwnActionId();
        else if (auto* radio = dynamic_cast<TStyleRadioButton*>(control))
            own = radio->GetOwnActionId();
        if (own == id && nth-- == 0)
            return control;
    }
    return nullptr;
}

TStyleButton2* TBottomPanelPALVIN2::FindButton(const std::string& id, int nth) const
{
    // The count covers all controls with the id, whatever their type. If the one found is not a
    // TStyleButton2 the result is null, and the search does not go on to the next.
    return dynamic_cast<TStyleButton2*>(FindWidget(id, nth));
}

TStyleRadioButton* TBottomPanelPALVIN2::FindRadio(const std::string& id) const
{
    return dynamic_cast<TStyleRadioButton*>(FindWidget(id));
}

TStyleLabel* TBottomPanelPALVIN2::GetLabel(const std::string& name) const
{
    // Built on each call, so it carries the current label pointers. Null can mean an unknown name
    // or a label that was not built.
    const std::pair<const char*, TStyleLabel*> labels[] = {
        {"GameMessage", mpGameMessageLabel}, {"CreditCaption", mpCreditCaption}, {"BetCaption", mpBetCaption},
        {"WinCaption", mpWinCaption},        {"MaxWinCaption", mpMaxWinCaption}, {"MaxWinValue", mpMaxWinValue},
        {"LastWin", mpLastWinLabel},         {"NoMaster", mpNoMasterLabel},      {"Player", mpPlayerLabel},
        {"Station", mpStationLabel},         {"GameId", mpGameIdLabel},          {"Disclaimer", mpDisclaimerLabel},
        {"BillStatus", mpDeviceLabels[0]},   {"TicketStatus", mpDeviceLabels[1]}, {"CoinStatus", mpDeviceLabels[2]},
        {"JackpotWin", mpJackpotWinText},    {"JackpotValue", mpJackpotValueText}, {"JackpotMinBet", mpJackpotMinBet}};
    for (const auto& [key, label] : labels)
        if (name == key)
            return label;
    return nullptr;
}

std::vector<gcn::Widget*> TBottomPanelPALVIN2::GetGlowSprites() const
{
    // Empty slots are left out, so a position in the result need not match the slot in mpGlow.
    std::vector<gcn::Widget*> sprites;
    for (TStyleSprite* sprite : mpGlow)
        if (sprite != nullptr)
            sprites.push_back(sprite);
    return sprites;
}
