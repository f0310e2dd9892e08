// Doors, door locks, board events and the buttons passed on as keys, with the counters/switches and
// BrexaV6 boards played by device-sim and the station events recorded by the master simulator.
#include "SystemDevicesFixture.h"

#include "drv/board/CntSwBatDriver.h"
#include "drv/board/CoinBoard.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/locks/TLocks.h"
#include "game/devices/DeviceEvent.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

#include <SDL_events.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace cabinettest {
namespace {

constexpr int32_t kSwitch = 0x801040;
constexpr int32_t kPress = 0x20001, kRelease = 0x20002;

class DoorsTest : public SystemDevicesTest {
protected:

    // A counters/switches board on device-sim with the switches given, loaded and read.
    void LoadWithCntSwBat(int switches)
    {
        sim = std::make_unique<stationtest::DeviceSim>(
            std::vector<std::pair<std::string, std::string>>{{"cnt", "cntswbat"}});
        sim->Command("set cnt switches " + std::to_string(0xF0 | switches));
        app->SetParam("IOBOARD_TYPE", std::to_string(devices::DT_BOARD_CNTSWBAT));
        app->SetParam("IOBOARD_PORT", sim->Path("cnt"));
        if (sMaster) UseWheel(sMaster->GamePort());
        ASSERT_EQ(LoadDevices(), 0);
        SetSwitches(switches);
    }
    // The door inputs as given, the keys (inputs 4..7, active low) released.
    void SetSwitches(int switches)
    {
        const int bits = 0xF0 | switches;
        sim->Command("set cnt switches " + std::to_string(bits));
        ASSERT_TRUE(stationtest::WaitFor(
            [&] { return cntswbat::CntSwBat_GetSwitches(devices->GetCntSwBat()) == bits; }))
            << "the board's switches never read " << bits;
    }
    // The station events (event, station) sent to the master after since, waiting for count of them.
    std::vector<std::string> StationEvents(size_t count, int64_t since)
    {
        std::vector<std::string> out;
        for (const auto& c : sMaster->WaitForCalls("GenerateStationEvent", count, since)) out.push_back(c.params);
        return out;
    }
    std::vector<std::string> StationEventsNow(int64_t since)
    {
        std::vector<std::string> out;
        for (const auto& c : sMaster->Calls("GenerateStationEvent", since)) out.push_back(c.params);
        return out;
    }
    TLocks& DoorLocks() { return *Locks().GetGroup(5); }

    static std::unique_ptr<stationtest::MasterSim> sMaster;
    std::unique_ptr<stationtest::DeviceSim> sim;
};
std::unique_ptr<stationtest::MasterSim> DoorsTest::sMaster;

// The door checks whose station events the master simulator records.
class StationEventsTest : public DoorsTest {
protected:
    static void SetUpTestSuite() { sMaster = std::make_unique<stationtest::MasterSim>(); }
    static void TearDownTestSuite() { sMaster.reset(); }
};

std::string Event(int event) { return "[" + std::to_string(event) + ", 7]"; }

// ---- a door with its option on or off: opened, still open, closed ------------------------------------

struct DoorCase {
    const char* option;
    int switchBit;        // the board's switch (= the door bit)
    uint32_t lockId;
    int opened, stillOpen, closed;
};

class DoorTable : public StationEventsTest, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(DoorTable, WithTheOptionOnTheDoorLocksReportsAndStores)
{
    const DoorCase& d = GetParam();
    SetGlobal(d.option, "1");
    LoadWithCntSwBat(0);
    const int64_t since = sMaster->LastSeq();

    SetSwitches(d.switchBit);
    EXPECT_TRUE(devices->SaveDoorStatus(true));
    EXPECT_TRUE(DoorLocks().IsLocked(d.lockId));
    EXPECT_NE(Locks().GetLockLevel(), 0) << "the station is locked";
    EXPECT_EQ(Param("DOOR_STATUS"), std::to_string(d.switchBit));

