// The PALVIN2 panel between presses: the per-frame steps (status line, time bar, meters, button
// activity, last-win text, repeat caption) and the round's events (bets open and closed, the
// number, the wins, locks, messages, the stake, the view switch and the screen saver). The per-frame
// steps read memory, cached parameters and the master link's getters only, and write a text or a
// flag only when it changes.
#include "layouts/palvin2/TBottomPanelPALVIN2.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/TBetStake.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "jackpot/TJackpotClient.h"
#include "fwk/platform/TimeSource.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "layouts/palvin2/Palvin2Rules.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "screen/panels/TVideoControl2.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/widgets/TStyleLights2.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <algorithm>
#include <cmath>

namespace {

// Messages carry small integers in the pointer itself, so its bits are turned back into a number
// and the pointer is never dereferenced; a null pointer reads as 0. The step through the signed
// intptr_t keeps a negative value negative when it is widened.
int64_t P2ValueOf(void* data) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(data)); }

// Searched for on every call and not cached. The result is null without an application, without
// the module, or when the module is of another type, so callers test it each time.
TGameSA* P2Automaton()
{
    return gApplication != nullptr ? dynamic_cast<TGameSA*>(gApplication->FindModule("GameSA1")) : nullptr;
}

} // namespace

// Accepts a null label, so optional labels need no test at the call. The comparison is with the
// label's present caption, which means a text written elsewhere is replaced the next time the
// wanted text differs from it.
void TBottomPanelPALVIN2::SetTextIfChanged(TStyleLabel* label, const std::string& text)
{
    if (label != nullptr && label->getCaption() != text)
        label->SetText(text, 0);
}

// Accepts a null button, like the two helpers around it, but leaves the comparison to the button.
void TBottomPanelPALVIN2::SetActiveIfChanged(TStyleButton2* button, bool active)
{
    // Setting the same activity again changes nothing.
    if (button != nullptr)
        button->SetActive(active);
}

void TBottomPanelPALVIN2::SetVisibleIfChanged(gcn::Widget* widget, bool visible)
{
    if (widget != nullptr && widget->isVisible() != visible)
        widget->setVisible(visible);
}

// The task holds a plain pointer to this panel and a member function to call on it, so the panel
// has to be alive when the task runs. The new handler is handed to the application and no pointer
// to it is kept here; without an application nothing is scheduled.
void TBottomPanelPALVIN2::AddOnceTask(void (TBottomPanelPALVIN2::*method)(), uint32_t ms, const char* label)
{
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanelPALVIN2>(this, method, ms,
                                                                      wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                                      label),
                       0);
}

void TBottomPanelPALVIN2::SetLateral(int width)
{
    if (TRaravizeClient* client = RaravizeClient())
        client->SetLateralWidth(width);
}

// ---- per frame ---------------------------------------------------------------------------------------------------

