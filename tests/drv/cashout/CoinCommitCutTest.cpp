// A coin from device-sim's Velto board booked by the money acceptor and the stand-alone ledger while
// the link to the database breaks at each point of the booking: the coin is credited once, its
// meters counted once, its money row written once, and the station is not left locked.
#include "CashoutFixture.h"

#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "fwk/locks/TLocks.h"
#include "support/db/MeterRows.h"
#include "support/fwk/WaitFor.h"

namespace cashouttest {
namespace {

using stationtest::TcpForwarder;

enum class Cut {
    BeforeCoin,         // the link is reset while nothing runs: the booking opens a new connection
    MidTask,            // the link breaks between the money and its meters: the task runs again
    BeforeCommit,       // the task's work is done, the link is reset before its commit is sent
    CommitAnswerLost,   // the commit reached the server, its answer is lost: found out committed
};

struct CutCase {
    const char* name;
    Cut cut;
};

class CoinCommitCut : public CashoutTest, public ::testing::WithParamInterface<CutCase> {
protected:
    void SetUp() override
    {
        throughLink = true;
        CashoutTest::SetUp();
    }
};

TEST_P(CoinCommitCut, TheCoinIsCreditedAndCountedOnce)
{
    const Cut cut = GetParam().cut;
    HookedLedger& ledger = client->ledger;
    switch (cut) {
    case Cut::BeforeCoin: link->ResetAll(); break;
    case Cut::MidTask: ledger.beforeJoined = [this] { link->ResetAll(); }; break;
    case Cut::BeforeCommit: ledger.afterJoined = [this] { link->ResetAll(); }; break;
    case Cut::CommitAnswerLost: ledger.afterJoined = [this] { link->LoseNextReply(); }; break;
    }

    // A coin of 2.00 on channel 1 (money type 3000: 200 credits).
    const int32_t coin = drvcfg::kVeltoCodes[drvcfg::VB_COIN];
    sim.Command("coin coin 1");
    ASSERT_EQ(events.WaitFor(coin).code, coin);
    size_t delivered = 0;
    DeliverEvents(delivered);
    // The event waits for the booking while the link is up; a link lost meanwhile hands what
    // follows the booking to the main thread, once the booking has ended.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        return acceptor->UnitsNotBooked() == 0 && acceptor->GetCoinAcceptorStatus() != "Got Coin";
    }, stationtest::BoundMs())) << "the coin's booking never ended";

    EXPECT_FALSE(ledger.beforeJoined || ledger.afterJoined) << "the cut was not reached";
    EXPECT_EQ(MoneyRows("IN"), 1) << "one money row for the coin";
    EXPECT_EQ(Money(3000, "IN"), 200);
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 200);
    EXPECT_EQ(Ledger().GetCredits().Sum(), 200) << "the credit the player sees";
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, 400), 200) << "coins in, credits";
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, 402), 1) << "coins to the cash box";
    EXPECT_FALSE(client->GetLocks().IsLocked(11001)) << "coin accepted not paid";
    EXPECT_FALSE(client->GetLocks().IsLocked(TStandaloneBalanceManager::LOCK_GENERAL));
    EXPECT_EQ(acceptor->GetCoinAcceptorStatus(), "Coin Accepted.");
    EXPECT_GE(manager->GetLinkStats().reconnects, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cuts, CoinCommitCut,
                         ::testing::Values(CutCase{"before_coin", Cut::BeforeCoin}, CutCase{"mid_task", Cut::MidTask},
                                           CutCase{"before_commit", Cut::BeforeCommit},
                                           CutCase{"commit_answer_lost", Cut::CommitAnswerLost}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace cashouttest
