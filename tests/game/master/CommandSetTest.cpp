// The command set against the simulator: what each operation sends, how each synchronous one
// reads its answer (and answers of the wrong shape), the codes without a link or connection, the
// access code, and the master's stake limits.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "LinkTestSupport.h"
#include "game/bets/TStakeLimits.h"

namespace {

using namespace mastertest;

// One link serves the whole suite, while the simulator and the access code are set afresh for each
// test. A test typically prepares an answer with Respond or Control, calls a whclient_ function on
// L(), then compares the returned value with the expected one and the call the simulator recorded.
class Commands : public ::testing::Test {
protected:
    // The link is built once and reused, so anything a test leaves queued on it is still there for
    // the next test. It is held through a plain pointer so that TearDownTestSuite, not static
    // destruction at program exit, decides when it goes.
    static void SetUpTestSuite() { link = new LinkPtr(ConnectedLink()); }
    static void TearDownTestSuite()
    {
        delete link;
        link = nullptr;
    }
    // The access code is not tied to a link: it is set without naming one. It has to be set again
    // here because AWrongAccessCodeIsRefusedByTheMaster replaces it, and later tests would
    // otherwise see "wrong" where they expect "ok".
    void SetUp() override
    {
        ResetSim();
        whclient_SetAccessCode("p7rw3qzt");
    }
    // The raw pointer is borrowed: the suite's link keeps ownership, so callers must not free it
    // or use it after the suite's teardown.
    static MasterLinkClient* L() { return link->get(); }
    // Lets the next call of method answer value (JSON).
    static void Respond(const std::string& method, const std::string& value)
    {
        // The value is pasted in as it stands, so a text answer must bring its own JSON quotes:
        // Respond("GetParam", "[5]") sends ["GetParam", [5], 1].
        Sim().Control("respond", "[\"" + method + "\", " + value + ", 1]");
    }

