// Start-up, recovery and registration: the states that bring the station from its start (or
// from an error) into a round.
#include <cinttypes>
#include <optional>

#include "fwk/app/TApplication.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/automaton/IRoundClient.h"
#include "game/automaton/RoundStates.h"
#include "game/automaton/TGameSA.h"
#include "game/master/MasterPhaseCode.h"

namespace {

constexpr int32_t kRound = TGameSA::kRoundLog;

// Puts the interrupted round's bets back on the board when betting reopens ("SAOpenBetsEnter",
// draw thread), once: the handler is removed and deleted after its first run. Owned by the
// automaton, so its Unload removes it when it never ran.
class RepeatBetsOnOpen : public wsfwk_sdl2::TActionHandler {
public:
    RepeatBetsOnOpen(TGameSA* owner, IRoundClient* client) : TActionHandler(owner, 0), mClient(client) {}
    void Execute(std::string /*name*/, void* /*data*/) override
    {
        if (mClient && IsEnabled())
            mClient->RepeatOrDoubleAll();
    }

private:
    IRoundClient* mClient;
};

} // namespace

IRoundClient& TRoundState::Client() const { return *mSA->Client(); }

void TRoundState::AddTimedEvent(const std::string& prefix, const std::string& suffix, int64_t kind)
{
    Client().AddGameEvent(prefix + MyUtils::GetDateTimeString() + suffix, kind, 0);
}

// ---- Startup -----------------------------------------------------------------------------------

int32_t TStateStartup::OnEnter()
{
    SetIdf(1, "Startup Client SA...");
    TGameSA::Post("SAStartupEnter");
    Client().CloseBetsUnlessKiosk();
    SA().RoundLog(0, SA().GetGameId(), "Waiting communication with wheelhost...");
    return 0;
}

int32_t TStateStartup::OnExecute()
{
    if (!SA().IsLinkConnected())
        return 0;
    SA().SetGameId(SA().MasterGameId());
    if (SA().GetGameId() <= 0)
        return 0;
    // Back from a silence the link is connected before the master's first answer has arrived: the
    // phase is still the link's own (71, lost) and the game id the one from before the silence, which
    // the master may have given up meanwhile. The recovery decision waits for the master's word.
    const int phase = SA().MasterPhase();
    if (phase == MasterPhase::kInitializing || phase == MasterPhase::kLinkLost || phase == MasterPhase::kNoReportYet)
        return 0;
    SA().PushState(new TStatePrepareClient(&SA()));
    return 0;
}

int32_t TStateStartup::OnExit()
{
    TGameSA::Post("SAStartupExit");
    SA().RoundLog(0, SA().GetGameId(), "Communication OK.");
    SA().RoundLog(0, SA().GetGameId(), "Game_ID OK.");
    return 0;
}

// ---- PrepareClient -----------------------------------------------------------------------------

int32_t TStatePrepareClient::OnCreate()
{
    mClientPrepared = Client().PrepareNewGame() <= 0;
    wsfwk_sdl2::TSAState* before = SA().GetPrevState();
    if (!before || before->GetId() != TGameSA::kStartupId)
        SA().PushState(new TStateWaitForMS(&SA(), 2000));
    SetIdf(2, "Preparing client...");
    return 0;
}

int32_t TStatePrepareClient::OnEnter()
{
    TGameSA::Post("SAPrepareClientEnter");
    SA().SetPreparingClient(true);
    Client().CloseBetsUnlessKiosk();
    return 0;
}

int32_t TStatePrepareClient::OnExit()
{
    TGameSA::Post("SAPrepareClientExit");
    return 0;
}

