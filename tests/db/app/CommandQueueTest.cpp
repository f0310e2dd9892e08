// The command queue: which fetched rows a client runs, what CMD_GET_ALL and CMD_NEW_2 leave, where
// a run starts, and the sender check of guarded commands.
#include "DbAppFixture.h"
#include "support/fwk/CapturedLog.h"
#include "db/DBCommand.h"
#include "db/TDBEventHandler.h"

#include <algorithm>

using namespace dbapp;

namespace {

// One row of the filter table: the sender, addressee and run count are copied into a DBCommand,
// and `runs` is the answer expected from IsRunnableFor for the fixed client TERMINAL_4.
struct FilterCase {
    const char* name;
    const char* from;
    const char* forId;
    // How often the row was run before this fetch. It decides only for a row addressed to the
    // station itself: a count of 1 stops that one, while a group row with 2 and a global row with
    // 3 still run, because those runs may have been other stations'.
    int executeCount;
    bool runs;
};

// Test names and failure messages show the case by its name.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class CommandFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(CommandFilter, DecidesWhetherAFetchedRowRuns)
{
    const FilterCase& c = GetParam();
    DBCommand cmd("RESTART");
    cmd.from = c.from;
    cmd.for_ = c.forId;
    cmd.executeCount = c.executeCount;
    EXPECT_EQ(cmd.IsRunnableFor("TERMINAL_4"), c.runs);
}

// The first two rows have count 0 and would otherwise run, so only their sender can stop them: the
// client's own id, and the NOCHANGELOG marker. The remaining rows share one sender and vary
// addressee and count, which isolates the count rule. TERMINAL is the group of TERMINAL_4.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandFilter,
    ::testing::Values(FilterCase{"OwnPost", "TERMINAL_4", "GLOBAL", 0, false},
                      FilterCase{"Unlogged", "NOCHANGELOG", "TERMINAL_4", 0, false},
                      FilterCase{"ForMeAlreadyRun", "CASHDESK_1", "TERMINAL_4", 1, false},
                      FilterCase{"ForMeNew", "CASHDESK_1", "TERMINAL_4", 0, true},
                      FilterCase{"GlobalRunElsewhere", "CASHDESK_1", "GLOBAL", 3, true},
                      FilterCase{"GroupRunElsewhere", "CASHDESK_1", "TERMINAL", 2, true}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

// Builds a command with no parameters set, which the queue stores as NULL. A test that needs
// parameters sets them on the returned object before SendCommand.
DBCommandParameters Command(const std::string& from, const std::string& forId, const std::string& name)
{
    DBCommandParameters c;
    c.from = from;
    c.for_ = forId;
    c.name = name;
    return c;
}

// Fetching changes the queue: each row handed out counts as run, so the next client sees a higher
// count and the same client does not get the row again. The order of Fetch calls in a test
// therefore matters. Each row comes back as name@addressee#count, where the count is the one
// before this fetch.
std::vector<std::string> Fetch(const std::string& client, int64_t last)
{
    std::vector<DBCommand> rows;
    OnDB<int64_t>([&](TGameDBSrv* s) { return s->GetCommands(client, last, rows); });
    std::vector<std::string> out;
    for (const DBCommand& c : rows) out.push_back(c.name + "@" + c.for_ + "#" + std::to_string(c.executeCount));
    return out;
}

TEST(CommandQueue, ClientGetsItsGroupsAndGlobalRowsOnceInIdOrder)
{
    // The rows are sent in one task so that their ids follow this order. CQ is the group of both
    // CQ_1 and CQ_2, so B is for both of them, while A and OTHER_STATION are for one station each.
    OnDB<int>([](TGameDBSrv* s) {
        s->SendCommand(Command("CASHDESK_1", "CQ_1", "A"), 0);
        s->SendCommand(Command("CQ_1", "GLOBAL", "OWN_POST"), 0);
        s->SendCommand(Command("NOCHANGELOG", "CQ_1", "UNLOGGED"), 0);
        s->SendCommand(Command("CASHDESK_1", "CQ", "B"), 0);
        s->SendCommand(Command("CASHDESK_1", "CQ_2", "OTHER_STATION"), 0);
        s->SendCommand(Command("CASHDESK_1", "GLOBAL", "C"), 0);
        return 0;
    });
    // Fetch for another client first, so the global row reaches CQ_1 as already run elsewhere.
    EXPECT_EQ(Fetch("CQ_2", -1),
              (std::vector<std::string>{"OWN_POST@GLOBAL#0", "B@CQ#0", "OTHER_STATION@CQ_2#0", "C@GLOBAL#0"}));
    // A still has count 0 because CQ_2 could not fetch it; B and C show 1 from the CQ_2 fetch
    // above. OWN_POST is left out because CQ_1 sent it, and UNLOGGED because its sender is
    // NOCHANGELOG.
    EXPECT_EQ(Fetch("CQ_1", -1), (std::vector<std::string>{"A@CQ_1#0", "B@CQ#1", "C@GLOBAL#1"}));
    // A later run of the station starts again from -1 and gets nothing twice.
    EXPECT_TRUE(Fetch("CQ_1", -1).empty());
}

TEST(CommandQueue, PostedParametersAreStoredAsGivenAndMissingOnesAsNull)
{
    DBCommandParameters bare = Command("CASHDESK_1", "SQ_1", "BARE");
    DBCommandParameters full = Command("CASHDESK_1", "SQ_1", "FULL");
    full.SetParamInt(2500);
    // The quotes must come back unchanged, both in the table and through GetCommands.
    full.SetParamString1("it's 'quoted'");
    // An empty text is a parameter that was given. It must stay distinct from NULL, so the row
    // below shows nothing between two bars and HasParamString2 is true.
    full.SetParamString2("");
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->SendCommand(bare, 0); }), 0);
    // The second argument of SendCommand ends up in CMD_OPTIONS: 7 is stored as 7, while the 0
    // sent with BARE is stored as NULL.
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->SendCommand(full, 7); }), 0);
    EXPECT_EQ(QueryRows("SELECT CMD_NAME, CMD_PARAM1, CMD_PARAM2, CMD_PARAM3, CMD_OPTIONS FROM COMMAND_QUEUE "
                        "WHERE CMD_FOR = 'SQ_1' ORDER BY CMD_ID"),
              (std::vector<std::string>{"BARE|<null>|<null>|<null>|<null>", "FULL|2500|it's 'quoted'||7"}));
    std::vector<DBCommand> all, rows;
    OnDB<int64_t>([&](TGameDBSrv* s) { return s->GetCommands("SQ_1", -1, all); });
    // GetCommands also returns global rows, which other tests may have left in this database, so
    // only the rows addressed to SQ_1 are kept before they are counted.
    for (const DBCommand& c : all)
        if (c.for_ == "SQ_1") rows.push_back(c);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].HasParamInt());
    EXPECT_FALSE(rows[0].HasParamString1());
    EXPECT_TRUE(rows[1].HasParamInt());
    EXPECT_EQ(rows[1].GetParamInt(), 2500);
    EXPECT_EQ(rows[1].GetParamString1(), "it's 'quoted'");
    EXPECT_TRUE(rows[1].HasParamString2());
    EXPECT_LT(rows[0].id, rows[1].id);
}

