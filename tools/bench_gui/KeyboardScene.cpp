// The operator menu's on-screen keyboard (the generated layout: 65 keys in five rows and the three
// control keys) over a 1920x1080 window at 60 frames per second, its CPU per wall second measured in
// this process; against it, tools/baresdl at the same size and pace, started as a child. The two
// alternate, one round after another.
//
//   KeyboardAtRest    the keyboard shown at the bottom, still.
//   KeyboardSliding   the keyboard sliding in and out without a pause (each 700 ms slide turned
//                     into the next), the control keys swapping edges every second slide.
//
// Counters: keyboard and bare CPU per wall second, their ratio (report this one), frames per second.
// BENCH_KEYBOARD_SECONDS: length of each measurement (default 5).
#include "WidgetScene.h"

#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "gui/gcn/TGui.h"
#include "menu/keyboard/TKeyboard.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kKeyboardFps = 60;

struct KeyboardScene : benchgui::WidgetScene {
    std::unique_ptr<TKeyboard> keyboard;
    int slides = 0;

    bool Open()
    {
        if (!OpenWidgets("bench_gui keyboard", 22))
            return false;
        app->CreateParam("ScreenW", std::to_string(benchsupport::kWidth), 1, "", "");
        app->CreateParam("ScreenH", std::to_string(benchsupport::kHeight), 1, "", "");
        keyboard = std::make_unique<TKeyboard>(top.get(), 0, benchsupport::kHeight, benchsupport::kWidth, 0);
        if (keyboard->Load()) {
            std::printf("the keyboard did not load its layout\n");
            return false;
        }
        return true;
    }

    // Shows the keyboard and lets it come to rest.
    void Rest()
    {
        if (keyboard->GetSlideState() == TKeyboard::HIDDEN)
            keyboard->Toggle();
    }

    // A new slide whenever one ends: in, out, in again; every second one also changes the edge.
    void Slide()
    {
        if (keyboard->IsSliding())
            return;
        if (++slides % 4 == 0)
            keyboard->SwitchDock();
        else
            keyboard->Toggle();
    }

    void Close() override
    {
        keyboard.reset();
        WidgetScene::Close();
    }
};

void KeyboardAtRest(benchmark::State& state)
{
    KeyboardScene* scene = benchsupport::OpenedOnce<KeyboardScene>(state, "cannot open the keyboard scene");
    if (scene != nullptr)
        benchgui::PacedAgainstBare(state, "BENCH_KEYBOARD_SECONDS", "1920x1080", kKeyboardFps, "keyboard", [&] {
            scene->Rest();
            scene->DrawWidgets();
        });
}

void KeyboardSliding(benchmark::State& state)
{
    KeyboardScene* scene = benchsupport::OpenedOnce<KeyboardScene>(state, "cannot open the keyboard scene");
    if (scene != nullptr)
        benchgui::PacedAgainstBare(state, "BENCH_KEYBOARD_SECONDS", "1920x1080", kKeyboardFps, "keyboard", [&] {
            scene->Slide();
            scene->DrawWidgets();
        });
}

} // namespace

BENCHMARK(KeyboardAtRest)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(KeyboardSliding)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
