// The canvas on SDL's software renderer (no display needed): what is drawn into the window while
// a frame is composed is recorded and drawn only on replay, two records are the same picture
// exactly when they draw the same on the same texture contents, freed textures wait for the
// record that names them, and the replay turns a flipped picture.
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using wsfwk_sdl2::CanvasTransform;
using wsfwk_sdl2::TCanvas;
using wsfwk_sdl2::TCanvasFrame;

constexpr int kW = 40;
constexpr int kH = 30;

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        red = FilledTarget(10, 10, 255, 0, 0);
        blue = Filled(10, 10, 0, 0, 255);
        Fill(0, 0, 0);
    }
    void TearDown() override
    {
        TCanvas::DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Texture* Filled(int w, int h, Uint8 r, Uint8 g, Uint8 b)
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
        SDL_Texture* t = TCanvas::CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        return t;
    }
    // The same as a texture that can be drawn into.
    SDL_Texture* FilledTarget(int w, int h, Uint8 r, Uint8 g, Uint8 b)
    {
        SDL_Texture* t = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
        TCanvas::SetTarget(renderer, t);
        SDL_SetRenderDrawColor(renderer, r, g, b, 255);
        TCanvas::Clear(renderer);
        TCanvas::SetTarget(renderer, nullptr);
        return t;
    }
    void Fill(Uint8 r, Uint8 g, Uint8 b)
    {
        SDL_SetRenderDrawColor(renderer, r, g, b, 255);
        TCanvas::Clear(renderer);
    }
    // Through the canvas: in the middle of a composed frame, what it drew so far.
    uint32_t Pixel(int x, int y)
    {
        uint8_t p[4] = {0, 0, 0, 0};
        SDL_Rect one{x, y, 1, 1};
        TCanvas::ReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, p, 4);
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    // What the window holds now.
    uint32_t WindowPixel(int x, int y)
    {
        uint8_t p[4] = {0, 0, 0, 0};
        SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, p, 4);
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    // One composed frame: draw runs between the start and the end of the recording.
    std::unique_ptr<TCanvasFrame> Compose(const std::function<void()>& draw)
    {
        TCanvas::BeginFrame(renderer);
        draw();
        std::unique_ptr<TCanvasFrame> frame = TCanvas::EndFrame(renderer);
        TCanvas::FrameDone(renderer);
        return frame;
    }
    void CopyAt(SDL_Texture* t, int x, int y)
    {
        SDL_Rect to{x, y, 10, 10};
        TCanvas::Copy(renderer, t, nullptr, &to);
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* red = nullptr;
    SDL_Texture* blue = nullptr;
    CanvasTransform same{kW, kH, kW, kH, false};
};

TEST_F(CanvasTest, WindowDrawingIsRecordedAndDrawnOnReplay)
{
    TCanvas::BeginFrame(renderer);
    CopyAt(red, 5, 5);
    // The window is untouched while the frame is composed...
    EXPECT_EQ(WindowPixel(7, 7), 0u);
    // ...but a read in the middle sees the frame drawn so far.
    EXPECT_EQ(Pixel(7, 7), 0xff0000u);
    Fill(0, 0, 0);
    CopyAt(blue, 20, 5);
    std::unique_ptr<TCanvasFrame> frame = TCanvas::EndFrame(renderer);
    TCanvas::FrameDone(renderer);
    // The clear covers what came before it: two commands are left.
    ASSERT_EQ(frame->Commands().size(), 2u);
    EXPECT_EQ(frame->PixelArea(), uint64_t(kW * kH + 100));

    SDL_SetRenderDrawColor(renderer, 9, 9, 9, 255);
    SDL_RenderClear(renderer);
    frame->Replay(renderer, same);
    EXPECT_EQ(Pixel(7, 7), 0u);
    EXPECT_EQ(Pixel(22, 7), 0x0000ffu);
    // The renderer's draw colour is what the composing left, not the replay's.
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    EXPECT_EQ(r, 0);
}

