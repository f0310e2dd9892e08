// Parameter, log and language storage against the real schema.
#include "DbAppFixture.h"
#include "support/fwk/CapturedLog.h"
#include "db/DBParamCalls.h"
#include "db/ILangStore.h"
#include "db/LogRows.h"
#include "fwk/core/Parameter.h"

#include <map>

using namespace dbapp;

namespace {

// Runs the parameter, log and language calls of the provider through OnDB and checks both their
// answers and the rows they leave in the tables. Rows are prepared with direct SQL or with the
// calls under test, and the results are read back with queries that bypass those calls. Many tests
// count rows by parameter name or client id, so they rely on names that no other test writes. The
// language tests pass in LangTable as the receiver, which turns what the loaders deliver into maps
// that can be compared.
struct GetParamCase {
    const char* name;
    const char* storedUnder;     // client id of the row, nullptr for none
    Value str;
    Value num;
    int64_t restriction;
    const char* expectId;        // nullptr: nothing found
    const char* expectValue;
    int64_t expectRestrictions;
};

// Test names and failure messages show the case by its name.
void PrintTo(const GetParamCase& c, std::ostream* os) { *os << c.name; }

class GetParamTable : public ::testing::TestWithParam<GetParamCase> {};

// The question is always put as TERM_1, while the row may belong to another client id. A row under
// TERM or GLOBAL answers too, and the answer then carries that id instead of TERM_1. A row under
// TERM_2 is not found. One row at most is stored per case, so precedence between several matching
// rows is not covered here.
TEST_P(GetParamTable, AnswerCarriesDomainIdValueAndMaskedRestrictions)
{
    const GetParamCase& c = GetParam();
    // The case name becomes part of the parameter name, so the row of one case can't answer the
    // question of another.
    const std::string name = std::string("GP_") + c.name;
    if (c.storedUnder)
        SqlBound("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_NUM_VALUE, ATTR_CAPTION, "
                 "ATTR_RESTRICTION) VALUES (?, ?, ?, ?, 'cap', ?)",
                 {std::string(c.storedUnder), name, c.str, c.num, c.restriction});
    Parameter p = OnDB<Parameter>([&](TGameDBSrv* s) { return s->_GetParamForIP("TERM_1", name, 11); });
    // A null answer has no fields worth comparing, so the "nothing found" cases end here.
    if (!c.expectId) {
        EXPECT_TRUE(p.IsNull());
        return;
    }
    ASSERT_FALSE(p.IsNull());
    EXPECT_EQ(p.GetId(), c.expectId);
    EXPECT_EQ(p.GetValue(), c.expectValue);
    EXPECT_EQ(p.GetCaption(), "cap");
    // The stored 65535 has its sixteen low bits set and comes back as 1031, which is 1024 + 4 + 2
    // + 1. Of those sixteen bits only these four get through to the caller.
    EXPECT_EQ(p.GetRestrictions(), c.expectRestrictions);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GetParamTable,
    ::testing::Values(
        GetParamCase{"OwnText", "TERM_1", std::string("x"), std::nullopt, 0, "TERM_1", "x", 0},
        GetParamCase{"GroupNumberOnly", "TERM", std::nullopt, int64_t(5), 0, "TERM", "5", 0},
        GetParamCase{"GlobalBothNull", "GLOBAL", std::nullopt, std::nullopt, 0, "GLOBAL", "", 0},
        GetParamCase{"EmptyTextWinsOverNumber", "TERM_1", std::string(""), int64_t(5), 0, "TERM_1", "", 0},
        GetParamCase{"RestrictionMasked", "TERM_1", std::string("r"), std::nullopt, 65535, "TERM_1", "r", 1031},
        GetParamCase{"OtherStationOnly", "TERM_2", std::string("no"), std::nullopt, 0, nullptr, "", 0},
        GetParamCase{"NotStored", nullptr, std::nullopt, std::nullopt, 0, nullptr, "", 0}),
    [](const ::testing::TestParamInfo<GetParamCase>& info) { return info.param.name; });

TEST(ParamStorage, NamesOfFortyCharactersReachTheDatabaseAndLongerOnesNever)
{
    const std::string forty(40, 'N');
    // The longer name starts with the whole shorter one, so a name cut to forty characters would
    // land on the first row and show up in the checks below.
    const std::string fortyOne = forty + "X";
    auto r40 = OnDB<TGameDBSrv::SetParamResult>(
        [&](TGameDBSrv* s) { return s->_SetParam("TERM_1", "TERM_1", forty, "v40", "", "", 11, true); });
    auto r41 = OnDB<TGameDBSrv::SetParamResult>(
        [&](TGameDBSrv* s) { return s->_SetParam("TERM_1", "TERM_1", fortyOne, "v41", "", "", 11, true); });
    EXPECT_TRUE(r40.stored);
    EXPECT_EQ(r40.value, "v40");
    EXPECT_FALSE(r41.stored);
    // A refused write answers with an empty value, not with the one that was asked for.
    EXPECT_EQ(r41.value, "");
    EXPECT_EQ(Query("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE ATTR_NAME = ?", {forty}), "v40");
    // The prefix matches both names. A count of 1 therefore rules out a second row, and the query
    // above shows that "v41" did not overwrite "v40".
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CONFIGURATION WHERE ATTR_NAME STARTING WITH ?", {forty}), 1);
    // Reading with the long name must not fall back to the forty-character row, which does exist
    // at this point.
    EXPECT_TRUE(OnDB<Parameter>([&](TGameDBSrv* s) { return s->_GetParamForIP("TERM_1", fortyOne, 11); }).IsNull());
    EXPECT_FALSE(OnDB<Parameter>([&](TGameDBSrv* s) { return s->_GetParamForIP("TERM_1", forty, 11); }).IsNull());
}

TEST(ParamStorage, ALongNameIsRefusedForGoodAndLogged)
{
    // Created before the calls, since the lines counted below are written while they run.
    stationtest::CapturedLog log;
    const std::string fortyOne(41, 'L');
    auto r = OnDB<TGameDBSrv::SetParamResult>(
        [&](TGameDBSrv* s) { return s->_SetParam("TERM_1", "TERM_1", fortyOne, "v", "", "", 11, true); });
    EXPECT_FALSE(r.stored);
    EXPECT_TRUE(r.refusedForGood) << "sending it again cannot help";
    OnDB<Parameter>([&](TGameDBSrv* s) { return s->_GetParamForIP("TERM_1", fortyOne, 11); });
    // The message carries the length and the full name. Write and read each log their own line,
    // told apart by the SET_PARAM or GET_PARAM at the start.
    EXPECT_EQ(log.Count("SET_PARAM refused: parameter name of 41 characters (at most 40): " + fortyOne), 1);
    EXPECT_EQ(log.Count("GET_PARAM refused: parameter name of 41 characters (at most 40): " + fortyOne), 1);
}

// One value that must be refused. The flag is the expected answer to whether sending the same
// value again is pointless.
struct RefusedValueCase {
    const char* name;
    std::string value;
    bool refusedForGood;
};

void PrintTo(const RefusedValueCase& c, std::ostream* os) { *os << c.name; }

class RefusedValue : public ::testing::TestWithParam<RefusedValueCase> {};

// What SET_PARAM answers for a value it cannot store: the reason, and whether the same value could
// ever be stored.
TEST_P(RefusedValue, AnswerSaysWhyAndWhetherToTryAgain)
{
    const RefusedValueCase& c = GetParam();
    // Both cases use the same parameter name. They don't disturb each other because neither value
    // is stored.
    auto r = OnDB<TGameDBSrv::SetParamResult>(
        [&](TGameDBSrv* s) { return s->_SetParam("TERM_1", "TERM_1", "RV_VALUE", c.value, "", "", 11, true); });
    EXPECT_FALSE(r.stored);
    EXPECT_EQ(r.refusedForGood, c.refusedForGood);
    EXPECT_FALSE(r.refusal.empty());
}

// The first value is too long at 5000 characters. In the second, byte C3 opens a two-byte UTF-8
// sequence, but 28 is no continuation byte (those run from 80 to BF), so the text is not valid
// UTF-8.
INSTANTIATE_TEST_SUITE_P(Values, RefusedValue,
                         ::testing::Values(RefusedValueCase{"LongerThanTheColumn", std::string(5000, 'v'), true},
                                           RefusedValueCase{"BrokenUtf8", std::string("ok\xC3\x28"), true}),
                         [](const ::testing::TestParamInfo<RefusedValueCase>& info) { return std::string(info.param.name); });

// Writes the same parameter twice. The second write changes the value from 1 to 2 but passes an
// empty caption and description, which must leave the stored ones alone.
TEST(ParamStorage, EmptyCaptionKeepsTheStoredOneAndNoChangeLogStaysOutOfTheLog)
{
    OnDB<int>([](TGameDBSrv* s) {
        s->_SetParam("TERM_1", "TERM_1", "SP_CAPTION", "1", "First caption", "First description", 11, true);
        // The last argument decides about the change log: true above adds a row to
        // CONFIGURATION_LOG, false here adds none.
        s->_SetParam("TERM_1", "TERM_1", "SP_CAPTION", "2", "", "", 11, false);
        return 0;
    });
    // The three columns are joined into one text, so a lost caption or description changes the
    // result just as a wrong value would.
    EXPECT_EQ(Query("SELECT ATTR_STRING_VALUE || '/' || ATTR_CAPTION || '/' || ATTR_DESCRIPTION FROM CONFIGURATION "
                    "WHERE CLIENT_IP = 'TERM_1' AND ATTR_NAME = 'SP_CAPTION'"),
              "2/First caption/First description");
    // Only the logged write left a change-log row, naming the station that made it.
    EXPECT_EQ(QueryRows("SELECT CHANGED_BY, NEW_VALUE FROM CONFIGURATION_LOG WHERE ATTR_NAME = 'SP_CAPTION'"),
              std::vector<std::string>{"TERM_1|1"});
}

TEST(ParamStorage, ValuesWithQuotesAndSqlAreStoredAsTheyAre)
{
    // Pasted into a statement, the quote and bracket would end the literal and the value list, and
    // the rest would run as SQL. Coming back unchanged shows that it was handled as data.
    const std::string hostile = "it's'); DELETE FROM CONFIGURATION; --";
    auto r = OnDB<TGameDBSrv::SetParamResult>(
        [&](TGameDBSrv* s) { return s->_SetParam("TERM_1", "TERM_1", "SP_QUOTE", hostile, "o'caption", "", 11, true); });
    EXPECT_TRUE(r.stored);
    EXPECT_EQ(r.value, hostile);
    Parameter p = OnDB<Parameter>([](TGameDBSrv* s) { return s->_GetParamForIP("TERM_1", "SP_QUOTE", 11); });
    EXPECT_EQ(p.GetValue(), hostile);
    EXPECT_EQ(p.GetCaption(), "o'caption");
    // A client id with a quote is a value like any other, not a way into the statement.
    Parameter q = OnDB<Parameter>([](TGameDBSrv* s) { return s->_GetParamForIP("X' OR '1'='1", "SP_QUOTE", 11); });
    EXPECT_TRUE(q.IsNull());
}

// The second call offers 8 and other texts, yet gets the 7 written by the first. The defaults
// matter only while no row exists.
TEST(ParamStorage, GetOrCreateWritesTheDefaultOnceAndThenReadsIt)
{
    Parameter first = OnDB<Parameter>(
        [](TGameDBSrv* s) { return s->GetOrCreateParam("TERM_1", "SP_CREATE", "7", "Cap", "Desc"); });
    Parameter second = OnDB<Parameter>(
        [](TGameDBSrv* s) { return s->GetOrCreateParam("TERM_1", "SP_CREATE", "8", "Other", "Other"); });
    // The new row belongs to the client that asked, not to a group or GLOBAL.
    EXPECT_EQ(first.GetId(), "TERM_1");
    EXPECT_EQ(first.GetValue(), "7");
    EXPECT_EQ(first.GetCaption(), "Cap");
    EXPECT_EQ(second.GetValue(), "7");
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CONFIGURATION WHERE ATTR_NAME = 'SP_CREATE'"), 1);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CONFIGURATION_LOG WHERE ATTR_NAME = 'SP_CREATE'"), 0)
        << "the default is nobody's change";
}

