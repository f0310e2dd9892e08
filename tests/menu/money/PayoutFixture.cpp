/*
 * Builds the station the payout tests run on and replaces its threads with calls the test makes
 * itself. SetUp prepares the window and widgets first, then the application with its parameters
 * and database, and last the devices, game client, counters, key system and ledger. Money goes in
 * through the database thread and is read into the ledger, while rows and meters are read back
 * over a second connection once that thread has caught up. Time moves only on the installed clock,
 * so fades, delays and queued actions advance when Step, Settle or Drain run them. TearDown
 * releases everything in an order that keeps the renderer alive until the images are gone.
 */
#include "PayoutFixture.h"

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/locks/TLocks.h"
#include "fwk/util/ImageCache.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "gui/IHumanInputDevices.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/TImage.h"
#include "support/db/MeterRows.h"
#include "support/db/TestDatabase.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/gui/Resources.h"

#include <cstdlib>

namespace payouttest {
namespace {

// Answers each request with the caller's default text, so the captions the tests compare, such as
// "Insert key", are the defaults in the panels' code.
class PayoutMessages : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

// "HID1" as the key system reads it (the key reader) and as the panels read it (no player
// keyboard).
class PayoutHid : public stationtest::RecordingHumanInputDevices, public IHumanInputDevices {
public:
    int32_t GetLastTouchX() override { return -1; }
    int32_t GetLastTouchY() override { return -1; }
    void SetLastTouchX(int32_t) override {}
    void SetLastTouchY(int32_t) override {}
    int32_t GetKeyboardType() override { return 0; }
};

// Runs one statement in a transaction of its own and commits it, so the application's separate
// connection can see the result.
void PayoutSql(IBPP::Database& db, const std::string& sql)
{
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    // The statement is released while its transaction is still open.
    st.clear();
    tr->Commit();
}

} // namespace

void PayoutFixture::SetUp()
{
    // GoogleTest still calls TearDown after a skip, with nothing set up yet.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
    canvas = std::make_unique<guitest::Canvas>(480, 800);
    ASSERT_TRUE(canvas->Ok()) << SDL_GetError();
    guitest::UseGeneratedResources();
    graphics.setTarget(canvas->Renderer(), 480, 800);
    loader.SetRenderer(canvas->Renderer());
    gcn::Image::setImageLoader(&loader);
    top.setOpaque(false);
    top.setDimension(gcn::Rectangle(0, 0, 480, 800));
    gui.setGraphics(&graphics);
    gui.setTop(&top);
    TPanelBase::ResetShared();

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name becomes the station's id, under which its rows are written, cleared and
    // read. With the prefix and the cut at 60, tests whose names agree in the first 57 characters
    // share a station.
    station = std::string("PO_") + info->name();
    if (station.size() > 60)
        station = station.substr(0, 60);
    app = std::make_unique<stationtest::GameTestApp>();
    app->SetAppId(station);
    Param("BILL_CURRENCY", "EUR");
    Param("FONT_SZ_MSG_BOX", "20");
    manager = app->AddDBManager();
    manager->retryPause = [] { return 1u; };
    check = stationtest::TestDatabase::Get().Connect();
    // Every run starts from nothing.
    PayoutSql(check, "DELETE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = '" + station + "'");
    PayoutSql(check, "DELETE FROM MONETARY WHERE CLIENT_IP = '" + station + "'");
    PayoutSql(check, "DELETE FROM CREDIT_TRANSFERS WHERE FROM_IP = '" + station + "' OR TO_IP = '" + station + "'");

    (new stationtest::RecordingSystemDevices())->Register(app.get(), TSystemDevices::ModuleName, nullptr);
    auto* acceptor = new stationtest::RecordingMoneyAcceptor();
    acceptor->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
    acceptor->Load(nullptr);
    (new PayoutHid())->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
    (new PayoutMessages())->Register(app.get(), "LangMessages1", nullptr);
    // The application owns the modules registered here; the fixture keeps plain pointers that end
    // with it and must not be deleted.
    client = new LedgerClient();
    client->Register(app.get(), "GameClient1", nullptr);
    ASSERT_EQ(client->Load(nullptr), 0);
    counters = new TCounterSystem();
    int start = 1;
    ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
    keys = new TAdminKeySystem();
    ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
    ASSERT_EQ(client->ledger.Load(nullptr), 0);
    client->ledger.EnablePayments();   // as the round does once the station runs
    client->SetCoefficients(100, 1);   // 100 credits to the currency unit
    // Only the actions named here are recorded. A test that expects another one, or expects its
    // absence, has to add it to this list first, or Drain stays silent about it.
    actions = std::make_unique<stationtest::ActionLog>(
        *app, std::vector<std::string>{"DoHandpay", "OnAttendantHandpayDone", "OnAttendantHandpayCanceled",
                                       "OnAttendantPayout", "OnAttendantCancelPayout", "OnPayOutCompleted",
                                       "MessageCannotHandpayRestricted", "MessageCannotPayoutZero",
                                       "HideAdminMenu", "HideLadyWindow", "ShowLadyWindow", "CashOutButtonPressed"});
    Drain();
}

// Runs after a skipped or failed SetUp too, hence the null checks. The action log and modules
// leave while the application still exists, and the image caches are emptied before the canvas
// goes, because SDL textures must not outlive their renderer.
void PayoutFixture::TearDown()
{
    actions.reset();
    if (keys != nullptr)
        keys->Unregister();
    if (counters != nullptr)
        counters->Unregister();
    gui.setTop(nullptr);
    TPanelBase::ResetShared();
    app.reset();
    if (check != nullptr)
        check->Disconnect();
    MyUtils::FreeImageCaches();
    gcn::TImage::ClearCache();
    gcn::Image::setImageLoader(nullptr);
    MyUtils::SetResourcePath("");
    canvas.reset();
}

void PayoutFixture::Param(const std::string& name, const std::string& value) { app->SetParam(name, value); }

// Any result but 0 fails the test, yet the assertion leaves only this helper and the test body
// runs on. The refresh at the end brings the new credit into the ledger, which would otherwise
// still hold the old balance.
void PayoutFixture::Give(int32_t creditType, int64_t credits)
{
    const int r = manager->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->transfer_credit("Test credit", 1, "RARAVIZE", station, credits, creditType);
        },
        -9);
    ASSERT_EQ(r, 0);
    client->RefreshCredits(true);
}

