// The error states: the round stands still until the master, the link or the online system lets
// it go on. Every one but the game pause posts an "SAEnterError..." action (the game client
// disables itself) and, unless it is a win tilt, an "SAExitError..." action when it is left.
#include <cinttypes>
#include <optional>
#include <string>

#include "fwk/base/TextUtils.h"
#include "game/automaton/IRoundClient.h"
#include "game/automaton/RoundStates.h"
#include "game/automaton/TGameSA.h"
#include "game/devices/CabinetLights.h"

namespace {
// The other three codes carry the same kRoundLog flag with a level number added by OR, so a line
// stays in the round log whichever code it uses.
constexpr int32_t kPlain = TGameSA::kRoundLog;
constexpr int32_t kWarn = TGameSA::kRoundLog | 4;
constexpr int32_t kError = TGameSA::kRoundLog | 5;
constexpr int32_t kCritical = TGameSA::kRoundLog | 7;

void ShowErrorLight() { TGameSA::Illuminate(&devices::RaravizeErrorLight, "RaravizeError"); }

// The game the database has the station registered in, asked after a registration fault: empty
// when the database gave no answer (asked again later), else the round or -1 for none. None at all
// means the station's own database is off (logged; only a restart may mend it).
std::optional<int64_t> AskRegisteredOrLog(TGameSA& sa, int64_t gameId, bool& noAnswerLogged)
{
    const std::optional<int64_t> registered = sa.AskRegisteredGame();
    if (!registered) {
        // The flag belongs to the calling state and is never reset here, so repeated questions
        // without an answer leave one line in the log instead of one for each try.
        if (!noAnswerLogged)
            sa.RoundLog(kError, gameId, "The database gave no answer where the client is registered; asking again.");
        noAnswerLogged = true;
    } else if (*registered <= 0) {
        // Zero counts as "no game" just like -1. The value is still returned as an answer, so the
        // caller stops asking and the two lines are not repeated.
        sa.RoundLog(kCritical, gameId, "Client is not registred in any game. It seems like a database error.");
        sa.RoundLog(kCritical, gameId, "RESTART may solve this problem.");
    }
    return registered;
}
// A registration fault not decided yet while the database is away is no fault of its own: the
// round waits for the database, and its recovery then decides from the station's registration.
bool WaitsForDatabase(TGameSA& sa)
{
    // A true result means another state has been pushed, so the caller must return at once without
    // deciding anything itself. The pushed state goes on to the client preparation or the startup,
    // not back to the fault that was waiting.
    if (!sa.IsDatabaseHeld())
        return false;
    sa.RoundLog(kWarn, sa.GetGameId(), "The database is away: the round waits for it.");
    sa.PushState(new TStateDatabaseLost(&sa));
    return true;
}
} // namespace

// Common exit of the game, RPC, online and database errors. The caller supplies the three texts;
// the event carries the time between its prefix and the closing dot, and the exit action is posted
// last, once events and log are written.
void TRoundState::AnnounceCleared(const std::string& eventPrefix, const char* logLine, const char* exitAction)
{
    AddTimedEvent(eventPrefix, ".", 0);
    Client().AddGameEvent("", 0, 0);
    // The text goes through "%s" so that a percent sign in it would not be read as a format.
    SA().RoundLog(kWarn, SA().GetGameId(), "%s", logLine);
    TGameSA::Post(exitAction);
}

// One poll step for the states that wait on a condition: remind, note the link, test the
// condition, and only then choose the next state. The test is a plain function pointer, so the
// lambdas passed in can not capture anything and get the automaton as their argument.
void TClearedErrorState::ResumeWhenCleared(const char* reminderAction, bool (*stillInError)(TGameSA&))
{
    TGameSA& sa = SA();
    if (ReminderDue())
        TGameSA::Post(reminderAction);
    // This must come before the early return below, because the flag remembers a link loss at any
    // time during the error. If the link drops at the 5th execution, is back at the 8th and the
    // error clears at the 10th, linkLost is still true and the round restarts from TStateStartup.
    // Testing the link only at the end would miss that.
    if (!sa.IsLinkConnected())
        linkLost = true;
    if (stillInError(sa))
        return;
    // Startup after a link loss, otherwise the shorter way through the client preparation. The
    // link itself is not waited for: if the condition clears while the link is still down, startup
    // is entered all the same.
    if (linkLost)
        sa.PushState(new TStateStartup(&sa));
    else
        sa.PushState(new TStatePrepareClient(&sa));
}

