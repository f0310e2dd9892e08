// The video control as the player screen runs it, at 1920x1080 and 60 frames per second, against
// bare FFmpeg-plus-SDL loops showing the same at the same size and pace:
//   file    a 1080p 25 fps clip (written at start with FFmpeg's encoder, looping) decoded on the
//           control's own thread and drawn once per frame, against a bare loop that decodes the
//           same clip on the draw thread, converts it to YUV420P and shows one picture per frame
//           through an SDL streaming texture;
//   stream  the camera simulator (tools/cam-sim) serving a 1080p 25 fps transport stream on
//           loopback at its own pace, shown by the control (its latest picture drawn in every
//           frame), against a bare loop whose reader thread decodes the stream into one picture
//           that the draw loop uploads when it is new and draws in every frame.
// All run in turn in one process (interleaved rounds: bare, control, bare stream, control stream);
// each reports the process's CPU seconds per wall second, and the control its picture queue's peak
// bytes. The ratios of the medians are printed at the end with the machine's load.
//
// Usage (needs a display: . scripts/xvfb.sh): station_bench_video [Google Benchmark options]
// BENCH_VIDEO_ROUNDS: rounds (default 3); BENCH_VIDEO_SECONDS: length of each measurement (default 5).
#include "GuiBenchWindow.h"
#include "ProcessClock.h"

#include "fwk/platform/TCanvas.h"
#include "screen/panels/TVideoControl2.h"
#include "support/screen/CamSim.h"
#include "support/screen/VideoClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kClipFrames = 75;

int EnvInt(const char* name, int def)
{
    const char* v = std::getenv(name);
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : def;
}

std::string ClipPath()
{
    static std::string path;
    if (path.empty()) {
        path = "/tmp/station_bench_video_" + std::to_string(getpid()) + ".mp4";
        videotest::ClipFormat format;
        format.width = benchsupport::kWidth;
        format.height = benchsupport::kHeight;
        format.fps = 25;
        format.frames = kClipFrames;
        const std::string failed = videotest::WriteClip(path, format);
        if (!failed.empty()) {
            std::fprintf(stderr, "clip not written: %s\n", failed.c_str());
            path.clear();
        }
    }
    return path;
}

// The camera: a 1080p 25 fps transport stream of two seconds, served as an endless stream at its
// own pace; null (the stream benchmarks skipped) when it cannot be written or started.
videotest::CamSim* Camera()
{
    static std::unique_ptr<videotest::CamSim> camera;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const std::string path = "/tmp/station_bench_video_" + std::to_string(getpid()) + ".ts";
        videotest::ClipFormat format;
        format.width = benchsupport::kWidth;
        format.height = benchsupport::kHeight;
        format.fps = 25;
        format.frames = 50;
        format.container = "mpegts";
        const std::string failed = videotest::WriteClip(path, format);
        if (failed.empty()) {
            try {
                camera = std::make_unique<videotest::CamSim>(path, "", format.frames * 1000 / format.fps);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "camera not started: %s\n", e.what());
            }
        } else {
            std::fprintf(stderr, "stream clip not written: %s\n", failed.c_str());
        }
        std::remove(path.c_str());   // the simulator read it whole
    }
    return camera.get();
}

benchsupport::GuiBenchWindow& Window()
{
    static benchsupport::GuiBenchWindow window;
    if (!window.app && !window.OpenWindow("bench_video"))
        std::fprintf(stderr, "no window\n");
    return window;
}

// Runs body once per frame period (60 per second) for the measurement's length; CPU per wall second.
template <class Body>
double Paced(double seconds, Body body)
{
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(16667);
    const double cpu0 = toolsupport::CpuSeconds();
    const double wall0 = toolsupport::WallSeconds();
    auto next = clock::now();
    while (toolsupport::WallSeconds() - wall0 < seconds) {
        body();
        next += period;
        std::this_thread::sleep_until(next);
    }
    return (toolsupport::CpuSeconds() - cpu0) / (toolsupport::WallSeconds() - wall0);
}

std::map<std::string, std::vector<double>> gFigures;

// The window's renderer, or null (the benchmark skipped) without a window or a clip.
SDL_Renderer* Ready(benchmark::State& state, benchsupport::GuiBenchWindow& window, const std::string& clip)
{
    if (!window.app || clip.empty()) {
        state.SkipWithError("no window or clip");
        return nullptr;
    }
    return window.Renderer();
}

