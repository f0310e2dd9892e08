// The system devices module: the mechanical counters (counts to go, divisor, chunks, clearing) and
// their parameter task.
#include "drv/cabinet/TCabinetSystemDevices.h"

#include "drv/board/CntSwBatDriver.h"
#include "drv/board/CoinBoard.h"
#include "drv/cabinet/TCabinetSystemDevicesPrivate.h"
#include "fwk/base/TLogManager.h"
#include "game/client/TAnyGameClient.h"
#include "game/devices/DeviceEvent.h"

#include <algorithm>

namespace {
// The top of a uint16_t, the type the counters/switches driver takes for a count: a larger chunk
// would lose its upper bits in the cast in BoardIncrement.
constexpr int64_t kMaxChunk = 65535;
}

// Reads the five counter parameters in one task and copies them out afterwards. The incoming pulse
// time and sense are the start values; if the task never ran they would stand, with divisor 1 and
// mask 0, so one pulse per count.
void TCabinetSystemDevices::RunCounterTask(LoadValues& v)
{
    int64_t pulse = v.pulseTime, sense = v.sense, divisor = 1, mask = 0, clear = 0;
    sysdev::RunParamTask(mpDBManager, [&] {
        pulse = sysdev::RegisterInt("MCNT_TOGGLE_TIME", "28", "Mechanical Counters Toggle Time",
                                    "Time for one pulse in miliseconds. Example: counters with 18CPS set this value to "
                                    "28, counters with 20CPS => 25, counters with 25CPS => 20",
                                    sysdev::kMaskGlobal);
        sense = sysdev::RegisterInt("MCNT_SENSE_CONNECT", "0", "Mechanical Counters Sense Connect",
                                    "Enable counters connectivity check. If this parameter is 1, the station will "
                                    "refuse to work, if you disconnect mechanical counters. Set to 0 to disable this "
                                    "feature.",
                                    sysdev::kMaskGlobal);
        divisor = sysdev::RegisterInt("MCNT_DIVISOR", "100", "Mechanical Counters Divisior",
                                      "How are mechanical counters divided before sending the value to counters. "
                                      "Example: If 10, 100 credits will roll up counters for 10, if 100 for 1, etc.",
                                      sysdev::kMaskGlobal);
        mask = sysdev::RegisterInt("MCNT_DIVISOR_MASK", "79", "Mechanical Counters Divisior Mask",
                                   "The Divisor will be applied only on counters that have their bit set in the mask. "
                                   "Example: 0x0F(binary 00001111) divisor will be applied on first 4 counters.",
                                   sysdev::kMaskGlobal);
        clear = sysdev::RegisterInt("MCNT_CLEAR_CTG", "0", "Mechanical Counters Clear CTG",
                                    "If this parameter is set, the station will clear CountsToGo on next restart. Do "
                                    "not forget this parameter high!!! Must be 0 for normal operation.",
                                    sysdev::kMaskStationLogged);
    });
    // The task writes into locals captured by reference, so they are read only after RunParamTask
    // has returned.
    v.pulseTime = pulse;
    v.sense = sense;
    v.clear = clear != 0;
    mDivisor.store(divisor);
    mDivisorMask.store(mask);
}

// Passes one chunk to the board; 0 means accepted, as the caller reads it. Whatever is not the
// counters/switches board goes to the BrexaV6 call, so the caller must rule out an unknown board
// first.
int TCabinetSystemDevices::BoardIncrement(int index, int64_t chunk) const
{
    const auto count = static_cast<int>(chunk);
    if (mBoardType == devices::DT_BOARD_CNTSWBAT) {
        // A chunk of 0 is refused too. That is what ends the caller's loop when a divided counter
        // owes less than one divisor.
        if (index < 0 || index > 7 || count < 1 || count > 0xFFFF) return -1;
        return cntswbat::CntSwBat_IncrementCounter(mCntSwBat, static_cast<uint16_t>(index), static_cast<uint16_t>(count));
    }
    return board::IncCounter(mBrexa, index, count);
}

int TCabinetSystemDevices::BoardClear(int index) const
{
    if (mBoardType == devices::DT_BOARD_CNTSWBAT)
        return index < 0 ? -1 : cntswbat::CntSwBat_ClearCounter(mCntSwBat, static_cast<uint16_t>(index));
    if (mBoardType == devices::DT_BOARD_BREXAV6) return board::ClearCounter(mBrexa, index);
    return -3;
}

