// The system devices module: doors and door locks, the lock options, board events, the buttons
// passed on as keys, and the poll (door check, open-door alarm, tower light).
#include "drv/cabinet/TCabinetSystemDevices.h"

#include "db/TDBApplication.h"
#include "drv/board/CntSwBatDriver.h"
#include "drv/board/CoinBoard.h"
#include "drv/cabinet/TCabinetSystemDevicesPrivate.h"
#include "drv/cabinet/TSemaphoreController.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/TimeSource.h"
#include "game/GameServices.h"
#include "game/client/TAnyGameClient.h"
#include "game/devices/DeviceEvent.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"

#include <SDL_events.h>

#include <ctime>

namespace {

constexpr int32_t kDoorOpenLog = 0x0D05;    // door openings, lost board or counters: ERROR, stored
constexpr int32_t kDoorCloseLog = 0x0D01;   // closings, board or counters back: plain, stored
constexpr int32_t kButtonLog = 0x0D00;      // buttons: plain, not stored
// Poll asks for a door check on every pass; this limits the unforced ones.
constexpr uint32_t kDoorCheckMs = 1000;
// The open-door alarm sounds only this long after a lock is first seen, then stays silent until
// the locks clear or an attendant logs in.
constexpr uint32_t kAlarmWindowMs = 20000;

// Ties a door's bit to its option, its lock and its three station events. The event fields run
// opened, still open, closed, but the numbers do not: the big door has 1, 3, 2.
struct DoorRow {
    int32_t bit;
    TCabinetSystemDevices::LockOption option;
    uint32_t lockId;
    int opened, stillOpen, closed;   // station events to the master
};
// In the order the door check goes through them.
constexpr DoorRow kDoors[] = {
    {TCabinetSystemDevices::kBigDoor, TCabinetSystemDevices::kLockBig, TCabinetSystemDevices::kBigDoorLock, 1, 3, 2},
    {TCabinetSystemDevices::kDepositBoxDoor, TCabinetSystemDevices::kLockDepositBox,
     TCabinetSystemDevices::kDepositBoxDoorLock, 10, 12, 11},
    {TCabinetSystemDevices::kLogicDoor, TCabinetSystemDevices::kLockLogic, TCabinetSystemDevices::kLogicDoorLock, 7,
     9, 8},
    {TCabinetSystemDevices::kSmallDoor, TCabinetSystemDevices::kLockSmall, TCabinetSystemDevices::kSmallDoorLock, 4, 6,
     5},
};

// The texts and default of one LOCK_IF_* parameter.
struct LockOptionRow {
    const char* key;
    const char* def;
    const char* caption;
    const char* description;
};
// The row's position is its LockOption: the same index picks the row, the listener and the flag in
// mLockIf. Two rows swapped would store one door's setting in another door's flag.
const LockOptionRow kLockOptionRows[TCabinetSystemDevices::kLockOptions] = {
    {"LOCK_IF_BIG_DOOR_OPEN", "1", "Lock If Big Door Open",
     "Lock terminal if Big door opens. This only affects playstations. See STOP_GAME_IF_ for game behavior. 1-yes, "
     "0-no"},
    {"LOCK_IF_DEPOSIT_BOX_DOOR_OPEN", "0", "Lock If DepositBox Door Open",
     "Lock terminal if DepositBox door opens. This only affects playstations. See STOP_GAME_IF_ for game behavior. "
     "1-yes, 0-no"},
    {"LOCK_IF_LOGIC_DOOR_OPEN", "0", "Lock If Logic Door Open",
     "Lock terminal if Logic door opens. This only affects playstations. See STOP_GAME_IF_ for game behavior. 1-yes, "
     "0-no"},
    {"LOCK_IF_SMALL_DOOR_OPEN", "0", "Lock If Small Door Open",
     "Lock terminal if Small(Drop) door opens. This only affects playstations. See STOP_GAME_IF_ for game behavior. "
     "1-yes, 0-no"},
    {"LOCK_IF_MECHANICAL_COUNTERS_ERROR", "0", "Lock If Mechanical Counters Error",
     "Lock terminal if mechanical counters are not ready or connected. This only affects current playstation. 1-yes, "
     "0-no"},
};

// What AddDoorLocks needs for one door's lock. The bit and the option go into its unlock
// condition, the other fields to the lock table.
struct DoorLockRow {
    int level;
    uint32_t id;
    const char* description;
    int32_t messageId;
    const char* message;
    const char* onLock;
    const char* onUnlock;
    int32_t bit;
    TCabinetSystemDevices::LockOption option;
};
// The levels begin at 2 because AreDoorsLocksClear and Poll read a group level of 1 or less as no
// lock active.
const DoorLockRow kDoorLockRows[] = {
    {2, TCabinetSystemDevices::kBigDoorLock, "Big door open", 332, "Big door is opened!", "doorOpenBig",
     "doorCloseBig", TCabinetSystemDevices::kBigDoor, TCabinetSystemDevices::kLockBig},
    {3, TCabinetSystemDevices::kDepositBoxDoorLock, "Deposit box door open", 333, "Deposit box door is opened!",
     "doorOpenDepositBox", "doorCloseDepositBox", TCabinetSystemDevices::kDepositBoxDoor,
     TCabinetSystemDevices::kLockDepositBox},
    {4, TCabinetSystemDevices::kLogicDoorLock, "Logic door open", 334, "Logic door is opened!", "doorOpenLogic",
     "doorCloseLogic", TCabinetSystemDevices::kLogicDoor, TCabinetSystemDevices::kLockLogic},
    {5, TCabinetSystemDevices::kSmallDoorLock, "Small door open", 335, "Small door is opened!", "doorOpenSmall",
     "doorCloseSmall", TCabinetSystemDevices::kSmallDoor, TCabinetSystemDevices::kLockSmall},
};

// The board inputs, by input number: doors 1..4, buttons from 5 on.
enum class InputKind { None, Door, Attendant, Marker, Plain, Numbered };
// How one board input is passed on. For buttons keyCode is the first data value of the key event;
// the kind decides the second.
struct InputRow {
    const char* name;
    InputKind kind;
    int keyCode;
    int extra;   // Marker: the press counter; Numbered: the button number
};
// Numbers without a case, such as 13 and 20 to 31, come back as None, and OnBoardInput drops them
// without a log line.
InputRow InputOf(int input)
{
    switch (input) {
    case 1: return {"BIG DOOR", InputKind::Door, 0, 0};
    case 2: return {"DEPOSIT BOX DOOR", InputKind::Door, 0, 0};
    case 3: return {"LOGIC DOOR", InputKind::Door, 0, 0};
    case 4: return {"SMALL DOOR", InputKind::Door, 0, 0};
    case 5: return {"CLEAR", InputKind::Attendant, 218, 0};
    case 6: return {"REPEAT", InputKind::Attendant, 220, 0};
    case 7: return {"UNDO", InputKind::Attendant, 245, 0};
    case 8: return {"START", InputKind::Attendant, 232, 0};
    case 9: return {"JUGADA", InputKind::Marker, 241, 0};
    case 10: return {"APUESTA", InputKind::Plain, 242, 0};
    case 11: return {"RIESGO", InputKind::Marker, 243, 1};
    case 12: return {"COBRAR", InputKind::Marker, 244, 2};
    // From here on the buttons share key code 246, and receivers tell them apart by the number in
    // the second data value.
    case 14: return {"SERVICE", InputKind::Numbered, 246, 1};
    case 15: return {"PAYOUT", InputKind::Numbered, 246, 2};
    case 16: return {"INFO", InputKind::Numbered, 246, 3};
    case 17: return {"GAME SELECT", InputKind::Numbered, 246, 4};
    case 18: return {"GAMBLE RED", InputKind::Numbered, 246, 5};
    case 19: return {"GAMBLE BLACK", InputKind::Numbered, 246, 6};
    case 32: return {"SPIN TAKE", InputKind::Numbered, 246, 7};
    case 33: return {"AUTO SPIN", InputKind::Numbered, 246, 8};
    case 34: return {"MAX BET", InputKind::Numbered, 246, 9};
    default: return {nullptr, InputKind::None, 0, 0};
    }
}

constexpr int32_t kKeyPress = devices::kClassKeyboard | devices::kKeyboardKey;
constexpr int32_t kKeyRelease = devices::kClassKeyboard | devices::kKeyboardKeyUp;

} // namespace

