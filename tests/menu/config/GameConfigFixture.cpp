/*
 * Builds a small station around the game configuration panel and lets tests drive it step by step.
 * SetUp makes the log, screen, application, modules and registry in that order, and TearDown takes
 * them down with the panel first. Progress comes from Pass, which runs the queued work once, and
 * from wait loops that move the fake clock while sleeping a real millisecond so other threads get
 * time. A test normally calls Instances before Open, because the panel builds its tabs from the
 * registry when shown. Stored and Wipe work on connections of their own, so they meet only
 * committed data.
 */
#include "GameConfigFixture.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "game/master/MasterLink.h"
#include "game/master/RNGData.h"
#include "game/meters/TCounterSystem.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "lang/TLangMessages.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"

#include <guichan/actionevent.hpp>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace gameconfigtest {



// An absent row gives nullopt, while a row whose value is NULL gives an empty string, so a test
// can tell "never stored" from "stored empty". If several rows match, the first one fetched
// counts.
std::optional<std::string> Stored(const std::string& client, const std::string& name)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?");
    st->Set(1, client);
    st->Set(2, name);
    st->Execute();
    std::optional<std::string> value;
    if (st->Fetch()) {
        std::string text;
        if (!st->IsNull(1))
            st->Get(1, text);
        value = text;
    }
    st.clear();
    tr->Commit();
    return value;
}

// All ids go in one transaction, so the deletions become visible together at the commit. Parameter
// objects the station already holds are not touched here.
void Wipe(std::initializer_list<const char*> clients)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    for (const char* client : clients) {
        st->Prepare("DELETE FROM CONFIGURATION WHERE CLIENT_IP = ?");
        st->Set(1, std::string(client));
        st->Execute();
    }
    st.clear();
    tr->Commit();
}

stationtest::MasterSim& GameConfigTest::Sim()
{
    // One simulator serves all tests of the process, so its call log carries over from test to
    // test. That is why tests take LastSeq() first and count only the calls after it.
    static stationtest::MasterSim sim;
    return sim;
}

void GameConfigTest::SetUp()
{
    // A skip returns from SetUp at once but TearDown still runs, hence the null checks there.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
    stationtest::TestDatabase::Get();
    Sim().Control("clear_faults");
    log = std::make_unique<stationtest::CapturedLog>();
    ASSERT_TRUE(screen.Open(1920, 1080));
    app = std::make_unique<ConfigStation>();
    ASSERT_EQ(app->Init(), 0);
    app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
    app->CreateParam("ScreenW", "1920", 1, "", "");
    app->CreateParam("WorkingDir", "/opt/station", 1, "", "");
    client = new stationtest::TestGameClient();
    client->Register(app.get(), "GameClient1", nullptr);
    client->GetLocks().AddLock(20, TAnyGameClient::LOCK_RESTART_REQUIRED, TLocks::ADD_REPLACE,
                               "Restart required lock", 342, "Restart required");
    auto* hid = new stationtest::RecordingHumanInputDevices();
    hid->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
    auto* devices = new stationtest::RecordingSystemDevices();
    devices->Register(app.get(), TSystemDevices::ModuleName, nullptr);
    int start = 1;
    counters = new TCounterSystem();
    ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
    keys = new TAdminKeySystem();
    ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
    keys->Enable();
    registry = new TRNGManager();
    ASSERT_EQ(registry->Register(app.get(), "RNGManager1", nullptr), 0);   // not loaded: the test fills it
    auto* lang = new TLangMessages();
    lang->Register(app.get(), "LangMessages1", nullptr, -1);
    // Id 11 is what the tests expect as the default of AUDIO_LANG and as its single option.
    lang->AddLanguage(11, "English");
    lang->SetCurrentLanguage(11);
    whclient_SetAccessCode("p7rw3qzt");   // the simulator's
}

void GameConfigTest::TearDown()
{
    // The worker's last master call ends (its wait runs on the clock) before the panel goes.
    if (panel) {
        EXPECT_TRUE(SettleMoving(50));
    }
    // The panel goes before the modules and the application it works with, and the log capture
    // ends last, after everything else has closed.
    panel.reset();
    TPanelBase::ResetShared();
    if (keys != nullptr)
        keys->Unregister();
    if (counters != nullptr)
        counters->Unregister();
    if (app)
        app->CloseModules();
    app.reset();
    screen.Close();
    log.reset();
}

