// The scrolling image: window positions page by page with and without wrapping, both directions,
// the whole-page window, pictures smaller than the view, the texture rebuilt on the draw thread
// with the window's pixels, failed loads and a component gone before its texture call ran.
#include "support/fwk/TempDir.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Screenshot.h"

#include "gui/scroll/TScrollingImage.h"

#include <SDL_image.h>

using guitest::Colour;
using guitest::operator<<;

namespace {

// Page n of a picture is filled with red = 40 x (n + 1).
int PageOf(const Colour& c) { return c.g == 90 ? c.r / 40 - 1 : -1; }

// A picture of pages side by side (horizontal) or one above the other.
std::string WritePages(const std::string& path, int w, int h, int pageW, int pageH)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    const bool horizontal = pageH == h;
    const int pages = horizontal ? (w + pageW - 1) / pageW : (h + pageH - 1) / pageH;
    for (int n = 0; n < pages; ++n) {
        SDL_Rect r{horizontal ? n * pageW : 0, horizontal ? 0 : n * pageH, pageW, pageH};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, static_cast<Uint8>(40 * (n + 1)), 90, 30, 255));
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

class ScrollingImageTest : public guitest::RenderThreadTest {
protected:
    stationtest::TempDir dir{"scrollimage"};
};

struct Paging {
    const char* name;
    int imageW, imageH, pageW, pageH;   // the picture and the pages painted on it
    int viewW, viewH;
    bool horizontal, wrap, directionAfterLoad;
    const char* steps;   // S step, B back, E end, T start
    std::vector<int> at;   // the window's x (horizontal) or y after each step
    int windowSize;        // window width (horizontal) or height
};

TEST_F(ScrollingImageTest, TheWindowMovesPageByPage)
{
    const Paging cases[] = {
        {"three pages with wrap", 576, 108, 192, 108, 192, 108, true, true, false, "SSSS", {192, 384, 0, 192}, 192},
        {"three pages without wrap", 576, 108, 192, 108, 192, 108, true, false, false, "SSSB", {192, 384, 384, 192}, 192},
        {"back from the start with wrap", 576, 108, 192, 108, 192, 108, true, true, false, "B", {384}, 192},
        {"back from the start without wrap", 576, 108, 192, 108, 192, 108, true, false, false, "B", {0}, 192},
        {"end and start", 576, 108, 192, 108, 192, 108, true, false, false, "ETE", {384, 0, 384}, 192},
        {"two whole pages of a wider picture", 500, 108, 250, 108, 192, 108, true, true, true, "SSS", {192, 384, 0}, 250},
        {"vertical with wrap", 192, 324, 192, 108, 192, 108, false, true, true, "SSSB", {108, 216, 0, 216}, 108},
        {"a picture smaller than the view keeps the view's size", 100, 108, 100, 108, 192, 108, true, true, true, "SS",
         {0, 0}, 192},
    };
    OnRenderThread(
        [&] {
            int n = 0;
            for (const Paging& c : cases) {
                SCOPED_TRACE(c.name);
                const std::string path =
                    WritePages(dir / ("pages" + std::to_string(n++) + ".png"), c.imageW, c.imageH, c.pageW, c.pageH);
                TScrollingImage image(nullptr, 0, 0, c.viewW, c.viewH, "pager");
                image.SetWrap(c.wrap);
                if (!c.directionAfterLoad)
                    image.SetDirection(c.horizontal);
                image.LoadFile(path);
                if (c.directionAfterLoad)
                    image.SetDirection(c.horizontal);
                EXPECT_EQ(image.GetStep(), c.horizontal ? c.viewW : c.viewH);
                EXPECT_EQ(c.horizontal ? image.GetWindow().w : image.GetWindow().h, c.windowSize);
                std::vector<int> at;
                for (const char* s = c.steps; *s != 0; ++s) {
                    switch (*s) {
                    case 'S': image.ScrollStep(); break;
                    case 'B': image.ScrollBack(); break;
                    case 'E': image.ScrollToEnd(); break;
                    default: image.ScrollToStart(); break;
                    }
                    at.push_back(c.horizontal ? image.GetWindow().x : image.GetWindow().y);
                }
                EXPECT_EQ(at, c.at);
                RunDeferred();
            }
        },
        200, 120);
}

// Each step copies the window's page into the view, and the draw thread makes the texture from it;
// the texture is drawn unblended.
TEST_F(ScrollingImageTest, TheTextureShowsTheWindowsPage)
{
    OnRenderThread(
        [&] {
            const std::string path = WritePages(dir / "pages.png", 576, 108, 192, 108);
            TScrollingImage image(nullptr, 0, 0, 192, 108, "pager");
            image.SetDirection(true);
            image.LoadFile(path);
            EXPECT_EQ(image.GetTexture(), nullptr) << "made on the draw thread";
            RunDeferred();
            ASSERT_NE(image.GetTexture(), nullptr);
            EXPECT_EQ(image.GetBlendMode(), 0);
            for (int page : {1, 2, 0}) {
                image.ScrollStep();
                RunDeferred();
                ClearFrame();
                image.Draw();
                const guitest::Shot shot = guitest::Capture(Renderer());
                EXPECT_EQ(PageOf(shot.At(10, 10)), page) << shot.At(10, 10);
                EXPECT_EQ(PageOf(shot.At(190, 100)), page) << shot.At(190, 100);
            }
        },
        200, 120);
}

// A doubled slash loads the same file; a failed load keeps what was shown and tells why; an empty
// path is reported and tried all the same.
TEST_F(ScrollingImageTest, LoadingReportsAndKeepsWhatWasShown)
{
    OnRenderThread(
        [&] {
            WritePages(dir / "pages.png", 384, 108, 192, 108);
            TScrollingImage image(nullptr, 0, 0, 192, 108, "pager");
            image.LoadFile(dir.path() + "//pages.png");
            ASSERT_TRUE(image.HasImage());
            RunDeferred();
            SDL_Texture* shown = image.GetTexture();
            ASSERT_NE(shown, nullptr);

            testing::internal::CaptureStdout();
            image.LoadFile(dir / "missing.png");
            std::string out = testing::internal::GetCapturedStdout();
            EXPECT_NE(out.find("TScrollingImage::Can not load " + dir / "missing.png" + "\n"), std::string::npos) << out;
            EXPECT_FALSE(image.HasImage());
            RunDeferred();
            EXPECT_EQ(image.GetTexture(), shown);
            image.ScrollStep();   // no picture: nothing new is copied, the view stays
            RunDeferred();
            ClearFrame();
            image.Draw();
            EXPECT_EQ(PageOf(guitest::Capture(Renderer()).At(10, 10)), 0);

            testing::internal::CaptureStdout();
            image.LoadFile("");
            out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(out.rfind("TScrollingImage::The image not found or renderer is null\n", 0), 0u) << out;
        },
        200, 120);
}

// The texture call handed to the draw thread finds the component gone and does nothing (ASan).
TEST_F(ScrollingImageTest, AComponentGoneBeforeItsTextureCallIsNotTouched)
{
    OnRenderThread([&] {
        const std::string path = WritePages(dir / "pages.png", 384, 108, 192, 108);
        auto image = std::make_unique<TScrollingImage>(nullptr, 0, 0, 192, 108, "pager");
        image->LoadFile(path);
        image->ScrollStep();
        image.reset();
        RunDeferred();
    });
}

} // namespace
