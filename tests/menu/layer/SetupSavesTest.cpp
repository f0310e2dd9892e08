// The setup panel's saves on the Firebird test database, read back on a connection of the test's
// own: only changed parameters are written, at once, each with a change-log row that names the
// attendant whose key is in; the save for
// every station deletes each bound station or group parameter's rows everywhere and writes it again
// where every station reads it, and leaves the rows of the others alone; a reset drops the
// station's own values only; a watched parameter stored sets the restart lock and the notice says
// so; a save behind a cut link says it is pending and the row comes once the link is back.
#include "db/TDBApplication.h"
#include "db/TGameDBSrv.h"
#include "fwk/core/TAppParam.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "menu/setup/TSetupBase.h"
#include "support/db/ChangeLogRows.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/game/TestGameClient.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include <guichan/widgets/container.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace menutest {
namespace {

using wsfwk_sdl2::TAppParam;

// The station's database application on the test database, through the test's link.
class SaveStation : public TDBApplication {
public:
    int32_t Init() override
    {
        CreateParam("MACAddress", mac, 1, "", "");
        CreateParam("realClientIP", "127.0.0.1", 1, "", "");
        CreateParam("ClientPort", "6666", 1, "", "");
        if (InitDB<TGameDBSrv>() != 0)
            return -1;
        return RegisterWithDB("TERMINAL", {"STANDALONE"}) < 0 ? -1 : 0;
    }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }
    // As the station does: a watched parameter's stored change sets the game client's restart lock.
    void OnWatchedParamChanged() override
    {
        if (game != nullptr)
            game->GetLocks().Lock(TAnyGameClient::LOCK_RESTART_REQUIRED);
    }
    std::string mac;
    std::string server;
    TAnyGameClient* game = nullptr;

protected:
    void OnDBManagerCreated(TDBManager* manager) override
    {
        stationtest::PointAtTestDatabase(*manager);
        manager->server = server;
        manager->connectTimeoutSec = 1;
        manager->reconnectMinMs = 20;
        manager->reconnectMaxMs = 200;
        manager->callerWaitMs = stationtest::BoundMs();
    }
};

// A setup panel with its messages and hooks noted and the attendant's key in.
class DbSetupPanel : public TSetupBase {
public:
    explicit DbSetupPanel(gcn::Container* parent) : TSetupBase(parent, 0, 0, 1000, 700) {}
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2);
        TSetupBase::ShowMessage(title, line1, line2, timeoutMs);
    }
    void AfterSaveData(const std::string& domain) override { afterSave.push_back(domain); }
    bool IsAttendantIn() const override { return true; }
    std::vector<std::string> messages;
    std::vector<std::string> afterSave;
};

void SqlOwn(const std::string& sql, const std::vector<std::string>& texts)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare(sql);
    for (size_t i = 0; i < texts.size(); ++i)
        st->Set(static_cast<int>(i + 1), texts[i]);
    st->Execute();
    st.clear();
    tr->Commit();
}

// Every row of the name, "owner=value", in owner order.
std::vector<std::string> Rows(const std::string& name)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT CLIENT_IP, ATTR_STRING_VALUE FROM CONFIGURATION WHERE ATTR_NAME = ? ORDER BY CLIENT_IP");
    st->Set(1, name);
    st->Execute();
    std::vector<std::string> rows;
    while (st->Fetch()) {
        std::string owner, value;
        st->Get(1, owner);
        if (!st->IsNull(2))
            st->Get(2, value);
        rows.push_back(owner + "=" + value);
    }
    st.clear();
    tr->Commit();
    return rows;
}

// The change-log rows of the name with that new value, "changer from old value", oldest first.
std::vector<std::string> Changers(const std::string& name, const std::string& value)
{
    std::vector<std::string> rows;
    for (const stationtest::ChangeLogRow& row : stationtest::ReadChangeLog("", name))
        if (row.newValue == value)
            rows.push_back(row.changer + " from " + row.oldValue);
    return rows;
}

