// The KORVA panel following the round: bets open and closed, the number, the wins with the
// marquee, the credit poll, locks, messages, the view switch, back to start and the start blink.
#include "layouts/korva/TBottomPanelKORVA.h"

#include "app/TSystemGUI.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/bets/TBetSpot.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleScrollingComponent.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/label/Tlabel.h"
#include "gui/TAppGuiModule.h"
#include "lang/TLangMessages.h"
#include "layouts/korva/KorvaCaptions.h"
#include "layouts/korva/KorvaRules.h"
#include "layouts/korva/TPresetsPanelKORVA.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/widgets/TStyleLights2.h"

#include <guichan/widgets/container.hpp>

namespace {

// The event's pointer argument is never dereferenced: the number travels in the pointer itself.
// OnScreenSaverShow builds such a payload from 2, and reading that one back here gives 2.
int64_t KorvaValueOf(void* data) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(data)); }

// Takes null, so handlers can pass controls the layout did not create. Unlike SetVisibleIfChanged,
// which the frame code uses, it writes the flag without comparing first.
void ShowWidget(gcn::Widget* widget, bool visible)
{
    if (widget != nullptr)
        widget->setVisible(visible);
}

} // namespace

// ---- state the handlers read ---------------------------------------------------------------------------

std::string TBottomPanelKORVA::MoneyOf(int64_t virtualCredits) const { return StakeMoneyText(virtualCredits); }

// The panel stays owned by mpPresets; callers get a plain pointer that they must not delete.
gcn::Widget* TBottomPanelKORVA::GetPresetsPanel() { return mpPresets.get(); }

// Queues a counted task that calls the given method on this panel after ms. The task works through
// this panel's own pointer, so the panel must still exist when it runs. Without an application
// nothing is queued and the method is not called.
void TBottomPanelKORVA::AddOnceTask(void (TBottomPanelKORVA::*method)(), uint32_t ms, const char* label)
{
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanelKORVA>(this, method, ms,
                                                                    wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, label),
                       0);
}

// ---- bets open and closed -------------------------------------------------------------------------------

void TBottomPanelKORVA::OnBetsOpen()
{
    // Takes off the winning-number lights that OnWinsCalculated set on both small boards. The two
    // are handled as a pair: if one is missing, neither is cleared.
    if (mpMiniTrack && mpMiniTable) {
        mpMiniTrack->clear();
        mpMiniTable->clear();
    }
    // FrameJackpot measures the lucky number window from this stamp. Zero is reserved for closed
    // bets, see OnBetsClosed.
    mBetsOpenStamp = MyUtils::GetTicks();
    // Clears the last announcement. Hiding the sprites matters for the next one too: FrameJackpot
    // restarts an animation from its beginning only when it finds the sprite hidden.
    ShowWidget(mpGoldSelector, false);
    ShowWidget(mpSilverSelector, false);
    if (mpGoldSprite != nullptr)
        mpGoldSprite->SetVisible(false);
    if (mpSilverSprite != nullptr)
        mpSilverSprite->SetVisible(false);
    if (mpLuckyPicture)
        mpLuckyPicture->ShowImage(-1);
    // A history of fewer than five numbers is taken as incomplete and fetched again; with five or
    // more the list is left alone.
    if (GetHistoryCopy().size() < 5)
        RefreshWinNumberHistory(true, true);
    // The old round's figures stay readable for a while after betting has reopened: the bet value
    // goes after 5 seconds, the last win after 7. The second task also sends the game start, so
    // changing its delay moves that as well.
    AddOnceTask(&TBottomPanelKORVA::OnClearBetValueToDisplay, 5000, "TBottomPanelKORVA::OnClearBetValueToDisplay, 5000");
    // The task runs after 7000 ms; its label keeps the number it always had.
    AddOnceTask(&TBottomPanelKORVA::OnHideLastWinNumberInfo, 7000, "TBottomPanelKORVA::OnHideLastWinNumberInfo, 3000");

    // A repeat armed by a long press plays the last bets again and starts, while there is credit.
    if (mpRepeatButton != nullptr && mpRepeatButton->IsSelected()) {
        // With credit the bets are placed first and start is pressed after them; the other way
        // round, start would be pressed before the repeated bets are down. This branch leaves the
        // button selected, so the repeat stays armed for the next opening.
        if (Credits() != 0) {
            if (mpMessageBox != nullptr)
                mpMessageBox->ShowMessage("", Message(1531, korva::DefaultText(1531)), "", 3500);
            if (TRaravizeClient* client = RaravizeClient())
                client->RepeatOrDoubleAll();
            Press("btnStart", this);
        } else {
            // Without credit there is nothing to repeat with, so the repeat is disarmed here and
            // neither bets nor start are sent.
            mpRepeatButton->SetSelected(false);
        }
    }
}

