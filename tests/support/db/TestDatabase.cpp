#include "support/db/TestDatabase.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "fwk/credentials/CredentialScrambler.h"
#include "fwk/platform/CommandRunner.h"

namespace stationtest {
namespace {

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
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "tests";
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(path.find_last_of('/') + 1);
}

// A hash of the schema scripts' names and contents: a template database is reused while they
// stay the same.
std::string SchemaHash()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(SourceDir() + "/db/schema"))
        if (e.path().extension() == ".sql") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const std::string& text) {
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    };
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        mix(f.filename().string());
        mix(content.str());
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

TestDatabase* gSecond = nullptr;   // made by Second(), dropped with the first

// Holds an exclusive lock on a file for the life of the object.
class FileLock {
public:
    explicit FileLock(const std::string& path) : mFd(open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600))
    {
        if (mFd >= 0) flock(mFd, LOCK_EX);
    }
    ~FileLock()
    {
        if (mFd >= 0) close(mFd);   // releases the lock
    }

private:
    int mFd;
};

class DropAtEnd : public ::testing::Environment {
public:
    void TearDown() override
    {
        TestDatabase::Get().Drop();
        if (gSecond != nullptr)
            gSecond->Drop();
    }
};

std::once_flag gEnvOnce;

// One money-conversion row written (or removed, for a coefficient of 0 or less) in the caller's
// transaction.
void WriteMoneyConversion(IBPP::Database& db, IBPP::Transaction& tr, int32_t moneyType, double coefficient)
{
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    if (coefficient <= 0) {
        st->Prepare("DELETE FROM MONETARY_CONVERSION WHERE MON_C_ID = ?");
        st->Set(1, moneyType);
    } else {
        st->Prepare("UPDATE OR INSERT INTO MONETARY_CONVERSION (MON_C_ID, MON_C_COEFFICIENT, MON_CREDIT_TYPE) "
                    "VALUES (?, ?, ?)");
        st->Set(1, moneyType);
        st->Set(2, coefficient);
        st->Set(3, moneyType % 2 == 0 ? 11 : 10);
    }
    st->Execute();
}

} // namespace

TestDatabase& TestDatabase::Second()
{
    static TestDatabase* db = [] {
        Get();   // the first one registers the drop at the end
        auto* d = new TestDatabase();
        d->mTag = "_second";
        d->Create();
        gSecond = d;
        return d;
    }();
    return *db;
}

TestDatabase& TestDatabase::Get()
{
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
    mPath = dir + "/test_" + BinaryName() + mTag + "_" + std::to_string(getpid()) + ".fdb";

    auto readPassword = [&] {
        std::ifstream in(pwFile);
        std::getline(in, mPassword);
        return !mPassword.empty();
    };
    const std::string script = SourceDir() + "/scripts/db-create.sh";
    // Creating a database from the scripts takes seconds; every test process copies a template
    // made once per schema version instead (a file copy while nobody has the template open).
    const std::string templ = dir + "/template_" + SchemaHash() + ".fdb";
    auto create = [&] {
        FileLock lock(templ + ".lock");
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!fs::exists(templ, ec) &&
            MyUtils::Commands().RunArgv({"/bin/bash", script, "--server", mServer, "--replace", "--async-writes",
                                         templ}) != 0)
            return false;
        fs::remove(mPath, ec);
        if (!fs::copy_file(templ, mPath, ec)) return false;
        if (const passwd* fb = getpwnam("firebird")) {
            if (chown(mPath.c_str(), fb->pw_uid, fb->pw_gid) != 0) return false;
        }
        fs::permissions(mPath, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::group_write, ec);
        return true;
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
    // Every bill and coin channel of the test station is worth one currency unit (100 credits);
    // tests of the conversion itself set their own rows. One connection writes them all: a
    // connection to the new copy costs the server an attach of the file, a tenth of a second or more
    // on a busy machine, and every test process makes its database here.
    IBPP::Database db = Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    for (int id = 2000; id <= 2026; id += 2) WriteMoneyConversion(db, tr, id, kChannelRowCredits);
    for (int id = 3000; id <= 3014; id += 2) WriteMoneyConversion(db, tr, id, kChannelRowCredits);
    tr->Commit();
    db->Disconnect();
}

void TestDatabase::SetMoneyConversion(int32_t moneyType, double coefficient) const
{
    IBPP::Database db = Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    WriteMoneyConversion(db, tr, moneyType, coefficient);
    tr->Commit();
    db->Disconnect();
}

ScopedMoneyRows::ScopedMoneyRows(std::vector<std::pair<int32_t, double>> rows) : mRows(std::move(rows))
{
    IBPP::Database db = TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    for (const auto& [moneyType, credits] : mRows) WriteMoneyConversion(db, tr, moneyType, credits);
    tr->Commit();
    db->Disconnect();
}

ScopedMoneyRows::~ScopedMoneyRows()
{
    try {
        IBPP::Database db = TestDatabase::Get().Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        for (const auto& row : mRows) WriteMoneyConversion(db, tr, row.first, TestDatabase::kChannelRowCredits);
        tr->Commit();
        db->Disconnect();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the money conversion rows could not be put back: " << e.what();
    }
}

void TestDatabase::Drop()
{
    if (!mCreated) return;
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
#include "support/db/TcpForwarder.h"

namespace stationtest {

void PointAtTestDatabase(TDBManager& manager)
{
    TestDatabase& db = TestDatabase::Get();
    manager.server = db.Server();
    manager.databaseName = db.Path();
    manager.user = db.ScrambledUser();
    manager.password = db.ScrambledPassword();
}

void RouteThroughLink(TDBManager& manager, const TcpForwarder& link)
{
    manager.server = link.Server();
    manager.connectTimeoutSec = 1;
    manager.reconnectMinMs = 20;
    manager.reconnectMaxMs = 200;
}

std::unique_ptr<TDBManager> MakeManager(const ManagerOptions& options)
{
    TestDatabase& db = TestDatabase::Get();
    auto mgr = std::make_unique<TDBManager>();
    PointAtTestDatabase(*mgr);
    mgr->ownConnection = options.ownConnection;
    mgr->connectWaitMs = options.connectWaitMs;
    if (options.load && mgr->Load(nullptr) != 0)
        throw std::runtime_error("the DB manager could not connect to " + db.ConnectionString());
    return mgr;
}

std::string ColumnText(IBPP::Statement& st, int column)
{
    if (st->IsNull(column))
        return "<null>";
    std::string text;
    char buffer[64];
    double d = 0;
    switch (st->ColumnType(column)) {
    case IBPP::sdString: st->Get(column, text); return text;
    case IBPP::sdSmallint:
    case IBPP::sdInteger:
    case IBPP::sdLargeint:
        if (st->ColumnScale(column) == 0) {
            int64_t n = 0;
            st->Get(column, n);
            return std::to_string(n);
        }
        break;
    case IBPP::sdFloat:
    case IBPP::sdDouble: break;
    default: return "<value>";
    }
    st->Get(column, d);
    std::snprintf(buffer, sizeof buffer, "%.2f", d);
    return buffer;
}

void ExecuteOnOwnConnection(const std::string& sql)
{
    IBPP::Database db = TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->ExecuteImmediate(sql);
    st.clear();
    tr->Commit();
}

} // namespace stationtest

#if defined(__SANITIZE_THREAD__)
// The Firebird client library writes its own log of failed connections with non-reentrant time
// functions and takes its internal mutexes in varying order; neither is the station's code.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libfbclient.so\n"
           "deadlock:libfbclient.so\n"
           "called_from_lib:libfbclient.so\n";
}
#endif