int LogRows(const std::string& name, const std::string& value)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT COUNT(*) FROM CONFIGURATION_LOG WHERE ATTR_NAME = ? AND NEW_VALUE = ?");
    st->Set(1, name);
    st->Set(2, value);
    st->Execute();
    int n = -1;
    if (st->Fetch())
        st->Get(1, n);
    st.clear();
    tr->Commit();
    return n;
}

class SetupSaves : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        stationtest::TestDatabase::Get();
        canvas = std::make_unique<guitest::Canvas>(320, 240);
        ASSERT_TRUE(canvas->Ok());
        guitest::UseGeneratedResources();
        graphics.setTarget(canvas->Renderer(), 320, 240);
        loader.SetRenderer(canvas->Renderer());
        gcn::Image::setImageLoader(&loader);
        top.setDimension(gcn::Rectangle(0, 0, 1920, 1080));
        gui.setGraphics(&graphics);
        gui.setTop(&top);
        app = std::make_unique<SaveStation>();
        static int count = 0;
        app->mac = "setup-save-" + std::to_string(++count);
        app->server = link.Server();
        ASSERT_EQ(app->Init(), 0);
        app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
        app->CreateParam("ScreenW", "1920", 1, "", "");
        id = app->GetAppId();
        // The attendant whose key is in: key 2, "Floor manager".
        keys = new TAdminKeySystem();
        ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, nullptr), 0);
        ASSERT_EQ(keys->SaveKey(2, "12-255-0-9-30-40", std::string(51, 'y'), 6, "Floor manager"), 0);
        ASSERT_EQ(keys->KeyIn("12-255-0-9-30-40", ""), TAdminKeySystem::KEY_ACCEPTED);
        TPanelBase::ResetShared();
        attendant = id + " (Key 2 - Floor manager)";
    }
    void TearDown() override
    {
        link.SetMode(stationtest::TcpForwarder::Mode::Pass);
        panel.reset();
        gui.setTop(nullptr);
        TPanelBase::ResetShared();
        if (app)
            app->CloseModules();
        app.reset();
        gcn::TImage::ClearCache();
        gcn::Image::setImageLoader(nullptr);
        canvas.reset();
    }
    // A station parameter (read from every domain, written to the station's) stored with that value.
    TAppParam* Stored(const std::string& name, const std::string& value)
    {
        return Flushed(app->GetOrSet(name, value, "", "", 143, false));
    }
    // The parameter, once its first store has run (the DB thread takes the tasks in order).
    TAppParam* Flushed(TAppParam* p)
    {
        app->TParamMan::Poll();
        app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
        return p;
    }

    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureGraphics graphics;
    gcn::SDLTextureLoader loader;
    gcn::TGui gui;
    gcn::Container top;
    stationtest::TcpForwarder link{stationtest::TcpForwarder::LocalFirebirdPort()};
    std::unique_ptr<SaveStation> app;
    std::unique_ptr<DbSetupPanel> panel;
    std::string id;
    TAdminKeySystem* keys = nullptr;   // owned by the application
    std::string attendant;             // the changer the change log names for the attendant
};

TEST_F(SetupSaves, OnlyChangedParametersAreWrittenAndLoggedUnderTheAttendant)
{
    TAppParam* changed = Stored("SS_CHANGED", "old");
    TAppParam* same = Stored("SS_SAME", "kept");
    panel = std::make_unique<DbSetupPanel>(&top);
    panel->AddParamEdit("Changed", changed, 400, 100, 200, 25, 0, 150);
    panel->AddParamEdit("Same", same, 400, 140, 200, 25, 0, 150);
    // Another program changes the unchanged one's row: a save that wrote it would put "kept" back.
    SqlOwn("UPDATE CONFIGURATION SET ATTR_STRING_VALUE = 'outside' WHERE CLIENT_IP = ? AND ATTR_NAME = 'SS_SAME'",
           {id});
    changed->SetValue("new");

    EXPECT_EQ(panel->SaveData(true), 0);
    EXPECT_EQ(Rows("SS_CHANGED"), std::vector<std::string>{id + "=new"}) << "written when SaveData returns";
    EXPECT_EQ(Rows("SS_SAME"), std::vector<std::string>{id + "=outside"});
    EXPECT_EQ(Changers("SS_CHANGED", "new"), std::vector<std::string>{attendant + " from old"});
    EXPECT_EQ(LogRows("SS_SAME", "kept"), 0) << "its first store was the station's default, nobody's change";
    ASSERT_FALSE(panel->messages.empty());
    EXPECT_EQ(panel->messages.back(), "|PARAMETERS SAVED!|");
    EXPECT_EQ(panel->afterSave, std::vector<std::string>{id});
}

