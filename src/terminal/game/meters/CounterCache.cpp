#include "game/meters/CounterCache.h"

#include "game/meters/CounterId.h"

namespace meters {

struct CounterCache::Block {
    std::array<std::atomic<int64_t>, kIdsPerGame> slots;
    Block()
    {
        for (auto& s : slots)
            s.store(-1, std::memory_order_relaxed);
    }
};

CounterCache::CounterCache() : mGame0(std::make_unique<Block>()) {}

CounterCache::~CounterCache()
{
    for (auto& g : mGames)
        delete g.exchange(nullptr);
}

bool CounterCache::IsValidKey(int32_t key)
{
    return key >= 0 && key < kKeyCount;
}

CounterCache::Block* CounterCache::BlockFor(int32_t game, bool create)
{
    if (game == 0) return mGame0.get();
    Block* block = mGames[game].load(std::memory_order_acquire);
    if (block || !create) return block;
    auto fresh = std::make_unique<Block>();
    // Two threads may race to make the block; the loser's block is dropped.
    if (mGames[game].compare_exchange_strong(block, fresh.get(), std::memory_order_acq_rel))
        return fresh.release();
    return block;
}

int64_t CounterCache::Get(int32_t key) const
{
    if (!IsValidKey(key)) return -1;
    const int32_t game = key / kIdsPerGame;
    const Block* block = game == 0 ? mGame0.get() : mGames[game].load(std::memory_order_acquire);
    return block ? block->slots[key % kIdsPerGame].load(std::memory_order_acquire) : -1;
}

void CounterCache::Set(int32_t key, int64_t value)
{
    if (!IsValidKey(key)) return;
    if (value < 0) value = -1;
    Block* block = BlockFor(key / kIdsPerGame, value >= 0);
    if (block) block->slots[key % kIdsPerGame].store(value, std::memory_order_release);
}

void CounterCache::Clear()
{
    // Blocks stay allocated: a reader on another thread may hold one.
    auto clear = [](Block* block) {
        for (auto& s : block->slots)
            s.store(-1, std::memory_order_release);
    };
    clear(mGame0.get());
    for (auto& g : mGames)
        if (Block* block = g.load(std::memory_order_acquire)) clear(block);
}

bool CounterCache::HasGame(int32_t game) const
{
    if (game == 0) return true;
    return game > 0 && game <= kMaxGame && mGames[game].load(std::memory_order_acquire) != nullptr;
}

int CounterCache::AllocatedGames() const
{
    int n = 0;
    for (const auto& g : mGames)
        if (g.load(std::memory_order_acquire)) ++n;
    return n;
}

int64_t CounterCache::Wrap(int64_t value, int64_t counts)
{
    // The value stays below the ceiling, so folding a huge amount first keeps the sum inside 64
    // bits. A negative amount (a decrement) stops at 0, as the database does.
    if (counts > kMaxCachedValue) counts %= kMaxCachedValue;
    int64_t sum = value + counts;
    if (sum > kMaxCachedValue) sum %= kMaxCachedValue;
    return sum < 0 ? 0 : sum;
}

} // namespace meters
