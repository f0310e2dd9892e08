// The kiosk ticket order panel on the game core and the test database's KIOSK_CREATE_TICKET: the
// walk of an order through its states by actions alone, what one order stores (one row per
// combination, the keyword chained, the outside amounts in the procedure's order, the fee share,
// decimals with "." whatever the locale), a failing order that keeps everything, Confirm pressed
// again while the order is on its way, and the summary's timing on the manual clock.
#include "BottomPanelFixture.h"

#include "fwk/base/TextUtils.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/CreditArray.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "jackpot/TJackpotClient.h"
#include "screen/panels/TKioskEndPanel.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"

#include <guichan/actionevent.hpp>

namespace paneltest {
namespace {

using Row = TKioskTicketsPanel::Row;

class KioskPanel : public BottomPanelTest {
protected:
    void TearDown() override
    {
        kiosk.reset();
        MyUtils::NumberLocale = std::locale::classic();
        BottomPanelTest::TearDown();
    }

    // The station with a jackpot client of that many levels in use, the panel on a 1920 x 1080
    // screen, bets open with credit to bet.
    void Make(int jackpotLevels)
    {
        app->SetParam("Client_ID", station);
        app->SetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", "2");
        app->SetParam("J_LEVEL1_TICKET_FEE_CENTS", "100");
        app->SetParam("J_LEVEL1_TICKET_FEE_CEILING", "100");
        app->SetParam("J_LEVEL2_TICKET_FEE_CENTS", "50");
        app->SetParam("J_LEVEL2_TICKET_FEE_CEILING", "0");
        // Room for the amounts the tests bet, and a clear-all that needs no wheel.
        for (const char* limit : {"MAX_BET_35_1", "MAX_BET_2_1", "MAX_BET_1_1", "BET_MAX_PB"})
            app->SetParam(limit, "1000000");
        app->SetParam("DISABLE_CLEAR_ALL_AFTER_BLOW", "0");
        LoadStation();
        client->SetCoefficients(100, 1);   // a credit is a cent
        jackpot = new TJackpotClient();
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        jackpot->SetLevels(4, jackpotLevels);
        top = std::make_unique<gcn::Container>();
        top->setDimension(gcn::Rectangle(0, 0, 1920, 1080));
        kiosk = std::make_unique<TKioskTicketsPanel>(top.get(), 320, 28, 1280, 1024);
        recording->SetCredits(credit::CreditArray::Of(1000000, 0, 0));
        client->OnBetsOpen();
        for (const char* name : {"OnKioskTicketClearAll", "OnKioskTicketScreenshot", "OnKioskTicketClearChips"})
            app->AddActionListener(name,
                                   new wsfwk_sdl2::TahLambda([this, name = std::string(name)](const std::string&, void* data) {
                                       posted.push_back(name == "OnKioskTicketScreenshot"
                                                            ? name + ":" + static_cast<const char*>(data)
                                                            : name);
                                   }),
                                   wsfwk_sdl2::AHT_MAIN);
    }

    void BetOnNumber(int number, int64_t credits)
    {
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        ASSERT_EQ(client->AddBet(x, y, credits), TRaravizeClient::ADD_OK) << number;
    }
    void BetOn(int x, int y, int64_t credits) { ASSERT_EQ(client->AddBet(x, y, credits), TRaravizeClient::ADD_OK); }
    void ClearBoard() { client->ClearAllBets(); }

    void Open()
    {
        kiosk->Show();
        app->ExecuteDeferredDrawMethods(nullptr);
    }
    void Press(const std::string& id) { kiosk->action(gcn::ActionEvent(kiosk.get(), id)); }
    void ChooseSpins(int index)
    {
        kiosk->GetGameButton(index)->SetSelected(true);
        Press("btn" + std::to_string(index + 1));
    }
    // The fades run on the draw thread: their start, then their end.
    void FinishFades()
    {
        app->ExecuteDeferredDrawMethods(nullptr);
        Advance(300);
        kiosk->drawLogic(nullptr);
    }
    // Runs the queues until the order's outcome came back.
    bool Settle()
    {
        return stationtest::WaitFor([&] {
            RunQueues();
            return !kiosk->IsOrderPending();
        });
    }
    std::string Value(int combination, Row row) const { return kiosk->GetValueLabel(combination, row)->getCaption(); }
    std::string LayoutCaption(int i) const { return kiosk->GetLayoutButton(i)->getCaption(); }

