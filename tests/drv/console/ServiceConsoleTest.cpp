// The service console "GUIConsole1": its commands under the attendant's rights, hidden secrets
// and the audit of setparam; RunCommand; the handle's drag and flick and what it consumes; log
// lines queued for the draw thread; the texture updated only on a change; its look.
#include "ServiceConsoleFixture.h"
#include "support/db/ChangeLogRows.h"

#include "drv/console/SDL_console.h"
#include "drv/input/TMouseCalibration.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/TBets.h"
#include "game/keys/TAdminKeySystem.h"
#include "sas/SASStartData.h"
#include "sas/TStationSAS.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/TempDir.h"
#include "support/game/TestGameClient.h"
#include "support/fwk/WaitFor.h"
#include "fwk/util/ImageCache.h"
#include "support/gui/Resources.h"

#include <atomic>
#include <cstring>
#include <map>
#include <thread>

namespace consoletest {
namespace {

// In the order printed: Printed returns the oldest line first and is compared with this list as a
// whole.
const std::vector<std::string> kHelp = {
    "setparam PARAM_NAME=VALUE[number or string] - sets a parameter value",
    "getparam PARAM_NAME - returns a parameter value",
    "action ACTION_NAME - generates an action",
    "sas rxtx 1 - enable sas tx/rx output",
    "sas rxtx 0 - disable sas tx/rx output",
    "quit - exit application / or restart",
};
const std::string kUnknown = "Unknown command. Try help.";
const std::string kSetUsage = "usage: setparam PARAM_NAME=VALUE[number or string]";

} // namespace

TEST_F(ServiceConsoleTest, LoadMakesAHiddenConsoleThatShowingOpensFromTheTop)
{
    ConsoleInfo* c = console->GetConsoleInfo();
    EXPECT_EQ(c->ConsoleSurface->w, 1280);
    EXPECT_EQ(c->ConsoleSurface->h, 435);
    EXPECT_EQ(c->DispX, 0);
    EXPECT_EQ(c->DispY, 0);
    EXPECT_STREQ(c->Prompt, ":");
    // A console that was never shown already stands at CON_OPENING with offset 0, so Visible does
    // not tell whether it is on display; IsShown does.
    EXPECT_EQ(c->Visible, CON_OPENING);
    EXPECT_EQ(c->RaiseOffset, 0);
    EXPECT_FALSE(console->IsShown());
    EXPECT_EQ(Key('a'), 0);
    EXPECT_STREQ(c->Command, "") << "a hidden console takes no keys";

    std::atomic<int64_t> keyboard{0};
    app->AddActionListener("ToggleKeyboard", new wsfwk_sdl2::TahLambda([&](const std::string&, void* v) {
                               keyboard = reinterpret_cast<intptr_t>(v);
                           }),
                           wsfwk_sdl2::AHT_MAIN);
    console->Show();
    // Show only posts the keyboard action. The posted actions have to be processed and the main
    // queue executed before the listener runs and stores the 1 it was passed.
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    EXPECT_EQ(keyboard.load(), 1) << "the on-screen keyboard is asked for";
    EXPECT_EQ(CON_GetCurrent(), c);
    // The slide advances as frames are drawn. Eighteen frames must cover 435 pixels, so a step
    // averaging 24 pixels (432 in all) would leave the console short of CON_OPEN.
    for (int i = 0; i < 18; ++i)
        Frame();
    EXPECT_EQ(c->Visible, CON_OPEN);
    EXPECT_EQ(c->RaiseOffset, 435);

    console->Hide();
    EXPECT_EQ(c->Visible, CON_CLOSING);
    EXPECT_EQ(c->RaiseOffset, 0) << "no closing slide: the next show opens from the top";
}

TEST_F(ServiceConsoleTest, EscapeTypedIntoItSlidesItShutWithoutLeavingItsPicture)
{
    console->Show();
    for (int i = 0; i < 18; ++i)
        Frame();
    ConsoleInfo* c = console->GetConsoleInfo();
    ASSERT_EQ(c->Visible, CON_OPEN);
    // Unlike Hide, which resets the offset at once, Escape starts a slide that needs further
    // frames to reach CON_CLOSED.
    EXPECT_EQ(Key(SDLK_ESCAPE), 0) << "passed on: the station decides about Escape";
    EXPECT_EQ(c->Visible, CON_CLOSING);
    for (int i = 0; i < 18; ++i)
        Frame();
    EXPECT_EQ(c->Visible, CON_CLOSED);
    const guitest::Shot shot = canvas->Capture();
    // Frame clears the canvas to this blue before the console draws, so any other colour in rows
    // 30 to 409 would come from the console.
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, 30, 1280, 380}, guitest::Colour{0, 0, 90, 255}))
        << "nothing of the console is left above the player screen";
}

