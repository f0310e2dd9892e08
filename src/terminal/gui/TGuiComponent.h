#pragma once
// The station's own drawable element: a texture drawn from a source into a destination rectangle
// with an alpha, an angle and a blend mode, children drawn on top with the parent's alpha
// multiplied into theirs, and a built-in 500 ms fade. Update and Draw run on the draw thread,
// Logic on the main thread, always under the application's GUI lock.
//
// A running screen is composed only when something on it changed: the setters here mark the
// screen changed when they change a value (screenchanges::Mark), and a fade keeps it live while
// it runs. A subclass that changes what it draws in its own members marks the change itself
// (screenchanges::Assign sets and marks in one), and one that moves with time keeps the screen
// live (screenchanges::KeepLiveFor) for as long as it moves.
#include "gui/BlendModeCode.h"
#include "gui/TAnimation.h"
#include "fwk/platform/ScreenChanges.h"

#include <SDL_rect.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

class TGuiComponent {
public:
    static constexpr int64_t kFadeMs = 500;

    // The renderer is not kept: drawing always goes to the GUI module's renderer.
    TGuiComponent(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name);
    virtual ~TGuiComponent();
    TGuiComponent(const TGuiComponent&) = delete;
    TGuiComponent& operator=(const TGuiComponent&) = delete;

    virtual int Load() { return 0; }
    virtual void Draw();
    virtual void Update();
    virtual void Logic();
    virtual void SetX(int x);
    virtual void SetY(int y);
    virtual void SetWidth(int w);
    virtual void SetHeight(int h);
    virtual void SetAngle(double degrees) { wsfwk_sdl2::screenchanges::Assign(mAngle, degrees); }
    virtual void SetAlpha(int alpha) { wsfwk_sdl2::screenchanges::Assign(mAlpha, alpha); }
    virtual int16_t GetX() const { return static_cast<int16_t>(mDstRect.x); }
    virtual int16_t GetY() const { return static_cast<int16_t>(mDstRect.y); }
    virtual int16_t GetWidth() const { return static_cast<int16_t>(mDstRect.w); }
    virtual int16_t GetHeight() const { return static_cast<int16_t>(mDstRect.h); }
    virtual double GetAngle() const { return mAngle; }
    virtual SDL_Rect GetSrcRect() const { return mSrcRect; }
    virtual void SetSrcRect(SDL_Rect rect)
    {
        if (!SDL_RectEquals(&rect, &mSrcRect)) {
            mSrcRect = rect;
            wsfwk_sdl2::screenchanges::Mark();
        }
    }
    virtual SDL_Rect GetRect() const { return mDstRect; }
    virtual void SetRect(SDL_Rect rect);
    virtual void SetTargetPosition(int x, int y);
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void BeginFadeOut();
    virtual void EndFadeOut();
    virtual void BeginFadeIn();
    virtual void EndFadeIn();

    void Show();
    void Hide();
    void SetVisible(bool visible) { wsfwk_sdl2::screenchanges::Assign(mVisible, visible); }
    bool IsShown() const { return mVisible; }
    bool GetVisible() const { return mVisible; }
    int GetAlpha() const { return mAlpha; }
    std::string GetName() const { return mName; }
    TGuiComponent* GetParent() const { return mpParent; }
    void SetParent(TGuiComponent* parent) { mpParent = parent; }
    SDL_Texture* GetTexture() const { return mpTexture; }
    void FadeIn();
    void FadeOut();
    bool IsFadingIn() const { return mFadingIn; }
    bool IsFadingOut() const { return mFadingOut; }
    const TAnimation& GetFade() const { return mFade; }
    void SetBlendMode(int32_t code);
    int32_t GetBlendMode() const;

    TGuiComponent* AddChild(TGuiComponent* child);
    int RemoveChild(TGuiComponent* child, int deleteFlag);
    int RemoveChild(const std::string& name, int deleteFlag);
    TGuiComponent* FindChild(const std::string& name) const;
    bool HasChild(const TGuiComponent* child) const;
    int BringChildToFront(TGuiComponent* child);
    int SendChildToBack(TGuiComponent* child);
    const std::vector<TGuiComponent*>& GetChildren() const { return mChildren; }

protected:
    bool mFadingOut = false;
    bool mFadingIn = false;
    int mRelX;
    int mRelY;
    TGuiComponent* mpParent = nullptr;
    std::vector<TGuiComponent*> mChildren;   // owned; drawing order, last on top
    TAnimation mFade{kFadeMs, 0, 0.0f, 255.0f};
    SDL_Texture* mpTexture = nullptr;        // set by the subclass, which decides its ownership
    int32_t mSavedBlendMode = BLEND_BLEND;
    SDL_Rect mSrcRect;
    SDL_Rect mDstRect;
    double mAngle = 0.0;
    bool mVisible = true;
    int mAlpha = 255;
    int mTargetX;
    int mTargetY;
    bool mTargetRight = false;
    bool mTargetBelow = false;
    std::string mName;

private:
    // Runs the fade animation towards out (true) or in from the current tick.
    void StartFade(bool out);
};