void TBottomPanelPALVIN2::logic()
{
    // While the panel is hidden or has no board only the base step runs, so the latched bet, the
    // meters and the button activity below stand still until it is shown again.
    if (!isVisible() || mpBoard == nullptr) {
        TBottomPanel::logic();
        return;
    }
    TRNGManager* wheels = Wheels();
    // Kept as a named local so that whatever hold it has on the link lasts as long as the raw
    // pointer taken from it, which is used until step 7.
    const MasterLinkPtr linkPtr = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    MasterLinkClient* link = linkPtr.get();
    const int16_t phase = whclient_GetPhase(link);
    TRaravizeClient* client = RaravizeClient();
    TBalanceManager* balance = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
    // Without a balance manager or a game client the figures count as 0, and the tests below then
    // switch off the buttons that need credit instead of each checking for the missing object.
    const int64_t available = balance != nullptr ? balance->GetAvailableCredits().Sum() : 0;
    const int64_t bet = mpGameClient != nullptr ? mpGameClient->GetBetCredit() : 0;
    const int lockLevel = mpGameClient != nullptr ? mpGameClient->GetLocks().GetLockLevel() : 0;

    // 1. The status line.
    if (IsKioskMode()) {
        // Kiosk mode is tested first, so there the automaton's status text is not used and the
        // label's visibility is left alone.
        SetTextIfChanged(mpGameMessageLabel, Message(1907, "Please put some bets and then select CREATE TICKET."));
    } else if (TGameSA* automaton = P2Automaton()) {
        // No phase yet (no master): no text, rather than the text of message 0 stored empty.
        SetTextIfChanged(mpGameMessageLabel, phase > 0 ? automaton->GetStatusText(phase) : std::string());
        SetVisibleIfChanged(mpGameMessageLabel, !automaton->IsPreparingClient());
    }
    // 2. The time bar.
    if (mpTimeBar) {
        // With bets open the percent is passed on every frame. With bets closed the bar is set to
        // 0 only while its target or its current percent is something else, so a bar already at
        // rest is not touched again.
        const bool open = client != nullptr && client->CanPlaceBets();
        if (open)
            mpTimeBar->SetPercent(whclient_GetTimeBarPercent(link), true);
        else if (mpTimeBar->GetTargetPercent() != 0 || mpTimeBar->GetCurrentPercent() != 0.0)
            mpTimeBar->SetPercent(0, false);
    }
    // 3. The start button's highlight while the board takes bets.
    if (mpBtnStart != nullptr && client != nullptr)
        mpBtnStart->SetSelected(!client->IsPlayboardLocked());
    // 4. The wheel choice while a second wheel may be chosen, not over a zoomed video.
    if (mpBtnSetRNG != nullptr) {
        // All of these must hold at once: no lock, no bet on the table, a phase from 20 to 29
        // inclusive and at least two wheels. The wheel count is asked last, behind the null test.
        bool show = lockLevel == 0 && bet == 0 && phase >= 20 && phase <= 29 && wheels != nullptr &&
                    wheels->GetRNGCount() >= 2;
        // Zoom is recognised by comparing the video's rectangle with its home rectangle. A
        // difference in any of the four figures hides the button, so it also stays away while the
        // video is on its way out or back.
        if (show && mpWheelVideo && mpWheelVideo->isVisible() && mpWheelVideo->GetVideoControl() != nullptr) {
            const SDL_Rect home = mpWheelVideo->GetVideoControl()->GetHomeRect();
            if (home.x != mpWheelVideo->getX() || home.y != mpWheelVideo->getY() ||
                home.w != mpWheelVideo->getWidth() || home.h != mpWheelVideo->getHeight())
                show = false;
        }
        SetVisibleIfChanged(mpBtnSetRNG, show);
    }
    // 5 and 6. The master's and the game's labels.
    const bool connected = whclient_IsConnected(link);
    SetTextIfChanged(mpNoMasterLabel, connected ? Message(766, "Master visible") : Message(767, "No master!"));
    if (TGameSA* automaton = P2Automaton())
        SetTextIfChanged(mpGameIdLabel, Message(768, "Game") + ": " + MyUtils::IntToStr(automaton->GetGameId()));
    // 7. A lost master link is told as long as it lasts.
    if (!connected && mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("CRITICAL ERROR:", "Communication error with central computer.", "Please wait...", 500);
    // 8. The device lines stay hidden on this layout.
    for (TStyleLabel* device : mpDeviceLabels)
        SetVisibleIfChanged(device, false);
    // 9 to 11. The meters.
    if (TBoardGraphics* board = mpBoard->GetBoard(); board != nullptr && board->IsEraseMode())
        for (TStyleOdoValueLabel* odo : {mpCreditOdo.get(), mpBetOdo.get()})
            if (odo != nullptr)
                odo->SuppressCountingFor(50, 50);
    // A bet of 0 does not overwrite the latch. The bet meter and the ticket button use the latched
    // figure, so they go on with the last stake after the current bet has dropped to 0.
    if (bet != 0)
        mLatchedBet = bet;
    // What the player sees of the money, logged when it changes. The credit meter holds the bets
    // still on the table (they go back to the credit when the round does not take them): the line
    // names the meter's figure beside the free credit, which alone (99,75 while the meter read
    // 100,00) looked like a meter gone wrong.
    const int64_t onTable = balance != nullptr ? balance->GetBets(true).Sum() : 0;
    // A change in any one of the three figures writes the line. All three are remembered together,
    // so a bet that moves credit, bet and table in the same frame gives one line and not three.
    if (available != mLoggedCredit || bet != mLoggedBet || onTable != mLoggedOnTable) {
        mLoggedCredit = available;
        mLoggedBet = bet;
        mLoggedOnTable = onTable;
        std::string meter;
        if (onTable != 0)
            meter = "; the meter " + MoneyText(available + onTable) + " " + GetCurrency() + " with " +
                    MoneyText(onTable) + " " + GetCurrency() + " on the table";
        Logf(LOG_INFO, 0, "Player screen: credit %s %s, bet %s %s%s", MoneyText(available).c_str(),
             GetCurrency().c_str(), MoneyText(bet).c_str(), GetCurrency().c_str(), meter.c_str());
    }
    if (mpGameClient != nullptr && balance != nullptr) {
        // The divisor belongs to the unit that value() returns: whole virtual credits with 1, or
        // hundredths of the currency with 100. An amount of 1.25 is thus passed as 125 with
        // divisor 100. The two must change together.
        const int8_t divisor = mShowInCredits ? 1 : 100;
        auto value = [this](int64_t credits) -> int64_t {
            if (mShowInCredits)
                return mpGameClient->ToVirtualCredits(credits);
            // Rounded rather than cut, because a product of doubles can fall just below the whole
            // number: 0.29 * 100.0 gives 28.999999999999996, which a plain cast would turn into
            // 28.
            return std::llround(mpGameClient->CreditsToMoney(credits) * 100.0);
        };
        const int64_t credit = available + onTable;
        if (mpCreditOdo)
            mpCreditOdo->SetValue(value(credit), divisor, true);
        // The meter takes the latched bet, while the credit above is worked out from the current
        // balance.
        if (mpBetOdo)
            mpBetOdo->SetValue(value(mLatchedBet), divisor, true);
        if (mpWinOdo)
            mpWinOdo->SetValue(value(mLatchedWon), divisor, true);
    }
    // 12. The largest possible win, once per bet change.
    if (mpMaxWinValue != nullptr && client != nullptr && (bet != mMaxWinForBet || !mMaxWinKnown)) {
        // The bet is remembered so that the client is asked again only after it changes.
        // mMaxWinKnown covers the first frame, when the bet may equal the stored one, and
        // OnBetsStakeChange clears it to force a new reading for an unchanged bet.
        mMaxWinForBet = bet;
        mMaxWinKnown = true;
        const int64_t max = client->GetMaxPossibleWin();
        SetTextIfChanged(mpMaxWinValue, mShowInCredits ? MyUtils::IntToStr(mpGameClient->ToVirtualCredits(max))
                                                       : MoneyText(max));
    }
    // 13. The ticket button of the kiosk.
    if (mpBtnTicket != nullptr) {
        SetVisibleIfChanged(mpBtnTicket, IsKioskMode());
        // This follows the latched bet and not the current one, so the button and its caption keep
        // offering the ticket after the bet itself has returned to 0.
        const bool ticket = mLatchedBet > 0;
        SetActiveIfChanged(mpBtnTicket, ticket);
        const std::string caption = ticket ? Up(1749, "Create ticket") : Up(1748, "Put bets to create ticket");
        if (mpBtnTicket->GetCaption() != caption)
            mpBtnTicket->SetCaption(caption, 0);
    }
    // 14. Which buttons act.
    const bool denomination = mAllowDenominationSelectWhilePlaying != 0 && bet < 1;
    // Denomination and bet limits share one condition: the setting allows it and nothing is bet.
    // The first chip on the table switches both buttons off.
    SetActiveIfChanged(mpBtnDenomi, denomination);
    SetActiveIfChanged(mpBtnBetLimits, denomination);
    // A kiosk can repeat bets without any credit; elsewhere the button needs some.
    SetActiveIfChanged(mpBtnRepeat, IsKioskMode() || available != 0);
    SetActiveIfChanged(mpBtnLock, (available > 0 || bet > 0) && mLockButtonDisabled == 0);
    if (mpBtnPay != nullptr && mpGameClient != nullptr) {
        // The cast gives null both for a missing balance and for another kind of balance manager,
        // and the button is then inactive. The null test has to stay first in the condition, since
        // the later calls through ledger and balance rely on it.
        auto* ledger = dynamic_cast<TStandaloneBalanceManager*>(balance);
        SetActiveIfChanged(mpBtnPay, ledger != nullptr && ledger->GetCashoutAmount(false) > 0 && ledger->LocksAllowCashOut(lockLevel) &&
                                         bet == 0 && mpGameClient->GetWonCredit() == 0 && balance->CanPayOut() &&
                                         mPayoutButtonDisabled != 1);
    }
    if (client != nullptr) {
        // The value is a set of bits, 1 for the table view and 2 for the track. A value of 3
        // activates both buttons, a value of 1 only the table's.
        const int view = client->GetViewCompatibility();
        SetActiveIfChanged(mpBtnTableView, (view & 1) != 0);
        SetActiveIfChanged(mpBtnTrack, (view & 2) != 0);
    }
    // 15. The chip in use shows chosen: the one at the chip index when its value matches, else the
    // first that matches (an empty slot of value 0 never stands in for the eraser).
    if (TBetStake* stake = CurrentStake(); stake != nullptr && client != nullptr) {
        const int64_t chosen = client->GetChipValue();
        auto chipValue = [stake](int i) { return static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]); };
        int pick = -1;
        // The index is checked against its range before it is used to read the stake. Trying it
        // first matters when two chips have the same value: with 5 in slots 1 and 2 and index 2,
        // slot 2 stays chosen, where the search below would jump to slot 1.
        if (mChipIndex >= 0 && mChipIndex < kChips && chipValue(mChipIndex) == chosen)
            pick = mChipIndex;
        for (int i = 0; i < kChips && pick < 0; ++i)
            if (chipValue(i) == chosen)
                pick = i;
        // Without a match nothing is selected or deselected, so the previous chip keeps its mark.
        if (pick >= 0 && mpBtnChip[static_cast<size_t>(pick)] != nullptr &&
            !mpBtnChip[static_cast<size_t>(pick)]->isSelected())
            mpBtnChip[static_cast<size_t>(pick)]->SetSelected(true);
    }
    // 16. The children.
    TBottomPanel::logic();
}

