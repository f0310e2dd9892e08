/*
 * Lets the player choose how many base credits one displayed credit stands for, or which stake
 * applies, and passes the choice to the game client or the bets module. The constructor builds a
 * denomination row and a stake row; the mode decides which of them is visible. For the pop-up,
 * ShouldOffer decides, OnShowBegin refreshes the texts, logic keeps the buttons' active state in
 * step with the credit, OnShowEnd judges once more, and action applies the choice and hides.
 * Stepping goes through SelectCoefficient instead, which also honours the active round and
 * divisibility. Both denomination paths end in MakeCurrent.
 */
#include "screen/panels/TVirtualCreditSelect.h"

#include "db/ILangMessageSource.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/util/ImageCache.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/gcn/TImage.h"

#include <guichan/actionevent.hpp>

#include <cstdlib>

namespace {

// Read from the cache, global, group and station domains; created in the global one.
constexpr int kParamMask = 47;
// The bet kind whose lowest and highest bets are printed on the stake buttons.
constexpr int kStraightUp = 1;
const gcn::Color kChooserWhite(255, 255, 255, 255);

// Same index, same denomination: action accepts either the button id here or the key id in the
// next table, so "btnInfo" chooses the second one.
const char* const kDenominationIds[TVirtualCreditSelect::kDenominations] = {"btn1st12", "btn2nd12", "btn3rd12"};
const char* const kDenominationKeys[TVirtualCreditSelect::kDenominations] = {"btnGambleRed", "btnInfo",
                                                                             "btnGambleBlack"};
const char* const kDenominationLines[TVirtualCreditSelect::kDenominations] = {"[ 1st12 ]", "[ 2nd12 ]",
                                                                              "[ 3rd12 ]"};
// Slot k carries the number 3k + 1 in its id and label, so slot 2 is "btn7". The bets module is
// asked by slot, not by this number.
constexpr int kStakeNumbers[TVirtualCreditSelect::kStakeSlots] = {1, 4, 7, 10, 13, 16, 19, 22};
// Provisional positions. PlaceStakeButtons moves the slots that have a stake; the others keep
// these values and stay invisible.
constexpr int kCreationX[TVirtualCreditSelect::kStakeSlots] = {20, 180, 340, 340, 340, 340, 340, 340};

// Reads a number parameter, creating it with its default if needed. Without an application, or
// when no parameter comes back, the default text is converted instead, so callers need no error
// path.
int64_t ReadParam(const char* key, const char* def, const char* caption, const char* description)
{
    if (gApplication == nullptr)
        return std::atoll(def);
    wsfwk_sdl2::TAppParam* p = gApplication->GetOrSet(key, def, caption, description, kParamMask, true);
    return p != nullptr ? p->AsInt(std::atoll(def)) : std::atoll(def);
}

} // namespace

// A span of -1 stands for the panel's own width, which the constructor fills in; the left edge is
// read again by both placing methods. Variant 4 alone has differing y values, 71 and 69, which
// lifts the second denomination by two pixels.
TVirtualCreditSelect::Placement TVirtualCreditSelect::PlacementFor(int layoutVariant)
{
    switch (layoutVariant) {
    case 1:
    case 3: return {793, 242, 499, 499, 148, 80, 12};
    case 7:
    case 8:
    case 9: return {801, 560, 526, 526, 148, 80, 12};
    case 4: return {-1, 2, 71, 69, 140, 54, 13};
    default: return {-1, 2, 26, 26, 140, 54, 12};
    }
}