void GameConfigTest::Instances(const std::vector<std::pair<std::string, std::string>>& instances)
{
    std::vector<TGameDBSrv::Instance> rows;
    for (const auto& [id, type] : instances) {
        TGameDBSrv::Instance row;
        row.ID = id;
        row.TYPE = type;
        row.STATUS = "ONLINE";
        // rows.size() is read before the row is added, so the last part counts from 10: eleven
        // instances end in 10 to 20, all different.
        row.MAC_ADDRESS = "02:00:00:00:07:" + std::to_string(10 + static_cast<int>(rows.size()));
        row.PHYSICAL_IP = "127.0.0.1";
        row.LISTEN_PORT = Sim().GamePort();
        row.SUPPORTED_FEATURES = {"RNG"};
        row.VALID = true;
        rows.push_back(row);
    }
    registry->MergeRNGList(rows);
    if (!instances.empty())
        registry->SelectRNG(instances.front().first);
    // The links connect on the clock.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        // The links need both the moved clock and some real time. With an empty registry the
        // condition holds on the first turn.
        clock.Advance(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (const auto& entry : registry->GetRNGs())
            if (!whclient_IsConnected(entry->GetLink().get()))
                return false;
        return true;
    })) << "the links never connected";
}

void GameConfigTest::Open(bool settle)
{
    // An existing panel is reused, so a test that needs a newly built one must reset it first.
    if (!panel)
        panel = std::make_unique<TGameConfig>(&top, 0, 0, 820, 1000);
    panel->Show();
    Pass();
    if (settle) {
        ASSERT_TRUE(Settle());
    }
    panel->logic();
}

void GameConfigTest::Hide()
{
    panel->Hide();
    Pass();
    // One millisecond past the fade length, so the next drawLogic finds the fade over; the Pass
    // after it runs what the drawing queued.
    clock.Advance(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
    panel->drawLogic(&screen.graphics);
    Pass();
    ASSERT_FALSE(panel->isVisible()) << "the fade-out ended";
}

void GameConfigTest::KeyWith(std::initializer_list<int> rights)
{
    // The text has 51 places, so an index must lie between 0 and 50. KeyWith({24, 44}) gives 'y'
    // at those two places and 'n' elsewhere.
    std::string text(51, 'n');
    for (int r : rights)
        text[static_cast<size_t>(r)] = 'y';
    ASSERT_EQ(keys->KeyIn("_SINGLE_ACCESS_", text), TAdminKeySystem::KEY_ACCEPTED);
}

void GameConfigTest::Pass()
{
    // Each queue gets one turn, so work that a later step queues for an earlier one may wait for
    // the next Pass.
    app->ExecuteDeferredMethods();
    app->ExecuteDeferredDrawMethods(nullptr);
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    app->ProcessTask(0);
}

bool GameConfigTest::Settle() { return SettleMoving(2); }

bool GameConfigTest::SettleMoving(uint32_t stepMs)
{
    return stationtest::WaitFor([&] {
        Pass();
        // Checked before the clock moves: with no job pending, settling leaves the time as it was,
        // which tests of exact delays count on.
        if (panel->PendingJobs() == 0)
            return true;
        clock.Advance(stepMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    });
}

void GameConfigTest::Step(uint32_t ms)
{
    clock.Advance(ms);
    Pass();
}

bool GameConfigTest::Deliver(const std::string& method, size_t count, int64_t since)
{
    return stationtest::WaitFor([&] {
        if (Sim().Calls(method, since).size() >= count)
            return true;
        clock.Advance(20);
        Pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    });
}

void GameConfigTest::Flush()
{
    app->TParamMan::Poll();
    // The empty task is waited for, so database work queued ahead of it is done when this returns.
    app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
}

void GameConfigTest::Touch(gcn::Widget* widget, const std::string& id)
{
    panel->action(gcn::ActionEvent(widget, id));
}

void GameConfigTest::Confirm(TStyleConfirmButton2* button)
{
    ASSERT_NE(button, nullptr);
    for (int press = 0; press < 2; ++press)
        button->action(gcn::ActionEvent(button, button->GetOwnActionId()));
}

void GameConfigTest::Key(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }

std::vector<std::string> GameConfigTest::Scripts(const std::string& method, int64_t since)
{
    std::vector<std::string> scripts;
    for (const auto& call : Sim().Calls(method, since))
        scripts.push_back(call.params);
    return scripts;
}

} // namespace gameconfigtest
