#pragma once
// The system devices module "SystemDevices1": the cabinet's I/O control board (the counters/switches
// board or the BrexaV6 board) and what hangs on it — doors and door locks, the player buttons wired
// to the board, the mechanical counters, the tower light — and, at load, the money acceptor and the
// SAS module.
//
// Load chooses the board by "IOBOARD_TYPE" and starts its driver, loads the money acceptor (before
// the board, or after it when the BrexaV6 board becomes its coin system), and loads the SAS module
// when a casino host link is configured; Start starts the SAS link.
//
// Threads: Load, Start, Unload, Ioctl and Poll on the main thread; IncrementMechanicalCounter from
// the meter system's database task (DB thread), ClearMechanicalCounters from the command queue's
// thread too: the counts to go are under their own mutex. The drivers reach the module only through
// device events.
#include "game/devices/TSystemDevices.h"

#include "drv/link/DriverConfig.h"
#include "sas/SASStartData.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class TLocks;
class TAnyGameClient;
class TAdminKeySystem;
class TSemaphoreController;
namespace wsfwk_sdl2 {
class TAppParam;
}
namespace board {
class TBoardDriver;
}
namespace cntswbat {
class CntSwBatContext;
}

class TCabinetSystemDevices : public TSystemDevices {
public:
    // Open-door bits (also the bits of "DOOR_STATUS").
    static constexpr int32_t kBigDoor = 0x1, kDepositBoxDoor = 0x2, kLogicDoor = 0x4, kSmallDoor = 0x8;
    static constexpr int kCounterCount = 8;
    // Lock ids in the game client's lock table.
    static constexpr uint32_t kDoorGroupId = 6, kCountersLockId = 9;
    static constexpr uint32_t kBigDoorLock = 502, kDepositBoxDoorLock = 503, kLogicDoorLock = 504,
                              kSmallDoorLock = 505;
    // The I/O board (the doors' and switches' board) does not answer: the doors go unwatched, so
    // play stops until the board answers again.
    static constexpr uint32_t kBoardLinkLock = 506;
    // Station events to the master for the I/O board, numbered after the doors' and the operator
    // menu's (1 to 15) in the doors' pattern: lost, answering again, still lost at a door check.
    static constexpr int kBoardLostEvent = 16, kBoardBackEvent = 17, kBoardStillLostEvent = 18;
    // The LOCK_IF_* options, in the order of the flags.
    enum LockOption { kLockBig, kLockDepositBox, kLockLogic, kLockSmall, kLockCounters, kLockOptions };

    TCabinetSystemDevices();
    ~TCabinetSystemDevices() override;

    // ---- module ----------------------------------------------------------------------------------
    // 0 when loaded; -1 when "DBManager1", "GameClient1", "AdminKeySystem1", "MoneyAcceptor1" or
    // "HID1" is missing (nothing done) or when the SAS module's Load fails. Throws the text
    // "NO SAS MODULE AVAILABLE" when a host link is configured and no "SAS1" exists.
    int32_t Load(void* startData) override;
    // Destroys the board driver (the money acceptor lets go of the BrexaV6 board first).
    int32_t Unload() override;
    // Starts the SAS link when the SAS module was found at load. 0.
    int32_t Start() override;
    int32_t Stop() override { return 0; }
    // Main thread, every pass of the main loop: SAS poll, door check, open-door alarm, tower light.
    int32_t Poll() override;
    // Board events (code 1, an SDL user event): doors, buttons, counters, board communication.
    int32_t Ioctl(uint32_t code, uint64_t data) override;
    // Pushes a device event (the result of the push is not looked at). 0.
    int32_t PushEvent(int32_t code, intptr_t data1, intptr_t data2);

    // ---- game core --------------------------------------------------------------------------------
    bool IsBoardAndCountersOk() override { return mBoardCommOk.load() && mCountersConnected.load(); }
    // Counter 1..8: adds the pulses to its counts to go and sends what can go, in chunks of at most
    // 65535 (a divided counter one pulse per divisor counts); what is left is stored as
    // "MCNT_<i>_CTG". -1 for a counter outside 1..8, a negative count, in demo mode or without a
    // board; else the last board request's result.
    int32_t IncrementMechanicalCounter(int32_t counter, int64_t pulses) override;
    // Index 0..7: counts to go to 0 ("MCNT_<i>_CTG" 0), the board told. -1 for another index, -3
    // without a board, else the board's answer. origin names who asked, for the log.
    int32_t ClearMechanicalCounters(int32_t counter, const std::string& origin = "load");
    // Counters/switches board only: clears its counter error and enables the counters again. 0.
    int32_t ResetCountersError();

    // ---- doors --------------------------------------------------------------------------------------
    // The open-door bits read from the board; with the flag, doors whose option is off are left out.
    int32_t GetDoorStatus(bool onlyMonitored) const override;
    // Reads the doors and applies what changed: station events, door locks, the logic-door
    // restriction and "DOOR_STATUS". Without force at most once a second. true when a bit changed.
    // A door whose option is off holds no lock: one it set before is released here.
    bool SaveDoorStatus(bool force);
    // True while no door lock is active.
    bool AreDoorsLocksClear() const;