TEST_F(ServiceConsoleTest, LoadWithoutGuiOrFontFails)
{
    // This console is never registered, so no application owns it and the test deletes it itself.
    auto* bare = new TConsole(nullptr, 0, 0, 1280, 1024, "GUIConsole2");
    app->SetGui(nullptr);
    // The two failures have different results: 1 without a GUI module, -1 when the font cannot be
    // loaded.
    EXPECT_EQ(bare->Load(nullptr), 1);
    app->SetGui(gui.get());
    stationtest::TempDir empty{"console-nofont"};
    MyUtils::SetResourcePath(empty.path() + "/");
    // The warning is expected on stdout; stderr is captured as well and thrown away to keep the
    // test's output short.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(bare->Load(nullptr), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("WARNING: Can not load GUI console!"), std::string::npos) << out;
    EXPECT_FALSE(bare->IsLoaded());
    bare->Show();          // no console: nothing but the keyboard request
    bare->RunCommand("help");
    bare->ShowLogLine("x");
    EXPECT_TRUE(bare->PendingLines().empty());
    SDL_Event key{};
    key.type = SDL_USEREVENT;
    key.user.code = 0x20001;
    key.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(TConsole::kPlayerConsoleKey));
    // Show has marked the console as shown although its load failed, so it still consumes its own
    // key on the player keyboard.
    EXPECT_EQ(bare->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&key)), 1);
    delete bare;
    // The resource path is global to the process and would otherwise still name the empty
    // directory for later tests.
    guitest::UseGeneratedResources();
}

