#include "fwk/platform/ScreenChanges.h"

#include "fwk/platform/TimeSource.h"

#include <atomic>

namespace wsfwk_sdl2::screenchanges {

namespace {

std::atomic<uint64_t> gScreenMarks{0};
// The 64-bit tick up to which the screen is live (0: never).
std::atomic<uint64_t> gScreenLiveUntil{0};
thread_local bool tScreenComposing = false;

void KeepLiveUntil64(uint64_t until)
{
    uint64_t current = gScreenLiveUntil.load();
    while (until > current && !gScreenLiveUntil.compare_exchange_weak(current, until)) {
    }
    // A start counts as a change even when the first value drawn is the one shown.
    Mark();
}

} // namespace

void Mark()
{
    if (!tScreenComposing)
        gScreenMarks.fetch_add(1, std::memory_order_relaxed);
}

uint64_t Count() { return gScreenMarks.load(std::memory_order_relaxed); }

void KeepLiveFor(uint32_t ms) { KeepLiveUntil64(MyUtils::GetTicks64() + ms); }

void KeepLiveUntil(uint32_t until)
{
    // The 32-bit tick is placed next to the 64-bit one of now (a tick already past keeps nothing live).
    const int32_t ahead = static_cast<int32_t>(until - MyUtils::GetTicks());
    if (ahead >= 0)
        KeepLiveUntil64(MyUtils::GetTicks64() + static_cast<uint64_t>(ahead));
}

uint64_t LiveUntil() { return gScreenLiveUntil.load(); }
void ForgetLive() { gScreenLiveUntil = 0; }

void BeginComposing() { tScreenComposing = true; }
void EndComposing() { tScreenComposing = false; }
bool IsComposing() { return tScreenComposing; }

} // namespace wsfwk_sdl2::screenchanges
