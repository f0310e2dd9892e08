// The player screen at run time in a running station (Xvfb, test database, master simulator), on
// a clock the test steps by hand: the status overlay's timelines (payout box, attendant-key
// warning, idle operator menu), what it shows first when several things block play, the door
// overlay, the screenshot drawing, the round's end, the lady-window scripts, the input rules and
// the start-up sound. The cabinet's money acceptor, system devices and key system answer what
// the test scripts; the bottom panel, board and overlays are the test layout's.
#include "StationFixture.h"
#include "TestLayout.h"

#include "app/TSystemGUI.h"
#include "db/ILangMessageSource.h"
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "drv/cabinet/TCabinetSystemDevices.h"
#include "fwk/core/TAction.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "fwk/util/SysUtils.h"
#include "fwk/base/TextUtils.h"
#include "game/client/TAnyGameClient.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TMessageBox.h"
#include "gui/label/Tlabel.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"
#include "support/game/RecordingBalanceManager.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace stationapp {
namespace {

// ---- the neighbours the status overlay reads, scripted ------------------------------------------

class ScriptedMoneyAcceptor : public TCabinetMoneyAcceptor {
public:
    int32_t Load(void*) override { return 0; }
    int64_t GetPayoutUnitValue(int32_t device) override { return At(unit, device); }
    int64_t GetUnableToPay(int32_t device) const override { return At(unpaid, device); }
    int64_t GetPaidOut(int32_t device) const override { return At(paid, device); }
    bool IsPayoutStalled(int32_t device) const override { return device >= 1 && device <= 3 && stalled[device - 1]; }
    bool IsTestMode() const override { return testMode.load(); }

    std::array<std::atomic<int64_t>, 3> unpaid{}, paid{}, unit{};
    std::array<std::atomic<bool>, 3> stalled{};
    std::atomic<bool> testMode{false};

private:
    static int64_t At(const std::array<std::atomic<int64_t>, 3>& values, int32_t device)
    {
        return device >= 1 && device <= 3 ? values[static_cast<size_t>(device - 1)].load() : 0;
    }
};

class ScriptedDevices : public TCabinetSystemDevices {
public:
    int32_t Load(void*) override { return 0; }
    int32_t Start() override { return 0; }
    int32_t Poll() override { return 0; }
    int32_t GetDoorStatus(bool) const override { return doors.load(); }
    std::atomic<int32_t> doors{0};
};

class ScriptedKeys : public TAdminKeySystem {
public:
    int32_t Load(void*) override { return 0; }
    int32_t Unload() override { return 0; }
    int32_t GetKeyNumber() override { return key.load(); }
    bool IsAuthenticated(bool) override { return authenticated.load(); }
    std::atomic<int32_t> key{-1};
    std::atomic<bool> authenticated{false};
};

// The message tables' stand-in: every text is its default (the action messages need a source).
class DefaultTexts : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

class ScriptedClient : public TAnyGameClient {
public:
    int32_t Load(void*) override { return 0; }
    bool IsGameInError() override { return false; }
    int64_t GetStraightUpWin() override { return 0; }
    void ClearAllBets() override {}
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    stationtest::RecordingBalanceManager ledger;
};

// The test's clock: it follows the real ticks until held, then moves only when the test moves it,
// and follows the real ticks again (from where it stood) when released. It is never destroyed:
// a thread of the station may still be in one of its calls when the real clock is put back.
class SteppedClock : public MyUtils::ITimeSource {
public:
    explicit SteppedClock(MyUtils::ITimeSource& real) : mReal(real) {}
    uint32_t Ticks() override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHeld ? mTicks : mReal.Ticks() + mOffset;
    }
    std::time_t Now() override { return mReal.Now(); }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTicks = mReal.Ticks() + mOffset;
        mHeld = true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOffset = mTicks - mReal.Ticks();
        mHeld = false;
    }
    // Back to the real ticks (once nothing reads this clock any more).
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHeld = false;
        mOffset = 0;
    }
    void Advance(uint32_t ms)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTicks += ms;
    }

private:
    MyUtils::ITimeSource& mReal;
    std::mutex mMutex;
    bool mHeld = false;
    uint32_t mTicks = 0;
    uint32_t mOffset = 0;
};

SteppedClock& TestClock()
{
    static SteppedClock* clock = new SteppedClock(MyUtils::Time());   // before any test installs one
    return *clock;
}

constexpr const char* kWheel = "WHEEL_1";

TGameDBSrv::Instance WheelRow(const stationtest::MasterSim& sim)
{
    TGameDBSrv::Instance wheel;
    wheel.ID = kWheel;
    wheel.TYPE = "RNG";
    wheel.TYPE_NUMBER = 1;
    wheel.STATUS = "ONLINE";
    wheel.MAC_ADDRESS = sim.Mac();
    wheel.PHYSICAL_IP = "127.0.0.1";
    wheel.LISTEN_PORT = sim.GamePort();
    wheel.SUPPORTED_FEATURES = {"RNG"};
    wheel.VALID = true;
    return wheel;
}

// ---- the fixture ----------------------------------------------------------------------------------

class PlayerScreenAtRunTime : public StationFixture {
protected:
    void SetUp() override
    {
        TestClock();
        StationFixture::SetUp();
        if (IsSkipped())
            return;
        sim = std::make_unique<stationtest::MasterSim>();
    }
    void TearDown() override
    {
        StationFixture::TearDown();
        MyUtils::SetTimeSource(nullptr);   // every thread of the station has ended
        TestClock().Reset();
        RemoveTestLayout();
        sim.reset();
    }