// The control showing the source at 60 frames per second; its CPU per wall second goes under figure
// (and its queue's peak under figure + " queue MB").
void RunControl(benchmark::State& state, SDL_Renderer* renderer, benchsupport::GuiBenchWindow& window,
                const std::string& source, bool looping, const std::string& figure)
{
    for (auto _ : state) {
        TVideoControl2 control(renderer, 0, 0, benchsupport::kWidth, benchsupport::kHeight, "VideoControl");
        if (control.LoadVideo(source, true, 30) != 0) {
            state.SkipWithError("the video did not open");
            return;
        }
        if (looping)
            control.SetLooping();
        control.Show();
        const double cpu = Paced(EnvInt("BENCH_VIDEO_SECONDS", 5), [&] {
            wsfwk_sdl2::TCanvas::Clear(renderer);
            control.Draw();
            window.EndFrame();
        });
        state.counters["cpu_per_wall_s"] = cpu;
        state.counters["queue_peak_MB"] = control.GetPeakQueueBytes() / 1e6;
        state.counters["pictures"] = static_cast<double>(control.GetShownPictures());
        gFigures[figure].push_back(cpu);
        gFigures[figure + " queue MB"].push_back(control.GetPeakQueueBytes() / 1e6);
        control.CloseVideo();
    }
}

void BM_Control(benchmark::State& state)
{
    benchsupport::GuiBenchWindow& window = Window();
    const std::string clip = ClipPath();
    if (SDL_Renderer* renderer = Ready(state, window, clip))
        RunControl(state, renderer, window, clip, true, "control");
}

// The bare loop: FFmpeg's decoder on this thread, one picture per frame, the file started again at
// its end.
void BM_Bare(benchmark::State& state)
{
    benchsupport::GuiBenchWindow& window = Window();
    const std::string clip = ClipPath();
    SDL_Renderer* renderer = Ready(state, window, clip);
    if (renderer == nullptr)
        return;
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, clip.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("the clip did not open");
            return;
        }
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[index]->codecpar);
        avcodec_open2(context, codec, nullptr);
        AVFrame* frame = av_frame_alloc();
        AVPacket* packet = av_packet_alloc();
        SwsContext* scaler = nullptr;
        uint8_t* planes[4] = {};
        int pitches[4] = {};
        av_image_alloc(planes, pitches, context->width, context->height, AV_PIX_FMT_YUV420P, 32);
        SDL_Texture* texture = wsfwk_sdl2::TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_YV12,
                                                                  SDL_TEXTUREACCESS_STREAMING, context->width,
                                                                  context->height);
        double pictures = 0;
        auto decodeOne = [&]() -> bool {
            for (int guard = 0; guard < 1000; ++guard) {
                if (avcodec_receive_frame(context, frame) == 0)
                    return true;
                if (av_read_frame(format, packet) < 0) {
                    av_seek_frame(format, index, 0, AVSEEK_FLAG_BACKWARD);
                    avcodec_flush_buffers(context);
                    continue;
                }
                if (packet->stream_index == index)
                    avcodec_send_packet(context, packet);
                av_packet_unref(packet);
            }
            return false;
        };
        const double cpu = Paced(EnvInt("BENCH_VIDEO_SECONDS", 5), [&] {
            if (decodeOne()) {
                scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                              static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                              AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
                av_frame_unref(frame);
                wsfwk_sdl2::TCanvas::UpdateYUVTexture(texture, nullptr, planes[0], pitches[0], planes[1], pitches[1],
                                                      planes[2], pitches[2]);
                ++pictures;
            }
            wsfwk_sdl2::TCanvas::Clear(renderer);
            wsfwk_sdl2::TCanvas::Copy(renderer, texture, nullptr, nullptr);
            window.EndFrame();
        });
        state.counters["cpu_per_wall_s"] = cpu;
        state.counters["pictures"] = pictures;
        gFigures["bare"].push_back(cpu);
        wsfwk_sdl2::TCanvas::DestroyTexture(texture);
        av_freep(&planes[0]);
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
}

void BM_ControlStream(benchmark::State& state)
{
    benchsupport::GuiBenchWindow& window = Window();
    videotest::CamSim* camera = Camera();
    if (SDL_Renderer* renderer = Ready(state, window, camera != nullptr ? camera->Url() : ""))
        RunControl(state, renderer, window, camera->Url(), false, "control stream");
}

// The bare stream loop: a reader thread decodes the stream with FFmpeg into one YUV420P picture;
// the draw loop uploads it when it is new and draws it in every frame.
class BareStream {
public:
    explicit BareStream(const std::string& url) : mReader([this, url] { Read(url); }) {}
    ~BareStream()
    {
        mStop = true;
        mReader.join();
        av_freep(&mPlanes[0]);
    }
    bool Opened() const { return mOpened.load(); }
    bool Failed() const { return mFailed.load(); }
    // Uploads the newest picture when there is one the texture does not show yet.
    bool UploadNew(SDL_Texture* texture)
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mSequence == mUploaded || mPlanes[0] == nullptr)
            return false;
        wsfwk_sdl2::TCanvas::UpdateYUVTexture(texture, nullptr, mPlanes[0], mPitches[0], mPlanes[1], mPitches[1],
                                              mPlanes[2], mPitches[2]);
        mUploaded = mSequence;
        return true;
    }

