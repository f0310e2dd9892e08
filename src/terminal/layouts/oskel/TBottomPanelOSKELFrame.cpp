// The OSKEL panel's per-frame logic: status, time bar, link state, game id, bill validator, the
// meters with the last bet and win, the denomination button, the jackpot boxes and the chip value.
// The frame reads memory, cached parameters and the master link's getters only; a text is written
// only when it differs from the one shown.
#include "layouts/oskel/TBottomPanelOSKEL.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "game/automaton/TGameSA.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleTimeBar.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/oskel/OskelRules.h"

// Finds the manager by name on each call instead of keeping a pointer. Without an application, a
// module of that name and type, or a current link the result is null.
MasterLinkClient* TBottomPanelOSKEL::CurrentLink()
{
    auto* wheels = gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
    const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    return link.get();
}

TJackpotClient* TBottomPanelOSKEL::Jackpot()
{
    return gApplication != nullptr ? dynamic_cast<TJackpotClient*>(gApplication->FindModule("JackpotClient1")) : nullptr;
}

TGameSA* TBottomPanelOSKEL::Automaton()
{
    return gApplication != nullptr ? dynamic_cast<TGameSA*>(gApplication->FindModule("GameSA1")) : nullptr;
}

// Does nothing for a missing label or an unchanged text, so the frame can call it on every pass
// without setting the same caption again.
void TBottomPanelOSKEL::SetTextIfChanged(TStyleLabel* label, const std::string& text)
{
    if (label != nullptr && label->getCaption() != text)
        label->SetText(text, 0);
}

std::string TBottomPanelOSKEL::MeterText(int64_t credits) const
{
    // In credit mode the amount is first converted to virtual credits, the unit of the chosen
    // denomination; without a game client the plain count is shown. Otherwise it is written as
    // money.
    if (mShowInCredits)
        return MyUtils::IntToStr(mpGameClient != nullptr ? mpGameClient->ToVirtualCredits(credits) : credits);
    return MoneyText(credits);
}

