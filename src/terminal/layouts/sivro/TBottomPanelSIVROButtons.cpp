// The SIVRO panel's button handler (every press of its buttons and every key of the player
// keyboard arrives here by id), its captions and its end.
#include "layouts/sivro/TBottomPanelSIVRO.h"

#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/bets/BetTypes.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/master/MasterLink.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "lang/TLangMessages.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panel/TStatisticsFrame.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleNumberBar.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>

// Turns action ids into game operations, writes the panel's captions and takes the panel down. A
// press enters through action, where the lock and pop-ups, the open statistics window and the
// jackpot film come first; what is left goes to Dispatch, which matches the id and acts at once or
// hands over to a helper. The helpers look up what they need of client, stake and bets module on
// each press and do nothing when it is missing. mSelectedChip, mEraseMode and mChipBeforeErase
// carry the chip choice from one press to the next.
TBottomPanelSIVRO::~TBottomPanelSIVRO()
{
    // Another panel may have become the current one meanwhile, so the pointer is cleared only
    // while it still names this one.
    if (sCurrent == this)
        sCurrent = nullptr;
    // Listeners and timed tasks go before any member is freed, so that none of them calls into a
    // half-destroyed panel.
    if (mpApp != nullptr) {
        mpApp->RemoveOwnerListeners(static_cast<TBottomPanelSIVRO*>(this), true);
        // Stopped tasks are not found again, so this ends; their queues delete them.
        while (wsfwk_sdl2::TTimedTaskHandler* task = mpApp->FindTask(static_cast<TBottomPanelSIVRO*>(this)))
            mpApp->RemoveTask(task, true);
    }
    mpBlinkTask = nullptr;
    // The base only tests these; they go with the panel.
    mpMessageBox = nullptr;
    // The base destructor runs after this class's unique_ptr members are gone, so a base pointer
    // left set here would point at a freed widget.
    mpLockOverlay = nullptr;
    mpStatisticsFrame = nullptr;
    mpCreditSelectPanel = nullptr;
    mpPayoutPanel = nullptr;
    mpJackpotVideo = nullptr;
    mpJackpotPanel = nullptr;
    mpJackpotWinLabel = nullptr;
    mpJackpotAmountLabel = nullptr;
    mpNumberBar = nullptr;
    mpBoardPanel = nullptr;
    mpStartButton = nullptr;
    for (auto& chip : mpChipButtons)
        chip = nullptr;
    // Children of the parent go from it first; the panel's own children with their owners.
    for (gcn::Widget* beside : {static_cast<gcn::Widget*>(mpPayout.get()),
                                static_cast<gcn::Widget*>(mpMessageBoxOwned.get()),
                                static_cast<gcn::Widget*>(mpClientLock.get())})
        if (beside != nullptr)
            if (auto* container = dynamic_cast<gcn::Container*>(beside->getParent()))
                container->remove(beside);
    // mOwned is declared before the jackpot panels, so by default it would be destroyed after
    // them. Clearing it here makes the pot displays go while those panels still stand.
    mOwned.clear();
    mpPayout.reset();
    mpMessageBoxOwned.reset();
    mpClientLock.reset();
    // Gives back the panel's own reference to each picture. Widgets still alive at this point hold
    // references of their own.
    for (gcn::Image* image : mHeldImages)
        stylecomp::ReleaseImage(image);
    mHeldImages.clear();
}

// Finds a button by its own action id; nth counts only the matches, in the order of the list. With
// two buttons of the same id, nth 0 gives the earlier and nth 1 the later. The result is null when
// there are fewer matches. The radio buttons (clear, chips, neighbour widths) are not in the list
// and have their own getters.
TStyleButton2* TBottomPanelSIVRO::GetButton(const std::string& id, int nth) const
{
    const std::vector<TStyleButton2*> all = {
        mpBtnDenomiPlus, mpBtnDenomiMinus, mpBtnLock,        mpBtnZerroGame,      mpBtnBigSeries,
        mpBtnOrphans,    mpBtnSeries58,    mpBtnNeighb1,     mpBtnPay,            mpBtnStatistics,
        mpBtnTrackRacetrack, mpBtnTrackBoard, mpBtnRepeatBoard, mpBtnRepeatRacetrack, mpBtnStart,
        mpCreditDisplayToggle};
    for (TStyleButton2* button : all) {
        if (button == nullptr || button->GetOwnActionId() != id)
            continue;
        if (nth-- == 0)
            return button;
    }
    return nullptr;
}