TEST_F(CanvasTest, RecordsAreTheSamePictureOnlyWhenNothingDrawnChanged)
{
    auto scene = [&] {
        Fill(0, 0, 0);
        CopyAt(red, 5, 5);
        CopyAt(blue, 20, 5);
    };
    std::unique_ptr<TCanvasFrame> first = Compose(scene);
    EXPECT_EQ(*Compose(scene), *first);

    struct Change {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Change changes[] = {
        {"red moved", [&] { CopyAt(red, 6, 5); }, nullptr},
        {"alpha", [&] { SDL_SetTextureAlphaMod(red, 100); }, [&] { SDL_SetTextureAlphaMod(red, 255); }},
        {"colour", [&] { SDL_SetTextureColorMod(blue, 10, 20, 30); }, [&] { SDL_SetTextureColorMod(blue, 255, 255, 255); }},
        {"clip",
         [&] {
             SDL_Rect clip{0, 0, 12, 12};
             SDL_RenderSetClipRect(renderer, &clip);
         },
         [&] { SDL_RenderSetClipRect(renderer, nullptr); }},
        // Drawn into: the same texture (one that can be drawn into), another content.
        {"content",
         [&] {
             TCanvas::SetTarget(renderer, red);
             SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
             SDL_Rect dot{0, 0, 1, 1};
             TCanvas::FillRect(renderer, &dot);
             TCanvas::SetTarget(renderer, nullptr);
         },
         nullptr},
    };
    for (const Change& c : changes) {
        std::unique_ptr<TCanvasFrame> before = Compose(scene);
        std::unique_ptr<TCanvasFrame> after = Compose([&] {
            if (std::string(c.name) != "red moved")
                c.change();
            scene();
            if (std::string(c.name) == "red moved")
                c.change();
        });
        EXPECT_NE(*after, *before) << c.name;
        // Back to what it was: the same picture as before the change.
        if (c.undo) {
            c.undo();
            EXPECT_EQ(*Compose(scene), *before) << c.name;
        }
    }
    // A texture made anew at the place of a freed one is another picture.
    const uint64_t version = TCanvas::VersionOf(blue);
    TCanvas::DestroyTexture(blue);
    blue = Filled(10, 10, 0, 0, 255);
    EXPECT_NE(TCanvas::VersionOf(blue), version);
}

TEST_F(CanvasTest, ACopyToNoAreaLeavesThePictureAsItWas)
{
    auto scene = [&] {
        Fill(0, 0, 0);
        CopyAt(red, 5, 5);
    };
    std::unique_ptr<TCanvasFrame> before = Compose(scene);
    // As a widget with nothing to show draws a picture made for this frame alone at no size.
    const SDL_Rect empties[] = {{30, 5, 0, 0}, {30, 5, 10, 0}, {30, 5, 0, 10}};
    for (const SDL_Rect& empty : empties) {
        std::unique_ptr<TCanvasFrame> after = Compose([&] {
            scene();
            SDL_Texture* temporary = Filled(10, 10, 0, 255, 0);
            TCanvas::Copy(renderer, temporary, nullptr, &empty);
            TCanvas::CopyEx(renderer, temporary, nullptr, &empty, 30.0, nullptr, SDL_FLIP_NONE);
            TCanvas::DestroyTexture(temporary);
        });
        EXPECT_EQ(*after, *before) << empty.w << "x" << empty.h;
        EXPECT_EQ(after->Commands().size(), before->Commands().size()) << empty.w << "x" << empty.h;
    }
}

TEST_F(CanvasTest, ATextureFreedWhileARecordNamesItGoesWhenTheRecordIsDone)
{
    SDL_Texture* temporary = Filled(10, 10, 0, 255, 0);
    TCanvas::BeginFrame(renderer);
    CopyAt(temporary, 0, 0);
    TCanvas::DestroyTexture(temporary);   // as a widget frees a picture it drew once
    std::unique_ptr<TCanvasFrame> frame = TCanvas::EndFrame(renderer);
    EXPECT_NE(TCanvas::VersionOf(temporary), 0u) << "freed before the record was drawn";
    frame->Replay(renderer, same);
    EXPECT_EQ(Pixel(5, 5), 0x00ff00u);
    TCanvas::FrameDone(renderer);
    EXPECT_EQ(TCanvas::VersionOf(temporary), 0u);
}

TEST_F(CanvasTest, AFlippedReplayTurnsThePictureAndPutsTheStateBack)
{
    SDL_SetTextureAlphaMod(red, 200);
    std::unique_ptr<TCanvasFrame> frame = Compose([&] {
        Fill(0, 0, 0);
        SDL_SetTextureAlphaMod(red, 255);
        CopyAt(red, 0, 0);
        SDL_SetTextureAlphaMod(red, 60);   // what the composing leaves
        SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
        SDL_Rect bar{0, 20, 5, 2};
        TCanvas::FillRect(renderer, &bar);
    });
    frame->Replay(renderer, CanvasTransform{kW, kH, kW, kH, true});
    EXPECT_EQ(Pixel(kW - 1, kH - 1), 0xff0000u) << "the top-left square lands bottom right";
    EXPECT_EQ(Pixel(0, 0), 0u);
    EXPECT_EQ(Pixel(kW - 3, kH - 21), 0x0000ffu);
    Uint8 alpha = 0;
    SDL_GetTextureAlphaMod(red, &alpha);
    EXPECT_EQ(alpha, 60);
}

TEST_F(CanvasTest, KeyedTexturesAreMadeOnceAndTheOldestGo)
{
    int made = 0;
    auto make = [&made] {
        ++made;
        return SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    };
    SDL_Texture* first = TCanvas::Cached(renderer, "first", make);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TCanvas::Cached(renderer, "first", make), first);
    EXPECT_EQ(made, 1);
    for (size_t i = 0; i < TCanvas::kCachedTextures; ++i)
        TCanvas::Cached(renderer, "other" + std::to_string(i), make);
    EXPECT_EQ(TCanvas::CachedCount(renderer), TCanvas::kCachedTextures);
    EXPECT_EQ(TCanvas::VersionOf(first), 0u) << "the least recently used one went";
    EXPECT_EQ(TCanvas::Cached(renderer, "nothing", [] { return static_cast<SDL_Surface*>(nullptr); }), nullptr);
}

