// The SAS configuration panel as the attendant sees it with SAS, AFT and ticket printing on and a
// ticket printer present:
//
//   SASConfigLogic        ns per frame of the shown panel's logic with no visibility pass due (the
//                         printer getters, its two buttons and the status label), against the same
//                         getters and label updates called bare; their ratio (report this one).
//   SASConfigVisibility   ns per visibility pass (rows, link status, ticket texts, expiry) against
//                         the bare SetVisible calls the pass makes on the same widgets; the ratio.
//
// The two sides alternate, one block after the other, in the same process and round.
#include "WidgetScene.h"

#include "game/devices/TMoneyAcceptor.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/hostkeys/TSASConfigPanel.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using hostkeys::TSASConfigPanel;

constexpr int kSasFramesPerBlock = 5000;
constexpr int kSasPassesPerBlock = 500;

// A printer that is ready with low paper, its flags read under a lock as the driver keeps them.
class BenchPrinterAcceptor : public TMoneyAcceptor {
public:
    int32_t Load(void*) override { return 0; }
    int32_t Unload() override { return 0; }
    bool HasHopper(int32_t) override { return false; }
    bool HasRecycler() override { return false; }
    int64_t GetPayoutUnitValue(int32_t) override { return 0; }
    int64_t GetUnableToPay(int32_t) const override { return 0; }
    bool HasPayinDevice() const override { return true; }
    bool HasTicketPrinter() const override { return Read(true); }
    bool IsTicketPrinterReady() const override { return Read(true); }
    bool IsTicketPaperLow() const override { return Read(true); }
    bool IsTicketHeadUp() const override { return Read(false); }
    bool IsTicketChassisOpen() const override { return Read(false); }
    bool IsTicketPaperLoaded() const override { return Read(true); }
    bool IsTicketPaperJam() const override { return Read(false); }

private:
    bool Read(bool value) const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return value;
    }
    mutable std::mutex mStatusMutex;
};

const char* const kSasValues[][2] = {
    {"ONLINE_SYSTEM_TYPE", "2101248"}, {"AFT_SUPPORTED", "1"},       {"TICKET_VALIDATION", "1"},
    {"TICKET_REDEMPTION", "1"},        {"TICKET_VALIDATION_TYPE", "ENHANCED"}, {"TICKET_EXPIRATION", "15"},
    {"TICKET_LOCATION", "World"},      {"TICKET_ADDRESS_1", "Address 1"},      {"TICKET_ADDRESS_2", "Address 2"},
    {"EXPIRATION_7B", ""},
};

struct SASConfigScene : benchgui::WidgetScene {
    std::unique_ptr<TSASConfigPanel> panel;
    TMoneyAcceptor* acceptor = nullptr;

    bool Open()
    {
        if (!OpenWidgets("bench_gui sas config", 22))
            return false;
        if (app->FindModule(TMoneyAcceptor::ModuleName) == nullptr)
            (new BenchPrinterAcceptor())->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
        acceptor = dynamic_cast<TMoneyAcceptor*>(app->FindModule(TMoneyAcceptor::ModuleName));
        for (int r = 0; r < TSASConfigPanel::kRowCount; ++r)
            app->CreateParam(TSASConfigPanel::KeyOf(static_cast<TSASConfigPanel::Row>(r)), "0", 2, "", "");
        for (const auto& kv : kSasValues)
            app->CreateParam(kv[0], kv[1], 2, "", "");
        TPanelBase::ResetShared();
        panel = std::make_unique<TSASConfigPanel>(top.get(), 0, 0, 820, 1024);
        panel->SetVisible(true);
        app->ExecuteDeferredDrawMethods(Renderer());
        panel->logic();   // the first frame's pass
        return true;
    }

    // What the panel's frame does for the printer, called bare.
    void BarePrinter()
    {
        const bool printer = acceptor->HasTicketPrinter();
        TStyleButton2* print = panel->GetServiceButton(24);
        TStyleButton2* last = panel->GetServiceButton(25);
        TStyleLabel* label = panel->GetPrinterStatusLabel();
        print->setVisible(printer);
        last->setVisible(printer);
        label->setVisible(printer);
        if (acceptor->IsTicketPrinterReady() && label->isVisible())
            label->SetText(acceptor->IsTicketPaperLow() ? "Printer warning: Ticket LOW" : "Printer Ready", 0);
    }

    // The SetVisible calls of a pass, on the same widgets, with the visibility they end with.
    void BareVisibility()
    {
        for (int r = 1; r < TSASConfigPanel::kRowCount; ++r) {
            const auto row = static_cast<TSASConfigPanel::Row>(r);
            if (TStyleSlider* sel = panel->GetSelector(row))
                sel->SetVisibleWithCaptions(sel->isVisible());
            else if (TDBEdit* edit = panel->GetEdit(row))
                edit->SetVisible(edit->isVisible());
        }
        panel->GetLinkStatusLabel()->setVisible(true);
        panel->GetServiceButton(26)->setVisible(true);
        panel->GetServiceButton(27)->setVisible(true);
    }

    void Close() override
    {
        panel.reset();
        TPanelBase::ResetShared();
        WidgetScene::Close();
    }
};

template <typename F>
double SasNsPer(int count, F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        work();
    const auto took = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(took).count() / count;
}

void SASConfigLogic(benchmark::State& state)
{
    SASConfigScene scene;
    if (!scene.Open()) {
        state.SkipWithError("no window (run under an X display)");
        return;
    }
    double panelNs = 0, bareNs = 0;
    int rounds = 0;
    for (auto _ : state) {
        panelNs += SasNsPer(kSasFramesPerBlock, [&] { scene.panel->logic(); });
        bareNs += SasNsPer(kSasFramesPerBlock, [&] { scene.BarePrinter(); });
        ++rounds;
    }
    scene.Close();
    if (rounds == 0 || bareNs <= 0)
        return;
    state.counters["panel_ns_per_frame"] = panelNs / rounds;
    state.counters["bare_ns_per_frame"] = bareNs / rounds;
    state.counters["ratio"] = panelNs / bareNs;
}

void SASConfigVisibility(benchmark::State& state)
{
    SASConfigScene scene;
    if (!scene.Open()) {
        state.SkipWithError("no window (run under an X display)");
        return;
    }
    double passNs = 0, bareNs = 0;
    int rounds = 0;
    for (auto _ : state) {
        passNs += SasNsPer(kSasPassesPerBlock, [&] { scene.panel->RunVisibilityPass(); });
        bareNs += SasNsPer(kSasPassesPerBlock, [&] { scene.BareVisibility(); });
        ++rounds;
    }
    scene.Close();
    if (rounds == 0 || bareNs <= 0)
        return;
    state.counters["pass_ns"] = passNs / rounds;
    state.counters["bare_ns"] = bareNs / rounds;
    state.counters["ratio"] = passNs / bareNs;
}

} // namespace

BENCHMARK(SASConfigLogic)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SASConfigVisibility)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