TEST_F(ServiceConsoleTest, CommandsUnderTheAttendantsRights)
{
    app->CreateParam("CONSOLE_X", "5", 8, "", "");
    wsfwk_sdl2::TAppParam* secret = app->CreateParam("JACKPOT_DB_PASS", "old-secret", 8, "", "");
    ASSERT_TRUE(secret->IsSecret());
    console->Show();

    // One typed line and what must follow from it. A null storedName or logged leaves out that
    // check, while a storedValue of "" demands that nothing was stored.
    struct Case {
        const char* typed;
        bool attendant;
        std::vector<std::string> printed;
        const char* storedName = nullptr;   // the parameter the command stores, and its value
        const char* storedValue = nullptr;
        const char* logged = nullptr;       // a log line that must be there
        bool quit = false;
    };
    const std::string refused = TConsole::kRefused;
    // A parameter the station applies only at its next start: setparam says so when it changes it.
    app->TParamMan::WatchParam("CONSOLE_R");
    // The cases share one station and build on each other: CONSOLE_A must hold 'c' before the
    // change to 'd' can be logged, and the second CONSOLE_R=5 is silent because the first stored
    // it. They also fix the parsing: "help" must match exactly, while "getparameter" passes as
    // getparam; "CONSOLE_A=b=c" stores "c" under CONSOLE_A; blanks around the '=' stay in name and
    // value. "%s%n" must come back as typed, which shows that input is not used as a format.
    const Case cases[] = {
        {"help", false, kHelp},
        {"HELP", false, {kUnknown}},
        {"help ", false, {kUnknown}},
        {"getparam", false, {"usage: getparam PARAM_NAME"}},
        {"getparam CONSOLE_X", false, {"CONSOLE_X=5"}},
        {"getparameter CONSOLE_X", false, {"CONSOLE_X=5"}},
        {"getparam CONSOLE_NONE", false, {"CONSOLE_NONE is not yet defined."}},
        {"getparam JACKPOT_DB_PASS", true, {"JACKPOT_DB_PASS=<hidden>"}},
        {"getparam %s%n", false, {"%s%n is not yet defined."}},
        {"setparam CONSOLE_A=1", false, {refused}, "CONSOLE_A", "", "Console: \"setparam\" refused"},
        {"setparam CONSOLE_A=b=c", true, {}, "CONSOLE_A", "c", "Console: setparam CONSOLE_A: '' -> 'c' by"},
        {"setparam CONSOLE_B = b", true, {}, "CONSOLE_B ", " b"},
        {"setparam CONSOLE_C", true, {kSetUsage}, "CONSOLE_C", ""},
        {"setparam CONSOLE_C=", true, {kSetUsage}, "CONSOLE_C", ""},
        {"setparam CONSOLE_A=d", true, {}, "CONSOLE_A", "d", "Console: setparam CONSOLE_A: 'c' -> 'd' by"},
        {"setparam CONSOLE_R=5", true, {"CONSOLE_R is stored; a restart of the station applies it."}, "CONSOLE_R", "5"},
        {"setparam CONSOLE_R=5", true, {}, "CONSOLE_R", "5"},   // no change: nothing to apply
        {"setparam JACKPOT_DB_PASS=new-secret", true, {}, "JACKPOT_DB_PASS", "new-secret",
         "Console: setparam JACKPOT_DB_PASS: '*****' -> '*****' by"},
        {"action X", false, {"Generating actions is not allowed in this build!"}},
        {"action", false, {kUnknown}},
        {"quit now", true, {kUnknown}},
        {"quit", false, {refused}, nullptr, nullptr, "Console: \"quit\" refused"},
        {"exit", false, {refused}},
        {"quit", true, {}, nullptr, nullptr, "Console: quit by", true},
        {"exit", true, {}, nullptr, nullptr, "Console: exit by", true},
        {"sas rxtx 1", true, {}},   // no "SAS1": nothing to switch, nothing printed
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << '"' << k.typed << "\" attendant " << k.attendant);
        // The rights are set before the marker, so whatever the change of rights prints is not
        // taken for the command's answer.
        Attendant(k.attendant);
        MarkOutput();
        Type(k.typed);
        EXPECT_EQ(Key(SDLK_RETURN), 0) << "keys are never consumed";
        // The console echoes the prompt and the typed line first, then the answer.
        std::vector<std::string> expected{std::string(":") + k.typed};
        expected.insert(expected.end(), k.printed.begin(), k.printed.end());
        EXPECT_EQ(Printed(), expected);
        if (k.storedName != nullptr) {
            EXPECT_EQ(Stored(k.storedName), k.storedValue);
        }
        if (k.logged != nullptr) {
            // The count runs over the log of the whole test, so each fragment has to be specific
            // enough to match one line of one case.
            EXPECT_EQ(log->Count(k.logged), 1) << k.logged;
        }
        // Checking also empties the queue, so a quit from this case cannot show up in the next
        // one.
        EXPECT_EQ(TakeQuit(), k.quit);
    }
    EXPECT_EQ(log->LevelOf("Console: setparam CONSOLE_A: 'c' -> 'd'"), LOG_INFO) << "a stored line";
    // Both the old and the new password contain this word and the parameter's name does not, so a
    // single leaked value would be counted.
    EXPECT_EQ(log->Count("secret"), 0) << "no secret value in the log";
    EXPECT_TRUE(commands.Calls().empty()) << "quit runs nothing; the application does the rest";
    wsfwk_sdl2::TAppParam* a = app->GetParam("CONSOLE_A", 8);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetCaption(), "");
    // Each change is in the change log once by the attendant at the console, a secret's values
    // masked (creating the secret wrote a row of the station's own before).
    Flush();
    // The changer's text goes on after this prefix, so just the beginning is compared below.
    const std::string prefix = app->GetOwnId() + " (console, ";
    const std::pair<const char*, const char*> changes[] = {
        {"CONSOLE_A", "c"}, {"CONSOLE_A", "d"}, {"JACKPOT_DB_PASS", "*****"}};
    for (const auto& [name, value] : changes) {
        size_t byConsole = 0;
        // The station's own rows appear in this list too; the prefix separates them from changes
        // typed at the console.
        for (const std::string& changer : stationtest::ChangersOf(app->GetOwnId(), name, value))
            if (changer.compare(0, prefix.size(), prefix) == 0) ++byConsole;
        EXPECT_EQ(byConsole, 1u) << name << " " << value;
    }
    EXPECT_TRUE(stationtest::ChangersOf(app->GetOwnId(), "JACKPOT_DB_PASS", "new-secret").empty())
        << "never the secret itself";
}

