// The PALVIN player screen's per-frame logic: the lock overlay on top, the game line, time bar,
// master line, game id, the communication box, device lines, meters, the states of the
// denomination, lock, pay and view buttons, the jackpot box and the chip radio. The frame reads
// memory, cached parameters and the master link's getters only; a text is handed to its widget only
// when it differs from the one shown.
#include "layouts/palvin/TBottomPanelPALVIN.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/TBetStake.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/palvin/PalvinRules.h"
#include "screen/panel/TStatisticsFrame.h"

#include <cmath>

namespace {

// Null when the application, the module or the link is absent. FrameStatus fetches the link once
// and uses it for the phase, the time bar and the connection state of that frame.
MasterLinkClient* PvFrameLink()
{
    auto* wheels =
        gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
    const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    return link.get();
}

template <typename T>
T* PvModule(const char* name)
{
    // A missing module and a module of another type both give null, so callers need a single test.
    // The name is searched again on each call.
    return gApplication != nullptr ? dynamic_cast<T*>(gApplication->FindModule(name)) : nullptr;
}

} // namespace

void TBottomPanelPALVIN::SetTextIfChanged(TStyleLabel* label, const std::string& text)
{
    // The widget's own caption is the memory of what was last shown, so no copy is kept here.
    // Calling this each frame costs a comparison as long as the text stays the same.
    if (label != nullptr && label->getCaption() != text)
        label->SetText(text, 0);
}

void TBottomPanelPALVIN::SetActiveIfChanged(TStyleButton2* button, bool active)
{
    if (button != nullptr && button->IsActive() != active)
        button->SetActive(active);
}

void TBottomPanelPALVIN::SetVisibleIfChanged(gcn::Widget* widget, bool visible)
{
    if (widget != nullptr && widget->isVisible() != visible)
        widget->setVisible(visible);
}

void TBottomPanelPALVIN::SetCellIfChanged(int row, const std::string& text, int textId)
{
    // Only the text is compared: a new text id with the same text is not written. The column is
    // always 0, so the row alone names the cell.
    if (mpMetersList && mpMetersList->GetCellText(0, row) != text)
        mpMetersList->SetCellText(0, row, text, textId);
}

void TBottomPanelPALVIN::logic()
{
    // A hidden panel skips the base class too, so nothing below it advances until it is shown
    // again.
    if (!isVisible())
        return;
    // A panel without its widgets shows nothing of the round.
    if (mpBtnStart != nullptr) {
        // Kept over what the frame raises, yet under the lock's message, whose title it would hide.
        if (mpLockPanel && mpLockPanel->isVisible())
            RaiseLockOverlay(mpLockPanel.get());
        // The base class call comes after these steps, so it works with the texts and states set
        // for this frame.
        FrameStatus();
        FrameDevices();
        // The credit, bet and win meters lay over the statistics window's caption and hot numbers.
        SetVisibleIfChanged(mpMetersList.get(), MetersShown());
        // Runs even while the meters are hidden, because it also remembers the last bet and win;
        // skipped, it would lose a bet placed and settled in the meantime.
        FrameMeters();
        FrameButtons();
        // This one test stands for both boxes: FrameJackpot uses mpJackpotBoxDisabled as well
        // without asking, so the two must exist together.
        if (mpJackpotBox)
            FrameJackpot();
        FrameChips();
    }
    TBottomPanel::logic();
}

bool TBottomPanelPALVIN::MetersShown() const
{
    // The lock and the statistics window hide the meters independently. The frame and both lock
    // events ask here, so closing the window under a lock does not bring the meters back.
    return !mMetersLocked && !(mpStatistics && mpStatistics->isVisible());
}