// The order matters: the coefficients must be read before MakeCurrent, the button texts and the
// placement use them, and the stakes must be counted before PlaceStakeButtons divides by their
// number.
TVirtualCreditSelect::TVirtualCreditSelect(gcn::Container* parent, int x, int y, int width, int height,
                                           bool allowSelectWhilePlaying)
    : TPanelBase(parent, x, y, width, height), mAllowSelectWhilePlaying(allowSelectWhilePlaying)
{
    // A pointer stays null if the module is absent or of another type, and the methods below test
    // for that. mpRoulette is the same client under its derived type, needed for the last game's
    // bet.
    mpClient = dynamic_cast<TAnyGameClient*>(GetModule(&Shared::gameClient));
    mpRoulette = dynamic_cast<TRaravizeClient*>(mpClient);
    mpBets = dynamic_cast<TBets*>(GetModule(&Shared::bets));
    if (gcn::TImage* background = gcn::TImage::LoadCached("/PlayerSelectPanel.png", true, 1)) {
        SetBackgroundImage(background);
        stylecomp::ReleaseImage(background);   // the container holds its own
    }

    mMode = ReadParam("DENOMINATION_MODE", "0", "DenominationMode", "0-Single, 1-MultiDenomination, 2-Stakes");
    static const char* const kCoefficientKeys[kDenominations] = {"VIRTUAL_CREDIT_COEFF_1", "VIRTUAL_CREDIT_COEFF_2",
                                                                 "VIRTUAL_CREDIT_COEFF_3"};
    static const char* const kCoefficientCaptions[kDenominations] = {
        "VirtualCreditCoefficient1", "VirtualCreditCoefficient2", "VirtualCreditCoefficient3"};
    static const char* const kCoefficientDescriptions[kDenominations] = {
        "The coefficient, which multiplied the basic credit for first denomination.",
        "The coefficient, which multiplied the basic credit for second denomination.",
        "The coefficient, which multiplied the basic credit for third denomination."};
    static const char* const kCoefficientDefaults[kDenominations] = {"1", "2", "5"};
    for (int i = 0; i < kDenominations; ++i) {
        const int64_t value =
            ReadParam(kCoefficientKeys[i], kCoefficientDefaults[i], kCoefficientCaptions[i], kCoefficientDescriptions[i]);
        // A negative value becomes 1, while 0 is kept because it marks a denomination as unused.
        // So -5 in first place acts as the base credit; in second or third place the resulting 1
        // counts as out of use.
        mCoefficients[static_cast<size_t>(i)] = value < 0 ? 1 : value;
        if (value == 0)
            Logf(LOG_ERROR, 0, "Denominations: %s is 0; that denomination is not in use", kCoefficientKeys[i]);
    }
    mAllowIndivisible = ReadParam("ALLOW_INDIVISIBLE_DENOMINATIONS", "1", "AllowIndivisibleDenomies",
                                  "If true, the player will be able to select the denomination although his credit "
                                  "balance may not display well.") != 0;

    // The chooser starts from the first coefficient, whatever the client held before.
    MakeCurrent(0);

    const Placement placement = PlacementFor(LayoutVariant);
    const int span = placement.span < 0 ? width : placement.span;
    const ButtonImageSet& images = GetPlayerSelectImages();
    for (int i = 0; i < kDenominations; ++i) {
        TStyleButton2* button = AddButton(kDenominationIds[i], DenominationText(i), 20 + 160 * i, 26, kCreationWidth,
                                          80, &images, kDenominationLines[i], kChooserWhite);
        // Hidden buttons still exist, so the array has no null entries and index i keeps meaning
        // coefficient i.
        button->setVisible(mMode == 1 && !OutOfUse(i));
        mpDenominationButtons[static_cast<size_t>(i)] = button;
    }
    // Only x is set here, reckoned with the creation width of 148; the loop below sets y and the
    // final size and keeps that x.
    PlaceDenominationButtons(span);
    // One font serves both rows. The panel owns it and the buttons get a bare pointer, so it must
    // not be replaced while they use it. If it cannot be opened, the buttons keep the font they
    // have.
    mpFont = stylecomp::OpenFont("AppFont.ttf", placement.pointSize);
    for (int i = 0; i < kDenominations; ++i) {
        TStyleButton2* button = mpDenominationButtons[static_cast<size_t>(i)];
        button->setPosition(button->getX(), i == 1 ? placement.secondY : placement.y);
        button->setSize(placement.width, placement.height);
        if (mpFont)
            button->setFont(mpFont.get());
        button->mClickSound = "menu_validate.wav";
    }

    mStakeCount = 0;
    for (int k = 0; k < kStakeSlots; ++k) {
        // Each slot gets a button even without a stake, so slot and array index stay the same. The
        // captions are empty until WriteTexts fills them.
        TStyleButton2* button = AddButton("btn" + std::to_string(kStakeNumbers[k]), "", kCreationX[k], 26,
                                          kCreationWidth, 80, &images, "[ " + std::to_string(kStakeNumbers[k]) + " ]",
                                          kChooserWhite);
        mpStakeButtons[static_cast<size_t>(k)] = button;
        if (mpBets != nullptr && mpBets->GetStake(k) != nullptr) {
            button->mTwoLines = true;
            ++mStakeCount;
        }
    }
    WriteTexts();
    PlaceStakeButtons(span);
    for (int k = 0; k < kStakeSlots; ++k) {
        TStyleButton2* button = mpStakeButtons[static_cast<size_t>(k)];
        button->setPosition(button->getX(), placement.y);
        button->setSize(placement.width, placement.height);
        if (mpFont)
            button->setFont(mpFont.get());
        button->setVisible(mMode == 2 && mpBets != nullptr && mpBets->GetStake(k) != nullptr);
    }

    if (gApplication != nullptr) {
        auto handler = [&](const char* name, void (TVirtualCreditSelect::*method)()) {
            // The listener keeps a pointer to this panel, which is why the destructor has to
            // remove it.
            gApplication->AddActionListener(name, new wsfwk_sdl2::TahMember<TVirtualCreditSelect>(this, method),
                                            wsfwk_sdl2::AHT_DRAW);
        };
        handler("VirtualCreditSelectShow", &TVirtualCreditSelect::OnVirtualCreditSelectShow);
        handler("SAOpenBetsEnter", &TVirtualCreditSelect::OnBetsOpen);
        handler("OnPayOutCompleted", &TVirtualCreditSelect::OnPayOutCompleted);
    }
}

