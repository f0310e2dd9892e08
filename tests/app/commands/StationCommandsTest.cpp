// The station's commands of the command queue: each command (or short sequence of commands) with
// its parameters and the station's state, against the result, the locks left set, the calls made
// to the ledger, the attendant key system and the menu, and the actions posted.
#include "CommandsFixture.h"

#include "drv/cabinet/TCabinetSystemDevices.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "support/fwk/TempDir.h"
#include "support/game/GameTestApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace {

using commandtest::CommandApp;

// Optional parameters keep "not given" apart from zero or empty: PAYIN with 0 is refused for its
// amount, PAYIN with nullopt for lacking a parameter. The constructor is not explicit, so the case
// table can write commands as plain brace lists.
struct Cmd {
    Cmd(std::string n, std::optional<int64_t> i = std::nullopt, std::optional<std::string> a = std::nullopt,
        std::optional<std::string> b = std::nullopt)
        : name(std::move(n)), paramInt(i), s1(std::move(a)), s2(std::move(b))
    {
    }
    std::string name;
    std::optional<int64_t> paramInt;
    std::optional<std::string> s1;
    std::optional<std::string> s2;
};

// Sets only the parameters the case gives. The sender is fixed because it shows up in expected
// texts, such as "commit BACKOFFICE_1".
DBCommand Make(const Cmd& c)
{
    DBCommand command(c.name);
    command.from = "BACKOFFICE_1";
    if (c.paramInt)
        command.SetParamInt(*c.paramInt);
    if (c.s1)
        command.SetParamString1(*c.s1);
    if (c.s2)
        command.SetParamString2(*c.s2);
    return command;
}

using State = std::function<void(CommandApp&, commandtest::RecordingKeySystem&)>;

// One row of the table. The expected locks, calls and actions are compared whole, so an empty list
// means that none may occur; a null logged text means the log is not looked at.
struct CommandCase {
    CommandCase(const char* n, std::vector<Cmd> c, State s, int r, std::set<uint32_t> l, std::vector<std::string> k,
                std::vector<std::pair<std::string, int64_t>> a, const char* g = nullptr)
        : name(n), commands(std::move(c)), state(std::move(s)), result(r), locked(std::move(l)), calls(std::move(k)),
          actions(std::move(a)), logged(g)
    {
    }
    const char* name;
    std::vector<Cmd> commands;   // run in order; the result is the last one's
    State state;
    int result;
    std::set<uint32_t> locked;   // of 1, 4, 15, 18, 30
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, int64_t>> actions;
    const char* logged;   // a line that must be logged once
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// Decides whether PAYOUT has anything to do: with 0 no handpay starts, with 300 the journal shows
// a handpay and then its commit. The handpay itself is started with amount 0, not 300. The amount
// is captured by value because the lambda runs long after this function has returned.
auto Cashout(int64_t amount)
{
    return [amount](CommandApp& app, commandtest::RecordingKeySystem&) { app.client.ledger.cashout = amount; };
}
// Sets the flag directly instead of starting a handpay, so the journal holds only what the tested
// commands cause.
auto Pending() { return [](CommandApp&, commandtest::RecordingKeySystem& keys) { keys.pending = true; }; }
auto NoState() { return [](CommandApp&, commandtest::RecordingKeySystem&) {}; }

// Gives each test a new application with the online lock and the key system in place. The key
// system comes last because it needs the application's journal and is registered with the
// application.
class StationCommands : public ::testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override
    {
        app = std::make_unique<CommandApp>(dir / "commands.log");
        // PayIN reports this as the credits assigned, whatever amount it is given.
        app->client.ledger.creditsAssigned = 2500;
        // The casino host's lock, as the SAS module adds it.
        app->client.GetLocks().AddLock(3, TStandaloneApplication::kOnlineSystemLockId, TLocks::ADD_REPLACE,
                                       "Online system lock", 0, "");
        // Created with new because the application takes it over on Register. From then on keys is
        // a borrowed pointer and must not be deleted here.
        keys = new commandtest::RecordingKeySystem(app->journal);
        ASSERT_EQ(keys->Register(app.get(), "AdminKeySystem1", keys), 0);
    }
    void TearDown() override
    {
        // Must run while CommandApp is still whole: the key system refers to app->journal, and
        // members of CommandApp are destroyed before its base class is.
        app->CloseModules();   // the registered stand-ins belong to the application
        app.reset();
    }
    // Only these five ids are looked at; a lock set under another id would not show in a result.
    std::set<uint32_t> Locked()
    {
        std::set<uint32_t> ids;
        for (uint32_t id : {1u, 4u, 15u, 18u, 30u})
            if (app->client.GetLocks().IsLocked(id))
                ids.insert(id);
        return ids;
    }

