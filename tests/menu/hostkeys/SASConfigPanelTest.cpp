// The SAS configuration panel on a station application with the Firebird test database, the real
// key system (rights through a single access), a recording money acceptor as the printer, a SAS
// module that was never started, the service console with the station's command interpreter and a
// hidden window (Xvfb): the editors and their options, which rows a visibility pass shows and when
// it runs, the expiry the host sets, the printer status, the test ticket and the reprint, the two
// clearing buttons (stored at once, logged, refused without the right), the captions, the restart
// lock after a save, the console closing with the panel, a setting without a parameter, and
// pictures of the panel with SAS on and off.
#include "db/TDBApplication.h"
#include "db/TGameDBSrv.h"
#include "drv/console/SDL_console.h"
#include "drv/console/TConsole.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "gui/TAppGuiModule.h"
#include "lang/TLangMessages.h"
#include "menu/hostkeys/TSASConfigPanel.h"
#include "sas/TSASModule.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"
#include "support/menu/SetupStation.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"
#include "support/gui/HiddenScreen.h"
#include "support/gui/comp/PictureWindow.h"

#include <guichan/actionevent.hpp>
#include <guichan/focushandler.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace sasconfigtest {
namespace {

using hostkeys::TSASConfigPanel;
using Row = TSASConfigPanel::Row;

// Each number is a position in a 51-character string, so 0 to 50 are valid and a larger one would
// write outside the text. Rights({26}) gives fifty 'n' with a 'y' at index 26.
std::string Rights(std::initializer_list<int> granted)
{
    std::string text(51, 'n');
    for (int p : granted)
        text[static_cast<size_t>(p)] = 'y';
    return text;
}

// A station parameter's row as stored, read on a connection of the test's own; "<none>" without one.
std::string StoredRow(const std::string& clientId, const std::string& name)
{
    // The separate connection sees only what the application has committed, so a value saved
    // through Store needs a Flush before it is read here. The transaction is read-only and
    // read-committed.
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?");
    st->Set(1, clientId);
    st->Set(2, name);
    st->Execute();
    std::string value = "<none>";
    if (st->Fetch()) {
        value.clear();
        if (!st->IsNull(1))
            st->Get(1, value);
    }
    // The statement is let go before its transaction ends.
    st.clear();
    tr->Commit();
    return value;
}


// The GUI module the service console draws with: the hidden screen's renderer.
class CanvasGui : public wsfwk_sdl2::TAppGuiModule {
public:
    // The renderer is borrowed from the hidden screen. The destructor takes the pointer back
    // before the base destructor runs, so the base finds no renderer to work on.
    explicit CanvasGui(SDL_Renderer* renderer) { mpRenderer = renderer; }
    ~CanvasGui() override { mpRenderer = nullptr; }
    int32_t Load(void*) override { return 0; }
};

// A station application without a loop: RunOnce and DrawFrame do nothing, and the fixture's Pass
// runs the queues instead. Init brings up the database and registers the station, and changes to
// watched parameters end in the client's restart lock.
class SASStation : public TDBApplication {
public:
    int32_t Init() override
    {
        // The station's identity is set before the database is opened and the station registers
        // with it.
        CreateParam("MACAddress", "sascfg-station", 1, "", "");
        CreateParam("realClientIP", "127.0.0.1", 1, "", "");
        CreateParam("ClientPort", "6666", 1, "", "");
        if (InitDB<TGameDBSrv>() != 0)
            return -1;
        // A negative result counts as failure and becomes -1. Zero and positive results are both
        // success.
        return RegisterWithDB("TERMINAL", {"STANDALONE"}) < 0 ? -1 : 0;
    }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }
    // As the station does: a watched parameter's stored change sets the restart lock.
    void OnWatchedParamChanged() override
    {
        // The client is set by the fixture only after Init, so a change noticed before that is
        // ignored instead of reaching a null pointer.
        if (client != nullptr)
            client->GetLocks().Lock(TAnyGameClient::LOCK_RESTART_REQUIRED);
    }
    // Borrowed: the fixture creates the client and registers it with this application.
    stationtest::TestGameClient* client = nullptr;

protected:
    void OnDBManagerCreated(TDBManager* manager) override
    {
        // The manager is pointed at the test database here, in the hook for its creation. The
        // caller's wait is bounded by the test support's limit and the retry pause is a constant
        // 1.
        stationtest::PointAtTestDatabase(*manager);
        manager->callerWaitMs = stationtest::BoundMs();
        manager->retryPause = [] { return 1u; };
    }
};

// The panel with its messages noted.
class NotedPanel : public TSASConfigPanel {
public:
    // 820 by 768 is the size that the picture window and the short-panel test count on. Change
    // them together.
    explicit NotedPanel(gcn::Container* parent) : TSASConfigPanel(parent, 0, 0, 820, 768) {}
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        // The parts are joined with bars and empty ones are kept, so a message with only a first
        // line reads "|Print QUEUE cleared.||3000". It is noted before the base class shows it.
        messages.push_back(title + "|" + line1 + "|" + line2 + "|" + std::to_string(timeoutMs));
        TSASConfigPanel::ShowMessage(title, line1, line2, timeoutMs);
    }
    std::vector<std::string> messages;
};

// The settings as the SAS module, the system devices and the money acceptor register them (read in
// every domain; configuration stored globally, the SAS module's state for this station).
struct Setting {
    const char* key;
    const char* value;
    // Selects where Store keeps the value: true for this station's own row, false for the global
    // one.
    bool station;
};
// The table serves three times: SetUp deletes the other rows of its global keys, then stores every
// entry, and Store looks up here where a key belongs. A setting added to the panel needs an entry,
// or the tests start without its value.
const Setting kSettings[] = {
    {"ONLINE_SYSTEM_TYPE", "2101248", false}, {"ONLINE_SYSTEM_ADDRESS", "1", false},
    {"AFT_ASSET_NUMBER", "1", false},         {"SERIAL_NUMBER", "SN-1", false},
    {"AFT_SUPPORTED", "1", false},            {"AFT_INHOUSE_ENABLED", "1", false},
    {"AFT_BONUS_ENABLED", "0", false},        {"AFT_RESTRICTED_ENABLED", "0", false},
    {"AFT_NONRESTRICTED_ENABLED", "0", false}, {"AFT_IN_LIMIT", "1000", false},
    {"AFT_MAX_PAY_OUT", "0", false},          {"LOCK_IF_ONLINE_COMMUNICATION_ERROR", "0", false},
    {"SAS_CASHOUT_PRIORITY", "AFT", false},   {"TICKET_TYPE", "4202496", false},
    {"TICKET_REDEMPTION", "1", false},        {"TICKET_VALIDATION", "1", false},
    {"TICKET_VALIDATION_TYPE", "ENHANCED", false}, {"TICKET_PROMO_REDEMPTION", "1", false},
    {"TICKET_PROMO_PRINT", "1", false},       {"TICKET_EXPIRATION", "15", false},
    {"TICKET_PRINT_HANDPAY_RECEIPT", "0", false}, {"TICKET_LOCATION", "World", false},
    {"TICKET_ADDRESS_1", "Address 1", false}, {"TICKET_ADDRESS_2", "Address 2", false},
    {"TICKET_IN_LIMIT", "0", false},          {"TICKET_OUT_LIMIT", "0", false},
    {"TICKET_UPDATE_TEMPLATES", "0", false},  {"EXPIRATION_7B", "", true},
    {"TICKETS_TO_PRINT", "", true},           {"TICKET_REC_TO_PRINT", "", true},
    {"VALIDATION_CONF_SET", "1", true},
};