// ---- load: door locks and the lock options -------------------------------------------------------

void TCabinetSystemDevices::AddDoorLocks()
{
    TLocks& locks = mpGameClient->GetLocks();
    // The group is fetched again by the 5 passed first here, not by its id kDoorGroupId, which is
    // 6.
    locks.AddGroup(5, "Door open locks", kDoorGroupId, TLocks::ADD_REPLACE, "doorsOpened", "doorsClosed");
    mpDoorLocks = locks.GetGroup(5);
    if (!mpDoorLocks) return;
    for (const DoorLockRow& r : kDoorLockRows) {
        mpDoorLocks->AddLock(r.level, r.id, TLocks::ADD_REPLACE, r.description, r.messageId, r.message, r.onLock,
                             r.onUnlock);
        const int32_t bit = r.bit;
        const LockOption option = r.option;
        // The lock may go unless its option is on and its door is open. With status 5 (big and
        // logic door) and both options on, neither lock may go; turning the logic option off frees
        // that one alone. The condition keeps this, so the module has to outlive it.
        mpDoorLocks->SetUnlockCondition(
            r.id, [this, bit, option] { return !(mLockIf[option].load() != 0 && (mDoorStatus.load() & bit) != 0); });
    }
    // The board's lock shares the doors' group, so it also raises the group level that the alarm
    // and AreDoorsLocksClear look at.
    mpDoorLocks->AddLock(6, kBoardLinkLock, TLocks::ADD_REPLACE, "I/O board communication failed", -1,
                         "Communication with the I/O control board failed. Please call attendant.",
                         "OnLockBoardLink", nullptr);
    mpDoorLocks->SetUnlockCondition(kBoardLinkLock, [this] { return mBoardCommOk.load(); });
}

