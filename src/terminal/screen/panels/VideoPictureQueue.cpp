/*
 * Lays out YUV420P pictures in one buffer and chooses which queued picture a presentation step
 * shows. Make and Plane must agree on the plane sizes. Present advances the play clock, drops late
 * pictures and moves the front one out to the caller.
 */
#include "screen/panels/VideoPictureQueue.h"

VideoPicture VideoPicture::Make(int width, int height, double time)
{
    VideoPicture picture;
    picture.time = time;
    picture.width = width;
    picture.height = height;
    const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t chroma = static_cast<size_t>(picture.ChromaWidth()) * static_cast<size_t>(picture.ChromaHeight());
    // Odd sizes round the chroma up: 5 x 3 needs 15 + 2 * (3 * 2) = 27 bytes.
    picture.data.resize(luma + 2 * chroma);
    return picture;
}

uint8_t* VideoPicture::Plane(int plane)
{
    return const_cast<uint8_t*>(static_cast<const VideoPicture*>(this)->Plane(plane));
}

const uint8_t* VideoPicture::Plane(int plane) const
{
    const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t chroma = static_cast<size_t>(ChromaWidth()) * static_cast<size_t>(ChromaHeight());
    switch (plane) {
    case 0:
        return data.data();
    case 1:
        return data.data() + luma;
    default:
        return data.data() + luma + chroma;
    }
}

size_t VideoPictureQueue::Bytes() const
{
    size_t bytes = 0;
    for (const VideoPicture& picture : mPictures)
        bytes += picture.data.size();
    return bytes;
}

std::optional<VideoPicture> VideoPictureQueue::Present(uint64_t elapsedMs, bool& startedRun)
{
    startedRun = false;
    if (mPictures.empty())
        return std::nullopt;
    if (!mStarted) {
        mPlayClockMs = 0;
        mStarted = true;
        startedRun = true;
    } else {
        mPlayClockMs += static_cast<int>(elapsedMs);
    }
    auto frontMs = [this] { return static_cast<int>(1000.0 * mPictures.front().time); };
    int diff = mPlayClockMs - frontMs();
    if (diff < -kFarAheadMs && mPlayClockMs == 0) {
        mPictures.pop_front();
        if (mPictures.empty())
            return std::nullopt;
        diff = mPlayClockMs - frontMs();
    }
    // With the clock at 100 and pictures at 40 and 80, the first lags 60 and goes; the second lags
    // 20 and is shown. The last picture stays however late it is.
    while (diff >= kLagDropMs && mPictures.size() > 1) {
        mPictures.pop_front();
        diff = mPlayClockMs - frontMs();
    }
    // The clock takes the shown picture's time, so lag never carries over into the next step.
    mPlayClockMs = frontMs();
    VideoPicture shown = std::move(mPictures.front());
    mPictures.pop_front();
    return shown;
}
