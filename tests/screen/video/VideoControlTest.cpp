// The video control on clips written at test time: playing a file to its end, looping with a
// bounded queue, closing while the decoder waits, refused loads, the slow-down copies, zoom.
// Pictures are taken by the presentation step on the manual clock, without a window.
#include "screen/panels/TVideoControl2.h"
#include "screen/panels/VideoDecoder.h"

#include "support/fwk/BareApp.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/screen/VideoClip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

using stationtest::WaitFor;

class VideoControlTest : public ::testing::Test {
protected:
    std::string Clip(const std::string& name, const videotest::ClipFormat& clipFormat)
    {
        const std::string path = dir / name;
        const std::string failed = videotest::WriteClip(path, clipFormat);
        EXPECT_EQ(failed, "") << path;
        return path;
    }
    // Draws frames at 60 per second until the condition holds or maxFrames were drawn.
    template <class Condition>
    int DrawUntil(TVideoControl2& control, Condition done, int maxFrames = 2000)
    {
        int frames = 0;
        while (!done() && frames < maxFrames) {
            // The decoder fills the queue on its own thread; wait (bounded) for a picture or the end.
            WaitFor([&] { return control.GetQueuedPictures() > 0 || !control.GetVisible() || control.IsDecoderAtEnd(); },
                    2000);
            clock.Advance(16);
            control.Present();
            ++frames;
        }
        return frames;
    }

    MyUtils::InstalledClock clock;
    stationtest::CapturedLog log;
    stationtest::BareApp app;
    stationtest::TempDir dir;
};

TEST_F(VideoControlTest, AFileThatDoesNotLoopHidesAfterItsLastPicture)
{
    videotest::ClipFormat clipFormat;
    clipFormat.frames = 12;
    const std::string path = Clip("plain.mp4", clipFormat);
    TVideoControl2 control(nullptr, 10, 20, 64, 48, "VideoControl");
    ASSERT_EQ(control.LoadVideo(path, true, 30), 0);
    EXPECT_TRUE(control.IsLoaded());
    EXPECT_FALSE(control.GetVisible()) << "a load leaves the control hidden";
    ASSERT_TRUE(WaitFor([&] { return control.GetFramesPerSecond() == 25; })) << "frame rate never read";

    control.Show();
    DrawUntil(control, [&] { return !control.GetVisible(); });
    EXPECT_FALSE(control.GetVisible()) << "never hid at the end";
    EXPECT_EQ(control.GetShownPictures(), 12u) << "one picture per drawn frame, none lost";
    EXPECT_EQ(control.GetPlayClock(), 11 * 40);
    EXPECT_TRUE(control.IsLoaded()) << "stays loaded until closed";
    EXPECT_EQ(log.Count("[AVI] Start playing video plain.mp4"), 1);
}

TEST_F(VideoControlTest, ALoopingFileRestartsWithABoundedQueue)
{
    videotest::ClipFormat clipFormat;
    clipFormat.frames = 40;
    const std::string path = Clip("loop.mp4", clipFormat);
    TVideoControl2 control(nullptr, 0, 0, 64, 48, "VideoControl");
    ASSERT_EQ(control.LoadVideo(path, true, 5), 0);
    control.SetLooping();
    control.Show();
    DrawUntil(control, [&] { return log.Count("[AVI] Start playing video loop.mp4") >= 3; });
    EXPECT_GE(log.Count("[AVI] Start playing video loop.mp4"), 3) << "the file did not start again";
    EXPECT_TRUE(control.GetVisible());
    const size_t picture = 64 * 48 * 3 / 2;
    EXPECT_LE(control.GetPeakQueueBytes(), 6 * picture) << "the queue grew past its limit";
}

