#include "support/game/RoundStation.h"

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TActionHandler.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/TBets.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/meters/TCounterSystem.h"
#include "support/game/RecordingBoardGraphics.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"

namespace stationtest {

namespace {

// Ignores the message number and returns the caller's default text, so no language table is
// needed.
class DefaultTexts : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

} // namespace

std::string BuildRoundStation(wsfwk_sdl2::TApplication& app, MasterLinkPtr link, RoundStationModules& out)
{
    // The cast gives null both when the module is missing and when it has another type; either way
    // nothing has been registered yet.
    out.db = dynamic_cast<TDBManager*>(app.FindModule("DBManager1"));
    if (!out.db)
        return "no DBManager1";
    int start = 1;
    auto* devices = new stationtest::RecordingSystemDevices();
    devices->Register(&app, TSystemDevices::ModuleName, nullptr);
    auto* acceptor = new stationtest::RecordingMoneyAcceptor();
    acceptor->Register(&app, "MoneyAcceptor1", nullptr);
    (new stationtest::RecordingAdminKeyAccess())->Register(&app, "AdminKeySystem1", nullptr);
    (new DefaultTexts())->Register(&app, "LangMessages1", nullptr);
    out.client = new TRaravizeStandaloneClient();
    out.client->Register(&app, "GameClient1", nullptr);
    out.counters = new TCounterSystem();
    if (out.counters->Register(&app, TCounterSystem::ModuleName, &start) != 0)
        return "CounterSystem1 did not load";
    out.bets = new TBets();
    out.bets->Register(&app, "Bets1", nullptr);
    (new stationtest::RecordingBoardGraphics())->Register(&app, IBoardGraphics::kModuleName, nullptr);
    out.sa = new TGameSA();
    // The link is captured by value because the automaton may ask for it after this function has
    // returned. The source is set before the automaton's Load below.
    out.sa->SetLinkSource([link] { return link; });
    out.sa->Register(&app, TGameSA::ModuleName, nullptr);
    // A failure here or below returns at once, with out already pointing at the modules created so
    // far; nothing is rolled back.
    if (out.sa->Load(nullptr) != 0)
        return "GameSA1 did not load";
    if (out.bets->Load(nullptr) != 0)
        return "Bets1 did not load";
    if (out.client->Load(nullptr) != 0)
        return "GameClient1 did not load";
    return std::string();
}

void AnswerEndOfRound(wsfwk_sdl2::TApplication& app)
{
    // The listener keeps this pointer, so the application must still exist whenever the question
    // arrives.
    wsfwk_sdl2::TApplication* target = &app;
    app.AddActionListener("SAGUIWaitAfterGameDone", new wsfwk_sdl2::TahLambda([target](const std::string&, void*) {
                              target->PostAction("OnGUIAfterGameDone", nullptr, wsfwk_sdl2::AHT_ANY);
                          }),
                          wsfwk_sdl2::AHT_MAIN);
}

} // namespace stationtest
