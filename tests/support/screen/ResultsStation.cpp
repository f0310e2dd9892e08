/*
 * Assembles a small game station for tests by registering modules on a given application, and
 * fills a database with past results. The build stops at the first check that fails and returns
 * its text, so the output struct may then be only partly filled. Its pointers are plain observers
 * of modules registered with the application. The wheel comes from a substituted instance reader
 * rather than from a query, while seeding writes rows through a connection the caller supplies.
 */
#include "support/screen/ResultsStation.h"

#include <memory>

#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "game/bets/TBets.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/IGameErrorTest.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/master/TRNGManager.h"
#include "game/meters/TCounterSystem.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/game/RecordingBoardGraphics.h"
#include "support/game/RecordingDevices.h"

namespace stationtest {
namespace {

class ErrorTestStandIn : public wsfwk_sdl2::TAppModule, public IGameErrorTest {
public:
    int32_t Load(void*) override { return 0; }
    // Both ends of the range count: 0, 51 and 99 are errors, while 1, 50 and 100 are not.
    bool IsErrorState(int code) override { return code == 0 || (code >= 51 && code <= 99); }
};

} // namespace

std::string TextTable::GetMessage(int32_t id, const std::string& defaultText, int32_t)
{
    // An entry with an empty text still wins over the default, and find adds no entry for an
    // unknown id.
    auto it = texts.find(id);
    return it != texts.end() ? it->second : defaultText;
}

std::string BuildResultsStation(wsfwk_sdl2::TApplication& app, const std::string& wheelId, ResultsStation& out)
{
    out.db = dynamic_cast<TDBManager*>(app.FindModule("DBManager1"));
    if (out.db == nullptr)
        return "no DBManager1";
    (new RecordingSystemDevices())->Register(&app, TSystemDevices::ModuleName, nullptr);
    (new RecordingMoneyAcceptor())->Register(&app, "MoneyAcceptor1", nullptr);
    out.texts = new TextTable();
    out.texts->Register(&app, "LangMessages1", nullptr);
    (new ErrorTestStandIn())->Register(&app, IGameErrorTest::kModuleName, nullptr);
    // The factory writes through this address when it is called, so the caller's struct must still
    // exist then. The returned unique_ptr carries the ownership; the struct only observes the
    // ledger.
    RecordingBalanceManager** ledger = &out.ledger;
    out.client = new TRaravizeStandaloneClient([ledger] {
        auto made = std::make_unique<RecordingBalanceManager>();
        *ledger = made.get();
        return made;
    });
    out.client->Register(&app, "GameClient1", nullptr);
    out.counters = new TCounterSystem();
    int start = 1;
    if (out.counters->Register(&app, TCounterSystem::ModuleName, &start) != 0)
        return "CounterSystem1 did not load";
    out.bets = new TBets();
    out.bets->Register(&app, "Bets1", nullptr);
    if (out.bets->Load(nullptr) != 0)
        return "Bets1 did not load";
    (new RecordingBoardGraphics())->Register(&app, IBoardGraphics::kModuleName, nullptr);
    if (out.client->Load(nullptr) != 0)
        return "GameClient1 did not load";

    out.wheels = new TRNGManager();
    // The id is captured by value because the manager keeps the reader beyond this statement. The
    // reader returns the number of rows it filled: one if the first required feature is "RNG",
    // otherwise zero with the list emptied.
    out.wheels->SetInstanceReader([wheelId](TGameDBSrv*, const std::vector<std::string>& required,
                                            const std::vector<std::string>&, std::vector<TRNGManager::Instance>& rows) {
        rows.clear();
        if (required.empty() || required.front() != "RNG")
            return 0;
        TRNGManager::Instance row;
        row.ID = wheelId;
        row.TYPE = "KORVA";
        row.STATUS = "ONLINE";
        row.PHYSICAL_IP = "127.0.0.1";
        row.LISTEN_PORT = 1;   // no link is made for it: nothing polls
        row.SUPPORTED_FEATURES = {"RNG"};
        row.VALID = true;
        rows.push_back(row);
        return 1;
    });
    app.CreateParam("RNG_SERVER", wheelId, 1, "", "");
    if (out.wheels->Register(&app, "RNGManager1", nullptr) != 0 || out.wheels->Load(nullptr) != 0)
        return "RNGManager1 did not load";
    // Loading without an error is not enough: the manager must also have selected the wheel with
    // the requested id.
    RNGDataPtr current = out.wheels->GetCurrentInstance();
    if (!current || current->GetId() != wheelId)
        return "the wheel is not current";
    return std::string();
}

void SeedResults(IBPP::Database& connection, const std::vector<int>& numbers, int64_t first,
                 const std::string& wheelId)
{
    // One transaction covers the batch, so if an insert throws, Commit is not reached and no
    // partial history is committed.
    IBPP::Transaction tr = IBPP::TransactionFactory(connection);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(connection, tr);
    st->Prepare("insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_WIN_NUM) values (?, ?, ?)");
    for (size_t i = 0; i < numbers.size(); ++i) {
        // With first 100 and three numbers, the ids are 100, 101 and 102.
        st->Set(1, static_cast<int64_t>(first + static_cast<int64_t>(i)));
        st->Set(2, wheelId);
        // The number is narrowed to 16 bits, so callers must keep it within that range.
        st->Set(3, static_cast<int16_t>(numbers[i]));
        st->Execute();
    }
    tr->Commit();
}

} // namespace stationtest
