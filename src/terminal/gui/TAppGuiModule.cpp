/*
 * Owns the window, its renderer and the component list, and shows the screen in frame steps.
 * DrawFrame has ComposeFrame do one step and then sleeps out the rest of the period. ComposeFrame
 * collects the drawing into a frame under the GUI lock, then replays and presents it under the
 * display lock, and only if it differs from the frame shown last. Change marks, live periods and
 * RequestFrame decide whether a running screen is composed at all. The image operations draw
 * through the shared renderer, so CreateWindow has to come first.
 */
#include "gui/TAppGuiModule.h"

#include "fwk/util/ImageCache.h"
#include "fwk/util/ImagePreload.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/app/TApplication.h"
#include "gui/ComponentList.h"
#include "gui/TGuiComponent.h"
#include "fwk/platform/TCanvas.h"
#include "fwk/platform/ScreenChanges.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace wsfwk_sdl2 {

namespace {

// Filled once, by the first module constructed, and kept for the whole process; a display
// connected later does not appear in it.
std::vector<SDL_Rect> gDisplays;
std::once_flag gDisplaysOnce;
// The renderer of the window created last. CreateWindow sets it, and DestroyWindow clears it if it
// is still its own.
SDL_Renderer* gSharedRenderer = nullptr;

TApplication* App(TAppModule* module)
{
    return module->GetApplication() != nullptr ? module->GetApplication() : gApplication;
}

} // namespace

