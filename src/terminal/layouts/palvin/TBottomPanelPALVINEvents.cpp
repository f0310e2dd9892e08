// The PALVIN player screen's round and client events: bets open and closed, the winning number,
// the view switch, the screen saver, a stake change, the client lock.
#include "layouts/palvin/TBottomPanelPALVIN.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/bets/TBetStake.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "layouts/palvin/PalvinRules.h"
#include "screen/board/TBoardPanel.h"
#include "screen/widgets/TStyleLights.h"

#include <guichan/actionevent.hpp>

namespace {

// The counterpart of Post: the pointer is the number itself, so a null pointer reads as 0.
int64_t PvValueOf(void* value) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(value)); }

} // namespace

void TBottomPanelPALVIN::OnClearBetValueToDisplay()
{
    TBottomPanel::OnClearBetValueToDisplay();
    // FrameMeters copies a running bet or win back on its next frame, so a bet placed before this
    // call is not lost from the meter.
    mLastBetCredit = 0;
    mLastWonCredit = 0;
}

void TBottomPanelPALVIN::OnBetsGivenBack()
{
    // The bet and win meters keep the last round's; a round whose bets went back had neither.
    TBottomPanel::OnBetsGivenBack();
    // Done at once, whereas OnBetsOpen leaves the finished round's figures up for a while.
    mLastBetCredit = 0;
    mLastWonCredit = 0;
}

void TBottomPanelPALVIN::OnBetsOpen()
{
    if (mpLights) {
        // The lights stop and lose their target; -1 lies outside the 0 to 37 that OnWinNumber lets
        // through, so the old number cannot be taken for the new round's.
        mpLights->mRunning = false;
        mpLights->mTargetNumber = -1;
    }
    if (mpBtnStart != nullptr)
        mpBtnStart->SetActive(true);
    // The last bet and win stay readable for a delay of 3000 after betting opens, then the task
    // clears them. The start button is already active by then.
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanelPALVIN>(
                           this, &TBottomPanelPALVIN::OnClearBetValueToDisplay, 3000,
                           wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                           "TBottomPanelPALVIN::OnClearBetValueToDisplay, 3000"),
                       0);
}

// Takes the last winning image away, sets the lights running and withdraws the start permission,
// then lets the base class close its side.
void TBottomPanelPALVIN::OnBetsClosed()
{
    if (mpWinImages)
        mpWinImages->ShowImage(-1);
    if (mpLights)
        mpLights->mRunning = true;
    if (mpBtnStart != nullptr)
        mpBtnStart->SetActive(false);
    // The eraser is not kept into the next round.
    TBetStake* stake = CurrentStake();
    // The eraser is chip 0 with the value 0; a chip 0 that has a value is kept. The change is made
    // as a press of "btnChip2", which leads to ChipPressed(1), so it passes the same guards as a
    // player's press and is dropped when a lock or pop-up takes it.
    if (mSelectedChip == 0 && stake != nullptr && stake->chipValues[0] == 0)
        action(gcn::ActionEvent(this, "btnChip2"));
    TBottomPanel::OnBetsClosed();
}

void TBottomPanelPALVIN::OnWinNumber(const std::string& name, void* value)
{
    const int64_t number = PvValueOf(value);
    // Numbers outside 0 to 37 are dropped before they reach the history, the lights or the image
    // list.
    if (number < 0 || number > 37)
        return;
    AddWinNumber(name, static_cast<int32_t>(number));
    if (mpLights)
        mpLights->mTargetNumber = static_cast<int>(number);
    if (mpWinImages)
        mpWinImages->ShowImage(static_cast<int32_t>(number));
}