int32_t TStatePrepareClient::OnExecute()
{
    TGameSA& sa = SA();
    IRoundClient& client = Client();
    // Asked again at every poll while the database gives no answer: said once.
    if (!mNoAnswerLogged)
        sa.RoundLog(0, sa.GetGameId(), "Preparing the client...");
    // Where the station is registered and, when it is, that round's winning number. A look-up the
    // database did not answer is asked again at the next poll, never taken for "none": a round
    // without a number would give the bets back although the master may have paid it.
    const std::optional<int64_t> asked = sa.AskRegisteredGame();
    std::optional<int32_t> number;
    if (asked && *asked > 0 && !client.IsKioskMode())
        number = sa.AskWinNumber(*asked);
    if (!asked || (*asked > 0 && !client.IsKioskMode() && !number)) {
        if (!mNoAnswerLogged)
            sa.RoundLog(kRound | 4, sa.GetGameId(),
                        "The database gives no answer on the registration; asking again until it does.");
        mNoAnswerLogged = true;
        return 0;
    }
    sa.SetGameId(*asked);
    const int64_t registered = sa.GetGameId();
    if (client.IsKioskMode() || registered <= 0) {
        sa.RoundLog(kRound, registered, "Client is ready.");
        sa.PushState(new TStateNewGameInit(&sa));
        return 0;
    }

    TGameSA::Post("SAPrepareClientRecoverBets", registered);
    int64_t g = sa.MasterGameId();
    sa.RoundLog(kRound | 4, registered, "I am registred in GID=%" PRId64 ".Master is playing GID=%" PRId64, registered,
                g);
    const int16_t w = static_cast<int16_t>(*number);

    if (w < 0) {
        g = sa.MasterGameId();
        if (g == registered && g > 0) {
            if (TGameSA::IsBettingPhase(sa.MasterPhase())) {
                sa.RoundLog(kRound | 3, registered, "Current GameID on master is %" PRId64 " and BETS ARE OPEN.", g);
                sa.RoundLog(kRound | 3, registered, "Restoring bet_credit and going to AllowBets state.");
                client.RestoreBetsCredit(true);
                if (mClientPrepared && gApplication)
                    gApplication->AddActionListener("SAOpenBetsEnter", new RepeatBetsOnOpen(&sa, &client),
                                                    wsfwk_sdl2::AHT_DRAW);
                sa.PushState(new TStateAllowBets(&sa));
            } else {
                sa.RoundLog(kRound | 3, registered, "Current GameID on master is %" PRId64 " and BETS ARE CLOSED. ", g);
                sa.RoundLog(kRound | 3, registered, "Recovering bets and going to bets closed state.");
                if (client.RecoverBets() == 0)
                    sa.RoundLog(kRound | 3, registered, "Bets for game %" PRId64 " were successfuly recovered.", g);
                else
                    sa.RoundLog(kRound | 3, registered, "There are no bets for game %" PRId64 " saved in database.", g);
                sa.PushState(new TStateCloseBets(&sa));
            }
            return 0;
        }
        sa.RoundLog(kRound, g, "Can not get winnumber for game %" PRId64 ".", registered);
        sa.RoundLog(kRound | 5, g, "Calculation of wins is impossible.");
        if (client.WereWinsHandled(registered)) {
            sa.RoundLog(kRound | 4, g, "It appears that wins were already calculated(%" PRId64 ").", registered);
            sa.RoundLog(kRound | 4, g, "Bet_credit will not be restored from game %" PRId64 ".", registered);
            client.AddGameEvent("Recover:Wins were already calculated for game " + std::to_string(registered) + ".", 0,
                                0);
            client.AddGameEvent("", 0, 0);
        } else {
            sa.RoundLog(kRound | 4, g, "It seems that wins were not yet calculated for game %" PRId64 ".", registered);
            sa.RoundLog(kRound | 4, g, "Restoring bet_credit from game %" PRId64 ".", registered);
            client.RestoreBetsCredit(false);
        }
        sa.RoundLog(kRound | 4, g, "Unregistering client from game %" PRId64 ".", registered);
        sa.PushState(new TStateUnregisterFromGame(&sa));
        return 0;
    }

    if (client.WereWinsHandled(registered)) {
        if (w == 37)
            sa.RoundLog(kRound | 4, registered,
                        "Wins were already calculated for game %" PRId64 " with winnumber 00; Unregistering....",
                        registered);
        else
            sa.RoundLog(kRound | 4, registered,
                        "Wins were already calculated for game %" PRId64 " with winnumber %d; Unregistering....",
                        registered, static_cast<int>(w));
        sa.PushState(new TStateUnregisterFromGame(&sa));
        return 0;
    }
    if (w == 37)
        sa.RoundLog(kRound | 4, registered, "Wins were not yet calculated for game %" PRId64 "; winnumber was 00.",
                    registered);
    else
        sa.RoundLog(kRound | 4, registered, "Wins were not yet calculated for game %" PRId64 "; winnumber was %d.",
                    registered, static_cast<int>(w));
    sa.RoundLog(kRound | 4, registered, "Will try to recover bets(if any) and try to calculate wins.");
    if (client.RecoverBets() == 0) {
        sa.RoundLog(kRound | 3, registered, "Bets for game %" PRId64 " were successfuly recovered.", registered);
        sa.PushState(new TStateCalculateWins(&sa, w));
    } else {
        sa.RoundLog(kRound | 3, registered, "There are no bets for game %" PRId64 " saved in database.", registered);
        sa.PushState(new TStateUnregisterFromGame(&sa));
    }
    return 0;
}

