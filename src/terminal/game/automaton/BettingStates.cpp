// Betting to unregistration: the states of a round from open betting to leaving the round.
#include <cinttypes>

#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/platform/TimeSource.h"
#include "game/GameServices.h"
#include "game/automaton/IRoundClient.h"
#include "game/automaton/RoundStates.h"
#include "game/automaton/TGameSA.h"
#include "game/devices/CabinetLights.h"

namespace {
constexpr int32_t kBetLog = TGameSA::kRoundLog;

// A missing parameter reads as 0, so a station counts as single zero unless configured otherwise.
bool SingleZeroStation() { return game::ParamInt("IS_DOUBLE_ZERO", game::kReadAll, 0) == 0; }
} // namespace

// OnExecute of AllowBets, BetsClosing and CloseBets calls this before looking at anything else. On
// true the caller must return at once, so that it does not push a second state on top of the
// change made here. An error phase comes before the comparison of game ids, which catches a
// station whose round differs from the master's.
bool TBettingState::LeftForError(int32_t phase)
{
    TGameSA& sa = SA();
    if (sa.EnterErrorState(phase) == 0)
        return true;
    if (sa.MasterGameId() != sa.GetGameId()) {
        sa.PushState(new TStateGameIDError(&sa));
        return true;
    }
    return false;
}

// ---- AllowBets ---------------------------------------------------------------------------------

int32_t TStateAllowBets::OnCreate()
{
    SetIdf(5, "AllowBets");
    Client().PrepareNewGame();
    TGameSA::Post("SAOpenBetsCreate");
    return 0;
}

int32_t TStateAllowBets::OnEnter()
{
    TGameSA::Post("SAOpenBetsEnter");
    Client().OnBetsOpen();
    TGameSA::Illuminate(&devices::BetsOpenLight, "BetsOpen");
    SA().RoundLog(0, SA().GetGameId(), "Bets are allowed.");
    return 0;
}

int32_t TStateAllowBets::OnExecute()
{
    const int32_t p = SA().MasterPhase();
    if (LeftForError(p))
        return 0;
    // Phases 21 to 23 keep the bets open. Other phases without an error move on, so a poll that
    // missed the closing phase still goes through BetsClosing, which then hands on at its next
    // poll. An error phase that LeftForError did not act on just waits here.
    if ((p >= 21 && p <= 23) || SA().IsErrorState(p))
        return 0;
    SA().PushState(new TStateBetsClosing(&SA()));
    return 0;
}

int32_t TStateAllowBets::OnExit()
{
    TGameSA::Post("SAOpenBetsExit");
    return 0;
}

// ---- BetsClosing -------------------------------------------------------------------------------

int32_t TStateBetsClosing::OnCreate()
{
    SetIdf(5, "BetsClosing");
    TGameSA::Post("SABetsClosingCreate");
    return 0;
}

int32_t TStateBetsClosing::OnEnter()
{
    TGameSA::Post("SABetsClosingEnter");
    // Bets are still taken in this state, hence the same call as in AllowBets.
    Client().OnBetsOpen();
    SA().RoundLog(0, SA().GetGameId(), "Bets are closing.");
    return 0;
}

int32_t TStateBetsClosing::OnExecute()
{
    const int32_t p = SA().MasterPhase();
    if (LeftForError(p))
        return 0;
    if (TGameSA::IsBettingPhase(p) || SA().IsErrorState(p))
        return 0;
    SA().PushState(new TStateCloseBets(&SA()));
    return 0;
}

int32_t TStateBetsClosing::OnExit()
{
    TGameSA::Post("SABetsClosingExit");
    // CloseBets on entry and CalculateWins on creation make this call again, so it must bear being
    // repeated within a round.
    Client().CloseBetsUnlessKiosk();
    return 0;
}

// ---- CloseBets ---------------------------------------------------------------------------------

int32_t TStateCloseBets::OnCreate()
{
    SetIdf(6, "CloseBets");
    TGameSA::Post("SACloseBetsCreate");
    // After a restart PrepareClient hands over with the bets already saved and committed.
    wsfwk_sdl2::TSAState* before = SA().GetPrevState();
    // Without a previous state the bets are saved as in a normal round.
    if (!before || before->GetId() != TGameSA::kPrepareClientId)
        Client().SaveBets();
    return 0;
}

int32_t TStateCloseBets::OnEnter()
{
    TGameSA::Post("SACloseBetsEnter");
    SA().RoundLog(0, 0, "Bets are denied.");
    Client().CloseBetsUnlessKiosk();
    TGameSA::Illuminate(&devices::BetsClosedLight, "BetsClosed");
    return 0;
}