// ---- GamePaused --------------------------------------------------------------------------------

int32_t TStateGamePaused::OnEnter()
{
    SetIdf(200, "GamePaused");
    AddTimedEvent("Game:Paused at ", ".", 3);
    SA().RoundLog(kPlain, SA().GetGameId(), "The game is paused.");
    TGameSA::Post("SAEnterGamePaused");
    return 0;
}

int32_t TStateGamePaused::OnExecute()
{
    if (ReminderDue())
        TGameSA::Post("SAOnGamePaused");
    // The pause lasts as long as the master's phase is an error code. It ends with Back() instead
    // of a newly pushed state, so the round is not sent through startup or client preparation as
    // after the other errors.
    if (!SA().IsErrorState(SA().MasterPhase()))
        SA().Back();
    return 0;
}

int32_t TStateGamePaused::OnExit()
{
    AddTimedEvent("Game:Resumed at ", ".", 3);
    Client().AddGameEvent("", 0, 0);
    TGameSA::Post("SAExitGamePaused");
    SA().RoundLog(kPlain, SA().GetGameId(), "Game was resumed. Exiting game error state...");
    return 0;
}

// ---- GameError ---------------------------------------------------------------------------------

int32_t TStateGameError::OnEnter()
{
    TGameSA& sa = SA();
    SetIdf(201, "GameError");
    const int32_t code = sa.MasterPhase();
    sa.RoundLog(kPlain, sa.GetGameId(), "Game error detected. Error code %d.", code);
    sa.RoundLog(kPlain, sa.GetGameId(), "Waiting for the error to be solved.");
    // A lost link leads into this state as well as an error phase. The event then names the
    // communication and leaves out the code, which appears only in the log line above.
    if (!sa.IsLinkConnected()) {
        AddTimedEvent("Game:Communication error at ", ".", 3);
        sa.RoundLog(kPlain, sa.GetGameId(), "Communication error with wheelhost.");
    } else {
        AddTimedEvent("Game:Error at ", ". Code: " + std::to_string(sa.MasterPhase()), 3);
    }
    Client().CloseBetsUnlessKiosk();
    ShowErrorLight();
    TGameSA::Post("SAEnterErrorGameError");
    return 0;
}

int32_t TStateGameError::OnExecute()
{
    // Only the master's phase holds the state. When it was entered for a lost link and the phase
    // is no error code, the first execution already moves on, to startup if the link was seen
    // down.
    ResumeWhenCleared("SAOnGameError", [](TGameSA& sa) { return sa.IsErrorState(sa.MasterPhase()); });
    return 0;
}

int32_t TStateGameError::OnExit()
{
    AnnounceCleared("Game:Error solved at ", "Game error solved on master. Going to PREPARE_CLIENT state.",
                    "SAExitErrorGameError");
    return 0;
}

// ---- RPCError ----------------------------------------------------------------------------------

int32_t TStateRPCError::OnEnter()
{
    SetIdf(208, "RPC_Error");
    AddTimedEvent("Game:Communication error at ", ".", 3);
    SA().RoundLog(kPlain, SA().GetGameId(), "Communication error with wheelhost(RPC).");
    TGameSA::Post("SAEnterErrorRPCError");
    Client().CloseBetsUnlessKiosk();
    ShowErrorLight();
    return 0;
}

int32_t TStateRPCError::OnExecute()
{
    if (ReminderDue())
        TGameSA::Post("SAOnRPCError");
    // Does not use ResumeWhenCleared: the link is the condition itself here, so there is nothing
    // to remember and its return leads straight to startup.
    if (SA().IsLinkConnected())
        SA().PushState(new TStateStartup(&SA()));
    return 0;
}

int32_t TStateRPCError::OnExit()
{
    AnnounceCleared("Game:Communication OK at ", "Communication OK with wheelhost(RPC). Going to STATE_STARTUP.",
                    "SAExitErrorRPCError");
    return 0;
}

// ---- OnlineCommunicationError ------------------------------------------------------------------

