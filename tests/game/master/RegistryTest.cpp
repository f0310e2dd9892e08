// The wheel registry: choosing the current wheel, merging fresh INSTANCES rows (links made,
// replaced and dropped; records and links that callers hold stay valid), a failed read that keeps
// the wheels, and the whole path from the simulator's own INSTANCES row to a polling link.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "LinkTestSupport.h"
#include "db/TDBManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TimeSource.h"
#include "game/master/MasterAddress.h"
#include "game/master/TRNGManager.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/BareApp.h"
#include "support/fwk/FakePlatform.h"

namespace {

using namespace mastertest;
using Instance = TGameDBSrv::Instance;

// A wheel row; ports of 1023 and less make records without a link.
Instance Row(const std::string& id, const std::string& mac, int port = 1, const std::string& ip = "127.0.0.2",
             const std::string& status = "ONLINE")
{
    Instance r;
    r.ID = id;
    r.TYPE = "RNG";
    r.MAC_ADDRESS = mac;
    r.PHYSICAL_IP = ip;
    r.LISTEN_PORT = port;
    r.STATUS = status;
    // The feature list marks the row as a wheel. The station test below swaps it for another
    // feature and uses a different merge call.
    r.SUPPORTED_FEATURES = {"RNG"};
    r.VALID = true;
    return r;
}

std::string CurrentId(const TRNGManager& r)
{
    RNGDataPtr current = r.GetCurrentInstance();
    return current ? current->GetId() : "<none>";
}

// One selection scenario: the ids are merged in order, the picks run in order, and the wheel that
// is current after the last pick is compared.
struct SelectCase {
    const char* name;
    std::vector<std::string> ids;   // online wheels, in the database's order
    std::vector<std::string> picks; // SelectRNG calls in order ("" selects by RNG_SERVER)
    const char* current;
};

TEST(RegistrySelection, PicksTheWheelByNameThenPrefixThenFirst)
{
    // The lists are arranged so that plain order gives the wrong answer where a stronger rule
    // applies. With WHEEL_2 before WHEEL_1, taking the first would give WHEEL_2, but the
    // RNG_SERVER name wins. With A before OLD_WHEEL_7, the prefix match beats the earlier row.
    const SelectCase cases[] = {
        {"the RNG_SERVER wheel", {"WHEEL_2", "WHEEL_1"}, {""}, "WHEEL_1"},
        {"first with the prefix", {"WHEEL_2", "WHEEL_3"}, {""}, "WHEEL_2"},
        {"prefix anywhere in the id", {"A", "OLD_WHEEL_7"}, {""}, "OLD_WHEEL_7"},
        {"first wheel otherwise", {"A", "B"}, {""}, "A"},
        {"no wheel", {}, {""}, "<none>"},
        {"by its id", {"WHEEL_1", "WHEEL_2"}, {"", "WHEEL_2"}, "WHEEL_2"},
        {"an unknown id keeps the current wheel", {"WHEEL_1", "WHEEL_2"}, {"", "NOPE"}, "WHEEL_1"},
        {"the same id again changes nothing", {"WHEEL_1", "WHEEL_2"}, {"WHEEL_2", "WHEEL_2"}, "WHEEL_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh registry per case keeps one case's selection out of the next, which matters for
        // the cases that expect the current wheel to be kept.
        TRNGManager registry;
        std::vector<Instance> rows;
        // Each row needs its own MAC. Row() gives them all port 1, and a wheel is told apart by
        // MAC and port, so equal MACs would not stand for separate wheels.
        for (size_t i = 0; i < c.ids.size(); ++i)
            rows.push_back(Row(c.ids[i], "MAC" + std::to_string(i)));
        registry.MergeRNGList(rows);
        for (const auto& pick : c.picks)
            registry.SelectRNG(pick);
        EXPECT_EQ(CurrentId(registry), c.current);
    }
}

TEST(RegistryMerge, RowsNotOnlineAndVanishedRowsLeaveTheList)
{
    // An empty second list means the case has a single merge, so these cases say nothing about
    // merging an empty list.
    struct Case {
        const char* name;
        std::vector<Instance> first, second;
        std::vector<std::string> ids;
    };
    // The last two cases show what identifies a wheel. MAC 1 on ports 1 and 2 gives two entries, A
    // and A2, while MAC 1 on port 1 under a new id stays one entry that takes the new name.
    const Case cases[] = {
        {"offline rows are never taken", {Row("A", "1", 1, "127.0.0.2", "OFFLINE"), Row("B", "2")}, {}, {"B"}},
        {"a row turning offline drops its wheel", {Row("A", "1"), Row("B", "2")},
         {Row("A", "1", 1, "127.0.0.2", "OFFLINE"), Row("B", "2")}, {"B"}},
        {"a vanished row drops its wheel", {Row("A", "1"), Row("B", "2"), Row("C", "3")}, {Row("C", "3")}, {"C"}},
        {"vanished while another went offline", {Row("A", "1"), Row("B", "2")},
         {Row("A", "1", 1, "127.0.0.2", "OFFLINE"), Row("C", "3")}, {"C"}},
        {"same MAC on another port is another wheel", {Row("A", "1", 1)}, {Row("A", "1", 1), Row("A2", "1", 2)},
         {"A", "A2"}},
        {"the row's values are taken over", {Row("A", "1")}, {Row("A-renamed", "1")}, {"A-renamed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRNGManager registry;
        registry.MergeRNGList(c.first);
        if (!c.second.empty())
            registry.MergeRNGList(c.second);
        std::vector<std::string> ids;
        for (const auto& rec : registry.GetRNGs())
            ids.push_back(rec->GetId());
        // Comparing whole vectors checks the order as well as the members, so a merge that
        // reorders the remaining wheels fails here.
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(RegistryMerge, ANewAddressGivesTheSameRecordANewLink)
{
    TRNGManager registry;
    // Port 7001 is above the 1023 limit, so this row gets a link. The second merge changes just
    // the IP, leaving MAC and port, and with them the wheel's identity, as they were.
    registry.MergeRNGList({Row("WHEEL_1", "M1", 7001, "127.0.0.2")});
    registry.SelectRNG("");
    // Holding the record lets the later pointer comparison prove that the very same object was
    // updated, not replaced by one with equal values.
    const RNGDataPtr record = registry.GetCurrentInstance();
    ASSERT_TRUE(record);
    MasterLinkPtr oldLink = record->GetLink();
    ASSERT_TRUE(oldLink);

    registry.MergeRNGList({Row("WHEEL_1", "M1", 7001, "127.0.0.3")});
    EXPECT_EQ(registry.GetCurrentInstance(), record);
    EXPECT_EQ(registry.GetSelectedName(), "WHEEL_1");
    const MasterLinkPtr newLink = record->GetLink();
    ASSERT_TRUE(newLink);
    // The old link is still held at this point, so the new one cannot have been allocated at the
    // same address and the pointers must differ if a new link was made.
    EXPECT_NE(newLink, oldLink);
    EXPECT_EQ(whclient_GetHost(newLink.get()), "127.0.0.3");
    // The old link stays usable for whoever still holds it, and goes with its last holder.
    EXPECT_EQ(whclient_GetHost(oldLink.get()), "127.0.0.2");
    // A weak pointer watches the link without owning it. If it has expired after the reset,
    // neither the registry nor the record kept a share of the old link.
    std::weak_ptr<MasterLinkClient> watch = oldLink;
    oldLink.reset();
    EXPECT_TRUE(watch.expired());

    // The same address again: the link stays.
    registry.MergeRNGList({Row("WHEEL_1", "M1", 7001, "127.0.0.3")});
    EXPECT_EQ(record->GetLink(), newLink);
}

TEST(RegistryMerge, ARecordACallerHoldsOutlivesItsRemoval)
{
    TRNGManager registry;
    registry.MergeRNGList({Row("WHEEL_1", "M1", 7001), Row("WHEEL_2", "M2", 7002)});
    // The second wheel is made current so that its removal tests both the list and the selection.
    registry.SelectRNG("WHEEL_2");
    RNGDataPtr held = registry.GetCurrentInstance();
    MasterLinkPtr heldLink = held->GetLink();
    std::weak_ptr<MasterLinkClient> watch = heldLink;

    // WHEEL_2 is absent from this list, which removes it just as an offline status would. The
    // selection becomes empty and does not jump to WHEEL_1.
    registry.MergeRNGList({Row("WHEEL_1", "M1", 7001)});
    EXPECT_EQ(registry.GetRNGCount(), 1);
    EXPECT_EQ(registry.GetCurrentInstance(), nullptr) << "its wheel vanished";
    EXPECT_EQ(registry.GetSelectedName(), "");
    // The caller's copies still work; the removed record no longer holds the link.
    EXPECT_EQ(held->GetId(), "WHEEL_2");
    // The record lives on through the caller's pointer but has let go of its link. That is why the
    // link can expire further down while the record is still held.
    EXPECT_EQ(held->GetLink(), nullptr);
    EXPECT_EQ(whclient_GetPort(heldLink.get()), 7002);
    EXPECT_EQ(whclient_GetPhase(heldLink.get()), 72);
    heldLink.reset();
    EXPECT_TRUE(watch.expired()) << "the link is freed once its last holder lets go";
}

TEST(RegistryMerge, StationRowsGetNoLinks)
{
    TRNGManager registry;
    // Port 7003 would be high enough for a wheel to get a link, so the null link checked below
    // cannot be put down to the port.
    Instance station = Row("TERMINAL_3", "S3", 7003);
    station.SUPPORTED_FEATURES = {"REMOTE_CONTROL"};
    registry.MergeInstanceList({station, Row("TERMINAL_4", "S4", 7004, "127.0.0.2", "OFFLINE")});
    const auto stations = registry.GetInstances();
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0]->GetId(), "TERMINAL_3");
    EXPECT_EQ(stations[0]->GetLink(), nullptr);
    // Stations and wheels are kept in separate lists; merging one kind leaves the other's count
    // alone.
    EXPECT_EQ(registry.GetRNGCount(), 0);
}

TEST(RegistryPoll, ACurrentWheelGoneOfflineIsReplacedWithinThreeSeconds)
{
    // The clock is declared outside the inner block, so the registry is destroyed while its time
    // source still exists and is still installed.
    MyUtils::ManualTimeSource clock;
    MyUtils::SetTimeSource(&clock);
    {
        TRNGManager registry;
        registry.MergeRNGList({Row("WHEEL_1", "M1"), Row("WHEEL_2", "M2")});
        registry.SelectRNG("");
        ASSERT_EQ(CurrentId(registry), "WHEEL_1");
        // The merge clears the current wheel but does not choose another, although WHEEL_2 is
        // online. The replacement is left to Poll().
        registry.MergeRNGList({Row("WHEEL_1", "M1", 1, "127.0.0.2", "OFFLINE"), Row("WHEEL_2", "M2")});
        EXPECT_EQ(CurrentId(registry), "<none>");

        // The two steps straddle the limit: 2999 ms is just short of 3000, and 2 more make 3001.
        // WHEEL_2 is then chosen by prefix, as the RNG_SERVER wheel is no longer listed.
        clock.Advance(2999);
        registry.Poll();
        EXPECT_EQ(CurrentId(registry), "<none>") << "not yet";
        clock.Advance(2);
        registry.Poll();
        EXPECT_EQ(CurrentId(registry), "WHEEL_2");
        EXPECT_FALSE(registry.IsRefreshPending()) << "a refresh without a database ends at once";
    }
    MyUtils::SetTimeSource(nullptr);
}

// The registry loaded in an application with the station database and the simulator, which
// writes its own INSTANCES row.
class LoadedRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& db = stationtest::TestDatabase::Get();
        app = std::make_unique<stationtest::BareApp>();
        auto manager = stationtest::MakeManager();
        manager.release()->Register(app.get(), "DBManager1", nullptr);   // the application owns it
        // The table is emptied before the simulator starts, because the simulator writes its own
        // row on starting. In the reverse order that row would be lost and Load() would find no
        // wheel.
        Sql("DELETE FROM INSTANCES");
        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        sim = std::make_unique<stationtest::MasterSim>(options);
    }
    void TearDown() override
    {
        // The registry is null until Load() has run. It is unloaded first, while the application
        // and the DB manager it works with still exist; the simulator and the DB thread follow.
        if (registry) {
            registry->Unload();
            registry.reset();
        }
        sim.reset();
        app->CloseModules();   // the DB manager: its thread and connection
        app.reset();
    }

    TDBManager* Manager() { return dynamic_cast<TDBManager*>(app->FindModule("DBManager1")); }

    // Runs one statement through the DB manager and waits for the result. Success is exactly 1, so
    // the 0 passed along with the callback counts as failure.
    bool Sql(const std::string& sql)
    {
        return Manager()->ExecuteSync<TGameDBSrv, int>(
                   [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                       return p->ExecuteSQL(sql);
                   },
                   0) == 1;
    }

    void Load()
    {
        // Not registered: the test owns it; it finds the application as the station's one.
        registry = std::make_unique<TRNGManager>();
        // ASSERT_EQ leaves just this helper, not the test that called it. The registry is already
        // stored by then, so TearDown() unloads it after a failed load too.
        ASSERT_EQ(registry->Load(nullptr), 0);
    }

    // Members are destroyed in reverse order, so the application, declared first, outlives the
    // simulator and the registry even without TearDown()'s explicit resets.
    std::unique_ptr<stationtest::BareApp> app;
    std::unique_ptr<stationtest::MasterSim> sim;
    std::unique_ptr<TRNGManager> registry;
};

TEST_F(LoadedRegistry, FindsTheSimulatorsWheelAndPollsIt)
{
    // Key "0" comes back as the phase, 22, and key "2" as the game id, 31. Both are set before
    // Load() so that the new link can pick them up.
    sim->Control("set_items", R"([{"0": 22, "2": 31}])");
    // The station row must be in the table before Load() reads it. It has no RNG feature, so it
    // should turn up among the stations and leave the wheel count at 1.
    ASSERT_TRUE(Sql("INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_STATUS, INSTANCE_MAC_ADDRESS, "
                    "INSTANCE_PHYSICAL_IP, INSTANCE_LISTEN_PORT, INSTANCE_SUPPORTED_FEATURES) VALUES ('TERMINAL_2', "
                    "'TERMINAL', 'ONLINE', 'S2', '127.0.0.1', 7002, 'STANDALONE;REMOTE_CONTROL')"));
    Load();
    EXPECT_EQ(registry->GetRNGCount(), 1);
    EXPECT_EQ(CurrentId(*registry), "WHEEL_1");
    const RNGDataPtr wheel = registry->GetCurrentInstance();
    EXPECT_EQ(wheel->GetInstance().LISTEN_PORT, sim->GamePort());
    EXPECT_EQ(wheel->GetInstance().MAC_ADDRESS, sim->Mac());
    MasterLinkPtr link = registry->GetCurrentLink();
    // The link polls in real time, hence the wait. Both values come in one item, so once the game
    // id is there the phase can be checked without waiting again.
    ASSERT_TRUE(WaitFor([&] { return whclient_GetGameId(link.get()) == 31; }));
    EXPECT_EQ(whclient_GetPhase(link.get()), 22);

    // The record has a phase of its own, which is compared after Poll() has brought it over from
    // the link.
    registry->Poll();
    EXPECT_EQ(wheel->GetPhase(), 22);

    const auto stations = registry->GetInstances();
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0]->GetId(), "TERMINAL_2");