void PutRow(const std::string& owner, const std::string& name, const std::string& value)
{
    SqlOwn("UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES (?, ?, ?) "
           "MATCHING (CLIENT_IP, ATTR_NAME)",
           {owner, name, value});
}

// A change's row holds the value the attendant saw before it as its old value: the station's own,
// or, where the station had none, the value it read from its group's row or from every station's;
// a value stored nowhere but shown with its default replaces that default.
TEST_F(SetupSaves, AChangeLogsTheValueTheAttendantSawAsItsOldValue)
{
    const std::string group = id.substr(0, id.find('_'));
    struct Case {
        const char* name;
        const char* global;   // the rows before the change, nullptr: none
        const char* group;
        const char* own;
        const char* seen;     // what the attendant saw: the old value of the change's row
    };
    const Case cases[] = {
        {"SS_SEEN_GLOBAL", "75", nullptr, nullptr, "75"},
        {"SS_SEEN_GROUP", "75", "60", nullptr, "60"},
        {"SS_SEEN_OWN", "75", "60", "70", "70"},
        {"SS_SEEN_DEFAULT", nullptr, nullptr, nullptr, "30"},
    };
    // Past the start-up: every read asks the database, which holds the rows put here.
    app->OnStateChange(wsfwk_sdl2::TApplication::AS_RUNNING);
    panel = std::make_unique<DbSetupPanel>(&top);
    int y = 100;
    for (const Case& c : cases) {
        for (const char* table : {"CONFIGURATION", "CONFIGURATION_LOG"})
            SqlOwn(std::string("DELETE FROM ") + table + " WHERE ATTR_NAME = ?", {c.name});
        for (const auto& [owner, value] : {std::pair{std::string("GLOBAL"), c.global}, std::pair{group, c.group},
                                           std::pair{id, c.own}})
            if (value != nullptr)
                PutRow(owner, c.name, value);
        // Read from every domain, written for the station; a default stored nowhere gets 30.
        TAppParam* param = Flushed(app->GetOrSet(c.name, "30", "", "", 0x8F, false));
        ASSERT_EQ(param->GetValue(), c.seen) << c.name;
        param->SetValue("80");
        panel->AddParamEdit(c.name, param, 400, y += 40, 200, 25, 0, 150);
    }

    EXPECT_EQ(panel->SaveData(true), 0) << (panel->messages.empty() ? "" : panel->messages.back());
    for (const Case& c : cases) {
        EXPECT_EQ(Rows(c.name).size(), (c.global != nullptr) + (c.group != nullptr) + 1u) << c.name;
        EXPECT_EQ(Changers(c.name, "80"), std::vector<std::string>{attendant + " from " + c.seen}) << c.name;
        EXPECT_EQ(stationtest::ReadChangeLog("", c.name).size(), 1u) << c.name << ": the attendant's change alone";
    }
}

struct ForAllCase {
    const char* name;
    int mask;           // read domains | write domain << 4
    bool ownRow;        // stored in the station's own row (else only in the global row)
    bool change;        // the panel changes the value before the save
    const char* after;  // the rows afterwards, "@" for the station's id, "#" for its group
};

