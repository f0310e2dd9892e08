// The file command service on a station: the command directory (stale files, first lines, files
// still being written, a missing or impossible directory, entries it must not trust), the commands
// with their effects and log lines, the payout and its one handpay commit, FORGET with the master
// simulator, the USB stick through the recording runner, and the module's end.
#include "FileCmdSrvFixture.h"
#include "support/db/ChangeLogRows.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "drv/console/FileCommandRules.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/SharedStatusText.h"
#include "fwk/core/TAppParam.h"
#include "game/keys/TAdminKeySystem.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"
#include "support/game/RecordingDevices.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace filecmdtest {
namespace {

constexpr uint32_t kGeneral = 1;
constexpr uint32_t kOutOfOrder = 4;

// Moves the manual clock on in step with real time while the main thread waits for the master's
// answer (the master link keeps its time on the clock seam).
class Ticker {
public:
    explicit Ticker(MyUtils::ManualTimeSource& clock)
        : mThread([this, &clock] {
              while (!mStop.load()) {
                  clock.Advance(1);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~Ticker()
    {
        // The flag has to be set before the join, or the loop would never end and the join would
        // never return.
        mStop = true;
        mThread.join();
    }

private:
    // Declared before mThread, because members are initialised in this order and the thread reads
    // the flag as soon as it starts.
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as present itself, whether or not its
    // target exists.
    return ::lstat(path.c_str(), &st) == 0;
}

// Order and repeats are kept, so comparing with a list of one name also proves that the action
// came exactly once.
std::vector<std::string> Names(const std::vector<std::pair<std::string, int64_t>>& seen)
{
    std::vector<std::string> names;
    for (const auto& s : seen)
        names.push_back(s.first);
    return names;
}

// ---- the command directory ---------------------------------------------------------------------

TEST_F(FileCmdSrvTest, EveryLineOfEachNewFileRunsInOrderAndEveryFileIsRemoved)
{
    // Made by hand, because the service creates the directory only once it runs and the stale file
    // has to be there before that.
    ASSERT_EQ(::mkdir(Cmd().c_str(), 0770), 0);
    std::ofstream(Cmd() + "/stale") << "LOCK\n";
    LoadService();
    // Checked without waiting for a scan: the old files must be gone by the time LoadService
    // returns.
    EXPECT_FALSE(Exists(Cmd() + "/stale")) << "a file from before the start is removed";
    Scans();
    EXPECT_FALSE(Locked(kGeneral)) << "... and never run";

    // The end state tells the lines apart: LOCK sets lock 1, UNLOCK clears it, the third line sets
    // lock 4. Had only the first line run, 1 would be held and 4 free.
    Command("LOCK\nUNLOCK\nOUT_OF_ORDER_LOCK\n");
    Scans();
    EXPECT_FALSE(Locked(kGeneral)) << "the second line ran after the first";
    EXPECT_TRUE(Locked(kOutOfOrder)) << "the third line ran too";
    EXPECT_FALSE(Exists(Cmd() + "/command_file"));
    const auto lines = log->Lines();
    std::vector<std::string> received;
    for (const auto& [level, text] : lines)
        if (text.find("received from File") != std::string::npos)
            received.push_back(text);
    EXPECT_EQ(received, (std::vector<std::string>{"Command 'LOCK' received from File", "Command 'UNLOCK' received from File",
                                                  "Command 'OUT_OF_ORDER_LOCK' received from File"}));

    // Called directly to clear what the first file left, so that the next LOCK is seen to act on
    // an unlocked station.
    service->ParseCommand("OUT_OF_ORDER_UNLOCK");
    Command("\nLOCK\n");
    Scans();
    EXPECT_TRUE(Locked(kGeneral)) << "an empty line carries no command; the line after it runs";
    EXPECT_FALSE(Exists(Cmd() + "/command_file"));

    // The expected end is the same whichever of the two files is read first, as the commands are
    // aimed at different locks.
    Command("UNLOCK\n", "first");
    Command("OUT_OF_ORDER_LOCK\n", "second");
    Scans();
    EXPECT_FALSE(Locked(kGeneral));
    EXPECT_TRUE(Locked(kOutOfOrder)) << "two files, two commands";
}

TEST_F(FileCmdSrvTest, ALineWithABadArgumentIsNamedSoAndTheLinesAfterItStillRun)
{
    LoadService();
    Scans();
    // There must be credits to pay, or an unchanged amount at the end would prove nothing about
    // the refused PAYOUT.
    Give(500);
    // Three bad lines in different ways: an amount below zero, an argument to a command that takes
    // none (the whole rest 'extra args' is reported), and a message without text. The plain LOCK
    // at the end shows that reading went on past all of them.
    Command("PAYOUT -5\nLOCK extra args\nSHOW_MESSAGEBOX\nLOCK\n");
    Scans();
    EXPECT_EQ(log->LevelOf("PAYOUT: bad amount '-5'"), 2564);
    EXPECT_EQ(log->LevelOf("LOCK: bad argument 'extra args'"), 2564);
    EXPECT_EQ(log->LevelOf("SHOW_MESSAGEBOX: bad argument"), 2564);
    EXPECT_EQ(log->Count("Unknown command 'PAYOUT"), 0) << "PAYOUT is a command; its argument is what is wrong";
    EXPECT_EQ(log->Count("Command 'LOCK extra args' received from File"), 1) << "the line after a bad one is read";
    EXPECT_TRUE(Locked(kGeneral)) << "the last line ran";
    EXPECT_FALSE(service->IsPayoutPending());
    EXPECT_EQ(client->ledger.GetCashoutAmount(false), 500) << "a bad amount pays nothing";
}

TEST_F(FileCmdSrvTest, AFileWithoutLineFeedWaitsWhileItWasJustChanged)
{
    LoadService();
    Scans();
    std::ofstream(Cmd() + "/partial") << "LOCK";
    // The service judges "just changed" by the manual clock, so the file's time is set to that
    // clock; the real time given by the file system would bear no relation to it.
    const struct timeval now[2] = {{clock.Now(), 0}, {clock.Now(), 0}};
    ASSERT_EQ(::utimes((Cmd() + "/partial").c_str(), now), 0);
    Scans();
    EXPECT_FALSE(Locked(kGeneral));
    EXPECT_TRUE(Exists(Cmd() + "/partial")) << "left for a later scan";
    // Only the clock moves. The file's time stays, so the file is now three seconds old without
    // having been written again.
    clock.Advance(3000);
    Scans();
    EXPECT_TRUE(Locked(kGeneral)) << "taken once it stayed unchanged";
    EXPECT_FALSE(Exists(Cmd() + "/partial"));
}

TEST_F(FileCmdSrvTest, AMissingDirectoryIsCreatedAndOneThatCannotBeDisablesTheModule)
{
    LoadService();
    Scans();
    ASSERT_TRUE(std::filesystem::is_directory(Cmd()));
    EXPECT_EQ(log->LevelOf("Can not open directory '" + Cmd() + "' -> creating it!"), 2563);
    Command("LOCK\n");
    Scans();
    EXPECT_TRUE(Locked(kGeneral));
    // The first service has to go before the second is loaded, since both are registered under the
    // same module name.
    service->Unregister();
    service = nullptr;

    // A regular file as the parent makes creating CMD below it fail for every user. Taking away
    // permissions would not stop root.
    std::ofstream(oldGames / "plain") << "a file, not a directory\n";
    app->CreateParam("OldGamesDir", oldGames / "plain", 1, "", "");
    LoadService();
    // The wait has to pump: the thread only posts an empty line, and the module is disabled when
    // the main queue handles it.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        Pump();
        return !service->IsEnabled();
    })) << "the module never disabled itself";
    EXPECT_EQ(log->LevelOf("Can not create directory '" + oldGames / "plain/CMD" + "' -> disabling module"), 2563);
    EXPECT_EQ(log->Count("handleLineRead got empty line - disabling module"), 1);
    // One line comes from the first service, ended by Unregister, the other from the second, whose
    // thread must end on its own.
    EXPECT_TRUE(stationtest::WaitFor([&] { return log->Count("terminating FileCheck thread!") == 2; }));
}

TEST_F(FileCmdSrvTest, LinksFifosForeignFilesAndAnOpenDirectoryAreNotTrusted)
{
    LoadService();
    Scans();
    // The target holds a valid command, so a service that followed the link would set the lock.
    std::ofstream(oldGames / "target") << "LOCK\n";
    ASSERT_EQ(::symlink((oldGames / "target").c_str(), (Cmd() + "/link").c_str()), 0);
    // Opening a fifo for reading normally blocks until a writer comes. If the service did that,
    // the scan count would stand still and Scans() would fail.
    ASSERT_EQ(::mkfifo((Cmd() + "/fifo").c_str(), 0600), 0);
    Scans();
    EXPECT_FALSE(Locked(kGeneral));
    EXPECT_FALSE(Exists(Cmd() + "/link"));
    EXPECT_FALSE(Exists(Cmd() + "/fifo"));
    EXPECT_TRUE(Exists(oldGames / "target")) << "the link's target is left alone";
    EXPECT_EQ(log->LevelOf("'" + Cmd() + "/link' (a symbolic link"), 2564);
    EXPECT_EQ(log->LevelOf("'" + Cmd() + "/fifo' (not a regular file"), 2564);
    EXPECT_EQ(log->Count("received from File"), 0) << "nothing was read";

    // Giving a file to another owner takes root, so this part is left out for an ordinary user.
    if (::geteuid() == 0) {
        Command("LOCK\n", "foreign");
        ASSERT_EQ(::chown((Cmd() + "/foreign").c_str(), 12345, 12345), 0);
        Scans();
        EXPECT_FALSE(Locked(kGeneral));
        EXPECT_EQ(log->LevelOf("'" + Cmd() + "/foreign' (a foreign owner, owner uid 12345) removed unread"), 2564);
    }

    ASSERT_EQ(::chmod(Cmd().c_str(), 0777), 0);
    Command("LOCK\n");
    // More than one scan has to pass over the directory, or a message repeated on each scan would
    // not be noticed.
    Scans(3);
    EXPECT_FALSE(Locked(kGeneral));
    EXPECT_TRUE(Exists(Cmd() + "/command_file"));
    EXPECT_EQ(log->Count("is writable by everyone; no command is taken from it"), 1) << "said once, not every scan";
    // The command file was left in place, so it runs now without being written again, unlike the
    // links and foreign files, which were removed.
    ASSERT_EQ(::chmod(Cmd().c_str(), 0770), 0);
    Scans();
    EXPECT_TRUE(Locked(kGeneral)) << "trusted again";
}

// ---- commands ----------------------------------------------------------------------------------

TEST_F(FileCmdSrvTest, EachKeywordHasItsEffectAndItsLogLine)
{
    LoadService();
    // Each row is one call of ParseCommand. A null action means that none of the watched actions
    // may be posted. The lower-case row shows that case does not matter, while the blank before
    // RESTART makes it an unknown command: the keyword has to begin at the first character.
    const struct {
        const char* line;
        const char* action;    // posted, or null
        const char* logLine;   // written after "Command '...' received from File", or null
        int level;
    } cases[] = {
        {"TOUCH_CALIB", "StartTouchCalibration", "Starting touch calibration...", 2563},
        {"OPEN_EXTERNAL_MEMORY_PANEL", "OnShowExternalMemory", nullptr, 0},
        {"auto_start_usb_update", "OnUSBUpdateRequest", nullptr, 0},
        {"OPEN_ADMIN_MENU_FULL_ACCESS", nullptr, "OPEN_ADMIN_MENU_FULL_ACCESS refused", 2564},
        {"ACCEPT_EXTERNAL_MEMORY_SN", nullptr, "Accepting current external memory serial number...", 2563},
        {"RESET_EXTERNAL_MEMORY", nullptr, "Reset current external memory to 0 values...", 2563},
        {" RESTART", nullptr, "Unknown command ' RESTART'.", 2564},
        {"FROBNICATE", nullptr, "Unknown command 'FROBNICATE'.", 2564},
        {"SHOW_MESSAGEBOX", "SystemMessage", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Counted per row as a difference, so lines already in the log cannot pass for this
        // command's own.
        const int before = log->Count(std::string("Command '") + c.line + "' received from File");
        EXPECT_EQ(service->ParseCommand(c.line), 0);
        const auto seen = Seen();
        EXPECT_EQ(Names(seen), c.action ? std::vector<std::string>{c.action} : std::vector<std::string>{});
        EXPECT_EQ(log->Count(std::string("Command '") + c.line + "' received from File"), before + 1);
        if (c.logLine != nullptr) {
            EXPECT_EQ(log->LevelOf(c.logLine), c.level);
        }
    }
    EXPECT_EQ(app->GetShellMode(), 0) << "no command above restarts";

    // The total number of log lines is compared, which catches a line of whatever wording.
    const size_t lines = log->Lines().size();
    service->ParseCommand("TELLON");
    service->ParseCommand("tellOff");
    EXPECT_EQ(log->Lines().size(), lines) << "TELLON and TELLOFF leave no trace";
    EXPECT_TRUE(Seen().empty());
}

TEST_F(FileCmdSrvTest, RestartInAnyCaseQuitsWithTheRestartMode)
{
    LoadService();
    // This leaves the application closing, so TearDown joins the draw thread before it touches the
    // modules.
    service->ParseCommand("restart");
    EXPECT_EQ(app->GetShellMode(), 2);
    EXPECT_TRUE(app->IsClosing());
    EXPECT_EQ(log->LevelOf("Restarting playstation..."), 2563);
}

TEST_F(FileCmdSrvTest, LocksAndTheOutOfOrderStateFollowTheCommands)
{
    LoadService();
    service->ParseCommand("LOCK");
    EXPECT_TRUE(Locked(kGeneral));
    EXPECT_EQ(log->LevelOf("Station is going to LOCK PLAY..."), 2563);
    service->ParseCommand("UNLOCK");
    EXPECT_FALSE(Locked(kGeneral));

    // Out of order as the operator sets it: the parameter, then the lock, which holds while it reads 1.
    app->RegisterParamInt("OUT_OF_ORDER", 1, 8, "", "");
    service->ParseCommand("OUT_OF_ORDER_LOCK");
    // A second lock on top, so that the one OUT_OF_ORDER_UNLOCK below is seen to clear both.
    service->ParseCommand("LOCK");
    EXPECT_TRUE(Locked(kOutOfOrder));
    EXPECT_EQ(log->LevelOf("Station is going to OUT OF ORDER lock..."), 2563);
    service->ParseCommand("OUT_OF_ORDER_UNLOCK");
    EXPECT_FALSE(Locked(kOutOfOrder)) << "the parameter is 0 before the lock is cleared";
    EXPECT_FALSE(Locked(kGeneral));
    EXPECT_EQ(app->ReadTextParam("OUT_OF_ORDER", 15), "0");
    EXPECT_EQ(log->Count("Station is going from OUT OF ORDER lock to OPERATIONAL state..."), 1);

    // The setting the command changed is in the change log under the command's sender.
    app->TParamMan::Poll();
    // An empty task as a barrier: the database queue runs in order, so when this returns the
    // change queued by Poll has been written.
    app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
    EXPECT_EQ(stationtest::ChangersOf(app->GetAppId(), "OUT_OF_ORDER", "0"),
              std::vector<std::string>{app->GetAppId() + " (command file 'command_file')"});

    // With just the general lock set, OUT_OF_ORDER_UNLOCK acts as a plain UNLOCK and says so in a
    // log line of its own.
    service->ParseCommand("LOCK");
    service->ParseCommand("OUT_OF_ORDER_UNLOCK");
    EXPECT_EQ(log->Count("Station is going only to UNLOCK PLAY, because it is not in OUT OF ORDER LOCK..."), 1);
    EXPECT_FALSE(Locked(kGeneral));
    // The common start of the state lines is counted, so the next call is caught whichever of them
    // it writes.
    const int stateLines = log->Count("Station is going");
    service->ParseCommand("OUT_OF_ORDER_UNLOCK");
    EXPECT_EQ(log->Count("Station is going"), stateLines) << "nothing set: no state line";
    EXPECT_EQ(app->ReadTextParam("OUT_OF_ORDER", 15), "0");
}

TEST_F(FileCmdSrvTest, AMessageFromTheDirectoryShowsItsTextForTenSeconds)
{
    LoadService();
    Scans();
    Command("SHOW_MESSAGEBOX Hello\n");
    Scans();
    const auto seen = Seen();
    ASSERT_EQ(Names(seen), std::vector<std::string>{"SystemMessage"});
    // The action's number carries the address of the message object, so it is cast back to reach
    // text and duration.
    const auto* message = reinterpret_cast<const SharedStatusText*>(static_cast<intptr_t>(seen[0].second));
    // The text is everything after the 15 characters of the keyword, so the separating blank stays
    // in front.
    EXPECT_EQ(message->GetText(), " Hello");
    EXPECT_EQ(message->GetValue(), 10000);
    // The line is logged twice, first as read from the file and then as the parsed keyword. The
    // closing quote in the searched text keeps the two counts apart.
    EXPECT_EQ(log->Count("Command 'SHOW_MESSAGEBOX Hello' received from File"), 1);
    EXPECT_EQ(log->Count("Command 'SHOW_MESSAGEBOX' received from File"), 1);

    // From the directory a message needs a text. The bad line is replaced by 'command_error',
    // which then runs as an unknown command, so no message appears.
    Command("SHOW_MESSAGEBOX\n");
    Scans();
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(log->LevelOf("Unknown command 'command_error'."), 2564);
}

TEST_F(FileCmdSrvTest, ThePinCommandOpensThePinDialogWithCheckedRightsAndForgetsThePin)
{
    LoadService();
    Scans();
    // 47 + 4 = 51 flags, the length that is accepted. The third case drops the first one, and the
    // remaining 50 are refused.
    const std::string rights = std::string(47, 'n') + "yyyy";
    // The blank after the PIN decides: "4711 " with nothing behind it opens with the default
    // rights, "4711" without it is refused.
    const struct {
        std::string text;
        bool opens;
        std::string rights;
    } cases[] = {
        {std::string(filecmd::kPinCommand) + " 4711 " + rights, true, rights},
        {std::string(filecmd::kPinCommand) + " 4711 ", true, filecmd::kDefaultPinRights},
        {std::string(filecmd::kPinCommand) + " 4711 " + rights.substr(1), false, ""},
        {std::string(filecmd::kPinCommand) + " 4711", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for each case, so the size below counts this case's requests alone.
        gui->requests.clear();
        Command(c.text + "\n", "pin");
        Scans();
        ASSERT_EQ(gui->requests.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(gui->requests[0].pin, "4711");
            EXPECT_EQ(gui->requests[0].rights, c.rights);
            EXPECT_EQ(gui->requests[0].origin, "the command file 'pin'");
        }
        EXPECT_EQ(service->Pin(), "") << "the PIN is not kept";
    }
    EXPECT_EQ(log->Count("4711"), 0) << "the PIN never reaches the log";
    // Each of the four lines is logged with its argument masked, the refused ones too; the two
    // refused ones then appear as 'command_error'.
    EXPECT_EQ(log->Count(std::string("Command '") + filecmd::kPinCommand + " ****' received from File"), 4);
    EXPECT_EQ(log->Count("Unknown command 'command_error'."), 2);
}

// ---- payout ------------------------------------------------------------------------------------

TEST_F(FileCmdSrvTest, APayoutThatTurnsIntoAHandpayIsCommittedOnceASecondLater)
{
    LoadService();
    Scans();
    Give(500);
    Command("PAYOUT\n");
    Scans();   // the payout starts, turns into a handpay, and "DoHandpay" schedules the commit
    ASSERT_TRUE(keys->IsHandpayPending());
    EXPECT_FALSE(service->IsPayoutPending()) << "one commit per PAYOUT";
    app->PostAction("DoHandpay", nullptr, wsfwk_sdl2::AHT_ANY);   // a second one schedules nothing
    Pump();
    EXPECT_EQ(log->Count("FileCommand: Handpay condition detected, resetting handpay"), 1);
    // The limit is exclusive: at exactly 1000 ms nothing is paid yet, and one more millisecond
    // makes the commit due.
    clock.Advance(1000);
    Pump();
    EXPECT_TRUE(keys->IsHandpayPending()) << "not before its second is over";
    clock.Advance(1);
    Pump();
    Pump();
    EXPECT_FALSE(keys->IsHandpayPending());
    EXPECT_EQ(client->ledger.GetCashoutAmount(false), 0);
    // The origin follows the command from the file to the booking. The owner is the user running
    // the test, who wrote the file.
    EXPECT_EQ(log->Count("Attendant handpay of 500 credits paid; origin: command file 'command_file' (owner uid " +
                         std::to_string(::geteuid()) + ")"),
              1);
    EXPECT_EQ(log->LevelOf("FileCommandService: PAYOUT from the command file 'command_file'"), 2563);
}

TEST_F(FileCmdSrvTest, APayoutThatCannotStartLeavesALaterHandpayToTheAttendant)
{
    LoadService();
    // There are no credits, so the payout cannot start. Its pending mark must not survive that, or
    // the next handpay would be committed as if this command had asked for it.
    service->ParseCommand("PAYOUT");
    EXPECT_FALSE(service->IsPayoutPending());
    EXPECT_EQ(Names(Seen()), std::vector<std::string>{"MessageCannotPayoutZero"});
    Give(300);
    ASSERT_EQ(client->ledger.StartHandpay(), 0);   // the player's own cash-out to the attendant
    Pump();
    // Five times the one-second delay of a scheduled commit, so one that had been set up by
    // mistake would have run by now.
    clock.Advance(5000);
    Pump();
    Pump();
    EXPECT_TRUE(keys->IsHandpayPending()) << "no commit without the command";
    EXPECT_EQ(client->ledger.GetCashoutAmount(false), 300);
    EXPECT_EQ(log->Count("Handpay condition detected"), 0);
}

// ---- forget ------------------------------------------------------------------------------------

TEST_F(FileCmdSrvTest, ForgetRegistersThePlatformAsksTheMasterAndRestarts)
{
    // The number becomes the last part of the directory name after "10.5.10.", so the test is
    // skipped when it cannot serve as the last part of an address.
    const int number = app->GetOwnInstance().TYPE_NUMBER;
    if (number < 1 || number > 254)
        GTEST_SKIP() << "the test database gave this station the number " << number;
    AddWheel();
    ::setenv("FORGET_HOMES_DIR", "/srv/homes/", 1);
    LoadService();
    service->ParseCommand("FORGET");
    EXPECT_EQ(log->LevelOf("Clearing playboard number and restarting..."), 2563);
    Pump();
    EXPECT_EQ(app->GetShellMode(), 0) << "the main loop goes on while the database works";
    // The database's queue runs in order: once a later task ran, the registration is done.
    app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
    clock.Advance(51);   // the next look of the waiting task
    {
        // Lives only around this Pump, in which the main thread waits for the master's answer and
        // cannot move the clock itself. At the end of the block the ticking thread is joined, so
        // the clock stands still again.
        Ticker ticker(clock);
        Pump();
    }
    EXPECT_EQ(app->GetShellMode(), 2);
    EXPECT_EQ(log->Count("did not finish within"), 0) << "it followed the registration, not the 5 s";
    const auto calls = sim->WaitForCalls("RunScriptDetach", 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].params.find("sleep 3; rm -rf '/srv/homes/10.5.10." + std::to_string(number) + "'"),
              std::string::npos)
        << calls[0].params;
}

TEST_F(FileCmdSrvTest, ForgetIsRefusedForHostileOrMissingParts)
{
    AddWheel();
    LoadService();
    // Homes directory and prefix end up between single quotes in a shell command for the master. A
    // quote in either would end the quoting and turn the rest into further commands, and a missing
    // homes directory would leave a path that starts with the prefix.
    const struct {
        const char* homes;   // null: not set
        const char* prefix;
    } cases[] = {
        {nullptr, "10.5.10."},
        {"/srv/homes/", "10.5.10. / #"},
        {"/srv/homes/", "10.5.10.'; reboot; '"},
        {"/srv/ho'mes/", "10.5.10."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        if (c.homes)
            ::setenv("FORGET_HOMES_DIR", c.homes, 1);
        else
            ::unsetenv("FORGET_HOMES_DIR");
        app->CreateParam("NETWORK_ADDR_WITHOUT_NUMBER", c.prefix, 1, "", "");
        service->ParseCommand("FORGET");
        // Longer than the five seconds after which an accepted FORGET goes on without the
        // database, so a command that is merely waiting cannot pass for a refused one.
        clock.Advance(6000);
        Pump();
        Pump();
        EXPECT_EQ(app->GetShellMode(), 0);
    }
    // One refusal for each of the four cases.
    EXPECT_EQ(log->Count("FORGET refused"), 4);
    EXPECT_TRUE(sim->Calls("RunScriptDetach").empty());
}

TEST_F(FileCmdSrvTest, ForgetGoesOnAfterFiveSecondsWhenTheDatabaseDoesNotAnswer)
{
    const int number = app->GetOwnInstance().TYPE_NUMBER;
    if (number < 1 || number > 254)
        GTEST_SKIP() << "the test database gave this station the number " << number;
    AddWheel();
    ::setenv("FORGET_HOMES_DIR", "/srv/homes/", 1);
    LoadService();
    TDBManager* db = app->GetDBManager();
    // Closed before the command, so its registration task cannot finish and only the time limit
    // can let FORGET go on.
    ASSERT_TRUE(db->CloseDatabase(stationtest::BoundMs()));
    service->ParseCommand("FORGET");
    Pump();
    clock.Advance(4999);
    Pump();
    EXPECT_EQ(app->GetShellMode(), 0) << "the main loop went on while the database task waited";
    // 4999 + 51 = 5050 ms in all, which is past the limit of 5000 ms and also far enough for the
    // waiting task to look again.
    clock.Advance(51);
    {
        Ticker ticker(clock);
        Pump();
    }
    EXPECT_EQ(app->GetShellMode(), 2);
    EXPECT_EQ(log->LevelOf("the registration of FORGET did not finish within 5000 ms; going on"), 2564);
    EXPECT_EQ(sim->WaitForCalls("RunScriptDetach", 1).size(), 1u);
}

// ---- the USB stick -----------------------------------------------------------------------------

class StickTest : public FileCmdSrvTest {
protected:
    // Replaced whole, so the stick thread never reads a half-written list.
    void Stick(const std::string& listed)
    {
        std::ofstream(diskstats + ".new") << "   8      16 " << listed << " 1 2 3\n";
        ASSERT_EQ(std::rename((diskstats + ".new").c_str(), diskstats.c_str()), 0);
    }
    void StickFile(const std::string& text) { std::ofstream(stickDir / ".raravize.cmd") << text; }
    std::string Mount(const std::string& device) const
    {
        // Compared with the recorded call as a whole line, so options and their order have to
        // match the service's command exactly.
        return "/bin/mount -n -o ro,nosuid,nodev,noexec /dev/" + device + " " + stickDir.path();
    }
    std::string Umount() const { return "/bin/umount " + stickDir.path(); }
};

TEST_F(StickTest, AStickIsReadOnceWithItsPartitionTriedAndItsNameKept)
{
    Attendant(true);
    Stick("sdb1");
    StickFile("LOCK\n");
    // The mount of the whole disk fails, which makes the service go on to the partition sdb1 that
    // the disk list names.
    runner.failingDevices = {"/dev/sdb"};
    LoadService("sdb");
    // Pumped inside the wait, because the stick thread reads the command but the main queue runs
    // it.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        Pump();
        return Locked(kGeneral);
    })) << "the stick's command never ran";
    EXPECT_EQ(runner.System(), (std::vector<std::string>{Mount("sdb"), Mount("sdb1"), Umount()}));
    EXPECT_EQ(service->StickName(), "sdb") << "the configured name stays";
    EXPECT_TRUE(service->IsStickHandled());

