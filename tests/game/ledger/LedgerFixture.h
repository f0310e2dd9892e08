#pragma once
// The stand-alone ledger on the test database with its neighbours: the game-core test application
// (station id of the test's own, so no test sees another's balance, rows or meters), a loaded DB
// manager as "DBManager1", the counter system, the recording "SystemDevices1", "MoneyAcceptor1" and
// "AdminKeySystem1", a "LangMessages1" that answers the default texts, and a game client
// "GameClient1" that owns the ledger under test. Optionally the wheel registry "RNGManager1" with
// the master simulator as default link and current wheel.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/TDBManager.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/meters/TCounterSystem.h"
#include "support/db/MeterRows.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/MasterSim.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"

class TRNGManager;

namespace ledgertest {

using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;
using Actions = std::vector<std::pair<std::string, int64_t>>;

// The credit types, short for the tables of balances.
inline constexpr int32_t R = credit::CT_RESTRICTED;
inline constexpr int32_t C = credit::CT_CASHABLE;
inline constexpr int32_t N = credit::CT_NON_RESTRICTED;

// The test game client with the stand-alone ledger as its balance manager. ClearAllBets takes the
// bets off the table as the station's client does.
class LedgerClient : public stationtest::TestGameClient {
public:
    LedgerClient() : ledger(std::make_unique<TStandaloneBalanceManager>()) {}
    TBalanceManager* GetBalanceManager() override { return ledger.get(); }
    void ClearAllBets() override
    {
        ++clearAllBetsCalls;
        ledger->ClearTableBets();
    }
    TStandaloneBalanceManager& Ledger() { return *ledger; }

private:
    std::unique_ptr<TStandaloneBalanceManager> ledger;
};

// One row of CREDIT_TRANSFERS of the station.
struct Transfer {
    std::string reason;
    std::string from;   // "ST" for the station
    std::string to;
    int64_t value;
    int32_t type;
    bool operator==(const Transfer& o) const
    {
        return reason == o.reason && from == o.from && to == o.to && value == o.value && type == o.type;
    }
};
std::ostream& operator<<(std::ostream& out, const Transfer& t);

// One MONETARY row of the station.
struct Money {
    int32_t moneyType;
    std::string direction;
    int64_t credits;
    bool confirmed;
    bool operator==(const Money& o) const
    {
        return moneyType == o.moneyType && direction == o.direction && credits == o.credits && confirmed == o.confirmed;
    }
};
std::ostream& operator<<(std::ostream& out, const Money& m);

class LedgerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stops the station and starts it again on the same database rows (the ledger is made anew).
    void Restart();
    // Starts afresh as another station (a case of a table of its own).
    void RestartAs(const std::string& suffix);
    // Loads the ledger (SetUp does it unless noLoad is set first). The result of its Load.
    int LoadLedger();
    // Adds "RNGManager1" with the simulator as default link and as the current wheel.
    void AddWheel();
    // Makes the station's balance of a credit type by transfers from the game account (committed
    // at once), as earlier wins would have.
    void Give(int32_t creditType, int64_t value, uint64_t game = 1);
    // Reads the credits into the ledger (as the credit poll does) and gives them.
    credit::CreditArray Refresh();

    const std::string& Station() const { return mStation; }
    TStandaloneBalanceManager& Ledger() { return client->Ledger(); }
    // A meter row of the station; -999 without a row.
    int64_t Row(int32_t key);
    std::map<int32_t, int64_t> Balance();   // rows 10, 11, 12 that are not 0
    std::vector<Transfer> Transfers(uint64_t game);
    std::vector<Money> MoneyRows();
    // Runs the posted actions and the queued handlers of queues 0 and 2 until nothing is left and
    // gives the watched actions seen since the last call.
    Actions Drain();
    std::vector<std::string> Events();   // the game-event texts so far, emptied
    // Sets a parameter of the station in the database (read by the ledger at Load).
    void StoreParam(const std::string& name, const std::string& value);
    // Holds the station's row of a meter with an uncommitted change on a connection of its own.
    class RowHolder {
    public:
        RowHolder(const std::string& station, int32_t key);
        ~RowHolder();
        void Release();

    private:
        IBPP::Database mDb;
        IBPP::Transaction mTr;
    };

    bool noLoad = false;
    MyUtils::ManualTimeSource clock{1000, 1765800000};
    std::unique_ptr<stationtest::GameTestApp> app;
    // Owned by the application.
    TDBManager* manager = nullptr;
    stationtest::RecordingSystemDevices* devices = nullptr;
    stationtest::RecordingMoneyAcceptor* acceptor = nullptr;
    stationtest::RecordingAdminKeyAccess* keys = nullptr;
    LedgerClient* client = nullptr;
    TCounterSystem* counters = nullptr;
    TRNGManager* rng = nullptr;
    std::unique_ptr<stationtest::MasterSim> sim;
    IBPP::Database check;

    // Actions the tests look at.
    static const std::vector<std::string> kWatched;

private:
    void Build(bool wipe);
    void Shutdown();
    std::string mStation;
    std::string mBase;
    std::unique_ptr<stationtest::ActionLog> mActions;
    Actions mSeen;
};

// Faults of the test database on demand for the DB manager's connection only: writes of one meter
// key refused (a trigger), reads of one key failing (the read procedure).
using stationtest::FailReads;
using stationtest::InstallFaults;
using stationtest::RefuseWrites;

} // namespace ledgertest
