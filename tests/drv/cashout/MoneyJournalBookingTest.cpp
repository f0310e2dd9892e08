// Coins in the cash box while the database is away: the money acceptor writes each to the station's
// money journal and goes on at once; the unit is booked when the database answers, once. A stop
// while the database is away leaves the unit in the journal, and the next start books it once; a
// unit whose booking committed just before a stop that left it in the journal is found booked and
// not booked again. With the server silent (not found lost yet) the main thread gives a coin's
// booking a frame. A journal line that cannot be read is recorded in MONEY_UNITS once and locks the
// station for the attendant, whose check settles it.
#include "CashoutFixture.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <fstream>
#include <sstream>

#include "drv/cabinet/MoneyUnitBooker.h"
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "fwk/locks/TLocks.h"
#include "game/credit/IAttendantLedger.h"
#include "game/devices/DeviceEvent.h"
#include "game/meters/TCounterSystem.h"
#include "support/db/MeterRows.h"
#include "support/fwk/WaitFor.h"
#include "support/fwk/Text.h"

namespace cashouttest {
namespace {

using stationtest::TcpForwarder;

constexpr int kCoinsIn = 400;
constexpr int kCoinsToCashbox = 402;

using stationtest::ReadFile;

class JournalBooking : public CashoutTest {
protected:
    void SetUp() override
    {
        throughLink = true;
        CashoutTest::SetUp();
    }

    std::string JournalPath() const { return oldGames / "money-units.journal"; }

    // The server refuses the station and the DB manager knows it: a task it tries finds the link down.
    void TakeTheDatabaseAway()
    {
        link->SetMode(TcpForwarder::Mode::Refuse);
        link->ResetAll();
        manager->ExecuteAsync<TGameDBSrv>([](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {});
        ASSERT_TRUE(stationtest::WaitFor([&] { return !manager->IsConnected(); })) << "the link never went down";
    }
    void BringTheDatabaseBack() { link->SetMode(TcpForwarder::Mode::Pass); }

    // The coin board reports a coin of the money type in the cash box; the event is dealt with on a
    // thread the test waits for within its bound, so a handler that waits for the database fails here.
    void CoinInTheBox(int32_t mcid)
    {
        stationtest::WaitingThread event("the coin's event with the database away", [&] { CoinEvent(mcid); });
        event.Join();
    }
    int64_t UnitRows()
    {
        return stationtest::QueryNumber(check, "SELECT COUNT(*) FROM MONEY_UNITS WHERE CLIENT_IP = ?", kStation);
    }
    int64_t DamagedRows()
    {
        return stationtest::QueryNumber(
            check, "SELECT COUNT(*) FROM MONEY_UNITS WHERE CLIENT_IP = ? AND UNIT_KIND = 'damaged'", kStation);
    }
    // The same coin event on the test's own thread, the main thread of the application.
    void CoinOnTheMainThread(int32_t mcid) { CoinEvent(mcid); }

private:
    // The coin board's event of a coin of the money type in the cash box, dealt with on the calling
    // thread.
    void CoinEvent(int32_t mcid)
    {
        SDL_Event e{};
        e.type = devices::kDeviceEventType;
        e.user.code = drvcfg::kVeltoCodes[drvcfg::VB_COIN];
        e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(mcid));
        e.user.data2 = reinterpret_cast<void*>(1);
        acceptor->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e));
    }
};

// A journal a stop left with a good coin and a torn last line (the stop came while it was written).
constexpr const char* kTornLine = "unit 78 coin 3002 0";

std::string JournalWithATornLine()
{
    credit::TakenUnit coin;
    coin.id = 77;
    coin.kind = credit::UnitKind::Coin;
    coin.moneyType = 3000;
    return credit::MoneyJournal::UnitLine(coin) + "\n" + kTornLine;
}

struct AwayCase {
    const char* name;
    int32_t mcid;
    const char* direction;    // of its money row
    int64_t credit;           // the player's credit afterwards
    int64_t coinsIn;          // meter 400 (-999: no row)
    const char* status;       // the coin acceptor's status text once booked
    bool locked;              // coin accepted not paid (11001)
};