    // The lock is taken off so that a second run of the stick's LOCK would show.
    service->ParseCommand("UNLOCK");
    StickPasses(3);
    EXPECT_FALSE(Locked(kGeneral)) << "a stick left in the slot runs once";
    EXPECT_EQ(runner.System().size(), 3u);

    // A list without sdb stands for the stick being pulled out. The passes after it are needed: if
    // sdb1 came back before the thread had looked, the change would go unnoticed and the stick
    // would still count as handled.
    Stick("sda");
    StickPasses();
    EXPECT_FALSE(service->IsStickHandled());
    Stick("sdb1");
    ASSERT_TRUE(stationtest::WaitFor([&] {
        Pump();
        return Locked(kGeneral);
    })) << "a stick put in again runs again";
}

TEST_F(StickTest, AFailedUnmountIsRetriedAloneAndTheCommandDoesNotRunAgain)
{
    Attendant(true);
    Stick("sdb");
    StickFile("LOCK\n");
    // Set before the service starts, so the very first unmount already fails.
    runner.unmountFails = true;
    LoadService("sdb");
    ASSERT_TRUE(stationtest::WaitFor([&] {
        Pump();
        return Locked(kGeneral);
    }));
    StickPasses(3);
    const auto calls = runner.System();
    // One mount and at least three attempts to unmount.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], Mount("sdb"));
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], Umount()) << "only the unmount is tried again";
    EXPECT_EQ(log->Count("Station is going to LOCK PLAY..."), 1);
    {
        // The stick thread may be reading the flag in RunSystemCommand at this moment, so it is
        // changed under the runner's mutex.
        std::lock_guard<std::mutex> lock(runner.mutex);
        runner.unmountFails = false;
    }
    StickPasses(3);
    EXPECT_EQ(runner.System().size(), calls.size() + 1) << "unmounted, then left alone";
}

