#pragma once
// The system devices module "SystemDevices1" of a cabinet without an I/O board: doors, door locks, board selection and the
// mechanical counters behind the cabinet's I/O board; its load brings up the money acceptor and,
// when the casino host link is configured, the SAS module.
//
// This build has no I/O board driver: the module loads the money acceptor, reports every door
// closed and answers -3 (no board) where the board would be asked. The mechanical counters are
// counted in memory, so the meters see a working board and the counts can be read back.
#include "game/devices/TSystemDevices.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

class TCabinetSystemDevices : public TSystemDevices {
public:
    // Open-door bits.
    static constexpr int32_t kBigDoor = 0x1, kDepositBoxDoor = 0x2, kLogicDoor = 0x4, kSmallDoor = 0x8;
    static constexpr int kCounterCount = 8;

    TCabinetSystemDevices() = default;

    int32_t Load(void* startData) override;
    int32_t Start() override;
    // Main thread: checks the door status.
    int32_t Poll() override;
    int32_t Ioctl(uint32_t code, uint64_t data) override;

    // Always true: nothing can fail without a board.
    bool IsBoardAndCountersOk() override { return true; }
    // Counter 1 to 8: the pulses are added to the count in memory; -1 for another counter or
    // a negative number of pulses.
    int32_t IncrementMechanicalCounter(int32_t counter, int64_t pulses) override;

    // Counter 0 to 7: "MCNT_<n>_CTG" to 0 (logged), the count in memory cleared, the board told;
    // the board's answer, -3 without a board, -1 for a counter outside 0 to 7.
    int32_t ClearMechanicalCounters(int32_t counter);
    // The open-door bits; with the flag, doors whose monitoring is off are left out.
    virtual int32_t GetDoorStatus(bool onlyMonitored) const;
    bool HasBoard() const { return false; }
    int64_t GetCounterCount(int32_t counter) const;

private:
    std::string mBoardType;
    std::string mBoardStatus;
    mutable std::mutex mMutex;
    std::array<int64_t, kCounterCount> mCounts{};
    int32_t mDoors = 0;
};
