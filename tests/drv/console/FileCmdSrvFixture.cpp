/*
 * Builds a station around the file command service and drives it from the test's thread. SetUp
 * brings up the application, its cleared database rows, the ledger, the keys and the recording
 * modules; the service starts only in LoadService, so a test can first prepare files, credits or a
 * stick. Commands go in as files, the service's threads pick them up, and Pump runs what they
 * posted and gathers the resulting actions in seen. Scans and StickPasses wait on the service's
 * pass counters before they pump, so a test looks at the state only after the threads have been
 * round.
 */
#include "FileCmdSrvFixture.h"

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/platform/UsbStick.h"
#include "game/credit/MoneyCodes.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "support/db/MeterRows.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "game/master/TRNGManager.h"
#include "support/game/GameTestApp.h"
#include "support/game/MasterSim.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace filecmdtest {
namespace {

// "LangMessages1" as the ledger needs it: every text is its default.
class DefaultMessages : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

} // namespace

int32_t FileStation::Init()
{
    CreateParam("MACAddress", "file-command-station", 1, "", "");
    CreateParam("realClientIP", "127.0.0.1", 1, "", "");
    CreateParam("ClientPort", "6667", 1, "", "");
    if (InitDB<TGameDBSrv>() != 0)
        return -1;
    // Every non-negative result of the registration becomes 0, since SetUp asserts that Init
    // returns exactly 0.
    return RegisterWithDB("TERMINAL", {"STANDALONE"}) < 0 ? -1 : 0;
}

void FileStation::OnDBManagerCreated(TDBManager* manager)
{
    stationtest::PointAtTestDatabase(*manager);
    manager->callerWaitMs = stationtest::BoundMs();
    manager->retryPause = [] { return 1u; };
}

int StickRunner::RunSystemCommand(const std::vector<std::string>& argv)
{
    // Recorded before the answer is chosen, so a mount or unmount that is made to fail still shows
    // up in System().
    RecordingCommandRunner::RunSystemCommand(argv);
    // Guards failingDevices and unmountFails, which a test may change while the service is calling
    // in from another thread.
    std::lock_guard<std::mutex> lock(mutex);
    if (!argv.empty() && argv[0] == "/bin/umount")
        return unmountFails ? 32 : 0;
    // Whole arguments are compared: with "/dev/sdb" in the list a mount of /dev/sdb returns 32,
    // while one of /dev/sdb1 returns 0.
    for (const std::string& device : failingDevices)
        for (const std::string& a : argv)
            if (a == device)
                return 32;
    return 0;
}

std::vector<std::string> StickRunner::System() const
{
    std::vector<std::string> lines;
    for (const Call& c : Calls())
        if (c.kind == "system")
            lines.push_back(c.text);
    return lines;
}

void StickRunner::ClearSystem() { Clear(); }