void TCabinetSystemDevices::RunLockOptionTask()
{
    wsfwk_sdl2::TAppParam* params[kLockOptions] = {};
    // Only the registering runs in the task; the listeners are attached after it has returned.
    sysdev::RunParamTask(mpDBManager, [&params] {
        for (int i = 0; i < kLockOptions; ++i) {
            const LockOptionRow& r = kLockOptionRows[i];
            params[i] = game::GetOrSet(r.key, r.def, r.caption, r.description, sysdev::kMaskLockOption, true);
        }
    });
    for (int i = 0; i < kLockOptions; ++i) {
        auto& [old, oldId] = mLockListeners[static_cast<size_t>(i)];
        // A repeated load first takes off the listener of the load before, or one change would be
        // handled twice.
        if (old) old->RemoveListener(oldId);
        old = params[i];
        if (!params[i]) continue;
        oldId = params[i]->AddListener(
            [this](wsfwk_sdl2::TAppParam* p, int flags) { OnLockOptionChanged(p, flags); }, 0);
        // Called once by hand, so the flag holds the present value without waiting for a change.
        OnLockOptionChanged(params[i], ParamChangeListener::PP_VALUE);
    }
}

void TCabinetSystemDevices::OnLockOptionChanged(wsfwk_sdl2::TAppParam* param, int flags)
{
    // Changes to anything but the parameter's value are ignored.
    if (!param || !(flags & ParamChangeListener::PP_VALUE)) return;
    for (int i = 0; i < kLockOptions; ++i) {
        if (param->GetName() != kLockOptionRows[i].key) continue;
        const int64_t value = param->AsInt(0);
        mLockIf[static_cast<size_t>(i)].store(value);
        // The restriction is on only while the option is on and the logic door is closed. The flag
        // is stored already, but the door is read unfiltered, so the answer does not depend on it.
        if (i == kLockLogic)
            if (wsfwk_sdl2::TParamMan* params = game::Params())
                params->SetRestriction(wsfwk_sdl2::TParamMan::R_LOGIC_DOOR,
                                       value != 0 && (GetDoorStatus(false) & kLogicDoor) == 0);
        return;
    }
}

