#pragma once
// The framework's GUI module: one SDL window with its renderer, an ordered list of top-level
// drawable components, and one frame step per DrawFrame on the draw thread (Logic runs once per
// frame step on the main thread).
//
// A frame step composes under the GUI lock and draws outside it: under the lock it runs the draw
// thread's queued work, updates the components and records what they draw (TCanvas); then it lets
// the lock go and, only when the record differs from the picture on screen, draws the record into
// the window and presents it. So the main loop waits at most for the composing, never for the
// rasterizer, and an unchanged screen costs no drawing. The picture is drawn straight into the
// window (turned by 180 degrees when flipped, stretched when the window has another size).
//
// With SetComposeOnMarks, a running screen is composed only when something asks for it: a change
// marked on the screen (fwk/platform/ScreenChanges: the components' setters, textures drawn into or
// made, an animation or fade while it runs), a request (input, work queued for the draw thread,
// the window exposed, a flip), or a mark by the draw thread's timed tasks (run in every step).
// An idle screen is neither composed nor drawn. Now and then (kQuietComposeMs) a screen nobody
// marked is composed anyway; a change found that way keeps the screen live for a moment, so that
// whatever changes without marking it is late, never lost. The loading screen is composed in every
// step. Without it (the default) every step composes and the record decides what is drawn: a screen
// of widgets that change without marking (the widget library's, a per-frame logic pass in the
// drawing) needs that.
//
// Frames are paced on the time seam: the step draws, presents, then pauses until its period (from
// the step's start, presenting included) is over. RequestFrame ends the pause at once, so a frame
// that answers a press comes without waiting for the period.
#include "fwk/app/TAppGuiModuleBase.h"

#include "fwk/platform/TCanvas.h"

#include <SDL_rect.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
class TGuiComponent;
// libpng's text record (png.h stays out of this header).
typedef struct png_text_struct png_text;

namespace wsfwk_sdl2 {

class TApplication;

class TAppGuiModule : public TAppGuiModuleBase {
public:
    TAppGuiModule();
    ~TAppGuiModule() override;

    // Chooses the display ("SCREEN_INDEX") and places the window on it; 0 when a display was
    // chosen, -1 when none is known.
    int32_t Load(void* loadData) override;
    // Tears the module down and unregisters it (which deletes it); Unregister's result.
    virtual int32_t Destroy();
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void Show();
    virtual void Hide();
    // The window's size changed or its picture was lost (exposed): the next frame is drawn.
    void OnWindowSizeChanged() override;
    // Draw thread: one frame step (compose, draw and present when changed, pause): 0 after a
    // frame step, 1 in state 8 (nothing drawn), 2 without a renderer.
    int32_t DrawFrame() override;
    // Draw thread: compose, and draw and present when changed, without the pause (the start-up's
    // stage frames), whether or not anything was marked changed. Results as DrawFrame.
    int32_t ComposeFrame();
    // How long an unmarked screen is left without composing, and how long a change found then
    // keeps it live.
    static constexpr uint64_t kQuietComposeMs = 250;
    static constexpr uint32_t kLiveAfterUnmarkedMs = 500;
    // Whether a running screen is composed only on marked changes (see above); any thread.
    void SetComposeOnMarks(bool on)
    {
        mComposeOnMarks = on;
        RequestFrame();
    }
    bool GetComposeOnMarks() const { return mComposeOnMarks.load(); }
    void RequestFrame() override;
    // Main thread, under the GUI lock: the logic step of every top-level component.
    int32_t Logic() override;
    // Hooks, under the GUI lock while the frame is composed: between the components' update and
    // their drawing, and after the drawing.
    virtual void DrawWidgets() {}
    virtual void AfterDrawComponents() {}
    // Hooks, draw thread, outside the GUI lock: the changed frame is in the window, not yet
    // presented; it was presented.
    virtual void BeforePresent() {}
    virtual void AfterPresent() {}

    // 0, or -2 (window), -3 (renderer), -4 (target texture) for what could not be created.
    int32_t CreateWindow(const std::string& title, int x, int y, int w, int h, uint32_t windowFlags,
                         int rendererIndex, uint32_t rendererFlags);
    void DestroyWindow();
    SDL_Window* GetWindow() const { return mpWindow; }
    SDL_Renderer* GetRenderer() override { return mpRenderer; }
    void SetFlipped(bool flipped)
    {
        if (mFlipped.exchange(flipped) != flipped)
            RequestFrame();
    }
    bool IsFlipped() const { return mFlipped; }
    // Frame steps done (composed, and presented when changed) and frames presented since the window
    // was made; the pixels the last presented frame wrote (what opaque copies covered left out).
    uint64_t GetFramesComposed() const { return mFramesComposed.load(); }
    // Frame steps, composed or not; changes found on screens nobody marked changed.
    uint64_t GetFrameSteps() const { return mFrameSteps.load(); }
    uint64_t GetUnmarkedChanges() const { return mUnmarkedChanges.load(); }
    uint64_t GetFramesPresented() const { return mFramesPresented.load(); }
    uint64_t GetLastFramePixels() const { return mLastFramePixels.load(); }
    // Frame steps per second (a running average); through the pointer, the frames presented per
    // second over the last whole second.
    float GetFps(float* presented = nullptr) const;
    uint32_t GetFrameRate() const { return mFrameRate; }
    bool GetVsync() const { return mVsync; }
    bool IsShown() const { return mShown != 0; }
    int32_t GetScreenIndex() const { return mScreenIndex; }
    SDL_Rect GetSrcRect() const { return mSrcRect; }
    SDL_Rect GetDstRect() const { return mDstRect; }

