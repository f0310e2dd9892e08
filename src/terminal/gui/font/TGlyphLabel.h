#pragma once
// A drawable component showing a text in a bitmap font: the text is rendered once into the
// component's texture and drawn every frame into its rectangle, placed by a nine-position
// alignment, optionally shrunk (or grown) to fit, offset and scaled. It renders again only when
// the text or the alignment changes. Draw thread; setters also from the main loop's GUI logic
// under the application's GUI lock.
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <memory>
#include <string>

class BitmapFont;

class TGlyphLabel : public TGuiComponent {
public:
    // Finds the font by name or loads it from fontName + ".fnt" with the GUI renderer. A font that
    // could not be listed (its file is missing or unusable) belongs to this label.
    TGlyphLabel(SDL_Renderer* renderer, int x, int y, int width, int height, const std::string& text,
                const std::string& fontName, const std::string& name);
    ~TGlyphLabel() override;

    void Draw() override;

    // Stored only; the next draw compares it with the rendered text.
    void SetText(const std::string& text) { mText = text; }
    const std::string& GetText() const { return mText; }
    void SetAlignment(int32_t code);
    int32_t GetAlignment() const { return mAlignment; }
    void SetOffset(int32_t x, int32_t y);
    void SetScale(double x, double y);
    // Fit to the rectangle, enlarging allowed.
    void SetScaleToFit(bool on);
    // Fit to the rectangle, never enlarging.
    void SetFitToSize(bool on);
    BitmapFont* GetFont() const { return mpFont; }
    // A listed font of that name, or none; shows from the next re-rendering on.
    void SetFont(const std::string& fontName);

    // Renders the text into the label's texture when it changed (Draw does it on its own; owners
    // that only want the picture call it). Draw thread.
    void Render();

    // Size of the rendered texture (0, 0 before the first rendering).
    int32_t GetTextWidth() const { return mTextWidth; }
    int32_t GetTextHeight() const { return mTextHeight; }
    // Times the text was rendered into a texture (for the tests and the benchmark).
    uint32_t GetRenderCount() const { return mRenderCount; }
    // Where the last draw put the text (empty before the first one that drew).
    SDL_Rect GetDrawnRect() const { return mDrawnRect; }

private:

    std::string mRenderedText;
    std::string mText;
    BitmapFont* mpFont = nullptr;
    int32_t mAlignment = 4;
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    bool mFitToSize = false;
    bool mNeverEnlarge = false;
    bool mDirty = true;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    int32_t mTextWidth = 0;
    int32_t mTextHeight = 0;
    uint32_t mRenderCount = 0;
    SDL_Rect mDrawnRect{0, 0, 0, 0};
    std::unique_ptr<BitmapFont> mOwnFont;   // a font this label made that the list did not take
};