int32_t TStateOnlineCommunicationError::OnEnter()
{
    // Unlike the RPC and database errors, entry adds no game event and leaves the bets-open flag
    // as it is.
    SetIdf(209, "OnlineSystemCommunicationError");
    SA().RoundLog(kPlain, SA().GetGameId(), "Online system communication error. Locking Game SA.");
    SA().RoundLog(kPlain, SA().GetGameId(), "Waiting for communication to be reestabilished.");
    TGameSA::Post("SAEnterErrorOnlineSystemCommunicationError");
    ShowErrorLight();
    return 0;
}

int32_t TStateOnlineCommunicationError::OnExecute()
{
    // The condition is the online link alone. The link to the master is only noted by the helper,
    // to choose between startup and client preparation afterwards.
    ResumeWhenCleared("SAOnOnlineSystemCommunicationError", [](TGameSA& sa) { return sa.IsOnlineLinkDown(); });
    return 0;
}

int32_t TStateOnlineCommunicationError::OnExit()
{
    AnnounceCleared("Game:Online Comm OK at ", "Online system communication OK. Going to PREPARE_CLIENT state.",
                    "SAExitErrorOnlineSystemCommunicationError");
    return 0;
}

// ---- DatabaseLost ------------------------------------------------------------------------------

int32_t TStateDatabaseLost::OnEnter()
{
    SetIdf(210, "DatabaseLost");
    AddTimedEvent("Game:Database connection lost at ", ".", 3);
    SA().RoundLog(kPlain, SA().GetGameId(), "Database connection lost. Waiting for it to come back.");
    TGameSA::Post("SAEnterErrorDatabaseLost");
    Client().CloseBetsUnlessKiosk();
    ShowErrorLight();
    return 0;
}

int32_t TStateDatabaseLost::OnExecute()
{
    // The same test by which WaitsForDatabase pushes this state, so the state holds for as long as
    // that reason lasts.
    ResumeWhenCleared("SAOnDatabaseLost", [](TGameSA& sa) { return sa.IsDatabaseHeld(); });
    return 0;
}

int32_t TStateDatabaseLost::OnExit()
{
    AnnounceCleared("Game:Database connection back at ", "Database connection back. Going to PREPARE_CLIENT state.",
                    "SAExitErrorDatabaseLost");
    return 0;
}

// ---- RegistrationError -------------------------------------------------------------------------

int32_t TStateRegistrationError::OnEnter()
{
    TGameSA& sa = SA();
    const int64_t gameId = sa.GetGameId();
    SetIdf(202, "RegistrationError");
    sa.RoundLog(kError, gameId, "The client can not register in game %" PRId64 ".", gameId);
    TGameSA::Post("SAEnterErrorClientRegistration");
    ShowErrorLight();
    // Comes last because it may push the next state already during entry; the enter action and the
    // light are done by then.
    AskAndDecide();
    return 0;
}

// Three outcomes: no answer leaves mAnswered false and OnExecute asks again; "no game" leaves the
// station standing in this state; a game number above zero sends it to the client preparation,
// which starts from the registration that was found.
void TStateRegistrationError::AskAndDecide()
{
    TGameSA& sa = SA();
    const int64_t gameId = sa.GetGameId();
    const std::optional<int64_t> registered = AskRegisteredOrLog(sa, gameId, mNoAnswerLogged);
    // True for "no game" too: it records that the database replied, not that a registration
    // exists. Setting it from has_value() ends the questions after any reply.
    mAnswered = registered.has_value();
    if (!registered || *registered <= 0)
        return;
    sa.RoundLog(kWarn, gameId, "Seems that the client is still registred in game %" PRId64 ".", *registered);
    sa.RoundLog(kWarn, gameId, "Going to PreparePlayerState to try fixing the problem.");
    sa.PushState(new TStatePrepareClient(&sa));
}

int32_t TStateRegistrationError::OnExecute()
{
    // Posted at every execution, not only when a reminder is due.
    TGameSA::Post("SAOnRegistrationError");
    // Checked before asking again, so that no question is put to a database known to be away. Once
    // an answer has come, a later loss of the database no longer moves the round out of this state
    // from here.
    if (!mAnswered && WaitsForDatabase(SA()))
        return 0;
    // ReminderDue() sets the pace of the repeated questions. It is evaluated only while the answer
    // is missing, because the && stops at mAnswered.
    if (!mAnswered && ReminderDue())
        AskAndDecide();
    return 0;
}

