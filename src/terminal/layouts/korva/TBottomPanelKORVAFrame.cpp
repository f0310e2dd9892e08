// The KORVA panel's per-frame logic (status, time bar, meters, buttons, last win, pots, lucky number,
// the lost-master box) and its captions. The frame reads memory, cached parameters and the master
// link's getters only; a text is written only when it differs from the one shown.
#include "layouts/korva/TBottomPanelKORVA.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/TBetStake.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleScrollingComponent.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/comp/TStyleTimeBar.h"
#include "jackpot/TJackpotClient.h"
#include "lang/TLangMessages.h"
#include "layouts/korva/KorvaCaptions.h"
#include "layouts/korva/KorvaRules.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TKioskTicketsPanel.h"

#include <cmath>

// Looks the module up by name on each call. The result is null without an application, without the
// module, or if the module is of another type, so callers have to test it.
TRNGManager* TBottomPanelKORVA::Wheels()
{
    return gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
}

// The result is a plain pointer and does not keep the link alive by itself. Use it within the
// current call and ask again next time, as the current link can change. It is null when there is
// no wheel manager.
MasterLinkClient* TBottomPanelKORVA::CurrentLink()
{
    TRNGManager* wheels = Wheels();
    const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    return link.get();
}

// Null when no jackpot module is present; FrameJackpot, FramePotDisplays and PotTarget then stop
// early.
TJackpotClient* TBottomPanelKORVA::Jackpot()
{
    return gApplication != nullptr ? dynamic_cast<TJackpotClient*>(gApplication->FindModule("JackpotClient1")) : nullptr;
}

// May be null as well. The game label is then not updated, and the status line keeps its last
// text.
TGameSA* TBottomPanelKORVA::Automaton()
{
    return gApplication != nullptr ? dynamic_cast<TGameSA*>(gApplication->FindModule("GameSA1")) : nullptr;
}

void TBottomPanelKORVA::SetTextIfChanged(TStyleLabel* label, const std::string& text)
{
    if (label != nullptr && label->getCaption() != text)
        label->SetText(text, 0);
}

// The two lines are compared and written separately. The second is compared with the text that was
// requested, so the test still holds if the button displays it in another form.
void TBottomPanelKORVA::SetCaptionIfChanged(TStyleButton2* button, const std::string& line1, const std::string& line2)
{
    if (button == nullptr)
        return;
    if (button->GetCaption() != line1)
        button->SetCaption(line1, 0);
    if (button->GetRequestedCaptionLine2() != line2)
        button->SetCaptionLine2(line2);
}

// Accepts null, so FrameButtons can call it for controls the layout may lack. SetActive is called
// only on a real change of state.
void TBottomPanelKORVA::SetActiveIfChanged(TStyleButton2* button, bool active)
{
    if (button != nullptr && button->IsActive() != active)
        button->SetActive(active);
}

void TBottomPanelKORVA::SetVisibleIfChanged(gcn::Widget* widget, bool visible)
{
    if (widget != nullptr && widget->isVisible() != visible)
        widget->setVisible(visible);
}