// One stored text and what GetParamInt makes of it. The expected number is not looked at when the
// case throws.
struct IntCase {
    const char* stored;   // nullptr: not stored
    int64_t expect;
    bool throws;
};

// Leading blanks and a sign are accepted and trailing text is ignored, so "12abc" gives 12. An
// empty text and a missing row both give 0. Text without a leading number throws, and so does the
// twenty-digit number, which is beyond the 64-bit range of about 9.2e18.
TEST(ParamStorage, ParamIntReadsALeadingNumberAndRefusesText)
{
    const IntCase cases[] = {{"12abc", 12, false}, {" -7", -7, false}, {"", 0, false}, {nullptr, 0, false},
                             {"abc", 0, true}, {"99999999999999999999", 0, true}};
    int n = 0;
    for (const IntCase& c : cases) {
        // The counter gives the cases the names SP_INT_0 to SP_INT_5, so the case without a row
        // really finds nothing.
        const std::string name = "SP_INT_" + std::to_string(n++);
        if (c.stored)
            SqlBound("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', ?, ?)",
                     {name, std::string(c.stored)});
        // The exception is turned into text inside the callback, so a throw can't be confused with
        // a result of 0. The return type is spelled out because the two returns have different
        // types.
        std::string outcome = OnDB<std::string>([&](TGameDBSrv* s) -> std::string {
            try {
                return std::to_string(s->GetParamInt("TERM_1", name));
            } catch (const std::exception&) {
                return "threw";
            }
        });
        EXPECT_EQ(outcome, c.throws ? std::string("threw") : std::to_string(c.expect)) << (c.stored ? c.stored : "none");
    }
}

