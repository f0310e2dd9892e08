#pragma once
// One video on the player screen: a local file (the jackpot film) played from a bounded queue of
// pictures, one picture per drawn frame, or a live camera stream showing its latest picture. The
// control moves between its home rectangle and a zoom rectangle in 20 steps on the zoom actions,
// can cut crop margins off the picture and repeats or skips frames on request. Its only owner is
// the video panel, which loads it and draws it from its own draw step.
//
// Threads: Draw, the presentation and the zoom task on the draw thread; loads, closes, restarts
// and the action listeners on the main thread (never at the same time as the draw thread). The
// decoding runs on a thread of its own per load (VideoDecoder), which never holds the draw.
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Renderer;
class VideoDecoder;
struct VideoPicture;
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TVideoControl2 : public TGuiComponent {
public:
    // The number of zoom steps and the period of the zoom task in ms.
    static constexpr int kZoomSteps = 20;
    // A pause longer than this between two drawn frames shows nothing in that frame.
    static constexpr uint64_t kPauseMs = 100;

    TVideoControl2(SDL_Renderer* renderer, int x, int y, int width, int height, const std::string& name);
    ~TVideoControl2() override;

    // Starts a file or a camera stream (a source starting with "http://", "https://" or
    // "rtsp://"). The control stays hidden until shown. -1 when it is loaded already, the file
    // is missing, the stream address is refused or the stream cannot be opened.
    int LoadVideo(const std::string& source, bool limitQueue, int queueLimit);
    // Stops the decoder (bounded) and frees everything of the current load. 0.
    int CloseVideo();

    void Draw() override;
    void OnShow() override;
    void OnHide() override {}
    // One presentation step: takes the picture of this frame and, when a texture exists,
    // uploads it. True when a new picture was taken. Draw calls it.
    bool Present();

    void SetZoomRect(int x, int y, int width, int height);
    SDL_Rect GetHomeRect() const { return mHome; }
    SDL_Rect GetZoomRect() const { return mZoom; }
    SDL_Rect GetZoomStep() const { return mZoomStep; }
    bool IsZoomed() const { return mZoomed; }
    bool IsAutoZoom() const { return mAutoZoom; }
    void SetCrop(int top, int bottom, int left, int right);
    void SetLooping();
    void Mute();
    void Unmute();
    bool IsMuted() const { return mMuted; }
    void DisableAutoZoom() { mAutoZoom = false; }
    // Restarts the file at ms (0 .. its duration).
    void SeekTo(int ms);
    bool IsLoaded() const { return mLoaded; }
    bool IsStream() const { return mStream; }
    const std::string& GetSource() const { return mSource; }
    int GetFramesPerSecond() const;
    // Pictures waiting in the queue, and the most the queue held (bytes) during this load.
    size_t GetQueuedPictures() const;
    size_t GetPeakQueueBytes() const;
    // The decoder waits for the draw side at the end of the file, or has ended; false without a load.
    bool IsDecoderAtEnd() const;
    // The play clock of the last picture shown (-1 after a load).
    int GetPlayClock() const { return mPlayClockMs; }
    uint64_t GetShownPictures() const { return mShownPictures; }
    // One run of the zoom task (draw thread).
    void Resize();
    wsfwk_sdl2::TTimedTaskHandler* GetZoomTask() const { return mpZoomTask; }

private:
    void OnToggleVideoSize();
    void OnVideoZoomIn();
    void OnVideoZoomOut();
    void OnForceVideoZoomOut();
    void OnSlowDownVideo();
    void OnSpeedUpVideo();
    void ArmZoom();
    void Upload(const VideoPicture& picture);
    void DestroyTexture();

    std::unique_ptr<VideoDecoder> mpDecoder;
    std::unique_ptr<VideoPicture> mpStreamPicture;   // the stream's copy buffer, reused
    std::string mSource;
    bool mLoaded = false;
    bool mStream = false;
    bool mLooping = false;
    bool mMuted = false;
    bool mZoomed = false;
    bool mAutoZoom = true;
    int mPlayClockMs = -1;
    uint32_t mLastTick = 0;
    uint64_t mShownPictures = 0;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    SDL_Rect mHome;
    SDL_Rect mZoom{0, 0, 0, 0};
    SDL_Rect mZoomStep{0, 0, 0, 0};
    int mCropTop = 0;
    int mCropBottom = 0;
    int mCropLeft = 0;
    int mCropRight = 0;
    wsfwk_sdl2::TTimedTaskHandler* mpZoomTask = nullptr;   // queued on task queue 1, owned
};
