#pragma once
// The chip on one bet spot of a board view: a picture chosen by the staked value, the value as
// text over it, a ring for the stake against the spot's maximum, and a position that leaves the
// spot's home point while a finger drags it and glides back afterwards.
//
// A chip never draws per frame: it paints into the layers of its chip set (TBoardChipSet) when
// told to, and the board module composes the layers. Paints run on the draw thread only;
// Invalidate hands a repaint there, and several invalidations before it runs cost one repaint.
// MoveTo and the glide task run on the main thread.
//
// States: 0 placed (chip layer), 1 scaled (chip layer, a winning chip), 2 on the stake layer,
// 3 erased, 4 moving (moving layer, away from home).
#include "game/client/IBoardGraphics.h"

#include <cstdint>
#include <memory>
#include <string>

#include <SDL_pixels.h>
#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Texture;
struct TBoardChipSet;
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TBoardChip : public IBoardChip {
public:
    enum State : int32_t { PLACED = 0, SCALED = 1, STAKE = 2, ERASED = 3, MOVING = 4 };
    static constexpr uint32_t kSnapPeriodMs = 50;
    static constexpr int kSnapStep = 40;
    static constexpr int kMaxTextWidth = 32;
    static constexpr int kScaledEraseMargin = 2;

    TBoardChip();
    ~TBoardChip() override;
    TBoardChip(const TBoardChip&) = delete;
    TBoardChip& operator=(const TBoardChip&) = delete;

    // Home and current position become (x, y) (board pixels, the chip's centre).
    virtual void SetPosition(int32_t x, int32_t y);

    void Attach(TBoardChipSet* set);
    TBoardChipSet* GetChipSet() const { return mpSet; }
    void Offset(int32_t dx, int32_t dy);
    void ResetPosition();
    void Reset();
    void DisableEraseBeforeDraw() { mEraseBeforeDraw = false; }
    bool IsEraseBeforeDraw() const { return mEraseBeforeDraw; }
    void SetMaximum(int32_t maximum) { mMaximum = maximum; }
    int32_t GetMaximum() const { return mMaximum; }
    void SetValue(int32_t value, const std::string& text);

    int32_t GetState() const { return mState; }
    int32_t GetX() const { return mX; }
    int32_t GetY() const { return mY; }
    int32_t GetHomeX() const { return mHomeX; }
    int32_t GetHomeY() const { return mHomeY; }
    int32_t GetValue() const { return mValue; }
    const std::string& GetText() const { return mText; }
    double GetScale() const { return mScale; }
    double GetAngle() const { return mAngle; }
    // A winning chip that stands on the winning number's own cell lets the number and its win show
    // through: drawn upright and see-through (it hid them, turning, on the smaller boards). Cleared
    // by Reset.
    void SetOverWinningNumber(bool on) { mOverWinningNumber = on; }
    bool IsOverWinningNumber() const { return mOverWinningNumber; }
    static constexpr uint8_t kOverWinningNumberAlpha = 110;
    bool IsGrowing() const { return mGrowing; }
    bool IsRedrawPending() const { return mRedrawPending; }
    SDL_Rect GetChipRect() const { return mChipRect; }
    SDL_Rect GetTextRect() const { return mTextRect; }

    // Kept for the board's win-chip animation; the chip itself never uses them.
    void SetVelocity(float vx, float vy)
    {
        mVelocityX = vx;
        mVelocityY = vy;
    }
    float GetVelocityX() const { return mVelocityX; }
    float GetVelocityY() const { return mVelocityY; }
    void SetStartPoint(int32_t x, int32_t y)
    {
        mStartX = x;
        mStartY = y;
    }
    int32_t GetStartX() const { return mStartX; }
    int32_t GetStartY() const { return mStartY; }

    // ---- painting (draw thread) ---------------------------------------------------------------
    void Draw(int32_t value, const std::string& text);
    void DrawScaled(int32_t value, const std::string& text);
    void DrawOnStakeLayer(int32_t value, const std::string& text);
    void Erase();
    // 0, or -1 without GUI, chip set or font.
    int DrawText(const std::string& text, SDL_Texture* target);
    int DrawValueText(int32_t value, SDL_Texture* target) { return DrawText(std::to_string(value), target); }
    // Repaints by the state when a redraw is pending.
    void Redraw();

    // Marks the chip for a repaint and hands Redraw to the draw thread.
    void Invalidate();
    // x or y of -1 leaves that coordinate; (-1, -1) starts the glide home.
    void MoveTo(int32_t x, int32_t y, bool forceRedraw) override;
    // One step of a winning chip's rotation (spin) and pulse.
    void AnimateStep(bool spin, bool pulse);
    // Body of the glide task: 40 pixels toward home per coordinate, then a repaint.
    void AnimateChipToSnapPosition();
    // The glide task (null until the first glide).
    wsfwk_sdl2::TTimedTaskHandler* GetSnapTask() const { return mpSnapTask; }

    // Index of the picture for value: the first i with value >= values[i] and (i = 5, or
    // values[i+1] = 0, or value < values[i+1]); -1 when none fits.
    static int ChooseImage(const int32_t values[6], int32_t value);
    // Frame whose angle is nearest (the lower one on equal distance); -1 without frames.
    static int NearestRingFrame(const double* angles, int count, double angle);

private:
    // The angle a paint turns the chip by: upright over the winning number.
    double PaintAngle() const { return mOverWinningNumber ? 0.0 : mAngle; }
    void Paint(int32_t value, const std::string& text, int kind);
    SDL_Texture* LayerOf(int32_t state) const;

    TBoardChipSet* mpSet = nullptr;
    int32_t mX = -1, mY = -1;
    int32_t mHomeX = -1, mHomeY = -1;
    float mVelocityX = 0.0f, mVelocityY = 0.0f;
    int32_t mStartX = 0, mStartY = 0;
    bool mRedrawPending = false;
    bool mEraseBeforeDraw = true;
    double mScale = 1.0;
    double mAngle = 0.0;
    bool mGrowing = true;
    bool mOverWinningNumber = false;
    int32_t mState = ERASED;
    int32_t mValue = 0;
    int32_t mMaximum = 0;
    std::string mText;
    SDL_Rect mTextRect{0, 0, 0, 0};
    SDL_Rect mChipRect{0, 0, 0, 0};
    SDL_Color mTextColour{0, 0, 0, 255};
    wsfwk_sdl2::TTimedTaskHandler* mpSnapTask = nullptr;   // owned by the task manager once added
    // Calls handed to the draw thread hold a weak reference: a chip deleted before they run is
    // left alone.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