// A SAS module whose load the test ends in failure (as the station's does when its database steps
// did not finish).
class LoadingSASModule : public TSASModule {
public:
    // Makes the module's channel gate settable from a test. Nothing here sets it back, so a test
    // that uses it must do so after the cases that need a normal module.
    void FailLoad(const std::string& why) { SetChannelGate(ChannelGate::Refused, why); }
};

// Builds a whole station for each test: application, client, devices, counters, keys, acceptor,
// SAS module, GUI and console, then the stored settings. The panel is left out, because many tests
// change settings or the printer first and it takes its options when it is built. Tests therefore
// go Store, Flush, then Build or Open.
class SASConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here leaves the pointers null, which is why TearDown checks them before use.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        stationtest::TestDatabase::Get();
        // Station rows of the configuration (left by other tests) would hide the global values.
        std::string names;
        // Collects the global keys as a quoted SQL list: 'ONLINE_SYSTEM_TYPE',
        // 'ONLINE_SYSTEM_ADDRESS' and so on. The keys are literals of the table above, so they are
        // put into the statement as they are.
        for (const Setting& s : kSettings)
            if (!s.station)
                names += std::string(names.empty() ? "'" : ", '") + s.key + "'";
        // Runs before the application exists, so it cannot load the old rows first. Group rows go
        // too, since everything but 'GLOBAL' is matched.
        stationtest::ExecuteOnOwnConnection("DELETE FROM CONFIGURATION WHERE CLIENT_IP <> 'GLOBAL' AND ATTR_NAME IN (" + names + ")");
        log = std::make_unique<stationtest::CapturedLog>();
        ASSERT_TRUE(screen.Open(1280, 1024));
        app = std::make_unique<SASStation>();
        ASSERT_EQ(app->Init(), 0);
        app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
        app->CreateParam("ScreenW", "1280", 1, "", "");
        // The currency turns up in the limit captions ("[EUR]") and in the amount line of the test
        // ticket ("VOID 00000 EUR").
        app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
        client = new stationtest::TestGameClient();
        client->Register(app.get(), "GameClient1", nullptr);
        // The lock that OnWatchedParamChanged sets has to be known to the client first.
        // AStoredChangeAsksForARestart asks for it by the same name.
        client->GetLocks().AddLock(20, TAnyGameClient::LOCK_RESTART_REQUIRED, TLocks::ADD_REPLACE,
                                   "Restart required lock", 342, "Restart required");
        app->client = client;
        auto* hid = new stationtest::RecordingHumanInputDevices();
        hid->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
        auto* devices = new stationtest::RecordingSystemDevices();
        devices->Register(app.get(), TSystemDevices::ModuleName, nullptr);
        int start = 1;
        counters = new TCounterSystem();
        ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
        keys = new TAdminKeySystem();
        ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
        keys->Enable();
        // Right 26 is the one the panel's service buttons ask for. The refusal test grants its
        // neighbours 25 and 27 instead.
        keys->GrantSingleAccess(Rights({26}));
        acceptor = new stationtest::RecordingMoneyAcceptor();
        acceptor->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
        // As the tests use them, the first value says that a printer is there, the second that it
        // is ready and the fourth that a print succeeds. An empty set means no printer.
        acceptor->SetPrinter({true, true, false, true, "NO_LAST_TICKET"});
        sas = new LoadingSASModule();
        sas->Register(app.get(), "SAS1", nullptr);
        // The GUI module is in place before the console registers, because the console draws with
        // its renderer.
        gui = std::make_unique<CanvasGui>(screen.canvas->Renderer());
        app->SetGui(gui.get());
        console = new TConsole(nullptr, 0, 0, 800, 600, "GUIConsole1");
        ASSERT_EQ(console->Register(app.get(), "GUIConsole1", &start), 0);
        // The values are stored after the modules have registered, so a test begins with the
        // table's values whatever the modules set up themselves.
        for (const Setting& s : kSettings)
            Store(s.key, s.value);
        Flush();
    }
    void TearDown() override
    {
        // The panel goes first, while the modules and the container it was built on still exist.
        // The menu language and the panels' shared state are static and would otherwise carry over
        // into the next test.
        panel.reset();
        TPanelBase::ResetShared();
        TPanelBase::SetMenuLanguage(-1);
        if (keys != nullptr)
            keys->Unregister();
        if (counters != nullptr)
            counters->Unregister();
        // The order matters from here: modules close while the GUI is still set, the application
        // lets go of the GUI before it is destroyed, and the screen closes last because the GUI
        // holds its renderer.
        if (app) {
            app->CloseModules();
            app->SetGui(nullptr);
        }
        app.reset();
        gui.reset();
        screen.Close();
        log.reset();
    }

    // One turn of the main loop, run by hand on the test's thread, for the main and the draw
    // queues alike. Work put off by Show, Hide or a key change takes effect only when a test calls
    // this.
    void Pass()
    {
        app->ExecuteDeferredMethods();
        app->ExecuteDeferredDrawMethods(nullptr);
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    }
    void Flush()
    {
        // Poll hands the pending parameter changes on. The job after it does nothing itself:
        // waiting for it gives the writes queued before it time to finish, so that StoredRow can
        // see them.
        app->TParamMan::Poll();
        app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
    }
    // Stored with the value where the registering module keeps it: the configuration globally
    // (as the panel edits it), the SAS module's state for this station.
    void Store(const std::string& key, const std::string& value)
    {
        // A key that is not in the table counts as global.
        bool station = false;
        for (const Setting& s : kSettings)
            if (key == s.key)
                station = s.station;
        // Domain 8 is the station's own row and 2 the global one. The group test below uses 4 for
        // the station's group.
        wsfwk_sdl2::TAppParam* p = app->CreateParam(key, value, station ? 8 : 2, key, "", true);
        // A failed ASSERT leaves only this function, so the calling test goes on with the value
        // unsaved.
        ASSERT_NE(p, nullptr);
        p->Save(6);
    }
    std::string StoredForStation(const std::string& key) { return StoredRow(app->GetAppId(), key); }

    NotedPanel& Build()
    {
        // An assignment builds the new panel before it destroys the old one. Tests that want a
        // fresh panel call panel.reset() first, so that two never share the container.
        panel = std::make_unique<NotedPanel>(&top);
        return *panel;
    }
    // Built when not yet, shown (its show hooks run) with one frame's logic.
    NotedPanel& Open()
    {
        // An existing panel is kept and only shown again. To see options chosen at construction,
        // or an editor enabled afresh, a test has to reset the panel before calling this.
        if (!panel)
            Build();
        panel->Show();
        Pass();
        panel->logic();
        return *panel;
    }
    void Reopen()
    {
        // The panel object survives, so widget pointers taken earlier stay valid.
        // SetVisible(false) after the pass makes sure that it is hidden before it is shown again.
        panel->Hide();
        Pass();
        panel->SetVisible(false);
        Open();
    }
    // The action goes straight to the panel, past the mouse and the button's visibility. That lets
    // tests prove that the id of a hidden button does nothing.
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    // Null for a row that is edited as text, just as Edit is null for a row with a selector.
    // Callers must know the kind of the row.
    TStyleSlider* Sel(Row row) { return panel->GetSelector(row); }
    TDBEdit* Edit(Row row) { return panel->GetEdit(row); }
    // The id comes from the value's leading digits: "17" gives 17, and a text such as "ENHANCED"
    // would give 0. The tests here choose numeric values only.
    void Choose(Row row, const std::string& value) { Sel(row)->SelectValue(value, std::atoi(value.c_str())); }
    // Relies on each row having either a selector or an edit, which the first test checks. It
    // tells the widget's own visible flag, not whether the panel is shown.
    bool Shown(Row row)
    {
        if (TStyleSlider* s = Sel(row))
            return s->isVisible();
        return Edit(row)->isVisible();
    }

    // Declared first and so destroyed last: the clock stays installed while the other members go
    // away.
    MyUtils::InstalledClock clock{5000};
    std::unique_ptr<stationtest::CapturedLog> log;
    guitest::HiddenScreen screen;
    // Bound to the screen's container, so screen has to be declared before it.
    gcn::Container& top = screen.top;
    std::unique_ptr<SASStation> app;
    TAdminKeySystem* keys = nullptr;   // the modules are owned by the application
    TCounterSystem* counters = nullptr;
    stationtest::RecordingMoneyAcceptor* acceptor = nullptr;
    stationtest::TestGameClient* client = nullptr;
    LoadingSASModule* sas = nullptr;
    TConsole* console = nullptr;
    std::unique_ptr<CanvasGui> gui;
    // What the console printed after its start, oldest first.
    std::vector<std::string> ConsoleLines() const
    {
        std::vector<std::string> lines;
        ConsoleInfo* c = console->GetConsoleInfo();
        // Index 0 is the newest line, so inserting at the front turns the order round. With "sas
        // rxtx enabled" at 0 and "sas rxtx disabled" at 1, the result is disabled, then enabled.
        // The walk stops at the start message, or at the end of the buffer if that message is
        // gone.
        for (int i = 0; i < c->LineBuffer - 1 && std::string(c->ConsoleLines[i]) != "Console initialised."; ++i)
            lines.insert(lines.begin(), c->ConsoleLines[i]);
        if (!lines.empty() && lines.front().empty())
            lines.erase(lines.begin());   // the empty line the console starts with
        return lines;
    }
    std::unique_ptr<NotedPanel> panel;
};