TEST(CommandQueue, MissingAddresseeIsRefusedByTheQueue)
{
    // The refusal is a return value, not an exception: -1 here, where an accepted command gives 0.
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->SendCommand(Command("CASHDESK_1", "", "X"), 0); }), -1);
}

// Records what would run, on whatever thread runs it. Global commands of other tests in the same
// database are left out.
class RecordingHandler : public TDBEventHandler {
public:
    int OnDBCommand(const DBCommand& command, const std::string& clientId) override
    {
        if (command.for_ == "GLOBAL") return 0;
        // The sender is part of the entry, so the same command from two senders can be told apart.
        ran.push_back(command.name + "<" + command.from);
        // Thrown only after the entry is recorded, so a test can see that the command was reached
        // as well as that the ones behind it still ran.
        if (command.name == "THROWS") throw std::runtime_error("boom");
        return 1;
    }
    // Reads the position the base class keeps for each client. The -99 means that there is no
    // entry at all, which must differ from -1, the position of a run that starts at the beginning.
    int64_t Last(const std::string& client) const
    {
        auto it = mLastCommandIds.find(client);
        return it == mLastCommandIds.end() ? -99 : it->second;
    }
    std::vector<std::string> ran;
};

TEST(CommandProcessing, FirstFetchStartsAfterTheStationsOwnLastCommand)
{
    // LC_1 has a stored position of its own, above the id its command gets, so that command counts
    // as already passed. LD is only the group of LD_1, and a position stored there must not be
    // used for the station.
    SqlBound("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('LC_1', 'LAST_DB_COMMAND', "
             "'999999')", {});
    SqlBound("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('LD', 'LAST_DB_COMMAND', "
             "'999999')", {});
    OnDB<int>([](TGameDBSrv* s) {
        s->SendCommand(Command("CASHDESK_1", "LC_1", "SKIPPED"), 0);
        s->SendCommand(Command("CASHDESK_1", "LD_1", "TAKEN"), 0);
        return 0;
    });
    RecordingHandler h;
    EXPECT_EQ(OnDB<uint64_t>([&](TGameDBSrv* s) { return h.ProcessCommands(s, "LC_1", false); }), 0u);
    EXPECT_EQ(h.Last("LC_1"), 999999) << "stored under the own id: the run starts there";
    // A minimum, not an exact count: global rows of other tests can be fetched along with TAKEN.
    // The handler leaves those out of `ran`, so the exact check is made there.
    EXPECT_GE(OnDB<uint64_t>([&](TGameDBSrv* s) { return h.ProcessCommands(s, "LD_1", false); }), 1u);
    EXPECT_EQ(h.ran, std::vector<std::string>{"TAKEN<CASHDESK_1"}) << "stored under the group: the run starts at -1";
    EXPECT_GT(h.Last("LD_1"), 0);
}

