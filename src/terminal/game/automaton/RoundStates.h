#pragma once
// The states of the round automaton (TGameSA). Each is owned by the automaton once pushed and
// reaches it through GetOwner. A push or a step back made inside a state takes effect at the
// automaton's next poll.
//
// Start-up, recovery and registration: Startup (1), PrepareClient (2), NewGameInit (3),
// RegisterInGame (4), WaitForMS (1000). Betting to unregistration: AllowBets and BetsClosing (5),
// CloseBets (6), CalculateWins (7), WaitForGuiDone (8), UnregisterFromGame (9). Error states
// 200 to 209; power and service states 100 to 106.
//
// Threads: every operation runs on the main thread inside the automaton's poll.
#include <cstdint>
#include <string>
#include <vector>

#include "fwk/locks/TSAState.h"

class TGameSA;
class IRoundClient;

// The common base: the owner as the automaton, and its client.
class TRoundState : public wsfwk_sdl2::TSAState {
public:
    explicit TRoundState(TGameSA* owner) : TSAState(owner), mSA(owner) {}

protected:
    TGameSA& SA() const { return *mSA; }
    IRoundClient& Client() const;
    // The execute count with the step that is running counted (the first execution sees 1).
    uint32_t Executions() const { return GetExecuteCount(); }
    // Reminders come at the first execution and every fifth after it.
    bool ReminderDue() const { return Executions() % 5 == 1; }
    // A game event stamped with the station's date and time: prefix + time + suffix.
    void AddTimedEvent(const std::string& prefix, const std::string& suffix, int64_t kind);
    // Leaving an error the master or the link cleared: the timed event, an empty event line, the
    // warning in the round log and the exit action.
    void AnnounceCleared(const std::string& eventPrefix, const char* logLine, const char* exitAction);

private:
    TGameSA* mSA;
};

// ---- start-up, recovery and registration ------------------------------------------------------