// ---- construction --------------------------------------------------------------------------------

TEST_F(SASConfig, EveryEditorIsBoundWithItsOptionsAndWatched)
{
    // Stored before Build, because this part is about what the panel makes of the values at
    // construction.
    Store("ONLINE_SYSTEM_TYPE", "0");
    Store("TICKET_TYPE", "0");   // SAS off and no printer: everything is built all the same
    Store("TICKET_EXPIRATION", "9999");
    Flush();
    acceptor->SetPrinter({});
    Build();
    ASSERT_EQ(panel->GetParams().size(), static_cast<size_t>(TSASConfigPanel::kRowCount));
    for (int r = 0; r < TSASConfigPanel::kRowCount; ++r) {
        const char* key = TSASConfigPanel::KeyOf(static_cast<Row>(r));
        // Comparing the two null checks with != means exactly one of them holds: a row with both
        // editors fails just as one with none does.
        EXPECT_TRUE((Sel(static_cast<Row>(r)) != nullptr) != (Edit(static_cast<Row>(r)) != nullptr)) << key;
        EXPECT_TRUE(app->TParamMan::IsWatched(key)) << key;
    }
    for (int b = 20; b <= 27; ++b)
        EXPECT_NE(panel->GetServiceButton(b), nullptr) << b;

    // SAS "YES" is the code the system devices load the SAS module for.
    EXPECT_EQ(Sel(TSASConfigPanel::ONLINE_SYSTEM_TYPE)->GetItem(1).mValue, "2101248");
    EXPECT_EQ(Sel(TSASConfigPanel::ONLINE_SYSTEM_TYPE)->GetSelectedId(), 0);
    TStyleSlider* address = Sel(TSASConfigPanel::ONLINE_SYSTEM_ADDRESS);
    // The addresses run from 1 to 127, so index and id differ by one: index 0 is address 1 and
    // index 126 is address 127.
    ASSERT_EQ(address->GetItemCount(), 127);
    EXPECT_EQ(address->GetItem(0).mId, 1);
    EXPECT_EQ(address->GetItem(126).mValue, "127");
    TStyleSlider* expiry = Sel(TSASConfigPanel::TICKET_EXPIRATION);
    EXPECT_EQ(expiry->GetItemCount(), 11);
    // The stored 9999 is shown as "Never", not as a number of days.
    EXPECT_EQ(expiry->GetItem(expiry->GetValue()).mCaption, "Never");
    // Printer codes: the stored value is found by number.
    Store("TICKET_TYPE", "4202496");
    Store("ONLINE_SYSTEM_TYPE", "2101248");
    Flush();
    // Refresh takes the stored values into the panel that is already built, so its selectors are
    // tested on a change of value as well as at construction.
    panel->Refresh();
    TStyleSlider* printer = Sel(TSASConfigPanel::TICKET_TYPE);
    EXPECT_EQ(printer->GetItem(printer->GetValue()).mCaption, "FL GEN2");
    EXPECT_EQ(Sel(TSASConfigPanel::ONLINE_SYSTEM_TYPE)->GetSelectedValue(), "2101248");
    // Every code the system devices load the SAS module for reads "YES" (the installation's own
    // code kept: "YES" stores it again), no raw number; others show the selector's own mark.
    const struct {
        const char* stored;
        const char* caption;
        const char* value;   // what the choice shown stores
    } sasCodes[] = {{"2101248", "YES", "2101248"}, {"1052672", "YES", "1052672"}, {"0", "NO", "0"},
                    {"4096", "_4096", "4096"}};
    for (const auto& c : sasCodes) {
        Store("ONLINE_SYSTEM_TYPE", c.stored);
        Flush();
        panel->Refresh();
        // The local name hides the fixture's module pointer of the same name inside this loop.
        TStyleSlider* sas = Sel(TSASConfigPanel::ONLINE_SYSTEM_TYPE);
        EXPECT_EQ(sas->GetItem(sas->GetValue()).mCaption, c.caption) << c.stored;
        EXPECT_EQ(sas->GetSelectedValue(), c.value) << c.stored;
        // Counting guards against a second "YES" entry. For 1052672 the "YES" item has to take
        // over that code; for 4096 the extra item "_4096" stands beside a single "YES".
        int yes = 0;
        for (int i = 0; i < sas->GetItemCount(); ++i)
            yes += sas->GetItem(i).mCaption == "YES" ? 1 : 0;
        EXPECT_EQ(yes, 1) << c.stored << ": one YES to step through";
    }

    // Limits take digits only; numbers and texts anything.
    for (Row row : {TSASConfigPanel::AFT_IN_LIMIT, TSASConfigPanel::AFT_MAX_PAY_OUT, TSASConfigPanel::TICKET_IN_LIMIT,
                    TSASConfigPanel::TICKET_OUT_LIMIT})
        EXPECT_EQ(Edit(row)->GetInputMode(), 1) << TSASConfigPanel::KeyOf(row);
    for (Row row : {TSASConfigPanel::AFT_ASSET_NUMBER, TSASConfigPanel::SERIAL_NUMBER,
                    TSASConfigPanel::TICKET_LOCATION, TSASConfigPanel::TICKET_ADDRESS_2})
        EXPECT_EQ(Edit(row)->GetInputMode(), 0) << TSASConfigPanel::KeyOf(row);

    // The first focus is the SAS selector.
    Open();
    // Asked only after Open, since the focus is given when the panel is shown and not when it is
    // built.
    ASSERT_NE(panel->_getFocusHandler(), nullptr);
    EXPECT_EQ(panel->_getFocusHandler()->getFocused(), Sel(TSASConfigPanel::ONLINE_SYSTEM_TYPE));
}

