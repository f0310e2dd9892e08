#pragma once
// "ScreenSaver1": when the station has stood idle, empty and unattended for "SCREEN_SAVER" seconds
// it covers the whole screen with a picture that pages sideways every 3 s, mutes the sound and
// posts "OnScreenSaverShow"; the first input after that takes it away again ("OnScreenSaverHide";
// the listeners of that action unmute). The pointer, touch or player key that wakes the station is
// swallowed, so it places no bet (the system GUI offers events to the overlays before the board).
//
// It stays away while the player has credit or bets, the operator menu, the help or the touch
// calibration is up, a lock's box or another message the player must read is shown (and goes when
// one comes), an attendant key or PIN access is open, a hopper or the recycler holds an amount it
// failed to pay, and throughout the station's own minute of every four (station number
// modulo 4), so that not every station of a room pages at once.
//
// Threads: made and loaded on the draw thread; its poll task (queue 0) and Ioctl run on the main
// thread, which takes turns with the draw thread on the GUI lock. The poll reads cached modules
// and memory only.
#include "fwk/app/TAppModule.h"
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <ctime>
#include <string>

class TAdminKeySystem;
class TAnyGameClient;
class TMenuGUI;
class TMoneyAcceptor;
class TScrollingImage;
namespace gcn {
class Widget;
}
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TScreenSaver : public TGuiComponent, public wsfwk_sdl2::TAppModule {
public:
    static constexpr uint32_t kImageInterval = 3000;   // ms between two pages
    static constexpr uint32_t kPollInterval = 100;
    static constexpr int32_t kQuendoVariant = 8;       // the layout whose picture is a PNG

    TScreenSaver(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name);

    void OnShow() override;
    void OnHide() override;
    int Load() override { return 0; }

    // -1 without "GameClient1" (a line on standard output); else 0, hidden, with the picture
    // loaded and the task "TScreenSaver::Poll, 100" on queue 0.
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    // Shows or hides the saver by the idle conditions and pages the picture; 0.
    int32_t Poll() override;
    // AIOCTL_HANDLE_SDL_EVENT: every event restarts the idle time; pointer, touch and player keys
    // are consumed (1) while the saver is shown.
    int32_t Ioctl(uint32_t code, uint64_t data) override;

    // True when every condition for showing holds now, tested in their order.
    bool ShouldShow();
    // The picture file for the layout variant, relative to the resource directory.
    static const char* PictureName(int32_t layoutVariant);

    int32_t GetStartDelay() const { return mStartDelay; }
    int32_t GetStationNumber() const { return mStationNumber; }
    TScrollingImage* GetImage() const { return mpImage; }
    wsfwk_sdl2::TTimedTaskHandler* GetPollTask() const { return mpPollTask; }

protected:
    // The action bus (every queue); tests listen here.
    virtual void Post(const char* action);
    // TYPE_NUMBER of the station's own instance record; -1 when there is none.
    virtual int32_t ReadStationNumber();

private:
    wsfwk_sdl2::TApplication* App() const;
    void FindModules();

    uint32_t mLastActivity = 0;
    int32_t mStartDelay = 0;                   // ms; 0 or below never shows
    gcn::Widget* mpOperatorMenu = nullptr;
    const TMenuGUI* mpMenuGui = nullptr;       // the GUI module, for the notices it shows
    uint32_t mLastImageStep = 0;
    TScrollingImage* mpImage = nullptr;        // child, owned by the component
    bool mPictureFits = false;                 // at least one whole screen wide
    TAnyGameClient* mpGameClient = nullptr;
    TMoneyAcceptor* mpMoneyAcceptor = nullptr;
    TAdminKeySystem* mpKeys = nullptr;
    TGuiComponent* mpHelp = nullptr;
    TGuiComponent* mpInputDevices = nullptr;
    int32_t mStationNumber = -1;
    wsfwk_sdl2::TTimedTaskHandler* mpPollTask = nullptr;   // owned by the task manager
};