TVirtualCreditSelect::~TVirtualCreditSelect()
{
    // Removal goes by owner, so the pointer must be the one the listeners were registered with.
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(static_cast<TVirtualCreditSelect*>(this), true);
}

// ---- placement and texts ----------------------------------------------------------------------

void TVirtualCreditSelect::PlaceDenominationButtons(int span)
{
    const int left = PlacementFor(LayoutVariant).left;
    auto place = [&](int index, int x) { mpDenominationButtons[static_cast<size_t>(index)]->setX(x); };
    // With two buttons the row is cut in thirds: the first ends at the first cut, the other begins
    // at the second. For span 793 and left 242 a third is 264, giving x = 358 and 770. If only the
    // second denomination is unused, the third takes its place.
    if (OutOfUse(1) || OutOfUse(2)) {
        const int t = span / 3;
        place(0, left + t - kCreationWidth);
        place(OutOfUse(1) ? 2 : 1, left + 2 * t);
        mDenominationCount = 2;
        return;
    }
    // With three buttons the row is cut in quarters: the first ends at the first cut, the second
    // is centred on the middle one, the third begins at the last. Span 793 and left 242 give x =
    // 292, 564 and 836.
    const int q = span / 4;
    place(0, left + q - kCreationWidth);
    place(1, left + 2 * q - kCreationWidth / 2);
    place(2, left + 3 * q);
    mDenominationCount = 3;
}

void TVirtualCreditSelect::PlaceStakeButtons(int span)
{
    // Also keeps the division below away from zero.
    if (mStakeCount <= 0 || mpBets == nullptr)
        return;
    const int left = PlacementFor(LayoutVariant).left;
    const int step = span / mStakeCount;
    int i = 0;
    for (int k = 0; k < kStakeSlots; ++k) {
        if (mpBets->GetStake(k) == nullptr)
            continue;
        // Centres each button in its share of the span. Four stakes in span 793 from left 242 give
        // a step of 198 and x = 267, 465 and so on. The counter i skips empty slots, so they leave
        // no gap.
        mpStakeButtons[static_cast<size_t>(k)]->setX(left + (i + 1) * step - step / 2 - kCreationWidth / 2);
        ++i;
    }
}

std::string TVirtualCreditSelect::Message(int32_t id, const char* defaultText) const
{
    auto* lang = dynamic_cast<ILangMessageSource*>(GetModule(&Shared::langMessages));
    return lang != nullptr ? lang->GetMessage(id, defaultText) : std::string(defaultText);
}

