// The SIVRO panel following the round and the station: bets open and closed, the number, locks,
// the view switch, the screen saver, the stake change, the start blink, the reminder to insert
// credit and the chip selection restored after the erase mode.
#include "layouts/sivro/TBottomPanelSIVRO.h"

#include "app/TSystemGUI.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/TBetStake.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TVideoPanel.h"

#include <guichan/actionevent.hpp>

namespace {

// A handler's number travels in the pointer itself and is never dereferenced: OnScreenSaverShow
// posts its view 2 packed the same way.
int64_t SivroValueOf(void* data) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(data)); }

// Gives null when there is no application, no such module, or a module of another type, so the
// caller has to test it.
TGameSA* SivroAutomaton()
{
    return gApplication != nullptr ? dynamic_cast<TGameSA*>(gApplication->FindModule("GameSA1")) : nullptr;
}

} // namespace

// ---- state the handlers read ---------------------------------------------------------------------------

MasterLinkClient* TBottomPanelSIVRO::CurrentLink()
{
    // Looked up on every call and not kept, so a link exchanged in the manager is picked up the
    // next time. The result is null without a manager or a link.
    auto* wheels =
        gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
    const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    return link.get();
}

void TBottomPanelSIVRO::Press(const std::string& id, gcn::Widget* source)
{
    // Runs the panel's action handler at once, with an event built here, so a choice made in code
    // takes the same path as a touched button.
    action(gcn::ActionEvent(source, id));
}

bool TBottomPanelSIVRO::IsAfterGameDone()
{
    // MakeJackpotArea drops the film when its video does not load, and then this is always true;
    // otherwise it is true whenever the film is not visible.
    return !mpJackpotFilm || !stylecomp::IsVisibleInAll(mpJackpotFilm.get());
}

// ---- bets open and closed, the number -------------------------------------------------------------------

void TBottomPanelSIVRO::OnBetsOpen()
{
    if (mpBtnStart != nullptr)
        mpBtnStart->SetActive(true);
    // One clear per bets-open, none cancelled: the last round's bet and win stay for 3 s.
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanel>(this, &TBottomPanel::OnClearBetValueToDisplay, 3000,
                                                                wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                                "TBottomPanelSIVRO::OnClearBetValueToDisplay, 3000"),
                       0);
}

void TBottomPanelSIVRO::OnBetsClosed()
{
    // Without a start button only the base's handling runs, and the chip selection is left as it
    // is.
    if (mpBtnStart == nullptr) {
        TBottomPanel::OnBetsClosed();
        return;
    }
    // This comes before the chip test below, because leaving the erase mode can change
    // mSelectedChip.
    RestoreChipSelection();
    mpBtnStart->SetActive(false);
    TBetStake* stake = CurrentStake();
    // A stake may have 0 in its first chip place. With that place selected there would be no chip
    // value to bet, so btnChip2 is pressed instead.
    if (mSelectedChip == 0 && stake != nullptr && stake->chipValues[0] == 0)
        Press("btnChip2", this);
    TBottomPanel::OnBetsClosed();
}

void TBottomPanelSIVRO::OnWinNumber(const std::string& name, void* value)
{
    const int64_t number = SivroValueOf(value);
    // 0 to 37 are taken, both ends included; a value such as -1 or 38 is dropped before it reaches
    // the history.
    if (number < 0 || number > 37)
        return;
    AddWinNumber(name, static_cast<int32_t>(number));
}

// ---- locks ------------------------------------------------------------------------------------------------

void TBottomPanelSIVRO::SetValuesVisible(bool visible)
{
    for (TStyleLabel* label : mpValues)
        if (label != nullptr)
            label->setVisible(visible);
}

void TBottomPanelSIVRO::OnClientLock()
{
    TBottomPanel::OnClientLock();
    // A lock can arrive before the board is made; then only the base's part applies.
    if (!mpBoard)
        return;
    setEnabled(false);
    mpBoard->setEnabled(false);
    // Only lock 1 hides the amounts. Under another lock they stay readable while the panel and the
    // board take no input.
    if (mpGameClient != nullptr && mpGameClient->GetLocks().IsLocked(1))
        SetValuesVisible(false);
}

void TBottomPanelSIVRO::OnClientUnlock()
{
    TBottomPanel::OnClientUnlock();
    if (!mpBoard)
        return;
    setEnabled(true);
    mpBoard->setEnabled(true);
    // Shown without asking which lock it was, since showing labels that are already visible
    // changes nothing.
    SetValuesVisible(true);
}

