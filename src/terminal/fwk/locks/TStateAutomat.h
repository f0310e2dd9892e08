#pragma once
// A state automaton: a module that owns a history of up to 100 states, one of them current, and
// runs the current one each time it is polled. Moving (push, back, forward) is a request that the
// next poll carries out: the exit steps of the states left, then create (first time only) and
// enter of the state reached; from then on its execute step on every poll.
//
// Threads: any thread may push, go back or forward and read the states; the poll runs on the main
// thread from its timed task (TStateAutomatPollTask). One recursive mutex covers every operation
// and the whole poll, so a state may push, go back or forward on its own automaton from a callback.
#include "fwk/app/TAppModule.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace wsfwk_sdl2 {

class TSAState;

class TStateAutomat : public TAppModule {
public:
    static constexpr std::size_t kMaxHistory = 100;

    // The initial state is a plain state owned by the automaton, counted as entered.
    TStateAutomat();
    ~TStateAutomat() override;

    // Takes ownership (a refused state is deleted). -1 null, 1 locked, 2 vetoed, 0 pushed.
    int32_t PushState(TSAState* state);
    // Pushes with the lock lifted and locks the automaton until the next state change; 0.
    int32_t PushStateLocked(TSAState* state);
    // 1 locked, 2 already at the oldest, 0 otherwise (also when vetoed, without moving).
    int32_t Back();
    // 1 locked, 2 already at the newest, 0 otherwise (also when vetoed, without moving).
    int32_t Forward();

    TSAState* GetCurrentState() const;
    // The state last entered: the one that runs, even when a push made in its step makes another
    // current before the next poll enters it.
    TSAState* GetLastEnteredState() const;
    // The state just older / newer than the current one, or null.
    TSAState* GetPrevState() const;
    TSAState* GetNextState() const;
    // How many of the n newest states have the id.
    int32_t CountStateId(int64_t id, int32_t n) const;
    std::size_t GetHistorySize() const;
    bool IsLocked() const;

    // Carries out a pending change or executes the current state; 0.
    int32_t Poll() override;

protected:
    // No action; never called by the automaton.
    virtual int32_t Reserved() { return 0; }
    // Non-zero: the poll executes nothing.
    virtual int32_t IsPaused() { return 0; }
    virtual void AfterPoll() {}
    // Non-zero: the pending change waits for a later poll.
    virtual int32_t BeforeStateChange() { return 0; }
    virtual void AfterStateChange() {}
    // Non-zero vetoes the move.
    virtual int32_t BeforeBack() { return 0; }
    virtual int32_t BeforeForward() { return 0; }
    virtual int32_t BeforePushState(TSAState* state) { return 0; }
    virtual void AfterPushState(TSAState* state) {}

private:
    // Caller holds mMutex. Position in the history (oldest first), or -1.
    int IndexOf(const TSAState* state) const;
    // Caller holds mMutex. OnDestroy and delete, or later when a running poll still uses it.
    void Destroy(std::unique_ptr<TSAState> state);
    void DestroyGraveyard();

    mutable std::recursive_mutex mMutex;
    std::vector<std::unique_ptr<TSAState>> mHistory;   // oldest first
    std::vector<std::unique_ptr<TSAState>> mDiscard;   // left behind by a push after Back
    std::vector<std::unique_ptr<TSAState>> mGraveyard; // discarded while a poll still used them
    std::vector<TSAState*> mInUse;                     // states the running poll calls into
    TSAState* mCurrent = nullptr;
    TSAState* mLastEntered = nullptr;
    bool mLocked = false;
};

} // namespace wsfwk_sdl2