    // Starts the station with the test layout and the scripted neighbours. The wheel manager
    // reads the simulator's wheel while it loads and makes it current (the default "RNG_SERVER");
    // its link counts as connected from its first answer, about two seconds later, which a slow
    // build may pass before the player screen is built. With wheelAtStart false the wheel list
    // stays empty until SelectWheel offers the wheel: no current wheel, for as long as the test
    // needs.
    void Start(const std::string& flavour = "KORVA", bool wheelAtStart = true)
    {
        wheelOffered = wheelAtStart;
        InstallTestLayout(true, true, true);
        if (flavour != "KORVA") {
            namespace fs = std::filesystem;
            fs::create_directories(WorkingDir() + "/" + flavour + "/OEM_SKIN1");
            fs::copy_file(Resources() + "/AppFont.ttf", WorkingDir() + "/" + flavour + "/OEM_SKIN1/AppFont.ttf");
        }
        const TGameDBSrv::Instance row = WheelRow(*sim);
        ASSERT_EQ(StartStation([&](TestStation& s) {
                      s.CreateParam("TERMINAL_FLAVOUR", flavour, 1, "", "");
                      s.CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
                      s.roster = [this] {
                          std::vector<station::RosterEntry> roster = StandInRoster();
                          for (station::RosterEntry& e : roster) {
                              if (e.name == "MoneyAcceptor1")
                                  e.create = [this](TRaravizeStandaloneApp&) { return money = new ScriptedMoneyAcceptor(); };
                              else if (e.name == "SystemDevices1")
                                  e.create = [this](TRaravizeStandaloneApp&) { return devices = new ScriptedDevices(); };
                              else if (e.name == "AdminKeySystem1")
                                  e.create = [this](TRaravizeStandaloneApp&) { return keys = new ScriptedKeys(); };
                              else if (e.name == "GameClient1")
                                  e.create = [this](TRaravizeStandaloneApp&) { return client = new ScriptedClient(); };
                              else if (e.name == "LangMessages1" && defaultTexts)
                                  e.create = [](TRaravizeStandaloneApp&) { return new DefaultTexts(); };
                          }
                          return roster;
                      };
                      s.wheels = [this, row] {
                          wheels = new TRNGManager();
                          // Only the simulator's wheel: other test programs may have rows of their own.
                          wheels->SetInstanceReader([this, row](TGameDBSrv*, const std::vector<std::string>& required,
                                                                const std::vector<std::string>&,
                                                                std::vector<TGameDBSrv::Instance>& rows) {
                              rows.clear();
                              if (!required.empty() && required.front() == "RNG" && wheelOffered.load())
                                  rows.push_back(row);
                              return static_cast<int>(rows.size());
                          });
                          return static_cast<wsfwk_sdl2::TAppModule*>(wheels);
                      };
                  }),
                  0);
        ASSERT_NE(money, nullptr);
        ASSERT_NE(devices, nullptr);
        ASSERT_NE(keys, nullptr);
        ASSERT_NE(client, nullptr);
        ASSERT_NE(wheels, nullptr);
    }

    // Runs the station; body runs beside it once the player screen is built, on the test's clock
    // (starting at the real ticks), with the display's pointer kept out: the station's input is
    // what the body hands it. Escape ends the run afterwards.
    void Run(const std::function<void(TSystemGUI&)>& body, bool handClock = true)
    {
        std::thread watcher([&] {
            if (app->WaitForStateFor(wsfwk_sdl2::TApplication::AS_RUNNING, stationtest::BoundMs(30000)) &&
                stationtest::WaitFor([&] { return app->LogHas("HID: no touch screen driver"); }, 15000)) {
                if (auto* gui = dynamic_cast<TSystemGUI*>(app->GetGui())) {
                    MyUtils::SetTimeSource(&TestClock());
                    OnMain([] { IgnoreDisplayPointer(true); });
                    if (handClock)
                        TestClock().Hold();
                    Settle();   // a pointer event read before has been handled
                    body(*gui);
                    TestClock().Release();
                    OnMain([] { IgnoreDisplayPointer(false); });
                }
            } else {
                ADD_FAILURE() << "the player screen was not built";
            }
            app->PushKeyEvent(true, SDLK_ESCAPE, 0);
        });
        app->Run();
        watcher.join();
    }

    // Runs call on the draw thread and waits for it.
    void OnDraw(const std::function<void()>& call)
    {
        std::promise<void> done;
        app->DeferToDraw([&] {
            call();
            done.set_value();
        }, true);
        stationtest::Await(done.get_future(), "the draw thread to run a call");
    }
    // Runs call on the main thread and waits for it.
    void OnMain(const std::function<void()>& call) { app->Defer(call, true, true); }
    // Lets the frame whose tasks ran finish, the main loop run its widget logic once more, and then
    // one whole frame run what that pass queued for the draw thread (an action posted for a
    // draw-thread listener goes through the main loop first). Two calls on a thread span one whole
    // frame or pass: a deferred call runs before that frame's queued actions.
    void Settle()
    {
        OnDraw([] {});
        OnDraw([] {});
        OnMain([] {});
        OnMain([] {});
        OnDraw([] {});
        OnDraw([] {});
    }
    // Moves the clock on at once and lets the tasks that came due run. A task runs once more
    // than its interval has passed since its last run: Step(101) is one status pass.
    void Step(uint32_t ms)
    {
        TestClock().Advance(ms);
        Settle();
    }
    void Pass() { Step(101); }
    template <class F>
    auto UnderGuiLock(F read)
    {
        app->LockGui();
        auto value = read();
        app->UnlockGui();
        return value;
    }
    bool StatusBoxShown(TSystemGUI& gui)
    {
        return UnderGuiLock([&] { return gui.GetStatusBox() != nullptr && gui.GetStatusBox()->isVisible(); });
    }
    // The messages shown since mark (a count of GetShownMessageCount).
    std::vector<TSystemGUI::Message> ShownSince(TSystemGUI& gui, uint64_t mark)
    {
        const std::vector<TSystemGUI::Message> kept = gui.GetShownMessages();
        const uint64_t count = gui.GetShownMessageCount();
        const size_t fresh = static_cast<size_t>(std::min<uint64_t>(count - mark, kept.size()));
        return {kept.end() - static_cast<std::ptrdiff_t>(fresh), kept.end()};
    }
    // On the real clock: the next count messages shown from now on, fewer when they do not
    // come within the time.
    std::vector<TSystemGUI::Message> Collect(TSystemGUI& gui, size_t count, unsigned timeoutMs = 10000)
    {
        const uint64_t mark = gui.GetShownMessageCount();
        stationtest::WaitFor([&] { return gui.GetShownMessageCount() - mark >= count; }, timeoutMs);
        std::vector<TSystemGUI::Message> shown = ShownSince(gui, mark);
        if (shown.size() > count)
            shown.resize(count);
        return shown;
    }
    // On the real clock (the master link paces itself by it): the first message from now on
    // whose first line is line1; empty lines when none comes in time.
    TSystemGUI::Message NextMessage(TSystemGUI& gui, const std::string& line1, unsigned timeoutMs = 10000)
    {
        const uint64_t mark = gui.GetShownMessageCount();
        TSystemGUI::Message found;
        stationtest::WaitFor([&] {
            for (const auto& m : ShownSince(gui, mark))
                if (m.lines[0] == line1) {
                    found = m;
                    return true;
                }
            return false;
        }, timeoutMs);
        return found;
    }
    void SelectWheel()
    {
        if (!wheelOffered.exchange(true)) {
            // A read of the wheel list that ran before the wheel was offered is merged (and its
            // pending flag cleared) before the wheel is merged here: it cannot drop it afterwards.
            ASSERT_TRUE(stationtest::WaitFor([&] { return !wheels->IsRefreshPending(); }, 10000));
        }
        OnMain([&] {
            wheels->MergeRNGList({WheelRow(*sim)});
            wheels->SelectRNG(kWheel);
        });
        ASSERT_TRUE(stationtest::WaitFor([&] {
            MasterLinkPtr link = wheels->GetCurrentLink();
            return link && whclient_IsConnected(link.get());
        }, 10000));
    }
    void SetPhase(int code, int detail)
    {
        sim->Control("set_phase", "[" + std::to_string(code) + ", " + std::to_string(detail) + "]");
        ASSERT_TRUE(stationtest::WaitFor([&] {
            MasterLinkPtr link = wheels->GetCurrentLink();
            return link && whclient_GetPhase(link.get()) == code && whclient_GetPhaseDetail(link.get()) == detail;
        }, 10000)) << "phase " << code;
    }
    // Counts an action's posts on queue 0 from now on.
    std::shared_ptr<std::atomic<int>> Count(const std::string& action)
    {
        auto count = std::make_shared<std::atomic<int>>(0);
        OnMain([&] {
            app->AddActionListener(action, new wsfwk_sdl2::TahLambda([count](const std::string&, void*) { ++*count; }),
                                   wsfwk_sdl2::AHT_MAIN);
        });
        return count;
    }

