#pragma once
// A station reduced to what the player screen's result displays read: on an application whose
// "DBManager1" (roulette provider) is registered and loaded, the stand-alone game client over a
// recording ledger with its neighbours (devices, money acceptor, round-error test, counters, bets,
// board graphics), a text table under "LangMessages1" and a wheel registry whose only wheel has
// the given id. Used by the panel tests and the statistics benchmark.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/ILangMessageSource.h"
#include "db/fb/IBPP.h"
#include "fwk/app/TAppModule.h"

class TBets;
class TCounterSystem;
class TDBManager;
class TRNGManager;
class TRaravizeStandaloneClient;
namespace wsfwk_sdl2 {
class TApplication;
}

namespace stationtest {

class RecordingBalanceManager;

// Texts by message id; an id without an entry answers its default text.
class TextTable : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t id, const std::string& defaultText, int32_t) override;
    std::map<int32_t, std::string> texts;
};

struct ResultsStation {
    TDBManager* db = nullptr;
    TRaravizeStandaloneClient* client = nullptr;
    RecordingBalanceManager* ledger = nullptr;   // the client's
    TCounterSystem* counters = nullptr;
    TBets* bets = nullptr;
    TRNGManager* wheels = nullptr;
    TextTable* texts = nullptr;
};

// Registers and loads the modules (settings such as "KIOSK_MODE" are read now: set them first).
// Empty text on success, else what failed. The counter system must be unregistered before the
// application goes (it waits for its database work).
std::string BuildResultsStation(wsfwk_sdl2::TApplication& app, const std::string& wheelId, ResultsStation& out);

// Results of a wheel, oldest first, with game ids rising from first, in one transaction.
void SeedResults(IBPP::Database& connection, const std::vector<int>& numbers, int64_t first,
                 const std::string& wheelId);

} // namespace stationtest
