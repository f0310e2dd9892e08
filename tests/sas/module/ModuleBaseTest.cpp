// The SAS module base in the station's application: its load from the start record, the link's
// edges with sas-host on a pty, the store file, the handpay handlers and the host's locks.
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"
#include "support/sas/SasHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

class SasModuleBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        MyUtils::SetStatusFileWriter(&files);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetParam("OldGamesDir", dir.path());
    }
    void TearDown() override
    {
        Drop();
        app.reset();
        MyUtils::SetStatusFileWriter(nullptr);
    }
    // A module made with or without the game client's lock table.
    TSASModule& Make(bool withClient = true)
    {
        if (withClient && client == nullptr) {
            client = new stationtest::TestGameClient();
            client->Register(app.get(), "GameClient1", nullptr);
        }
        Drop();
        module = new TSASModule(withClient ? &client->GetLocks() : nullptr);
        module->Register(app.get(), "SAS1", nullptr);
        return *module;
    }
    void Drop()
    {
        if (module == nullptr) return;
        module->Unload();
        app->RemoveModule(module);
        delete module;
        module = nullptr;
    }
    static SASStartData Start(const std::string& port, uint8_t address = 1, int64_t linkDownMs = 5000)
    {
        SASStartData d;
        std::strncpy(d.port, port.c_str(), sizeof d.port - 1);
        d.portSpeed = 19200;
        d.address = address;
        d.commTimeoutMs = linkDownMs;
        d.responseTimeoutMs = 50;
        return d;
    }
    static ::testing::AssertionResult Reading(TSASModule& m)
    {
        if (stationtest::WaitFor([&] { return m.GetChannel()->Link().IsReading(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the link never read its port";
    }
    size_t Count(const std::string& entry) const
    {
        const auto w = files.Writes();
        return static_cast<size_t>(std::count(w.begin(), w.end(), dir.path() + "/VER|" + entry));
    }
    std::string LastStatus() const
    {
        std::string last;
        for (const std::string& w : files.Writes())
            if (w.find("|sas.status|") != std::string::npos) last = w.substr(w.rfind('|') + 1);
        return last;
    }

    MyUtils::RecordingStatusFileWriter files;
    stationtest::TempDir dir{"sas-module"};
    std::unique_ptr<stationtest::GameTestApp> app;
    stationtest::TestGameClient* client = nullptr;
    TSASModule* module = nullptr; // registered with the application
};

TEST_F(SasModuleBase, TheStartRecordIsCheckedAndItsLinkDownTimeBounded)
{
    struct Row {
        int address;
        int64_t linkDownMs;
        int32_t result;
        int64_t kept;
    };
    for (const Row r : {Row{0, 5000, -1, 0}, Row{128, 5000, -1, 0}, Row{127, 0, 0, 5000}, Row{127, 250000, 0, 5000},
                        Row{1, 200000, 0, 200000}, Row{1, 1200, 0, 1200}}) {
        TSASModule& m = Make();
        SASStartData d = Start("/dev/pts/9", static_cast<uint8_t>(r.address), r.linkDownMs);
        EXPECT_EQ(m.Load(&d), r.result) << r.address << " " << r.linkDownMs;
        if (r.result == 0) {
            EXPECT_EQ(m.GetStartData().commTimeoutMs, r.kept) << r.linkDownMs;
        }
        module->Unload();
    }
    EXPECT_EQ(Make().Load(nullptr), -1);
}

TEST_F(SasModuleBase, BeforeStartTheLinkIsNotLoadedAndDown)
{
    TSASModule& m = Make();
    SASStartData d = Start("/dev/pts/9");
    ASSERT_EQ(m.Load(&d), 0);
    std::string text;
    EXPECT_EQ(m.GetLinkStatusText(&text), 2);
    EXPECT_EQ(text, "not loaded");
    EXPECT_TRUE(m.IsLinkDown());
    EXPECT_EQ(Count("sas.version|Connecting.."), 1u);
}

TEST_F(SasModuleBase, TheLinksEdgesPostOnceEachAndWriteTheStatusFiles)
{
    sashost::SasHost host;
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    stationtest::ActionLog posted(*app, {"SAS_LinkDown", "SAS_LinkUp"});
    TSASModule& m = Make();
    SASStartData d = Start(host.Path(), 1);
    ASSERT_EQ(m.Load(&d), 0);
    app->GetParam("SAS_BILL_ACCEPTOR_ENABLED", 15)->SetValue("0");
    ASSERT_EQ(m.Start(), 0);
    ASSERT_TRUE(Reading(m));
    EXPECT_EQ(LastStatus(), "LINK OK");
    EXPECT_EQ(Count("sas.version|1@19200bps"), 1u);

    // No host poll yet: the first Poll reports the link down, the next ones nothing more.
    m.Poll();
    m.Poll();
    EXPECT_EQ(posted.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"SAS_LinkDown", 0}}));
    EXPECT_EQ(LastStatus(), "LINK DOWN");
    EXPECT_EQ(app->GetParam("SAS_BILL_ACCEPTOR_ENABLED", 15)->AsString(), "1") << "a lost host re-enables bills";

    host.Sync();
    ASSERT_TRUE(stationtest::WaitFor([&] { return !m.IsLinkDown(); })) << "the link up after the sync poll";
    m.Poll();
    m.Poll();
    EXPECT_EQ(posted.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"SAS_LinkUp", 1}}));
    EXPECT_EQ(LastStatus(), "LINK OK");
    std::string text;
    EXPECT_EQ(m.GetLinkStatusText(&text), 5);
    EXPECT_EQ(text, "communication ok");
    EXPECT_EQ(Count("sas.version|1@19200bps"), 2u);

    // A start over an open channel replaces it: a new channel waits for the host again.
    ASSERT_EQ(m.Start(), 0);
    ASSERT_NE(m.GetChannel(), nullptr);
    EXPECT_FALSE(m.GetChannel()->Link().IsUp());
    m.Stop();
    EXPECT_EQ(LastStatus(), "LINK DOWN");
    EXPECT_EQ(m.GetChannel(), nullptr);
}