// One pass per frame, in an order that matters: the last bet is recorded before the meters and the
// ticket button read it, and the base class comes last. A hidden panel does none of this.
void TBottomPanelKORVA::drawLogic(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    // Read once and handed on, so the status, win-statistics and jackpot steps of one frame work
    // with the same phase.
    const int16_t phase = whclient_GetPhase(CurrentLink());
    FrameStatus(phase);
    FrameWinStats(phase);
    if (mpSetRNG != nullptr) {
        TRNGManager* wheels = Wheels();
        // Choosing another wheel is offered only between games: no lock, no bet on the table, and
        // at least two generators to choose from.
        SetVisibleIfChanged(mpSetRNG, LockLevel() == 0 && BetCredit() == 0 && wheels != nullptr &&
                                          wheels->GetRNGCount() >= 2);
    }
    if (TGameSA* automaton = Automaton(); mpGameLabel != nullptr && automaton != nullptr) {
        const std::string game = Message(768, "Game") + ": " + MyUtils::IntToStr(automaton->GetGameId());
        SetTextIfChanged(mpGameLabel, game);
    }
    // Shown again in each frame while the link is down, with a short duration. Nothing has to
    // close it: once the link is back it runs out by itself.
    if (mpMessageBox != nullptr && !whclient_IsConnected(CurrentLink()))
        mpMessageBox->ShowMessage("CRITICAL ERROR:", "Communication error with central computer.", "Please wait...", 500);
    for (TStyleLabel* device : mpDeviceLabels)
        SetVisibleIfChanged(device, false);
    if (mpBoard && mpBoard->GetBoard() != nullptr && mpBoard->GetBoard()->IsEraseMode())
        JumpMeters(50, false);
    // Keeps the last bet that was not 0, so the meter goes on showing the round's stake after the
    // bets have been settled. OnBetsGivenBack resets it when the bets are returned.
    if (BetCredit() != 0)
        mLastBetCredit = BetCredit();
    FrameMeters();
    if (mpTicketButton != nullptr)
        FrameTicketButton();
    FrameLastWin();
    FrameButtons();
    if (mJackpotLevels != 0)
        FrameJackpot(phase);
    // The client's chip value decides which radio button is selected. This also catches changes
    // made elsewhere, for example 10 set by the client selects the slot holding 10.
    TRaravizeClient* client = RaravizeClient();
    TBetStake* stake = CurrentStake();
    if (client != nullptr && stake != nullptr)
        for (int i = 0; i < kChips; ++i)
            if (TStyleRadioButton* chip = mpChips[static_cast<size_t>(i)];
                chip != nullptr && static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]) == client->GetChipValue() &&
                !chip->isSelected())
                chip->SetSelected(true);
    // Called without graphics, the panel still updates its own controls but skips the base class's
    // part.
    if (graphics != nullptr)
        TBottomPanel::drawLogic(graphics);
}

void TBottomPanelKORVA::FrameStatus(int16_t phase)
{
    if (mpStatusLabel == nullptr)
        return;
    // Kiosk mode shows one fixed text and returns, so neither the label's visibility nor the time
    // bar is handled there.
    if (IsKioskMode()) {
        SetTextIfChanged(mpStatusLabel, Message(1907, korva::DefaultText(1907)));
        return;
    }
    TGameSA* automaton = Automaton();
    if (automaton != nullptr) {
        // A phase without a text of its own (none yet, no master) asks no message: the text of
        // message 0, the paused game's, must not be stored empty by the status line.
        const std::string text = phase > 0 ? automaton->GetStatusText(phase) : std::string();
        SetTextIfChanged(mpStatusLabel, text);
        // Each new text is logged once. Empty texts are not remembered, so a status that goes
        // blank and then returns unchanged is not logged a second time.
        if (text != mLoggedStatus && !text.empty()) {
            mLoggedStatus = text;
            Logf(LOG_INFO, 0, "Player screen: status %s", text.c_str());
        }
    }
    // The status line gives way to the marquee. It is also hidden while SetStateLineShown has
    // turned it off or the automaton is preparing the client.
    const bool marquee = mpMarquee != nullptr && mpMarquee->isVisible() && mpMarquee->GetVisible();
    SetVisibleIfChanged(mpStatusLabel,
                        mStateLineShown && !marquee && (automaton == nullptr || !automaton->IsPreparingClient()));
    if (TStyleTimeBar* bar = mpTimeBarOwned.get()) {
        TRaravizeClient* client = RaravizeClient();
        // While bets can be placed the bar follows the link's time. Afterwards it is sent to 0,
        // and the check of both target and current value stops that call from repeating in each
        // frame once the bar is empty.
        if (client != nullptr && client->CanPlaceBets())
            bar->SetPercent(whclient_GetTimeBarPercent(CurrentLink()), true);
        else if (bar->GetTargetPercent() != 0 || bar->GetCurrentPercent() != 0.0)
            bar->SetPercent(0, false);
    }
}

// Lets the player open the win statistics up to phase 29. From phase 30 the button is inactive and
// statistics still waiting for their timer are closed at once.
void TBottomPanelKORVA::FrameWinStats(int16_t phase)
{
    if (mpWinStatsButton == nullptr)
        return;
    if (phase > 29) {
        if (mpHideWinStatsTask != nullptr && mpHideWinStatsTask->IsActive() && mpApp != nullptr) {
            // The timer is removed before its work is done by hand, so the fade cannot run twice.
            // The pointer is not used after the removal.
            mpApp->RemoveTask(mpHideWinStatsTask, true);
            mpHideWinStatsTask = nullptr;
            OnHideWinStats();
        }
        SetActiveIfChanged(mpWinStatsButton, false);
    } else {
        // The button needs something to show. One winning spot already gives two items, its label
        // and the delimiter; a round without a win gives none.
        SetActiveIfChanged(mpWinStatsButton, mpMarquee != nullptr && mpMarquee->GetItemCount() >= 1);
    }
}

