#pragma once
// The coins setup and the money conversion rows on a station application with the Firebird test
// database: the real key system (rights through a single access), a game client whose lock table
// takes the restart lock when a watched parameter is stored, a scripted money acceptor (coin board,
// status texts, test mode) and a hidden window (Xvfb) for the panel. Rows are read back on a
// connection of the test's own.
#include "support/menu/SetupStation.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/keys/TAdminKeySystem.h"
#include "menu/machine/MoneyConversion.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"
#include "support/gui/HiddenScreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class TCounterSystem;

namespace coinstest {

// A rights text granting the positions.
std::string Rights(std::initializer_list<int> granted);

// One row as the database holds it, its numbers as the database writes them.
struct StoredRow {
    int id = 0;
    std::string coefficient, description, value, currency;
    int creditType = 0;
};
// The rows from first to last, by id, read on a connection of the test's own.
std::vector<StoredRow> StoredRows(int first, int last);
// Runs one statement (DDL or DML) on a connection of the test's own and commits it.

// The money acceptor as the panels see it: a coin board with two hoppers and a recycler whose
// readings the test sets (index: the payout device, 1 hopper 1, 2 hopper 2, 3 recycler) and whose
// commands are noted ("RESUME 1", "RESET 2 0", "TESTPAY 1 65535", "REFILL 1 250", "STOCK 2 0",
// "HANDPAY 3"). Test mode is refused while a hopper owes coins, as the board's module does; a
// handpay takes the device's owed count and clears it.
class ScriptedMoneyAcceptor : public TMoneyAcceptor {
public:
    int32_t Load(void*) override { return 0; }
    int32_t Unload() override { return 0; }
    bool HasHopper(int32_t) override { return coinBoard; }
    bool HasRecycler() override { return false; }
    int64_t GetPayoutUnitValue(int32_t d) override { return At(unit, d); }
    int64_t GetUnableToPay(int32_t d) const override { return At(owed, d); }
    bool HasPayinDevice() const override { return coinBoard; }
    bool HasCoinBoard() const override { return coinBoard; }
    std::string GetCoinStatusText() const override { return coinStatus; }
    std::string GetHopperStatusText() const override { return hopperStatus; }
    bool SetTestMode(bool on) override
    {
        if (testMode || (owed[1] == 0 && owed[2] == 0))
            testMode = on;
        return testMode;
    }
    bool IsTestMode() const override { return testMode; }
    void RenewBillChannels() override { ++billRenewals; }
    bool HasBillRecycler() const override { return billRecycler; }
    int GetRecyclerBillsAvailable() const override { return billsAvailable; }
    int GetRecyclerPaidOut() const override { return billsPaid; }
    std::string GetStatusText() const override { return billStatus; }
    bool EmptyRecyclerToCashbox() override
    {
        ++emptied;
        return false;
    }
    bool HasPayoutError(int d) const override { return At(error, d) != 0; }
    bool IsStockFull(int d) const override { return At(full, d) != 0; }
    bool IsStockLow(int d) const override { return At(low, d) != 0; }
    int64_t GetPaidOut(int32_t d) const override { return At(paid, d); }
    int GetHopperStock(int d) const override { return static_cast<int>(At(stock, d)); }
    int ResetPayout(int d, int count) override { return Note("RESET", d, count); }
    int ResumePayout(int d) override { return Note("RESUME", d); }
    int RefillHopper(int count, int d) override { return Note("REFILL", d, count); }
    int SetHopperStock(int count, int d) override { return Note("STOCK", d, count); }
    int TestPayHopper(int count, int d) override { return Note("TESTPAY", d, count); }
    int DoHandpayForValueNotPaidByHopper(int32_t d) override
    {
        Note("HANDPAY", d);
        handpaid[Index(d)] += owed[Index(d)];
        owed[Index(d)] = 0;
        return 0;
    }

    bool coinBoard = true;
    std::string coinStatus = "Ready";
    std::string hopperStatus = "Hopper1 Communication OK.";
    std::atomic<bool> testMode{false};
    // The bill recycler behind the board and the bill acceptor's status text.
    bool billRecycler = false;
    int billsAvailable = 0, billsPaid = 0, emptied = 0;
    int billRenewals = 0;   // the bill channels decided again after a save
    std::string billStatus = "Idle";
    int64_t unit[4] = {}, owed[4] = {}, paid[4] = {}, stock[4] = {}, handpaid[4] = {};
    int error[4] = {}, full[4] = {}, low[4] = {};
    std::vector<std::string> commands;

private:
    static size_t Index(int d) { return d >= 1 && d <= 3 ? static_cast<size_t>(d) : 0; }
    template <typename T>
    static T At(const T (&values)[4], int d) { return d >= 1 && d <= 3 ? values[d] : T{}; }
    int Note(const char* what, int d, int count = -1)
    {
        commands.push_back(std::string(what) + " " + std::to_string(d) + (count >= 0 ? " " + std::to_string(count) : ""));
        return 0;
    }
};

class CoinsStation : public stationtest::SetupStation {
public:
    CoinsStation() : SetupStation("coins-station") {}
};

class CoinsTest : public ::testing::Test {
protected:
    // withAcceptor: "MoneyAcceptor1" is registered (the scripted one).
    void SetUpStation(bool withAcceptor);
    void SetUp() override { SetUpStation(true); }
    void TearDown() override;

    // The posted actions handed to the queues, the main queue's work and the deferred calls.
    void Pass();
    // Passes until the condition holds (bounded); false when it did not.
    bool PassUntil(const std::function<bool()>& condition);
    // The parameter stores queued so far have reached the database.
    void Flush();
    // A setting of the station (registered in the global domain, stored where the station reads it)
    // stored with the value.
    void StoreSetting(const std::string& name, const std::string& value);
    // The denomination M, C and the currency the panels read.
    void Denomination(int64_t money, int64_t credits);
    // The coin rows back to a known state: one row per id given, coefficient 1.
    void SeedCoinRows(std::initializer_list<int> ids);

    MyUtils::InstalledClock clock{5000};
    std::unique_ptr<stationtest::CapturedLog> log;
    guitest::HiddenScreen screen;
    gcn::Container& top = screen.top;
    std::unique_ptr<CoinsStation> app;
    TAdminKeySystem* keys = nullptr;             // owned by the application
    TCounterSystem* counters = nullptr;          // owned by the application
    ScriptedMoneyAcceptor* acceptor = nullptr;   // owned by the application
    stationtest::TestGameClient* client = nullptr;
};

} // namespace coinstest
