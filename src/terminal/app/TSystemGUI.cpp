#include "app/TSystemGUI.h"

#include "app/ScreenHooks.h"
#include "app/TTerminalLoader.h"
#include "drv/console/TConsole.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionMan.h"
#include "fwk/util/ImageCache.h"
#include "fwk/util/SysUtils.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kReadAll = 15;
constexpr int kReadAllWriteGroup = 15 | (4 << 4);
constexpr size_t kKeptMessages = 16;
} // namespace

TSystemGUI::~TSystemGUI() = default;

int32_t TSystemGUI::Load(void* loadData)
{
    wsfwk_sdl2::TApplication* app = GetApplication() != nullptr ? GetApplication() : gApplication;
    const int w = static_cast<int>(app->GetParam("ScreenW", kReadAll)->AsInt(0));
    const int h = static_cast<int>(app->GetParam("ScreenH", kReadAll)->AsInt(0));

    mWindowResult = CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS, -1,
                                 SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (mWindowResult != 0) {
        std::printf("Unable to set %dx%d video: %s\n", w, h, SDL_GetError());
        return -1;
    }
    app->GetOrSet("SCREEN_DPI", "92", "Screen DPI", "Screen DPI", kReadAllWriteGroup, true);
    TAppGuiModule::Load(loadData);
    MyUtils::SetWindowState(SDL_GetWindowTitle(mpWindow), {"add,above"}, "");
    Logf(LOG_SILENT, 0, "CreateWindow OK!");
    mFpsTicks = 0;

    mpLoader = new TTerminalLoader(mpRenderer, 0, 0, w, h, "Terminal loader");
    mpLoader->SetFollowLog(1);
    SetLoadingComponent(mpLoader);

    mpConsole = new TConsole(mpRenderer, 0, 0, w, h, "GUIConsole1");
    static int loadNow = 1;
    // The module list owns the console whatever its load says; this module only draws it.
    mpConsole->Register(app, "GUIConsole1", &loadNow, -1);
    AddModuleComponent(mpConsole);
    return 0;
}

void TSystemGUI::AddModuleComponent(TGuiComponent* component)
{
    if (component == nullptr || AddComponent(component) == nullptr)
        return;
    mModuleComponents.push_back(component);
}

int32_t TSystemGUI::LoadGUI()
{
    const station::PlayerScreenBuilder& build = station::GetPlayerScreenBuilder();
    if (!build) {
        Logf(LOG_WARN, 0, "Player screen: not part of this build; the loading screen stays");
        return -1;
    }
    return build(*this);
}

int32_t TSystemGUI::Unload()
{
    if (wsfwk_sdl2::TApplication* app = GetApplication())
        app->RemoveOwnerListeners(this, true);
    TMenuGUI::Unload();
    // Modules of their own may already be gone: they leave the list by their address alone.
    for (TGuiComponent* component : mModuleComponents)
        mComponents.erase(std::remove(mComponents.begin(), mComponents.end(), component), mComponents.end());
    mModuleComponents.clear();
    mpConsole = nullptr;
    SetLoadingComponent(nullptr);
    delete mpLoader;
    mpLoader = nullptr;
    MyUtils::FreeImageCaches();
    for (TGuiComponent* component : mComponents)
        delete component;
    mComponents.clear();
    DestroyWindow();
    return 0;
}

void TSystemGUI::ShowMessage(const std::string& line1, const std::string& line2, const std::string& line3,
                             int32_t ms)
{
    {
        std::lock_guard<std::mutex> lock(mMessagesMutex);
        mMessages.push_back(Message{{line1, line2, line3}, ms});
        if (mMessages.size() > kKeptMessages)
            mMessages.erase(mMessages.begin());
    }
    Logf(LOG_SILENT, 0, "Message: %s | %s | %s (%d ms)", line1.c_str(), line2.c_str(), line3.c_str(), ms);
}

std::vector<TSystemGUI::Message> TSystemGUI::GetShownMessages() const
{
    std::lock_guard<std::mutex> lock(mMessagesMutex);
    return mMessages;
}
