/*
 * Draws a round chip button and a bar of recent numbers from plain lines, rectangles and text,
 * with no pictures. Both widgets read their state afresh at each draw, in coordinates relative to
 * their own corner, and leave out the text when there is no font.
 */
#include "layouts/common/StandInWidgets.h"

#include "screen/panel/TBottomPanel.h"

#include <guichan/font.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>

namespace layouts {

gcn::Color NumberColour(int colourCode)
{
    // Code 0 and any unlisted code give the near-black of the default.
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

void TChipButton::draw(gcn::Graphics* graphics)
{
    const int w = getWidth(), h = getHeight();
    // A 60 pixel button gets r = 28, which keeps a small margin around the disc.
    const int r = std::min(w, h) / 2 - 2;
    const int cx = w / 2, cy = h / 2;
    // A filled disc row by row, a white ring when selected.
    for (int dy = -r; dy <= r; ++dy) {
        // Finds the widest half-row still inside the circle: for r = 28 it is 28 at dy = 0 and 0
        // at dy = 28.
        int dx = 0;
        while ((dx + 1) * (dx + 1) + dy * dy <= r * r)
            ++dx;
        const bool edge = (dx * dx + dy * dy) > (r - 5) * (r - 5) || std::abs(dy) > r - 5;
        gcn::Color colour = mColour;
        if (!isEnabled())
            colour = gcn::Color(90, 90, 90, 255);
        // An edge row is first drawn over its full width in the ring colour; the disc colour is
        // laid over its middle below.
        graphics->setColor(edge ? (mSelected ? gcn::Color(255, 255, 255, 255) : gcn::Color(230, 230, 200, 255))
                                : colour);
        graphics->drawLine(cx - dx, cy + dy, cx + dx, cy + dy);
        if (!edge)
            continue;
        graphics->setColor(colour);
        // Half-width squared of the inner disc. With r = 28, row 0 gives 529 and ix = 23, leaving
        // 5 ring pixels at each end; row 25 gives a negative value and stays all ring.
        const int inner = (r - 5) * (r - 5) - dy * dy;
        if (inner > 0) {
            int ix = 0;
            while ((ix + 1) * (ix + 1) <= inner)
                ++ix;
            graphics->drawLine(cx - ix, cy + dy, cx + ix, cy + dy);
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
        // A caption takes precedence over the mark.
        const std::string text = getCaption().empty() ? mMark : getCaption();
        graphics->drawText(text, cx, cy - font->getHeight() / 2, gcn::Graphics::CENTER);
    }
}

TLastNumbersBar::TLastNumbersBar(int cellSize) : mCellSize(cellSize)
{
    // Room for a full bar, each cell followed by a 4 pixel gap, matching the step in draw.
    setSize(static_cast<int>(kCapacity) * (cellSize + 4), cellSize);
    setFocusable(false);
}

void TLastNumbersBar::Push(int32_t number)
{
    // The newest number goes to the front and is drawn leftmost; the oldest drop off the back.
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
            graphics->drawText(number == 37 ? "00" : std::to_string(number), x + mCellSize / 2,
                               (mCellSize - font->getHeight()) / 2, gcn::Graphics::CENTER);
        }
        x += mCellSize + 4;
    }
}

} // namespace layouts
