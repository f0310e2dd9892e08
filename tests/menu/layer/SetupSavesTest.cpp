// The setup panel's saves on the Firebird test database, read back on a connection of the test's
// own: only changed parameters are written, at once and without change-log rows; the save for
// every station deletes each bound station parameter's rows everywhere and writes it again; a save behind a cut link says it is pending and the row
// comes once the link is back.
#include "db/TDBApplication.h"
#include "db/TGameDBSrv.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "menu/setup/TSetupBase.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include <guichan/widgets/container.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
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
    std::string mac;
    std::string server;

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
};

TEST_F(SetupSaves, OnlyChangedParametersAreWrittenWithoutChangeLogRows)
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
    EXPECT_EQ(LogRows("SS_CHANGED", "new"), 0);
    ASSERT_FALSE(panel->messages.empty());
    EXPECT_EQ(panel->messages.back(), "|PARAMETERS SAVED!|");
    EXPECT_EQ(panel->afterSave, std::vector<std::string>{id});
}

TEST_F(SetupSaves, TheSaveForAllStationsRewritesStationParametersEverywhere)
{
    TAppParam* station = Stored("SS_ALL_STATION", "mine");
    for (const char* owner : {"SS_OTHER_STATION", "SS_SOME_GROUP", "GLOBAL"})
        SqlOwn("UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES (?, "
               "'SS_ALL_STATION', 'theirs') MATCHING (CLIENT_IP, ATTR_NAME)",
               {owner});
    panel = std::make_unique<DbSetupPanel>(&top);
    panel->AddParamEdit("Station", station, 400, 100, 200, 25, 0, 150);
    station->SetValue("for all");

    EXPECT_EQ(panel->SaveForAll(true), 1) << (panel->messages.empty() ? "" : panel->messages.back());
    EXPECT_EQ(Rows("SS_ALL_STATION"), std::vector<std::string>{id + "=for all"})
        << "every other station's, group's and the global row deleted, this one written again";
    EXPECT_EQ(LogRows("SS_ALL_STATION", "for all"), 0);
    ASSERT_FALSE(panel->messages.empty());
    EXPECT_EQ(panel->messages.back(),
              "PARAMETERS SAVED!|You must RESTART ALL GAMING MACHINES|for the changes to take effect.");
    EXPECT_EQ(panel->afterSave, std::vector<std::string>{"GLOBAL"});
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
