// Frame time of a data grid of 10000 rows filling a 1920x1080 screen (three columns, rows 30 high):
// on its first page and scrolled to its last page, each drawn through the station's GUI object on
// the GUI module's target; and the last page paced at 60 frames per second against tools/baresdl
// (CPU per wall second). Report GridLastPage as a ratio of GridFirstPage (a page is drawn without
// walking the rows before it) and the paced ratio.
//
// The scene opens a GUI module's window of its own the first time one of its benchmarks runs.
#include "WidgetScene.h"

#include "db/TDBDataSet.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TDBGrid.h"

#include <guichan/graphics.hpp>
#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kGridRows = 10000;
constexpr int kGridFps = 60;

struct GridScene : benchgui::WidgetScene {
    TDBDataSet data;
    std::unique_ptr<TDBGrid> grid;

    bool Open()
    {
        if (!OpenWidgets("bench_gui grid", 18))
            return false;
        std::vector<TDBDataSet::Row> rows;
        rows.reserve(kGridRows);
        for (int i = 0; i < kGridRows; ++i) {
            TDBDataSet::FieldValue time, text, number;
            time.type = text.type = TDBDataSet::FT_STRING;
            time.text = "2026-12-14 10:" + std::to_string(10 + i % 50) + ":00";
            text.text = "Log line " + std::to_string(i) + ": bet accepted, credit " + std::to_string(i * 7);
            number.type = TDBDataSet::FT_INTEGER;
            number.intValue = i;
            rows.push_back({time, text, number});
        }
        data.SetRows({{"LOG_TIME_STR", "LOG_TIME_STR"}, {"LOG_MESSAGE", "LOG_MESSAGE"}, {"LOG_ID", "LOG_ID"}},
                     std::move(rows));
        grid = std::make_unique<TDBGrid>(top.get(), &data, 40, 30, 0, 0, benchsupport::kWidth, benchsupport::kHeight,
                                         font.get());
        grid->AddSimpleColumn("Time", "LOG_TIME_STR", 300, gcn::Graphics::LEFT, false);
        grid->AddSimpleColumn("Id", "LOG_ID", 200, gcn::Graphics::RIGHT, false);
        grid->AddSimpleColumn("Message", "LOG_MESSAGE", -1, gcn::Graphics::LEFT, false);
        grid->SelectRow(3);
        DrawWidgets();
        return true;
    }

    void Close() override
    {
        grid.reset();
        WidgetScene::Close();
    }
};

GridScene* Scene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<GridScene>(state, "cannot open the grid scene");
}

void GridFirstPage(benchmark::State& state)
{
    if (GridScene* scene = Scene(state)) {
        scene->grid->SelectFirstRow();
        benchgui::RunFrames(state, scene, false);
    }
}

void GridLastPage(benchmark::State& state)
{
    if (GridScene* scene = Scene(state)) {
        scene->grid->SelectLastRow();
        benchgui::RunFrames(state, scene, false);
    }
}

void GridLastPagePaced(benchmark::State& state)
{
    if (GridScene* scene = Scene(state)) {
        scene->grid->SelectLastRow();
        benchgui::PacedAgainstBare(state, "BENCH_GRID_SECONDS", "1920x1080", kGridFps, "grid",
                                   [&] { scene->DrawWidgets(); });
    }
}

// Interleaved: first, last, first, last.
BENCHMARK(GridFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(GridLastPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(GridFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(GridLastPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(GridLastPagePaced)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
