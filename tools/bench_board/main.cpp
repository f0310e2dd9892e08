// The betting board's costs that grow with the layout: the hit test of one touch over a full
// board (286 spots, every cell of the grid, a point-in-outline test each) and the board's load at
// the reference layout's 1920 x 712 with 120 buttons (60 rectangles on the board, 60 polygons on
// the racetrack) whose four state pictures are cut out of full-screen skins, once through the
// outline's row runs (each run copied in one go) and once pixel by pixel with a test and a copy
// each.
//
// The third measures one frame of the betting area at 1920 x 712 with a chip on every cell of both
// views, midway through the cross-fade (both views drawn) and during the win animation of mode 1
// (losing chips falling, winning chips spinning): the board's three draw steps, then the frame's
// end as the GUI module ends it; against a bare SDL frame that copies the same number of
// board-sized textures (two backgrounds, four layers per view) and ends the same way. The idle
// frame is the board view with nothing on the table: its empty layers are left out.
//
// The layouts' own boards against the table board on the same 1024 x 768 screen: the hit test
// of one touch anywhere on the board (LayoutHitTest/5 OSKEL, /6 MARLET, /2 PALVIN with /2/1 its
// racetrack outlines, /0 the table board) and the module's load (LayoutLoad, the same arguments).
// PALVIN2 (/3, with /3/1 its racetrack) and SIVRO (/4, with /4/1 its single-zero oval racetrack)
// against the table board of their 1280 x 1024 screen (/33), and TREVIX (/11, with /11/1 its
// racetrack) against the same. QUENDO (/8, with /8/1 its racetrack; its load makes a looping win
// sprite per number of both views, each reading its atlas on a thread of its own) against the
// table board of its 1920 x 1080 screen (/1).
//
// Usage (needs an X display; scripts/xvfb.sh starts one): station_bench_board [benchmark flags]
// Report the hit-test time per touch, the BoardLoad/PerPixel time as a ratio of BoardLoad/Mask,
// the BoardFrame time as a ratio of BareFrame, and LayoutHitTest/5 and /6 and LayoutLoad/5 and /6
// as ratios of their /0, LayoutHitTest/4/1 and LayoutLoad/4 as ratios of their /33, and
// LayoutHitTest/11/0 and /11/1 and LayoutLoad/11 as ratios of their /33, LayoutHitTest/8/0 and /8/1
// and LayoutLoad/8 as ratios of their /1.
#include "GuiBenchWindow.h"

#include "app/SkinSurfaces.h"
#include "fwk/app/TAppModule.h"
#include "fwk/util/ImageCache.h"
#include "gui/TAppGuiModule.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/IBoardClient.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/THotSpot.h"
#include "PresentFrame.h"
#include "fwk/core/TAppParam.h"
#include "layouts/common/TTableBoardGraphics.h"
#include "layouts/korva/TBoardGraphicsKORVA.h"
#include "layouts/palvin/TBoardGraphicsPALVIN.h"
#include "layouts/palvin2/TBoardGraphicsPALVIN2.h"
#include "layouts/sivro/TBoardGraphicsSIVRO.h"
#include "layouts/trevix/TBoardGraphicsTREVIX.h"
#include "layouts/quendo/TBoardGraphicsQUENDO.h"
#include "layouts/marlet/TBoardGraphicsMARLET.h"
#include "layouts/oskel/TBoardGraphicsOSKEL.h"

#include <thread>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;
constexpr int kBoardTop = 368;
constexpr int kBoardW = 1920;
constexpr int kBoardH = 712;

class NamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// Every cell takes a bet; nothing is on the table.
class QuietClient : public IBoardClient {
public:
    int32_t GetBet(int32_t, int32_t) override { return 0; }
    int64_t GetWin(int32_t, int32_t) override { return 0; }
    int GetBetType(int32_t, int32_t) override { return 1; }
    int32_t GetSpotMaxBet(int32_t, int32_t) override { return 100; }
    void SetSpotType(int32_t, int32_t, int) override {}
    uint32_t GetWinningBetKinds(int) override { return 0; }
    void GetChipValues(int32_t values[6]) override
    {
        const int32_t v[6] = {1, 5, 10, 25, 100, 500};
        for (int i = 0; i < 6; ++i)
            values[i] = v[i];
    }
    int GetViewCompatibility() override { return 3; }
    int32_t GetCursorX() override { return -1; }
    int32_t GetCursorY() override { return -1; }
    void SetCursor(int32_t, int32_t) override {}
    bool CanPlaceBets() override { return true; }
    int64_t GetNumberWin(int) override { return 0; }
    bool IsKioskMode() override { return false; }
    int64_t GetGameId() override { return 0; }
    void ClearAllBets() override {}
    double CreditsToMoney(int64_t c) override { return static_cast<double>(c); }
    int64_t ToVirtualCredits(int64_t c) override { return c; }
    int64_t AdjustCashoutAmount(int64_t c) override { return c; }
};