TEST_F(VideoControlTest, CloseWhileTheDecoderWaitsReturnsPromptly)
{
    videotest::ClipFormat clipFormat;
    clipFormat.frames = 60;
    const std::string path = Clip("wait.mp4", clipFormat);
    TVideoControl2 control(nullptr, 0, 0, 64, 48, "VideoControl");
    ASSERT_EQ(control.LoadVideo(path, true, 3), 0);
    ASSERT_TRUE(WaitFor([&] { return control.GetQueuedPictures() == 4; })) << "the queue never filled";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(control.CloseVideo(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(control.IsLoaded());
    EXPECT_EQ(control.GetQueuedPictures(), 0u);
    EXPECT_EQ(control.LoadVideo(path, true, 3), 0) << "a closed control loads again";
}

TEST_F(VideoControlTest, RefusedLoadsLeaveNothingRegistered)
{
    videotest::ClipFormat clipFormat;
    const std::string path = Clip("one.mp4", clipFormat);
    {
        TVideoControl2 control(nullptr, 0, 0, 64, 48, "VideoControl");
        EXPECT_EQ(control.LoadVideo(dir / "missing.mp4", true, 30), -1);
        EXPECT_EQ(control.LoadVideo("http://127.0.0.1:1/a|file:/etc/passwd", true, 30), -1);
        EXPECT_EQ(control.LoadVideo("rtsp://h/concat:/a|/b", true, 30), -1);
        EXPECT_FALSE(control.IsLoaded());
        EXPECT_EQ(app.GetAction("ToggleVideoSize"), nullptr) << "a failed load registered listeners";
        EXPECT_EQ(control.GetZoomTask(), nullptr);

        ASSERT_EQ(control.LoadVideo(path, true, 30), 0);
        EXPECT_EQ(control.LoadVideo(path, true, 30), -1) << "a second load without a close";
        EXPECT_EQ(control.GetSource(), path) << "the first load goes on";
        EXPECT_NE(app.GetAction("ToggleVideoSize"), nullptr);
    }
    EXPECT_EQ(app.TriggerActionNow("ToggleVideoSize", nullptr, wsfwk_sdl2::AHT_MAIN), 0)
        << "a deleted control still listens";
}

TEST_F(VideoControlTest, BrokenFilesLoadButShowAtMostTheirGoodPictures)
{
    videotest::ClipFormat mjpeg;
    mjpeg.mjpeg = true;
    mjpeg.fps = 60;
    mjpeg.frames = 30;
    const std::string cut = Clip("cut.avi", mjpeg);
    ASSERT_TRUE(videotest::TruncateFile(cut, 4000));
    const std::string junk = dir / "junk.mp4";
    {
        FILE* f = fopen(junk.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("not a video at all", f);
        fclose(f);
    }
    for (const std::string& path : {cut, junk}) {
        SCOPED_TRACE(path);
        TVideoControl2 control(nullptr, 0, 0, 64, 48, "VideoControl");
        ASSERT_EQ(control.LoadVideo(path, true, 30), 0) << "a file that exists loads; its thread finds the fault";
        control.Show();
        DrawUntil(control, [&] { return !control.GetVisible() || control.GetShownPictures() > 30; }, 200);
        EXPECT_LE(control.GetShownPictures(), 30u);
        EXPECT_EQ(control.CloseVideo(), 0);
    }
}

TEST_F(VideoControlTest, SoundIsDroppedAndSlowDownAddsCopies)
{
    videotest::ClipFormat clipFormat;
    clipFormat.frames = 10;
    clipFormat.withSound = true;
    const std::string path = Clip("sound.mp4", clipFormat);
    TVideoControl2 control(nullptr, 0, 0, 64, 48, "VideoControl");
    ASSERT_EQ(control.LoadVideo(path, true, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return control.GetFramesPerSecond() == 25; }));
    // Before any picture is decoded the copy goes to the first one (25 fps: one extra copy).
    app.TriggerActionNow("SlowDownVideo", nullptr, wsfwk_sdl2::AHT_MAIN);
    control.Show();
    DrawUntil(control, [&] { return !control.GetVisible(); });
    EXPECT_FALSE(control.GetVisible());
    EXPECT_GE(control.GetShownPictures(), 10u);
    EXPECT_LE(control.GetShownPictures(), 11u);
}

TEST_F(VideoControlTest, SeekToRestartsTheFileAtItsTimeWithinItsLength)
{
    videotest::ClipFormat clipFormat;
    clipFormat.frames = 50;   // 2000 ms at 25 pictures per second, a key picture every fifth
    const std::string path = Clip("seek.mp4", clipFormat);
    TVideoControl2 control(nullptr, 0, 0, 64, 48, "VideoControl");
    // A short queue keeps the file's thread reading (it ends after the last packet of a file
    // that does not loop, and then there is nothing to restart).
    ASSERT_EQ(control.LoadVideo(path, true, 5), 0);
    control.Show();
    auto next = [&] {
        const uint64_t before = control.GetShownPictures();
        DrawUntil(control, [&] { return control.GetShownPictures() > before || !control.GetVisible(); });
        return control.GetShownPictures() > before ? control.GetPlayClock() : -1;
    };
    for (int i = 0; i < 5; ++i)
        next();
    ASSERT_EQ(control.GetPlayClock(), 160);

    control.SeekTo(1000);
    EXPECT_EQ(next(), 1000) << "the run goes on at the time asked";
    EXPECT_EQ(next(), 1040);
    EXPECT_EQ(log.Count("[AVI] Start playing video seek.mp4"), 2) << "a restart is a new run";

    struct Refused {
        const char* what;
        int ms;
    };
    const Refused refused[] = {{"before the start", -1}, {"past the end", 2001}};
    int expected = 1040;
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        control.SeekTo(r.ms);
        expected += 40;
        EXPECT_EQ(next(), expected) << "playing goes on";
    }

    control.SeekTo(0);
    EXPECT_EQ(next(), 0);
    DrawUntil(control, [&] { return !control.GetVisible(); });
    ASSERT_FALSE(control.GetVisible()) << "never reached the end";
    ASSERT_TRUE(WaitFor([&] { return control.IsDecoderAtEnd(); }));
    const uint64_t shown = control.GetShownPictures();
    control.SeekTo(0);   // the file's thread has ended: nothing to restart
    EXPECT_FALSE(control.GetVisible());
    EXPECT_EQ(control.GetQueuedPictures(), 0u);
    EXPECT_TRUE(control.IsDecoderAtEnd());
    EXPECT_EQ(control.GetShownPictures(), shown);
}

TEST_F(VideoControlTest, SeekToRefusesFrameRatesItCannotDivideBy)
{
    videotest::ClipFormat clipFormat;
    clipFormat.fps = 1200;
    clipFormat.frames = 1300;
    const std::string path = Clip("fast.mp4", clipFormat);
    VideoDecoder decoder(path, 30);
    ASSERT_EQ(decoder.Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return decoder.GetFramesPerSecond() > 0; })) << "frame rate never read";
    EXPECT_EQ(decoder.GetFramesPerSecond(), 1200);
    EXPECT_FALSE(decoder.SeekTo(0)) << "above 1000 pictures per second";
    decoder.Stop();

    videotest::ClipFormat normal;
    normal.frames = 60;
    const std::string plain = Clip("normal.mp4", normal);
    VideoDecoder good(plain, 3);   // waits for room: its thread is still there to restart
    ASSERT_EQ(good.Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return good.GetFramesPerSecond() > 0; }));
    EXPECT_TRUE(good.SeekTo(0));
    good.Stop();
}

