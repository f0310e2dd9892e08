// Values the server refuses for good (too long for their column, not UTF-8): the task is not tried
// again, one log line names the service, the parameter and the server's text, and the caller gets
// the failure. One row per service.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "db/TDBManager.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"

using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;

namespace {

// One refused call: it runs inside a task with the manager's provider and is expected to throw.
// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores; the named text must occur in exactly one log line.
struct RefusedCase {
    const char* name;
    std::function<void(TGameDBSrv*)> call;
    const char* named;   // what the log line names: the service, the parameter and what is wrong
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const std::string kLong(80, 'x');

class RefusedValue : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedValue, IsReportedOnceAndNotTriedAgain)
{
    const RefusedCase& c = GetParam();
    // Declared before the manager, so the log is destroyed after it.
    stationtest::CapturedLog log;
    auto mgr = stationtest::MakeManager();
    mgr->retryPause = [] { return 1u; };
    std::atomic<int> attempts{0};
    // ExecuteChecked gives the outcome beside the value. The 1 is returned only if the call does
    // not throw, so -1 together with Failed shows that the refusal reached the caller.
    TaskResult<int> r = mgr->ExecuteChecked<TGameDBSrv, int>(
        [&](TGameDBSrv* p, Stmt&, Tr&) {
            ++attempts;
            c.call(p);
            return 1;
        },
        -1, 0);
    EXPECT_EQ(r.Outcome(), TaskOutcome::Failed);
    EXPECT_EQ(r.Value(), -1);
    EXPECT_EQ(attempts.load(), 1) << "a refused value is not sent again";
    EXPECT_EQ(log.Count("refused for good"), 1);
    EXPECT_EQ(log.Count(c.named), 1) << "the line names the service and the parameter";
    // The refusal has a log line of its own; the general line for SQL exceptions must not appear
    // as well.
    EXPECT_EQ(log.Count("IBPP:SQLEXCEPTION"), 0);
    // The DB thread goes on with the next task.
    EXPECT_EQ((mgr->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, Stmt&, Tr&) { return 2; }, -1)), 2);
}

// The lengths sit clearly over the limits: 80 characters against 64, and 200 against 128. In the
// last case the byte C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte, so the
// text is invalid though short. Parameters are counted from 1 in the log text.
INSTANTIATE_TEST_SUITE_P(
    Services, RefusedValue,
    ::testing::Values(
        RefusedCase{"log_row_client_too_long", [](TGameDBSrv* p) { p->WriteLog(kLong, 0, 4, "text"); },
                    "WRITE_LOG, parameter 1 (P_CLIENT): 80 characters where 64 fit"},
        RefusedCase{"money_in_client_too_long",
                    [](TGameDBSrv* p) {
                        int64_t credits = 0;
                        p->MoneyIn(kLong, 0, 1002, 1.0, 1, &credits);
                    },
                    "C_MONEY_IN, parameter 1 (P_CLIENT): 80 characters where 64 fit"},
        RefusedCase{"money_out_client_too_long", [](TGameDBSrv* p) { p->MoneyOut(kLong, 0, 1002, 100, 11); },
                    "C_MONEY_OUT_2, parameter 1 (P_CLIENT): 80 characters where 64 fit"},
        RefusedCase{"transfer_reason_too_long",
                    [](TGameDBSrv* p) { p->transfer_credit(std::string(200, 'r'), 1, "RARAVIZE", "RV_1", 5, 11); },
                    "C_CRE_TRANS, parameter 1 (P_REASON): 200 characters where 128 fit"},
        RefusedCase{"transfer_sender_not_utf8",
                    [](TGameDBSrv* p) { p->transfer_credit("Raravize", 1, "RV_\xC3\x28", "RARAVIZE", 5, 11); },
                    "C_CRE_TRANS, parameter 3 (P_FROM): not valid UTF-8"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The parser lists the markers in order. For a procedure call, argument holds each marker's
// position among the arguments, counted from 0; for an INSERT, column holds the name of the column
// each marker fills.
TEST(StatementTarget, PlacesEachMarker)
{
    // The literal NULL takes position 6 without being a marker, so the seventh marker stands at
    // position 7.
    IBPP::StatementTarget t = IBPP::ParseStatementTarget("SELECT * FROM SET_PARAM(?,?,?,?,?,?,NULL,?)");
    EXPECT_EQ(t.name, "SET_PARAM");
    EXPECT_TRUE(t.procedure);
    EXPECT_EQ(t.argument, (std::vector<int>{0, 1, 2, 3, 4, 5, 7}));
    // Commas inside nested parentheses do not separate arguments: the one in NUMERIC(18,3) is
    // skipped, so the last marker is at 3 and not 4.
    t = IBPP::ParseStatementTarget("select cast(result as integer) from C_MONEY_IN(?, ?, cast(? as NUMERIC(18,3)), ?)");
    EXPECT_EQ(t.name, "C_MONEY_IN");
    EXPECT_EQ(t.argument, (std::vector<int>{0, 1, 2, 3}));
    t = IBPP::ParseStatementTarget("EXECUTE PROCEDURE WRITE_LOG(?,?,?,?)");
    EXPECT_EQ(t.name, "WRITE_LOG");
    EXPECT_EQ(t.argument, (std::vector<int>{0, 1, 2, 3}));
    // Question marks in a string literal, even after a doubled quote, and in a trailing comment
    // are not markers. Two remain, and LOG_MESSAGE is left out because a literal fills it.
    t = IBPP::ParseStatementTarget("INSERT INTO LOG (CLIENT_IP, LOG_MESSAGE, LOG_LEVEL) VALUES (?, 'a''?', ?) -- ?");
    EXPECT_EQ(t.name, "LOG");
    EXPECT_FALSE(t.procedure);
    EXPECT_EQ(t.column, (std::vector<std::string>{"CLIENT_IP", "LOG_LEVEL"}));
    t = IBPP::ParseStatementTarget("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ?");
    EXPECT_EQ(t.name, "MONETARY");
    // A marker outside an argument list, here in a WHERE clause, has no position and gets -1.
    EXPECT_EQ(t.argument, (std::vector<int>{-1}));
}

} // namespace
