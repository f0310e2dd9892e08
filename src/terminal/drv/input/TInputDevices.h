#pragma once
// The human-input-device module "HID1": touch screens, player keyboards and ID readers, the touch
// calibration screen, and the last touch point at which popup boxes are placed. It offers what the
// attendant key system needs of "HID1" (game/keys/THumanInputDevices.h) and what the GUI reads of
// it (gui/IHumanInputDevices.h).
//
// At load it chooses the player key deck ("KEYBOARD_TYPE", tested as bit masks: ZRN1, TRV, OSKEL,
// OSKEL V2 on the ZRN1 family driver with their key maps, DUNEL) and the attendant-key reader
// ("ADMIN_KEY_TYPE": the key deck's 1-Wire reader, DS2401, PYRIT, LOMB) and creates their drivers;
// the drivers' events reach the play board and the attendant key system through the event list.
// The touch screen drivers are not loaded yet: the mouse stands for the touch screen (a mouse
// press or release, or a motion with no button held, is the touch point); the calibration screen
// only exists as its state.
#include "drv/common/DeviceStatusFiles.h"
#include "drv/idreader/Ds2401Reader.h"
#include "drv/idreader/PyritRfid.h"
#include "drv/input/LombRfid.h"
#include "drv/keyboard/DunelKeyboard.h"
#include "drv/keyboard/Zrn1Keyboard.h"
#include "game/keys/THumanInputDevices.h"
#include "gui/IHumanInputDevices.h"
#include "gui/TGuiComponent.h"

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class TInputDevices : public THumanInputDevices, public TGuiComponent, public IHumanInputDevices {
public:
    TInputDevices();

    // The component side: nothing to set up without a calibration screen.
    int Load() override { return 0; }
    // The module side (GUI start): reads its parameters, writes the key deck's and the reader's
    // status files and creates their drivers; the mouse needs no driver.
    int32_t Load(void* startData) override;
    // Shutdown: the key-deck and reader drivers stopped and destroyed, so that no driver thread
    // pushes events into a closing SDL. Always 0.
    int32_t Unload() override;
    ~TInputDevices() override;
    // SDL events from the application's event list: mouse events move the touch point; the touch
    // drivers' status events are logged and consumed; the LOMB reader's communication error sets
    // the card reader lock (13) of the game client, its communication OK clears it (both
    // consumed). Nothing else is consumed (1 consumed, 0 not).
    int32_t Ioctl(uint32_t code, uint64_t data) override;

    // The present attendant key or card of the reader in use ("ADMIN_KEY_TYPE" compared for
    // equality: a type with further bits loads its reader by mask but reads nothing here):
    // 0 present (the index and the ID bytes: 7, 8 for the PYRIT reader), 1 none, -1 both outputs
    // null, no reader or another type.
    int32_t GetUserId(int16_t* index, uint8_t* id);
    // The key system's read of a presented key: *length gets the key's index, which the reader's
    // key-in event carries in data1 (the key system compares the two), data the ID bytes.
    int32_t ReadAdminKeyData(int32_t* length, uint8_t* data) override;
    // The ZRN1 deck (KEYBOARD_TYPE exactly 0x21000) gets the lamp command; always -1.
    int32_t SetKeyboardLed(int32_t command) override;
    // The ZRN1 deck (exactly 0x21000): active (0xE0) or idle (0xD0).
    void SetKeyDeckActive(bool active);
    // The DUNEL deck (exactly 0x20800): chip values 1, 5, 10, 25 light chip lamps 0..3.
    void OnChipValueChange(int32_t chipValue);
    // Every 500 ms for the DUNEL deck: the current wheel's betting-time percentage as the lamps'
    // brightness (-1 without a wheel or link, which the deck's driver refuses: nothing is sent).
    void KeyboardLedsUpdate();
    // The attendant key out: with no credit left to play, the ZRN1 deck goes idle; a running
    // calibration is cancelled.
    void OnAdminKeyOut();
    // The DUNEL deck's door outputs (exactly 0x20800); always -1.
    int32_t OpenSmallDoor() override;
    int32_t OpenBigDoor() override;
    int32_t SendDoorCommandOL();
    // Logged: another device reads the attendant keys from now on.
    void SetAdminKeyReaderType(int32_t type) override;

    int32_t GetLastTouchX() override { return mTouchX.load(); }
    int32_t GetLastTouchY() override { return mTouchY.load(); }
    void SetLastTouchX(int32_t x) override { mTouchX = x; }
    void SetLastTouchY(int32_t y) override { mTouchY = y; }
    int32_t GetKeyboardType() override { return mKeyboardType.load(); }

    void StartTouchCalibration();
    void CancelCalibration();
    void SaveCalibration();
    bool IsCalibrating() const { return mCalibrating.load(); }
    // Links the module "GameClient1", found by name.
    void BindGameClient();
    wsfwk_sdl2::TAppModule* GetGameClient() const { return mpGameClient; }

private:
    void LoadKeyDeck(wsfwk_sdl2::TApplication& app);
    void BindActions(wsfwk_sdl2::TApplication& app);
    void OnKeyDeckActive() { SetKeyDeckActive(true); }
    void OnKeyDeckIdle() { SetKeyDeckActive(false); }
    void OnChipAction(const std::string& name, void* data, void* user);
    int32_t LampsTask();
    void LoadIdReader(wsfwk_sdl2::TApplication& app);
    void DestroyDrivers();

    std::atomic<bool> mCalibrating{false};
    std::unique_ptr<drvcommon::DeviceStatusFiles> mTouchFiles, mKeyboardFiles, mUidFiles;
    std::string mKeyboardPort = "NOT_SET";
    std::string mIdReaderPort = "NOT_SET";
    int32_t mIdReaderType = 0;
    Keyboard1Handle mZrn1 = nullptr;   // the ZRN1 family deck (also the "1Wire(Kbrd)" reader)
    DunelHandle mDunel = nullptr;
    Ds2401Handle mDs2401 = nullptr;
    RfidDrvHandle mPyrit = nullptr;
    LombRfidHandle mLomb = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpLampsTask = nullptr;
    std::atomic<int32_t> mTouchX{0};
    std::atomic<int32_t> mTouchY{0};
    std::atomic<int32_t> mKeyboardType{0};
    wsfwk_sdl2::TAppModule* mpGameClient = nullptr;
};
