/*
 * Draws a wheel of wedges whose lengths show how often each number came up. AddNumber only stores
 * results; Render turns them into a picture on a texture of its own, and draw copies that texture
 * to the screen. A new result therefore becomes visible only after the next Render. The pocket
 * tables, the segment order and the colours all use the same numbering, 0 to 36 plus 37 on the
 * larger wheel.
 */
#include "screen/widgets/TStyleCircleBar.h"

#include "fwk/app/TApplication.h"
#include "gui/TAppGuiModule.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>
#include <SDL2_gfxPrimitives.h>

#include <algorithm>
#include <array>
#include <cmath>

using wsfwk_sdl2::TCanvas;

namespace {

// Pockets anticlockwise from the zero.
constexpr std::array<int, 37> kSingleZero = {0,  26, 3,  35, 12, 28, 7,  29, 18, 22, 9,  31, 14, 20, 1,  33, 16, 24, 5,
                                             10, 23, 8,  30, 11, 36, 13, 27, 6,  34, 17, 25, 2,  21, 4,  19, 15, 32};
// 37 is the extra pocket found only in this table, coloured like the zero. The 0 sits at index 19,
// the offset that SegmentNumber passes.
constexpr std::array<int, 38> kDoubleZero = {37, 1,  13, 36, 24, 3,  15, 34, 22, 5,  17, 32, 20, 7,  11, 30, 26, 9,  28,
                                             0,  2,  14, 35, 23, 4,  16, 33, 21, 6,  18, 31, 19, 8,  12, 29, 25, 10, 27};

} // namespace

TStyleCircleBar::TStyleCircleBar(gcn::Container* parent, int x, int y, int width, int height, int doubleZero,
                                 gcn::SDLTrueTypeFont* /*font*/)
    : TStyleContainer(parent, x, y, width, height, nullptr), mSegments(doubleZero != 0 ? 38 : 37), mDoubleZero(doubleZero)
{
    setPosition(x, y);
    setSize(width, height);
    setFocusable(false);
    setTabInEnabled(false);
}

TStyleCircleBar::~TStyleCircleBar()
{
    if (mpTexture != nullptr)
        TCanvas::DestroyTexture(mpTexture);
}

void TStyleCircleBar::AddNumber(int number)
{
    if (number < 0 || number >= mSegments || number >= GetPocketCount())
        return;
    // Makes room for the new result by dropping the oldest. With a maximum of 3 and 5 stored, 5 -
    // 3 + 1 = 3 go and the push brings the count back to 3. A maximum of 0 or less sets no limit.
    if (mMaximum > 0 && static_cast<int>(mResults.size()) >= mMaximum)
        mResults.erase(mResults.begin(), mResults.begin() + (static_cast<int>(mResults.size()) - mMaximum + 1));
    mResults.push_back(number);
}

int TStyleCircleBar::GetWheelNumber(int offset, int position) const
{
    const int n = mSegments;
    if (n <= 0)
        return -1;
    offset %= n;
    position %= n;
    // The table is read from offset onwards, wrapping round: offset 19 and position 38 give 0 - 19
    // = -19, then 19, which holds the 0.
    int index = position - offset;
    if (index < 0)
        index += n;
    if (mDoubleZero != 0)
        return index < static_cast<int>(kDoubleZero.size()) ? kDoubleZero[static_cast<size_t>(index)] : -1;
    return index < static_cast<int>(kSingleZero.size()) ? kSingleZero[static_cast<size_t>(index)] : -1;
}

int TStyleCircleBar::SegmentNumber(int i) const
{
    // Counting down from the segment count turns the anticlockwise tables into clockwise order,
    // and segment 0 is the number 0 on both wheels.
    return mDoubleZero != 0 ? GetWheelNumber(19, 38 - i) : GetWheelNumber(0, 37 - i);
}

// Relative to the most frequent number, not to the number of results: after 5, 5, 8 the 5 gives
// 1.0 and the 8 gives 0.5.
double TStyleCircleBar::GetFrequency(int number) const
{
    int counts[38] = {};
    double largest = 0.0;
    for (int r : mResults) {
        if (r < 0 || r > 37)
            continue;
        ++counts[r];
        largest = std::max(largest, static_cast<double>(counts[r]));
    }
    if (number < 0 || number > 37)
        return 0.0;
    const double f = counts[number] / largest;
    // Without counted results the division is 0 / 0, which is not a number.
    if (std::isnan(f))
        return 0.0;
    return std::clamp(f, 0.0, 1.0);
}

