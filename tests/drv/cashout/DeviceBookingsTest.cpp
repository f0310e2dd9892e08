// Device money with the stand-alone ledger on the test database and device-sim's Velto board: a
// hopper payout booked exactly once while the database link breaks at each point of its booking,
// the coins-out meter after a give-back the database refused, a note's meters booked with its
// money, the credits of the last pay-in as the ticket line reports them, and the coins and notes of
// channels the station does not take: refused by the board, and recorded when it takes one anyway.
#include "CashoutFixture.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "fwk/locks/TLocks.h"
#include "game/credit/MoneyCodes.h"
#include "support/db/MeterRows.h"
#include "support/fwk/WaitFor.h"

#include <SDL.h>

namespace cashouttest {
namespace {


constexpr int32_t kPaying = drvcfg::kVeltoCodes[drvcfg::VB_PAYING];
constexpr int32_t kEmpty = drvcfg::kVeltoCodes[drvcfg::VB_EMPTY];
constexpr int32_t kCoinsOut = 401;
constexpr int32_t kTotalOut = 52;

class DeviceBookings : public CashoutTest {
protected:
    // Cashable credit for the player, given by the house.
    void Credit(int64_t credits)
    {
        const int r = manager->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                return p->transfer_credit("Test credit", 1, "RARAVIZE", kStation, credits, credit::CT_CASHABLE);
            },
            -9);
        ASSERT_EQ(r, 0);
        client->RefreshCredits(true);
        ASSERT_EQ(Ledger().GetCredits().Sum(), credits);
    }
    // Hands the acceptor the board's events once the one of the code has come.
    void DeliverOnce(int32_t code, size_t& delivered)
    {
        ASSERT_EQ(events.WaitFor(code).code, code) << "no event " << code;
        DeliverEvents(delivered);
    }
    void Feed(int32_t code, intptr_t data1, intptr_t data2)
    {
        SDL_Event e{};
        e.type = devices::kDeviceEventType;
        e.user.code = code;
        e.user.data1 = reinterpret_cast<void*>(data1);
        e.user.data2 = reinterpret_cast<void*>(data2);
        acceptor->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e));
    }
};

// ---- a hopper payout whose booking the lost link cuts ---------------------------------------------

enum class PayoutCut {
    MidTask,            // the link breaks between the money and its meters: the task runs again
    BeforeCommit,       // the work is done, the link is reset before the commit is sent
    CommitAnswerLost,   // the commit reached the server, its answer is lost: found out committed
};
struct PayoutCutCase {
    const char* name;
    PayoutCut cut;
};

class PayoutCommitCut : public DeviceBookings, public ::testing::WithParamInterface<PayoutCutCase> {
protected:
    void SetUp() override
    {
        throughLink = true;
        DeviceBookings::SetUp();
    }
};