// A chip on every cell; every cell of column 12 won.
class FullClient : public QuietClient {
public:
    int32_t GetBet(int32_t, int32_t) override { return 5; }
    int64_t GetWin(int32_t x, int32_t) override { return x == 12 ? 180 : 0; }
};

// A full board: the grid's cells tile the board (spots 73 x 64), 60 rectangle buttons on the board
// and 60 racetrack sectors (hexagons round an oval).
class FullBoard : public TBoardGraphics {
public:
    static constexpr int kCellW = kBoardW / 26;
    static constexpr int kCellH = kBoardH / 11;

    void CreateBoardButtons() override
    {
        for (int n = 0; n < kButtons; ++n)
            SetBoardButton(n, new TBoardButton((n % 15) * 128, (n / 15) * 170, 120, 160));
    }
    void CreateBoardHotSpots() override
    {
        for (int x = 0; x < 26; ++x)
            for (int y = 0; y < 11; ++y)
                SetBoardSpot(new THotSpot(x, y, x * kCellW, y * kCellH, kCellW, kCellH));
    }
    void CreateTrackButtons() override
    {
        for (int n = 0; n < kButtons; ++n) {
            board::Point p[6];
            Sector(n, p);
            SetTrackButton(n, new TBoardButton(0, 0, 0, 0, p, 6));
        }
    }
    void CreateTrackHotSpots() override
    {
        for (int x = 0; x < 26; ++x)
            for (int y = 0; y < 11; ++y) {
                board::Point p[6];
                Sector((x * 11 + y) % kButtons, p);
                SetTrackSpot(new THotSpot(x, y, 0, 0, 0, 0, p, 6));
            }
    }

private:
    static void Sector(int n, board::Point p[6])
    {
        const double a0 = 2 * M_PI * n / kButtons;
        const double a1 = 2 * M_PI * (n + 1) / kButtons;
        const double cx = kBoardW / 2.0, cy = kBoardH / 2.0;
        const double r0 = 200, r1 = 340;
        auto at = [&](double a, double r) {
            return board::Point{static_cast<int32_t>(cx + 2.5 * r * std::cos(a)), static_cast<int32_t>(cy + r * std::sin(a))};
        };
        p[0] = at(a0, r0);
        p[1] = at(a0, r1);
        p[2] = at((a0 + a1) / 2, r1 + 10);
        p[3] = at(a1, r1);
        p[4] = at(a1, r0);
        p[5] = at((a0 + a1) / 2, r0 - 10);
    }
};

struct Scene : benchsupport::GuiBenchWindow {
    QuietClient client;

    bool Open()
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        if (!OpenWindow("bench_board", kScreenW, kScreenH))
            return false;
        (new NamedModule())->Register(app.get(), "Bets1", nullptr);
        (new NamedModule())->Register(app.get(), "GameClient1", nullptr);
        MyUtils::SetResourcePath(std::string(STATION_RESOURCE_DIR) + "/");
        board::SetGeometry(0, kBoardTop, kBoardW, kBoardH, 0, 50, 50);
        LayoutVariant = 7;
        SDL_Surface** skins[8] = {&gScreenNormalSurface, &gScreenHoverSurface, &gScreenWinSurface, &gScreenDisableSurface,
                                  &gTrackNormalSurface,  &gTrackHoverSurface,  &gTrackWinSurface,  &gTrackDisableSurface};
        for (int i = 0; i < 8; ++i) {
            *skins[i] = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_FillRect(*skins[i], nullptr, 0xff000000u | (0x203040u * static_cast<uint32_t>(i + 1)));
        }
        return true;
    }
    FullBoard* NewBoard()
    {
        auto* b = new FullBoard();
        b->SetClient(&client);
        return b;
    }
    // The renderer has finished its work once a pixel is read back.
    void Finish()
    {
        uint8_t p[4];
        SDL_Rect r{0, 0, 1, 1};
        SDL_RenderReadPixels(gui->GetRenderer(), &r, SDL_PIXELFORMAT_RGBA32, p, 4);
    }
};

