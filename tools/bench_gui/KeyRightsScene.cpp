// The key permissions panel's frame logic, as the attendant sees it while programming keys: the
// 44 switches of a shown panel checked against the operator's grants every frame (an operator who
// may grant some positions, so that the pass shows some switches and turns others off), against
// 44 bare switches given the same visibility and state directly. The two alternate, one block of
// passes after the other, in the same process and round.
//
//   KeyRightsLogic   counters: ns per pass of the panel's logic and of the bare updates, their ratio
//                    (report this one).
#include "PanelAgainstBare.h"
#include "WidgetScene.h"

#include "game/keys/TAdminKey.h"
#include "gui/comp/TDBButton.h"
#include "gui/comp/TPanelBase.h"
#include "menu/hostkeys/KeyRightsSession.h"
#include "menu/hostkeys/TKeyProperties.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPassesPerBlock = 2000;

struct KeyRightsScene : benchgui::WidgetScene {
    std::unique_ptr<hostkeys::TKeyProperties> panel;
    std::vector<std::unique_ptr<TDBButton>> bare;
    std::string grants;

    bool Open()
    {
        if (!OpenWidgets("bench_gui key rights", 22))
            return false;
        TPanelBase::ResetShared();
        panel = std::make_unique<hostkeys::TKeyProperties>(3, top.get(), 0, 0, 820, 900);
        panel->SetVisible(true);
        // Every other position granted, with "Key program" for the session.
        grants = std::string(51, 'n');
        for (size_t i = 0; i < grants.size(); i += 2)
            grants[i] = 'y';
        grants[AR_KEY_PROGRAM] = 'y';
        hostkeys::KeyRightsSession::SetOperatorRights(grants);
        for (size_t i = 0; i < 44; ++i) {
            bare.push_back(std::make_unique<TDBButton>(nullptr, ""));
            top->add(bare.back().get(), 0, static_cast<int>(i) * 10);
        }
        return true;
    }

    void BarePass()
    {
        for (size_t i = 0; i < bare.size(); ++i) {
            const int position = adminkeys::kRightRows[i].position;
            TDBButton& b = *bare[i];
            if (adminkeys::CheckRight(grants, position)) {
                if (!b.isVisible())
                    b.SetVisible(true);
            } else {
                if (b.IsChecked())
                    b.SetChecked(false);
                if (b.isVisible())
                    b.SetVisible(false);
            }
        }
    }

    void Close() override
    {
        hostkeys::KeyRightsSession::ClearOperatorRights();
        for (auto& b : bare)
            top->remove(b.get());
        bare.clear();
        panel.reset();
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

void KeyRightsLogic(benchmark::State& state)
{
    KeyRightsScene scene;
    if (!scene.Open()) {
        state.SkipWithError("no window (run under an X display)");
        return;
    }
    benchgui::PanelAgainstBare(state, kPassesPerBlock, [&] { scene.panel->logic(); }, [&] { scene.BarePass(); });
    scene.Close();
}

} // namespace

BENCHMARK(KeyRightsLogic)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
