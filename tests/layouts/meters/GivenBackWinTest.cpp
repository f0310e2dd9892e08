// WIN after a give-back, on every layout: a round is won on 17, the next round's bets are laid and
// the round ends before its bets closed (the master restarted), so its bets go back to the credit
// ("ClientBetsGivenBack"). Each layout's WIN meter is read from the widget that shows it (the
// odometer's text at rest, the label's or the list cell's text): the win while it stands, 0 after
// the give-back, and still 0 when the frame runs again (no latch takes the old win back).
// MARLET's meter of the round's win is its "Last win" row.
#include "support/screen/LayoutStation.h"

#include "fwk/app/TApplication.h"
#include "game/bets/TBets.h"
#include "game/credit/CreditArray.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "layouts/korva/TBottomPanelKORVA.h"
#include "layouts/marlet/TBottomPanelMARLET.h"
#include "layouts/oskel/TBottomPanelOSKEL.h"
#include "layouts/palvin/TBottomPanelPALVIN.h"
#include "layouts/palvin2/TBottomPanelPALVIN2.h"
#include "layouts/quendo/TBottomPanelQUENDO.h"
#include "layouts/sivro/TBottomPanelSIVRO.h"
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "support/game/RecordingBalanceManager.h"

#include <guichan/gui.hpp>

#include <cctype>
#include <functional>
#include <ostream>
#include <memory>
#include <string>

namespace meterstest {
namespace {

// What an odometer comes to rest on, as it writes it.
template <class Odometer>
std::string AtRest(Odometer* meter)
{
    if (meter == nullptr)
        return "(no meter)";
    Odometer::ShowTargetsOnce();
    return meter->TakeText();
}

template <class Panel>
Panel& As(TBottomPanel& panel)
{
    return static_cast<Panel&>(panel);
}

// TREVIX keeps its board module to itself.
struct TrevixPanel : public TBottomPanelTREVIX {
    using TBottomPanelTREVIX::TBottomPanelTREVIX;
    wsfwk_sdl2::TAppModule* GetBoardModule() const { return mpBoardModule; }
};

struct Layout {
    const char* key;
    int width;
    int height;
    // The panel over the screen, and the board module it made (left unlisted beside the results
    // station's own board, so the test frees it).
    std::function<std::unique_ptr<TBottomPanel>(gcn::Container*, int, int)> make;
    std::function<wsfwk_sdl2::TAppModule*(TBottomPanel&)> board;
    // The text the layout's WIN meter shows.
    std::function<std::string(TBottomPanel&)> win;
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.key; }

template <class Panel>
std::function<std::unique_ptr<TBottomPanel>(gcn::Container*, int, int)> Maker()
{
    return [](gcn::Container* top, int w, int h) { return std::make_unique<Panel>(top, 0, 0, w, h); };
}

template <class Panel>
std::function<wsfwk_sdl2::TAppModule*(TBottomPanel&)> Board()
{
    return [](TBottomPanel& p) { return As<Panel>(p).GetBoardModule(); };
}

const Layout kLayouts[] = {
    {"TREVIX", 1280, 1024, Maker<TrevixPanel>(), Board<TrevixPanel>(),
     [](TBottomPanel& p) { return AtRest(As<TBottomPanelTREVIX>(p).GetMeter(2)); }},
    {"PALVIN", 1024, 768, Maker<TBottomPanelPALVIN>(), Board<TBottomPanelPALVIN>(),
     [](TBottomPanel& p) {
         TStyleListBox* meters = As<TBottomPanelPALVIN>(p).GetMetersList();
         return meters != nullptr ? meters->GetCellText(0, 5) : std::string("(no meters)");
     }},
    {"PALVIN2", 1280, 1024, Maker<TBottomPanelPALVIN2>(), Board<TBottomPanelPALVIN2>(),
     [](TBottomPanel& p) { return AtRest(As<TBottomPanelPALVIN2>(p).GetWinMeter()); }},
    {"SIVRO", 1280, 1024, Maker<TBottomPanelSIVRO>(), Board<TBottomPanelSIVRO>(),
     [](TBottomPanel& p) {
         TStyleLabel* label = As<TBottomPanelSIVRO>(p).GetValueLabel(TBottomPanelSIVRO::kWin);
         return label != nullptr ? label->getCaption() : std::string("(no label)");
     }},
    {"OSKEL", 1024, 768, Maker<TBottomPanelOSKEL>(), Board<TBottomPanelOSKEL>(),
     [](TBottomPanel& p) {
         TStyleLabel* label = As<TBottomPanelOSKEL>(p).GetWinLabel();
         return label != nullptr ? label->getCaption() : std::string("(no label)");
     }},
    {"MARLET", 1024, 768, Maker<TBottomPanelMARLET>(), Board<TBottomPanelMARLET>(),
     [](TBottomPanel& p) {
         TStyleListBox* meters = As<TBottomPanelMARLET>(p).GetMeters();
         return meters != nullptr ? meters->GetCellText(1, 3) : std::string("(no meters)");
     }},
    {"KORVA", 1920, 1080, Maker<TBottomPanelKORVA>(), Board<TBottomPanelKORVA>(),
     [](TBottomPanel& p) { return AtRest(As<TBottomPanelKORVA>(p).GetWinMeter()); }},
    {"QUENDO", 1920, 1080, Maker<TBottomPanelQUENDO>(), Board<TBottomPanelQUENDO>(),
     [](TBottomPanel& p) { return AtRest(As<TBottomPanelQUENDO>(p).GetOdometer(2)); }},
};

// The amount a meter text stands for, in the unit it counts (cents in money, credits in credits;
// a credit is a cent here): its digits, whatever the separators.
int64_t Amount(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    return digits.empty() ? -1 : std::stoll(digits);
}

class GivenBackWin : public stationtest::LayoutStation, public ::testing::WithParamInterface<Layout> {
protected:
    GivenBackWin() : LayoutStation(GetParam().key, "GW_", GetParam().width, GetParam().height, 1980000000) {}
    void SetUp() override
    {
        LayoutStation::SetUp();
        mSavedLayout = LayoutVariant;
        wsfwk_sdl2::TApplication::SelectLayoutVariant(GetParam().key);
    }
    void TearDown() override
    {
        wsfwk_sdl2::TAppModule* board = panel ? GetParam().board(*panel) : nullptr;
        panel.reset();
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        if (board != nullptr && app && app->FindModule("BoardGraphics1") != board)
            delete board;
        if (app)
            app->SetGui(nullptr);
        LayoutVariant = mSavedLayout;
        LayoutStation::TearDown();
    }
    // One frame of the panel: the queued actions, then its per-frame work.
    void Frame()
    {
        RunQueues();
        panel->logic();
        panel->drawLogic(nullptr);
    }
    // A bet of 10 credits on 17's straight-up spot.
    void BetOn17()
    {
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(17, &x, &y), 0);
        ASSERT_EQ(client->AddBet(x, y, 10), 0);
    }
    std::string Win() { return GetParam().win(*panel); }