namespace {

// A module the station's SAS load only has to find.
class NamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// The station's own rows of the names go (a test leaves the database as it found it).
void DeleteOwnRows(const std::string& station, const std::vector<std::string>& names)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    // Bound to the station's id, so global rows with the same names stay.
    st->Prepare("DELETE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?");
    // The statement is prepared once and run for each name with new parameters; one commit at the
    // end covers all the deletions.
    for (const std::string& name : names) {
        st->Set(1, station);
        st->Set(2, name);
        st->Execute();
    }
    st.clear();
    tr->Commit();
}

} // namespace

// Each value the game takes only as the station starts (the board's and every stake's maximum
// bet, which stakes are enabled, the value of a credit, the wheel), set for this station at the
// service console: the station asks for the restart while the stored value differs from the one
// it plays with and plays on with that one; the restart applies every value and asks for nothing
// more (reading the global rows beside the station's own is no change), and the round takes the
// new limits. A value set to what is played with (a station's row equal to the global one) asks
// for nothing.
TEST_F(ServiceConsoleTest, AWatchedValueSetForTheStationAtTheConsoleIsAppliedByTheRestart)
{
    const std::vector<std::string> names = TStationSAS::IdentityAppliedAtStart();
    // Four single values and two for each stake. A name added to the list fails here, or at the
    // count check below, until the map has a pair for it.
    ASSERT_EQ(names.size(), 4u + 2u * TBets::kStakes);
    const std::string station = app->GetOwnId();
    // Rows left behind by a run that stopped early would count as this station's values and hide
    // the global ones.
    DeleteOwnRows(station, names);
    // What every station plays with, and what this one is set to: stake 1 alone enabled, with its
    // own maximum; the others' rows as they are played with.
    std::map<std::string, std::pair<std::string, std::string>> values = {
        {"MAX_BET_35_1", {"30", "50"}},        {"BILL_CURRENCY_TO_CREDIT", {"1", "2"}},
        {"BILL_CREDIT_TO_CURRENCY", {"100", "50"}}, {"IS_DOUBLE_ZERO", {"0", "1"}}};
    // Each pair is the global value played with, then the value set here. For n = 0 the maximum
    // goes from 30 to 40 and the enable from 0 to 1; for n = 1 the maximum goes to 41 and the
    // enable stays 0. Index 0 is the stake called 1 above.
    for (int n = 0; n < TBets::kStakes; ++n) {
        values["STAKE" + std::to_string(n) + "_MAX_BET_35_1"] = {"30", std::to_string(40 + n)};
        values["STAKE_" + std::to_string(n) + "_ENABLE"] = {"0", n == 0 ? "1" : "0"};
    }
    for (const std::string& name : names) {
        // Checked first because operator[] would silently add an empty pair for an unknown name.
        ASSERT_EQ(values.count(name), 1u) << name;
        app->CreateParam(name, values[name].first, GLOBAL, "", "");
    }
    Flush();
    TBets* bets = nullptr;
    TStationSAS* stationSas = nullptr;
    const stationtest::TempDir oldGames("console-sas");   // where the SAS module writes its files
    // The start: the bets take their limits, the SAS module reads the machine and watches its values.
    const auto startGame = [&] {
        // Runs once for each start. The modules belong to the application, so after a restart both
        // outer pointers are stale until this has run again.
        bets = new TBets();
        ASSERT_EQ(bets->Register(app.get(), "Bets1", nullptr), 0);
        ASSERT_EQ(bets->Load(nullptr), 0);
        // Looked up at each start, since Restart replaces the client and the SAS module keeps to
        // the locks of the current one.
        auto* client = dynamic_cast<stationtest::TestGameClient*>(app->FindModule("GameClient1"));
        ASSERT_NE(client, nullptr);
        (new NamedModule())->Register(app.get(), "MoneyAcceptor1", nullptr);
        app->CreateParam("OldGamesDir", oldGames.path(), CACHE, "", "");
        stationSas = new TStationSAS(&client->GetLocks());
        ASSERT_EQ(stationSas->Register(app.get(), "SAS1", nullptr), 0);
        SASStartData start;
        std::strncpy(start.port, "/dev/pts/999999", sizeof start.port - 1);
        start.portSpeed = 19200;
        start.address = 1;
        ASSERT_EQ(stationSas->Load(&start), 0);
    };
    // Tries one bet on number 7 and returns AddBet's result: 0 when taken, 2 when over the limit.
    // -9 means the spot was not found and matches no expected result. Clearing the bets keeps
    // attempts from adding up, so 40 followed by 41 tests two single bets and not 81.
    const auto straightUp = [&](int32_t amount) {
        int x = -1, y = -1;
        if (bets->GetNumberSpot(7, &x, &y) != 0)
            return -9;
        const int taken = bets->AddBet(x, y, amount);
        bets->ClearBets();
        return taken;
    };
    // An ASSERT inside the lambda leaves only the lambda; this wrapper ends the test as well,
    // before a null module is used.
    ASSERT_NO_FATAL_FAILURE(startGame());
    // With only the global rows present, the stored values are the ones played with.
    EXPECT_FALSE(app->IsRestartPending());

    console->Show();
    Attendant(true);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto& [played, set] = values[name];
        MarkOutput();
        Type("setparam " + name + "=" + set);
        Key(SDLK_RETURN);
        EXPECT_EQ(Stored(name), set) << "this station's own row";
        // For an equal pair, such as 0 and 0 for STAKE_1_ENABLE, just the stored row is checked
        // here: the pending flag may already be up because of an earlier name.
        if (set != played) {
            EXPECT_EQ(Printed().back(), TConsole::RestartAppliesText(name));
            EXPECT_TRUE(app->IsRestartPending());
        }
    }
    // The new maximum is in the database by now, but the running game still holds the value it
    // read at its start.
    EXPECT_EQ(stationSas->GetStateStore()->GetGameConfig("MAX_BET", 0), "30") << "played with until the restart";
    EXPECT_EQ(straightUp(31), 2) << "the board's maximum of 30 until the restart";
    Attendant(false);

    // From here to the end of startGame, bets and stationSas point to modules of the station that
    // has ended.
    Restart();
    ASSERT_NO_FATAL_FAILURE(startGame());
    EXPECT_FALSE(app->IsRestartPending()) << "the restart applied every value";
    for (const std::string& name : names) {
        // The station's own row wins over the global one: MAX_BET_35_1 reads 50 here while the
        // global row still holds 30. Reading that global row must not look like a change back to
        // 30.
        EXPECT_EQ(app->GetParam(name, 15)->AsString(), values[name].second) << name;
        wsfwk_sdl2::TAppParam* global = app->GetParam(wsfwk_sdl2::TParamMan::GlobalId(), name, GLOBAL);
        ASSERT_FALSE(global->IsNull()) << name;
        EXPECT_EQ(global->AsString(), values[name].first) << name;
    }
    EXPECT_FALSE(app->IsRestartPending()) << "the global rows read beside the station's own";
    // The parameters' own refresh, as the main loop runs it in the first seconds of a start.
    for (int pass = 0; pass < 3; ++pass)
        app->PollLogAndParams();
    Flush();
    EXPECT_FALSE(app->IsRestartPending()) << "after the parameters' refresh";
    // The round: stake 1 with this station's maximum, on the double-zero wheel.
    EXPECT_EQ(stationSas->GetStateStore()->GetGameConfig("MAX_BET", 0), "40");
    // A double-zero wheel has 38 numbers and a straight-up win returns 36 stakes: 36 / 38 =
    // 0.94737, or 9474 in hundredths of a percent.
    EXPECT_EQ(stationSas->GetStateStore()->GetRTP(0), 9474u);
    EXPECT_EQ(straightUp(40), 0) << "the stake's own maximum";
    EXPECT_EQ(straightUp(41), 2);
    // What the station plays with now is this station's value: the one before it asks for the
    // restart again.
    Attendant(true);
    console->Show();
    // 30 equals the global value, yet it is a change: the comparison is with the 50 applied at the
    // last start.
    Type("setparam MAX_BET_35_1=30");
    Key(SDLK_RETURN);
    Flush();
    EXPECT_TRUE(app->IsRestartPending());
    Attendant(false);
    DeleteOwnRows(station, names);
}