class CoinWhileAway : public JournalBooking, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(CoinWhileAway, IsKeptInTheJournalAndBookedOnceWhenTheDatabaseAnswers)
{
    const AwayCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(TakeTheDatabaseAway());
    CoinInTheBox(c.mcid);

    EXPECT_EQ(acceptor->UnitsNotBooked(), 1u);
    EXPECT_EQ(MoneyRows(c.direction), 0) << "nothing booked while the database is away";
    const std::string journal = ReadFile(JournalPath());
    EXPECT_NE(journal.find(" " + std::to_string(c.mcid) + " "), std::string::npos) << "on the disk: " << journal;
    EXPECT_EQ(log->Count("is kept in the money journal"), 1);

    BringTheDatabaseBack();
    ASSERT_TRUE(stationtest::WaitFor([&] { return acceptor->UnitsNotBooked() == 0; }, stationtest::BoundMs()))
        << "the unit was never booked";
    // What follows the booking runs on the main thread.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        return acceptor->GetCoinAcceptorStatus() == c.status;
    })) << acceptor->GetCoinAcceptorStatus();
    EXPECT_EQ(MoneyRows(c.direction), 1) << "one money row for the coin";
    EXPECT_EQ(UnitRows(), 1);
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), c.credit);
    EXPECT_EQ(Ledger().GetCredits().Sum(), c.credit) << "the credit the player sees";
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, kCoinsIn), c.coinsIn);
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, kCoinsToCashbox), 1);
    EXPECT_EQ(client->GetLocks().IsLocked(11001), c.locked);
    EXPECT_EQ(std::filesystem::file_size(JournalPath()), 0u) << "the journal is emptied once nothing is open";
}

INSTANTIATE_TEST_SUITE_P(
    Units, CoinWhileAway,
    ::testing::Values(AwayCase{"taken_channel", 3000, "IN", 200, 200, "Coin Accepted.", false},
                      // Channel 4 has no value here: the coin is recorded, never credited.
                      AwayCase{"channel_not_taken", 3006, "UNP", 0, -999, "Coin Accepted Not Paid!", true}),
    [](const ::testing::TestParamInfo<AwayCase>& info) { return std::string(info.param.name); });

// The station stops while the database is away: the stop does not wait for it, the coin stays in the
// journal, and the next start books it once. The same journal holds a coin whose booking committed
// before an earlier stop could mark it done (its id is in MONEY_UNITS): it is not booked again.
TEST_F(JournalBooking, AStopLeavesTheUnitForTheNextStartWhichBooksItOnce)
{
    // The earlier run: a coin booked with the database there.
    CoinInTheBox(3000);
    ASSERT_EQ(MoneyRows("IN"), 1);
    const int64_t bookedId =
        stationtest::QueryNumber(check, "SELECT MAX(UNIT_ID) FROM MONEY_UNITS WHERE CLIENT_IP = ?", kStation);

    ASSERT_NO_FATAL_FAILURE(TakeTheDatabaseAway());
    CoinInTheBox(3002);
    ASSERT_EQ(acceptor->UnitsNotBooked(), 1u);
    {
        stationtest::WaitingThread stop("the stop with the database away", [&] { acceptor->GetUnitBooker()->Stop(); });
        stop.Join();
    }
    // The next start's journal: the coin the stop left, and the one booked before the earlier stop.
    credit::TakenUnit booked;
    booked.id = static_cast<uint64_t>(bookedId);
    booked.kind = credit::UnitKind::Coin;
    booked.moneyType = 3000;
    {
        std::ofstream out(JournalPath(), std::ios::app | std::ios::binary);
        out << credit::MoneyJournal::UnitLine(booked) << "\n";
    }
    BringTheDatabaseBack();

    std::vector<std::pair<uint64_t, MoneyUnitBooker::Outcome>> outcomes;
    MoneyUnitBooker next(
        manager, app.get(), [&] { return IAttendantLedger::Of(&Ledger()); },
        [&](const credit::TakenUnit&) -> credit::JoinedWork {
            return [this](int64_t credits) {
                counters->IncrementCounter(kCoinsIn, credits);
                counters->IncrementCounter(kCoinsToCashbox, 1);
            };
        });
    next.SetReplayFollowUp([&](const credit::TakenUnit& unit, const MoneyUnitBooker::Outcome& outcome) {
        outcomes.emplace_back(unit.id, outcome);
    });
    ASSERT_TRUE(next.Open(JournalPath()));
    ASSERT_EQ(next.OpenUnits(), 2u);
    ASSERT_TRUE(stationtest::WaitFor([&] { return manager->IsConnected(); })) << "the link never came back";
    next.Poll();
    next.Poll();   // a second poll while the bookings run queues nothing more
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        return outcomes.size() == 2;
    }, stationtest::BoundMs())) << "the journal's units were never dealt with";
    next.Poll();
    next.Stop();

    EXPECT_EQ(next.OpenUnits(), 0u);
    int again = 0;
    for (const auto& [id, outcome] : outcomes) {
        EXPECT_TRUE(outcome.booking.Booked()) << id;
        again += outcome.alreadyBooked;
        EXPECT_EQ(outcome.alreadyBooked, id == booked.id) << id;
    }
    EXPECT_EQ(again, 1);
    EXPECT_EQ(MoneyRows("IN"), 2) << "each coin booked once";
    EXPECT_EQ(Money(3002, "IN"), 50);
    EXPECT_EQ(UnitRows(), 2);
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 250);
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, kCoinsIn), 250);
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, kCoinsToCashbox), 2);
}

