// The denomination and stake chooser on the game client, its ledger and "Bets1": the placement of
// its buttons by layout, the stepping rules (divisibility, the active round, denomination 3 only
// through 2), the offer rule with its side effect, the choices by button and key, and a
// coefficient of 0, which counts as not in use.
#include "BottomPanelFixture.h"

#include "game/credit/CreditArray.h"
#include "gui/comp/TStyleButton2.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "support/game/GameTestApp.h"

#include <guichan/actionevent.hpp>

namespace paneltest {
namespace {

// The tests drive TVirtualCreditSelect through the app, the client, the credit recording and the
// stakes that the fixture keeps. Each fills a Config and hands it to Make, which writes the
// parameters, loads the station on the first call and builds a new chooser. The test then sets the
// credit, steps, presses or posts an action, and reads back the coefficient held by the client or
// the current stake. Make comes first, because it provides the client and because a new chooser
// starts again from the first denomination. Credit, bets and rounds outlive a chooser, so a test
// with several cases sets or clears them itself.
struct Config {
    int variant = 7;
    // The cases use 0 for a single denomination, 1 for a choice among the coefficients and 2 for a
    // choice among the stakes.
    int64_t mode = 1;
    std::array<int64_t, 3> coefficients{1, 2, 5};
    // When false, a coefficient can be chosen only if it divides the credit: with credit 4, 2 is
    // allowed and 5 is not.
    bool indivisible = true;
    // True turns on stepping (SelectNext, SelectHigher, SelectLower) and rules out the offer;
    // false does the reverse.
    bool whilePlaying = false;
    int width = 1920;
    std::vector<int> stakeSlots;   // enabled stakes (mode 2)
};

// Leaves stakeSlots empty, so a mode 2 Config made here has only the fallback stake.
Config C(int variant, int64_t mode, std::array<int64_t, 3> coefficients, bool indivisible = true,
         bool whilePlaying = false, int width = 1920)
{
    Config c;
    c.variant = variant;
    c.mode = mode;
    c.coefficients = coefficients;
    c.indivisible = indivisible;
    c.whilePlaying = whilePlaying;
    c.width = width;
    return c;
}

class CreditSelect : public BottomPanelTest {
protected:
    void TearDown() override
    {
        // The chooser was built on a raw pointer to the container, so it goes before the base
        // fixture tears down its own objects.
        chooser.reset();
        BottomPanelTest::TearDown();
    }

    // May be called repeatedly in one test. Stake slots are only ever switched on here, so slots
    // from an earlier call stay enabled and a later list has to include them.
    void Make(const Config& s)
    {
        SetLayout(s.variant);
        app->SetParam("DENOMINATION_MODE", std::to_string(s.mode));
        for (int i = 0; i < 3; ++i)
            app->SetParam("VIRTUAL_CREDIT_COEFF_" + std::to_string(i + 1), std::to_string(s.coefficients[size_t(i)]));
        app->SetParam("ALLOW_INDIVISIBLE_DENOMINATIONS", s.indivisible ? "1" : "0");
        for (int slot : s.stakeSlots) {
            app->SetParam("STAKE_" + std::to_string(slot) + "_ENABLE", "1");
            // The stake's id is its straight-up minimum.
            app->SetParam("STAKE" + std::to_string(slot) + "_MIN_BET_35_1", std::to_string(10 + slot));
        }
        // The parameters above are already written at this point, so the first load sees them.
        // Later calls keep the station and reload just the stakes, and only when the Config names
        // some.
        if (client == nullptr) {
            LoadStation();
        } else if (!s.stakeSlots.empty()) {
            ASSERT_EQ(bets->Load(nullptr), 0);   // the stakes are read at load
        }
        // Assigning top below frees the previous container, so the chooser standing on it is
        // destroyed first.
        chooser.reset();
        top = std::make_unique<gcn::Container>();
        top->setDimension(gcn::Rectangle(0, 0, s.width, 1080));
        chooser = std::make_unique<TVirtualCreditSelect>(top.get(), 0, 0, s.width, 1080, s.whilePlaying);
        chooser->SetVisible(false);
    }
    void Credit(int64_t credits) { recording->SetCredits(credit::CreditArray::Of(credits, 0, 0)); }
    int32_t Coefficient() const { return client->GetVirtualCreditCoefficient(); }
    TStyleButton2* Denomination(int i) const { return chooser->mpDenominationButtons[size_t(i)]; }
    TStyleButton2* Stake(int slot) const { return chooser->mpStakeButtons[size_t(slot)]; }
    // Calls action directly, past the button widget and the queue, so an id arrives even when its
    // button is hidden. A refusal therefore comes from the chooser itself.
    void Press(const std::string& id) { chooser->action(gcn::ActionEvent(chooser.get(), id)); }
    // Shows the panel at once and lets its fade start.
    void ShowNow()
    {
        chooser->Show();
        app->ExecuteDeferredDrawMethods(nullptr);
    }
    bool Closing() const { return chooser->IsHiding(); }