int32_t TStateRegistrationError::OnExit()
{
    TGameSA::Post("SAExitErrorClientRegistration");
    return 0;
}

// ---- UnregisterError ---------------------------------------------------------------------------

int32_t TStateUnregisterError::OnEnter()
{
    TGameSA& sa = SA();
    const int64_t gameId = sa.GetGameId();
    SetIdf(203, "UN_RegistrationError");
    sa.RoundLog(kCritical, gameId, "The client can not unregister from game %" PRId64 ".", gameId);
    TGameSA::Post("SAEnterErrorClientUnregister");
    ShowErrorLight();
    AskAndDecide();
    return 0;
}

// The answer is compared with the round that could not be left. With game 500 current, an answer
// of 500 arms a retry for the same round, 480 switches the automaton to 480 and unregisters from
// that, and 0 or -1 leaves the station standing here.
void TStateUnregisterError::AskAndDecide()
{
    TGameSA& sa = SA();
    const int64_t gameId = sa.GetGameId();
    const std::optional<int64_t> registered = AskRegisteredOrLog(sa, gameId, mNoAnswerLogged);
    mAnswered = registered.has_value();
    if (!registered || *registered <= 0)
        return;
    if (*registered == gameId) {
        // Still in the same round: the unregistration is tried again, after a pause, instead of
        // leaving the station out of play until a restart.
        sa.RoundLog(kError, gameId, "Client is still registred in %" PRId64 ". Trying to unregister again...",
                    gameId);
        // The push is left to OnExecute. Pushing from here would run the failed step again at
        // once, and a lasting refusal would make the two states chase each other without a pause.
        mRetryPending = true;
        return;
    }
    sa.RoundLog(kWarn, gameId, "The client is registred in %" PRId64 ". Trying to unregister...", *registered);
    // Must precede the push: the next state is handed only the automaton, so the round to leave
    // has to be set there beforehand.
    sa.SetGameId(*registered);
    sa.PushState(new TStateUnregisterFromGame(&sa));
}

int32_t TStateUnregisterError::OnExecute()
{
    if (!mAnswered && WaitsForDatabase(SA()))
        return 0;
    // One reminder interval paces the action, the retry and the repeated question. ReminderDue()
    // is asked once and its result shared by all three.
    if (ReminderDue()) {
        TGameSA::Post("SAOnUnregisterError");
        // The count includes the current execution, so the first one never retries, even if a
        // reminder is due in it. That keeps at least one poll between the failure and the next
        // try.
        if (mRetryPending && Executions() > 1) {
            SA().PushState(new TStateUnregisterFromGame(&SA()));
            return 0;
        }
        // Reached with no retry pending or in the first execution. A pending retry implies an
        // answer, so the database is not asked again in that case.
        if (!mAnswered)
            AskAndDecide();
    }
    return 0;
}

int32_t TStateUnregisterError::OnExit()
{
    TGameSA::Post("SAExitErrorClientUnregister");
    return 0;
}

// ---- GameIDError -------------------------------------------------------------------------------

int32_t TStateGameIDError::OnEnter()
{
    TGameSA& sa = SA();
    SetIdf(204, "GameIDError");
    sa.RoundLog(kCritical, sa.GetGameId(), "GameID error! Master is playing GID=%" PRId64 ", Iam reg. in GID=%" PRId64 ".",
                sa.MasterGameId(), sa.GetGameId());
    TGameSA::Post("SAEnterErrorGameID");
    ShowErrorLight();
    return 0;
}

// Nothing is waited for: the first execution pushes startup, whatever game the master plays by
// then, and the round is sorted out from the beginning.
int32_t TStateGameIDError::OnExecute()
{
    TGameSA::Post("SAOnGameIDError");
    SA().PushState(new TStateStartup(&SA()));
    return 0;
}

int32_t TStateGameIDError::OnExit()
{
    SA().RoundLog(kWarn, SA().GetGameId(), "Clearing bets and going to prepare client state...");
    TGameSA::Post("SAExitErrorGameID");
    return 0;
}

// ---- ErrorDbDisconnect -------------------------------------------------------------------------

