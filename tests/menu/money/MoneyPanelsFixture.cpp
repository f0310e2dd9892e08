/*
 * Builds a whole station around the money panels for each test and takes it apart again. SetUp
 * makes the window, clears the station's rows, loads the database manager, devices, ledger,
 * counters and keys into one application, and puts the host panel on top. Nothing runs by itself
 * afterwards: tests move the manual clock and call Pass and Frame, which do the main and draw work
 * on the calling thread. Panels write through the application's manager, while the row helpers
 * read and write through the separate connection, so they see only what was committed.
 */
#include "MoneyPanelsFixture.h"

#include "db/ILangMessageSource.h"
#include "db/RollbackTransaction.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/base/TextUtils.h"
#include "game/devices/DeviceEvent.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/TImage.h"
#include "support/db/MeterRows.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/gui/Resources.h"

#include <SDL.h>

#include <guichan/actionevent.hpp>

#include <cstdlib>

namespace moneytest {

namespace {

// The message source the ledger needs: every text its English default.
class DefaultMessages : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

} // namespace

std::string Rights(std::initializer_list<int> granted)
{
    // Positions count from 0, so 0 to 50 are valid and nothing checks them. Rights({1, 4, 6})
    // gives "nynnyny" followed by 44 more 'n'.
    std::string text(51, 'n');
    for (int p : granted)
        text[static_cast<size_t>(p)] = 'y';
    return text;
}

void HostPanel::ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                            int timeoutMs)
{
    messages.push_back(title + "|" + line1 + "|" + line2 + "|" + std::to_string(timeoutMs));
    TMenuPanelBase::ShowMessage(title, line1, line2, timeoutMs);
}

void MoneyPanelsTest::SetUp()
{
    // Skipping leaves the fixture unbuilt, yet gtest still calls TearDown, as it does after a
    // failed ASSERT in here. That is why TearDown tests its pointers before using them.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    mStation = StationIdFor(info->name());
    // Parameterised tests have a slash in their names.
    for (char& c : mStation)
        if (c == '/') c = '_';
    // The tail is kept because it holds the parameter's suffix, which tells such tests apart: an
    // id of 70 characters loses its first 10.
    if (mStation.size() > 60) mStation = mStation.substr(mStation.size() - 60);

    canvas = std::make_unique<guitest::Canvas>(480, 800);
    ASSERT_TRUE(canvas->Ok());
    guitest::UseGeneratedResources();
    graphics.setTarget(canvas->Renderer(), 480, 800);
    loader.SetRenderer(canvas->Renderer());
    gcn::Image::setImageLoader(&loader);
    top.setDimension(gcn::Rectangle(0, 0, 1280, 1024));
    gui.setGraphics(&graphics);
    gui.setTop(&top);

    check = stationtest::TestDatabase::Get().Connect();
    // Each entry carries its own WHERE, so the loop completes it to DELETE FROM MONETARY WHERE
    // CLIENT_IP = 'MP_...'. Rows of an earlier run of the same test would otherwise be counted in
    // this one.
    for (const char* table : {"DIGITAL_COUNTERS WHERE CLIENT_IP", "MONETARY WHERE CLIENT_IP"})
        Sql(std::string("DELETE FROM ") + table + " = '" + mStation + "'");
    Sql("DELETE FROM CREDIT_TRANSFERS WHERE FROM_IP = '" + mStation + "' OR TO_IP = '" + mStation + "'");

    app = MakeApp();
    app->SetAppId(mStation);
    app->SetParam("FONT_SZ_MSG_BOX", "20");
    app->SetParam("BILL_CURRENCY", "EUR");
    app->SetParam("ScreenW", "1280");
    app->SetParam("CLOSE_ADMIN_MENU_ON_KEY_OUT", "0");   // the panels stay while a key is pulled
    // Applied after the defaults above and before any module loads, since modules may read them
    // while loading.
    for (const auto& [key, value] : StationParams())
        app->SetParam(key, value);
    stationtest::ManagerOptions options;
    // Loading waits for the explicit Load below, so that the provider factory, the retry pause and
    // the link are in place before it.
    options.load = false;
    manager = stationtest::MakeManager(options).release();
    manager->SetProviderFactory([] { return new TRaravizeDBSrv(); });
    manager->retryPause = [] { return 1u; };
    if (ThroughLink()) {
        link = std::make_unique<stationtest::TcpForwarder>(stationtest::TcpForwarder::LocalFirebirdPort());
        stationtest::RouteThroughLink(*manager, *link);
        manager->requestTimeoutMs = 1500;
        manager->resolveWaitMs = 3000;
    }
    manager->Register(app.get(), "DBManager1", nullptr, 100);
    ASSERT_EQ(manager->Load(nullptr), 0);

    (new stationtest::RecordingSystemDevices())->Register(app.get(), TSystemDevices::ModuleName, nullptr);
    auto* acceptor = new stationtest::RecordingMoneyAcceptor();
    acceptor->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
    acceptor->Load(nullptr);
    (new stationtest::RecordingHumanInputDevices())->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
    (new DefaultMessages())->Register(app.get(), "LangMessages1", nullptr);
    client = new LedgerClient();
    client->Register(app.get(), "GameClient1", nullptr);
    ASSERT_EQ(client->Load(nullptr), 0);
    counters = new TCounterSystem();
    int start = 1;
    ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
    keys = new TAdminKeySystem();
    ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
    // The ledger is a member of the client and is not registered as a module itself, so it is
    // loaded by hand.
    ASSERT_EQ(client->ledger.Load(nullptr), 0);
    client->ledger.EnablePayments();
    client->SetCoefficients(100, 1);   // one currency unit is 100 credits, as the key money's row
    actions = std::make_unique<stationtest::ActionLog>(
        *app, std::vector<std::string>{"OnAttendantPayin", "HideAdminMenu", "DigitalCountersShow",
                                       "DigitalCountersHide", "CountersSoftReset"});
    Pass();

    // The station's text font for every widget without one of its own.
    globalFont = stylecomp::OpenFont("AppFont.ttf", 16);
    ASSERT_NE(globalFont, nullptr);
    gcn::Widget::setGlobalFont(globalFont.get());
    TPanelBase::ResetShared();
    host = std::make_unique<HostPanel>(&top, 0, 0, 1280, 1024);
    host->SetVisible(true);
}