TEST_F(StickTest, AStickCommandNeedsAnAttendantOrAnOpenDoor)
{
    Stick("sdb");
    StickFile("LOCK\n");
    LoadService("sdb");
    ASSERT_TRUE(stationtest::WaitFor([&] { return service->IsStickHandled(); }));
    StickPasses();
    EXPECT_FALSE(Locked(kGeneral));
    EXPECT_EQ(log->LevelOf("command 'LOCK' of the USB stick ignored: no attendant and no open door"), 2564);
    // The two calls are the mount and the unmount: the file is read first, and its command is
    // refused afterwards.
    EXPECT_EQ(runner.System().size(), 2u) << "counted as handled: not mounted again";

    devices->SetDoorStatus(1);
    // A handled stick is not read again, so it has to leave the list and return before the open
    // door can make a difference.
    Stick("sda");
    StickPasses();
    Stick("sdb");
    ASSERT_TRUE(stationtest::WaitFor([&] {
        Pump();
        return Locked(kGeneral);
    })) << "with the door open it runs";
}

TEST_F(StickTest, PayoutAndTheMenuCommandsAreNeverTakenFromAStickAndAMessageMayBeEmpty)
{
    Attendant(true);
    // With credits on the station a PAYOUT that got through would change the amount or be pending.
    Give(200);
    Stick("sdb");
    // Written in lower case but refused as 'PAYOUT', so the case of the letters does not get a
    // command past the ban.
    StickFile("payout\n");
    LoadService("sdb");
    ASSERT_TRUE(stationtest::WaitFor([&] {
        Pump();
        return log->Count("'PAYOUT' is never taken from a USB stick") == 1;
    }));
    EXPECT_FALSE(service->IsPayoutPending());
    EXPECT_EQ(client->ledger.GetCashoutAmount(false), 200);

    // Written while the stick still counts as handled, so the new text is read only when sdb comes
    // back.
    StickFile("SHOW_MESSAGEBOX\n");
    Stick("sda");
    StickPasses();
    Stick("sdb");
    // Gathered across the rounds of the wait, since each Seen() hands over its actions and keeps
    // none.
    std::vector<std::pair<std::string, int64_t>> shown;
    ASSERT_TRUE(stationtest::WaitFor([&] {
        for (const auto& s : Seen())
            shown.push_back(s);
        return !shown.empty();
    }));
    ASSERT_EQ(Names(shown), std::vector<std::string>{"SystemMessage"});
    // From a stick a message without text is shown empty, whereas the same line in the command
    // directory is a bad argument.
    EXPECT_EQ(reinterpret_cast<const SharedStatusText*>(static_cast<intptr_t>(shown[0].second))->GetText(), "");
}

