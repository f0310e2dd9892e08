/*
 * Overlays the meter cache with one transaction's changes: reads take the pending value first, a
 * commit copies the values into the cache and hands the effects to its caller, and a rollback
 * marks the touched slots unknown.
 */
#include "game/meters/PendingMeterWork.h"

#include "game/meters/CounterCache.h"

namespace meters {

int64_t PendingMeterWork::Get(int32_t key) const
{
    auto it = mValues.find(key);
    return it != mValues.end() ? it->second : mCache.Get(key);
}

void PendingMeterWork::Set(int32_t key, int64_t value)
{
    if (!CounterCache::IsValidKey(key)) return;
    auto [it, inserted] = mValues.try_emplace(key, value);
    if (inserted)
        mOrder.push_back(key);
    else
        it->second = value;
}

void PendingMeterWork::Add(int32_t key, int64_t counts)
{
    const int64_t current = Get(key);
    // Stops at -1 (unknown): adding 10 to it would store 9 as if it were a count.
    if (current < 0) return;
    Set(key, CounterCache::Wrap(current, counts));
}

void PendingMeterWork::AfterCommit(Effect effect)
{
    if (effect) mEffects.push_back(std::move(effect));
}

void PendingMeterWork::Commit(std::optional<int64_t>& counter8Remainder, std::vector<Effect>& effects)
{
    for (int32_t key : mOrder)
        mCache.Set(key, mValues[key]);
    counter8Remainder = mCounter8Remainder;
    // Must precede Discard, which clears mEffects and would lose the work to run.
    effects.swap(mEffects);
    Discard();
}

void PendingMeterWork::Rollback()
{
    for (int32_t key : mOrder)
        mCache.Set(key, -1);
    Discard();
}

void PendingMeterWork::Discard()
{
    mValues.clear();
    mOrder.clear();
    mEffects.clear();
    mCounter8Remainder.reset();
}

} // namespace meters