TEST(ParamStorage, DeletesByNameIdAndEscapedPattern)
{
    for (const char* n : {"DL_A", "DLZA", "DLX", "DLY"})
        SqlBound("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', ?, 'v')",
                 {std::string(n)});
    // DLX now exists twice, under GLOBAL and under TERM_1, which the delete by client id further
    // down depends on.
    SqlBound("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('TERM_1', 'DLX', 'v')", {});
    // This pattern is refused with -1 and nothing is deleted: the four GLOBAL rows and the one of
    // TERM_1 make the 5 counted next.
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->DeleteParamsLike("DL"); }), -1);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CONFIGURATION WHERE ATTR_NAME STARTING WITH 'DL'"), 5);
    // "\_" matches the underscore itself, not any character.
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->DeleteParamsLike("DL\\_%"); }), 0);
    // With an unescaped underscore, DLZA would have matched as well and gone with DL_A.
    EXPECT_EQ(QueryRows("SELECT ATTR_NAME FROM CONFIGURATION WHERE ATTR_NAME IN ('DL_A', 'DLZA')"),
              std::vector<std::string>{"DLZA"});
    // Deletes the row of TERM_1 only. The GLOBAL row of the same name is the 1 counted below.
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->DeleteParamForIP("TERM_1", "DLX"); }), 0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CONFIGURATION WHERE ATTR_NAME = 'DLX'"), 1);
    // Takes no client id, and still removes the row stored under GLOBAL.
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->DeleteParam("DLY"); }), 0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CONFIGURATION WHERE ATTR_NAME = 'DLY'"), 0);
}