Scene& TheScene()
{
    static Scene scene;
    static const bool opened = scene.Open();
    if (!opened) {
        std::fprintf(stderr, "bench_board: no window: %s\n", SDL_GetError());
        std::exit(1);
    }
    return scene;
}

void BM_HitTest(benchmark::State& state)
{
    Scene& s = TheScene();
    std::unique_ptr<FullBoard> board(s.NewBoard());
    board->Load(nullptr);
    if (state.range(0) == 1)
        board->ToggleTrackMode(1);
    uint32_t seed = 777;
    int64_t found = 0;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        const int x = static_cast<int>((seed >> 8) % kBoardW);
        const int y = kBoardTop + static_cast<int>((seed >> 4) % kBoardH);
        found += board->HitTest(x, y) != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    board->Unload();
    state.SetLabel(state.range(0) == 1 ? "racetrack polygons" : "board rectangles");
}
BENCHMARK(BM_HitTest)->Arg(0)->Arg(1);

void BM_BoardLoad(benchmark::State& state)
{
    Scene& s = TheScene();
    TBoardButton::SetPerPixelCut(state.range(0) == 1);
    for (auto _ : state) {
        std::unique_ptr<FullBoard> board(s.NewBoard());
        board->Load(nullptr);
        s.Finish();
        board->Unload();
    }
    TBoardButton::SetPerPixelCut(false);
    state.SetLabel(state.range(0) == 1 ? "PerPixel" : "Mask");
}
BENCHMARK(BM_BoardLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The board's three draw steps and a present, once per benchmark iteration.
void DrawBoardFrames(benchmark::State& state, Scene& s, FullBoard& board)
{
    SDL_Renderer* renderer = s.gui->GetRenderer();
    Uint32 sink = 0;
    for (auto _ : state) {
        board.DrawBackground();
        board.DrawWinAnimations();
        board.DrawChipLayers();
        s.app->ExecuteDeferredDrawMethods(renderer);
        sink += toolsupport::PresentFrame(renderer);
    }
    benchmark::DoNotOptimize(sink);
}

void BM_BoardFrame(benchmark::State& state)
{
    Scene& s = TheScene();
    FullClient client;
    s.app->CreateParam("SCREEN_DPI", "96", 1, "", "");
    std::unique_ptr<FullBoard> board(s.NewBoard());
    board->SetClient(&client);
    board->Load(nullptr);
    // Midway through the cross-fade: the fade task's runs on its 30 ms grid.
    board->ToggleTrackMode(1);
    while (board->GetViewFade() < 120) {
        std::this_thread::sleep_for(std::chrono::milliseconds(31));
        s.app->ProcessTask(1);
    }
    board->GetFadeTask()->Pause();
    board->ShowWins(17);
    s.app->ExecuteDeferredDrawMethods(s.gui->GetRenderer());
    DrawBoardFrames(state, s, *board);
    state.SetLabel("fade " + std::to_string(board->GetViewFade()) + ", win animation " +
                   (board->IsWinAnimationRunning() ? "running" : "idle"));
    board->Unload();
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame with nothing on the table and the board view shown, as between rounds or before
// the first bet: the layers hold nothing.
void BM_BoardFrameIdle(benchmark::State& state)
{
    Scene& s = TheScene();
    std::unique_ptr<FullBoard> board(s.NewBoard());
    board->Load(nullptr);
    s.app->ExecuteDeferredDrawMethods(s.gui->GetRenderer());
    DrawBoardFrames(state, s, *board);
    board->Unload();
}
BENCHMARK(BM_BoardFrameIdle)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareFrame(benchmark::State& state)
{
    Scene& s = TheScene();
    SDL_Renderer* renderer = s.gui->GetRenderer();
    std::vector<SDL_Texture*> textures;
    for (int i = 0; i < 10; ++i) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, kBoardW, kBoardH);
        SDL_SetTextureBlendMode(t, i == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        textures.push_back(t);
    }
    const SDL_Rect board{0, kBoardTop, kBoardW, kBoardH};
    Uint32 sink = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < textures.size(); ++i) {
            SDL_SetTextureAlphaMod(textures[i], i == 0 ? 255 : 120);
            SDL_RenderCopy(renderer, textures[i], nullptr, &board);
        }
        sink += toolsupport::PresentFrame(renderer);
    }
    benchmark::DoNotOptimize(sink);
    for (SDL_Texture* t : textures)
        SDL_DestroyTexture(t);
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A layout's board module: 2 PALVIN, 3 PALVIN2, 4 SIVRO, 5 OSKEL, 6 MARLET, 7 KORVA, 8 QUENDO, 11 TREVIX, 1 the table board of
// the KORVA screen (1920 x 1080), 33 the table board of the PALVIN2 screen (1280 x 1024), else the
// table board of a 1024 x 768 layout.
std::unique_ptr<TBoardGraphics> LayoutBoard(Scene& s, int variant)
{
    std::unique_ptr<TBoardGraphics> board;
    if (variant == 2)
        board = std::make_unique<TBoardGraphicsPALVIN>();
    else if (variant == 3)
        board = std::make_unique<TBoardGraphicsPALVIN2>();
    else if (variant == 4)
        board = std::make_unique<TBoardGraphicsSIVRO>();
    else if (variant == 11)
        board = std::make_unique<TBoardGraphicsTREVIX>();
    else if (variant == 8)
        board = std::make_unique<TBoardGraphicsQUENDO>();
    else if (variant == 33)
        board = std::make_unique<TTableBoardGraphics>(3, 1280, 1024, false);
    else if (variant == 5)
        board = std::make_unique<TBoardGraphicsOSKEL>();
    else if (variant == 6)
        board = std::make_unique<TBoardGraphicsMARLET>();
    else if (variant == 7)
        board = std::make_unique<TBoardGraphicsKORVA>();
    else if (variant == 1)
        board = std::make_unique<TTableBoardGraphics>(7, 1920, 1080, false);
    else
        board = std::make_unique<TTableBoardGraphics>(5, 1024, 768, false);
    board->SetClient(&s.client);
    return board;
}

