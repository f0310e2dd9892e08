/*
 * Checks image loading with its fallback to other extensions, the caches on top of it, the sorted
 * list used for lookups by name, and the conversion to grey. The fixture writes small images whose
 * widths differ, so the width of a loaded image tells which file was used. The caches and the
 * resource path are shared by the whole process, so the fixture resets them after each test.
 * Textures also depend on their renderer, which makes the order of cleanup matter.
 */
#include "support/fwk/TempDir.h"

#include "fwk/util/ImageCache.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A w x 1 image file; the width tells afterwards which file was loaded.
void MakeImage(const std::string& path, int width)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, 1, 32, SDL_PIXELFORMAT_RGBA32);
    // A fatal assertion leaves only this helper, not its caller, which goes on with its next
    // statement.
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string ext = std::filesystem::path(path).extension().string();
    int rc = -1;
    if (ext == ".jpg")
        rc = IMG_SaveJPG(s, path.c_str(), 90);
    else if (ext == ".bmp")
        rc = SDL_SaveBMP(s, path.c_str());
    else
        rc = IMG_SavePNG(s, path.c_str());   // also for names without an image extension
    // Freed before the check of rc, because a failing ASSERT_EQ returns at once and would leak the
    // surface.
    SDL_FreeSurface(s);
    ASSERT_EQ(rc, 0) << path;
}

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeImage(tmp / "a.jpg", 1);
        MakeImage(tmp / "b.png", 2);
        MakeImage(tmp / "b.bmp", 3);
        MakeImage(tmp / "c.bmp", 4);
        MakeImage(tmp / "res.png", 5);
        std::filesystem::create_directories(tmp / "res.d");
        MakeImage(tmp / "plain", 6);
    }
    // Runs before tmp is destroyed, and keeps cached images and the folder of one test from
    // reaching the next.
    void TearDown() override
    {
        MyUtils::FreeImageCaches();
        MyUtils::SetResourcePath("");
    }
    stationtest::TempDir tmp;
};

TEST_F(ImageFiles, ExtensionFallback)
{
    struct Case {
        const char* asked;
        int width;              // 0: nothing loads
        const char* loaded;     // the file named in the "loaded" message, or null for no message
    } cases[] = {
        {"a.png", 1, "a.jpg"},      // exists only as .jpg
        {"a", 1, "a.jpg"},          // no extension: first existing in list order
        {"b", 2, "b.png"},          // .png comes before .bmp
        {"b.bmp", 3, nullptr},      // the named file itself
        {"c.gif", 4, "c.bmp"},
        {"plain", 6, nullptr},      // a file without extension loads as it is
        {"res.d/pic", 5, "res.png"},// the only full stop is in the directory name
        {"zzz.png", 0, nullptr},
    };
    // Where another file was used, the message must name both the path asked for and the file
    // loaded; a direct hit must print nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string path = tmp / c.asked;
        testing::internal::CaptureStdout();
        SDL_Surface* s = MyUtils::LoadSurface(path);
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.width == 0) {
            EXPECT_EQ(s, nullptr);
            // The failure message names the path without its extension: for "zzz.png" it ends in
            // "zzz".
            const std::string base = path.substr(0, path.rfind('.'));
            EXPECT_EQ(out, "\n******************* Unable to load image file " + base + "!!!\n\n");
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, c.width);
        // LoadSurface bypasses the cache, so its caller frees the surface.
        SDL_FreeSurface(s);
        if (c.loaded) {
            EXPECT_EQ(out, "\n******************* Tried to load image file " + path + ", but loaded " + (tmp / c.loaded) +
                               "!!!\n\n");
        } else {
            EXPECT_EQ(out, "");
        }
    }
}

