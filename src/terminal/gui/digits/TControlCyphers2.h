#pragma once
// A number (usually money with a fixed number of decimals) shown with digit images, like an
// odometer: each position is a TCypher child with its own window into the digit strip. A roll
// spins the last digit at a speed that depends on the distance still to go, and each pass of it
// from 9 to 0 carries into the digit on its left. Separators for thousands and decimals come from
// two further images, and a prefix or a suffix text (a currency) from a bitmap font. Every draw the
// number is placed into its rectangle by an alignment code, optionally shrunk to fit, dimmed, or
// tinted in the PALVIN2 layout.
//
// The picture of the number is composed into a texture of the display's own, and composed again
// only when what it shows changed (the digit windows, the separators, prefix, suffix, gaps or the
// dimming), so a display at rest costs one copy per frame.
//
// Threads: Update and Draw on the draw thread; the owners set values, scale, decimals and texts on
// the draw thread or in the main loop's GUI logic, under the application's GUI lock.
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <string>
#include <vector>

class TCypher;

class TControlCyphers2 : public TGuiComponent {
public:
    static constexpr int32_t kJumpDistance = 501;
    static constexpr int32_t kJumpBelow = 500;

    // The images are file paths (the resource path and a name). A missing digit image leaves the
    // display without digits: it then draws nothing and ignores values.
    TControlCyphers2(SDL_Renderer* renderer, int x, int y, int w, int h, int32_t digitCount,
                     const std::string& digitImage, const std::string& groupSeparatorImage,
                     const std::string& decimalSeparatorImage, const std::string& name);
    ~TControlCyphers2() override;

    void Draw() override;
    // The roll step, then the base's fade and children.
    void Update() override;

    // Shows the value at once (no roll); with store it also becomes the value kept and rolled to.
    void SetValue(int64_t value, bool store);
    // Rolls towards the value: a distance above 501 units jumps to 500 below it first, the owner's
    // next call rolls the rest. A lower value is shown at once.
    void RollToValue(int64_t value);
    void SetDecimals(int32_t decimals) { mDecimals = decimals; }
    int32_t GetDecimals() const { return mDecimals; }
    // A new multiplier: the amount shown is divided by the old one and shown again under the new
    // one (500 under 1 shows 1000 under 2); the same multiplier changes nothing, and an old one of
    // 0 or no finite number is only replaced.
    void SetScale(double scale);
    double GetScale() const { return mScale; }
    // The display has no text of its own: always empty (a label given it is blanked).
    std::string GetText() const { return {}; }
    // The kept value, scaled; -1 before the first.
    int64_t GetValue() const { return mValue; }
    int64_t GetUnscaledValue() const;
    int64_t GetDisplayedValue() const { return mDisplayedValue; }
    void SetDigitGaps(int32_t whole, int32_t decimal);
    int32_t GetWholeGap() const { return mWholeGap; }
    int32_t GetDecimalGap() const { return mDecimalGap; }
    void SetFitWidth(bool fit) { mFit = fit; }
    void SetAlignment(int32_t code) { mAlignment = code; }
    void SetDimmed(bool dimmed) { mDimmed = dimmed; }
    void SetHighlighted(bool highlighted) { mHighlighted = highlighted; }
    bool IsHighlighted() const { return mHighlighted; }
    // A display has a prefix or a suffix, never both: each removes the other. An empty font name
    // keeps the stored one (a bitmap font, without the resource path).
    void SetPrefix(const std::string& text, const std::string& fontName);
    void SetSuffix(const std::string& text, const std::string& fontName);

    int32_t GetDigitCount() const { return mDigitCount; }
    TCypher* GetDigit(int32_t i) const;
    double GetRollSpeed() const { return mRollSpeed; }
    int32_t GetSpeedJitter() const { return mSpeedJitter; }
    // Size of the composed number after fitting, as last drawn.
    int32_t GetComposedWidth() const { return mComposedWidth; }
    int32_t GetComposedHeight() const { return mComposedHeight; }
    SDL_Texture* GetComposedTexture() const { return mpComposed; }
    // Where the last draw put the number.
    SDL_Rect GetDrawnRect() const { return mDrawnRect; }
    // Times the number was composed (for the tests and the benchmark).
    uint32_t GetComposeCount() const { return mComposeCount; }

private:
    // Too many characters for the positions: fewer decimals and a smaller scale.
    void Fit(int64_t shown);
    void PlaceDigits(int64_t scaled);
    void RollStepAll();
    void Compose();
    void ReleaseComposed();
    // Renders the text with the bitmap font into a texture of the display's own.
    SDL_Texture* RenderText(const std::string& text, int width, const std::string& labelName) const;
    void SetAffix(bool prefix, const std::string& text, const std::string& fontName);
    std::vector<int32_t> ComposeKey() const;

    std::vector<TCypher*> mDigits;   // also children (owned through them)
    std::string mDigitImage;
    SDL_Texture* mpComposed = nullptr;
    SDL_Texture* mpGroupSeparator = nullptr;
    SDL_Texture* mpDecimalSeparator = nullptr;
    SDL_Texture* mpPrefix = nullptr;
    SDL_Texture* mpSuffix = nullptr;
    std::string mPrefixText;
    std::string mSuffixText;
    std::string mFontName;
    int32_t mDigitWidth = 0;
    int32_t mDigitHeight = 0;
    int32_t mGroupWidth = 0;
    int32_t mGroupHeight = 0;
    int32_t mDecimalWidth = 0;
    int32_t mDecimalHeight = 0;
    int32_t mDigitCount;
    int32_t mDecimals = 2;
    double mScale = 1.0;
    int32_t mWholeGap = 0;
    int32_t mDecimalGap = 0;
    int64_t mValue = -1;
    int64_t mDisplayedValue = -1;
    double mRollSpeed = 0.0;
    int32_t mSpeedJitter = -1;
    bool mDimmed = false;
    bool mFit = false;
    bool mAllPositions = false;
    bool mHighlighted = false;
    int32_t mAlignment = 4;
    int32_t mLastParentX = INT32_MIN;
    int32_t mLastParentY = INT32_MIN;
    int32_t mComposedWidth = 0;
    int32_t mComposedHeight = 0;
    SDL_Rect mDrawnRect{0, 0, 0, 0};
    uint32_t mComposeCount = 0;
    std::vector<int32_t> mComposedKey;
    uint32_t mAffixGeneration = 0;   // counts prefix and suffix changes
};