    EXPECT_FALSE(devices->SaveDoorStatus(true));
    SetSwitches(0);
    EXPECT_TRUE(devices->SaveDoorStatus(true));
    EXPECT_FALSE(DoorLocks().IsLocked(d.lockId));
    EXPECT_EQ(Param("DOOR_STATUS"), "0");
    EXPECT_EQ(StationEvents(3, since),
              (std::vector<std::string>{Event(d.opened), Event(d.stillOpen), Event(d.closed)}));
}

TEST_P(DoorTable, WithTheOptionOffOnlyTheStoredStatusChanges)
{
    const DoorCase& d = GetParam();
    SetGlobal(d.option, "0");
    LoadWithCntSwBat(0);
    const int64_t since = sMaster->LastSeq();
    SetSwitches(d.switchBit);
    EXPECT_TRUE(devices->SaveDoorStatus(true));
    EXPECT_FALSE(DoorLocks().IsLocked(d.lockId));
    EXPECT_EQ(Param("DOOR_STATUS"), std::to_string(d.switchBit));
    EXPECT_EQ(devices->GetDoorStatus(true), 0) << "a door without its option is left out of the monitored bits";
    EXPECT_EQ(devices->GetDoorStatus(false), d.switchBit);
    // A station event is queued at once when sent: the door's close below would follow it.
    SetSwitches(0);
    devices->SaveDoorStatus(true);
    EXPECT_TRUE(StationEventsNow(since).empty());
}

INSTANTIATE_TEST_SUITE_P(Doors, DoorTable,
                         ::testing::Values(DoorCase{"LOCK_IF_BIG_DOOR_OPEN", 1, 502, 1, 3, 2},
                                           DoorCase{"LOCK_IF_DEPOSIT_BOX_DOOR_OPEN", 2, 503, 10, 12, 11},
                                           DoorCase{"LOCK_IF_LOGIC_DOOR_OPEN", 4, 504, 7, 9, 8}));

TEST_F(DoorsTest, ADoorOpenedOnTheBoardIsCheckedAtOnceAndItsOpeningLoggedAsAnError)
{
    LoadWithCntSwBat(0);
    events.Clear();
    sim->Command("door cnt 1 open");
    const auto opened = events.WaitFor(kSwitch);
    ASSERT_EQ(opened.data1, 0x20009) << "the board reports input 1 opened";
    SetSwitches(1);
    ASSERT_EQ(Feed(kSwitch, opened.data1, opened.data2), 1);
    EXPECT_TRUE(DoorLocks().IsLocked(502));
    EXPECT_EQ(log.LevelOf("SD: BIG DOOR open at "), 0xD05);
    sim->Command("door cnt 1 close");
    const auto closed = events.WaitFor(kSwitch, 2);
    ASSERT_EQ(closed.data1, 0x2000A);
    SetSwitches(0);
    ASSERT_EQ(Feed(kSwitch, closed.data1, closed.data2), 1);
    EXPECT_FALSE(DoorLocks().IsLocked(502));
    EXPECT_EQ(log.LevelOf("SD: BIG DOOR close at "), 0xD01);
    EXPECT_EQ(Feed(kSwitch, 0x20000 + (40 << 3) + 1, 0), 1) << "an input the table does not list is consumed";
}

// The doors' state is the station's own record: every change is stored as one, without a change
// log entry (the station's storage leaves a parameter so marked out of CONFIGURATION_LOG, as the
// database application's tests show), at once and at every later change.
TEST_F(DoorsTest, ADoorChangeIsStoredAsTheStationsOwnRecord)
{
    LoadWithCntSwBat(0);
    for (const int bits : {static_cast<int>(TCabinetSystemDevices::kBigDoor), 0}) {
        SetSwitches(bits);
        ASSERT_TRUE(devices->SaveDoorStatus(true));
        wsfwk_sdl2::TAppParam* stored = app->GetParam("DOOR_STATUS", 15);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetValue(), std::to_string(bits));
        EXPECT_TRUE(stored->GetNoChangeLog()) << "stored out of the change log";
    }
}

// ---- an open door found at start-up ------------------------------------------------------------------

TEST_F(StationEventsTest, ADoorStoredOpenAndStillOpenAfterARestartLocksTheStation)
{
    app->SetParam("DOOR_STATUS", "1");
    LoadWithCntSwBat(1);
    EXPECT_TRUE(DoorLocks().IsLocked(502)) << "locked from the load, before any door check";
    const int64_t since = sMaster->LastSeq();
    EXPECT_FALSE(devices->SaveDoorStatus(true)) << "stored open and still open: nothing changed";
    EXPECT_TRUE(DoorLocks().IsLocked(502)) << "the door's lock is set as its opening sets it";
    EXPECT_TRUE(Locks().IsLocked(TCabinetSystemDevices::kDoorGroupId));
    EXPECT_NE(Locks().GetLockLevel(), 0) << "a locked station takes no money";
    EXPECT_EQ(StationEvents(1, since), (std::vector<std::string>{Event(3)}));
    // The next check finds the lock set: it is not set again.
    EXPECT_FALSE(devices->SaveDoorStatus(true));
}