void TBottomPanelKORVA::FrameMeters()
{
    if (mpGameClient == nullptr)
        return;
    // The meters take whole numbers and a divisor. In money mode 12.34 is passed as 1234 with
    // divisor 100; in credit mode 1234 credits are passed with divisor 1.
    const int8_t divisor = mShowInCredits ? 1 : 100;
    auto value = [this](int64_t credits) -> int64_t {
        if (mShowInCredits)
            return mpGameClient->ToVirtualCredits(credits);
        // Rounds instead of cutting off: a product such as 1233.9999 has to become 1234, or the
        // meter would be one cent short.
        return std::llround(mpGameClient->CreditsToMoney(credits) * 100.0);
    };
    const int64_t credit = Credits();
    // In kiosk mode no win is paid to a meter; it shows the highest win the present bets could
    // bring. SetCaptions gives the meter a different title there.
    int64_t won = mLastWonCredit;
    if (IsKioskMode())
        if (TRaravizeClient* client = RaravizeClient())
            won = client->GetMaxPossibleWin();
    if (mpCreditOdo)
        mpCreditOdo->SetValue(value(credit), divisor, true);
    // Shows the remembered bet, not the present one, which may already be 0 after the round.
    if (mpBetOdo)
        mpBetOdo->SetValue(value(mLastBetCredit), divisor, true);
    if (mpWinOdo)
        mpWinOdo->SetValue(value(won), divisor, true);
    // What the player sees, also in the log (and the service console).
    if (credit != mLoggedCredit || BetCredit() != mLoggedBet) {
        mLoggedCredit = credit;
        // The log follows the live bet, so after a round it can say 0 while the meter still shows
        // the last stake.
        mLoggedBet = BetCredit();
        Logf(LOG_INFO, 0, "Player screen: credit %s, bet %s", AmountText(credit).c_str(), AmountText(mLoggedBet).c_str());
    }
}

// Writes the minimum price and decides the ticket button's text from three things: the number of
// combinations in the kiosk panel, whether that panel is open, and the last bet against the
// minimum price.
void TBottomPanelKORVA::FrameTicketButton()
{
    const int menuLanguage = GetMenuLanguage();
    auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages);
    // This title is asked for in the menu language, passed explicitly; the other texts here go
    // through Message.
    const std::string title =
        MyUtils::ToUpper(lang != nullptr ? lang->GetMessage(1923, korva::DefaultText(1923), menuLanguage)
                                         : std::string(korva::DefaultText(1923)));
    if (mShowInCredits)
        SetTextIfChanged(mpTicketMinPrice, title + " = " + std::to_string(mKioskMinPrice) + " " +
                                               MyUtils::ToLower(Message(709, "Credit")));
    else
        SetTextIfChanged(mpTicketMinPrice,
                         title + " = " + MoneyOf(mKioskMinPrice) + " " + MyUtils::ToUpper(GetCurrency()));
    SetVisibleIfChanged(mpTicketButton, IsKioskMode());
    // A missing panel counts as no combinations. That is why the branch below can use mpKioskPanel
    // without testing it.
    const int combinations = mpKioskPanel ? mpKioskPanel->GetEntryCount() : 0;
    std::string line1, line2;
    bool active = true;
    if (combinations >= 1) {
        const std::string add = MyUtils::ToUpper(Message(1792, korva::DefaultText(1792)));
        // With the panel closed the button offers the next combination: 2 entries give the number
        // 3. With it open, 2 to 4 entries show their own number, while 1 entry or 5 and more show
        // message 1749 instead.
        if (!mpKioskPanel->isVisible())
            line1 = add + " " + std::to_string(combinations + 1);
        else if (combinations >= 2 && combinations <= 4)
            line1 = add + " " + std::to_string(combinations);
        else
            line1 = MyUtils::ToUpper(Message(1749, korva::DefaultText(1749)));
        line2 = mLastBetCredit == 0 ? MyUtils::ToUpper(Message(1922, korva::DefaultText(1922))) : std::string();
    } else if (mLastBetCredit < mKioskMinPrice) {
        // No combination yet and a bet below the minimum: the button is inactive, and its text is
        // spread over both lines. A bet equal to the minimum is enough to activate it.
        active = false;
        std::tie(line1, line2) = korva::SplitInTheMiddle(MyUtils::ToUpper(Message(1748, korva::DefaultText(1748))));
    } else {
        line1 = MyUtils::ToUpper(Message(1749, korva::DefaultText(1749)));
    }
    SetActiveIfChanged(mpTicketButton, active);
    SetCaptionIfChanged(mpTicketButton, line1, line2);
}