// The texts are written before the base draws, so a change shows in the same frame. A hidden panel
// skips the texts but still calls the base, and a null graphics updates the texts without drawing.
void TBottomPanelPALVIN2::drawLogic(gcn::Graphics* graphics)
{
    if (isVisible() && mpBoard != nullptr) {
        TurnLimitsPage();
        TRaravizeClient* client = RaravizeClient();
        // The last win.
        if (mpLastWinLabel != nullptr && client != nullptr && mpGameClient != nullptr) {
            const int64_t win = client->GetLastWin();
            if (win < 1) {
                SetTextIfChanged(mpLastWinLabel, "");
            } else {
                const std::string heading = Up(1010, "LAST WIN");
                if (mShowInCredits) {
                    SetTextIfChanged(mpLastWinLabel, heading + ": " +
                                                         MyUtils::IntToStr(mpGameClient->ToVirtualCredits(win)) + " " +
                                                         MyUtils::ToLower(Message(1011, "Credit")));
                } else {
                    // Trimmed because the separating space is added here. The sign setting picks
                    // the side: 0 puts the currency before the amount and 1 puts it after.
                    const std::string currency = MyUtils::TrimCopy(GetCurrency());
                    if (mJackpotCurrencySign == 0)
                        SetTextIfChanged(mpLastWinLabel, heading + ": " + currency + " " + MoneyText(win));
                    else if (mJackpotCurrencySign == 1)
                        SetTextIfChanged(mpLastWinLabel, heading + ": " + MoneyText(win) + " " + currency);
                }
            }
        }
        // The repeat button says what a press does.
        if (mpBtnRepeat != nullptr) {
            const int64_t bet = mpGameClient != nullptr ? mpGameClient->GetBetCredit() : 0;
            // The order decides: a selected button means auto repeat even with bets on the table,
            // and only then does a bet turn the caption from Repeat into Double.
            mCaptionText = mpBtnRepeat->IsSelected() ? Up(1721, "Auto Repeat")
                           : bet != 0                ? Up(1717, "Double")
                                                     : Up(696, "Repeat");
            const auto [line1, line2] = palvin2::SplitCaption(mCaptionText);
            // Both lines are compared but written as a pair, so a change in either one never
            // leaves half of an old caption beside half of a new one.
            if (mpBtnRepeat->GetCaption() != line1 || mpBtnRepeat->GetRequestedCaptionLine2() != line2) {
                mpBtnRepeat->SetCaption(line1, 0);
                mpBtnRepeat->SetCaptionLine2(line2);
            }
        }
    }
    if (isVisible() && mpJackpotArea)
        FrameJackpot();
    if (graphics != nullptr)
        TBottomPanel::drawLogic(graphics);
}