// Here the parameter belongs to OTHER_3 while TERM_1 makes the change. Only the second write asks
// for a change-log row, so there is exactly one, and it names TERM_1, not the owner.
TEST(ParamStorage, ManagerCallsReadWriteAndDeleteAnotherClientsParameter)
{
    auto r = dbparams::SetSpecificParamSync(Manager(), "OTHER_3", "TERM_1", "SC_NAME", "v1", "Cap", "", false);
    EXPECT_TRUE(r.stored);
    EXPECT_EQ(r.value, "v1");
    // Gives no result to check, so the read that follows has to show that the write took place.
    // The empty caption keeps "Cap".
    dbparams::SetSpecificParam(Manager(), "OTHER_3", "TERM_1", "SC_NAME", "v2", "", "", true);
    Parameter p = dbparams::GetSpecificParam(Manager(), "OTHER_3", "SC_NAME");   // queued after the write
    EXPECT_EQ(p.GetValue(), "v2");
    EXPECT_EQ(p.GetCaption(), "Cap");
    EXPECT_EQ(QueryRows("SELECT CHANGED_BY FROM CONFIGURATION_LOG WHERE ATTR_NAME = 'SC_NAME'"),
              std::vector<std::string>{"TERM_1"});
    dbparams::DeleteSpecificParam(Manager(), "OTHER_3", "SC_NAME");
    EXPECT_TRUE(dbparams::GetSpecificParam(Manager(), "OTHER_3", "SC_NAME").IsNull());
}

