// Sprite animations: frame sequences of the three modes on the manual clock, following a target,
// placement of untrimmed, turned and rotated frames, the loader thread (the first draw never waits;
// a missing or refused image still ends the loading), strips, full-screen frames, shared frames and
// the description as read. Which frame was drawn is read from the drawn pixel's colour.
#include "AtlasFixture.h"

#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Screenshot.h"

#include "gui/sprite/TSprite.h"
#include "gui/sprite/TSpriteAnimation.h"

#include <rapidxml/rapidxml.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

using namespace spritetest;
using guitest::Colour;
using guitest::operator<<;

namespace {

const Colour kBlack{0, 0, 0, 255};

class SpriteAnimationTest : public guitest::RenderThreadTest {
protected:
    // The frame the animation draws now at (x, y) of a cleared frame, -1 for nothing.
    int DrawnFrame(TSpriteAnimation& a, int x = 4, int y = 4)
    {
        ClearFrame();
        a.Draw();
        const Colour c = guitest::Capture(Renderer()).At(x, y);
        return FrameOf(c.r, c.g);
    }
    // Waits for the loader (through an operation that waits for it) without drawing.
    static void Loaded(TSpriteAnimation& a) { EXPECT_EQ(a.GetFrameTexture(-1), nullptr); }
    // Draws until the loader has been joined by a draw (at most a few seconds); the last draw's frame.
    int DrawUntilLoaded(TSpriteAnimation& a)
    {
        const auto deadline = std::chrono::steady_clock::now() + stationtest::Bound();
        int frame = -1;
        do {
            frame = DrawnFrame(a);
        } while (a.IsLoading() && std::chrono::steady_clock::now() < deadline);
        return frame;
    }
    stationtest::TempDir dir{"sprite"};
};

struct Sequence {
    const char* name;
    int32_t mode;
    int frames;
    float rate;
    uint32_t stepMs;
    std::vector<int> shown;   // per draw; -1 nothing drawn
    bool finished;
};

TEST_F(SpriteAnimationTest, FrameSequencesPerMode)
{
    const Sequence cases[] = {
        {"loop: the last frame once more at the first wrap", 1, 4, 1000, 1, {0, 1, 2, 3, 3, 0, 1, 2, 3, 0, 1}, false},
        {"once: nothing after the last frame", 2, 4, 1000, 1, {0, 1, 2, 3, -1, -1}, true},
        {"once by twos: the draw that passes the end shows nothing", 2, 4, 1000, 2, {0, 2, -1, -1}, true},
        {"loop by threes: past the end to the last frame plus the overshoot", 1, 4, 1000, 3, {0, 3, 1, 0, 3}, false},
        {"50 per second, draws 16 ms apart: four steps in five draws", 1, 8, 50, 16, {0, 0, 1, 2, 3, 4}, false},
        {"follow rests on its target", 0, 4, 1000, 1, {0, 0, 0}, false},
    };
    OnRenderThread([&] {
        int n = 0;
        for (const Sequence& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string name = WriteAtlas(dir.path(), "seq" + std::to_string(n++), Row(c.frames, 8, 8));
            TSpriteAnimation a(nullptr, 0, 0, 8, 8, name, c.mode, "sprite");
            a.SetFrameRate(c.rate);
            Loaded(a);
            std::vector<int> shown;
            for (size_t i = 0; i < c.shown.size(); ++i) {
                if (i > 0)
                    clock.Advance(c.stepMs);
                shown.push_back(DrawnFrame(a));
                if (c.mode == TSpriteAnimation::MODE_ONCE && shown.back() == c.frames - 1) {
                    EXPECT_TRUE(a.IsFinished()) << "on the draw that shows the last frame";
                }
            }
            EXPECT_EQ(shown, c.shown);
            EXPECT_EQ(a.IsFinished(), c.finished);
            if (c.finished) {
                a.Reset();
                EXPECT_FALSE(a.IsFinished());
                EXPECT_EQ(DrawnFrame(a), 0) << "a reset animation plays again";
            }
        }
    });
}

struct Follow {
    int current, target, steps, expected;
};

TEST_F(SpriteAnimationTest, FollowModeMovesTowardTheTargetNotBeyond)
{
    const Follow cases[] = {{2, 10, 5, 7}, {2, 10, 20, 10}, {9, 3, 4, 5}, {9, 3, 40, 3}, {4, 4, 3, 4}};
    OnRenderThread([&] {
        const std::string name = WriteAtlas(dir.path(), "follow", Row(12, 8, 8));
        for (const Follow& c : cases) {
            SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.steps);
            TSpriteAnimation a(nullptr, 0, 0, 8, 8, name, TSpriteAnimation::MODE_FOLLOW, "sprite");
            a.SetFrameRate(1000);
            a.GoToFrame(c.current, 0);
            a.GoToFrame(c.target, 1);
            EXPECT_EQ(a.GetCurrentFrame(), c.current);
            EXPECT_EQ(DrawnFrame(a), c.current);
            clock.Advance(static_cast<uint32_t>(c.steps));
            EXPECT_EQ(DrawnFrame(a), c.expected);
            EXPECT_FALSE(a.IsFinished());
        }
    });
}

