#pragma once
// A small animation centred on a point of the screen: the betting board's chip cursor and eraser
// cursor. Either frame textures handed over by the board, shown one after the other at a fixed
// interval (frame mode), or a sprite animation from an atlas (sprite mode). Not a widget and not a
// component: the board moves it and draws it from its own drawing step. A negative point hides it.
// Draw thread, or the main loop's GUI work under the application's GUI lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Texture;
class TStyleSprite;

class TCurrentChipSprite {
public:
    // Frame mode.
    TCurrentChipSprite(int32_t width, int32_t height, int32_t frameIntervalMs);
    // Sprite mode: a looping "CurrentChipSprite" of the atlas, its widget part hidden.
    TCurrentChipSprite(int32_t width, int32_t height, const std::string& atlasName);
    // Destroys the frame textures and the sprite.
    ~TCurrentChipSprite();
    TCurrentChipSprite(const TCurrentChipSprite&) = delete;
    TCurrentChipSprite& operator=(const TCurrentChipSprite&) = delete;

    // Takes ownership of the texture.
    void AddFrame(SDL_Texture* frame);
    // The cell numbers are kept for the board. In sprite mode the animation restarts at each move
    // to a visible point.
    void MoveTo(int32_t x, int32_t y, int32_t cellColumn, int32_t cellRow);
    void Draw();

    // Whether it stands at a visible point (a hidden one draws nothing).
    bool IsShown() const { return mX >= 0 && mY >= 0; }
    int32_t GetX() const { return mX; }
    int32_t GetY() const { return mY; }
    int32_t GetCellColumn() const { return mCellColumn; }
    int32_t GetCellRow() const { return mCellRow; }
    int32_t GetFrameIndex() const { return mFrameIndex; }
    int32_t GetFrameInterval() const { return mFrameInterval; }
    size_t GetFrameCount() const { return mFrames.size(); }
    TStyleSprite* GetSprite() const { return mpSprite.get(); }

private:
    void DrawFrame();

    std::unique_ptr<TStyleSprite> mpSprite;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mX = -1;
    int32_t mY = -1;
    int32_t mCellColumn = -1;
    int32_t mCellRow = -1;
    int32_t mFrameIndex = 0;
    int32_t mFrameInterval;
    uint32_t mLastTick = 0;
    std::vector<SDL_Texture*> mFrames;   // owned
};