    std::unique_ptr<stationtest::MasterSim> sim;
    ScriptedMoneyAcceptor* money = nullptr;   // owned by the station's module list
    ScriptedDevices* devices = nullptr;
    ScriptedKeys* keys = nullptr;
    ScriptedClient* client = nullptr;
    TRNGManager* wheels = nullptr;
    std::atomic<bool> wheelOffered{true};   // the wheel manager's reads find the simulator's wheel
    bool defaultTexts = false;              // a message source giving the defaults (set before Start)
};

// ---- the payout box -------------------------------------------------------------------------------

// The amounts are padded on the right; the box shows them trimmed, its amount cells short by the padding.
std::string Amount(double value) { return MyUtils::FloatToStr(2, true, value) + " EUR"; }

TEST_F(PlayerScreenAtRunTime, PayoutBoxShowsTheAmountsAfterItsDelayAndGoesAfterTheLastRefresh)
{
    Start();
    Run([&](TSystemGUI& gui) {
        ASSERT_NE(gui.GetStatusBox(), nullptr);
        Pass();
        // Hopper 1: 20 coins of 100 cents not paid yet, 30 paid.
        money->unit[0] = 100;
        money->paid[0] = 30;
        money->unpaid[0] = 20;
        Pass();   // the last pass that had seen no payout: the delay starts here
        Step(2200);
        EXPECT_FALSE(StatusBoxShown(gui)) << "not before more than 2200 ms have passed";
        Pass();
        ASSERT_TRUE(StatusBoxShown(gui));
        UnderGuiLock([&] {
            TMessageBox& box = *gui.GetStatusBox();
            EXPECT_EQ(box.GetCellText(0, 0), "PAYING, please take your money.");
            EXPECT_EQ(box.GetCellText(0, 1), "");
            EXPECT_EQ(box.GetCellText(0, 2), "Total To Pay:  " + Amount(50));
            EXPECT_EQ(box.GetCellText(0, 3), "Pending To Pay:  " + Amount(20));
            EXPECT_EQ(box.GetCellText(0, 4), "Already Paid:  " + Amount(30));
            return 0;
        });
        // A device that cannot pay changes the first line at the next pass.
        money->stalled[0] = true;
        Pass();
        EXPECT_EQ(UnderGuiLock([&] { return gui.GetStatusBox()->GetCellText(0, 0); }),
                  "PAYOUT EMPTY, please call attendant.");

        // Paid out: the next pass refreshes the box once more, then nothing keeps it up.
        money->stalled[0] = false;
        money->unpaid[0] = 0;
        money->paid[0] = 50;
        Pass();   // the last refresh
        // Shown 1300 ms after its fade-in, then the box's fade-out: gone once the fade's whole
        // period has run.
        const uint32_t lastShown = 1300 + 2 * static_cast<uint32_t>(TMessageBox::kFadeMs);
        Step(lastShown);
        EXPECT_TRUE(StatusBoxShown(gui)) << "still fading at the fade's last millisecond";
        Step(1);
        EXPECT_FALSE(StatusBoxShown(gui)) << "gone once the fade after the last refresh ends";
        Step(3000);
        EXPECT_FALSE(StatusBoxShown(gui));
    });
}

TEST_F(PlayerScreenAtRunTime, PayoutBoxWaitsWhileTheMoneyAcceptorIsInTestMode)
{
    Start();
    Run([&](TSystemGUI& gui) {
        money->testMode = true;
        money->unit[2] = 500;
        money->unpaid[2] = 4;
        Pass();
        Step(3000);
        Pass();
        EXPECT_FALSE(StatusBoxShown(gui)) << "no payout box in test mode";
        // The delay starts with the last pass in test mode.
        money->testMode = false;
        Step(2200);
        EXPECT_FALSE(StatusBoxShown(gui));
        Pass();
        EXPECT_TRUE(StatusBoxShown(gui));
        EXPECT_EQ(UnderGuiLock([&] { return gui.GetStatusBox()->GetCellText(0, 3); }), "Pending To Pay:  " + Amount(20));
    });
}

// ---- attendant key and idle menu --------------------------------------------------------------------