TEST_F(SpriteAnimationTest, GoToFrameClampsAndFractionsRoundHalfAway)
{
    OnRenderThread([&] {
        const std::string name = WriteAtlas(dir.path(), "ten", Row(10, 8, 8));
        TSpriteAnimation a(nullptr, 0, 0, 8, 8, name, TSpriteAnimation::MODE_FOLLOW, "sprite");
        a.GoToFrame(4, 0);
        a.GoToFrame(-3, 0);
        EXPECT_EQ(a.GetCurrentFrame(), 0);
        EXPECT_EQ(a.GetTargetFrame(), 0);
        a.GoToFrame(4, 0);
        a.GoToFrame(99, 1);
        EXPECT_EQ(a.GetTargetFrame(), 9);
        EXPECT_EQ(a.GetCurrentFrame(), 4);
        a.GoToFraction(0, 0.5);   // 4.5
        EXPECT_EQ(a.GetCurrentFrame(), 5);
        a.GoToFraction(1, 0.05);   // 0.45
        EXPECT_EQ(a.GetTargetFrame(), 0);
        EXPECT_EQ(a.GetCurrentFrame(), 5);

        TSpriteAnimation empty(nullptr, 0, 0, 8, 8, "", TSpriteAnimation::MODE_LOOP, "empty");
        empty.GoToFrame(3, 0);
        EXPECT_EQ(empty.GetCurrentFrame(), 0);
        EXPECT_EQ(DrawnFrame(empty), -1);
    });
}

// A frame whose untrimmed size is larger than the component is centred on it, then moved by its
// offset: component 100 wide at x 60, oW 200, oX 10, w 150 -> drawn at 60 - 50 + 10, 150 wide.
TEST_F(SpriteAnimationTest, UntrimmedFramesAreCentredOnTheComponent)
{
    OnRenderThread(
        [&] {
            AtlasDef def;
            def.imageW = 150;
            def.imageH = 100;
            def.frames = {{0, 0, 150, 100, "oX=\"10\" oY=\"4\" oW=\"200\" oH=\"100\""}};
            TSpriteAnimation a(nullptr, 60, 20, 100, 100, WriteAtlas(dir.path(), "trim", def),
                               TSpriteAnimation::MODE_LOOP, "sprite");
            EXPECT_EQ(a.GetFrameWidth(), 200);
            EXPECT_EQ(a.GetFrameHeight(), 100);
            Loaded(a);
            ClearFrame();
            a.Draw();
            const SDL_Rect ink = guitest::InkBox(guitest::Capture(Renderer()), kBlack);
            EXPECT_EQ(ink.x, 20);
            EXPECT_EQ(ink.w, 150);
            EXPECT_EQ(ink.y, 24);
            EXPECT_EQ(ink.h, 100);

            // DrawFrame places the same way from the rectangle it is given, without advancing.
            ClearFrame();
            a.DrawFrame(0, 70, 10, 1, 1);
            const SDL_Rect at = guitest::InkBox(guitest::Capture(Renderer()), kBlack);
            EXPECT_EQ(at.x, 30);
            EXPECT_EQ(at.y, 14);
            ClearFrame();
            a.DrawFrame(1, 70, 10, 1, 1);
            EXPECT_EQ(guitest::InkBox(guitest::Capture(Renderer()), kBlack).w, 0) << "not a frame";
        },
        240, 160);
}

