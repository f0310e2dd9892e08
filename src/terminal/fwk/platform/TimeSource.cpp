/*
 * Holds the time source in force as one atomic pointer that starts at the SDL and system clock;
 * the accessors read it on each call, so a replacement takes effect at the next read.
 */
#include "fwk/platform/TimeSource.h"

#include "fwk/platform/ScreenChanges.h"

#include <SDL_timer.h>

#include <atomic>
#include <chrono>

namespace MyUtils {

namespace {

class RealTimeSource final : public ITimeSource {
public:
    uint32_t Ticks() override { return SDL_GetTicks(); }
    uint64_t Ticks64() override { return SDL_GetTicks64(); }
    std::time_t Now() override { return std::time(nullptr); }
};

RealTimeSource gRealTime;
std::atomic<ITimeSource*> gTime{&gRealTime};

} // namespace

ITimeSource& Time() { return *gTime.load(std::memory_order_acquire); }
bool IsRealTime() { return gTime.load(std::memory_order_acquire) == &gRealTime; }
void SetTimeSource(ITimeSource* source)
{
    // Release pairs with the acquire loads above, so a thread that sees the new pointer also sees
    // the object behind it set up.
    gTime.store(source ? source : &gRealTime, std::memory_order_release);
    // Ticks kept from the clock before mean nothing on this one.
    wsfwk_sdl2::screenchanges::ForgetLive();
}

} // namespace MyUtils