int32_t TStateCloseBets::OnExecute()
{
    const int32_t p = SA().MasterPhase();
    if (LeftForError(p))
        return 0;
    const int32_t w = SA().MasterWinNumber();
    // -1 means that the master has no win number yet, and this state sets no limit to the wait.
    // The number is read once and handed to the next state, so the calculation keeps to it even if
    // the master's value changes later.
    if (w == -1 || SA().IsErrorState(p))
        return 0;
    SA().PushState(new TStateCalculateWins(&SA(), w));
    return 0;
}

int32_t TStateCloseBets::OnExit()
{
    TGameSA::Post("SACloseBetsExit");
    return 0;
}

// ---- CalculateWins -----------------------------------------------------------------------------

TStateCalculateWins::TStateCalculateWins(TGameSA* owner, int32_t winNumber)
    : TRoundState(owner), mWinNumber(winNumber)
{
    SetIdf(7, "CalculateWins");
    // 37 stands for the double zero. The constructor only logs the mismatch; OnCreate is what
    // refuses the number.
    if (winNumber == 37 && SingleZeroStation())
        owner->RoundLog(kBetLog | 5, owner->GetGameId(),
                        "GAMING MACHINE IS NOT CONFIGURED TO USE DOUBLE ZERO!!! - please check configuration");
    TGameSA::Illuminate(&devices::CalculatingWinsLight, "CalculatingWins");
}

bool TStateCalculateWins::Unusable() const { return mWinNumber == -1 || (mWinNumber == 37 && SingleZeroStation()); }

int32_t TStateCalculateWins::OnCreate()
{
    TGameSA& sa = SA();
    TGameSA::Post("SACalculateWinsCreate", mWinNumber);
    // Usable are 0 to 36, and 37 on a double-zero station. 38 fails the range and 37 on a
    // single-zero station fails Unusable; both go into the tilt state before CalculateWins of the
    // client is ever called from here.
    if (mWinNumber < 0 || mWinNumber > 37 || Unusable()) {
        if (mWinNumber == 37)
            sa.RoundLog(kBetLog | 5, sa.GetGameId(), "Can not calculate wins with WINNUMBER=00");
        else
            sa.RoundLog(kBetLog | 5, sa.GetGameId(), "Can not calculate wins with WINNUMBER=%d", mWinNumber);
        sa.RoundLog(kBetLog | 4, sa.GetGameId(), "Going into TILT state, station restart may be required...");
        sa.PushState(new TStateErrorCalculateWinTilt(&sa));
        return 0;
    }
    if (mWinNumber == 37)
        sa.RoundLog(kBetLog, sa.GetGameId(), "Calculating wins with WINNUMBER=00");
    else
        sa.RoundLog(kBetLog, sa.GetGameId(), "Calculating wins with WINNUMBER=%d", mWinNumber);
    Client().CloseBetsUnlessKiosk();
    return 0;
}

int32_t TStateCalculateWins::OnExecute()
{
    // No win is calculated before Executions() has reached 2.
    if (Executions() < 2)
        return 0;
    TGameSA& sa = SA();
    TGameSA::Post("SACalculateWinsExecute", mWinNumber);
    // A nonzero result is kept, so a further poll does not ask the client to calculate and book
    // the same win again.
    if (mResult == 0)
        mResult = Client().CalculateWins(mWinNumber);
    // This test must stay ahead of the general one below. Both see a negative result, and in the
    // other order a database outage would end in TILT instead of a recovery.
    if (mResult < 0 && sa.IsDatabaseHeld()) {
        // Not paid for want of the database: the round waits for it and is recovered then (its
        // win paid, or found paid), as after a master error.
        sa.RoundLog(kBetLog | 5, sa.GetGameId(), "The win could not be booked: the database is away.");
        sa.PushState(new TStateDatabaseLost(&sa));
        return 0;
    }
    if (mResult < 0) {
        sa.RoundLog(7, sa.GetGameId(), "Going into TILT state, station restart may be required...");
        // The tilt state receives the win and its credit type as the client holds them now, so it
        // does not depend on what the client does later.
        sa.PushState(new TStateErrorTransferWinTilt(&sa, static_cast<int32_t>(Client().GetLastWin()),
                                                    Client().GetWinCreditType()));
        return 0;
    }
    TGameSA::Post("SACalculateWins2Execute", mWinNumber);
    sa.PushState(new TStateWaitForGuiDone(&sa));
    return 0;
}

int32_t TStateCalculateWins::OnExit()
{
    TGameSA::Post("SACalculateWinsExit", mResult);
    SA().RoundLog(0, 0, "Done.");
    return 0;
}

// ---- WaitForGuiDone ----------------------------------------------------------------------------