TEST_F(SetupSaves, TheSaveForAllStationsWritesWhereEveryStationReads)
{
    const std::string group = id.substr(0, id.find('_'));
    const ForAllCase cases[] = {
        // A station value written to the group: every row goes, the group's is written, even unchanged.
        {"SS_ALL_GROUP", 0x4F, true, true, "#=for all"},
        {"SS_ALL_GROUP_SAME", 0x4F, true, false, "#=mine"},
        // A value every station read from the global row: it goes back there, not to one group.
        {"SS_ALL_READ_GLOBAL", 0x4E, false, true, "GLOBAL=for all"},
        {"SS_ALL_WRITE_GLOBAL", 0x2F, true, true, "GLOBAL=for all"},
        // Written only for this station: no other station's row is taken, its own is stored.
        {"SS_ALL_OWN", 0x8F, true, true, "@=for all;GLOBAL=global;SS_OTHER_STATION=theirs;#=theirs"},
        // A parameter of the global domain: stored when changed, nobody's row deleted.
        {"SS_ALL_GLOBAL_ONLY", 0x22, false, true, "GLOBAL=for all;SS_OTHER_STATION=theirs;#=theirs"},
        {"SS_ALL_GLOBAL_SAME", 0x22, false, false, "GLOBAL=outside;SS_OTHER_STATION=theirs;#=theirs"},
    };
    panel = std::make_unique<DbSetupPanel>(&top);
    int y = 100;
    for (const ForAllCase& c : cases) {
        SqlOwn("DELETE FROM CONFIGURATION WHERE ATTR_NAME = ?", {c.name});   // a former run's rows
        TAppParam* param = nullptr;
        if (c.ownRow) {
            param = Stored(c.name, "mine");
            app->GetOrSet(c.name, "x", "", "", c.mask, false);   // the write domain of the case
            PutRow("GLOBAL", c.name, "global");
        } else {
            // Stored by the station, so its reads find the row (a row put beside it stays unseen).
            Flushed(app->CreateParam(c.name, "global", GLOBAL, "", ""));
            param = Flushed(app->GetOrSet(c.name, "x", "", "", c.mask, false));
        }
        ASSERT_FALSE(param->IsNull()) << c.name;
        PutRow("SS_OTHER_STATION", c.name, "theirs");
        PutRow(group, c.name, "theirs");
        if (!c.change)
            PutRow("GLOBAL", c.name, "outside");   // a rewrite of an unchanged global would put "global" back
        if (c.change)
            param->SetValue("for all");
        panel->AddParamEdit(c.name, param, 400, y += 40, 200, 25, 0, 150);
    }

    EXPECT_EQ(panel->SaveForAll(true), 1) << (panel->messages.empty() ? "" : panel->messages.back());
    for (const ForAllCase& c : cases) {
        std::vector<std::string> wanted;
        std::stringstream rows(c.after);
        for (std::string row; std::getline(rows, row, ';');)
            wanted.push_back(row[0] == '@' ? id + row.substr(1) : row[0] == '#' ? group + row.substr(1) : row);
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(Rows(c.name), wanted) << c.name;
        const std::vector<std::string> changers = Changers(c.name, "for all");
        if (c.change) {
            EXPECT_FALSE(changers.empty()) << c.name << ": a changed value has its row";
        }
        for (const std::string& row : changers)
            EXPECT_EQ(row.substr(0, attendant.size()), attendant) << c.name;
    }
    ASSERT_FALSE(panel->messages.empty());
    EXPECT_EQ(panel->messages.back(),
              "PARAMETERS SAVED!|You must RESTART ALL GAMING MACHINES|for the changes to take effect.");
    EXPECT_EQ(panel->afterSave, std::vector<std::string>{"GLOBAL"});
}

