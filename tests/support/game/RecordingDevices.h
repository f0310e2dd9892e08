#pragma once
// Recording stand-ins for the cabinet device modules the game core finds by name. Register one
// with the application under its module name; tests read back what the game core asked of it.
//
//   auto* devices = new stationtest::RecordingSystemDevices();
//   devices->Register(&app, TSystemDevices::ModuleName, &devices);   // loads it; app owns it
//   ... book meters ...
//   EXPECT_EQ(devices->Pulses(), (std::vector<stationtest::Pulse>{{1, 100}}));
//
// Every method may be called from any thread (the meters pulse the counters from the DB thread).
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "game/devices/TMoneyAcceptor.h"
#include "game/devices/TSystemDevices.h"

namespace stationtest {

// One IncrementMechanicalCounter call.
struct Pulse {
    int32_t counter;
    int64_t pulses;
    bool operator==(const Pulse& o) const { return counter == o.counter && pulses == o.pulses; }
};

class RecordingSystemDevices : public TSystemDevices {
public:
    int32_t Load(void*) override { return 0; }
    bool IsBoardAndCountersOk() override;
    // Records the call; answers `result`, or -1 for a counter outside 1..8 (recorded too).
    int32_t IncrementMechanicalCounter(int32_t counter, int64_t pulses) override;

    std::vector<Pulse> Pulses() const;
    // The pulses asked for per counter, summed.
    std::map<int32_t, int64_t> Totals() const;
    void Clear();
    void SetBoardOk(bool ok);
    void SetResult(int32_t result);
    // The door bits GetDoorStatus answers (either flag).
    int32_t GetDoorStatus(bool onlyMonitored) const override;
    void SetDoorStatus(int32_t bits);

private:
    mutable std::mutex mMutex;
    std::vector<Pulse> mPulses;
    bool mBoardOk = true;
    int32_t mResult = 0;
    int32_t mDoors = 0;
};

class RecordingMoneyAcceptor : public TMoneyAcceptor {
public:
    // The answers it gives; change them before the code under test asks.
    struct Setup {
        bool hopper1 = false;
        bool hopper2 = false;
        bool recycler = false;
        bool payin = false;   // HasPayinDevice
        int64_t unitValue[4] = {0, 0, 0, 0};   // by device 1..3
    };

    // Registers a recorder of "HOPER_CashoutButtonPressed" (its values: credits to pay) on queue 0.
    int32_t Load(void*) override;
    int32_t Unload() override;
    bool HasHopper(int32_t hopper) override;
    bool HasRecycler() override;
    int64_t GetPayoutUnitValue(int32_t device) override;
    int64_t GetUnableToPay(int32_t device) const override;
    bool HasPayinDevice() const override;
    // What GetUnableToPay answers for device 1..3 from now on.
    void SetUnableToPay(int32_t device, int64_t count);

    void Configure(const Setup& setup);
    std::vector<int64_t> CashoutRequests() const;
    void Record(int64_t credits);   // used by the recorder of the action

    // The ticket printer and the escrow as the SAS hooks use them.
    struct Printer {
        bool present = false, ready = false, busy = false;
        bool takes = true;   // PrintTicket's answer
        std::string last = "NO_LAST_TICKET";
    };
    void SetPrinter(const Printer& printer);
    // The printer confirms a ticket: TakeTicketPrinted answers true once.
    void ConfirmPrinted();
    std::vector<TicketTexts> Printed() const;
    // The test flag of each ticket printed, in order.
    std::vector<bool> PrintedTestFlags() const;
    int Stacks() const;
    int Returns() const;
    bool PrintTicket(TicketTexts texts, bool testPrint) override;
    bool HasTicketPrinter() const override;
    bool IsTicketPrinterReady() const override;
    bool IsTicketPrinterBusy() const override;
    bool TakeTicketPrinted() override;
    std::string GetLastTicket() const override;
    bool StackItem() override;
    bool ReturnItem() override;

    // What the attendant menu reads: the coin board, the printer's faults, the acceptor's status
    // and the answer of a reprint.
    struct MenuState {
        bool coinBoard = false;
        bool hopperFlag[3] = {false, false, false};   // by hopper 1..2
        bool payoutError[4] = {false, false, false, false};   // by device 1..3
        std::string statusText;
        bool headUp = false, chassisOpen = false, paperJam = false, paperLoaded = true, paperLow = false;
        int reprint = -3;
    };
    void SetMenuState(const MenuState& state);
    int Reprints() const;
    bool HasCoinBoard() const override;
    bool GetHopperFlag(int32_t hopper) override;
    bool HasPayoutError(int device) const override;
    std::string GetStatusText() const override;
    bool IsTicketHeadUp() const override;
    bool IsTicketChassisOpen() const override;
    bool IsTicketPaperJam() const override;
    bool IsTicketPaperLoaded() const override;
    bool IsTicketPaperLow() const override;
    int ReprintLastTicket() override;

private:
    MenuState mMenu;
    int mReprints = 0;
    mutable std::mutex mMutex;
    Printer mPrinter;
    bool mPrintedFlag = false;
    std::vector<TicketTexts> mPrinted;
    std::vector<bool> mPrintedTest;
    int mStacks = 0, mReturns = 0;
    Setup mSetup;
    std::vector<int64_t> mCashouts;
    int64_t mUnableToPay[4] = {0, 0, 0, 0};   // by device 1..3
};

} // namespace stationtest