std::string TVirtualCreditSelect::MoneyText(int64_t credits) const
{
    // Two decimal places are assumed if the parameter cannot be had. Without a client, 100 credits
    // count as one unit of money, so 250 becomes 2.5.
    wsfwk_sdl2::TAppParam* places =
        gApplication != nullptr ? gApplication->GetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", 15) : nullptr;
    const int decimals = static_cast<int>(places != nullptr ? places->AsInt(2) : 2);
    const double money =
        mpClient != nullptr ? mpClient->CreditsToMoney(credits) : static_cast<double>(credits) / 100.0;
    return MyUtils::FloatToStr(decimals, true, money);
}

std::string TVirtualCreditSelect::DenominationText(int index) const
{
    // The left side is one displayed credit, the right side its worth in money: coefficient 5 at
    // 100 credits per unit reads as 0.05.
    return "1" + Message(709, "Credit") + " = " + MoneyText(mCoefficients[static_cast<size_t>(index)]) + GetCurrency();
}

// Runs at construction and before each showing, so a changed language, currency or limit appears
// the next time the panel opens. The stake captions need both the bets module and the client.
void TVirtualCreditSelect::WriteTexts()
{
    for (int i = 0; i < kDenominations; ++i)
        mpDenominationButtons[static_cast<size_t>(i)]->SetCaption(DenominationText(i), 0);
    if (mpBets == nullptr || mpClient == nullptr)
        return;
    for (int k = 0; k < kStakeSlots; ++k) {
        const TBetStake* stake = mpBets->GetStake(k);
        if (stake == nullptr)
            continue;
        TStyleButton2* button = mpStakeButtons[static_cast<size_t>(k)];
        // MoneyText expects credits, so the stake's limits are converted from virtual credits
        // first.
        button->SetCaption(Message(1526, "Min Bet") + ": " +
                               MoneyText(mpClient->FromVirtualCredits(stake->GetMinimal(kStraightUp))) + " " +
                               GetCurrency(),
                           0);
        button->SetCaptionLine2(Message(1527, "Max Bet") + ": " +
                                MoneyText(mpClient->FromVirtualCredits(stake->GetLimit(kStraightUp))) + " " +
                                GetCurrency());
        button->mTwoLines = true;
    }
}

// ---- the quantities ------------------------------------------------------------------------------

int64_t TVirtualCreditSelect::Credit() const
{
    TBalanceManager* balance = mpClient != nullptr ? mpClient->GetBalanceManager() : nullptr;
    // Without a client or balance the credit is 0, which the offer rule and the handlers treat as
    // a player with nothing to play.
    return balance != nullptr ? balance->GetAvailableCredits().Sum() : 0;
}

int64_t TVirtualCreditSelect::CurrentCoefficient() const
{
    return mpClient != nullptr ? mpClient->GetVirtualCreditCoefficient() : 1;
}

bool TVirtualCreditSelect::BetsOnTable() const { return mpClient != nullptr && mpClient->GetBetCredit() != 0; }

bool TVirtualCreditSelect::OutOfUse(int index) const
{
    const int64_t value = mCoefficients[static_cast<size_t>(index)];
    // With coefficients 1, 1 and 5 the first and third are in use and the second is not, which
    // leaves two buttons.
    return value <= 0 || (index > 0 && value == 1);
}

bool TVirtualCreditSelect::Divisible(int index) const
{
    const int64_t value = mCoefficients[static_cast<size_t>(index)];
    // The test for a positive value must come first, as it prevents a division by zero. A credit
    // of 12 divides by 2 but not by 5; a credit of 0 divides by each positive coefficient.
    return value > 0 && Credit() % value == 0;
}

bool TVirtualCreditSelect::AnyDivisible() const { return Divisible(0) || Divisible(1) || Divisible(2); }

// Sets the value without looking at an active round or divisibility; callers that need those rules
// use SelectCoefficient.
void TVirtualCreditSelect::MakeCurrent(int index)
{
    const int64_t value = mCoefficients[static_cast<size_t>(index)];
    if (mpClient != nullptr)
        mpClient->SetVirtualCreditCoefficient(static_cast<int32_t>(value > 0 ? value : 1));
}

// ---- choosing and stepping -------------------------------------------------------------------------