int32_t TStateErrorDbDisconnect::OnEnter()
{
    SetIdf(205, "ErrorDBDisconnect");
    SA().RoundLog(kCritical, SA().GetGameId(),
                  "Database error!. Disconnecting from database. Wheelhost will try to repair...");
    TGameSA::Post("SAEnterErrorRepairDB");
    ShowErrorLight();
    // The connection stays closed for as long as this state lasts; OnExit is the counterpart that
    // opens it again. Any new way out of the state must keep the two paired.
    SA().DisconnectDatabase();
    return 0;
}

int32_t TStateErrorDbDisconnect::OnExecute()
{
    if (ReminderDue())
        TGameSA::Post("SAOnRepairDBError");
    // The master's phase is the only sign that the repair is over, since the station has no
    // database connection of its own to ask meanwhile.
    if (!SA().IsErrorState(SA().MasterPhase()))
        SA().PushState(new TStatePrepareClient(&SA()));
    return 0;
}

int32_t TStateErrorDbDisconnect::OnExit()
{
    TGameSA::Post("SAExitErrorRepairDB");
    SA().ReconnectDatabase();
    return 0;
}

// ---- the win tilts -----------------------------------------------------------------------------
// Both keep the station registered in the round: after the restart the recovery finds the round
// with its winning number and unpaid wins and pays them (or gives the bet credit back), instead
// of the round being dropped with only a log line left.

int32_t TStateErrorCalculateWinTilt::OnEnter()
{
    TGameSA& sa = SA();
    SetIdf(206, "ErrorCalculateWinTilt");
    sa.RoundLog(kCritical, sa.GetGameId(), "Can not calculate wins. Check that Single/Double zero is properly configured.");
    sa.RoundLog(kCritical, sa.GetGameId(), "Station restart is required to continue from this error.");
    TGameSA::Post("SAEnterErrorCalculateWinTilt");
    AddTimedEvent("Game:Error at ", "", 3);
    Client().AddGameEvent("Game:Can not calculate wins with winnumber 00.", 3, 0);
    Client().AddGameEvent("Game:Station restart is required to solve this error.", 3, 0);
    Client().AddGameEvent("", 0, 0);
    sa.RoundLog(kWarn, sa.GetGameId(), "Registration in game %" PRId64 " kept for the recovery after the restart.",
                sa.GetGameId());
    ShowErrorLight();
    return 0;
}

// No way out: the state pushes nothing and never goes back, it only repeats its reminder until the
// station is restarted. A transition added here would let play go on with the wins of the round
// unsettled.
int32_t TStateErrorCalculateWinTilt::OnExecute()
{
    if (ReminderDue())
        TGameSA::Post("SAOnCalculateWinTilt");
    return 0;
}

int32_t TStateErrorTransferWinTilt::OnEnter()
{
    TGameSA& sa = SA();
    SetIdf(207, "ErrorTransferWinTilt");
    ShowErrorLight();
    // wonAmount and winCreditType are only read here, so they must be filled in before the state
    // is entered. Both are turned into named strings because the log and the game event use the
    // same text, and the c_str() pointers need them alive during the call.
    const std::string amount = MyUtils::IntToStr(wonAmount);
    const std::string type = std::to_string(winCreditType);
    sa.RoundLog(kCritical, sa.GetGameId(), "Can not transfer won amount to players account.");
    sa.RoundLog(kCritical, sa.GetGameId(), "Player won %s base account credits of type %s.", amount.c_str(),
                type.c_str());
    sa.RoundLog(kCritical, sa.GetGameId(), "Station restart is required to continue from this error.");
    TGameSA::Post("SAEnterErrorTransferWinTilt");
    AddTimedEvent("Game:Error at ", "", 3);
    Client().AddGameEvent("Game:Can not tranfer wins amount to player.", 3, 0);
    Client().AddGameEvent("Game:Won " + amount + " base account credits of type " + type + ".", 3, 0);
    Client().AddGameEvent("Game:Station restart is required to solve this error.", 3, 0);
    Client().AddGameEvent("", 0, 0);
    sa.RoundLog(kWarn, sa.GetGameId(), "Registration in game %" PRId64 " kept: the win is paid after the restart.",
                sa.GetGameId());
    return 0;
}

// Like the other tilt, it only reminds and has no transition; the amount is not transferred again
// from here.
int32_t TStateErrorTransferWinTilt::OnExecute()
{
    if (ReminderDue())
        TGameSA::Post("SAOnTransferWinTilt");
    return 0;
}
