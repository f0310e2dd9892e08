// The jackpot services of the provider against the real database: a level grows with the bets,
// triggers, is won by a gamble, reset and written into the history.
#include "ServicesFixture.h"

#include "db/SqlDecimal.h"
#include "fwk/base/TextUtils.h"

namespace dbservicestest {
namespace {

// Takes jackpot levels through the services of TRaravizeDBSrv and compares return codes and
// out-parameters with what the tables hold afterwards. AddLevel seeds a running level and
// AddCompleted a finished phase, each service call goes through Run, and PotCents reads the pot
// back. The tables keep money as decimals while the services take and return whole cents, so many
// checks are about that conversion. The -99 given to Run is a result no test expects from a
// service, so it cannot pass for an answer.
class JackpotTest : public ServicesTest {
protected:
    // A level with pot and trigger in currency units and SHARE_PERCENT of every bet.
    void AddLevel(const std::string& id, int number, const std::string& pot, const std::string& trigger = "1000",
                  const std::string& share = "1")
    {
        // A level needs its settings row here and its phase row below, joined by the same
        // JACKPOT_ID. The amounts are pasted as number literals, so "9.00" reaches the column
        // without passing through a double.
        ASSERT_TRUE(Sql("insert into JACKPOT_SETTINGS(JACKPOT_ID, JACKPOT_NUMBER, SHARE_PERCENT, TRIGGER_VALUE_MONEY) "
                        "values ('" + id + "', " + std::to_string(number) + ", " + share + ", " + trigger + ")"));
        // STATUS is left to the table; jGetStatus2 reports a level seeded this way as ON.
        ASSERT_TRUE(Sql("insert into JACKPOT_PHASE_DATA(JACKPOT_ID, POT_VALUE_MONEY) values ('" + id + "', " + pot + ")"));
    }

    // A completed phase as the jackpot procedures write it, at a fixed time.
    void AddCompleted(const std::string& phaseId, const std::string& pot, const std::string& winner,
                      const std::string& time)
    {
        // JACKPOT_ID holds the phase id here, such as LEVEL1_2. LAST_UPDATE is explicit because
        // the history is sorted by it, and the winner's name has to stand between "Won by " and "
        // with" for the history of one level to return it.
        ASSERT_TRUE(Sql("insert into JACKPOT_PHASE_DATA(JACKPOT_ID, POT_VALUE_MONEY, STATUS, LAST_UPDATE, DESCRIPTION) "
                        "values ('" + phaseId + "', " + pot + ", 'COMPLETED', '" + time + "', '" + phaseId +
                        " phase 1. Won by " + winner + " with 100 cents. Players: 3')"));
    }

    int64_t PotCents(const std::string& id)
    {
        // Multiplies inside the database, in decimal arithmetic, so 9.00 becomes exactly 900.
        return Scalar("select cast(POT_VALUE_MONEY*100 as bigint) from JACKPOT_PHASE_DATA where JACKPOT_ID='" + id + "'");
    }
};

TEST_F(JackpotTest, ALevelGrowsTriggersIsWonAndResets)
{
    // The steps of this test build on each other: the bet triggers the level, only a triggered
    // level is won here, and the reset and the history need that win.
    AddLevel("LEVEL1", 1, "9.00", "10", "10");
    std::string caption;
    // 10 % of 1000 cents brings the pot from 9.00 to 10.00: the level triggers.
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jBet("LEVEL1", "TERMINAL_1", 1000, caption); }, -99), 0);
    EXPECT_EQ(caption, "OK");
    EXPECT_EQ(PotCents("LEVEL1"), 1000);

    // The counters start at -1, a value that a service which fills them would not leave behind.
    int64_t pot = 0, in = -1, out = -1, won = -1, timedOut = -1;
    std::string status;
    EXPECT_EQ(Run<int>(
                  [&](TRaravizeDBSrv* p) {
                      return p->jGetStatus("LEVEL1", pot, status, in, out, won, timedOut, caption);
                  },
                  -99),
              0);
    EXPECT_EQ(pot, 1000);
    EXPECT_EQ(status, "TRIGGERED");
    EXPECT_EQ(in, 1);

    int64_t winCents = -1;
    // 2: this station won (the status the jackpot client pays on).
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jGamble("LEVEL1", "TERMINAL_1", 1, 20, winCents, caption); },
                       -99),
              2);
    EXPECT_EQ(winCents, 1000);
    // A second claim after the win gets nothing.
    winCents = -1;
    // winCents was set back to -1, so the 0 below was written by this call and is not left over.
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jGamble2("LEVEL1", "TERMINAL_2", 1, 2.5, winCents, caption); },
                       -99),
              0);
    EXPECT_EQ(winCents, 0);

    int32_t winPot = -1;
    std::string winner, phase;
    // The call names no level; it finds the win by itself and returns the phase id, which is the
    // level id, an underscore and the phase number.
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jGetWinData(winPot, winner, phase); }, -99), 0);
    EXPECT_EQ(winPot, 1000);
    EXPECT_EQ(winner, "TERMINAL_1");
    EXPECT_EQ(phase, "LEVEL1_1");

    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jReset("LEVEL1", caption); }, -99), 0);
    EXPECT_EQ(caption, "Jackpot reset");
    EXPECT_EQ(PotCents("LEVEL1"), 0);

    // Starts with an old entry, which must be gone afterwards: the service replaces the lists and
    // does not append to them. The won 1000 cents are still in the history although the reset has
    // emptied the pot.
    std::vector<int32_t> pots{1};
    std::vector<std::string> descriptions, times;
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jGetHistory("LEVEL1", pots, descriptions, times); }, -99), 0);
    ASSERT_EQ(pots, (std::vector<int32_t>{1000}));
    EXPECT_EQ(descriptions[0], "TERMINAL_1");
    // The time is that of the test run, so only its length is compared: date, hour and minute, 16
    // characters.
    EXPECT_EQ(times[0].size(), std::string("2026-12-14 06:00").size());
}