void TVirtualCreditSelect::SelectCoefficient(int index)
{
    TBalanceManager* balance = mpClient != nullptr ? mpClient->GetBalanceManager() : nullptr;
    // The coefficient must not change under a running round, so the request is dropped.
    if (balance != nullptr && balance->GetActiveRoundId() != 0)
        return;
    if (!mAllowIndivisible && !AnyDivisible()) {
        MakeCurrent(0);
        return;
    }
    // Adding the count before the second modulo also brings negative indexes into range: -1
    // becomes 2, and 4 becomes 1.
    const int start = ((index % kDenominations) + kDenominations) % kDenominations;
    // Tries the wanted coefficient first, then the following ones, wrapping round. With 1, 2 and
    // 5, a credit of 15 and indivisible ones not allowed, index 1 fails on 2 and ends at 5.
    for (int tries = 0; tries < kDenominations; ++tries) {
        const int i = (start + tries) % kDenominations;
        if (mCoefficients[static_cast<size_t>(i)] > 0 && (Divisible(i) || mAllowIndivisible)) {
            MakeCurrent(i);
            return;
        }
    }
    MakeCurrent(0);   // no coefficient in use: the base credit
}

void TVirtualCreditSelect::SelectNext()
{
    if (!mAllowSelectWhilePlaying)
        return;
    if (mMode == 2) {
        // Stakes follow the order the bets module gives by stake id. The message is posted in this
        // mode even if no stake is current.
        if (mpBets != nullptr && mpBets->GetCurrentStake() != nullptr)
            mpBets->SelectStake(mpBets->GetNextStake(mpBets->GetCurrentStake()->stakeId));
        if (gApplication != nullptr)
            gApplication->PostAction("OnStakeChangeShowMessage", nullptr, wsfwk_sdl2::AHT_ANY);
        return;
    }
    // The place in the row is found by comparing values, since no index is stored. 1, 2 and 5 step
    // as 1, 2, 5, 1; with 1, 1 and 5 the second test matches as well, so the step goes from 1
    // straight to 5.
    const int64_t current = CurrentCoefficient();
    if (current == mCoefficients[0] && !OutOfUse(1))
        SelectCoefficient(1);
    else if (current == mCoefficients[1] && !OutOfUse(2))
        SelectCoefficient(2);
    else
        SelectCoefficient(0);
}

void TVirtualCreditSelect::SelectHigher()
{
    if (!mAllowSelectWhilePlaying || mMode == 2)
        return;
    // A current value that matches neither of the first two places changes nothing. The step may
    // go further than one place: from 1, with credit 5 and only divisible ones allowed, it passes
    // over 2 and reaches 5.
    const int64_t current = CurrentCoefficient();
    if (current == mCoefficients[0])
        SelectCoefficient(1);
    else if (current == mCoefficients[1])
        SelectCoefficient(2);
}

void TVirtualCreditSelect::SelectLower()
{
    if (!mAllowSelectWhilePlaying || mMode == 2)
        return;
    // Mirrors SelectHigher from the top; a value found in neither the third nor the second place
    // changes nothing.
    const int64_t current = CurrentCoefficient();
    if (current == mCoefficients[2])
        SelectCoefficient(1);
    else if (current == mCoefficients[1])
        SelectCoefficient(0);
}

// Compares values only; the mode, an active round and divisibility are judged when the step itself
// is made.
bool TVirtualCreditSelect::CanSelectHigher() const { return mCoefficients[2] != CurrentCoefficient(); }

bool TVirtualCreditSelect::CanSelectLower() const { return mCoefficients[0] != CurrentCoefficient(); }

bool TVirtualCreditSelect::ShouldOffer()
{
    // These refusals leave the client's coefficient alone, unlike the ones further down, which set
    // it back to the first.
    if (mMode == 0 || BetsOnTable() || Credit() == 0 || mAllowSelectWhilePlaying)
        return false;
    // A single stake leaves nothing to choose.
    if (mMode == 2 && mStakeCount <= 1)
        return false;
    const bool allEqual = mCoefficients[0] == mCoefficients[1] && mCoefficients[1] == mCoefficients[2];
    if ((mMode == 1 && OutOfUse(1) && OutOfUse(2)) || allEqual || (!mAllowIndivisible && !AnyDivisible())) {
        MakeCurrent(0);
        return false;
    }
    return true;
}

