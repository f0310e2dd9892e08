#pragma once
// A concrete ledger for tests of the ledger base and of the game client: it books nothing and
// records every call of the concrete ledger's operations, answering what the test sets. Like
// the station's own ledger, a successful commit clears the table bets.
//
//   stationtest::RecordingBalanceManager ledger;
//   ledger.SetCredits(credit::CreditArray::Of(3, 5, 10));
//   ledger.AddBet(9);
//   ledger.CommitBets("Raravize", 42);
//   EXPECT_EQ(ledger.Calls(), (std::vector<std::string>{"commit Raravize 42 (3, 5, 1, 0, 0, 0)"}));
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "game/credit/TBalanceManager.h"

namespace stationtest {

class RecordingBalanceManager : public TBalanceManager {
public:
    // ---- answers ---------------------------------------------------------------------------
    int loadResult = 0;
    bool canPayIn = true;
    bool canPayOut = true;
    bool winPending = false;
    int clientCreditsAnswer = 0;
    bool commitResult = true;
    bool restoreResult = true;
    // The amount the win pay-in credits, from the amount asked; by default all of it.
    std::function<int64_t(int64_t)> credit = [](int64_t amount) { return amount; };

    // ---- what was called ---------------------------------------------------------------------
    // One line per call: "commit <game> <round> <committed bets>", "restore <committed> <saved
    // credit> <saved bets>", "win <name> <amount> <round>", "paid <amount>", "locked <level>",
    // "credits <sync>", "load", "enable", "disable", "remember".
    std::vector<std::string> Calls() const;
    void ClearCalls();

    int Load(void* startData) override;
    void EnablePayments() override { Record("enable"); }
    void DisablePaymentsOnError() override { Record("disable"); }
    void OnClientLocked(uint8_t level) override { Record("locked " + std::to_string(level)); }
    void RememberAvailableCredits() override { Record("remember"); }
    bool CanPayIn() override { return canPayIn; }
    bool CanPayOut() override { return canPayOut; }
    bool IsWinPending(uint64_t) override { return winPending; }
    int getClientCredits(bool sync) override;

protected:
    bool _CommitBetsInternal(const std::string& gameName, uint64_t roundId) override;
    // Records the call; with restoreResult the give-back stands and also runs with its credits.
    bool _RestoreBetsInternal(const credit::CreditArray& committedBets, int64_t savedCredit,
                              const credit::CreditArray& savedBets, const credit::JoinedWork& also) override;
    int64_t _WinCreditsPayinInternal(const std::string& winName, int64_t amount, uint64_t roundId,
                                     const credit::JoinedWork& also) override;
    void OnRoundPaid(int64_t winAmount) override { Record("paid " + std::to_string(winAmount)); }

private:
    void Record(std::string line);
    mutable std::mutex mMutex;
    std::vector<std::string> mCalls;
};

} // namespace stationtest
