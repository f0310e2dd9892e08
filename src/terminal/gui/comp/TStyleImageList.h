#pragma once
// A widget that holds an ordered list of images (each with the rectangle of it to show) and shows
// one of them by index, or one separate image, optionally scaled down to fit and centred; it fades
// in and out in 8 steps of 20 ms when it is shown or hidden. The bottom panels show the winning
// number's picture and the logo with it.
//
// Threads: draw and the fade tasks on the draw thread (queue 1); the setters in the panels' GUI
// work, under the application's GUI lock.
#include "gui/comp/TStyleContainer.h"

#include <guichan/rectangle.hpp>

#include <cstdint>
#include <vector>

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TStyleImageList : public TStyleContainer {
public:
    static constexpr int32_t kSeparateImage = -1;
    static constexpr int32_t kNothing = -2;
    static constexpr uint32_t kFadeInterval = 20;
    static constexpr int32_t kFadeStep = 40;

    TStyleImageList(gcn::Container* parent, int x, int y, int width, int height);
    // Releases the list's images and removes the fade tasks.
    ~TStyleImageList() override;

    // Shown when the index is -1; the widget takes no reference on it.
    gcn::Image* mpImage = nullptr;

    // The whole image; see the other form.
    int32_t AddImage(gcn::Image* image);
    // Takes a reference on the image; the number of entries, or -1 for a null image.
    int32_t AddImage(gcn::Image* image, const gcn::Rectangle& source);
    // An entry that draws nothing, keeping the places of the entries after it; the number of entries.
    int32_t AddEmptyImage();
    void ClearImages();
    // 0 and up: that entry; -1: the separate image; -2: nothing. An index past the entries shows
    // nothing.
    void ShowImage(int32_t index) { mIndex = index; }
    int32_t GetIndex() const { return mIndex; }
    int32_t GetImageCount() const { return static_cast<int32_t>(mImages.size()); }
    // The picture of an entry (null for an empty entry or an index outside the entries).
    gcn::Image* GetImage(int32_t index) const
    {
        return index >= 0 && index < GetImageCount() ? mImages[static_cast<size_t>(index)].image : nullptr;
    }
    void SetScaleToFit(bool fit) { mScaleToFit = fit; }

    virtual void SetShown(bool shown);
    virtual bool IsShown() const { return mShown; }
    virtual void FadeIn();
    virtual void FadeOut();

    void draw(gcn::Graphics* graphics) override;

    int32_t GetFadeAlpha() const { return mAlpha; }
    bool IsFading() const;
    // Where the last draw put the picture (w 0 when it drew none), relative to the widget.
    const gcn::Rectangle& GetDrawnRect() const { return mDrawn; }

private:
    struct Entry {
        gcn::Image* image;
        gcn::Rectangle source;
    };
    void fadeIn();
    void fadeOut();

    int32_t mIndex = kSeparateImage;
    std::vector<Entry> mImages;
    bool mShown = true;
    bool mScaleToFit = false;
    wsfwk_sdl2::TTimedTaskHandler* mpFadeIn = nullptr;    // queued; removed by the destructor
    wsfwk_sdl2::TTimedTaskHandler* mpFadeOut = nullptr;
    int32_t mAlpha = 255;
    gcn::Rectangle mDrawn;
};