// ---- the gate ----------------------------------------------------------------------------------------------

void TBottomPanelSIVRO::action(const gcn::ActionEvent& event)
{
    if (PressTakenByLockOrPopUp(event, mpPayout.get(), mpCreditSelect.get()))
        return;
    // The open statistics window handles its own button. This test stands before the film's, so
    // the window still gets that press while the film is showing.
    if (mpStatistics && mpStatistics->isVisible() && event.getId() == "btnStatistics") {
        mpStatistics->action(event);
        return;
    }
    // While the film is visible the remaining presses are dropped, whatever their id.
    if (mpJackpotFilm && mpJackpotFilm->isVisible())
        return;
    ShowInsertCredit();
    Dispatch(event);
}

// ---- the ids -------------------------------------------------------------------------------------------------

void TBottomPanelSIVRO::ChipPressed(int index, const gcn::ActionEvent& /*event*/)
{
    TRaravizeClient* client = RaravizeClient();
    TBetStake* stake = CurrentStake();
    // The index is stored before the tests below, so the choice is kept even when there is no
    // client or stake to take a value from.
    mSelectedChip = index;
    if (client == nullptr || stake == nullptr)
        return;
    const auto value = static_cast<int64_t>(stake->chipValues[static_cast<size_t>(index)]);
    auto* bets = dynamic_cast<TBets*>(GetModule(&Shared::bets));
    // A second press of the chip in use bets it where the cursor stands.
    if (client->GetChipValue() == value && bets != nullptr &&
        bets->CheckSpot(client->GetCursorX(), client->GetCursorY()) == 0)
        client->PlaceBet(client->GetCursorX(), client->GetCursorY());
    else {
        // A second press also lands here when CheckSpot returns non-zero or there is no bets
        // module: the same value is set again and nothing is bet.
        client->SetChipValue(value);
        Logf(LOG_INFO, 0, "Player screen: chip %d selected (%lld)", index + 1, static_cast<long long>(value));
    }
}

// Follows the state of the clear radio button: selected enters or continues erase mode, not
// selected restores the chip and then clears the bets. The chip in use is remembered only on
// entry, because a further press within the mode would find mSelectedChip already moved and
// overwrite the remembered one.
void TBottomPanelSIVRO::ClearPressed()
{
    TRaravizeClient* client = RaravizeClient();
    if (client == nullptr || mpBtnClear == nullptr)
        return;
    if (mpBtnClear->isSelected()) {
        // Erase mode: every touch on the board clears its cell until a touch finds an empty one.
        if (client->GetBetAt(client->GetCursorX(), client->GetCursorY()) > 0)
            client->ClearBetAtCursor();
        // The erase chip's value is also at the stake's spare places: the chip change it brings
        // moves the chip index there, so the chip in use is kept for the mode's end.
        if (!mEraseMode)
            mChipBeforeErase = mSelectedChip;
        client->SetChipValue(0);
        mEraseMode = true;
        return;
    }
    RestoreChipSelection();
    client->ClearBets(true);
}

// Needs credit, no bet, a lock level that permits cash-out and the balance manager's own consent;
// payout mode 1 rules it out altogether. For example, credit 500 with bet 0 can pass, but credit
// 500 with bet 10 cannot until the bet is gone.
bool TBottomPanelSIVRO::CanPlayerPayout() const
{
    if (mpGameClient == nullptr || mPayoutButtonMode == 1)
        return false;
    TBalanceManager* balance = mpGameClient->GetBalanceManager();
    return balance != nullptr && AvailableCredits() > 0 && balance->LocksAllowCashOut(mpGameClient->GetLocks().GetLockLevel()) &&
           BetCredit() == 0 && balance->CanPayOut();
}

// A true result also guarantees that mpCreditSelect is set, and the callers use the pointer on the
// strength of it. Any non-zero setting allows the change.
bool TBottomPanelSIVRO::CanChangeDenomination() const
{
    return mAllowDenominationSelectWhilePlaying != 0 && BetCredit() <= 0 && mpCreditSelect != nullptr;
}

