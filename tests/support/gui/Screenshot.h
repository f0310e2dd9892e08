#pragma once
// Screenshot checks for drawing tests. A Canvas is a hidden window with the station's kind of
// renderer (OpenGL, render-target texture) on the calling thread; what was drawn into its target
// is read back as a Shot, written as a PNG into the test's build folder for a person to look at,
// and checked by properties: the colour of a region, the box of the drawn ink, its alignment in an
// area, nothing outside a clip. Never compared with stored pictures. Needs an X display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace guitest {

struct Colour {
    int r, g, b, a;
};

// Pixels read back from a render target, RGBA, row by row.
class Shot {
public:
    Shot() = default;
    Shot(int w, int h, std::vector<uint8_t> rgba) : mW(w), mH(h), mRgba(std::move(rgba)) {}
    int Width() const { return mW; }
    int Height() const { return mH; }
    Colour At(int x, int y) const;
    // Writes <test binary dir>/screenshots/<name>.png; the path, or empty when it failed.
    std::string Save(const std::string& name) const;

private:
    int mW = 0;
    int mH = 0;
    std::vector<uint8_t> mRgba;
};

// The renderer's current target (or a rectangle of it), read back. Draw thread.
Shot Capture(SDL_Renderer* renderer, const SDL_Rect* area = nullptr);

bool Near(const Colour& a, const Colour& b, int tolerance);
// The ratio of the two colours' relative luminances (alpha left out), 1 (alike) to 21 (black and
// white): what tells a shape from the ground beside it.
double Contrast(const Colour& a, const Colour& b);

// Every pixel of the region has the colour (within the tolerance per channel).
testing::AssertionResult RegionIs(const Shot& shot, const SDL_Rect& region, const Colour& colour, int tolerance = 2);
// The box of the pixels (within area, the whole shot by default) that differ from the background by
// more than the tolerance; w and h are 0 when there is no ink.
SDL_Rect InkBox(const Shot& shot, const Colour& background, int tolerance = 8, const SDL_Rect* area = nullptr);
// No pixel outside the clip differs from the background.
testing::AssertionResult NothingOutside(const Shot& shot, const SDL_Rect& clip, const Colour& background,
                                        int tolerance = 8);

enum class Align { Left, Centre, Right };
// The ink box lies in the area at the alignment, within the tolerance in pixels.
testing::AssertionResult AlignedIn(const SDL_Rect& ink, const SDL_Rect& area, Align horizontal, int tolerance = 1);

// A hidden window with an OpenGL renderer and a render-target texture of its size, made current
// as the GUI module does. Everything on the thread that made it.
class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ok() const { return mRenderer != nullptr && mTarget != nullptr; }
    SDL_Renderer* Renderer() const { return mRenderer; }
    int Width() const { return mW; }
    int Height() const { return mH; }
    // Clears the target to the colour.
    void Clear(const Colour& colour = {0, 0, 0, 255});
    Shot Capture() const { return guitest::Capture(mRenderer); }

private:
    int mW;
    int mH;
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTarget = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Colour& c);

} // namespace guitest

// SDL's rectangle in test messages (beside SDL's own type, where the messages look for it).
std::ostream& operator<<(std::ostream& out, const SDL_Rect& r);
