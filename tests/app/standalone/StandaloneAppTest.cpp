// The stand-alone station's base: the backup document, the critical parameters, the TILT lock
// that only a restart clears, the casino host link's lock, the restart lock of watched parameters
// and the disk sync thread.
#include "app/TStandaloneApplication.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "sas/TStationSAS.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"

#include <json/json.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

namespace {

using wsfwk_sdl2::TAppParam;

// The game client's lock table as the client registers it (the restart lock at level 20).
struct ClientLocks {
    // The tests below read this lock by its id 30; 20 is its level.
    ClientLocks() { locks.AddLock(20, 30, TLocks::ADD_REPLACE, "Restart required lock", 342, "Restart required"); }
    TLocks locks{"client", 0};
};

// The smallest application that can be created: it fills in the required overrides, makes the link
// handlers callable from a test, and takes its lock table from outside through locks.
class StandaloneApp : public TStandaloneApplication {
public:
    // The default path names no existing file, so tests that are not about the backup run without
    // one.
    explicit StandaloneApp(const std::string& backup = "/nonexistent/backup.chk") : TStandaloneApplication(backup) {}
    // The thread is joined here, while this class's overrides still exist. Once this destructor
    // has finished, virtual calls would reach the base class instead.
    ~StandaloneApp() override { JoinDrawThread(); }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 1; }
    TLocks* GetClientLocks() override { return locks; }
    using TStandaloneApplication::OnSASLinkDown;
    using TStandaloneApplication::OnSASLinkUp;
    // Runs what was posted on queue 0, as one main-loop pass would.
    void Pass()
    {
        // The order matters: posted actions are handled first, then the main queue is run, so the
        // tests can post an action and check its effect after a single pass.
        ProcessPostedActions();
        ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    }
    // Not owned. While it is null the application has no client lock table, so it must be set
    // before Init() if the locks are to be registered.
    TLocks* locks = nullptr;
};

class StandaloneFixture : public ::testing::Test {
protected:
    // The recorder goes in before an application exists, because the disk sync thread flushes
    // through it as soon as the application is initialised.
    void SetUp() override { MyUtils::SetCommandRunner(&commands); }
    void TearDown() override
    {
        // The SAS module listens to parameters the application owns: it goes first, as the
        // application's shutdown step deletes its modules before the parameters go.
        sas.reset();
        // The application goes before the runner is taken away: its end joins the sync thread,
        // which may still be using the recorder.
        app.reset();
        MyUtils::SetCommandRunner(nullptr);
    }
    // Brings the parts up in the order they need: the application, its lock table, the SAS module
    // on the same table, and Init() last. The check on Init() is non-fatal because a fatal one
    // cannot be used in a function that returns a value.
    StandaloneApp& Start(const std::string& backup = "/nonexistent/backup.chk")
    {
        app = std::make_unique<StandaloneApp>(backup);
        app->locks = &client.locks;
        sas = std::make_unique<TStationSAS>(&client.locks);
        EXPECT_EQ(app->Init(), 0);
        return *app;
    }
    // Counts only the recorded calls of kind "sync", so other commands the application runs do not
    // disturb the disk sync test.
    int Syncs()
    {
        int n = 0;
        for (const auto& call : commands.Calls())
            n += call.kind == "sync";
        return n;
    }
    MyUtils::RecordingCommandRunner commands;
    // Declared before app and sas, which hold pointers to its table, so it is destroyed after
    // them.
    ClientLocks client;
    std::unique_ptr<StandaloneApp> app;
    std::unique_ptr<TStationSAS> sas;
};

// ---- the backup document ------------------------------------------------------------------------

struct BackupCase {
    const char* name;
    std::optional<std::string> content;   // none: no file
    bool isObject;
    std::optional<std::string> version;   // the "Version" text read from it
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the raw bytes.
void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.name; }

class BackupDocument : public ::testing::TestWithParam<BackupCase> {};

TEST_P(BackupDocument, IsReadOnceAndOnlyAsAnObject)
{
    const BackupCase& c = GetParam();
    stationtest::TempDir dir;
    const std::string path = dir / "backup.chk";
    // Without content no file is written, and the path inside the fresh folder leads nowhere.
    if (c.content)
        std::ofstream(path) << *c.content;
    // Init() is not called: the backup can be read from an application that has only been
    // constructed.
    StandaloneApp app(path);
    EXPECT_EQ(app.GetBackupDocument().isObject(), c.isObject);
    std::string version;
    EXPECT_EQ(app.GetBackupText("Version", version), c.version.has_value());
    if (c.version) {
        EXPECT_EQ(version, *c.version);
    }
}