// A frame stored turned in the atlas is drawn as stored by Draw and turned back by
// GetFrameTexture: its left half (frame colour 0) ends at the top of the still picture.
TEST_F(SpriteAnimationTest, TurnedFramesAreTurnedBackOnlyInStillPictures)
{
    OnRenderThread([&] {
        WriteImage(dir / "turned.png", 20, 10, {{0, 0, 10, 10, ""}, {10, 0, 10, 10, ""}});
        std::ofstream(dir / "turned.xml") << "<TextureAtlas imagePath=\"turned.png\">"
                                             "<sprite n=\"t\" x=\"0\" y=\"0\" w=\"20\" h=\"10\" r=\"y\" "
                                             "oX=\"-5\" oY=\"5\" oW=\"10\" oH=\"20\"/></TextureAtlas>";
        TSpriteAnimation a(nullptr, 40, 40, 20, 10, dir / "turned", TSpriteAnimation::MODE_LOOP, "sprite");
        ASSERT_TRUE(a.GetFrame(0)->rotated);
        SDL_Texture* still = a.GetFrameTexture(0);
        ASSERT_NE(still, nullptr);
        int w = 0, h = 0;
        SDL_QueryTexture(still, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, 10);
        EXPECT_EQ(h, 20);
        SDL_SetRenderTarget(Renderer(), still);
        const guitest::Shot shot = guitest::Capture(Renderer());
        SDL_SetRenderTarget(Renderer(), nullptr);
        shot.Save("sprite-turned-still");
        EXPECT_EQ(FrameOf(shot.At(5, 2).r, shot.At(5, 2).g), 0) << shot.At(5, 2);
        EXPECT_EQ(FrameOf(shot.At(5, 17).r, shot.At(5, 17).g), 1) << shot.At(5, 17);
        SDL_DestroyTexture(still);
        EXPECT_EQ(a.GetFrameTexture(1), nullptr);

        // Drawn as stored: 20 wide, 10 high, colour 0 left.
        ClearFrame();
        a.Draw();
        const guitest::Shot drawn = guitest::Capture(Renderer());
        const SDL_Rect ink = guitest::InkBox(drawn, kBlack);
        EXPECT_EQ(ink.x, 35);
        EXPECT_EQ(ink.y, 40);
        EXPECT_EQ(ink.w, 20);
        EXPECT_EQ(ink.h, 10);
        EXPECT_EQ(FrameOf(drawn.At(37, 45).r, drawn.At(37, 45).g), 0);
        EXPECT_EQ(FrameOf(drawn.At(52, 45).r, drawn.At(52, 45).g), 1);
    });
}

// A positive angle turns the frame about the middle of its bottom edge, so a clockwise turn moves
// its middle right and down; zero or below draws it unturned.
TEST_F(SpriteAnimationTest, AnglesTurnAboutTheMiddleOfTheBottomEdge)
{
    OnRenderThread(
        [&] {
            const std::string name = WriteAtlas(dir.path(), "turn", Row(1, 40, 20));
            TSpriteAnimation a(nullptr, 60, 60, 40, 20, name, TSpriteAnimation::MODE_LOOP, "sprite");
            Loaded(a);
            a.SetAngle(-45);
            ClearFrame();
            a.Draw();
            SDL_Rect ink = guitest::InkBox(guitest::Capture(Renderer()), kBlack);
            EXPECT_EQ(ink.x, 60);
            EXPECT_EQ(ink.y, 60);
            a.SetAngle(45);
            ClearFrame();
            a.Draw();
            const guitest::Shot shot = guitest::Capture(Renderer());
            shot.Save("sprite-angle-45");
            ink = guitest::InkBox(shot, kBlack);
            const double middleX = ink.x + ink.w / 2.0;
            const double middleY = ink.y + ink.h / 2.0;
            // About the bottom middle (80, 80) the frame's middle (80, 70) goes to about (87, 73).
            EXPECT_NEAR(middleX, 87.0, 2.0);
            EXPECT_NEAR(middleY, 73.0, 2.0);
            EXPECT_GT(ink.y + ink.h, 80) << "the bottom right corner goes below the pivot";
        },
        200, 160);
}