// The coins are leaving the cabinet once the hopper reports paying: its booking is never dropped nor
// made twice, and the hopper's payment is not cancelled.
TEST_P(PayoutCommitCut, TheHoppersPaymentIsBookedOnce)
{
    Credit(1250);
    HookedLedger& ledger = client->ledger;
    switch (GetParam().cut) {
    case PayoutCut::MidTask: ledger.beforeJoined = [this] { link->ResetAll(); }; break;
    case PayoutCut::BeforeCommit: ledger.afterJoined = [this] { link->ResetAll(); }; break;
    case PayoutCut::CommitAnswerLost: ledger.afterJoined = [this] { link->LoseNextReply(); }; break;
    }
    EXPECT_EQ(acceptor->PayViaHopper(1200, true, true), 0);   // six coins of 2.00
    sim.WaitForReceived("coin", "REQ CMD_H1_PAY 0600", 1);
    size_t delivered = 0;
    DeliverOnce(kPaying, delivered);
    // The event waits for the booking only while the link is up: once the cut is found the booking
    // ends on the money units' thread, its follow-up on the main thread.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        return acceptor->UnitsNotBooked() == 0;
    }, stationtest::BoundMs())) << "the payment was never booked";

    EXPECT_FALSE(ledger.beforeJoined || ledger.afterJoined) << "the cut was not reached";
    EXPECT_EQ(MoneyRows("OUT"), 1) << "one money row for the payment";
    EXPECT_EQ(Money(3000), 1200);
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 50);
    EXPECT_EQ(Ledger().GetCredits().Sum(), 50) << "the credit the player sees";
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, kCoinsOut), 1200);
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, kTotalOut), 1200);
    EXPECT_NE(acceptor->GetHopperStatus(), "Error DBPayout!");
    for (const std::string& line : sim.Received("coin"))
        EXPECT_EQ(line.find("CMD_H1_UnPAY"), std::string::npos) << "the payment was cancelled: " << line;
    EXPECT_EQ(log->Count("Booking it again."), GetParam().cut == PayoutCut::BeforeCommit ? 1 : 0);
    EXPECT_GE(manager->GetLinkStats().reconnects, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cuts, PayoutCommitCut,
                         ::testing::Values(PayoutCutCase{"mid_task", PayoutCut::MidTask},
                                           PayoutCutCase{"before_commit", PayoutCut::BeforeCommit},
                                           PayoutCutCase{"commit_answer_lost", PayoutCut::CommitAnswerLost}),
                         [](const ::testing::TestParamInfo<PayoutCutCase>& info) { return std::string(info.param.name); });

// ---- a hopper paying when the database goes away ---------------------------------------------------

class PayoutWhileAway : public DeviceBookings {
protected:
    void SetUp() override
    {
        throughLink = true;
        DeviceBookings::SetUp();
    }
    void TakeTheDatabaseAway()
    {
        link->SetMode(stationtest::TcpForwarder::Mode::Refuse);
        link->ResetAll();
        manager->ExecuteAsync<TGameDBSrv>([](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {});
        ASSERT_TRUE(stationtest::WaitFor([&] { return !manager->IsConnected(); })) << "the link never went down";
    }
    // The acceptor's poll, with the payout lock's hold time passed.
    bool PayoutLockedAfterPoll()
    {
        clock.Advance(5000);
        acceptor->Poll();
        return client->GetLocks().IsLocked(TStandaloneBalanceManager::LOCK_HOPPER_PAYOUT);
    }
};

// The hopper was ordered to pay before the database went away and reports paying after: the event is
// dealt with at once (on a thread the test waits for within its bound, so a handler that waits for
// the database fails here), the payment goes on, the payout waits in the money journal with the
// payout lock held and no new cash-out starting, and it is booked once, with its meters, when the
// database answers.
TEST_F(PayoutWhileAway, AHoppersPaymentWaitsInTheJournalAndIsBookedOnceTheDatabaseAnswers)
{
    Credit(1250);
    EXPECT_EQ(acceptor->PayViaHopper(1200, true, true), 0);   // six coins of 2.00
    sim.WaitForReceived("coin", "REQ CMD_H1_PAY 0600", 1);
    ASSERT_NO_FATAL_FAILURE(TakeTheDatabaseAway());
    size_t delivered = 0;
    ASSERT_EQ(events.WaitFor(kPaying).code, kPaying);
    {
        stationtest::WaitingThread event("the paying event with the database away", [&] { DeliverEvents(delivered); });
        event.Join();
    }

    EXPECT_EQ(acceptor->UnitsNotBooked(), 1u);
    EXPECT_EQ(log->Count("the payout is kept in the money journal"), 1);
    EXPECT_EQ(MoneyRows("OUT"), 0) << "nothing booked while the database is away";
    EXPECT_TRUE(PayoutLockedAfterPoll()) << "the credit still holds the coins paid";
    EXPECT_EQ(Ledger().StartPayout(-1), -1) << "a new cash-out could not be recorded";
    EXPECT_EQ(log->Count("Cash-out refused: the database is away"), 1);

    link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        return acceptor->UnitsNotBooked() == 0;
    }, stationtest::BoundMs())) << "the payout was never booked";
    EXPECT_EQ(MoneyRows("OUT"), 1) << "one money row for the payment";
    EXPECT_EQ(Money(3000), 1200);
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 50);
    EXPECT_TRUE(stationtest::WaitFor([&] { return Ledger().GetCredits().Sum() == 50; })) << "the credit the player sees";
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, kCoinsOut), 1200);
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, kTotalOut), 1200);
    EXPECT_EQ(stationtest::QueryNumber(check, "SELECT COUNT(*) FROM MONEY_UNITS WHERE CLIENT_IP = ?", kStation), 1);
    for (const std::string& line : sim.Received("coin"))
        EXPECT_EQ(line.find("CMD_H1_UnPAY"), std::string::npos) << "the payment was cancelled: " << line;
    DeliverEvents(delivered);
    ASSERT_TRUE(stationtest::WaitFor([&] { return acceptor->GetUnableToPay(1) == 0; })) << "the hopper never ended";
    EXPECT_FALSE(PayoutLockedAfterPoll()) << "booked and paid: the lock goes";
}

