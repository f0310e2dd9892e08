// The money station program: the station's ledger, game client and counter system on the test
// database, making every kind of money movement the way their callers make them (the attendant
// pay-in with its meter, a bill paid in pending and confirmed with its bill meters, bets committed,
// a round's win, a jackpot win with its level meters, an attendant handpay, a payout whose unpaid
// part is given back, a transfer of three kinds in and out). A test kills it at a chosen statement
// and starts it again.
//
// The kill point is counted in the statements that move money or meters (money in, confirm and
// out, credit transfers, meter increments and decrements); their order is fixed by the script, so
// the point is the same in every run. The program dies with SIGKILL just before the statement
// numbered MONEY_STATION_KILL_AT is sent.
//
// Environment: MONEY_STATION_ID (the station's id), MONEY_STATION_DB_SERVER, _PATH, _USER and _PASS
// (the login in the station's scrambled form), MONEY_STATION_PASS (a number that makes the round
// ids of this run its own), MONEY_STATION_KILL_AT (0 or missing: no kill) and MONEY_STATION_SCRIPT
// ("movements": the script; "start": only the start-up, with its comparison of meters and rows).
// Prints "money statements: N" when the script ran to its end, and before it the statement counts
// around the transfer of three kinds ("kinds from: A", "kinds to: B").
#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/app/TAppModule.h"
#include "game/bets/TBets.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/IGameErrorTest.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/meters/TCounterSystem.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingBoardGraphics.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

class DefaultTexts : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

// No round automaton: the script drives the ledger itself, and no phase is an error.
class NoRound : public wsfwk_sdl2::TAppModule, public IGameErrorTest {
public:
    int32_t Load(void*) override { return 0; }
    bool IsErrorState(int) override { return false; }
};

std::atomic<long> gMoneyStatements{0};
long gKillAt = 0;

bool MovesMoney(const std::string& sql)
{
    for (const char* name : {"C_MONEY_IN", "C_MONEY_CONFIRM", "C_MONEY_OUT_2", "C_CRE_TRANS", "INC_DIGITAL_CNT",
                             "DEC_DIGITAL_CNT"})
        if (sql.find(name) != std::string::npos)
            return true;
    return false;
}

void CountStatement(const std::string& sql)
{
    LastSqlStatement.Set(sql);
    if (!MovesMoney(sql))
        return;
    if (++gMoneyStatements == gKillAt)
        kill(getpid(), SIGKILL);
}

int Fail(const char* what)
{
    std::fprintf(stderr, "money station: %s\n", what);
    std::fflush(stderr);
    return 4;
}

} // namespace