// ---- NewGameInit -------------------------------------------------------------------------------

int32_t TStateNewGameInit::OnEnter()
{
    SetIdf(3, "New Game Init");
    SA().SetPreparingClient(false);
    TGameSA::Post("SAGameInitEnter");
    Client().CloseBetsUnlessKiosk();
    SA().RoundLog(0, 0, "Waiting for new game...");
    return 0;
}

int32_t TStateNewGameInit::OnExecute()
{
    TGameSA& sa = SA();
    sa.SetGameId(sa.MasterGameId());
    const int32_t phase = sa.MasterPhase();
    if (sa.EnterPowerState(phase) == 0)
        return 0;
    if (sa.GetGameId() > 0 && TGameSA::IsBettingPhase(phase)) {
        sa.PushState(new TStateRegisterInGame(&sa));
        sa.RoundLog(0, sa.GetGameId(), "New game ID=%" PRId64 " started. Client OK.", sa.GetGameId());
    } else if (Client().GetLastGameBet() == 0) {
        TGameSA::Post("SAGameInitWaiting");
    }
    return 0;
}

int32_t TStateNewGameInit::OnExit()
{
    TGameSA::Post("SAGameInitExit");
    return 0;
}

// ---- RegisterInGame ----------------------------------------------------------------------------

int32_t TStateRegisterInGame::OnEnter()
{
    SetIdf(4, "Register In Game");
    TGameSA::Post("SARegisterInGameEnter");
    const int64_t gameId = SA().GetGameId();
    SA().RoundLog(0, gameId, "Registering client in current game(%" PRId64 ")", gameId);
    // With the database known away the attempt is left to the poll, which waits for it.
    if (!SA().IsDatabaseHeld())
        Attempt();
    return 0;
}

void TStateRegisterInGame::Attempt()
{
    const int answer = Client().RegisterClient(SA().GetGameId());
    mRegistered = answer == 0;
    if (mRegistered)
        SA().PushState(new TStateAllowBets(&SA()));
    else if (answer != IRoundClient::kNoAnswer)
        ++mRefusals;
}

int32_t TStateRegisterInGame::OnExecute()
{
    if (mRegistered)
        return 0;
    TGameSA& sa = SA();
    // A registration the database could not answer is no refusal: the round waits for the
    // database, and its recovery then finds the station registered or not and goes on from there.
    if (sa.IsDatabaseHeld()) {
        sa.RoundLog(kRound | 4, sa.GetGameId(), "Registration in game %" PRId64 " waits for the database.",
                    sa.GetGameId());
        sa.PushState(new TStateDatabaseLost(&sa));
        return 0;
    }
    if (Executions() >= kGiveUpPoll && mRefusals >= kGiveUpPoll) {
        sa.PushState(new TStateRegistrationError(&sa));
        return 0;
    }
    if (sa.MasterGameId() != sa.GetGameId()) {
        sa.Back();
        return 0;
    }
    Attempt();
    return 0;
}

int32_t TStateRegisterInGame::OnExit()
{
    TGameSA::Post("SARegisterInGameExit");
    const int64_t gameId = SA().GetGameId();
    if (mRegistered)
        SA().RoundLog(0, gameId, "Client registration OK. Game ID=%" PRId64, gameId);
    else
        SA().RoundLog(0, gameId, "Client didnt register in Game ID=%" PRId64 "!!!", gameId);
    return 0;
}

// ---- WaitForMS ---------------------------------------------------------------------------------

TStateWaitForMS::TStateWaitForMS(TGameSA* owner, int32_t delayMs) : TRoundState(owner), mDelayMs(delayMs)
{
    SetIdf(1000, "WaitForMS");
}

int32_t TStateWaitForMS::OnEnter()
{
    mStartTicks = MyUtils::GetTicks();
    return 0;
}

int32_t TStateWaitForMS::OnExecute()
{
    uint32_t stamp = mStartTicks;
    if (MyUtils::TimeElapsed(stamp, static_cast<uint32_t>(mDelayMs < 0 ? 0 : mDelayMs), false))
        SA().Back();
    return 0;
}