TEST(CommandProcessing, OnlyNamesLongerThanThePrefixFetch)
{
    RecordingHandler h;
    OnDB<int>([&](TGameDBSrv* s) {
        // The position is looked up under the empty client name, as this test gives the handler no
        // client id. No entry after the event means no fetch was made; any entry, whatever its
        // value, means one was.
        h.OnDBEvent(s, "NEW_CMD", 1);
        return 0;
    });
    EXPECT_EQ(h.Last(""), -99) << "\"NEW_CMD\" alone fetches nothing";
    OnDB<int>([&](TGameDBSrv* s) {
        h.OnDBEvent(s, "NEW_CMDx", 1);
        return 0;
    });
    EXPECT_NE(h.Last(""), -99) << "one more character starts a fetch";
}

TEST(CommandProcessing, GuardedCommandsRunOnlyFromRegisteredSendersAndAThrowStopsNothing)
{
    Sql("INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_MAC_ADDRESS) "
        "VALUES ('CASHDESK_7', 'CASHDESK', 7, 'aa')");
    OnDB<int>([](TGameDBSrv* s) {
        // Only CASHDESK_7 is registered above. PAYIN and RESTART from INTRUDER_1 are dropped,
        // while its THROWS and REFRESH_PARAMETER run because they are not guarded. THROWS stands
        // in the middle so that the commands after it show the loop goes on.
        s->SendCommand(Command("CASHDESK_7", "GC_1", "PAYIN"), 0);
        s->SendCommand(Command("INTRUDER_1", "GC_1", "PAYIN"), 0);
        s->SendCommand(Command("INTRUDER_1", "GC_1", "THROWS"), 0);
        s->SendCommand(Command("INTRUDER_1", "GC_1", "RESTART"), 0);
        s->SendCommand(Command("INTRUDER_1", "GC_1", "REFRESH_PARAMETER"), 0);
        s->SendCommand(Command("CASHDESK_7", "GC_1", "UNLOCK"), 0);
        return 0;
    });
    RecordingHandler h;
    OnDB<uint64_t>([&](TGameDBSrv* s) { return h.ProcessCommands(s, "GC_1", true); });
    EXPECT_EQ(h.ran, (std::vector<std::string>{"PAYIN<CASHDESK_7", "THROWS<INTRUDER_1",
                                               "REFRESH_PARAMETER<INTRUDER_1", "UNLOCK<CASHDESK_7"}));
}

