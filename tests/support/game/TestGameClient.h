#pragma once
// A concrete game client over the client base for tests: it owns a recording ledger and answers
// the concrete client's operations with settable values. Register it as "GameClient1".
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include "game/client/TAnyGameClient.h"
#include "support/game/RecordingBalanceManager.h"

namespace stationtest {

class TestGameClient : public TAnyGameClient {
public:
    TestGameClient() : ledger(std::make_unique<RecordingBalanceManager>()) {}

    bool IsGameInError() override { return gameInError; }
    bool IsRoundInErrorState() const override { return roundInError; }
    int64_t GetStraightUpWin() override { return straightUpWin; }
    void ClearAllBets() override { ++clearAllBetsCalls; }
    TBalanceManager* GetBalanceManager() override { return ledger.get(); }
    void OnEnable() override { ++enableCalls; }
    bool IsKioskMode() const override { return kioskMode; }

    // A money conversion of failingConversion credits throws (0: none does): a neighbour failing in
    // the middle of a caller's work.
    double CreditsToMoney(int64_t credits) const override
    {
        if (failingConversion != 0 && credits == failingConversion)
            throw std::runtime_error("no money value for " + std::to_string(credits) + " credits");
        return TAnyGameClient::CreditsToMoney(credits);
    }

    RecordingBalanceManager& Ledger() { return *ledger; }
    // Sets the virtual-credit coefficient as the concrete client stores it once accepted.
    void StoreVirtualCreditCoefficient(int32_t coefficient) { virtualCreditCoefficient.store(coefficient); }
    void SetLastGameBet(int64_t bet) { lastGameBet.store(bet); }

    bool gameInError = false;
    bool roundInError = false;
    bool kioskMode = false;
    int64_t straightUpWin = 0;
    std::atomic<int64_t> failingConversion{0};
    std::atomic<int> clearAllBetsCalls{0};
    std::atomic<int> enableCalls{0};

private:
    std::unique_ptr<RecordingBalanceManager> ledger;
};

} // namespace stationtest
