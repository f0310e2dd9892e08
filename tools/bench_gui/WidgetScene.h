#pragma once
// A screen of style widgets for the frame-time benchmarks: the station's texture graphics and GUI
// object over a 1920x1080 top container on the GUI module's target, a TrueType font, the image
// cache loading the generated artwork, and beside the widgets the list of texture copies that draw
// the same frame with bare SDL calls. Draw thread: everything on the thread that opened it.
#include "GuiBenchWindow.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gcn {
class Container;
class Image;
class SDLTexture;
class SDLTextureGraphics;
class SDLTextureLoader;
class SDLTrueTypeFont;
class TGui;
class TImage;
}

namespace benchgui {

struct Copy {
    SDL_Texture* texture;
    SDL_Rect to;
};

class WidgetScene : public benchsupport::GuiBenchWindow {
public:
    WidgetScene();
    virtual ~WidgetScene();

    // Per-frame work of the scene before either kind of frame (counting values, moving bars).
    virtual void Step() {}
    // Takes the scene's own widgets down; derived scenes first drop theirs, then call this.
    virtual void Close();

    // One frame through the widget tree, or one of the bare copies; the frame ended either way.
    void DrawWidgets();
    void DrawBare();

    std::unique_ptr<gcn::SDLTextureGraphics> graphics;
    std::unique_ptr<gcn::TGui> widgets;
    std::unique_ptr<gcn::Container> top;
    std::unique_ptr<gcn::SDLTrueTypeFont> font;
    std::vector<Copy> copies;

protected:
    // The window, the font (AppFont.ttf at the size), the graphics, the top container and the GUI
    // object, and the image cache's loader; false (with the reason printed) when any fails.
    bool OpenWidgets(const char* title, int fontSize);
    // A texture of the text in the scene's font and the graphics' colour, copied with its top-left
    // corner at (x, y), or centred on it; kept by the scene. Null for a text that renders nothing.
    SDL_Texture* AddText(const std::string& text, int x, int y, bool centred = false);
    // The texture of an image of the cache (or any texture image), copied into the rectangle.
    void AddImage(gcn::Image* image, const SDL_Rect& to);
    // An image of the image cache, held by the scene until it closes.
    gcn::TImage* Cached(const std::string& name);

private:
    std::unique_ptr<gcn::SDLTextureLoader> mLoader;
    std::vector<std::unique_ptr<gcn::SDLTexture>> mTexts;
    std::vector<gcn::TImage*> mHeld;
};

// CPU seconds per wall second of tools/baresdl run for the seconds at the size ("WxH") and frames per
// second (window, draw thread, 1 ms main loop, a frame presented every period); 0 when it gave none.
double BareCpuPerSecond(int seconds, const char* size, int fps);

// Rounds of the benchmark: tools/baresdl at the size and pace, then frame() paced at fps in this
// process, each for the seconds in the variable (default 5); counters <name>_cpu_per_s,
// bare_cpu_per_s, their ratio (report this one) and <name>_fps.
void PacedAgainstBare(benchmark::State& state, const char* secondsVariable, const char* size, int fps,
                      const char* name, const std::function<void()>& frame);

// The benchmark's loop: Step, then a frame through the widgets or the bare copies.
void RunFrames(benchmark::State& state, WidgetScene* scene, bool bare);

} // namespace benchgui