// A port on loopback nobody listens on.
int ClosedPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

TEST_F(VideoControlTest, ADeadCameraFailsTheLoadWithoutItsPassword)
{
    TVideoControl2 control(nullptr, 0, 0, 64, 48, "VideoControl");
    const std::string address = "http://viewer:s3cretPass@127.0.0.1:" + std::to_string(ClosedPort()) + "/cam";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(control.LoadVideo(address, true, 30), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(control.IsLoaded());
    EXPECT_EQ(log.Count("[AVI] LoadVideo ERROR"), 1);
    EXPECT_EQ(log.Count("s3cretPass"), 0) << "the password reached the log";
    EXPECT_EQ(log.Count("viewer"), 0);
}

TEST(VideoZoom, StepsAndLandings)
{
    stationtest::BareApp app;
    struct Case {
        const char* what;
        SDL_Rect home, zoom, step;
    };
    const Case cases[] = {
        {"zoom out of a small home", {100, 50, 400, 300}, {0, 0, 800, 600}, {6, 3, 21, 16}},
        {"equal rectangles", {10, 10, 200, 100}, {10, 10, 200, 100}, {1, 1, 1, 1}},
        {"a target the other way", {0, 0, 800, 600}, {100, 50, 400, 300}, {-4, -1, -19, -14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVideoControl2 control(nullptr, c.home.x, c.home.y, c.home.w, c.home.h, "VideoControl");
        control.SetZoomRect(c.zoom.x, c.zoom.y, c.zoom.w, c.zoom.h);
        const SDL_Rect step = control.GetZoomStep();
        EXPECT_EQ(step.x, c.step.x);
        EXPECT_EQ(step.y, c.step.y);
        EXPECT_EQ(step.w, c.step.w);
        EXPECT_EQ(step.h, c.step.h);
    }
}

TEST_F(VideoControlTest, ZoomActionsMoveTheControlIn20Runs)
{
    videotest::ClipFormat clipFormat;
    const std::string path = Clip("zoom.mp4", clipFormat);
    TVideoControl2 control(nullptr, 100, 50, 400, 300, "VideoControl");
    control.SetZoomRect(0, 0, 800, 600);
    ASSERT_EQ(control.LoadVideo(path, true, 30), 0);
    ASSERT_NE(control.GetZoomTask(), nullptr);
    EXPECT_FALSE(control.GetZoomTask()->IsActive()) << "the zoom task waits until armed";

    auto rect = [&] { return std::vector<int>{control.GetX(), control.GetY(), control.GetWidth(), control.GetHeight()}; };
    app.TriggerActionNow("VideoZoomIn", nullptr, wsfwk_sdl2::AHT_MAIN);
    EXPECT_TRUE(control.IsZoomed());
    EXPECT_TRUE(control.GetZoomTask()->IsActive());
    EXPECT_EQ(control.GetZoomTask()->GetRepeatCount(), 20u);
    control.Resize();
    EXPECT_EQ(rect(), (std::vector<int>{94, 47, 421, 316}));
    for (int i = 1; i < 19; ++i)
        control.Resize();
    EXPECT_NE(rect(), (std::vector<int>{0, 0, 800, 600})) << "landed before run 20";
    control.Resize();
    EXPECT_EQ(rect(), (std::vector<int>{0, 0, 800, 600})) << "not exactly at the zoom rectangle after 20 runs";

    app.TriggerActionNow("ToggleVideoSize", nullptr, wsfwk_sdl2::AHT_MAIN);
    EXPECT_FALSE(control.IsZoomed());
    for (int i = 0; i < 20; ++i)
        control.Resize();
    EXPECT_EQ(rect(), (std::vector<int>{100, 50, 400, 300}));

    control.DisableAutoZoom();
    app.TriggerActionNow("VideoZoomIn", nullptr, wsfwk_sdl2::AHT_MAIN);
    EXPECT_FALSE(control.IsZoomed()) << "auto zoom off ignores VideoZoomIn";
    app.TriggerActionNow("ToggleVideoSize", nullptr, wsfwk_sdl2::AHT_MAIN);
    EXPECT_TRUE(control.IsZoomed()) << "the toggle works without auto zoom";
    control.Resize();
    app.TriggerActionNow("ForceVideoZoomOut", nullptr, wsfwk_sdl2::AHT_MAIN);
    EXPECT_FALSE(control.IsZoomed());
    EXPECT_EQ(rect(), (std::vector<int>{100, 50, 400, 300})) << "the forced zoom-out jumps home";
}

} // namespace