void TBottomPanelPALVIN::FrameStatus()
{
    MasterLinkClient* link = PvFrameLink();
    if (auto* automaton = PvModule<TGameSA>("GameSA1")) {
        SetTextIfChanged(mpGameMessageLabel, automaton->GetStatusText(whclient_GetPhase(link)));
        // The round's message is hidden while the automaton is still preparing the client.
        SetVisibleIfChanged(mpGameMessageLabel, !automaton->IsPreparingClient());
    }
    if (mpTimeBar)
        mpTimeBar->SetPercent(whclient_GetTimeBarPercent(link), false);
    const bool connected = whclient_IsConnected(link);
    SetTextIfChanged(mpNetworkErrorLabel, connected ? Message(766, "Master visible") : Message(767, "No master!"));
    if (auto* automaton = PvModule<TGameSA>("GameSA1"))
        SetTextIfChanged(mpGameIdLabel, Message(768, "Game") + ": " + MyUtils::IntToStr(automaton->GetGameId()));
    // Raised again on each frame without a connection, so the short duration of 500 is enough to
    // keep it up, and it lapses by itself soon after the connection returns.
    if (!connected && mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("CRITICAL ERROR:", "Communication error with central computer.", "Please wait...",
                                  500);
}

void TBottomPanelPALVIN::FrameDevices()
{
    auto* acceptor = PvModule<TMoneyAcceptor>("MoneyAcceptor1");
    // Without an acceptor there is no state to report, so all three lines are hidden and keep
    // their old texts.
    if (acceptor == nullptr) {
        for (TStyleLabel* line : {mpBillStatusLabel, mpTicketStatusLabel, mpCoinStatusLabel})
            SetVisibleIfChanged(line, false);
        return;
    }
    // For each device the text is set before the line is shown, so a line that appears does not
    // flash an outdated state.
    SetTextIfChanged(mpBillStatusLabel, "Bill: " + acceptor->GetStatusText());
    SetVisibleIfChanged(mpBillStatusLabel, acceptor->HasPayinDevice());
    SetTextIfChanged(mpTicketStatusLabel, "Ticket: " + acceptor->GetPrinterStatusText());
    SetVisibleIfChanged(mpTicketStatusLabel, acceptor->HasTicketPrinter());
    SetTextIfChanged(mpCoinStatusLabel, "Coin: " + acceptor->GetCoinStatusText());
    SetVisibleIfChanged(mpCoinStatusLabel, acceptor->HasCoinBoard());
}

void TBottomPanelPALVIN::FrameMeters()
{
    if (!mpMetersList || mpGameClient == nullptr)
        return;
    // One display setting decides for all three meters: virtual credits as a whole number, or
    // money text. The amounts themselves stay in credits until here.
    auto amount = [this](int64_t credits) {
        return mShowInCredits ? MyUtils::IntToStr(mpGameClient->ToVirtualCredits(credits)) : MoneyText(credits);
    };
    if (mShowInCredits)
        SetCellIfChanged(0, Message(1011, "Credit"), 1011);
    else
        SetCellIfChanged(0, GetCurrency(), 0);
    SetCellIfChanged(1, amount(AvailableCredits()), 0);
    // Zero is not copied, so the meter keeps the last round's bet: after a bet of 50 is settled,
    // BetCredit() falls to 0 and the meter still shows 50. OnClearBetValueToDisplay and
    // OnBetsGivenBack are what reset it.
    if (BetCredit() != 0)
        mLastBetCredit = BetCredit();
    // The win is held in the same way, until one of those two methods clears it.
    if (auto* client = RaravizeClient(); client != nullptr && client->GetWonCredit() != 0)
        mLastWonCredit = client->GetWonCredit();
    const int64_t available = AvailableCredits();
    // The logged pair is compared first, so the log gets one line per change and not one per
    // frame. The credit is the available amount, not the held one.
    if (available != mLoggedCredit || BetCredit() != mLoggedBet) {
        mLoggedCredit = available;
        mLoggedBet = BetCredit();
        Logf(LOG_INFO, 0, "Player screen: credit %s, bet %s", AmountText(mLoggedCredit).c_str(),
             AmountText(mLoggedBet).c_str());
    }
    // Rows go in pairs, a caption on the even row and its amount on the next: 0 and 1 for the
    // credit, 2 and 3 for the bet, 4 and 5 for the win.
    SetCellIfChanged(2, Message(1013, "Bet"), 1013);
    SetCellIfChanged(3, amount(mLastBetCredit), 0);
    SetCellIfChanged(4, Message(1012, "Win"), 1012);
    SetCellIfChanged(5, amount(mLastWonCredit), 0);
}

void TBottomPanelPALVIN::FrameButtons()
{
    if (mpBtnDenomi != nullptr && mpGameClient != nullptr) {
        // The denomination shown is the money worth of a single virtual credit.
        const std::string denomination = MoneyText(mpGameClient->FromVirtualCredits(1));
        if (mpBtnDenomi->GetCaption() != denomination)
            mpBtnDenomi->SetCaption(denomination, 0);
    }
    SetActiveIfChanged(mpBtnDenomi, CanChangeDenomination());
    // The lock button needs something to protect, credit or a bet, and must not be switched off by
    // its setting.
    SetActiveIfChanged(mpBtnLock, (AvailableCredits() > 0 || BetCredit() > 0) && mLockButtonDisabled == 0);
    SetActiveIfChanged(mpBtnPay, CanCashOut());
    if (TRaravizeClient* client = RaravizeClient()) {
        const int views = client->GetViewCompatibility();
        // The view may change while bets can be placed, or at any time if the last game had no
        // bet.
        const bool switchAllowed = client->CanPlaceBets() || client->GetLastGameBet() == 0;
        // Each view button has its own bit: 1 for the one shown on the racetrack, 2 for the one
        // shown on the board. A value of 3 allows both, a value of 1 only the former.
        SetActiveIfChanged(mpBtnTrackRacetrack, (views & 1) != 0 && switchAllowed);
        SetActiveIfChanged(mpBtnTrack, (views & 2) != 0 && switchAllowed);
    }
}

void TBottomPanelPALVIN::FrameJackpot()
{
    auto* jackpot = PvModule<TJackpotClient>("JackpotClient1");
    if (jackpot == nullptr || mpGameClient == nullptr)
        return;
    // Lucky number.
    const std::string lucky =
        palvin::LuckyText(jackpot->GetMode(0), jackpot->GetLuckyNumber(), mJackpotQuestionMarkWhenHidden);
    SetTextIfChanged(mpLuckyNumberLabel, lucky);

    // Pot of level 0 on both displays.
    if (mpJackpotCyphers && mpJackpotCyphersDisabled) {
        const palvin::PotFraction fraction = palvin::SanePotFraction(mPotDenomiNumerator, mPotDenomiDenominator);
        // The fraction is checked on every frame, so the flag keeps a bad setting from filling the
        // log.
        if (fraction.corrected && !mLoggedBadFraction) {
            Logf(LOG_WARN, 0, "Player screen: the jackpot pot fraction %d/%d is not usable: the pots show 1/1",
                 mPotDenomiNumerator, mPotDenomiDenominator);
            mLoggedBadFraction = true;
        }
        // The pot is in cents; it is divided by 100 below to get money.
        const int64_t pot = jackpot->GetLevelPot(0);
        std::string suffix;
        int decimals = mPotValueDecimalPlaces;
        double scale = 1.0;
        if (mShowInCredits) {
            const int64_t perHundred = mpGameClient->ToVirtualCredits(mpGameClient->MoneyToCredits(100.0));
            suffix = " " + MyUtils::ToLower(Message(1011, "Credit"), false);
            decimals = 0;
            // 100.0 of money is 10000 cents, so this gives virtual credits per cent, adjusted by
            // the inverted pot fraction. With 2000 virtual credits for 100.0 and a fraction of 1/1
            // the scale is 0.2, which turns 500 cents into 100 credits.
            scale = static_cast<double>(perHundred) / 10000.0 * static_cast<double>(fraction.denominator) /
                    static_cast<double>(fraction.numerator);
        } else if (pot <= 99999999999LL) {
            // Up to 999,999,999.99 the currency follows the amount; a larger pot is shown without
            // it.
            suffix = " " + GetCurrency();
        }
        // The affixes are drawn into textures: written again only when they change.
        const std::string look = suffix + "|" + std::to_string(decimals) + "|" + std::to_string(scale);
        if (look != mPotLook) {
            mPotLook = look;
            // Both displays get the same look and value, so changing from one box to the other
            // does not show another pot.
            for (TStyleCyphers2* display : {mpJackpotCyphers.get(), mpJackpotCyphersDisabled.get()}) {
                display->SetSuffix(suffix, "");
                display->SetDecimals(decimals);
                display->SetScale(scale);
            }
        }
        // The way through whole credits and back to money drops any part of the pot smaller than a
        // credit.
        const int64_t credits = mpGameClient->MoneyToCredits(static_cast<double>(pot) / 100.0);
        const int64_t cents = palvin::WholeCreditCents(mpGameClient->CreditsToMoney(credits), fraction);
        // A negative value marks a display that has shown nothing yet. It starts 1000 cents short,
        // so a pot of 250000 begins at 249000 and rolls only the last stretch. A pot of 1000 or
        // less gets no such start.
        if (mpJackpotCyphers->GetValue() < 0 && cents > 1000) {
            mpJackpotCyphers->SetValue(cents - 1000, true);
            mpJackpotCyphersDisabled->SetValue(cents - 1000, true);
        }
        mpJackpotCyphers->RollToValue(cents);
        mpJackpotCyphersDisabled->RollToValue(cents);
    }

    // Which box.
    auto show = [](TPanelBase* box, bool visible) {
        if (box->isVisible() != visible)
            box->SetVisible(visible);
    };
    // At most one box is visible. With a lucky number it is the main box, and only if the jackpot
    // is available. Without one it is the other box: an available jackpot shows it with the
    // minimum bet, an unavailable one shows it without that line, provided some level is
    // available.
    if (jackpot->HasLuckyNumber()) {
        show(mpJackpotBox.get(), jackpot->IsAvailable());
        show(mpJackpotBoxDisabled.get(), false);
    } else {
        show(mpJackpotBox.get(), false);
        if (jackpot->IsAvailable()) {
            show(mpJackpotBoxDisabled.get(), true);
            SetVisibleIfChanged(mpJackpotBetLabelDisabled, true);
        } else {
            show(mpJackpotBoxDisabled.get(), jackpot->GetAvailableLevels() != 0);
            SetVisibleIfChanged(mpJackpotBetLabelDisabled, false);
        }
    }

    // Minimum bet of level 0.
    const int64_t centsPerCredit =
        std::llround(mpGameClient->CreditsToMoney(mpGameClient->FromVirtualCredits(1)) * 100.0);
    // The cents per credit are rounded, not cut off, because a product such as 0.29 * 100.0 comes
    // out just below 29. Without a count the line stays empty and both labels are cleared.
    const std::optional<int64_t> count = palvin::MinBetCredits(jackpot->GetMinBetCents(0), centsPerCredit);
    std::string line;
    if (count) {
        if (mShowInCredits)
            line = Message(1526, "Min Bet") + " jp = " + MyUtils::IntToStr(*count) + " " +
                   MyUtils::ToLower(Message(709, "Credit"), false);
        else
            line = Message(1526, "Min Bet") + " jp = " + StakeMoneyText(*count) + " " +
                   MyUtils::ToUpper(GetCurrency(), false);
    }
    SetTextIfChanged(mpJackpotBetLabel, line);
    SetTextIfChanged(mpJackpotBetLabelDisabled, line);
}

void TBottomPanelPALVIN::FrameChips()
{
    TRaravizeClient* client = RaravizeClient();
    TBetStake* stake = CurrentStake();
    if (client == nullptr || stake == nullptr)
        return;
    // The client's chip value leads and the radio buttons follow, so a chip changed elsewhere
    // shows up on the next frame. mSelectedChip is left alone.
    const int64_t chip = client->GetChipValue();
    for (int i = 0; i < kChips; ++i) {
        TStyleRadioButton* radio = mpChips[static_cast<size_t>(i)];
        // The first button with the value wins when two chips are worth the same. If no chip
        // matches, the present selection stays.
        if (radio != nullptr && static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]) == chip) {
            if (!radio->isSelected())
                radio->setSelected(true);
            return;
        }
    }
}