    // One column of the station's tickets, as texts, in ticket order.
    std::vector<std::string> Column(const std::string& column)
    {
        return manager->ExecuteSync<TRaravizeDBSrv, std::vector<std::string>>(
            [&](TRaravizeDBSrv*, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
                std::vector<std::string> values;
                st->Execute("select cast(" + column + " as varchar(64)) from KIOSK_TICKETS where CLIENT_IP = '" +
                            station + "' order by TICKET_ID");
                while (st->Fetch()) {
                    std::string v = "<null>";
                    st->Get(1, v);
                    values.push_back(v);
                }
                return values;
            },
            std::vector<std::string>{"<failed>"});
    }
    bool Sql(const std::string& sql)
    {
        return manager->ExecuteSync<TRaravizeDBSrv, int>(
                   [&](TRaravizeDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                       return p->ExecuteSQL(sql);
                   },
                   0) == 1;
    }

    TJackpotClient* jackpot = nullptr;
    std::unique_ptr<TKioskTicketsPanel> kiosk;
    std::vector<std::string> posted;
};

TEST_F(KioskPanel, AnOrderWalksFromEmptyToOrderedAndBackByActions)
{
    Make(1);
    EXPECT_EQ(kiosk->GetEntryCount(), 0);
    EXPECT_FALSE(kiosk->HasEntries());
    EXPECT_FALSE(kiosk->isVisible());
    EXPECT_FALSE(kiosk->GetConfirmButton()->IsActive()) << "nothing to confirm";

    // editing: opening with bets adds the first combination, one spin.
    BetOnNumber(17, 500);
    Open();
    EXPECT_TRUE(kiosk->isVisible());
    EXPECT_EQ(kiosk->GetEntryCount(), 1);
    EXPECT_EQ(Value(0, TKioskTicketsPanel::ROW_SPINS), "1");
    EXPECT_EQ(Value(0, TKioskTicketsPanel::ROW_BET), "5.00 EUR");
    EXPECT_TRUE(kiosk->GetValueLabel(0, TKioskTicketsPanel::ROW_PRICE)->isVisible());
    EXPECT_FALSE(kiosk->GetValueLabel(1, TKioskTicketsPanel::ROW_PRICE)->isVisible());
    EXPECT_EQ(LayoutCaption(1), "Combination 2");
    EXPECT_TRUE(kiosk->GetLayoutButton(1)->IsActive());
    EXPECT_EQ(LayoutCaption(2), "Add combination 3");
    EXPECT_FALSE(kiosk->GetLayoutButton(2)->IsActive());
    EXPECT_TRUE(kiosk->GetConfirmButton()->IsActive());
    ChooseSpins(2);   // 3 spins
    EXPECT_EQ(Value(0, TKioskTicketsPanel::ROW_PRICE), "15.00 EUR");
    EXPECT_EQ(kiosk->GetFeeLabel()->getCaption(), "1.00 EUR");
    EXPECT_EQ(kiosk->GetTotalLabel()->getCaption(), "16.00 EUR");

    // adding: the empty next combination clears the board and closes the panel.
    Press("btnLayout1");
    FinishFades();
    EXPECT_FALSE(kiosk->isVisible());
    RunQueues();
    EXPECT_EQ(posted, (std::vector<std::string>{"OnKioskTicketClearAll"}));
    ClearBoard();   // what the board does on that action
    BetOnNumber(3, 200);
    Open();
    EXPECT_EQ(kiosk->GetEntryCount(), 2);
    EXPECT_EQ(Value(1, TKioskTicketsPanel::ROW_SKIP), "3");
    EXPECT_EQ(Value(1, TKioskTicketsPanel::ROW_BET), "2.00 EUR");
    Press("btnLayout0");
    EXPECT_TRUE(kiosk->GetGameButton(2)->isSelected()) << "the first combination's 3 spins";

    // ordered: Confirm stores, shows the keyword, asks for the screenshot.
    posted.clear();
    Press("btnRepeat");
    EXPECT_TRUE(kiosk->IsOrderPending());
    EXPECT_TRUE(kiosk->GetWaitLabel()->isVisible());
    EXPECT_EQ(kiosk->GetWaitLabel()->getCaption(), "Please wait...");
    ASSERT_TRUE(Settle()) << "the order's outcome never came back";
    FinishFades();
    EXPECT_FALSE(kiosk->isVisible());
    TKioskEndPanel* summary = kiosk->GetEndPanel();
    EXPECT_TRUE(summary->isVisible());
    const std::vector<std::string> keywords = Column("ORDER_KEYWORD");
    ASSERT_EQ(keywords.size(), 2u);
    EXPECT_EQ(summary->GetKeyword(), keywords[0]);
    const std::vector<std::string> ids = Column("TICKET_ID");
    EXPECT_EQ(kiosk->GetOrderText(), keywords[0] + ";" + ids[1] + ";OPEN-Order placed (not valid until paid)");
    RunQueues();
    EXPECT_EQ(posted, (std::vector<std::string>{"OnKioskTicketScreenshot:" + kiosk->GetOrderText()}));
    EXPECT_EQ(kiosk->GetEntryCount(), 2) << "the bets stay for a moment";

    // empty: 3500 ms after the outcome (300 of them in the fades above) the chips fade out and the
    // order is emptied.
    Advance(3199);
    RunQueues();
    EXPECT_EQ(kiosk->GetEntryCount(), 2);
    Advance(2);
    RunQueues();
    RunQueues();
    EXPECT_EQ(kiosk->GetEntryCount(), 0);
    EXPECT_EQ(posted.back(), "OnKioskTicketClearChips");
    EXPECT_FALSE(kiosk->GetConfirmButton()->IsActive());
}

TEST_F(KioskPanel, ClearEmptiesTheOrderAndTheBoard)
{
    Make(0);
    EXPECT_FALSE(kiosk->GetFeeLabel()->isVisible()) << "no jackpot level: no fee row";
    EXPECT_EQ(kiosk->GetJackpotButton(0), nullptr);
    BetOnNumber(5, 100);
    Open();
    Press("btnClear");
    FinishFades();
    RunQueues();
    EXPECT_EQ(kiosk->GetEntryCount(), 0);
    EXPECT_FALSE(kiosk->isVisible());
    EXPECT_EQ(posted, (std::vector<std::string>{"OnKioskTicketClearAll"}));
}

TEST_F(KioskPanel, FourCombinationsAtMostAndNoAddCaptionThen)
{
    Make(0);
    for (int i = 0; i < 5; ++i) {
        ClearBoard();
        BetOnNumber(i + 1, 100);
        Open();
        if (i < 3)
            Press("btnLayout" + std::to_string(i + 1));   // adding the next one
        else
            kiosk->Hide();
        FinishFades();
    }
    EXPECT_EQ(kiosk->GetEntryCount(), 4) << "a fifth opening adds nothing";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LayoutCaption(i), "Combination " + std::to_string(i + 1));
}

TEST_F(KioskPanel, JackpotLevelsAreChosenByDefaultAndToggleAlone)
{
    Make(2);
    BetOnNumber(8, 25000);   // 250.00
    Open();
    // Level 1: 1.00 per started 100.00 -> 3.00; level 2: 0.50 once per ticket.
    EXPECT_EQ(kiosk->GetFeeLabel()->getCaption(), "3.50 EUR");
    EXPECT_EQ(kiosk->GetTotalLabel()->getCaption(), "253.50 EUR");
    kiosk->GetJackpotButton(0)->SetSelected(false);
    Press("btnJackpot1");
    EXPECT_EQ(kiosk->GetFeeLabel()->getCaption(), "0.50 EUR");
    EXPECT_EQ(kiosk->GetOrder().JackpotMask(), 0x2);
    EXPECT_TRUE(kiosk->GetJackpotButton(1)->isSelected()) << "each level is a group of its own";
}

TEST_F(KioskPanel, AnOrderStoresOneChainedTicketPerCombination)
{
    MyUtils::DecimalSeparator = ',';
    MyUtils::SetLocale("C");   // the station's money texts use ","; the database's never do
    Make(1);
    // Combination 1: a distinct amount on each outside field, kept in the panel's order.
    for (int i = 0; i < TKioskOrder::kOutsideFields; ++i)
        BetOn(TKioskOrder::kOutside[size_t(i)].x, TKioskOrder::kOutside[size_t(i)].y, 100 + i);
    BetOnNumber(0, 7);
    Open();
    ChooseSpins(1);   // 2 spins
    for (int c = 1; c < 3; ++c) {
        Press("btnLayout" + std::to_string(c));
        FinishFades();
        ClearBoard();
        BetOnNumber(10 + c, 1000 * c);
        Open();
    }
    ASSERT_EQ(kiosk->GetEntryCount(), 3);
    // Prices 2 x 12.73, 10.00 and 20.00: 55.46 -> one fee of 1.00, a third on each ticket.
    ASSERT_EQ(kiosk->GetOrder().FeeCents(), 100);
    EXPECT_EQ(kiosk->GetTotalLabel()->getCaption(), "56,46 EUR");
    Press("btnRepeat");
    ASSERT_TRUE(Settle());

    const std::vector<std::string> keywords = Column("ORDER_KEYWORD");
    ASSERT_EQ(keywords.size(), 3u);
    EXPECT_EQ(keywords[1], keywords[0]);
    EXPECT_EQ(keywords[2], keywords[0]);
    EXPECT_EQ(Column("SKIP_SPINS"), (std::vector<std::string>{"0", "2", "3"}));
    EXPECT_EQ(Column("SPINS"), (std::vector<std::string>{"2", "1", "1"}));
    EXPECT_EQ(Column("FEE_SHARE"), (std::vector<std::string>{"0.333", "0.333", "0.333"}));
    EXPECT_EQ(Column("JACKPOT_MASK"), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(Column("CURRENCY"), (std::vector<std::string>{"EUR", "EUR", "EUR"}));
    // Red, Black, Odd, Even, 1-18, 19-36, the dozens and the columns; kOutside holds the dozens,
    // 1-18, 19-36, even, odd, red, black, the columns with 100 + index credits.
    const int byCallOrder[12] = {7, 8, 6, 5, 3, 4, 0, 1, 2, 9, 10, 11};
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k + 1);
        const std::vector<std::string> amounts = Column("OUTSIDE_WIN_" + std::to_string(k + 1));
        ASSERT_EQ(amounts.size(), 3u);
        EXPECT_EQ(amounts[0], "1." + std::to_string(byCallOrder[k]).insert(0, byCallOrder[k] < 10 ? "0" : "") + "0");
        EXPECT_EQ(amounts[1], "0.000");
    }
    // The bets module's possible win of a number: the money staked on it by inside bets.
    EXPECT_EQ(Column("NUM_WIN_11")[1], "10.000");
    EXPECT_EQ(Column("NUM_WIN_0")[0], "0.070");
}

