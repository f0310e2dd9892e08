/*
 * Decodes a video file or network stream with FFmpeg on a thread of its own and hands YUV420P
 * pictures to the side that shows them. RunFile fills a queue that PresentFile empties by elapsed
 * time; RunStream keeps just the latest picture, which TakeStreamPicture fetches. mMutex guards
 * the queue, the stream picture and the seek and end flags; mChanged wakes whichever side waits,
 * and atomics carry rate, size, stop and read deadline. Start launches the thread, and Stop, also
 * called by the destructor, must join it before the pictures are dropped.
 */
#include "screen/panels/VideoDecoder.h"

#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// The protocols FFmpeg may use for each kind of source.
constexpr const char* kVideoFileProtocols = "file";
// The list must also name the protocols beneath the wanted ones: https runs over tls, and that
// over tcp. "file" is left out, so FFmpeg refuses to open a local file on behalf of a stream.
constexpr const char* kVideoStreamProtocols = "http,https,tls,tcp,rtsp,rtp,udp";

// av_strerror writes a general text even for a code it does not know, so the result can be logged
// as it is.
std::string VideoErrorText(int code)
{
    char text[500] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

// The FFmpeg objects of one run of the decoder thread, freed when it ends.
struct VideoDecoderFFmpeg {
    explicit VideoDecoderFFmpeg(VideoDecoder& owner) : decoder(owner) {}
    // Lets every early return of Open and of the thread functions leave cleanup to this object.
    ~VideoDecoderFFmpeg() { Close(); }
    // A copy would free the same FFmpeg objects twice, and the interrupt callback holds this
    // object's address.
    VideoDecoderFFmpeg(const VideoDecoderFFmpeg&) = delete;
    VideoDecoderFFmpeg& operator=(const VideoDecoderFFmpeg&) = delete;

    // FFmpeg polls this during blocking input; 1 makes the running call give up with an error.
    // That is how Stop and the read deadline reach a stalled read.
    static int Interrupt(void* opaque) { return static_cast<VideoDecoderFFmpeg*>(opaque)->decoder.ShouldInterrupt() ? 1 : 0; }

    // Opens the source and its picture decoder; "" on success, else the reason.
    std::string Open(const std::string& source, const char* protocols, bool stream)
    {
        // Allocated by hand rather than by avformat_open_input, so that the interrupt callback is
        // already in place while the source is being opened.
        format = avformat_alloc_context();
        if (format == nullptr)
            return "no memory";
        format->interrupt_callback.callback = &VideoDecoderFFmpeg::Interrupt;
        format->interrupt_callback.opaque = this;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", protocols, 0);
        if (stream) {
            av_dict_set(&options, "rtsp_transport", "tcp", 0);
            // FFmpeg takes these limits in microseconds, hence the factor 1000, reckoned in 64
            // bits to keep it from overflowing.
            const std::string bound = std::to_string(int64_t{VideoDecoder::kStreamReadMs} * 1000);
            av_dict_set(&options, "rw_timeout", bound.c_str(), 0);
            av_dict_set(&options, "timeout", bound.c_str(), 0);
        }
        decoder.ArmReadDeadline(stream ? VideoDecoder::kStreamReadMs : VideoDecoder::kFileReadMs);
        const int opened = avformat_open_input(&format, source.c_str(), nullptr, &options);
        // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
        // on success and failure alike.
        av_dict_free(&options);
        if (opened < 0) {
            format = nullptr;   // freed by avformat_open_input
            return VideoErrorText(opened);
        }
        // Probing reads from the source again, so it gets a fresh deadline instead of what opening
        // left over.
        decoder.ArmReadDeadline(stream ? VideoDecoder::kStreamReadMs : VideoDecoder::kFileReadMs);
        if (avformat_find_stream_info(format, nullptr) < 0)
            return "no stream info";
        // The first video stream wins; packets of the others are dropped later by this index.
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                videoIndex = static_cast<int>(i);
                break;
            }
        }
        if (videoIndex < 0)
            return "no video stream";
        AVStream* video = format->streams[videoIndex];
        const AVCodec* codec = avcodec_find_decoder(video->codecpar->codec_id);
        if (codec == nullptr)
            return "unsupported video codec";
        context = avcodec_alloc_context3(codec);
        if (context == nullptr || avcodec_parameters_to_context(context, video->codecpar) < 0)
            return "no codec context";
        context->skip_frame = AVDISCARD_NONE;
        context->delay = 0;
        if (avcodec_open2(context, codec, nullptr) < 0)
            return "codec not opened";
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (frame == nullptr || packet == nullptr)
            return "no memory";
        // H.264 uses the average rate, other codecs the base rate. The division is whole-numbered,
        // so 30000/1001 gives 29, and a rate below 1 gives 0, which RunStream treats as a failed
        // open.
        const AVRational rate = video->codecpar->codec_id == AV_CODEC_ID_H264 ? video->avg_frame_rate : video->r_frame_rate;
        const int fps = rate.den != 0 ? rate.num / rate.den : 0;
        decoder.mFramesPerSecond.store(fps);
        decoder.mWidth.store(context->width);
        decoder.mHeight.store(context->height);
        // Length comes from the frame count: 250 frames at 25 per second are 10000 ms. Containers
        // that do not state a count give 0, and SeekTo then accepts only position 0.
        decoder.mDurationMs.store(fps > 0 ? static_cast<int>(1000 * video->nb_frames / fps) : 0);
        timeBase = av_q2d(video->time_base);
        return {};
    }

    // The decoded frame as a YUV420P picture of its own (the scaler made on first use).
    bool Convert(VideoPicture& picture, double time)
    {
        if (frame->width <= 0 || frame->height <= 0)
            return false;
        // The cached scaler is reused while size and pixel format stay the same and is rebuilt
        // when they change, so a source may change its picture size midway.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      frame->width, frame->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                      nullptr);
        if (scaler == nullptr)
            return false;
        picture = VideoPicture::Make(frame->width, frame->height, time);
        // The scaler writes straight into the new picture's three planes, so nothing points into
        // the FFmpeg frame afterwards.
        uint8_t* planes[4] = {picture.Plane(0), picture.Plane(1), picture.Plane(2), nullptr};
        int pitches[4] = {picture.Pitch(0), picture.Pitch(1), picture.Pitch(2), 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
        return true;
    }

    // The clock step: a picture without a time takes the predicted one.
    double PictureTime()
    {
        // A missing timestamp and a time of 0 are treated alike: the predicted clock is used. With
        // a time base of 0.04 s, stamp 1 gives 0.04 and predicts 0.08 for the next picture; a
        // repeat_pict of 1 adds another half step, predicting 0.10.
        const int64_t stamp = frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : frame->best_effort_timestamp;
        double t = static_cast<double>(stamp) * timeBase;
        if (t != 0.0)
            videoClock = t;
        else
            t = videoClock;
        videoClock += timeBase + 0.5 * timeBase * frame->repeat_pict;
        return t;
    }

    // May run more than once, since each pointer is null afterwards and the free functions accept
    // null. RunFile calls it before the destructor does.
    void Close()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
        if (format != nullptr)
            avformat_close_input(&format);
        videoIndex = -1;
    }

    VideoDecoder& decoder;
    AVFormatContext* format = nullptr;
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int videoIndex = -1;
    double timeBase = 0.0;
    // Predicted time of the next picture in seconds; a seek sets it back to 0.
    double videoClock = 0.0;
};

