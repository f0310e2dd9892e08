/*
 * Stands in for a ledger by writing a text line for each operation and returning the answer the
 * test has set. Lines from different threads are kept whole and in order by one mutex, but the
 * answer fields are read without it, so set them before other threads use the ledger.
 */
#include "support/game/RecordingBalanceManager.h"

namespace stationtest {

std::vector<std::string> RecordingBalanceManager::Calls() const
{
    // Returns a copy, so the caller can compare it while further calls are being recorded.
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

void RecordingBalanceManager::ClearCalls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

void RecordingBalanceManager::Record(std::string line)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back(std::move(line));
}

int RecordingBalanceManager::Load(void*)
{
    Record("load");
    return loadResult;
}

int RecordingBalanceManager::getClientCredits(bool sync)
{
    Record(std::string("credits ") + (sync ? "sync" : "queued"));
    return clientCreditsAnswer;
}

bool RecordingBalanceManager::_CommitBetsInternal(const std::string& gameName, uint64_t roundId)
{
    // Recorded before the table is cleared, and also when the commit is set to fail; a failed
    // commit leaves the table bets in place.
    Record("commit " + gameName + " " + std::to_string(roundId) + " " + GetCommittedBets().ToString());
    if (commitResult)
        ClearTableBets();
    return commitResult;
}

bool RecordingBalanceManager::_RestoreBetsInternal(const credit::CreditArray& committedBets, int64_t savedCredit,
                                                   const credit::CreditArray& savedBets, const credit::JoinedWork& also)
{
    Record("restore " + committedBets.ToString() + " " + std::to_string(savedCredit) + " " + savedBets.ToString());
    // The joined work may be empty, hence the test; it receives the sum of the committed bets.
    if (restoreResult && also)
        also(committedBets.Sum());
    return restoreResult;
}

int64_t RecordingBalanceManager::_WinCreditsPayinInternal(const std::string& winName, int64_t amount,
                                                          uint64_t roundId, const credit::JoinedWork&)
{
    // The line holds the amount asked, not the one credited: if credit halves it, a win of 100 is
    // recorded as 100 and returns 50. The joined work is not run here.
    Record("win " + winName + " " + std::to_string(amount) + " " + std::to_string(roundId));
    return credit(amount);
}

} // namespace stationtest