// One pass of the screen: lock overlay, status, time bar, link, money meters, denomination,
// jackpot, and the child widgets last. A hidden panel skips all of it, including the bet and win
// latches, so amounts that come and go meanwhile are not caught.
void TBottomPanelOSKEL::logic()
{
    if (!isVisible())
        return;
    // A panel whose construction stopped early has nothing to refresh.
    if (mpGameMessageLabel == nullptr) {
        logicChildren();
        return;
    }
    // Requested on each pass, so the overlay returns to the front if another widget has been
    // raised above it.
    if (mpLockOverlay != nullptr && mpLockOverlay->isVisible())
        mpLockOverlay->requestMoveToTop();

    MasterLinkClient* link = CurrentLink();
    TGameSA* automaton = Automaton();
    TRaravizeClient* client = RaravizeClient();
    if (automaton != nullptr) {
        const int16_t phase = whclient_GetPhase(link);
        // A phase without a text of its own (none yet, no master) asks for none.
        const std::string text = phase > 0 ? automaton->GetStatusText(phase) : std::string();
        SetTextIfChanged(mpGameMessageLabel, text);
        mpGameMessageLabel->setVisible(!automaton->IsPreparingClient());
        // An empty text does not reset the remembered one: a status that vanishes and then returns
        // unchanged is logged once, not twice.
        if (text != mLoggedStatus && !text.empty()) {
            mLoggedStatus = text;   // what the player reads, also in the log
            Logf(LOG_INFO, 0, "Player screen: status %s", text.c_str());
        }
    }
    if (TStyleTimeBar* bar = mpTimeBarOwned.get()) {
        // The bar follows the master's time only while bets can be placed. Afterwards it is set to
        // 0 once, and the test of target and current percent keeps that from being repeated on
        // each pass.
        if (client != nullptr && client->CanPlaceBets())
            bar->SetPercent(whclient_GetTimeBarPercent(link), true);
        else if (bar->GetTargetPercent() != 0 || bar->GetCurrentPercent() != 0.0)
            bar->SetPercent(0, false);
    }
    const bool connected = whclient_IsConnected(link);
    SetTextIfChanged(mpNetworkErrorLabel, connected ? "Link ok." : "Network error!");
    if (automaton != nullptr)
        SetTextIfChanged(mpGameIdLabel, Message(768, "Game") + ": " + MyUtils::IntToStr(automaton->GetGameId()));
    // Renewed on every pass: the box goes at most 500 ms after the link is back.
    if (!connected && mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("CRITICAL ERROR:", "Communication error with central computer.", "Please wait...",
                                  500);
    // Without a bill acceptor the label keeps the text it has.
    if (auto* acceptor = dynamic_cast<TMoneyAcceptor*>(GetModule(&Shared::moneyAcceptor)))
        SetTextIfChanged(mpBillStatusLabel, "Bill: " + acceptor->GetStatusText());

    SetTextIfChanged(mpCreditLabel, MeterText(AvailableCredits()));
    // What the player sees of the money, logged when it changes.
    if (AvailableCredits() != mLoggedCredit || BetCredit() != mLoggedBet) {
        mLoggedCredit = AvailableCredits();
        mLoggedBet = BetCredit();
        Logf(LOG_INFO, 0, "Player screen: credit %s %s, bet %s %s", MoneyText(mLoggedCredit).c_str(),
             GetCurrency().c_str(), MoneyText(mLoggedBet).c_str(), GetCurrency().c_str());
    }
    for (TStyleLabel* label : {mpChipValueLabel, mpCreditLabel, mpWinLabel, mpBetLabel})
        if (!label->isVisible())
            label->setVisible(true);
    // Only non-zero amounts overwrite the latches, so the meters keep the last round's figures:
    // after a bet of 200 drops to 0 the label still shows 200. OnBetsOpen schedules the task that
    // clears them.
    if (mpGameClient != nullptr) {
        if (mpGameClient->GetBetCredit() != 0)
            mLatchedBet = mpGameClient->GetBetCredit();
        if (mpGameClient->GetWonCredit() != 0)
            mLatchedWon = mpGameClient->GetWonCredit();
    }
    SetTextIfChanged(mpBetLabel, MeterText(mLatchedBet));
    SetTextIfChanged(mpWinLabel, MeterText(mLatchedWon));

    if (mpBtnDenomi != nullptr && mpGameClient != nullptr) {
        // The caption is the money value of one virtual credit, so it follows a change of
        // denomination by itself.
        const std::string denomination = MoneyText(mpGameClient->FromVirtualCredits(1));
        if (mpBtnDenomi->GetCaption() != denomination)
            mpBtnDenomi->SetCaption(denomination, 0);
        // The button is active only if the setting allows the choice at all and no bets lie on the
        // table.
        const bool active = mAllowDenominationSelectWhilePlaying != 0 && BetCredit() <= 0;
        if (mpBtnDenomi->IsActive() != active)
            mpBtnDenomi->SetActive(active);
    }
    FrameJackpot();
    // The value is read again from the current stake, so a change of stake shows here without a
    // new chip press.
    SetTextIfChanged(mpChipValueLabel, MyUtils::IntToStr(ChipValue(mSelectedChip)));
    logicChildren();
}

// Refreshes the jackpot texts and decides which of the two boxes is seen. A lucky number selects
// the normal box, its absence the other one, and availability decides whether the selected box
// appears, so the two are not shown together.
void TBottomPanelOSKEL::FrameJackpot()
{
    TJackpotClient* jackpot = Jackpot();
    if (jackpot == nullptr) {
        // No jackpot on this station: both boxes stay hidden.
        for (TPanelBase* box : {mpJackpotBox.get(), mpJackpotBoxDisabled.get()})
            if (box != nullptr && box->isVisible())
                box->setVisible(false);
        return;
    }
    SetTextIfChanged(mpLuckyNumberLabel, oskel::LuckyNumberText(jackpot->GetMode(0), jackpot->GetLuckyNumber(),
                                                                mJackpotQuestionMarkWhenHidden));
    const int64_t pot = jackpot->GetLevelPot(0);
    std::string potText;
    if (mShowInCredits) {
        // The pot comes in cents and is turned into money first: 12345 becomes 123.45, which the
        // client converts to credits and MeterText to virtual credits.
        const int64_t credits = mpGameClient != nullptr ? mpGameClient->MoneyToCredits(static_cast<double>(pot) / 100.0) : 0;
        potText = MeterText(credits) + " " + MyUtils::ToLower(Message(1011, "Credit"));
    } else {
        potText = oskel::PotMoneyText(pot, mJackpotDecimalPlaces, mMoneyDecimals, GetCurrency());
    }
    SetTextIfChanged(mpJackpotValueLabel, potText);
    // The box used without a lucky number keeps its value label empty.
    SetTextIfChanged(mpJackpotValueLabelDisabled, std::string());

    const bool available = jackpot->IsAvailable();
    // Visibility is touched only when it differs, and a box that was not created is skipped.
    auto show = [](TPanelBase* box, bool visible) {
        if (box != nullptr && box->isVisible() != visible)
            box->setVisible(visible);
    };
    if (jackpot->HasLuckyNumber()) {
        show(mpJackpotBox.get(), available);
        show(mpJackpotBoxDisabled.get(), false);
    } else {
        SetTextIfChanged(mpLuckyNumberLabel, std::string());
        show(mpJackpotBox.get(), false);
        show(mpJackpotBoxDisabled.get(), available);
    }

    if (mpGameClient == nullptr)
        return;
    // The money value of one virtual credit lets the rule express the minimum bet, given in cents,
    // in the player's own denomination. The shown number of credits therefore changes with the
    // denomination.
    const double moneyOfOne = mpGameClient->CreditsToMoney(mpGameClient->FromVirtualCredits(1));
    const int64_t credits = oskel::JackpotBetCredits(jackpot->GetMinBetCents(0), moneyOfOne);
    // Stays empty when the rule gives no positive number of credits, which clears the label
    // instead of leaving an old minimum on the screen.
    std::string line;
    if (credits > 0) {
        if (mShowInCredits)
            line = "Jackpot Bet: " + MyUtils::IntToStrBase(credits, 10) + Message(709, "Credit");
        else
            line = "Jackpot Bet: " + StakeMoneyText(credits) + " " + MyUtils::ToUpper(GetCurrency());
    }
    SetTextIfChanged(mpJackpotBetLabel, line);
}
