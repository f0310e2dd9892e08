#pragma once
// The human-input-device module "HID1": touch screens, player keyboards and ID readers, the touch
// calibration screen, and the last touch point at which popup boxes are placed. It offers what the
// attendant key system needs of "HID1" (game/keys/THumanInputDevices.h) and what the GUI reads of
// it (gui/IHumanInputDevices.h).
//
// At load it chooses the player key deck ("KEYBOARD_TYPE", tested as bit masks: ZRN1, TRV, OSKEL,
// OSKEL V2 on the ZRN1 family driver with their key maps, DUNEL) and the attendant-key reader
// ("ADMIN_KEY_TYPE": the key deck's 1-Wire reader, DS2401, PYRIT, LOMB) and has its driver factory
// (hiddrv::InputDriverFactory, the real drivers unless another is set) create their drivers;
// the drivers' events reach the play board and the attendant key system through the event list.
// The touch screen ("TOUCH_TYPE", compared for equality): the X input calibration module
// "MOUSECALIBRATOR1" for the mouse and the operating system's touch screens, or a serial driver
// (eGalax, Elo, MicroTouch) that delivers touches as mouse-button events at calibrated positions;
// the stored calibration ("TOUCH_CALIB_1X".."4Y") is put in force at load, or a calibration is
// started a few seconds later when there is none.
//
// The module is also the full-screen calibration screen (TInputDevicesScreen.cpp): while shown it
// takes every pointer, key-deck and touch event; step 0 waits for the driver, steps 1..4 show the
// point to touch, step 5 a test canvas with a confirm and a cancel button. Ten seconds without input,
// an error, the deck's cancel key or the attendant key pulled restore the previous calibration.
//
// Threads: Load and the deferred draw steps on the draw thread; Ioctl, the actions and the cancel
// tasks on the main thread; the two take turns on the application's draw lock, so the screen's
// fields need no lock of their own. The drivers reach the module only through SDL events and their
// own locked getters.
#include "drv/common/DeviceStatusFiles.h"
#include "drv/input/InputDriverFactory.h"
#include "game/keys/THumanInputDevices.h"
#include "gui/IHumanInputDevices.h"
#include "gui/TGuiComponent.h"
#include "drv/input/CalibrationScreenText.h"

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}
class Calibrator;
class TMouseCalibration;
class XInputProperties;
struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TInputDevices : public THumanInputDevices, public TGuiComponent, public IHumanInputDevices {
public:
    TInputDevices();

    // The component side: nothing of its own to load.
    int Load() override { return 0; }
    // The module side (GUI start, draw thread): reads its parameters, writes the twelve status
    // files, creates the touch, key-deck and reader drivers, puts the stored calibration in force
    // or schedules a calibration, and prepares the calibration screen's canvas, images and font.
    // -1 when the TrueType library cannot start or "DBManager1", the GUI module or "GameClient1"
    // is missing; else 0.
    int32_t Load(void* startData) override;
    // Shutdown: the actions, tasks and images released; the serial touch driver, the key-deck and
    // reader drivers stopped and destroyed, so that no driver thread pushes events into a closing
    // SDL. Always 0.
    int32_t Unload() override;
    ~TInputDevices() override;
    // SDL events from the application's event list (1 consumed, 0 not). While the calibration
    // screen is shown: pointer events draw on it and press its buttons, the deck's key 218
    // cancels, and every pointer, key-deck and touch event is consumed. Always: the touch drivers'
    // events are logged and drive the screen's steps; the LOMB reader's communication error sets
    // the card reader lock (13) of the game client, its communication OK clears it; pointer
    // presses, releases and motions with a button held move the last touch point.
    int32_t Ioctl(uint32_t code, uint64_t data) override;
    // The calibration screen, every frame while shown (draw thread).
    void Draw() override;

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

    // Shows the screen at step 0 and asks the touch driver for a calibration; -1 when a touch
    // driver is set for a type without a calibration route, else 0.
    int32_t StartTouchCalibration();
    // Keeps the new calibration (when a touch driver is set) and hides the screen; 0.
    int32_t SaveCalibration();
    // Puts the previous calibration back and hides the screen (only pauses the inactivity task
    // while hidden); 0.
    int32_t CancelCalibration();
    bool IsCalibrating() const { return GetVisible(); }
    // Links the module "GameClient1", found by name.
    void FindGameClient();
    void BindGameClient() { FindGameClient(); }
    wsfwk_sdl2::TAppModule* GetGameClient() const { return mpGameClient; }

    // What the screen and the tests read.
    int32_t GetTouchType() const { return mTouchType; }
    const std::string& GetTouchPort() const { return mTouchPort; }
    Calibrator* GetTouchDriver() const { return mpTouch; }
    int32_t GetCalibrationStep() const { return mStep; }
    const std::string& GetPromptText() const { return mPrompt; }
    const std::string& GetMessageText() const { return mMessage; }
    calibscreen::Rect GetConfirmButton() const { return mConfirm; }
    calibscreen::Rect GetCancelButton() const { return mCancel; }
    wsfwk_sdl2::TTimedTaskHandler* GetStartTask() const { return mpStartTask; }
    wsfwk_sdl2::TTimedTaskHandler* GetCancelTask() const { return mpCancelTask; }
    SDL_Texture* GetCanvas() const { return mpCanvas; }

    // The calibration screen into the renderer's target (Draw with the GUI's renderer).
    void DrawScreen(SDL_Renderer* renderer);
    // The screen's textures (canvas, images, font) for the renderer; Load does it with the GUI's.
    void LoadScreen(SDL_Renderer* renderer);

    // The X access the calibration module "MOUSECALIBRATOR1" is made with (null: the real one).
    using XInputFactory = std::function<std::unique_ptr<XInputProperties>()>;
    static void SetXInputFactory(XInputFactory factory);
    // The factory the drivers are made by at the next Load (null: the real drivers).
    void SetDriverFactory(std::shared_ptr<hiddrv::InputDriverFactory> factory);

private:
    // Touch (TInputDevicesTouch.cpp).
    void LoadTouch(wsfwk_sdl2::TApplication& app);
    bool CreateTouchDriver(wsfwk_sdl2::TApplication& app);
    void ApplyStoredCalibration();
    void AddStartTask(wsfwk_sdl2::TApplication& app, uint32_t ms);
    void AddCancelTask(wsfwk_sdl2::TApplication& app, uint32_t ms, bool repeating);
    void KeepScreenAlive();
    void DeferDraw(std::function<void(SDL_Renderer*)> step);
    TMouseCalibration* MouseModule() const;
    void PostLadyWindow(const char* action);
    // The screen's steps (TInputDevicesScreen.cpp), draw thread.
    void ShowStartMessage(SDL_Renderer* renderer);
    void ShowPointPrompt(SDL_Renderer* renderer, int32_t index);
    void AppendProgressDot(SDL_Renderer* renderer);
    void ShowCalibrationOk(SDL_Renderer* renderer);
    void ShowCalibrationError(SDL_Renderer* renderer, intptr_t kind);
    void ShowCommunicationError(SDL_Renderer* renderer);
    void DrawTouchTrace(SDL_Renderer* renderer, int32_t x, int32_t y);
    void DrawReleaseMark(SDL_Renderer* renderer, int32_t x, int32_t y);
    void SetMessage(SDL_Renderer* renderer, const std::string& text);
    void ReleaseScreen();

    void LoadKeyDeck(wsfwk_sdl2::TApplication& app);
    void BindActions(wsfwk_sdl2::TApplication& app);
    void OnKeyDeckActive() { SetKeyDeckActive(true); }
    void OnKeyDeckIdle() { SetKeyDeckActive(false); }
    void OnChipAction(const std::string& name, void* data, void* user);
    int32_t LampsTask();
    void LoadIdReader(wsfwk_sdl2::TApplication& app);
    void DestroyDrivers();

    int32_t mTouchType = 0;
    std::string mTouchPort = "NOT_SET";
    Calibrator* mpTouch = nullptr;                 // the serial driver, or the calibration module's part
    std::unique_ptr<hiddrv::TouchDriver> mOwnedTouch;   // a serial driver (the module belongs to the application)
    int32_t mStoredX[4] = {}, mStoredY[4] = {};
    calibscreen::Rect mConfirm = calibscreen::kConfirmButton1080;
    calibscreen::Rect mCancel = calibscreen::kCancelButton1080;
    wsfwk_sdl2::TTimedTaskHandler* mpCancelTask = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpStartTask = nullptr;
    wsfwk_sdl2::TAppModule* mpDatabase = nullptr;
    // The screen (draw thread).
    SDL_Texture* mpPointImage = nullptr;
    SDL_Texture* mpConfirmImage = nullptr;
    SDL_Texture* mpCancelImage = nullptr;
    SDL_Texture* mpMessageTexture = nullptr;
    SDL_Texture* mpCanvas = nullptr;
    TTF_Font* mpFont = nullptr;
    calibscreen::Rect mMessageRect;
    std::string mPrompt;
    std::string mMessage;
    int32_t mStep = 0;
    std::unique_ptr<drvcommon::DeviceStatusFiles> mTouchFiles, mKeyboardFiles, mUidFiles;
    std::string mKeyboardPort = "NOT_SET";
    std::string mIdReaderPort = "NOT_SET";
    int32_t mIdReaderType = 0;
    std::shared_ptr<hiddrv::InputDriverFactory> mDrivers;
    std::unique_ptr<hiddrv::KeyDeckDriver> mKeyDeck;   // the ZRN1 family deck (also the "1Wire(Kbrd)" reader)
    std::unique_ptr<hiddrv::DunelDriver> mDunel;
    std::unique_ptr<hiddrv::IdReaderDriver> mIdReader;   // DS2401, PYRIT or LOMB
    int32_t mIdReaderMask = 0;                           // the type mask mIdReader was chosen by
    wsfwk_sdl2::TTimedTaskHandler* mpLampsTask = nullptr;
    std::atomic<int32_t> mTouchX{0};
    std::atomic<int32_t> mTouchY{0};
    std::atomic<int32_t> mKeyboardType{0};
    wsfwk_sdl2::TAppModule* mpGameClient = nullptr;
};