TEST_F(SASConfig, ASettingWithoutParameterIsGreyedUnboundAndNamedOnce)
{
    // Both the parameter in memory and its database rows have to go before the panel is built, or
    // the setting could still be found in one of them.
    app->TParamMan::RemoveParam("TICKET_UPDATE_TEMPLATES", 15);
    stationtest::ExecuteOnOwnConnection("DELETE FROM CONFIGURATION WHERE ATTR_NAME = 'TICKET_UPDATE_TEMPLATES'");
    Open();
    TStyleSlider* sel = Sel(TSASConfigPanel::TICKET_UPDATE_TEMPLATES);
    EXPECT_EQ(sel->GetParam(), nullptr);
    EXPECT_FALSE(sel->isEnabled());
    // One fewer than the number of rows: the greyed selector exists but is bound to nothing, so a
    // save has no parameter to write for it.
    EXPECT_EQ(panel->GetParams().size(), static_cast<size_t>(TSASConfigPanel::kRowCount - 1));
    EXPECT_FALSE(app->TParamMan::IsWatched("TICKET_UPDATE_TEMPLATES"));
    // The second show must not log the missing parameter again, so the count stays at 1.
    Reopen();
    EXPECT_EQ(log->Count("no parameter \"TICKET_UPDATE_TEMPLATES\""), 1);
}

// ---- the visibility pass ---------------------------------------------------------------------------

TEST_F(SASConfig, VisibilityFollowsTheSelectionsOnAPass)
{
    // The widgets of rows 1..11 of the pass, one character each ('1' shown): AFT switch, link
    // status, SAS numbers, AFT details, cash-out priority, validation type, promo accept, promo
    // print and expiry, handpay receipt with "btn27", ticket texts and limits, "btn26".
    const struct {
        const char* sas;
        const char* aft;
        const char* print;
        const char* accept;
        const char* type;
        // Read position by position. In the third case AFT and printing are on, so the first six
        // are 1. Accepting is off, so promo accept is 0; printing keeps promo print and expiry at
        // 1; SYSTEM validation hides the handpay receipt and "btn27"; texts and "btn26" stay.
        const char* shown;
    } cases[] = {
        {"0", "1", "1", "1", "ENHANCED", "00000000000"},
        {"2101248", "0", "1", "1", "ENHANCED", "11100111111"},
        {"2101248", "1", "1", "0", "SYSTEM", "11111101011"},
        {"2101248", "1", "0", "1", "ENHANCED", "11110010000"},
        {"2101248", "0", "2", "0", "ENHANCED", "11100000010"},   // printing neither on nor off
    };
    for (const auto& c : cases) {
        Store("ONLINE_SYSTEM_TYPE", c.sas);
        Store("AFT_SUPPORTED", c.aft);
        Store("TICKET_VALIDATION", c.print);
        Store("TICKET_REDEMPTION", c.accept);
        Store("TICKET_VALIDATION_TYPE", c.type);
        Flush();
        // Each case gets a new panel, so the result depends on the stored values alone and not on
        // selections left by the case before.
        panel.reset();
        Open();
        std::string shown;
        // The order of the calls below fixes what each index of the string means. The later checks
        // read shown[2], shown[3], shown[7], shown[8] and shown[9], so a new call belongs at the
        // end.
        auto put = [&shown](bool v) { shown += v ? '1' : '0'; };
        put(Shown(TSASConfigPanel::AFT_SUPPORTED));
        put(panel->GetLinkStatusLabel()->isVisible());
        put(Shown(TSASConfigPanel::ONLINE_SYSTEM_ADDRESS));
        put(Shown(TSASConfigPanel::AFT_IN_LIMIT));
        put(Shown(TSASConfigPanel::SAS_CASHOUT_PRIORITY));
        put(Shown(TSASConfigPanel::TICKET_VALIDATION_TYPE));
        put(Shown(TSASConfigPanel::TICKET_PROMO_REDEMPTION));
        put(Shown(TSASConfigPanel::TICKET_EXPIRATION));
        put(Shown(TSASConfigPanel::TICKET_PRINT_HANDPAY_RECEIPT));
        put(Shown(TSASConfigPanel::TICKET_LOCATION));
        put(panel->GetServiceButton(26)->isVisible());
        const std::string what = std::string(c.sas) + " aft " + c.aft + " print " + c.print + " accept " + c.accept +
                                 " " + c.type;
        EXPECT_EQ(shown, c.shown) << what;
        // The rest of each group follows its first widget.
        EXPECT_EQ(Shown(TSASConfigPanel::SERIAL_NUMBER), shown[2] == '1') << what;
        EXPECT_EQ(Shown(TSASConfigPanel::TICKET_VALIDATION), shown[2] == '1') << what;
        EXPECT_EQ(Shown(TSASConfigPanel::AFT_NONRESTRICTED_ENABLED), shown[3] == '1') << what;
        EXPECT_EQ(Shown(TSASConfigPanel::TICKET_PROMO_PRINT), shown[7] == '1') << what;
        EXPECT_EQ(panel->GetServiceButton(27)->isVisible(), shown[8] == '1') << what;
        EXPECT_EQ(Shown(TSASConfigPanel::TICKET_UPDATE_TEMPLATES), shown[9] == '1') << what;
        // The SAS selector and the console and trace buttons always stay.
        EXPECT_TRUE(Shown(TSASConfigPanel::ONLINE_SYSTEM_TYPE)) << what;
        EXPECT_TRUE(panel->GetServiceButton(20)->isVisible() && panel->GetServiceButton(23)->isVisible()) << what;
    }
}