// Runs from drawLogic each frame while a jackpot area exists. The lucky number, the pots and the
// announcement are worked out anew from the jackpot client; only the blink times, the announced
// level and the logged flag are carried between frames. Without a jackpot or game client
// everything stays as it was last drawn.
void TBottomPanelPALVIN2::FrameJackpot()
{
    TJackpotClient* jackpot = Jackpot();
    if (jackpot == nullptr || mpGameClient == nullptr)
        return;
    // 1. The lucky number.
    if (TStyleButton2* lucky = mpBtnLuckyNumber) {
        const int32_t number = jackpot->GetLuckyNumber();
        if (jackpot->ShowLuckyHint()) {
            if (number < 0) {
                lucky->setFont(GetFont(AppFont22));
                if (!lucky->GetCaption().empty())
                    lucky->SetCaption("", 0);
                lucky->SetImageDisabled(nullptr);
            } else if (lucky->GetCaption().empty()) {
                // Reached only while the caption is empty, so a caption once written stays until
                // something empties it, as OnBetsOpen and the announcement step below do.
                lucky->setFont(GetFont(AppFont10));
                lucky->SetImageDisabled(lucky->GetImageNormal());
                // Level 1 goes before level 2 when both are announced. With neither, the font and
                // the disabled image change but no caption is written.
                const bool one = jackpot->IsLevel1Announced();
                const bool two = !one && jackpot->IsLevel2Announced();
                if (one || two) {
                    const bool hint = one ? jackpot->ShowLuckyHintLevel1() : jackpot->ShowLuckyHintLevel2();
                    if (hint)
                        lucky->SetCaption(GetBetFieldName(number), 0);
                    else
                        ShowLuckyNumber(GetFont(AppFont22));
                }
            }
        } else if (jackpot->GetMode(0) == 0) {
            if (!lucky->GetCaption().empty())
                lucky->SetCaption("", 0);
        } else if (jackpot->HasLuckyNumber()) {
            // Number 37 stands for the double zero, so it needs its own caption; the plain number
            // would read 37.
            if (number == 37) {
                lucky->setFont(GetFont(AppFont22));
                if (lucky->GetCaption() != "00")
                    lucky->SetCaption("00", 0);
                lucky->SetImageDisabled(lucky->GetImageHighlight());
            } else if (number == -1 || number == -3) {
                // For -1 and -3 the number is not revealed: the button shows a question mark or,
                // when the setting is off, an empty caption without a disabled image.
                const std::string hidden = mJackpotQuestionMarkWhenHidden ? "?" : "";
                if (lucky->GetCaption() != hidden)
                    lucky->SetCaption(hidden, 0);
                if (!mJackpotQuestionMarkWhenHidden)
                    lucky->SetImageDisabled(nullptr);
            } else {
                ShowLuckyNumber(GetFont(AppFont22));
            }
        }
    }
    // 2. The pots' fraction: a part of 0 or below counts as 1, said once.
    int64_t numerator = mJackpotNumerator;
    int64_t denominator = mJackpotDenominator;
    if (numerator <= 0 || denominator <= 0) {
        if (!mLoggedBadFraction)
            Logf(LOG_WARN, 0, "PALVIN2: the jackpot pot fraction %lld/%lld is not positive; its bad part counts as 1",
                 static_cast<long long>(numerator), static_cast<long long>(denominator));
        mLoggedBadFraction = true;
        // Only the bad part is replaced, after the warning has named the original figures: 0/3
        // becomes 1/3. Both parts serve as divisors below, the numerator in the scale and the
        // denominator in each pot, so neither may be 0.
        numerator = numerator <= 0 ? 1 : numerator;
        denominator = denominator <= 0 ? 1 : denominator;
    }
    // The virtual credits that 100 units of the currency buy. Those units are 10000 hundredths, so
    // dividing by 10000 below gives credits per hundredth.
    const double perHundred = static_cast<double>(mpGameClient->ToVirtualCredits(mpGameClient->MoneyToCredits(100.0)));
    // The fraction is turned upside down here to cancel the one applied to each pot. With a credit
    // worth 0.05, perHundred is 2000; with a fraction of 1/2 the scale is 2 * 0.2 / 1 = 0.4. A pot
    // of 5000 hundredths is stored as 2500 and, times 0.4, reads as 1000 credits, the worth of the
    // whole pot.
    const double scale = static_cast<double>(denominator) * (perHundred / 10000.0) / static_cast<double>(numerator);
    // 3. The pots.
    const uint32_t now = MyUtils::GetTicks();
    for (size_t i = 0; i < mpPots.size(); ++i) {
        TStyleCyphers2* pot = mpPots[i];
        if (pot == nullptr)
            continue;
        const int level = static_cast<int>(i);
        if (jackpot->GetLevelStatusText(level) == "WIN") {
            // A stored time of 0 means the pot is not blinking yet. The first frame of a win only
            // starts the clock, so the first change of highlight comes a second later.
            if (mPotBlinkTicks[i] == 0)
                mPotBlinkTicks[i] = now;
            // The clock restarts from the present frame and not from the moment that was due:
            // started at 5000 and seen at 6016, the next change comes at 7016 or later.
            if (now - mPotBlinkTicks[i] >= 1000) {
                mPotBlinkTicks[i] = now;
                pot->SetHighlighted(!pot->IsHighlighted());
            }
        } else {
            // Leaving the win state darkens the pot and clears the clock, so the next win starts
            // unlit and with a full second again.
            pot->SetHighlighted(false);
            mPotBlinkTicks[i] = 0;
        }
        // Credits are shown whole and through the scale; money is shown unscaled with the
        // configured decimals, and so keeps the pot fraction.
        if (mShowInCredits || mJackpotCurrencySign == 2) {
            pot->SetDecimals(0);
            pot->SetScale(scale);
        } else {
            pot->SetDecimals(mJackpotDecimalPlaces);
            pot->SetScale(1.0);
        }
        const int64_t cents = jackpot->GetLevelPot(level);
        int64_t v = static_cast<int64_t>(
            mpGameClient->CreditsToMoney(mpGameClient->MoneyToCredits(static_cast<double>(cents) / 100.0)) * 100.0);
        // Multiplied before dividing, because integer division drops the remainder: 10 * 3 / 4
        // gives 7, while 10 / 4 * 3 would give 6.
        v = v * numerator / denominator;
        // An empty pot, or one that has fallen, jumps to its value; a growing one rolls up to it.
        // The comparison uses the unscaled value because v has not been through the scale either.
        if (pot->GetValue() <= 0 || v < pot->GetUnscaledValue())
            pot->SetValue(v, true);
        else
            pot->RollToValue(v);
    }
    // 4. The announcement.
    int announced = -1;
    if (jackpot->HasLuckyNumber() && jackpot->ShowAnnounce()) {
        if (mpJackpotAreaDisabled)
            mpJackpotAreaDisabled->SetVisible(false);
        // A level counts only when it is both announced and its display is switched on, each level
        // having its own switch.
        const bool levels[3] = {jackpot->IsLevel1Announced() && jackpot->ShowAnnounceLevel1(),
                                jackpot->IsLevel2Announced() && jackpot->ShowAnnounceLevel2(),
                                jackpot->IsLevel3Announced() && jackpot->ShowAnnounceLevel3()};
        // The loop does not stop at the first hit, so the highest level wins: with levels 1 and 3
        // set, the marker of level 3 is left visible and announced ends as 2.
        for (int l = 0; l < 3; ++l) {
            if (!levels[l])
                continue;
            for (int m = 0; m < 3; ++m)
                SetVisibleIfChanged(mpLevelMarkers[static_cast<size_t>(m)], m == l);
            SetVisibleIfChanged(mpJackpotArea.get(), true);
            announced = l;
        }
    } else {
        // Without an announcement the markers, the lucky caption and the area are taken away. The
        // disabled picture replaces the area only if the jackpot is available or has levels to
        // offer.
        for (TStyleButton2* marker : mpLevelMarkers)
            SetVisibleIfChanged(marker, false);
        if (mpBtnLuckyNumber != nullptr && !mpBtnLuckyNumber->GetCaption().empty())
            mpBtnLuckyNumber->SetCaption("", 0);
        SetVisibleIfChanged(mpJackpotArea.get(), false);
        SetVisibleIfChanged(mpJackpotAreaDisabled.get(),
                            jackpot->IsAvailable() || jackpot->GetAvailableLevels() != 0);
    }
    mAnnouncedLevel = announced;
    // 5. The minimum bet of the announced level, in whole virtual credits (none while a credit is
    // worth nothing).
    if (announced >= 0 && mpJackpotMinBet != nullptr) {
        // The worth of one virtual credit in hundredths. It can round to 0, and the test that
        // follows keeps it from being used as a divisor.
        const int64_t centsPerCredit = std::llround(mpGameClient->CreditsToMoney(mpGameClient->FromVirtualCredits(1)) * 100.0);
        if (centsPerCredit > 0) {
            const int64_t minimum = jackpot->GetMinBetCents(announced);
            // Rounded up, so that the number of credits always covers the minimum, and never below
            // 1. A minimum of 101 with 5 per credit gives (101 + 4) / 5 = 21 credits, where 20
            // would fall one short.
            const int64_t n = std::max<int64_t>(1, (minimum + centsPerCredit - 1) / centsPerCredit);
            const std::string head = "Jackpot " + MyUtils::ToLower(Message(1526, "Min Bet")) + " = ";
            SetTextIfChanged(mpJackpotMinBet, mShowInCredits ? head + MyUtils::IntToStr(n) + " " +
                                                                   MyUtils::ToLower(Message(709, "Credit"))
                                                             : head + StakeMoneyText(n) + " " +
                                                                   MyUtils::ToUpper(GetCurrency()));
        }
    }
}