// The server falls silent (no reset: the link is not found lost for a long while) as coins drop into
// the cash box: the main thread of the running station gives each booking a frame, not its bound of
// a minute, and goes on; the coins wait in the journal and each is booked once, its follow-up on the
// main thread, when the server answers again.
TEST_F(JournalBooking, CoinsWithTheServerSilentHoldTheMainThreadAFrameAndAreBookedOnceLater)
{
    app->SetState(wsfwk_sdl2::TApplication::AS_RUNNING);
    manager->requestTimeoutMs = 120000;   // the silence is not found lost meanwhile
    manager->callerWaitMs = 60000;        // what a coin would wait without its frame
    link->SetMode(TcpForwarder::Mode::Silent);
    for (int coin = 0; coin < 3; ++coin) {
        const auto t0 = std::chrono::steady_clock::now();
        CoinOnTheMainThread(3000);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, stationtest::Bound(5000))
            << "coin " << coin << " held the main thread";
    }
    EXPECT_TRUE(manager->IsConnected()) << "the silence is not found lost yet";
    EXPECT_EQ(acceptor->UnitsNotBooked(), 3u);
    EXPECT_EQ(log->Count("is kept in the money journal; its booking goes on on the money units' thread"), 3);
    EXPECT_EQ(MoneyRows("IN"), 0);

    BringTheDatabaseBack();
    ASSERT_TRUE(stationtest::WaitFor([&] { return acceptor->UnitsNotBooked() == 0; }, stationtest::BoundMs()))
        << "the coins were never booked";
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        return log->Count("BA:Coin accepted and assigned 200 Credit.") == 3;
    })) << "what follows each booking runs on the main thread";
    EXPECT_EQ(MoneyRows("IN"), 3) << "each coin booked once";
    EXPECT_EQ(UnitRows(), 3);
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 600);
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, kCoinsIn), 600);
}

// A stop while a coin's booking waits for a silent server and two more wait behind it: the log
// counts the three the journal keeps, the one under way included.
TEST_F(JournalBooking, AStopCountsEveryUnitTheJournalKeeps)
{
    app->SetState(wsfwk_sdl2::TApplication::AS_RUNNING);
    manager->requestTimeoutMs = 120000;
    link->SetMode(TcpForwarder::Mode::Silent);
    for (int coin = 0; coin < 3; ++coin) CoinOnTheMainThread(3000);
    acceptor->GetUnitBooker()->Stop();
    EXPECT_EQ(log->Count("Money journal: 3 unit(s) not booked before the stop stay in"), 1)
        << "every unit the journal keeps, the one under way at the stop included";
    EXPECT_EQ(acceptor->UnitsNotBooked(), 3u);
}