void TBottomPanelSIVRO::PayPressed()
{
    // With setting 2 this branch always returns, so the pay button never reaches the payout code
    // below.
    if (mAllowDenominationSelectWhilePlaying == 2) {
        // The pay key of this setting steps the denomination; it follows the denomination's rule.
        if (AvailableCredits() > 0 && BetCredit() == 0 && CanChangeDenomination())
            mpCreditSelect->SelectNext();
        return;
    }
    if (!CanPlayerPayout()) {
        Logf(LOG_INFO, 0, "SIVRO: pay pressed while a payout is not possible (credit %lld, bet %lld, mode %d): "
             "nothing paid", static_cast<long long>(AvailableCredits()), static_cast<long long>(BetCredit()),
             mPayoutButtonMode);
        return;
    }
    // Mode 2 starts the payout directly on the standalone balance manager and does not open the
    // payout panel.
    if (mPayoutButtonMode == 2) {
        auto* ledger = dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager());
        if (ledger != nullptr) {
            Logf(LOG_INFO, 0, "Player screen: CASH OUT pressed");
            ledger->StartPayout(ledger->GetCashoutAmount(false));
        }
        return;
    }
    Logf(LOG_INFO, 0, "Player screen: CASH OUT pressed");
    if (mpApp != nullptr)
        mpApp->PostAction("CashOutButtonPressed", nullptr, wsfwk_sdl2::AHT_ANY);
    if (mpPayout) {
        // The mode is set and the panel raised before Show, so that it appears in its player form
        // and over its siblings.
        mpPayout->SetAttendantMode(false);
        mpPayout->requestMoveToTop();
        mpPayout->Show();
    }
}

void TBottomPanelSIVRO::DenominationPressed(const std::string& id)
{
    if (!CanChangeDenomination()) {
        Logf(LOG_INFO, 0, "SIVRO: %s refused (bets on the table or the setting off)", id.c_str());
        return;
    }
    // The plain id steps with SelectNext without a range test; plus and minus do nothing once
    // there is no higher or lower value.
    if (id == "btnDenomi")
        mpCreditSelect->SelectNext();
    else if (id == "btnDenomiPlus" && mpCreditSelect->CanSelectHigher())
        mpCreditSelect->SelectHigher();
    else if (id == "btnDenomiMinus" && mpCreditSelect->CanSelectLower())
        mpCreditSelect->SelectLower();
}

void TBottomPanelSIVRO::NeighboursPressed(bool oneWidth)
{
    TRaravizeClient* client = RaravizeClient();
    auto* bets = dynamic_cast<TBets*>(GetModule(&Shared::bets));
    if (client == nullptr || bets == nullptr ||
        bets->GetBetType(client->GetCursorX(), client->GetCursorY()) != BT_STRAIGHT_UP)
        return;
    // One id uses the width picked with the selector, the other the fixed lateral maximum. After
    // "btnSetNeighbWide3", "btnNeighb1" calls Neighbours(3, 6), while "btnNeighb" with the default
    // maximum calls Neighbours(4, 4).
    if (oneWidth)
        client->Neighbours(static_cast<int>(mNeighbourWidth), 6);
    else
        client->Neighbours(mLateralBetMaxWidth, 4);
}

void TBottomPanelSIVRO::StartPressed()
{
    TBalanceManager* balance = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
    // The active state is tested here as well because the id can also come from the keyboard, not
    // just from the button on the screen.
    if (mpBtnStart == nullptr || !mpBtnStart->IsActive() || balance == nullptr || balance->GetCredits().Sum() == 0)
        return;
    const int code = whclient_GameStart(CurrentLink());
    if (code != 0) {
        // Not queued: the player may press again.
        Logf(LOG_SILENT, 0, "GAME_START signal NOT sent to wheelhost (code %d).", code);
        return;
    }
    Logf(LOG_SILENT, 0, "GAME_START signal sent to wheelhost.");
    // Done only after the signal was sent: further presses are then ignored until the button is
    // made active again.
    mpBtnStart->SetActive(false);
}