TEST_F(PlayerScreenAtRunTime, KeyWarningAfter2777MsThenEvery500MsWithItsAlarmUntilTheKeyIsPulled)
{
    Start();
    Run([&](TSystemGUI& gui) {
        auto warnings = [&](uint64_t mark) {
            int n = 0;
            for (const auto& m : ShownSince(gui, mark))
                n += m.lines[0] == "WARNING - -- - WARNING" && m.lines[2] == "Please Remove Attendant Key." &&
                     m.ms == 1100;
            return n;
        };
        auto alarms = [&] {
            auto effect = app->FindEffect("remove_card_alarm.wav");
            return effect ? effect->GetPlayCount() : 0u;
        };
        for (int insertion = 0; insertion < 2; ++insertion) {
            SCOPED_TRACE(insertion == 0 ? "first insertion" : "the key put in again");
            const uint32_t alarmsBefore = alarms();
            const uint64_t mark = gui.GetShownMessageCount();
            keys->key = 3;
            Pass();   // the pass that finds the key arms the warning
            Step(2777);
            EXPECT_EQ(warnings(mark), 0) << "not before 2777 ms";
            Step(1);
            EXPECT_EQ(warnings(mark), 1);
            EXPECT_TRUE(app->WaitIdle());
            EXPECT_EQ(alarms(), alarmsBefore + 1);
            for (int repeat = 2; repeat <= 3; ++repeat) {
                Step(500);
                EXPECT_EQ(warnings(mark), repeat - 1) << "not before 500 ms";
                Step(1);
                EXPECT_EQ(warnings(mark), repeat);
            }
            EXPECT_TRUE(app->WaitIdle());
            EXPECT_EQ(alarms(), alarmsBefore + 3);
            keys->key = -1;
            Step(501);
            EXPECT_EQ(warnings(mark), 3) << "pulling the key stops it at the next run";
            for (int i = 0; i < 5; ++i)
                Step(1001);
            EXPECT_EQ(warnings(mark), 3);
        }
        // Full access (-2) counts as a key too.
        const uint64_t mark = gui.GetShownMessageCount();
        keys->key = -2;
        Pass();
        Step(2778);
        EXPECT_EQ(warnings(mark), 1);
        // The operator menu open stops it too, and no new warning is armed while it is open.
        OnDraw([&] { gui.GetMenuPanelWidget()->setVisible(true); });
        Step(501);
        Step(3000);
        Step(3000);
        EXPECT_EQ(warnings(mark), 1);
        keys->key = -1;
        OnDraw([&] { gui.GetMenuPanelWidget()->setVisible(false); });
        Pass();
    });
}

TEST_F(PlayerScreenAtRunTime, IdleOperatorMenuClosesAfterItsDelayUnlessTheAttendantIsStillIn)
{
    Start();
    Run([&](TSystemGUI& gui) {
        auto hides = Count("HideAdminMenu");
        ASSERT_NE(gui.GetMenuPanelWidget(), nullptr);
        auto openMenu = [&] {
            OnDraw([&] { gui.GetMenuPanelWidget()->setVisible(true); });
            ASSERT_TRUE(UnderGuiLock([&] { return gui.IsMenuOpen(); }));
        };
        const std::string closing = "Auto closing AdminMenu after 60s of inactivity...";
        ASSERT_EQ(gui.GetAdminMenuCloseDelay(), 60000u);
        // Authenticated: the idle time starts again instead.
        keys->authenticated = true;
        openMenu();
        Pass();   // the idle time starts
        Step(60000);
        Pass();   // more than the delay: the idle time starts again
        EXPECT_EQ(hides->load(), 0);
        EXPECT_FALSE(app->LogHas(closing));
        // Not authenticated any more: closed once the delay has passed since that restart.
        keys->authenticated = false;
        Step(60000);
        EXPECT_EQ(hides->load(), 0);
        Pass();
        EXPECT_TRUE(stationtest::WaitFor([&] { return hides->load() == 1; })) << "HideAdminMenu posted";
        EXPECT_TRUE(app->LogHas(closing));
        // The menu closes (its own business); a closed menu is not closed again.
        OnDraw([&] { gui.GetMenuPanelWidget()->setVisible(false); });
        Pass();
        Step(60001);
        Pass();
        EXPECT_EQ(hides->load(), 1);
        // Opened again: the idle time starts with the opening.
        OnDraw([&] { gui.GetMenuPanelWidget()->setVisible(true); });
        Pass();
        Step(60000);
        EXPECT_EQ(hides->load(), 1);
        Pass();
        EXPECT_TRUE(stationtest::WaitFor([&] { return hides->load() == 2; }));
    });
}

// ---- what the overlay shows first ------------------------------------------------------------------

TEST_F(PlayerScreenAtRunTime, StationStateLockBeforeLostLinkBeforeErrorPhaseAndTheTestModeOverAll)
{
    Start("KORVA", false);
    Run([&](TSystemGUI& gui) {
        // No current wheel: the link counts as lost.
        ASSERT_FALSE(wheels->GetCurrentLink());
        TSystemGUI::Message m = NextMessage(gui, "CRITICAL ERROR:");
        EXPECT_EQ(m.lines[1], "Communication error with central computer.");
        EXPECT_EQ(m.lines[2], "Please wait...");
        EXPECT_EQ(m.ms, 500);

        // A station lock comes before the lost link; its message split at the first ". ".
        OnMain([&] {
            client->GetLocks().AddLock(5, 77, TLocks::ADD_REPLACE, "Test lock", 0,
                                       "Station stopped. Call the attendant. Now.");
            client->GetLocks().Lock(77);
        });
        m = NextMessage(gui, "--- TEST LOCK ---");
        const auto notice = [&] { return UnderGuiLock([&] { return gui.IsPlayerNoticeShown(); }); };
        EXPECT_TRUE(stationtest::WaitFor(notice)) << "the lock's box: a notice the screen saver leaves in sight";
        EXPECT_EQ(m.lines[1], "Station stopped.");
        EXPECT_EQ(m.lines[2], "Call the attendant. Now.");
        EXPECT_EQ(m.ms, 1000);
        for (const auto& later : Collect(gui, 3))
            EXPECT_EQ(later.lines[0], "--- TEST LOCK ---") << "the lock keeps coming first";

        // The peripheral test mode is written after the station state, in the same pass.
        money->testMode = true;
        m = NextMessage(gui, "");
        EXPECT_EQ(m.lines[1], "--- PERIPHERAL TEST MODE IN PROGRESS ---");
        EXPECT_EQ(m.lines[2], "Please wait.");
        EXPECT_EQ(m.ms, 1000);
        money->testMode = false;

        OnMain([&] { client->GetLocks().Unlock(77); });
        SelectWheel();
        struct PhaseCase {
            int code;
            bool shown;
        } phases[] = {{50, false}, {51, true}, {99, true}, {100, false}, {20, false}};
        for (const PhaseCase& p : phases) {
            SCOPED_TRACE(p.code);
            SetPhase(p.code, 0);
            Settle();   // a pass that read the phase before the change has ended
            // Two messages of an error phase, or two seconds of passes without one.
            const std::vector<TSystemGUI::Message> shown = Collect(gui, 2, p.shown ? 10000 : 2000);
            if (p.shown) {
                // Message 780, the phase's own message and 788: without message tables the
                // lines stay empty, the display time tells the message.
                ASSERT_EQ(shown.size(), 2u);
                EXPECT_EQ(shown.back().ms, 1000);
                EXPECT_EQ(shown.back().lines[0], "");
            } else {
                EXPECT_TRUE(shown.empty()) << shown.front().lines[0] << " | " << shown.front().lines[1];
            }
        }
        // The master's pause is told to the player (the phase's own message, 0), and the round's
        // state line is hidden while the box covers the board.
        TestPanel* panel = LastTestPanel();
        EXPECT_TRUE(panel->stateLineShown.load());
        SetPhase(0, 0);
        const TSystemGUI::Message paused = NextMessage(gui, "--- GAME PAUSED ---");
        EXPECT_EQ(paused.lines[1], "The game is paused. Please wait.");
        EXPECT_EQ(paused.ms, 1000);
        EXPECT_TRUE(stationtest::WaitFor([&] { return !panel->stateLineShown.load(); })) << "the state line under the box";
        SetPhase(22, 0);
        EXPECT_TRUE(stationtest::WaitFor([&] { return panel->stateLineShown.load(); }, 10000)) << "shown once the box is gone";
        EXPECT_TRUE(stationtest::WaitFor([&] { return !notice(); })) << "no box, no lock: nothing keeps the saver away";

        // An error phase, then a lock: the lock wins.
        SetPhase(60, 0);
        OnMain([&] { client->GetLocks().Lock(77); });
        NextMessage(gui, "--- TEST LOCK ---");
        for (const auto& later : Collect(gui, 3))
            EXPECT_EQ(later.lines[0], "--- TEST LOCK ---");
        OnMain([&] { client->GetLocks().Unlock(77); });
    }, false);
}