    // ---- the board's other inputs and readings (for panels; nothing in the station asks) ----------
    // The input beside the door contacts: bit 3 of the counters/switches board's switches, bit 4 of
    // the BrexaV6 board's door byte; 0 without a board.
    int32_t GetInputBesideDoors() const;
    // The other inputs: the counters/switches board's switches AND 0xF0, the BrexaV6 board's further
    // input byte AND 0x3FF; 0 without a board.
    int32_t GetOtherInputs() const;
    // The BrexaV6 board's readings: the first as its raw value / 100, the pair as raw values / 10;
    // 0 (and 0, 0) with any other board.
    double GetBoardMeasurement() const;
    std::pair<double, double> GetBoardMeasurementPair() const;

    // ---- what load chose, for panels and tests ------------------------------------------------------
    bool HasBoard() const { return mCntSwBat != nullptr || mBrexa != nullptr; }
    int64_t GetBoardType() const { return mBoardType; }
    const std::string& GetBoardPort() const { return mBoardPort; }
    const std::string& GetSasPort() const { return mSasPort; }
    const std::string& GetBoardStatusText() const { return mBoardStatus; }
    int64_t GetCountsToGo(int32_t index) const;
    int64_t GetDivisor() const { return mDivisor.load(); }
    int64_t GetDivisorMask() const { return mDivisorMask.load(); }
    int64_t GetLockOption(LockOption option) const { return mLockIf[option].load(); }
    const TSemaphoreController* GetTowerLight() const { return mpTowerLight.get(); }
    const drvcfg::BrexaV6Config* GetBrexaV6Config() const { return mpBrexaConfig.get(); }
    cntswbat::CntSwBatContext* GetCntSwBat() const { return mCntSwBat; }
    board::TBoardDriver* GetBrexaV6() const { return mBrexa; }

protected:
    // The station's own number for its station events (its instance record's type number).
    virtual int32_t OwnStationNumber() const;
    // Plays "open_door.wav" on any free channel.
    virtual void PlayOpenDoorSound();

private:
    // What Load reads for the board driver.
    struct LoadValues {
        int64_t pulseTime = 28;
        int64_t sense = 0;
        bool clear = false;
        int64_t recycleChannel = 0;
    };
    // Load's parts.
    void AddDoorLocks();
    void RunLockOptionTask();
    void OnLockOptionChanged(wsfwk_sdl2::TAppParam* param, int flags);
    void RunCounterTask(LoadValues& v);
    void StartCntSwBat(const LoadValues& v);
    void StartBrexaV6(const LoadValues& v, wsfwk_sdl2::TAppModule* moneyAcceptor, wsfwk_sdl2::TAppModule* hid);
    int32_t LoadSas();
    void WriteStatus(const char* file, const std::string& text) const;

    // Doors and buttons.
    void SendStationEvent(int event) const;
    void SetDoorLock(uint32_t lockId, bool locked);
    // Load: the door locks of the doors "DOOR_STATUS" holds open, for the doors whose option is on.
    void LockDoorsStoredOpen();
    void OnBoardInput(intptr_t code, intptr_t when);
    void SetCountersLockOnError();
    bool AttendantPresent() const;

    // Counters: under mCounterMutex.
    int BoardIncrement(int index, int64_t chunk) const;
    int BoardClear(int index) const;
    void StoreCountsToGo(int index, int64_t value);

    TLocks* mpDoorLocks = nullptr;
    uint32_t mDoorCheckTime = 0;
    std::atomic<int32_t> mDoorStatus{0};   // the unlock conditions may be asked on any thread
    // The door bits this module read last, for a board type without door inputs: 0 until then, so
    // a module loaded again in the same process never reads the doors of one before it.
    mutable std::atomic<int32_t> mLastDoorBits{0};
    uint32_t mDoorSoundTimer = 0;
    int64_t mDoorOpenSince = -1;
    TAnyGameClient* mpGameClient = nullptr;
    wsfwk_sdl2::TAppModule* mpDBManager = nullptr;
    TAdminKeySystem* mpAdminKeys = nullptr;
    std::unique_ptr<TSemaphoreController> mpTowerLight;
    int64_t mOnlineType = 0;
    std::string mSasPort;
    wsfwk_sdl2::TAppModule* mpSas = nullptr;
    int64_t mSasPortSpeed = 0;
    int64_t mBoardType = 0;
    std::string mBoardPort;
    cntswbat::CntSwBatContext* mCntSwBat = nullptr;
    board::TBoardDriver* mBrexa = nullptr;
    // The BrexaV6 driver reads its record for as long as it runs: kept for the run.
    std::unique_ptr<drvcfg::BrexaV6Config> mpBrexaConfig;
    wsfwk_sdl2::TAppModule* mpMoneyAcceptor = nullptr;
    std::array<std::atomic<int64_t>, kLockOptions> mLockIf{};
    std::array<std::pair<wsfwk_sdl2::TAppParam*, int>, kLockOptions> mLockListeners{};

    mutable std::mutex mCounterMutex;   // the counts to go and their stored values
    std::array<int64_t, kCounterCount> mCountsToGo{};
    std::array<int64_t, kCounterCount> mStoredCountsToGo{};
    std::atomic<int64_t> mDivisor{1};
    std::atomic<int64_t> mDivisorMask{0};

    std::array<int64_t, 3> mKeyPresses{};
    std::string mBoardStatus;
    std::atomic<bool> mBoardCommOk{true};
    std::atomic<bool> mCountersConnected{true};
    std::string mVerDir;
};