TEST_F(SasModuleBase, AMissingStoreIsCreatedWithOneZeroByteAndReadOnce)
{
    TSASModule& m = Make();
    SASStartData d = Start("/dev/pts/9");
    ASSERT_EQ(m.Load(&d), 0);
    const std::string path = dir / "SAS_exceptions.db";
    std::string text = "x";
    ASSERT_TRUE(m.ReadExceptionText(&text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(std::filesystem::file_size(path), 1u);
    // Later reads come from the cache, which writes refresh.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "written behind its back";
    ASSERT_TRUE(m.ReadExceptionText(&text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(m.WriteExceptionText("51|;"));
    ASSERT_TRUE(m.ReadExceptionText(&text));
    EXPECT_EQ(text, "51|;");
    EXPECT_EQ(std::filesystem::file_size(path), 5u) << "the text and its zero";
}

TEST_F(SasModuleBase, HandpayActionsRecordTheHandpayAndRaiseItsException)
{
    sashost::SasHost host;
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    stationtest::ActionLog drain(*app, {});
    TSASModule& m = Make();
    SASStartData d = Start(host.Path(), 1);
    ASSERT_EQ(m.Load(&d), 0);
    ASSERT_EQ(m.Start(), 0);
    ASSERT_TRUE(Reading(m));
    host.SetAnswerWait(400 * stationtest::kTimeFactor);
    host.Sync();
    ASSERT_TRUE(stationtest::WaitFor([&] { return !m.IsLinkDown(); })) << "the link up";

    app->PostAction("DoHandpay", nullptr);
    drain.Drain();
    EXPECT_EQ(m.GetHandpayAmount(), 0u) << "an amount of 0 does nothing";
    EXPECT_EQ(host.GeneralPoll().code, 0x00);
    host.Ack();

    app->PostAction("DoHandpayJP", reinterpret_cast<void*>(intptr_t{12500}));
    drain.Drain();
    EXPECT_EQ(m.GetHandpayAmount(), 12500u);
    EXPECT_EQ(m.GetHandpayType(), 2) << "a jackpot";
    EXPECT_EQ(host.GeneralPoll().code, 0x51);
    host.Ack();
    EXPECT_EQ(host.GeneralPoll().code, 0x00) << "raised once";
    host.Ack();

    app->PostAction("DoHandpay", reinterpret_cast<void*>(intptr_t{300}));
    drain.Drain();
    EXPECT_EQ(m.GetHandpayType(), 1) << "cancelled credits";

    app->PostAction("ONLINE_CashoutLimit", reinterpret_cast<void*>(intptr_t{100}));
    drain.Drain();
    EXPECT_EQ(m.GetCashoutReason(), 2);
}

TEST_F(SasModuleBase, TheHostsLocksCarryTheirMessagesAndLock19FollowsTheLink)
{
    TSASModule& m = Make();
    ASSERT_TRUE(m.HasLockGroup());
    SASStartData d = Start("/dev/pts/999999");
    ASSERT_EQ(m.Load(&d), 0);
    ASSERT_EQ(m.Start(), 0);
    m.Poll();   // the port does not open: the link is down
    TLocks& locks = client->GetLocks();
    app->GetParam("LOCK_IF_ONLINE_COMMUNICATION_ERROR", 3)->SetValue("1");
    locks.Lock(TSASModule::kOnlineSystemDown);
    locks.Unlock(TSASModule::kOnlineSystemDown);
    EXPECT_TRUE(locks.IsLocked(TSASModule::kOnlineSystemDown)) << "kept while the link is down";
    app->GetParam("LOCK_IF_ONLINE_COMMUNICATION_ERROR", 3)->SetValue("0");
    locks.Unlock(TSASModule::kOnlineSystemDown);
    EXPECT_FALSE(locks.IsLocked(TSASModule::kOnlineSystemDown)) << "released once the station need not lock";
}

TEST_F(SasModuleBase, WithoutTheGameClientNoLockIsMade)
{
    TSASModule& m = Make(false);
    EXPECT_FALSE(m.HasLockGroup());
    EXPECT_TRUE(m.IsEnhancedValidationReady());
}

} // namespace