// One box for one state: while a lock's box stands, an error state's reminder (every 1.5 s) does not
// flip the box to its own text and back; once nothing stops play the reminder shows.
TEST_F(PlayerScreenAtRunTime, AnErrorStatesReminderLeavesTheLockBoxStanding)
{
    defaultTexts = true;
    Start("KORVA", false);
    Run([&](TSystemGUI& gui) {
        SelectWheel();
        SetPhase(22, 0);
        OnMain([&] {
            client->GetLocks().AddLock(5, 77, TLocks::ADD_REPLACE, "Test lock", 0, "Station stopped. Please wait.");
            client->GetLocks().Lock(77);
        });
        NextMessage(gui, "--- TEST LOCK ---");
        ASSERT_TRUE(stationtest::WaitFor([&] { return gui.IsStationStateShown(); }));
        const uint64_t mark = gui.GetShownMessageCount();
        for (int reminder = 0; reminder < 3; ++reminder)
            app->PostAction("SAOnUnregisterError", nullptr, wsfwk_sdl2::AHT_ANY);
        Collect(gui, 6);
        // The reminder's box is the one shown for 2 s (the lock's for 1 s).
        for (const auto& m : ShownSince(gui, mark))
            EXPECT_TRUE(m.lines[0] == "--- TEST LOCK ---" && m.ms == 1000)
                << "the box flipped to: " << m.lines[0] << " | " << m.lines[1] << " (" << m.ms << " ms)";
        EXPECT_GE(ShownSince(gui, mark).size(), 6u);

        OnMain([&] { client->GetLocks().Unlock(77); });
        ASSERT_TRUE(stationtest::WaitFor([&] { return !gui.IsStationStateShown(); }));
        const uint64_t free = gui.GetShownMessageCount();
        app->PostAction("SAOnUnregisterError", nullptr, wsfwk_sdl2::AHT_ANY);
        EXPECT_TRUE(stationtest::WaitFor([&] {
            for (const auto& m : ShownSince(gui, free))
                if (m.ms == 2000)
                    return true;
            return false;
        })) << "the reminder's box never came with nothing else standing; " << [&] {
            std::string seen;
            for (const auto& m : ShownSince(gui, free))
                seen += m.lines[0] + "|" + m.lines[1] + "|" + std::to_string(m.ms) + "; ";
            return seen;
        }();
    }, false);
}

// ---- the door overlay -------------------------------------------------------------------------------

class DoorOverlay : public PlayerScreenAtRunTime, public ::testing::WithParamInterface<const char*> {};

TEST_P(DoorOverlay, MasterDoorsThenStationDoorsAndTheButtonByLock)
{
    const std::string flavour = GetParam();
    const std::string coupola = flavour == "TREVIX" ? "'Shock Sensor'  " : "'main-Cupola Door'  ";
    Start(flavour);
    Run([&](TSystemGUI& gui) {
        SelectWheel();
        struct Case {
            int phase;
            int mask;           // the phase detail: the master's door mask with phase 81
            int stationDoors;   // the station's own open doors
            bool locked;        // a lock level is set (without a lock entry of its own to show)
            std::string line2;
            const char* button;
            bool whenClosed;
        };
        const Case cases[] = {
            {81, 0x3, 0x4, true, "Open doors:  " + coupola + "'main-Big Door'  'Logic Door'  ", "Unlock", true},
            {81, 0x0, 0x0, false, "", "Continue", false},
            {81, 0x0, 0x0, true, "", "Unlock", false},
            {81, 0x1c, 0x0, false, "Open doors:  'main-Small Door'  'main-Logic Door'  'Cupola Guard'  ", "Continue",
             true},
            {81, 0x0, 0xf, false, "Open doors:  'Big Door'  'Deposit Box Door'  'Logic Door'  'Small Door'  ",
             "Continue", true},
            {81, 0x1, 0x0, true, "Open doors:  " + coupola, "Unlock", true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "mask " << c.mask << ", doors " << c.stationDoors
                                              << (c.locked ? ", locked" : ""));
            devices->doors = c.stationDoors;
            OnMain([&] {
                if (c.locked)
                    client->GetLocks().LockLevel(9);
                else
                    client->GetLocks().UnlockLevel(9);
            });
            SetPhase(c.phase, c.mask);
            // The first overlay written after the change (an earlier pass may still show the
            // previous case).
            Collect(gui, 2);
            const TSystemGUI::Message m = NextMessage(gui, "--- DOOR OPENED LOCK ---");
            EXPECT_EQ(m.lines[0], "--- DOOR OPENED LOCK ---");
            EXPECT_EQ(m.lines[1], c.line2);
            EXPECT_EQ(m.lines[2], std::string("Press '") + c.button +
                                      (c.whenClosed ? "' from Attendant menu when closed." : "' from Attendant menu."));
            EXPECT_EQ(m.ms, 1000);
        }
        // Another error phase with a door mask in its detail shows no doors: the mask is only
        // read with phase 81.
        SetPhase(82, 0x3);
        Collect(gui, 2);
        for (const auto& m : Collect(gui, 3))
            EXPECT_NE(m.lines[0], "--- DOOR OPENED LOCK ---");
        OnMain([&] { client->GetLocks().UnlockLevel(9); });
    }, false);
}