void FileCmdSrvTest::SetUp()
{
    // Installed before the application exists, so the service's mount commands end up in the
    // recorder and not on the host.
    MyUtils::SetCommandRunner(&runner);
    stationtest::TestDatabase::Get();
    diskstats = stickDir / "diskstats";
    std::ofstream(diskstats) << "   8       0 sda 1 2 3\n";
    // The list of disks is the test's own and names just sda, so the disks of the host have no
    // influence on what the stick thread finds.
    MyUtils::Stick().SetDiskStatsPath(diskstats);
    ::chmod(oldGames.path().c_str(), 0750);
    log = std::make_unique<stationtest::CapturedLog>();
    app = std::make_unique<FileStation>();
    // A failed assertion ends SetUp early, yet gtest still calls TearDown, which must therefore
    // cope with members and modules that were not created.
    ASSERT_EQ(app->Init(), 0);
    {
        // Every test starts without money and without stored settings.
        IBPP::Database db = stationtest::TestDatabase::Get().Connect();
        const std::string id = app->GetOwnId();
        stationtest::ExecuteRetried(db, "DELETE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = '" + id + "'");
        // The station can stand on either side of a transfer, and Give books it as the receiver,
        // so both columns are matched.
        stationtest::ExecuteRetried(db, "DELETE FROM CREDIT_TRANSFERS WHERE FROM_IP = '" + id + "' OR TO_IP = '" + id + "'");
        stationtest::ExecuteRetried(db, "DELETE FROM MONETARY WHERE CLIENT_IP = '" + id + "'");
        stationtest::ExecuteRetried(db, "DELETE FROM CONFIGURATION WHERE CLIENT_IP = '" + id + "'");
        db->Disconnect();
    }
    // Has to be the directory that Cmd() and Command() build their paths from, or the service
    // would scan somewhere else.
    app->CreateParam("OldGamesDir", oldGames.path(), 1, "", "");
    app->CreateParam("NETWORK_ADDR_WITHOUT_NUMBER", "10.5.10.", 1, "", "");
    gui = std::make_unique<PinGui>();
    app->SetGui(gui.get());

    // The application owns the module from Register on; client is just a way to reach it.
    client = new LedgerClient();
    client->Register(app.get(), "GameClient1", nullptr);
    (new stationtest::RecordingHumanInputDevices())->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
    devices = new stationtest::RecordingSystemDevices();
    devices->Register(app.get(), TSystemDevices::ModuleName, nullptr);
    auto* acceptor = new stationtest::RecordingMoneyAcceptor();
    acceptor->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
    acceptor->Load(nullptr);
    (new DefaultMessages())->Register(app.get(), "LangMessages1", nullptr);
    ASSERT_EQ(client->Load(nullptr), 0);
    int start = 1;
    counters = new TCounterSystem();
    ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
    keys = new TAdminKeySystem();
    ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
    keys->Enable();
    // The ledger is a member of the client and is not registered here as a module, so it is loaded
    // by hand.
    ASSERT_EQ(client->ledger.Load(nullptr), 0);
    actions = std::make_unique<stationtest::ActionLog>(
        *app, std::vector<std::string>{"SystemMessage", "OnShowExternalMemory", "OnUSBUpdateRequest",
                                       "StartTouchCalibration", "RequestOpenAdminMenuWithFullAccess", "DoHandpay",
                                       "OnPayOutCompleted", "MessageCannotPayoutZero"});
}

void FileCmdSrvTest::TearDown()
{
    // Built on the application, so it has to go while the application still exists.
    actions.reset();
    if (app && app->IsClosing()) {
        // A restart command closed the application: its draw thread closes the modules; wait for
        // it before looking at what is left.
        app->JoinDrawThread();
    }
    // These pointers own nothing and are cleared before the modules behind them go.
    service = nullptr;
    keys = nullptr;
    counters = nullptr;
    if (app) {
        // The modules that wait for their database work go before the DB manager.
        for (const char* name : {TFileCmdSrv::ModuleName, "RNGManager1", TAdminKeySystem::ModuleName,
                                 TCounterSystem::ModuleName})
            if (wsfwk_sdl2::TAppModule* module = app->FindModule(name))
                module->Unregister();
        app->CloseModules();
        // The application was given a plain pointer, which is taken back before gui is destroyed.
        app->SetGui(nullptr);
    }
    app.reset();
    gui.reset();
    // The simulated master goes after the application, whose wheel manager may hold a link to it.
    sim.reset();
    log.reset();
    MyUtils::Stick().SetDiskStatsPath("");
    ::unsetenv("EXPORT_USB_KEY_MOUNT_POINT");
    ::unsetenv("FORGET_HOMES_DIR");
    // The global runner pointer must not outlive the fixture, whose member it points at.
    MyUtils::SetCommandRunner(nullptr);
}

void FileCmdSrvTest::LoadService(const std::string& stickName, int fileMs, int stickMs)
{
    if (!stickName.empty()) {
        app->CreateParam("ExportUSBDevName", stickName, 1, "", "");
        ::setenv("EXPORT_USB_KEY_MOUNT_POINT", stickDir.path().c_str(), 1);
    } else {
        app->CreateParam("ExportUSBDevName", "", 1, "", "");
    }
    service = new TFileCmdSrv();
    // Set before Register, which also loads the module and with that starts the threads that use
    // these periods.
    service->SetIntervals(fileMs, stickMs);
    ASSERT_EQ(service->Register(app.get(), TFileCmdSrv::ModuleName, &fileMs), 0);
}

void FileCmdSrvTest::Pump()
{
    app->ProcessPostedActions();
    app->ProcessTasksAndActions(false);
    const auto drained = actions->Drain();
    // Appended, because Scans and StickPasses pump as well and what they caught must last until
    // the next Seen().
    seen.insert(seen.end(), drained.begin(), drained.end());
}

