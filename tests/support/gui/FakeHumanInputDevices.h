#pragma once
// A stand-in for the input-device module "HID1": a module that keeps the last touch point from
// the SDL events offered to it, as the real one does, answers a keyboard type the test sets and
// counts the door commands it was asked for.
#include "fwk/app/TAppModule.h"
#include "gui/IHumanInputDevices.h"

#include <SDL_events.h>

#include <atomic>

namespace guitest {

class FakeHumanInputDevices : public wsfwk_sdl2::TAppModule, public IHumanInputDevices {
public:
    explicit FakeHumanInputDevices(int32_t keyboardType = 0) : mKeyboardTypeAtLoad(keyboardType) {}

    int32_t Load(void*) override
    {
        mLastX = -1;
        mLastY = -1;
        mKeyboardType = mKeyboardTypeAtLoad;
        return 0;
    }
    // Never uses an event up.
    int32_t Ioctl(uint32_t code, uint64_t data) override
    {
        if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0)
            return 0;
        const auto& event = *reinterpret_cast<const SDL_Event*>(data);
        if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
            mLastX = event.button.x;
            mLastY = event.button.y;
        } else if (event.type == SDL_MOUSEMOTION && event.motion.state != 0) {
            mLastX = event.motion.x;
            mLastY = event.motion.y;
        }
        return 0;
    }

    int32_t GetLastTouchX() override { return mLastX; }
    int32_t GetLastTouchY() override { return mLastY; }
    void SetLastTouchX(int32_t x) override { mLastX = x; }
    void SetLastTouchY(int32_t y) override { mLastY = y; }
    int32_t GetKeyboardType() override { return mKeyboardType; }
    void SetKeyboardType(int32_t type) { mKeyboardType = type; }
    int32_t OpenSmallDoor() override
    {
        ++smallDoorCommands;
        return -1;
    }
    int32_t OpenBigDoor() override
    {
        ++bigDoorCommands;
        return -1;
    }
    std::atomic<int> smallDoorCommands{0};
    std::atomic<int> bigDoorCommands{0};

private:
    // Written on the main thread, read by tests on the draw thread.
    int32_t mKeyboardTypeAtLoad;
    std::atomic<int32_t> mKeyboardType{0};
    std::atomic<int32_t> mLastX{0};
    std::atomic<int32_t> mLastY{0};
};

} // namespace guitest
