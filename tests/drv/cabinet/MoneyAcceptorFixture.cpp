/*
 * Sets up and takes down the application that a money acceptor test runs in. SetUp installs the
 * recording status-file writer first and ends by storing 0 for the three device types, so a test
 * picks a device by storing its type before it calls LoadModule. StatusWrites reads back what that
 * same recorder collected.
 */
#include "MoneyAcceptorFixture.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/platform/StatusFileWriter.h"

namespace cabinettest {

namespace {
// A module found by name only.
class NamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};
} // namespace

void MoneyAcceptorTest::SetUp()
{
    MyUtils::SetStatusFileWriter(&files);
    app = std::make_unique<stationtest::GameTestApp>();
    app->SetAppId(kStation);
    app->AddDBManager();
    client = MakeClient();
    // One currency unit is 100 credits: a channel worth 1.00 gets the 100 credits the test
    // database's rows give one unit, so it is taken.
    client->SetCoefficients(100, 1);
    client->Register(app.get(), "GameClient1", nullptr);
    (new NamedModule())->Register(app.get(), "CounterSystem1", nullptr);
    app->SetParam("OldGamesDir", "/og");
    for (const char* key : {"TICKET_TYPE", "BILL_ACC_TYPE", "COIN_SYS_TYPE"}) StoreType(key, 0);
}

void MoneyAcceptorTest::TearDown()
{
    // The module is unloaded and destroyed while the application still exists; the writer is taken
    // out last, as it points at the fixture's own `files`.
    if (module) module->Unload();
    module.reset();
    app.reset();
    MyUtils::SetStatusFileWriter(nullptr);
}

void MoneyAcceptorTest::StoreType(const std::string& key, int64_t value)
{
    auto* db = dynamic_cast<TDBManager*>(app->FindModule("DBManager1"));
    ASSERT_NE(db, nullptr);
    db->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
        p->_SetParam(kStation, "NOCHANGELOG", key, std::to_string(value), "", "", 11, false);
    });
}

TCabinetMoneyAcceptor& MoneyAcceptorTest::LoadModule()
{
    if (module) module->Unload();
    module = std::make_unique<TCabinetMoneyAcceptor>();
    EXPECT_EQ(module->Load(nullptr), 0);
    return *module;
}

std::vector<std::string> MoneyAcceptorTest::StatusWrites() const
{
    std::vector<std::string> out;
    for (const std::string& w : files.Writes()) {
        // "directory|name|text"
        const size_t a = w.find('|');
        const size_t b = w.find('|', a + 1);
        // "dir|bill.type|JCM" becomes "bill.type=JCM"; a third bar would stay in the text.
        out.push_back(w.substr(a + 1, b - a - 1) + "=" + w.substr(b + 1));
    }
    return out;
}

} // namespace cabinettest
