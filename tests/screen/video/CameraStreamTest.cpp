// Camera streams from the camera simulator on loopback (tools/cam-sim) serving clips written at
// test time: pictures arrive; a stalled camera closes within the bound; a dropped connection is
// opened again with one log line per change of state; a camera that dies is tried again and said
// once; an MJPEG
// camera's 4:2:2 pictures keep their colours; the user and password of an address reach neither
// the log nor standard output.
#include "screen/panels/TVideoControl2.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/VideoDecoder.h"

#include "support/fwk/BareApp.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/screen/CamSim.h"
#include "support/screen/VideoClip.h"

#include <gtest/gtest.h>

#include <guichan/widgets/container.hpp>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using stationtest::WaitFor;

class CameraStream : public ::testing::Test {
protected:
    // A transport-stream clip (and a raw MJPEG one when asked) and the camera serving them.
    void StartCamera(bool withMjpeg = false)
    {
        videotest::ClipFormat ts;
        ts.container = "mpegts";
        ts.frames = 25;
        const std::string tsPath = dir / "cam.ts";
        ASSERT_EQ(videotest::WriteClip(tsPath, ts), "");
        std::string mjpegPath;
        if (withMjpeg) {
            videotest::ClipFormat mjpeg;
            mjpeg.mjpeg = true;
            mjpeg.container = "mjpeg";
            mjpeg.chroma422 = true;
            mjpeg.u = 90;
            mjpeg.v = 200;
            mjpeg.frames = 10;
            mjpegPath = dir / "cam.mjpeg";
            ASSERT_EQ(videotest::WriteClip(mjpegPath, mjpeg), "");
        }
        camera = std::make_unique<videotest::CamSim>(tsPath, mjpegPath);
    }
    // Presents (bounded) until count more pictures were shown.
    bool PicturesArrive(TVideoControl2& control, uint64_t count)
    {
        const uint64_t target = control.GetShownPictures() + count;
        return WaitFor([&] {
            clock.Advance(16);
            control.Present();
            return control.GetShownPictures() >= target;
        });
    }
    // How long a close of the control takes.
    std::chrono::milliseconds TimeClose(TVideoControl2& control)
    {
        const auto start = std::chrono::steady_clock::now();
        control.CloseVideo();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }

    std::string Logged() const
    {
        std::string all;
        for (const auto& line : log.Lines())
            all += line.second + "\n";
        return all;
    }

    MyUtils::InstalledClock clock;
    stationtest::CapturedLog log;
    stationtest::BareApp app;
    stationtest::TempDir dir;
    std::unique_ptr<videotest::CamSim> camera;
};

TEST_F(CameraStream, PicturesArriveAndAStalledCameraClosesWithinTheBound)
{
    StartCamera();
    TVideoControl2 control(nullptr, 0, 0, 64, 48, "VideoControl");
    ASSERT_EQ(control.LoadVideo(camera->Url(), true, 30), 0);
    EXPECT_TRUE(control.IsStream());
    control.Show();
    ASSERT_TRUE(PicturesArrive(control, 5)) << "pictures from the camera";
    EXPECT_EQ(camera->Command("stall"), "ok");
    // The decoder now waits in a read that never returns data: the close interrupts it.
    EXPECT_LT(TimeClose(control), std::chrono::milliseconds(VideoDecoder::kStreamReadMs));
    EXPECT_FALSE(control.IsLoaded());
}

TEST_F(CameraStream, ADroppedConnectionIsOpenedAgainWithOneLinePerChange)
{
    StartCamera();
    TVideoControl2 control(nullptr, 0, 0, 64, 48, "VideoControl");
    ASSERT_EQ(control.LoadVideo(camera->Url(), true, 30), 0);
    control.Show();
    ASSERT_TRUE(PicturesArrive(control, 3));
    EXPECT_EQ(camera->Command("drop"), "ok");
    ASSERT_TRUE(WaitFor([&] { return log.Count("[AVI] Stream video open again") == 1; }, 20000))
        << "the stream opened again";
    ASSERT_TRUE(PicturesArrive(control, 3)) << "pictures after the reopen";
    EXPECT_EQ(log.Count("[AVI] Error read/decoding stream frame!"), 1) << "one line for the failing reads";
    EXPECT_LT(TimeClose(control), std::chrono::milliseconds(VideoDecoder::kStreamReadMs));
}

TEST_F(CameraStream, ACameraThatDiesIsTriedAgainAndSaidOnce)
{
    StartCamera();
    TVideoControl2 control(nullptr, 0, 0, 64, 48, "VideoControl");
    ASSERT_EQ(control.LoadVideo(camera->Url(), true, 30), 0);
    control.Show();
    ASSERT_TRUE(PicturesArrive(control, 3));
    const int port = camera->Port();
    camera->Kill();
    // A dead camera's port that takes connections and closes them at once: the decoder's attempts
    // to open the stream again show as connections.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    int attempts = 0;
    EXPECT_TRUE(WaitFor([&] {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 50) == 1) {
            const int connection = accept(listener, nullptr, nullptr);
            if (connection >= 0) {
                ++attempts;
                close(connection);
            }
        }
        return attempts >= 2;
    }, 30000)) << "attempts to open the stream again: " << attempts;
    close(listener);
    // However long it fails: one line when the reads began to fail, none per attempt.
    EXPECT_EQ(log.Count("[AVI] Error read/decoding stream frame!"), 1) << Logged();
    EXPECT_EQ(log.Count("[AVI] Stream video lost"), 0) << Logged();
    EXPECT_LT(TimeClose(control), std::chrono::milliseconds(VideoDecoder::kStreamReadMs));
}

TEST_F(CameraStream, MjpegCameraPicturesKeepTheirColours)
{
    StartCamera(true);
    ASSERT_EQ(camera->Command("mjpeg"), "ok");
    VideoDecoder decoder(camera->Url(), 0);
    ASSERT_EQ(decoder.Start(), 0) << Logged();
    VideoPicture picture;
    ASSERT_TRUE(WaitFor([&] { return decoder.TakeStreamPicture(picture); }));
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 48);
    // Converted to the control's 4:2:0 planes of video range: the camera's full-range colour
    // 128 + (c - 128) * 224 / 255 on the last row as on the first (JPEG rounds by a step or two).
    // Planes taken over unconverted would hold 90 and 200, or the second half of U as V.
    auto videoRange = [](int c) { return 128 + (c - 128) * 224 / 255; };
    for (int row : {0, picture.ChromaHeight() - 1}) {
        EXPECT_NEAR(picture.Plane(1)[picture.ChromaWidth() * row], videoRange(90), 2) << row;
        EXPECT_NEAR(picture.Plane(2)[picture.ChromaWidth() * row], videoRange(200), 2) << row;
    }
    decoder.Stop();
}

TEST_F(CameraStream, AnAddressWithAPasswordReachesNeitherTheLogNorTheOutput)
{
    StartCamera();
    std::string url = camera->Url();
    url.insert(url.find("//") + 2, "viewer:s3cretPass@");
    gcn::Container top;
    top.setSize(200, 200);
    testing::internal::CaptureStdout();
    {
        TVideoPanel panel(&top, 0, 0, 200, 200);
        EXPECT_EQ(panel.LoadVideo(url, 0, 0, 64, 48), 0);
        panel.GetVideoControl()->CloseVideo();
    }
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Loading video http://***@127.0.0.1"), std::string::npos) << out;
    EXPECT_EQ(out.find("s3cretPass"), std::string::npos) << out;
    EXPECT_EQ(log.Count("s3cretPass"), 0);
    EXPECT_EQ(log.Count("viewer"), 0);
}

} // namespace
