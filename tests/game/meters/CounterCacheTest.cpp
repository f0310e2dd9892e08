// The meter cache: unknown until stored, bounds, the ceiling, games beyond 0 allocated only when
// used, and reads while another thread writes.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "game/meters/CounterCache.h"
#include "game/meters/CounterId.h"

using namespace meters;

namespace {

// Checks the meter cache alone, with keys that join a meter id and a game. An unknown meter reads
// as -1, and storing -1 means forgetting, so neither takes memory for a further game. The last
// test lets one writer fill 200 games while three readers look on.
TEST(CounterCache, UnknownUntilStoredAndOutOfRangeKeysNeverStored)
{
    CounterCache cache;
    EXPECT_EQ(cache.Get(51), -1);
    cache.Set(51, 10);
    EXPECT_EQ(cache.Get(51), 10);
    // kKeyCount is the first key past the end, and negative keys are ignored in the same way.
    for (int32_t key : {-1, -5, kKeyCount, kKeyCount + 1}) {
        cache.Set(key, 7);
        EXPECT_EQ(cache.Get(key), -1) << key;
    }
    cache.Set(MakeCounterKey(11999, 1000), 3);
    EXPECT_EQ(cache.Get(MakeCounterKey(11999, 1000)), 3);
    cache.Clear();
    EXPECT_EQ(cache.Get(51), -1);
    EXPECT_EQ(cache.Get(MakeCounterKey(11999, 1000)), -1);
}

TEST(CounterCache, FurtherGamesTakeMemoryOnlyWhenGivenAValue)
{
    CounterCache cache;
    EXPECT_EQ(cache.AllocatedGames(), 0);
    for (int32_t game = 1; game <= kMaxGame; ++game)
        cache.Set(MakeCounterKey(300, game), -1);   // forgetting costs nothing
    EXPECT_EQ(cache.AllocatedGames(), 0);
    // 0 is a known value, unlike -1, so it allocates game 7. Meter 301 then shares that game's
    // memory and the count stays 1.
    cache.Set(MakeCounterKey(300, 7), 0);
    cache.Set(MakeCounterKey(301, 7), 4);
    EXPECT_EQ(cache.AllocatedGames(), 1);
    EXPECT_TRUE(cache.HasGame(7));
    EXPECT_FALSE(cache.HasGame(8));
    EXPECT_EQ(cache.Get(MakeCounterKey(301, 7)), 4);
    EXPECT_EQ(cache.Get(MakeCounterKey(301, 8)), -1);
}

TEST(CounterCache, WrapKeepsValuesBelowTheCeiling)
{
    // The ceiling is taken off only when the sum exceeds it: (max - 1) + 5 = max + 4 gives 4, but
    // (max - 1) + 1 stays at max.
    struct Case {
        int64_t value, counts, expected;
    } cases[] = {
        {kMaxCachedValue - 1, 5, 4},
        {kMaxCachedValue - 1, 1, kMaxCachedValue},
        {0, kMaxCachedValue + 3, 3},
        {10, -4, 6},
        {3, -4, 0},   // a decrement stops at 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(CounterCache::Wrap(c.value, c.counts), c.expected) << c.value << " + " << c.counts;
}

TEST(CounterCache, ReadersSeeWholeValuesWhileAWriterMakesGames)
{
    CounterCache cache;
    std::thread writer([&] {
        for (int32_t game = 1; game <= 200; ++game)
            cache.Set(MakeCounterKey(53, game), game);
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                for (int32_t game = 1; game <= 200; ++game) {
                    const int64_t v = cache.Get(MakeCounterKey(53, game));
                    // Each game stores its own number, so a torn or misplaced value is recognised;
                    // -1 means the writer has not got there yet.
                    ASSERT_TRUE(v == -1 || v == game);
                }
        });
    writer.join();
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(cache.AllocatedGames(), 200);
}

} // namespace