TEST_F(SetupSaves, AResetDropsOnlyTheStationsOwnValues)
{
    for (const char* name : {"SS_RESET_OWN", "SS_RESET_GLOBAL"})
        SqlOwn("DELETE FROM CONFIGURATION WHERE ATTR_NAME = ?", {name});
    TAppParam* own = Stored("SS_RESET_OWN", "mine");
    PutRow("GLOBAL", "SS_RESET_OWN", "global");   // after the read, which would find it first
    PutRow("GLOBAL", "SS_RESET_GLOBAL", "global");
    TAppParam* global = Flushed(app->GetOrSet("SS_RESET_GLOBAL", "x", "", "", 0x22, false));
    panel = std::make_unique<DbSetupPanel>(&top);
    panel->AddParamEdit("Own", own, 400, 100, 200, 25, 0, 150);
    panel->AddParamEdit("Global", global, 400, 140, 200, 25, 0, 150);

    EXPECT_EQ(panel->ResetToDefaults(), 0);
    app->TParamMan::Poll();
    app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
    EXPECT_EQ(Rows("SS_RESET_OWN"), std::vector<std::string>{"GLOBAL=global"}) << "the station's row deleted";
    EXPECT_EQ(own->GetValue(), "global") << "falls back to the wider domain";
    EXPECT_EQ(Rows("SS_RESET_GLOBAL"), std::vector<std::string>{"GLOBAL=global"});
    EXPECT_EQ(global->GetValue(), "global");
}

TEST_F(SetupSaves, AWatchedParameterStoredAsksForARestart)
{
    auto* game = new stationtest::TestGameClient();
    game->Register(app.get(), "GameClient1", nullptr);
    game->GetLocks().AddLock(20, TAnyGameClient::LOCK_RESTART_REQUIRED, TLocks::ADD_REPLACE, "Restart required lock",
                             342, "Restart required");
    app->game = game;
    TAppParam* plain = Stored("SS_PLAIN", "1");
    TAppParam* watched = Stored("SS_WATCHED", "1");
    panel = std::make_unique<DbSetupPanel>(&top);
    panel->AddParamEdit("Watched", watched, 400, 100, 200, 25, 0, 150);
    auto other = std::make_unique<DbSetupPanel>(&top);
    other->AddParamEdit("Plain", plain, 400, 100, 200, 25, 0, 150);

    plain->SetValue("2");
    EXPECT_EQ(other->SaveData(true), 0);
    EXPECT_FALSE(game->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED)) << "nothing watched was stored";
    EXPECT_EQ(other->messages.back(), "|PARAMETERS SAVED!|");

    panel->ReleaseParams();
    watched->SetValue("2");
    EXPECT_EQ(panel->SaveData(true), 1);
    EXPECT_TRUE(game->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED));
    ASSERT_FALSE(panel->messages.empty());
    EXPECT_EQ(panel->messages.back(),
              "PARAMETERS SAVED!|You must RESTART THE GAMING MACHINE|for the changes to take effect.");
    EXPECT_EQ(Rows("SS_WATCHED"), std::vector<std::string>{id + "=2"});
    other.reset();
}

TEST_F(SetupSaves, ASaveBehindACutLinkSaysItIsPendingAndIsStoredLater)
{
    TAppParam* param = Stored("SS_PENDING", "before");
    panel = std::make_unique<DbSetupPanel>(&top);
    panel->AddParamEdit("Pending", param, 400, 100, 200, 25, 0, 150);
    app->GetDBManager()->callerWaitMs = 500;
    link.SetMode(stationtest::TcpForwarder::Mode::Refuse);
    link.ResetAll();
    param->SetValue("during");

    EXPECT_EQ(panel->SaveData(true), 0);
    ASSERT_FALSE(panel->messages.empty());
    EXPECT_EQ(panel->messages.back(), "|Stored when the database answers: SS_PENDING|Not saved yet.");
    EXPECT_TRUE(panel->afterSave.empty()) << "the hook follows only a committed save";

    link.SetMode(stationtest::TcpForwarder::Mode::Pass);
    ASSERT_TRUE(stationtest::WaitFor([&] { return app->GetDBManager()->IsConnected(); }))
        << "the station never connected again";
    app->GetDBManager()->callerWaitMs = stationtest::BoundMs();
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->RetryFailedStores();
        app->TParamMan::Poll();
        return Rows("SS_PENDING") == std::vector<std::string>{id + "=during"};
    })) << "the row never came";
}

} // namespace
} // namespace menutest