TEST_F(StickTest, AHostileNameOrMountPointSwitchesTheStickCheckOff)
{
    const struct {
        const char* name;
        const char* mountPoint;   // null: the test's directory
        const char* error;
    } cases[] = {
        {"sdb;reboot", nullptr, "USB stick name 'sdb;reboot' is not a device name"},
        {"sdb", "/mnt/../etc", "USB mount point '/mnt/../etc' is not a plain absolute path"},
        {"sdb", "/mnt/tmp 1", "USB mount point '/mnt/tmp 1' is not a plain absolute path"},
    };
    // Attendant, listed stick and valid command are all in place, so the name or the mount point
    // is the only reason left for nothing to run.
    Attendant(true);
    Stick("sdb");
    StickFile("LOCK\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->CreateParam("ExportUSBDevName", c.name, 1, "", "");
        ::setenv("EXPORT_USB_KEY_MOUNT_POINT", c.mountPoint ? c.mountPoint : stickDir.path().c_str(), 1);
        // Built by hand, because LoadService would set the mount point to the test's own
        // directory.
        service = new TFileCmdSrv();
        service->SetIntervals(20, 20);
        int start = 1;
        ASSERT_EQ(service->Register(app.get(), TFileCmdSrv::ModuleName, &start), 0);
        // Waits on the directory scans, which go on while the stick check is off.
        Scans(3);
        EXPECT_EQ(log->LevelOf(c.error), LOG_ERROR);
        // Each round registers the same module name, so the old service has to go before the next
        // one comes.
        service->Unregister();
        service = nullptr;
    }
    EXPECT_TRUE(runner.System().empty());
    EXPECT_FALSE(Locked(kGeneral));
}

