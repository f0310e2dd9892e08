// The QUENDO panel's per-frame jackpot announcement (the four animations, the lucky number with its
// hint, the lucky bet's minimum), the device lines (hopper and recycler counters, bill, ticket and
// coin texts, all kept hidden) and the logo's tasks. Everything here reads memory: the jackpot
// client's and the money acceptor's copies, the bets on the table, cached parameters.
#include "layouts/quendo/TBottomPanelQUENDO.h"

#include "app/TSystemGUI.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/comp/TStyleStateButton.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/quendo/QuendoRules.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Looks the client up by module name on each call, so no pointer is kept between frames. The
// result is null without an application or when the cast fails, and FrameJackpot and the methods
// it calls are written to run with that null.
TJackpotClient* QuendoJackpot()
{
    return gApplication != nullptr ? dynamic_cast<TJackpotClient*>(gApplication->FindModule("JackpotClient1")) : nullptr;
}

// Compares before writing, so a caption rebuilt on each frame is set only when its text differs. A
// null label is skipped, which lets FrameDevices pass its labels on without testing them first.
void CaptionIfChanged(TStyleLabel* label, const std::string& text)
{
    if (label != nullptr && label->getCaption() != text)
        label->setCaption(text);
}

} // namespace

void TBottomPanelQUENDO::SetLogo(gcn::Widget* logo) { mpLogo = logo; }

// A logo that is already visible ends the call early, so repeated calls neither extend the ten
// seconds nor queue a second HideLogo task beside the pending one.
void TBottomPanelQUENDO::ShowLogo()
{
    if (mpLogo == nullptr || mpLogo->isVisible())
        return;
    mpLogo->setVisible(true);
    AddOnceTask(&TBottomPanelQUENDO::HideLogo, 10000, "TBottomPanelQUENDO::HideLogo, 10000");
}

// Runs as a one-time task and queues itself again for as long as the game holds the logo up. The
// chain ends on the first run that finds the state below 101, and the next ShowLogo starts a new
// one. State 100 hides the logo, state 101 gives it another round.
void TBottomPanelQUENDO::HideLogo()
{
    auto* wheels = gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
    const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    // The master's game still running past its state 100: the logo stays another ten seconds.
    if (whclient_GetStateItem1(link.get()) < 101) {
        if (mpLogo != nullptr && mpLogo->isVisible())
            mpLogo->setVisible(false);
        return;
    }
    AddOnceTask(&TBottomPanelQUENDO::HideLogo, 10000, "TBottomPanelQUENDO::HideLogo, 10000");
}

// Keeps the texts current while the labels stay hidden: a label made visible elsewhere is hidden
// again on the next run.
void TBottomPanelQUENDO::FrameDevices()
{
    auto* money = gApplication != nullptr ? dynamic_cast<TMoneyAcceptor*>(gApplication->FindModule(TMoneyAcceptor::ModuleName))
                                          : nullptr;
    // Without the acceptor the labels keep both their last text and their visibility, because the
    // hiding further down is skipped too.
    if (money == nullptr)
        return;
    if (plHopperInfo != nullptr) {
        const std::string line = "HoperCTG:" + std::to_string(money->GetUnableToPay(TMoneyAcceptor::RECYCLER)) +
                                 " HoperCP:" + std::to_string(money->GetPaidOut(TMoneyAcceptor::RECYCLER)) +
                                 "   H_Error&CoinsPending:" + std::to_string(money->GetUnableToPay(TMoneyAcceptor::HOPPER_1)) +
                                 "   RecyclerUnableToPay:" + std::to_string(money->GetRecyclerUnableToPay()) +
                                 "   RecyclerPaidOut:" + std::to_string(money->GetRecyclerPaidOut()) +
                                 "   RecyclerPayoutRemain:" + std::to_string(money->GetRecyclerPayoutRemain()) +
                                 "   RecyclerStoreToStack:" + std::to_string(money->GetRecyclerStoreToStack());
        CaptionIfChanged(plHopperInfo, line);
        if (plHopperInfo->isVisible())
            plHopperInfo->setVisible(false);
    }
    CaptionIfChanged(plBillStatus, "Bill: " + money->GetStatusText());
    CaptionIfChanged(plTicketStatus, "Ticket: " + money->GetPrinterStatusText());
    CaptionIfChanged(plCoinStatus, "Coin: " + money->GetCoinStatusText());
    for (TStyleLabel* label : {plBillStatus, plTicketStatus, plCoinStatus})
        if (label != nullptr && label->isVisible())
            label->setVisible(false);
}