// Puts the panel into its closed state and settles on a usable chip before the base class does its
// own closing work.
void TBottomPanelKORVA::OnBetsClosed()
{
    if (mpLastWinPicture)
        mpLastWinPicture->ShowImage(-1);
    // Zero tells FrameJackpot that no betting time is running, so it passes an elapsed time of 0.
    mBetsOpenStamp = 0;
    // Kiosk mode keeps its start button; elsewhere it stays hidden until OnHideLastWinNumberInfo
    // brings it back in the next round.
    if (mpStart != nullptr && !IsKioskMode())
        mpStart->setVisible(false);
    // A value of 0 in the first slot means there is no chip there (SetChipButtonValues leaves its
    // caption empty). If that slot is the selected one, the second chip's button is pressed in its
    // place.
    if (mSelectedChip == 0) {
        TBetStake* stake = CurrentStake();
        if (stake != nullptr && stake->chipValues[0] == 0)
            Press("btnChip2", nullptr);
    }
    TBottomPanel::OnBetsClosed();
}

void TBottomPanelKORVA::OnBetsGivenBack()
{
    // The bet and win meters keep the last round's; a round whose bets went back had neither.
    TBottomPanel::OnBetsGivenBack();
    // Both must be reset by hand: drawLogic copies the bet into mLastBetCredit only while it is
    // not 0, so a returned bet would stay on the meter.
    mLastBetCredit = 0;
    mLastWonCredit = 0;
}

// ---- the number and the wins --------------------------------------------------------------------------------

void TBottomPanelKORVA::OnWinNumber(const std::string& name, void* value)
{
    // Numbers from 0 to 37 are accepted, both ends included. A -1 or a 38 leaves the history and
    // the video untouched.
    const auto number = static_cast<int32_t>(KorvaValueOf(value));
    if (number < 0 || number > 37)
        return;
    AddWinNumber(name, number);
    if (mpApp != nullptr)
        mpApp->PostAction("VideoZoomIn", nullptr, wsfwk_sdl2::AHT_ANY);
}

// While the poll is off the credit is not refreshed from outside, and the win meter gets its time
// to count up. OnCreditPollOn is the counterpart, which resumes the poll and lets the credit meter
// count. In kiosk mode neither meter is started this way.
void TBottomPanelKORVA::OnCreditPollOff()
{
    if (mpGameClient != nullptr)
        mpGameClient->DisableCreditPoll();
    if (!IsKioskMode() && mpWinOdo)
        mpWinOdo->AllowCountingFor(2500, 0);
}

void TBottomPanelKORVA::OnCreditPollOn()
{
    if (mpGameClient != nullptr)
        mpGameClient->EnableCreditPoll();
    if (!IsKioskMode() && mpCreditOdo)
        mpCreditOdo->AllowCountingFor(2500, 0);
}

// Shows the result of the round: number lights, picture, last-win label and marquee. It undoes the
// start button's visibility for that time; OnHideLastWinNumberInfo reverses most of this once the
// next bets have been open for 7 seconds.
void TBottomPanelKORVA::OnWinsCalculated(const std::string& /*name*/, void* value)
{
    const auto number = static_cast<int32_t>(KorvaValueOf(value));
    if (number < 0 || number > 37)
        return;
    // Must be stored before BuildMarquee, which lists wins only if this is at least 1. FrameMeters
    // also takes the win meter's value from it.
    mLastWonCredit = mpGameClient != nullptr ? mpGameClient->GetWonCredit() : 0;
    if (mpMiniTrack && mpMiniTable) {
        mpMiniTrack->SetLightState(number, 2);
        mpMiniTable->SetLightState(number, 2);
    }
    if (mpLastWinPicture)
        mpLastWinPicture->ShowImage(number);
    if (mpStart != nullptr && !IsKioskMode())
        mpStart->setVisible(false);
    ShowWidget(mpLastWinLabel, true);
    BuildMarquee();
}