void TBottomPanelKORVA::FrameLastWin()
{
    TRaravizeClient* client = RaravizeClient();
    if (mpLastWinLabel == nullptr || client == nullptr)
        return;
    // Without a win the label is emptied, not hidden; its visibility belongs to OnWinsCalculated,
    // OnHideLastWinNumberInfo and the view switch's neighbours.
    const int64_t win = client->GetLastWin();
    if (win < 1) {
        SetTextIfChanged(mpLastWinLabel, "");
        return;
    }
    const std::string title = MyUtils::ToUpper(Message(1010, "LAST WIN"));
    if (mShowInCredits) {
        SetTextIfChanged(mpLastWinLabel, title + ": " + std::to_string(mpGameClient->ToVirtualCredits(win)) + " " +
                                             MyUtils::ToLower(Message(1011, "Credit")));
        return;
    }
    const std::string currency = MyUtils::TrimCopy(GetCurrency());
    // The jackpot's currency setting also places the currency here: 0 puts it before the amount, 1
    // after it.
    if (mJackpotCurrencySign == 0)
        SetTextIfChanged(mpLastWinLabel, title + ": " + currency + " " + MoneyText(win));
    else if (mJackpotCurrencySign == 1)
        SetTextIfChanged(mpLastWinLabel, title + ": " + MoneyText(win) + " " + currency);
}

void TBottomPanelKORVA::FrameButtons()
{
    TRaravizeClient* client = RaravizeClient();
    const int64_t available = AvailableCredits();
    const int64_t bet = BetCredit();
    if (mpRepeatButton != nullptr) {
        std::string text;
        // An armed repeat shows its own text and keeps its active state, even if credit or betting
        // time is gone. OnBetsOpen acts on this selected state.
        if (mpRepeatButton->IsSelected()) {
            mScratch = MyUtils::ToUpper(Message(1721, korva::DefaultText(1721)));
            text = mScratch;
        } else {
            // Outside kiosk mode the button needs both available credit and open bets. In kiosk
            // mode it is active without either.
            SetActiveIfChanged(mpRepeatButton,
                               IsKioskMode() || (available != 0 && client != nullptr && client->CanPlaceBets()));
            // The text depends on whether a bet is already on the table, as the same button then
            // does something different from repeating the last round.
            text = bet != 0 ? MyUtils::ToUpper(Message(1717, korva::DefaultText(1717)))
                            : MyUtils::ToUpper(Message(696, korva::DefaultText(696)));
        }
        const korva::CaptionLines lines = korva::SplitCaption(text);
        SetCaptionIfChanged(mpRepeatButton, lines.line1, lines.line2);
    }
    // Denomination and limits can be changed only while no bet is placed, since the value of a
    // credit would otherwise change under a standing stake.
    const bool denomination = mSelectWhilePlaying != 0 && bet == 0;
    SetActiveIfChanged(mpDenomiButton, denomination);
    SetActiveIfChanged(mpLimitsButton, denomination);
    TurnLimitsPage();
    // Locking the terminal makes sense only if the player has something on it, either credit or a
    // bet.
    SetActiveIfChanged(mpLockButton, (available > 0 || bet > 0) && mLockDisabled == 0);
    if (mpPayButton != nullptr) {
        // Paying out from this button needs the standalone balance manager. With another kind the
        // cast gives null and the button stays inactive.
        auto* ledger = mpGameClient != nullptr
                           ? dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager())
                           : nullptr;
        TBalanceManager* balance = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
        // The null test of ledger has to stay first: ledger is set only if the game client and its
        // balance manager exist, so the later calls on them depend on it. An open bet, a win not
        // yet taken over, or payout mode 1 each block the button.
        const bool pay = ledger != nullptr && ledger->GetCashoutAmount(false) > 0 && ledger->LocksAllowCashOut(LockLevel()) && bet == 0 &&
                         mpGameClient->GetWonCredit() == 0 && balance->CanPayOut() && mPayoutMode != 1;
        SetActiveIfChanged(mpPayButton, pay);
    }
    if (client != nullptr) {
        // A bit mask: bit 1 allows the table view, bit 2 the track. A value of 3 activates both
        // buttons, a value of 2 only the one for the track.
        const int view = client->GetViewCompatibility();
        SetActiveIfChanged(mpTableViewButton, (view & 1) != 0);
        SetActiveIfChanged(mpTrackLayoutButton, (view & 2) != 0);
    }
}