// The array row is valid JSON and contains the word "Version", yet is refused because it is no
// object. In the row with the number 7 the document is accepted, but the version is not, since
// only a text counts.
INSTANTIATE_TEST_SUITE_P(
    Station, BackupDocument,
    ::testing::Values(BackupCase{"no file", std::nullopt, false, std::nullopt},
                      BackupCase{"not JSON", "CORE=abc\n", false, std::nullopt},
                      BackupCase{"JSON but no object", "[\"Version\", \"7.0\"]", false, std::nullopt},
                      BackupCase{"object with comments", "/* backup */ {\"Version\": \"7.0\", // station\n"
                                                         "\"CORE\": \"0123\"}",
                                 true, "7.0"},
                      BackupCase{"version that is no text", "{\"Version\": 7}", true, std::nullopt},
                      BackupCase{"empty object", "{}", true, std::nullopt}));

// ---- critical parameters ------------------------------------------------------------------------

TEST(CriticalNames, AreTheNinetyFourOfTheInstallation)
{
    const auto& names = TStandaloneApplication::CriticalNames();
    EXPECT_EQ(names.size(), 94u);
    for (const char* name : {"ADMIN_KEY_PORT", "BILL_1_VALUE", "BILL_14_VALUE", "JURISDICTION",
                             "LOCK_IF_ONLINE_COMMUNICATION_ERROR", "VIRTUAL_CREDIT_COEFF_3"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // The bill values end at 14, so this guards the upper end of that series.
    EXPECT_EQ(std::find(names.begin(), names.end(), "BILL_15_VALUE"), names.end());
}

TEST_F(StandaloneFixture, CriticalParameterChangeIsAnnouncedOnce)
{
    StandaloneApp& a = Start();
    std::vector<void*> announced;
    a.AddActionListener("DBParameterChanged",
                        new wsfwk_sdl2::TahLambda([&](const std::string&, void* data) { announced.push_back(data); }),
                        wsfwk_sdl2::AHT_MAIN);
    // Both parameters are created with the same flags, so those cannot be what makes only the
    // first one reported.
    TAppParam* critical = a.GetOrSet("MAX_CREDITS", "100", "Max credits", "", 1 | (1 << 4));
    TAppParam* plain = a.GetOrSet("SCREEN_SAVER", "60", "Screen saver", "", 1 | (1 << 4));
    ASSERT_TRUE(critical->IsReported());
    EXPECT_FALSE(plain->IsReported());
    // Creating the parameters may already have queued announcements. They are run and thrown away
    // here, so that the list below holds only what the two saves cause.
    a.Pass();
    announced.clear();

    critical->SetValue("200");
    critical->Save(0);
    plain->SetValue("30");
    plain->Save(0);
    a.Pass();
    // The comparison covers the whole list, so it fails on a second announcement as well as on one
    // for the plain parameter.
    EXPECT_EQ(announced, std::vector<void*>{critical});
    // This count is not reset along with the list, so 1 also means that creating the parameters
    // was not counted.
    EXPECT_EQ(sas->ReportedChanges(), 1);
}

// ---- locks --------------------------------------------------------------------------------------

TEST_F(StandaloneFixture, TiltLockIsSetOnceAndNeverUnlocked)
{
    StandaloneApp& a = Start();
    ASSERT_NE(client.locks.GetGroup(TStandaloneApplication::kTiltGroupLevel), nullptr);
    EXPECT_FALSE(client.locks.IsLocked(17));
    client.locks.Lock(17);
    EXPECT_TRUE(client.locks.IsLocked(17));
    EXPECT_TRUE(client.locks.IsLevelLocked(TStandaloneApplication::kTiltGroupLevel));
    // The ordinary unlock is tried first, then the forced one; both must leave the lock set.
    client.locks.Unlock(17);
    EXPECT_TRUE(client.locks.IsLocked(17)) << "only a restart clears a TILT";
    client.locks.SetLockState(17, false, true);
    EXPECT_TRUE(client.locks.IsLocked(17)) << "not even forced";
    (void)a;
}

TEST_F(StandaloneFixture, TiltRequestedBeforeTheLockExistsIsSetWhenItDoes)
{
    // Start() is not used because the request has to come before the lock table is attached and
    // Init() runs. The request must be remembered until then.
    app = std::make_unique<StandaloneApp>();
    app->RequestTilt("instance registration failed");
    EXPECT_FALSE(client.locks.IsLocked(17));
    app->locks = &client.locks;
    ASSERT_EQ(app->Init(), 0);
    EXPECT_TRUE(client.locks.IsLocked(17));
}

struct LinkCase {
    const char* name;
    // Kept as text because it is stored that way: "yes" is no number and acts like "0".
    const char* lockIfDown;   // "LOCK_IF_ONLINE_COMMUNICATION_ERROR"
    bool lockedAfterDown;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SasLink : public StandaloneFixture, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SasLink, DownLocksOnlyWhenAskedUpAlwaysUnlocks)
{
    const LinkCase& c = GetParam();
    StandaloneApp& a = Start();
    a.CreateParam("LOCK_IF_ONLINE_COMMUNICATION_ERROR", c.lockIfDown, 2, "", "");
    // The action is posted, not called directly, so the test also covers that Init() connected the
    // handler to this name.
    a.PostAction("SAS_LinkDown", nullptr, wsfwk_sdl2::AHT_ANY);
    a.Pass();
    EXPECT_EQ(client.locks.IsLocked(19), c.lockedAfterDown);
    // The setting changed while the link was down does not keep the lock.
    a.CreateParam("LOCK_IF_ONLINE_COMMUNICATION_ERROR", "0", 2, "", "");
    // The setting is "0" by now, but the lock must still go, so the release may not depend on it.
    a.PostAction("SAS_LinkUp", nullptr, wsfwk_sdl2::AHT_ANY);
    a.Pass();
    EXPECT_FALSE(client.locks.IsLocked(19));
}

INSTANTIATE_TEST_SUITE_P(Station, SasLink,
                         ::testing::Values(LinkCase{"lock wanted", "1", true}, LinkCase{"no lock wanted", "0", false},
                                           LinkCase{"not a number", "yes", false}));

TEST_F(StandaloneFixture, SasLinkWithoutTheSasLocksChangesNothing)
{
    StandaloneApp& a = Start();
    // Removing the module and switching to a fresh table leaves the handler without the lock it
    // would set. The setting is "1", so the missing lock is the only reason for level 0.
    sas.reset();
    TLocks bare{"client", 0};
    a.locks = &bare;
    a.CreateParam("LOCK_IF_ONLINE_COMMUNICATION_ERROR", "1", 2, "", "");
    a.OnSASLinkDown();
    EXPECT_EQ(bare.GetLockLevel(), 0);
}

TEST_F(StandaloneFixture, StoredJurisdictionChangeRequiresARestart)
{
    StandaloneApp& a = Start();
    TAppParam* jurisdiction = a.GetParam("JURISDICTION", 3);
    ASSERT_NE(jurisdiction, nullptr);
    // SetValue() alone changes the value in memory; the lock follows from Save(). No pass is run
    // in between, so the reaction to the save is immediate.
    jurisdiction->SetValue("PANAMA");
    EXPECT_FALSE(client.locks.IsLocked(30)) << "a value not stored yet changes nothing";
    jurisdiction->Save(0);
    EXPECT_TRUE(client.locks.IsLocked(30));
}

// A value watched with the one the station plays with: the lock holds while the stored value
// differs, and goes when the change is undone.
TEST_F(StandaloneFixture, AWatchedValueSetBackReleasesTheRestartLock)
{
    StandaloneApp& a = Start();
    a.CreateParam("MAX_BET_35_1", "30", 2, "", "")->Save(0);
    // The watch starts after 30 has been stored, which makes 30 the value to compare with. Storing
    // 50 then sets the lock, and storing 30 again releases it.
    a.WatchAppliedParam("MAX_BET_35_1");
    a.CreateParam("MAX_BET_35_1", "50", 8, "", "")->Save(0);
    EXPECT_TRUE(client.locks.IsLocked(30));
    a.CreateParam("MAX_BET_35_1", "30", 8, "", "")->Save(0);
    EXPECT_FALSE(client.locks.IsLocked(30)) << "played with again";
}

// ---- disk sync ----------------------------------------------------------------------------------

TEST_F(StandaloneFixture, DiskSyncRunsAtOnceAndStopsWithTheApplication)
{
    Start();
    EXPECT_TRUE(app->IsDiskSyncRunning());
    // The flush comes from another thread, so the test waits for it instead of expecting it right
    // after Init().
    EXPECT_TRUE(stationtest::WaitFor([&] { return Syncs() > 0; })) << "waited for the first flush";
    EXPECT_EQ(Syncs(), 1) << "the first flush comes at once, the next only after 5 s";
    sas.reset();   // the SAS module listens to the application's parameters: it goes first
    app.reset();   // joins the thread
    // The count is read after the join, so a flush that was still under way at shutdown is already
    // included.
    const int after = Syncs();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Syncs(), after);
}

TEST(StandaloneWithoutClient, InitSkipsTheLocks)
{
    MyUtils::RecordingCommandRunner commands;
    MyUtils::SetCommandRunner(&commands);
    {
        // The inner block ends the application while the recorder is still installed. Its locks
        // pointer stays null, so Init() and the three handlers called here must all cope without a
        // lock table.
        StandaloneApp app;
        EXPECT_EQ(app.Init(), 0);
        app.OnSASLinkDown();
        app.OnSASLinkUp();
        app.OnRestartRequired();
    }
    MyUtils::SetCommandRunner(nullptr);
}

} // namespace
