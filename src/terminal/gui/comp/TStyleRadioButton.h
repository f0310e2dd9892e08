#pragma once
// The station's choice button: one of a named group of which at most one is selected (the library
// keeps the groups). Drawn from four state images with a TrueType caption or two bitmap-font glyph
// labels; it can select at the press instead of at the click, let a click deselect the selected
// button, play a sprite only while selected, draw the selected image enlarged, and park its action
// id as "buttonDISABLED" while inactive. An inactive button ignores presses and clicks alike.
//
// The TrueType caption is rendered into textures of the button's own once per text, font and
// colour, and those are drawn every frame.
//
// Threads: draw on the draw thread; mouse events and the action distribution in the main loop's
// GUI step; they take turns on the application's GUI lock.
//
// Like the style button it carries a view tag (gcn::TWidgetExtra): on the board panel it says
// which board view the radio button belongs to.
#include "gui/gcn/TWidgetExtra.h"

#include <guichan/color.hpp>
#include <SDL_rect.h>
#include <guichan/widgets/radiobutton.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gcn {
class Container;
class Image;
class SDLTexture;
class SDLTextureGraphics;
class SDLTrueTypeFont;
}
class TStyleGlyphLabel;
class TStyleSprite;

class TStyleRadioButton : public gcn::RadioButton, public gcn::TWidgetExtra {
public:
    TStyleRadioButton(const std::string& caption, const gcn::Color& captionColour);
    TStyleRadioButton(const std::string& caption, gcn::Container* parent, int x, int y, int width, int height,
                      const std::string& fontName);
    ~TStyleRadioButton() override;

    void draw(gcn::Graphics* graphics) override;
    void drawFrame(gcn::Graphics* /*graphics*/) override {}
    void fontChanged() override;
    void mouseClicked(gcn::MouseEvent& event) override;
    void mousePressed(gcn::MouseEvent& event) override;

    // Selecting deselects the group's others.
    virtual void SetSelected(bool selected) { setSelected(selected); }
    virtual void RefreshFont();
    virtual int GetAlignment() { return mAlignment; }
    virtual void SetAlignment(int alignment) { mAlignment = alignment; }
    virtual void SetActive(bool active);
    virtual bool IsActive();
    virtual void SetCaption(const std::string& text);
    // The caption's colour while the button is selected (the caption colour at construction).
    void SetSelectedColour(const gcn::Color& colour) { mSelectedColor = colour; }

    void SetImageNormal(gcn::Image* image);
    void SetImageHighlight(gcn::Image* image);
    void SetImagePressed(gcn::Image* image);
    void SetImageDisabled(gcn::Image* image);
    // The button draws the sprite itself (its widget is hidden); the caller keeps it.
    void SetSprite(TStyleSprite* sprite);
    TStyleSprite* GetSprite() const { return mpSprite; }
    // The button's own action id, also while it is inactive.
    std::string GetOwnActionId() const { return mActive ? getActionEventId() : mSavedActionId; }
    void SetImageBorder(int border) { mImageBorder = border; }
    int GetImageBorder() const { return mImageBorder; }
    const gcn::Color& GetCaptionColour() const { return mCaptionColor; }
    gcn::Image* GetImageNormal() const { return mpImageNormal; }
    gcn::Image* GetImagePressed() const { return mpImagePressed; }
    gcn::Image* GetImageDisabled() const { return mpImageDisabled; }
    gcn::Image* GetImageHighlight() const { return mpImageHighlight; }
    void SetKeyLight(uint8_t state);
    TStyleGlyphLabel* GetGlyphLabel() const { return pGlyphLabel.get(); }
    TStyleGlyphLabel* GetGlyphLabelLine2() const { return pGlyphLabelLine2.get(); }

    // What the last draw showed, for tests.
    gcn::Image* GetDrawnImage() const { return mpDrawnImage; }
    SDL_Rect GetDrawnImageRect() const;
    uint32_t GetCaptionRenderCount() const { return mCaptionRenders; }

    uint16_t mKeyIndex = 0;
    std::string mCaptionLine2;
    bool mTwoLines = true;
    bool mSelectOnPress = true;
    bool mDeselectOnClick = false;
    int mCaptionOffsetX = 0;
    int mCaptionOffsetY = 0;
    int mLineGap = 0;
    int mGrow = 0;

protected:
    void InitColours(const gcn::Color& colour);
    void SendKeyLight();
    void ReplaceImage(gcn::Image*& slot, gcn::Image* image);
    void DrawRadioButton(gcn::SDLTextureGraphics* graphics);
    void DrawGlyph(gcn::SDLTextureGraphics* graphics);
    // The look's image and whether it is drawn enlarged; false when the inactive look has none.
    bool PickImage(gcn::Image*& image, bool& enlarged, gcn::Color& colour);
    const gcn::SDLTexture* Caption(gcn::SDLTextureGraphics* graphics, const std::string& text,
                                   gcn::SDLTrueTypeFont* font, const gcn::Color& colour);

    gcn::Color mCaptionColor;
    gcn::Color mSelectedColor;
    gcn::Color mInactiveColor;
    TStyleSprite* mpSprite = nullptr;
    bool mActive = true;
    std::string mSavedActionId;
    gcn::SDLTrueTypeFont* mpFont2 = nullptr;
    gcn::SDLTrueTypeFont* mpFont1 = nullptr;
    std::unique_ptr<TStyleGlyphLabel> pGlyphLabel;
    std::unique_ptr<TStyleGlyphLabel> pGlyphLabelLine2;
    int mAlignment = 1;
    int mImageBorder = 0;
    uint8_t mKeyLight = 0;
    gcn::Image* mpImageHighlight = nullptr;
    gcn::Image* mpImagePressed = nullptr;
    gcn::Image* mpImageNormal = nullptr;
    gcn::Image* mpImageDisabled = nullptr;

    struct CachedCaption {
        std::string text;
        gcn::SDLTrueTypeFont* font;
        gcn::Color colour;
        std::unique_ptr<gcn::SDLTexture> texture;
    };
    std::vector<CachedCaption> mCaptions;
    uint32_t mCaptionRenders = 0;
    gcn::Image* mpDrawnImage = nullptr;
    int mDrawnX = 0;
    int mDrawnY = 0;
    int mDrawnW = 0;
    int mDrawnH = 0;
};
