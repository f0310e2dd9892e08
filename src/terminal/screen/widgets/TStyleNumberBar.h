#pragma once
// The last winning numbers as coloured balls with the number written on them, the newest larger,
// in a row or a column. Entry 0 is the newest; pushes move the older ones back and drop the
// oldest beyond 50. Pushes come from the GUI logic, drawing runs on the draw thread (they never
// overlap).
#include "gui/comp/TStyleContainer.h"

#include <guichan/color.hpp>

#include <array>
#include <cstdint>

namespace gcn {
class Font;
class Image;
} // namespace gcn

class TStyleNumberBar : public TStyleContainer {
public:
    static constexpr int kEntries = 50;
    // Colours of the number displays.
    enum Colour : int { NONE = 0, GREEN = 1, BLACK = 2, RED = 3 };
    struct Entry {
        int colour = NONE;
        int number = -1;
        int value = 0;   // the player's win with that number
    };

    // Not focusable, size as given; font null: the widget's font.
    TStyleNumberBar(gcn::Container* parent, int x, int y, int width, int height, gcn::Font* font);
    ~TStyleNumberBar() override;

    void draw(gcn::Graphics* graphics) override;
    virtual void Clear();
    virtual void PushNumber(int number, int value);

    // Writes entry 0 without moving the others; a number with a colour counts up to the capacity.
    void AddNumber(int number, int value);
    // Reverses the order of all capacity entries, empty ones included.
    void Reverse();
    static int ColourOf(int number);

    const Entry& GetEntry(int i) const { return mEntries[static_cast<size_t>(i)]; }
    int GetCount() const { return mCount; }
    // The bar holds at most 4 numbers (a layout refreshes its history then).
    bool HasFewNumbers() const { return mCount <= 4; }
    int GetCapacity() const { return mCapacity; }
    void SetCapacity(int capacity) { mCapacity = capacity < 0 ? 0 : capacity > kEntries ? kEntries : capacity; }

    void SetImageDefault(gcn::Image* image) { mImages[IMG_DEFAULT] = image; }
    void SetImageRed(gcn::Image* image) { mImages[IMG_RED] = image; }
    void SetImageGreen(gcn::Image* image) { mImages[IMG_GREEN] = image; }
    void SetImageBlack(gcn::Image* image) { mImages[IMG_BLACK] = image; }
    void SetImageRedLarge(gcn::Image* image) { mImages[IMG_RED_LARGE] = image; }
    void SetImageGreenLarge(gcn::Image* image) { mImages[IMG_GREEN_LARGE] = image; }
    void SetImageBlackLarge(gcn::Image* image) { mImages[IMG_BLACK_LARGE] = image; }
    void SetVertical(bool vertical) { mVertical = vertical; }
    void SetShift(int shift) { mShift = shift; }
    // The colour offset across the bar, in pixels: black numbers move by it, red ones by as much
    // the other way, green ones stay (a bar that moves its own numbers turns it to its shift).
    virtual void SetColorOffset(int pixels) { SetShift(pixels); }
    void SetGap(int gap) { mGap = gap; }
    void SetGapAfterNewest(int gap) { mGapAfterNewest = gap; }
    // The colour of the numbers on the balls; white until set.
    void SetTextColour(const gcn::Color& colour) { mTextColour = colour; }
    const gcn::Color& GetTextColour() const { return mTextColour; }
    void SetTextOffset(int x, int y)
    {
        mTextOffsetX = x;
        mTextOffsetY = y;
    }

protected:
    enum ImageSlot { IMG_DEFAULT = 0, IMG_RED, IMG_GREEN, IMG_BLACK, IMG_RED_LARGE, IMG_GREEN_LARGE, IMG_BLACK_LARGE, IMG_COUNT };
    gcn::Image* ImageFor(const Entry& e, bool large) const;
    int ShiftFor(int colour) const { return colour == BLACK ? mShift : colour == RED ? -mShift : 0; }

    std::array<Entry, kEntries> mEntries{};
    int mCount = 0;
    int mCapacity = kEntries;
    gcn::Image* mImages[IMG_COUNT] = {};
    gcn::Font* mpFont = nullptr;
    gcn::Color mTextColour{255, 255, 255, 255};
    int mTextOffsetX = 0;
    int mTextOffsetY = 0;
    bool mVertical = false;
    int mShift = 0;
    int mGap = 0;
    int mGapAfterNewest = 0;
};
