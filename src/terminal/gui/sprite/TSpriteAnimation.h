#pragma once
// A drawable component that plays a sequence of frames from a sprite atlas (an XML description
// with root TextureAtlas and its image) or from a strip image (".png", equal frames side by side or
// one above the other). The frame rectangles are known when the constructor returns; an atlas image
// is read and cut into one surface per frame on a thread of the animation's own, so that building
// screens never waits for large pictures, and Draw never waits for it either: it draws nothing
// until the loader has finished. Each frame's texture is made on the draw thread when the frame is
// first drawn. The animation advances by elapsed time (the time seam's ticks) at a frame rate, in
// one of three modes: following a target frame, looping, or playing once.
//
// Threads: the loader thread only reads the image and writes the frames' surfaces, then posts its
// semaphore; everything else runs on the GUI threads (the draw thread, or the main loop's GUI logic
// under the application's GUI lock). Every operation that touches the frames' pictures, except
// Draw, first waits for the loader to end.
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_semaphore;
struct SDL_Thread;
struct TSprite;

class TSpriteAnimation : public TGuiComponent {
public:
    enum Mode : int32_t { MODE_FOLLOW = 0, MODE_LOOP = 1, MODE_ONCE = 2 };
    // A frame of exactly this size keeps its surface and makes its texture only for the drawing,
    // so that full-screen frames hold one picture in memory, not two.
    static constexpr int kFullScreenWidth = 1920;
    static constexpr int kFullScreenHeight = 1080;

    // atlasName: empty for no frames; containing ".png" for a strip of width x height frames;
    // otherwise an atlas, atlasName + ".xml".
    TSpriteAnimation(SDL_Renderer* renderer, int x, int y, int width, int height, const std::string& atlasName,
                     int32_t mode, const std::string& name);
    ~TSpriteAnimation() override;

    // Advances by the time since the previous draw and draws the current frame. Never waits.
    void Draw() override;
    // Draws frame index at the rectangle's x and y (sized as Draw sizes it), without advancing.
    void DrawFrame(int32_t index, int x, int y, int width, int height);
    // A new texture (the caller's) of the frame's untrimmed size holding the frame at its offset,
    // turned back when it is stored turned; null when index is not a frame.
    SDL_Texture* GetFrameTexture(int32_t index);
    // The same as GetFrameTexture: the frame rendered once into a texture of its own (the caller's),
    // after the loader has finished.
    SDL_Texture* RenderFrameTexture(int32_t index) { return GetFrameTexture(index); }
    // Plays the frames in the opposite order from now on (a closing animation made of an opening's
    // frames). Waits for the loader first, so the order is never changed while frames are cut; the
    // frames themselves stay shared with any animation they were copied from.
    void ReverseFrames();
    // Clamps the frame to the frames, makes it the target, and unless animate is 1 the current frame.
    void GoToFrame(int32_t frame, int32_t animate);
    void GoToFraction(int32_t animate, double fraction);
    // Takes over the other animation's frames (shared), frame size, loop range and blend mode.
    void CopyFrom(TSpriteAnimation& other);
    // Plays again from frame 0; timing restarts at the next draw.
    void Reset();
    bool IsFinished() const { return mEndReached && mMode != MODE_LOOP; }

    int32_t GetCurrentFrame() const { return mCurrentFrame; }
    int32_t GetTargetFrame() const { return mTargetFrame; }
    int32_t GetFrameCount() const { return static_cast<int32_t>(mFrames.size()); }
    int32_t GetFrameWidth() const { return mFrameWidth; }
    int32_t GetFrameHeight() const { return mFrameHeight; }
    int32_t GetMode() const { return mMode; }
    float GetFrameRate() const { return mFrameRate; }
    // Frames per second (the style sprite widget sets 50 or 1000); a rate of 0 or below stands still.
    void SetFrameRate(float framesPerSecond) { mFrameRate = framesPerSecond; }
    void SetScale(double x, double y);
    const std::string& GetBlendModeName() const { return mBlendModeName; }
    // Red in the lowest byte, then green, blue and alpha.
    uint32_t GetBackgroundColor() const;
    const std::string& GetAtlasImagePath() const { return mAtlasImagePath; }
    // Whether a loader thread is recorded (not yet joined).
    bool IsLoading() const { return mpLoaderThread != nullptr; }
    // The frame record (shared), or null; for the display widgets built on the animation.
    std::shared_ptr<TSprite> GetFrame(int32_t index) const;

private:
    void LoadAtlas(const std::string& path);
    void LoadStrip(const std::string& path);
    static int LoaderThreadBody(void* animation);
    // Loader thread: reads the atlas image and cuts every frame's surface, then posts.
    void LoadFrames();
    void WaitForLoader();
    // Makes the frame's texture from its surface; the surface is released unless keepSurface.
    void MakeTexture(TSprite& frame, bool keepSurface) const;
    // Places the frame from (x, y) and copies it; steps shared by Draw and DrawFrame.
    void DrawAt(TSprite& frame, int x, int y);

    SDL_Rect mStripRect;
    int32_t mMode;
    std::string mBlendModeName = "BLEND";
    double mScaleX = 1.0;
    double mScaleY = 1.0;
    bool mEndReached = false;
    uint32_t mLastTick = 0;
    float mFrameRate = 1000.0f / 42.0f;
    float mFrameFraction = 0.0f;
    int32_t mCurrentFrame = 0;
    int32_t mTargetFrame = 0;
    int32_t mLoopFirst = 0;
    int32_t mLoopLast = -1;
    int32_t mFrameWidth = 0;
    int32_t mFrameHeight = 0;
    uint8_t mBackground[4] = {0, 0, 0, 255};
    std::string mAtlasImagePath;
    SDL_Thread* mpLoaderThread = nullptr;
    SDL_semaphore* mpLoaderDone = nullptr;
    std::vector<std::shared_ptr<TSprite>> mFrames;
};