// The order matters: mAnnouncedLevel is cleared, then set from the plan, and only then read by
// FrameLuckyBet. The phase is used for nothing but the announcement window, which both the
// animations and the lucky number depend on.
void TBottomPanelQUENDO::FrameJackpot(int phase)
{
    TJackpotClient* jackpot = QuendoJackpot();
    const bool window = quendo::AnnounceWindowOpen(phase, mBetsOpenTime, MyUtils::GetTicks(), mAnnounceOnTerminal);
    // The position in this array is the index into facts.exists, facts.visible and plan.change, so
    // a reordering here must be matched by PlanAnimations or the wrong sprite is switched.
    TStyleSprite* const sprites[4] = {plJackpotGameAnimationGold, plJackpotBetAnimationGold,
                                      plJackpotGameAnimationSilver, plJackpotBetAnimationSilver};
    // -1 means that no level is announced. Without a jackpot client it stays so and FrameLuckyBet
    // hides the minimum, while the sprites are left as they were.
    mAnnouncedLevel = -1;
    if (jackpot != nullptr) {
        quendo::AnimationFacts facts;
        facts.goldMode = jackpot->GetMode(0);
        facts.hasLucky = jackpot->HasLuckyNumber();
        facts.window = window;
        facts.anyAnnounce = jackpot->ShowAnnounce();
        // Counted from one, with 0 for no announcement; level 1 wins if both levels report one.
        // GetMinBetCents is given levels counted from zero, hence the "- 1" in the call below:
        // level 2 is asked for as 1.
        facts.announced = jackpot->IsLevel1Announced() ? 1 : jackpot->IsLevel2Announced() ? 2 : 0;
        facts.announceGold = jackpot->ShowAnnounceLevel1();
        facts.announceSilver = jackpot->ShowAnnounceLevel2();
        for (int a = 0; a < 4; ++a) {
            facts.exists[a] = sprites[a] != nullptr;
            facts.visible[a] = sprites[a] != nullptr && sprites[a]->isVisible();
        }
        // The walk over the bets on the table is done only when all of these facts hold. Otherwise
        // betReaches keeps its initial value.
        if (facts.goldMode != 0 && facts.hasLucky && window && facts.anyAnnounce && facts.announced != 0)
            facts.betReaches = AnnouncedBetReaches(*jackpot, facts.announced - 1);
        const quendo::AnimationPlan plan = quendo::PlanAnimations(facts);
        for (int a = 0; a < 4; ++a) {
            TStyleSprite* sprite = sprites[a];
            // A change of 0 leaves the sprite untouched, so an animation that is to go on running
            // is not reset on each frame. A positive value shows and restarts it, a negative one
            // hides it.
            if (sprite == nullptr || plan.change[a] == 0)
                continue;
            if (plan.change[a] > 0) {
                sprite->setVisible(true);
                sprite->Show();
                sprite->Reset();
            } else {
                sprite->setVisible(false);
                sprite->Hide();
            }
        }
        mAnnouncedLevel = plan.level;
    }
    FrameLuckyNumber(jackpot, window);
    FrameLuckyBet(jackpot);
}

// Collects the money on each number's own spot and lets AnnouncedBetCents work out the part that
// counts for the lucky number or its hint. The level counts from zero. A bet equal to the minimum
// is enough: 500 cents reach a minimum of 500.
bool TBottomPanelQUENDO::AnnouncedBetReaches(const TJackpotClient& jackpot, int level) const
{
    auto* bets = gApplication != nullptr ? dynamic_cast<TBets*>(gApplication->FindModule("Bets1")) : nullptr;
    if (bets == nullptr || mpGameClient == nullptr)
        return false;
    // One entry for each index from 0 to 37, so the index is the number itself. A number whose
    // spot is not found stays at 0 cents.
    std::vector<int64_t> cents(38, 0);
    for (int n = 0; n <= 37; ++n) {
        int x = -1, y = -1;
        // Rounding matters because the product is a floating-point value: 0.29 * 100.0 comes out
        // just under 29, and plain truncation would make it 28 cents.
        if (bets->GetNumberSpot(n, &x, &y) == 0)
            cents[static_cast<size_t>(n)] = std::llround(mpGameClient->CreditsToMoney(bets->GetBet(x, y)) * 100.0);
    }
    const int64_t minimum = jackpot.GetMinBetCents(level);
    return quendo::AnnouncedBetCents(cents, jackpot.GetLuckyNumber(), jackpot.ShowLuckyHint(), minimum) >= minimum;
}

