// Measures what the DB thread adds to a database round trip.
//
//   station_bench_db [iterations] [rounds]
//
// Creates a scratch database on the local server (scripts/db-create.sh, the station's own login),
// then times `iterations` calls of "SELECT RES_VALUE FROM STATION_PING(?)" two ways, `rounds`
// times each, alternating:
//   bare:   one thread, one connection; per call a transaction is started, the statement prepared,
//           bound, executed, fetched and the transaction committed, as the DB thread does per task;
//   thread: the same statement in a task handed to TDBManager::ExecuteSync from another thread;
// and, for scale, an empty task without a transaction (only the hand-over between the threads).
// Other load on the machine moves the figures a lot; compare rounds taken at the same time.
// Prints the best round of each (calls per second) and the ratio; the scratch database is dropped.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "db/TDBManager.h"
#include "fwk/credentials/CredentialScrambler.h"
#include "fwk/platform/CommandRunner.h"

namespace {

std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

int64_t Ping(IBPP::Ptr<IBPP::IStatement>& st, int64_t value)
{
    st->Prepare("SELECT RES_VALUE FROM STATION_PING(?)");
    st->Set(1, value);
    st->Execute();
    int64_t back = -1;
    if (st->Fetch()) st->Get(1, back);
    st->Close();
    return back;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string server = "127.0.0.1";
    const std::string user = EnvOr("STATION_FB_USER", "STATION");
    std::string password;
    std::ifstream(EnvOr("STATION_FB_PASSWORD_FILE", "/etc/firebird/3.0/station.password")) >> password;
    const std::string path = EnvOr("STATION_TEST_DB_DIR", "/var/lib/firebird/3.0/data") + "/bench_db_" +
                             std::to_string(getpid()) + ".fdb";
    const std::string script = EnvOr("STATION_SOURCE_DIR", STATION_SOURCE_DIR_DEFAULT) + "/scripts/db-create.sh";
    if (password.empty() ||
        MyUtils::Commands().RunArgv({"/bin/bash", script, "--replace", "--async-writes", path}) != 0) {
        std::fprintf(stderr, "cannot create the scratch database (run scripts/firebird.sh start)\n");
        return 1;
    }

    TDBManager mgr;
    mgr.server = server;
    mgr.databaseName = path;
    mgr.user = MyUtils::ScrambleCredential(user);
    mgr.password = MyUtils::ScrambleCredential(password);
    mgr.connectWaitMs = 5000;
    if (mgr.Load(nullptr) != 0) {
        std::fprintf(stderr, "the DB manager could not connect\n");
        return 1;
    }

    IBPP::Database db = IBPP::DatabaseFactory(server, path, user, password);
    db->Connect();

    double bestBare = 0, bestThread = 0, bestHandoff = 0;
    int64_t sink = 0;
    auto bare = [&] {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < iterations; ++i) {
            auto tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilConcurrency, IBPP::lrNoWait);
            tr->Start();
            auto st = IBPP::StatementFactory(db, tr);
            sink += Ping(st, i);
            st.clear();
            tr->Commit();
        }
        bestBare = std::max(bestBare, iterations / Seconds(std::chrono::steady_clock::now() - t0));
    };
    auto threaded = [&] {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < iterations; ++i) {
            sink += mgr.ExecuteSync<TGameDBSrv, int64_t>(
                [i](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
                    return Ping(st, i);
                },
                int64_t{-1});
        }
        bestThread = std::max(bestThread, iterations / Seconds(std::chrono::steady_clock::now() - t0));
    };
    for (int r = 0; r < rounds; ++r) {
        // Alternating the order keeps the server's clean-up after one loop from weighing on the
        // same side every time.
        if (r % 2 == 0) {
            bare();
            threaded();
        } else {
            threaded();
            bare();
        }
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < iterations; ++i)
            sink += mgr.ExecuteSync<TGameDBSrv, int>(
                [](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) { return 1; }, 0, 0,
                false, false, false);
        bestHandoff = std::max(bestHandoff, iterations / Seconds(std::chrono::steady_clock::now() - t0));
    }
    mgr.Stop();
    std::printf("calls per round: %d, rounds: %d (best round shown)\n", iterations, rounds);
    std::printf("bare client loop:      %8.0f round trips/s\n", bestBare);
    std::printf("through ExecuteSync:   %8.0f round trips/s\n", bestThread);
    std::printf("DB thread overhead:    %+7.1f %%\n", (bestBare / bestThread - 1.0) * 100.0);
    std::printf("empty task, no transaction (hand-over to the DB thread and back): %.0f/s\n", bestHandoff);
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    db->Drop();
    return 0;
}