TEST_F(ServiceConsoleTest, SasTraceAndRunCommandWithoutEchoOrHistory)
{
    AddSas();
    console->Show();
    ConsoleInfo* c = console->GetConsoleInfo();
    const int commandsBefore = c->TotalCommands;

    Attendant(false);
    MarkOutput();
    // RunCommand prints the answer without the ":" echo a typed line gets, so the refusal is the
    // only line expected.
    console->RunCommand("sas rxtx 1");
    EXPECT_EQ(Printed(), std::vector<std::string>{TConsole::kRefused}) << "rights hold for RunCommand too";
    // The refusal comes before the module is reached.
    EXPECT_TRUE(sas->switches.empty());

    Attendant(true);
    MarkOutput();
    console->RunCommand("sas rxtx 1");
    console->RunCommand("sas rxtx 0");
    EXPECT_EQ(Printed(), (std::vector<std::string>{"sas rxtx enabled", "sas rxtx disabled"}));
    EXPECT_EQ(sas->switches, (std::vector<bool>{true, false}));
    EXPECT_EQ(c->TotalCommands, commandsBefore) << "no history entry";
}

namespace {

// A gesture event in short form. totalDy is measured from the press point and not from the
// previous event; negative values of totalDy and speedY point up.
struct Touch {
    int kind;
    int x, y;             // the press point
    int totalDy = 0;
    double speedY = 0;
};

} // namespace