// ---- the round ---------------------------------------------------------------------------------------------------

void TBottomPanelPALVIN2::OnBetsOpen()
{
    // A new round starts by removing the marks of the last one: the lit numbers, the lucky number
    // and the level markers.
    for (TStyleLights2* lights : {mpMiniTrackLights.get(), mpMiniTableLights.get()})
        if (lights != nullptr)
            lights->clear();
    if (mpBtnLuckyNumber != nullptr) {
        mpBtnLuckyNumber->setFont(GetFont(AppFont22));
        // The empty caption is also what lets FrameJackpot write the next lucky number in its hint
        // case.
        mpBtnLuckyNumber->SetCaption("", 0);
        mpBtnLuckyNumber->SetImageDisabled(nullptr);
    }
    for (TStyleButton2* marker : mpLevelMarkers)
        if (marker != nullptr)
            marker->setVisible(false);
    if (mpHistoryBar && mpHistoryBar->HasFewNumbers())
        RefreshWinNumberHistory(true, true);
    if (mpBtnStart != nullptr) {
        // Activated before the auto repeat below, which presses this same button.
        mpBtnStart->SetActive(true);
        mpBtnStart->SetCaption("", 0);
    }
    // This call and the next one are put off by 3000 ms, so they take effect when the new round is
    // already open.
    AddOnceTask(&TBottomPanelPALVIN2::OnClearBetValueToDisplay, 3000,
                "TBottomPanelPALVIN2::OnClearBetValueToDisplay, 3000");
    AddOnceTask(&TBottomPanelPALVIN2::OnHideLastWinNumberInfo, 3000,
                "TBottomPanelPALVIN2::OnHideLastWinNumberInfo, 3000");
    // Auto repeat: the bets again and the game started, while there is credit.
    if (mpBtnRepeat != nullptr && mpBtnRepeat->IsSelected()) {
        TBalanceManager* balance = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
        const int64_t credits = balance != nullptr ? balance->GetCredits().Sum() : 0;
        if (credits != 0) {
            // The order matters: the bets have to be placed again before the start is pressed, or
            // the game would start without them.
            if (mpMessageBox != nullptr)
                mpMessageBox->ShowMessage("", Message(1531, "Repeating Bets..."), "", 3500);
            if (TRaravizeClient* client = RaravizeClient())
                client->RepeatOrDoubleAll();
            Press("btnStart", this);
        } else {
            // With no credit left the selection is dropped, which ends auto repeat for the coming
            // rounds as well; drawLogic then changes the caption.
            mpBtnRepeat->SetSelected(false);
        }
    }
}