// The loader blocks on a picture that is not there yet (a pipe nobody writes): the first draws
// return at once and draw nothing; once the picture comes, the next draw joins the loader and draws.
TEST_F(SpriteAnimationTest, DrawNeverWaitsForTheLoader)
{
    OnRenderThread([&] {
        const std::string name = WriteAtlas(dir.path(), "slow", Row(2, 8, 8));
        // The description names a pipe; the picture itself lies beside it under the usual ending,
        // which the image loader tries next.
        std::ofstream(name + ".xml") << "<TextureAtlas imagePath=\"slow.pipe\">"
                                        "<sprite n=\"a\" x=\"0\" y=\"0\" w=\"8\" h=\"8\"/>"
                                        "<sprite n=\"b\" x=\"8\" y=\"0\" w=\"8\" h=\"8\"/></TextureAtlas>";
        ASSERT_EQ(::mkfifo((dir / "slow.pipe").c_str(), 0600), 0);
        testing::internal::CaptureStdout();
        TSpriteAnimation a(nullptr, 0, 0, 8, 8, name, TSpriteAnimation::MODE_LOOP, "sprite");
        EXPECT_EQ(a.GetFrameCount(), 2);   // known before the picture is
        EXPECT_TRUE(a.IsLoading());
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(DrawnFrame(a), -1);
            clock.Advance(100);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, stationtest::Bound(5000)) << "the draws waited for the loader";
        EXPECT_TRUE(a.IsLoading());
        // A writer that closes at once: the pipe gives no picture, the loader goes on to slow.png.
        const int fd = ::open((dir / "slow.pipe").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_EQ(DrawUntilLoaded(a), 0) << "the draw that joins the loader draws";
        EXPECT_FALSE(a.IsLoading());
        testing::internal::GetCapturedStdout();
        // Timing starts at the draw that joined (the clock went on 300 ms while loading): at about
        // 24 frames per second, 30 ms later is still frame 0, 60 ms later frame 1.
        clock.Advance(30);
        EXPECT_EQ(DrawnFrame(a), 0);
        clock.Advance(30);
        EXPECT_EQ(DrawnFrame(a), 1);
    });
}

// A picture that does not load, or that lies outside the resource directory, still ends the
// loading: the frames are known and draw nothing, and nothing waits for ever.
TEST_F(SpriteAnimationTest, TheLoaderEndsWithoutAPicture)
{
    struct Case {
        const char* imagePath;
        const char* message;
    } cases[] = {
        {"missing.png", "Unable to load image file"},
        {"../outside.png", "TSpriteAnimation: refused the picture \"../outside.png\""},
        {"/tmp/outside.png", "TSpriteAnimation: refused the picture \"/tmp/outside.png\""},
    };
    OnRenderThread([&] {
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.imagePath);
            AtlasDef def = Row(3, 8, 8);
            def.imagePath = c.imagePath;
            testing::internal::CaptureStdout();
            auto a = std::make_unique<TSpriteAnimation>(nullptr, 0, 0, 8, 8,
                                                        WriteAtlas(dir.path(), "none" + std::to_string(n++), def),
                                                        TSpriteAnimation::MODE_LOOP, "sprite");
            const int drawn = DrawUntilLoaded(*a);
            const std::string out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(a->GetFrameCount(), 3);
            EXPECT_EQ(drawn, -1);
            EXPECT_FALSE(a->IsLoading());
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        }
        // Destroyed while its loader still runs: the destructor waits for it.
        for (int i = 0; i < 3; ++i)
            TSpriteAnimation(nullptr, 0, 0, 8, 8, WriteAtlas(dir.path(), "short", Row(3, 8, 8)), 1, "sprite");
    });
}

// A strip of three 100 x 50 frames side by side: frames numbered from 1, textures at once, no thread.
TEST_F(SpriteAnimationTest, StripsAreCutIntoFramesAtOnce)
{
    OnRenderThread([&] {
        WriteImage(dir / "strip.png", 300, 50, Row(3, 100, 50).frames);
        WriteImage(dir / "tall.png", 50, 150, {{0, 0, 50, 50, ""}, {0, 50, 50, 50, ""}, {0, 100, 50, 50, ""}});
        for (const char* file : {"strip.png", "tall.png"}) {
            SCOPED_TRACE(file);
            const int w = std::string(file) == "strip.png" ? 100 : 50;
            TSpriteAnimation a(nullptr, 0, 0, w, 50, dir / file, TSpriteAnimation::MODE_LOOP, "strip");
            EXPECT_FALSE(a.IsLoading());
            ASSERT_EQ(a.GetFrameCount(), 3);
            EXPECT_EQ(a.GetFrameWidth(), w);
            EXPECT_EQ(a.GetFrameHeight(), 50);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(a.GetFrame(i)->index, i + 1);
                EXPECT_EQ(a.GetFrame(i)->x, i * w);
                EXPECT_NE(a.GetFrame(i)->texture, nullptr);
            }
            a.SetFrameRate(1000);
            std::vector<int> shown;
            for (int i = 0; i < 4; ++i) {
                shown.push_back(DrawnFrame(a, 20, 20));
                clock.Advance(1);
            }
            EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 2}));
        }
        testing::internal::CaptureStdout();
        TSpriteAnimation missing(nullptr, 0, 0, 10, 10, dir / "nothing.png", 1, "strip");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(missing.GetFrameCount(), 0);
    });
}