// Works out the announcement afresh in each frame: first everything is put back to neutral, then
// the announced level is highlighted and the other dimmed. The minimum bet line at the end follows
// from the level found.
void TBottomPanelKORVA::FrameJackpot(int16_t phase)
{
    TJackpotClient* jackpot = Jackpot();
    if (jackpot == nullptr)
        return;
    const uint32_t elapsed = mBetsOpenStamp != 0 ? MyUtils::GetTicks() - mBetsOpenStamp : 0;
    // The window depends on the phase and on the time since OnBetsOpen. It controls both the lucky
    // picture and the announcement.
    const bool window = korva::LuckyWindowOpen(phase, mBetsOpenStamp, elapsed);
    if (mpLuckyPicture) {
        const int picture =
            korva::LuckyPicture(jackpot->GetMode(0), jackpot->HasLuckyNumber(), jackpot->GetLuckyNumber(), window);
        if (mpLuckyPicture->GetIndex() != picture)
            mpLuckyPicture->ShowImage(picture);
    }
    FramePotDisplays();
    // Dimming is undone here in each frame, before the level checks. An announcement that has
    // ended therefore needs no clean-up of its own.
    for (TStyleCyphers2* pot : {mpGoldPot, mpSilverPot})
        if (pot != nullptr)
            pot->SetDimmed(false);
    for (TStyleButton2* frame : {mpGoldFrame, mpSilverFrame})
        if (frame != nullptr)
            frame->mAlpha = 255;

    // -1 means no level is announced; 0 stands for gold and 1 for silver, the same numbering as in
    // FramePotDisplays.
    mAnnouncedLevel = -1;
    if (jackpot->HasLuckyNumber() && window && jackpot->ShowAnnounce()) {
        // Resets the animation only when the sprite was hidden. Doing so in each frame would hold
        // it at its first picture.
        auto restart = [](TStyleSprite* sprite) {
            if (sprite != nullptr && !sprite->GetVisible()) {
                sprite->SetVisible(true);
                sprite->Reset();
            }
        };
        if (jackpot->IsLevel1Announced() && jackpot->ShowAnnounceLevel1()) {
            SetVisibleIfChanged(mpGoldSelector, true);
            if (mpSilverSprite != nullptr)
                mpSilverSprite->SetVisible(false);
            restart(mpGoldSprite);
            if (mpSilverPot != nullptr) {
                mpSilverPot->SetDimmed(true);
                if (mpSilverFrame != nullptr)
                    mpSilverFrame->mAlpha = 50;
                SetVisibleIfChanged(mpSilverSelector, false);
            } else {
                SetVisibleIfChanged(mpSilverSelector, true);
            }
            mAnnouncedLevel = 0;
        }
        // Checked after level 1, so if both are announced the gold selector goes off again and the
        // minimum bet shown is that of level 2.
        if (jackpot->IsLevel2Announced() && jackpot->ShowAnnounceLevel2()) {
            SetVisibleIfChanged(mpSilverSelector, true);
            SetVisibleIfChanged(mpGoldSelector, false);
            if (mpGoldSprite != nullptr)
                mpGoldSprite->SetVisible(false);
            restart(mpSilverSprite);
            if (mpGoldPot != nullptr) {
                mpGoldPot->SetDimmed(true);
                if (mpGoldFrame != nullptr)
                    mpGoldFrame->mAlpha = 50;
            }
            mAnnouncedLevel = 1;
        }
    } else {
        SetVisibleIfChanged(mpGoldSelector, false);
        SetVisibleIfChanged(mpSilverSelector, false);
        for (TStyleSprite* sprite : {mpGoldSprite, mpSilverSprite})
            if (sprite != nullptr)
                sprite->SetVisible(false);
    }

    if (mpJackpotMinBet == nullptr)
        return;
    if (mAnnouncedLevel < 0) {
        SetVisibleIfChanged(mpJackpotMinBet, false);
        return;
    }
    // What one virtual credit is worth in cents, by way of real credits and money: a credit of
    // 0.25 gives 25. Without a game client it is taken as 1.
    const int64_t centsPerCredit =
        mpGameClient != nullptr ? std::llround(mpGameClient->CreditsToMoney(mpGameClient->FromVirtualCredits(1)) * 100.0)
                                : 1;
    // The level's minimum bet is converted to a number of credits. Both display modes start from
    // this number, so the money shown is the value of those credits and not the configured cents.
    const int64_t n = korva::MinBetCredits(jackpot->GetMinBetCents(mAnnouncedLevel), centsPerCredit);
    const std::string head = "Jackpot " + MyUtils::ToLower(Message(1526, "Min Bet")) + " = ";
    SetTextIfChanged(mpJackpotMinBet, mShowInCredits ? head + std::to_string(n) + " " +
                                                           MyUtils::ToLower(Message(709, "Credit"))
                                                     : head + MoneyOf(n) + " " + MyUtils::ToUpper(GetCurrency()));
    SetVisibleIfChanged(mpJackpotMinBet, true);
}