INSTANTIATE_TEST_SUITE_P(Station, DoorOverlay, ::testing::Values("KORVA", "TREVIX"));

// ---- screenshot drawing ----------------------------------------------------------------------------

TEST_F(PlayerScreenAtRunTime, ScreenshotModeRestoresEveryVisibilityOnEitherThread)
{
    Start();
    Run([&](TSystemGUI& gui) {
        TestPanel* panel = LastTestPanel();
        TestBoard* board = LastTestBoard();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(board, nullptr);
        auto* help = dynamic_cast<TGuiComponent*>(app->FindModule("Help1"));
        ASSERT_NE(help, nullptr);
        // The widgets a screenshot switches, in a fixed order.
        CountedPanel* side = TestMenuSidePanel();
        ASSERT_NE(side, nullptr);
        std::vector<gcn::Widget*> widgets = {gui.GetMenuPanelWidget(), side, gui.GetPinDialogWidget(),
                                             gui.GetStatusBox(), gui.GetMessageBox()};
        for (CountedPanel* part : panel->parts)
            widgets.push_back(part);
        for (gcn::Widget* w : widgets)
            ASSERT_NE(w, nullptr);
        auto state = [&] {
            std::vector<bool> visible;
            for (gcn::Widget* w : widgets)
                visible.push_back(w->isVisible());
            visible.push_back(help->IsShown());
            return visible;
        };
        const size_t n = widgets.size() + 1;
        // Each widget shown alone, each hidden alone, all and none, from the draw thread and from
        // the main thread (which hands the drawing to the draw thread).
        std::vector<std::vector<bool>> combinations;
        for (size_t i = 0; i < n; ++i) {
            std::vector<bool> one(n, false);
            one[i] = true;
            combinations.push_back(one);
            std::vector<bool> allBut(n, true);
            allBut[i] = false;
            combinations.push_back(allBut);
        }
        combinations.push_back(std::vector<bool>(n, true));
        combinations.push_back(std::vector<bool>(n, false));
        int frames = board->screenshotFrames.load();
        for (const auto& wanted : combinations) {
            for (bool fromMain : {false, true}) {
                std::vector<bool> during, after;
                OnDraw([&] {
                    for (size_t i = 0; i < widgets.size(); ++i)
                        widgets[i]->setVisible(wanted[i]);
                    help->SetVisible(wanted.back());
                });
                if (fromMain) {
                    OnMain([&] { gui.SetScreenshotMode(true); });
                    Settle();
                } else {
                    OnDraw([&] { gui.SetScreenshotMode(true); });
                }
                after = UnderGuiLock([&] { return state(); });
                EXPECT_EQ(after, wanted) << (fromMain ? "from the main thread" : "on the draw thread");
                EXPECT_EQ(board->screenshotFrames.load(), ++frames);
            }
        }
        // What the screenshot's drawing shows: of the panel's parts only the credits panel (even
        // when it was hidden) and the payout panel, which a screenshot does not hide.
        for (bool creditsShown : {true, false}) {
            SCOPED_TRACE(creditsShown ? "credits panel shown" : "credits panel hidden");
            std::vector<int> drawn;
            OnDraw([&] {
                for (CountedPanel* part : panel->parts) {
                    part->setVisible(true);
                    part->draws = 0;
                }
                panel->parts[TestPanel::CREDITS]->setVisible(creditsShown);
                gui.SetScreenshotMode(true);
                for (CountedPanel* part : panel->parts)
                    drawn.push_back(part->draws);
            });
            std::vector<int> expected(TestPanel::PART_COUNT, 0);
            expected[TestPanel::CREDITS] = 1;
            expected[TestPanel::PAYOUT] = 1;
            EXPECT_EQ(drawn, expected);
        }
        // The menu's full-screen panel beside it (the station overview open over the player's
        // screen) is no part of the round's picture.
        int sideDraws = -1;
        OnDraw([&] {
            side->setVisible(true);
            side->draws = 0;
            gui.SetScreenshotMode(true);
            sideDraws = side->draws;
        });
        EXPECT_EQ(sideDraws, 0);
        EXPECT_TRUE(UnderGuiLock([&] { return side->isVisible(); })) << "shown again after the picture";
        OnDraw([&] {
            for (gcn::Widget* w : widgets)
                w->setVisible(false);
            help->SetVisible(false);
        });
    });
}

// ---- the round's end ----------------------------------------------------------------------------------

TEST_F(PlayerScreenAtRunTime, RoundEndAnsweredOnlyWhenPanelBoardAndScreenshotOrKioskAgree)
{
    Start();
    Run([&](TSystemGUI&) {
        TestPanel* panel = LastTestPanel();
        TestBoard* board = LastTestBoard();
        auto* lastGames = dynamic_cast<TestOverlay*>(app->FindModule("LastGames1"));
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(board, nullptr);
        ASSERT_NE(lastGames, nullptr);
        auto answers = Count("OnGUIAfterGameDone");
        struct Case {
            bool panelDone, winsShown, screenshotSaved, kiosk, answered;
        } cases[] = {
            {true, true, true, false, true},   {true, true, false, true, true},  {true, true, false, false, false},
            {false, true, true, true, false},  {true, false, true, true, false}, {false, false, false, false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.panelDone << c.winsShown << c.screenshotSaved << c.kiosk);
            panel->afterGameDone = c.panelDone;
            board->winsShown = c.winsShown;
            lastGames->screenshotSaved = c.screenshotSaved;
            OnMain([&] { app->CreateParam("KIOSK_MODE", c.kiosk ? "1" : "0", 1, "", ""); });
            const int before = answers->load();
            app->PostAction("SAGUIWaitAfterGameDone", nullptr, wsfwk_sdl2::AHT_ANY);
            Settle();
            Settle();
            EXPECT_EQ(answers->load() - before, c.answered ? 1 : 0);
        }
    });
}

// ---- lady window, sound, input --------------------------------------------------------------------------