class TStateStartup : public TRoundState {
public:
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

class TStatePrepareClient : public TRoundState {
public:
    using TRoundState::TRoundState;
    int32_t OnCreate() override;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;

private:
    bool mClientPrepared = false;
    bool mNoAnswerLogged = false;
};

class TStateNewGameInit : public TRoundState {
public:
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

// Registers in the master's round: refused at the fourth poll it is the registration error; with
// the database away the round waits in the database-lost state.
class TStateRegisterInGame : public TRoundState {
public:
    static constexpr int kGiveUpPoll = 4;
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;

private:
    void Attempt();
    bool mRegistered = false;
    int mRefusals = 0;   // attempts the database answered without registering
};

class TStateWaitForMS : public TRoundState {
public:
    TStateWaitForMS(TGameSA* owner, int32_t delayMs);
    int32_t OnEnter() override;
    int32_t OnExecute() override;

private:
    int32_t mDelayMs;
    uint32_t mStartTicks = 0;
};

// ---- betting to unregistration ---------------------------------------------------------------

// The three betting states share their first step: the error dispatch and the game-id test.
class TBettingState : public TRoundState {
public:
    using TRoundState::TRoundState;

protected:
    // True when the state was left for an error state (the caller stops its step).
    bool LeftForError(int32_t phase);
};

class TStateAllowBets : public TBettingState {
public:
    using TBettingState::TBettingState;
    int32_t OnCreate() override;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

class TStateBetsClosing : public TBettingState {
public:
    using TBettingState::TBettingState;
    int32_t OnCreate() override;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

class TStateCloseBets : public TBettingState {
public:
    using TBettingState::TBettingState;
    int32_t OnCreate() override;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

class TStateCalculateWins : public TRoundState {
public:
    TStateCalculateWins(TGameSA* owner, int32_t winNumber);
    int32_t OnCreate() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;

private:
    bool Unusable() const;
    int32_t mWinNumber;
    int64_t mResult = 0;
};

class TStateWaitForGuiDone : public TRoundState {
public:
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;

private:
    uint32_t mEnterTicks = 0;
};

// Unregisters from the automaton's round: refused six times by the database it is the
// unregistration error; with the database away the round waits in the database-lost state.
class TStateUnregisterFromGame : public TRoundState {
public:
    static constexpr int kAttempts = 6;
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;

private:
    void Attempt();
    bool mUnregistered = false;
    int mRefusals = 0;   // attempts the database answered without unregistering
};

// ---- error states ----------------------------------------------------------------------------

class TStateGamePaused : public TRoundState {
public:
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

// The error states that wait for the master or the online system to clear them: a link lost on
// the way sends the station through the start-up again, otherwise it prepares the client again.
class TClearedErrorState : public TRoundState {
public:
    using TRoundState::TRoundState;

protected:
    // One step: the reminder action when due, then the way out once stillInError says no more.
    void ResumeWhenCleared(const char* reminderAction, bool (*stillInError)(TGameSA&));

private:
    bool linkLost = false;
};

class TStateGameError : public TClearedErrorState {
public:
    using TClearedErrorState::TClearedErrorState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

// The registration faults ask the database where the station is registered; while it gives no
// answer they ask again with each reminder.
class TStateRegistrationError : public TRoundState {
public:
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;

private:
    void AskAndDecide();
    bool mAnswered = false;
    bool mNoAnswerLogged = false;
};

class TStateUnregisterError : public TRoundState {
public:
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;

private:
    void AskAndDecide();
    bool mAnswered = false;
    bool mNoAnswerLogged = false;
    bool mRetryPending = false;   // still registered in the round: unregistered again at the next reminder
};

class TStateGameIDError : public TRoundState {
public:
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

class TStateErrorDbDisconnect : public TRoundState {
public:
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

class TStateErrorCalculateWinTilt : public TRoundState {
public:
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override { return 0; }
};

class TStateErrorTransferWinTilt : public TRoundState {
public:
    TStateErrorTransferWinTilt(TGameSA* owner, int32_t amount, int32_t creditType)
        : TRoundState(owner), wonAmount(amount), winCreditType(creditType)
    {
    }
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override { return 0; }

private:
    int32_t wonAmount;
    int32_t winCreditType;
};

class TStateRPCError : public TRoundState {
public:
    using TRoundState::TRoundState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

class TStateOnlineCommunicationError : public TClearedErrorState {
public:
    using TClearedErrorState::TClearedErrorState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

// The station's own database is away: the round stands still (bets closed, the client disabled)
// until it is back, and then goes on as after the master's error, through the client preparation.
class TStateDatabaseLost : public TClearedErrorState {
public:
    using TClearedErrorState::TClearedErrorState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

// ---- power and service states ----------------------------------------------------------------

// The station's power orders run their commands through the command seam; the long waits of the
// shutdown and the restart run on the time seam and leave the main loop free.
class TPowerState : public TRoundState {
public:
    using TRoundState::TRoundState;

protected:
    // Runs one power command (an empty one does nothing); detached after delayMs or waited for.
    void RunPower(const std::vector<std::string>& argv, bool detached, unsigned delayMs = 0);
    // The delayed reboot, then the interface down after one second.
    void ScheduleReboot();
    // True while a wait started with WaitFor has not run out (the state's step is skipped).
    bool Waiting();
    void WaitFor(uint32_t ms);

private:
    uint32_t mWaitStart = 0;
    uint32_t mWaitMs = 0;
};

class TStateShutdown : public TPowerState {
public:
    using TPowerState::TPowerState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
};

class TStateRestart : public TPowerState {
public:
    using TPowerState::TPowerState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;

private:
    uint32_t mSteps = 0;   // executions that ran (those skipped by a wait are not counted)
    bool mRestartCheckPending = false;
};

class TStateRestartPlaystation : public TPowerState {
public:
    using TPowerState::TPowerState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
};

class TStatePowerSave1 : public TPowerState {
public:
    using TPowerState::TPowerState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
};

class TStatePowerSave2 : public TPowerState {
public:
    using TPowerState::TPowerState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

class TStateRegularDBService : public TPowerState {
public:
    using TPowerState::TPowerState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};

class TStateMoneyCollect : public TPowerState {
public:
    using TPowerState::TPowerState;
    int32_t OnEnter() override;
    int32_t OnExecute() override;
    int32_t OnExit() override;
};