// Gives the unscaled amount for one pot display, level 0 for gold and 1 for silver. It is 0 if the
// jackpot or the game client is missing.
int64_t TBottomPanelKORVA::PotTarget(int level) const
{
    TJackpotClient* jackpot = Jackpot();
    if (jackpot == nullptr || mpGameClient == nullptr)
        return 0;
    // The money of the pot's whole credits, in cents, times the pot fraction.
    const int64_t cents = jackpot->GetLevelPot(level);
    // MoneyToCredits takes whole money units, so 12345 cents go in as 123.45. The way to credits
    // and back leaves only what full credits can express.
    const double money = mpGameClient->CreditsToMoney(mpGameClient->MoneyToCredits(static_cast<double>(cents) / 100.0));
    return korva::PotDisplayCents(money, korva::SanePotFraction(mJackpotNumerator, mJackpotDenominator));
}

// Sets the pots' format when the display mode changes, then moves each towards its target. It runs
// before FrameJackpot dims anything.
void TBottomPanelKORVA::FramePotDisplays()
{
    if (mpGoldPot == nullptr && mpSilverPot == nullptr)
        return;
    TJackpotClient* jackpot = Jackpot();
    if (jackpot == nullptr || mpGameClient == nullptr)
        return;
    const korva::PotFraction fraction = korva::SanePotFraction(mJackpotNumerator, mJackpotDenominator);
    // The flag limits the warning to one line, as this code runs in each frame.
    if (fraction.corrected && !mLoggedBadFraction) {
        mLoggedBadFraction = true;
        Logf(LOG_WARN, 0, "Player screen: pot fraction %d/%d refused, the pots show 1/1", mJackpotNumerator,
             mJackpotDenominator);
    }
    // The pots can show credits while the meters show money: a currency sign setting of 2 is
    // enough for that.
    const bool inCredits = mShowInCredits || mJackpotCurrencySign == 2;
    // The affixes and scale change only with the display mode.
    if (!mPotModeKnown || inCredits != mPotsInCredits) {
        // Recorded at once, so the affixes are written in the first frame and then again only
        // after a change between money and credits.
        mPotModeKnown = true;
        mPotsInCredits = inCredits;
        const std::string credit = MyUtils::TrimCopy(MyUtils::ToLower(Message(1011, "Credit")));
        const std::string currency = MyUtils::TrimCopy(GetCurrency());
        for (TStyleCyphers2* pot : {mpGoldPot, mpSilverPot}) {
            if (pot == nullptr)
                continue;
            if (inCredits) {
                pot->SetSuffix(credit, "");
                pot->SetPrefix("", "");
                pot->SetDecimals(0);
                // 100 units of money are 10000 cents, so hundred / 10000 is the number of credits
                // per cent. With a credit of 0.10 that is 1000 / 10000 = 0.1, and 5000 cents show
                // as 500.
                const double hundred = static_cast<double>(
                    mpGameClient->ToVirtualCredits(mpGameClient->MoneyToCredits(100.0)));
                // The swapped fraction cancels the one in PotTarget. At 1/2 the 5000 cents arrive
                // as 2500, the scale becomes 0.2, and the pot still shows 500 credits. The
                // numerator must not be 0, so the fraction has to come from SanePotFraction.
                pot->SetScale(hundred / 10000.0 * static_cast<double>(fraction.denominator) /
                              static_cast<double>(fraction.numerator));
            } else {
                // drawLogic runs on the draw thread: the affixes are written at once.
                pot->SetPrefix(mJackpotCurrencySign == 0 ? currency : std::string(), "");
                // The side not in use is given an empty text, which also removes the credit suffix
                // left by the other mode.
                pot->SetSuffix(mJackpotCurrencySign == 1 ? currency : std::string(), "");
                pot->SetDecimals(mJackpotDecimalPlaces);
                pot->SetScale(1.0);
            }
        }
    }
    const std::pair<TStyleCyphers2*, int> displays[] = {{mpGoldPot, 0}, {mpSilverPot, 1}};
    for (const auto& [pot, level] : displays) {
        if (pot == nullptr)
            continue;
        const int64_t v = PotTarget(level);
        // A first value or a drop is shown at once, a rise rolls. From 5000 to 5200 the digits run
        // up; from 5000 to 1000 they jump. The comparison uses the unscaled value because targets
        // come before scaling.
        if (pot->GetValue() <= 0 || v < pot->GetUnscaledValue())
            pot->SetValue(v, true);
        else if (v != pot->GetUnscaledValue())
            pot->RollToValue(v);
    }
}

