// Retries of the DB thread against a real lock conflict: a second connection holds the row the
// task books on. Whatever the number of attempts, a booking is made once or not at all.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "support/db/TestDatabase.h"
#include "db/TDBManager.h"

using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;

namespace {

// Reads one number in a transaction of its own, begun anew on each call, so it sees what other
// connections have committed up to then. A query that gives no row returns -1, which differs from
// every count and balance expected here.
int64_t Scalar(const IBPP::Database& db, const std::string& sql)
{
    auto tr = IBPP::TransactionFactory(db);
    tr->Start();
    auto st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    int64_t v = -1;
    if (st->Fetch()) st->Get(1, v);
    st.clear();
    tr->Commit();
    return v;
}

class TaskRetry : public ::testing::Test {
protected:
    void SetUp() override
    {
        mgr = stationtest::MakeManager();
        // Keeps the cases that go through ten attempts short.
        mgr->retryPause = [] { return 1u; };
        mgr->ExecuteSync<TGameDBSrv>([](TGameDBSrv* p, Stmt&, Tr& tr) {
            // RECREATE drops the table an earlier test left, so every case starts from no bookings
            // and a balance of 100.
            p->ExecuteSQL("RECREATE TABLE RETRY_ACCOUNTS (ID INTEGER NOT NULL PRIMARY KEY, BALANCE BIGINT)");
            p->ExecuteSQL("RECREATE TABLE RETRY_BOOKINGS (AMOUNT BIGINT)");
            // Firebird makes a new table usable only once its creation is committed; the retaining
            // commit leaves the transaction open for the INSERT.
            tr->CommitRetain();
            p->ExecuteSQL("INSERT INTO RETRY_ACCOUNTS VALUES (1, 100)");
        });
        check = stationtest::TestDatabase::Get().Connect();
    }

    // A second connection takes the row with an update it neither commits nor rolls back.
    void HoldRow()
    {
        holder = stationtest::TestDatabase::Get().Connect();
        holderTr = IBPP::TransactionFactory(holder);
        holderTr->Start();
        auto st = IBPP::StatementFactory(holder, holderTr);
        // The balance stays 100, but the uncommitted row version makes any other transaction's
        // update of this row conflict. The transaction is a member because a local one would end
        // with this method and free the row.
        st->Execute("UPDATE RETRY_ACCOUNTS SET BALANCE = BALANCE WHERE ID = 1");
    }
    void ReleaseRow()
    {
        // Can be called repeatedly, or with no row held: a test releases again after its task
        // already did.
        if (holderTr && holderTr->Started()) holderTr->Rollback();
    }

    // One booking: a row in RETRY_BOOKINGS, then the balance (the conflicting step).
    static void Book(TGameDBSrv* p)
    {
        // The insert comes first and succeeds even while the row is held, so an attempt not fully
        // undone would show as an extra booking.
        sqlbind::Run(p->statement, "INSERT INTO RETRY_BOOKINGS (AMOUNT) VALUES (?)", int64_t{10});
        sqlbind::Run(p->statement, "UPDATE RETRY_ACCOUNTS SET BALANCE = BALANCE + ? WHERE ID = 1", int64_t{10});
    }

    int64_t Bookings() { return Scalar(check, "SELECT COUNT(*) FROM RETRY_BOOKINGS"); }
    int64_t Balance() { return Scalar(check, "SELECT BALANCE FROM RETRY_ACCOUNTS WHERE ID = 1"); }

    std::unique_ptr<TDBManager> mgr;
    IBPP::Database check, holder;
    // Declared after its connection, so it is destroyed before it.
    IBPP::Transaction holderTr;
};

struct ConflictCase {
    const char* name;
    int releaseBeforeAttempt;   // the holder lets go before this attempt (1-based); 0: never
    int attempts;
    int result;
    int64_t bookings;
    int64_t balance;
};

class LockConflict : public TaskRetry, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(LockConflict, RetriedBookingIsMadeOnceOrNotAtAll)
{
    const ConflictCase& c = GetParam();
    HoldRow();
    std::atomic<int> attempts{0};
    int r = mgr->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, Stmt&, Tr&) {
            // With 3, attempts one and two meet the held row; the third counts to 3, frees it and
            // books, giving 110. The count starts at 1, so 0 never matches.
            if (++attempts == c.releaseBeforeAttempt) ReleaseRow();
            Book(p);
            return 1;
        },
        -1);
    ReleaseRow();
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(Bookings(), c.bookings);
    EXPECT_EQ(Balance(), c.balance);
}

// The last two cases mark the limit: a row freed on the tenth attempt is still booked, one held
// through all ten gives the default -1.
INSTANTIATE_TEST_SUITE_P(
    Attempts, LockConflict,
    ::testing::Values(ConflictCase{"free_at_once", 1, 1, 1, 1, 110},
                      ConflictCase{"free_on_third_attempt", 3, 3, 1, 1, 110},
                      ConflictCase{"free_on_last_attempt", 10, 10, 1, 1, 110},
                      ConflictCase{"never_free", 0, 10, -1, 0, 100}),
    [](const ::testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.name); });

// Each failed attempt inserted a booking before its conflict. Were one left pending, the next
// task's commit would take it along and the count would exceed 1.
TEST_F(TaskRetry, TaskAfterAFailedOneStartsClean)
{
    HoldRow();
    int r = mgr->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv* p, Stmt&, Tr&) {
        Book(p);
        return 1;
    }, -1);
    ReleaseRow();
    ASSERT_EQ(r, -1);
    // The next task commits only its own work.
    mgr->ExecuteSync<TGameDBSrv>([](TGameDBSrv* p, Stmt&, Tr&) { Book(p); });
    EXPECT_EQ(Bookings(), 1);
    EXPECT_EQ(Balance(), 110);
}

struct FailureCase {
    const char* name;
    int throwKind;   // 0 RollbackTransaction, 1 std::exception, 2 SQL error, 3 anything else
    int attempts;
};

class TaskFailure : public TaskRetry, public ::testing::WithParamInterface<FailureCase> {};

// No row is held here, so both statements of the booking succeed and the failure comes with real
// work to undo.
TEST_P(TaskFailure, FailedTaskCommitsNothingOfItsOwn)
{
    const FailureCase& c = GetParam();
    std::atomic<int> attempts{0};
    int r = mgr->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, Stmt& st, Tr&) -> int {
            ++attempts;
            Book(p);
            switch (c.throwKind) {
            case 0: throw RollbackTransaction("payout FAILURE");
            case 1: throw std::runtime_error("broken");
            case 2: st->Execute("SELECT 1 FROM NO_SUCH_TABLE"); break;
            // An int is not a std::exception, so only a catch-all handler can stop it.
            default: throw 17;
            }
            return 1;
        },
        -1);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(Bookings(), 0);
    EXPECT_EQ(Balance(), 100);
    // The DB thread goes on with the next task.
    EXPECT_EQ((mgr->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, Stmt&, Tr&) { return 2; }, -1)), 2);
}

// Of these four kinds only the SQL error is tried again, up to the same ten attempts as a lock
// conflict; the others end after one.
INSTANTIATE_TEST_SUITE_P(Kinds, TaskFailure,
                         ::testing::Values(FailureCase{"rollback_request", 0, 1}, FailureCase{"std_exception", 1, 1},
                                           FailureCase{"sql_error_retried", 2, 10}, FailureCase{"unknown", 3, 1}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