TEST_F(DoorsTest, AnOptionSwitchedOnWhileTheDoorIsOpenLocksAtTheNextCheck)
{
    SetGlobal("LOCK_IF_DEPOSIT_BOX_DOOR_OPEN", "0");
    LoadWithCntSwBat(2);
    devices->SaveDoorStatus(true);
    ASSERT_FALSE(DoorLocks().IsLocked(503));
    SetGlobal("LOCK_IF_DEPOSIT_BOX_DOOR_OPEN", "1");
    ASSERT_EQ(devices->GetLockOption(TCabinetSystemDevices::kLockDepositBox), 1) << "the listener follows the option";
    devices->SaveDoorStatus(true);
    EXPECT_TRUE(DoorLocks().IsLocked(503));
    EXPECT_NE(Locks().GetLockLevel(), 0);
}

// Without a board the doors read closed: doors stored open lock the station from the load and
// count as closed once. A module loaded after one that read an open door on its board, in the same
// process, reads its own doors, never the other module's.
TEST_F(DoorsTest, DoorsStoredOpenWithoutABoardCountAsClosedOnce)
{
    LoadWithCntSwBat(1);
    devices->SaveDoorStatus(true);
    ASSERT_EQ(devices->GetDoorStatus(false), TCabinetSystemDevices::kBigDoor) << "the board's door read open";

    app->SetParam("IOBOARD_TYPE", "0");
    app->SetParam("DOOR_STATUS", "1");
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_TRUE(DoorLocks().IsLocked(502)) << "stored open: locked from the load";
    EXPECT_TRUE(devices->SaveDoorStatus(true));
    EXPECT_EQ(Param("DOOR_STATUS"), "0");
    EXPECT_FALSE(DoorLocks().IsLocked(502));
    EXPECT_FALSE(devices->SaveDoorStatus(true));
}

// A door whose option is switched off holds no lock: the one it set goes at the next door check,
// whether the door is closed by then or still open.
TEST_F(DoorsTest, ALockWhoseOptionIsSwitchedOffIsReleased)
{
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "closed before the check" : "still open");
        SetGlobal("LOCK_IF_LOGIC_DOOR_OPEN", "1");
        LoadWithCntSwBat(0);
        SetSwitches(TCabinetSystemDevices::kLogicDoor);
        devices->SaveDoorStatus(true);
        ASSERT_TRUE(DoorLocks().IsLocked(504));
        SetGlobal("LOCK_IF_LOGIC_DOOR_OPEN", "0");
        if (closeFirst) SetSwitches(0);
        devices->SaveDoorStatus(true);
        EXPECT_FALSE(DoorLocks().IsLocked(504));
        EXPECT_EQ(Locks().GetLockLevel(), 0) << "nothing else holds the station";
    }
}

TEST_F(DoorsTest, TheLogicDoorRestrictionFollowsTheDoorWhileItsOptionIsOn)
{
    auto restricted = [&] { return (app->GetRestrictions() & wsfwk_sdl2::TParamMan::R_LOGIC_DOOR) != 0; };
    SetGlobal("LOCK_IF_LOGIC_DOOR_OPEN", "1");
    LoadWithCntSwBat(0);
    EXPECT_TRUE(restricted()) << "closed, option on: the restriction holds";
    SetSwitches(4);
    devices->SaveDoorStatus(true);
    EXPECT_FALSE(restricted());
    SetSwitches(0);
    devices->SaveDoorStatus(true);
    EXPECT_TRUE(restricted());
    SetGlobal("LOCK_IF_LOGIC_DOOR_OPEN", "0");
    EXPECT_FALSE(restricted()) << "switching the option off clears it at once";
}

