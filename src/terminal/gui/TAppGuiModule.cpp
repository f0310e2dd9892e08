#include "gui/TAppGuiModule.h"

#include "fwk/util/ImageCache.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/app/TApplication.h"
#include "gui/ComponentList.h"
#include "gui/TGuiComponent.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace wsfwk_sdl2 {

namespace {

std::vector<SDL_Rect> gDisplays;
std::once_flag gDisplaysOnce;
SDL_Renderer* gSharedRenderer = nullptr;

TApplication* App(TAppModule* module)
{
    return module->GetApplication() != nullptr ? module->GetApplication() : gApplication;
}

} // namespace

TAppGuiModule::TAppGuiModule() : mLastFrameTick(MyUtils::GetTicks())
{
    std::call_once(gDisplaysOnce, [] {
        int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect bounds{0, 0, 0, 0};
            SDL_GetDisplayBounds(i, &bounds);
            gDisplays.push_back(bounds);
        }
    });
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
    // The cursor belongs to the video subsystem; without it there is nothing to hide.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(SDL_DISABLE);
}

TAppGuiModule::~TAppGuiModule()
{
    // The components are deleted by Destroy; some of them are modules of their own as well.
    mComponents.clear();
}

const std::vector<SDL_Rect>& TAppGuiModule::Displays() { return gDisplays; }
SDL_Renderer* TAppGuiModule::SharedRenderer() { return gSharedRenderer; }

int32_t TAppGuiModule::Load(void* /*loadData*/)
{
    if (mScreenIndex < 0) {
        mScreenIndex = App(this) != nullptr ? App(this)->ReadIntParam("SCREEN_INDEX", "1", "Screen index",
                                                                      "Index of screen on which the app will be shown.", 137)
                                            : 1;
        if (mScreenIndex > static_cast<int32_t>(gDisplays.size()))
            mScreenIndex = static_cast<int32_t>(gDisplays.size());
    }
    if (gDisplays.empty())
        return -1;
    int index = std::clamp<int>(mScreenIndex - 1, 0, static_cast<int>(gDisplays.size()) - 1);
    const SDL_Rect& bounds = gDisplays[static_cast<size_t>(index)];
    if (bounds.w != 0 && bounds.h != 0 && mpWindow != nullptr) {
        SDL_SetWindowPosition(mpWindow, bounds.x, bounds.y);
        SDL_SetWindowSize(mpWindow, bounds.w, bounds.h);
        OnWindowSizeChanged();
    }
    return 0;
}

int32_t TAppGuiModule::Destroy()
{
    delete mpLoadingComponent;
    mpLoadingComponent = nullptr;
    MyUtils::FreeImageCaches();
    for (TGuiComponent* component : mComponents) {
        std::printf("application::Dropping component %s from %s\n", component->GetName().c_str(), mName.c_str());
        delete component;
    }
    mComponents.clear();
    DestroyWindow();
    return Unregister();
}

void TAppGuiModule::Show()
{
    if (mShown == 0)
        OnShow();
    mShown = 1;
}

void TAppGuiModule::Hide()
{
    if (mShown != 0)
        OnHide();
    mShown = 0;
}

int32_t TAppGuiModule::Logic()
{
    for (TGuiComponent* component : mComponents)
        component->Logic();
    return 0;
}