// LuckyNumberView decides from the facts, and this method carries the decision out on the number
// button and then on the hint. Without a client it is asked with no lucky number, mode 1, no hint
// and number -1.
void TBottomPanelQUENDO::FrameLuckyNumber(const TJackpotClient* jackpot, bool window)
{
    if (btnLuckyNumber == nullptr)
        return;
    const int number = jackpot != nullptr ? jackpot->GetLuckyNumber() : -1;
    const quendo::LuckyView view =
        quendo::LuckyNumberView(jackpot != nullptr && jackpot->HasLuckyNumber(), window,
                                jackpot != nullptr ? jackpot->GetMode(0) : 1,
                                jackpot != nullptr && jackpot->ShowLuckyHint(), number, mQuestionMarkWhenHidden);
    if (view.setCaption) {
        // The button never takes a touch, so the picture drawn is its inactive one: the ball of the
        // number's colour (black, red, the green of zero and double zero).
        gcn::Image* face = nullptr;
        // Green is taken directly, without asking for the number's colour. For Colour the result
        // of GetNumberColor selects one of the pictures MakeJackpot stored on the button; another
        // colour value leaves the face null, which clears the picture.
        if (view.face == quendo::LuckyView::Green)
            face = btnLuckyNumber->GetImageHighlight();
        else if (view.face == quendo::LuckyView::Colour)
            switch (GetNumberColor(number)) {
            case 0: face = btnLuckyNumber->GetImageNormal(); break;
            case 1: face = btnLuckyNumber->GetImagePressed(); break;
            case 3: face = btnLuckyNumber->GetImageHighlight(); break;
            default: break;
            }
        if (btnLuckyNumber->GetCaption() != view.caption)
            btnLuckyNumber->SetCaption(view.caption, 0);
        if (btnLuckyNumber->GetImageDisabled() != face)
            btnLuckyNumber->SetImageDisabled(face);
    }
    if (btnLuckyHint == nullptr)
        return;
    // Hiding goes before offering when the view asks for both. The state returns to -1 so that the
    // "below 1" test in the other branch lets a new hint through later.
    if (view.hideHint) {
        if (btnLuckyHint->GetState() != -1)
            btnLuckyHint->SetState(-1);
        if (btnLuckyHint->isVisible())
            btnLuckyHint->setVisible(false);
    } else if (view.offerHint && btnLuckyHint->GetState() < 1 && !btnLuckyHint->isVisible()) {
        // The random choice is made once per showing: the hint is visible afterwards, so this
        // branch is not entered again until it has been hidden.
        const int kind = quendo::ChooseLuckyHint(number, GetNumberColor(number), std::rand());
        mLuckyHintKind = kind;
        btnLuckyHint->SetState(quendo::LuckyHintState(kind));
        btnLuckyHint->setVisible(true);
    }
}

void TBottomPanelQUENDO::FrameLuckyBet(const TJackpotClient* jackpot)
{
    if (plLuckyBetValue == nullptr)
        return;
    if (mAnnouncedLevel < 0 || jackpot == nullptr || mpGameClient == nullptr) {
        if (plLuckyBetValue->isVisible())
            plLuckyBetValue->setVisible(false);
        return;
    }
    if (!plLuckyBetValue->isVisible())
        plLuckyBetValue->setVisible(true);
    // One virtual credit is turned into game credits, then into money, then into whole cents: a
    // credit worth 0.05 gives 5.
    const int64_t centsPerCredit = std::llround(mpGameClient->CreditsToMoney(mpGameClient->FromVirtualCredits(1)) * 100.0);
    const int64_t credits = quendo::LuckyBetCredits(jackpot->GetMinBetCents(mAnnouncedLevel), centsPerCredit);
    const std::string text =
        quendo::LuckyBetText(mShowInCredits, mJackpotCurrencySign, Message(1526, "Min Bet"), Message(709, "Credit"),
                             credits, MoneyOfStake(credits), MyUtils::TrimCopy(GetCurrency()));
    // An empty text means there is nothing new to write, and the label keeps its last one.
    if (!text.empty() && plLuckyBetValue->GetText() != text)
        plLuckyBetValue->SetText(text, 0);
}