// A note in escrow whose pending pay-in the database does not answer in time (the server fallen
// silent): it is given back, and the log says that the database did not answer, not that the note
// has no value.
TEST_F(JournalBooking, ANoteReturnedForWantOfTheDatabaseIsLoggedAsThat)
{
    manager->callerWaitMs = 300;
    manager->requestTimeoutMs = 1500;
    link->SetMode(TcpForwarder::Mode::Silent);
    SDL_Event e{};
    e.type = devices::kDeviceEventType;
    e.user.code = drvcfg::kVeltoCodes[drvcfg::VB_BILL_ESCROW];
    e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(2004));
    e.user.data2 = reinterpret_cast<void*>(0);
    acceptor->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e));
    EXPECT_EQ(log->Count("Returning bill(MCID=2004) - reason:DATABASE NOT ANSWERING"), 1);
    EXPECT_EQ(log->Count("is not configured??"), 0);
    EXPECT_EQ(acceptor->GetBillAcceptorStatus(), "BILL RETURNED");
    BringTheDatabaseBack();
    ASSERT_TRUE(stationtest::WaitFor([&] { return manager->IsConnected(); }, stationtest::BoundMs()));
    EXPECT_EQ(MoneyRows("IN"), 0) << "no pay-in of the note stays";
}

// The start finds a torn line in the journal: the record that stands for it is booked once (a row
// of its own, nothing credited) beside the good coin, and stays in the journal over a stop; the next
// start finds it booked and does not book it again, and once the attendant has checked the cash
// box it is done.
TEST_F(JournalBooking, ATornLineIsRecordedOnceAndStaysUntilTheAttendantHasCheckedIt)
{
    acceptor->GetUnitBooker()->Stop();
    {
        std::ofstream out(JournalPath(), std::ios::binary | std::ios::trunc);
        out << JournalWithATornLine();
    }
    const auto start = [&](std::vector<MoneyUnitBooker::Outcome>& outcomes) {
        auto booker = std::make_unique<MoneyUnitBooker>(
            manager, app.get(), [&] { return IAttendantLedger::Of(&Ledger()); },
            [](const credit::TakenUnit&) { return credit::JoinedWork(); });
        booker->SetReplayFollowUp([&](const credit::TakenUnit&, const MoneyUnitBooker::Outcome& outcome) {
            outcomes.push_back(outcome);
        });
        EXPECT_TRUE(booker->Open(JournalPath()));
        return booker;
    };
    std::vector<MoneyUnitBooker::Outcome> first;
    auto booker = start(first);
    EXPECT_EQ(booker->DamagedRecords(), 1u);
    EXPECT_EQ(booker->BrokenLinesAtOpen(), 1u);
    booker->Poll();
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        return first.size() == 2;
    }, stationtest::BoundMs())) << "the journal's records were never dealt with";
    EXPECT_EQ(booker->OpenUnits(), 0u) << "a damaged record booked counts as booked";
    EXPECT_EQ(booker->DamagedRecords(), 1u) << "it waits for the attendant";
    EXPECT_EQ(DamagedRows(), 1);
    EXPECT_EQ(stationtest::QueryNumber(check, "SELECT MON_C_ID FROM MONEY_UNITS WHERE CLIENT_IP = ? AND "
                                              "UNIT_KIND = 'damaged'", kStation),
              3002) << "the money type the line still showed";
    EXPECT_EQ(MoneyRows("IN"), 1) << "the good coin, and nothing for the damaged line";
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 200);
    booker->Poll();   // booked already: not queued again
    booker->Stop();

    // The next start, the attendant not come yet.
    std::vector<MoneyUnitBooker::Outcome> second;
    booker = start(second);
    EXPECT_EQ(booker->DamagedRecords(), 1u) << "told again";
    EXPECT_EQ(booker->BrokenLinesAtOpen(), 0u);
    booker->Poll();
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        return second.size() == 1;
    }, stationtest::BoundMs()));
    EXPECT_TRUE(second.front().alreadyBooked);
    EXPECT_EQ(DamagedRows(), 1) << "recorded once";
    booker->SettleDamaged();
    EXPECT_EQ(booker->DamagedRecords(), 0u);
    EXPECT_EQ(std::filesystem::file_size(JournalPath()), 0u) << "nothing left open";
    booker->Stop();
}

// The same torn line found by the money acceptor's start: the station is locked for the attendant
// with the lock that says why, the raw line is in the log, and the attendant's unlock settles the
// record once it is booked.
class DamagedAtStart : public JournalBooking {
protected:
    void SetUp() override
    {
        {
            std::ofstream out(JournalPath(), std::ios::binary | std::ios::trunc);
            out << JournalWithATornLine();
        }
        JournalBooking::SetUp();
    }
};