// ---- doors -----------------------------------------------------------------------------------------

int32_t TCabinetSystemDevices::GetDoorStatus(bool onlyMonitored) const
{
    int32_t bits = 0;
    if (mBoardType == devices::DT_BOARD_CNTSWBAT) {
        // This board reports three doors. Its bit 3 is the input beside them and would pass for
        // kSmallDoor (0x8) without the mask.
        bits = cntswbat::CntSwBat_GetSwitches(mCntSwBat) & 7;
        mLastDoorBits.store(bits);
    } else if (mBoardType == devices::DT_BOARD_BREXAV6) {
        // The board's door inputs come in pairs the other way round.
        const int raw = board::GetDoorInputs(mBrexa);
        // A raw 5 (bits 0 and 2) becomes deposit box 2 plus small door 8, so 10.
        bits = ((raw & 1) ? kDepositBoxDoor : 0) | ((raw & 2) ? kBigDoor : 0) | ((raw & 4) ? kSmallDoor : 0) |
               ((raw & 8) ? kLogicDoor : 0);
        mLastDoorBits.store(bits);
    } else {
        // Without a board to ask, the last reading is repeated, so no door seems to change.
        bits = mLastDoorBits.load();
    }
    // With bits 5 and only the big door's option on, 1 is left.
    if (onlyMonitored)
        for (const DoorRow& d : kDoors)
            if (mLockIf[d.option].load() == 0) bits &= ~d.bit;
    return bits;
}

bool TCabinetSystemDevices::SaveDoorStatus(bool force)
{
    // A forced check restarts the interval, so the next unforced one waits its full second from
    // here.
    if (force) mDoorCheckTime = MyUtils::GetTicks();
    else if (!MyUtils::TimeElapsed(mDoorCheckTime, kDoorCheckMs)) return false;

    const int32_t bits = GetDoorStatus(false);
    // The exclusive or leaves the bits that differ: from 1 to 4 gives 5, big door closed and logic
    // door opened. The new status is in place before any lock is released, because the unlock
    // conditions read it.
    const int32_t changed = mDoorStatus.exchange(bits) ^ bits;
    for (const DoorRow& d : kDoors) {
        // Such a door sends no station events either, but its bit still counts as a change and is
        // stored in "DOOR_STATUS".
        if (mLockIf[d.option].load() == 0) {
            // The door no longer locks the station: a lock it set before its option was switched off
            // goes (the station would otherwise stay locked for a door that locks nothing).
            if (mpDoorLocks && mpDoorLocks->IsLocked(d.lockId)) SetDoorLock(d.lockId, false);
            continue;
        }
        const bool open = (bits & d.bit) != 0;
        if (open && (changed & d.bit)) {
            SendStationEvent(d.opened);
            SetDoorLock(d.lockId, true);
        } else if (open) {
            // Sent again at every check while the door stays open, about once a second from Poll,
            // so an event the link lost is made up for.
            SendStationEvent(d.stillOpen);
            // A door open since before a restart, or whose option was switched on while it was
            // open, is still a door open: it locks the station as its opening would have.
            if (mpDoorLocks && !mpDoorLocks->IsLocked(d.lockId)) SetDoorLock(d.lockId, true);
        } else if (changed & d.bit) {
            SendStationEvent(d.closed);
            SetDoorLock(d.lockId, false);
        }
        // Reached only with the logic door's option on. A door that was closed and stays closed
        // leaves the restriction untouched.
        if (d.bit == kLogicDoor && (open || (changed & d.bit)))
            if (wsfwk_sdl2::TParamMan* params = game::Params())
                params->SetRestriction(wsfwk_sdl2::TParamMan::R_LOGIC_DOOR, !open);
    }
    // While the board is lost the doors go unwatched: each door check tells the master again, as
    // for a door still open, so a report the link could not take is not lost for good.
    if (!mBoardCommOk.load()) SendStationEvent(kBoardStillLostEvent);
    // Written only on a change; otherwise every check would cost a parameter write.
    if (changed != 0) sysdev::StoreStationInt("DOOR_STATUS", bits, false);
    return changed != 0;
}