credit::CreditArray PayoutFixture::Credits()
{
    client->RefreshCredits(true);
    return client->ledger.GetCredits();
}

// Drains at the end, so the actions of the key going in do not turn up in a test's own list.
void PayoutFixture::Attend()
{
    ASSERT_EQ(keys->KeyIn("_SINGLE_ACCESS_", std::string(51, 'y')), TAdminKeySystem::KEY_ACCEPTED);
    ASSERT_TRUE(keys->IsAuthenticated(false));
    Drain();
}

void PayoutFixture::PullKey()
{
    keys->KeyOut();
    Drain();
}

void PayoutFixture::Step(uint32_t ms)
{
    clock.Advance(ms);
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    app->ProcessTask(0);
}

// The deferred calls come first, so what they change is already part of this frame's logic and
// picture.
void PayoutFixture::Frame()
{
    app->ExecuteDeferredDrawMethods(nullptr);
    gui.logic();
    canvas->Clear();
    gui.draw();
}

// The first frame lets a pending show or hide begin, the clock then jumps one millisecond past the
// fade, and the second frame finds it over. The third runs whatever the second deferred.
void PayoutFixture::Settle()
{
    Frame();
    clock.Advance(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
    Frame();
    Frame();
}

// An action that runs may post more, so the queues are worked off in rounds until nothing is
// waiting. The limit of 20 rounds keeps actions that go on posting each other from hanging the
// test. The clock does not move here.
Posts PayoutFixture::Drain()
{
    Posts seen;
    for (int round = 0; round < 20; ++round) {
        app->ExecuteDeferredMethods();
        app->ProcessTask(0);
        for (auto& p : actions->Drain())
            seen.push_back(std::move(p));
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
        if (app->GetPostedCount() == 0)
            break;
    }
    return seen;
}

std::vector<std::string> PayoutFixture::MoneyRows()
{
    // What the DB thread queued has been written by the time a call of its own comes back.
    manager->ExecuteSync<TGameDBSrv>([](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {});
    std::vector<std::string> rows;
    // A fresh read-committed transaction for each call, so rows committed since the last one are
    // seen.
    IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(check, tr);
    st->Prepare("SELECT MON_C_ID, MON_CREDIT_VALUE FROM MONETARY WHERE CLIENT_IP = ? ORDER BY MON_ID");
    st->Set(1, station);
    st->Execute();
    while (st->Fetch()) {
        int32_t type = 0;
        int64_t credits = 0;
        st->Get(1, type);
        st->Get(2, credits);
        rows.push_back(std::to_string(type) + ":" + std::to_string(credits));
    }
    st.clear();
    tr->Commit();
    return rows;
}

int64_t PayoutFixture::Meter(int32_t key)
{
    // The same empty call as in MoneyRows: it returns after the database thread has worked off
    // what was queued before it.
    manager->ExecuteSync<TGameDBSrv>([](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {});
    return stationtest::ReadMeterRow(check, station, key);
}

bool PayoutFixture::Locked(uint32_t lock) { return client->GetLocks().IsLocked(lock); }

} // namespace payouttest
