#pragma once
// The three overlays of the player screen: the help screens "Help1" (menu/overlays), the screen
// saver "ScreenSaver1" (until its subsystem brings the full one) and the last-games module
// "LastGames1" (round screenshots, TLastGames.h). Each is a full-screen component and a module of its own; the system GUI makes
// them through its overlay factory (InstallPlayerOverlays) and draws them over the widgets.
//
// Threads: made, loaded and drawn on the draw thread; the last-games flag is read on the main
// thread (the two take turns on the GUI lock).
#include "app/PlayerLayout.h"
#include "fwk/app/TAppModule.h"
#include "gui/TGuiComponent.h"
#include "screen/panels/TLastGames.h"

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}
#include <cstdint>

// The screen saver: "SCREEN_SAVER" seconds (0: never) without input show it, an input hides it;
// it posts "OnScreenSaverShow" and "OnScreenSaverHide" and mutes the sound while shown.
class TScreenSaver : public TGuiComponent, public wsfwk_sdl2::TAppModule {
public:
    TScreenSaver(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name);
    int Load() override { return 0; }
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    // The task "TScreenSaver::Poll, 100".
    int32_t Poll() override;
    int32_t Ioctl(uint32_t code, uint64_t data) override;
    void Draw() override;
    uint32_t GetDelaySeconds() const { return mDelaySeconds; }

private:
    uint32_t mDelaySeconds = 0;
    uint32_t mLastInput = 0;
    wsfwk_sdl2::TTimedTaskHandler* mpPollTask = nullptr;   // owned by the task manager
};

namespace screen {

// Registers the three overlays with the system GUI's overlay factory.
void InstallPlayerOverlays();

} // namespace screen