void TCabinetSystemDevices::LockDoorsStoredOpen()
{
    // The doors as they were stored before the restart: a door open then, whose option is on,
    // locks the station from the start. The first door check then finds it still open (the lock
    // stays) or closed (its closing releases it).
    const int32_t stored = mDoorStatus.load();
    // Needs the lock group, the options and the stored status in place. It sends no station event:
    // the first door check reports the door as still open.
    for (const DoorRow& d : kDoors)
        if (mLockIf[d.option].load() != 0 && (stored & d.bit) != 0) SetDoorLock(d.lockId, true);
}

// The board's lock counts here as well, so the answer can be false with all doors closed.
bool TCabinetSystemDevices::AreDoorsLocksClear() const { return !mpDoorLocks || mpDoorLocks->GetLockLevel() <= 1; }

int32_t TCabinetSystemDevices::GetInputBesideDoors() const
{
    // The bit GetDoorStatus masks out: switches 0x0D give 1 here and doors 5 there.
    if (mBoardType == devices::DT_BOARD_CNTSWBAT) return (cntswbat::CntSwBat_GetSwitches(mCntSwBat) >> 3) & 1;
    if (mBoardType == devices::DT_BOARD_BREXAV6) return board::GetInputBesideDoors(mBrexa);
    return 0;
}

int32_t TCabinetSystemDevices::GetOtherInputs() const
{
    // The bits stay where they are: switches 0x2D give 0x20, not 2.
    if (mBoardType == devices::DT_BOARD_CNTSWBAT) return cntswbat::CntSwBat_GetSwitches(mCntSwBat) & 0xF0;
    if (mBoardType == devices::DT_BOARD_BREXAV6) return board::GetFurtherInputs(mBrexa) & 0x3FF;
    return 0;
}

double TCabinetSystemDevices::GetBoardMeasurement() const
{
    if (mBoardType != devices::DT_BOARD_BREXAV6 || !mBrexa) return 0;
    // Dividing by a double keeps the fraction: a raw 1234 gives 12.34.
    return board::GetMeasurement(mBrexa, 0) / 100.0;
}

std::pair<double, double> TCabinetSystemDevices::GetBoardMeasurementPair() const
{
    if (mBoardType != devices::DT_BOARD_BREXAV6 || !mBrexa) return {0, 0};
    return {board::GetMeasurement(mBrexa, 1) / 10.0, board::GetMeasurement(mBrexa, 2) / 10.0};
}

void TCabinetSystemDevices::SetDoorLock(uint32_t lockId, bool locked)
{
    // Does nothing when the group could not be created, so callers that only set a lock need no
    // check of their own.
    if (mpDoorLocks) mpDoorLocks->SetLockState(lockId, locked, true);
}

int32_t TCabinetSystemDevices::OwnStationNumber() const
{
    // The module's own application comes first, then the global one; if neither is a
    // TDBApplication the number is -1.
    const auto* app = dynamic_cast<const TDBApplication*>(GetApplication() ? GetApplication() : gApplication);
    return app ? app->GetOwnInstance().TYPE_NUMBER : -1;
}

void TCabinetSystemDevices::SendStationEvent(int event) const
{
    // A link that cannot take it loses the event; a door still open sends its event again.
    auto* wheels = game::FindModuleAs<TRNGManager>("RNGManager1");
    const MasterLinkPtr link = wheels ? wheels->GetCurrentLink() : nullptr;
    if (link) whclient_GenerateStationEvent(link.get(), event, OwnStationNumber());
}

// ---- board events ------------------------------------------------------------------------------------