// ---- the controls by id -----------------------------------------------------------------------------------------

std::string TBottomPanelKORVA::OwnId(gcn::Widget* widget)
{
    // Styled buttons and radio buttons are asked for their own action id; other widgets answer
    // with guichan's event id. A null widget gives an empty id.
    if (auto* button = dynamic_cast<TStyleButton2*>(widget))
        return button->GetOwnActionId();
    if (auto* radio = dynamic_cast<TStyleRadioButton*>(widget))
        return radio->GetOwnActionId();
    return widget != nullptr ? widget->getActionEventId() : std::string();
}

// The order of this list is part of its meaning. FindWidget counts equal ids along it, and
// SetCaptions numbers its variants by it, so a control with a repeated id must keep its place
// among the others.
std::vector<gcn::Widget*> TBottomPanelKORVA::AllControls() const
{
    std::vector<gcn::Widget*> all = {mpLockButton,        mpStatisticsButton, mpPayButton,     mpDenomiButton,
                                     mpLimitsButton,      mpLangButton,       mpStart,         mpCreditsVisibility,
                                     mpHelpButton,        mpMuteButton,       mpLastGameButton, mpRepeatButton,
                                     mpUndoButton,        mpNeighbButton,     mpTrackLayoutButton, mpTableViewButton};
    all.insert(all.end(), mpLateral.begin(), mpLateral.end());
    all.insert(all.end(), mPresetButtons.begin(), mPresetButtons.end());
    all.insert(all.end(), mTrackAreas.begin(), mTrackAreas.end());
    all.push_back(mpPresetsButton);
    all.push_back(mpBetMode);
    all.insert(all.end(), mpWideBets.begin(), mpWideBets.end());
    all.push_back(mpSetRNG);
    for (gcn::Widget* w : {static_cast<gcn::Widget*>(mpGoldFrame), static_cast<gcn::Widget*>(mpSilverFrame),
                           static_cast<gcn::Widget*>(mpLuckyFrame), static_cast<gcn::Widget*>(mpGoldSelector),
                           static_cast<gcn::Widget*>(mpSilverSelector),
                           static_cast<gcn::Widget*>(mpJackpotHistoryButton)})
        all.push_back(w);
    all.insert(all.end(), mpChips.begin(), mpChips.end());
    for (gcn::Widget* w : {static_cast<gcn::Widget*>(mpWinStatsButton), static_cast<gcn::Widget*>(mpTicketButton),
                           static_cast<gcn::Widget*>(mpKioskOverlay), static_cast<gcn::Widget*>(mpChipsTransparent),
                           static_cast<gcn::Widget*>(mpPossibleWins), static_cast<gcn::Widget*>(mpCreditDisplayToggle)})
        all.push_back(w);
    // Controls the layout did not create are null in the members; they are removed here so callers
    // need no test.
    std::erase(all, nullptr);
    return all;
}

// nth counts matches only, starting at 0: the && lowers it just for widgets with the right id.
// With nth 1 the first match is passed over and the second returned.
gcn::Widget* TBottomPanelKORVA::FindWidget(const std::string& id, int nth) const
{
    for (gcn::Widget* widget : AllControls())
        if (OwnId(widget) == id && nth-- == 0)
            return widget;
    return nullptr;
}

// The cast comes after the search. If the nth widget with this id is not a button the result is
// null, and no further one is tried.
TStyleButton2* TBottomPanelKORVA::FindButton(const std::string& id, int nth) const
{
    return dynamic_cast<TStyleButton2*>(FindWidget(id, nth));
}