int32_t TStateWaitForGuiDone::OnEnter()
{
    SetIdf(8, "WaitForGUIDone");
    TGameSA::Post("SAWaitGUIDoneEnter");
    SA().RoundLog(0, SA().GetGameId(), "Waiting for GUI to finish...(%" PRId64 ")", SA().GetGameId());
    mEnterTicks = MyUtils::GetTicks();
    // Clearing the flag on entry keeps a signal left over from before from ending this wait. A
    // signal that came earlier in this round is dropped as well, and then the timeout ends the
    // wait.
    SA().ClearGuiDone();
    return 0;
}

int32_t TStateWaitForGuiDone::OnExecute()
{
    // TimeElapsed works on a copy, so mEnterTicks keeps the time of entry for every poll.
    uint32_t stamp = mEnterTicks;
    // A negative timeout counts as 0 and ends the wait at the first poll. Cast directly, -1 would
    // become 4294967295 ms, about 49 days.
    const uint32_t timeout = static_cast<uint32_t>(SA().GetWaitForGuiTimeoutMs() < 0 ? 0 : SA().GetWaitForGuiTimeoutMs());
    if (!SA().IsGuiDone() && !MyUtils::TimeElapsed(stamp, timeout, false)) {
        TGameSA::Post("SAGUIWaitAfterGameDone");
        return 0;
    }
    if (SA().IsDatabaseHeld()) {
        // The unregistration needs the database: the round waits for it where every state does,
        // and its recovery unregisters once the database tells where the station stands.
        SA().RoundLog(kBetLog | 4, SA().GetGameId(), "The round's end waits for the database.");
        SA().PushState(new TStateDatabaseLost(&SA()));
        return 0;
    }
    SA().PushState(new TStateUnregisterFromGame(&SA()));
    return 0;
}

int32_t TStateWaitForGuiDone::OnExit()
{
    TGameSA::Post("SAWaitGUIDoneExit");
    if (!SA().IsGuiDone())
        SA().RoundLog(0, SA().GetGameId(), "Waiting GUI Timeout! (%" PRId64 ")", SA().GetGameId());
    else
        SA().RoundLog(0, 0, "GUI done.");
    return 0;
}

// ---- UnregisterFromGame ------------------------------------------------------------------------

int32_t TStateUnregisterFromGame::OnEnter()
{
    SetIdf(9, "UnregisterFromGame");
    TGameSA::Post("SAUnregisterFromGameEnter");
    const int64_t gameId = SA().GetGameId();
    SA().RoundLog(0, gameId, "Unregister from game(%" PRId64 ")", gameId);
    // With the database known away the attempt is left to the poll, which waits for it.
    if (!SA().IsDatabaseHeld())
        Attempt();
    return 0;
}

// Has three outcomes. 0 marks the station as unregistered and goes on to NewGameInit; kNoAnswer
// changes nothing, so a later poll tries again; anything else counts as a refusal. Called from
// OnEnter as well as from OnExecute, so the state may already be on its way out before its first
// poll.
void TStateUnregisterFromGame::Attempt()
{
    const int answer = Client().UnregisterClient(SA().GetGameId());
    if (answer == 0) {
        mUnregistered = true;
        SA().PushState(new TStateNewGameInit(&SA()));
    } else if (answer != IRoundClient::kNoAnswer) {
        ++mRefusals;
    }
}

int32_t TStateUnregisterFromGame::OnExecute()
{
    // After a success on entry, a poll that still arrives must not unregister a second time or
    // push another state.
    if (mUnregistered)
        return 0;
    TGameSA& sa = SA();
    // An unregistration the database could not answer is no refusal: the round waits for the
    // database and is taken up from what it holds once it is back (the station's registration
    // included), instead of standing in the error that only a restart ends.
    if (sa.IsDatabaseHeld()) {
        sa.RoundLog(kBetLog | 4, sa.GetGameId(), "Unregistration from game %" PRId64 " waits for the database.",
                    sa.GetGameId());
        sa.PushState(new TStateDatabaseLost(&sa));
        return 0;
    }
    // Six refusals (on entry and in the first five polls when the database answers each).
    if (mRefusals >= kAttempts) {
        // The count is tested before the next attempt, so the error follows one poll after the
        // last refusal: one on entry, five in polls 1 to 5, the error in poll 6. Polls without an
        // answer push this back.
        sa.PushState(new TStateUnregisterError(&sa));
        return 0;
    }
    Attempt();
    return 0;
}

int32_t TStateUnregisterFromGame::OnExit()
{
    TGameSA::Post("SAUnregisterFromGameExit");
    // FAILED is also logged when the round leaves for TStateDatabaseLost, so it does not by itself
    // mean that the unregistration was refused.
    SA().RoundLog(0, 0, mUnregistered ? "Unregister OK." : "Unregister FAILED.");
    return 0;
}
