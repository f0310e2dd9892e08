// The jackpot level settings panel's frame logic while it is shown: the FROM/TO rule over its two
// selectors, the five live labels (pot, hidden pot, lucky number, state, total percent), the caution
// and example colours and the two service buttons, against five bare labels given the same texts
// and colours directly. The jackpot client is registered but not connected (its values are those
// of a client that read nothing yet); the two alternate, one block of passes after the other.
//
//   JackpotSetupLogic   counters: ns per pass of the panel's logic and of the bare updates, their
//                       ratio (report this one).
#include "PanelAgainstBare.h"
#include "WidgetScene.h"

#include "fwk/base/TextUtils.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"
#include "jackpot/TJackpotClient.h"
#include "menu/jackpot/TJackpotSetup.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr int kJackpotPassesPerBlock = 2000;

struct JackpotSetupScene : benchgui::WidgetScene {
    std::unique_ptr<TJackpotSetup> panel;
    TJackpotClient* jackpot = nullptr;   // owned by the application
    std::array<std::unique_ptr<TStyleLabel>, 5> bare;

    bool Open()
    {
        if (!OpenWidgets("bench_gui jackpot level settings", 22))
            return false;
        jackpot = dynamic_cast<TJackpotClient*>(app->FindModule("JackpotClient1"));
        if (jackpot == nullptr) {
            jackpot = new TJackpotClient();
            jackpot->Register(app.get(), "JackpotClient1", nullptr);
        }
        TPanelBase::ResetShared();
        panel = std::make_unique<TJackpotSetup>(0, top.get(), 0, 0, 820, 768);
        panel->SetVisible(true);
        panel->SetEnabledLevels(2);
        app->ExecuteDeferredMethods();
        for (size_t i = 0; i < bare.size(); ++i) {
            bare[i] = std::make_unique<TStyleLabel>("", gcn::Color(255, 255, 255));
            top->add(bare[i].get(), 900, static_cast<int>(i) * 30);
        }
        return true;
    }

    // What the panel's pass writes, written straight into bare labels.
    void BarePass()
    {
        const std::string currency = " " + TPanelBase::GetCurrency();
        bare[0]->SetText(MyUtils::FormatMoney(static_cast<double>(jackpot->GetLevelPot(0)) / 100.0) + currency, 0);
        bare[1]->SetText(MyUtils::FormatMoney(static_cast<double>(jackpot->GetLevelHiddenPot(0)) / 100.0) + currency,
                         0);
        bare[2]->SetText(std::to_string(jackpot->GetLuckyNumber()), 0);
        bare[3]->SetText(jackpot->GetLevelStatusText(0), 0);
        bare[4]->SetText("Level 1 Total Percent = " + MyUtils::FormatMoney(0.40) + "%", 0);
        for (auto& label : bare)
            label->SetColor(gcn::Color(255, 255, 255));
    }

    void Close() override
    {
        for (auto& label : bare)
            top->remove(label.get());
        panel.reset();
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

void JackpotSetupLogic(benchmark::State& state)
{
    JackpotSetupScene scene;
    if (!scene.Open()) {
        state.SkipWithError("no window (run under an X display)");
        return;
    }
    benchgui::PanelAgainstBare(state, kJackpotPassesPerBlock, [&] { scene.panel->logic(); }, [&] { scene.BarePass(); });
    scene.Close();
}

} // namespace

BENCHMARK(JackpotSetupLogic)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