    stationtest::HeadlessGui headless;
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<TBottomPanel> panel;

private:
    int32_t mSavedLayout = 0;
};

TEST_P(GivenBackWin, WinReadsZeroAfterTheGiveBackAndStaysThere)
{
    ASSERT_NO_FATAL_FAILURE(LoadStation());
    app->SetGui(&headless);
    gui = std::make_unique<gcn::Gui>();
    gui->setTop(&top);
    panel = GetParam().make(&top, GetParam().width, GetParam().height);
    panel->SetPanelVisible(true);
    ledger->SetCredits(credit::CreditArray::Of(1000, 0, 0));
    client->SetCoefficients(100, 1);   // a credit is a cent

    // A round won on 17: 10 on the number pays 360.
    const int64_t game = Seed({17, 5});
    ASSERT_EQ(client->RegisterClient(game), 0);
    client->OnBetsOpen();
    ASSERT_NO_FATAL_FAILURE(BetOn17());
    client->CloseBetsUnlessKiosk();
    ASSERT_TRUE(ledger->CommitBets("Raravize", static_cast<uint64_t>(game)));
    app->PostAction("SACloseBetsEnter", nullptr, wsfwk_sdl2::AHT_ANY);
    Frame();
    ASSERT_EQ(client->CalculateWins(17), 360);
    for (const char* step : {"SACalculateWinsCreate", "SACalculateWinsExecute"})
        app->PostAction(step, reinterpret_cast<void*>(intptr_t{17}), wsfwk_sdl2::AHT_ANY);
    Frame();
    EXPECT_EQ(Amount(Win()), 360) << "WIN shows the round's win: " << Win();

    // The next round: bets laid, and the round ends before its bets closed.
    ASSERT_EQ(client->UnregisterClient(game), 0);
    ASSERT_EQ(client->RegisterClient(game + 1), 0);
    client->PrepareNewGame();
    client->OnBetsOpen();
    app->PostAction("SAOpenBetsEnter", nullptr, wsfwk_sdl2::AHT_ANY);
    Frame();
    ASSERT_NO_FATAL_FAILURE(BetOn17());
    Frame();
    EXPECT_EQ(Amount(Win()), 360) << "the win stands into the next round's betting: " << Win();
    client->PrepareNewGame();   // the round prepared again: the bets back in the credit
    EXPECT_EQ(client->RestoreBetsCredit(false), 1) << "nothing was saved for the round";
    Frame();
    EXPECT_EQ(Amount(Win()), 0) << "WIN after the give-back: " << Win();
    EXPECT_EQ(client->GetLastWin(), 0);
    Frame();
    EXPECT_EQ(Amount(Win()), 0) << "WIN a frame later: " << Win();
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, GivenBackWin, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.key); });

} // namespace
} // namespace meterstest