// A line too long for one row is split, and the pieces are inserted from last to first. Reading by
// descending LOG_ID therefore gives the text in its natural order.
TEST(LogStorage, LongLineIsStoredLastRowFirstWithItsQuotesAsTheyAre)
{
    std::string text = "don't";
    while (text.size() < 300) text += " word";
    // Five characters plus 59 times " word" already make 300. The resize keeps the length exact if
    // the words are ever changed.
    text.resize(300);
    OnDB<int>([&](TGameDBSrv* s) { return s->WriteLog("LOG_A", 42, 2052, text); });
    std::vector<std::string> stored =
        QueryRows("SELECT LOG_MESSAGE, GAME_ID, LOG_LEVEL FROM LOG WHERE CLIENT_IP = 'LOG_A' ORDER BY LOG_ID");
    // The expected pieces come from the splitter itself, so this test checks their number, order
    // and storage, not where the cuts fall.
    std::vector<std::string> expected = dblog::SplitLogRows(text);
    // Both sizes must be fatal checks, because the lines below index the vectors up to 2.
    ASSERT_EQ(stored.size(), 3u);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(stored[0], expected[2] + "|42|2052");
    EXPECT_EQ(stored[1], expected[1] + "|42|2052");
    EXPECT_EQ(stored[2], expected[0] + "|42|2052");
    EXPECT_EQ(stored[2].compare(0, 5, "don't"), 0) << "the quote is stored single";
}

TEST(LogStorage, BrokenUtf8IsStoredWithTheBadBytesReplaced)
{
    // Only C3 is bad in the first pair: 28 is a plain "(" and survives. FF can't occur in UTF-8 at
    // all. Both bad bytes become U+FFFD, which is EF BF BD in UTF-8.
    OnDB<int>([](TGameDBSrv* s) { return s->WriteLog("LOG_U", 0, 4, "door \xC3\x28 open \xFF"); });
    EXPECT_EQ(QueryRows("SELECT LOG_MESSAGE FROM LOG WHERE CLIENT_IP = 'LOG_U'"),
              std::vector<std::string>{"door \xEF\xBF\xBD( open \xEF\xBF\xBD"});
}

TEST(LogStorage, BrokenUtf8InTheClientIdIsStoredWithTheBadBytesReplaced)
{
    // The hex escape ends before the V because V is no hex digit. A letter from A to F there would
    // be read as part of the byte.
    OnDB<int>([](TGameDBSrv* s) { return s->WriteLog("LOG_\xC3\x28V", 0, 4, "door open"); });
    EXPECT_EQ(QueryRows("SELECT CLIENT_IP || '|' || LOG_MESSAGE FROM LOG WHERE CLIENT_IP STARTING WITH 'LOG_' "
                        "AND LOG_MESSAGE = 'door open'"),
              std::vector<std::string>{"LOG_\xEF\xBF\xBD(V|door open"});
}

