#pragma once
// The drop-down service console "GUIConsole1": a console of the console library, 435 pixels high
// and as wide as the screen, that slides down from the top of the player screen. While shown it
// echoes every log line the station writes, takes typed command lines (a keyboard or the
// on-screen keyboard that comes up with it) and answers "help", "getparam", "setparam",
// "sas rxtx 1|0", "action" and "quit"/"exit". A handle at its lower edge drags it open or shut.
//
// What the station guards: setparam, the SAS trace and quit/exit need an authenticated attendant
// at the moment of the command (typed or through RunCommand); getparam of a secret parameter
// prints "<hidden>"; every accepted setparam is written to the stored log with the old and the new
// value (a secret one masked) and the attendant.
//
// Threads: Load and Draw on the draw thread; Ioctl, the typed commands and RunCommand on the main
// thread under the GUI lock; ShowLogLine on the main thread after the GUI lock was released, so it
// only queues the line and the draw thread prints the queue before it draws (one redraw per frame,
// however many lines came). The console image reaches the window through one streaming texture of
// the console's region, updated only when the console changed.
#include "fwk/app/TAppModule.h"
#include "gui/TGuiComponent.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct ConsoleInfo;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

class TConsole : public TGuiComponent, public wsfwk_sdl2::TAppModule {
public:
    static constexpr const char* ModuleName = "GUIConsole1";
    static constexpr int kLines = 100;
    static constexpr int kConsoleHeight = 435;
    static constexpr int kHandleSize = 50;
    // Log lines waiting for the draw thread; older ones fall out, as the console's buffer would
    // drop them anyway.
    static constexpr size_t kMaxPendingLines = 100;
    // The player keyboard's key the console takes for itself while shown.
    static constexpr int32_t kPlayerConsoleKey = 246;
    static constexpr const char* kRefused = "Not allowed without an attendant.";
    // What setparam answers for a parameter the station applies only at its next start.
    static std::string RestartAppliesText(const std::string& name);

    TConsole(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name);
    ~TConsole() override;

    int Load() override { return 0; }
    // Draw thread. 0 done; 1 without a GUI module; -1 when the console cannot be made (its font
    // is missing), with "WARNING: Can not load GUI console!".
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    int32_t Poll() override { return 0; }
    // Main thread: keys go to the console and on to the modules behind (never consumed); the
    // handle's gestures and touches on the shown console are consumed, as is player key 246.
    int32_t Ioctl(uint32_t code, uint64_t data) override;
    void Draw() override;
    void OnShow() override;
    void OnHide() override;

    // Main thread: runs the text as a typed command would run, without the echo line and without
    // a history entry.
    void RunCommand(const std::string& command);
    // Any thread: queues one log line for the console (printed as it is, never as a format).
    void ShowLogLine(const std::string& line);

    bool IsLoaded() const { return mpConsole != nullptr; }
    ConsoleInfo* GetConsoleInfo() const { return mpConsole; }
    bool IsDragging() const { return mDragging; }
    // The handle's rectangle now.
    SDL_Rect HandleRect() const;
    // Texture uploads so far (whole region or the command-line row): for tests and benchmarks.
    uint64_t GetUploads() const { return mUploads; }
    // The log lines waiting for the next draw step, oldest first.
    std::vector<std::string> PendingLines() const;

    // The way without the streaming texture, kept for the benchmark's comparison: a texture made
    // from the whole output surface, copied and freed in every frame.
    void SetTexturePerFrame(bool on) { mTexturePerFrame = on; }

private:
    void PrintPending();
    void UploadIfChanged(SDL_Renderer* renderer);
    void ClearOutput();
    int32_t HandleGesture(const void* record);

    ConsoleInfo* mpConsole = nullptr;   // owned
    bool mDragging = false;
    int32_t mDragStartHeight = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    SDL_Surface* mpOutput = nullptr;    // owned; the console is drawn into it
    SDL_Texture* mpHandle = nullptr;    // owned, optional ("resize.png")
    SDL_Rect mConsoleRect{0, 0, 0, kConsoleHeight};

    // Draw thread: the console's region on the GPU and what it last showed.
    SDL_Texture* mpTexture = nullptr;   // owned
    std::vector<uint32_t> mStaging;
    uint64_t mShownVersion = 0;
    uint64_t mShownLineVersion = 0;
    int mShownHeight = -1;
    bool mOutputCleared = true;         // the output was cleared since the last upload
    std::atomic<bool> mTexturePerFrame{false};
    uint64_t mUploads = 0;

    mutable std::mutex mPendingMutex;
    std::deque<std::string> mPending;
};

// The console's command function: the command set above. Installed as the console's
// CommandFunction; RunCommand calls it too.
void ExecuteConsoleCommand(ConsoleInfo* console, char* command);
