// Message lookup with the English fallback, language stepping, and the queued insert of missing
// English texts into the database.
#include "support/db/TestDatabase.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "lang/TLangMessages.h"

#include <gtest/gtest.h>

namespace {

// English, Romanian and a third language with a few texts; no database behind it.
class Lookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager is static and so shared by all descriptors; clearing it keeps the English
        // texts added by these tests in memory only.
        TLangDescriptor::SetDBManager(nullptr);
        lang.AddLanguage(11, "English");
        lang.AddLanguage(22, "Romana");
        // Deutsch gets no texts, so each lookup in it has to fall back.
        lang.AddLanguage(30, "Deutsch");
        // The id is already taken, so the first caption has to stay; the CaptionMessage case below
        // reads it back as "Romana".
        lang.AddLanguage(22, "Second caption is dropped");
        // The sub id 5 is there to be checked later, when the text is replaced.
        english().SetMessage(100, 5, "Insert bill");
        english().SetMessage(101, 0, "Cash out");
        romanian().SetMessage(100, 0, "Introduceti bancnota");
        // A stored "?" and a stored empty text are treated differently: the first falls back to
        // English, the second is returned as it is.
        romanian().SetMessage(101, 0, "?");
        romanian().SetMessage(102, 0, "");
    }
    TLangDescriptor& english() { return *lang.GetDescriptor(11); }
    TLangDescriptor& romanian() { return *lang.GetDescriptor(22); }

    TLangMessages lang;
};

struct LookupCase {
    const char* name;
    int32_t id;
    const char* def;
    // -1 asks for the current language.
    int32_t language;
    const char* expect;
    // Whether the lookup leaves its default behind as a new English message.
    bool addsEnglish;
};

// Test names and failure messages show the case by its name.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

// Each case runs on a fresh fixture, so a default stored by one case is not there for the next.
class LookupTable : public Lookup, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupTable, AnswersFromTheLanguageThenEnglishThenTheDefault)
{
    const LookupCase& c = GetParam();
    // Taken before the lookup, since the lookup itself may add a message.
    const size_t before = english().MessageCount();
    EXPECT_EQ(lang.GetMessage(c.id, c.def, c.language), c.expect);
    EXPECT_EQ(english().MessageCount(), before + (c.addsEnglish ? 1 : 0));
    if (c.addsEnglish) {
        // The default goes under English even when another language was asked: 555 is requested in
        // 30 and found in 11.
        EXPECT_EQ(english().GetMessage(c.id), c.def);
    }
}

// Id 3 returns the caption of the language instead of a stored text. For the unlisted 77 there is
// no English fallback: 100 has an English text, but the caller's default comes back and nothing is
// stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupTable,
    ::testing::Values(LookupCase{"OwnText", 100, "x", 22, "Introduceti bancnota", false},
                      LookupCase{"QuestionMarkCountsAsMissing", 101, "x", 22, "Cash out", false},
                      LookupCase{"StoredEmptyTextIsAnAnswer", 102, "x", 22, "", false},
                      LookupCase{"MissingTakesEnglish", 100, "x", 30, "Insert bill", false},
                      LookupCase{"MissingEverywhereAddsTheDefault", 555, "Door open", 30, "Door open", true},
                      LookupCase{"NegativeIdIsEmpty", -4, "x", 22, "", false},
                      LookupCase{"CaptionMessage", 3, "x", 22, "Romana", false},
                      LookupCase{"UnlistedLanguageGivesTheDefault", 100, "Default", 77, "Default", false},
                      LookupCase{"CurrentLanguageIsEnglishByDefault", 100, "x", -1, "Insert bill", false}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

TEST_F(Lookup, MissingTextIsAddedOnceAndKeepsTheFirstDefault)
{
    // Neither Romanian nor English has 600, so "First" is stored in English. The next call, in
    // another language, finds it there and its own default is ignored.
    EXPECT_EQ(lang.GetMessage(600, "First", 22), "First");
    EXPECT_EQ(lang.GetMessage(600, "Second", 30), "First");
    EXPECT_EQ(english().mMessages.at(600).mSubId, 0);
    // Setting a stored id replaces the text only.
    english().SetMessage(100, 9, "Insert a bill");
    EXPECT_EQ(english().mMessages.at(100).mSubId, 5);
    EXPECT_EQ(english().GetMessage(100), "Insert a bill");
}

TEST_F(Lookup, FindMessageNeverStores)
{
    const size_t before = english().MessageCount();
    // With no default to return, "?" is the answer for a missing text and also for an unlisted
    // language, even where English has the id.
    EXPECT_EQ(lang.FindMessage(700, 22), "?");
    EXPECT_EQ(lang.FindMessage(101, 22), "Cash out");
    EXPECT_EQ(lang.FindMessage(100, 77), "?");
    EXPECT_EQ(english().MessageCount(), before);
}

TEST_F(Lookup, LanguagesStepInIdOrderAndWrap)
{
    // Before a language is chosen there is nothing to step from, so both stepping calls give -1.
    EXPECT_EQ(lang.GetLanguageCaption(), "SELECT LANGUAGE");
    EXPECT_EQ(lang.SwitchToNextLanguage(), -1);
    EXPECT_EQ(lang.GetNextLanguageId(), -1);
    lang.GetMessage(100, "x");   // a lookup chooses English
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        // The language is noted before each step, so the fourth entry shows the wrap from 30 to
        // 11.
        seen.push_back(lang.GetCurrentLanguage());
        EXPECT_EQ(lang.SwitchToNextLanguage(), 0);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{11, 22, 30, 11}));
    lang.SetCurrentLanguage(50);   // not listed: the next one is the lowest
    EXPECT_EQ(lang.GetNextLanguageId(), 11);
    // A chosen but unlisted language has an empty caption, unlike the prompt shown while none is
    // chosen.
    EXPECT_EQ(lang.GetLanguageCaption(), "");
}