// Looks only at the beginning of the text and minds its case. Whatever does not match is handled
// by RunFile as a local file.
bool VideoDecoder::IsStreamAddress(const std::string& source)
{
    for (const char* prefix : {"http://", "https://", "rtsp://"}) {
        if (source.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

// An empty result means no objection. The words are sought anywhere in the address, its query
// included, and ".m3u" also catches a name such as "list.M3U8".
std::string VideoDecoder::RefusedStreamReason(const std::string& source)
{
    std::string lower = source;
    // The unsigned char parameter matters: tolower is undefined for negative values, which plain
    // char can give for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"file:", "concat:", "subfile:", "data:", "pipe:"}) {
        if (lower.find(word) != std::string::npos)
            return std::string("names the local protocol \"") + word + "\"";
    }
    for (const char* word : {".m3u", ".pls", ".ffconcat"}) {
        if (lower.find(word) != std::string::npos)
            return "names a playlist";
    }
    return {};
}

std::string VideoDecoder::RedactAddress(const std::string& source)
{
    const size_t scheme = source.find("://");
    if (scheme == std::string::npos)
        return source;
    const size_t hostStart = scheme + 3;
    const size_t hostEnd = source.find_first_of("/?#", hostStart);
    // The last '@' before the path, query or fragment is taken, so a password that contains '@' is
    // hidden whole, and an '@' in the path does not count.
    const size_t at = source.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at == std::string::npos || at < hostStart)
        return source;
    return source.substr(0, hostStart) + "***" + source.substr(at);
}

int VideoDecoder::CountForRate(int framesPerSecond)
{
    if (framesPerSecond <= 0)
        return 0;
    // The frames that fit in 100 ms, less one. At 25 per second a frame lasts 40 ms, 2.5 fit, cut
    // to 2, so the result is 1; at 50 it is 4, and at 10 it is 0.
    return std::max(0, static_cast<int>(100 / (1000.0 / framesPerSecond)) - 1);
}

VideoDecoder::VideoDecoder(std::string source, int queueLimit)
    : mSource(std::move(source)), mStream(IsStreamAddress(mSource)), mQueueLimit(queueLimit)
{
}

VideoDecoder::~VideoDecoder() { Stop(); }

int VideoDecoder::Start()
{
    av_log_set_level(AV_LOG_QUIET);
    // For a file 0 means only that the thread was started; a failed open shows later through
    // IsAtEnd.
    if (!mStream) {
        mThread = std::thread([this] { RunFile(); });
        return 0;
    }
    avformat_network_init();
    mThread = std::thread([this] { RunStream(); });
    std::unique_lock<std::mutex> lock(mMutex);
    // Waits until RunStream reports its first attempt, and a little longer than one read may take.
    // No decision in that time counts as failure.
    const bool decided = mChanged.wait_for(lock, std::chrono::milliseconds(kStreamReadMs + 500),
                                           [this] { return mOpenState != OpenState::Pending; });
    if (decided && mOpenState == OpenState::Open)
        return 0;
    // Must be released before Stop, which takes the same mutex and then joins a thread that may
    // need it too.
    lock.unlock();
    Stop();
    return -1;
}

void VideoDecoder::Stop()
{
    {
        // Set under the mutex so that a thread that has just tested its wait condition but is not
        // yet asleep cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(mMutex);
        mStop.store(true);
        mDrained = true;
    }
    mChanged.notify_all();
    // The join comes before the clearing, since the thread could otherwise still add pictures. A
    // second Stop finds nothing to join and does no harm.
    if (mThread.joinable())
        mThread.join();
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.Clear();
    mStreamPicture = VideoPicture();
}

bool VideoDecoder::ShouldInterrupt() const
{
    if (mStop.load())
        return true;
    // A deadline of 0 means none has been set yet.
    const int64_t deadline = mReadDeadline.load();
    return deadline != 0 && MyUtils::SteadyMillis() > deadline;
}

// Replaces the former deadline. Nothing clears it afterwards, so it must be set anew before each
// call that may block, or an old one would cut that call short.
void VideoDecoder::ArmReadDeadline(uint32_t ms) { mReadDeadline.store(MyUtils::SteadyMillis() + ms); }

// False means stop. A pending seek also ends the wait, since the queue may be full just then. With
// limit 10 decoding goes on at 10 pictures and sleeps at 11; a limit of 0 or less means no limit.
bool VideoDecoder::WaitForRoom()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] {
        return mStop.load() || mSeekMs >= 0 || mQueueLimit <= 0 || mQueue.Size() <= static_cast<size_t>(mQueueLimit);
    });
    return !mStop.load();
}