TEST_F(DoorsTest, TheBrexaV6BoardsDoorInputsComeInSwappedPairs)
{
    sim = std::make_unique<stationtest::DeviceSim>(
        std::vector<std::pair<std::string, std::string>>{{"brexa", "brexav6"}});
    app->SetParam("IOBOARD_TYPE", std::to_string(devices::DT_BOARD_BREXAV6));
    app->SetParam("IOBOARD_PORT", sim->Path("brexa"));
    for (const char* o : {"LOCK_IF_DEPOSIT_BOX_DOOR_OPEN", "LOCK_IF_LOGIC_DOOR_OPEN", "LOCK_IF_SMALL_DOOR_OPEN"})
        SetGlobal(o, "1");
    ASSERT_EQ(LoadDevices(), 0);
    struct Row {
        int raw, bits;
    };
    for (const Row r : {Row{1, 2}, Row{2, 1}, Row{4, 8}, Row{8, 4}, Row{15, 15}}) {
        sim->Command("set brexa doors " + std::to_string(r.raw));
        ASSERT_TRUE(stationtest::WaitFor([&] { return board::GetDoorInputs(devices->GetBrexaV6()) == r.raw; }))
            << "the board's door inputs never read " << r.raw;
        EXPECT_EQ(devices->GetDoorStatus(false), r.bits) << "raw inputs " << r.raw;
    }
    devices->SaveDoorStatus(true);
    EXPECT_TRUE(DoorLocks().IsLocked(505)) << "the small door has a lock on this board";
}

// The inputs beside the doors and the BrexaV6 board's readings, as each board has them; the door bits
// stay the doors' own.
TEST_F(DoorsTest, EachBoardsOtherInputsAndReadings)
{
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_EQ(devices->GetInputBesideDoors(), 0) << "no board";
    EXPECT_EQ(devices->GetOtherInputs(), 0);
    EXPECT_EQ(devices->GetBoardMeasurement(), 0.0);

    // Logic door and the input beside the doors; the keys on inputs 5 and 7 held (a held key reads
    // 0), those on 4 and 6 released: the board's other inputs as they read.
    LoadWithCntSwBat(0x0C);
    sim->Command("set cnt switches " + std::to_string(0x5C));
    ASSERT_TRUE(stationtest::WaitFor([&] { return cntswbat::CntSwBat_GetSwitches(devices->GetCntSwBat()) == 0x5C; }))
        << "the board's switches never read 0x5C";
    EXPECT_EQ(devices->GetInputBesideDoors(), 1);
    EXPECT_EQ(devices->GetOtherInputs(), 0x50);
    EXPECT_EQ(devices->GetDoorStatus(false), TCabinetSystemDevices::kLogicDoor);
    EXPECT_EQ(devices->GetBoardMeasurementPair(), std::make_pair(0.0, 0.0)) << "readings are the BrexaV6 board's";

    sim = std::make_unique<stationtest::DeviceSim>(
        std::vector<std::pair<std::string, std::string>>{{"brexa", "brexav6"}});
    app->SetParam("IOBOARD_TYPE", std::to_string(devices::DT_BOARD_BREXAV6));
    app->SetParam("IOBOARD_PORT", sim->Path("brexa"));
    ASSERT_EQ(LoadDevices(), 0);
    // The door byte: deposit box door (raw bit 0) and the input beside the doors (bit 4); the board
    // peer reports 23.50 degrees, 12.1 V and 5.0 V and no button held.
    sim->Command("set brexa doors " + std::to_string(0x11));
    ASSERT_TRUE(stationtest::WaitFor([&] { return devices->GetInputBesideDoors() == 1; }))
        << "the board's status never read";
    EXPECT_EQ(devices->GetOtherInputs(), 0);
    EXPECT_EQ(devices->GetDoorStatus(false), TCabinetSystemDevices::kDepositBoxDoor);
    EXPECT_DOUBLE_EQ(devices->GetBoardMeasurement(), 23.5);
    EXPECT_EQ(devices->GetBoardMeasurementPair(), std::make_pair(12.1, 5.0));
}

// ---- buttons ---------------------------------------------------------------------------------------------

using Keys = std::vector<std::vector<int64_t>>;