// Full-screen frames keep only their surface between draws; other frames keep only the texture.
TEST_F(SpriteAnimationTest, FullScreenFramesHoldOnePicture)
{
    OnRenderThread([&] {
        AtlasDef def;
        def.imageW = 1920 + 16;
        def.imageH = 1080;
        def.frames = {{0, 0, 1920, 1080, ""}, {1920, 0, 16, 16, ""}};
        TSpriteAnimation a(nullptr, 0, 0, 1920, 1080, WriteAtlas(dir.path(), "full", def),
                           TSpriteAnimation::MODE_FOLLOW, "sprite");
        Loaded(a);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(DrawnFrame(a, 10, 10), 0);
            EXPECT_EQ(a.GetFrame(0)->texture, nullptr);
            EXPECT_NE(a.GetFrame(0)->surface, nullptr);
        }
        a.GoToFrame(1, 0);
        EXPECT_EQ(DrawnFrame(a, 10, 10), 1);
        EXPECT_NE(a.GetFrame(1)->texture, nullptr);
        EXPECT_EQ(a.GetFrame(1)->surface, nullptr);
    });
}

// Frames are shared, not copied; the copy keeps its own play state.
TEST_F(SpriteAnimationTest, CopyFromSharesTheFrames)
{
    OnRenderThread([&] {
        AtlasDef def = Row(3, 8, 8);
        def.rootAttributes = "blendMode=\"ADD\"";
        TSpriteAnimation a(nullptr, 0, 0, 8, 8, WriteAtlas(dir.path(), "shared", def), 1, "a");
        TSpriteAnimation b(nullptr, 0, 0, 8, 8, "", 2, "b");
        EXPECT_EQ(b.GetFrameCount(), 0);
        b.CopyFrom(a);
        ASSERT_EQ(b.GetFrameCount(), 3);
        EXPECT_EQ(b.GetFrame(2), a.GetFrame(2));
        EXPECT_EQ(b.GetBlendModeName(), "ADD");
        EXPECT_EQ(b.GetFrameWidth(), 8);
        b.SetFrameRate(1000);
        EXPECT_EQ(DrawnFrame(b), 0);
        clock.Advance(2);
        EXPECT_EQ(DrawnFrame(b), 2);
        EXPECT_EQ(DrawnFrame(a), 0);
    });
}

// A closing made of an opening's frames: reversed after the loader, the same frames shared, the
// opening's order untouched.
TEST_F(SpriteAnimationTest, ReversedFramesPlayBackwardsAndStayShared)
{
    OnRenderThread([&] {
        TSpriteAnimation a(nullptr, 0, 0, 8, 8, WriteAtlas(dir.path(), "reversed", Row(3, 8, 8)), 2, "a");
        TSpriteAnimation b(nullptr, 0, 0, 8, 8, "", 2, "b");
        b.CopyFrom(a);
        b.ReverseFrames();
        ASSERT_EQ(b.GetFrameCount(), 3);
        EXPECT_EQ(b.GetFrame(0), a.GetFrame(2));
        EXPECT_EQ(b.GetFrame(2), a.GetFrame(0));
        b.SetFrameRate(1000);
        EXPECT_EQ(DrawnFrame(b), 2);
        clock.Advance(1);
        EXPECT_EQ(DrawnFrame(b), 1);
        clock.Advance(1);
        EXPECT_EQ(DrawnFrame(b), 0);
        EXPECT_TRUE(b.IsFinished());
        EXPECT_EQ(DrawnFrame(a), 0) << "the opening keeps its order";
        // Reversing waits for a loader still cutting the frames.
        TSpriteAnimation c(nullptr, 0, 0, 8, 8, WriteAtlas(dir.path(), "loading", Row(4, 8, 8)), 2, "c");
        c.ReverseFrames();
        EXPECT_FALSE(c.IsLoading());
        c.SetFrameRate(1000);
        EXPECT_EQ(DrawnFrame(c), 3);
        // The last frame rendered once into a texture of its own.
        SDL_Texture* last = a.RenderFrameTexture(a.GetFrameCount() - 1);
        ASSERT_NE(last, nullptr);
        SDL_DestroyTexture(last);
        EXPECT_EQ(a.RenderFrameTexture(-1), nullptr) << "an atlas without frames has no last frame";
    });
}