    void SetLoadingComponent(TGuiComponent* component) { mpLoadingComponent = component; }
    TGuiComponent* GetLoadingComponent() const { return mpLoadingComponent; }
    TGuiComponent* AddComponent(TGuiComponent* component);
    int RemoveComponent(TGuiComponent* component, int deleteFlag);
    int RemoveComponent(const std::string& name, int deleteFlag);
    TGuiComponent* FindComponent(const std::string& name) const;
    bool HasComponent(const TGuiComponent* component) const;
    int BringToFront(TGuiComponent* component);
    int SendToBack(TGuiComponent* component);
    const std::vector<TGuiComponent*>& GetComponents() const { return mComponents; }

    // Image operations on the shared renderer (draw thread). The unused integers are kept for
    // the callers that pass them; they change nothing. Results belong to the caller. Class-wide:
    // they use no state of a module, so components call them without one.
    static SDL_Texture* LoadImage(const std::string& path, int = 0, int = 0, int = 0, int = 0, int = 0);
    static SDL_Surface* LoadSurface(const std::string& path, int = 0, int = 0, int = 0, int = 0, int = 0);
    static SDL_Texture* CopyTextureRect(SDL_Texture* texture, int x, int y, int w, int h);
    // A drawable texture (as CreateTargetTexture makes) of w x h holding the surface's top-left
    // w x h: what CopyTextureRect of the surface's texture gives, without that texture. A surface
    // it cannot upload as it is (smaller, paletted, colour-keyed or modulated) takes that way.
    static SDL_Texture* TargetTextureFromSurface(SDL_Surface* surface, int w, int h);
    static SDL_Surface* CopySurfaceRect(SDL_Surface* surface, int x, int y, int w, int h);
    static SDL_Texture* CreateTargetTexture(void*, int w, int h, int, int red, int green, int blue, int = 0);
    static SDL_Surface* CreateSurface(void*, int w, int h, int, int red, int green, int blue, int = 0);
    static SDL_Texture* GetSpriteFrame(SDL_Texture* texture, int frameWidth, int frameHeight, int index);

    // PNG files with text chunks (any thread; no module state, no renderer). SavePng writes the
    // surface as 8-bit RGB with one text chunk per entry, in order: 0, or -7 no surface, -6 no
    // path, -2 out of memory (or a surface that cannot be converted), -5 libpng structures, -3 the
    // file cannot be opened, -4 libpng failed while writing.
    static int SavePng(SDL_Surface* surface, const char* path, png_text* texts, int count);
    // Fills up to *count records (capacity in, number filled out) with the file's text entries:
    // 0, or -1 (null arguments, a file that cannot be opened or that libpng cannot read). Keys and
    // texts are cut to their buffers (keyCapacity and textCapacity bytes, the zero included); a
    // record's text_length is the length copied.
    static int ReadPngText(const std::string& path, png_text* records, int* count, size_t keyCapacity = 80,
                           size_t textCapacity = 200);
    struct PngTextEntry {
        int compression = -1;
        std::string key;
        std::string text;
    };
    // The same into strings: at most capacity entries, whole.
    static int ReadPngText(const std::string& path, std::vector<PngTextEntry>& entries, size_t capacity);

    // The bounds of every video display, filled once by the first module constructed.
    static const std::vector<SDL_Rect>& Displays();
    // The renderer of the most recently created window.
    static SDL_Renderer* SharedRenderer();

protected:
    // The pause after a frame step that began at the tick in the state, until its period is over,
    // a frame is requested or the application's state is another.
    void PauseAfterFrame(uint32_t frameStart, int state, bool presented);
    CanvasTransform Transform();
    // Compose (always: whatever was marked) and draw when changed.
    int32_t ComposeFrame(bool always);
    // Under the GUI lock, running: whether the step composes (runs the draw thread's timed tasks
    // when nothing else asks for it).
    bool ComposeWanted(TApplication* app);
    void CountFrameStep(bool composed, bool presented);

    int32_t mShown = 0;
    std::vector<TGuiComponent*> mComponents;   // owned; drawing order, last on top
    TGuiComponent* mpLoadingComponent = nullptr;   // owned
    std::atomic<bool> mWindowSizeChanged{false};
    SDL_Rect mSrcRect{0, 0, 0, 0};
    SDL_Rect mDstRect{0, 0, 0, 0};
    int32_t mScreenIndex = -1;
    std::atomic<bool> mFlipped{false};   // set on the main thread (F3), read by the draw thread
    SDL_Window* mpWindow = nullptr;
    SDL_Renderer* mpRenderer = nullptr;
    float mFps = 0.0f;
    float mPresentedFps = 0.0f;
    uint64_t mFpsSamples = 0;
    uint32_t mPresentedInSecond = 0;
    uint32_t mSecondStart = 0;
    uint32_t mLastFrameTick;
    uint32_t mFrameRate = 60;
    bool mVsync = true;

    // The frame on screen and how it was mapped to the window (draw thread).
    std::unique_ptr<TCanvasFrame> mpShownFrame;
    CanvasTransform mShownTransform;
    std::atomic<uint64_t> mFramesComposed{0};
    std::atomic<uint64_t> mFramesPresented{0};
    std::atomic<uint64_t> mFrameSteps{0};
    std::atomic<uint64_t> mUnmarkedChanges{0};
    std::atomic<bool> mComposeWanted{true};
    std::atomic<bool> mComposeOnMarks{false};
    uint64_t mComposedMarks = 0;    // the marks seen by the last composing (draw thread)
    uint64_t mLastComposeTick = 0;
    bool mQuietCompose = false;     // this step composes only because it was quiet for long
    std::atomic<uint64_t> mLastFramePixels{0};
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    bool mFrameWanted = false;   // under mWakeMutex
};

} // namespace wsfwk_sdl2

// The renderer of the application's GUI module (null without one).
SDL_Renderer* GetGuiRenderer();