int32_t TAppGuiModule::DrawFrame()
{
    TApplication* app = App(this);
    app->LockGui();
    if (mpRenderer == nullptr) {
        app->UnlockGui();
        return 2;
    }
    TApplication::ApplicationState state = app->GetState();
    if (state == TApplication::AS_CLOSED) {
        app->UnlockGui();
        return 1;
    }

    uint32_t t0 = MyUtils::GetTicks();
    SDL_RenderClear(mpRenderer);
    const bool running = state == TApplication::AS_RUNNING;
    if (running) {
        app->ExecuteDeferredDrawMethods(mpRenderer);
        app->ExecuteQueued(AHT_DRAW);
        app->ProcessTask(1);
    }
    if (mWindowSizeChanged) {
        mWindowSizeChanged = false;
        SDL_GetWindowSize(mpWindow, &mDstRect.w, &mDstRect.h);
        const bool oneToOne = mDstRect.w == mSrcRect.w && mDstRect.h == mSrcRect.h;
        SDL_SetTextureScaleMode(mpTargetTexture, oneToOne ? SDL_ScaleModeNearest : SDL_ScaleModeBest);
        SDL_SetRenderTarget(mpRenderer, nullptr);
        SDL_RenderSetViewport(mpRenderer, &mDstRect);
        SDL_SetRenderTarget(mpRenderer, mpTargetTexture);
    }
    if (running) {
        for (TGuiComponent* component : mComponents)
            if (component->IsShown())
                component->Update();
        DrawWidgets();
        // Visibility is tested again: an update may have hidden a component.
        for (TGuiComponent* component : mComponents)
            if (component->IsShown())
                component->Draw();
        AfterDrawComponents();
    } else if (mpLoadingComponent != nullptr && mpLoadingComponent->IsShown()) {
        mpLoadingComponent->Update();
        mpLoadingComponent->Draw();
    }

    SDL_SetRenderTarget(mpRenderer, nullptr);
    SDL_RenderClear(mpRenderer);
    if (mFlipped)
        SDL_RenderCopyEx(mpRenderer, mpTargetTexture, &mSrcRect, &mDstRect, 180.0, nullptr, SDL_FLIP_NONE);
    else
        SDL_RenderCopy(mpRenderer, mpTargetTexture, &mSrcRect, &mDstRect);

    const uint32_t frameRate = std::max<uint32_t>(1, mFrameRate);
    const int64_t period = 1000 / frameRate;
    app->SetLogicDone(false);
    app->SetDrawTime(MyUtils::GetTicks() - t0);
    app->UnlockGui();

    // Pacing outside the lock, so the main loop's logic can run during the pause.
    uint32_t now = MyUtils::GetTicks();
    int64_t elapsed = static_cast<uint32_t>(now - mLastFrameTick);
    if (period > elapsed + mSleepCorrection && !(mVsync && frameRate > 59)) {
        int64_t pause = period - elapsed - mSleepCorrection;
        MyUtils::SleepMs(static_cast<uint32_t>(pause));
        uint32_t after = MyUtils::GetTicks();
        // A clock that stood still (a test's time source) must not turn into an ever longer pause.
        mSleepCorrection = std::max<int64_t>(0, static_cast<int64_t>(static_cast<uint32_t>(after - now)) - pause);
        now = after;
    } else {
        mSleepCorrection = 0;
    }

    SDL_RenderPresent(mpRenderer);
    // The next frame clears the target before it draws; a second full-size clear here would only
    // cost fill rate.
    SDL_SetRenderTarget(mpRenderer, mpTargetTexture);

    uint32_t t2 = MyUtils::GetTicks();
    int64_t whole = static_cast<uint32_t>(t2 - mLastFrameTick);
    int64_t beforePresent = static_cast<uint32_t>(now - mLastFrameTick);
    if (whole <= 0)
        whole = 1000;
    if (beforePresent <= 0)
        beforePresent = 1000;
    uint64_t n = std::min<uint64_t>(mFpsSamples + 1, frameRate);
    mFpsSamples = n;
    const float count = static_cast<float>(n);
    mFps = (1000.0f / static_cast<float>(whole) + mFps * (count - 1.0f)) / count;
    mFpsBeforePresent = (1000.0f / static_cast<float>(beforePresent) + mFpsBeforePresent * (count - 1.0f)) / count;
    mLastFrameTick = t2;
    return 0;
}

float TAppGuiModule::GetFps(float* beforePresent) const
{
    if (beforePresent != nullptr)
        *beforePresent = mFpsBeforePresent;
    return mFps;
}