// Rebuilds the scrolling text from nothing: one label for each winning spot, then a delimiter,
// then a gap chosen from the number of wins. A round without a win leaves it empty, yet it is
// still made visible and faded in.
void TBottomPanelKORVA::BuildMarquee()
{
    if (mpMarquee == nullptr)
        return;
    mpMarquee->Clear();
    auto* bets = dynamic_cast<TBets*>(GetModule(&Shared::bets));
    SDL_Renderer* renderer = GetGuiRenderer();
    int lines = 0;
    // OnWinsCalculated stores a win above 0 only when it had a game client, and the credit
    // conversion in the loop relies on that, using mpGameClient without a check of its own.
    if (mLastWonCredit >= 1 && bets != nullptr) {
        auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages);
        const std::string wins = Message(1929, korva::DefaultText(1929));
        // Both bounds are inclusive, so 26 by 11 positions are asked, 286 in all. Positions
        // without a win or without a spot are passed over.
        for (int x = 0; x <= 25; ++x) {
            for (int y = 0; y <= 10; ++y) {
                const int64_t win = bets->GetWin(x, y);
                if (win <= 0)
                    continue;
                const TBetSpot* spot = bets->GetSpot(x, y);
                if (spot == nullptr)
                    continue;
                // The spot's own name is the fallback when there is no language module, and it is
                // also handed to GetMessage as the default text.
                const std::string spotName = lang != nullptr ? lang->GetMessage(spot->textId, spot->name) : spot->name;
                const std::string amount = mShowInCredits
                                               ? std::to_string(mpGameClient->ToVirtualCredits(win))
                                               : MoneyText(win) + " " + GetCurrency();
                auto* line = new Tlabel(renderer, 0, 0, 0, 48, spotName + " " + spot->numbersText + " " + wins + " " + amount,
                                        mpStatusFont, SDL_Color{255, 255, 255, 255},
                                        "label[" + std::to_string(y) + "," + std::to_string(x) + "]");
                // Without a renderer the label is still added, only not rendered in advance.
                if (renderer != nullptr)
                    line->Render();
                // AddItem returning null means the marquee did not take the label, so it is
                // deleted here. Once accepted it must not be deleted by this method.
                if (mpMarquee->AddItem(line, -1, 0) == nullptr)
                    delete line;
                ++lines;
            }
        }
        // The delimiter follows the last win and is not counted in lines, so the gap depends on
        // the wins alone.
        auto* delimiter = new Tlabel(renderer, 0, 0, 0, 48, "\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7", mpStatusFont,
                                     SDL_Color{255, 255, 255, 255}, "delim");
        if (renderer != nullptr)
            delimiter->Render();
        if (mpMarquee->AddItem(delimiter, -1, 0) == nullptr)
            delete delimiter;
    }
    mpMarquee->SetGap(static_cast<float>(korva::MarqueeGap(lines)));
    mpMarquee->setVisible(true);
    mpMarquee->FadeIn();
}

// Runs as the 7000 ms task from OnBetsOpen and clears away what OnWinsCalculated put on the
// screen, then sends the game start.
void TBottomPanelKORVA::OnHideLastWinNumberInfo()
{
    if (mpLastWinPicture)
        mpLastWinPicture->ShowImage(-1);
    // Start comes back only if nothing has disabled it: any mStartDisabled other than 0 keeps it
    // hidden.
    if (mpStart != nullptr && !IsKioskMode())
        mpStart->setVisible(mStartDisabled == 0);
    ShowWidget(mpLastWinLabel, false);
    if (mpMarquee != nullptr)
        mpMarquee->FadeOut();
    SendGameStart();
}

// Called by its timer, or early by FrameWinStats when the phase has moved on. The marquee is faded
// only if it is showing by both visibility checks, the same pair FrameStatus uses.
void TBottomPanelKORVA::OnHideWinStats()
{
    if (mpMarquee != nullptr && mpMarquee->isVisible() && mpMarquee->GetVisible())
        mpMarquee->FadeOut();
    // The task is finished with at this point; clearing the pointer keeps FrameWinStats from
    // asking a task that is gone.
    mpHideWinStatsTask = nullptr;
}