void VideoDecoder::QueuePicture(VideoPicture picture, int copies)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mSeekMs >= 0)
        return;   // a restart is owed: pictures of the old position are not shown
    // The picture enters the queue copies + 1 times; the last entry takes over the original.
    for (int i = 0; i < copies; ++i)
        mQueue.Push(picture);
    mQueue.Push(std::move(picture));
    mPeakQueueBytes.store(std::max(mPeakQueueBytes.load(), mQueue.Bytes()));
}

void VideoDecoder::RunFile()
{
    pthread_setname_np(pthread_self(), "video:local");
    Logf(0, 0, "[AVI] Loading video %s", mSource.c_str());
    VideoDecoderFFmpeg av(*this);
    const std::string failed = av.Open(mSource, kVideoFileProtocols, false);
    if (!failed.empty()) {
        Logf(LOG_WARN, 0, "[AVI] LoadVideo ERROR: %s: %s", failed.c_str(), mSource.c_str());
        // Makes IsAtEnd true and SeekTo refuse, which is how the other side learns that the file
        // did not open.
        mThreadDone.store(true);
        mChanged.notify_all();
        return;
    }
    // True from the end of the file until the next seek: no packets are read then, the decoder
    // only gives out the frames it still holds.
    bool draining = false;
    while (!mStop.load()) {
        if (!WaitForRoom())
            break;
        // -1 throws the next packet away, 0 shows the picture once, and n shows it n + 1 times.
        int copies = 0;
        int restartMs = -1;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Takes the request and resets it to -1 in one step under the lock. A seek goes first;
            // pending skips and copies wait for a later pass.
            std::swap(restartMs, mSeekMs);
            if (restartMs < 0 && mSpeedUpSkips > 0 && !draining) {
                // The packet is read and thrown away below.
                copies = -1;
                --mSpeedUpSkips;
            } else if (restartMs < 0) {
                copies = mSlowDownCopies;
                mSlowDownCopies = 0;
            }
        }
        if (restartMs >= 0) {
            const AVStream* video = av.format->streams[av.videoIndex];
            // Converts milliseconds to the stream's own units: 2000 ms at a time base of 1/12800
            // is 25600.
            const int64_t target = av_rescale_q(restartMs, AVRational{1, 1000}, video->time_base);
            ArmReadDeadline(kFileReadMs);
            // Going backward lands on a key frame at or before the target, where decoding can
            // begin. If the seek fails, reading goes on from the present position.
            if (av_seek_frame(av.format, av.videoIndex, target, AVSEEK_FLAG_BACKWARD) < 0)
                fprintf(stderr, "[AVI] %s: error while seeking\n", mSource.c_str());
            // Drops frames of the old position and also ends the decoder's drained state; after
            // the null packet it would otherwise take no more input.
            avcodec_flush_buffers(av.context);
            av.videoClock = 0.0;
            draining = false;
            // Flags and queue change together, so PresentFile cannot see an empty queue with the
            // old end flag still set.
            std::lock_guard<std::mutex> lock(mMutex);
            mEndOfFile = false;
            mDrained = false;
            mQueue.Restart();
            continue;
        }
        if (!draining) {
            ArmReadDeadline(kFileReadMs);
            const int read = av_read_frame(av.format, av.packet);
            if (read >= 0) {
                const bool picturePacket = av.packet->stream_index == av.videoIndex;
                // Sound and other streams are dropped: nothing plays them.
                if (copies >= 0 && picturePacket)
                    avcodec_send_packet(av.context, av.packet);
                // The packet is reused for each read, so its data is released on every path,
                // dropped packets included.
                av_packet_unref(av.packet);
                if (copies < 0 || !picturePacket)
                    continue;
            } else {
                // A null packet asks the decoder for the frames it still holds back. A read error
                // is treated the same way as the end of the file.
                avcodec_send_packet(av.context, nullptr);
                draining = true;
                copies = 0;
            }
        }
        int received = 0;
        // One packet can yield no picture or several; only the first of them gets the extra
        // copies.
        while (avcodec_receive_frame(av.context, av.frame) == 0) {
            ++received;
            VideoPicture picture;
            const double time = av.PictureTime();
            if (av.Convert(picture, time))
                QueuePicture(std::move(picture), copies);
            copies = 0;
            av_frame_unref(av.frame);
        }
        // While draining, the loop goes on until a pass brings no more frames.
        if (!draining || received > 0)
            continue;
        // The whole file is queued.
        std::unique_lock<std::mutex> lock(mMutex);
        mEndOfFile = true;
        // Without looping the thread ends here, so looping switched on later does not revive it,
        // and SeekTo refuses from then on.
        if (!mLooping.load())
            break;
        // Waits until PresentFile has shown the last queued picture, because the restart resets
        // the queue. A SeekTo ends the wait early.
        mChanged.wait(lock, [this] { return mDrained || mStop.load() || mSeekMs >= 0; });
        if (mStop.load())
            break;
        // The loop's restart takes the same path as a SeekTo(0); a position already asked for is
        // kept.
        if (mSeekMs < 0)
            mSeekMs = 0;
    }
    av.Close();
    mThreadDone.store(true);
    mChanged.notify_all();
}