TEST_F(KioskPanel, AFailedOrderKeepsTheOrderAndTheBetsAndSaysSo)
{
    Make(1);
    // The second ticket of this station's orders is refused: the first must not stay either.
    const std::string constraint = "CHK_" + std::to_string(std::hash<std::string>{}(station) % 100000);
    ASSERT_TRUE(Sql("alter table KIOSK_TICKETS add constraint " + constraint + " check (CLIENT_IP <> '" + station +
                    "' or SKIP_SPINS = 0)"));
    BetOnNumber(17, 100);
    Open();
    Press("btnLayout1");
    FinishFades();
    ClearBoard();
    BetOnNumber(18, 100);
    Open();
    RunQueues();
    posted.clear();
    Press("btnRepeat");
    ASSERT_TRUE(Settle());
    FinishFades();
    RunQueues();
    EXPECT_TRUE(kiosk->isVisible()) << "the order stays on the screen";
    ASSERT_NE(kiosk->GetMessageBox(), nullptr);
    EXPECT_TRUE(kiosk->GetMessageBox()->isVisible());
    EXPECT_FALSE(kiosk->GetEndPanel()->isVisible());
    EXPECT_EQ(kiosk->GetOrderText(), "") << "no order placed";
    EXPECT_TRUE(posted.empty()) << "no screenshot, nothing cleared";
    EXPECT_EQ(kiosk->GetEntryCount(), 2);
    EXPECT_EQ(client->GetBetCredit(), 100);
    EXPECT_TRUE(kiosk->GetConfirmButton()->IsActive()) << "the player may try again";
    EXPECT_TRUE(Column("TICKET_ID").empty()) << "the first ticket was rolled back";
    Advance(TKioskTicketsPanel::kClearDelayMs);
    RunQueues();
    EXPECT_EQ(kiosk->GetEntryCount(), 2);
    EXPECT_TRUE(Sql("alter table KIOSK_TICKETS drop constraint " + constraint));
}