// The database ignores trailing blanks when it compares text; the station does not.
struct IdentityCase {
    const char* name;
    const char* from;
    const char* forId;
    const char* command;
    bool runs;
    const char* refusal;   // part of the refusal line, nullptr when it runs
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

class SenderIdentity : public ::testing::TestWithParam<IdentityCase> {};

// Records the case a command belongs to (its first text parameter).
class CaseRecorder : public TDBEventHandler {
public:
    int OnDBCommand(const DBCommand& command, const std::string&) override
    {
        // The test puts the case name into this parameter, so an entry says which case's command
        // ran.
        ran.push_back(command.GetParamString1());
        return 1;
    }
    std::vector<std::string> ran;
};

TEST_P(SenderIdentity, PaddedSendersAndAddresseesAreRefused)
{
    const IdentityCase& c = GetParam();
    stationtest::CapturedLog log;
    // The setup runs once for each case on the same database, so it updates the existing row
    // instead of inserting a second one.
    Sql("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) VALUES ('CASHDESK_5', "
        "'CASHDESK', 'cd5') MATCHING (INSTANCE_ID)");
    Sql("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) VALUES ('PD_77', "
        "'TERMINAL', 'pd77') MATCHING (INSTANCE_ID)");
    const std::string client = std::string("PD_77");
    DBCommandParameters cmd = Command(c.from, c.forId, c.command);
    cmd.SetParamString1(c.name);
    // The queue accepts padded names too, so this must succeed in each case; the refusal is made
    // later, when the station processes the row.
    ASSERT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->SendCommand(cmd, 0); }), 0);
    CaseRecorder h;
    OnDB<uint64_t>([&](TGameDBSrv* s) { return h.ProcessCommands(s, client, false); });
    // All cases share the client PD_77, so the test looks for its own case name and does not
    // compare the whole list.
    const bool ran = std::find(h.ran.begin(), h.ran.end(), c.name) != h.ran.end();
    EXPECT_EQ(ran, c.runs);
    if (c.refusal) {
        EXPECT_EQ(log.Count(c.refusal), 1) << c.refusal;
    }
}

// The database finds a registered row for 'CASHDESK_5 ' and hands a row for 'PD_77 ' to PD_77, so
// only the station's exact comparison can refuse them. 'PD_77 ' as sender is not the station's own
// id either, so it is refused with a log line, not skipped as an own post. The last case uses
// REFRESH_PARAMETER, which needs no registered sender, to show that the addressee is checked for
// unguarded commands as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, SenderIdentity,
    ::testing::Values(
        IdentityCase{"RegisteredSender", "CASHDESK_5", "PD_77", "PAYIN", true, nullptr},
        IdentityCase{"PaddedSenderPayIn", "CASHDESK_5 ", "PD_77", "PAYIN", false,
                     "sender 'CASHDESK_5 ' is not a registered instance"},
        IdentityCase{"PaddedSenderShutDown", "CASHDESK_5 ", "PD_77", "SHUTDOWN", false,
                     "sender 'CASHDESK_5 ' is not a registered instance"},
        IdentityCase{"OwnIdPadded", "PD_77 ", "PD_77", "RESTART", false, "sender 'PD_77 ' is not a registered instance"},
        IdentityCase{"GroupAddressee", "CASHDESK_5", "PD", "PAYIN", true, nullptr},
        IdentityCase{"PaddedAddressee", "CASHDESK_5", "PD_77 ", "PAYIN", false,
                     "addressed to 'PD_77 ', not to this station"},
        IdentityCase{"PaddedGroup", "CASHDESK_5", "PD ", "REFRESH_PARAMETER", false,
                     "addressed to 'PD ', not to this station"}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.name); });

