/*
 * Turns driver reports into SDL events and puts them on SDL's queue, which may be done from any
 * thread. The sink in force is an atomic pointer that starts at the SDL sink.
 */
#include "fwk/platform/DeviceEventSink.h"

#include <SDL_events.h>

#include <atomic>

namespace MyUtils {

namespace {

class SdlDeviceEventSink final : public IDeviceEventSink {
public:
    void Push(int32_t code, intptr_t data1, intptr_t data2) override
    {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        event.user.code = code;
        // The two words travel bit for bit in SDL's pointer fields; SDL neither follows nor frees
        // them.
        event.user.data1 = reinterpret_cast<void*>(data1);
        event.user.data2 = reinterpret_cast<void*>(data2);
        // SDL copies the event into its queue, so the local may go out of scope.
        SDL_PushEvent(&event);
    }
    void PushMouseButton(bool pressed, int32_t x, int32_t y) override
    {
        SDL_Event event{};
        event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
};

SdlDeviceEventSink gSdlSink;
std::atomic<IDeviceEventSink*> gSink{&gSdlSink};

} // namespace

IDeviceEventSink& DeviceEvents() { return *gSink.load(std::memory_order_acquire); }

void SetDeviceEventSink(IDeviceEventSink* sink) { gSink.store(sink ? sink : &gSdlSink, std::memory_order_release); }

} // namespace MyUtils