TEST(SpriteDescriptionTest, AttributesAsReadAndWhatLoadsNothing)
{
    stationtest::TempDir dir("sprite");
    {
        std::ofstream(dir / "desc.xml")
            << "<TextureAtlas imagePath=\"desc.png\" backgroundColor=\"1,2,3,4\" blendMode=\"MOD\">"
               "<sprite n=\"a\" x=\"1\" y=\"2\" w=\"30\" h=\"40\"/>"
               "<other/>"
               "<sprite n=\"b\" x=\" 5\" y=\"-6\" w=\"7px\" h=\"8\" oX=\"2\" oY=\"3\" oW=\"50\" oH=\"60\" pX=\"0.25\" "
               "pY=\"1e-1\"/></TextureAtlas>";
        testing::internal::CaptureStdout();
        TSpriteAnimation a(nullptr, 0, 0, 10, 10, dir / "desc", 1, "sprite");
        ASSERT_EQ(a.GetFrameCount(), 2);
        EXPECT_EQ(a.GetBackgroundColor(), 0x04030201u);
        EXPECT_EQ(a.GetBlendModeName(), "MOD");
        EXPECT_EQ(a.GetAtlasImagePath(), dir / "desc.png");
        EXPECT_EQ(a.GetFrameWidth(), 30);
        EXPECT_EQ(a.GetFrameHeight(), 40);
        const auto first = a.GetFrame(0);
        EXPECT_EQ(first->index, 0);
        EXPECT_EQ(first->oW, 30);
        EXPECT_EQ(first->oH, 40);
        EXPECT_DOUBLE_EQ(first->pX, 0.5);
        EXPECT_FALSE(first->rotated);
        const auto second = a.GetFrame(1);
        EXPECT_EQ(second->index, 1);
        EXPECT_EQ(second->x, 5);
        EXPECT_EQ(second->y, -6);
        EXPECT_EQ(second->w, 7);
        EXPECT_EQ(second->oX, 2);
        EXPECT_EQ(second->oY, 3);
        EXPECT_EQ(second->oW, 50);
        EXPECT_DOUBLE_EQ(second->pX, 0.25);
        EXPECT_DOUBLE_EQ(second->pY, 0.1);
        a.GetFrameTexture(-1);   // the loader (which finds no picture) has ended
        testing::internal::GetCapturedStdout();
    }
    std::ofstream(dir / "noroot.xml") << "<Atlas imagePath=\"x.png\"><sprite n=\"a\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></Atlas>";
    std::ofstream(dir / "empty.xml") << "<TextureAtlas imagePath=\"x.png\"/>";
    std::ofstream(dir / "broken.xml") << "<TextureAtlas imagePath=\"x.png\"><sprite</TextureAtlas>";
    for (const char* name : {"missing", "noroot"}) {
        TSpriteAnimation a(nullptr, 0, 0, 10, 10, dir / name, 1, name);
        EXPECT_EQ(a.GetFrameCount(), 0) << name;
        EXPECT_FALSE(a.IsLoading()) << name << ": no loader thread";
    }
    testing::internal::CaptureStdout();
    TSpriteAnimation empty(nullptr, 0, 0, 10, 10, dir / "empty", 1, "empty");
    EXPECT_EQ(empty.GetFrameCount(), 0);
    empty.GetFrameTexture(-1);
    testing::internal::GetCapturedStdout();
    EXPECT_THROW(TSpriteAnimation(nullptr, 0, 0, 10, 10, dir / "broken", 1, "broken"), rapidxml::parse_error);
}

} // namespace
