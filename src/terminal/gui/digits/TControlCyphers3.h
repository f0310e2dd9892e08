#pragma once
// A number display that builds its own digit strip from a font (TrueType or bitmap) and animates
// the value itself: the shown value eases from the old to the new value over a fixed time, and each
// of its eighteen digit positions rolls to its new digit with a short cosine ease of its own,
// forwards while the value grows and backwards while it shrinks, so the digits settle one after the
// other. Drawn straight to the screen, right-aligned, no texture made per frame. Draw thread.
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BitmapFont;
typedef struct _TTF_Font TTF_Font;

class TControlCyphers3 : public TGuiComponent {
public:
    static constexpr int kPositions = 18;
    using Easing = std::function<double(double progress, double elapsedMs)>;

    // The two integers after the size are not used.
    TControlCyphers3(SDL_Renderer* renderer, int x, int y, int w, int h, int, int, const std::string& name);
    ~TControlCyphers3() override;

    void Draw() override;

    void SetTTFFont(TTF_Font* font, SDL_Color colour);
    void SetBitmapFont(BitmapFont* font);
    void SetValue(int64_t value);
    void SetFrom(double value);
    void Finish();
    int64_t GetValue() const { return mTarget; }
    void SetDecimals(int32_t n) { mDecimals = n; }
    void SetGap(int32_t pixels) { mGap = pixels; }
    void SetPitch(int32_t pixels) { mPitch = pixels; }
    void SetDigitTime(float ms) { mDigitTime = ms; }
    void SetShowLeadingZeros(bool on) { mLeadingZeros = on; }
    void SetReversedStrip(bool on) { mReversedStrip = on; }
    void SetDecimalLook(float scale, float placement)
    {
        mDecimalScale = scale;
        mDecimalPlacement = placement;
    }
    void SetEasing(Easing easing) { mEasing = easing ? std::move(easing) : Easing(&SquareRootEase); }
    void SetSeparatorStyle(int32_t style);
    // Draws the decimal separator centred on the renderer's origin (nothing calls it).
    void DrawDecimalSeparator(int x, int y, double angle);
    static double LinearEase(double x) { return x; }
    static double SquareRootEase(double progress, double elapsedMs);

    // The value shown at tick t.
    double ValueAt(uint32_t t) const;
    // Where position i's roll stands at tick t (a digit value 0 to 10, fractional while rolling).
    double PositionAt(int i, uint32_t t) const;
    int64_t GetShown() const { return mShown; }
    int32_t GetCellWidth() const { return mCellWidth; }
    int32_t GetCellHeight() const { return mCellHeight; }
    bool IsCountingUp() const { return mCountingUp; }
    SDL_Texture* GetStrip() const { return mpStrip; }
    SDL_Texture* GetDecimalSeparator() const { return mpDecimalSeparator; }
    SDL_Texture* GetGroupSeparator() const { return mpGroupSeparator; }
    // The digit rectangles of the last draw, highest position first (for tests).
    const std::vector<SDL_Rect>& GetDrawnDigits() const { return mDrawnDigits; }

private:
    struct Roll {
        float from = 0.0f;
        float phase = 0.0f;
        uint32_t start = 0;
        int32_t digit = 0;
    };
    double Progress(const Roll& roll, uint32_t t) const;
    void ReleaseTextures();
    void BuildSeparators(SDL_Texture* comma, SDL_Rect commaRect, SDL_Texture* dot, SDL_Rect dotRect);

    int64_t mTarget = 0;
    double mFrom = 0.0;
    int64_t mShown = 0;
    uint32_t mStartTick = 0;
    float mDuration = 4000.0f;
    float mDigitTime = 200.0f;
    bool mReversedStrip = false;
    bool mLeadingZeros = false;
    float mDecimalScale = 1.0f;
    float mDecimalPlacement = 1.0f;
    int32_t mSeparatorStyle = 1;
    Easing mEasing{&SquareRootEase};
    int32_t mGap = 0;
    int32_t mPitch = 0;
    int32_t mDecimals = 2;
    SDL_Texture* mpStrip = nullptr;
    SDL_Rect mDecimalRect{0, 0, 0, 0};
    SDL_Texture* mpDecimalSeparator = nullptr;
    SDL_Rect mGroupRect{0, 0, 0, 0};
    SDL_Texture* mpGroupSeparator = nullptr;
    int32_t mCellHeight = 0;
    int32_t mCellWidth = 0;
    bool mCountingUp = false;
    Roll mRolls[kPositions];
    std::vector<SDL_Rect> mDrawnDigits;
};
