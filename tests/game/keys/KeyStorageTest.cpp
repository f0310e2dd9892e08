// The programmed keys: saving, loading, rights changes while the key is present, deleting one
// key, and deleting every stored key in the database.
#include <gtest/gtest.h>

#include <thread>

#include "KeySystemFixture.h"
#include "fwk/core/TAppParam.h"
#include "game/keys/AdminKeyCodes.h"
#include "support/db/TestDatabase.h"

using namespace keytest;

namespace {

// The same key as kKey in the fixture, written as text: the value's bytes, lowest first, in
// decimal and joined by dashes. 0x0C gives 12, 0xFF gives 255, and so on up to 0x28, which gives
// 40. The two must change together, or PresentValue(kKey) no longer finds a key programmed with
// this code.
const char* const kCode = "12-255-0-9-30-40";

std::string Global(stationtest::GameTestApp& app, const std::string& name)
{
    wsfwk_sdl2::TAppParam* p = app.GetParam(name, ::CACHE | ::GLOBAL);
    return p == &wsfwk_sdl2::TAppParam::NullParam ? "<none>" : p->GetId() + "=" + p->GetValue();
}

TEST_F(KeySystemTest, SavedKeysAreGlobalParametersAndLoadAgain)
{
    EXPECT_EQ(keys->SaveKey(4, kCode, adminkeys::kUserRights, 12, "Cashier"), 0);
    EXPECT_EQ(Global(*app, "KEY_4_CODE"), std::string("GLOBAL=") + kCode);
    EXPECT_EQ(Global(*app, "KEY_4_RIGHTS"), std::string("GLOBAL=") + adminkeys::kUserRights);
    EXPECT_EQ(Global(*app, "KEY_4_DESC"), "GLOBAL=Cashier");
    EXPECT_EQ(Global(*app, "KEY_4_COUNTER_ID"), "GLOBAL=12");
    EXPECT_EQ(keys->GetKeyCode(4), kCode);
    EXPECT_EQ(keys->GetKeyRights(4), adminkeys::kUserRights);
    EXPECT_EQ(keys->GetKeyDescription(4), "Cashier");
    EXPECT_EQ(keys->GetKeyCounterId(4), 12);
    EXPECT_EQ(keys->FindKeyByCode(kCode), 4);
    EXPECT_EQ(keys->GetKeyCode(5), "");
    // A slot that was not programmed answers with an empty code and counter id 0, while a code
    // that matches no key gives -2.
    EXPECT_EQ(keys->GetKeyCounterId(5), 0);
    EXPECT_EQ(keys->FindKeyByCode("9-9-9-9-9-9"), -2);

    // A fresh module finds the key again.
    keys->Unregister();
    // StartKeys puts a new module into `keys`, so the unregistered one is not used again. The
    // parameters stay in the application, and the new module has nothing else to learn key 4 from.
    StartKeys();
    EXPECT_EQ(PresentValue(kKey), 1);
    EXPECT_EQ(keys->GetKeyNumber(), 4);
    EXPECT_EQ(keys->GetKeyName(), "Cashier");
}

// Codes made only of zeros, at several lengths, the empty text and "NO_KEY" all count as no key.
// The refusal has to come before anything is written, which is why the parameter is looked up
// after each try.
TEST_F(KeySystemTest, BlankCodesAreNeverSaved)
{
    for (const char* code : {"", "0", "0-0-0-0-0-0-0", "0-0-0-0-0-0", "0-0-0-0-0", "0-0-0-0", "0-0-0", "NO_KEY"}) {
        EXPECT_EQ(keys->SaveKey(2, code, adminkeys::kFullRights, 1, "x"), -1) << code;
        EXPECT_EQ(Global(*app, "KEY_2_CODE"), "<none>") << code;
    }
    // The code is a good one here, so the -1 can only come from the key number: 0 and 11 lie
    // outside the accepted slots.
    EXPECT_EQ(keys->SaveKey(0, kCode, adminkeys::kFullRights, 1, "x"), -1);
    EXPECT_EQ(keys->SaveKey(11, kCode, adminkeys::kFullRights, 1, "x"), -1);
}

TEST_F(KeySystemTest, ChangedRightsTakeThePresentKeyOutAndInAgain)
{
    Program(3, kCode, adminkeys::kUserRights);
    PresentValue(kKey);
    // Throws away the actions of the insertion, so that the next list holds only what the rights
    // change causes.
    Drain();
    EXPECT_FALSE(keys->HasRight(AR_KEY_PROGRAM));
    // Writes the parameter directly, with neither SaveKey nor ReloadKeys, so the module has to
    // notice the new value by itself.
    app->GetParam("KEY_3_RIGHTS", ::CACHE | ::GLOBAL)->SetValue(adminkeys::kFullRights);
    EXPECT_EQ(DrainNames(), (std::vector<std::string>{"OnAdminKeyOut", "HideAdminMenu", "OnAdminKeyIn"}));
    EXPECT_EQ(keys->GetKeyNumber(), 3);
    EXPECT_TRUE(keys->HasRight(AR_KEY_PROGRAM));
    // Saving a key programs it in one go: one way out and in for the present key.
    EXPECT_EQ(keys->SaveKey(3, kCode, adminkeys::kUserRights, 9, "Renamed"), 0);
    // SaveKey sets code, rights, description and counter id. Reacting to each of them would give
    // several out and in sequences; the exact list allows one.
    EXPECT_EQ(DrainNames(), (std::vector<std::string>{"OnAdminKeyOut", "HideAdminMenu", "OnAdminKeyIn"}));
    EXPECT_EQ(keys->GetKeyName(), "Renamed");
    EXPECT_FALSE(keys->HasRight(AR_KEY_PROGRAM));
    // The card never moved: the log has its one insertion and no removal; the save says who saved
    // which rights (here the key present, no panel naming an operator).
    const std::string masked = adminkeys::MaskKeyCode(kCode);
    // The log is counted from the start of the test, so this covers the insertion and both changes
    // of rights together.
    EXPECT_EQ(log->Count("Key 3 (" + masked + ") was inserted."), 1);
    EXPECT_EQ(log->Count(") removed."), 0);
    EXPECT_EQ(log->Count("Key 3 (" + masked + ") was programmed by key 3 ("), 1);
}

// A parameter may be set on any thread, but the present key's rights change only when the main
// thread drains its work. The join makes sure the write is over before the first check, so the old
// rights seen there are due to the waiting change and not to timing.
TEST_F(KeySystemTest, RightsChangedOnAnotherThreadReachTheKeyOnTheMainThread)
{
    Program(3, kCode, adminkeys::kUserRights);
    PresentValue(kKey);
    Drain();
    wsfwk_sdl2::TAppParam* rights = app->GetParam("KEY_3_RIGHTS", ::CACHE | ::GLOBAL);
    std::thread([rights] { rights->SetValue(adminkeys::kFullRights); }).join();
    EXPECT_FALSE(keys->HasRight(AR_KEY_PROGRAM)) << "not before the main thread runs the change";
    EXPECT_EQ(DrainNames(), (std::vector<std::string>{"OnAdminKeyOut", "HideAdminMenu", "OnAdminKeyIn"}));
    EXPECT_TRUE(keys->HasRight(AR_KEY_PROGRAM));
    // A change that arrives after the module is gone is dropped.
    std::thread([rights] { rights->SetValue(adminkeys::kUserRights); }).join();
    keys->Unregister();
    // TearDown unregisters whatever `keys` points to, so the pointer is cleared to avoid a second
    // Unregister. Drain needs only the application and the action log and still works without the
    // module.
    keys = nullptr;
    EXPECT_EQ(DrainNames(), std::vector<std::string>{});
}

TEST_F(KeySystemTest, DeletedKeyIsGoneAfterTheReload)
{
    Program(3, kCode, adminkeys::kUserRights);
    // A second key, there to show that deleting key 3 leaves the other slots as they were.
    Program(5, "1-2-3-4-5-6", adminkeys::kFullRights);
    PresentValue(kKey);
    EXPECT_EQ(keys->DeleteKey(3), 1);
    EXPECT_EQ(Global(*app, "KEY_3_CODE"), "<none>");
    EXPECT_EQ(Global(*app, "KEY_3_RIGHTS"), "<none>");
    // The record stays until the keys are loaded again; then the present key is a stranger.
    EXPECT_EQ(keys->GetKeyCode(3), kCode);
    keys->ReloadKeys();
    EXPECT_EQ(keys->GetKeyCode(3), "");
    // The reader still holds the key, but its code matches no record, so its number becomes -2,
    // the same answer FindKeyByCode gives for an unknown code.
    EXPECT_EQ(keys->GetKeyNumber(), -2);
    EXPECT_EQ(log->Count("Key (" + adminkeys::MaskKeyCode(kCode) +
                         ") present: its record changed, it is no programmed key now (was key 3)."),
              1);
    EXPECT_EQ(log->Count(") removed."), 0);
    EXPECT_EQ(log->Count("Unknown key inserted"), 0) << "no new try of an unknown key";
    EXPECT_EQ(keys->GetKeyName(), "User Key");
    EXPECT_FALSE(keys->IsAuthenticated(false));
    // A later change of the deleted key's old rights parameter is not followed.
    EXPECT_EQ(keys->GetKeyCode(5), "1-2-3-4-5-6");
}

TEST_F(KeySystemTest, DeleteAllKeysClearsTheKeyParametersOfEveryStation)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    // Runs one statement in a transaction of its own and commits it, so that the module, working
    // on another connection, can see the rows. The statement is released before the commit.
    auto run = [&](const std::string& sql) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute(sql);
        st.clear();
        tr->Commit();
    };
    // Lists what is left of the test's stations as "<station>:<name>", sorted. Each call starts a
    // new transaction and so sees what DeleteAllKeys committed. STARTING WITH takes the underscore
    // in 'KD_' literally, unlike LIKE.
    auto names = [&] {
        std::vector<std::string> out;
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute("select CLIENT_IP || ':' || ATTR_NAME from CONFIGURATION where CLIENT_IP starting with 'KD_' "
                    "order by 1");
        while (st->Fetch()) {
            std::string s;
            st->Get(1, s);
            out.push_back(s);
        }
        st.clear();
        tr->Commit();
        return out;
    };
    // The first four rows must go and the last three must stay. KEYBOARD_TYPE would be caught if
    // the underscore of KEY_ matched any character, MY_KEY_1 has the text but not at its start,
    // and OWNERKEY lacks the underscore.
    for (const char* row : {"KD_1:KEY_1_CODE", "KD_1:KEY_10_RIGHTS", "KD_2:OWNER_KEY_X", "KD_2:MASTER_KEY_1",
                            "KD_1:KEYBOARD_TYPE", "KD_1:MY_KEY_1", "KD_2:OWNERKEY"}) {
        const std::string s = row;
        const size_t colon = s.find(':');
        run("insert into CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) values ('" + s.substr(0, colon) +
            "', '" + s.substr(colon + 1) + "', 'v')");
    }
    Program(3, kCode, adminkeys::kUserRights);
    // The 1 is no row count, as four of the rows inserted above disappear in this call.
    EXPECT_EQ(keys->DeleteAllKeys(), 1);
    EXPECT_EQ(Global(*app, "KEY_3_CODE"), "<none>");
    // The underscore is matched as itself, not as any character.
    EXPECT_EQ(names(), (std::vector<std::string>{"KD_1:KEYBOARD_TYPE", "KD_1:MY_KEY_1", "KD_2:OWNERKEY"}));
    // Removes the three surviving rows too. The checks above are EXPECTs, so this cleanup runs
    // even when one of them fails.
    run("delete from CONFIGURATION where CLIENT_IP starting with 'KD_'");
    db->Disconnect();
}