TEST_F(KioskPanel, ConfirmAgainWhileTheOrderIsOnItsWaySendsOneOrder)
{
    Make(0);
    BetOnNumber(9, 300);
    Open();
    Press("btnRepeat");
    Press("btnRepeat");
    Press("btnClear");   // ignored as well: the order is on its way
    EXPECT_FALSE(kiosk->GetConfirmButton()->IsActive());
    ASSERT_TRUE(Settle());
    Press("btnRepeat");   // the order is placed: the panel, still fading out, takes nothing more
    EXPECT_FALSE(kiosk->IsOrderPending());
    RunQueues();
    EXPECT_EQ(Column("TICKET_ID").size(), 1u);
}

// ---- the summary on the manual clock ---------------------------------------------------------------

class KioskSummary : public BottomPanelTest {
protected:
    void SetUp() override
    {
        BottomPanelTest::SetUp();
        top = std::make_unique<gcn::Container>();
        top->setDimension(gcn::Rectangle(0, 0, 1920, 1080));
        summary = std::make_unique<TKioskEndPanel>(top.get(), 0, 0, 1920, 1080, "SemiTransBackground.png");
        done = 0;
        app->AddActionListener("OnKioskTicketDone", new wsfwk_sdl2::TahLambda([this](const std::string&, void*) { ++done; }),
                               wsfwk_sdl2::AHT_MAIN);
    }
    void TearDown() override
    {
        summary.reset();
        BottomPanelTest::TearDown();
    }
    // One step of the draw thread's fades (a little over their 20 ms), then the main loop's logic
    // and queues.
    void Step(uint32_t ms = TKioskEndPanel::kFadeStepMs + 1)
    {
        Advance(ms);
        app->ProcessTask(1);
        summary->logic();
        RunQueues();
    }
    void Touch() { summary->action(gcn::ActionEvent(summary.get(), "btnClear")); }