void TBottomPanelPALVIN2::OnBetsClosed()
{
    // OnWinNumber passes 0 to 37 to this picture; -1 lies outside that range and stands for no
    // number.
    if (mpLastWinPicture)
        mpLastWinPicture->ShowImage(-1);
    if (mpBtnStart != nullptr) {
        mpBtnStart->SetActive(false);
        mpBtnStart->SetCaption("", 0);
    }
    TBetStake* stake = CurrentStake();
    // If the eraser is in use when the bets close, a real chip is pressed in its place, so the
    // next round does not begin with erasing. Slot 0 is the eraser only when its value is 0; with
    // another value there the choice stays.
    if (mChipIndex == 0 && stake != nullptr && stake->chipValues[0] == 0)
        Press("btnChip2", this);
    TBottomPanel::OnBetsClosed();
}

void TBottomPanelPALVIN2::OnWinNumber(const std::string& name, void* value)
{
    // The valid numbers are 0 to 37, the last being the double zero. Anything else is dropped
    // before it reaches the history, the lights or the picture.
    const int64_t number = P2ValueOf(value);
    if (number < 0 || number > 37)
        return;
    AddWinNumber(name, static_cast<int32_t>(number));
    for (TStyleLights2* lights : {mpMiniTrackLights.get(), mpMiniTableLights.get()})
        if (lights != nullptr)
            lights->SetLightState(static_cast<int>(number), 2);
    if (mpLastWinPicture)
        mpLastWinPicture->ShowImage(static_cast<int32_t>(number));
    if (mpApp != nullptr)
        mpApp->PostAction("VideoZoomIn", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TBottomPanelPALVIN2::OnWinsCalculated(const std::string& /*name*/, void* /*value*/)
{
    // The win meter in logic reads only this latch, so it keeps the amount even if the game
    // client's won credit changes afterwards.
    mLatchedWon = mpGameClient != nullptr ? mpGameClient->GetWonCredit() : 0;
    if (mpLastWinLabel != nullptr)
        mpLastWinLabel->setVisible(true);
}

void TBottomPanelPALVIN2::OnClientLock()
{
    TBottomPanel::OnClientLock();
    if (mpBoard == nullptr)
        return;
    // The panel, the board and the video are disabled separately, and OnClientUnlock has to enable
    // the same three again.
    setEnabled(false);
    mpBoard->setEnabled(false);
    if (mpWheelVideo)
        mpWheelVideo->setEnabled(false);
    // Only lock 1 also hides the money figures; under other locks they stay readable.
    if (mpGameClient != nullptr && mpGameClient->GetLocks().IsLocked(1))
        for (gcn::Widget* w : {static_cast<gcn::Widget*>(mpCreditOdo.get()), static_cast<gcn::Widget*>(mpBetOdo.get()),
                               static_cast<gcn::Widget*>(mpWinOdo.get()), static_cast<gcn::Widget*>(mpMaxWinValue)})
            SetVisibleIfChanged(w, false);
}

void TBottomPanelPALVIN2::OnClientUnlock()
{
    TBottomPanel::OnClientUnlock();
    if (mpBoard == nullptr)
        return;
    setEnabled(true);
    mpBoard->setEnabled(true);
    // A video that failed to load stays disabled after the unlock.
    if (mpWheelVideo && !mpWheelVideo->IsLoadFailed())
        mpWheelVideo->setEnabled(true);
    // The meters are shown again after every unlock, without asking whether lock 1 had hidden
    // them; one already visible is not touched.
    for (gcn::Widget* w : {static_cast<gcn::Widget*>(mpCreditOdo.get()), static_cast<gcn::Widget*>(mpBetOdo.get()),
                           static_cast<gcn::Widget*>(mpWinOdo.get())})
        SetVisibleIfChanged(w, true);
    // The largest possible win is shown only on a panel without a jackpot area, so it must not
    // simply be switched on together with the meters.
    SetVisibleIfChanged(mpMaxWinValue, mpJackpotArea == nullptr);
}

void TBottomPanelPALVIN2::OnMessage(const std::string& name, void* value)
{
    // The denomination buttons are rewritten when the coefficient changes, and the message ends
    // here without reaching the base.
    if (name == "OnSetVirtualCreditCoefficient") {
        WriteDenominationButtons();
        return;
    }
    TBottomPanel::OnMessage(name, value);
}

void TBottomPanelPALVIN2::OnBetsStakeChange(const std::string& /*name*/, void* value)
{
    // The pointer is cast without a check, so a sender must pass a TBetStake or null; null means
    // the current stake.
    auto* stake = static_cast<TBetStake*>(value);
    if (stake == nullptr)
        stake = CurrentStake();
    if (stake == nullptr)
        return;
    // The chip keeps its position and takes the value the new stake has there. mChipIndex is used
    // unchecked and has to be within the stake's chips.
    if (TRaravizeClient* client = RaravizeClient())
        client->SetChipValue(static_cast<int64_t>(stake->chipValues[static_cast<size_t>(mChipIndex)]));
    WriteDenominationButtons();
    int64_t values[kChips] = {};
    for (int i = 0; i < kChips; ++i)
        values[i] = static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]);
    SetChipButtonValues(values);
    // The new stake may leave the bet as it is, and logic would then keep the old largest win;
    // clearing the flag makes it ask again.
    mMaxWinKnown = false;
}