TEST_F(DoorsTest, JugadaHeldCarriesItsMarkersThenItsRelease)
{
    ASSERT_EQ(LoadDevices(), 0);
    TakeKeys();
    for (int i = 0; i < 7; ++i) Feed(kSwitch, 0x20049, 0);
    Feed(kSwitch, 0x2004A, 0);
    EXPECT_EQ(TakeKeys(), (Keys{{kPress, 241, 2},
                                {kPress, 241, 241},
                                {kPress, 241, 241},
                                {kPress, 241, 241},
                                {kPress, 241, 241},
                                {kPress, 241, 241},
                                {kPress, 241, 241},
                                {kPress, 241, 1},
                                {kPress, 241, 241},
                                {kPress, 241, 1},
                                {kRelease, 241, 241},
                                {kRelease, 241, 1}}));
    Feed(kSwitch, 0x20049, 0);
    Feed(kSwitch, 0x2004A, 0);
    EXPECT_EQ(TakeKeys(), (Keys{{kPress, 241, 2}, {kPress, 241, 241}, {kRelease, 241, 241}})) << "a short press";
}

struct KeyCase {
    intptr_t input;
    bool attendant;
    std::vector<std::vector<int64_t>> pushed;
    const char* logLine;
};

class KeyTable : public DoorsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, TheButtonIsPassedOnAsAKey)
{
    const KeyCase& k = GetParam();
    ASSERT_EQ(LoadDevices(), 0);
    TakeKeys();
    attendant->present = k.attendant;
    EXPECT_EQ(Feed(kSwitch, k.input, 0), 1);
    EXPECT_EQ(TakeKeys(), k.pushed);
    EXPECT_EQ(log.Count(k.logLine), 1) << k.logLine;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(KeyCase{0x20071, false, {{kPress, 246, 1}}, "SD: Key SERVICE press at "},
                      KeyCase{0x20112, false, {{kRelease, 246, 9}}, "SD: Key MAX BET release at "},
                      KeyCase{0x20051, false, {{kPress, 242, 242}}, "SD: Key APUESTA press at "},
                      KeyCase{0x20029, false, {{kPress, 218, 218}}, "SD: Key CLEAR press at "},
                      KeyCase{0x20029, true, {}, " - ignoring attendant card is present"},
                      KeyCase{0x20071, true, {{kPress, 246, 1}}, "SD: Key SERVICE press at "}));

// ---- counters and board communication ---------------------------------------------------------------------

TEST_F(DoorsTest, DisconnectedCountersLockWithTheOptionAndTheSecondTimeLogAnError)
{
    SetGlobal("LOCK_IF_MECHANICAL_COUNTERS_ERROR", "1");
    Locks().AddLock(12, TCabinetSystemDevices::kCountersLockId, TLocks::ADD_REPLACE, "Mechanical counters error", 306,
                    "Error advancing mechanical counters.");
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_EQ(Feed(0x801028), 1);
    EXPECT_TRUE(Locks().IsLocked(TCabinetSystemDevices::kCountersLockId));
    EXPECT_EQ(log.Count("Counters: Counters Disconnected"), 0) << "the first one sets the lock without the line";
    EXPECT_FALSE(devices->IsBoardAndCountersOk());
    EXPECT_EQ(Feed(0x801028), 1);
    EXPECT_EQ(log.LevelOf("Counters: Counters Disconnected"), 0xD05);
    EXPECT_EQ(Feed(0x801030), 1);
    EXPECT_EQ(devices->GetBoardStatusText(), "Counters Connected");
    EXPECT_TRUE(Locks().IsLocked(TCabinetSystemDevices::kCountersLockId)) << "never released here";

    EXPECT_EQ(Feed(0x802001), 1);
    EXPECT_EQ(devices->GetBoardStatusText(), "Communication ERROR");
    EXPECT_EQ(log.LevelOf("BrexaV6: Communication ERROR"), 0xD05);
    EXPECT_EQ(Feed(0x801000), 1);
    EXPECT_EQ(devices->GetBoardStatusText(), "Communication OK");
    EXPECT_EQ(Feed(0x41002), 0) << "not a board event";
}