void VideoDecoder::RunStream()
{
    pthread_setname_np(pthread_self(), "video:stream");
    const std::string shown = RedactAddress(mSource);
    // The pause doubles with each failure up to kStreamBackoffMaxMs and returns to the first value
    // after a successful read.
    uint32_t pauseMs = kStreamBackoffFirstMs;
    bool everOpened = false;
    bool failing = false;   // logged state: the last line said the stream fails
    while (!mStop.load()) {
        // Made anew on each pass, so a reopened stream starts without leftovers of the broken
        // connection.
        VideoDecoderFFmpeg av(*this);
        const std::string failed = av.Open(mSource, kVideoStreamProtocols, true);
        if (failed.empty() && mFramesPerSecond.load() > 0) {
            if (!everOpened) {
                Logf(1, 0, "Stream video load ok -> creating thread.");
                std::lock_guard<std::mutex> lock(mMutex);
                // Start is waiting for this; from now on a lost stream is tried again instead of
                // reported as failed.
                mOpenState = OpenState::Open;
                mChanged.notify_all();
            } else if (failing) {
                Logf(1, 0, "[AVI] Stream video open again: %s", shown.c_str());
            }
            everOpened = true;
            failing = false;
            int failedReads = 0;
            // Only failures in a row count. Once kStreamReopenAfter is reached, the inner loop
            // ends and the outer one opens the stream afresh.
            while (!mStop.load() && failedReads < kStreamReopenAfter) {
                ArmReadDeadline(kStreamReadMs);
                if (av_read_frame(av.format, av.packet) < 0) {
                    ++failedReads;
                    if (!failing) {
                        Logf(0, 0, "[AVI] Error read/decoding stream frame!");
                        failing = true;
                    }
                    std::unique_lock<std::mutex> lock(mMutex);
                    // Waiting on the condition instead of sleeping lets Stop end the pause at
                    // once.
                    mChanged.wait_for(lock, std::chrono::milliseconds(pauseMs), [this] { return mStop.load(); });
                    pauseMs = std::min(pauseMs * 2, kStreamBackoffMaxMs);
                    continue;
                }
                failedReads = 0;
                pauseMs = kStreamBackoffFirstMs;
                if (failing) {
                    Logf(0, 0, "[AVI] Stream video reads again: %s", shown.c_str());
                    failing = false;
                }
                // Only picture packets reach the picture decoder.
                if (av.packet->stream_index == av.videoIndex && avcodec_send_packet(av.context, av.packet) >= 0) {
                    while (avcodec_receive_frame(av.context, av.frame) == 0) {
                        VideoPicture picture;
                        // Time 0.0, because stream pictures are not queued by time: each new one
                        // replaces the last, whether it was fetched or not.
                        if (av.Convert(picture, 0.0)) {
                            std::lock_guard<std::mutex> lock(mMutex);
                            mStreamPicture = std::move(picture);
                            mStreamPictureNew = true;
                        }
                        av_frame_unref(av.frame);
                    }
                }
                av_packet_unref(av.packet);
            }
            continue;   // opens the stream again
        }
        // Failure at the very first open is final and makes Start return -1. After one success,
        // failures are retried until Stop.
        if (!everOpened) {
            if (failed.empty())
                Logf(1, 0, "[AVI] LoadVideo ERROR: %s: %s", "no frame rate", shown.c_str());
            else
                Logf(1, 0, "[AVI] LoadVideo ERROR: %s: %s", failed.c_str(), shown.c_str());
            std::lock_guard<std::mutex> lock(mMutex);
            mOpenState = OpenState::Failed;
            mChanged.notify_all();
            break;
        }
        // Logs the loss once, not at every attempt; the flag is cleared when the stream works
        // again.
        if (!failing) {
            Logf(1, 0, "[AVI] Stream video lost: %s: %s", failed.c_str(), shown.c_str());
            failing = true;
        }
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait_for(lock, std::chrono::milliseconds(pauseMs), [this] { return mStop.load(); });
        pauseMs = std::min(pauseMs * 2, kStreamBackoffMaxMs);
    }
    mThreadDone.store(true);
}

