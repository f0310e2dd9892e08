#pragma once
// The human-input-device module "HID1": touch screens, player keyboards and ID readers, the touch
// calibration screen, and the last touch point at which popup boxes are placed.
//
// This build has no touch or keyboard drivers: the mouse stands for the touch screen. A mouse
// press or drag is the touch point; the calibration screen only exists as its state.
#include "fwk/app/TAppModule.h"
#include "gui/TGuiComponent.h"

#include <atomic>
#include <cstdint>

class THumanInputDevices : public TGuiComponent, public wsfwk_sdl2::TAppModule {
public:
    THumanInputDevices();

    // The component side: nothing to set up without a calibration screen.
    int Load() override { return 0; }
    // The module side (GUI start): reads its parameters; the mouse needs no driver.
    int32_t Load(void* startData) override;
    // SDL events from the application's event list: mouse presses and drags move the touch point.
    // Never consumes an event.
    int32_t Ioctl(uint32_t code, uint64_t data) override;

    void StartTouchCalibration();
    void CancelCalibration();
    void SaveCalibration();
    bool IsCalibrating() const { return mCalibrating.load(); }
    // Links the module "GameClient1", found by name.
    void BindGameClient();
    wsfwk_sdl2::TAppModule* GetGameClient() const { return mpGameClient; }

    int GetLastTouchX() const { return mTouchX.load(); }
    int GetLastTouchY() const { return mTouchY.load(); }

private:
    std::atomic<bool> mCalibrating{false};
    std::atomic<int> mTouchX{-1};
    std::atomic<int> mTouchY{-1};
    wsfwk_sdl2::TAppModule* mpGameClient = nullptr;
};