TStyleRadioButton* TBottomPanelKORVA::FindRadio(const std::string& id) const
{
    return dynamic_cast<TStyleRadioButton*>(FindWidget(id));
}

// ---- captions -------------------------------------------------------------------------------------------------

void TBottomPanelKORVA::SetCaptions()
{
    // Writes the fixed texts in the current language and display mode. Texts that depend on the
    // round are left to the frame methods, which compare and rewrite them as needed.
    auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages);
    const int language = lang != nullptr ? lang->GetCurrentLanguage() : 0;
    const bool doubleZero = IsDoubleZero();
    auto text = [this](int id) { return Message(id, korva::DefaultText(id)); };
    auto upper = [&](int id) { return MyUtils::ToUpper(text(id)); };

    if (mpLangButton != nullptr) {
        mpLangButton->mLanguage = language;
        mpLangButton->SetCaption("SELECT LANGUAGE", 3);
    }
    SetTextIfChanged(mpCreditCaption, mShowInCredits ? upper(1011) : GetCurrency());
    SetTextIfChanged(mpBetCaption, upper(1013));
    // In kiosk mode the meter holds the possible win and not a paid one, see FrameMeters, so it
    // needs a different title.
    SetTextIfChanged(mpWinCaption, IsKioskMode() ? upper(1016) : upper(1012));
    if (mpKioskPanel)
        mpKioskPanel->SetCaptions();
    WriteDenominationButtons();

    // The fixed buttons by the caption table; two buttons of one id take its rows in creation order.
    const std::vector<std::pair<TStyleButton2*, int>> buttons = [this] {
        // Pairs each button with a count of the earlier ones sharing its id: the first gets 0, the
        // second 1, the third 2. The caption table tells them apart by this number.
        std::vector<std::pair<TStyleButton2*, int>> all;
        for (gcn::Widget* widget : AllControls())
            if (auto* b = dynamic_cast<TStyleButton2*>(widget)) {
                int variant = 0;
                for (const auto& [other, v] : all)
                    if (other->GetOwnActionId() == b->GetOwnActionId())
                        variant = v + 1;
                all.emplace_back(b, variant);
            }
        return all;
    }();
    for (const korva::ButtonCaption& caption : korva::ButtonCaptions(doubleZero)) {
        for (const auto& [button, variant] : buttons) {
            if (variant != caption.variant || button->GetOwnActionId() != caption.id)
                continue;
            const std::string t = text(caption.message);
            const korva::CaptionLines lines = korva::MakeCaption(caption, t, doubleZero, language);
            // The font is chosen from the upper-case text, as its length may depend on the
            // language. If that font is not available the button keeps its present one.
            if (gcn::SDLTrueTypeFont* font = GetFont(korva::CaptionFontFor(caption.id, MyUtils::ToUpper(t))))
                button->setFont(font);
            button->SetCaption(lines.line1, 0);
            // Only the Split rule produces a second line to write; under the other rules the
            // button's second line stays as it was.
            if (caption.rule == korva::CaptionRule::Split)
                button->SetCaptionLine2(lines.line2);
            // This is only switched on here, never off, so a button keeps two lines when the
            // captions are written again for another language.
            if (caption.secondLine)
                button->mTwoLines = true;
        }
    }
    if (mpBetMode != nullptr) {
        mpBetMode->SetCaption(korva::PadToTen(upper(1707)));
        mpBetMode->mCaptionLine2 = upper(1706);
    }
    // Messages in the order of the radio buttons, which is also the order of the widths 0, 1, 2
    // and 4 in OnTableTrackToggle.
    const int wideIds[] = {1701, 1702, 1703, 1704};
    for (size_t i = 0; i < 4; ++i)
        if (mpWideBets[i] != nullptr)
            mpWideBets[i]->SetCaption(upper(wideIds[i]));
    mScratch = upper(765);
    SetTextIfChanged(mpDisclaimer, mScratch);
    // The metal's name is added before ToUpper, so it appears in capitals like the translated word
    // in front of it.
    if (mpGoldTitle != nullptr)
        mpGoldTitle->SetText(MyUtils::ToUpper(text(944) + " Gold"), 0);
    if (mpSilverTitle != nullptr)
        mpSilverTitle->SetText(MyUtils::ToUpper(text(944) + " Silver"), 0);
}