VideoDecoder::Presented VideoDecoder::PresentFile(uint64_t elapsedMs)
{
    Presented result;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mQueue.Empty())
            result.picture = mQueue.Present(elapsedMs, result.startedRun);
        // The end counts only when the file is fully decoded and its last picture has left the
        // queue. Without looping, later calls go on reporting it, since the end flag stays set.
        if (mEndOfFile && mQueue.Empty()) {
            // A looping file: the decoder may start again (it clears the flag when it does).
            if (mLooping.load())
                mDrained = true;
            else
                result.ended = true;
            mQueue.Restart();
        }
    }
    // Wakes the decoder, which may be waiting for room in the queue or for the queue to run empty.
    mChanged.notify_all();
    return result;
}

bool VideoDecoder::TakeStreamPicture(VideoPicture& out)
{
    // Only tries the lock, so drawing does not wait for the decoder thread. False means nothing
    // new was taken and the caller keeps its picture.
    std::unique_lock<std::mutex> lock(mMutex, std::try_to_lock);
    if (!lock.owns_lock() || !mStreamPictureNew)
        return false;
    // The caller's former picture goes back in exchange and stays there until the next decoded one
    // replaces it.
    std::swap(out, mStreamPicture);
    mStreamPictureNew = false;
    return true;
}