const char* LayoutName(int variant)
{
    switch (variant) {
    case 2: return "PALVIN";
    case 3: return "PALVIN2";
    case 4: return "SIVRO";
    case 11: return "TREVIX";
    case 8: return "QUENDO";
    case 33: return "table board 1280 x 1024";
    case 5: return "OSKEL";
    case 6: return "MARLET";
    case 7: return "KORVA";
    case 1: return "table board 1920 x 1080";
    default: return "table board 1024 x 768";
    }
}

// Touches at random points of the board rectangle; range(1) 1: in the racetrack view.
void BM_LayoutHitTest(benchmark::State& state)
{
    Scene& s = TheScene();
    const int variant = static_cast<int>(state.range(0));
    const bool track = state.range(1) != 0;
    std::unique_ptr<TBoardGraphics> board = LayoutBoard(s, variant);
    board->Load(nullptr);
    if (track)
        board->ToggleTrackMode(1);
    const SDL_Rect area = board->GetBoardRect();
    uint32_t seed = 777;
    int64_t found = 0;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        const int x = area.x + static_cast<int>((seed >> 8) % static_cast<uint32_t>(area.w));
        const int y = area.y + static_cast<int>((seed >> 4) % static_cast<uint32_t>(area.h));
        found += board->HitTest(x, y) != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    board->Unload();
    state.SetLabel(std::string(LayoutName(variant)) + (track ? ", racetrack" : ""));
}
BENCHMARK(BM_LayoutHitTest)->Args({0, 0})->Args({5, 0})->Args({6, 0})->Args({1, 0})->Args({7, 0})->Args({7, 1})->Args({2, 0})->Args({2, 1})
    ->Args({33, 0})->Args({3, 0})->Args({3, 1})->Args({4, 0})->Args({4, 1})->Args({11, 0})->Args({11, 1})
    ->Args({8, 0})->Args({8, 1});

void BM_LayoutLoad(benchmark::State& state)
{
    Scene& s = TheScene();
    const int variant = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<TBoardGraphics> board = LayoutBoard(s, variant);
        board->Load(nullptr);
        s.Finish();
        board->Unload();
    }
    state.SetLabel(LayoutName(variant));
}
BENCHMARK(BM_LayoutLoad)->Arg(0)->Arg(5)->Arg(6)->Arg(1)->Arg(7)->Arg(2)->Arg(33)->Arg(3)->Arg(4)->Arg(11)->Arg(8)
    ->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
