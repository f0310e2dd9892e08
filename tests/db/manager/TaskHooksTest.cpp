// The provider's commit and rollback hooks: run once per commit of a task's work and once per
// undone attempt, so a module that keeps work outside the database until the commit sees every
// attempt end exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/TDBManager.h"
#include "support/db/TestDatabase.h"

using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;

namespace {

// Writes "C" or "R" into a journal shared by both hooks.
class JournalHook : public TDBCallBack {
public:
    // Both hooks share one string, so their marks stand in the order the attempts ended. Shared
    // ownership keeps the string alive as long as a provider holds a hook.
    JournalHook(std::shared_ptr<std::string> journal, char mark) : mJournal(std::move(journal)), mMark(mark) {}
    void Run() override { *mJournal += mMark; }

private:
    std::shared_ptr<std::string> mJournal;
    char mMark;
};

// One scenario and the journal it must leave. With failingAttempts 2, attempts 1 and 2 meet the
// held row and leave "RR"; the third gets through and adds "C".
struct HookCase {
    const char* name;
    bool ownConnection;
    int failingAttempts;   // attempts that meet a held row before one gets through (10: none does)
    bool rollbackRequest;  // the task asks for a rollback
    const char* journal;   // per attempt: C committed, R undone
};

class TaskHooks : public ::testing::TestWithParam<HookCase> {};

TEST_P(TaskHooks, OneMarkPerAttempt)
{
    const HookCase& c = GetParam();
    stationtest::ManagerOptions options;
    options.ownConnection = c.ownConnection;
    auto mgr = stationtest::MakeManager(options);
    mgr->retryPause = [] { return 1u; };
    auto journal = std::make_shared<std::string>();
    // The hooks are set from within the tested task, so the commits of the set-up task leave no
    // mark. The check keeps the same pair when the task is tried again.
    auto hooked = [journal](TGameDBSrv* p) {
        if (!p->commitHook) {
            p->commitHook = std::make_shared<JournalHook>(journal, 'C');
            p->rollbackHook = std::make_shared<JournalHook>(journal, 'R');
        }
    };
    mgr->ExecuteSync<TGameDBSrv>([](TGameDBSrv* p, Stmt&, Tr& tr) {
        p->ExecuteSQL("RECREATE TABLE HOOK_ROWS (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER)");
        // The table has to be committed before a row can go into it; CommitRetain does so without
        // ending the task's transaction context.
        tr->CommitRetain();
        p->ExecuteSQL("INSERT INTO HOOK_ROWS VALUES (1, 0)");
    });
    IBPP::Database holder = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction holding = IBPP::TransactionFactory(holder);
    holding->Start();
    IBPP::Statement st = IBPP::StatementFactory(holder, holding);
    // Setting N to itself changes no value but makes this transaction the row's uncommitted
    // writer, so updates from other connections conflict until it is rolled back.
    st->Execute("UPDATE HOOK_ROWS SET N = N WHERE ID = 1");
    if (c.failingAttempts == 0) holding->Rollback();

    std::atomic<int> attempts{0};
    mgr->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, Stmt& s, Tr&) {
            hooked(p);
            // The row is released just before the first attempt meant to succeed: with
            // failingAttempts 2, that is when the counter reaches 3. With 10 the counter would
            // have to reach 11, but the manager stops after ten attempts, so the journal holds ten
            // R. The test thread is waiting in ExecuteSync meanwhile and does not use this
            // transaction.
            if (++attempts > c.failingAttempts && holding->Started()) holding->Rollback();
            s->Execute("UPDATE HOOK_ROWS SET N = N + 1 WHERE ID = 1");
            // Thrown after the update succeeded, so there is work to undo. The single "R" expected
            // shows that a requested rollback is not tried again.
            if (c.rollbackRequest) throw RollbackTransaction("refused");
            return 1;
        },
        -1);
    // Still needed when no attempt got through, because the row is then held to the end.
    if (holding->Started()) holding->Rollback();
    holder->Disconnect();
    EXPECT_EQ(*journal, c.journal);
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, TaskHooks,
    ::testing::Values(HookCase{"committed", true, 0, false, "C"},
                      HookCase{"rollback_request", true, 0, true, "R"},
                      HookCase{"committed_on_third_attempt", true, 2, false, "RRC"},
                      HookCase{"never_gets_through", true, 10, false, "RRRRRRRRRR"},
                      HookCase{"single_task_committed", false, 0, false, "C"},
                      HookCase{"single_task_rollback_request", false, 0, true, "R"}),
    [](const ::testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

TEST(TaskHooksBatch, EveryTaskOfABatchIsCommittedOnItsOwn)
{
    auto mgr = stationtest::MakeManager();
    auto journal = std::make_shared<std::string>();
    mgr->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, Stmt&, Tr&) {
        p->commitHook = std::make_shared<JournalHook>(journal, 'C');
        p->rollbackHook = std::make_shared<JournalHook>(journal, 'R');
    }, false, false, false);
    // The hooks stay on the provider for later tasks, so a mark left by the task that set them
    // must not count towards the batch.
    journal->clear();
    std::vector<uint64_t> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(mgr->ExecuteAsync<TGameDBSrv>(
            [i](TGameDBSrv*, Stmt&, Tr&) {
                if (i == 2) throw RollbackTransaction("the third one refuses");
            },
            {}, true));
    // The journal string has no lock, so it is read only after every task has finished. The third
    // task's refusal undoes only itself: the two before it and the one after keep their "C".
    for (uint64_t id : ids)
        mgr->WaitForTask(id, 0);
    EXPECT_EQ(*journal, "CCRC");
}

} // namespace

namespace {

// A commit hook that stores a row through the manager, as the meters' commit hook stores a
// mechanical counter's counts still to go.
class StoringHook : public TDBCallBack {
public:
    // The hook keeps a plain pointer, so the manager must outlive each run of it.
    explicit StoringHook(TDBManager* mgr) : mMgr(mgr) {}
    void Run() override
    {
        // UPDATE OR INSERT matched on ID makes the work repeatable: however often the hook runs,
        // one row (1, 7) remains.
        mMgr->ExecuteSync<TGameDBSrv>([](TGameDBSrv*, Stmt& st, Tr&) {
            st->Execute("UPDATE OR INSERT INTO HOOK_STORE (ID, N) VALUES (1, 7) MATCHING (ID)");
        });
    }

private:
    TDBManager* mMgr;
};

TEST(TaskHooksWork, WorkAskedForInACommitHookIsStored)
{
    auto mgr = stationtest::MakeManager();
    mgr->ExecuteSync<TGameDBSrv>([](TGameDBSrv* p, Stmt&, Tr&) {
        p->ExecuteSQL("RECREATE TABLE HOOK_STORE (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER)");
    });
    auto hook = std::make_shared<StoringHook>(mgr.get());
    // The hook is set inside the task, so it is in place when that task's own work is committed.
    // The next task takes it off again, so later commits do not store anything.
    mgr->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, Stmt&, Tr&) { p->commitHook = hook; });
    mgr->ExecuteSync<TGameDBSrv>([](TGameDBSrv* p, Stmt&, Tr&) { p->commitHook.reset(); });

    // Reading through another connection proves the row was committed, not merely visible inside
    // the manager's own transaction.
    IBPP::Database reader = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(reader, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(reader, tr);
    st->Execute("SELECT N FROM HOOK_STORE WHERE ID = 1");
    int32_t n = 0;
    ASSERT_TRUE(st->Fetch()) << "the row stored from the commit hook is missing";
    st->Get(1, n);
    EXPECT_EQ(n, 7);
    tr->Commit();
    reader->Disconnect();
}

} // namespace
