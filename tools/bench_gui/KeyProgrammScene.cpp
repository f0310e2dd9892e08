// The key programming panel's frame logic while the attendant programs keys: ten slots, six of them
// holding a key, each slot's code looked up every frame, the present key's fields and the delete
// buttons, against ten bare GetKeyCode calls and the same widget updates (slot buttons shown and
// made active, program buttons hidden, the key number read and the delete caption written) done
// directly. The two alternate, one block of passes after the other, in the same process and round.
//
//   KeyProgrammLogic   counters: ns per pass of the panel's logic and of the bare updates, their
//                      ratio (report this one).
#include "PanelAgainstBare.h"
#include "WidgetScene.h"

#include "fwk/app/TApplication.h"
#include "game/keys/TAdminKey.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "menu/hostkeys/KeyRightsSession.h"
#include "menu/hostkeys/TKeyProgramm.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kKeyProgrammPasses = 2000;
constexpr int kHeldSlots = 6;

struct KeyProgrammScene : benchgui::WidgetScene {
    TAdminKeySystem* keys = nullptr;   // owned by the application
    std::unique_ptr<hostkeys::TKeyProgramm> panel;
    std::vector<std::unique_ptr<TStyleButton2>> bareEdit, bareProgram;
    std::unique_ptr<TStyleButton2> bareDelete;

    bool Open()
    {
        if (!OpenWidgets("bench_gui key programming", 22))
            return false;
        app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
        keys = new TAdminKeySystem();
        // Registered without loading: no database here, the keys live in the parameters.
        if (keys->Register(app.get(), TAdminKeySystem::ModuleName, nullptr) != 0) {
            std::fprintf(stderr, "key programming scene: the key system did not register\n");
            return false;
        }
        keys->Enable();
        for (int k = 1; k <= kHeldSlots; ++k)
            if (keys->SaveKey(k, "10-20-30-40-50-" + std::to_string(60 + k), adminkeys::kBlankRights, 7,
                              "Key " + std::to_string(k)) != 0) {
                std::fprintf(stderr, "key programming scene: key %d was not stored\n", k);
                return false;
            }
        if (keys->GrantSingleAccess(adminkeys::kFullRights) != TAdminKeySystem::KEY_ACCEPTED) {
            std::fprintf(stderr, "key programming scene: no attendant with Key program\n");
            return false;
        }
        TPanelBase::ResetShared();
        panel = std::make_unique<hostkeys::TKeyProgramm>(top.get(), 0, 0, 820, 1024);
        panel->Show();
        app->ExecuteDeferredMethods();
        app->ExecuteDeferredDrawMethods(Renderer());
        panel->logic();
        if (hostkeys::KeyRightsSession::OperatorRights().empty() || !panel->isVisible()) {
            std::fprintf(stderr, "key programming scene: no programming session\n");
            return false;
        }
        const gcn::Color white(255, 255, 255);
        for (int i = 0; i < hostkeys::TKeyProgramm::kSlots; ++i) {
            bareEdit.push_back(std::make_unique<TStyleButton2>("EDIT", white, ""));
            top->add(bareEdit.back().get(), 900, 40 * i);
            bareProgram.push_back(std::make_unique<TStyleButton2>("PROGRAM", white, ""));
            top->add(bareProgram.back().get(), 1000, 40 * i);
        }
        bareDelete = std::make_unique<TStyleButton2>("Delete key", white, "");
        top->add(bareDelete.get(), 1100, 0);
        return true;
    }

    void BarePass()
    {
        for (int i = 0; i < hostkeys::TKeyProgramm::kSlots; ++i) {
            const bool held = !keys->GetKeyCode(i + 1).empty();
            TStyleButton2& edit = *bareEdit[static_cast<size_t>(i)];
            edit.setVisible(held);
            edit.SetActive(held && i >= 1);
            bareProgram[static_cast<size_t>(i)]->setVisible(false);
        }
        const int number = keys->GetKeyNumber();
        bareDelete->setVisible(number >= 1);
        bareDelete->SetCaption("Delete key " + std::to_string(number), 0);
    }

    void Close() override
    {
        for (auto* list : {&bareEdit, &bareProgram})
            for (auto& b : *list)
                top->remove(b.get());
        if (bareDelete)
            top->remove(bareDelete.get());
        bareEdit.clear();
        bareProgram.clear();
        bareDelete.reset();
        panel.reset();
        hostkeys::KeyRightsSession::ClearOperatorRights();
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

void KeyProgrammLogic(benchmark::State& state)
{
    KeyProgrammScene scene;
    if (!scene.Open()) {
        scene.Close();
        state.SkipWithError("no window or no programming session");
        return;
    }
    benchgui::PanelAgainstBare(state, kKeyProgrammPasses, [&] { scene.panel->logic(); }, [&] { scene.BarePass(); });
    scene.Close();
}

} // namespace

BENCHMARK(KeyProgrammLogic)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