TEST(LogStorage, EmptyTextWritesNothingAndSpacesOnlyOneEmptyRow)
{
    OnDB<int>([](TGameDBSrv* s) {
        s->WriteLog("LOG_B", 0, 4, "");
        // Blanks are not the same as no text: they are dropped from the message, but a row is
        // still written.
        s->WriteLog("LOG_C", 0, 4, "    ");
        return 0;
    });
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LOG WHERE CLIENT_IP = 'LOG_B'"), 0);
    EXPECT_EQ(QueryRows("SELECT LOG_MESSAGE FROM LOG WHERE CLIENT_IP = 'LOG_C'"), std::vector<std::string>{""});
}

// The localisation module's side of the language reads, as a plain table.
class LangTable : public ILangStore {
public:
    // The first caption for an id wins, as emplace doesn't overwrite.
    int32_t AddLanguage(int32_t id, const std::string& caption) override
    {
        captions.emplace(id, caption);
        return 0;
    }
    bool HasLanguage(int32_t id) override { return captions.count(id) != 0; }
    // The sub id is not part of the key, so a second text with the same language and id replaces
    // the first.
    void SetLanguageMessage(int32_t language, int32_t id, int32_t subId, const std::string& text) override
    {
        texts[{language, id}] = text;
    }
    std::map<int32_t, std::string> captions;
    std::map<std::pair<int32_t, int32_t>, std::string> texts;
};

// Language 5 is visible but too low, 30 is high enough but hidden, and only 22 passes both
// conditions. English with id 11 is not inserted here, so it has to be in the database already.
TEST(LangStorage, VisibleLanguagesAboveTenAndTheirTextsAreRead)
{
    Sql("INSERT INTO LANGUAGES (LANG_ID, LANG_CAPTION, VISIBLE) VALUES (5, 'Low', 1)");
    Sql("INSERT INTO LANGUAGES (LANG_ID, LANG_CAPTION, VISIBLE) VALUES (30, 'Hidden', 0)");
    Sql("INSERT INTO LANGUAGES (LANG_ID, LANG_CAPTION, VISIBLE) VALUES (22, 'Romana', 1)");
    Sql("INSERT INTO LANG_MESSAGES (LANG_MSG_ID, LANG_MSG_SUB_ID, LANG_ID, LANG_MESSAGE) VALUES (100, 0, 22, 'Salut')");
    LangTable table;
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->LoadLanguages(&table); }), 0);
    EXPECT_EQ(table.captions, (std::map<int32_t, std::string>{{11, "English"}, {22, "Romana"}}));
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->LoadLangMessages(22, &table); }), 0);
    EXPECT_EQ(table.texts[std::make_pair(22, 100)], "Salut");
    // Language 30 was left out of the table by the load above, and asking for its texts gives -1.
    // So does a null store in the next check.
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->LoadLangMessages(30, &table); }), -1);
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->LoadLanguages(nullptr); }), -1);
}

TEST(LangStorage, EnglishInsertStoresTheTextAsGivenAndSkipsAnEmptyOne)
{
    OnDB<int>([](TGameDBSrv* s) {
        s->InsertLangMessage(9001, "Player's credit");
        s->InsertLangMessage(9002, "");
        return 0;
    });
    // The call takes only an id and a text. The conditions show where it files them: language 11,
    // sub id 0.
    EXPECT_EQ(Query("SELECT LANG_MESSAGE FROM LANG_MESSAGES WHERE LANG_MSG_ID = 9001 AND LANG_ID = 11 "
                    "AND LANG_MSG_SUB_ID = 0"),
              "Player's credit");
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM LANG_MESSAGES WHERE LANG_MSG_ID = 9002"), 0);
}

} // namespace
