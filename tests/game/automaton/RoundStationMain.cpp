// The round station program: the station reduced to its round (RoundStation.h) running in the
// framework's main loop, with the automaton's poll task registered when the application runs, as
// the station's GUI-start step does. A test starts it, kills it and starts it again.
//
// Environment: ROUND_STATION_ID (the station's id), ROUND_STATION_DB_SERVER, _PATH, _USER and _PASS
// (the login in the station's scrambled form), STATION_MASTER_HOST (host:port of the master, as the
// test helper sets it), and optionally ROUND_STATION_BET ("number:credits", a straight-up bet placed
// each time betting opens) and ROUND_STATION_LOG (the log file; its lines are also echoed to the
// standard output, line by line).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/game/RoundStation.h"
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/BoardGrid.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/master/MasterAddress.h"
#include "support/game/GameTestApp.h"

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

class RoundStationApp : public stationtest::GameTestApp {
public:
    int32_t Init() override
    {
        SetState(AS_GUI_LOADED);   // no GUI to load
        return 0;
    }
    void OnStateChange(ApplicationState state) override
    {
        // The GUI-start step's part: the automaton's poll, every 300 ms for ever.
        if (state == AS_RUNNING && automaton)
            AddTask(new wsfwk_sdl2::TtthMember<wsfwk_sdl2::TAppModule, int32_t>(
                        automaton, &wsfwk_sdl2::TAppModule::Poll, 300, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                        "TStateAutomat::Poll, 300"),
                    0);
    }
    wsfwk_sdl2::TAppModule* automaton = nullptr;
};

} // namespace

int main()
{
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "round station: SDL: %s\n", SDL_GetError());
        return 2;
    }
    auto* app = new RoundStationApp();
    if (const std::string log = Env("ROUND_STATION_LOG"); !log.empty()) {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        app->Open(log);
        app->SetEcho(true);   // after Open, which starts without the echo
    }
    app->SetAppId(Env("ROUND_STATION_ID"));
    app->SetParam("BILL_CURRENCY", "EUR");
    app->SetParam("IS_DOUBLE_ZERO", "0");

    auto* db = new TDBManager();
    db->SetProviderFactory([] { return new TRaravizeDBSrv(); });
    db->server = Env("ROUND_STATION_DB_SERVER");
    db->databaseName = Env("ROUND_STATION_DB_PATH");
    db->user = Env("ROUND_STATION_DB_USER");
    db->password = Env("ROUND_STATION_DB_PASS");
    db->Register(app, "DBManager1", nullptr, 100);
    if (db->Load(nullptr) != 0) {
        std::fprintf(stderr, "round station: no database\n");
        return 3;
    }

    const masterlink::MasterEndpoint master = masterlink::DefaultMaster();
    stationtest::RoundStationModules modules;
    stationtest::AnswerEndOfRound(*app);
    const std::string failed = stationtest::BuildRoundStation(*app, MakeMasterLink(master.host, master.gamePort), modules);
    if (!failed.empty()) {
        std::fprintf(stderr, "round station: %s\n", failed.c_str());
        return 4;
    }
    modules.client->RefreshCredits(true);

    // The player: one straight-up bet each time betting opens.
    const std::string bet = Env("ROUND_STATION_BET");
    const auto colon = bet.find(':');
    if (colon != std::string::npos) {
        const int number = std::atoi(bet.substr(0, colon).c_str());
        const int64_t credits = std::atoll(bet.substr(colon + 1).c_str());
        TRaravizeStandaloneClient* client = modules.client;
        app->AddActionListener("SAOpenBetsEnter", new wsfwk_sdl2::TahLambda([client, number, credits](const std::string&, void*) {
                                   int x = -1, y = -1;
                                   bets::GetNumberSpot(number, false, &x, &y);
                                   client->AddBet(x, y, credits);
                               }),
                               wsfwk_sdl2::AHT_MAIN);
    }

    app->automaton = modules.sa;
    if (app->Init() != 0)
        return 5;
    const int result = app->Run();
    delete app;
    SDL_Quit();
    return result;
}