// An opaque copy above others: the window pixels it covers are written once, by it. The clear under
// a full-window background is left out, the background is drawn only where the panel above it
// leaves it visible, and the picture is the one the commands draw one after the other.
TEST_F(CanvasTest, WhatAnOpaqueCopyCoversIsNotDrawnUnderIt)
{
    SDL_Texture* background = Filled(kW, kH, 0, 200, 0);
    SDL_Texture* panel = Filled(kW - 4, kH, 200, 0, 200);
    ASSERT_EQ(SDL_SetTextureBlendMode(background, SDL_BLENDMODE_NONE), 0);
    ASSERT_EQ(SDL_SetTextureBlendMode(panel, SDL_BLENDMODE_NONE), 0);
    SDL_SetTextureAlphaMod(blue, 128);
    auto draw = [&] {
        Fill(9, 9, 9);
        TCanvas::Copy(renderer, background, nullptr, nullptr);
        SDL_Rect right{4, 0, kW - 4, kH};
        TCanvas::Copy(renderer, panel, nullptr, &right);
        CopyAt(blue, 0, 0);   // blended over both
    };
    auto window = [&] {
        std::vector<uint32_t> all;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                all.push_back(WindowPixel(x, y));
        return all;
    };
    draw();
    const std::vector<uint32_t> stepByStep = window();
    std::unique_ptr<TCanvasFrame> frame = Compose(draw);
    Fill(1, 2, 3);

    const TCanvas::Counts before = TCanvas::GetCounts();
    frame->Replay(renderer, same);
    const TCanvas::Counts after = TCanvas::GetCounts();
    EXPECT_TRUE(window() == stepByStep);
    EXPECT_EQ(WindowPixel(2, 20), 0x00c800u);
    EXPECT_EQ(WindowPixel(20, 20), 0xc800c8u);
    EXPECT_EQ(after.skippedCommands - before.skippedCommands, 1u) << "the clear";
    EXPECT_EQ(after.replayedPixels - before.replayedPixels, uint64_t(4 * kH + (kW - 4) * kH + 100))
        << "the background's visible strip, the panel and the blended square";

    // Turned, nothing is left out.
    const TCanvas::Counts turned = TCanvas::GetCounts();
    frame->Replay(renderer, CanvasTransform{kW, kH, kW, kH, true});
    EXPECT_EQ(TCanvas::GetCounts().skippedCommands, turned.skippedCommands);
}

