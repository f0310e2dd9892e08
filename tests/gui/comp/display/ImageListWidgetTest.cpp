// The image list widget: adding images, the fade in and out step by step on the draw thread's
// queue, where and how large a picture is drawn (scaled to fit or not, never enlarged), and
// indexes that show nothing.
#include "support/gui/comp/WidgetTest.h"

#include "support/fwk/TempDir.h"

#include "gui/comp/TStyleImageList.h"

using namespace displaytest;
using guitest::operator<<;

namespace {

// Tests the image list from three sides: the references it holds on images, its timed fades, and
// the rectangle and pixels a chosen picture ends up with. The fades run as tasks on a queue, so
// the test plays the draw thread itself by advancing the clock and then processing the queue.
// Placement is checked twice, through the rectangle the list reports after a draw and through the
// ink in a capture. Lists built inside an inner scope let their destructor run before the final
// checks.
TEST_F(WidgetTest, ImagesAreAddedWithAReferenceOfTheirOwn)
{
    WithTree([&] {
        gcn::TImage* image = gcn::TImage::LoadCached("Logo.png");
        ASSERT_NE(image, nullptr);
        {
            TStyleImageList list(top.get(), 0, 0, 100, 100);
            EXPECT_EQ(list.AddImage(nullptr), -1);
            EXPECT_EQ(list.GetImageCount(), 0);
            // The result is the number of images after adding, not an index: the first image gives
            // 1 and is shown with index 0. The same image may be added again, and each time
            // counts.
            EXPECT_EQ(list.AddImage(image), 1);
            EXPECT_EQ(list.AddImage(image, gcn::Rectangle(0, 0, 10, 10)), 2);
            EXPECT_EQ(list.AddImage(image), 3);
            // Three references held by the list and the one this test got from LoadCached.
            EXPECT_EQ(image->getRefCount(), 4);
            list.ClearImages();
            EXPECT_EQ(image->getRefCount(), 1);
            // Added once more so that the destructor has a reference to give back.
            list.AddImage(image);
        }
        EXPECT_EQ(image->getRefCount(), 1) << "the destructor gave its references back";
        gcn::TImage::Release(image);
    });
}

TEST_F(WidgetTest, FadesStepOnTheDrawQueue)
{
    WithTree([&] {
        const size_t tasksBefore = app->GetTaskCount(1);
        {
            TStyleImageList list(top.get(), 0, 0, 100, 100);
            app->ProcessTask(1);
            EXPECT_TRUE(list.IsShown());
            list.SetShown(true);
            EXPECT_FALSE(list.IsFading()) << "already shown: no fade";
            auto steps = [&] {
                std::vector<int> alphas;
                // The limit of 12 ends the loop if a fade never finishes. A full fade records 8
                // alphas, so one late pass still fits.
                for (int i = 0; i < 12 && list.IsFading(); ++i) {
                    clock.Advance(20);
                    app->ProcessTask(1);
                    // The first step may come one pass late: a repeated alpha is one step.
                    if (alphas.empty() || alphas.back() != list.GetFadeAlpha())
                        alphas.push_back(list.GetFadeAlpha());
                }
                return alphas;
            };
            list.SetShown(false);
            // Each step takes 40 off, and the last one stops at 0 instead of going from 15 to -25.
            // On the way in, 240 + 40 is held at 255 in the same way.
            EXPECT_EQ(steps(), (std::vector<int>{255, 215, 175, 135, 95, 55, 15, 0}));
            EXPECT_FALSE(list.isVisible());
            EXPECT_FALSE(list.IsShown());
            list.SetShown(true);
            EXPECT_TRUE(list.isVisible()) << "visible as the fade-in starts";
            EXPECT_EQ(list.GetFadeAlpha(), 0);
            EXPECT_EQ(steps(), (std::vector<int>{0, 40, 80, 120, 160, 200, 240, 255}));
            // A fade-out interrupted by a fade-in starts the fade-in from 0.
            list.SetShown(false);
            // Two passes take at most two steps of 40 off, so the alpha is still far above 0 when
            // the fade-in begins. The 0 checked below is therefore a restart and not where the
            // fade-out had got to.
            clock.Advance(20);
            app->ProcessTask(1);
            clock.Advance(20);
            app->ProcessTask(1);
            list.SetShown(true);
            EXPECT_EQ(list.GetFadeAlpha(), 0);
            EXPECT_EQ(steps().back(), 255);
        }
        // The count is compared after one more pass over the queue, made when the list is already
        // gone.
        app->ProcessTask(1);
        EXPECT_EQ(app->GetTaskCount(1), tasksBefore) << "the fade tasks left with the widget";
    });
}

TEST_F(WidgetTest, PicturesArePlacedAndFitted)
{
    // Fitting 200 x 100 into 100 x 100 halves it to 100 x 50, and (100 - 50) / 2 puts it at y 25.
    // The tall picture becomes 25 wide, and 75 / 2 = 37.5 gives x 37. Unscaled, the picture keeps
    // its size and starts at the widget's corner, even where it is larger than the widget.
    struct Row {
        const char* name;
        int imageW, imageH;
        bool fit;
        gcn::Rectangle drawn;
    } rows[] = {
        {"wide, fitted", 200, 100, true, {0, 25, 100, 50}},
        {"wide, unscaled", 200, 100, false, {0, 0, 200, 100}},
        {"small: never enlarged", 40, 40, true, {30, 30, 40, 40}},
        {"tall, fitted: halves rounded down", 50, 200, true, {37, 0, 25, 100}},
    };
    WithTree([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const std::string path = Picture(std::to_string(row.imageW) + "x" + std::to_string(row.imageH), row.imageW,
                                             row.imageH, SDL_Color{200, 40, 40, 255});
            gcn::TImage* image = gcn::TImage::load(path, true, 1);
            ASSERT_NE(image, nullptr);
            gcn::TImage::AddRef(image);   // the test's own
            // Both ways to a picture must place it alike: index 0 takes the added image,
            // kSeparateImage the one in mpImage.
            for (int index : {0, TStyleImageList::kSeparateImage}) {
                SCOPED_TRACE(index);
                // Placed away from the origin, so the reported rectangle, which is relative to the
                // widget, differs from the place on screen. The ink checks add 20 and 10 for this.
                TStyleImageList list(top.get(), 20, 10, 100, 100);
                list.SetScaleToFit(row.fit);
                list.AddImage(image);
                list.mpImage = image;
                list.ShowImage(index);
                const guitest::Shot shot = DrawTree();
                const gcn::Rectangle& d = list.GetDrawnRect();
                EXPECT_EQ(d.x, row.drawn.x);
                EXPECT_EQ(d.y, row.drawn.y);
                EXPECT_EQ(d.width, row.drawn.width);
                EXPECT_EQ(d.height, row.drawn.height);
                const SDL_Rect area{20, 10, 100, 100};
                // Only the corner of the ink is compared. The unscaled picture is 200 wide and the
                // area 100, so the ink's width could not match the reported one.
                const SDL_Rect ink = guitest::InkBox(shot, kBlack, 8, &area);
                EXPECT_EQ(ink.x, 20 + row.drawn.x) << ink;
                EXPECT_EQ(ink.y, 10 + row.drawn.y) << ink;
                top->remove(&list);
            }
            gcn::TImage::Release(image);
        }
    });
}

TEST_F(WidgetTest, IndexesThatShowNothing)
{
    WithTree([&] {
        gcn::TImage* image = gcn::TImage::LoadCached("Logo.png");
        TStyleImageList list(top.get(), 0, 0, 100, 100);
        list.AddImage(image);
        list.mpImage = image;
        // With one image only index 0 is valid, so 1 is the first past the end. mpImage is set as
        // well, so a wrong index that fell back to the separate image would show up as ink.
        for (int index : {TStyleImageList::kNothing, 1, 7, -5}) {
            SCOPED_TRACE(index);
            list.ShowImage(index);
            const guitest::Shot shot = DrawTree();
            EXPECT_EQ(list.GetDrawnRect().width, 0);
            EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, 0, 100, 100}, kBlack));
        }
        list.mpImage = nullptr;
        list.ShowImage(TStyleImageList::kSeparateImage);
        DrawTree();
        EXPECT_EQ(list.GetDrawnRect().width, 0) << "no separate image";
        // Taken out of the tree before the list goes out of scope at the end of the block.
        top->remove(&list);
        gcn::TImage::Release(image);
    });
}

} // namespace
