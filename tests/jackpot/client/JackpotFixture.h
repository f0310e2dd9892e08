#pragma once
// A station for the jackpot client's tests: the test database as "DBManager1" (the jackpot database
// too, unless a test points the client elsewhere), a test game client with a recording ledger, the
// real bets module, a stand-in round automaton, a master view the test sets, and the jackpot
// procedures J_BET, J_GAMBLE and J_ADD_TO_POT replaced in the test database by scripted ones that
// log their arguments and answer what the test queued.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/TDBManager.h"
#include "jackpot/TJackpotClient.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"

class TBets;
namespace stationtest {
class RecordingAdminKeyAccess;
}

namespace jackpottest {

// What the master reports, as the test sets it.
struct FakeMaster : IJackpotMasterView, std::enable_shared_from_this<FakeMaster> {
    std::array<int64_t, 4> pots{-1, -1, -1, -1};
    std::array<int64_t, 4> hidden{-1, -1, -1, -1};
    std::array<std::string, 4> status{"ERROR", "ERROR", "ERROR", "ERROR"};
    int lucky = -1;
    int luckyLevel = 0;
    int bonusFlag = 0;
    int bonusPercent = 0;
    int64_t Pot(int level) override { return pots[static_cast<size_t>(level)]; }
    int64_t HiddenPot(int level) override { return hidden[static_cast<size_t>(level)]; }
    std::string Status(int level) override { return status[static_cast<size_t>(level)]; }
    int LuckyNumber() override { return lucky; }
    int LuckyLevel() override { return luckyLevel; }
    int BonusFlag() override { return bonusFlag; }
    int BonusPercent() override { return bonusPercent; }
};

// A scripted answer of a jackpot procedure; a result of nullopt-like kNoRow answers no row.
struct Scripted {
    static constexpr int64_t kNoRow = INT64_MIN;
    int64_t result = 0;
    std::string caption;
    int64_t winCents = 0;
};

class Station {
public:
    Station();
    ~Station();

    stationtest::GameTestApp& App() { return *mApp; }
    stationtest::TestGameClient& Client() { return *mClient; }
    TBets& Bets() { return *mBets; }
    TDBManager& Database() { return *mDatabase; }
    FakeMaster& Master() { return *mMaster; }
    // "AdminKeySystem1": records the handpays asked of it.
    stationtest::RecordingAdminKeyAccess& Keys() { return *mKeys; }

    // A jackpot client registered as "JackpotClient1" with the master view and a ping that answers
    // (counted); loaded when load.
    TJackpotClient& MakeClient(bool load = true);
    TJackpotClient& Jackpot() { return *mJackpot; }
    int Pings() const { return mPings; }

    // A parameter of the jackpot database under "GLOBAL" (written at once); remove it with "".
    void SetJackpotParam(const std::string& name, const std::string& value);
    std::string JackpotParam(const std::string& name);

    // Queues the answers of a procedure ("J_BET", "J_GAMBLE", "J_ADD_TO_POT"), in order.
    void Script(const std::string& procedure, const Scripted& answer);
    // The calls of a procedure as "arg arg ...", oldest first.
    std::vector<std::string> Calls(const std::string& procedure);

    // Runs the deferred calls until the condition holds (bounded).
    bool Settle(const std::function<bool()>& condition);
    // Runs due timed tasks of the main queue and the deferred calls once.
    void Pump();

private:
    stationtest::GameTestApp* mApp = nullptr;
    stationtest::TestGameClient* mClient = nullptr;
    TBets* mBets = nullptr;
    TDBManager* mDatabase = nullptr;
    stationtest::RecordingAdminKeyAccess* mKeys = nullptr;
    std::shared_ptr<FakeMaster> mMaster = std::make_shared<FakeMaster>();
    TJackpotClient* mJackpot = nullptr;
    int mPings = 0;
};

} // namespace jackpottest
