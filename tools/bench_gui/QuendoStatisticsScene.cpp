// Frame time of QUENDO's extended statistics window, open, against bare SDL: the window at rest over
// the 1920x1080 target (its still picture of the animation's last frame, the 68 older numbers in two
// lines, the hot and cold numbers with their counts, the texts), drawn by the station's GUI object;
// against it, one SDL_RenderCopy of the same full-screen texture. Report the QuendoStatisticsOpen
// time as a ratio of BareSdlQuendoStatistics. Two figures beside it: the window's construction
// (counter build_ms: the wait for the animation's frames and the last frame rendered once) and the
// opening's length (counter opening_ms: the atlas's frames at the sprites' default speed).
//
// The scene opens a GUI module's window of its own the first time one of its benchmarks runs; the
// blocks are filled as the bottom panel fills them (no database).
#include "WidgetScene.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/gcn/TImage.h"
#include "layouts/quendo/TStatisticsFrame_QUENDO.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

struct QuendoStatisticsScene : benchgui::WidgetScene {
    std::unique_ptr<TStatisticsFrame_QUENDO> window;
    double buildMs = 0.0;
    double openingMs = 0.0;

    bool Open()
    {
        if (!OpenWidgets("bench_gui QUENDO statistics", 22))
            return false;
        app->CreateParam("ScreenW", "1920", 1, "", "");
        app->CreateParam("ScreenH", "1080", 1, "", "");
        const std::string res = std::string(STATION_RESOURCE_DIR) + "/layouts/QUENDO/";
        MyUtils::SetResourcePath(res);
        const auto started = std::chrono::steady_clock::now();
        window = std::make_unique<TStatisticsFrame_QUENDO>(top.get(), res, 0, 0, 1920, 1080, 200);
        buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        openingMs = window->GetOpenSprite()->GetFrameCount() * 1000.0 / window->GetOpenSprite()->GetFrameRate();
        std::vector<int32_t> numbers;
        std::vector<std::string> ids;
        for (int k = 0; k < 200; ++k) {
            numbers.push_back((k * 7 + k / 37) % 37);
            ids.push_back(std::to_string(1200000 + k));
        }
        window->ClearData();
        window->AddWinNumbers(numbers, ids);
        window->FillHotCold({33, 2, 14, 8, 25, 19, 30, 4, 11, 17, 29, 6}, numbers);
        // Opened and played to its end: the window at rest.
        window->Show();
        for (int i = 0; i < 4 * window->GetOpenSprite()->GetFrameCount() + 4 && !window->GetBackground()->isVisible(); ++i) {
            DrawWidgets();
            SDL_Delay(45);
        }
        // The bare frame: the same full-screen texture once.
        AddImage(window->GetBackground()->GetImageDisabled(), SDL_Rect{0, 0, 1920, 1080});
        return window->GetBackground()->isVisible();
    }

    void Close() override
    {
        window.reset();
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

QuendoStatisticsScene* TheQuendoStatisticsScene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<QuendoStatisticsScene>(state, "cannot open the QUENDO statistics scene");
}

void QuendoStatisticsOpen(benchmark::State& state)
{
    QuendoStatisticsScene* scene = TheQuendoStatisticsScene(state);
    benchgui::RunFrames(state, scene, false);
    if (scene != nullptr) {
        state.counters["build_ms"] = scene->buildMs;
        state.counters["opening_ms"] = scene->openingMs;
    }
}
void BareSdlQuendoStatistics(benchmark::State& state)
{
    benchgui::RunFrames(state, TheQuendoStatisticsScene(state), true);
}

BENCHMARK(BareSdlQuendoStatistics)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(QuendoStatisticsOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