// Blinks by the parity of the task's run count: runs 2, 4 and 6 look inactive, runs 3 and 5 look
// normal. Only the look changes; the button's real active state is not touched.
void TBottomPanelKORVA::BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* /*data*/)
{
    if (mpStart == nullptr || !mpStart->isVisible())
        return;
    // Set back first, so that when the credit runs out in the middle of a blink the button ends in
    // its normal look.
    mpStart->mLookInactive = false;
    const bool credit = BetCredit() > 0 || AvailableCredits() > 0;
    if (credit && whclient_GetStateItem18(CurrentLink()) >= 1)
        mpStart->mLookInactive = task != nullptr && task->GetRunCount() % 2 == 0;
}

// The hint appears only when a player could bet but has nothing to bet with: no kiosk, no credit,
// no bet on the table, and bets open. One placed credit is enough to suppress it.
void TBottomPanelKORVA::ShowInsertCredit()
{
    if (IsKioskMode() || AvailableCredits() >= 1 || BetCredit() >= 1)
        return;
    TRaravizeClient* client = RaravizeClient();
    if (client == nullptr || !client->CanPlaceBets())
        return;
    const std::string text = Message(201, korva::DefaultText(201));
    if (mpGui != nullptr)
        mpGui->ShowPopupMessage("", text, "", 3500, -1, 206, -1);
    if (mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("", text, "", 3500);
}

// ---- locks ---------------------------------------------------------------------------------------------------

void TBottomPanelKORVA::OnClientLock()
{
    TBottomPanel::OnClientLock();
    // This early return also leaves the board, the video and the meters as they were, and posts no
    // HideLadyWindow.
    if (LockKeepsCashOut()) {
        // CASH OUT stays in reach; bets are refused by the lock itself.
        setEnabled(true);
        return;
    }
    if (mpApp != nullptr)
        mpApp->PostAction("HideLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
    setEnabled(false);
    if (mpBoard)
        mpBoard->setEnabled(false);
    // Only a video that failed to load is hidden here, and OnClientUnlock shows it again under the
    // same condition. A loaded one keeps its visibility.
    if (mpWheelVideo && mpWheelVideo->IsLoadFailed())
        mpWheelVideo->SetVisible(false);
    // The three meters vanish only if lock 1 is among the locks held; under other locks the player
    // still sees the amounts.
    if (mpGameClient != nullptr && mpGameClient->GetLocks().IsLocked(1))
        for (TStyleOdoValueLabel* odo : {mpCreditOdo.get(), mpWinOdo.get(), mpBetOdo.get()})
            ShowWidget(odo, false);
}

void TBottomPanelKORVA::OnClientUnlock()
{
    TBottomPanel::OnClientUnlock();
    // Kept as it always was: the lady window comes back only while a lock remains.
    if (LockLevel() > 0 && mpApp != nullptr)
        mpApp->PostAction("ShowLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
    setEnabled(true);
    if (mpBoard)
        mpBoard->setEnabled(true);
    if (mpWheelVideo && mpWheelVideo->IsLoadFailed())
        mpWheelVideo->SetVisible(true);
    // The meters are shown without asking which lock had hidden them; for one that is already
    // visible this changes nothing.
    for (TStyleOdoValueLabel* odo : {mpCreditOdo.get(), mpWinOdo.get(), mpBetOdo.get()})
        ShowWidget(odo, true);
}

// ---- messages and the stake -------------------------------------------------------------------------------------

void TBottomPanelKORVA::WriteDenominationButtons()
{
    if (mpGameClient == nullptr)
        return;
    const std::string currency = GetCurrency();
    // The currency is appended after ToLower, so its own spelling keeps its capitals while the
    // rest of the line becomes lower case.
    if (mpDenomiButton != nullptr)
        mpDenomiButton->SetCaption(MyUtils::ToLower("1 " + Message(709, "Credit") + " = " + MoneyOf(1)) + " " + currency,
                                   0);
    // The straight-up limits, then the bet types' higher minimums in turn (FrameButtons turns
    // the pages): all of them on the first line shrank it to a size nobody reads.
    if (mpLimitsButton != nullptr)
        WriteLimitsButton(mpLimitsButton, CurrentStake());
}

// A new credit coefficient changes what one credit is worth, so the denomination caption is
// written again. That message ends here; the others go on to the base class.
void TBottomPanelKORVA::OnMessage(const std::string& name, void* value)
{
    if (name == "OnSetVirtualCreditCoefficient") {
        WriteDenominationButtons();
        return;
    }
    TBottomPanel::OnMessage(name, value);
}

// A null value means the current stake is meant. With no stake at all, captions and chip value
// stay as they are.
void TBottomPanelKORVA::OnBetsStakeChange(const std::string& /*name*/, void* value)
{
    auto* stake = static_cast<TBetStake*>(value);
    if (stake == nullptr)
        stake = CurrentStake();
    if (stake == nullptr)
        return;
    // The selected slot stays the same but may now hold another amount. If slot 1 goes from 5 to
    // 10, the client must be told 10; otherwise it would go on betting 5.
    if (TRaravizeClient* client = RaravizeClient())
        client->SetChipValue(static_cast<int64_t>(stake->chipValues[static_cast<size_t>(mSelectedChip)]));
    WriteDenominationButtons();
    int64_t values[kChips] = {};
    for (int i = 0; i < kChips; ++i)
        values[i] = static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]);
    SetChipButtonValues(values);
}

// Needs kChips values, in slot order. The base class runs first, since the captions set below must
// be the last ones written.
void TBottomPanelKORVA::SetChipButtonValues(const int64_t values[kChips])
{
    TBottomPanel::SetChipButtonValues(values);
    for (int i = 0; i < kChips; ++i) {
        TStyleRadioButton* chip = mpChips[static_cast<size_t>(i)];
        if (chip == nullptr)
            continue;
        // The radio chips take no caption from the base: each shows its value itself.
        chip->SetCaption(ChipCaption(values[i]));
        // This value gets a two-line caption and font 13. The continue matters, as the code below
        // would clear the second line again.
        if (values[i] == 33333) {
            chip->mCaptionLine2 = "bet";
            chip->mCaptionOffsetY = -2;
            if (GetFont(13) != nullptr)
                chip->setFont(GetFont(13));
            continue;
        }
        // The slot may have held 33333 under the previous stake, so its second line has to be
        // removed.
        chip->mCaptionLine2.clear();
        if (GetFont(16) != nullptr)
            chip->setFont(GetFont(16));
        // An empty slot shows nothing in first place and an X in the others.
        if (values[i] == 0)
            chip->SetCaption(i == 0 ? "" : "X");
    }
}

// ---- view switch and back to start --------------------------------------------------------------------------------

void TBottomPanelKORVA::OnTableTrackToggle(const std::string& /*name*/, void* value)
{
    // Kind 1 goes to the table, kind 2 to the track. This is the start of the switch, so controls
    // of both views may be shown here; OnTableTrackFinish hides those that do not belong to the
    // view reached.
    const int64_t kind = KorvaValueOf(value);
    ShowWidget(mpTrackLayoutButton, true);
    ShowWidget(mpTableViewButton, true);
    ShowWidget(mpRepeatButton, true);
    TRaravizeClient* client = RaravizeClient();
    if (kind == 1) {
        if (client != nullptr)
            client->SetLateralWidth(0);
    } else if (kind == 2 && client != nullptr) {
        // Maps the selected radio button to a neighbour width. The last step is uneven: the fourth
        // button gives 4, not 3. If none is selected, width stays -1 and the client keeps the
        // width it has.
        static const int kWidths[] = {0, 1, 2, 4};
        int width = -1;
        for (size_t i = 0; i < 4; ++i)
            if (mpWideBets[i] != nullptr && mpWideBets[i]->isSelected())
                width = kWidths[i];
        if (width >= 0)
            client->SetLateralWidth(width);
    }
    // With another kind only the three buttons above have been shown; the rest of the layout is
    // left alone.
    if (kind != 1 && kind != 2)
        return;
    const bool toTable = kind == 1;
    for (TStyleButton2* lateral : mpLateral)
        ShowWidget(lateral, true);
    for (TStyleButton2* preset : mPresetButtons)
        ShowWidget(preset, toTable);
    for (TStyleButton2* area : mTrackAreas)
        ShowWidget(area, true);
    for (TStyleRadioButton* wide : mpWideBets)
        ShowWidget(wide, !toTable);
    // The small board shows the view that is not the large one: the mini track beside the table,
    // the mini table beside the track. The hidden one is also disabled.
    if (mpMiniTrack) {
        mpMiniTrack->setEnabled(toTable);
        mpMiniTrack->setVisible(toTable);
    }
    if (mpMiniTable) {
        mpMiniTable->setEnabled(!toTable);
        mpMiniTable->setVisible(!toTable);
    }
}

// Runs when the switch is complete and removes what the reached view does not use. The button
// leading to the view already shown disappears, so the one leading back remains.
void TBottomPanelKORVA::OnTableTrackFinish(const std::string& /*name*/, void* value)
{
    const int64_t kind = KorvaValueOf(value);
    if (kind == 1) {
        if (TRaravizeClient* client = RaravizeClient())
            client->SetLateralWidth(0);
        ShowWidget(mpTableViewButton, false);
        for (TStyleButton2* lateral : mpLateral)
            ShowWidget(lateral, false);
        for (TStyleButton2* area : mTrackAreas)
            ShowWidget(area, false);
        for (TStyleRadioButton* wide : mpWideBets)
            ShowWidget(wide, false);
        if (mpLastWinLabel != nullptr)
            mpLastWinLabel->setY(126);
    } else if (kind == 2) {
        ShowWidget(mpTrackLayoutButton, false);
        for (TStyleButton2* preset : mPresetButtons)
            ShowWidget(preset, false);
        // The last-win label sits at a different height in each view, 215 on the track and 126 on
        // the table.
        if (mpLastWinLabel != nullptr)
            mpLastWinLabel->setY(215);
    }
}

// Returns the previous player's choices to their defaults: no neighbours, view 2, the second chip,
// and in kiosk mode an empty ticket panel with no bets.
void TBottomPanelKORVA::OnScreenSaverShow()
{
    TRaravizeClient* client = RaravizeClient();
    if (client != nullptr)
        client->SetLateralWidth(0);
    // The first radio button stands for width 0, so it must be selected together with the client's
    // width set above.
    if (mpWideBets[0] != nullptr)
        mpWideBets[0]->SetSelected(true);
    if (mpApp != nullptr)
        mpApp->PostAction("ToggleTrackMode", reinterpret_cast<void*>(intptr_t{2}), wsfwk_sdl2::AHT_ANY);
    // Slot index, client value and radio button have to change together. drawLogic selects the
    // chip that matches the client's value, so a value left behind would bring the old chip back.
    mSelectedChip = 1;
    if (client != nullptr && CurrentStake() != nullptr)
        client->SetChipValue(static_cast<int64_t>(CurrentStake()->chipValues[1]));
    if (mpChips[1] != nullptr)
        mpChips[1]->SetSelected(true);
    if (IsKioskMode()) {
        if (mpKioskPanel) {
            mpKioskPanel->Reset();
            mpKioskPanel->Hide();
        }
        // Bets are cleared only in kiosk mode; on a normal terminal they stay on the table.
        if (mpGameClient != nullptr)
            mpGameClient->ClearAllBets();
    }
}

// Only stores the wish; FrameStatus applies it to the label in the next frame. Returning on an
// unchanged value keeps the log to real changes.
void TBottomPanelKORVA::SetStateLineShown(bool shown)
{
    if (mStateLineShown == shown)
        return;
    mStateLineShown = shown;
    Logf(LOG_INFO, 0, "Player screen: state line %s", shown ? "shown" : "hidden under a status box");
}

// Extends the base class's list with the presets panel when there is one. The pointers are
// borrowed, not owned by the vector's receiver.
std::vector<gcn::Widget*> TBottomPanelKORVA::GetTouchTakingPanels()
{
    std::vector<gcn::Widget*> panels = TBottomPanel::GetTouchTakingPanels();
    if (mpPresets)
        panels.push_back(mpPresets.get());
    return panels;
}