void MoneyPanelsTest::TearDown()
{
    // Queued database work finishes while the panels and modules it may report to still exist.
    if (app) Settle();
    host.reset();
    // guichan keeps only a plain pointer to the global font, so it is cleared before the font is
    // freed.
    gcn::Widget::setGlobalFont(nullptr);
    globalFont.reset();
    TPanelBase::ResetShared();
    actions.reset();
    // A test may have left the link held; traffic has to flow again before the modules close.
    if (link) link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    if (keys) keys->Unregister();
    if (counters) counters->Unregister();
    // Destroys the modules it owns, so manager, client, counters and keys dangle from here on. The
    // link goes after it because the manager's connection runs through it.
    app.reset();
    link.reset();
    if (check) check->Disconnect();
    // top is declared after gui and so is destroyed first; gui must not keep pointing at it.
    gui.setTop(nullptr);
    // Cached images were loaded for the canvas's renderer, so they go before the canvas.
    gcn::TImage::ClearCache();
    gcn::Image::setImageLoader(nullptr);
    canvas.reset();
}

void MoneyPanelsTest::Attend(const std::string& rights, int32_t counterId)
{
    // A failed ASSERT in this helper ends only the helper; the calling test carries on.
    ASSERT_EQ(keys->SaveKey(2, kAttendantCode, rights, counterId, "Floor manager"), 0);
    SDL_Event e{};
    e.type = devices::kDeviceEventType;
    e.user.code = devices::kClassIdReader | devices::kIdKeyPresented;
    e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(6));
    // The key value itself travels in the pointer, lowest byte first: 0x0C is the 12 and 0x28 the
    // 40 of kAttendantCode. It takes 48 bits, so pointers must be 64 bits wide.
    e.user.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(kAttendantKey));
    ASSERT_EQ(keys->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&e))),
              1);
    ASSERT_TRUE(keys->IsAuthenticated(false));
    Pass();
}

void MoneyPanelsTest::PullKey()
{
    SDL_Event e{};
    e.type = devices::kDeviceEventType;
    e.user.code = devices::kClassIdReader | devices::kIdKeyRemoved;
    keys->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&e)));
    Pass();
}

void MoneyPanelsTest::Pass()
{
    // Each stage runs once, in this order. A deferred call made by a later stage, such as a posted
    // action, therefore waits for the next Pass.
    app->ExecuteDeferredMethods();
    app->ExecuteDeferredDrawMethods(nullptr);
    app->ProcessPostedActions();
    app->ProcessTask(0);
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
}

