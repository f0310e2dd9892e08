#pragma once
// What the application needs of its GUI module. The GUI module itself lives in the graphics
// library, which builds on the framework; the framework reaches it only through this class.
#include "fwk/app/TAppModule.h"

struct SDL_Renderer;
namespace gcn {
class Widget;
}

namespace wsfwk_sdl2 {

class TAppGuiModuleBase : public TAppModule {
public:
    // Draw thread: one frame; 0 after a frame, 1 when the application closes at once, 2 without renderer.
    virtual int32_t DrawFrame() = 0;
    // Main thread, under the GUI lock, once per drawn frame.
    virtual int32_t Logic() = 0;
    // Main thread (event dispatch): the window's size changed; the next frame re-reads it.
    virtual void OnWindowSizeChanged() = 0;
    // The module's renderer (null before its window exists).
    virtual SDL_Renderer* GetRenderer() = 0;
    // Any thread: something a person waits for happened (input was handled); the draw thread makes
    // its next frame now instead of at the end of its period.
    virtual void RequestFrame() {}
    // The on-screen keyboard's widget, when the GUI has one (panels keep it above themselves).
    virtual gcn::Widget* GetOnScreenKeyboard() const { return nullptr; }
};

} // namespace wsfwk_sdl2
