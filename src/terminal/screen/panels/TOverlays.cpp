#include "screen/panels/TOverlays.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/platform/TCanvas.h"
#include "menu/overlays/THelpSystem2.h"

#include <SDL.h>

using wsfwk_sdl2::TCanvas;

TScreenSaver::TScreenSaver(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name)
{
    SetVisible(false);
}

int32_t TScreenSaver::Load(void* /*startData*/)
{
    wsfwk_sdl2::TApplication* app = GetApplication() != nullptr ? GetApplication() : gApplication;
    if (app == nullptr)
        return 0;
    wsfwk_sdl2::TAppParam* seconds =
        app->GetOrSet("SCREEN_SAVER", "0", "Screen saver", "Seconds without input before the screen saver shows; 0 never.",
                      15 | (4 << 4), true);
    mDelaySeconds = static_cast<uint32_t>(seconds != nullptr ? std::max<int64_t>(0, seconds->AsInt(0)) : 0);
    mLastInput = MyUtils::GetTicks();
    mpPollTask = new wsfwk_sdl2::TtthMember<TScreenSaver, int32_t>(this, &TScreenSaver::Poll, 100,
                                                                   wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                                                   "TScreenSaver::Poll, 100");
    app->AddTask(mpPollTask, 1);
    return 0;
}

int32_t TScreenSaver::Unload()
{
    if (wsfwk_sdl2::TApplication* app = GetApplication())
        if (mpPollTask != nullptr)
            app->RemoveTask(mpPollTask, true);
    mpPollTask = nullptr;
    return 0;
}

int32_t TScreenSaver::Poll()
{
    if (mDelaySeconds == 0 || IsShown())
        return 0;
    if (MyUtils::GetTicks() - mLastInput < mDelaySeconds * 1000U)
        return 0;
    SetVisible(true);
    if (wsfwk_sdl2::TApplication* app = GetApplication()) {
        app->Mute();
        app->PostAction("OnScreenSaverShow", nullptr, wsfwk_sdl2::AHT_ANY);
    }
    return 0;
}

int32_t TScreenSaver::Ioctl(uint32_t code, uint64_t data)
{
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0)
        return 0;
    const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
    const bool input = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_KEYDOWN || event.type == SDL_FINGERDOWN ||
                       event.type == SDL_USEREVENT;
    if (!input)
        return 0;
    mLastInput = MyUtils::GetTicks();
    if (!IsShown())
        return 0;
    SetVisible(false);
    if (wsfwk_sdl2::TApplication* app = GetApplication()) {
        app->Unmute();
        app->PostAction("OnScreenSaverHide", nullptr, wsfwk_sdl2::AHT_ANY);
    }
    return 1;   // the touch that wakes the station places no bet
}

void TScreenSaver::Draw()
{
    if (SDL_Renderer* renderer = SDL_GetRenderer(SDL_GL_GetCurrentWindow())) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_Rect all = GetRect();
        TCanvas::FillRect(renderer, &all);
    }
    TGuiComponent::Draw();
}

namespace screen {

namespace {
template <class T>
station::OverlayParts Make(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
{
    auto* overlay = new T(renderer, x, y, w, h, name);
    return {overlay, overlay};
}
} // namespace

void InstallPlayerOverlays()
{
    station::RegisterOverlayClass("Help1", Make<THelpSystem2>);
    station::RegisterOverlayClass("LastGames1", Make<TLastGames>);
    station::RegisterOverlayClass("ScreenSaver1", Make<TScreenSaver>);
}

} // namespace screen
