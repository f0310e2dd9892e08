/*
 * Paints two widgets of the table panel, a round chip button and a strip of recent winning
 * numbers. A chip's disc is worked out once as horizontal rows, and those rows feed both ways of
 * drawing it: a picture handed to the canvas cache when the target is a texture graphics, or plain
 * lines otherwise. The button's look follows from its enabled and selected state at the moment of
 * drawing. The strip takes its cell colours from the panel's number colour codes.
 */
#include "layouts/common/TableWidgets.h"

#include "fwk/platform/TCanvas.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "screen/panel/TBottomPanel.h"

#include <SDL.h>

#include <guichan/font.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace layouts {

// Any code other than 1 and 3 ends in the dark colour, so an unknown code is drawn like a black
// number.
gcn::Color NumberColour(int colourCode)
{
    switch (colourCode) {
    case 1: return gcn::Color(190, 20, 30, 255);
    case 3: return gcn::Color(20, 140, 60, 255);
    default: return gcn::Color(20, 20, 20, 255);
    }
}

TChipButton::TChipButton(const std::string& id, gcn::Color colour, int size) : mColour(colour)
{
    setActionEventId(id);
    setSize(size, size);
    setFocusable(false);
    setFrameSize(0);
}

namespace {

// One row of a chip's disc: the outer span (its colour: the ring's on the edge, the chip's inside)
// and, on the edge rows, the chip's colour again over the inner span (-1: none).
struct ChipDiscRow {
    int dy = 0;
    int outer = 0;
    bool edge = false;
    int inner = -1;
};

// Cuts a disc of radius r into 2r + 1 rows with integer arithmetic, the ring being 5 pixels thick.
// With r 10 the middle row gets outer 10 and inner 5; the row at dy 6 gets outer 8 and no inner
// span.
std::vector<ChipDiscRow> ChipDiscRows(int r)
{
    std::vector<ChipDiscRow> rows;
    for (int dy = -r; dy <= r; ++dy) {
        ChipDiscRow row;
        row.dy = dy;
        // Widens the row while the next pixel still lies in the circle: at r 10 and dy 6 it stops
        // at 8, since 64 + 36 is 100 but 81 + 36 is more.
        while ((row.outer + 1) * (row.outer + 1) + dy * dy <= r * r)
            ++row.outer;
        row.edge = (row.outer * row.outer + dy * dy) > (r - 5) * (r - 5) || std::abs(dy) > r - 5;
        const int inner = (r - 5) * (r - 5) - dy * dy;
        // Rows at the top and bottom that miss the inner circle keep inner at -1 and show the
        // ring's colour alone.
        if (row.edge && inner > 0) {
            row.inner = 0;
            while ((row.inner + 1) * (row.inner + 1) <= inner)
                ++row.inner;
        }
        rows.push_back(row);
    }
    return rows;
}

// The disc as a picture of the widget's size: transparent but for the rows.
SDL_Surface* ChipDiscPicture(int w, int h, int r, gcn::Color ring, gcn::Color fill)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        return nullptr;
    // Alpha 0 outside the disc lets the background show at the corners once blending is on.
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
    const int cx = w / 2, cy = h / 2;
    auto span = [&](int y, int half, gcn::Color c) {
        // The centre pixel counts too, hence twice the half width plus 1.
        SDL_Rect row{cx - half, y, 2 * half + 1, 1};
        SDL_FillRect(surface, &row,
                     SDL_MapRGBA(surface->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                                 static_cast<Uint8>(c.b), 255));
    };
    // The outer span has to go first, because the inner one is painted over its middle.
    for (const ChipDiscRow& row : ChipDiscRows(r)) {
        span(cy + row.dy, row.outer, row.edge ? ring : fill);
        if (row.inner >= 0)
            span(cy + row.dy, row.inner, fill);
    }
    return surface;
}

} // namespace