// 1 is drawn red, 0 grey and 3 green. Odd numbers are red in 1-10 and 19-28, even ones in 11-18
// and 29-36, so 19 is red and 11 grey.
int TStyleCircleBar::GetNumberColour(int number)
{
    if (number == 0 || number == 37)
        return 3;
    if ((number >= 1 && number <= 10) || (number >= 19 && number <= 28))
        return number % 2 == 1 ? 1 : 0;
    if ((number >= 11 && number <= 18) || (number >= 29 && number <= 36))
        return number % 2 == 0 ? 1 : 0;
    return -1;
}

void TStyleCircleBar::Render()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (mResults.empty() || renderer == nullptr)
        return;
    // Made once at screen size and then reused; if that fails, the next Render tries again.
    if (mpTexture == nullptr) {
        const int w = gApplication->ReadIntParam("ScreenW", "0", "", "", 15);
        const int h = gApplication->ReadIntParam("ScreenH", "0", "", "", 15);
        if (w <= 0 || h <= 0)
            return;
        mpTexture = wsfwk_sdl2::TAppGuiModule::CreateTargetTexture(nullptr, w, h, 0, 0, 0, 0, 0);
        if (mpTexture == nullptr)
            return;
    }
    Uint8 r0, g0, b0, a0;
    SDL_GetRenderDrawColor(renderer, &r0, &g0, &b0, &a0);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    TCanvas::SetTarget(renderer, mpTexture);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    // The wedge fills are half transparent, so without this clear those of earlier renders would
    // add up.
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 0);
    TCanvas::Clear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, r0, g0, b0, a0);

    const double w = getWidth();
    const double h = getHeight();
    const double cx = getX() + 0.5 * w;
    const double cy = getY() + 0.5 * h;
    const int radius = static_cast<int>(std::lround(std::min(0.5 * w, 0.5 * h)));
    const int rmax = static_cast<int>(radius * 0.9);
    const int rmin = static_cast<int>(radius * 0.2);
    const double step = 2.0 * M_PI / mSegments;
    // Screen y grows downwards, so angles run clockwise and -90 degrees is the top. Segment 0 has
    // its middle at 0.5 - 0.6 = -0.1 step from there, just left of the top.
    const double phi = 0.6 * step + M_PI / 2.0;
    Uint8 red = 0, green = 0, blue = 0;
    for (int i = 0; i < mSegments; ++i) {
        const int number = SegmentNumber(i);
        // A number that never came up keeps the length rmin, so its wedge still shows. In a 200 x
        // 100 widget the radius is 50, rmin 10 and rmax 45; a frequency of 0.5 gives 27.5.
        const double len = rmin + (rmax - rmin) * GetFrequency(number);
        const double a0s = i * step;
        const double am = a0s + 0.5 * step;
        const double a1 = (i + 1) * step;
        // Centre, first edge, middle, second edge. The middle point reaches 1.1 times further to
        // suggest an arc, and at most 0.99 of the radius.
        const Sint16 vx[4] = {static_cast<Sint16>(cx), static_cast<Sint16>(cx + len * std::cos(a0s - phi)),
                              static_cast<Sint16>(cx + 1.1 * len * std::cos(am - phi)),
                              static_cast<Sint16>(cx + len * std::cos(a1 - phi))};
        const Sint16 vy[4] = {static_cast<Sint16>(cy), static_cast<Sint16>(cy + len * std::sin(a0s - phi)),
                              static_cast<Sint16>(cy + 1.1 * len * std::sin(am - phi)),
                              static_cast<Sint16>(cy + len * std::sin(a1 - phi))};
        switch (GetNumberColour(number)) {
        case 1: red = 200, green = 0, blue = 0; break;
        case 0: red = 200, green = 200, blue = 200; break;
        case 3: red = 0, green = 200, blue = 0; break;
        default: break;   // keeps the previous wedge's colour
        }
        filledPolygonRGBA(renderer, vx, vy, 4, red, green, blue, 127);
        aapolygonRGBA(renderer, vx, vy, 4, 0, 0, 0, 255);
    }
    TCanvas::SetTarget(renderer, previous);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void TStyleCircleBar::draw(gcn::Graphics* /*graphics*/)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || mpTexture == nullptr)
        return;
    TCanvas::Copy(renderer, mpTexture, nullptr, nullptr);
}
