#pragma once
// The fixture of a layout's round tests, on the layout's station fixture Station (which gives the
// application, the panel and MakePanel, the test texts, the wheel id, the ledger and the game
// client): real time for the master link, recorded shell commands, the binary's master simulator
// back to no round; ServeRound serves the wheel, puts the round automaton in and makes the panel;
// Master sets the simulator's phase and waits for the link; PollTo polls the automaton with the
// queues and a panel frame between polls. Each layout's fixture keeps only its texts and helpers.
#include "fwk/platform/TimeSource.h"
#include "game/automaton/TGameSA.h"
#include "game/credit/CreditArray.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/LayoutRound.h"

#include <string>

namespace stationtest {

template <class Station>
class LayoutRounds : public Station {
protected:
    void SetUp() override
    {
        Station::SetUp();
        MyUtils::SetTimeSource(nullptr);   // the master link counts real time
        MyUtils::SetCommandRunner(&commands);
        ResetRoundMaster();
    }
    void TearDown() override
    {
        DropRoundPanel();
        Station::TearDown();
        delete errorTestStandIn;
        errorTestStandIn = nullptr;
        MyUtils::SetCommandRunner(nullptr);
    }
    // The panel to drop before the station goes (nothing where the station drops it itself).
    virtual void DropRoundPanel() {}

    // The wheel served as the layout's type, the round automaton loaded in place of the stand-in,
    // 1000 credits at one cent a credit, the panel made and the link up.
    void ServeRound(const std::string& wheelType)
    {
        auto* wheels = dynamic_cast<TRNGManager*>(this->app->FindModule("RNGManager1"));
        ASSERT_NE(wheels, nullptr);
        const std::string id = this->wheel;
        link = ServeWheel(*wheels, id, wheelType);
        ASSERT_TRUE(link != nullptr);
        sa = PutRoundAutomaton(*this->app, *wheels, errorTestStandIn);
        ASSERT_EQ(sa->Load(nullptr), 0);
        this->ledger->SetCredits(credit::CreditArray::Of(1000, 0, 0));
        this->client->SetCoefficients(100, 1);
        this->MakePanel();
        ASSERT_TRUE(WaitFor([&] { return whclient_IsConnected(link.get()); }));
    }
    void Master(int phase, int64_t game, int win = -1) { ASSERT_TRUE(MasterAt(link, phase, game, win)); }
    bool PollTo(const std::string& name, int maxPolls = 40)
    {
        return PollSaTo(*sa, name, maxPolls, [&] {
            this->RunQueues();
            this->app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
            this->panel->logic();
        });
    }

    MyUtils::RecordingCommandRunner commands;
    MasterLinkPtr link;
    TGameSA* sa = nullptr;   // owned by app
    wsfwk_sdl2::TAppModule* errorTestStandIn = nullptr;
};

} // namespace stationtest