// Tests the ids in turn, and each match returns. Ids that need the client are skipped when there
// is none, and an id that matches nothing ends without effect.
void TBottomPanelSIVRO::Dispatch(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    TRaravizeClient* client = RaravizeClient();
    TBetStake* stake = CurrentStake();
    if (id == "btnChip") {
        // Steps to the next chip and wraps from the last to the first. Unlike a press of a
        // numbered chip, this never places a bet.
        mSelectedChip = (mSelectedChip + 1) % kChips;
        if (client != nullptr && stake != nullptr)
            client->SetChipValue(static_cast<int64_t>(stake->chipValues[static_cast<size_t>(mSelectedChip)]));
        return;
    }
    // The length is tested first, so id[7] is in range. "btnChip3" gives '3' - '1' = 2, the
    // zero-based index.
    if (id.size() == 8 && id.compare(0, 7, "btnChip") == 0 && id[7] >= '1' && id[7] <= '6') {
        ChipPressed(id[7] - '1', event);
        return;
    }
    if (client != nullptr) {
        using Op = int (TRaravizeClient::*)();
        // Ids that start a whole group of bets; the variants ending in 1 call the same operation
        // as the plain ones.
        static const std::pair<const char*, Op> kGroups[] = {
            {"btnZerroGame", &TRaravizeClient::ZeroGame}, {"btnBigSeries", &TRaravizeClient::BigSeries},
            {"btnBigSeries1", &TRaravizeClient::BigSeries}, {"btnOrphans", &TRaravizeClient::Orphans},
            {"btnOrphans1", &TRaravizeClient::Orphans},     {"btnSeries58", &TRaravizeClient::Series58}};
        for (const auto& [name, op] : kGroups)
            if (id == name) {
                (client->*op)();
                return;
            }
    }
    if (id == "btnLock") {
        // Locking needs credit or a bet on the table; without either the press is ignored, and
        // only the disabled setting is logged.
        if ((AvailableCredits() > 0 || BetCredit() > 0) && mLockButtonDisabled == 0)
            ToggleLock();
        else if (mLockButtonDisabled != 0)
            Logf(LOG_INFO, 0, "SIVRO: the lock button is off (LOCK_BUTTON_DISABLED)");
        return;
    }
    if (id == "btnLang") {
        if (auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages))
            lang->SwitchToNextLanguage();
        return;
    }
    if (id == "btnClear") {
        ClearPressed();
        return;
    }
    if (client != nullptr) {
        if (id == "btnRepeat") {
            client->RepeatOrDoubleAll();
            return;
        }
        if (id == "btnBet") {
            client->PlaceBet(client->GetCursorX(), client->GetCursorY());
            return;
        }
        if (id == "btnMem") {
            // Result 1 means the bets were saved and 2 that they were loaded; with other results
            // no message appears.
            const int result = client->BetsMemory();
            if (mpMessageBox != nullptr && (result == 1 || result == 2))
                mpMessageBox->ShowMessage("", result == 1 ? "SAVED TO MEMORY" : "LOADED FROM MEMORY", "", 2500, 0,
                                          result == 1 ? 210 : 211, 0);
            return;
        }
        if (id == "btnMax") {
            auto* bets = dynamic_cast<TBets*>(GetModule(&Shared::bets));
            if (bets != nullptr && bets->GetBetType(client->GetCursorX(), client->GetCursorY()) == BT_STRAIGHT_UP)
                client->MaxBet(false);
            return;
        }
    }
    if (id == "btnNeighb" || id == "btnNeighb1") {
        NeighboursPressed(id == "btnNeighb1");
        return;
    }
    if (id.size() == 17 && id.compare(0, 16, "btnSetNeighbWide") == 0 && id[16] >= '1' && id[16] <= '4') {
        // Here the digit itself is the width, not an index: "btnSetNeighbWide3" stores 3.
        // NeighboursPressed reads it later.
        mNeighbourWidth = id[16] - '0';
        return;
    }
    if (id == "btnTrack") {
        if (client != nullptr)
            client->SetLateralWidth(0);
        // The 3 travels inside the pointer value itself, so there is no object to free and a
        // listener must not dereference it.
        if (mpApp != nullptr)
            mpApp->PostAction("ToggleTrackMode", reinterpret_cast<void*>(intptr_t{3}), wsfwk_sdl2::AHT_ANY);
        if (mpGameMessageLabel != nullptr)
            mpGameMessageLabel->setVisible(false);
        return;
    }
    if (id == "btnStatistics") {
        if (mpStatistics) {
            // A visible window has already taken this press in action, so a press coming that way
            // finds it hidden and Toggle opens it, raised above its siblings.
            mpStatistics->requestMoveToTop();
            mpStatistics->Toggle();
        }
        return;
    }
    if (id == "btnStart") {
        StartPressed();
        return;
    }
    if (id == "btnHelp") {
        if (mpApp != nullptr)
            mpApp->PostAction("ShowHelp", nullptr, wsfwk_sdl2::AHT_ANY);
        return;
    }
    if (id == "btnDenomi" || id == "btnDenomiPlus" || id == "btnDenomiMinus") {
        DenominationPressed(id);
        return;
    }
    if (id == "btnPay") {
        PayPressed();
        return;
    }
    if (id == "btnCreditDisplayToggle") {
        // The base handles the toggle first, because the caption below is chosen from
        // mShowInCredits as it stands afterwards.
        TBottomPanel::action(event);
        SetTextIfChanged(mpCaptions[kCredit], mShowInCredits ? MyUtils::ToUpper(Message(1011, "Credits"))
                                                             : GetCurrency());
        return;
    }
}