    std::unique_ptr<TVirtualCreditSelect> chooser;
};

TEST_F(CreditSelect, ButtonsArePlacedByLayoutSpanAndCoefficients)
{
    struct Case {
        const char* what;
        Config setup;
        std::vector<std::string> boxes;   // btn1st12, btn2nd12, btn3rd12 ("-" hidden)
        // Not always the number of visible buttons. 3 1 1 counts 2 but shows one, which stands at
        // 679 like the first of a pair; the single denomination case counts 3 and shows none.
        int count;
    };
    const Case cases[] = {
        {"KORVA, three", C(7, 1, {1, 2, 5}), {"612,526 148x80", "886,526 148x80", "1160,526 148x80"}, 3},
        {"TREVIX, three", C(1, 1, {1, 2, 5}), {"292,499 148x80", "564,499 148x80", "836,499 148x80"}, 3},
        {"SIVRO 858 wide, three", C(4, 1, {1, 2, 5}, true, false, 858),
         {"68,71 140x54", "356,69 140x54", "644,71 140x54"}, 3},
        {"KORVA, 2 1 5", C(7, 1, {2, 1, 5}), {"679,526 148x80", "-", "1094,526 148x80"}, 2},
        {"KORVA, 3 1 1", C(7, 1, {3, 1, 1}), {"679,526 148x80", "-", "-"}, 2},
        {"KORVA, a coefficient of 0 is not in use", C(7, 1, {1, 0, 5}), {"679,526 148x80", "-", "1094,526 148x80"}, 2},
        {"single denomination: nothing shown", C(7, 0, {1, 2, 5}), {"-", "-", "-"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.setup);
        chooser->SetVisible(true);
        EXPECT_EQ(chooser->mDenominationCount, c.count);
        for (int i = 0; i < 3; ++i) {
            TStyleButton2* b = Denomination(i);
            if (c.boxes[size_t(i)] == "-")
                EXPECT_FALSE(b->isVisible()) << i;
            else
                EXPECT_EQ(b->isVisible() ? Box(b) : "hidden", c.boxes[size_t(i)]) << i;
        }
    }
}

// A button's place follows its rank among the enabled stakes, not its slot number. With slots 0, 2
// and 5 the cells are 267 apart, so slot 5 is third at 620 + 2 * 267 = 1154; with eight stakes
// they are 100 apart and slot 4 stands at 536 + 4 * 100 = 936.
TEST_F(CreditSelect, StakeButtonsAreCentredInEqualCells)
{
    struct Case {
        std::vector<int> slots;
        std::vector<std::pair<int, int>> slotX;
    };
    // The longer list comes second and contains the first, since Make never disables a slot.
    const Case cases[] = {
        {{0, 2, 5}, {{0, 620}, {2, 887}, {5, 1154}}},
        {{0, 1, 2, 3, 4, 5, 6, 7}, {{0, 536}, {1, 636}, {4, 936}, {7, 1236}}},
    };
    for (const Case& c : cases) {
        Config s;
        s.mode = 2;
        s.stakeSlots = c.slots;
        Make(s);
        chooser->SetVisible(true);
        EXPECT_EQ(chooser->mStakeCount, static_cast<int>(c.slots.size()));
        for (const auto& [slot, x] : c.slotX) {
            EXPECT_TRUE(Stake(slot)->isVisible()) << slot;
            EXPECT_EQ(Box(Stake(slot)), std::to_string(x) + ",526 148x80") << slot;
            EXPECT_NE(Stake(slot)->GetCaption().find("Min Bet: "), std::string::npos);
            EXPECT_TRUE(Stake(slot)->mTwoLines);
        }
        // Only the three-stake case leaves slots empty; with eight stakes slot 3 is in use.
        if (c.slots.size() == 3) {
            EXPECT_FALSE(Stake(3)->isVisible()) << "an empty slot";
            EXPECT_EQ(Stake(3)->GetCaption(), "");
        }
    }
}

TEST_F(CreditSelect, SelectNextStepsUnderTheDivisibilityAndRoundRules)
{
    struct Case {
        const char* what;
        std::array<int64_t, 3> coefficients;
        bool indivisible;
        int64_t credit;
        bool activeRound;
        std::vector<int32_t> steps;   // the coefficient after each SelectNext
    };
    // With credit 4 the first step reaches 2, the next finds that 5 does not divide 4 and returns
    // to 1, and the third reaches 2 again. With 2 1 5 the 5 is never reached, because the way to
    // it leads through the second denomination, which is not offered.
    const Case cases[] = {
        {"defaults", {1, 2, 5}, true, 0, false, {2, 5, 1, 2}},
        {"credit 7, indivisible refused: stays at 1", {1, 2, 5}, false, 7, false, {1, 1, 1}},
        {"credit 10, indivisible refused: every step", {1, 2, 5}, false, 10, false, {2, 5, 1}},
        {"credit 4: 5 does not divide, back to 1", {1, 2, 5}, false, 4, false, {2, 1, 2}},
        {"2 1 5: always back to 2", {2, 1, 5}, true, 0, false, {2, 2, 2}},
        {"an active round: nothing moves", {1, 2, 5}, true, 0, true, {1, 1, 1}},
        {"a coefficient of 0 is never stepped onto", {1, 0, 5}, true, 10, false, {1, 1}},
        {"every coefficient 0: the base credit", {0, 0, 0}, false, 10, false, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config s;
        s.coefficients = c.coefficients;
        s.indivisible = c.indivisible;
        // Without this SelectNext would do nothing and every sequence would stay flat.
        s.whilePlaying = true;
        Make(s);
        Credit(c.credit);
        if (c.activeRound)
            recording->RestoreRound(77, credit::CreditArray());
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            chooser->SelectNext();
            seen.push_back(Coefficient());
        }
        EXPECT_EQ(seen, c.steps);
        // The recording is shared by the cases, so a round left active would block the steps of
        // the next one.
        recording->ResetRound();
    }
}

TEST_F(CreditSelect, HigherAndLowerStepOneAtATime)
{
    Config s;
    // SelectHigher jumps over the 0 and reaches 5, whereas SelectNext with the same coefficients
    // stays at 1.
    s.coefficients = {1, 0, 5};
    s.whilePlaying = true;
    Make(s);
    chooser->SelectHigher();
    EXPECT_EQ(Coefficient(), 5) << "the 0 in the middle is passed over";
    EXPECT_FALSE(chooser->CanSelectHigher());
    EXPECT_TRUE(chooser->CanSelectLower());

    s.coefficients = {1, 2, 5};
    Make(s);
    chooser->SelectHigher();
    chooser->SelectHigher();
    EXPECT_EQ(Coefficient(), 5);
    chooser->SelectLower();
    EXPECT_EQ(Coefficient(), 2);
    chooser->SelectLower();
    EXPECT_EQ(Coefficient(), 1);

    s.whilePlaying = false;
    Make(s);
    chooser->SelectHigher();
    chooser->SelectNext();
    EXPECT_EQ(Coefficient(), 1) << "stepping is off while the pop-up road is on";
}

TEST_F(CreditSelect, StakeStepSelectsTheNextStakeAndAsksForTheMessage)
{
    Config s;
    s.mode = 2;
    s.whilePlaying = true;
    s.stakeSlots = {0, 2, 5};
    Make(s);
    // Created after Make, so it records only what the step itself posts.
    stationtest::ActionLog log(*app, {"OnStakeChangeShowMessage"});
    ASSERT_EQ(bets->GetCurrentStake(), bets->GetStake(0));
    // Slot 1 is not enabled, so the step goes from slot 0 straight to slot 2.
    chooser->SelectNext();
    EXPECT_EQ(bets->GetCurrentStake(), bets->GetStake(2));
    EXPECT_EQ(log.DrainNames(), (std::vector<std::string>{"OnStakeChangeShowMessage"}));
}

TEST_F(CreditSelect, OfferRuleAndItsSideEffect)
{
    struct Case {
        const char* what;
        Config setup;
        int64_t credit;
        bool betOnTable;
        bool offered;
        int32_t coefficientAfter;   // 9 stands for "left as it was"
    };
    // In the first six cases the answer comes without touching the stored 9. In the last four the
    // credit is there but no real choice is left, and ShouldOffer makes the first denomination
    // current: 3 1 1 turns the 9 into 3.
    const Case cases[] = {
        {"three denominations and credit", C(7, 1, {1, 2, 5}), 10, false, true, 9},
        {"single denomination", C(7, 0, {1, 2, 5}), 10, false, false, 9},
        {"bets on the table", C(7, 1, {1, 2, 5}), 10, true, false, 9},
        {"no credit", C(7, 1, {1, 2, 5}), 0, false, false, 9},
        {"selecting while playing", C(7, 1, {1, 2, 5}, true, true), 10, false, false, 9},
        {"one stake only (the fallback stake)", C(7, 2, {1, 2, 5}), 10, false, false, 9},
        {"3 1 1: coefficient 1 becomes current", C(7, 1, {3, 1, 1}), 10, false, false, 3},
        {"4 4 4: coefficient 1 becomes current", C(7, 1, {4, 4, 4}), 10, false, false, 4},
        {"nothing divides credit 7", C(7, 1, {2, 4, 6}, false), 7, false, false, 2},
        {"1 0 0: not in use, the base credit", C(7, 1, {1, 0, 0}), 10, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.setup);
        Credit(c.credit);
        // Stored after Make, which would reset it. No case configures 9, so a 9 read back proves
        // that nothing was written.
        client->StoreVirtualCreditCoefficient(9);
        if (c.betOnTable)
            recording->AddBet(1);
        EXPECT_EQ(chooser->ShouldOffer(), c.offered);
        EXPECT_EQ(Coefficient(), c.coefficientAfter);
        // A bet left on the table would make the following cases refuse for the wrong reason.
        recording->ClearTableBets();
    }
}

TEST_F(CreditSelect, TheShowActionOpensThePanelOnlyWhenOffered)
{
    Make(Config{});
    Post("VirtualCreditSelectShow");
    RunQueues();
    EXPECT_FALSE(chooser->isVisible()) << "no credit";
    // The same action is posted again with only the credit changed, so the credit alone decides
    // between the two results.
    Credit(10);
    Post("VirtualCreditSelectShow");
    RunQueues();
    app->ExecuteDeferredDrawMethods(nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(chooser->IsShowing());
}

TEST_F(CreditSelect, AChoiceByButtonOrKeyAppliesAndCloses)
{
    struct Case {
        const char* id;
        int32_t coefficient;
        bool closes;
    } cases[] = {
        {"btn1st12", 1, true},      {"btnGambleRed", 1, true}, {"btn2nd12", 2, true},   {"btnInfo", 2, true},
        {"btn3rd12", 5, true},      {"btnGambleBlack", 5, true}, {"btnClear", 9, true}, {"btnRepeat", 9, false},
        {"buttonDISABLED", 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Make(Config{});
        Credit(10);
        ShowNow();
        // Comes after ShowNow, so the value read later depends on the press alone.
        client->StoreVirtualCreditCoefficient(9);
        Press(c.id);
        app->ExecuteDeferredDrawMethods(nullptr);
        EXPECT_EQ(Coefficient(), c.coefficient);
        EXPECT_EQ(Closing(), c.closes);
    }
}

TEST_F(CreditSelect, HiddenButtonsAndEmptyStakeSlotsChooseNothing)
{
    Config s;
    s.coefficients = {2, 1, 5};
    Make(s);
    Credit(10);
    ShowNow();
    Press("btn2nd12");   // hidden: coefficient 2 is 1
    // The key for the second denomination is refused just like its hidden button.
    Press("btnInfo");
    app->ExecuteDeferredDrawMethods(nullptr);
    EXPECT_EQ(Coefficient(), 2);
    EXPECT_FALSE(Closing());

    // Starts from the defaults again so that the coefficients above do not carry over; the station
    // is already loaded, so Make reloads the stakes.
    s = Config{};
    s.mode = 2;
    s.stakeSlots = {0, 2, 5};
    Make(s);
    Credit(10);
    ShowNow();
    Press("btn10");   // slot 3 holds no stake
    app->ExecuteDeferredDrawMethods(nullptr);
    EXPECT_EQ(bets->GetCurrentStake(), bets->GetStake(0));
    EXPECT_FALSE(Closing());
    // The id of slot 5, pressed on the same open panel: the refused press before it did not block
    // a valid choice.
    Press("btn16");
    app->ExecuteDeferredDrawMethods(nullptr);
    EXPECT_EQ(bets->GetCurrentStake(), bets->GetStake(5));
    EXPECT_TRUE(Closing());
}

TEST_F(CreditSelect, AHiddenPanelIgnoresEveryAction)
{
    Make(Config{});
    client->StoreVirtualCreditCoefficient(9);
    // On an open panel this id would set 2, so the remaining 9 shows that the press was dropped.
    Press("btn2nd12");
    EXPECT_EQ(Coefficient(), 9);
}

TEST_F(CreditSelect, InactiveWhereTheCreditDoesNotDivideAndClosedWhenNoneIsActive)
{
    Config s;
    s.indivisible = false;
    Make(s);
    Credit(7);
    ShowNow();
    // The active state is worked out from the current credit on each logic call, without reopening
    // the panel. Of 1, 2 and 5 only 1 divides 7, while all three divide 10.
    chooser->logic();
    EXPECT_TRUE(Denomination(0)->IsActive());
    EXPECT_FALSE(Denomination(1)->IsActive());
    EXPECT_FALSE(Denomination(2)->IsActive());
    Credit(10);
    chooser->logic();
    EXPECT_TRUE(Denomination(1)->IsActive());
    EXPECT_TRUE(Denomination(2)->IsActive());
}

TEST_F(CreditSelect, BetsOpeningWithoutCreditCloses)
{
    Make(Config{});
    Credit(10);
    ShowNow();
    client->StoreVirtualCreditCoefficient(5);
    // The credit has to vanish after the panel is open, since without credit it would not be
    // offered at all.
    Credit(0);
    Post("SAOpenBetsEnter");
    RunQueues();
    app->ExecuteDeferredDrawMethods(nullptr);
    EXPECT_TRUE(Closing());
    EXPECT_EQ(Coefficient(), 1) << "no bet in the last game";
}

} // namespace
} // namespace paneltest
