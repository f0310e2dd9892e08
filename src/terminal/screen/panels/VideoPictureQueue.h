#pragma once
// The pictures of a video file waiting to be shown, and the rule that picks one per drawn frame.
// A picture is a YUV420P image of its own (three planes in one buffer) with its time in seconds.
// The queue knows nothing of FFmpeg or SDL, so its rules are tested on pictures made by hand.
//
// Threads: the caller guards a queue with its own mutex (the video control's).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

struct VideoPicture {
    double time = 0.0;   // seconds from the start of the file
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;   // Y (width x height), then U and V (half width x half height each)

    // A picture of the size with its planes allocated (black is not set: the decoder fills it).
    static VideoPicture Make(int width, int height, double time);
    int Pitch(int plane) const { return plane == 0 ? width : ChromaWidth(); }
    uint8_t* Plane(int plane);
    const uint8_t* Plane(int plane) const;
    int ChromaWidth() const { return (width + 1) / 2; }
    int ChromaHeight() const { return (height + 1) / 2; }
};

class VideoPictureQueue {
public:
    // Pictures lagging this far behind the play clock are dropped while one remains.
    static constexpr int kLagDropMs = 40;
    // A first picture further ahead than this at the start of a run is dropped once.
    static constexpr int kFarAheadMs = 1000;

    void Push(VideoPicture picture) { mPictures.push_back(std::move(picture)); }
    size_t Size() const { return mPictures.size(); }
    bool Empty() const { return mPictures.empty(); }
    void Clear() { mPictures.clear(); }
    size_t Bytes() const;

    // One presentation step elapsedMs after the previous one. The first step of a run starts the
    // play clock at 0 and sets startedRun. Answers the picture to show, or nothing.
    std::optional<VideoPicture> Present(uint64_t elapsedMs, bool& startedRun);

    // A new run: the next step starts the play clock at 0.
    void Restart() { mStarted = false; }
    void ResetClock(int clockMs) { mPlayClockMs = clockMs; mStarted = false; }
    bool IsStarted() const { return mStarted; }
    int GetPlayClock() const { return mPlayClockMs; }

private:
    std::deque<VideoPicture> mPictures;
    int mPlayClockMs = -1;
    bool mStarted = false;
};