void Sql(const std::string& sql)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    st.clear();
    tr->Commit();
    db->Disconnect();
}

// Updates the row if the station and name already exist and inserts it otherwise, so a test can
// store a key first and change one of its values later with the same call.
void StoreGlobal(const std::string& name, const std::string& value)
{
    Sql("update or insert into CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) values ('GLOBAL', '" + name +
        "', '" + value + "') matching (CLIENT_IP, ATTR_NAME)");
}

TEST_F(KeySystemTest, RefreshTakesOverTheStoredKeys)
{
    // The C++ literal yields KEY\_% with the backslash as escape character, so only names that
    // really begin with "KEY_" are deleted. GLOBAL rows belong to no single test, hence the same
    // cleanup again at the end.
    Sql("delete from CONFIGURATION where CLIENT_IP = 'GLOBAL' and ATTR_NAME like 'KEY\\_%' escape '\\'");
    // From here on, parameters the application does not hold are looked up in the database.
    // Without it the rows stored below would stay invisible to the refresh.
    app->readStored = true;
    Program(3, kCode, adminkeys::kUserRights);   // held, but not stored
    StoreGlobal("KEY_5_CODE", "1-2-3-4-5-6");
    StoreGlobal("KEY_5_RIGHTS", adminkeys::kFullRights);
    StoreGlobal("KEY_5_DESC", "Owner");
    StoreGlobal("KEY_5_COUNTER_ID", "4");
    PresentValue(kKey);
    Drain();
    EXPECT_TRUE(keys->RefreshKeys());
    EXPECT_EQ(keys->GetKeyCode(3), "");
    EXPECT_EQ(keys->GetKeyCode(5), "1-2-3-4-5-6");
    EXPECT_EQ(keys->GetKeyDescription(5), "Owner");
    EXPECT_EQ(keys->GetKeyCounterId(5), 4);
    // The key present lost its record.
    EXPECT_EQ(keys->GetKeyName(), "User Key");
    // Out and hide, but no OnAdminKeyIn: the present key has no record left to come back with.
    EXPECT_EQ(DrainNames(), (std::vector<std::string>{"OnAdminKeyOut", "HideAdminMenu"}));
    // Read lowest byte first, this value is 1-2-3-4-5-6, the code stored for key 5.
    EXPECT_EQ(PresentValue(0x0000060504030201ULL), 1);
    EXPECT_EQ(keys->GetKeyNumber(), 5);
    // A later change in the database arrives with the next refresh, and the rights are followed.
    StoreGlobal("KEY_5_RIGHTS", adminkeys::kUserRights);
    // The new rights are only in the database so far, so the module still answers with the old
    // ones.
    EXPECT_TRUE(keys->HasRight(AR_KEY_PROGRAM));
    EXPECT_TRUE(keys->RefreshKeys());
    EXPECT_FALSE(keys->HasRight(AR_KEY_PROGRAM));
    EXPECT_EQ(keys->GetKeyNumber(), 5);
    Sql("delete from CONFIGURATION where CLIENT_IP = 'GLOBAL' and ATTR_NAME like 'KEY\\_%' escape '\\'");
}

// The flag must be set before the base SetUp runs, because that is where the DB manager is
// connected to the forwarder, ahead of its loading.
class KeysBehindALink : public KeySystemTest {
protected:
    void SetUp() override
    {
        throughLink = true;
        KeySystemTest::SetUp();
    }
};

TEST_F(KeysBehindALink, RefreshWithoutTheDatabaseKeepsTheKeysHeld)
{
    Program(3, kCode, adminkeys::kUserRights);
    manager->callerWaitMs = 300;
    // Refuse comes before ResetAll, so that once the open connections are cut a new attempt cannot
    // get through either.
    link->SetMode(stationtest::TcpForwarder::Mode::Refuse);
    link->ResetAll();
    EXPECT_FALSE(keys->RefreshKeys());
    link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    // A failed refresh must not leave a half-emptied table: key 3 keeps its code and is still
    // recognised when presented.
    EXPECT_EQ(keys->GetKeyCode(3), kCode);
    EXPECT_EQ(PresentValue(kKey), 1);
    EXPECT_EQ(keys->GetKeyNumber(), 3);
    EXPECT_EQ(log->Count("could not be read; the keys held stay in force"), 1);
}

} // namespace