// ---- handlers and the panel ------------------------------------------------------------------------

void TVirtualCreditSelect::OnVirtualCreditSelectShow()
{
    if (!ShouldOffer())
        return;
    // What the player sees is logged, as the player screen logs its other changes.
    if (!isVisible())
        Logf(LOG_INFO, 0, "Player screen: denomination chooser");
    Show();
}

// While credit remains, the chooser and the coefficient stay as they are. With none left it
// closes, and the first coefficient returns unless the roulette client reports a bet in the last
// game.
void TVirtualCreditSelect::OnBetsOpen()
{
    if (Credit() != 0)
        return;
    Hide();
    if (mpRoulette == nullptr || mpRoulette->GetLastGameBet() == 0)
        MakeCurrent(0);
}

void TVirtualCreditSelect::OnPayOutCompleted()
{
    // Closes the chooser only; the coefficient is not reset here.
    if (Credit() == 0)
        Hide();
}

void TVirtualCreditSelect::OnShowBegin()
{
    // Texts first, so the panel does not appear with old amounts; then it is raised above its
    // sibling widgets.
    WriteTexts();
    requestMoveToTop();
}

// Bets or credit can change while the panel fades in, so the offer is judged again. Here the
// buttons' active state, set by logic, takes the place of the divisibility test.
void TVirtualCreditSelect::OnShowEnd()
{
    if (BetsOnTable() || Credit() == 0 || mAllowSelectWhilePlaying) {
        Hide();
        return;
    }
    if (mMode == 2) {
        if (mStakeCount <= 1)
            Hide();
        return;
    }
    const bool allEqual = mCoefficients[0] == mCoefficients[1] && mCoefficients[1] == mCoefficients[2];
    bool anyActive = false;
    for (TStyleButton2* button : mpDenominationButtons)
        anyActive = anyActive || button->IsActive();
    if ((mMode == 1 && OutOfUse(1) && OutOfUse(2)) || allEqual || !anyActive) {
        MakeCurrent(0);
        Hide();
    }
}

int TVirtualCreditSelect::Hide()
{
    // The hook runs before the base class hides the panel; it is empty here, so it matters only to
    // a derived class.
    OnHideBegin();
    return TPanelBase::Hide();
}

void TVirtualCreditSelect::logic()
{
    if (!isVisible())
        return;
    // Repeated on each pass while visible, because the credit can change under an open panel. With
    // credit 12 and indivisible ones not allowed, coefficients 1 and 2 are active and 5 is not.
    for (int i = 0; i < kDenominations; ++i)
        mpDenominationButtons[static_cast<size_t>(i)]->SetActive(
            Divisible(i) || (mAllowIndivisible && mCoefficients[static_cast<size_t>(i)] > 0));
    TPanelBase::logic();
}

void TVirtualCreditSelect::action(const gcn::ActionEvent& event)
{
    if (!isVisible())
        return;
    const std::string& id = event.getId();
    for (int i = 0; i < kDenominations; ++i) {
        // The visibility test covers the keys too: a key cannot choose a denomination whose button
        // is hidden by the mode or by an unused coefficient.
        if ((id == kDenominationIds[i] || id == kDenominationKeys[i]) &&
            mpDenominationButtons[static_cast<size_t>(i)]->isVisible()) {
            MakeCurrent(i);
            Logf(LOG_INFO, 0, "Player screen: denomination %d chosen (coefficient %lld)", i + 1,
                 static_cast<long long>(mCoefficients[static_cast<size_t>(i)]));
            Hide();
            return;
        }
    }
    for (int k = 0; k < kStakeSlots; ++k) {
        // Whole ids are compared, so "btn1" does not match "btn1st12" or "btn10".
        if (id != "btn" + std::to_string(kStakeNumbers[k]))
            continue;
        // A slot without a stake selects nothing and leaves the panel as it is.
        if (const TBetStake* stake = mpBets != nullptr ? mpBets->GetStake(k) : nullptr) {
            mpBets->SelectStake(stake->stakeId);
            Hide();
            return;
        }
        break;
    }
    // Closes the panel without changing the denomination or stake.
    if (id == "btnClear") {
        Hide();
        return;
    }
    TPanelBase::action(event);
}