// A sender's name is outside text: a line break cannot start a forged line and a NUL cannot cut the
// refusal short.
TEST(CommandProcessing, SenderNamesCannotForgeOrCutLogLines)
{
    stationtest::CapturedLog log;
    OnDB<int>([](TGameDBSrv* s) {
        s->SendCommand(Command("EVIL\n2026-12-14 00:00:00 INFO: CASHDESK_1 PAYIN OK", "LF_1", "PAYIN"), 0);
        // The length has to be given: 10 characters, the NUL and 4 more make 15. Without it the
        // string would end at the NUL and the sender would be plain CASHDESK_1.
        s->SendCommand(Command(std::string("CASHDESK_1\0EVIL", 15), "LF_1", "SHUTDOWN"), 0);
        return 0;
    });
    RecordingHandler h;
    OnDB<uint64_t>([&](TGameDBSrv* s) { return h.ProcessCommands(s, "LF_1", true); });
    EXPECT_TRUE(h.ran.empty());
    for (const auto& [level, text] : log.Lines()) {
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        EXPECT_EQ(text.find('\0'), std::string::npos) << text;
    }
    // The log must hold a backslash and an n as two visible characters, hence the doubled
    // backslash here. The text after the break stays inside the quotes of the same line.
    EXPECT_EQ(log.Count("sender 'EVIL\\n2026-12-14 00:00:00 INFO: CASHDESK_1 PAYIN OK' is not a registered"), 1);
    EXPECT_EQ(log.Count("sender 'CASHDESK_1\\0EVIL' is not a registered instance"), 1);
}

TEST(CommandProcessing, IdThatDoesNotAdvanceKeepsTheEntry)
{
    RecordingHandler h;
    // This first run creates the entry for NA_1. Its value depends on global rows left by other
    // tests, so the test only checks that the next run moves it up.
    OnDB<uint64_t>([&](TGameDBSrv* s) { return h.ProcessCommands(s, "NA_1", false); });
    const int64_t start = h.Last("NA_1");
    OnDB<int>([](TGameDBSrv* s) { return s->SendCommand(Command("CASHDESK_1", "NA_1", "ONE"), 0); });
    OnDB<uint64_t>([&](TGameDBSrv* s) { return h.ProcessCommands(s, "NA_1", false); });
    EXPECT_GT(h.Last("NA_1"), start);
    EXPECT_EQ(h.ran, std::vector<std::string>{"ONE<CASHDESK_1"});
}

// Records the money commands handed out: id, name and whether their booking settles them.
class MoneyRecorder : public TDBEventHandler {
public:
    // Global rows are not recorded but still answered with 1. The id is kept because the test
    // needs it later to settle that very command.
    int OnDBCommand(const DBCommand& command, const std::string&) override
    {
        if (command.for_ != "GLOBAL")
            ran.push_back({command.id, command.name + (command.settles ? " settles" : "")});
        return 1;
    }
    std::vector<std::pair<int64_t, std::string>> ran;
};

// Lists the client's executions as name|sender|settled|result. A settled value of 0 with no result
// is an open money command, 1 is a settled one, and NULL in both marks a command that needs no
// settlement, such as LOCK.
std::vector<std::string> Executions(const std::string& client)
{
    return QueryRows("SELECT Q.CMD_NAME, Q.CMD_FROM, E.SETTLED, E.SETTLE_RESULT FROM COMMAND_EXECUTIONS E "
                     "JOIN COMMAND_QUEUE Q ON Q.CMD_ID = E.CMD_ID WHERE E.CLIENT_IP = ? ORDER BY Q.CMD_ID",
                     {client});
}