TEST_F(ImageFiles, TextureCacheLoadsOnceAndAgainAfterFree)
{
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    MyUtils::SetResourcePath(tmp.path() + "/");

    SDL_Texture* first = MyUtils::GetTexture(renderer, "b.png");
    ASSERT_NE(first, nullptr);
    // Both files go, since a new load of "b.png" could otherwise fall back to "b.bmp" and hide a
    // missed cache entry.
    std::filesystem::remove(tmp / "b.png");
    std::filesystem::remove(tmp / "b.bmp");
    EXPECT_EQ(MyUtils::GetTexture(renderer, "b.png"), first) << "the second lookup must not touch the file";
    EXPECT_EQ(MyUtils::TextureCache().Elements().size(), 1u);

    // A failed name is tried again on its next lookup.
    testing::internal::CaptureStdout();
    EXPECT_EQ(MyUtils::GetTexture(renderer, "late.png"), nullptr);
    EXPECT_EQ(MyUtils::GetTexture(renderer, "late.png"), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(MyUtils::TextureCache().Elements().size(), 1u) << "failures must leave no entries behind";
    MakeImage(tmp / "late.png", 7);
    // The name failed twice before the file existed; a remembered failure would return null here.
    SDL_Texture* late = MyUtils::GetTexture(renderer, "late.png");
    ASSERT_NE(late, nullptr);
    int w = 0;
    SDL_QueryTexture(late, nullptr, nullptr, &w, nullptr);
    EXPECT_EQ(w, 7);

    MyUtils::FreeImageCaches();
    EXPECT_TRUE(MyUtils::TextureCache().Elements().empty());
    MyUtils::FreeImageCaches();   // empty caches: nothing to do
    SDL_Texture* reloaded = MyUtils::GetTexture(renderer, "late.png");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(MyUtils::TextureCache().Elements().size(), 1u);

    // SDL destroys a renderer's textures along with it, so the cache is emptied first and never
    // holds dangling pointers. The target goes last because the software renderer draws into it.
    MyUtils::FreeImageCaches();
    wsfwk_sdl2::TCanvas::DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

TEST_F(ImageFiles, SurfaceCacheUsesTheResourcePath)
{
    MyUtils::SetResourcePath(tmp.path() + "/");
    // The resource path is put in front and the extension fallback then finds c.bmp, the image of
    // width 4.
    SDL_Surface* s = MyUtils::GetSurface("c");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 4);
    // The same pointer comes back, so the surface belongs to the cache and the test does not free
    // it.
    EXPECT_EQ(MyUtils::GetSurface("c"), s);
}

TEST(MappedData, FindReturnsTheLastInsertedOfEqualNames)
{
    using Map = TMappedData<const char*>;
    Map::List list;
    // The map holds pointers and the checks compare addresses, not text; named arrays give each
    // value an address of its own.
    static const char one[] = "1", two[] = "2", three[] = "3";
    Map::insert(list, {"m", one});
    Map::insert(list, {"a", three});
    Map::insert(list, {"m", two});
    EXPECT_EQ(Map::find(list, "m"), two);
    EXPECT_EQ(Map::find(list, "a"), three);
    EXPECT_EQ(Map::find(list, "b"), nullptr);
    // The list is kept sorted by name: "a" is in front although "m" was inserted before it.
    EXPECT_EQ(list.front().name, "a");
}

struct GreyCase {
    Uint8 r, g, b, a;
    Uint8 grey;
};

// The greys are not a plain weighted sum of the channels: pure red, green and blue give 127, 220
// and 76, together 423, while white gives 255. Some alphas are 64 or 0 to show that alpha does not
// influence the grey.
const GreyCase kGrey[] = {
    {255, 0, 0, 255, 127}, {255, 255, 255, 255, 255}, {0, 0, 0, 255, 0},
    {0, 255, 0, 64, 220},  {0, 0, 255, 0, 76},        {128, 64, 32, 200, 148},
};

class Grayscale : public ::testing::TestWithParam<Uint32> {};

TEST_P(Grayscale, PixelsBecomeGreyAndKeepTheirAlpha)
{
    const Uint32 format = GetParam();
    const int n = static_cast<int>(std::size(kGrey));
    // Two rows test the step from row to row: in the 24-bit formats 6 pixels take 18 bytes, but
    // SDL pads each row to 20.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, 2, 0, format);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < n; ++x) {
            SDL_Rect px{x, y, 1, 1};
            SDL_FillRect(s, &px, SDL_MapRGBA(s->format, kGrey[x].r, kGrey[x].g, kGrey[x].b, kGrey[x].a));
        }
    MyUtils::GrayscaleSurface(s);
    // Without an alpha mask SDL_GetRGBA reports 255, whatever alpha was given to SDL_MapRGBA.
    const bool hasAlpha = s->format->Amask != 0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < n; ++x) {
            const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
            Uint32 v = 0;
            // There is no 3-byte integer to copy into, so the value is built with the first byte
            // lowest, as SDL's masks for these formats expect on a little-endian machine.
            if (s->format->BytesPerPixel == 3)
                v = p[0] | p[1] << 8 | p[2] << 16;
            else
                std::memcpy(&v, p, s->format->BytesPerPixel);
            Uint8 r, g, b, a;
            SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_EQ(r, kGrey[x].grey);
            EXPECT_EQ(g, kGrey[x].grey);
            EXPECT_EQ(b, kGrey[x].grey);
            EXPECT_EQ(a, hasAlpha ? kGrey[x].a : 255);
        }
    SDL_FreeSurface(s);
}

INSTANTIATE_TEST_SUITE_P(Formats, Grayscale,
                         ::testing::Values(SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB24,
                                           SDL_PIXELFORMAT_BGR24),
                         [](const auto& info) {
                             // SDL_PIXELFORMAT_RGBA32 is an alias that depends on byte order, so
                             // on a little-endian machine its test is named ABGR8888.
                             std::string n = SDL_GetPixelFormatName(info.param);
                             return n.substr(std::string("SDL_PIXELFORMAT_").size());
                         });

} // namespace