// A board that stops answering leaves the doors and switches unwatched: play stops with a plain
// message until the board answers again, for the BrexaV6 and the counters/switches board alike.
TEST_F(DoorsTest, ALostBoardLocksPlayUntilItAnswersAgain)
{
    ASSERT_EQ(LoadDevices(), 0);
    const TLockEntry entry = Locks().GetLockEntry(TCabinetSystemDevices::kBoardLinkLock);
    EXPECT_EQ(entry.description, "I/O board communication failed");
    EXPECT_EQ(entry.message, "Communication with the I/O control board failed. Please call attendant.");
    for (const auto& [lost, ok] : {std::pair<int32_t, int32_t>{0x802001, 0x802000}, {0x801001, 0x801000}}) {
        SCOPED_TRACE(lost);
        EXPECT_EQ(Feed(lost), 1);
        EXPECT_TRUE(Locks().IsLocked(TCabinetSystemDevices::kBoardLinkLock));
        EXPECT_NE(Locks().GetLockLevel(), 0) << "play stops";
        Locks().Unlock(TCabinetSystemDevices::kBoardLinkLock);   // the attendant's Unlock
        EXPECT_TRUE(Locks().IsLocked(TCabinetSystemDevices::kBoardLinkLock)) << "no unlock while the board is lost";
        EXPECT_EQ(Feed(ok), 1);
        EXPECT_FALSE(Locks().IsLocked(TCabinetSystemDevices::kBoardLinkLock));
    }
}

// The main lock table's changes as the game client hears them: "unlocked" is the moment the
// station stands unlocked ("CLIENT UNLOCKED!"), "locked N" the first lock at level N, "+N"/"-N" a
// level set or cleared while the station stays locked.
class LockHistory : public TLockListener {
public:
    explicit LockHistory(TLocks& locks) : mLocks(locks) { mLocks.SetListener(this); }
    ~LockHistory() override { mLocks.SetListener(nullptr); }
    void OnUnlocked() override { changes.push_back("unlocked"); }
    void OnLocked(uint8_t level) override { changes.push_back("locked " + std::to_string(level)); }
    void OnAdditionallyLocked(uint8_t level, bool locked) override
    {
        changes.push_back((locked ? "+" : "-") + std::to_string(level));
    }
    std::vector<std::string> changes;

private:
    TLocks& mLocks;
};

// An I/O board on device-sim that falls silent: the station locks with a message that sends the
// player to the attendant and the master is told; when the board answers again with the big door
// opened meanwhile, the door's lock is set before the board's goes, so the station never stands
// unlocked in between.
struct LostBoardCase {
    const char* name;
    const char* kind;       // device-sim's
    int64_t type;           // "IOBOARD_TYPE"
    int32_t ok, lost;       // the board's communication events
    const char* openDoor;   // device-sim's command that opens the big door
    // The station events of the board's return. The counters/switches board reports the door as an
    // input change before its link is back: that door check still finds the board lost, and the one
    // at the return finds the door still open.
    std::vector<int> back;
};

class LostBoardTable : public StationEventsTest, public ::testing::WithParamInterface<LostBoardCase> {};

