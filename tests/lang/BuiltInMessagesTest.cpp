// The built-in Romanian table: its rows, language 22 filled only when the database lists it as a
// visible language, database texts replacing rows of the same id, and messages 2 and 3 left to the
// languages' own rules.
#include "support/db/TestDatabase.h"
#include "support/fwk/BareApp.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "lang/BuiltInMessages.h"
#include "lang/TLangMessages.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(BuiltInTable, RowsInAscendingOrderEachIdOnceWithoutTheLanguageMessages)
{
    const lang::BuiltInMessage* rows = lang::BuiltInMessages();
    // Without a lower bound an empty table would pass, since the loop would check nothing.
    ASSERT_GT(lang::BuiltInMessageCount(), 200u);
    std::set<int32_t> seen;
    for (size_t i = 0; i < lang::BuiltInMessageCount(); ++i) {
        SCOPED_TRACE(rows[i].id);
        if (i > 0) {
            EXPECT_LT(rows[i - 1].id, rows[i].id);
        }
        // Strict order already rules out duplicates, but the set still reports a repeated id when
        // the order is broken, as in 5, 7, 5.
        EXPECT_TRUE(seen.insert(rows[i].id).second);
        EXPECT_NE(rows[i].id, TLangMessages::kCurrencyMessage);
        EXPECT_NE(rows[i].id, TLangMessages::kCaptionMessage);
        EXPECT_GE(rows[i].id, 0);
        EXPECT_LE(rows[i].id, 1905);
        // Fatal, because the next line builds a std::string from the pointer, which must not be
        // null.
        ASSERT_NE(rows[i].text, nullptr);
        EXPECT_NE(std::string(rows[i].text), "");
    }
}

TEST(BuiltInTable, StoredOnlyForAListedLanguage22)
{
    // The manager pointer is static and outlives a test; clearing it keeps this test in memory,
    // apart from the database.
    TLangDescriptor::SetDBManager(nullptr);
    TLangMessages without;
    without.AddLanguage(11, "English");
    // Filling the table must not create language 22 by itself: it fails and leaves no descriptor
    // behind.
    EXPECT_EQ(without.LoadBuiltInMessages(), -1);
    EXPECT_EQ(without.GetDescriptor(22), nullptr);

    TLangMessages with;
    with.AddLanguage(11, "English");
    with.AddLanguage(22, "Romana");
    // Id 4000 lies above 1905, the highest id the table may hold, so the text found for 22 below
    // can only come from the fallback to English.
    with.GetDescriptor(11)->SetMessage(4000, 0, "Only English");
    EXPECT_EQ(with.LoadBuiltInMessages(), 0);
    EXPECT_EQ(with.GetDescriptor(22)->MessageCount(), lang::BuiltInMessageCount());
    EXPECT_EQ(with.FindMessage(612, 22), "Anuleaza");
    EXPECT_EQ(with.FindMessage(308, 22), with.FindMessage(21, 22)) << "rows sharing a text";
    EXPECT_EQ(with.FindMessage(4000, 22), "Only English");
}

// The whole load against the database: language 22 listed (visible or not) with one text of its own.
class BuiltInLoad : public ::testing::Test {
protected:
    static void Exec(TDBManager& manager, const std::string& sql)
    {
        manager.ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
                st->Execute(sql);
                return 0;
            },
            -1);
    }
    // Loads a localisation module of a fresh application on the database; its answers for 22.
    void LoadWith(bool visible, std::function<void(TLangMessages&)> check)
    {
        stationtest::BareApp app;
        auto manager = stationtest::MakeManager();
        // The rows stay in the database after a test, so they are removed first; otherwise the
        // inserts could meet those of an earlier case.
        Exec(*manager, "DELETE FROM LANG_MESSAGES WHERE LANG_ID = 22");
        Exec(*manager, "DELETE FROM LANGUAGES WHERE LANG_ID = 22");
        Exec(*manager, std::string("INSERT INTO LANGUAGES (LANG_ID, LANG_CAPTION, VISIBLE) VALUES (22, 'Romana', ") +
                           (visible ? "1" : "0") + ")");
        Exec(*manager, "INSERT INTO LANG_MESSAGES (LANG_MSG_ID, LANG_MSG_SUB_ID, LANG_ID, LANG_MESSAGE) "
                       "VALUES (609, 0, 22, 'Bine')");
        // Until here the unique pointer owns the manager for the setup statements; release hands
        // it over to the application.
        manager.release()->Register(&app, "DBManager1", nullptr, -1);
        auto* lang = new TLangMessages();
        lang->Register(&app, "LangMessages1", nullptr, -1);
        ASSERT_EQ(lang->Load(nullptr), 0);
        check(*lang);
        // The static pointer is cleared before the modules close, so that it does not outlast the
        // manager. A failed ASSERT inside check leaves just that lambda, and this cleanup still
        // runs.
        TLangDescriptor::SetDBManager(nullptr);
        app.CloseModules();
    }
};

TEST_F(BuiltInLoad, DatabaseTextsReplaceTheTable)
{
    // The setup stores 609 as the one database text for 22, so a Romanian text for 612 or 1903
    // must come from the table.
    LoadWith(true, [](TLangMessages& lang) {
        ASSERT_NE(lang.GetDescriptor(22), nullptr);
        EXPECT_EQ(lang.FindMessage(609, 22), "Bine") << "the database's row";
        EXPECT_EQ(lang.FindMessage(612, 22), "Anuleaza") << "the table's row";
        EXPECT_EQ(lang.FindMessage(1903, 22), "Uita");
        EXPECT_EQ(lang.FindMessage(TLangMessages::kCaptionMessage, 22), "Romana");
        EXPECT_EQ(lang.FindMessage(TLangMessages::kCurrencyMessage, 22), lang.FindMessage(TLangMessages::kCurrencyMessage, 11))
            << "the currency text of every language";
    });
}

TEST_F(BuiltInLoad, AHiddenLanguage22GetsNoTexts)
{
    // The database text for 609 exists here too, yet the hidden language gets no descriptor. The
    // "?" shows that the table's row 1903 was not stored and that no other language supplied a
    // text.
    LoadWith(false, [](TLangMessages& lang) {
        EXPECT_EQ(lang.GetDescriptor(22), nullptr);
        EXPECT_EQ(lang.FindMessage(1903, 22), "?");
    });
}

} // namespace