// ---- the view switch and back to start -----------------------------------------------------------------------------

void TBottomPanelPALVIN2::OnTableTrackToggle(const std::string& /*name*/, void* value)
{
    if (mpBoard == nullptr)
        return;
    // View 1 is the table and view 2 the racetrack. This is the first half of the switch: it shows
    // the buttons needed during the change, including some of the view being left, and
    // OnTableTrackFinish hides those that do not belong to the new view.
    const int64_t view = P2ValueOf(value);
    for (gcn::Widget* w : {static_cast<gcn::Widget*>(mpBtnTrack), static_cast<gcn::Widget*>(mpBtnRepeat),
                           static_cast<gcn::Widget*>(mpBtnTableView)})
        SetVisibleIfChanged(w, true);
    const std::array<TStyleButton2*, 4> laterals = {mpBtnAdditionalRedLeft, mpBtnAdditionalBlackLeft,
                                                    mpBtnAdditionalRedRight, mpBtnAdditionalBlackRight};
    const std::array<TStyleButton2*, 4> specials = {mpBtnBigSeries, mpBtnOrphans, mpBtnSeries58, mpBtnMax};
    const std::array<TStyleButton2*, 3> trackAreas = {mpBtnBigSeriesTrack, mpBtnOrphansTrack, mpBtnSeries58Track};
    if (view == 1) {
        // The table view hides the width buttons, so the width goes back to 0 and no earlier
        // choice stays in force unseen.
        SetLateral(0);
        for (TStyleButton2* b : laterals)
            SetVisibleIfChanged(b, true);
        for (TStyleButton2* b : specials)
            SetVisibleIfChanged(b, true);
        for (TStyleButton2* b : trackAreas)
            SetVisibleIfChanged(b, true);
        for (TStyleRadioButton* r : mpBtnWideBet)
            SetVisibleIfChanged(r, false);
        // The small picture shows the other view: the mini racetrack beside the table, the mini
        // table beside the racetrack. Enabled and visible are switched together, so a hidden one
        // takes no input.
        if (mpMiniTrackLights) {
            mpMiniTrackLights->setEnabled(true);
            mpMiniTrackLights->setVisible(true);
        }
        if (mpMiniTableLights) {
            mpMiniTableLights->setEnabled(false);
            mpMiniTableLights->setVisible(false);
        }
    } else if (view == 2) {
        for (TStyleButton2* b : laterals)
            SetVisibleIfChanged(b, true);
        for (TStyleButton2* b : specials)
            SetVisibleIfChanged(b, false);
        for (TStyleButton2* b : trackAreas)
            SetVisibleIfChanged(b, true);
        // The widths in the order of the radio buttons, so the third gives 2 and the fourth 4, not
        // 3. The list must be at least as long as mpBtnWideBet.
        static const int kWidths[] = {0, 1, 2, 4};
        bool set = false;
        for (size_t i = 0; i < mpBtnWideBet.size(); ++i) {
            TStyleRadioButton* r = mpBtnWideBet[i];
            SetVisibleIfChanged(r, true);
            // Returning to the racetrack restores the width of the button still selected. The
            // first one found counts, and with none selected the client's width is not changed.
            if (!set && r != nullptr && r->isSelected()) {
                SetLateral(kWidths[i]);
                set = true;
            }
        }
        if (mpMiniTrackLights) {
            mpMiniTrackLights->setEnabled(false);
            mpMiniTrackLights->setVisible(false);
        }
        if (mpMiniTableLights) {
            mpMiniTableLights->setEnabled(true);
            mpMiniTableLights->setVisible(true);
        }
    } else {
        // An unknown view leaves before the win picture is touched; only the three common buttons
        // have been shown by then.
        return;
    }
    // The win picture follows the mini racetrack (on a single-zero wheel: the table view).
    if (mpLastWinPicture)
        mpLastWinPicture->SetShown(mpMiniTrackLights ? mpMiniTrackLights->isVisible() : view == 1);
}