TEST_P(LostBoardTable, ReportedAndBackLockedByADoorOpenedMeanwhile)
{
    const LostBoardCase& b = GetParam();
    sim = std::make_unique<stationtest::DeviceSim>(std::vector<std::pair<std::string, std::string>>{{"io", b.kind}});
    if (b.type == devices::DT_BOARD_CNTSWBAT) sim->Command("set io switches 240");   // doors closed, keys released
    app->SetParam("IOBOARD_TYPE", std::to_string(b.type));
    app->SetParam("IOBOARD_PORT", sim->Path("io"));
    SetGlobal("LOCK_IF_BIG_DOOR_OPEN", "1");
    UseWheel(sMaster->GamePort());
    ASSERT_EQ(LoadDevices(), 0);
    // What the board pushed goes round the modules of the event list, in order, as the main loop
    // hands it out: the money acceptor first, then the system devices.
    size_t handed = 0;
    auto dispatch = [&] {
        const auto pushed = events.Events();
        for (; handed < pushed.size(); ++handed) {
            SDL_Event e{};
            e.type = devices::kDeviceEventType;
            e.user.code = pushed[handed].code;
            e.user.data1 = reinterpret_cast<void*>(pushed[handed].data1);
            e.user.data2 = reinterpret_cast<void*>(pushed[handed].data2);
            const auto data = reinterpret_cast<uintptr_t>(&e);
            if (acceptor->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, data) == 0)
                devices->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, data);
        }
    };
    ASSERT_EQ(events.WaitFor(b.ok).code, b.ok) << "the board never answered";
    dispatch();
    ASSERT_EQ(Locks().GetLockLevel(), 0);
    LockHistory history(Locks());
    const int64_t since = sMaster->LastSeq();

    sim->Command("silent io 1");
    ASSERT_EQ(events.WaitFor(b.lost).code, b.lost) << "the silent board never counted as lost";
    dispatch();
    EXPECT_TRUE(Locks().IsLocked(TCabinetSystemDevices::kBoardLinkLock));
    ASSERT_EQ(Locks().GetTopLockId(), TCabinetSystemDevices::kBoardLinkLock);
    const TLockEntry entry = Locks().GetLockEntry(Locks().GetTopLockId());
    EXPECT_EQ(entry.description, "I/O board communication failed");
    EXPECT_EQ(entry.message, "Communication with the I/O control board failed. Please call attendant.");
    EXPECT_EQ(StationEvents(1, since), (std::vector<std::string>{Event(16)})) << "the master is told at once";
    devices->SaveDoorStatus(true);
    EXPECT_EQ(StationEvents(2, since), (std::vector<std::string>{Event(16), Event(18)}))
        << "and again at each door check while the board stays lost";

    // The big door opens while the board says nothing.
    sim->Command(b.openDoor);
    const size_t answered = events.Count(b.ok);
    sim->Command("silent io 0");
    ASSERT_EQ(events.WaitFor(b.ok, answered + 1).code, b.ok) << "the board never answered again";
    dispatch();
    EXPECT_EQ(devices->GetDoorStatus(false), TCabinetSystemDevices::kBigDoor) << "back with the board's present doors";
    EXPECT_FALSE(Locks().IsLocked(TCabinetSystemDevices::kBoardLinkLock));
    EXPECT_TRUE(DoorLocks().IsLocked(TCabinetSystemDevices::kBigDoorLock));
    EXPECT_EQ(Locks().GetTopLockId(), TCabinetSystemDevices::kBigDoorLock);
    ASSERT_FALSE(history.changes.empty());
    EXPECT_EQ(history.changes.front(), "locked 5") << "the door group's level, for the lost board";
    EXPECT_EQ(std::count(history.changes.begin(), history.changes.end(), "unlocked"), 0)
        << "never unlocked between the lost board and the open door: " << ::testing::PrintToString(history.changes);
    std::vector<std::string> expected{Event(16), Event(18)};
    for (int event : b.back) expected.push_back(Event(event));
    EXPECT_EQ(StationEvents(expected.size(), since), expected) << "the door's opening, then the board back";
}

// The BrexaV6 board's big door is its second door input (raw bit 1).
INSTANTIATE_TEST_SUITE_P(
    Boards, LostBoardTable,
    ::testing::Values(LostBoardCase{"BrexaV6", "brexav6", devices::DT_BOARD_BREXAV6, 0x802000, 0x802001,
                                    "set io doors 2", {1, 17}},
                      LostBoardCase{"CntSwBat", "cntswbat", devices::DT_BOARD_CNTSWBAT, 0x801000, 0x801001,
                                    "door io 1 open", {1, 18, 3, 17}}),
    [](const ::testing::TestParamInfo<LostBoardCase>& info) { return std::string(info.param.name); });

// ---- the open-door alarm -----------------------------------------------------------------------------------

TEST_F(DoorsTest, TheAlarmSoundsEvery350MsForTwentySecondsAndStopsForTheAttendant)
{
    MyUtils::InstalledClock clock;
    clock.SetTicks(5000);
    ASSERT_EQ(LoadDevices(), 0);
    DoorLocks().SetLockState(502, true, true);
    std::vector<uint32_t> at;
    for (uint32_t t = 0; t <= 25000; t += 10) {
        const int before = devices->Sounds();
        devices->Poll();
        if (devices->Sounds() != before) at.push_back(5000 + t);
        clock.Advance(10);
    }
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.front(), 5000u);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 350u);
        EXPECT_LE(at[i] - at[i - 1], 360u);
    }
    EXPECT_LT(at.back(), 25000u) << "silent after 20 s";

    attendant->present = true;
    devices->Poll();
    const int quiet = devices->Sounds();
    clock.Advance(1000);
    devices->Poll();
    EXPECT_EQ(devices->Sounds(), quiet) << "an attendant stops it at once";
    attendant->present = false;
    clock.Advance(1000);
    devices->Poll();
    EXPECT_EQ(devices->Sounds(), quiet + 1) << "the attendant gone, a new period begins";
}

} // namespace
} // namespace cabinettest