// ---- captions ---------------------------------------------------------------------------------------------------

void TBottomPanelSIVRO::SetCaptions()
{
    // This one test stands for the whole row: the other captions are used below without a test, so
    // they must be made together with the credit caption.
    if (mpCaptions[kCredit] == nullptr)
        return;
    struct Row {
        Value value;
        int32_t message;
        const char* text;
    };
    static const Row kRows[] = {{kBet, 1013, "BET"},         {kLastBet, 1014, "LAST BET"}, {kWin, 1012, "WIN"},
                                {kLastWin, 1010, "LAST WIN"}, {kMaxWin, 1016, "MAX WIN"}};
    // The credit caption stays out of the table because its text depends on the display mode: the
    // word for credits, or the currency.
    mpCaptions[kCredit]->SetText(mShowInCredits ? MyUtils::ToUpper(Message(1011, "Credits")) : GetCurrency(), 0);
    for (const Row& row : kRows)
        mpCaptions[static_cast<size_t>(row.value)]->SetText(MyUtils::ToUpper(Message(row.message, row.text)), 0);
    if (mpMalfunctionLabel != nullptr)
        mpMalfunctionLabel->SetText(Message(765, "Malfunction voids all plays and pays"), 0);
    if (mpBoardLabel != nullptr) {
        // Stays 0 when the application is not a TDBApplication, and the label then reads "BOARD:
        // 0".
        int station = 0;
        if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
            station = db->GetOwnInstance().TYPE_NUMBER;
        mpBoardLabel->SetText("BOARD: " + std::to_string(station), 0);
    }
}

void TBottomPanelSIVRO::SetChipButtonValues(const int64_t values[kChips])
{
    TBottomPanel::SetChipButtonValues(values);
    // Mode 4 shows money in either case, modes 6 and 7 only while credits are not being shown; in
    // other modes the plain number is written.
    const bool inCurrency = ((mDisplayMode == 6 || mDisplayMode == 7) && !mShowInCredits) || mDisplayMode == 4;
    for (size_t i = 0; i < mpChips.size(); ++i) {
        if (mpChips[i] == nullptr)
            continue;
        std::string caption;
        // The value 33333 marks the "max" chip and must not be shown as a number; 0 leaves the
        // caption empty. A value of 25 outside the currency modes gives "25".
        if (values[i] == 33333)
            caption = "max";
        else if (values[i] != 0)
            caption = inCurrency ? StakeMoneyText(values[i]) : MyUtils::IntToStr(values[i]);
        // The caption is set only when it differs, so repeated calls with the same values leave
        // the button untouched.
        if (mpChips[i]->getCaption() != caption)
            mpChips[i]->SetCaption(caption);
    }
}
