#pragma once
// The human-input-device module "HID1": touch screens, player keyboards and ID readers, the touch
// calibration screen, and the last touch point at which popup boxes are placed. It offers what the
// attendant key system needs of "HID1" (game/keys/THumanInputDevices.h) and what the GUI reads of
// it (gui/IHumanInputDevices.h).
//
// This build has no touch, keyboard or key-reader drivers: the mouse stands for the touch screen.
// A mouse press or release, or a motion with no button held, is the touch point; no attendant key
// is ever presented; the calibration screen only exists as its state.
#include "game/keys/THumanInputDevices.h"
#include "gui/IHumanInputDevices.h"
#include "gui/TGuiComponent.h"

#include <atomic>
#include <cstdint>

class TInputDevices : public THumanInputDevices, public TGuiComponent, public IHumanInputDevices {
public:
    TInputDevices();

    // The component side: nothing to set up without a calibration screen.
    int Load() override { return 0; }
    // The module side (GUI start): reads its parameters; the mouse needs no driver.
    int32_t Load(void* startData) override;
    // SDL events from the application's event list: mouse events move the touch point. Never
    // consumes an event.
    int32_t Ioctl(uint32_t code, uint64_t data) override;

    // The key reader: no key is ever held here; the keyboard has no lamps.
    int32_t ReadAdminKeyData(int32_t* length, uint8_t* data) override;
    int32_t SetKeyboardLed(int32_t command) override;
    // Logged: another device reads the attendant keys from now on.
    void SetAdminKeyReaderType(int32_t type) override;

    int32_t GetLastTouchX() override { return mTouchX.load(); }
    int32_t GetLastTouchY() override { return mTouchY.load(); }
    void SetLastTouchX(int32_t x) override { mTouchX = x; }
    void SetLastTouchY(int32_t y) override { mTouchY = y; }
    int32_t GetKeyboardType() override { return mKeyboardType.load(); }
    // With the DUNEL key deck the door command goes to the deck's driver; this build loads no key
    // deck driver, so the command is logged as dropped. Other decks: nothing. -1.
    int32_t OpenSmallDoor() override { return OpenDoor(false); }
    int32_t OpenBigDoor() override { return OpenDoor(true); }

    void StartTouchCalibration();
    void CancelCalibration();
    void SaveCalibration();
    bool IsCalibrating() const { return mCalibrating.load(); }
    // Links the module "GameClient1", found by name.
    void BindGameClient();
    wsfwk_sdl2::TAppModule* GetGameClient() const { return mpGameClient; }

private:
    int32_t OpenDoor(bool bigDoor);

    std::atomic<bool> mCalibrating{false};
    std::atomic<int32_t> mTouchX{0};
    std::atomic<int32_t> mTouchY{0};
    std::atomic<int32_t> mKeyboardType{0};
    wsfwk_sdl2::TAppModule* mpGameClient = nullptr;
};