// ---- the module's end --------------------------------------------------------------------------

TEST_F(FileCmdSrvTest, UnloadEndsBothThreadsWithoutWaitingOutTheirPeriods)
{
    LoadService("sdb", 3000, 5000);
    // Real time is measured, since the manual clock would not show how long Unregister blocked.
    const auto start = std::chrono::steady_clock::now();
    service->Unregister();
    service = nullptr;
    const auto took = std::chrono::steady_clock::now() - start;
    // Far below the 3 s and 5 s periods: each thread ended when it saw its semaphore.
    EXPECT_LT(took, std::chrono::milliseconds(2000));
    EXPECT_EQ(log->Count("terminating FileCheck thread!"), 1);
}

TEST_F(FileCmdSrvTest, ALineStillQueuedWhenTheModuleGoesNeverRuns)
{
    LoadService();
    Scans();
    Command("LOCK\n");
    // No Scans() from here on, because it would pump and run the line. The test needs the line
    // posted and still waiting.
    ASSERT_TRUE(stationtest::WaitFor([&] { return !Exists(Cmd() + "/command_file"); }));
    // The file may vanish before its line is posted, so one more finished scan makes sure that the
    // pass which took it is over.
    const uint64_t target = service->FileScans() + 1;
    ASSERT_TRUE(stationtest::WaitFor([&] { return service->FileScans() >= target; }));
    service->Unregister();   // the line was posted, not yet handled
    service = nullptr;
    // The queued line comes up now, after its module has gone, and must have no effect.
    Pump();
    EXPECT_FALSE(Locked(kGeneral));
}

} // namespace
} // namespace filecmdtest