TAppGuiModule::TAppGuiModule() : mLastFrameTick(MyUtils::GetTicks())
{
    // Once per process, so that a second module does not list the displays again. If SDL reports
    // an error the count is negative, the loop does not run and Load later returns -1.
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
    // A negative index means that no screen has been chosen yet; one set beforehand is kept and
    // the parameter is not read.
    if (mScreenIndex < 0) {
        mScreenIndex = App(this) != nullptr ? App(this)->ReadIntParam("SCREEN_INDEX", "1", "Screen index",
                                                                      "Index of screen on which the app will be shown.", 137)
                                            : 1;
        if (mScreenIndex > static_cast<int32_t>(gDisplays.size()))
            mScreenIndex = static_cast<int32_t>(gDisplays.size());
    }
    // Has to come before the clamp, whose upper bound would be -1 with no displays.
    if (gDisplays.empty())
        return -1;
    // Screens are counted from 1 and the list from 0: screen 2 of 3 is entry 1, while screen 0
    // would give -1 and is raised to the first entry.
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
    // The components go before the window, so that textures they release still have a living
    // renderer; SDL destroys a renderer's remaining textures along with it.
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
    // The hook runs only on a real change, and before mShown is updated, so it still sees the old
    // value.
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

void TAppGuiModule::OnWindowSizeChanged()
{
    // ComposeFrame takes this flag and reads the new window size there; here it is only noted.
    mWindowSizeChanged = true;
    RequestFrame();
}

void TAppGuiModule::RequestFrame()
{
    // Two flags for two places: this one makes the next step compose, while mFrameWanted ends the
    // pause between steps.
    mComposeWanted = true;
    {
        // The pausing thread tests mFrameWanted under the same mutex, so a request cannot slip in
        // between its test and its wait and be missed.
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mFrameWanted = true;
    }
    mWake.notify_one();
}

CanvasTransform TAppGuiModule::Transform()
{
    CanvasTransform t;
    t.width = mSrcRect.w;
    t.height = mSrcRect.h;
    // Without a renderer the output counts as being as large as the picture, which means no
    // scaling.
    t.outputWidth = mSrcRect.w;
    t.outputHeight = mSrcRect.h;
    if (mpRenderer != nullptr)
        SDL_GetRendererOutputSize(mpRenderer, &t.outputWidth, &t.outputHeight);
    t.flipped = mFlipped;
    return t;
}

int32_t TAppGuiModule::DrawFrame()
{
    const uint32_t start = MyUtils::GetTicks();
    TApplication* app = App(this);
    // Taken before composing, so that a state change during the step is noticed by PauseAfterFrame
    // and cuts the pause short.
    const TApplication::ApplicationState state = app != nullptr ? app->GetState() : TApplication::AS_RUNNING;
    // Comparing this count afterwards tells whether this step presented anything.
    const uint64_t presented = mFramesPresented.load();
    const int32_t result = ComposeFrame(false);
    if (result == 0 && state < TApplication::AS_GUI_STARTING && mpRenderer != nullptr) {
        // While the system loads, what is left of the period makes the player screen's textures
        // of the pictures decoded ahead.
        const uint32_t period = 1000 / std::max<uint32_t>(1, mFrameRate);
        const uint32_t used = MyUtils::GetTicks() - start;
        // Also keeps the unsigned subtraction below from wrapping. At 50 frames a second the
        // period is 20 ms, so a step that took 12 leaves 8 for textures.
        if (used < period) {
            std::lock_guard<std::recursive_mutex> display(app->DisplayMutex());
            MyUtils::MakePreloadedTextures(mpRenderer, period - used);
        }
    }
    // A closed application or a missing renderer returns at once, without a pause.
    if (result == 0)
        PauseAfterFrame(start, state, mFramesPresented.load() != presented);
    return result;
}

// Composes even when nothing is marked as changed, and does not pause afterwards.
int32_t TAppGuiModule::ComposeFrame() { return ComposeFrame(true); }

bool TAppGuiModule::ComposeWanted(TApplication* app)
{
    const uint64_t now = MyUtils::GetTicks64();
    // The exchange reads and clears the request in one go, so one arriving after it counts for the
    // next step.
    if (mComposeWanted.exchange(false))
        return true;
    // Live: composed in every step up to the end of the movement, and once after it (the end's
    // picture), whatever the steps' ticks.
    const uint64_t liveUntil = screenchanges::LiveUntil();
    // The last test gives the one extra picture: live until 5000 and composed at 4990, a step at
    // 5006 still composes; the step after it finds 5006 and may rest.
    if (mpShownFrame == nullptr || screenchanges::Count() != mComposedMarks || now <= liveUntil ||
        mLastComposeTick <= liveUntil)
        return true;
    // The draw thread's timed tasks run whether or not a frame is composed; what they change is
    // composed at once.
    app->ProcessTask(1);
    if (screenchanges::Count() != mComposedMarks || mComposeWanted.exchange(false))
        return true;
    // Now and then a screen nobody marked changed is composed all the same, so that something that
    // changes without saying so is shown late rather than never.
    if (now - mLastComposeTick >= kQuietComposeMs) {
        // Tells ComposeFrame that nothing announced this picture, so a difference found in it is
        // an unmarked change.
        mQuietCompose = true;
        return true;
    }
    return false;
}

void TAppGuiModule::CountFrameStep(bool composed, bool presented)
{
    // The average counts frame steps: the rate the screen follows its changes at.
    const uint32_t frameRate = std::max<uint32_t>(1, mFrameRate);
    const uint32_t t2 = MyUtils::GetTicks();
    // The unsigned 32-bit difference stays right when the tick counter wraps round to 0.
    int64_t whole = static_cast<uint32_t>(t2 - mLastFrameTick);
    // Two steps within the same millisecond would divide by zero below; such a step is counted as
    // a whole second.
    if (whole <= 0)
        whole = 1000;
    uint64_t n = std::min<uint64_t>(mFpsSamples + 1, frameRate);
    mFpsSamples = n;
    const float count = static_cast<float>(n);
    // A running mean over at most one second's worth of steps. At a rate of 60 with mFps at 60, a
    // step of 20 ms counts as 50 and gives (50 + 60 * 59) / 60, about 59.8.
    mFps = (1000.0f / static_cast<float>(whole) + mFps * (count - 1.0f)) / count;
    mLastFrameTick = t2;
    mPresentedInSecond += presented ? 1 : 0;
    const uint32_t second = t2 - mSecondStart;
    if (second >= 1000) {
        // Scaled by the time really passed, as a step seldom ends on the full second: 30 presents
        // in 1200 ms give 25.
        mPresentedFps = static_cast<float>(mPresentedInSecond) * 1000.0f / static_cast<float>(second);
        mPresentedInSecond = 0;
        mSecondStart = t2;
    }
    // Counted once the step's frame is on screen (or found unchanged, or not composed at all).
    if (composed)
        ++mFramesComposed;
    ++mFrameSteps;
}

// Returns 0 for a completed step, composed or not, 1 when the application is closed and 2 without
// a renderer. The GUI lock is taken by hand, so each early return has to release it itself.
int32_t TAppGuiModule::ComposeFrame(bool always)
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

    // ---- a running screen nothing changed on is not composed ----
    mQuietCompose = false;
    // ComposeWanted stands last because asking it has effects: it uses up a pending request and
    // may run the draw thread's timed tasks.
    if (!always && mComposeOnMarks && state == TApplication::AS_RUNNING && !ComposeWanted(app)) {
        app->SetLogicDone(false);
        app->UnlockGui();
        CountFrameStep(false, false);
        return 0;
    }

    // ---- composing, under the GUI lock ----
    const uint32_t t0 = MyUtils::GetTicks();
    // Kept in 64 bits to match the live time and the quiet interval that ComposeWanted compares it
    // with.
    mLastComposeTick = MyUtils::GetTicks64();
    // What the composing itself changes is part of this frame, not a reason for the next one.
    screenchanges::BeginComposing();
    TCanvas::BeginFrame(mpRenderer);
    TCanvas::Clear(mpRenderer);
    const bool running = state == TApplication::AS_RUNNING;
    // Deferred draw methods, queued calls and timed tasks run before the components, so what they
    // change is already in this frame. Until the application is running only the loading component
    // is shown.
    if (running) {
        app->ExecuteDeferredDrawMethods(mpRenderer);
        app->ExecuteQueued(AHT_DRAW);
        app->ProcessTask(1);
    }
    bool resized = mWindowSizeChanged.exchange(false);
    if (resized && mpWindow != nullptr)
        SDL_GetWindowSize(mpWindow, &mDstRect.w, &mDstRect.h);
    if (running) {
        // All updates are finished before the first component draws, so a component sees the
        // others in their new state whatever the drawing order.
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
    std::unique_ptr<TCanvasFrame> frame = TCanvas::EndFrame(mpRenderer);
    screenchanges::EndComposing();
    // Read after composing is closed; ComposeWanted compares the next step's count with this one.
    mComposedMarks = screenchanges::Count();
    app->SetLogicDone(false);
    app->SetDrawTime(MyUtils::GetTicks() - t0);
    // Released before the replay and the present, which may wait for the display, so that other
    // threads need not wait for the GUI meanwhile.
    app->UnlockGui();

    // ---- drawing, outside the lock, only what changed ----
    // Not while the main loop pumps SDL's events: a window event may reach the renderer there.
    std::unique_lock<std::recursive_mutex> display;
    if (app != nullptr)
        display = std::unique_lock<std::recursive_mutex>(app->DisplayMutex());
    const CanvasTransform transform = Transform();
    const bool sameMapping = transform.width == mShownTransform.width && transform.height == mShownTransform.height &&
                             transform.outputWidth == mShownTransform.outputWidth &&
                             transform.outputHeight == mShownTransform.outputHeight &&
                             transform.flipped == mShownTransform.flipped;
    // The null test stands before the comparison that dereferences the shown frame. A new mapping
    // counts as a change because the same drawing lands on other pixels.
    const bool changed = resized || !sameMapping || mpShownFrame == nullptr || *frame != *mpShownFrame;
    if (changed) {
        const uint64_t pixelsBefore = TCanvas::GetCounts().replayedPixels;
        frame->Replay(mpRenderer, transform);
        mLastFramePixels = TCanvas::GetCounts().replayedPixels - pixelsBefore;
        BeforePresent();
        TCanvas::Present(mpRenderer);
        AfterPresent();
        // Kept only after it was presented: from here on it is the picture the next frames are
        // compared with. The local pointer is empty afterwards.
        mpShownFrame = std::move(frame);
        mShownTransform = transform;
        ++mFramesPresented;
    }
    // Called for an unchanged frame as well, still under the display lock.
    TCanvas::FrameDone(mpRenderer);
    if (display.owns_lock())
        display.unlock();
    if (changed && mQuietCompose) {
        // Something changed that nobody marked: it is likely to go on changing for a while (a
        // picture stepped by time), so the screen stays live for a moment after each such change.
        ++mUnmarkedChanges;
        screenchanges::KeepLiveFor(kLiveAfterUnmarkedMs);
    }
    mQuietCompose = false;
    CountFrameStep(true, changed);
    return 0;
}

void TAppGuiModule::PauseAfterFrame(uint32_t frameStart, int state, bool presented)
{
    const uint32_t frameRate = std::max<uint32_t>(1, mFrameRate);
    const uint32_t period = 1000 / frameRate;
    // A present in step with the display's refresh has waited for it already.
    if (presented && mVsync && frameRate > 59)
        return;
    TApplication* app = App(this);
    std::unique_lock<std::mutex> lock(mWakeMutex);
    // A wait may end early without a cause, so the loop tests everything again and sleeps only the
    // remainder: at 25 frames a second the period is 40 ms, and after 15 ms at most 25 are waited.
    for (;;) {
        // The flag stays set until it is taken here, so a request made before the pause began ends
        // it at once.
        if (mFrameWanted) {
            mFrameWanted = false;
            return;
        }
        const uint32_t elapsed = MyUtils::GetTicks() - frameStart;
        if (elapsed >= period || (app != nullptr && app->GetState() != state))
            return;
        // Woken by a request; otherwise the period's end is looked at again (a test's clock moves
        // by hand, and a state change ends the pause within one period).
        mWake.wait_for(lock, std::chrono::milliseconds(period - elapsed));
    }
}

float TAppGuiModule::GetFps(float* presented) const
{
    if (presented != nullptr)
        *presented = mPresentedFps;
    return mFps;
}

// Returns 0, or -2 without a window and -3 without a renderer. After -3 the window is still held
// in mpWindow and is released by DestroyWindow.
int32_t TAppGuiModule::CreateWindow(const std::string& title, int x, int y, int w, int h, uint32_t windowFlags,
                                    int rendererIndex, uint32_t rendererFlags)
{
    // SDL reads this hint when a texture is created, so it has to be set before the first one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "best");
    mpWindow = SDL_CreateWindow(title.c_str(), x, y, w, h, windowFlags);
    if (mpWindow == nullptr)
        return -2;
    TApplication* app = App(this);
    if (app != nullptr) {
        // At least 1, because the frame period is found by dividing by this rate.
        mFrameRate = std::max<uint32_t>(1, app->GetFps());
        mVsync = app->GetVsync();
    }
    // The driver hint only has an effect when set before the renderer is created.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "false");
    mpRenderer = SDL_CreateRenderer(mpWindow, rendererIndex, rendererFlags | (mVsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (mpRenderer == nullptr)
        return -3;
    SDL_SetRenderDrawBlendMode(mpRenderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(mpRenderer, 0, 0, 0, 0);

    // SDL's "centred" and "undefined" positions are special values and not coordinates; they
    // become 0 in the stored rectangles.
    auto firstDisplayPosition = [](int v) {
        return SDL_WINDOWPOS_ISCENTERED(v) || SDL_WINDOWPOS_ISUNDEFINED(v) ? 0 : v;
    };
    mSrcRect = SDL_Rect{firstDisplayPosition(x), firstDisplayPosition(y), w, h};
    mDstRect = mSrcRect;
    // Frames are drawn straight into the window: no picture of the window's size in between.
    mpShownFrame.reset();
    gSharedRenderer = mpRenderer;
    return 0;
}

// Takes things down in the reverse order of their making: the shown frame, then the renderer, then
// the window. The pointers are cleared, so a second call does nothing.
void TAppGuiModule::DestroyWindow()
{
    mpShownFrame.reset();
    if (mpRenderer != nullptr) {
        // Another module may have put its own renderer here since; that one must stay.
        if (gSharedRenderer == mpRenderer)
            gSharedRenderer = nullptr;
        TCanvas::DestroyRenderer(mpRenderer);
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
    // An unknown or empty name gives a null component, for which the removal returns 0.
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
        // Said once per file (the texture loader counts its later misses).
        static wsfwk_sdl2::RepeatedLines* failed = new wsfwk_sdl2::RepeatedLines();
        if (failed->Note(path).first)
            std::printf("\n*******************TAppGuiModule::LoadImage: Unable to load image file: %s\n\n",
                        path.c_str());
        return nullptr;
    }
    SDL_SetTextureBlendMode(loaded, SDL_BLENDMODE_BLEND);
    int w = 0;
    int h = 0;
    SDL_QueryTexture(loaded, nullptr, nullptr, &w, &h);
    // The copy is a render target texture, which can be drawn into, unlike the loaded one it
    // replaces. The loaded texture is destroyed even if the copy fails, and the caller then gets
    // null.
    SDL_Texture* copy = CopyTextureRect(loaded, 0, 0, w, h);
    TCanvas::DestroyTexture(loaded);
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

// Draws the rectangle into a new target texture of its size. The renderer's target and the
// source's blend mode are changed on the way and put back, so the drawing around the call goes on
// undisturbed.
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
    // Without blending the pixels arrive as they are, alpha included, instead of being mixed with
    // the cleared target.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    TCanvas::SetTarget(gSharedRenderer, copy);
    SDL_Rect source{x, y, w, h};
    TCanvas::Copy(gSharedRenderer, texture, &source, nullptr);
    TCanvas::SetTarget(gSharedRenderer, previousTarget);
    SDL_SetTextureBlendMode(texture, sourceMode);
    return copy;
}

// Uploads the surface's pixels directly where that gives the same picture, which saves a render
// pass; otherwise it goes through a plain texture and CopyTextureRect. The given surface is not
// freed.
SDL_Texture* TAppGuiModule::TargetTextureFromSurface(SDL_Surface* surface, int w, int h)
{
    if (surface == nullptr || gSharedRenderer == nullptr || w <= 0 || h <= 0)
        return nullptr;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetSurfaceColorMod(surface, &r, &g, &b);
    SDL_GetSurfaceAlphaMod(surface, &a);
    // A palette, a colour key or a colour or alpha factor would be lost in a raw copy, and a
    // surface smaller than the area has too few pixels to read. The four factors joined with &
    // give 255 only when each of them is 255.
    const bool asItIs = surface->w >= w && surface->h >= h && surface->format->palette == nullptr &&
                        SDL_HasColorKey(surface) == SDL_FALSE && (r & g & b & a) == 255;
    if (!asItIs) {
        SDL_Texture* plain = TCanvas::CreateTextureFromSurface(gSharedRenderer, surface);
        if (plain == nullptr)
            return nullptr;
        SDL_Texture* copy = CopyTextureRect(plain, 0, 0, w, h);
        TCanvas::DestroyTexture(plain);
        return copy;
    }
    SDL_Surface* converted = surface->format->format == SDL_PIXELFORMAT_RGBA8888
                                 ? nullptr
                                 : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA8888, 0);
    SDL_Surface* source = converted != nullptr ? converted : surface;
    // A null converted means either that no conversion was needed or that it failed; only the
    // source's format tells the two apart.
    if (source->format->format != SDL_PIXELFORMAT_RGBA8888)
        return nullptr;   // the conversion failed
    SDL_Texture* texture = TCanvas::CreateTexture(gSharedRenderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (texture != nullptr) {
        // Some surfaces, such as run-length encoded ones, have readable pixels only while locked.
        const bool locked = SDL_MUSTLOCK(source) && SDL_LockSurface(source) == 0;
        const SDL_Rect area{0, 0, w, h};
        TCanvas::UpdateTexture(texture, &area, source->pixels, source->pitch);
        if (locked)
            SDL_UnlockSurface(source);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    // Frees only the converted copy; SDL accepts null here when there was none.
    SDL_FreeSurface(converted);
    return texture;
}

SDL_Surface* TAppGuiModule::CopySurfaceRect(SDL_Surface* surface, int x, int y, int w, int h)
{
    if (surface == nullptr)
        return nullptr;
    // Filled with magenta as the colour key, so parts the blit does not cover stay transparent.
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
    SDL_Texture* texture = TCanvas::CreateTexture(gSharedRenderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (texture == nullptr)
        return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    // The renderer's draw colour and target are saved, since clearing needs its own, and restored
    // afterwards for the drawing in progress.
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(gSharedRenderer, &r, &g, &b, &a);
    SDL_Texture* previousTarget = SDL_GetRenderTarget(gSharedRenderer);
    TCanvas::SetTarget(gSharedRenderer, texture);
    // Only these layouts keep the given colour under the cleared alpha.
    if (LayoutVariant == 7 || LayoutVariant == 8 || LayoutVariant == 9)
        SDL_SetRenderDrawColor(gSharedRenderer, static_cast<Uint8>(red), static_cast<Uint8>(green), static_cast<Uint8>(blue), 0);
    else
        SDL_SetRenderDrawColor(gSharedRenderer, 0, 0, 0, 0);
    // A new target texture has undefined content, so it has to be cleared before use.
    TCanvas::Clear(gSharedRenderer);
    TCanvas::SetTarget(gSharedRenderer, previousTarget);
    SDL_SetRenderDrawColor(gSharedRenderer, r, g, b, a);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

SDL_Surface* TAppGuiModule::CreateSurface(void*, int w, int h, int, int red, int green, int blue, int)
{
    // The alpha mask is 0, so the surface has no alpha channel; transparency comes from the colour
    // key alone, and filling it with the key makes it start out empty.
    SDL_Surface* surface = SDL_CreateRGBSurface(0, w, h, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
    if (surface == nullptr)
        return nullptr;
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
    Uint32 key = SDL_MapRGB(surface->format, static_cast<Uint8>(red), static_cast<Uint8>(green), static_cast<Uint8>(blue));
    SDL_SetColorKey(surface, SDL_TRUE, key);
    SDL_FillRect(surface, nullptr, key);
    return surface;
}

// Cuts one frame out of a strip, horizontal when the heights match and otherwise vertical when the
// widths do. A 320 by 64 texture with frames of 64 by 64 holds 5, and index 3 starts at x = 192. A
// texture fitting neither way counts 0 frames, so null is returned.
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
    // When both sizes match there is a single frame, index 0, so both offsets are 0.
    int x = h == frameHeight ? index * frameWidth : 0;
    int y = w == frameWidth ? index * frameHeight : 0;
    return CopyTextureRect(texture, x, y, frameWidth, frameHeight);
}

} // namespace wsfwk_sdl2

SDL_Renderer* GetGuiRenderer()
{
    // Null before the application or its GUI module exists; a GUI without a window passes on its
    // own renderer pointer as it stands.
    if (gApplication == nullptr || gApplication->GetGui() == nullptr)
        return nullptr;
    return gApplication->GetGui()->GetRenderer();
}