// ---- a give-back the database refuses ----------------------------------------------------------------

class RefusedGiveBack : public DeviceBookings {
protected:
    void SetUp() override
    {
        throughLink = true;
        DeviceBookings::SetUp();
    }
};

// Hopper 1 pays one of three coins and runs empty. The give-back of the two it did not pay does not
// commit: the credits stay booked as paid out and the station is locked for the attendant, but the
// coins-out meter counts the one coin that left the cabinet.
TEST_F(RefusedGiveBack, TheCoinsOutMeterCountsTheCoinsReallyPaid)
{
    Credit(600);
    sim.Command("stock coin 1 1");
    EXPECT_EQ(acceptor->PayViaHopper(600, true, true), 0);
    sim.WaitForReceived("coin", "REQ CMD_H1_PAY 0300", 1);
    size_t delivered = 0;
    DeliverOnce(kPaying, delivered);
    ASSERT_EQ(MoneyRows("OUT"), 1);
    client->ledger.afterJoined = [this] { link->ResetAll(); };   // the give-back's commit never goes
    DeliverOnce(kEmpty, delivered);

    EXPECT_FALSE(client->ledger.afterJoined) << "the give-back was not tried";
    EXPECT_TRUE(client->GetLocks().IsLocked(TStandaloneBalanceManager::LOCK_GENERAL));
    EXPECT_EQ(Money(3000), 600) << "the booking stays";
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, kTotalOut), 600);
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, kCoinsOut), 200) << "one coin of 2.00 left the cabinet";
}

// ---- a note and the last pay-in -------------------------------------------------------------------------

// A note of 20.00 through the board's validator: credited at its channel's value, its meters booked
// with the money (count, credits, currency, the denomination's count), the stacked action carrying
// its value.
TEST_F(DeviceBookings, AStackedNoteBooksItsMetersWithItsMoney)
{
    stationtest::ActionLog stacked(*app, {"BillStacked"});
    ASSERT_TRUE(stationtest::WaitFor([&] { return acceptor->IsBillAcceptorOnline(); }, 10000))
        << "the board's validator never answered";
    sim.Command("bill coin 3");
    size_t delivered = 0;
    const int32_t stackedCode = drvcfg::kVeltoCodes[drvcfg::VB_BILL_STACKED];
    DeliverOnce(stackedCode, delivered);

    EXPECT_EQ(Money(2004, "IN"), 2000);
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 2000);
    struct Meter {
        int32_t id;
        int64_t value;
    };
    for (const Meter m : {Meter{320, 1}, Meter{321, 2000}, Meter{322, 2000}, Meter{323, 20}, Meter{335, 1},
                          Meter{51, 2000}})
        EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, m.id), m.value) << "meter " << m.id;
    EXPECT_EQ(stacked.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"BillStacked", 20}}));
    EXPECT_EQ(Ledger().GetLastPayinCredits(), 2000);
}

