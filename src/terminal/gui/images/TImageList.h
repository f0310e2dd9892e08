#pragma once
// A drawable component that shows one of a list of image textures by index in its rectangle,
// optionally with a second, attached texture drawn under it at an offset, optionally shrunk to fit.
// Showing an image can slide the component in from a screen edge; a given time after it arrived it
// slides out again and the image is cleared. The list does not own its textures.
//
// Threads: drawing and the slide steps on the draw thread (queue 1); the hide task in the main
// loop's queue 0, under the GUI lock. Both tasks leave with the list.
#include "gui/SlideTasks.h"
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TImageList : public TGuiComponent {
public:
    static constexpr int kSlideStep = 5;
    static constexpr uint32_t kSlideIntervalMs = 30;

    TImageList(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name);
    ~TImageList() override;

    void Draw() override;

    // Loads the file and appends its texture (also a null one when it does not load).
    void AddImage(const std::string& fileName);
    void AddTexture(SDL_Texture* texture);
    // The indexes refer to that list from now on (shared with its owner).
    void SetImageSource(std::vector<SDL_Texture*>* images);
    void ShowImage(int32_t index, int32_t timeUntilHide);
    void ShowImage(int32_t index, int32_t timeUntilHide, SDL_Texture* attached, int32_t offsetX, int32_t offsetY);
    // 0 in from the right edge, 1 from the left, 2 from the bottom, 3 from the top.
    void SetSlide(int32_t direction);
    void Hide();
    void AnimateTask();

    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    size_t GetImageCount() const { return mImages->size(); }
    bool IsSlidingIn() const { return mSlidingIn; }
    bool IsAnimating() const;
    int GetRelX() const { return mRelX; }
    int GetRelY() const { return mRelY; }
    // Where the last draw put the image (w 0 when it drew none).
    SDL_Rect GetDrawnRect() const { return mDrawn; }

    int32_t mTimeUntilHide = 0;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    int32_t mFitAlignment = 0;   // 0 left, 1 right, 2 top, 3 bottom
    bool mFit = false;

private:
    void MoveTo(int x, int y);
    void StartAnimation();
    void OnHideTask(wsfwk_sdl2::TTimedTaskHandler* task, void* data);

    int32_t mCurrentIndex = -1;
    int32_t mSlideDirection = 0;
    wsfwk_sdl2::TTimedTaskHandler* mpAnimateTask = nullptr;   // queued; removed by the destructor
    slidetasks::PendingTasks mHideTasks;
    bool mSlide = false;
    bool mSlidingIn = false;
    SDL_Rect mHomeRect{0, 0, 0, 0};
    SDL_Rect mAwayRect{0, 0, 0, 0};
    SDL_Texture* mpAttached = nullptr;
    int32_t mAttachedX = 0;
    int32_t mAttachedY = 0;
    std::vector<SDL_Texture*> mOwnImages;
    std::vector<SDL_Texture*>* mImages = &mOwnImages;
    SDL_Rect mDrawn{0, 0, 0, 0};
};
