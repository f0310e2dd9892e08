// The SIVRO panel's per-frame step: the game line, time bar, link and game labels, the device
// lines, the amounts, the denomination, the button states, the lucky number, the pot displays and
// jackpot panels, the jackpot bet and the chip in use. It reads memory, cached parameters and the
// master link's getters only; a text is handed to its widget only when it differs from the one
// shown.
#include "layouts/sivro/TBottomPanelSIVRO.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/BetTypes.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/master/MasterLink.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/sivro/SivroParams.h"
#include "screen/panels/TVirtualCreditSelect.h"

#include <guichan/widgets/container.hpp>

#include <cmath>

namespace {

// The cast checks the type as well as the name, so a module of another class gives null, as does a
// name not found. Callers test the result on every frame.
template <typename T>
T* SivroModule(const char* name)
{
    return gApplication != nullptr ? dynamic_cast<T*>(gApplication->FindModule(name)) : nullptr;
}

} // namespace

// Runs for many labels on every frame, so the caption is compared first and the text is set only
// on a real change. A null label is skipped, which lets callers pass optional ones.
void TBottomPanelSIVRO::SetTextIfChanged(TStyleLabel* label, const std::string& text)
{
    if (label != nullptr && label->getCaption() != text)
        label->SetText(text, 0);
}

// The same guard for a button's active state: an unchanged state costs one comparison and a null
// button is skipped.
void TBottomPanelSIVRO::SetActiveIfChanged(TStyleButton2* button, bool active)
{
    if (button != nullptr && button->IsActive() != active)
        button->SetActive(active);
}

void TBottomPanelSIVRO::SetVisibleIfChanged(gcn::Widget* widget, bool visible)
{
    if (widget != nullptr && widget->isVisible() != visible)
        widget->setVisible(visible);
}

void TBottomPanelSIVRO::logic()
{
    // While the panel or one of its parents is hidden, nothing below runs, the base's step
    // included. The latched amounts and the log of changes therefore stand still until it is
    // visible again.
    if (!stylecomp::IsVisibleInAll(this))
        return;
    // The Frame methods use mpGameClient without testing it again, so this check has to stay ahead
    // of them.
    if (mpBoard && mpGameClient != nullptr) {
        // Done on every frame while the lock shows, so that a widget raised in the meantime does
        // not stay above it.
        if (mpClientLock && mpClientLock->isVisible())
            RaiseLockOverlay(mpClientLock.get());
        FrameStatus();
        FrameAmounts();
        FrameButtons();
        FrameJackpot();
        // The chip in use, as the client has it; the erase chip leaves the selection shown.
        TBetStake* stake = CurrentStake();
        TRaravizeClient* client = RaravizeClient();
        // The client's chip value decides, not mSelectedChip, so a chip set from elsewhere is
        // followed too. When no chip of the stake has that value, the buttons are left alone.
        if (stake != nullptr && client != nullptr) {
            const auto chip = static_cast<uint32_t>(client->GetChipValue());
            for (size_t i = 0; i < mpChips.size(); ++i)
                if (mpChips[i] != nullptr && static_cast<uint32_t>(stake->chipValues[i]) == chip &&
                    !mpChips[i]->isSelected()) {
                    mpChips[i]->SetSelected(true);
                    break;
                }
        }
    }
    TPanelBase::logic();
}

