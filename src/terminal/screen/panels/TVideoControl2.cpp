/*
 * Plays one loaded source into a YV12 texture and moves the picture between two rectangles. A load
 * starts the decoder; the draw step takes at most one picture from it, uploads it and copies the
 * texture; a close drops decoder, texture and buffer so that the next load can begin. The zoom
 * actions set a flag and rearm one timed task, which works out each move from the current
 * geometry. That task and the action listeners are made by the first successful load that finds an
 * application, and they outlive a close until the destructor removes them.
 */
#include "screen/panels/TVideoControl2.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TCanvas.h"
#include "fwk/platform/TimeSource.h"
#include "gui/TAppGuiModule.h"
#include "screen/panels/VideoDecoder.h"

#include <SDL.h>

#include <sys/stat.h>

namespace {

constexpr const char* kVideoZoomTaskLabel = "TVideoControl2::resize, mKoraki=20";

// Keeps what follows the last slash, so "films/jackpot.avi" gives "jackpot.avi"; a source without
// a slash comes back whole.
std::string VideoBaseName(const std::string& source)
{
    const size_t slash = source.rfind('/');
    return slash == std::string::npos ? source : source.substr(slash + 1);
}

} // namespace

TVideoControl2::TVideoControl2(SDL_Renderer* renderer, int x, int y, int width, int height, const std::string& name)
    : TGuiComponent(renderer, x, y, width, height, name), mHome{x, y, width, height}
{
    // Until a caller sets another one, the zoom rectangle has the home size and sits at 0, 0.
    SetZoomRect(0, 0, width, height);
}

TVideoControl2::~TVideoControl2()
{
    CloseVideo();
    // The listeners go before the object does, since their handlers call its members.
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
    // A queued task leaves through the application's queue; one that is not queued, or has no
    // application left, is deleted here.
    if (mpZoomTask != nullptr) {
        mpZoomTask->Pause();
        if (gApplication != nullptr && mpZoomTask->IsQueued())
            gApplication->RemoveTask(mpZoomTask, true);
        else
            delete mpZoomTask;
    }
}

int TVideoControl2::LoadVideo(const std::string& source, bool limitQueue, int queueLimit)
{
    // This test stands before the first assignment, so a refused second load leaves the running
    // video's state untouched.
    if (mLoaded)
        return -1;
    mSource = source;
    mVisible = false;
    mStream = VideoDecoder::IsStreamAddress(source);
    // Looping and automatic zoom return to their defaults with each load, so SetLooping and
    // DisableAutoZoom must follow the load they are meant for. The mute flag is kept and handed to
    // the new decoder before it starts.
    mLooping = false;
    mPlayClockMs = -1;
    mAutoZoom = true;
    mShownPictures = 0;
    if (mStream) {
        Logf(1, 0, "[AVI ]Loading video - is stream video from camera.");
        const std::string refused = VideoDecoder::RefusedStreamReason(source);
        if (!refused.empty()) {
            Logf(LOG_WARN, 0, "[AVI] Stream address refused, it %s: %s", refused.c_str(),
                 VideoDecoder::RedactAddress(source).c_str());
            mSource.clear();
            return -1;
        }
    } else {
        struct stat info {};
        // Only a regular file passes: an empty name, a missing path or a directory fails before a
        // decoder is made.
        if (source.empty() || stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            mSource.clear();
            return -1;
        }
    }
    mpDecoder = std::make_unique<VideoDecoder>(source, limitQueue ? queueLimit : -1);
    mpDecoder->SetMuted(mMuted);
    if (mpDecoder->Start() < 0) {
        mpDecoder.reset();
        mSource.clear();
        return -1;
    }
    // Done once per control, not once per load. Registering the listeners again would run each
    // handler twice per action, and a doubled toggle would cancel itself.
    if (mpZoomTask == nullptr && gApplication != nullptr) {
        mpZoomTask = new wsfwk_sdl2::TtthMember<TVideoControl2>(this, &TVideoControl2::Resize, kZoomSteps,
                                                                wsfwk_sdl2::TTimedTaskHandler::MODE_KEPT,
                                                                kVideoZoomTaskLabel);
        if (gApplication->AddTask(mpZoomTask, 1) == nullptr)
            Logf(LOG_WARN, 0, "[AVI] The zoom task was not queued");
        // The task rests until ArmZoom gives it a run count and restarts it.
        mpZoomTask->Pause();
        using Handler = wsfwk_sdl2::TahMember<TVideoControl2>;
        const std::pair<const char*, void (TVideoControl2::*)()> listeners[] = {
            {"ToggleVideoSize", &TVideoControl2::OnToggleVideoSize},
            {"VideoZoomIn", &TVideoControl2::OnVideoZoomIn},
            {"VideoZoomOut", &TVideoControl2::OnVideoZoomOut},
            {"ForceVideoZoomOut", &TVideoControl2::OnForceVideoZoomOut},
            {"SlowDownVideo", &TVideoControl2::OnSlowDownVideo},
            {"SpeedUpVideo", &TVideoControl2::OnSpeedUpVideo},
        };
        for (const auto& [name, method] : listeners)
            gApplication->AddActionListener(name, new Handler(this, method), wsfwk_sdl2::AHT_MAIN);
    }
    mLoaded = true;
    return 0;
}