void TBottomPanelPALVIN::OnTableTrackToggle(const std::string& /*name*/, void* value)
{
    const int64_t view = PvValueOf(value);
    // Only 1, the board, and 2, the racetrack, are views; any other value leaves the screen as it
    // is.
    if (view != 1 && view != 2)
        return;
    const bool board = view == 1;
    TRaravizeClient* client = RaravizeClient();
    // The board view has no wide bet buttons, so a width left over from the racetrack must not act
    // on bets placed there.
    if (board && client != nullptr)
        client->SetLateralWidth(0);
    // Each view shows its own switch button; the special bets belong to the board and the wide
    // bets to the racetrack.
    SetVisibleIfChanged(mpBtnTrack, board);
    SetVisibleIfChanged(mpBtnTrackRacetrack, !board);
    for (TStyleButton2* special : {mpBtnZerroGame, mpBtnBigSeries, mpBtnOrphans, mpBtnSeries58, mpBtnMax})
        SetVisibleIfChanged(special, board);
    for (TStyleRadioButton* wide : mpWideBetButtons)
        SetVisibleIfChanged(wide, !board);
    if (board || client == nullptr)
        return;
    static const int kWidths[kWideBets] = {0, 1, 2, 4, 6};
    // Back on the racetrack, the width cleared for the board is restored from the radio button
    // still selected: with the fourth one selected the client gets 4. With none selected the
    // client's width is untouched.
    for (int i = 0; i < kWideBets; ++i)
        if (mpWideBetButtons[static_cast<size_t>(i)] != nullptr && mpWideBetButtons[static_cast<size_t>(i)]->isSelected()) {
            client->SetLateralWidth(kWidths[i]);
            return;
        }
}

void TBottomPanelPALVIN::OnScreenSaverShow()
{
    // Leaves a neutral screen for the next player: width 0, view 2 asked for and chip 1 chosen.
    // The index, the client's chip value and the radio button are set together so that they agree.
    SelectWideBet(0, 0);
    Post("ToggleTrackMode", 2);
    mSelectedChip = 1;
    TBetStake* stake = CurrentStake();
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && stake != nullptr)
        client->SetChipValue(static_cast<int64_t>(stake->chipValues[1]));
    if (mpChips[1] != nullptr)
        mpChips[1]->setSelected(true);
}

void TBottomPanelPALVIN::OnBetsStakeChange(const std::string& /*name*/, void* value)
{
    auto* stake = static_cast<TBetStake*>(value);
    TBetStake* current = CurrentStake();
    // An event without a stake falls back on the current one. The button captions come from the
    // stake in the event, while the client's chip value and the denomination come from the current
    // stake.
    if (stake == nullptr)
        stake = current;
    if (stake == nullptr)
        return;
    TRaravizeClient* client = RaravizeClient();
    // The chosen position is kept, not its value: with chip 2 selected, the client gets whatever
    // chip 2 is worth in the current stake.
    if (client != nullptr && current != nullptr)
        client->SetChipValue(static_cast<int64_t>(current->chipValues[static_cast<size_t>(mSelectedChip)]));
    if (mpBtnDenomi != nullptr && mpGameClient != nullptr && current != nullptr) {
        const int64_t credits = mpGameClient->FromVirtualCredits(current->GetMinimal(1));
        mpBtnDenomi->SetCaption(MyUtils::ToLower(MoneyText(credits), false) + " " + GetCurrency(), 0);
    }
    int64_t values[kChips] = {};
    for (int i = 0; i < kChips; ++i)
        values[i] = static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]);
    SetChipButtonValues(values);
    // The chips are radio buttons, which the base's captions leave alone.
    for (int i = 0; i < kChips; ++i)
        if (mpChips[static_cast<size_t>(i)] != nullptr)
            mpChips[static_cast<size_t>(i)]->SetCaption(palvin::ChipCaption(values[i]));
}

void TBottomPanelPALVIN::OnClientLock()
{
    TBottomPanel::OnClientLock();
    // The base class has been told already; a panel without widgets has nothing more to disable.
    if (mpBtnStart == nullptr)
        return;
    Logf(LOG_INFO, 0, "Player screen: locked (level %d)", LockLevel());
    setEnabled(false);
    // The board is disabled on its own, besides the panel.
    if (mpBoard)
        mpBoard->setEnabled(false);
    // Hiding the table alone would not last, as logic() sets its visibility again each frame; the
    // flag is what MetersShown reads.
    mMetersLocked = true;
    if (mpMetersList)
        mpMetersList->setVisible(MetersShown());
}

void TBottomPanelPALVIN::OnClientUnlock()
{
    TBottomPanel::OnClientUnlock();
    if (mpBtnStart == nullptr)
        return;
    Logf(LOG_INFO, 0, "Player screen: unlocked");
    setEnabled(true);
    if (mpBoard)
        mpBoard->setEnabled(true);
    // The flag must fall before MetersShown is asked. The meters still stay hidden if the
    // statistics window is open.
    mMetersLocked = false;
    if (mpMetersList)
        mpMetersList->setVisible(MetersShown());
}
