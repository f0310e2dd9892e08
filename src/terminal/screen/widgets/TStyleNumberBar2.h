#pragma once
// The last-numbers bar made of buttons: each entry is a push button (action "historyButton") so a
// touch on a past number can open its history; the button keeps the player's win with that number
// in its user value and shows other pictures when the player won nothing with it. Button 0 shows
// the newest entry in the large pictures. The bar owns its buttons; only they are drawn.
//
// Threads: pushes and clearing in the GUI logic, drawing on the draw thread; they never overlap.
// The bitmap-font constructor runs on the draw thread (its caption labels need the renderer).
#include "screen/widgets/TStyleNumberBar.h"

#include <memory>
#include <string>
#include <vector>

namespace gcn {
class Color;
}
class TStyleButton2;

class TStyleNumberBar2 : public TStyleNumberBar {
public:
    // TrueType captions in the caption colour and the given font. The two ints before the
    // placement flag are accepted for the layouts' tables and not used.
    TStyleNumberBar2(int capacity, int gap, int gapAfterNewest, int buttonWidth, int buttonHeight, int unused1,
                     int unused2, bool manualPlacement, const gcn::Color& captionColour, gcn::Container* parent, int x,
                     int y, int width, int height, gcn::Font* font);
    // Bitmap-font captions of glyphFontName; button 0 has the newest size.
    TStyleNumberBar2(int capacity, int gap, int gapAfterNewest, int buttonWidth, int buttonHeight, int newestWidth,
                     int newestHeight, int unused1, int unused2, bool manualPlacement, gcn::Container* parent, int x,
                     int y, int width, int height, const std::string& glyphFontName);
    ~TStyleNumberBar2() override;

    // The child buttons only.
    void draw(gcn::Graphics* graphics) override;
    void Clear() override;
    // The ring's push, then every button shows its entry again.
    void PushNumber(int number, int value) override;

    int GetButtonCount() const { return static_cast<int>(mButtons.size()); }
    // Its buttons move red numbers by the shift and black ones the other way.
    void SetColorOffset(int pixels) override { SetShift(-pixels); }
    TStyleButton2* GetButton(int j) const { return mButtons[static_cast<size_t>(j)].get(); }

    // Pictures of entries the player won nothing with (value 0).
    void SetImageZeroRed(gcn::Image* image) { mZeroImages[ZERO_RED] = image; }
    void SetImageZeroGreen(gcn::Image* image) { mZeroImages[ZERO_GREEN] = image; }
    void SetImageZeroBlack(gcn::Image* image) { mZeroImages[ZERO_BLACK] = image; }
    void SetImageZeroRedLarge(gcn::Image* image) { mZeroImages[ZERO_RED_LARGE] = image; }
    void SetImageZeroGreenLarge(gcn::Image* image) { mZeroImages[ZERO_GREEN_LARGE] = image; }
    void SetImageZeroBlackLarge(gcn::Image* image) { mZeroImages[ZERO_BLACK_LARGE] = image; }
    // Pressed pictures.
    void SetImagePressedRed(gcn::Image* image) { mPressedImages[ZERO_RED] = image; }
    void SetImagePressedGreen(gcn::Image* image) { mPressedImages[ZERO_GREEN] = image; }
    void SetImagePressedBlack(gcn::Image* image) { mPressedImages[ZERO_BLACK] = image; }
    void SetImagePressedRedLarge(gcn::Image* image) { mPressedImages[ZERO_RED_LARGE] = image; }
    void SetImagePressedGreenLarge(gcn::Image* image) { mPressedImages[ZERO_GREEN_LARGE] = image; }
    void SetImagePressedBlackLarge(gcn::Image* image) { mPressedImages[ZERO_BLACK_LARGE] = image; }

private:
    enum ZeroSlot { ZERO_RED = 0, ZERO_GREEN, ZERO_BLACK, ZERO_RED_LARGE, ZERO_GREEN_LARGE, ZERO_BLACK_LARGE, ZERO_COUNT };
    static int SlotOf(int colour, bool large);
    void SetUp(int capacity, int gap, int gapAfterNewest);
    // Makes the button its own and adds it, sized and placed unless placement is manual.
    void AddButton(std::unique_ptr<TStyleButton2> button, bool manualPlacement, int x, int width, int height);
    void Refresh(int j);

    std::vector<std::unique_ptr<TStyleButton2>> mButtons;
    gcn::Image* mZeroImages[ZERO_COUNT] = {};
    gcn::Image* mPressedImages[ZERO_COUNT] = {};
    bool mGlyphCaptions = false;
};
