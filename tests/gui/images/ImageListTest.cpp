// The image list component: which index shows what, fitting and its alignment, the slide in from
// an edge and out again after its time, and the tasks leaving with the list.
#include "support/gui/RenderThread.h"

#include "FilledTexture.h"
#include "gui/images/TImageList.h"

#include <memory>

namespace {

// Runs the list on the render thread with three solid textures whose sizes are wider than, smaller
// than and far smaller than the box they are drawn in. One test walks a table through ShowImage,
// Draw and GetDrawnRect. The other drives the slide by hand: it advances the manual clock, then
// runs one of two task queues, 1 for the slide's steps and 0 for the timed hide. Nothing moves
// unless both happen, in that order.
class ImageListTest : public guitest::RenderThreadTest {
protected:
    // Three textures: 200 x 100, 40 x 40, 10 x 10.
    void Fill(TImageList& list)
    {
        // The order here fixes the indexes the tests use: 0 is the wide texture, 1 the middle one,
        // 2 the smallest, and 3 is one past the end.
        for (SDL_Point size : {SDL_Point{200, 100}, SDL_Point{40, 40}, SDL_Point{10, 10}}) {
            SDL_Texture* t = toolsupport::CreateFilledTexture(Renderer(), size.x, size.y, SDL_Color{200, 50, 50, 255});
            textures.push_back(t);
            list.AddTexture(t);
        }
    }
    void TearDown() override { RenderThreadTest::TearDown(); }
    std::vector<SDL_Texture*> textures;   // destroyed with the window
};

TEST_F(ImageListTest, IndexesAndFitting)
{
    OnRenderThread([&] {
        TImageList list(nullptr, 10, 20, 100, 100, "list");
        Fill(list);
        struct Row {
            const char* name;
            int32_t index;
            bool fit;
            int32_t fitAlignment;
            int32_t current;
            // Worked from the 100 x 100 box at (10, 20): the 200 x 100 texture is halved to 100 x
            // 50, and at the bottom its y is 20 + 100 - 50 = 70. The 10 x 10 one at the right gets
            // x = 10 + 100 - 10 = 100.
            SDL_Rect drawn;   // w 0: nothing
        } rows[] = {
            {"first, unfitted", 0, false, 0, 0, {10, 20, 100, 100}},
            {"fitted: never enlarged", 1, true, 0, 1, {10, 20, 40, 40}},
            {"small: never enlarged", 2, true, 0, 2, {10, 20, 10, 10}},
            {"small at the right", 2, true, 1, 2, {100, 20, 10, 10}},
            {"one past the end clears", 3, false, 0, 3, {0, 0, 0, 0}},
            {"beyond changes nothing", 4, false, 0, 3, {0, 0, 0, 0}},
            {"wide, fitted", 0, true, 0, 0, {10, 20, 100, 50}},
            {"wide, fitted at the bottom", 0, true, 3, 0, {10, 70, 100, 50}},
        };
        // One list serves all rows, so their order matters: index 4 is expected to leave the 3 set
        // by the row before it.
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            list.mFit = row.fit;
            list.mFitAlignment = row.fitAlignment;
            list.ShowImage(row.index, 0);
            EXPECT_EQ(list.GetCurrentIndex(), row.current);
            list.Draw();
            const SDL_Rect d = list.GetDrawnRect();
            EXPECT_EQ(d.w, row.drawn.w);
            if (row.drawn.w != 0) {
                EXPECT_EQ(d.x, row.drawn.x);
                EXPECT_EQ(d.y, row.drawn.y);
                EXPECT_EQ(d.h, row.drawn.h);
            }
        }
        // Showing the shown index again does nothing, whatever the time.
        list.ShowImage(1, 0);
        list.SetSlide(0);
        list.ShowImage(1, 500);
        EXPECT_FALSE(list.IsAnimating());
    });
}

TEST_F(ImageListTest, SlidesInStaysAndSlidesOut)
{
    app->CreateParam("ScreenW", "160", 1, "", "");
    app->CreateParam("ScreenH", "120", 1, "", "");
    OnRenderThread([&] {
        // Counted before the list exists, so the same numbers must come back once it is destroyed.
        const size_t draws = app->GetTaskCount(1);
        const size_t mains = app->GetTaskCount(0);
        {
            TImageList list(nullptr, 100, 20, 40, 40, "list");
            Fill(list);
            list.SetSlide(0);
            list.ShowImage(1, 1000);
            EXPECT_EQ(list.GetRelX(), 160) << "starts at the screen's right edge";
            EXPECT_TRUE(list.IsSlidingIn());
            int steps = 0;
            for (; steps < 3; ++steps) {
                clock.Advance(31);
                app->ProcessTask(1);
            }
            // Three steps of 5 pixels: 160 - 15.
            EXPECT_EQ(list.GetRelX(), 145);
            // Another image with a time while sliding: the image changes, the slide goes on.
            list.ShowImage(0, 1000);
            EXPECT_EQ(list.GetCurrentIndex(), 0);
            EXPECT_EQ(list.GetRelX(), 145);
            // The count goes on from the three steps above, so the whole way of 60 pixels takes
            // 12. The limit of 100 makes a slide that never ends fail instead of hang.
            while (list.IsAnimating() && steps < 100) {
                clock.Advance(31);
                app->ProcessTask(1);
                ++steps;
            }
            // Still true at rest: it tells the direction last taken, while IsAnimating tells
            // whether the list moves.
            EXPECT_TRUE(list.IsSlidingIn());
            EXPECT_EQ(list.GetRelX(), 100) << "at home after " << steps;
            EXPECT_EQ(steps, 12) << "5 pixels a step";
            // One millisecond more than the 1000 the image was given.
            clock.Advance(1001);
            app->ProcessTask(0);
            app->ProcessTask(0);
            EXPECT_FALSE(list.IsSlidingIn()) << "sliding out";
            steps = 0;
            while (list.IsAnimating() && steps < 100) {
                clock.Advance(31);
                app->ProcessTask(1);
                ++steps;
            }
            EXPECT_EQ(list.GetRelX(), 160);
            EXPECT_EQ(list.GetCurrentIndex(), -1) << "the image is cleared";
            EXPECT_TRUE(list.IsShown());
            // Slide in again and leave while the hide task waits.
            list.ShowImage(2, 5000);
            // Twenty steps are more than the 12 needed, yet only 620 of the 5000 ms pass, so the
            // hide is still pending when the scope ends.
            for (int i = 0; i < 20; ++i) {
                clock.Advance(31);
                app->ProcessTask(1);
            }
            app->ProcessTask(0);
            EXPECT_GT(app->GetTaskCount(0), mains);
        }
        // Past the 5000 ms, so a hide task left behind would be due now and run on a destroyed
        // list.
        clock.Advance(6000);
        app->ProcessTask(0);
        app->ProcessTask(1);
        EXPECT_EQ(app->GetTaskCount(0), mains) << "the hide task left with the list";
        EXPECT_EQ(app->GetTaskCount(1), draws) << "and the slide task";
    });
}

} // namespace