TEST_F(SASConfig, APassRunsOnlyOnASasChangeOrAShowAndRefillsTheTicketTexts)
{
    Open();
    ASSERT_TRUE(Shown(TSASConfigPanel::AFT_INHOUSE_ENABLED));
    EXPECT_EQ(panel->GetLinkStatusLabel()->getCaption(), "not loaded") << "the SAS module's own text";
    // Two choices that would hide rows are made first, without a pass. They show their effect
    // further down, once the SAS selection has changed.
    Choose(TSASConfigPanel::AFT_SUPPORTED, "0");
    Choose(TSASConfigPanel::TICKET_VALIDATION, "0");
    panel->logic();
    EXPECT_TRUE(Shown(TSASConfigPanel::AFT_INHOUSE_ENABLED)) << "AFT alone changes nothing";
    EXPECT_TRUE(Shown(TSASConfigPanel::TICKET_EXPIRATION));

    // Typed but not saved, so the pass that follows a SAS change puts the stored "World" back over
    // it.
    Edit(TSASConfigPanel::TICKET_LOCATION)->SetText("typed, not saved");
    // Off and on again takes two frames, since a pass runs when a frame finds the SAS value
    // different from the last one seen. Both choices within one frame would look like no change.
    Choose(TSASConfigPanel::ONLINE_SYSTEM_TYPE, "0");
    panel->logic();
    EXPECT_FALSE(Shown(TSASConfigPanel::AFT_SUPPORTED));
    Choose(TSASConfigPanel::ONLINE_SYSTEM_TYPE, "2101248");
    panel->logic();
    EXPECT_TRUE(Shown(TSASConfigPanel::AFT_SUPPORTED));
    // The AFT and printing choices made earlier count now, though they were not stored: the pass
    // reads the selectors.
    EXPECT_FALSE(Shown(TSASConfigPanel::AFT_INHOUSE_ENABLED));
    EXPECT_FALSE(Shown(TSASConfigPanel::TICKET_EXPIRATION));
    EXPECT_EQ(Edit(TSASConfigPanel::TICKET_LOCATION)->getText(), "World");
    EXPECT_EQ(Edit(TSASConfigPanel::TICKET_ADDRESS_1)->getText(), "Address 1");
    EXPECT_EQ(Edit(TSASConfigPanel::TICKET_ADDRESS_2)->getText(), "Address 2");

    // A show runs it again; a hidden panel's frames change nothing.
    Store("TICKET_ADDRESS_2", "Main street");
    Flush();
    panel->SetVisible(false);
    Choose(TSASConfigPanel::ONLINE_SYSTEM_TYPE, "0");
    panel->logic();
    EXPECT_EQ(panel->GetLastSasValue(), "2101248") << "no pass while hidden";
    // Set back to the value of the last pass before showing. The refill that follows can then only
    // come from the show, not from a changed selection.
    Choose(TSASConfigPanel::ONLINE_SYSTEM_TYPE, "2101248");
    Open();
    EXPECT_EQ(Edit(TSASConfigPanel::TICKET_ADDRESS_2)->getText(), "Main street") << "the show's pass";
}

TEST_F(SASConfig, TheHostsExpiryLocksTheSelector)
{
    // A value above 0 from the host wins over the station's own 15 days. The selector shows 45 and
    // is disabled, while its parameter keeps 15, so the host's figure is not saved as a setting.
    Store("EXPIRATION_7B", "45");
    Flush();
    Open();
    TStyleSlider* expiry = Sel(TSASConfigPanel::TICKET_EXPIRATION);
    EXPECT_FALSE(expiry->isEnabled());
    EXPECT_EQ(expiry->GetSelectedValue(), "45");
    EXPECT_EQ(expiry->GetItem(expiry->GetValue()).mCaption, "45 days");
    EXPECT_EQ(expiry->GetParam()->AsString(), "15") << "the host's expiry is not the station's setting";

    // With 0 the host sets no expiry and the selector goes back to the stored 15. It stays
    // disabled on this panel; the newly built one below is enabled again.
    Store("EXPIRATION_7B", "0");
    Flush();
    Reopen();
    EXPECT_FALSE(expiry->isEnabled()) << "nothing here enables it again";
    EXPECT_EQ(expiry->GetSelectedValue(), "15");

    // A stored expiry that is no option gets one of its own.
    Store("TICKET_EXPIRATION", "90");
    Flush();
    panel.reset();
    Open();
    // The old pointer belonged to the panel just destroyed and has to be fetched again.
    expiry = Sel(TSASConfigPanel::TICKET_EXPIRATION);
    EXPECT_TRUE(expiry->isEnabled());
    EXPECT_EQ(expiry->GetItem(expiry->GetValue()).mCaption, "90 days");

    // Moved by the attendant: a change of the SAS selection keeps the choice.
    Choose(TSASConfigPanel::TICKET_EXPIRATION, "60");
    Choose(TSASConfigPanel::ONLINE_SYSTEM_TYPE, "0");
    panel->logic();
    Choose(TSASConfigPanel::ONLINE_SYSTEM_TYPE, "2101248");
    panel->logic();
    EXPECT_EQ(expiry->GetSelectedValue(), "60");
}

// ---- printer -------------------------------------------------------------------------------------