std::vector<std::pair<std::string, int64_t>> FileCmdSrvTest::Seen()
{
    Pump();
    // Moving out leaves the member empty, so the next call reports only newer actions.
    return std::move(seen);
}

void FileCmdSrvTest::AddWheel()
{
    stationtest::MasterSim::Options options;
    options.id = "WHEEL_FC";
    sim = std::make_unique<stationtest::MasterSim>(options);
    auto* rng = new TRNGManager();
    TGameDBSrv::Instance wheel;
    wheel.ID = "WHEEL_FC";
    wheel.TYPE = "RNG";
    wheel.TYPE_NUMBER = 1;
    wheel.STATUS = "ONLINE";
    wheel.MAC_ADDRESS = sim->Mac();
    wheel.PHYSICAL_IP = "127.0.0.1";
    wheel.LISTEN_PORT = sim->GamePort();
    wheel.SUPPORTED_FEATURES = {"RNG"};
    wheel.VALID = true;
    // Only the simulator's wheel: other test programs may have rows of their own in INSTANCES.
    rng->SetInstanceReader([wheel](TGameDBSrv*, const std::vector<std::string>& required,
                                   const std::vector<std::string>&, std::vector<TGameDBSrv::Instance>& rows) {
        rows.clear();
        // Only a request whose first required feature is RNG gets the wheel; every other one gets
        // an empty list and 0.
        if (!required.empty() && required.front() == "RNG") rows.push_back(wheel);
        return static_cast<int>(rows.size());
    });
    ASSERT_EQ(rng->Register(app.get(), "RNGManager1", nullptr), 0);
    ASSERT_EQ(rng->Load(nullptr), 0);
    // Merged in by hand before it is selected, so the test does not depend on when the instance
    // reader is asked.
    rng->MergeRNGList({wheel});
    rng->SelectRNG("WHEEL_FC");
    ASSERT_NE(rng->GetCurrentLink(), nullptr);
}

void FileCmdSrvTest::Command(const std::string& text, const std::string& name)
{
    // The temporary file lies beside CMD, not in it, so no scan meets it half written, and the
    // rename within one file system puts it in place in a single step. CMD must exist by then,
    // which is why tests call Scans() after LoadService.
    const std::string temp = oldGames / ".command.tmp";
    std::ofstream(temp, std::ios::binary) << text;
    ASSERT_EQ(std::rename(temp.c_str(), (Cmd() + "/" + name).c_str()), 0);
}

void FileCmdSrvTest::Scans(int n)
{
    // Two scans by default, because the one under way may have passed the file already: with the
    // counter at 7 the target is 9, and the scan that brings it to 9 began after this call.
    const uint64_t target = service->FileScans() + static_cast<uint64_t>(n);
    ASSERT_TRUE(stationtest::WaitFor([&] { return service->FileScans() >= target; })) << "the directory was not scanned";
    Pump();
}

void FileCmdSrvTest::StickPasses(int n)
{
    const uint64_t target = service->StickPasses() + static_cast<uint64_t>(n);
    ASSERT_TRUE(stationtest::WaitFor([&] { return service->StickPasses() >= target; })) << "the stick was not looked at";
    Pump();
}

bool FileCmdSrvTest::Locked(uint32_t id) { return client->GetLocks().IsLocked(id); }

void FileCmdSrvTest::Attendant(bool present)
{
    if (present) {
        if (!keys->IsAuthenticated(false)) {
            ASSERT_EQ(keys->GrantFullAccess("PIN check"), TAdminKeySystem::KEY_ACCEPTED);
        }
    } else {
        keys->KeyOut();
        clock.Advance(60000);
    }
    ASSERT_EQ(keys->IsAuthenticated(true), present);
}

void FileCmdSrvTest::Give(int64_t credits)
{
    const std::string station = app->GetOwnId();
    const int r = app->GetDBManager()->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, auto&, auto&) {
            return p->transfer_credit("Test credit", 0, "RARAVIZE", station, credits, credit::CT_CASHABLE);
        },
        -9);
    ASSERT_EQ(r, 0);
    // The transfer is booked in the database; this brings the ledger in memory up to it.
    client->RefreshCredits(true);
}

} // namespace filecmdtest