// A copy that puts each texture pixel on one window pixel samples the nearest pixel (the same
// picture; far cheaper for a software rasterizer than filtering); a scaled copy keeps the texture's
// own filtering, and after the frame the texture's mode is its own again.
TEST_F(CanvasTest, OneToOneCopiesSampleTheNearestPixelAndScaledOnesKeepTheTexturesFiltering)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint32_t*>(s->pixels);
    px[0] = SDL_MapRGBA(s->format, 255, 0, 0, 255);
    px[1] = SDL_MapRGBA(s->format, 0, 0, 255, 255);
    SDL_Texture* pair = TCanvas::CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    ASSERT_EQ(SDL_SetTextureBlendMode(pair, SDL_BLENDMODE_NONE), 0);
    ASSERT_EQ(SDL_SetTextureScaleMode(pair, SDL_ScaleModeLinear), 0);
    const SDL_Rect oneToOne{1, 1, 2, 1};
    const SDL_Rect stretched{0, 10, 40, 1};
    auto draw = [&] {
        Fill(0, 0, 0);
        TCanvas::Copy(renderer, pair, nullptr, &oneToOne);
        TCanvas::Copy(renderer, pair, nullptr, &stretched);
    };
    draw();
    const uint32_t stepByStepMiddle = WindowPixel(20, 10);
    std::unique_ptr<TCanvasFrame> frame = Compose(draw);
    Fill(1, 2, 3);

    const TCanvas::Counts before = TCanvas::GetCounts();
    frame->Replay(renderer, same);
    EXPECT_EQ(TCanvas::GetCounts().nearestSampledCopies - before.nearestSampledCopies, 1u) << "the one-to-one copy";
    EXPECT_EQ(WindowPixel(1, 1), 0xff0000u);
    EXPECT_EQ(WindowPixel(2, 1), 0x0000ffu);
    const uint32_t middle = WindowPixel(20, 10);
    EXPECT_EQ(middle, stepByStepMiddle);
    EXPECT_NE(middle, 0xff0000u) << "the stretched copy filtered between the two pixels";
    EXPECT_NE(middle, 0x0000ffu);
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    ASSERT_EQ(SDL_GetTextureScaleMode(pair, &mode), 0);
    EXPECT_EQ(mode, SDL_ScaleModeLinear) << "its own mode again";
    TCanvas::DestroyTexture(pair);
}

// The covering copies kept while a frame is planned are the largest ones: many smaller opaque copies
// at the top (buttons) do not keep a full-window background from hiding the clear under it.
TEST_F(CanvasTest, ManySmallOpaqueCopiesAboveDoNotKeepTheBackgroundFromCovering)
{
    SDL_Texture* background = Filled(kW, kH, 0, 200, 0);
    ASSERT_EQ(SDL_SetTextureBlendMode(background, SDL_BLENDMODE_NONE), 0);
    // Opaque strips of the window's height, narrower ones on top, none inside another.
    std::vector<SDL_Rect> strips;
    for (int w = kW - 1; w >= kW - 5; --w)
        for (int x = 0; x + w <= kW; ++x)
            strips.push_back(SDL_Rect{x, 0, w, kH});
    std::vector<SDL_Texture*> textures;
    for (size_t i = 0; i < strips.size(); ++i) {
        textures.push_back(Filled(strips[i].w, kH, static_cast<Uint8>(10 * i), 0, 200));
        ASSERT_EQ(SDL_SetTextureBlendMode(textures.back(), SDL_BLENDMODE_NONE), 0);
    }
    ASSERT_GT(strips.size(), 8u);
    auto draw = [&] {
        Fill(9, 9, 9);
        TCanvas::Copy(renderer, background, nullptr, nullptr);
        for (size_t i = 0; i < strips.size(); ++i)
            TCanvas::Copy(renderer, textures[i], nullptr, &strips[i]);
    };
    auto window = [&] {
        std::vector<uint32_t> all;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                all.push_back(WindowPixel(x, y));
        return all;
    };
    draw();
    const std::vector<uint32_t> stepByStep = window();
    std::unique_ptr<TCanvasFrame> frame = Compose(draw);
    Fill(1, 2, 3);

    const TCanvas::Counts before = TCanvas::GetCounts();
    frame->Replay(renderer, same);
    const TCanvas::Counts after = TCanvas::GetCounts();
    EXPECT_TRUE(window() == stepByStep);
    EXPECT_GE(after.skippedCommands - before.skippedCommands, 1u) << "the clear under the background";
    EXPECT_LT(after.replayedPixels - before.replayedPixels, uint64_t(kW * kH) * (strips.size() + 1))
        << "nothing left out";
}