    // The default link goes to the master STATION_MASTER_HOST names, and polls nothing.
    const MasterLinkPtr fallback = registry->GetDefaultLink();
    EXPECT_EQ(whclient_GetHost(fallback.get()), "127.0.0.1");
    EXPECT_EQ(whclient_GetPort(fallback.get()), sim->GamePort());

    // The access code is a secret setting.
    wsfwk_sdl2::TAppParam* code = app->GetParam("WHEELHOST_ACCESS_CODE", 15);
    // An unknown setting is represented by the NullParam object and not by a null pointer, so the
    // check compares addresses.
    ASSERT_NE(code, &wsfwk_sdl2::TAppParam::NullParam);
    EXPECT_TRUE(code->IsSecret());
    EXPECT_EQ(app->GetParam("RNG_SERVER", 15)->GetValue(), "WHEEL_1");
    EXPECT_NE(app->FindTask(registry.get()), nullptr) << "the poll task";

    // A changed access code reaches the link at once.
    code->SetValue("zz9zz9zz");
    // The sequence number is taken before the call, so that the wait below counts calls made from
    // here on and not earlier ones.
    const int64_t since = sim->LastSeq();
    // The call returns 0 even with the wrong code, so its result says nothing about access. The
    // simulator's call log has to show which code arrived.
    ASSERT_EQ(whclient_RunScriptDetach(link.get(), "/WheelHost/call_home.sh"), 0);
    const auto calls = sim->WaitForCalls("RunScriptDetach", 1, since);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].access, "wrong");
    code->SetValue("p7rw3qzt");
}

