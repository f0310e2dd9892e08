#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"

#include "fwk/platform/TCanvas.h"
#include "fwk/util/ImageCache.h"
#include "fwk/util/ImagePreload.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using MyUtils::ImagePreloadEntry;

// A w x 1 picture file; the width tells which file a picture came from.
void MakePicture(const std::string& path, int width)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, 1, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << path;
    SDL_FreeSurface(s);
}

int WidthOf(SDL_Texture* texture)
{
    int w = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, nullptr);
    return w;
}

class ImagePreload : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        for (int i = 1; i <= 4; ++i)
            MakePicture(Path(i), i);
        before = MyUtils::GetImagePreloadCounts();
    }
    void TearDown() override
    {
        MyUtils::FinishImagePreload();
        wsfwk_sdl2::TCanvas::DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    std::string Path(int i) const { return tmp / ("p" + std::to_string(i) + ".png"); }
    // The counts since the test began.
    MyUtils::ImagePreloadCounts Since() const
    {
        MyUtils::ImagePreloadCounts now = MyUtils::GetImagePreloadCounts();
        now.decoded -= before.decoded;
        now.texturesMade -= before.texturesMade;
        now.handedOut -= before.handedOut;
        now.freedUntaken -= before.freedUntaken;
        return now;
    }
    bool AllDecoded(uint64_t n) const
    {
        return stationtest::WaitFor([&] { return Since().decoded >= n; });
    }

    stationtest::TempDir tmp;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    MyUtils::ImagePreloadCounts before;
};

TEST_F(ImagePreload, PicturesDecodedAheadAreHandedOutOnceAndTheRestIsFreed)
{
    MyUtils::StartImagePreload({{Path(1), ImagePreloadEntry::SURFACE},
                                {Path(2), ImagePreloadEntry::TEXTURE},
                                {Path(3), ImagePreloadEntry::TEXTURE}},
                               2);
    ASSERT_TRUE(AllDecoded(3)) << "the workers never decoded the three files";

    // The draw thread's loading frames make the textures; the surface entry stays a picture.
    EXPECT_EQ(MyUtils::MakePreloadedTextures(renderer, 1000), 2);

    // The files are gone: what is handed out came from the preload.
    for (int i = 1; i <= 3; ++i)
        std::filesystem::remove(Path(i));
    SDL_Surface* skin = MyUtils::LoadSurface(Path(1));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->w, 1);
    SDL_FreeSurface(skin);
    SDL_Texture* picture = MyUtils::LoadTexture(renderer, Path(2));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(WidthOf(picture), 2);
    wsfwk_sdl2::TCanvas::DestroyTexture(picture);

    // Handed out once: the next load reads the (missing) file.
    testing::internal::CaptureStdout();
    EXPECT_EQ(MyUtils::LoadTexture(renderer, Path(2)), nullptr);
    EXPECT_EQ(MyUtils::LoadSurface(Path(1)), nullptr);
    testing::internal::GetCapturedStdout();

    MyUtils::FinishImagePreload();
    const MyUtils::ImagePreloadCounts counts = Since();
    EXPECT_EQ(counts.texturesMade, 2u);
    EXPECT_EQ(counts.handedOut, 2u);
    EXPECT_EQ(counts.freedUntaken, 1u) << "the third picture was never asked for";
}