TEST_F(SASConfig, PrinterStatusByPrecedence)
{
    using MenuState = stationtest::RecordingMoneyAcceptor::MenuState;
    // Cases with two faults fix the precedence: head up with the chassis open reports the head.
    // Missing paper reads "OUT" when the low-paper flag is set too, and "not loaded" without it.
    // Each small lambda starts from the default state and changes only the flags named.
    const struct {
        bool ready;
        MenuState state;
        const char* text;
    } cases[] = {
        {true, MenuState{}, "Printer Ready"},
        {true, [] { MenuState s; s.paperLow = true; return s; }(), "Printer warning: Ticket LOW"},
        {false, [] { MenuState s; s.headUp = true; s.chassisOpen = true; return s; }(), "Printer error: Head is UP"},
        {false, [] { MenuState s; s.chassisOpen = true; return s; }(), "Printer error: Chasis is OPEN"},
        {false, [] { MenuState s; s.paperLoaded = false; s.paperLow = true; return s; }(), "Printer error: Paper OUT"},
        {false, [] { MenuState s; s.paperLoaded = false; return s; }(), "Printer error: Paper not loaded"},
        {false, [] { MenuState s; s.paperJam = true; return s; }(), "Printer error: Paper JAM!"},
        {false, MenuState{}, "Printer error: Not ready"},
    };
    Open();
    for (const auto& c : cases) {
        // The printer is changed behind an open panel. One frame is enough for the new text, with
        // no show or visibility pass in between.
        acceptor->SetPrinter({true, c.ready, false, true, "NO_LAST_TICKET"});
        acceptor->SetMenuState(c.state);
        panel->logic();
        EXPECT_EQ(panel->GetPrinterStatusLabel()->getCaption(), c.text);
    }
    // Without a printer: its buttons and its status are hidden, and their ids do nothing.
    acceptor->SetPrinter({});
    panel->logic();
    EXPECT_FALSE(panel->GetServiceButton(24)->isVisible());
    EXPECT_FALSE(panel->GetServiceButton(25)->isVisible());
    EXPECT_FALSE(panel->GetPrinterStatusLabel()->isVisible());
    // The buttons are hidden but their actions are still sent, so the panel itself has to ignore
    // them without a printer.
    Press("btn24");
    Press("btn25");
    EXPECT_TRUE(acceptor->Printed().empty());
    EXPECT_EQ(acceptor->Reprints(), 0);
}

TEST_F(SASConfig, TestTicketAndPrintLast)
{
    Open();
    // Set after Open and before the press, so that the ticket carries a date and time the test can
    // compare.
    clock.SetNow(1797262260);   // 2026-12-14 15:31 UTC
    Press("btn24");
    ASSERT_EQ(acceptor->Printed().size(), 1u);
    // The validation number stands first and again in the thirteenth place. Only some texts come
    // from the fixture: EUR from the currency, "15 days" from the stored expiry, and the date and
    // time from the clock. The address lines are fixed, not the stored "Address 1" and "Address
    // 2".
    const TMoneyAcceptor::TicketTexts expected = {
        "010123456789098769", "DEMO TICKET", "Ticket Address 1", "Ticket Address 2", "VOID  DEMO  VOID",
        "VOID 00000 EUR",     "",            "2026-12-14",       "15:31",            "Test ticket",
        "15 days",            "Gamble or die.", "010123456789098769", "VALIDATION", "Ticket void after",
    };
    EXPECT_EQ(acceptor->Printed()[0], expected);
    EXPECT_EQ(acceptor->PrintedTestFlags(), std::vector<bool>{true});
    EXPECT_EQ(panel->messages.back(), "Printing TEST ticket|010123456789098769|TAKE TICKET|8000");

    // Only the fourth value changes: the printer is there and ready, but the print itself fails.
    acceptor->SetPrinter({true, true, false, false, "NO_LAST_TICKET"});   // the driver refuses
    Press("btn24");
    EXPECT_EQ(panel->messages.back(), "Printing TEST ticket|ERROR!!!|Is printer connected? Is paper loaded?|7000");

    const struct {
        // A result of 0 is a reprint done and 1 is an error. With -3 there is no last ticket, so
        // the panel says so and prints a test ticket instead, which makes two messages and one
        // more print.
        int result;
        std::vector<std::string> messages;
        size_t printed;   // test tickets after it
    } reprints[] = {
        {0, {"Printing LAST ticket||OK|6000"}, 0},
        {1, {"Printing LAST ticket|ERROR!!!||5000"}, 0},
        {-3,
         {"Printing LAST ticket|ERROR!!!|No last ticket to print available. Printing TEST ticket!|3000",
          "Printing TEST ticket|010123456789098769|TAKE TICKET|8000"},
         1},
    };
    // Printing has to work again here, because the -3 case falls back to a test ticket that must
    // come out.
    acceptor->SetPrinter({true, true, false, true, "NO_LAST_TICKET"});
    for (const auto& r : reprints) {
        // The acceptor's list keeps growing through the test, so each case is judged by the
        // difference.
        const size_t before = acceptor->Printed().size();
        panel->messages.clear();
        stationtest::RecordingMoneyAcceptor::MenuState state;
        state.reprint = r.result;
        acceptor->SetMenuState(state);
        Press("btn25");
        EXPECT_EQ(panel->messages, r.messages) << r.result;
        EXPECT_EQ(acceptor->Printed().size() - before, r.printed) << r.result;
    }
}

// ---- clearing --------------------------------------------------------------------------------------

TEST_F(SASConfig, ClearingStoresAtOnceLogsAndNeedsTheRight)
{
    // Two queued tickets separated by '#', each an amount and a text around '~'. The log is
    // expected to count them as 2 without giving their content, which the search for "500~"
    // checks.
    Store("TICKETS_TO_PRINT", "500~CASHOUT TICKET#200~PLAYABLE ONLY");
    Store("TICKET_REC_TO_PRINT", "3");
    Store("VALIDATION_CONF_SET", "1");
    Flush();

    // A key without "SAS Setup" (also a player keyboard's key) clears nothing.
    keys->GrantSingleAccess(Rights({25, 27}));
    Pass();
    Open();
    // The button has to be visible here. Otherwise the presses could be ignored for being hidden,
    // and the missing right would prove nothing.
    ASSERT_TRUE(panel->GetServiceButton(26)->isVisible());
    Press("btn26");
    Press("btn27");
    Press("btn22");
    EXPECT_EQ(StoredForStation("TICKETS_TO_PRINT"), "500~CASHOUT TICKET#200~PLAYABLE ONLY");
    EXPECT_EQ(StoredForStation("VALIDATION_CONF_SET"), "1");
    EXPECT_TRUE(ConsoleLines().empty());
    // One refusal for each of the three presses, the trace button "btn22" included.
    EXPECT_EQ(log->Count("refused: the present key lacks the right \"SAS Setup\""), 3);

    keys->GrantSingleAccess(Rights({26}));
    Pass();
    panel.reset();
    Open();
    Press("btn26");
    // Stored before the button returns: no parameter poll in between.
    EXPECT_EQ(StoredForStation("TICKETS_TO_PRINT"), "");
    EXPECT_EQ(StoredForStation("TICKET_REC_TO_PRINT"), "");
    EXPECT_EQ(panel->messages.back(), "|Print QUEUE cleared.||3000");
    EXPECT_EQ(log->Count("print queue cleared by key"), 1);
    EXPECT_EQ(log->Count("2 queued ticket(s) and the ticket record waiting to print dropped"), 1);
    EXPECT_EQ(log->Count("500~"), 0);
    Press("btn26");   // already empty: cleared and said again
    // On the second press the log names 0 tickets and no ticket record, as both are already empty.
    EXPECT_EQ(log->Count("0 queued ticket(s) dropped"), 1);

    Press("btn27");
    EXPECT_EQ(StoredForStation("VALIDATION_CONF_SET"), "0");
    EXPECT_EQ(log->Count("secure enhanced validation data cleared by key"), 1);
    EXPECT_EQ(panel->messages.back(),
              " - CONFIRMATION - |TITO Enhanced validation parameters were cleared.|New parameters will be fetched "
              "automatically from host.|5000");

    // Hidden with their rows (validation SYSTEM, no printing): the ids go to the base.
    Choose(TSASConfigPanel::TICKET_VALIDATION, "0");
    Choose(TSASConfigPanel::ONLINE_SYSTEM_TYPE, "0");
    panel->logic();
    // The flag is put back to 1 first, because the earlier press left it at 0 and a second
    // clearing would not show.
    Store("VALIDATION_CONF_SET", "1");
    Flush();
    Press("btn27");
    EXPECT_EQ(StoredForStation("VALIDATION_CONF_SET"), "1");
}