int32_t TCabinetSystemDevices::Ioctl(uint32_t code, uint64_t data)
{
    // Returns 1 for a board event dealt with here and 0 for everything else. The data is a pointer
    // to an SDL_Event, read only during the call.
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0) return 0;
    const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
    if (event.type != devices::kDeviceEventType) return 0;
    const int32_t c = event.user.code;
    const auto d1 = reinterpret_cast<intptr_t>(event.user.data1);
    const auto d2 = reinterpret_cast<intptr_t>(event.user.data2);
    using devices::MatchesCode;
    const int64_t logCode = mpGameClient ? mpGameClient->GetLogCode() : 0;
    if (MatchesCode(c, 0x800040)) {
        OnBoardInput(d1, d2);
        return 1;
    }
    // Only the flag and the status text recover here; a counters lock set earlier stays.
    if (MatchesCode(c, 0x800030)) {
        mCountersConnected.store(true);
        mBoardStatus = "Counters Connected";
        Logf(kDoorCloseLog, logCode, "Counters: %s", mBoardStatus.c_str());
        return 1;
    }
    if (MatchesCode(c, 0x800028)) {
        mCountersConnected.store(false);
        mBoardStatus = "Counters Disconnected";
        if (mpGameClient && mpGameClient->GetLocks().IsLocked(kCountersLockId))
            Logf(kDoorOpenLog, logCode, "Counters: %s", mBoardStatus.c_str());
        SetCountersLockOnError();
        return 1;
    }
    // The lost and answering codes of one board type. Both boards run through the same steps and
    // differ only in the log text.
    struct BoardLink {
        int32_t lost, ok;
        const char* format;
    };
    static constexpr BoardLink kLinks[] = {{0x801001, 0x801000, "cntswbat: %s"}, {0x802001, 0x802000, "BrexaV6: %s"}};
    for (const BoardLink& l : kLinks) {
        if (MatchesCode(c, l.lost)) {
            // The exchange gives the state before. A repeated loss is logged and locked again, but
            // the master hears of it once.
            const bool wasOk = mBoardCommOk.exchange(false);
            mBoardStatus = "Communication ERROR";
            Logf(kDoorOpenLog, logCode, l.format, mBoardStatus.c_str());
            if (mpGameClient) mpGameClient->GetLocks().Lock(kBoardLinkLock);
            if (wasOk) SendStationEvent(kBoardLostEvent);
            SetCountersLockOnError();
            return 1;
        }
        if (MatchesCode(c, l.ok)) {
            // Set before the door check, which would otherwise report the board as still lost, and
            // before the unlock, whose condition reads it. The flag starts true, so a first "OK"
            // after start is no return and sends no event.
            const bool returned = !mBoardCommOk.exchange(true);
            mBoardStatus = "Communication OK";
            Logf(kDoorCloseLog, logCode, l.format, mBoardStatus.c_str());
            if (returned) {
                // A door opened while the board was silent locks the station before the board's
                // lock goes: the station is never unlocked with a door open.
                SaveDoorStatus(true);
                SendStationEvent(kBoardBackEvent);
            }
            if (mpGameClient) mpGameClient->GetLocks().Unlock(kBoardLinkLock);
            return 1;
        }
    }
    return 0;
}

void TCabinetSystemDevices::SetCountersLockOnError()
{
    // Never released here, not even when the counters or the board come back.
    if (mLockIf[kLockCounters].load() != 0 && mpGameClient) mpGameClient->GetLocks().Lock(kCountersLockId);
}