TEST_F(ServiceConsoleTest, HandleDragsAndFlicksAndTouchesOnTheConsoleAreConsumed)
{
    ConsoleInfo* c = console->GetConsoleInfo();
    // Brings the console to its full height before each case, whatever the last one left: hidden,
    // partly open or still open.
    auto open = [&] {
        console->Show();
        CON_Show(c);
        for (int i = 0; i < 18 && c->Visible != CON_OPEN; ++i)
            Frame();
        ASSERT_EQ(c->RaiseOffset, 435);
    };
    auto touch = [&](const Touch& t) {
        TouchGesture g;
        g.kind = t.kind;
        g.start_x = t.x;
        g.start_y = t.y;
        g.total_dy = t.totalDy;
        g.speed_y = t.speedY;
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        event.user.code = 0x1010000 | 0x8;
        // data1 is a void pointer, so the gesture is first converted to its payload base, the type
        // the receiver can cast back to. The gesture lives on this stack frame, which is enough
        // because Ioctl handles it before returning.
        event.user.data1 = static_cast<wsfwk_sdl2::TSharedEventPayload*>(&g);
        return console->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&event));
    };
    using G = TouchGesture;
    struct Case {
        const char* name;
        std::vector<Touch> touches;
        std::vector<int32_t> results;
        bool shown;
        int height;
        int state;
    };
    // Heights follow from the full 435: a drag of -100 leaves 335, one of -40 leaves 395, and -500
    // goes past the top and hides the console. A flick needs both distance and speed: -60 at -300
    // hides, -100 at -20 is too slow, -40 at -900 too short. The event that ends a drag answers 0,
    // whereas the release of a plain press on the console answers 1. The handle begins at x = 615,
    // so 640 grips it and 665 is beside it.
    const Case cases[] = {
        {"a press on the console is consumed", {{G::kPress, 100, 100}, {G::kRelease, 100, 100}}, {1, 1}, true, 435,
         CON_OPEN},
        {"a press below it is not", {{G::kPress, 100, 600}}, {0}, true, 435, CON_OPEN},
        {"a drag past the top hides", {{G::kPress, 640, 430}, {G::kUp, 640, 430, -300}, {G::kUp, 640, 430, -500}},
         {1, 1, 0}, false, 0, CON_CLOSING},
        {"a slow drag leaves it partly open",
         {{G::kPress, 620, 450}, {G::kUp, 620, 450, -100, -20}, {G::kRelease, 620, 450, -100, -20}}, {1, 1, 0}, true,
         335, CON_OPEN},
        {"a quick flick up hides", {{G::kPress, 640, 420}, {G::kUp, 640, 420, -60}, {G::kRelease, 640, 420, -60, -300}},
         {1, 1, 0}, false, 0, CON_CLOSING},
        {"a drag by less than 50 pixels is no flick",
         {{G::kPress, 640, 420}, {G::kUp, 640, 420, -40}, {G::kRelease, 640, 420, -40, -900}}, {1, 1, 0}, true, 395,
         CON_OPEN},
        {"a press just beside the handle does not drag", {{G::kPress, 665, 420}, {G::kUp, 665, 420, -300}}, {1, 1},
         true, 435, CON_OPEN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        open();
        std::vector<int32_t> results;
        for (const Touch& t : k.touches)
            results.push_back(touch(t));
        EXPECT_EQ(results, k.results);
        EXPECT_EQ(console->IsShown(), k.shown);
        EXPECT_EQ(c->RaiseOffset, k.height);
        EXPECT_EQ(c->Visible, k.state);
        // Holds even for the case that hides without a release: hiding has to end the drag too.
        EXPECT_FALSE(console->IsDragging());
    }

    // Partly open: a touch below the shown part is not the console's; a flick down opens it fully.
    open();
    touch({G::kPress, 640, 430});
    // 435 - 135 = 300 is the new lower edge, so the press at y = 320 further down is outside the
    // console.
    touch({G::kDown, 640, 430, -135});
    touch({G::kRelease, 640, 430, -135});
    ASSERT_EQ(c->RaiseOffset, 300);
    EXPECT_EQ(touch({G::kPress, 100, 320}), 0);
    EXPECT_EQ(touch({G::kPress, 640, 300}), 1);
    EXPECT_EQ(touch({G::kDown, 640, 300, 80}), 1);
    // The drag starts from the current height: 300 + 80 = 380.
    EXPECT_EQ(c->RaiseOffset, 380);
    // At 80 pixels and speed 400 this release is a flick; the console goes back to CON_OPENING and
    // the frames below finish the slide.
    touch({G::kRelease, 640, 300, 80, 400});
    EXPECT_EQ(c->Visible, CON_OPENING);
    for (int i = 0; i < 18; ++i)
        Frame();
    EXPECT_EQ(c->RaiseOffset, 435);

    // Keys are passed on; the player keyboard's key 246 is the console's, others are not.
    EXPECT_EQ(Key(SDLK_RETURN), 0);
    SDL_Event player{};
    player.type = SDL_USEREVENT;
    player.user.code = 0x20001;
    for (int value : {246, 245}) {
        player.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(value));
        EXPECT_EQ(console->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&player)),
                  value == 246 ? 1 : 0);
    }
    console->Hide();
    player.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(246));
    EXPECT_EQ(console->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&player)), 0)
        << "hidden, it takes nothing";
}

