#pragma once
// What the running database transaction has done to the meters and must only take effect once it
// commits: the values of the cache slots it changed, the counter-8 remainder, and the work
// outside the database (posting "CounterUpdated", pulsing the cabinet's counters, the master's
// central counters). Inside the transaction the meter operations see its own values; other
// threads keep seeing the committed cache. A commit applies everything in order; a rollback, or an
// attempt undone before a retry, drops it all, so memory, the cabinet and the master stay as they
// were, and the meters it touched are read again from the database.
//
// DB thread only (the thread that runs the tasks); no lock.
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace meters {

class CounterCache;

class PendingMeterWork {
public:
    using Effect = std::function<void()>;

    explicit PendingMeterWork(CounterCache& cache) : mCache(cache) {}

    // The value of the key as the running transaction sees it (-1 unknown).
    int64_t Get(int32_t key) const;
    // Gives the key a value within the transaction (-1: unknown).
    void Set(int32_t key, int64_t value);
    // Adds counts to a known value (an unknown one stays unknown, to be read from the database).
    void Add(int32_t key, int64_t counts);
    // Work to run after the commit, in the order given.
    void AfterCommit(Effect effect);

    // The counter-8 remainder as the transaction sees it, starting from the committed one.
    int64_t Counter8Remainder(int64_t committed) const { return mCounter8Remainder.value_or(committed); }
    void SetCounter8Remainder(int64_t value) { mCounter8Remainder = value; }

    bool Empty() const { return mValues.empty() && mEffects.empty() && !mCounter8Remainder; }
    // Writes the values to the cache and hands back the remainder (when changed) and the effects;
    // the work is empty afterwards.
    void Commit(std::optional<int64_t>& counter8Remainder, std::vector<Effect>& effects);
    // Drops the work. The cache slots of the keys it touched become unknown, so they are read
    // again: what the database holds is not certain when a commit's answer was lost.
    void Rollback();
    void Discard();

private:
    CounterCache& mCache;
    std::unordered_map<int32_t, int64_t> mValues;
    std::vector<int32_t> mOrder;   // keys in the order first changed, so commits write in order
    std::vector<Effect> mEffects;
    std::optional<int64_t> mCounter8Remainder;
};

} // namespace meters
