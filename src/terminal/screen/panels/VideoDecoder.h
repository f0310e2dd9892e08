#pragma once
// The decoding side of the video control: one thread per load that reads a file ("video:local")
// into a bounded queue of pictures, or a camera stream ("video:stream") into one latest picture,
// both converted to YUV420P. FFmpeg stays inside VideoDecoder.cpp.
//
// Threads: the decoder thread of its own; the draw thread takes pictures (PresentFile waits for
// the lock only while a picture is queued or taken, never for a read; TakeStreamPicture only
// tries it); the main thread starts, restarts and stops. Stop returns within a bound: every read
// is interrupted once the control stops or its read deadline passes.
#include "screen/panels/VideoPictureQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct VideoDecoderFFmpeg;

class VideoDecoder {
public:
    // A blocking read of a file is abandoned after this long.
    static constexpr uint32_t kFileReadMs = 1500;
    // Connect and read bound of a camera stream, and the wait of a load for its opening.
    static constexpr uint32_t kStreamReadMs = 3000;
    // Pacing of a failing stream: from the first to the largest pause, doubling.
    static constexpr uint32_t kStreamBackoffFirstMs = 100;
    static constexpr uint32_t kStreamBackoffMaxMs = 5000;
    // Failed reads in a row after which the stream is opened again.
    static constexpr int kStreamReopenAfter = 3;

    // Answers whether the text names a camera stream ("http://", "https://" or "rtsp://").
    static bool IsStreamAddress(const std::string& source);
    // The reason a stream address is refused ("" when it may be opened).
    static std::string RefusedStreamReason(const std::string& source);
    // The address with its user and password part replaced by "***", for log lines.
    static std::string RedactAddress(const std::string& source);
    // Extra copies or skipped packets for "SlowDownVideo"/"SpeedUpVideo" at a frame rate.
    static int CountForRate(int framesPerSecond);

    // queueLimit <= 0: no limit.
    VideoDecoder(std::string source, int queueLimit);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // A file: starts its thread, 0. A stream: starts its thread and waits (bounded) until the
    // stream is open: 0, or -1 when it could not be opened.
    int Start();
    // Ends the thread (bounded) and frees every picture.
    void Stop();

    // ---- draw thread ---------------------------------------------------------------------
    struct Presented {
        std::optional<VideoPicture> picture;
        bool startedRun = false;   // the first picture of a run ("[AVI] Start playing video")
        bool ended = false;        // a file that does not loop has been shown to its end
    };
    Presented PresentFile(uint64_t elapsedMs);
    // Copies the latest camera picture when the lock is free and one came since the last copy.
    bool TakeStreamPicture(VideoPicture& out);

    // ---- main thread ---------------------------------------------------------------------
    void SetLooping(bool on);
    void SetMuted(bool on) { mMuted.store(on); }
    // The next presentation step starts the run clock again.
    void RestartClock();
    void SlowDown();
    void SpeedUp();
    // Restarts the file at ms (0 .. duration); refused for frame rates of 0 or above 1000.
    bool SeekTo(int ms);

    bool IsStream() const { return mStream; }
    int GetFramesPerSecond() const { return mFramesPerSecond.load(); }
    int GetWidth() const { return mWidth.load(); }
    int GetHeight() const { return mHeight.load(); }
    int GetDurationMs() const { return mDurationMs.load(); }
    size_t GetQueuedPictures() const;
    size_t GetPeakQueueBytes() const { return mPeakQueueBytes.load(); }
    bool IsThreadDone() const { return mThreadDone.load(); }
    // Nothing more comes until the draw side acts: the whole file is read and not yet taken
    // back to its start, or the thread has ended.
    bool IsAtEnd() const;
    const std::string& GetSource() const { return mSource; }

private:
    friend struct VideoDecoderFFmpeg;
    void RunFile();
    void RunStream();
    // Decoder side: waits until the queue has room; false when stopping.
    bool WaitForRoom();
    void QueuePicture(VideoPicture picture, int copies);
    // The interrupt test of every blocking FFmpeg call of this decoder.
    bool ShouldInterrupt() const;
    void ArmReadDeadline(uint32_t ms);

    const std::string mSource;
    const bool mStream;
    const int mQueueLimit;

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    VideoPictureQueue mQueue;                 // guarded by mMutex
    VideoPicture mStreamPicture;              // guarded by mMutex
    bool mStreamPictureNew = false;           // guarded by mMutex
    bool mEndOfFile = false;                  // guarded by mMutex
    bool mDrained = false;                    // guarded by mMutex
    int mSlowDownCopies = 0;                  // guarded by mMutex
    int mSpeedUpSkips = 0;                    // guarded by mMutex
    int mSeekMs = -1;                         // guarded by mMutex; a restart the thread owes
    std::atomic<bool> mLooping{false};
    std::atomic<bool> mMuted{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mThreadDone{false};
    // Steady milliseconds after which a blocking read is abandoned; 0 = none. Per decoder.
    std::atomic<int64_t> mReadDeadline{0};
    std::atomic<int> mFramesPerSecond{-1};
    std::atomic<int> mWidth{0};
    std::atomic<int> mHeight{0};
    std::atomic<int> mDurationMs{0};
    std::atomic<size_t> mPeakQueueBytes{0};
    // Stream opening, reported to Start.
    enum class OpenState { Pending, Open, Failed };
    OpenState mOpenState = OpenState::Pending;   // guarded by mMutex
    std::thread mThread;
};