TEST_F(PlayerScreenAtRunTime, LadyWindowScriptsStartForTheirActions)
{
    Start();
    Run([&](TSystemGUI&) {
        const struct {
            const char* action;
            const char* script;
        } cases[] = {{"ShowLadyWindow", "OnShowLadyWindow.sh"},    {"AttendantMenuOnClose", "OnShowLadyWindow.sh"},
                     {"OnScreenSaverHide", "OnShowLadyWindow.sh"}, {"HideLadyWindow", "OnHideLadyWindow.sh"},
                     {"AttendantMenuOnOpen", "OnHideLadyWindow.sh"}, {"OnScreenSaverShow", "OnHideLadyWindow.sh"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.action);
            commands.Clear();
            app->PostAction(c.action, nullptr, wsfwk_sdl2::AHT_ANY);
            EXPECT_TRUE(stationtest::WaitFor([&] {
                int n = 0;
                for (const auto& call : commands.Calls())
                    n += call.text.find(c.script) != std::string::npos;
                return n >= 1;
            })) << c.script;
            Settle();
            int started = 0, other = 0;
            for (const auto& call : commands.Calls()) {
                started += call.text.find(c.script) != std::string::npos;
                other += call.text.find("LadyWindow.sh") != std::string::npos &&
                         call.text.find(c.script) == std::string::npos;
            }
            EXPECT_EQ(started, 1);
            EXPECT_EQ(other, 0);
        }
    });
}

// A runner whose start of a background command waits until the test lets it go, as the fork of a
// large station program waits on a loaded machine.
class HeldStartRunner : public MyUtils::RecordingCommandRunner {
public:
    void RunShellDetached(const std::string& line, unsigned delayMs) override
    {
        started.Open();
        release.Wait();
        MyUtils::RecordingCommandRunner::RunShellDetached(line, delayMs);
    }
    stationtest::Gate started{"a background command to be started"};
    stationtest::Gate release{"the held start to be let go"};
};