TEST_F(JackpotTest, ResetCaptionTellsHowFarItGot)
{
    AddLevel("LEVEL2", 2, "5.00");
    struct Case {
        const char* what;
        std::string id;
        int result;
        std::string caption;
    };
    // The failures all return -4, so the caption is the only thing that tells the stages apart:
    // "fetch2" for a procedure that gave no row, "fetch" for one that raised.
    const Case cases[] = {
        {"a level that exists", "LEVEL2", 0, "Jackpot reset"},
        // The procedure answers without a row for a level it does not know.
        {"no answer row", "LEVEL99", -4, "jReset: Statement fetch2 error"},
        // The procedure raises for a missing id; a selectable procedure runs when its row is fetched.
        {"the procedure raises", "", -4, "jReset: Statement fetch error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string caption = "<unset>";
        EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jReset(c.id, caption); }, -99), c.result);
        EXPECT_EQ(caption, c.caption);
    }
}

TEST_F(JackpotTest, ResetOfAMissingProcedureStopsAtExecute)
{
    // Without the procedure the statement itself cannot run. The drop is undone with the task.
    std::string caption;
    int result = -99;
    // The task always throws, so the answer of jReset leaves it through the captured result and
    // Run's own return value is ignored. The lambda needs its explicit int because it has no
    // return statement.
    Run<int>(
        [&](TRaravizeDBSrv* p) -> int {
            // Runs on the provider's own statement, so the drop and the reset that misses the
            // procedure share one transaction.
            p->statement->ExecuteImmediate("drop procedure J_RESET");
            result = p->jReset("LEVEL1", caption);
            throw RollbackTransaction("undo the drop");
        },
        -99);
    EXPECT_EQ(result, -4);
    EXPECT_EQ(caption, "jReset: Statement execute error");
    // The other tests need J_RESET, so this checks that the rollback really brought it back.
    EXPECT_EQ(Scalar("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME='J_RESET'"), 1);
}

TEST_F(JackpotTest, SetToValueWritesExactCents)
{
    AddLevel("LEVEL3", 3, "0");
    // 12345 must arrive as 123.45 and 1 as 0.01. Zero comes last on purpose: the text check after
    // the loop reads the pot that it left.
    for (int64_t cents : {int64_t{12345}, int64_t{123456789}, int64_t{1}, int64_t{0}}) {
        SCOPED_TRACE(cents);
        EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jSetToValue("LEVEL3", cents); }, -99), 0);
        EXPECT_EQ(PotCents("LEVEL3"), cents);
    }
    EXPECT_EQ(Text("select cast(POT_VALUE_MONEY as varchar(30)) from JACKPOT_PHASE_DATA where JACKPOT_ID='LEVEL3'"),
              "0.00");
    // The largest pot the column holds still arrives exactly.
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jSetToValue("LEVEL3", INT64_MAX); }, -99), 0);
    EXPECT_EQ(Text("select cast(POT_VALUE_MONEY as varchar(30)) from JACKPOT_PHASE_DATA where JACKPOT_ID='LEVEL3'"),
              "92233720368547758.07");
    // An id longer than the column can name no level: the update fails.
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jSetToValue(std::string(100, 'L'), 1); }, -99), -2);
}