// What changed in a texture since one of its versions: the box of what each drawing into it may
// have touched (the turned rectangle's circle for a rotated copy, all of it for a clear or a scaled
// drawing), gathered over every change since; unknown for a version older than the changes kept or
// not the texture's own.
TEST_F(CanvasTest, ATextureKnowsTheAreaChangedSinceAVersion)
{
    SDL_Texture* layer = FilledTarget(kW, kH, 0, 0, 0);
    const SDL_Rect all{0, 0, kW, kH};
    struct Case {
        const char* what;
        std::function<void()> draw;
        SDL_Rect expected;
    };
    const std::vector<Case> cases = {
        {"copy", [&] { CopyAt(blue, 3, 4); }, {3, 4, 10, 10}},
        {"fill", [&] { SDL_Rect r{5, 6, 7, 8}; TCanvas::FillRect(renderer, &r); }, {5, 6, 7, 8}},
        {"line, right to left", [&] { TCanvas::DrawLine(renderer, 20, 2, 10, 5); }, {10, 2, 11, 4}},
        {"point", [&] { TCanvas::DrawPoint(renderer, 7, 9); }, {7, 9, 1, 1}},
        {"a quarter turn about the centre",
         [&] {
             SDL_Rect r{10, 10, 10, 4};
             TCanvas::CopyEx(renderer, blue, nullptr, &r, 90.0, nullptr, SDL_FLIP_NONE);
         },
         {8, 5, 15, 15}},
        {"in a viewport", [&] {
             SDL_Rect view{10, 5, 20, 20};
             SDL_RenderSetViewport(renderer, &view);
             CopyAt(blue, 1, 2);
             SDL_RenderSetViewport(renderer, nullptr);
         }, {11, 7, 10, 10}},
        {"scaled", [&] {
             SDL_RenderSetScale(renderer, 2.0f, 2.0f);
             CopyAt(blue, 1, 1);
             SDL_RenderSetScale(renderer, 1.0f, 1.0f);
         }, all},
        {"clear", [&] { TCanvas::Clear(renderer); }, all},
        {"new pixels for a rectangle", [&] {
             TCanvas::SetTarget(renderer, nullptr);
             std::vector<uint32_t> pixels(4 * 3, 0xffffffffu);
             SDL_Rect r{2, 3, 4, 3};
             TCanvas::UpdateTexture(layer, &r, pixels.data(), 16);
         }, {2, 3, 4, 3}},
    };
    for (const Case& c : cases) {
        const uint64_t before = TCanvas::VersionOf(layer);
        SDL_Rect area{-1, -1, -1, -1};
        ASSERT_TRUE(TCanvas::ChangedSince(layer, before, &area)) << c.what;
        EXPECT_TRUE(SDL_RectEmpty(&area)) << c.what << ": nothing since the version now";
        TCanvas::SetTarget(renderer, layer);
        c.draw();
        TCanvas::SetTarget(renderer, nullptr);
        ASSERT_NE(TCanvas::VersionOf(layer), before) << c.what;
        ASSERT_TRUE(TCanvas::ChangedSince(layer, before, &area)) << c.what;
        EXPECT_TRUE(SDL_RectEquals(&area, &c.expected))
            << c.what << ": " << area.x << "," << area.y << " " << area.w << "x" << area.h;
    }

    // Several changes: their box.
    const uint64_t before = TCanvas::VersionOf(layer);
    TCanvas::SetTarget(renderer, layer);
    CopyAt(blue, 0, 0);
    CopyAt(blue, 20, 15);
    TCanvas::SetTarget(renderer, nullptr);
    SDL_Rect area{0, 0, 0, 0};
    ASSERT_TRUE(TCanvas::ChangedSince(layer, before, &area));
    const SDL_Rect both{0, 0, 30, 25};
    EXPECT_TRUE(SDL_RectEquals(&area, &both));
    // Drawing into the window changes no texture.
    TCanvas::BeginFrame(renderer);
    CopyAt(layer, 0, 0);
    TCanvas::EndFrame(renderer);
    TCanvas::FrameDone(renderer);
    ASSERT_TRUE(TCanvas::ChangedSince(layer, before, &area));
    EXPECT_TRUE(SDL_RectEquals(&area, &both));

    // Unknown: older than the changes kept, or another texture's version.
    TCanvas::SetTarget(renderer, layer);
    for (int i = 0; i < 100; ++i)
        TCanvas::DrawPoint(renderer, i % kW, 0);
    TCanvas::SetTarget(renderer, nullptr);
    EXPECT_FALSE(TCanvas::ChangedSince(layer, before, &area)) << "a hundred changes ago";
    EXPECT_TRUE(TCanvas::ChangedSince(layer, TCanvas::VersionOf(layer), &area));
    EXPECT_FALSE(TCanvas::ChangedSince(layer, TCanvas::VersionOf(blue), &area)) << "made after it";
    EXPECT_FALSE(TCanvas::ChangedSince(red, TCanvas::VersionOf(layer), &area)) << "a version from the future";
}

} // namespace
