#pragma once
// A drawable component that shows a window of its own size onto a larger picture and moves the
// window one step (a page) at a time, horizontally or vertically, with or without wrapping: the
// help pages and the screen saver. The picture stays in memory as a surface; every step copies the
// visible window into a view surface and has the texture rebuilt on the draw thread, where the
// base's drawing shows it. The scroll operations may run on the main loop (the screen saver's poll
// task) as well as on the draw thread; both hold the application's GUI lock.
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;

class TScrollingImage : public TGuiComponent {
public:
    static constexpr int32_t kHorizontal = 1;
    static constexpr int32_t kVertical = 2;

    TScrollingImage(SDL_Renderer* renderer, int x, int y, int width, int height, const std::string& name);
    ~TScrollingImage() override;

    // Loads the picture (with the image loader's other endings); a failure keeps what was shown.
    void LoadFile(const std::string& path);
    void SetDirection(bool horizontal);
    void SetWrap(bool on) { mWrap = on; }
    void ScrollStep();
    void ScrollBack();
    void ScrollToStart();
    void ScrollToEnd();
    // Copies the window of the picture into the view and has the texture made again on the draw
    // thread (at once when called there).
    void setTargetTextureFromSurface();

    SDL_Rect GetWindow() const { return mWindow; }
    int32_t GetStep() const { return mStep; }
    int32_t GetDirection() const { return mDirection; }
    bool GetWrap() const { return mWrap; }
    int32_t GetImageWidth() const { return mImageWidth; }
    int32_t GetImageHeight() const { return mImageHeight; }
    bool HasImage() const { return mpImage != nullptr; }

private:
    int32_t mWindowHeight = 0;
    int32_t mWindowWidth = 0;
    int32_t mViewWidth;
    int32_t mViewHeight;
    int32_t mStep = 1;
    int32_t mDirection = kHorizontal;
    int32_t mImageHeight = 0;
    int32_t mImageWidth = 0;
    bool mWrap = true;
    SDL_Surface* mpImage = nullptr;
    SDL_Surface* mpView = nullptr;
    SDL_Rect mWindow{0, 0, 0, 0};
    // Calls handed to the draw thread hold it weakly, so a component destroyed before its call ran
    // is not touched.
    std::shared_ptr<TScrollingImage*> mAlive;
};
