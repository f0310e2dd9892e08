#pragma once
// A list of roulette numbers drawn as coloured number pictures: the last results of the wheel, or
// the hot and the cold numbers, optionally with a line of text each. New numbers enter at place 0.
// The block lays its places out in a row (wrapping after count / columns entries) or in a grid of
// columns that scrolls vertically by touch gestures or by the owner's swipe buttons. The plain
// variant writes the numbers with a TrueType font, the label variant with bitmap-font labels (one
// per place, owned by the block; places pass their label reference on as numbers move back, so
// several places may share one, and each is placed and texted just before it is drawn).
//
// The owner configures the public fields directly after construction. Filling, scrolling and
// drawing run on the GUI's threads, which never overlap; the label variant is built on the draw
// thread (its labels need the renderer).
#include "gui/comp/TStyleContainer.h"

#include <guichan/color.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gcn {
class Font;
class Image;
} // namespace gcn
class TStyleGlyphLabel;
struct SDL_Renderer;

class TStyleNumberBlock : public TStyleContainer {
public:
    static constexpr int kPlaces = 500;
    // Colours of the number displays.
    enum Colour : int { NONE = 0, GREEN = 1, BLACK = 2, RED = 3 };
    struct Entry {
        int colour = NONE;
        int number = -1;
        TStyleGlyphLabel* label = nullptr;   // label variant only; owned by the block
        std::string text;
    };

    // Plain variant; font null: the widget's font.
    TStyleNumberBlock(gcn::Container* parent, int x, int y, int width, int height, int columns, gcn::Font* font);
    // Label variant: one bitmap-font label of fontFile per place, made with the renderer.
    TStyleNumberBlock(gcn::Container* parent, SDL_Renderer* renderer, int x, int y, int width, int height, int columns,
                      const std::string& fontFile);
    ~TStyleNumberBlock() override;

    void draw(gcn::Graphics* graphics) override;
    // Touch gestures moving mainly up or down scroll the grid.
    void keyReleased(gcn::KeyEvent& event) override;

    // Every place moves one back (the last is dropped), then place 0 takes the number. Returns 0.
    int AddNumber(int number);
    int AddNumberWithText(int number, const std::string& text);
    // Place 0: the number, its colour and, with a label, the label's text.
    void SetEntry(int number);
    // Reverses the first count places (empty ones come first when there are fewer numbers).
    void Reverse();
    // Every place empty; label references stay.
    void Clear();
    void ScrollUp();
    void ScrollDown();

    void SetColumnMode(bool on) { mColumnMode = on ? 1 : 0; }
    void SetTextFont(gcn::Font* font) { mpTextFont = font; }
    void SetImageDefault(gcn::Image* image) { mpImageDefault = image; }
    void SetImageRed(gcn::Image* image) { mpImageRed = image; }
    void SetImageGreen(gcn::Image* image) { mpImageGreen = image; }
    void SetImageBlack(gcn::Image* image) { mpImageBlack = image; }
    void SetImageRedLarge(gcn::Image* image) { mpImageRedLarge = image; }
    void SetImageGreenLarge(gcn::Image* image) { mpImageGreenLarge = image; }
    void SetImageBlackLarge(gcn::Image* image) { mpImageBlackLarge = image; }

    static int ColourOf(int number);
    const Entry& GetEntry(int place) const { return mEntries[static_cast<size_t>(place)]; }
    gcn::Font* GetTextFont() const { return mpTextFont; }
    // The thumb's y of the scroll bar for the current offset.
    int ThumbY() const;
    // The lowest scroll offset: the last row at the bottom edge (0 when everything fits).
    int LowestScrollOffset() const;

    // ---- settings the owner writes
    int mCount = kPlaces;       // places used for drawing, scrolling and reversing (1 to 500)
    int mColumns = 1;           // column mode: entries per row; row mode: count / columns per row
    uint8_t mColumnMode = 0;
    int mFirstIndex = 0;        // place drawn first
    int mColumnGap = 0;
    int mRowGap = -1;           // negative: the column gap
    int mGapAfterFirst = 0;     // row mode: x gap after the large entry; column mode: y of the rows below it
    int mColourShift = 0;
    int mTextOffsetX = 0, mTextOffsetY = 0;
    int mText2OffsetX = 0, mText2OffsetY = 0;
    int mScrollOffset = 0;      // 0 or negative
    gcn::Color mTextColour{255, 255, 255, 255};
    uint8_t mShowText = 0;
    int mBlockX = 0, mBlockY = 0;   // added to label positions (labels stand in screen coordinates)

private:
    gcn::Image* SmallImage(const Entry& e) const;
    gcn::Image* LargeImage(const Entry& e) const;
    int Columns() const { return mColumns > 0 ? mColumns : 1; }
    // Entries per row in row mode; at least 1.
    int PerRow() const;
    int RowGap() const { return mRowGap < 0 ? mColumnGap : mRowGap; }
    // Height of one grid row for scrolling.
    int RowPitch() const;
    // The picture at (x, y), the number on it (text, or the label) and the entry's text.
    void DrawEntry(gcn::Graphics* graphics, const Entry& e, gcn::Image* picture, int x, int y);

    std::array<Entry, kPlaces> mEntries{};
    std::vector<std::unique_ptr<TStyleGlyphLabel>> mLabels;
    gcn::Font* mpNumberFont = nullptr;
    gcn::Font* mpTextFont = nullptr;
    gcn::Image* mpImageDefault = nullptr;
    gcn::Image* mpImageRed = nullptr;
    gcn::Image* mpImageGreen = nullptr;
    gcn::Image* mpImageBlack = nullptr;
    gcn::Image* mpImageRedLarge = nullptr;
    gcn::Image* mpImageGreenLarge = nullptr;
    gcn::Image* mpImageBlackLarge = nullptr;
};