    stationtest::TempDir dir;
    std::unique_ptr<CommandApp> app;
    commandtest::RecordingKeySystem* keys = nullptr;   // owned by the application
};

TEST_P(StationCommands, RunAsTheQueueHandsThemOver)
{
    const CommandCase& c = GetParam();
    // Starts listening before the state is applied. It is given one action name, so other actions
    // posted by a command do not appear in the comparison.
    stationtest::ActionLog actions(*app, {"OnAttendantPayin"});
    c.state(*app, *keys);
    // No case expects -1, so a row with an empty command list fails instead of passing by
    // accident.
    int result = -1;
    // Results of the earlier commands are dropped; what they did still counts, since locks and
    // journal are read after the last one.
    for (const Cmd& command : c.commands)
        result = app->OnDBCommand(Make(command), app->GetAppId());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Locked(), c.locked);
    EXPECT_EQ(app->journal.lines, c.calls);
    EXPECT_EQ(actions.Drain(), c.actions);
    if (c.logged != nullptr) {
        EXPECT_EQ(app->LogCount(c.logged), 1) << c.logged;
    }
}

// 2500 cents reach the ledger as 25.00 currency units, with money type 1002 and confirm 1.
const std::string kPayin = "payin 1002 25.00 1";

// The result tells whether the station handles a command, not whether it did anything: a refused
// PAYIN still gives 1, while "lock", NEW_PARAMETER and MOTOR_SPEED give 0. Refusals therefore have
// to be checked through the journal, the actions and the log line. LOCK sets lock 4 and UNLOCK
// clears it again, but the restart lock 30 survives an UNLOCK.
INSTANTIATE_TEST_SUITE_P(
    Station, StationCommands,
    ::testing::Values(
        CommandCase{"PayinBooksTheCentsAsCurrencyUnits", {{"PAYIN", 2500, "1002"}}, NoState(), 1, {}, {kPayin},
                    {{"OnAttendantPayin", 2500}}},
        CommandCase{"PayinMoneyTypeFromLeadingDigits", {{"PAYIN", 2500, "1002ab"}}, NoState(), 1, {}, {kPayin},
                    {{"OnAttendantPayin", 2500}}},
        CommandCase{"PayinMoneyTypeWithoutDigitsIsZero", {{"PAYIN", 2500, "ab"}}, NoState(), 1, {},
                    {"payin 0 25.00 1"}, {{"OnAttendantPayin", 2500}}},
        CommandCase{"PayinOfNothingDoesNothing", {{"PAYIN", 0, "1002"}}, NoState(), 1, {}, {}, {},
                    "refused: not a positive amount"},
        CommandCase{"PayinOfANegativeAmountDoesNothing", {{"PAYIN", -5, "1002"}}, NoState(), 1, {}, {}, {},
                    "refused: not a positive amount"},
        CommandCase{"PayinWhileTheLedgerIsNotLoadedIsRefused", {{"PAYIN", 2500, "1002"}},
                    [](CommandApp& app, commandtest::RecordingKeySystem&) { app.client.ledger.loaded = false; }, 1,
                    {}, {}, {}, "PAYIN of 2500 cents from 'BACKOFFICE_1' refused: the station's ledger is not loaded"},
        CommandCase{"PayinWithoutAmount", {{"PAYIN", std::nullopt, "1002"}}, NoState(), 1, {}, {}, {},
                    "Could not perform payin command due to missing parameters!"},
        CommandCase{"PayinWithoutMoneyType", {{"PAYIN", 2500}}, NoState(), 1, {}, {}, {},
                    "Could not perform payin command due to missing parameters!"},
        CommandCase{"PayinAboveTheAttendantMaximumIsRefused", {{"PAYIN", 2501, "1002"}},
                    [](CommandApp& app, commandtest::RecordingKeySystem&) {
                        // The maximum is in currency units and the payin in cents: 25 allows 2500
                        // cents, so 2501 is one cent too many and is refused before the ledger is
                        // called.
                        app.CreateParam("ATTENDANT_MAX_PAYIN", "25", 1, "", "");
                    },
                    1, {}, {}, {}, "refused: above ATTENDANT_MAX_PAYIN (25)"},
        CommandCase{"PayinAtTheAttendantMaximum", {{"PAYIN", 2500, "1002"}},
                    [](CommandApp& app, commandtest::RecordingKeySystem&) {
                        // The limit itself is allowed: 2500 cents are exactly 25 units, so the
                        // payin is booked.
                        app.CreateParam("ATTENDANT_MAX_PAYIN", "25", 1, "", "");
                    },
                    1, {}, {kPayin}, {{"OnAttendantPayin", 2500}}},
        CommandCase{"PayinTheLedgerRefusesPostsNothing", {{"PAYIN", 2500, "1002"}},
                    [](CommandApp& app, commandtest::RecordingKeySystem&) { app.client.ledger.payinResult = -4; }, 1,
                    {}, {kPayin}, {}},
        CommandCase{"PayoutWithNothingToPayStartsNothing", {{"PAYOUT"}}, Cashout(0), 1, {}, {}, {}},
        CommandCase{"PayoutHandsTheCashoutToTheAttendantAndConfirms", {{"PAYOUT"}}, Cashout(300), 1, {},
                    {"handpay 0 1 ''", "commit BACKOFFICE_1"}, {}},
        CommandCase{"ConfirmWithoutAHandpayDoesNothing", {{"HANDPAY_CONFIRM"}}, NoState(), 1, {}, {}, {}},
        CommandCase{"ConfirmAPendingHandpay", {{"HANDPAY_CONFIRM"}}, Pending(), 1, {}, {"commit BACKOFFICE_1"}, {}},
        CommandCase{"ConfirmAfterCancelDoesNothing", {{"HANDPAY_CANCEL"}, {"HANDPAY_CONFIRM"}}, Pending(), 1, {},
                    {"cancel"}, {}},
        CommandCase{"LockIsOutOfOrder", {{"LOCK"}}, NoState(), 1, {4}, {}, {}},
        CommandCase{"UnlockAfterLockFreesTheStation", {{"LOCK"}, {"UNLOCK"}}, NoState(), 1, {}, {}, {}},
        CommandCase{"UnlockClearsUserGeneralOnlineAndOutOfOrder",
                    {{"UNLOCK"}},
                    [](CommandApp& app, commandtest::RecordingKeySystem&) {
                        // Sets the locks in the table directly, because LOCK would set only 4.
                        // Lock 30 is left out since UNLOCK does not clear it.
                        for (uint32_t id : {1u, 4u, 15u, 18u})
                            app.client.GetLocks().Lock(id);
                    },
                    1, {}, {}, {}},
        CommandCase{"RestartRequestStaysAfterUnlock", {{"REQUEST_RESTART"}, {"UNLOCK"}}, NoState(), 1, {30}, {}, {}},
        CommandCase{"RestartRequestOldSpelling", {{"REQUEST_RESART"}}, NoState(), 1, {30}, {}, {}},
        CommandCase{"NamesAreCaseSensitive", {{"lock"}}, NoState(), 0, {}, {}, {}},
        CommandCase{"NewParameterIsLoadedButNotHandled", {{"NEW_PARAMETER", std::nullopt, "SOME_KEY"}}, NoState(), 0,
                    {}, {}, {}},
        CommandCase{"UnknownCommand", {{"MOTOR_SPEED"}}, NoState(), 0, {}, {}, {}},
        CommandCase{"MenuWithPin", {{"OPEN_MENU_WITH_PIN", std::nullopt, "4711", "PAYIN_MENU"}}, NoState(), 1, {},
                    {"menu 4711 PAYIN_MENU from the command queue (sender 'BACKOFFICE_1')"}, {}},
        CommandCase{"MenuWithPinNeedsBothTexts", {{"OPEN_MENU_WITH_PIN", std::nullopt, "4711"}}, NoState(), 1, {}, {},
                    {}},
        CommandCase{"MenuWithPinWithoutGui", {{"OPEN_MENU_WITH_PIN", std::nullopt, "4711", "PAYIN_MENU"}},
                    [](CommandApp& app, commandtest::RecordingKeySystem&) { app.withMenu = false; }, 1, {}, {}, {}},
        CommandCase{"RefreshKeys", {{"REFRESH_KEYS"}}, NoState(), 1, {}, {"refresh keys"}, {}},
        CommandCase{"RefreshKeysThatCannotBeReadKeepsTheKeys", {{"REFRESH_KEYS"}},
                    [](CommandApp&, commandtest::RecordingKeySystem& keys) { keys.refreshSucceeds = false; }, 1, {},
                    {"refresh keys"}, {}, "the keys held stay in force"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(StationCommands, WithoutAGameClientMoneyAndLockCommandsDoNothing)
{
    // From here both GetGameClient and GetClientLocks answer null, so each command has to cope
    // without ledger and lock table.
    app->withClient = false;
    for (const char* name : {"LOCK", "UNLOCK", "REQUEST_RESTART", "PAYOUT"})
        EXPECT_EQ(app->OnDBCommand(Make({name}), app->GetAppId()), 1) << name;
    EXPECT_EQ(app->OnDBCommand(Make({"PAYIN", 2500, "1002"}), app->GetAppId()), 1);
    EXPECT_TRUE(app->journal.lines.empty());
    // Having no client is reported with the same text as a ledger that is not loaded. One line is
    // expected because PAYIN alone writes it; PAYOUT does not.
    EXPECT_EQ(app->LogCount("refused: the station's ledger is not loaded"), 1);
}

TEST_F(StationCommands, RefreshKeysWithoutTheKeySystemIsNotHandled)
{
    // The fixture's application already has a key system, so a second one without it is needed.
    // The answer is 0 here, while a key system that fails to refresh gives 1.
    auto bare = std::make_unique<CommandApp>(dir / "bare.log");
    EXPECT_EQ(bare->OnDBCommand(Make({"REFRESH_KEYS"}), bare->GetAppId()), 0);
}

TEST_F(StationCommands, ThePinNeverReachesTheLog)
{
    app->OnDBCommand(Make({"OPEN_MENU_WITH_PIN", std::nullopt, "918273", "PAYIN_MENU"}), app->GetAppId());
    // Checked first to prove that the command ran and the menu received the PIN; otherwise its
    // absence from the log would show nothing.
    EXPECT_EQ(app->journal.lines, (std::vector<std::string>{"menu 918273 PAYIN_MENU from the command queue (sender 'BACKOFFICE_1')"}));
    EXPECT_EQ(app->LogCount("BACKOFFICE_1"), 1) << "the sender is logged";
    EXPECT_EQ(app->LogCount("918273"), 0);
}

TEST_F(StationCommands, ResetOfTheMechanicalCountersClearsAllEight)
{
    // Handed over on Register like the key system, so it is not deleted here.
    auto* devices = new TCabinetSystemDevices();
    ASSERT_EQ(devices->Register(app.get(), "SystemDevices1", nullptr), 0);
    for (int n = 0; n < 8; ++n)
        app->CreateParam("MCNT_" + std::to_string(n) + "_CTG", "17", 8, "", "");
    EXPECT_EQ(app->OnDBCommand(Make({"RESET_MECHANICAL_CTG"}), app->GetAppId()), 1);
    for (int n = 0; n < 8; ++n) {
        wsfwk_sdl2::TAppParam* ctg = app->GetParam("MCNT_" + std::to_string(n) + "_CTG", 15);
        ASSERT_NE(ctg, nullptr);
        EXPECT_EQ(ctg->AsString(), "0") << n;
    }
    // Owed meter pulses given up: each counter's line names the counts erased and who asked.
    EXPECT_EQ(app->LogCount(" counts to go erased (asked by command RESET_MECHANICAL_CTG from 'BACKOFFICE_1')"), 8);
}

// Reads digits up to the first other character; with none in front the result is 0. A number too
// large is held at 4294967295, the highest 32-bit value, instead of wrapping round to some other
// money type.
TEST(MoneyType, LeadingDigitsIn32Bits)
{
    EXPECT_EQ(TStandaloneApplication::ParseMoneyType("1002"), 1002u);
    EXPECT_EQ(TStandaloneApplication::ParseMoneyType("1002ab"), 1002u);
    EXPECT_EQ(TStandaloneApplication::ParseMoneyType("ab1002"), 0u);
    EXPECT_EQ(TStandaloneApplication::ParseMoneyType(""), 0u);
    EXPECT_EQ(TStandaloneApplication::ParseMoneyType("4294967295"), 4294967295u);
    EXPECT_EQ(TStandaloneApplication::ParseMoneyType("99999999999999999999999"), 4294967295u);
}

} // namespace
