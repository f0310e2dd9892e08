#pragma once
// The in-memory mirror of the station's meters, indexed by meter key (id + game x 12000).
//
// Game 0, the only game the station books under, is a flat block allocated with the cache; each
// further game gets its block of 12000 slots the first time one of its slots is given a value, so
// the memory grows with the games in use instead of being 96 MB from the start. Every slot is an
// atomic value: any thread may read while the DB thread writes. A slot holds -1 while the meter is
// unknown (not read yet); keys outside 0..12011999 read as unknown and are never stored.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace meters {

class CounterCache {
public:
    CounterCache();
    ~CounterCache();
    CounterCache(const CounterCache&) = delete;
    CounterCache& operator=(const CounterCache&) = delete;

    static bool IsValidKey(int32_t key);

    // The slot's value, -1 when unknown or out of range.
    int64_t Get(int32_t key) const;
    // Stores a value (-1 makes the slot unknown). Out-of-range keys are ignored; storing -1 in a
    // game that has no block yet allocates nothing.
    void Set(int32_t key, int64_t value);
    // Every slot unknown again (blocks already made are kept).
    void Clear();
    // True for game 0 and for a further game that holds a block.
    bool HasGame(int32_t game) const;
    // Games beyond 0 that hold a block (for diagnostics and tests).
    int AllocatedGames() const;

    // value + counts, kept below the cache's ceiling (see kMaxCachedValue); never below 0.
    static int64_t Wrap(int64_t value, int64_t counts);

private:
    struct Block;
    Block* BlockFor(int32_t game, bool create);

    std::unique_ptr<Block> mGame0;
    // Blocks of games 1..1000 (index 0 unused), made on first store and kept to the end.
    std::array<std::atomic<Block*>, 1001> mGames{};
};

} // namespace meters