TEST_F(ImagePreload, APictureIsHandedOutInTheFormItIsAskedFor)
{
    struct Case {
        const char* what;
        ImagePreloadEntry::Kind kind;
        bool texturesMade;
        bool askSurface;
        int expectedWidth;   // 0: not from the preload (the file is read again)
    } cases[] = {
        {"a surface entry asked as a texture", ImagePreloadEntry::SURFACE, true, false, 1},
        {"a texture entry not yet made, asked as a surface", ImagePreloadEntry::TEXTURE, false, true, 1},
        {"a texture entry made ahead, asked as a surface", ImagePreloadEntry::TEXTURE, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakePicture(Path(1), 1);
        before = MyUtils::GetImagePreloadCounts();
        MyUtils::StartImagePreload({{Path(1), c.kind}}, 1);
        ASSERT_TRUE(AllDecoded(1));
        if (c.texturesMade)
            MyUtils::MakePreloadedTextures(renderer, 1000);
        // A fresh file of another width tells a read of the file from the preload's picture.
        MakePicture(Path(1), 9);
        int width = 0;
        if (c.askSurface) {
            SDL_Surface* s = MyUtils::LoadSurface(Path(1));
            ASSERT_NE(s, nullptr);
            width = s->w;
            SDL_FreeSurface(s);
        } else {
            SDL_Texture* t = MyUtils::LoadTexture(renderer, Path(1));
            ASSERT_NE(t, nullptr);
            width = WidthOf(t);
            wsfwk_sdl2::TCanvas::DestroyTexture(t);
        }
        EXPECT_EQ(width, c.expectedWidth != 0 ? c.expectedWidth : 9);
        MyUtils::FinishImagePreload();
    }
}

TEST_F(ImagePreload, WithoutWorkersTheAskerDecodesAndAnotherRendererLoadsItsOwn)
{
    MyUtils::StartImagePreload({{Path(1), ImagePreloadEntry::TEXTURE}, {Path(2), ImagePreloadEntry::TEXTURE}}, 0);
    // Nothing decoded: no texture can be made ahead.
    EXPECT_EQ(MyUtils::MakePreloadedTextures(renderer, 1000), 0);
    SDL_Texture* first = MyUtils::LoadTexture(renderer, Path(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(WidthOf(first), 1);
    wsfwk_sdl2::TCanvas::DestroyTexture(first);
    EXPECT_EQ(Since().decoded, 0u) << "no worker ran";
    EXPECT_EQ(Since().handedOut, 1u);

    // A texture made for one window is not handed to another renderer.
    MyUtils::FinishImagePreload();
    MyUtils::StartImagePreload({{Path(2), ImagePreloadEntry::TEXTURE}}, 1);
    ASSERT_TRUE(AllDecoded(1));
    ASSERT_EQ(MyUtils::MakePreloadedTextures(renderer, 1000), 1);
    SDL_Surface* otherTarget = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* other = SDL_CreateSoftwareRenderer(otherTarget);
    ASSERT_NE(other, nullptr);
    const uint64_t handed = Since().handedOut;
    SDL_Texture* own = MyUtils::LoadTexture(other, Path(2));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Since().handedOut, handed) << "the other renderer read the file itself";
    wsfwk_sdl2::TCanvas::DestroyTexture(own);
    wsfwk_sdl2::TCanvas::DestroyRenderer(other);
    SDL_FreeSurface(otherTarget);
}

TEST_F(ImagePreload, FreeingTheImageCachesEndsThePreload)
{
    std::vector<ImagePreloadEntry> entries;
    for (int i = 1; i <= 4; ++i)
        entries.push_back({Path(i), ImagePreloadEntry::SURFACE});
    MyUtils::StartImagePreload(entries, 1);
    // Whatever the worker got to, nothing is left behind and nothing is handed out afterwards.
    MyUtils::FreeImageCaches();
    const MyUtils::ImagePreloadCounts counts = Since();
    EXPECT_EQ(counts.freedUntaken, counts.decoded);
    for (int i = 1; i <= 4; ++i)
        std::filesystem::remove(Path(i));
    testing::internal::CaptureStdout();
    EXPECT_EQ(MyUtils::LoadSurface(Path(1)), nullptr);
    testing::internal::GetCapturedStdout();
}

// A build's askings become the next start's list: what it asked for (preloaded or not, in the
// form asked, in the order first asked, each once) and nothing it did not ask for; the list is
// read back only for the folder it was written for.
TEST_F(ImagePreload, WhatABuildAskedForIsTheNextStartsList)
{
    std::filesystem::create_directories(tmp / "Chips");
    MakePicture(tmp / "Chips/c.png", 5);
    MyUtils::StartImagePreload({{Path(1), ImagePreloadEntry::TEXTURE}, {Path(2), ImagePreloadEntry::TEXTURE}}, 1);
    SDL_Surface* skin = MyUtils::LoadSurface(Path(3));
    ASSERT_NE(skin, nullptr);
    SDL_FreeSurface(skin);
    // A folder given with a slash at its end joined with another: the same file.
    for (const std::string& path : {Path(1), tmp.path() + "//Chips/c.png", Path(1)}) {
        SDL_Texture* picture = MyUtils::LoadTexture(renderer, path);
        ASSERT_NE(picture, nullptr) << path;
        wsfwk_sdl2::TCanvas::DestroyTexture(picture);
    }
    MyUtils::FinishImagePreload();
    // Asked for once the preload was over: not the build's.
    SDL_Texture* late = MyUtils::LoadTexture(renderer, Path(4));
    wsfwk_sdl2::TCanvas::DestroyTexture(late);

    const std::string list = tmp / "list.txt";
    ASSERT_TRUE(MyUtils::SavePreloadList(list, tmp.path(), MyUtils::AskedDuringPreload()));
    std::vector<ImagePreloadEntry> read;
    ASSERT_TRUE(MyUtils::LoadPreloadList(list, tmp.path() + "/", read));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].path, Path(3));
    EXPECT_EQ(read[0].kind, ImagePreloadEntry::SURFACE);
    EXPECT_EQ(read[1].path, Path(1));
    EXPECT_EQ(read[1].kind, ImagePreloadEntry::TEXTURE);
    EXPECT_EQ(read[2].path, std::string(tmp / "Chips/c.png"));

    EXPECT_FALSE(MyUtils::LoadPreloadList(list, tmp / "Chips", read)) << "another folder's list";
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(MyUtils::LoadPreloadList(tmp / "none.txt", tmp.path(), read));
}

// A list edited by hand never reaches outside its folder: such lines are left out, the rest kept.
TEST_F(ImagePreload, AListLineOutsideItsFolderIsLeftOut)
{
    const std::string folder = tmp.path() + "/";
    const std::string list = tmp / "list.txt";
    {
        std::ofstream out(list);
        out << "pictures of " << folder << "\n"
            << "T p1.png\n"
            << "T ../outside.png\n"
            << "S /etc/passwd\n"
            << "T Chips/../../x.png\n"
            << "X p2.png\n"
            << "T \n"
            << "S sub/p3.png\n";
    }
    std::vector<ImagePreloadEntry> read;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(MyUtils::LoadPreloadList(list, folder, read));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].path, folder + "p1.png");
    EXPECT_EQ(read[1].path, folder + "sub/p3.png");
    EXPECT_EQ(read[1].kind, ImagePreloadEntry::SURFACE);
}

} // namespace