int main()
{
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return 2;
    auto* app = new stationtest::GameTestApp();
    app->SetAppId(Env("MONEY_STATION_ID"));
    app->SetParam("BILL_CURRENCY", "EUR");
    app->SetParam("IS_DOUBLE_ZERO", "0");

    auto* db = new TDBManager();
    db->SetProviderFactory([] { return new TRaravizeDBSrv(); });
    db->server = Env("MONEY_STATION_DB_SERVER");
    db->databaseName = Env("MONEY_STATION_DB_PATH");
    db->user = Env("MONEY_STATION_DB_USER");
    db->password = Env("MONEY_STATION_DB_PASS");
    db->Register(app, "DBManager1", nullptr, 100);
    if (db->Load(nullptr) != 0)
        return Fail("no database");

    int start = 1;
    (new stationtest::RecordingSystemDevices())->Register(app, TSystemDevices::ModuleName, nullptr);
    (new stationtest::RecordingMoneyAcceptor())->Register(app, "MoneyAcceptor1", nullptr);
    (new stationtest::RecordingAdminKeyAccess())->Register(app, "AdminKeySystem1", nullptr);
    (new DefaultTexts())->Register(app, "LangMessages1", nullptr);
    (new NoRound())->Register(app, IGameErrorTest::kModuleName, nullptr);
    auto* client = new TRaravizeStandaloneClient();
    client->Register(app, "GameClient1", nullptr);
    auto* counters = new TCounterSystem();
    if (counters->Register(app, TCounterSystem::ModuleName, &start) != 0)
        return Fail("CounterSystem1 did not load");
    auto* bets = new TBets();
    bets->Register(app, "Bets1", nullptr);
    (new stationtest::RecordingBoardGraphics())->Register(app, IBoardGraphics::kModuleName, nullptr);
    if (bets->Load(nullptr) != 0)
        return Fail("Bets1 did not load");
    // The client loads the ledger, whose load compares the meters with the money rows.
    if (client->Load(nullptr) != 0)
        return Fail("GameClient1 did not load");
    auto* ledger = dynamic_cast<TStandaloneBalanceManager*>(client->GetBalanceManager());
    if (!ledger)
        return Fail("no stand-alone ledger");
    ledger->EnablePayments();
    client->RefreshCredits(true);
    if (Env("MONEY_STATION_SCRIPT") != "movements")
        return 0;

    gKillAt = std::atol(Env("MONEY_STATION_KILL_AT").c_str());
    IBPP::SetStatementObserver(&CountStatement);
    const uint64_t round = 7000 + static_cast<uint64_t>(std::atol(Env("MONEY_STATION_PASS").c_str())) * 10;

    // The attendant pay-in, its meter in the pay-in's transaction (as the command queue books it).
    const credit::JoinedWork attendantIn = [counters](int64_t credits) {
        counters->IncrementCounter(meters::AttendantIn, credits);
    };
    if (ledger->PayIN(1002, 50.0, 1, nullptr, false, attendantIn) != 0)
        return Fail("attendant pay-in");
    // A bill: pending in the escrow, confirmed when stacked, with the bill meters.
    const int64_t bill = ledger->PayIN(2004, 10.0, 0, nullptr, false);
    if (bill <= 0)
        return Fail("bill pay-in");
    const credit::JoinedWork billMeters = [counters](int64_t) { counters->IncrementBillCounters(10); };
    if (ledger->ConfirmPayIN(bill, true, billMeters) < 0)
        return Fail("bill confirmation");
    // A round: bets committed, the win paid.
    if (ledger->AddBet(300) != 0 || !ledger->CommitBets("Raravize", round))
        return Fail("bets");
    if (ledger->WinCreditsPayin("Raravize", 720, round) != 0)
        return Fail("win");
    // A jackpot win with its level meters.
    const credit::JoinedWork level = [counters](int64_t credits) {
        counters->IncrementJackpotWinCounters(1, credits * 100);
    };
    if (ledger->WinCreditsPayin("Jackpot Win", 200, 0, level) != 0)
        return Fail("jackpot");
    // An attendant handpay with its meter.
    const credit::JoinedWork handpay = [counters](int64_t credits) {
        counters->IncrementCounter(meters::AttendantHandpay, credits);
    };
    if (ledger->PayOUT(1002, 1000, 0, handpay) != 0)
        return Fail("handpay");
    // A payout of which a device paid only a part: the rest is given back.
    if (ledger->PayOUT(1004, 500, 11) != 0)
        return Fail("payout");
    if (ledger->AbortPaidCreditsAndStartHandpay(200, 11) != 1)
        return Fail("payout abort");
    // A transfer of three kinds in and one out again, each one movement.
    std::printf("kinds from: %ld\n", gMoneyStatements.load());
    std::fflush(stdout);
    if (!ledger->PayINParts({{credit::MT_AFT_CASHABLE, 3.0}, {credit::MT_AFT_RESTRICTED, 2.0},
                             {credit::MT_AFT_NON_RESTRICTED, 1.0}})
             .Booked())
        return Fail("kinds in");
    if (!ledger->PayOUTParts({{credit::MT_AFT_CASHABLE, 100, 0}, {credit::MT_AFT_RESTRICTED, 50, 0},
                              {credit::MT_AFT_NON_RESTRICTED, 30, 0}})
             .Booked())
        return Fail("kinds out");
    std::printf("kinds to: %ld\n", gMoneyStatements.load());

    std::printf("money statements: %ld\n", gMoneyStatements.load());
    std::fflush(stdout);
    std::_Exit(0);
}