TEST_F(DamagedAtStart, LocksTheStationForTheAttendantWhoseUnlockSettlesTheRecord)
{
    constexpr uint32_t kLock = TCabinetMoneyAcceptor::LOCK_MONEY_RECORD_DAMAGED;
    TLocks& locks = client->GetLocks();
    EXPECT_TRUE(locks.IsLocked(kLock));
    EXPECT_EQ(locks.GetLockEntry(kLock).description, "Money record damaged");
    EXPECT_EQ(locks.GetLockEntry(kLock).message,
              "A money record on the station's disk is damaged. Check it against the cash box.");
    EXPECT_EQ(log->Count("money record(s) on the station's disk are damaged"), 1);
    EXPECT_EQ(log->Count(std::string("\"") + kTornLine + "\""), 1) << "the raw line in the log";

    acceptor->Poll();
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        return DamagedRows() == 1 && MoneyRows("IN") == 1 && acceptor->UnitsNotBooked() == 0;
    }, stationtest::BoundMs())) << "the journal's records were never booked";
    acceptor->Poll();
    EXPECT_TRUE(locks.IsLocked(kLock));
    EXPECT_GT(std::filesystem::file_size(JournalPath()), 0u) << "the record waits for the attendant";

    locks.Unlock(kLock);
    EXPECT_FALSE(locks.IsLocked(kLock));
    acceptor->Poll();
    EXPECT_EQ(std::filesystem::file_size(JournalPath()), 0u);
    EXPECT_EQ(log->Count("was checked by the attendant"), 1);
    EXPECT_EQ(DamagedRows(), 1);
}

// A pending pay-in (a note in escrow) whose confirmation the database link cuts off mid-booking, the
// database staying away: the main thread's call returns within its bound (a test thread brings the
// database back after a generous bound, and the test fails when it had to), the pay-in stays
// pending, and its retry on the return confirms it once: the note's credit and the pay-in meter once.
TEST_F(JournalBooking, AConfirmationCutOffWithTheLinkReturnsAtOnceAndIsConfirmedOnceOnTheReturn)
{
    int64_t credits = 0;
    const int64_t id = Ledger().PayIN(2004, 1.0, 0, &credits, false);
    ASSERT_GT(id, 0) << "a pending pay-in";
    manager->callerWaitMs = 500;   // the main thread's bound here, well within the rescue's
    auto cut = std::make_shared<std::atomic<bool>>(false);
    const credit::JoinedWork cutOff = [this, cut](int64_t) {
        if (cut->exchange(true)) return;
        link->SetMode(TcpForwarder::Mode::Refuse);
        link->ResetAll();
    };
    std::atomic<bool> rescued{false};
    stationtest::Gate returned("the confirmation to return");
    std::thread rescue([&] {
        if (returned.Wait(stationtest::BoundMs())) return;
        rescued = true;
        BringTheDatabaseBack();
    });
    const int64_t confirmed = Ledger().ConfirmPayIN(id, true, cutOff);
    returned.Open();
    rescue.join();
    ASSERT_FALSE(rescued) << "the main thread waited for the database";
    EXPECT_TRUE(cut->load()) << "the cut was not reached";
    EXPECT_EQ(confirmed, -1);
    EXPECT_TRUE(Ledger().HasPendingPayin()) << "the pay-in stays pending";
    EXPECT_EQ(Ledger().GetCredits().Sum(), 0);

    BringTheDatabaseBack();
    ASSERT_TRUE(stationtest::WaitFor([&] { return manager->IsConnected(); })) << "the link never came back";
    Ledger().RetryPendingPayin();
    Ledger().RetryPendingPayin();   // nothing left to confirm
    EXPECT_FALSE(Ledger().HasPendingPayin());
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 2000);
    EXPECT_EQ(Ledger().GetCredits().Sum(), 2000);
    EXPECT_EQ(Money(2004, "IN"), 2000) << "one pay-in of the note";
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, 51), 2000) << "the pay-in meter once";
}

} // namespace
} // namespace cashouttest