    static LinkPtr* link;
};
LinkPtr* Commands::link = nullptr;

// One row of the queued-operation table. The name labels a failure and may differ from the method,
// as in "SendSMSInfo printf". The parameters are a std::string because some rows build theirs at
// run time.
struct QueuedCase {
    const char* name;
    std::function<int(MasterLinkClient*)> run;
    const char* method;
    std::string params;   // as the master received them (JSON)
    const char* access;   // "" when the method carries no access code
};

// Expected JSON for one set of wins: ThirtyEight(5) gives "[5, 1, 2, ..., 37]". It is compared as
// text with what the simulator recorded, so the ", " between the numbers matters.
std::string ThirtyEight(int64_t first)
{
    std::string s = "[";
    for (int i = 0; i < 38; ++i)
        s += (i ? ", " : "") + std::to_string(i == 0 ? first : i);
    return s + "]";
}

// The call-side partner of ThirtyEight. Slots 1 to 37 hold their own index, so a shifted or
// swapped slot shows up, and slot 0 carries the value under test. With 2^32 + 5 there, the low 32
// bits are 5, which is why that row expects ThirtyEight(5).
MasterWinValues Wins(int64_t first)
{
    MasterWinValues w{};
    for (int i = 0; i < 38; ++i)
        w[i] = i;
    w[0] = first;
    return w;
}

TEST_F(Commands, EachQueuedOperationSendsItsMethodAndParameters)
{
    // Longer than the 1023 characters the SendSMSWarning row expects to arrive. One lambda holds
    // it by reference, so it must outlive the table.
    const std::string longText(2000, 'x');
    // Functions that take just the link go in directly; the others are wrapped in a lambda that
    // supplies arguments. Distinct arguments make a change of order visible: SetDateTime is called
    // with 1, 2, 3, 4, 5 and must arrive as 3, 4, 5, 2, 1.
    const QueuedCase cases[] = {
        {"GameStart", whclient_GameStart, "GameStart", "[]", ""},
        {"PauseSA", whclient_PauseSA, "PauseSA", "[]", ""},
        {"ResumeSA", whclient_ResumeSA, "ResumeSA", "[]", ""},
        {"RestartGame", whclient_RestartGame, "RestartGame", "[]", ""},
        {"ResetSA", whclient_ResetSA, "ResetSA", "[]", ""},
        {"OpenCylinder", whclient_OpenCylinder, "OpenCylinder", "[]", ""},
        {"CloseCylinder", whclient_CloseCylinder, "CloseCylinder", "[]", ""},
        {"StopCylinderDoor", whclient_StopCylinderDoor, "StopCylinderDoor", "[]", ""},
        {"RaiseDrum", whclient_RaiseDrum, "RaiseDrum", "[]", ""},
        {"StartBlow", [](auto* l) { return whclient_StartBlow(l, 2000, 255); }, "StartBlow", "[2000, 255]", ""},
        {"SetMotorSpeed", [](auto* l) { return whclient_SetMotorSpeed(l, 3, -4); }, "SetMotorSpeed", "[3, -4]", ""},
        {"SetMotorSpeedRaw", [](auto* l) { return whclient_SetMotorSpeedRaw(l, 5, 6); }, "SetMotorSpeedRaw",
         "[5, 6]", ""},
        {"SetNextPhase", [](auto* l) { return whclient_SetNextPhase(l, 30); }, "SetNextPhase", "[30]", ""},
        {"SetAfterGameFinishState", [](auto* l) { return whclient_SetAfterGameFinishState(l, 106); },
         "SetAfterGameFinishState", "[106]", ""},
        {"FinishGame", [](auto* l) { return whclient_FinishGame(l, 7); }, "FinishGame", "[7]", ""},
        {"ReverseSync", [](auto* l) { return whclient_ReverseSync(l, 8); }, "ReverseSync", "[8]", ""},
        {"GenerateStationEvent", [](auto* l) { return whclient_GenerateStationEvent(l, 12, 1); },
         "GenerateStationEvent", "[12, 1]", ""},
        {"SetBetCreditStatus", [](auto* l) { return whclient_SetBetCreditStatus(l, 1, 0); }, "SetBetCreditStatus",
         "[1, 0]", ""},
        // 64-bit wins go out cut to 32 bits.
        {"RegisterWinValues", [](auto* l) { return whclient_RegisterWinValues(l, Wins((int64_t(1) << 32) + 5)); },
         "RegisterWinValues", ThirtyEight(5), ""},
        {"RegisterMultipleWinValues",
         [](auto* l) { return whclient_RegisterMultipleWinValues(l, {Wins(-1), Wins(9)}); },
         "RegisterMultipleWinValues", "[" + ThirtyEight(-1) + ", " + ThirtyEight(9) + "]", ""},
        {"SendSMS", [](auto* l) { return whclient_SendSMS(l, "hello"); }, "SendSMS", "[\"hello\"]", ""},
        {"SendSMSInfo printf",
         [](auto* l) { return whclient_SendSMSInfof(l, "%s paid in %lld", "ST1", (long long)5000000000); },
         "SendSMSInfo", "[\"ST1 paid in 5000000000\"]", ""},
        {"SendSMSWarning cut to 1023",
         [&](auto* l) { return whclient_SendSMSWarningf(l, "%s", longText.c_str()); }, "SendSMSWarning",
         "[\"" + std::string(1023, 'x') + "\"]", ""},
        {"SendSMSError", [](auto* l) { return whclient_SendSMSError(l, "E%d", 3); }, "SendSMSError", "[\"E3\"]", ""},
        {"SetDateTime", [](auto* l) { return whclient_SetDateTime(l, 1, 2, 3, 4, 5); }, "SetDateTime",
         "[3, 4, 5, 2, 1]", "ok"},
        {"RunScriptDetach", [](auto* l) { return whclient_RunScriptDetach(l, "/WheelHost/x.sh 'a b'"); },
         "RunScriptDetach", "[\"/WheelHost/x.sh 'a b'\"]", "ok"},
        {"IncCounters queued", [](auto* l) { return whclient_IncCounters(l, 8, 3, false); }, "IncCounters",
         "[8, 3]", ""},
        {"jBet", [](auto* l) { std::string t; return whclient_jBet(l, "JP1", "ST1", 5, t); }, "jBet",
         "[\"JP1\", \"ST1\", 5]", ""},
        {"jOnOff", [](auto* l) { std::string t; return whclient_jOnOff(l, "JP1", 1, t); }, "jOnOff",
         "[\"JP1\", 1]", ""},
        {"jReset", [](auto* l) { std::string t; return whclient_jReset(l, "JP2", t); }, "jReset", "[\"JP2\"]", ""},
        {"jSetToValue", [](auto* l) { std::string t; return whclient_jSetToValue(l, "JP1", 77, t); },
         "jSetToValue", "[\"JP1\", 77]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the call, so that the wait below counts what this row sends and not an
        // earlier call of the same method.
        const int64_t since = Sim().LastSeq();
        // A result of 0 does not prove that the master got the call: jBet also returns 0 on an
        // unconnected link, where nothing is queued. Arrival is therefore checked separately at
        // the simulator.
        ASSERT_EQ(c.run(L()), 0);
        const auto calls = Sim().WaitForCalls(c.method, 1, since);
        // Must be an ASSERT, because calls[0] is read next and would be out of range if the call
        // never arrived. A failure here ends the test, so the remaining rows are not run.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].params, c.params);
        // This is the simulator's verdict on the code it received ("ok", "wrong" or "" for none),
        // not the code itself.
        EXPECT_EQ(calls[0].access, c.access);
    }
}

// The text is the caller's sign that the command went out, since the return value is 0 without a
// connection too; in that case the text is left untouched.
TEST_F(Commands, JackpotCommandsSayTheCommandWasSent)
{
    std::string text;
    EXPECT_EQ(whclient_jReset(L(), "JP1", text), 0);
    EXPECT_EQ(text, "Command sent to master");
}

TEST_F(Commands, SynchronousOperationsReadTheirReplies)
{
    // Both run and expected are 64 bits wide so that int results and the timestamps fit the same
    // table.
    struct Case {
        const char* name;
        const char* method;
        const char* reply;   // JSON; "" for the simulator's own answer, "fault" for faults only
        std::function<int64_t(MasterLinkClient*)> run;
        int64_t expected;
    };
    // Shared targets for the lambdas that need output arguments. Their contents are not checked
    // here; SynchronousOperationsHandOutWhatTheyRead does that.
    std::string text, second;
    int out = 0;
    // The negative codes tell the failures apart: for GetDoubleZero, -4 is an answer that is no
    // array and -3 a failed call. Some good answers are converted: GetDoubleZero turns 5 into 1,
    // and GetTimestamp takes the second number when the first is 0. GetParam returns a whole
    // number as its result, so [5] gives 5, while [1.5] gives -1.
    const Case cases[] = {
        {"GameContinue", "GameContinue", "[7]", [](auto* l) { return whclient_GameContinue(l, 2); }, 7},
        {"GameContinue empty", "GameContinue", "[]", [](auto* l) { return whclient_GameContinue(l, 1); }, -5},
        {"GameContinue text", "GameContinue", "[\"7\"]", [](auto* l) { return whclient_GameContinue(l, 1); }, -1},
        {"GameContinue failing", "GameContinue", "fault", [](auto* l) { return whclient_GameContinue(l, 1); }, -6},
        {"IncCounters waiting", "IncCounters", "[3]", [](auto* l) { return whclient_IncCounters(l, 8, 1, true); },
         3},
        {"IncCounters value 0", "IncCounters", "", [](auto* l) { return whclient_IncCounters(l, 8, 0, true); }, 0},
        {"GetTimestamp no clock", "GetTimestamp", "[0]", [](auto* l) { return whclient_GetTimestamp(l); }, 0},
        {"GetTimestamp wide", "GetTimestamp", "[0, 1700000000]", [](auto* l) { return whclient_GetTimestamp(l); },
         1700000000},
        {"GetDoubleZero", "GetDoubleZero", "[5]", [](auto* l) { return whclient_GetDoubleZero(l); }, 1},
        {"GetDoubleZero single", "GetDoubleZero", "[0]", [](auto* l) { return whclient_GetDoubleZero(l); }, 0},
        {"GetDoubleZero no array", "GetDoubleZero", "\"x\"", [](auto* l) { return whclient_GetDoubleZero(l); }, -4},
        {"GetDoubleZero failing", "GetDoubleZero", "fault", [](auto* l) { return whclient_GetDoubleZero(l); }, -3},
        {"GetVideoStreamURL numbers", "GetVideoStreamURL", "[1, 2]",
         [&](auto* l) { return whclient_GetVideoStreamURL(l, text, second); }, -6},
        {"GetParam number", "GetParam", "[5]", [&](auto* l) { return whclient_GetParam(l, "A", text); }, 5},
        {"GetParam double", "GetParam", "[1.5]", [&](auto* l) { return whclient_GetParam(l, "A", text); }, -1},
        {"GetParam empty", "GetParam", "[]", [&](auto* l) { return whclient_GetParam(l, "A", text); }, -4},
        {"jGamble short", "jGamble", "[3, \"won\"]",
         [&](auto* l) { return whclient_jGamble(l, "JP1", "ST1", 1, 2, out, text); }, -210},
        {"jGamble failing", "jGamble", "fault",
         [&](auto* l) { return whclient_jGamble(l, "JP1", "ST1", 1, 2, out, text); }, -200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault set for one row must not reach a later row that calls the same method.
        Sim().Control("clear_faults");
        // The word fault is tested first because it is a marker and not JSON; passed to Respond it
        // would make a malformed control message. An empty reply prepares nothing, leaving the
        // simulator to answer by itself.
        if (std::string(c.reply) == "fault")
            Sim().Control("fault", std::string("[\"") + c.method + "\", -1]");
        else if (*c.reply)
            Respond(c.method, c.reply);
        EXPECT_EQ(c.run(L()), c.expected);
    }
}

TEST_F(Commands, SynchronousOperationsHandOutWhatTheyRead)
{
    std::string first, second, text;
    ASSERT_EQ(whclient_GetVideoStreamURL(L(), first, second), 0);
    EXPECT_EQ(first, "rtsp://127.0.0.1:8554/wheel");
    EXPECT_EQ(second, "http://127.0.0.1:8080/wheel.mjpg");

    // A text parameter is handed out through the string with result 0, unlike a whole number,
    // which becomes the result itself.
    Sim().Control("set_param", R"(["CURRENCY", "EUR"])");
    EXPECT_EQ(whclient_GetParam(L(), "CURRENCY", text), 0);
    EXPECT_EQ(text, "EUR");
    // No wait is needed: GetParam has already returned the master's answer, so its call is the
    // latest one recorded.
    EXPECT_EQ(Sim().Calls("GetParam").back().params, "[\"CURRENCY\"]");

    int out = 0;
    // The three items go to three places: 4 is the result, "won" the text and 9 the output number.
    // The two-item answer in the previous test gives -210 instead.
    Respond("jGamble", R"([4, "won", 9])");
    EXPECT_EQ(whclient_jGamble(L(), "JP1", "ST1", 1, (int64_t(1) << 32) + 2, out, text), 4);
    EXPECT_EQ(text, "won");
    EXPECT_EQ(out, 9);
    EXPECT_EQ(Sim().Calls("jGamble").back().params, "[\"JP1\", \"ST1\", 1, 2]") << "b cut to 32 bits";

    const int64_t clock = whclient_GetTimestamp(L());
    // Seconds, not milliseconds: near the real clock, with room for a busy machine's slow answer.
    EXPECT_NEAR(double(clock), double(std::time(nullptr)), 60.0) << "seconds since 1970";
}

// RunScript returns a plain string, so its failures come back as marker texts in place of output.
// A usable answer is two numbers and a text. A first number of 1 or fewer than two items gives
// !Error3!, a wrong type or no array gives !Error1!, and two zeros without a text give !NoData!.
TEST_F(Commands, ScriptCallsAnswerTheOutputOrAMarker)
{
    struct Case {
        const char* reply;   // JSON, "" for the simulator's canned output
        const char* expected;
    };
    // In the raw string the \n stays two characters, which JSON then decodes to a line break; the
    // last row expects it kept at the end of the output.
    Sim().Control("set_script_output", R"(["echo hi", "hi\n"])");
    const Case cases[] = {
        {"[0, 0]", "!NoData!"},     {"[0, 0, \"ok\"]", "ok"},  {"[1, 0, \"x\"]", "!Error3!"},
        {"[0]", "!Error3!"},        {"[]", "!Error3!"},        {"[\"0\", 0, \"x\"]", "!Error1!"},
        {"[0, 0, 5]", "!Error1!"},  {"\"text\"", "!Error1!"},  {"", "hi\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        if (*c.reply)
            Respond("RunScript", c.reply);
        const int64_t since = Sim().LastSeq();
        EXPECT_EQ(whclient_RunScript(L(), "echo hi", 3000), c.expected);
        const auto calls = Sim().Calls("RunScript", since);
        ASSERT_EQ(calls.size(), 1u);
        // The waiting time of 3000 stays on the client's side: the command is the sole parameter
        // sent.
        EXPECT_EQ(calls[0].params, "[\"echo hi\"]");
        EXPECT_EQ(calls[0].access, "ok");
    }
    Respond("RunScriptUbuntu", "[0, 0, \"vol=3\"]");
    EXPECT_EQ(whclient_RunScriptUbuntu(L(), "amixer", 3000), "vol=3");
    EXPECT_EQ(whclient_RunScript(L(), "", 3000), "") << "no command, nothing sent";

    // An answer later than the caller waits.
    Sim().Control("delay", R"(["RunScript", 1.0, 1])");
    // A refused access code yields the same marker, as the test of the wrong code shows, so
    // !timeout! alone does not tell a slow master from a refusal.
    EXPECT_EQ(whclient_RunScript(L(), "sleep", 200), "!timeout!");
}

// The lines are joined with nothing between them, so any line break has to be part of the texts.
// One item that is not a text spoils the whole answer: ["a", 1] gives !Error1!, not "a".
TEST_F(Commands, LogHistoryJoinsTheLines)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(["a", "b", "c"])", "abc"}, {"[]", ""}, {R"(["a", 1])", "!Error1!"}};
    for (const auto& [reply, expected] : cases) {
        Respond("PopLogHistory", reply);
        EXPECT_EQ(whclient_PopLogHistory(L(), 3000), expected) << reply;
    }
}

TEST_F(Commands, AWrongAccessCodeIsRefusedByTheMaster)
{
    whclient_SetAccessCode("other123");
    const int64_t since = Sim().LastSeq();
    // The refusal reaches the caller as a timeout and not as an error of its own; that the call
    // did arrive shows only in the simulator's record.
    EXPECT_EQ(whclient_RunScript(L(), "true", 2000), "!timeout!");
    const auto calls = Sim().Calls("RunScript", since);
    // Asks for at least one call rather than exactly one, so a repeated attempt would not fail the
    // test.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].access, "wrong");
    EXPECT_EQ(calls[0].params, "[\"true\"]");
}

TEST_F(Commands, ConfigurationFileCommandsGoThroughTheScriptMethod)
{
    const std::string file = "/WheelHost/config/volume.conf";
    // The file has to be allowed before it is used: the set further down on a path that was not
    // allowed gets -1.
    whclient_AllowConfigFile(file);
    int64_t since = Sim().LastSeq();
    // Both wait only 100 ms for the master: the set reports 0 whatever happens, the read gives
    // the master's text when it came in time.
    EXPECT_EQ(whclient_SetConfigValue(L(), file, "VOLUME=", "7", false, "", ""), 0);
    const std::string value = whclient_GetConfigValue(L(), file, "VOLUME=", false, "2");
    EXPECT_TRUE(value == "" || value == "!timeout!") << value;
    // The client may have stopped waiting before the master recorded the calls, so the test waits
    // for both. The set was made first and is calls[0]; the read is calls[1].
    const auto calls = Sim().WaitForCalls("RunScript", 2, since);
    ASSERT_EQ(calls.size(), 2u);
    // The parameters are JSON text, where a backslash is doubled, and the C++ literal doubles it
    // again: the four backslashes here stand for one in the script line, VOLUME=\).
    EXPECT_NE(calls[0].params.find("VOLUME=\\\\)"), std::string::npos) << calls[0].params;
    EXPECT_NE(calls[1].params.find("cut -d"), std::string::npos) << calls[1].params;
    EXPECT_EQ(calls[0].access, "ok");

    // A new mark, so that the two calls accepted above do not count in the final check for an
    // empty record.
    since = Sim().LastSeq();
    EXPECT_EQ(whclient_SetConfigValue(L(), file, "VOLUME=;reboot;X=", "7", false, "", ""), -1);
    EXPECT_EQ(whclient_SetConfigValue(L(), "/etc/shadow", "root:", "x", false, "", ""), -1);
    // A refused read gives an empty string, not a marker, so the caller cannot tell it from an
    // empty value.
    EXPECT_EQ(whclient_GetConfigValue(L(), file, "VOLUME=", false, "2`reboot`"), "");
    // GameStart serves as a fence. It is issued after the refused commands, so waiting for its
    // arrival gives a wrongly sent RunScript time to show up; checking at once could find the
    // record empty too early.
    EXPECT_EQ(whclient_GameStart(L()), 0);
    Sim().WaitForCalls("GameStart", 1, since);
    EXPECT_TRUE(Sim().Calls("RunScript", since).empty()) << "a refused line is never sent";
}

// The check runs on the list after the call, and is a function because each row looks at different
// members.
struct StakeCase {
    const char* name;
    const char* reply;
    int result;
    std::function<void(const std::vector<TStakeLimits>&)> check;
};

TEST_F(Commands, StakesFillOneRecordPerItem)
{
    const StakeCase cases[] = {
        {"ShortLimitsAreZeroBeyondTheirEnd",
         R"([{"limits": [30, 60, 80], "minimals": [1, -2], "playboardMin": -5, "playboardMax": 1500,
              "maxBetsCount": 70, "maxWin": 9000, "chipValues": [0, 1, -5, 10, 20, 33333, 99]}])",
         0,
         [](const std::vector<TStakeLimits>& s) {
             // An ASSERT in a lambda leaves just that lambda, so the indexing below is protected
             // and the loop still goes on to the next row.
             ASSERT_EQ(s.size(), 1u);
             // GetLimit and GetMinimal count from 1: of the limits 30, 60, 80 the third is 80, and
             // the fourth, which was not sent, reads 0.
             EXPECT_EQ(s[0].GetLimit(3), 80);
             EXPECT_EQ(s[0].GetLimit(4), 0);
             EXPECT_EQ(s[0].GetLimit(11), 0);
             EXPECT_EQ(s[0].GetMinimal(2), 0) << "negative stored as 0";
             EXPECT_EQ(s[0].playboardMin, 0);
             EXPECT_EQ(s[0].playboardMax, 1500u);
             EXPECT_EQ(s[0].maxBetsCount, 70);
             EXPECT_EQ(s[0].maxWin, 9000u);
             // Unlike the limits, chipValues is indexed from 0, so the -5 sent third is at [2] and
             // 33333 is at [5].
             EXPECT_EQ(s[0].chipValues[2], 0u) << "a chip of -5 is stored as 0";
             EXPECT_EQ(s[0].chipValues[5], 33333u);
         }},
        {"MissingMembersReadAsZero", R"([{}])", 0,
         [](const std::vector<TStakeLimits>& s) {
             // An empty struct still counts as an item and yields a record; it is not skipped.
             ASSERT_EQ(s.size(), 1u);
             EXPECT_EQ(s[0].GetLimit(1), 0);
             EXPECT_EQ(s[0].HasChipValues(), 0);
         }},
        {"AnItemThatIsNoStructIsSkipped", R"([5, {"limits": [7]}, {"limits": "x"}, {"maxWin": "1"}])", 0,
         [](const std::vector<TStakeLimits>& s) {
             // Of four items one record remains. The bare 5 is dropped, and so are the structs
             // whose limits or maxWin have the wrong type, yet the result is still 0. A caller
             // cannot learn from the result that items were lost.
             ASSERT_EQ(s.size(), 1u);
             EXPECT_EQ(s[0].GetLimit(1), 7);
         }},
        {"AReplyThatIsNoArray", R"({"limits": [1]})", -4,
         [](const std::vector<TStakeLimits>& s) { EXPECT_EQ(s.size(), 1u) << "the list is not cleared"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Respond("GetStakes", c.reply);
        std::vector<TStakeLimits> stakes;
        // The list starts with one record in this row, because an empty list would look the same
        // whether or not the call cleared it.
        if (std::string(c.name) == "AReplyThatIsNoArray")
            stakes.emplace_back();
        EXPECT_EQ(whclient_GetStakes(L(), stakes), c.result);
        c.check(stakes);
    }
    // The simulator's own answer: the default stake.
    std::vector<TStakeLimits> stakes;
    ASSERT_EQ(whclient_GetStakes(L(), stakes), 0);
    ASSERT_EQ(stakes.size(), 1u);
    EXPECT_EQ(stakes[0].GetMinimal(1), 1);
    EXPECT_EQ(stakes[0].GetLimit(9), 500);
}

// Needs neither fixture nor simulator, since every call gets a null link. The calls run while the
// table is being built, and the loop then compares their results.
TEST(CommandCodes, WithoutALinkEachOperationGivesItsNoLinkAnswer)
{
    MasterLinkClient* none = nullptr;
    std::string a, b;
    int out = 0;
    std::vector<TStakeLimits> stakes;
    const std::pair<const char*, int64_t> results[] = {
        {"GameStart", whclient_GameStart(none)},
        {"StartBlow", whclient_StartBlow(none, 1, 2)},
        {"RegisterMultipleWinValues", whclient_RegisterMultipleWinValues(none, {})},
        {"SendSMSInfo", whclient_SendSMSInfo(none, "x")},
        {"SetDateTime", whclient_SetDateTime(none, 1, 2, 3, 4, 5)},
        {"RunScriptDetach", whclient_RunScriptDetach(none, "x")},
        {"IncCounters", whclient_IncCounters(none, 8, 1, false)},
        {"jBet", whclient_jBet(none, "J", "C", 1, a)},
        {"GameContinue", whclient_GameContinue(none, 1)},
        {"GetTimestamp", whclient_GetTimestamp(none)},
        {"GetDoubleZero", whclient_GetDoubleZero(none)},
        {"GetVideoStreamURL", whclient_GetVideoStreamURL(none, a, b)},
        {"GetParam", whclient_GetParam(none, "X", a)},
        {"GetStakes", whclient_GetStakes(none, stakes)},
        {"jGamble", whclient_jGamble(none, "J", "C", 1, 2, out, a)},
        {"SetConfigValue", whclient_SetConfigValue(none, "/f", "K=", "v", false, "", "")},
    };
    for (const auto& [name, result] : results)
        EXPECT_EQ(result, -1) << name;
    EXPECT_EQ(whclient_IncCounters(none, 8, 0, true), 0) << "value 0 is done without a link";
    // Operations that return a string give an empty one without a link, not one of the markers
    // used for bad or late answers.
    EXPECT_EQ(whclient_RunScript(none, "x", 100), "");
    EXPECT_EQ(whclient_PopLogHistory(none, 100), "");
    EXPECT_EQ(whclient_GetConfigValue(none, "/f", "K=", false, "2"), "");
}

TEST(CommandCodes, OperationsThatNeedAConnectionSendNothingBeforeIt)
{
    ResetSim();
    // A fresh link has not polled yet, so it is not connected.
    LinkPtr link = MakeLink(Sim().GamePort());
    // The checks below mean nothing on a connected link, where the same calls would be sent, so
    // the test stops here if the link is already up.
    ASSERT_FALSE(whclient_IsConnected(link.get()));
    std::string a, b;
    int out = 0;
    // Waiting or not makes no difference without a connection: both give -3. An increment of 0 has
    // nothing to send and still succeeds.
    EXPECT_EQ(whclient_IncCounters(link.get(), 8, 1, false), -3);
    EXPECT_EQ(whclient_IncCounters(link.get(), 8, 1, true), -3);
    EXPECT_EQ(whclient_IncCounters(link.get(), 8, 0, false), 0);
    // Also the answer when the master has no clock, so 0 covers both cases, while a null link
    // gives -1.
    EXPECT_EQ(whclient_GetTimestamp(link.get()), 0);
    EXPECT_EQ(whclient_GetDoubleZero(link.get()), -2);
    EXPECT_EQ(whclient_GetVideoStreamURL(link.get(), a, b), -2);
    // A known text is put in first, because jBet returns 0 here just as it does when it sends; the
    // string staying as it was is what shows the difference.
    a = "unchanged";
    EXPECT_EQ(whclient_jBet(link.get(), "J", "C", 1, a), 0);
    EXPECT_EQ(a, "unchanged");
    EXPECT_EQ(whclient_jGamble(link.get(), "J", "C", 1, 2, out, a), 0);
    // An empty command and a null text are refused with -1, whereas an empty list of wins counts
    // as done and gives 0.
    EXPECT_EQ(whclient_RunScriptDetach(link.get(), ""), -1);
    EXPECT_EQ(whclient_SendSMSError(link.get(), nullptr), -1);
    EXPECT_EQ(whclient_RegisterMultipleWinValues(link.get(), {}), 0);
    // Covers the calls above that returned 0, whose results alone would not show whether something
    // was left waiting to go out on connection.
    EXPECT_EQ(whclient_GetQueueLength(link.get()), 0) << "nothing was queued";
}

} // namespace
