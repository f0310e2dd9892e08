/*
 * Draws off screen and judges the result by its pixels. A Canvas binds a texture as render target,
 * tests draw through its renderer, and Capture copies the pixels into a Shot that no longer
 * depends on the renderer. The checks read that copy through Shot::At and compare colours with
 * Near, so bounds and tolerance are handled in one place. InkBox reduces a shot to a rectangle,
 * which AlignedIn then measures against an area.
 */
#include "support/gui/Screenshot.h"
#include "fwk/platform/TCanvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace guitest {

Colour Shot::At(int x, int y) const
{
    // Outside the shot every channel is -1. Against an opaque colour the alpha alone differs by
    // 256, so RegionIs fails for a region that sticks out of the shot.
    if (x < 0 || y < 0 || x >= mW || y >= mH)
        return {-1, -1, -1, -1};
    // Four bytes per pixel, rows without padding: in a shot 160 wide, (3, 2) starts at byte (2 *
    // 160 + 3) * 4 = 1292.
    const uint8_t* p = &mRgba[(static_cast<size_t>(y) * mW + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::string Shot::Save(const std::string& name) const
{
    // Beside the test binary (ctest names its folder); a binary started by hand from the checkout
    // finds its own folder in the build tree, so no picture lands in the checkout.
    const char* dir = std::getenv("STATION_TEST_BINARY_DIR");
    std::error_code ec;
    std::filesystem::path base = dir != nullptr && *dir != '\0' ? std::filesystem::path(dir)
                                                               : std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    // The path is empty when the link could not be read; the error code overloads report that
    // without throwing.
    if (base.empty())
        base = std::filesystem::temp_directory_path(ec);
    std::filesystem::path folder = base / "screenshots";
    std::filesystem::create_directories(folder, ec);
    const std::string path = (folder / (name + ".png")).string();
    // The surface borrows the shot's pixels instead of copying them, so freeing it leaves mRgba
    // intact. The cast only satisfies SDL's signature; saving reads the pixels.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(mRgba.data()), mW, mH, 32, mW * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return {};
    const int saved = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    return saved == 0 ? path : std::string();
}

Shot Capture(SDL_Renderer* renderer, const SDL_Rect* area)
{
    SDL_Rect whole{0, 0, 0, 0};
    // A bound target texture can differ in size from the window, so its own size comes first.
    if (area == nullptr) {
        SDL_Texture* target = SDL_GetRenderTarget(renderer);
        if (target != nullptr)
            SDL_QueryTexture(target, nullptr, nullptr, &whole.w, &whole.h);
        else
            SDL_GetRendererOutputSize(renderer, &whole.w, &whole.h);
        area = &whole;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(area->w) * area->h * 4);
    // Read without the clip or scale a test may have left on the renderer.
    float sx = 1.0f;
    float sy = 1.0f;
    SDL_RenderGetScale(renderer, &sx, &sy);
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    // A failed read still gives a shot of the requested size, with every pixel transparent black.
    if (wsfwk_sdl2::TCanvas::ReadPixels(renderer, area, SDL_PIXELFORMAT_RGBA32, rgba.data(), area->w * 4) != 0)
        rgba.assign(rgba.size(), 0);
    // Puts the caller's scale back, so a capture in the middle of drawing does not change what
    // follows.
    SDL_RenderSetScale(renderer, sx, sy);
    return Shot(area->w, area->h, std::move(rgba));
}

// The limit is inclusive and holds for each channel by itself, alpha included; differences are not
// added up.
bool Near(const Colour& a, const Colour& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

double Contrast(const Colour& a, const Colour& b)
{
    // Channels are made linear before they are weighted. Grey 128 comes to about 0.216, so against
    // white the contrast is 1.05 / 0.266, about 3.95.
    const auto luminance = [](const Colour& c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger luminance on top makes the order of the arguments irrelevant, and 0.05
    // keeps the divisor above zero for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Stops at the first pixel that differs, row by row; an empty region succeeds.
testing::AssertionResult RegionIs(const Shot& shot, const SDL_Rect& region, const Colour& colour, int tolerance)
{
    for (int y = region.y; y < region.y + region.h; ++y)
        for (int x = region.x; x < region.x + region.w; ++x)
            if (!Near(shot.At(x, y), colour, tolerance))
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << shot.At(x, y)
                                                   << ", not " << colour << " as all of " << region;
    return testing::AssertionSuccess();
}

SDL_Rect InkBox(const Shot& shot, const Colour& background, int tolerance, const SDL_Rect* area)
{
    const SDL_Rect whole{0, 0, shot.Width(), shot.Height()};
    const SDL_Rect& a = area != nullptr ? *area : whole;
    // The minimums start high and the maximums at -1, so the first ink pixel sets all four, and x2
    // still at -1 means none was found.
    int x1 = INT32_MAX;
    int y1 = INT32_MAX;
    int x2 = -1;
    int y2 = -1;
    for (int y = a.y; y < a.y + a.h; ++y)
        for (int x = a.x; x < a.x + a.w; ++x)
            if (!Near(shot.At(x, y), background, tolerance)) {
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
    if (x2 < 0)
        return {0, 0, 0, 0};
    // Both edges are inclusive, hence the + 1: ink in columns 10 to 14 is 5 wide.
    return {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

testing::AssertionResult NothingOutside(const Shot& shot, const SDL_Rect& clip, const Colour& background,
                                        int tolerance)
{
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            // The right and bottom edges are exclusive: a clip with x = 10 and w = 5 covers
            // columns 10 to 14.
            const bool inside = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
            if (!inside && !Near(shot.At(x, y), background, tolerance))
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") outside " << clip << " is "
                                                   << shot.At(x, y);
        }
    return testing::AssertionSuccess();
}

testing::AssertionResult AlignedIn(const SDL_Rect& ink, const SDL_Rect& area, Align horizontal, int tolerance)
{
    int off = 0;
    switch (horizontal) {
    case Align::Left: off = ink.x - area.x; break;
    case Align::Right: off = (area.x + area.w) - (ink.x + ink.w); break;
    // Halves round down, so an odd width can shift a centre by half a pixel: ink at 10, 5 wide,
    // has its centre at 12.
    case Align::Centre: off = (ink.x + ink.w / 2) - (area.x + area.w / 2); break;
    }
    // InkBox reports no ink as a box of zeros, which would otherwise pass as left-aligned in an
    // area starting at 0.
    if (ink.w == 0 || std::abs(off) > tolerance)
        return testing::AssertionFailure() << "ink " << ink << " is " << off << " px off in " << area;
    return testing::AssertionSuccess();
}

// Each failed step returns early and leaves the later pointers null, so callers must ask Ok()
// before drawing.
Canvas::Canvas(int w, int h) : mW(w), mH(h)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return;
    // SDL reads the hint when it creates a renderer, so it has to be set before that call.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    mWindow = SDL_CreateWindow("canvas", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (mWindow == nullptr)
        return;
    mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (mRenderer == nullptr)
        return;
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
    mTarget = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    // The texture stays bound after construction, so drawing and Capture both work on it and not
    // on the window.
    if (mTarget != nullptr)
        SDL_SetRenderTarget(mRenderer, mTarget);
    Clear();
}

Canvas::~Canvas()
{
    // Released in reverse order of creation: destroying a renderer also frees its textures, so the
    // target has to go first.
    if (mTarget != nullptr)
        SDL_DestroyTexture(mTarget);
    if (mRenderer != nullptr)
        wsfwk_sdl2::TCanvas::DestroyRenderer(mRenderer);
    if (mWindow != nullptr)
        SDL_DestroyWindow(mWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Canvas::Clear(const Colour& colour)
{
    if (mRenderer == nullptr)
        return;
    SDL_RenderSetClipRect(mRenderer, nullptr);
    SDL_SetRenderDrawColor(mRenderer, static_cast<Uint8>(colour.r), static_cast<Uint8>(colour.g),
                           static_cast<Uint8>(colour.b), static_cast<Uint8>(colour.a));
    SDL_RenderClear(mRenderer);
    // Leaves a transparent draw colour behind; with the blend mode set in the constructor, a fill
    // that sets no colour of its own draws nothing.
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 0);
}

std::ostream& operator<<(std::ostream& out, const Colour& c)
{
    return out << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

} // namespace guitest

std::ostream& operator<<(std::ostream& out, const SDL_Rect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}