TEST_F(LoadedRegistry, AFailedReadKeepsTheWheels)
{
    Load();
    ASSERT_EQ(registry->GetRNGCount(), 1);
    struct Case {
        const char* name;
        TRNGManager::InstanceReader reader;
    };
    // The first reader clears the rows and returns a negative result. The registry must go by the
    // result: taking the empty list as valid would drop WHEEL_1. The second checks that an
    // exception counts as a failed read too.
    const Case cases[] = {
        {"read fails", [](auto*, auto&, auto&, auto& rows) { rows.clear(); return -4; }},
        {"read throws", [](auto*, auto&, auto&, auto&) -> int { throw std::runtime_error("connection lost"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry->SetInstanceReader(c.reader);
        // The synchronous form has finished when it returns, so the count and the pending flag can
        // be checked straight away.
        registry->RefreshRNGs(true);
        EXPECT_EQ(registry->GetRNGCount(), 1);
        EXPECT_FALSE(registry->IsRefreshPending());

        registry->RefreshRNGs(false);
        ASSERT_TRUE(WaitFor([&] { return !registry->IsRefreshPending(); })) << "the refresh never ended";
        // Runs whatever the read queued for the main thread. Without it, a merge wrongly queued by
        // a failed read would go unnoticed by the checks below.
        app->ExecuteDeferredMethods();
        EXPECT_EQ(registry->GetRNGCount(), 1);
        EXPECT_EQ(CurrentId(*registry), "WHEEL_1");
    }
    // A good read again: the merge comes on the main thread.
    registry->SetInstanceReader(nullptr);
    // This read succeeds but finds the wheel offline, so the wheel does leave the list, in
    // contrast to the failed reads above.
    sim->Control("set_instance", R"(["OFFLINE"])");
    registry->RefreshRNGs(false);
    // The condition itself runs the deferred methods, since the merge happens there. Just waiting
    // would leave the count at 1 until the time ran out.
    ASSERT_TRUE(WaitFor([&] {
        app->ExecuteDeferredMethods();
        return registry->GetRNGCount() == 0;
    }));
    EXPECT_EQ(CurrentId(*registry), "<none>");
    EXPECT_FALSE(registry->IsRefreshPending());
}

TEST_F(LoadedRegistry, ASyncRefreshWaitsAtMostTheCallerBoundForAStalledRead)
{
    Load();
    ASSERT_EQ(registry->GetRNGCount(), 1);
    // A read that hangs (a stalled database) until the test lets it go; its own bound only keeps a
    // broken build from hanging the test binary.
    std::mutex mutex;
    // The mutex guards all three flags, which the reader shares with the test by reference. The
    // test therefore has to see the read end before these locals go out of scope.
    std::condition_variable changed;
    bool release = false;
    bool entered = false;
    bool ended = false;
    registry->SetInstanceReader([&](auto*, auto&, auto&, std::vector<Instance>& rows) {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        // Waiting gives up the mutex, so the test can lock it to look at the flags and to set
        // release while the read hangs.
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
        // The late read reports success with five rows, so nothing but its lateness can be the
        // reason for dropping them.
        rows.assign(5, Row("WHEEL_X", "AA"));   // written into the read's own rows, long after the wait
        ended = true;
        return 5;
    });
    // The caller's bound of 200 ms is far below the reader's 60 seconds, so a refresh that returns
    // with ended still false must have given up at its own bound.
    Manager()->callerWaitMs.store(200);

    registry->RefreshRNGs(true);
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_FALSE(ended) << "the refresh waited for the stalled read instead of its bound";
        // The flag is copied under the lock and used after it, so the registry is not called while
        // the reader's mutex is held.
        started = entered;   // a busy DB thread may not have started it: then it was taken back
    }
    EXPECT_EQ(registry->GetRNGCount(), 1) << "the wheels are kept";
    if (started) {
        EXPECT_TRUE(registry->IsRefreshPending()) << "the read under way keeps the refresh pending";
    }
    registry->RefreshRNGs(true);   // while pending: returns at once

    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so the change cannot fall between the reader's check of the flag
        // and its going to sleep, which would lose the notification.
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(WaitFor([&] { return !registry->IsRefreshPending(); })) << "the ended read left the refresh pending";
    EXPECT_EQ(registry->GetRNGCount(), 1) << "a late read's rows are dropped";

    // Back to the real read: a sync refresh merges at once.
    registry->SetInstanceReader(nullptr);
    // The bound is raised from 200 to 5000 ms so that the real database read has time to finish
    // within the synchronous call.
    Manager()->callerWaitMs.store(5000);
    registry->RefreshRNGs(true);
    EXPECT_FALSE(registry->IsRefreshPending());
    EXPECT_EQ(CurrentId(*registry), "WHEEL_1");
}

TEST(RegistryLoad, WithoutTheDatabaseModuleLoadFails)
{
    stationtest::MasterSim sim;   // the default master of this process
    stationtest::BareApp app;
    // Declared last and so destroyed first, while the application and the simulator still exist.
    TRNGManager registry;
    EXPECT_EQ(registry.Load(nullptr), -1);
    // The default link does not depend on the load: it is there and points at the simulator
    // although Load() has just failed.
    EXPECT_EQ(whclient_GetHost(registry.GetDefaultLink().get()), "127.0.0.1");
    EXPECT_EQ(whclient_GetPort(registry.GetDefaultLink().get()), sim.GamePort());
    EXPECT_EQ(registry.GetCurrentInstance(), nullptr);
    registry.Unload();
}

TEST(MasterAddress, OneOverrideMovesTheHostAndThePorts)
{
    struct Case {
        const char* value;
        const char* host;
        int game, clock;
        bool problem;
    };
    // An explicit port replaces both defaults, so 7100 serves game and clock alike. Ports 80 and
    // 70000 are refused: the host is kept, the ports stay 6600 and 6666, and a problem is
    // reported. An unusable host falls back to the loopback address, not to the host used when
    // nothing is set, and a valid port beside it still counts.
    const Case cases[] = {
        {nullptr, "10.5.10.254", 6600, 6666, false},
        {"", "10.5.10.254", 6600, 6666, false},
        {"127.0.0.1", "127.0.0.1", 6600, 6666, false},
        {"127.0.0.1:7100", "127.0.0.1", 7100, 7100, false},
        {"localhost:abc", "localhost", 6600, 6666, true},
        {"127.0.0.1:80", "127.0.0.1", 6600, 6666, true},
        {"127.0.0.1:70000", "127.0.0.1", 6600, 6666, true},
        {":7100", "127.0.0.1", 7100, 7100, true},
        {"host name;rm", "127.0.0.1", 6600, 6666, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        // A fresh string per case, so that a message from an earlier value cannot make a good one
        // look faulty.
        std::string problem;
        const masterlink::MasterEndpoint ep = masterlink::ParseMasterOverride(c.value, &problem);
        EXPECT_EQ(ep.host, c.host);
        EXPECT_EQ(ep.gamePort, c.game);
        EXPECT_EQ(ep.clockPort, c.clock);
        EXPECT_EQ(!problem.empty(), c.problem) << problem;
    }
}

} // namespace
