#pragma once
// A drawable component showing a text rendered with a TrueType font in one colour, placed in an
// anchor rectangle by a nine-position alignment. The text is rendered once into the component's
// texture and again only when the text, the font, the colour, the shadow or the alignment changes.
// Options: a drop shadow, a two-line layout broken at the first space, and a slide that moves the
// label in from a screen edge, keeps it for a while and moves it out again, driven by two timed
// tasks on the main loop's queue 0 (a repeating 30 ms step and a one-shot hide).
//
// Rendering and drawing run on the draw thread; the tasks run on queue 0 under the application's
// GUI lock, so the label takes no lock of its own. The destructor takes its tasks out of the queue.
#include "gui/SlideTasks.h"
#include "gui/TGuiComponent.h"

#include <SDL_pixels.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
class TTaskMan;
}

// Told when the label's text becomes empty (its texture then is null).
class TTextureListener {
public:
    virtual void TextureChanged(SDL_Texture* texture) = 0;

protected:
    virtual ~TTextureListener() = default;
};

class Tlabel : public TGuiComponent {
public:
    static constexpr int kSlideStep = 2;          // pixels per run of the step task
    static constexpr uint32_t kSlideIntervalMs = 30;

    // The font and the colour are the caller's; nothing is rendered before the first draw or Render.
    Tlabel(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& text, TTF_Font* font,
           SDL_Color colour, const std::string& name);
    ~Tlabel() override;

    void Draw() override;
    // Renders again when needed and places the label; its size is then that of the text.
    void Render();

    void SetText(const std::string& text) { mText = text; }
    const std::string& GetText() const { return mText; }
    void SetColor(SDL_Color colour);
    void SetFont(TTF_Font* font);
    void SetShadow(bool on, int32_t offset, SDL_Color colour);
    // Places the label in its anchor rectangle by the code (0-8; any other keeps the place).
    void SetAlignment(int32_t code);
    int32_t GetAlignment() const { return mAlignment; }
    void SetTextureListener(TTextureListener* listener) { mpTextureListener = listener; }

    // Sets up the slide: 0 in from the right edge, 1 from the left, 2 from the bottom, 3 from the top.
    void SetSlide(int32_t direction);
    // Shows the label; with the slide set up and a positive time, slides it in and hides it again
    // timeUntilHide ms after it arrived.
    void Show(int32_t timeUntilHide);
    // Hides the label, sliding it out when the slide is set up. Also the one-shot hide task's body.
    void Hide();
    // One step of the slide; the body of the 30 ms step task.
    void AnimateTask();

    bool IsSlideOn() const { return mSlideOn; }
    bool IsSlidingIn() const { return mSlidingIn; }
    SDL_Rect GetHomeRect() const { return mHomeRect; }
    SDL_Rect GetAwayRect() const { return mAwayRect; }
    int GetRelX() const { return mRelX; }
    int GetRelY() const { return mRelY; }
    SDL_Texture* GetShadowTexture() const { return mpShadowTexture; }
    wsfwk_sdl2::TTimedTaskHandler* GetAnimateTask() const { return mpAnimateTask; }
    // One-shot hide tasks queued and not yet run.
    size_t GetPendingHideTasks() const { return mHideTasks.Count(); }

    int32_t mTimeUntilHide = 0;
    // Two lines broken at the first space; no setter, nothing in the station sets it.
    bool mTwoLines = false;

private:
    void RenderTwoLines();
    void RenderOneLine();
    void SetSlideFor(int32_t direction, bool markDirty);
    void EnsureAnimateTask();
    void OnHideTask(wsfwk_sdl2::TTimedTaskHandler* task, void* data);

    std::string mRenderedText;
    std::string mText;
    SDL_Rect mAnchor;
    TTF_Font* mpFont;
    SDL_Color mColour;
    SDL_Surface* mpSurface = nullptr;
    SDL_Surface* mpSurface2 = nullptr;
    TTextureListener* mpTextureListener = nullptr;
    bool mShadowOn = false;
    int32_t mShadowOffset = 2;
    SDL_Color mShadowColour{64, 64, 64, 255};
    bool mDirty = true;
    bool mSlideOn = false;
    bool mSlidingIn = false;
    SDL_Rect mHomeRect{0, 0, 0, 0};
    SDL_Rect mAwayRect{0, 0, 0, 0};
    int32_t mAlignment = 3;
    int32_t mSlideDirection = 0;
    wsfwk_sdl2::TTimedTaskHandler* mpAnimateTask = nullptr;   // owned by the task manager while queued
    SDL_Texture* mpShadowTexture = nullptr;
    // The task manager the tasks went to, and the hide tasks still waiting there.
    wsfwk_sdl2::TTaskMan* mpTaskMan = nullptr;
    slidetasks::PendingTasks mHideTasks;
    std::shared_ptr<Tlabel*> mAlive;   // held weakly by calls handed to the draw thread
};