// The database side: English additions reach LANG_MESSAGES through the DB thread.
TEST(LangDatabase, MissingEnglishTextIsQueuedIntoTheDatabaseOnce)
{
    std::unique_ptr<TDBManager> manager = stationtest::MakeManager();
    TLangMessages lang;
    manager->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, auto&, auto&) {
            // The languages come first, so that 11 is listed when its messages are loaded and
            // looked up; an unlisted language would return the default without storing it.
            p->LoadLanguages(&lang);
            return p->LoadLangMessages(11, &lang);
        },
        -1);
    ASSERT_NE(lang.GetDescriptor(11), nullptr);
    // Set only after loading, so that additions from here on are queued. The pointer is lent: it
    // has to be cleared before the manager is destroyed at the end of the test.
    TLangDescriptor::SetDBManager(manager.get());
    // The apostrophe checks that the text survives the insert unchanged; the query below has to
    // double it.
    EXPECT_EQ(lang.GetMessage(4321, "Player's win", 11), "Player's win");
    EXPECT_EQ(lang.GetMessage(4321, "Other text", 11), "Player's win");
    // The queue runs in order: once this task has run, the insert has too.
    auto count = [&](const std::string& sql) {
        return manager->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, auto& st, auto&) {
                st->Execute(sql);
                // Stays -1 if no row is fetched, which keeps a failed query apart from a count of
                // 0.
                int32_t n = -1;
                if (st->Fetch()) st->Get(1, n);
                return n;
            },
            -1);
    };
    EXPECT_EQ(count("SELECT COUNT(*) FROM LANG_MESSAGES WHERE LANG_MSG_ID = 4321 AND LANG_ID = 11 AND "
                    "LANG_MESSAGE = 'Player''s win' AND LANG_MSG_SUB_ID = 0"),
              1);
    TLangDescriptor::SetDBManager(nullptr);

    // A fresh module reads the added text back as stored.
    TLangMessages again;
    manager->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, auto&, auto&) {
            p->LoadLanguages(&again);
            return p->LoadLangMessages(11, &again);
        },
        -1);
    // FindMessage takes no default and stores nothing, so the text can only have come from the
    // table.
    EXPECT_EQ(again.FindMessage(4321, 11), "Player's win");
}

// Rows without a message id or without a text give nothing: no empty text, no neighbour's value.
TEST(LangDatabase, RowsWithoutIdOrTextAreLeftOut)
{
    std::unique_ptr<TDBManager> manager = stationtest::MakeManager();
    auto run = [&](const std::string& sql) {
        manager->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv*, auto& st, auto&) {
                st->Execute(sql);
                return 0;
            },
            -1);
    };
    // The installation's table may hold rows without an id; this schema would not take them.
    run("ALTER TABLE LANG_MESSAGES ALTER COLUMN LANG_MSG_ID DROP NOT NULL");
    // The order matters: the orphan follows 7001 and comes before the row of 7002 without text. A
    // reader that kept values from the row before would store "Orphan" under 7001 or 7002. 7003
    // tests a missing sub id and 7004 an empty text.
    const char* rows[] = {
        "(7001, 0, 30, 'First')",    "(NULL, 0, 30, 'Orphan')", "(7002, 0, 30, NULL)",
        "(7003, NULL, 30, 'Third')", "(NULL, 0, 30, NULL)",     "(7004, 0, 30, '')",
    };
    for (const char* row : rows)
        run(std::string("INSERT INTO LANG_MESSAGES(LANG_MSG_ID, LANG_MSG_SUB_ID, LANG_ID, LANG_MESSAGE) VALUES ") +
            row);
    TLangMessages lang;
    lang.AddLanguage(30, "Deutsch");
    // Stored before the load, so that the textless row for 7002 has something it could wrongly
    // replace.
    lang.GetDescriptor(30)->SetMessage(7002, 0, "Built in");
    const int loaded = manager->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, auto&, auto&) { return p->LoadLangMessages(30, &lang); }, -2);
    // The result is a status, not a row count: it is 0 although texts were loaded.
    EXPECT_EQ(loaded, 0);
    const TLangDescriptor& d = *lang.GetDescriptor(30);
    // Three come from the table; 7002 is the text set beforehand.
    EXPECT_EQ(d.MessageCount(), 4u) << "7001, 7002, 7003 and 7004";
    EXPECT_EQ(d.GetMessage(7001), "First");
    EXPECT_EQ(d.GetMessage(7002), "Built in") << "a row without text replaces nothing";
    EXPECT_EQ(d.GetMessage(7003), "Third");
    // A missing sub id is read as 0.
    EXPECT_EQ(d.mMessages.at(7003).mSubId, 0);
    EXPECT_EQ(d.GetMessage(7004), "") << "an empty text is a text";
    // Looks through all stored messages, because the orphan's text could have landed under any id.
    for (const auto& [id, message] : d.mMessages)
        EXPECT_NE(message.mText, "Orphan") << "stored under " << id;
}

} // namespace