// The ticket line names the credits the ticket's pay-in assigned.
TEST_F(DeviceBookings, TheStackedTicketsLineNamesTheCreditsOfItsPayin)
{
    EXPECT_EQ(Ledger().GetLastPayinCredits(), 0) << "nothing paid in yet";
    int64_t credits = 0;
    ASSERT_EQ(Ledger().PayIN(credit::MT_TICKET_CASHABLE, 5.0, 1, &credits, false), 0);
    ASSERT_EQ(credits, 500);
    EXPECT_EQ(Ledger().GetLastPayinCredits(), 500);
    static const char kCode[] = "123456789012345678";
    Feed(drvcfg::kVeltoCodes[drvcfg::VB_TICKET_STACKED], reinterpret_cast<intptr_t>(kCode), 0);
    EXPECT_EQ(log->Count("STACKED(VEND VALID). Assigned 500 credits."), 1);
}

// ---- channels the station does not take ------------------------------------------------------------------

// Coin channels 3 to 8 and every bill channel but 3 have no value here: the board is told to refuse
// them (the enables of its configuration) and does, so nothing of them reaches the station. A coin
// the board takes all the same is in the cash box: recorded as accepted and not paid (a money record
// of its own kind, the cash-box meter), never credited, and the attendant's unlock names it.
TEST_F(DeviceBookings, MoneyOfChannelsNotTakenIsRefusedByTheBoardAndRecordedWhenTakenAnyway)
{
    sim.WaitForReceived("coin", "REQ CMD_INIT", 1);
    ASSERT_TRUE(stationtest::WaitFor([&] { return acceptor->IsBillAcceptorOnline(); }, 10000))
        << "the board's validator never answered";
    const int32_t coinCode = drvcfg::kVeltoCodes[drvcfg::VB_COIN];
    const int32_t escrowCode = drvcfg::kVeltoCodes[drvcfg::VB_BILL_ESCROW];
    EXPECT_EQ(sim.Command("coin coin 4"), "ok rejected: the station inhibits coin channel 4");
    EXPECT_EQ(sim.Command("bill coin 2"), "ok rejected: the station inhibits bill channel 2");
    EXPECT_TRUE(stationtest::WaitFor([&] { return log->Count("Coin (4) inhibited by the inhibitions register") == 1; }))
        << "the board did not report the refused coin";
    EXPECT_TRUE(stationtest::WaitFor([&] { return log->Count("ccTalk:bill: Inhibited bill(on serial)") == 1; }))
        << "the board did not report the refused note";
    // A coin of a channel taken goes on as ever, and is the first coin the station hears of.
    sim.Command("coin coin 1");
    size_t delivered = 0;
    DeliverOnce(coinCode, delivered);
    EXPECT_EQ(events.Count(coinCode), 1u);
    EXPECT_EQ(events.Count(escrowCode), 0u) << "the refused note never reached escrow";
    EXPECT_EQ(Money(3000, "IN"), 200);
    EXPECT_EQ(MoneyRows("UNP"), 0);

    // The board takes a coin of channel 4 anyway.
    Feed(coinCode, 3006, 1);
    EXPECT_EQ(MoneyRows("UNP"), 1) << "one record of the coin accepted and not paid";
    const auto unpaid = [&](const char* column) {
        return stationtest::QueryNumber(check,
                                        std::string("SELECT CAST(") + column +
                                            " AS BIGINT) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'UNP'",
                                        kStation);
    };
    EXPECT_EQ(unpaid("MON_C_ID"), 3006) << "channel 4's money type";
    EXPECT_EQ(unpaid("MON_AMOUNT"), 1) << "one coin";
    EXPECT_EQ(unpaid("MON_CREDIT_VALUE"), 0) << "no credit";
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 200) << "nothing credited";
    EXPECT_EQ(Ledger().GetCredits().Sum(), 200);
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, 402), 2) << "both coins are in the cash box";
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, 400), 200) << "only the credited one counts as coins in";
    TLocks& locks = client->GetLocks();
    EXPECT_TRUE(locks.IsLocked(11001));
    EXPECT_EQ(locks.GetLockEntry(locks.GetTopLockId()).description, "Coin accepted not paid: channel 4")
        << "what the attendant's unlock names";
}

} // namespace
} // namespace cashouttest
