#pragma once
// The TREVIX player screen made on the game core and the test database (no window): the layout
// station with a GUI module standing as the application's GUI, the panel on a widget tree of its
// own, and the helpers the panel's tests share (presses, a playing station, bets, the progress
// lines).
#include "TrevixStation.h"

#include "game/bets/TBets.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/credit/CreditArray.h"
#include "gui/comp/TStyleButton2.h"
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/CapturedLog.h"

#include <guichan/actionevent.hpp>
#include "gui/gcn/TGui.h"

#include <guichan/gui.hpp>
#include <guichan/mouseevent.hpp>

#include <memory>
#include <string>
#include <vector>

namespace trevixtest {

class TrevixScreen : public TrevixStation {
protected:
    struct Panel : public TBottomPanelTREVIX {
        using TBottomPanelTREVIX::TBottomPanelTREVIX;
        wsfwk_sdl2::TAppModule* BoardModule() const { return mpBoardModule; }
        void action(const gcn::ActionEvent& event) override
        {
            heard.push_back(event.getId());
            TBottomPanelTREVIX::action(event);
        }
        // The bet and win the meters show, as the logic step and the wins handler keep them.
        void ShowAmounts(int64_t bet, int64_t win)
        {
            mLastBetCredit = bet;
            mLastWinCredit = win;
        }
        std::vector<std::string> heard;
    };
    // A press and release of the mouse on the widget, as the GUI hands them on.
    static void Click(TStyleButton2& button)
    {
        gcn::MouseEvent press(&button, false, false, false, false, gcn::MouseEvent::PRESSED, gcn::MouseEvent::LEFT, 5, 5,
                              1);
        button.mousePressed(press);
        gcn::MouseEvent release(&button, false, false, false, false, gcn::MouseEvent::RELEASED,
                                gcn::MouseEvent::LEFT, 5, 5, 1);
        button.mouseReleased(release);
    }
    // The game core and a GUI module without a window: the board module loads.
    void LoadStation()
    {
        TrevixStation::LoadStation();
        auto* module = new apptest::FakeGui();
        ASSERT_EQ(module->Register(app.get(), "GUI1", nullptr, -1), 0);
        app->SetGui(module);
    }
    void MakePanel()
    {
        gui = std::make_unique<gcn::TGui>();
        gui->setTop(&top);
        panel = std::make_unique<Panel>(&top, 0, 0, 1280, 1024);
        panel->SetPanelVisible(true);
    }
    void TearDown() override
    {
        wsfwk_sdl2::TAppModule* board = panel ? panel->BoardModule() : nullptr;
        panel.reset();
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;   // left unlisted beside the results station's own board
        if (app)
            app->SetGui(nullptr);
        TrevixStation::TearDown();
    }
    TStyleButton2* Button(const std::string& id, int nth = 0) const
    {
        return dynamic_cast<TStyleButton2*>(panel->FindWidget(id, nth));
    }
    int64_t Chip(int index) const
    {
        return static_cast<int64_t>(bets->GetCurrentStake()->chipValues[static_cast<size_t>(index)]);
    }
    static std::string Box(const gcn::Widget& w)
    {
        return std::to_string(w.getX()) + "," + std::to_string(w.getY()) + " " + std::to_string(w.getWidth()) + "x" +
               std::to_string(w.getHeight());
    }
    // The progress lines of the construction, in order.
    static std::vector<std::string> ProgressLines(const stationtest::CapturedLog& log)
    {
        std::vector<std::string> lines;
        for (const auto& [level, text] : log.Lines())
            if (level == 0 && text.size() > 4 && text.compare(text.size() - 4, 4, " OK!") == 0)
                lines.push_back(text);
        return lines;
    }
    // A press as the panel's button callback gets it.
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    // Bets open with that credit (one credit a cent).
    void Playing(int64_t credits)
    {
        ledger->SetCredits(credit::CreditArray::Of(credits, 0, 0));
        client->SetCoefficients(100, 1);
        client->OnBetsOpen();
    }
    void CursorOn(int number)
    {
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        client->SetCursor(x, y);
    }
    void BetOn(int number, int64_t amount)
    {
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        ASSERT_EQ(client->AddBet(x, y, amount), 0);
    }
    std::unique_ptr<gcn::TGui> gui;   // the station's, which finds the receiver of a touch
    std::unique_ptr<Panel> panel;
};

} // namespace trevixtest