    std::unique_ptr<TKioskEndPanel> summary;
    int done = 0;
};

TEST_F(KioskSummary, FadesInEightStepsStaysAndFadesOutOncePerHide)
{
    struct Case {
        const char* what;
        uint32_t start;   // the clock when the summary is shown
    } cases[] = {{"an ordinary time", 1000}, {"30 s before the tick counter wraps", 0xFFFFFFFFu - 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.SetTicks(c.start);
        done = 0;
        summary->ShowOrder("K000042", 60000);
        EXPECT_EQ(summary->GetKeyword(), "K000042");
        EXPECT_EQ(summary->GetAlpha(), 0);
        std::vector<int> alphas;
        for (int i = 0; i < 8; ++i) {
            Step();
            alphas.push_back(summary->GetAlpha());
        }
        EXPECT_EQ(alphas, (std::vector<int>{0, 40, 80, 120, 160, 200, 240, 255}));
        EXPECT_FALSE(summary->IsFadingIn());

        // 168 ms have passed.
        Step(3832);
        Touch();
        Step(1);
        EXPECT_EQ(summary->GetAlpha(), 255) << "a touch within 4000 ms is ignored";
        Step(60000 - 4001);
        EXPECT_FALSE(summary->IsFadingOut()) << "60000 ms have not passed";
        Step(1);
        EXPECT_TRUE(summary->IsFadingOut()) << "60000 ms passed";
        for (int i = 0; i < 10; ++i)
            Step();
        EXPECT_FALSE(summary->isVisible());
        EXPECT_EQ(done, 1);
        summary->logic();
        RunQueues();
        EXPECT_EQ(done, 1) << "once per fade-out";
    }
}

TEST_F(KioskSummary, ATouchAfterTheGateHidesAndASecondOrderMovesTheHideTime)
{
    summary->ShowOrder("A", 60000);
    for (int i = 0; i < 8; ++i)
        Step();
    Step(50000);
    summary->ShowOrder("B", 60000);   // visible: only the keyword and the hide time change
    EXPECT_EQ(summary->GetKeyword(), "B");
    EXPECT_EQ(summary->GetAlpha(), 255);
    Step(15000);
    EXPECT_FALSE(summary->IsFadingOut()) << "60000 ms from the second order";
    Touch();
    Step();
    EXPECT_TRUE(summary->IsFadingOut());
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_FALSE(summary->isVisible());
    EXPECT_EQ(done, 1);
}

} // namespace
} // namespace paneltest