TEST_F(ServiceConsoleTest, LogLinesAreQueuedAndPrintedAsTheyAreByTheDrawStep)
{
    console->Show();
    ConsoleInfo* c = console->GetConsoleInfo();
    // The percent signs show that a log line is printed as text and never taken as a format.
    console->ShowLogLine("100% done: %s %n %d");
    EXPECT_STRNE(c->ConsoleLines[0], "100% done: %s %n %d") << "nothing printed outside the draw step";
    Frame();
    EXPECT_STREQ(c->ConsoleLines[0], "100% done: %s %n %d");

    std::string longLine;
    for (int i = 0; i < 200; ++i)
        longLine += static_cast<char>('A' + i % 26);
    console->ShowLogLine(longLine);
    Frame();
    EXPECT_EQ(std::string(c->ConsoleLines[0]), longLine.substr(0, 126)) << "cut to 126, within one row of 127";

    // Of the 150 lines the last 100 survive, 51 to 150. With the newest at index 0, index 99 holds
    // 150 - 99 = 51.
    for (int i = 1; i <= 150; ++i)
        console->ShowLogLine("queued " + std::to_string(i));
    EXPECT_EQ(console->PendingLines().size(), TConsole::kMaxPendingLines);
    Frame();
    EXPECT_TRUE(console->PendingLines().empty());
    EXPECT_STREQ(c->ConsoleLines[0], "queued 150");
    EXPECT_STREQ(c->ConsoleLines[99], "queued 51") << "the oldest fell out of the queue";
}