// ---- console ---------------------------------------------------------------------------------------

TEST_F(SASConfig, ConsoleButtonsAndTheConsoleClosesWithThePanel)
{
    Open();
    Press("btn20");
    EXPECT_TRUE(console->IsShown());
    Press("btn21");
    EXPECT_FALSE(console->IsShown());
    // Switching the trace runs a console command, so its answer is printed while the console is
    // hidden. "btn22" shows the console as well, and the two answers are then compared in order.
    Press("btn23");   // the trace off without showing the console
    EXPECT_FALSE(console->IsShown());
    Press("btn22");
    EXPECT_TRUE(console->IsShown());
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"sas rxtx disabled", "sas rxtx enabled"}));
    panel->Hide();
    Pass();
    EXPECT_FALSE(console->IsShown());
    // The interpreter does not know an argument of 2, so this line is answered as an unknown
    // command.
    console->RunCommand("sas rxtx 2");
    EXPECT_EQ(ConsoleLines().back(), "Unknown command. Try help.");
    // "btn22" left the trace on, and the test switches it off again.
    sas->SetRxTxLog(false);
}

// ---- captions --------------------------------------------------------------------------------------

TEST_F(SASConfig, TheValidationButtonsCaptionSplitsAtTheSecondBlank)
{
    // With fewer than two blanks the whole text stays on the first line. The blank at the split is
    // dropped: in "A  B" the second blank is at index 2, so the parts are "A " (its first blank
    // kept) and "B".
    const struct {
        const char* text;
        const char* first;
        const char* second;
    } cases[] = {
        {"ClearSEV", "ClearSEV", ""},
        {"Clear SEV", "Clear SEV", ""},
        {"Clear Secure Enhanced Validation", "Clear Secure", "Enhanced Validation"},
        {"A B C D", "A B", "C D"},
        {"A  B", "A ", "B"},
    };
    for (const auto& c : cases) {
        const auto lines = TSASConfigPanel::SplitAtSecondBlank(c.text);
        EXPECT_EQ(lines.first, c.first) << c.text;
        EXPECT_EQ(lines.second, c.second) << c.text;
    }
}

TEST_F(SASConfig, ALanguageChangeRenewsTheListedCaptions)
{
    auto* lang = new TLangMessages();
    lang->Register(app.get(), "LangMessages1", nullptr, -1);
    lang->AddLanguage(11, "English");
    lang->AddLanguage(41, "Other");
    lang->SetCurrentLanguage(11);
    TPanelBase::SetMenuLanguage(11);
    // Only language 41 gets messages. Language 11 has none, so the panel first shows its built-in
    // captions and each renewed one can be told apart.
    for (const auto& m : std::vector<std::pair<int, std::string>>{{929, "SAS T"}, {1503, "SAS E"}, {1510, "AFT L"},
                                                                   {1691, "Adr"}, {1695, "Q"}, {1696, "X Y Z W"}})
        lang->SetLanguageMessage(41, m.first, 0, m.second);
    Open();
    EXPECT_EQ(panel->GetServiceButton(27)->GetCaption(), "Clear Secure");
    EXPECT_EQ(panel->GetServiceButton(27)->GetRequestedCaptionLine2(), "Enhanced Validation");
    // A marker text: if SetCaptions touched the status label, "kept" would be gone at the end of
    // the test.
    panel->GetLinkStatusLabel()->SetText("kept", 0);
    TPanelBase::SetMenuLanguage(41);
    panel->SetCaptions();
    EXPECT_EQ(panel->GetTitleLabel()->getCaption(), "SAS T");
    EXPECT_EQ(Sel(TSASConfigPanel::ONLINE_SYSTEM_TYPE)->mpCaptionLine1->getCaption(), "SAS E");
    // The message is only part of the caption. The currency in brackets is added after "AFT L",
    // and the line number after "Adr".
    EXPECT_EQ(Edit(TSASConfigPanel::AFT_IN_LIMIT)->GetCaptionLabel()->getCaption(), "AFT L[EUR]");
    EXPECT_EQ(Edit(TSASConfigPanel::TICKET_ADDRESS_2)->GetCaptionLabel()->getCaption(), "Adr 2");
    EXPECT_EQ(panel->GetServiceButton(26)->GetCaption(), "Q");
    EXPECT_EQ(panel->GetServiceButton(27)->GetCaption(), "X Y");
    EXPECT_EQ(panel->GetServiceButton(27)->GetRequestedCaptionLine2(), "Z W");
    // Fixed in every language: the console, trace and printer buttons and the status labels.
    EXPECT_EQ(panel->GetServiceButton(20)->GetCaption(), "Show Con");
    EXPECT_EQ(panel->GetServiceButton(25)->GetCaption(), "Print Last");
    EXPECT_EQ(panel->GetLinkStatusLabel()->getCaption(), "kept");

    // An empty currency: "[" straight after the text, then "]".
    panel.reset();
    // The shared state is cleared after the old panel is gone, and the language is set again
    // because a reset panel state may not keep it.
    TPanelBase::ResetShared();
    TPanelBase::SetMenuLanguage(11);
    app->CreateParam("BILL_CURRENCY", "", 1, "", "");
    // Building is enough here: the captions are set at construction, before a show.
    Build();
    EXPECT_EQ(Edit(TSASConfigPanel::TICKET_OUT_LIMIT)->GetCaptionLabel()->getCaption(), "Ticket Payout Limit[]");
}

// ---- saving --------------------------------------------------------------------------------------

TEST_F(SASConfig, AStoredChangeAsksForARestart)
{
    Open();
    // Filling the editors on a show must not count as a change, or opening the panel would already
    // lock the station.
    ASSERT_FALSE(client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED)) << "showing is no change";
    Choose(TSASConfigPanel::ONLINE_SYSTEM_ADDRESS, "17");
    // "btnRepeat" is the id of the save action. The stored change reaches the lock through
    // OnWatchedParamChanged.
    Press("btnRepeat");
    EXPECT_TRUE(client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED));
    EXPECT_EQ(StoredRow("GLOBAL", "ONLINE_SYSTEM_ADDRESS"), "17");
}