void TBottomPanelSIVRO::FrameStatus()
{
    MasterLinkClient* link = CurrentLink();
    auto* automaton = SivroModule<TGameSA>("GameSA1");
    if (automaton != nullptr)
        SetTextIfChanged(mpGameMessageLabel, automaton->GetStatusText(whclient_GetPhase(link)));
    // A negative percentage is drawn as an empty bar.
    const int16_t percent = whclient_GetTimeBarPercent(link);
    mpTimeBar->SetPercent(percent < 0 ? 0 : percent, false);
    const bool connected = whclient_IsConnected(link);
    SetTextIfChanged(mpNetworkErrorLabel, connected ? "LINK OK." : "NETWORK ERROR!");
    SetTextIfChanged(mpGameIdLabel, MyUtils::ToUpper(Message(768, "Game")) + ": " +
                                        std::to_string(automaton != nullptr ? automaton->GetGameId() : 0));
    // Called again on every frame the link is down; nothing here closes the message once the link
    // is back.
    if (!connected && mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("CRITICAL ERROR:", "Communication error with central computer.", "Please wait...",
                                  500, 0, 0, 0);
    auto* devices = SivroModule<TMoneyAcceptor>(TMoneyAcceptor::ModuleName);
    if (devices != nullptr) {
        SetTextIfChanged(mpBillStatusLabel, MyUtils::ToUpper("Bill: " + devices->GetStatusText()));
        SetTextIfChanged(mpTicketStatusLabel, MyUtils::ToUpper("Ticket: " + devices->GetPrinterStatusText()));
    }
    // Without the acceptor module both lines are hidden, and so are lines whose device is not
    // fitted; their texts may still be refreshed while hidden.
    SetVisibleIfChanged(mpBillStatusLabel, devices != nullptr && devices->HasPayinDevice());
    SetVisibleIfChanged(mpTicketStatusLabel, devices != nullptr && devices->HasTicketPrinter());
}

void TBottomPanelSIVRO::FrameAmounts()
{
    // One formatter for all the amounts, so a change of mShowInCredits reaches each of them on the
    // next frame: as a plain count of virtual credits or as money.
    auto amount = [this](int64_t credits) {
        return mShowInCredits ? std::to_string(mpGameClient->ToVirtualCredits(credits)) : MoneyText(credits);
    };
    const int64_t available = AvailableCredits();
    SetTextIfChanged(mpValues[kCredit], amount(available));
    // Only a bet other than zero is latched. When 500 falls to 0 at the end of a round, 500 stays
    // on the screen; the delayed clear started in OnBetsOpen ends that.
    if (const int64_t bet = BetCredit(); bet != 0)
        mLatchedBet = bet;
    // What the player sees of the money, logged when it changes.
    if (available != mLoggedCredit || BetCredit() != mLoggedBet) {
        mLoggedCredit = available;
        mLoggedBet = BetCredit();
        Logf(LOG_INFO, 0, "Player screen: credit %s %s, bet %s %s", MoneyText(available).c_str(), GetCurrency().c_str(),
             MoneyText(mLoggedBet).c_str(), GetCurrency().c_str());
    }
    // Latched like the bet: a win going back to 0 does not blank the label.
    if (const int64_t won = mpGameClient->GetWonCredit(); won != 0)
        mLatchedWon = won;
    SetTextIfChanged(mpValues[kBet], amount(mLatchedBet));
    SetTextIfChanged(mpValues[kWin], amount(mLatchedWon));
    if (TRaravizeClient* client = RaravizeClient()) {
        SetTextIfChanged(mpValues[kLastBet], amount(client->GetLastGameBet()));
        SetTextIfChanged(mpValues[kLastWin], amount(client->GetLastWin()));
        SetTextIfChanged(mpValues[kMaxWin], amount(client->GetMaxPossibleWin()));
    }
    // The money worth of one displayed credit, which is the denomination itself.
    SetTextIfChanged(mpDenominationLabel, GetCurrency() + " " + MoneyText(mpGameClient->FromVirtualCredits(1)));
}

void TBottomPanelSIVRO::FrameButtons()
{
    const int64_t bet = BetCredit();
    // The denomination may change only when the setting allows it and no bet is placed. The
    // selector's null test is part of the condition, so the calls on it below are reached only
    // when it exists.
    const bool denomination = mAllowDenominationSelectWhilePlaying != 0 && bet <= 0 && mpCreditSelect != nullptr;
    SetActiveIfChanged(mpBtnDenomiPlus, denomination && mpCreditSelect->CanSelectHigher());
    SetActiveIfChanged(mpBtnDenomiMinus, denomination && mpCreditSelect->CanSelectLower());
    SetActiveIfChanged(mpBtnPay, CanPlayerPayout());
    TRaravizeClient* client = RaravizeClient();
    if (client == nullptr)
        return;
    // The views come as bits: 1 enables the racetrack button, 2 the board button, and 3 both.
    const int view = client->GetViewCompatibility();
    const bool canBet = client->CanPlaceBets();
    // Once bets are closed, the view can be switched only by a player whose last game bet is 0.
    const bool switchable = canBet || client->GetLastGameBet() == 0;
    SetActiveIfChanged(mpBtnTrackRacetrack, (view & 1) != 0 && switchable);
    SetActiveIfChanged(mpBtnTrackBoard, (view & 2) != 0 && switchable);
    // The two repeat buttons take turns: this one shows while a bet is placed, the board one when
    // there is none.
    SetVisibleIfChanged(mpBtnRepeatRacetrack, bet > 0);
    SetActiveIfChanged(mpBtnRepeatRacetrack, canBet);
    // Reads back the visibility set just above, so it must come after it; put before, it would
    // follow a frame late.
    SetVisibleIfChanged(mpBtnRepeatBoard, !mpBtnRepeatRacetrack->isVisible());
    SetActiveIfChanged(mpBtnRepeatBoard, canBet);
    if (mpBtnClear->isEnabled() != canBet)
        mpBtnClear->setEnabled(canBet);
    // The neighbour button is active only while the client's cursor stands on a single number;
    // without the bets module it stays inactive.
    auto* bets = dynamic_cast<TBets*>(GetModule(&Shared::bets));
    SetActiveIfChanged(mpBtnNeighb1, bets != nullptr &&
                                         bets->GetBetType(client->GetCursorX(), client->GetCursorY()) == BT_STRAIGHT_UP);
}

void TBottomPanelSIVRO::FrameJackpot()
{
    auto* jackpot = SivroModule<TJackpotClient>("JackpotClient1");
    // Without a jackpot client the whole area keeps its last state, panels and label included.
    if (jackpot == nullptr)
        return;
    SetTextIfChanged(mpLuckyNumberLabel,
                     sivro::LuckyNumberText(jackpot->GetMode(0), jackpot->GetLuckyNumber(), mQuestionMarkWhenHidden));

    // The money of one credit in cents; 0 when a credit is worth nothing.
    const int64_t centsPerCredit =
        std::llround(mpGameClient->CreditsToMoney(mpGameClient->FromVirtualCredits(1)) * 100.0);
    // Both displays are fed together, so that changing between the enabled and the disabled look
    // does not change the figure.
    if (mpPotCyphers != nullptr && mpPotCyphersDisabled != nullptr) {
        const sivro::PotFraction fraction = sivro::SanePotFraction(mJackpotNumerator, mJackpotDenominator);
        // This runs on every frame, so the flag limits the warning to one. It gives the configured
        // numbers, not the corrected ones.
        if (fraction.corrected && !mLoggedBadFraction) {
            mLoggedBadFraction = true;
            Logf(LOG_WARN, 0, "SIVRO: pot fraction %d/%d refused, the pots show 1/1", mJackpotNumerator,
                 mJackpotDenominator);
        }
        const int64_t pot = jackpot->GetLevelPot(0);
        // The suffix, decimals and scale change only with the display mode (and the big-pot suffix).
        const bool inCredits = mShowInCredits;
        if (!mPotModeKnown || inCredits != mPotsInCredits || !inCredits) {
            const bool modeChanged = !mPotModeKnown || inCredits != mPotsInCredits;
            mPotModeKnown = true;
            mPotsInCredits = inCredits;
            for (TStyleCyphers2* cyphers : {mpPotCyphers, mpPotCyphersDisabled}) {
                if (inCredits) {
                    cyphers->SetSuffix(" " + MyUtils::ToLower(Message(1011, "Credit")), "");
                    cyphers->SetDecimals(0);
                    // Turns cents into displayed credits and takes the pot's fraction back out. If
                    // 100.00 makes 2000 credits, the factor is 2000 / 10000 = 0.2; a fraction of
                    // 1/2 doubles it to 0.4.
                    const double hundred =
                        static_cast<double>(mpGameClient->ToVirtualCredits(mpGameClient->MoneyToCredits(100.0)));
                    cyphers->SetScale(hundred / 10000.0 * static_cast<double>(fraction.denominator) /
                                      static_cast<double>(fraction.numerator));
                } else if (modeChanged) {
                    cyphers->SetSuffix(pot > 99999999999LL ? std::string() : " " + GetCurrency(), "");
                    cyphers->SetDecimals(mJackpotDecimalPlaces);
                    cyphers->SetScale(1.0);
                }
            }
        }
        // Whole credits of the base credit (the pot is kept in base money).
        const int64_t centsPerBaseCredit = std::llround(mpGameClient->CreditsToMoney(1) * 100.0);
        const int64_t v = sivro::PotTarget(pot, centsPerBaseCredit, fraction);
        // A negative value marks a display not yet filled. It starts 1000 below the target and
        // rolls only the rest: for 250000 it is set to 249000. A target of 1000 or less gets no
        // such start.
        if (mpPotCyphers->GetValue() < 0 && v > 1000) {
            mpPotCyphers->SetValue(v - 1000, true);
            mpPotCyphersDisabled->SetValue(v - 1000, true);
        }
        for (TStyleCyphers2* cyphers : {mpPotCyphers, mpPotCyphersDisabled})
            if (cyphers->GetUnscaledValue() != v)
                cyphers->RollToValue(v);
    }

    // Compares before setting, as the helpers above do, but goes through the panel's own
    // SetVisible.
    auto show = [](TPanelBase& panel, bool visible) {
        if (panel.isVisible() != visible)
            panel.SetVisible(visible);
    };
    // At most one look is visible. With a lucky number it is the enabled one, if the jackpot is
    // available; without one it is the disabled look, for which any available level is enough.
    if (jackpot->HasLuckyNumber()) {
        show(*mpJackpot, jackpot->IsAvailable());
        show(*mpJackpotDisabled, false);
    } else {
        show(*mpJackpot, false);
        show(*mpJackpotDisabled, jackpot->IsAvailable() || jackpot->GetAvailableLevels() != 0);
    }

    // A bet of 0 or less blanks the line instead of showing a zero. The label is a child of the
    // enabled panel, so it is seen only with that look.
    const int64_t n = sivro::JackpotBetCredits(jackpot->GetMinBetCents(0), centsPerCredit);
    const std::string head = MyUtils::ToUpper("Jackpot Bet: ");
    if (n <= 0)
        SetTextIfChanged(mpJackpotBetLabel, "");
    else if (mShowInCredits)
        SetTextIfChanged(mpJackpotBetLabel, head + std::to_string(n) + Message(709, "Credit"));
    else
        SetTextIfChanged(mpJackpotBetLabel, head + StakeMoneyText(n) + " " + MyUtils::ToUpper(GetCurrency()));
}
