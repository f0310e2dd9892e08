#include "drv/input/TInputDevices.h"

#include "drv/input/codec/KeyDeckDoor.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"

#include <SDL_events.h>

#include <cstdlib>

TInputDevices::TInputDevices() : TGuiComponent(nullptr, 0, 0, 0, 0, "HID1")
{
    SetVisible(false);
}

int32_t TInputDevices::Load(void* /*startData*/)
{
    Logf(LOG_INFO, 0, "HID: no touch screen driver in this build; the mouse stands for touch");
    if (wsfwk_sdl2::TApplication* app = wsfwk_sdl2::TAppModule::GetApplication())
        mKeyboardType = static_cast<int32_t>(app->ReadIntParam("KEYBOARD_TYPE", "0", "Keyboard Type",
                                                                 "Player keyboard type", 15 | (4 << 4)));
    if (wsfwk_sdl2::TApplication* app = wsfwk_sdl2::TAppModule::GetApplication())
        LoadAdminKeyReaderType(static_cast<int32_t>(std::strtol(app->ReadTextParam("ADMIN_KEY_TYPE").c_str(), nullptr, 0)));
    mTouchX = -1;
    mTouchY = -1;
    return 0;
}

void TInputDevices::SetAdminKeyReaderType(int32_t type)
{
    THumanInputDevices::SetAdminKeyReaderType(type);
    Logf(LOG_INFO, 0, "HID: the attendant keys are read by the device of type 0x%X", static_cast<unsigned>(type));
}

int32_t TInputDevices::ReadAdminKeyData(int32_t* /*length*/, uint8_t* /*data*/) { return 1; }

int32_t TInputDevices::SetKeyboardLed(int32_t /*command*/) { return -1; }

int32_t TInputDevices::OpenDoor(bool bigDoor)
{
    if (!IsDunelKeyDeck(mKeyboardType.load()))
        return -1;
    const std::array<uint8_t, 3> command = keydeck::DoorCommand(bigDoor);
    Logf(LOG_WARN, 0, "HID: no DUNEL key deck driver in this build: the %s door command (%02X %02X %02X) is dropped",
         bigDoor ? "big" : "small", command[0], command[1], command[2]);
    return -1;
}

int32_t TInputDevices::Ioctl(uint32_t code, uint64_t data)
{
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0)
        return -1;
    const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(data);
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        mTouchX = event.button.x;
        mTouchY = event.button.y;
    } else if (event.type == SDL_MOUSEMOTION && event.motion.state == 0) {
        mTouchX = event.motion.x;
        mTouchY = event.motion.y;
    }
    return 0;
}

void TInputDevices::StartTouchCalibration()
{
    Logf(LOG_INFO, 0, "TOUCH: Start calibration.");
    mCalibrating = true;
    SetVisible(true);
    if (wsfwk_sdl2::TApplication* app = wsfwk_sdl2::TAppModule::GetApplication())
        app->PostAction("HideLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TInputDevices::CancelCalibration()
{
    Logf(LOG_PLAIN, 0, "TOUCH: Cancel calibration.");
    mCalibrating = false;
    SetVisible(false);
    if (wsfwk_sdl2::TApplication* app = wsfwk_sdl2::TAppModule::GetApplication())
        app->PostAction("ShowLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TInputDevices::SaveCalibration()
{
    // No calibrator without a touch driver: nothing to save, the screen closes.
    mCalibrating = false;
    SetVisible(false);
    if (wsfwk_sdl2::TApplication* app = wsfwk_sdl2::TAppModule::GetApplication())
        app->PostAction("ShowLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TInputDevices::BindGameClient()
{
    if (wsfwk_sdl2::TApplication* app = wsfwk_sdl2::TAppModule::GetApplication())
        mpGameClient = app->FindModule("GameClient1");
}
