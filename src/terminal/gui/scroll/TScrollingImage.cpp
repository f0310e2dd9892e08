/*
 * Keeps a whole picture in memory and shows one window of it, moved by a step at a time. LoadFile
 * and the scroll methods end in setTargetTextureFromSurface, which copies the window into mpView
 * at once and leaves making the texture to a call for the draw thread. LoadFile resets the window
 * to the view's size, so SetDirection has to follow it for the page size to be worked out from the
 * new picture.
 */
#include "gui/scroll/TScrollingImage.h"

#include "fwk/app/TApplication.h"
#include "fwk/util/ImageCache.h"
#include "gui/TAppGuiModule.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

#include <cstdio>

using wsfwk_sdl2::TCanvas;

TScrollingImage::TScrollingImage(SDL_Renderer* renderer, int x, int y, int width, int height, const std::string& name)
    : TGuiComponent(renderer, x, y, width, height, name), mViewWidth(width), mViewHeight(height),
      mAlive(std::make_shared<TScrollingImage*>(this))
{
}

TScrollingImage::~TScrollingImage()
{
    // Dropped first, so a rebuild still queued finds its weak pointer expired and returns.
    mAlive.reset();
    if (mpTexture != nullptr)
        TCanvas::DestroyTexture(mpTexture);
    mpTexture = nullptr;
    if (mpImage != nullptr)
        SDL_FreeSurface(mpImage);
    if (mpView != nullptr)
        SDL_FreeSurface(mpView);
}

void TScrollingImage::LoadFile(const std::string& path)
{
    if (GetGuiRenderer() == nullptr || path.empty())
        std::printf("TScrollingImage::The image not found or renderer is null\n");
    if (mpImage != nullptr)
        SDL_FreeSurface(mpImage);
    // Only the picture is given up here. If loading fails, mpView and the texture remain, and
    // later scroll calls rebuild the texture from the unchanged view.
    mpImage = nullptr;

    // Every "//" becomes "/", in one pass from the left (a run of three slashes becomes two).
    std::string single;
    single.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        single += path[i];
        if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/')
            ++i;
    }

    mpImage = MyUtils::LoadSurface(single);
    if (mpImage == nullptr) {
        std::printf("TScrollingImage::Can not load %s\n", single.c_str());
        std::printf("%s\n", SDL_GetError());
        std::printf("%s\n", SDL_GetError());
        return;
    }
    mImageWidth = mpImage->clip_rect.w;
    mImageHeight = mpImage->clip_rect.h;
    mWindowWidth = mViewWidth;
    mWindowHeight = mViewHeight;
    mWindow.w = mWindowWidth;
    mWindow.h = mWindowHeight;
    if (mpView != nullptr)
        SDL_FreeSurface(mpView);
    // Red in the lowest byte, then green and blue, alpha in the highest.
    mpView = SDL_CreateRGBSurface(0, mWindowWidth, mWindowHeight, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
    setTargetTextureFromSurface();
}

void TScrollingImage::SetDirection(bool horizontal)
{
    // The page size that divides the picture into whole pages; a picture smaller than the view
    // (no whole page) or a view of no size keeps the view's size.
    auto page = [this](int32_t image, int32_t view) {
        if (mpImage == nullptr || view <= 0 || image / view == 0)
            return view;
        // Integer division spreads the remainder over the whole pages: a picture of 1000 and a
        // view of 300 give 3 pages of 333.
        return image / (image / view);
    };
    if (horizontal) {
        mDirection = kHorizontal;
        mStep = mViewWidth;
        mWindowWidth = page(mImageWidth, mViewWidth);
        mWindowHeight = mViewHeight;
    } else {
        mDirection = kVertical;
        mStep = mViewHeight;
        mWindowHeight = page(mImageHeight, mViewHeight);
        mWindowWidth = mViewWidth;
    }
    mWindow.w = mWindowWidth;
    mWindow.h = mWindowHeight;
}

// With a picture of 900 and a step of 300 the window goes 0, 300, 600 and then back to 0, or stays
// at 600 without wrapping.
void TScrollingImage::ScrollStep()
{
    int& at = mDirection == kVertical ? mWindow.y : mWindow.x;
    const int32_t size = mDirection == kVertical ? mImageHeight : mImageWidth;
    const int next = at + mStep;
    if (next >= size) {
        if (mWrap)
            at = 0;
    } else {
        at = next;
    }
    setTargetTextureFromSurface();
}

void TScrollingImage::ScrollBack()
{
    int& at = mDirection == kVertical ? mWindow.y : mWindow.x;
    const int32_t size = mDirection == kVertical ? mImageHeight : mImageWidth;
    const int32_t window = mDirection == kVertical ? mWindowHeight : mWindowWidth;
    const int next = at - mStep;
    if (next < 0) {
        // Wraps to the last page, measured by the window's size and not by the step: 900 - 300 =
        // 600.
        if (mWrap)
            at = size - window;
    } else {
        at = next;
    }
    setTargetTextureFromSurface();
}

void TScrollingImage::ScrollToStart()
{
    (mDirection == kVertical ? mWindow.y : mWindow.x) = 0;
    setTargetTextureFromSurface();
}

// Once SetDirection has made the step equal to the view's size, this shows the last full view,
// ending at the picture's edge: 1000 - 300 = 700.
void TScrollingImage::ScrollToEnd()
{
    if (mDirection == kVertical)
        mWindow.y = mImageHeight - mStep;
    else
        mWindow.x = mImageWidth - mStep;
    setTargetTextureFromSurface();
}

void TScrollingImage::setTargetTextureFromSurface()
{
    // No view exists until a picture has loaded, so earlier scroll calls make no texture.
    if (mpView == nullptr)
        return;
    if (mpImage != nullptr) {
        // Not cleared first: where the window reaches past the picture the view keeps its pixels.
        SDL_Rect window = mWindow;
        SDL_BlitSurface(mpImage, &window, mpView, nullptr);
    }
    std::weak_ptr<TScrollingImage*> alive = mAlive;
    // Holds only the weak pointer and reads mpView when it runs, so of several queued rebuilds the
    // last shows the newest window.
    auto rebuild = [alive]() {
        auto self = alive.lock();
        if (!self)
            return;
        TScrollingImage* image = *self;
        if (image->mpTexture != nullptr)
            TCanvas::DestroyTexture(image->mpTexture);
        // Overwrites the pointer even when creation fails, so the destroyed texture is not left
        // behind in it.
        image->mpTexture = TCanvas::CreateTextureFromSurface(GetGuiRenderer(), image->mpView);
        if (image->mpTexture != nullptr)
            SDL_SetTextureBlendMode(image->mpTexture, SDL_BLENDMODE_NONE);
    };
    // Without an application there is no queue to hand the call to, so the texture is made right
    // here.
    if (gApplication != nullptr)
        gApplication->DeferToDraw(std::function<void()>(rebuild), false);
    else
        rebuild();
}
