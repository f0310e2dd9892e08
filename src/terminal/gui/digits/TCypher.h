#pragma once
// One digit position of a digit display: a one-row window into its own copy of a digit strip (the
// digits 0 to 9 from top to bottom and a second 0 below the 9, eleven rows of equal height). The
// window only moves down; past the bottom 0 it wraps to just below the top 0, so a digit reaches a
// smaller one by passing 9. Draw thread; the display that owns it drives it.
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <string>

class TCypher : public TGuiComponent {
public:
    static constexpr int32_t kRows = 11;

    TCypher(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name);
    ~TCypher() override;

    // Loads the strip as the digit's texture (its own copy) and measures it.
    void LoadImage(const std::string& path);
    // The same with a texture the caller hands over (the digit owns it from then on).
    void SetTexture(SDL_Texture* texture);
    // One step of the window towards (or, while spinning, through) the target.
    void RollStep();
    void SetTargetDigit(int32_t digit);
    // Target and window both at the digit.
    void SetDigit(int32_t digit);
    int32_t GetTargetDigit() const { return DigitAt(mTargetY); }
    int32_t GetCurrentDigit() const { return DigitAt(mSrcRect.y); }
    // The window top is within one step below a row's top.
    bool IsNearRow() const;
    // Capped below the row height, at least 1.
    void SetStep(int32_t step);
    int32_t GetStep() const { return mStep; }
    void SetSpin(bool spin) { mSpinning = spin; }
    bool IsSpinning() const { return mSpinning; }
    int32_t GetRowHeight() const { return mRowHeight; }
    int32_t GetWindowTop() const { return mSrcRect.y; }
    int32_t GetTargetTop() const { return mTargetY; }
    int32_t GetLastMove() const { return mLastMove; }

private:
    void Measure();
    // Window top of the bottom 0.
    int32_t Bottom() const { return mImageHeight - mDstRect.h; }
    int32_t TargetOf(int32_t digit) const;
    int32_t DigitAt(int32_t top) const;

    int32_t mImageWidth = 0;
    int32_t mRowHeight = 0;
    int32_t mStep = 20;
    int32_t mImageHeight = 0;
    int32_t mTargetY = 0;
    int32_t mLastMove = 0;
    bool mSpinning = false;
};