void VideoDecoder::SetLooping(bool on)
{
    mLooping.store(on);
    mChanged.notify_all();
}

void VideoDecoder::RestartClock()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.ResetClock(0);
}

void VideoDecoder::SlowDown()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Sets the count rather than adding to it, so repeated calls do not pile up. At 25 frames per
    // second the next picture is queued twice.
    mSlowDownCopies = CountForRate(mFramesPerSecond.load());
}

void VideoDecoder::SpeedUp()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // At 25 frames per second one packet is thrown away before it reaches the decoder; at 10 or
    // less this does nothing.
    mSpeedUpSkips = CountForRate(mFramesPerSecond.load());
}

bool VideoDecoder::SeekTo(int ms)
{
    const int fps = mFramesPerSecond.load();
    // Refused for streams, before a rate is known, beyond the file's length and once the thread
    // has ended. True means the request was left for RunFile, not that the seek is done.
    if (mStream || fps <= 0 || fps > 1000 || ms < 0 || ms > mDurationMs.load() || mThreadDone.load())
        return false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Clearing and asking happen under one lock, so QueuePicture cannot slip in a picture of
        // the old position between them.
        mQueue.Clear();
        mSeekMs = ms;
    }
    mChanged.notify_all();
    return true;
}

size_t VideoDecoder::GetQueuedPictures() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mQueue.Size();
}

bool VideoDecoder::IsAtEnd() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // True as soon as the file is fully decoded, even if pictures are still queued, and after the
    // thread has ended for whatever reason. A looping file gives false again once its queue has
    // run empty.
    return mThreadDone.load() || (mEndOfFile && !mDrained);
}
