// Frame time of KORVA's statistics window in its kiosk layout against bare SDL: the window open
// over the 1920x1080 target with its background, hot and cold numbers and a history of 500 results,
// each with its game id beside it (about 160 of them in view), drawn by the station's GUI object;
// against it, the same background, number pictures and texts copied by SDL_RenderCopy directly.
// Report the KioskStatistics time as a ratio of the BareSdlKioskStatistics time.
//
// The scene opens a GUI module's window of its own the first time one of its benchmarks runs; the
// window's data is given as the bottom panel gives it (no database).
#include "WidgetScene.h"

#include "fwk/app/TApplication.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/TImage.h"
#include "layouts/korva/TStatisticsFrame_KORVA.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kResults = 500;

struct StatisticsScene : benchgui::WidgetScene {
    std::unique_ptr<TStatisticsFrame_KORVA> window;

    bool Open()
    {
        if (!OpenWidgets("bench_gui statistics", 22))
            return false;
        app->CreateParam("KIOSK_MODE", "1", 1, "", "");
        app->CreateParam("ScreenH", "1080", 1, "", "");
        const std::string res = std::string(STATION_RESOURCE_DIR) + "/layouts/KORVA/";
        MyUtils::SetResourcePath(res);
        window = std::make_unique<TStatisticsFrame_KORVA>(top.get(), res, 0, 0, 1920, 1080, 200);
        std::vector<int32_t> numbers;
        std::vector<std::string> ids;
        for (int k = 0; k < kResults; ++k) {
            numbers.push_back((k * 7 + k / 37) % 37);
            ids.push_back(std::to_string(1200000 + k));
        }
        window->ClearData();
        window->AddWinNumbers(numbers, ids);
        window->FillHotCold({33, 2, 14, 8, 25, 19, 30, 4, 11, 17, 29, 6}, numbers);
        window->SetVisible(true);
        window->setY(0);

        // The bare frame: the background, then every history entry in view with its number and id.
        AddImage(window->GetBackgroundImage(), SDL_Rect{0, 0, 1920, 1080});
        const TStyleNumberBlock& history = *window->GetHistoryBlock();
        gcn::TImage* pictures[4] = {nullptr, Cached("GrnNum_data.png"), Cached("BlkNum_data.png"),
                                    Cached("RedNum_data.png")};
        for (int i = 0; i < kResults; ++i) {
            const int row = i / 10, column = i % 10;
            const int y = 250 + row * (42 + 2);
            if (y > 250 + 675)
                break;
            const int x = 100 + column * 172 + 86 - 85;
            const TStyleNumberBlock::Entry& e = history.GetEntry(i);
            AddImage(pictures[e.colour], SDL_Rect{x, y, 170, 42});
            AddText(std::to_string(e.number), x + 85 - 54, y + 8, true);
            AddText(e.text, x + 159, y + 15, true);
        }
        for (TStyleNumberBlock* block : {window->GetHotBlock(), window->GetColdBlock()}) {
            for (int i = 0; i < 8; ++i) {
                const TStyleNumberBlock::Entry& e = block->GetEntry(i);
                const SDL_Rect to{block->getX() + i * 54, block->getY(), 50, 50};
                AddImage(Cached(e.colour == 3 ? "RedNumL_empty.png" : e.colour == 1 ? "GrnNumL_empty.png"
                                                                                     : "BlkNumL_empty.png"),
                         to);
                AddText(std::to_string(e.number), to.x + 25, to.y + 10, true);
            }
        }
        for (const char* caption : {"HOT NUMBERS", "COLD NUMBERS", "HISTORY", "Close"})
            AddText(caption, 960, 130, true);
        return true;
    }

    void Close() override
    {
        window.reset();
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

StatisticsScene* TheStatisticsScene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<StatisticsScene>(state, "cannot open the statistics scene");
}

void KioskStatistics(benchmark::State& state) { benchgui::RunFrames(state, TheStatisticsScene(state), false); }
void BareSdlKioskStatistics(benchmark::State& state) { benchgui::RunFrames(state, TheStatisticsScene(state), true); }

BENCHMARK(BareSdlKioskStatistics)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(KioskStatistics)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
