#pragma once
// What the attendant key system needs of the input devices module "HID1" (keyboards, touch and
// the attendant key reader). The game folder owns this interface; the input device module
// implements it and registers under that name.
#include <atomic>
#include <cstdint>

#include "fwk/app/TAppModule.h"

namespace wsfwk_sdl2 {
class TApplication;
}

class THumanInputDevices : public wsfwk_sdl2::TAppModule {
public:
    static constexpr const char* ModuleName = "HID1";

    // Lamp commands the key system sends to the keyboard.
    enum KeyboardLed : int32_t { LED_OFF = 0, LED_UNKNOWN_KEY = 2, LED_KEY_ACCEPTED = 3 };

    // The data of the key last presented to the reader, into data (room for
    // adminkeys::kMaxKeyDataBytes bytes), and its length (7, or 8 for one reader type). 0 read;
    // 1 no key is held; -1 the configured reader type ("ADMIN_KEY_TYPE") is unknown.
    virtual int32_t ReadAdminKeyData(int32_t* length, uint8_t* data) = 0;
    // Hands a lamp command to the keyboard driver when the keyboard has lamps; always -1.
    virtual int32_t SetKeyboardLed(int32_t command) = 0;

    // The attendant-key reader type ("ADMIN_KEY_TYPE" at load). The system devices module sets it
    // to the BrexaV6 board's type when that board reads the attendant keys; a type set that way
    // stays whatever the module's own load reads afterwards.
    virtual void SetAdminKeyReaderType(int32_t type)
    {
        mAdminKeyReaderType.store(type);
        mAdminKeyReaderSet.store(true);
    }
    int32_t GetAdminKeyReaderType() const { return mAdminKeyReaderType.load(); }

protected:
    // The module's load: the configured type, unless the system devices module set one.
    void LoadAdminKeyReaderType(int32_t configured)
    {
        if (!mAdminKeyReaderSet.load()) mAdminKeyReaderType.store(configured);
    }

private:
    std::atomic<int32_t> mAdminKeyReaderType{0};
    std::atomic<bool> mAdminKeyReaderSet{false};

    // The module registered as "HID1", or null when there is none (or it is not one).
    static THumanInputDevices* Find(wsfwk_sdl2::TApplication* application);
};
