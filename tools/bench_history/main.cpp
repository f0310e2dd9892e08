// Round history benchmarks, each pair in the same run (run with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true):
//   BM_Compose/station:1   TLastGames::SavePlayerScreen on a 1920x1080 screen (the screen drawn,
//                          reduced, read back, the text rows rendered)
//   BM_Compose/station:0   a bare SDL_RenderReadPixels of the same 1920x1080 area
//   BM_SlotWrite/station:1 lastgames::WriteJob: the PNG with its nine chunks and the two links
//   BM_SlotWrite/station:0 a bare libpng write of the same picture (RGB, level 3, no chunks)
//   BM_ViewerStep/station:1 one "-1" step of the viewer: the next slot's PNG decoded with its text
//                          entries, then its texture made
//   BM_ViewerStep/station:0 a bare IMG_Load and texture upload of the same file
// Needs a display (scripts/xvfb.sh) and the local Firebird (the game core on a fresh database).
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/platform/TCanvas.h"
#include "gui/comp/TPanelBase.h"
#include "screen/panels/LastGamesFiles.h"
#include "screen/panels/TLastGames.h"
#include "screen/panels/TLastGamesPanel.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/gui/Resources.h"
#include "support/screen/ResultsStation.h"

#include <benchmark/benchmark.h>
#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>
#include <png.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;

// The least GUI module the station code can run against: the overrides do nothing except
// GetRenderer, which hands out the renderer that Scene creates.
class BenchGui : public wsfwk_sdl2::TAppGuiModuleBase {
public:
    int32_t Load(void*) override { return 0; }
    int32_t DrawFrame() override { return 0; }
    int32_t Logic() override { return 0; }
    void OnWindowSizeChanged() override {}
    SDL_Renderer* GetRenderer() override { return renderer; }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// The screen: one full-screen picture copied into the target.
class BenchLastGames : public TLastGames {
public:
    using TLastGames::TLastGames;
    SDL_Texture* screen = nullptr;

protected:
    void DrawScreen(bool) override
    {
        // Null rectangles stretch the whole picture over the whole current target. The screen
        // member must be set before anything triggers a draw.
        wsfwk_sdl2::TCanvas::Copy(gApplication->GetGui()->GetRenderer(), screen, nullptr, nullptr);
    }
    // A constant id, the same 4711 that the slot jobs below carry, so no real game has to be
    // played.
    uint64_t CurrentGameId() override { return 4711; }
};

// Everything the benchmarks share, built once. Members are destroyed in reverse order, so app
// outlives the modules, lastGames and the viewer, and top outlives the viewer placed on it. A
// non-empty failed means the constructor stopped early and later members, such as lastGames and
// viewer, may be null; benchmarks therefore go through Ready first.
struct Scene {
    std::unique_ptr<stationtest::GameTestApp> app;
    stationtest::ResultsStation modules;
    BenchGui gui;
    std::unique_ptr<BenchLastGames> lastGames;
    gcn::Container top;
    std::unique_ptr<TLastGamesPanel> viewer;
    SDL_Texture* screen = nullptr;
    SDL_Texture* target = nullptr;
    std::vector<uint8_t> pixels;
    std::string dir;
    std::string failed;