// ---- the view, the screen saver, the stake ------------------------------------------------------------------

void TBottomPanelSIVRO::OnTableTrackToggle(const std::string& /*name*/, void* value)
{
    if (mpGameMessageLabel == nullptr)
        return;
    // Only 1 and 2 are views. Another value returns before the buttons or the message line are
    // touched.
    const int64_t view = SivroValueOf(value);
    if (view == 1) {
        if (TRaravizeClient* client = RaravizeClient())
            client->SetLateralWidth(0);
        mpBtnTrackBoard->setVisible(true);
        mpBtnTrackRacetrack->setVisible(false);
        mpGameMessageLabel->setY(769);
    } else if (view == 2) {
        mpBtnTrackBoard->setVisible(false);
        mpBtnTrackRacetrack->setVisible(true);
        mpGameMessageLabel->setY(790);
    } else {
        return;
    }
    TGameSA* automaton = SivroAutomaton();
    // Set after either view change: the line stays hidden while the automaton prepares the client,
    // and shows when there is no automaton to ask.
    mpGameMessageLabel->setVisible(automaton == nullptr || !automaton->IsPreparingClient());
}

void TBottomPanelSIVRO::OnScreenSaverShow()
{
    TRaravizeClient* client = RaravizeClient();
    if (client != nullptr)
        client->SetLateralWidth(0);
    // The view number is packed into the pointer, the form SivroValueOf unpacks.
    if (mpApp != nullptr)
        mpApp->PostAction("ToggleTrackMode", reinterpret_cast<void*>(intptr_t{2}), wsfwk_sdl2::AHT_ANY);
    // The selection goes back to index 1, the second chip, even when no client or stake is there
    // to receive its value.
    mSelectedChip = 1;
    if (client != nullptr && CurrentStake() != nullptr)
        client->SetChipValue(static_cast<int32_t>(CurrentStake()->chipValues[1]));
}

void TBottomPanelSIVRO::OnBetsStakeChange(const std::string& name, void* value)
{
    // The selection is kept as a position, not a value: with index 2 selected, a change from chips
    // 1, 5, 10 to 10, 50, 100 moves the client from 10 to 100.
    TBetStake* stake = CurrentStake();
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && stake != nullptr)
        client->SetChipValue(static_cast<int32_t>(stake->chipValues[static_cast<size_t>(mSelectedChip)]));
    RefreshChipButtons(name, value);
}

// ---- the panel's own operations ------------------------------------------------------------------------------

void TBottomPanelSIVRO::RestoreChipSelection()
{
    // mChipBeforeErase is used only in the erase mode, so the flag must be read here before it is
    // cleared below. Outside that mode the current chip is simply sent again.
    if (mEraseMode)
        mSelectedChip = mChipBeforeErase;
    TBetStake* stake = CurrentStake();
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && stake != nullptr)
        client->SetChipValue(static_cast<int32_t>(stake->chipValues[static_cast<size_t>(mSelectedChip)]));
    mEraseMode = false;
    if (mpBtnClear != nullptr)
        mpBtnClear->SetSelected(false);
}

void TBottomPanelSIVRO::ShowInsertCredit()
{
    // One credit, either free or already on the table, is enough to suppress the reminder.
    if (AvailableCredits() >= 1 || BetCredit() >= 1)
        return;
    TRaravizeClient* client = RaravizeClient();
    // No reminder while bets are closed, when inserted credit could not be staked at once.
    if (client == nullptr || !client->CanPlaceBets())
        return;
    const std::string text = Message(201, "--- INSERT CREDIT ---");
    if (mpGui != nullptr)
        mpGui->ShowPopupMessage("", text, "", 3500, -1, 206, -1);
    if (mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("", text, "", 3500, 0, 0, 0);
}

void TBottomPanelSIVRO::BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* /*data*/)
{
    if (mpBtnStart == nullptr)
        return;
    // Reset first, so the button returns to its normal look as soon as the credit or the link's
    // state no longer calls for blinking. Only the look changes here, not whether the button is
    // active.
    mpBtnStart->mLookInactive = false;
    const bool credit = BetCredit() > 0 || AvailableCredits() > 0;
    // Even runs give the inactive look: runs 1, 2, 3, 4 show normal, inactive, normal, inactive.
    // Without a task the look stays normal.
    if (credit && whclient_GetStateItem18(CurrentLink()) >= 1)
        mpBtnStart->mLookInactive = task != nullptr && task->GetRunCount() % 2 == 0;
}