// A money command is taken from the queue open, in the fetch's own transaction; a refused one is
// settled as refused there. A run that stopped before booking it leaves it open, and the next run
// hands it out once (first, and never again in that run); a settlement counts once.
TEST(CommandProcessing, MoneyCommandsAreTakenOpenAndTheNextRunRunsTheOpenOnesOnce)
{
    Sql("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) VALUES ('CASHDESK_8', "
        "'CASHDESK', 'cd8') MATCHING (INSTANCE_ID)");
    OnDB<int>([](TGameDBSrv* s) {
        s->SendCommand(Command("CASHDESK_8", "MC_1", "PAYIN"), 0);
        s->SendCommand(Command("INTRUDER_1", "MC_1", "PAYIN"), 0);
        s->SendCommand(Command("CASHDESK_8", "MC_1", "LOCK"), 0);
        s->SendCommand(Command("CASHDESK_8", "MC_1", "HANDPAY_CONFIRM"), 0);
        return 0;
    });
    MoneyRecorder first;
    OnDB<uint64_t>([&](TGameDBSrv* s) { return first.ProcessCommands(s, "MC_1", false); });
    // Three of the four: the PAYIN from the unregistered sender never reaches the handler, but it
    // still gets an execution row, settled with -11, so no later run takes it for an open one.
    ASSERT_EQ(first.ran.size(), 3u);
    EXPECT_EQ(first.ran[0].second, "PAYIN settles");
    EXPECT_EQ(first.ran[1].second, "LOCK");
    EXPECT_EQ(first.ran[2].second, "HANDPAY_CONFIRM settles");
    EXPECT_EQ(Executions("MC_1"), (std::vector<std::string>{"PAYIN|CASHDESK_8|0|<null>", "PAYIN|INTRUDER_1|1|-11",
                                                            "LOCK|CASHDESK_8|<null>|<null>",
                                                            "HANDPAY_CONFIRM|CASHDESK_8|0|<null>"}));
    // The confirmation was booked; the first pay-in was not when the run stopped.
    const int64_t payin = first.ran[0].first;
    const int64_t confirm = first.ran[2].first;
    // The result tells whether this call settled the command: 1 the first time, 0 when it was
    // settled before, so a repeated booking can be recognised.
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->SettleMoneyCommand(confirm, "MC_1", 0, 300); }), 1);
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->SettleMoneyCommand(confirm, "MC_1", 0, 300); }), 0)
        << "settled once";

    OnDB<int>([](TGameDBSrv* s) { return s->SendCommand(Command("CASHDESK_8", "MC_1", "PAYOUT"), 0); });
    // A new handler stands for a restarted station, since what was already handed out is
    // remembered in the handler. The last argument of ProcessCommands asks for the open commands
    // of earlier runs too: PAYIN is open, HANDPAY_CONFIRM is settled, so the run yields PAYIN and
    // then the new PAYOUT.
    MoneyRecorder next;
    OnDB<uint64_t>([&](TGameDBSrv* s) { return next.ProcessCommands(s, "MC_1", false, true); });
    ASSERT_EQ(next.ran.size(), 2u);
    EXPECT_EQ(next.ran[0], std::make_pair(payin, std::string("PAYIN settles"))) << "the open one first";
    EXPECT_EQ(next.ran[1].second, "PAYOUT settles");
    next.ran.clear();
    // Both commands are still open in the database at this point; only this handler's own memory
    // keeps them from being handed out again. The third handler below has no such memory and gets
    // PAYOUT once more.
    OnDB<uint64_t>([&](TGameDBSrv* s) { return next.ProcessCommands(s, "MC_1", false, true); });
    EXPECT_TRUE(next.ran.empty()) << "a run hands an open command out once";

    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->SettleMoneyCommand(payin, "MC_1", 0, 2500); }), 1);
    MoneyRecorder third;
    OnDB<uint64_t>([&](TGameDBSrv* s) { return third.ProcessCommands(s, "MC_1", false, true); });
    ASSERT_EQ(third.ran.size(), 1u) << "only the payout is still open";
    EXPECT_EQ(third.ran[0].second, "PAYOUT settles");
}

TEST(CommandText, LogFormLeavesTheParametersOut)
{
    DBCommand cmd("OPEN_MENU_WITH_PIN");
    cmd.id = 17;
    cmd.from = "CASHDESK_1";
    cmd.for_ = "TERMINAL_4";
    cmd.SetParamString1("4711");
    cmd.SetParamString2("SETUP");
    // ToLogString keeps the id and the sender but drops the parameters, while ToString below
    // includes them, so the two cannot be swapped where a line goes to the log.
    EXPECT_EQ(cmd.ToLogString().find("4711"), std::string::npos);
    EXPECT_NE(cmd.ToLogString().find("CASHDESK_1"), std::string::npos);
    // No other field contains 17, so a match can only come from the id.
    EXPECT_NE(cmd.ToLogString().find("17"), std::string::npos);
    EXPECT_NE(cmd.ToString().find("4711"), std::string::npos);
}

} // namespace