void TChipButton::draw(gcn::Graphics* graphics)
{
    const int w = getWidth(), h = getHeight();
    // Two pixels are left for the selection frame: at size 95 the disc covers 2 to 92, and the
    // frame takes 0, 1, 93 and 94.
    const int r = std::min(w, h) / 2 - 2;
    const int cx = w / 2, cy = h / 2;
    // A filled disc with a light ring (white when selected). Kept as one picture by the canvas: a
    // copy per frame instead of two lines per row.
    const gcn::Color fill = isEnabled() ? mColour : gcn::Color(90, 90, 90, 255);
    const gcn::Color ring = mSelected ? gcn::Color(255, 255, 255, 255) : gcn::Color(230, 230, 200, 255);
    auto* canvas = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    SDL_Texture* disc = nullptr;
    if (canvas != nullptr && r > 0) {
        char key[96];
        // The key must hold whatever changes the picture, here the size and both colours, or a
        // selected or disabled chip would get another state's picture. The masks keep each colour
        // part to two hex digits.
        std::snprintf(key, sizeof key, "chipdisc:%dx%d:%02x%02x%02x:%02x%02x%02x", w, h, fill.r & 0xff, fill.g & 0xff,
                      fill.b & 0xff, ring.r & 0xff, ring.g & 0xff, ring.b & 0xff);
        disc = wsfwk_sdl2::TCanvas::Cached(canvas->getTarget(), key, [&] { return ChipDiscPicture(w, h, r, ring, fill); });
    }
    // Without a texture graphics, a usable radius or a picture, the same rows are drawn as lines.
    if (disc != nullptr) {
        SDL_SetTextureBlendMode(disc, SDL_BLENDMODE_BLEND);
        canvas->drawTexture(disc, SDL_Rect{0, 0, w, h}, SDL_Rect{0, 0, w, h});
    } else {
        for (const ChipDiscRow& row : ChipDiscRows(r)) {
            graphics->setColor(row.edge ? ring : fill);
            graphics->drawLine(cx - row.outer, cy + row.dy, cx + row.outer, cy + row.dy);
            if (row.inner >= 0) {
                graphics->setColor(fill);
                graphics->drawLine(cx - row.inner, cy + row.dy, cx + row.inner, cy + row.dy);
            }
        }
    }
    if (mSelected) {
        graphics->setColor(gcn::Color(255, 220, 60, 255));
        graphics->drawRectangle(gcn::Rectangle(0, 0, w, h));
        graphics->drawRectangle(gcn::Rectangle(1, 1, w - 2, h - 2));
    }
    if (gcn::Font* font = getFont()) {
        graphics->setFont(font);
        graphics->setColor(gcn::Color(255, 255, 255, 255));
        const std::string text = getCaption().empty() ? mMark : getCaption();
        graphics->drawText(text, cx, cy - font->getHeight() / 2, gcn::Graphics::CENTER);
    }
}

TLastNumbersBar::TLastNumbersBar(int cellSize) : mCellSize(cellSize)
{
    // The width counts a gap of 4 after the last cell as well: cells of 40 give 12 * 44 = 528.
    setSize(static_cast<int>(kCapacity) * (cellSize + 4), cellSize);
    setFocusable(false);
}

void TLastNumbersBar::Push(int32_t number)
{
    mNumbers.push_front(number);
    while (mNumbers.size() > kCapacity)
        mNumbers.pop_back();
}

void TLastNumbersBar::draw(gcn::Graphics* graphics)
{
    int x = 0;
    for (int32_t number : mNumbers) {
        graphics->setColor(NumberColour(TBottomPanel::GetNumberColor(number)));
        graphics->fillRectangle(gcn::Rectangle(x, 0, mCellSize, mCellSize));
        graphics->setColor(gcn::Color(230, 200, 80, 255));
        graphics->drawRectangle(gcn::Rectangle(x, 0, mCellSize, mCellSize));
        if (gcn::Font* font = getFont()) {
            graphics->setFont(font);
            graphics->setColor(gcn::Color(255, 255, 255, 255));
            // The double zero is carried as 37 and has to be written as 00.
            graphics->drawText(number == 37 ? "00" : std::to_string(number), x + mCellSize / 2,
                               (mCellSize - font->getHeight()) / 2, gcn::Graphics::CENTER);
        }
        x += mCellSize + 4;
    }
}

} // namespace layouts
