// The rule that picks one queued picture per drawn frame, and the frame-rate counts of the
// slow-down and speed-up actions.
#include "screen/panels/VideoDecoder.h"
#include "screen/panels/VideoPictureQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PresentCase {
    const char* what;
    std::vector<double> times;        // queued pictures, seconds
    std::vector<uint64_t> elapsed;    // one presentation step each
    std::vector<int> shownMs;         // time of the picture each step shows (-1: none)
    size_t left;                      // pictures still queued
};

TEST(PictureQueue, PresentsOnePicturePerStepDroppingLaggingOnes)
{
    const PresentCase cases[] = {
        {"one per step even when ahead of the clock", {0.0, 0.04, 0.08}, {0, 16, 16}, {0, 40, 80}, 0},
        {"a lag of 40 ms or more drops while one remains", {0.0, 0.04, 0.08, 0.12}, {0, 90}, {0, 80}, 1},
        {"a lag of 39 ms keeps the picture", {0.0, 0.04, 0.08}, {0, 79}, {0, 40}, 1},
        {"the last picture is never dropped", {0.0, 0.04}, {0, 500}, {0, 40}, 0},
        {"a first picture far ahead is dropped once", {1.5, 1.54, 1.58}, {0}, {1540}, 1},
        {"a first picture 1 s ahead is kept", {1.0, 1.04}, {0}, {1000}, 1},
        {"an only far picture leaves nothing", {2.0}, {0, 16}, {-1, -1}, 0},
        {"an empty queue shows nothing", {}, {0, 16}, {-1, -1}, 0},
    };
    for (const PresentCase& c : cases) {
        SCOPED_TRACE(c.what);
        VideoPictureQueue queue;
        for (double t : c.times)
            queue.Push(VideoPicture::Make(4, 2, t));
        for (size_t i = 0; i < c.elapsed.size(); ++i) {
            bool started = false;
            const auto shown = queue.Present(c.elapsed[i], started);
            EXPECT_EQ(shown ? static_cast<int>(1000.0 * shown->time + 0.5) : -1, c.shownMs[i]) << "step " << i;
        }
        EXPECT_EQ(queue.Size(), c.left);
    }
}

TEST(PictureQueue, ARunStartsOnceUntilRestarted)
{
    VideoPictureQueue queue;
    for (int i = 0; i < 4; ++i)
        queue.Push(VideoPicture::Make(4, 2, 0.04 * i));
    bool started = false;
    queue.Present(16, started);
    EXPECT_TRUE(started);
    EXPECT_EQ(queue.GetPlayClock(), 0);
    queue.Present(16, started);
    EXPECT_FALSE(started);
    queue.Restart();
    queue.Present(16, started);
    EXPECT_TRUE(started) << "a restart logs the start of the run again";
}

TEST(PictureQueue, PlanesOfAnOddSizedPictureDoNotOverlap)
{
    VideoPicture picture = VideoPicture::Make(5, 3, 0.0);
    EXPECT_EQ(picture.ChromaWidth(), 3);
    EXPECT_EQ(picture.ChromaHeight(), 2);
    EXPECT_EQ(picture.data.size(), 15u + 2 * 6u);
    EXPECT_EQ(picture.Plane(1) - picture.Plane(0), 15);
    EXPECT_EQ(picture.Plane(2) - picture.Plane(1), 6);
}

TEST(VideoRates, SlowDownAndSpeedUpCounts)
{
    const std::pair<int, int> cases[] = {{25, 1}, {50, 4}, {60, 5}, {10, 0}, {5, 0}, {0, 0}, {-1, 0}};
    for (const auto& [fps, count] : cases)
        EXPECT_EQ(VideoDecoder::CountForRate(fps), count) << fps << " fps";
}

TEST(VideoAddresses, StreamsRefusalsAndRedaction)
{
    EXPECT_TRUE(VideoDecoder::IsStreamAddress("http://127.0.0.1:8080/cam"));
    EXPECT_TRUE(VideoDecoder::IsStreamAddress("rtsp://cam/live"));
    EXPECT_TRUE(VideoDecoder::IsStreamAddress("https://cam/live"));
    EXPECT_FALSE(VideoDecoder::IsStreamAddress("/opt/images/JackpotWin.mp4"));
    EXPECT_FALSE(VideoDecoder::IsStreamAddress("file:/etc/passwd"));

    for (const char* refused : {"http://x/a|file:/etc/passwd", "http://h/concat:a|b", "http://h/list.m3u8",
                                "rtsp://h/FILE:/x"})
        EXPECT_FALSE(VideoDecoder::RefusedStreamReason(refused).empty()) << refused;
    EXPECT_TRUE(VideoDecoder::RefusedStreamReason("http://127.0.0.1:8080/cam.mjpg").empty());

    const std::pair<const char*, const char*> redacted[] = {
        {"rtsp://admin:s3cret@10.0.0.5:554/live", "rtsp://***@10.0.0.5:554/live"},
        {"http://user@cam/x?a=b@c", "http://***@cam/x?a=b@c"},
        {"http://cam/x?a=b@c", "http://cam/x?a=b@c"},
        {"/path/with@sign.mp4", "/path/with@sign.mp4"},
    };
    for (const auto& [in, out] : redacted)
        EXPECT_EQ(VideoDecoder::RedactAddress(in), out);
}

} // namespace