private:
    void Read(const std::string& url)
    {
        AVFormatContext* format = avformat_alloc_context();
        format->interrupt_callback.callback = [](void* stop) { return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0; };
        format->interrupt_callback.opaque = &mStop;
        if (avformat_open_input(&format, url.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            avformat_close_input(&format);
            mFailed = true;
            return;
        }
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = index >= 0 ? avcodec_find_decoder(format->streams[index]->codecpar->codec_id) : nullptr;
        AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        if (context == nullptr || avcodec_parameters_to_context(context, format->streams[index]->codecpar) < 0 ||
            avcodec_open2(context, codec, nullptr) < 0) {
            avcodec_free_context(&context);
            avformat_close_input(&format);
            mFailed = true;
            return;
        }
        mOpened = true;
        AVFrame* frame = av_frame_alloc();
        AVPacket* packet = av_packet_alloc();
        SwsContext* scaler = nullptr;
        while (!mStop.load() && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0) {
                while (avcodec_receive_frame(context, frame) == 0) {
                    scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                                  static_cast<AVPixelFormat>(frame->format), frame->width,
                                                  frame->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                                  nullptr);
                    std::lock_guard<std::mutex> guard(mLock);
                    if (mPlanes[0] == nullptr)
                        av_image_alloc(mPlanes, mPitches, frame->width, frame->height, AV_PIX_FMT_YUV420P, 32);
                    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, mPlanes, mPitches);
                    ++mSequence;
                    av_frame_unref(frame);
                }
            }
            av_packet_unref(packet);
        }
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }

    std::atomic<bool> mStop{false};
    std::atomic<bool> mOpened{false};
    std::atomic<bool> mFailed{false};
    std::mutex mLock;   // the picture and its sequence
    uint8_t* mPlanes[4] = {};
    int mPitches[4] = {};
    uint64_t mSequence = 0;
    uint64_t mUploaded = 0;
    std::thread mReader;   // last: started once the members above exist
};

void BM_BareStream(benchmark::State& state)
{
    benchsupport::GuiBenchWindow& window = Window();
    videotest::CamSim* camera = Camera();
    SDL_Renderer* renderer = Ready(state, window, camera != nullptr ? camera->Url() : "");
    if (renderer == nullptr)
        return;
    for (auto _ : state) {
        BareStream stream(camera->Url());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stream.Opened() && !stream.Failed() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!stream.Opened()) {
            state.SkipWithError("the stream did not open");
            return;
        }
        SDL_Texture* texture = wsfwk_sdl2::TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_YV12,
                                                                  SDL_TEXTUREACCESS_STREAMING, benchsupport::kWidth,
                                                                  benchsupport::kHeight);
        double pictures = 0;
        const double cpu = Paced(EnvInt("BENCH_VIDEO_SECONDS", 5), [&] {
            pictures += stream.UploadNew(texture) ? 1 : 0;
            wsfwk_sdl2::TCanvas::Clear(renderer);
            wsfwk_sdl2::TCanvas::Copy(renderer, texture, nullptr, nullptr);
            window.EndFrame();
        });
        state.counters["cpu_per_wall_s"] = cpu;
        state.counters["pictures"] = pictures;
        gFigures["bare stream"].push_back(cpu);
        wsfwk_sdl2::TCanvas::DestroyTexture(texture);
    }
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int rounds = EnvInt("BENCH_VIDEO_ROUNDS", 3);
    for (int round = 1; round <= rounds; ++round) {   // interleaved: bare, control, bare, control, ...
        benchmark::RegisterBenchmark(("bare/" + std::to_string(round)).c_str(), BM_Bare)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("control/" + std::to_string(round)).c_str(), BM_Control)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("bare_stream/" + std::to_string(round)).c_str(), BM_BareStream)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("control_stream/" + std::to_string(round)).c_str(), BM_ControlStream)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    double load[3] = {};
    getloadavg(load, 3);
    for (const char* kind : {"", " stream"}) {
        const double bare = Median(gFigures[std::string("bare") + kind]);
        const double control = Median(gFigures[std::string("control") + kind]);
        std::printf("%s: CPU per wall second (median of %d): control %.3f, bare %.3f, ratio %.2f; load %.2f %.2f %.2f\n",
                    *kind != '\0' ? "camera stream" : "file", rounds, control, bare, bare > 0 ? control / bare : 0.0,
                    load[0], load[1], load[2]);
    }
    // A stream shows its latest picture: nothing waits in the queue (a file's pictures do).
    std::printf("picture queue peak (median): file %.2f MB, camera stream %.2f MB\n", Median(gFigures["control queue MB"]),
                Median(gFigures["control stream queue MB"]));
    Window().CloseWindow();
    std::remove(ClipPath().c_str());
    benchmark::Shutdown();
    return 0;
}
