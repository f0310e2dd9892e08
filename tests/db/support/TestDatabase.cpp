/*
 * Creates one Firebird database for the test process on first use, gives out connections and
 * managers for it, and drops it when the test program ends. The first call of Get runs Create,
 * which reads the password, has a shell script build the database and registers a global gtest
 * environment whose TearDown calls Drop. MakeManager goes through Get as well, so asking for a
 * manager is enough to bring the database into being. Drop does nothing unless Create got to its
 * end, which mCreated records.
 */
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "fwk/CredentialScrambler.h"
#include "fwk/Platform.h"

namespace stationtest {
namespace {

// A variable set to the empty string counts as unset and gives the fallback.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string SourceDir()
{
    return EnvOr("STATION_SOURCE_DIR", STATION_SOURCE_DIR_DEFAULT);
}

std::string BinaryName()
{
    char buf[512];
    // readlink does not terminate the buffer, so the string's length comes from the returned
    // count.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "tests";
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(path.find_last_of('/') + 1);
}

class DropAtEnd : public ::testing::Environment {
public:
    void TearDown() override { TestDatabase::Get().Drop(); }
};

std::once_flag gEnvOnce;

} // namespace

TestDatabase& TestDatabase::Get()
{
    // The initializer of a local static runs once even with concurrent callers. If Create throws,
    // the static stays uninitialized and the next call tries again.
    static TestDatabase* db = [] {
        auto* d = new TestDatabase();   // lives to the end of the program, dropped by the environment
        d->Create();
        return d;
    }();
    return *db;
}

std::string TestDatabase::ScrambledUser() const
{
    return MyUtils::ScrambleCredential(mUser);
}

std::string TestDatabase::ScrambledPassword() const
{
    return MyUtils::ScrambleCredential(mPassword);
}

IBPP::Database TestDatabase::Connect() const
{
    IBPP::Database db = IBPP::DatabaseFactory(mServer, mPath, mUser, mPassword, "", "UTF8");
    db->Connect();
    return db;
}

void TestDatabase::Create()
{
    mUser = EnvOr("STATION_FB_USER", "STATION");
    std::string pwFile = EnvOr("STATION_FB_PASSWORD_FILE", "/etc/firebird/3.0/station.password");
    std::string dir = EnvOr("STATION_TEST_DB_DIR", "/var/lib/firebird/3.0/data");
    // The process id keeps copies of one test program running side by side on separate files.
    mPath = dir + "/test_" + BinaryName() + "_" + std::to_string(getpid()) + ".fdb";

    auto readPassword = [&] {
        std::ifstream in(pwFile);
        std::getline(in, mPassword);
        return !mPassword.empty();
    };
    const std::string script = SourceDir() + "/scripts/db-create.sh";
    auto create = [&] {
        return MyUtils::Commands().RunArgv({"/bin/bash", script, "--server", mServer, "--replace", "--async-writes", mPath}) == 0;
    };
    bool ok = readPassword() && create();
    if (!ok) {
        // The server may simply not be running yet (a ctest run without scripts/test.sh).
        MyUtils::Commands().RunArgv({"/bin/bash", SourceDir() + "/scripts/firebird.sh", "start"});
        ok = readPassword() && create();
    }
    if (!ok) throw std::runtime_error("cannot create the test database " + mPath + " (see " + script + ")");
    mCreated = true;
    std::call_once(gEnvOnce, [] { ::testing::AddGlobalTestEnvironment(new DropAtEnd); });
}

void TestDatabase::Drop()
{
    if (!mCreated) return;
    // Cleared before the attempt, so a drop that fails is not tried again; the error only goes to
    // stderr.
    mCreated = false;
    try {
        IBPP::Database db = Connect();
        db->Drop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "test database %s not dropped: %s\n", mPath.c_str(), e.what());
    }
}

} // namespace stationtest

#include "db/TDBManager.h"

namespace stationtest {

std::unique_ptr<TDBManager> MakeManager(const ManagerOptions& options)
{
    TestDatabase& db = TestDatabase::Get();
    auto mgr = std::make_unique<TDBManager>();
    mgr->server = db.Server();
    mgr->databaseName = db.Path();
    // The manager is given the scrambled credentials, while Connect passes the plain ones to IBPP.
    mgr->user = db.ScrambledUser();
    mgr->password = db.ScrambledPassword();
    mgr->ownConnection = options.ownConnection;
    mgr->connectWaitMs = options.connectWaitMs;
    // With load off the caller loads the manager itself, as ServicesTest does once it has set its
    // provider factory.
    if (options.load && mgr->Load(nullptr) != 0)
        throw std::runtime_error("the DB manager could not connect to " + db.ConnectionString());
    return mgr;
}

} // namespace stationtest