// Also works without a load. The zoom flag, the mute flag, the zoom task and the listeners stay
// for the next load.
int TVideoControl2::CloseVideo()
{
    mPlayClockMs = 0;
    mVisible = false;
    mpDecoder.reset();   // stops and joins the decoder thread
    DestroyTexture();
    mpStreamPicture.reset();
    mSource.clear();
    mLoaded = false;
    return 0;
}

void TVideoControl2::DestroyTexture()
{
    if (mpTexture != nullptr) {
        wsfwk_sdl2::TCanvas::DestroyTexture(mpTexture);
        mpTexture = nullptr;
    }
    mTextureWidth = 0;
    mTextureHeight = 0;
}

void TVideoControl2::OnShow()
{
    mPlayClockMs = 0;
    // Draw takes no pictures while hidden, so the stored tick is old by now. Without a fresh one,
    // the first frame after a longer hidden time would count as a pause and show nothing new.
    mLastTick = MyUtils::GetTicks();
    if (mpDecoder)
        mpDecoder->RestartClock();
}

void TVideoControl2::Upload(const VideoPicture& picture)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || picture.width <= 0 || picture.height <= 0)
        return;
    // The texture is reused while the picture size stays the same. If creation fails, the pointer
    // stays null and the next picture tries again.
    if (mpTexture == nullptr || mTextureWidth != picture.width || mTextureHeight != picture.height) {
        DestroyTexture();
        mpTexture = wsfwk_sdl2::TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_YV12, SDL_TEXTUREACCESS_STREAMING,
                                                       picture.width, picture.height);
        if (mpTexture == nullptr)
            return;
        mTextureWidth = picture.width;
        mTextureHeight = picture.height;
        SetSrcRect(SDL_Rect{0, 0, picture.width, picture.height});
        SDL_SetTextureBlendMode(mpTexture, SDL_BLENDMODE_NONE);
    }
    wsfwk_sdl2::TCanvas::UpdateYUVTexture(mpTexture, nullptr, picture.Plane(0), picture.Pitch(0), picture.Plane(1),
                                          picture.Pitch(1), picture.Plane(2), picture.Pitch(2));
}

bool TVideoControl2::Present()
{
    const uint32_t now = MyUtils::GetTicks();
    // The 32-bit subtraction survives the wrap of the tick counter: from 4294967290 to 10 it gives
    // 16.
    const uint64_t elapsed = static_cast<uint32_t>(now - mLastTick);
    mLastTick = now;
    // The tick is already stored, so a long gap costs one frame: after 250 ms nothing is taken,
    // and a frame 20 ms later passes 20 on. Exactly 100 ms still plays.
    if (elapsed > kPauseMs || !mVisible || !mpDecoder)
        return false;
    if (mStream) {
        if (!mpStreamPicture)
            mpStreamPicture = std::make_unique<VideoPicture>();
        // With no new stream picture the texture keeps the previous one. Streams leave the play
        // clock alone.
        if (!mpDecoder->TakeStreamPicture(*mpStreamPicture))
            return false;
        Upload(*mpStreamPicture);
        ++mShownPictures;
        return true;
    }
    VideoDecoder::Presented step = mpDecoder->PresentFile(elapsed);
    if (step.startedRun)
        Logf(0, 0, "[AVI] Start playing video %s", VideoBaseName(mSource).c_str());
    bool shown = false;
    if (step.picture) {
        // Picture time is in seconds, so 2.5 becomes 2500.
        mPlayClockMs = static_cast<int>(1000.0 * step.picture->time);
        Upload(*step.picture);
        ++mShownPictures;
        shown = true;
    }
    if (step.ended)
        Hide();
    return shown;
}

void TVideoControl2::Draw()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || !mVisible)
        return;
    Present();
    // Present may just have hidden the control at the end of the film, hence the second visibility
    // test. When it took no picture, the texture from an earlier frame is drawn again.
    if (mpTexture == nullptr || !mVisible)
        return;
    SDL_Rect source = mSrcRect;
    if (mCropTop != 0 || mCropBottom != 0 || mCropLeft != 0 || mCropRight != 0) {
        // Margins count in picture pixels: 1920 x 1080 with top 100 and bottom 80 leaves 1920 x
        // 900 starting at row 100.
        const SDL_Rect cropped{mCropLeft, mCropTop, mSrcRect.w - mCropLeft - mCropRight,
                               mSrcRect.h - mCropTop - mCropBottom};
        // Margins meant for a larger camera picture than this one leave nothing: the whole frame.
        if (cropped.w > 0 && cropped.h > 0)
            source = cropped;
    }
    wsfwk_sdl2::TCanvas::Copy(renderer, mpTexture, &source, &mDstRect);
}