void MoneyPanelsTest::Step(uint32_t ms)
{
    // The clock goes first so that tasks falling due within ms run in this very pass.
    clock.Advance(ms);
    Pass();
}

void MoneyPanelsTest::RunOutFades()
{
    Pass();   // fades asked for start on the draw thread
    // The 50 ms extra put the clock clearly beyond the fade's end; the frame then draws the
    // finished state and the last pass runs what that deferred.
    clock.Advance(TPanelBase::kFadeMs + 50);
    Frame();
    Pass();
}

void MoneyPanelsTest::Frame()
{
    gui.logic();
    gui.draw();
}

void MoneyPanelsTest::ShowFully(gcn::Widget& panel)
{
    auto* p = dynamic_cast<TPanelBase*>(&panel);
    ASSERT_NE(p, nullptr);
    // Fades still running (a menu close, the panel's own hide) run out first; the host shows.
    RunOutFades();
    host->SetVisible(true);
    p->Show();
    Pass();   // the fade starts on the draw thread: OnShowBegin
    clock.Advance(TPanelBase::kFadeMs + 50);
    Frame();
    Pass();
}

void MoneyPanelsTest::Press(gcn::Widget& panel, const std::string& id, gcn::Widget* source)
{
    auto* listener = dynamic_cast<gcn::ActionListener*>(&panel);
    ASSERT_NE(listener, nullptr);
    // Calls the listener directly without a mouse event, so guichan's own hit testing and enabled
    // checks play no part. Without a source the panel counts as the sender.
    listener->action(gcn::ActionEvent(source != nullptr ? source : &panel, id));
}

void MoneyPanelsTest::Settle()
{
    manager->ExecuteSync<TGameDBSrv>([](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {});
}

void MoneyPanelsTest::Sql(const std::string& sql) { stationtest::ExecuteRetried(check, sql); }

std::vector<int32_t> MoneyPanelsTest::MoneyTypes()
{
    std::vector<int32_t> types;
    IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(check, tr);
    // Sorted by type, not by time of entry, and duplicates stay: two rows of type 3 give {3, 3}.
    st->Prepare("SELECT MON_C_ID FROM MONETARY WHERE CLIENT_IP = ? ORDER BY 1");
    st->Set(1, mStation);
    st->Execute();
    while (st->Fetch()) {
        int32_t type = 0;
        st->Get(1, type);
        types.push_back(type);
    }
    st.clear();
    tr->Commit();
    return types;
}

int64_t MoneyPanelsTest::CounterRow(const std::string& client, int32_t index)
{
    const int64_t v = stationtest::ReadMeterRow(check, client, index);
    // ReadMeterRow's -999 becomes -1 here, so a stored -1 would look like a missing row.
    return v == -999 ? -1 : v;
}

void MoneyPanelsTest::SeedCounter(const std::string& client, int32_t index, int64_t value,
                                  const std::string& countingFrom, const std::string& began)
{
    Sql("UPDATE OR INSERT INTO DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE, COUNTING_FROM) VALUES ('" +
        client + "', " + std::to_string(index) + ", " + std::to_string(value) + ", " +
        (countingFrom.empty() ? std::string("NULL") : "'" + countingFrom + "'") +
        ") MATCHING (CLIENT_IP, COUNTER_INDEX)");
    // A second statement, because the row must exist before its stamped time can be replaced.
    if (!began.empty())
        Sql("UPDATE DIGITAL_COUNTERS SET COUNTING_BEGAN = '" + began + "' WHERE CLIENT_IP = '" + client +
            "' AND COUNTER_INDEX = " + std::to_string(index));
}

std::string MoneyPanelsTest::MoneyOf(int64_t credits)
{
    // The divisor matches SetCoefficients(100, 1) in SetUp and must change with it. Dividing as
    // double keeps the cents: 45 credits are 0.45, not 0.
    return MyUtils::FloatToStr(2, true, static_cast<double>(credits) / 100.0);
}

guitest::Shot MoneyPanelsTest::Shoot(const std::string& name)
{
    const guitest::Colour magenta{255, 0, 255, 255};
    // The capture shows the second drawing, and magenta left in it marks pixels no widget painted.
    // Widget logic does not run here, so call Frame first if the layout has to catch up.
    for (int frame = 0; frame < 2; ++frame) {
        canvas->Clear(magenta);
        gui.draw();
    }
    guitest::Shot shot = canvas->Capture();
    EXPECT_FALSE(shot.Save(name).empty());
    return shot;
}

} // namespace moneytest