void TCabinetSystemDevices::StoreCountsToGo(int index, int64_t value)
{
    // Under mCounterMutex: the stores of the three threads that change the counts stay in order.
    int64_t& stored = mStoredCountsToGo[static_cast<size_t>(index)];
    // Skips the parameter write when the call left the count as it was last stored.
    if (stored == value) return;
    stored = value;
    // The pulses still owed move with every count: the station's own bookkeeping, not a setting
    // anyone changed, so it stays out of the change log.
    sysdev::StoreStationInt("MCNT_" + std::to_string(index) + "_CTG", value, false);
}

// Adds the pulses to the counts to go, then sends whole units until the board refuses or nothing
// is owed. Passing 0 pulses sends again what earlier calls left owed.
int32_t TCabinetSystemDevices::IncrementMechanicalCounter(int32_t counter, int64_t pulses)
{
    if (counter < 1 || counter > kCounterCount || pulses < 0) return -1;
    if (mpGameClient && mpGameClient->IsDemo()) return -1;
    const int i = counter - 1;
    const bool boardKnown = mBoardType == devices::DT_BOARD_CNTSWBAT || mBoardType == devices::DT_BOARD_BREXAV6;
    // A divisor of 0 or less counts as 1, which keeps the division below valid.
    const int64_t divisor = std::max<int64_t>(1, mDivisor.load());
    // Bit 0 stands for counter 1. The default mask 79 is binary 1001111, so counters 1 to 4 and 7
    // are divided.
    const bool divided = (mDivisorMask.load() >> i) & 1;

    // Held over the board requests and the store, so no other thread sees or changes the count
    // between taking a chunk off and putting a refused one back.
    std::lock_guard<std::mutex> lock(mCounterMutex);
    int64_t& owed = mCountsToGo[static_cast<size_t>(i)];
    owed += pulses;
    // Without a board nothing is sent: the pulses stay owed.
    if (!boardKnown) return -1;
    int result = 0;
    while (true) {
        const int64_t unit = divided ? divisor : 1;
        // With divisor 100 and 250 owed, the chunk is 2 and 50 stay owed; the next chunk is 0,
        // which the counters/switches path refuses, and 50 is stored. An undivided 70000 goes out
        // as 65535 and then 4465.
        const int64_t chunk = std::min(owed, unit * kMaxChunk) / unit;
        owed -= unit * chunk;
        result = BoardIncrement(i, chunk);
        // A chunk the board refused is still owed.
        if (result != 0) owed += unit * chunk;
        if (result != 0 || owed <= 0) break;
    }
    StoreCountsToGo(i, owed);
    return result;
}

// Takes an index from 0, while IncrementMechanicalCounter takes a number from 1: index 0 here is
// counter 1 there and in the log.
int32_t TCabinetSystemDevices::ClearMechanicalCounters(int32_t counter, const std::string& origin)
{
    if (counter < 0 || counter >= kCounterCount) return -1;
    int64_t erased = 0;
    {
        std::lock_guard<std::mutex> lock(mCounterMutex);
        erased = mCountsToGo[static_cast<size_t>(counter)];
        mCountsToGo[static_cast<size_t>(counter)] = 0;
        // No count is ever -1, so StoreCountsToGo sees a difference and writes the 0 even if 0 was
        // stored last.
        mStoredCountsToGo[static_cast<size_t>(counter)] = -1;
        StoreCountsToGo(counter, 0);
    }
    // Pulses owed to the cabinet's meters are given up here: said at ERROR, with who asked.
    Logf(LOG_ERROR, 0, "Mechanical counter %d: %lld counts to go erased (asked by %s)", counter + 1,
         static_cast<long long>(erased), origin.c_str());
    // The stored count is already 0 here, even when there is no board and the result is -3.
    return BoardClear(counter);
}

int32_t TCabinetSystemDevices::ResetCountersError()
{
    if (mBoardType == devices::DT_BOARD_CNTSWBAT) {
        cntswbat::CntSwBat_ClearCounterErrors(mCntSwBat);
        cntswbat::CntSwBat_EnableCounters(mCntSwBat);
    }
    return 0;
}

// An index outside 0..7 gives 0, the same answer as a counter that owes nothing.
int64_t TCabinetSystemDevices::GetCountsToGo(int32_t index) const
{
    if (index < 0 || index >= kCounterCount) return 0;
    std::lock_guard<std::mutex> lock(mCounterMutex);
    return mCountsToGo[static_cast<size_t>(index)];
}
