// A cash-out by ticket on the stand-alone ledger and the test database: the payout and the print
// queue that owes its tickets are one transaction. Booked, both are in the database; stopped before
// the commit, neither is, and the player keeps the credit.
#include "CashoutFixture.h"

#include "db/RollbackTransaction.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "game/credit/MoneyCodes.h"
#include "sas/SASMeterIds.h"
#include "sas/SASStartData.h"
#include "sas/TSASTicketing.h"
#include "sas/TStationSAS.h"
#include "support/db/MeterRows.h"

#include <cstring>

namespace cashouttest {
namespace {

// A station that dies right after the payout's commit: none of its own later writes of the print
// queue happen.
class StoppingStation : public TStationSAS {
public:
    using TStationSAS::TStationSAS;
    bool StoreParamNow(const std::string& name, const std::string& value) override
    {
        if (stopAfterPayout && name == "TICKETS_TO_PRINT") return false;
        return TStationSAS::StoreParamNow(name, value);
    }
    bool stopAfterPayout = false;
};

class TicketLedgerTest : public CashoutTest {
protected:
    void SetUp() override
    {
        CashoutTest::SetUp();
        if (HasFatalFailure()) return;
        stationtest::ExecuteRetried(check, std::string("DELETE FROM CONFIGURATION WHERE CLIENT_IP = '") + kStation +
                                               "' AND ATTR_NAME = 'TICKETS_TO_PRINT'");
        const int r = manager->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                return p->transfer_credit("Test credit", 1, "RARAVIZE", kStation, 1000, credit::CT_CASHABLE);
            },
            -9);
        ASSERT_EQ(r, 0);
        client->RefreshCredits(true);
        ASSERT_EQ(Ledger().GetCredits().Sum(), 1000);
        sas = new StoppingStation(&client->GetLocks());
        sas->Register(app.get(), "SAS1", nullptr);
        SASStartData d;
        std::strncpy(d.port, "/dev/pts/999999", sizeof d.port - 1);
        d.portSpeed = 19200;
        d.address = 1;
        d.commTimeoutMs = 5000;
        d.responseTimeoutMs = 50;
        ASSERT_EQ(sas->Load(&d), 0);
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"TICKET_VALIDATION", "1"}, {"TICKET_VALIDATION_TYPE", "ENHANCED"}, {"VALIDATION_CONF_SET", "1"},
                 {"MACHINE_VALIDATION_ID", "4660"}, {"VALIDATION_SEQ_NUM", "1"}, {"TICKETS_TO_PRINT", ""},
                 {"TICKET_OUT_LIMIT", "0"}})
            sas->CreateParam(name, value, true, 0);
        sas->GetStateStore()->SetCreditValue(1);
        sas->GetStateStore()->MeterSet(SASMeterIds::CurrentCredits, 1000, 0);
        sas->SetTicketPrinterReady(false);   // the tickets stay owed in the queue
        engine = std::make_unique<TSASTicketing>(*sas, false);
    }
    void TearDown() override
    {
        engine.reset();
        if (sas != nullptr) {
            sas->Unload();
            app->RemoveModule(sas);
            delete sas;
        }
        CashoutTest::TearDown();
    }
    int64_t QueueRows(const std::string& text)
    {
        return stationtest::QueryNumber(check,
                                        "SELECT COUNT(*) FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = "
                                        "'TICKETS_TO_PRINT' AND ATTR_STRING_VALUE = '" + text + "'",
                                        kStation);
    }

    StoppingStation* sas = nullptr;
    std::unique_ptr<TSASTicketing> engine;
};

TEST_F(TicketLedgerTest, ThePayoutAndItsTicketsCommitTogether)
{
    sas->stopAfterPayout = true;
    sas->GetStateStore()->SetTicketCashoutCredits(1000);
    engine->WorkPass();
    EXPECT_EQ(Money(credit::MT_TICKET_CASHABLE), 1000) << "booked once";
    EXPECT_EQ(QueueRows("1000~CASHOUT TICKET"), 1) << "the ticket owed, written by the payout's own transaction";
    client->RefreshCredits(true);
    EXPECT_EQ(Ledger().GetCredits().Sum(), 0);
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 0);
}

TEST_F(TicketLedgerTest, AStopBeforeTheCommitLeavesTheCreditAndNoTicket)
{
    // The payout's transaction ends after the queue was written but before its commit.
    client->ledger.afterJoined = [] { throw RollbackTransaction("the station stops"); };
    sas->GetStateStore()->SetTicketCashoutCredits(1000);
    engine->WorkPass();
    EXPECT_EQ(Money(credit::MT_TICKET_CASHABLE), 0) << "no payout";
    EXPECT_EQ(QueueRows("1000~CASHOUT TICKET"), 0) << "no ticket owed";
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 1000) << "the player keeps the credit";
    std::string queue;
    sas->GetParamText("TICKETS_TO_PRINT", &queue);
    EXPECT_EQ(queue, "");
}

} // namespace
} // namespace cashouttest