TEST_F(JackpotTest, HistoryOfLevel1LeavesOutLevel10)
{
    // LEVEL1 is also the beginning of LEVEL10 and LEVEL19, and in a LIKE pattern the underscore
    // matches any character, so 'LEVEL1_%' would take all four phases. Only the first two may come
    // back for LEVEL1.
    AddCompleted("LEVEL1_1", "10.00", "TERMINAL_1", "2026-01-01 10:00:00");
    AddCompleted("LEVEL1_2", "20.00", "TERMINAL_2", "2026-01-02 11:05:00");
    AddCompleted("LEVEL10_1", "30.00", "TERMINAL_3", "2026-01-03 12:00:00");
    AddCompleted("LEVEL19_4", "40.00", "TERMINAL_4", "2026-01-04 13:00:00");
    std::vector<int32_t> pots;
    std::vector<std::string> descriptions, times;

    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jGetHistory("LEVEL1", pots, descriptions, times); }, -99), 0);
    // Newest first, although the older phase was inserted first; the times below lose their
    // seconds.
    EXPECT_EQ(pots, (std::vector<int32_t>{2000, 1000}));
    EXPECT_EQ(descriptions, (std::vector<std::string>{"TERMINAL_2", "TERMINAL_1"}));
    EXPECT_EQ(times, (std::vector<std::string>{"2026-01-02 11:05", "2026-01-01 10:00"}));

    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jGetHistory("LEVEL10", pots, descriptions, times); }, -99), 0);
    EXPECT_EQ(pots, (std::vector<int32_t>{3000}));

    // Every level, newest first, the description cut after its second full stop plus the players.
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jGetHistory("", pots, descriptions, times); }, -99), 0);
    EXPECT_EQ(pots, (std::vector<int32_t>{4000, 3000, 2000, 1000}));
    EXPECT_EQ(descriptions[0], "LEVEL19_4 phase 1. Won by TERMINAL_4 with 100 cents. Players: 3");
}

TEST_F(JackpotTest, HistorySummaryPerLevel)
{
    // A setting shared by the whole process, fixed here so that the expected currency text has two
    // decimals whatever ran before.
    MyUtils::CurrencyDecimalPlaces = 2;
    AddCompleted("LEVEL1_1", "10.00", "TERMINAL_1", "2026-01-01 10:00:00");
    AddCompleted("LEVEL1_2", "1234.50", "TERMINAL_2", "2026-01-02 11:05:00");
    AddCompleted("LEVEL2_1", "7.00", "TERMINAL_3", "2026-01-03 12:00:00");
    // The map is filled beforehand: the entry of a level with completed phases is replaced, and
    // one without any, LEVEL9, is left alone.
    std::map<std::string, std::vector<std::string>> history{{"LEVEL1", {"stale"}}, {"LEVEL9", {"kept"}}};
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jGetHistory2(history); }, -99), 0);
    // An entry holds the number of completed phases, then time, pot and winner of the newest one.
    // The pot is 1234.50 and not the sum of both phases, 1244.50.
    EXPECT_EQ(history["LEVEL1"], (std::vector<std::string>{"2", "2026-01-02 11:05", MyUtils::FormatCurrency(1234.5),
                                                          "TERMINAL_2"}));
    EXPECT_EQ(history["LEVEL2"][0], "1");
    EXPECT_EQ(history["LEVEL9"], (std::vector<std::string>{"kept"}));
}

TEST_F(JackpotTest, StatusOfSeveralLevelsFillsOneEntryPerRow)
{
    AddLevel("LEVEL1", 1, "1.00");
    AddLevel("LEVEL2", 2, "2.00");
    AddLevel("LEVEL3", 3, "3.00");
    AddLevel("LEVEL4", 4, "4.00");
    // Seven entries for three wanted levels: the service must shrink the list, and the fourth
    // level in the table must stay out.
    std::vector<TGameDBSrv::JackpotStatus> rows(7);
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jGetStatus2(3, rows); }, -99), 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].potCents, 100);
    EXPECT_EQ(rows[2].potCents, 300);
    EXPECT_EQ(rows[2].status, "ON");
}

TEST_F(JackpotTest, SwitchingAndMovingMoneyBetweenPots)
{
    AddLevel("LEVEL5", 5, "50.00");
    std::string caption;
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jOnOff("LEVEL5", 0, caption); }, -99), 0);
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jBet("LEVEL5", "TERMINAL_1", 1000, caption); }, -99), 1)
        << "a level that is off takes nothing";
    // Switched on, the level would have taken 1 % of 1000 cents and stood at 5010.
    EXPECT_EQ(PotCents("LEVEL5"), 5000);
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jOnOff("LEVEL5", 1, caption); }, -99), 0);

    // A negative amount takes money out: 5000 - 1500 = 3500. Taking 9000 from those 3500 is
    // refused with -2, and an unknown level gives -1.
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jAddToPot("LEVEL5", -1500, 1500, caption); }, -99), 0);
    EXPECT_EQ(PotCents("LEVEL5"), 3500);
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jAddToPot("LEVEL5", -9000, 9000, caption); }, -99), -2);
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->jAddToPot("NOPE", 1, 1, caption); }, -99), -1);
}

} // namespace
} // namespace dbservicestest