void TVideoControl2::SetZoomRect(int x, int y, int width, int height)
{
    mZoom = SDL_Rect{x, y, width, height};
    // The extra 1 makes up for the integer division, so 20 steps reach the target. Going from x
    // 110 to 0 gives 110 / 20 + 1 = 6, and 20 * 6 = 120 covers the distance. The steps come from
    // the current geometry and expect a zoom rectangle that encloses it.
    mZoomStep = SDL_Rect{(GetX() - x) / kZoomSteps + 1, (GetY() - y) / kZoomSteps + 1,
                         (width - GetWidth()) / kZoomSteps + 1, (height - GetHeight()) / kZoomSteps + 1};
}

// Moves each side one step towards the rectangle chosen by mZoomed. The steps overshoot slightly,
// so the min and max calls stop at the target: with step 6, x goes from 2 to -4 and is set back to
// 0. Runs after arrival change nothing.
void TVideoControl2::Resize()
{
    int x = GetX();
    int y = GetY();
    int w = GetWidth();
    int h = GetHeight();
    if (mZoomed) {
        if (x > mZoom.x)
            x -= mZoomStep.x;
        if (y > mZoom.y)
            y -= mZoomStep.y;
        if (w < mZoom.w)
            w += mZoomStep.w;
        if (h < mZoom.h)
            h += mZoomStep.h;
        x = std::max(x, mZoom.x);
        y = std::max(y, mZoom.y);
        w = std::min(w, mZoom.w);
        h = std::min(h, mZoom.h);
    } else {
        if (x < mHome.x)
            x += mZoomStep.x;
        if (y < mHome.y)
            y += mZoomStep.y;
        if (w > mHome.w)
            w -= mZoomStep.w;
        if (h > mHome.h)
            h -= mZoomStep.h;
        x = std::min(x, mHome.x);
        y = std::min(y, mHome.y);
        w = std::max(w, mHome.w);
        h = std::max(h, mHome.h);
    }
    SetX(x);
    SetY(y);
    SetWidth(w);
    SetHeight(h);
}

// Grants a full 20 runs from wherever the picture stands, so a toggle in mid-movement simply turns
// it round. Before the task exists, only the flag has changed.
void TVideoControl2::ArmZoom()
{
    if (mpZoomTask == nullptr)
        return;
    mpZoomTask->SetRepeatCount(kZoomSteps);
    mpZoomTask->Restart();
}

void TVideoControl2::OnToggleVideoSize()
{
    mZoomed = !mZoomed;
    ArmZoom();
}

// Zoom in and zoom out obey the automatic zoom switch; the toggle and the forced zoom out do not.
void TVideoControl2::OnVideoZoomIn()
{
    if (!mAutoZoom)
        return;
    mZoomed = true;
    ArmZoom();
}

void TVideoControl2::OnVideoZoomOut()
{
    if (!mAutoZoom)
        return;
    mZoomed = false;
    ArmZoom();
}

// Jumps home without steps. A zoom task still running needs no stop, because with the flag cleared
// it finds the home rectangle already reached.
void TVideoControl2::OnForceVideoZoomOut()
{
    mZoomed = false;
    SetX(mHome.x);
    SetY(mHome.y);
    SetWidth(mHome.w);
    SetHeight(mHome.h);
}

void TVideoControl2::OnSlowDownVideo()
{
    if (mpDecoder)
        mpDecoder->SlowDown();
}

void TVideoControl2::OnSpeedUpVideo()
{
    if (mpDecoder)
        mpDecoder->SpeedUp();
}

void TVideoControl2::SetCrop(int top, int bottom, int left, int right)
{
    mCropTop = top;
    mCropBottom = bottom;
    mCropLeft = left;
    mCropRight = right;
}

void TVideoControl2::SetLooping()
{
    mLooping = true;
    if (mpDecoder)
        mpDecoder->SetLooping(true);
}

void TVideoControl2::Mute()
{
    mMuted = true;
    if (mpDecoder)
        mpDecoder->SetMuted(true);
}

void TVideoControl2::Unmute()
{
    mMuted = false;
    if (mpDecoder)
        mpDecoder->SetMuted(false);
}

void TVideoControl2::SeekTo(int ms)
{
    if (mpDecoder)
        mpDecoder->SeekTo(ms);
}

// Without a load this gives -1, while the queue figures below give 0.
int TVideoControl2::GetFramesPerSecond() const { return mpDecoder ? mpDecoder->GetFramesPerSecond() : -1; }

size_t TVideoControl2::GetQueuedPictures() const { return mpDecoder ? mpDecoder->GetQueuedPictures() : 0; }

size_t TVideoControl2::GetPeakQueueBytes() const { return mpDecoder ? mpDecoder->GetPeakQueueBytes() : 0; }

bool TVideoControl2::IsDecoderAtEnd() const { return mpDecoder && mpDecoder->IsAtEnd(); }
