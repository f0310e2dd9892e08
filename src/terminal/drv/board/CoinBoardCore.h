#pragma once
// What the two coin boards' drivers (BrexaV6Driver.h, VeltoDriver.h) share: the request queue with
// its sequence numbers (1 to 255, never 0), the status record under its lock, and the requests and
// getters that are the same on both boards. Each driver's functions of these names pass their
// context on to the ones here; their results are the drivers' (0 queued, -1 no handle or an
// argument out of range, -2 board not connected, -3 more than 1000 requests wait).
//
// Threads: any thread; the status lock is taken before the queue lock, never the other way.
#include "drv/board/codec/BrexaV6Status.h"
#include "drv/board/codec/EasySerialProtocol.h"
#include "drv/common/DeviceStatusFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <string>
#include <mutex>
#include <set>
#include <vector>

namespace coinboard {

constexpr uint16_t kReplyWaitMs = 200;
constexpr size_t kQueueLimit = 1000;

class CoinBoardCore {
public:
    // The board's command code of a name (its own command table).
    using CodeOf = uint8_t (*)(const char* name);
    // codes: the event codes of the board's record, by place (kept by the driver for its life).
    CoinBoardCore(CodeOf codeOf, const int32_t* codes) : mCodeOf(codeOf), mCodes(codes) {}
    virtual ~CoinBoardCore() = default;
    CoinBoardCore(const CoinBoardCore&) = delete;
    CoinBoardCore& operator=(const CoinBoardCore&) = delete;

    uint8_t NextSequence();
    // Appends a request; -3 when it tests the limit and more than limit requests wait.
    int Enqueue(const char* name, std::vector<uint8_t> payload, uint16_t waitMs, bool testLimit,
                size_t limit = kQueueLimit);
    // Enqueue, -2 while the board is not connected.
    int Request(const char* name, std::vector<uint8_t> payload, bool testLimit, uint16_t waitMs = kReplyWaitMs);
    // A payout request's reset of the payout fields; -2 when not connected.
    int StartPayout();
    bool Connected() const
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        return mStatus.boardConnected == 1;
    }
    std::vector<easyserial::BoardPacket> Queued() const;
    size_t QueueLength() const
    {
        std::lock_guard<std::recursive_mutex> lock(mBoardQueueMutex);
        return mBoardQueue.size();
    }
    template <class T>
    T Read(T brexav6::BoardStatus::*field) const
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        return mStatus.*field;
    }
    template <class F>
    auto WithStatus(F f) const
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        return f(mStatus);
    }
    template <class F>
    auto WithStatusMut(F f)
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        return f(mStatus);
    }

protected:
    // Driver thread.
    void Push(int event, intptr_t data1 = 0, intptr_t data2 = 0);
    void WriteFile(const std::string& file, const std::string& value);   // "coin.status"
    // The status files of device (its ".status", ".version"...) belong to another driver: the
    // board leaves them alone. Before the driver thread starts.
    void LeaveFilesOf(const std::string& device) { mLeft.insert(device); }
    // An answer's log lines, events and status files, and the barcode read it asks for.
    void Apply(const brexav6::Effects& effects);
    easyserial::BoardPacket Front() const;
    // The request at the head answered BUSY: true when it goes again (a fresh sequence number, at
    // most three times), false when it is to be dropped.
    bool ResendAfterBusy();
    void DropFront();

    struct QueuedRequest {
        easyserial::BoardPacket packet;
        int busyResends = 0;
    };

    mutable std::recursive_mutex mBoardQueueMutex;
    std::deque<QueuedRequest> mBoardQueue;

    mutable std::recursive_mutex mStatusMutex;
    brexav6::BoardStatus mStatus;

private:
    const CodeOf mCodeOf;
    const int32_t* const mCodes;
    std::map<std::string, drvcommon::DeviceStatusFiles> mFiles;
    std::set<std::string> mLeft;
    uint8_t mSequence = 0;   // under mBoardQueueMutex
};