TEST_F(ServiceConsoleTest, TextureIsUpdatedOnlyWhenTheConsoleChanged)
{
    console->Show();
    for (int i = 0; i < 18; ++i)
        Frame();
    // Taken after the slide has ended, since opening the console causes uploads of its own.
    uint64_t uploads = console->GetUploads();
    ASSERT_GT(uploads, 0u);
    // 100 ms is too short for the cursor to blink; the 600 ms used below is long enough.
    clock.Advance(100);
    Frame();
    Frame();
    EXPECT_EQ(console->GetUploads(), uploads) << "nothing changed, nothing uploaded";

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // Each change must cost exactly one upload, in the first frame after it; the second frame must
    // find nothing new.
    const Change changes[] = {
        {"a log line", [&] { console->ShowLogLine("one more"); }},
        {"a typed key", [&] { Key('z'); }},
        {"the cursor's blink", [&] { clock.Advance(600); }},
        {"a scroll", [&] { Key(SDLK_PAGEUP); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        Frame();
        EXPECT_EQ(console->GetUploads(), uploads + 1);
        uploads = console->GetUploads();
        Frame();
        EXPECT_EQ(console->GetUploads(), uploads);
    }
}

TEST_F(ServiceConsoleTest, LogLinesFromAnotherThreadWhileTheDrawStepRuns)
{
    console->Show();
    ConsoleInfo* c = console->GetConsoleInfo();
    constexpr int kLines = 3000;
    std::thread writer([&] {
        for (int i = 1; i <= kLines; ++i)
            console->ShowLogLine("log " + std::to_string(i));
    });
    // The frames are drawn on this thread while the writer fills the queue. The queue may drop old
    // lines when the writer is faster, so no count of printed lines is expected. The last line is
    // certain to arrive, because nothing comes after it to push it out.
    const bool seen = stationtest::WaitFor([&] {
        Frame();
        return std::string(c->ConsoleLines[0]) == "log " + std::to_string(kLines);
    });
    // Joined before the result is checked: destroying a thread that is still joinable would end
    // the process.
    writer.join();
    EXPECT_TRUE(seen) << "the last line never reached the console";
}

TEST_F(ServiceConsoleTest, OpenConsoleWithLogLinesAndHandle)
{
    console->Show();
    // The minute's digit repeats after ten lines, which keeps the time stamps equally wide.
    for (int i = 0; i < 30; ++i)
        console->ShowLogLine("Mon Dec 14 03:0" + std::to_string(i % 10) + ":00 2026: INFO: station log line " +
                             std::to_string(i));
    // Typed without Enter, so the text stays in the command line and is in the picture.
    Type("getparam TERMINAL_FLAVOUR");
    for (int i = 0; i < 18; ++i)
        Frame();
    const guitest::Shot shot = canvas->Capture();
    shot.Save("service-console");
    const guitest::Colour blue{0, 0, 90, 255};
    // From row 460 down to 1024, the canvas's last row. The strip of 25 rows above it is checked
    // only to x = 600, because the handle hangs below the console's edge from x = 615.
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, 460, 1280, 564}, blue)) << "the player screen below";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, 435, 600, 25}, blue));
    const SDL_Rect handle = console->HandleRect();
    EXPECT_EQ(handle.x, 615);
    EXPECT_EQ(handle.y, 410);
    EXPECT_FALSE(guitest::RegionIs(shot, SDL_Rect{handle.x + 20, 440, 10, 10}, blue)) << "the handle below the edge";
    const SDL_Rect area{0, 0, 1280, 435};
    // Looks for black ink within the console's area alone, so the box spans from the oldest
    // visible log line to the command line.
    const SDL_Rect text = guitest::InkBox(shot, guitest::Colour{0, 0, 0, 255}, 8, &area);
    EXPECT_GE(text.x, 4);
    EXPECT_LE(text.x, 6) << "text from the left margin";
    // Row 419 or lower, within 16 pixels of the console's edge at 435.
    EXPECT_GE(text.y + text.h, 435 - 16) << "the command line in the bottom row";
    EXPECT_LE(text.y, 16) << "thirty log lines fill it to the top";
}

} // namespace consoletest