// The second screen hidden and shown again and again (a host's burst of lock and enable requests
// locks and frees the player screen as often) never holds the main loop for the scripts: while the
// first script's start is held, the main loop takes every change and goes on, and once the start is
// let go the changes that came meanwhile start only the latest, not the backlog. (The station may
// change the second screen itself meanwhile, a lock of its own: a start or two more.)
TEST_F(PlayerScreenAtRunTime, ABurstOfLadyWindowChangesNeverHoldsTheMainLoop)
{
    Start();
    Run([&](TSystemGUI&) {
        const auto handled = Count("TestLadyWindowBurstEnd");
        HeldStartRunner held;
        MyUtils::FlushSystemAsync();
        MyUtils::SetCommandRunner(&held);
        app->PostAction("HideLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
        EXPECT_TRUE(held.started.Wait());
        for (int i = 0; i < 500; ++i) {
            app->PostAction("ShowLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
            app->PostAction("HideLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
        }
        app->PostAction("ShowLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
        // Handled after every change of the burst, on the same queue.
        app->PostAction("TestLadyWindowBurstEnd", nullptr, wsfwk_sdl2::AHT_ANY);
        EXPECT_TRUE(stationtest::WaitFor([&] { return handled->load() == 1; }))
            << "the main loop waited for a script to be started";
        EXPECT_FALSE(held.release.IsOpen());
        held.release.Open();
        Settle();
        MyUtils::FlushSystemAsync();
        MyUtils::SetCommandRunner(&commands);
        std::vector<std::string> scripts;
        for (const auto& call : held.Calls())
            if (call.text.find("LadyWindow.sh") != std::string::npos)
                scripts.push_back(call.text);
        ASSERT_FALSE(scripts.empty());
        EXPECT_EQ(scripts.front(), "./scripts/OnHideLadyWindow.sh") << "the one held";
        EXPECT_GE(scripts.size(), 2u) << "the latest wish followed";
        EXPECT_LE(scripts.size(), 4u) << "1002 changes started a backlog";
    });
}

TEST_F(PlayerScreenAtRunTime, IntroPlaysOnceAfterTheSoundIsOn)
{
    Start();
    EXPECT_TRUE(app->IsMuted()) << "muted until the player screen is built";
    Run([&](TSystemGUI&) {
        EXPECT_FALSE(app->IsMuted());
        ASSERT_TRUE(app->WaitIdle());
        auto intro = app->FindEffect("intro.wav");
        ASSERT_NE(intro, nullptr);
        EXPECT_TRUE(intro->HasChunk());
        EXPECT_EQ(intro->GetPlayCount(), 1u);
        Step(2000);
        EXPECT_EQ(intro->GetPlayCount(), 1u);
    });
}

TEST_F(PlayerScreenAtRunTime, PopupTextModalCountAndFrameRateLabels)
{
    WritePng(Resources() + "/PopupMsgPanel.png", 296, 40);
    Start();
    Run([&](TSystemGUI& gui) {
        ASSERT_NE(gui.GetPopupBox(), nullptr);
        EXPECT_NE(UnderGuiLock([&] { return gui.GetPopupBox()->GetBackgroundImage(); }), nullptr)
            << "the box's picture did not load";
        // The bet placement's text as the middle line for 3500 ms; a null text shows nothing.
        static const char kText[] = "Bets are closed";
        app->PostAction("ShowPopupMessage", nullptr, wsfwk_sdl2::AHT_ANY);
        Step(1);
        EXPECT_FALSE(UnderGuiLock([&] { return gui.GetPopupBox()->isVisible(); }));
        app->PostAction("ShowPopupMessage", const_cast<char*>(kText), wsfwk_sdl2::AHT_ANY);
        Step(1);
        UnderGuiLock([&] {
            TPopupMessageBox& box = *gui.GetPopupBox();
            EXPECT_TRUE(box.isVisible());
            EXPECT_EQ(box.GetCellText(0, 1), "");
            EXPECT_EQ(box.GetCellText(0, 2), kText);
            EXPECT_EQ(box.GetCellText(0, 3), "");
            return 0;
        });
        // 3500 ms after its fade-in, then its fade-out: gone once the fade's whole period has run.
        Step(3500 + 2 * TMessageBox::kFadeMs);
        EXPECT_TRUE(UnderGuiLock([&] { return gui.GetPopupBox()->isVisible(); }));
        Step(1);
        EXPECT_FALSE(UnderGuiLock([&] { return gui.GetPopupBox()->isVisible(); }));

        // The modal count never goes below 0.
        for (const char* action : {"releaseGUICHAN_MODAL_FOCUS", "requestGUICHAN_MODAL_FOCUS",
                                   "requestGUICHAN_MODAL_FOCUS", "releaseGUICHAN_MODAL_FOCUS",
                                   "releaseGUICHAN_MODAL_FOCUS", "releaseGUICHAN_MODAL_FOCUS"})
            app->PostAction(action, nullptr, wsfwk_sdl2::AHT_ANY);
        Settle();
        EXPECT_EQ(gui.GetModalFocusCount(), 0);
        app->PostAction("requestGUICHAN_MODAL_FOCUS", nullptr, wsfwk_sdl2::AHT_ANY);
        Settle();
        EXPECT_EQ(gui.GetModalFocusCount(), 1);
        app->PostAction("releaseGUICHAN_MODAL_FOCUS", nullptr, wsfwk_sdl2::AHT_ANY);

        // "ShowFPS" shows both labels, a second one hides them; they are kept up to date hidden.
        auto shown = [&] {
            return UnderGuiLock([&] {
                return std::make_pair(gui.GetFpsLabel()->IsShown(), gui.GetRealFpsLabel()->IsShown());
            });
        };
        EXPECT_EQ(shown(), std::make_pair(false, false));
        Step(1001);
        EXPECT_EQ(UnderGuiLock([&] { return gui.GetFpsLabel()->GetText().rfind("Loop freq.: ", 0); }), 0u);
        EXPECT_EQ(UnderGuiLock([&] { return gui.GetRealFpsLabel()->GetText().rfind("FPS: ", 0); }), 0u);
        app->PostAction("ShowFPS", nullptr, wsfwk_sdl2::AHT_ANY);
        Settle();
        EXPECT_EQ(shown(), std::make_pair(true, true));
        app->PostAction("ShowFPS", nullptr, wsfwk_sdl2::AHT_ANY);
        Settle();
        EXPECT_EQ(shown(), std::make_pair(false, false));
    });
}

SDL_Event Mouse(uint32_t type)
{
    SDL_Event e{};
    e.type = type;
    e.button.x = 300;
    e.button.y = 300;
    return e;
}

SDL_Event Device(int32_t code)
{
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = code;
    return e;
}

TEST_F(PlayerScreenAtRunTime, InputConsumedOnlyWhileSomethingCoversTheBoard)
{
    Start();
    Run([&](TSystemGUI& gui) {
        TestPanel* panel = LastTestPanel();
        ASSERT_NE(panel, nullptr);
        auto* help = dynamic_cast<TGuiComponent*>(app->FindModule("Help1"));
        ASSERT_NE(help, nullptr);
        enum Cover { NOTHING, HELP, STATUS_BOX, PAYOUT_PANEL, LOCK_OVERLAY, MODAL, CREDITS_ONLY, MENU, PIN };
        auto cover = [&](Cover c, bool on) {
            switch (c) {
            case NOTHING: break;
            case HELP: help->SetVisible(on); break;
            case STATUS_BOX: gui.GetStatusBox()->setVisible(on); break;
            case PAYOUT_PANEL: panel->parts[TestPanel::PAYOUT]->setVisible(on); break;
            case LOCK_OVERLAY: panel->parts[TestPanel::LOCK_OVERLAY]->setVisible(on); break;
            case MODAL: app->PostAction(on ? "requestGUICHAN_MODAL_FOCUS" : "releaseGUICHAN_MODAL_FOCUS", nullptr,
                                        wsfwk_sdl2::AHT_ANY);
                break;
            case CREDITS_ONLY: panel->parts[TestPanel::CREDITS]->setVisible(on); break;
            case MENU: gui.GetMenuPanelWidget()->setVisible(on); break;
            case PIN: gui.GetPinDialogWidget()->setVisible(on); break;
            }
        };
        struct Case {
            const char* name;
            Cover cover;
            SDL_Event event;
            int32_t consumed;
        } cases[] = {
            {"a touch on the bare board", NOTHING, Mouse(SDL_MOUSEBUTTONDOWN), 0},
            {"a touch under the help screens", HELP, Mouse(SDL_MOUSEBUTTONDOWN), 0},
            {"a touch on the payout box", STATUS_BOX, Mouse(SDL_MOUSEBUTTONDOWN), 1},
            {"a release on the payout panel", PAYOUT_PANEL, Mouse(SDL_MOUSEBUTTONUP), 1},
            {"a motion over the lock overlay", LOCK_OVERLAY, Mouse(SDL_MOUSEMOTION), 1},
            {"a device touch over the lock overlay", LOCK_OVERLAY, Device(0x10000), 1},
            {"a device key press over the payout panel", PAYOUT_PANEL, Device(0x20001), 1},
            {"another device event over the payout panel", PAYOUT_PANEL, Device(0x20004), 0},
            {"a key over the payout panel", PAYOUT_PANEL, [] {
                 SDL_Event e{};
                 e.type = SDL_KEYDOWN;
                 return e;
             }(), 0},
            {"a touch while a modal widget is up", MODAL, Mouse(SDL_MOUSEBUTTONDOWN), 1},
            {"a touch with only the credits panel shown", CREDITS_ONLY, Mouse(SDL_MOUSEBUTTONDOWN), 0},
            {"a touch on the operator menu", MENU, Mouse(SDL_MOUSEBUTTONDOWN), 1},
            {"a device key on the PIN dialog", PIN, Device(0x20002), 1},
            {"a key on the operator menu", MENU, [] {
                 SDL_Event e{};
                 e.type = SDL_KEYDOWN;
                 return e;
             }(), 0},
        };
        for (Case& c : cases) {
            SCOPED_TRACE(c.name);
            OnDraw([&] { cover(c.cover, true); });
            Settle();
            int32_t consumed = -1;
            OnMain([&] { consumed = gui.Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&c.event)); });
            EXPECT_EQ(consumed, c.consumed);
            OnDraw([&] { cover(c.cover, false); });
            Settle();
        }
        EXPECT_EQ(gui.GetModalFocusCount(), 0);
        // Not the SDL event code, or no event: nothing.
        SDL_Event e = Mouse(SDL_MOUSEBUTTONDOWN);
        int32_t other = -1, none = -1;
        OnDraw([&] { gui.GetStatusBox()->setVisible(true); });
        OnMain([&] {
            other = gui.Ioctl(2, reinterpret_cast<uintptr_t>(&e));
            none = gui.Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, 0);
        });
        OnDraw([&] { gui.GetStatusBox()->setVisible(false); });
        EXPECT_EQ(other, 0);
        EXPECT_EQ(none, 0);
    });
}

} // namespace
} // namespace stationapp