// The requests both boards take alike.
int EnableCoinAcceptor(CoinBoardCore* c);
int DisableCoinAcceptor(CoinBoardCore* c);
int ResetCoinAcceptor(CoinBoardCore* c);
int StackBill(CoinBoardCore* c);    // 0 and nothing queued in fast acceptance
int ReturnBill(CoinBoardCore* c);
int ReadBillBarcode(CoinBoardCore* c);
int DispenseBills(CoinBoardCore* c, uint16_t count);   // -1 above 255
int StopDispense(CoinBoardCore* c);
int EmptyBillStoreToCashbox(CoinBoardCore* c);
int SetWorkingMode(CoinBoardCore* c, uint8_t mode);
int SetSelectorOutput(CoinBoardCore* c, uint8_t value);
int SetStakeTypeLone(CoinBoardCore* c, uint8_t value);
int SetAccumulatedValueBanco(CoinBoardCore* c, uint8_t value);
int SetGameOverSignal(CoinBoardCore* c, uint8_t value);
int SetUpperGameActive(CoinBoardCore* c, uint8_t value);
int ResetHopperPayout(CoinBoardCore* c, uint8_t hopper, uint16_t count);
int ResumeHopper(CoinBoardCore* c, uint8_t hopper);
int RefillHopper(CoinBoardCore* c, uint8_t hopper, uint16_t count);
int SetHopperStock(CoinBoardCore* c, uint8_t hopper, uint16_t count);
int HopperPay(CoinBoardCore* c, uint8_t hopper, uint16_t count);
int HopperTestPay(CoinBoardCore* c, uint8_t hopper, uint16_t count);
int ExternalEEPROMWrite(CoinBoardCore* c, uint16_t address, const uint8_t* data, uint8_t length);   // length <= 246
int ExternalEEPROMRead(CoinBoardCore* c, uint16_t address, uint8_t length);                       // length <= 246
int ExternalEEPROMPoll(CoinBoardCore* c, uint8_t value);
int RequestVersion(CoinBoardCore* c);

// The getters both boards have; 0 without a handle unless said. A hopper argument whose low byte
// is 1 reads hopper 1, any other hopper 2 (GetHopperCoinsToGive: 0 for anything but 1 and 2).
uint8_t IsBoardConnected(CoinBoardCore* c);
uint8_t IsCoinAcceptorConnected(CoinBoardCore* c);
uint8_t IsBillValidatorConnected(CoinBoardCore* c);
uint8_t IsBillRecyclerConnected(CoinBoardCore* c);
uint8_t IsHopperConnected(CoinBoardCore* c, int hopper);
uint8_t GetWorkingMode(CoinBoardCore* c);
uint8_t GetBillRecyclerFlag0(CoinBoardCore* c);
uint8_t GetBillRecyclerFlag1(CoinBoardCore* c);
uint8_t GetBillRecyclerFlag2(CoinBoardCore* c);
int32_t GetBillRecyclerByte24(CoinBoardCore* c);
int32_t GetBillRecyclerBillsPaidOut(CoinBoardCore* c);
int32_t GetBillRecyclerBillsPayoutRemain(CoinBoardCore* c);
int32_t GetBillRecyclerBillsUnableToPay(CoinBoardCore* c);
int32_t GetBillRecyclerByte28(CoinBoardCore* c);
int32_t GetBillRecyclerStoreToStack(CoinBoardCore* c);
uint8_t GetHopperFlagA(CoinBoardCore* c, int hopper);
uint8_t GetHopperFlagB(CoinBoardCore* c, int hopper);
uint8_t GetHopperErrorPending(CoinBoardCore* c, int hopper);
int32_t GetHopperCoinsToGive(CoinBoardCore* c, int hopper);
int32_t GetHopperCoinsPaid(CoinBoardCore* c, int hopper);     // 0 while the counter is negative
int32_t GetHopperSignedCount(CoinBoardCore* c, int hopper);
uint8_t GetStatusFlag6(CoinBoardCore* c);                     // 1 without a handle
bool IsExternalEEPROMConnected(CoinBoardCore* c);
int GetExternalEEPROMData(CoinBoardCore* c, uint8_t* buffer, uint8_t size);   // -1 without a handle

// A request that throws says so on standard output and answers -1, never 0.
template <class F>
int Guarded(const char* what, F f)
{
    try {
        return f();
    } catch (const std::exception&) {
        std::printf("%s\n", what);
        std::fflush(stdout);
        return -1;
    }
}

} // namespace coinboard
