// What the command queue asks of the key system: the programmed keys read again from the database
// (kept when the database does not answer), the handpay confirmation for a registered sender, and
// the PIN dialog's single access.
#include <gtest/gtest.h>

#include "KeySystemFixture.h"
#include "fwk/core/TAppParam.h"
#include "game/keys/AdminKeyCodes.h"
#include "game/keys/IAdminKeyCommands.h"
#include "support/db/TestDatabase.h"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

using namespace keytest;

namespace {

const char* const kCode = "12-255-0-9-30-40";

void Sql(const std::string& sql)
{
    // A connection of its own and a commit make the change visible to the station's connection,
    // just as a change from another station would be.
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    // The statement is let go before its transaction is committed.
    st.clear();
    tr->Commit();
}

// Holds the database thread in a task until released.
class BusyDatabase {
public:
    // Returns only once the task is running on the database thread, so a request made afterwards
    // is certain to find that thread occupied.
    explicit BusyDatabase(TDBManager& manager)
    {
        manager.Submit<TGameDBSrv, int>(
            [this](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                std::unique_lock<std::mutex> lock(mMutex);
                mStarted = true;
                mChanged.notify_all();
                // Waiting gives up the mutex, which lets Release in. The condition is tested
                // first, so a release that comes before the wait is not missed.
                mChanged.wait(lock, [this] { return mReleased; });
                return 0;
            },
            0);
        std::unique_lock<std::mutex> lock(mMutex);
        // The flag covers a task that started, and sent its signal, before this thread began to
        // wait.
        mChanged.wait(lock, [this] { return mStarted; });
    }
    ~BusyDatabase() { Release(); }
    // May be called more than once: the flag just stays set.
    void Release()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mStarted = false;
    bool mReleased = false;
};

TEST_F(KeySystemTest, RefreshReadsTheKeysAgainFromTheDatabase)
{
    // Held by the station: key 7 as it was programmed, key 8 that the database no longer has.
    Program(7, kCode, adminkeys::kUserRights, "Cashier");
    // No row is written for key 8, so the refresh has to drop it and not merge old and new keys.
    Program(8, "1-2-3-4-5-6", adminkeys::kFullRights, "Gone");
    // Another station's panel changed key 7 in the database.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"KEY_7_CODE", kCode}, {"KEY_7_RIGHTS", adminkeys::kUserRights}, {"KEY_7_DESC", "Night shift"},
             {"KEY_7_COUNTER_ID", "5"}})
        Sql("UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', '" +
            name + "', '" + value + "') MATCHING (CLIENT_IP, ATTR_NAME)");
    // The interface is looked up through the application, as a caller without the concrete type
    // would do, and must lead to the same object.
    IAdminKeyCommands* commands = IAdminKeyCommands::Find(app.get());
    ASSERT_EQ(commands, static_cast<IAdminKeyCommands*>(keys));
    EXPECT_TRUE(commands->RefreshKeys());
    EXPECT_EQ(keys->GetKeyCode(7), kCode);
    EXPECT_EQ(keys->GetKeyDescription(7), "Night shift");
    EXPECT_EQ(keys->GetKeyCode(8), "") << "the database is what counts";
    // The rows were committed and would outlive the test, so key 7 is cleared away for later
    // reads.
    Sql("DELETE FROM CONFIGURATION WHERE CLIENT_IP = 'GLOBAL' AND ATTR_NAME STARTING WITH 'KEY_7_'");
}

TEST_F(KeySystemTest, ARefreshTheDatabaseDoesNotAnswerKeepsTheKeys)
{
    Program(3, kCode, adminkeys::kUserRights, "Cashier");
    // Shortens the wait for the database thread, so that the refresh gives up after 100 ms instead
    // of holding up the test.
    manager->callerWaitMs = 100;
    {
        // The inner block ends the hold before the kept keys are checked.
        BusyDatabase busy(*manager);
        EXPECT_FALSE(keys->RefreshKeys());
    }
    EXPECT_EQ(keys->GetKeyCode(3), kCode) << "the station keeps its attendant keys";
    EXPECT_EQ(keys->GetKeyDescription(3), "Cashier");
    EXPECT_EQ(log->Count("the stored keys could not be read"), 1);
}

TEST_F(KeySystemTest, APendingHandpayIsConfirmedForARegisteredSender)
{
    // Both amounts are above zero, which is why two payouts are expected below.
    SetCredits(250, 50);
    ASSERT_EQ(keys->StartHandpay(0, IAdminKeyAccess::HANDPAY_CASHOUT, ""), 1);
    IAdminKeyCommands& commands = *keys;
    ASSERT_TRUE(commands.IsHandpayPending());
    // 0 means that the payout was booked; the pending state and the lock must both be gone
    // afterwards.
    EXPECT_EQ(commands.CommitPayoutForCommand("BACKOFFICE_1"), 0);
    EXPECT_FALSE(commands.IsHandpayPending());
    EXPECT_FALSE(HandpayLocked());
    EXPECT_EQ(ledger->payouts.size(), 2u) << "cashable and non-restricted paid without a key at the cabinet";
    EXPECT_GE(log->Count("BACKOFFICE_1"), 1) << "the origin is logged";
}

TEST_F(KeySystemTest, ThePinDialogsSingleAccessIsAKeyWithItsRights)
{
    IAdminKeyCommands& commands = *keys;
    EXPECT_EQ(commands.GrantSingleAccess(adminkeys::kUserRights), TAdminKeySystem::KEY_ACCEPTED);
    EXPECT_TRUE(keys->IsAuthenticated(false));
    // The identity carries the rights text handed in, not a fixed set of its own.
    EXPECT_EQ(keys->GetCurrentKey().mRights, adminkeys::kUserRights);
}

} // namespace
