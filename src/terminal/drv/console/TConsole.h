#pragma once
// The drop-down service console "GUIConsole1": a component over the whole window that shows the
// log lines while it is shown (F12 and the on-screen keyboard's console key toggle it). Its font is "ConsoleFont.png" in the resource
// directory; without it the console cannot be set up.
//
// This build keeps the console's lines and draws its backdrop; the text itself is drawn once the
// console's bitmap font exists.
#include "fwk/app/TAppModule.h"
#include "gui/TGuiComponent.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Renderer;

class TConsole : public TGuiComponent, public wsfwk_sdl2::TAppModule {
public:
    static constexpr size_t kMaxLines = 200;

    TConsole(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name);

    int Load() override { return 0; }
    // Prints "WARNING: Can not load GUI console!" and returns -1 without the console font.
    int32_t Load(void* startData) override;
    int32_t Ioctl(uint32_t code, uint64_t data) override;
    void Draw() override;
    // Opening the console asks for the on-screen keyboard ("ToggleKeyboard" 1, every queue).
    void OnShow() override;

    // Any thread: appends one line (the oldest go beyond kMaxLines).
    void Print(const std::string& line);
    std::vector<std::string> GetLines() const;
    bool IsLoaded() const { return mLoaded; }

    // The command interpreter: runs one command line on the console, true when it knew the line.
    // The station program sets it; a console without one runs no commands.
    using Interpreter = std::function<bool(TConsole& console, const std::string& line)>;
    void SetInterpreter(Interpreter interpreter);
    // Main thread: the line through the interpreter, as if typed; false without an interpreter or
    // for a line it does not know.
    bool RunCommand(const std::string& line);

private:
    mutable std::mutex mMutex;
    std::deque<std::string> mLines;
    bool mLoaded = false;
    Interpreter mInterpreter;
};