void TCabinetSystemDevices::OnBoardInput(intptr_t code, intptr_t when)
{
    // The code is 0x20000 plus eight times the input number plus the edge, 1 for press or open and
    // 2 for release or close. 0x20029 leaves 41: input 5, edge 1, so CLEAR pressed.
    const intptr_t offset = code - 0x20000;
    // Drops codes below the base and input number 0.
    if (offset < 8) return;
    const int input = static_cast<int>(offset >> 3);
    const int edge = static_cast<int>(offset & 7);
    if (edge != 1 && edge != 2) return;
    const InputRow row = InputOf(input);
    if (row.kind == InputKind::None) return;

    char at[32] = "";
    const std::tm local = MyUtils::LocalTime(static_cast<std::time_t>(when));
    std::strftime(at, sizeof at, "%T  %Y-%m-%d", &local);
    const bool press = edge == 1;
    if (row.kind == InputKind::Door) {
        // The deposit box's closing line names the box alone.
        const char* name = (!press && input == 2) ? "DEPOSIT BOX" : row.name;
        Logf(press ? kDoorOpenLog : kDoorCloseLog, 0, "SD: %s %s at %s", name, press ? "open" : "close", at);
        // The edge itself is only logged. Locks and events follow from reading the board again, so
        // a door event that disagrees with the board changes nothing.
        SaveDoorStatus(true);
        return;
    }
    const int32_t pushCode = press ? kKeyPress : kKeyRelease;
    const char* what = press ? "press" : "release";
    switch (row.kind) {
    case InputKind::Attendant:
        // Checked for press and release alike; with an admin authenticated neither is passed on.
        if (AttendantPresent()) {
            Logf(kButtonLog, 0, "SD: Key %s %s at %s - ignoring attendant card is present", row.name, what, at);
            return;
        }
        Logf(kButtonLog, 0, "SD: Key %s %s at %s", row.name, what, at);
        PushEvent(pushCode, row.keyCode, row.keyCode);
        return;
    case InputKind::Plain:
        Logf(kButtonLog, 0, "SD: Key %s %s at %s", row.name, what, at);
        PushEvent(pushCode, row.keyCode, row.keyCode);
        return;
    case InputKind::Numbered:
        Logf(kButtonLog, 0, "SD: Key %s %s at %s", row.name, what, at);
        PushEvent(pushCode, row.keyCode, row.extra);
        return;
    case InputKind::Marker: {
        Logf(kButtonLog, 0, "SD: Key %s %s at %s", row.name, what, at);
        // The first press of a series carries the marker 2, every press from the sixth on and the
        // release after such a long series the marker 1.
        int64_t& presses = mKeyPresses[static_cast<size_t>(row.extra)];
        if (press) {
            // The count is tested before it is raised. The first press sends 2 and the key code,
            // the second to fifth the key code alone, the sixth the key code and 1. Five presses
            // already leave the count at 5, so the release after them carries the 1 too.
            if (presses == 0) PushEvent(kKeyPress, row.keyCode, 2);
            PushEvent(kKeyPress, row.keyCode, row.keyCode);
            if (presses > 4) PushEvent(kKeyPress, row.keyCode, 1);
            ++presses;
        } else {
            PushEvent(kKeyRelease, row.keyCode, row.keyCode);
            if (presses > 4) PushEvent(kKeyRelease, row.keyCode, 1);
            presses = 0;
        }
        return;
    }
    default:
        return;
    }
}

// Without the admin key module nobody counts as present: buttons pass and the alarm may sound.
bool TCabinetSystemDevices::AttendantPresent() const { return mpAdminKeys && mpAdminKeys->IsAuthenticated(true); }

// ---- poll ------------------------------------------------------------------------------------------------

void TCabinetSystemDevices::PlayOpenDoorSound()
{
    if (wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication)
        app->PlaySound("open_door.wav");
}

// The door check comes before the alarm and the tower light, so both work with the locks as this
// pass left them.
int32_t TCabinetSystemDevices::Poll()
{
    if (mpSas) mpSas->Poll();
    SaveDoorStatus(false);

    const uint32_t period = LayoutVariant == 8 ? 1000 : 350;
    // An attendant logging in ends the alarm window. If a lock is still active after the log-out,
    // a new window of 20 seconds begins.
    if (mpDoorLocks && mpDoorLocks->GetLockLevel() > 1 && !AttendantPresent()) {
        const uint32_t now = MyUtils::GetTicks();
        // -1 means no window is running. The field is 64 bits wide, so no 32-bit tick value can be
        // mistaken for it.
        if (mDoorOpenSince < 0) mDoorOpenSince = now;
        // The unsigned subtraction holds when the ticks wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
        // The sound timer is asked last, so it is touched only inside the window.
        if (mDoorOpenSince != 0 && now - static_cast<uint32_t>(mDoorOpenSince) < kAlarmWindowMs &&
            MyUtils::TimeElapsed(mDoorSoundTimer, period))
            PlayOpenDoorSound();
    } else {
        mDoorOpenSince = -1;
    }

    if (mpTowerLight && mpGameClient) mpTowerLight->Update(*mpGameClient);
    return 0;
}