void TBottomPanelPALVIN2::OnTableTrackFinish(const std::string& /*name*/, void* value)
{
    if (mpBoard == nullptr)
        return;
    const int64_t view = P2ValueOf(value);
    if (view == 1) {
        SetLateral(0);
        // The second half of the switch to the table: the racetrack's buttons, which the toggle
        // left or made visible for the change, go away now that it is over.
        for (gcn::Widget* w :
             {static_cast<gcn::Widget*>(mpBtnTableView), static_cast<gcn::Widget*>(mpBtnAdditionalRedLeft),
              static_cast<gcn::Widget*>(mpBtnAdditionalBlackLeft), static_cast<gcn::Widget*>(mpBtnAdditionalRedRight),
              static_cast<gcn::Widget*>(mpBtnAdditionalBlackRight), static_cast<gcn::Widget*>(mpBtnBigSeriesTrack),
              static_cast<gcn::Widget*>(mpBtnOrphansTrack), static_cast<gcn::Widget*>(mpBtnSeries58Track)})
            SetVisibleIfChanged(w, false);
        for (TStyleRadioButton* r : mpBtnWideBet)
            SetVisibleIfChanged(r, false);
        // The last-win label has one position for each view: 173 here and 0 once the racetrack is
        // reached.
        if (mpLastWinLabel != nullptr)
            mpLastWinLabel->setY(173);
    } else if (view == 2) {
        // The counterpart for the racetrack: the table's special bets and the button that leads to
        // the view now shown are hidden.
        for (gcn::Widget* w : {static_cast<gcn::Widget*>(mpBtnTrack), static_cast<gcn::Widget*>(mpBtnBigSeries),
                               static_cast<gcn::Widget*>(mpBtnOrphans), static_cast<gcn::Widget*>(mpBtnSeries58),
                               static_cast<gcn::Widget*>(mpBtnMax)})
            SetVisibleIfChanged(w, false);
        if (mpLastWinLabel != nullptr)
            mpLastWinLabel->setY(0);
    }
}

void TBottomPanelPALVIN2::OnScreenSaverShow()
{
    if (mpBoard == nullptr)
        return;
    SetLateral(0);
    // The first button belongs to width 0, so the selection agrees with the width just set.
    // Otherwise the next switch to the racetrack would bring the old width back.
    if (mpBtnWideBet[0] != nullptr)
        mpBtnWideBet[0]->SetSelected(true);
    // The number 2 travels inside the pointer, in the form that P2ValueOf reads.
    if (mpApp != nullptr)
        mpApp->PostAction("ToggleTrackMode", reinterpret_cast<void*>(intptr_t{2}), wsfwk_sdl2::AHT_ANY);
    // Slot 1 and not slot 0, because slot 0 may hold the eraser. The index, the client's chip
    // value and the selected button are set together so that step 15 of logic finds them in
    // agreement.
    mChipIndex = 1;
    mSelectedChip = 1;
    TRaravizeClient* client = RaravizeClient();
    if (TBetStake* stake = CurrentStake(); client != nullptr && stake != nullptr)
        client->SetChipValue(static_cast<int64_t>(stake->chipValues[1]));
    if (mpBtnChip[1] != nullptr)
        mpBtnChip[1]->SetSelected(true);
    // Only a kiosk loses its open ticket panel and its bets here; in other modes the bets on the
    // table are left alone.
    if (IsKioskMode()) {
        if (mpKioskPanel && mpKioskPanel->isVisible())
            mpKioskPanel->Hide();
        if (mpGameClient != nullptr)
            mpGameClient->ClearAllBets();
    }
}
