/*
 * Builds a whole station around one console for each test and gives the tests the means to drive
 * and observe it. StartStation creates the application, the GUI module and the modules in the
 * order they need each other, and StopStation takes them down again; SetUp, TearDown and Restart
 * share the two. Input goes in through Key and Type, frames come from Frame, and results are read
 * back from the console's line buffer or from the database. Parameter stores are queued, so Stored
 * and Restart flush them first.
 */
#include "ServiceConsoleFixture.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "drv/console/SDL_console.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/CommandRunner.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "gui/TAppGuiModule.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"
#include "support/gui/Resources.h"

#include <cstdlib>

namespace consoletest {
namespace {

// The GUI module as the console needs it: the canvas's renderer, no window of its own.
class CanvasGui : public wsfwk_sdl2::TAppGuiModule {
public:
    explicit CanvasGui(SDL_Renderer* renderer) { mpRenderer = renderer; }
    // The canvas owns the renderer, so the pointer is dropped here, before the base destructor
    // runs.
    ~CanvasGui() override { mpRenderer = nullptr; }
    int32_t Load(void*) override { return 0; }
};

} // namespace

int32_t ConsoleStation::Init()
{
    CreateParam("MACAddress", "console-station", 1, "", "");
    CreateParam("realClientIP", "127.0.0.1", 1, "", "");
    CreateParam("ClientPort", "6666", 1, "", "");
    if (InitDB<TGameDBSrv>() != 0)
        return -1;
    // A result of zero or more from the registration counts as success; Init itself gives just 0
    // or -1.
    return RegisterWithDB("TERMINAL", {"STANDALONE"}) < 0 ? -1 : 0;
}

void ConsoleStation::OnDBManagerCreated(TDBManager* manager)
{
    stationtest::PointAtTestDatabase(*manager);
    manager->callerWaitMs = stationtest::BoundMs();
    manager->retryPause = [] { return 1u; };
}

void ServiceConsoleTest::SetUp()
{
    // TearDown runs after a skip too; it then finds null pointers, which StopStation checks for.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
    MyUtils::SetCommandRunner(&commands);
    stationtest::TestDatabase::Get();
    log = std::make_unique<stationtest::CapturedLog>();
    canvas = std::make_unique<guitest::Canvas>(1280, 1024);
    ASSERT_TRUE(canvas->Ok());
    guitest::UseGeneratedResources();
    // A failed ASSERT inside StartStation returns only from there. As the last step it leaves
    // nothing to run on a half-built station, and googletest then leaves out the test body.
    StartStation();
}

void ServiceConsoleTest::StartStation()
{
    app = std::make_unique<ConsoleStation>();
    ASSERT_EQ(app->Init(), 0);
    // The GUI module must be set before the console registers, because loading a console without
    // one fails.
    gui = std::make_unique<CanvasGui>(canvas->Renderer());
    app->SetGui(gui.get());

    auto* client = new stationtest::TestGameClient();
    client->Register(app.get(), "GameClient1", nullptr);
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

    console = new TConsole(nullptr, 0, 0, 1280, 1024, TConsole::ModuleName);
    ASSERT_EQ(console->Register(app.get(), TConsole::ModuleName, &start, -1), 0);
    ASSERT_TRUE(console->IsLoaded());
    // Drops quit events left in SDL's queue, which outlives a station, so that a test counts its
    // own.
    TakeQuit();
}

void ServiceConsoleTest::StopStation()
{
    // The reverse of the order of registration. Each pointer can be null when StartStation stopped
    // at an ASSERT.
    if (console != nullptr)
        console->Unregister();
    if (keys != nullptr)
        keys->Unregister();
    if (counters != nullptr)
        counters->Unregister();
    console = nullptr;
    keys = nullptr;
    counters = nullptr;
    sas = nullptr;
    if (app) {
        app->CloseModules();
        app->SetGui(nullptr);
    }
    // The application goes before the GUI module it pointed to.
    app.reset();
    gui.reset();
}

void ServiceConsoleTest::Restart()
{
    // The new station reads its values from the same database, so queued stores must arrive before
    // the old one ends.
    Flush();
    StopStation();
    StartStation();
}

void ServiceConsoleTest::TearDown()
{
    StopStation();
    // The GUI module held the canvas's renderer, so the canvas goes after the station.
    canvas.reset();
    log.reset();
    MyUtils::SetCommandRunner(nullptr);
}

void ServiceConsoleTest::AddSas()
{
    sas = new RecordingSas();
    ASSERT_EQ(sas->Register(app.get(), "SAS1", nullptr), 0);
}

void ServiceConsoleTest::Attendant(bool present)
{
    if (present) {
        if (!keys->IsAuthenticated(false)) {
            ASSERT_EQ(keys->GrantFullAccess("PIN check"), TAdminKeySystem::KEY_ACCEPTED);
        }
    } else {
        keys->KeyOut();
        clock.Advance(60000);   // past the grace time after a key out
    }
    ASSERT_EQ(keys->IsAuthenticated(true), present);
}

int32_t ServiceConsoleTest::Key(SDL_Keycode sym, Uint16 mod)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return console->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&event));
}

void ServiceConsoleTest::Type(const std::string& text)
{
    // For ASCII, SDL key codes equal the character; 'H' is sent as it is, without a shift
    // modifier.
    for (char ch : text)
        Key(static_cast<SDL_Keycode>(ch));
}

std::vector<std::string> ServiceConsoleTest::Newest(int n) const
{
    std::vector<std::string> lines;
    ConsoleInfo* c = console->GetConsoleInfo();
    for (int i = n - 1; i >= 0; --i)
        lines.emplace_back(c->ConsoleLines[i]);
    return lines;
}

void ServiceConsoleTest::MarkOutput() const { CON_Print(console->GetConsoleInfo(), "%s", "-- mark --"); }

std::vector<std::string> ServiceConsoleTest::Printed() const
{
    ConsoleInfo* c = console->GetConsoleInfo();
    std::vector<std::string> lines;
    // Without a marker the walk ends at LineBuffer - 1 lines. The echo of a typed command counts
    // as printed.
    for (int i = 0; i < c->LineBuffer - 1 && std::string(c->ConsoleLines[i]) != "-- mark --"; ++i)
        lines.insert(lines.begin(), c->ConsoleLines[i]);
    return lines;
}

std::string ServiceConsoleTest::Stored(const std::string& name)
{
    Flush();
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?");
    st->Set(1, app->GetOwnId());
    st->Set(2, name);
    st->Execute();
    std::string value;
    // A NULL value gives "" just as a missing row does.
    if (st->Fetch() && !st->IsNull(1))
        st->Get(1, value);
    st.clear();
    tr->Commit();
    return value;
}

void ServiceConsoleTest::Flush()
{
    app->TParamMan::Poll();
    // The empty job waits its turn behind the stores Poll has handed over.
    app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
}

void ServiceConsoleTest::Frame()
{
    canvas->Clear(guitest::Colour{0, 0, 90, 255});
    console->Draw();
}

bool ServiceConsoleTest::TakeQuit()
{
    SDL_PumpEvents();
    bool quit = false;
    SDL_Event event;
    // No early exit at a quit event: the queue must end up empty.
    while (SDL_PollEvent(&event) != 0)
        quit = quit || event.type == SDL_QUIT;
    return quit;
}

} // namespace consoletest