TEST_F(SASConfig, AGroupsOwnValueIsTheOneShownAndChanged)
{
    // The installation keeps the SAS switch for the station's group (as run.sh does), no global row.
    app->TParamMan::RemoveParam("ONLINE_SYSTEM_TYPE", 15);
    stationtest::ExecuteOnOwnConnection("DELETE FROM CONFIGURATION WHERE ATTR_NAME = 'ONLINE_SYSTEM_TYPE'");
    wsfwk_sdl2::TAppParam* group = app->CreateParam("ONLINE_SYSTEM_TYPE", "1052672", 4, "", "", true);
    ASSERT_NE(group, nullptr);
    group->Save(6);
    Flush();
    // Kept now, so that the group's row can still be read after the panel has saved a value
    // elsewhere.
    const std::string groupId = group->GetId();
    Open();
    TStyleSlider* sas = Sel(TSASConfigPanel::ONLINE_SYSTEM_TYPE);
    ASSERT_NE(sas->GetParam(), nullptr);
    EXPECT_EQ(sas->GetSelectedValue(), "1052672");
    EXPECT_TRUE(Shown(TSASConfigPanel::AFT_SUPPORTED)) << "any code but 0 is SAS on";
    Choose(TSASConfigPanel::ONLINE_SYSTEM_TYPE, "0");
    Press("btnRepeat");
    // Saved for this station (the setup base's Save), where the station reads it before the group.
    EXPECT_EQ(StoredForStation("ONLINE_SYSTEM_TYPE"), "0");
    // The group's row keeps its code, so other stations of the group are not switched off by this
    // save.
    EXPECT_EQ(StoredRow(groupId, "ONLINE_SYSTEM_TYPE"), "1052672");
}

// ---- pictures ------------------------------------------------------------------------------------

TEST_F(SASConfig, PicturesWithSasOnAndOff)
{
    // The console's textures belong to the renderer about to go.
    console->Unregister();
    // The pointer is dropped together with the console, so nothing later in the fixture can use
    // it.
    console = nullptr;
    guitest::PictureWindow window(screen, 820, 768);
    ASSERT_TRUE(window.Ok());
    struct Picture {
        const char* sasValue;
        bool loadFailed;
        const char* name;
    };
    // The failed load comes last, since FailLoad is not undone and would show in the pictures
    // after it.
    for (const Picture& p : {Picture{"2101248", false, "sas_setup_on"}, Picture{"0", false, "sas_setup_off"},
                             Picture{"2101248", true, "sas_setup_load_failed"}}) {
        const char* sasValue = p.sasValue;
        if (p.loadFailed)
            sas->FailLoad("the station counters were not copied");
        Store("ONLINE_SYSTEM_TYPE", sasValue);
        Flush();
        panel.reset();
        Open();
        clock.Advance(2000);   // past the fade-in
        for (int frame = 0; frame < 2; ++frame) {
            // Magenta marks whatever the panel does not paint. The pixel checked below, at half
            // the panel's width, must have lost it.
            screen.canvas->Clear({255, 0, 255, 255});
            screen.gui.draw();
        }
        ASSERT_EQ(panel->GetAlpha(), 255);
        const guitest::Shot shot = screen.canvas->Capture();
        EXPECT_FALSE(shot.Save(p.name).empty());
        if (p.loadFailed) {
            EXPECT_EQ(panel->GetLinkStatusLabel()->getCaption(), "load failed") << "the attendant sees the failed load";
        }
        const guitest::Colour c = shot.At(410, 300);
        EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << "the setup background covers the panel";
    }
}

// On a 768-line panel with every row shown (SAS, AFT and ticket printing on), the service buttons
// and the printer's line lie clear of every editor and its caption (the row of buttons lay over the
// last ticket rows), and of the frame's Exit and Save, inside the panel.
TEST_F(SASConfig, TheServiceRowStandsClearOfTheRowsOnAShortPanel)
{
    // These values switch on every group of rows, which makes the fullest layout the panel has to
    // fit.
    const std::pair<const char*, const char*> stored[] = {
        {"ONLINE_SYSTEM_TYPE", "2101248"}, {"AFT_SUPPORTED", "1"}, {"TICKET_TYPE", "4202496"},
        {"TICKET_VALIDATION", "1"},        {"TICKET_REDEMPTION", "1"}, {"TICKET_VALIDATION_TYPE", "ENHANCED"},
    };
    for (const auto& [key, value] : stored)
        Store(key, value);
    Flush();
    panel.reset();
    Open();
    panel->logic();
    std::vector<std::pair<std::string, gcn::Rectangle>> rows;
    for (int r = 0; r < TSASConfigPanel::kRowCount; ++r) {
        const Row row = static_cast<Row>(r);
        gcn::Widget* editor = Sel(row) != nullptr ? static_cast<gcn::Widget*>(Sel(row)) : Edit(row);
        // Hidden rows take no room on the screen and are left out of the comparison.
        if (editor == nullptr || !editor->isVisible())
            continue;
        // In Guichan a widget's dimension is relative to its parent, so these rectangles compare
        // properly only as long as the widgets share one container.
        rows.emplace_back(TSASConfigPanel::KeyOf(row), editor->getDimension());
        if (TStyleSlider* sel = Sel(row))
            for (TStyleLabel* line : {sel->mpCaptionLine1, sel->mpCaptionLine2})
                if (line != nullptr && line->isVisible() && !line->getCaption().empty())
                    rows.emplace_back(std::string(TSASConfigPanel::KeyOf(row)) + " caption", line->getDimension());
    }
    // Without a minimum, a panel that showed almost nothing would pass the overlap checks below.
    ASSERT_GE(rows.size(), 20u) << "the rows shown";
    std::vector<std::pair<std::string, gcn::Widget*>> service = {{"printer line", panel->GetPrinterStatusLabel()}};
    for (int b = 20; b <= 27; ++b)
        if (TStyleButton2* button = panel->GetServiceButton(b); button != nullptr && button->isVisible())
            service.emplace_back("btn" + std::to_string(b), button);
    // The printer's line and at least seven of the eight buttons have to take part.
    ASSERT_GE(service.size(), 8u);
    for (const auto& [name, widget] : service) {
        const gcn::Rectangle r = widget->getDimension();
        // Touching the panel's right or lower edge is allowed, going past it is not.
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 820 && r.y + r.height <= 768) << name;
        for (const auto& [rowName, box] : rows)
            EXPECT_FALSE(gcn::Rectangle(r).isIntersecting(box)) << name << " over " << rowName;
        for (TStyleButton2* frame : {panel->GetSaveButton(), panel->GetExitButton()})
            EXPECT_FALSE(gcn::Rectangle(r).isIntersecting(frame->getDimension())) << name << " over " << frame->GetCaption();
    }
}

} // namespace
} // namespace sasconfigtest