int32_t TAppGuiModule::CreateWindow(const std::string& title, int x, int y, int w, int h, uint32_t windowFlags,
                                    int rendererIndex, uint32_t rendererFlags)
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "best");
    mpWindow = SDL_CreateWindow(title.c_str(), x, y, w, h, windowFlags);
    if (mpWindow == nullptr)
        return -2;
    TApplication* app = App(this);
    if (app != nullptr) {
        mFrameRate = std::max<uint32_t>(1, app->GetFps());
        mVsync = app->GetVsync();
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "false");
    mpRenderer = SDL_CreateRenderer(mpWindow, rendererIndex, rendererFlags | (mVsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (mpRenderer == nullptr)
        return -3;
    SDL_SetRenderDrawBlendMode(mpRenderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(mpRenderer, 0, 0, 0, 0);

    auto firstDisplayPosition = [](int v) {
        return SDL_WINDOWPOS_ISCENTERED(v) || SDL_WINDOWPOS_ISUNDEFINED(v) ? 0 : v;
    };
    mSrcRect = SDL_Rect{firstDisplayPosition(x), firstDisplayPosition(y), w, h};
    mDstRect = mSrcRect;

    Uint32 format = SDL_GetWindowPixelFormat(mpWindow);
    mpTargetTexture = SDL_CreateTexture(mpRenderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (mpTargetTexture == nullptr)
        return -4;
    // The frame is copied to a window of its own size: filtering would cost fill rate and change
    // no pixel. A size change re-enables smooth scaling (see DrawFrame).
    SDL_SetTextureScaleMode(mpTargetTexture, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(mpRenderer, mpTargetTexture);
    gSharedRenderer = mpRenderer;
    return 0;
}

void TAppGuiModule::DestroyWindow()
{
    if (mpTargetTexture != nullptr) {
        SDL_DestroyTexture(mpTargetTexture);
        mpTargetTexture = nullptr;
    }
    if (mpRenderer != nullptr) {
        if (gSharedRenderer == mpRenderer)
            gSharedRenderer = nullptr;
        SDL_DestroyRenderer(mpRenderer);
        mpRenderer = nullptr;
    }
    if (mpWindow != nullptr) {
        SDL_DestroyWindow(mpWindow);
        mpWindow = nullptr;
    }
}

TGuiComponent* TAppGuiModule::AddComponent(TGuiComponent* component)
{
    return componentlist::Add(mComponents, component, nullptr, mName);
}

int TAppGuiModule::RemoveComponent(TGuiComponent* component, int deleteFlag)
{
    return componentlist::Remove(mComponents, component, deleteFlag, mName);
}

int TAppGuiModule::RemoveComponent(const std::string& name, int deleteFlag)
{
    return RemoveComponent(FindComponent(name), deleteFlag);
}

TGuiComponent* TAppGuiModule::FindComponent(const std::string& name) const
{
    return componentlist::Find(mComponents, name);
}

bool TAppGuiModule::HasComponent(const TGuiComponent* component) const
{
    return componentlist::Contains(mComponents, component);
}

int TAppGuiModule::BringToFront(TGuiComponent* component) { return componentlist::MoveToFront(mComponents, component); }

int TAppGuiModule::SendToBack(TGuiComponent* component) { return componentlist::MoveToBack(mComponents, component); }

// ---- image operations (draw thread) ------------------------------------------------------------

SDL_Texture* TAppGuiModule::LoadImage(const std::string& path, int, int, int, int, int)
{
    if (path.empty())
        return nullptr;
    SDL_Texture* loaded = MyUtils::LoadTexture(gSharedRenderer, path);
    if (loaded == nullptr) {
        std::printf("\n*******************TAppGuiModule::LoadImage: Unable to load image file: %s\n\n", path.c_str());
        return nullptr;
    }
    SDL_SetTextureBlendMode(loaded, SDL_BLENDMODE_BLEND);
    int w = 0;
    int h = 0;
    SDL_QueryTexture(loaded, nullptr, nullptr, &w, &h);
    SDL_Texture* copy = CopyTextureRect(loaded, 0, 0, w, h);
    SDL_DestroyTexture(loaded);
    return copy;
}

SDL_Surface* TAppGuiModule::LoadSurface(const std::string& path, int, int, int, int, int)
{
    if (path.empty())
        return nullptr;
    SDL_Surface* surface = MyUtils::LoadSurface(path);
    if (surface == nullptr) {
        std::printf("Error loading: %s\n", path.c_str());
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
    return surface;
}

SDL_Texture* TAppGuiModule::CopyTextureRect(SDL_Texture* texture, int x, int y, int w, int h)
{
    if (texture == nullptr)
        return nullptr;
    SDL_Texture* copy = CreateTargetTexture(nullptr, w, h, 0, 0, 0, 0, 0);
    if (copy == nullptr)
        return nullptr;
    SDL_Texture* previousTarget = SDL_GetRenderTarget(gSharedRenderer);
    SDL_BlendMode sourceMode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &sourceMode);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(gSharedRenderer, copy);
    SDL_Rect source{x, y, w, h};
    SDL_RenderCopy(gSharedRenderer, texture, &source, nullptr);
    SDL_SetRenderTarget(gSharedRenderer, previousTarget);
    SDL_SetTextureBlendMode(texture, sourceMode);
    return copy;
}

SDL_Surface* TAppGuiModule::CopySurfaceRect(SDL_Surface* surface, int x, int y, int w, int h)
{
    if (surface == nullptr)
        return nullptr;
    SDL_Surface* copy = CreateSurface(nullptr, w, h, 0, 255, 0, 255, 0);
    if (copy == nullptr)
        return nullptr;
    SDL_Rect source{x, y, w, h};
    SDL_BlitSurface(surface, &source, copy, nullptr);
    return copy;
}

SDL_Texture* TAppGuiModule::CreateTargetTexture(void*, int w, int h, int, int red, int green, int blue, int)
{
    if (gSharedRenderer == nullptr)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(gSharedRenderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (texture == nullptr)
        return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(gSharedRenderer, &r, &g, &b, &a);
    SDL_Texture* previousTarget = SDL_GetRenderTarget(gSharedRenderer);
    SDL_SetRenderTarget(gSharedRenderer, texture);
    // Only these layouts keep the given colour under the cleared alpha.
    if (LayoutVariant == 7 || LayoutVariant == 8 || LayoutVariant == 9)
        SDL_SetRenderDrawColor(gSharedRenderer, static_cast<Uint8>(red), static_cast<Uint8>(green), static_cast<Uint8>(blue), 0);
    else
        SDL_SetRenderDrawColor(gSharedRenderer, 0, 0, 0, 0);
    SDL_RenderClear(gSharedRenderer);
    SDL_SetRenderTarget(gSharedRenderer, previousTarget);
    SDL_SetRenderDrawColor(gSharedRenderer, r, g, b, a);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

SDL_Surface* TAppGuiModule::CreateSurface(void*, int w, int h, int, int red, int green, int blue, int)
{
    SDL_Surface* surface = SDL_CreateRGBSurface(0, w, h, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
    if (surface == nullptr)
        return nullptr;
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
    Uint32 key = SDL_MapRGB(surface->format, static_cast<Uint8>(red), static_cast<Uint8>(green), static_cast<Uint8>(blue));
    SDL_SetColorKey(surface, SDL_TRUE, key);
    SDL_FillRect(surface, nullptr, key);
    return surface;
}

SDL_Texture* TAppGuiModule::GetSpriteFrame(SDL_Texture* texture, int frameWidth, int frameHeight, int index)
{
    if (texture == nullptr || index < 0)
        return nullptr;
    int w = 0;
    int h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    int count = 0;
    if (h == frameHeight && frameWidth > 0)
        count = w / frameWidth;
    else if (w == frameWidth && frameHeight > 0)
        count = h / frameHeight;
    if (index >= count)
        return nullptr;
    int x = h == frameHeight ? index * frameWidth : 0;
    int y = w == frameWidth ? index * frameHeight : 0;
    return CopyTextureRect(texture, x, y, frameWidth, frameHeight);
}

} // namespace wsfwk_sdl2

SDL_Renderer* GetGuiRenderer()
{
    if (gApplication == nullptr || gApplication->GetGui() == nullptr)
        return nullptr;
    return gApplication->GetGui()->GetRenderer();
}
