// Database events: registered on the provider's connection, posted by another connection, and
// delivered to the callback only when the owner dispatches them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "support/db/TestDatabase.h"
#include "db/TGameDBSrv.h"
#include "support/fwk/WaitFor.h"

using stationtest::TestDatabase;

namespace {

class ProviderEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestDatabase& db = TestDatabase::Get();
        ASSERT_EQ(p.OpenDatabase(db.Server(), db.Path(), db.ScrambledUser(), db.ScrambledPassword()), 0);
        poster = db.Connect();
    }

    // Posts the event `times` times, each from a transaction of its own.
    void Post(const std::string& name, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            auto tr = IBPP::TransactionFactory(poster);
            tr->Start();
            auto st = IBPP::StatementFactory(poster, tr);
            st->Prepare("EXECUTE BLOCK (N VARCHAR(64) = ?) AS BEGIN POST_EVENT N; END");
            st->Set(1, name);
            st->Execute();
            tr->Commit();   // events are delivered on commit
        }
    }

    // Dispatches until the callback has counted `total` posts (the library reports posts on a
    // thread of its own, a moment after the commit, possibly in several parts).
    void DispatchUntilDelivered(int total = 1)
    {
        EXPECT_TRUE(stationtest::WaitFor([&] {
            p.DispatchEvents();
            return Counted() >= total;
        })) << "waited for " << total << " posts to be delivered, " << Counted() << " were";
    }
    int Counted(const std::string& name = "") const
    {
        int n = 0;
        for (const auto& r : received)
            if (name.empty() || r.first == name) n += r.second;
        return n;
    }

    TGameDBSrv p;
    IBPP::Database poster;
    std::vector<std::pair<std::string, int>> received;
};

TEST_F(ProviderEvents, AddEventRegistersANameOnce)
{
    EXPECT_TRUE(p.AddEvent("NEW_CMD_TERMINAL_1"));
    EXPECT_FALSE(p.AddEvent("NEW_CMD_TERMINAL_1"));
    EXPECT_TRUE(p.AddEvent("NEW_CMD_GLOBAL"));
    std::vector<std::string> names;
    p.events->List(names);
    EXPECT_EQ(names, (std::vector<std::string>{"NEW_CMD_TERMINAL_1", "NEW_CMD_GLOBAL"}));
}

TEST_F(ProviderEvents, PostReachesTheCallbackOnlyOnDispatchWithItsCount)
{
    p.eventCallback = [this](const std::string& name, int count) { received.emplace_back(name, count); };
    ASSERT_TRUE(p.AddEvent("NEW_CMD_EV1"));
    ASSERT_TRUE(p.AddEvent("NEW_CMD_EV2"));
    Post("NEW_CMD_EV2", 3);
    Post("SOMETHING_ELSE");

    // Give the library time to record the post: nothing is delivered without a dispatch.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(received.empty());

    DispatchUntilDelivered(3);
    EXPECT_EQ(Counted("NEW_CMD_EV2"), 3);
    EXPECT_EQ(Counted(), 3);   // nothing for the name not posted, nothing for unregistered names

    // A second round on the same registration is counted from the last dispatch.
    received.clear();
    Post("NEW_CMD_EV1");
    DispatchUntilDelivered();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::make_pair(std::string("NEW_CMD_EV1"), 1));
}

TEST_F(ProviderEvents, DroppedNameIsNoLongerDelivered)
{
    p.eventCallback = [this](const std::string& name, int count) { received.emplace_back(name, count); };
    ASSERT_TRUE(p.AddEvent("NEW_CMD_DROP_A"));
    ASSERT_TRUE(p.AddEvent("NEW_CMD_DROP_B"));
    p.DropEvent("NEW_CMD_DROP_A");
    Post("NEW_CMD_DROP_A");
    Post("NEW_CMD_DROP_B");
    DispatchUntilDelivered();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, "NEW_CMD_DROP_B");
}

TEST_F(ProviderEvents, WithoutCallbackTheEventIsDropped)
{
    ASSERT_TRUE(p.AddEvent("NEW_CMD_NOBODY"));
    Post("NEW_CMD_NOBODY");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NO_THROW(p.DispatchEvents());
    p.ibppEventHandler(p.events.get(), "NEW_CMD_NOBODY", 1);   // no callback: nothing happens
}

// A reconnect must not leave the station deaf to the command queue: the names registered before
// are registered again on the new connection, and posts there reach the callback.
TEST_F(ProviderEvents, ReopeningKeepsTheEarlierRegistrations)
{
    ASSERT_TRUE(p.AddEvent("NEW_CMD_REOPEN"));
    ASSERT_TRUE(p.AddEvent("NEW_CMD_DROPPED"));
    p.DropEvent("NEW_CMD_DROPPED");
    ASSERT_EQ(p.OpenDatabase("", "", "", ""), 0);
    std::vector<std::string> names;
    p.events->List(names);
    EXPECT_EQ(names, std::vector<std::string>{"NEW_CMD_REOPEN"});
    EXPECT_FALSE(p.AddEvent("NEW_CMD_REOPEN"));
    p.eventCallback = [this](const std::string& name, int count) { received.emplace_back(name, count); };
    Post("NEW_CMD_REOPEN");
    DispatchUntilDelivered();
    EXPECT_EQ(Counted("NEW_CMD_REOPEN"), 1);
}

} // namespace