    Scene()
    {
        SDL_Init(SDL_INIT_VIDEO);
        TTF_Init();
        guitest::UseGeneratedResources();
        dir = (std::filesystem::temp_directory_path() / "bench_history_old_games").string();
        // Slots left by an earlier run are removed, so the viewer finds just the files written
        // here.
        std::filesystem::remove_all(dir);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId("BENCH_HISTORY");
        app->SetParam("ScreenW", std::to_string(kW));
        app->SetParam("ScreenH", std::to_string(kH));
        app->SetParam("OldGamesDir", dir);
        app->SetParam("BILL_CURRENCY", "EUR");
        app->AddDBManager();
        // Returns the reason as text, empty on success.
        failed = stationtest::BuildResultsStation(*app, "WHEEL_1", modules);
        if (!failed.empty())
            return;
        gui.window = SDL_CreateWindow("bench history", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        gui.renderer = gui.window != nullptr ? SDL_CreateRenderer(gui.window, -1, SDL_RENDERER_TARGETTEXTURE) : nullptr;
        if (gui.renderer == nullptr) {
            failed = "no renderer";
            return;
        }
        // Has to come before the modules below draw: DrawScreen reaches the renderer through the
        // application's GUI.
        app->SetGui(&gui);
        // A screen with some structure: stripes of colours.
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        // 1080 / 40 gives 27 bands. The mask keeps each channel within a byte: at y = 40 the
        // colour is (280 & 255, 120, 440 & 255) = (24, 120, 184).
        for (int y = 0; y < kH; y += 40) {
            SDL_Rect band{0, y, kW, 40};
            SDL_FillRect(picture, &band, SDL_MapRGB(picture->format, (y * 7) & 255, (y * 3) & 255, (y * 11) & 255));
        }
        screen = wsfwk_sdl2::TCanvas::CreateTextureFromSurface(gui.renderer, picture);
        SDL_FreeSurface(picture);
        target = wsfwk_sdl2::TCanvas::CreateTexture(gui.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
        // Four bytes per pixel, 8,294,400 in all, allocated once so that the bare read-back does
        // not time an allocation.
        pixels.resize(static_cast<size_t>(kW) * kH * 4);
        modules.ledger->SetCredits(credit::CreditArray::Of(500));
        lastGames = std::make_unique<BenchLastGames>(nullptr, 0, 0, kW, kH, "LastGames1");
        lastGames->screen = screen;
        if (lastGames->Load(nullptr) != 0) {
            failed = "the module did not load";
            return;
        }
        // Composes one picture up front; the slots below and BM_SlotWrite copy it through
        // GetComposition.
        lastGames->SavePlayerScreen();
        // Two slots for the viewer to step between.
        for (int slot : {1, 2}) {
            // Each slot gets its own copy of the picture and is written directly by WriteJob. The
            // bare half of BM_ViewerStep later reads slot 1 as 1.png.
            lastgames::SaveJob job;
            job.picture = lastgames::CopySurface(lastGames->GetComposition());
            job.chunks = {{"GAME COUNTERS:", ""}, {"Game ID", "4711"}};
            job.dir = dir;
            job.slot = slot;
            lastgames::WriteJob(job);
        }
        // Set before the viewer is built and shown, and matches the higher of the two slots just
        // written.
        app->SetParam("LAST_G_SAVE_IX", "2");
        top.setDimension(gcn::Rectangle(0, 0, kW, kH));
        viewer = std::make_unique<TLastGamesPanel>(&top, 0, 0, kW, kH);
        viewer->SetStation(1, app->GetAppId());
        viewer->Show();
    }
};

// The scene is built on the first call, not at program start, and then shared by the benchmarks.
// That first call comes from Ready, ahead of the timed loop, so the setup is not measured.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// On false the benchmark is already marked as skipped and the caller must return without touching
// the scene. A failed setup is not retried, so each later benchmark is skipped with the same
// message.
bool Ready(benchmark::State& state)
{
    if (!TheScene().failed.empty()) {
        state.SkipWithError(TheScene().failed.c_str());
        return false;
    }
    return true;
}

void BM_Compose(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Scene& s = TheScene();
    for (auto _ : state) {
        if (state.range(0) == 1) {
            s.lastGames->SavePlayerScreen();
        } else {
            wsfwk_sdl2::TCanvas::SetTarget(s.gui.renderer, s.target);
            wsfwk_sdl2::TCanvas::Copy(s.gui.renderer, s.screen, nullptr, nullptr);
            // The null rectangle reads the entire current target, here the texture set two lines
            // above. The pitch is 1920 * 4 = 7680 bytes, matching the buffer's rows without
            // padding.
            SDL_RenderReadPixels(s.gui.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s.pixels.data(), kW * 4);
            // Back to the default target, so that the next user of the shared renderer does not
            // draw into this texture.
            wsfwk_sdl2::TCanvas::SetTarget(s.gui.renderer, nullptr);
        }
        // Makes the compiler treat the written pixels as used, so the work cannot be dropped.
        benchmark::ClobberMemory();
    }
}
// The argument arrives as state.range(0): 1 selects the station's code, 0 the bare counterpart.
BENCHMARK(BM_Compose)->Arg(1)->Arg(0)->ArgName("station")->Unit(benchmark::kMillisecond);

// Expects 32-bit pixels with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Returns
// false when the file does not open or libpng reports an error.
bool BareWrite(SDL_Surface* surface, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    // One RGB row, 5760 bytes at a width of 1920, reused for each line. It is constructed before
    // setjmp so that a jump back from libpng does not skip its destructor.
    std::vector<uint8_t> row(static_cast<size_t>(surface->w) * 3);
    // libpng reports errors by jumping back here with a non-zero value, which skips the block and
    // leaves ok false; the cleanup below runs on both paths.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_compression_level(png, 3);
        png_set_IHDR(png, info, surface->w, surface->h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < surface->h; ++y) {
            // Rows are stepped by pitch in bytes, since a surface may pad its rows beyond width *
            // 4.
            const auto* in = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                // Splits the pixel word and drops alpha: 0xFF1878B8 becomes the bytes 18, 78, B8.
                row[x * 3] = static_cast<uint8_t>(in[x] >> 16);
                row[x * 3 + 1] = static_cast<uint8_t>(in[x] >> 8);
                row[x * 3 + 2] = static_cast<uint8_t>(in[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

void BM_SlotWrite(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Scene& s = TheScene();
    // The job is prepared once outside the loop, so copying the picture is not timed. Slot 7 is
    // rewritten on each iteration and stays clear of slots 1 and 2, which the viewer steps
    // between.
    lastgames::SaveJob job;
    job.picture = lastgames::CopySurface(s.lastGames->GetComposition());
    job.chunks = s.lastGames->GetChunks();
    job.dir = s.dir;
    job.slot = 7;
    job.gameId = 4711;
    for (auto _ : state) {
        if (state.range(0) == 1)
            lastgames::WriteJob(job);
        else
            BareWrite(job.picture.get(), s.dir + "/bare.png");
    }
}
// Real time, because waiting for the disk would not show up in CPU time.
BENCHMARK(BM_SlotWrite)->Arg(1)->Arg(0)->ArgName("station")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewerStep(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Scene& s = TheScene();
    // Counts the steps that produced a picture; kAvgIterations divides it by the iterations, so 99
    // hits in 100 steps report 0.99.
    int64_t pictures = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            // Between slots 2 and 1: "-1", then "+1" on the next iteration.
            const bool older = s.viewer->GetCurrentIndex() == 2;
            s.viewer->action(gcn::ActionEvent(s.viewer.get(), older ? "btnRed" : "btnBlack"));
            pictures += s.viewer->HasPicture() ? 1 : 0;
            s.viewer->TakePendingPicture(s.gui.renderer);
        } else {
            SDL_Surface* picture = IMG_Load((s.dir + "/1.png").c_str());
            SDL_Texture* texture = wsfwk_sdl2::TCanvas::CreateTextureFromSurface(s.gui.renderer, picture);
            // The texture has its own copy of the pixels, so the surface can go at once. Both are
            // released on each pass, which keeps memory level however many iterations run.
            SDL_FreeSurface(picture);
            pictures += texture != nullptr ? 1 : 0;
            wsfwk_sdl2::TCanvas::DestroyTexture(texture);
        }
    }
    // The share of steps that found their picture (1 expected).
    state.counters["found"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ViewerStep)->Arg(1)->Arg(0)->ArgName("station")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
