#include "fwk/locks/TStateAutomat.h"

#include "fwk/platform/TimeSource.h"
#include "fwk/locks/TSAState.h"

#include <algorithm>
#include <cstdio>

namespace wsfwk_sdl2 {

namespace {

// A callback's exception is reported and the poll goes on with its next step.
template <class F>
void Guarded(const char* what, F&& f)
{
    try {
        f();
    } catch (...) {
        std::printf("StateAutomat:Poll:%s unhandled exception\n", what);
        std::fflush(stdout);
    }
}

} // namespace

TStateAutomat::TStateAutomat()
{
    auto initial = std::make_unique<TSAState>(this);
    mCurrent = mLastEntered = initial.get();
    mHistory.push_back(std::move(initial));
}

TStateAutomat::~TStateAutomat()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mInUse.clear();
    // Oldest first, each destroyed and deleted before the next; no state is exited.
    for (auto& state : mHistory) {
        Guarded("OnDestroy", [&] { state->OnDestroy(); });
        state.reset();
    }
    mHistory.clear();
    for (auto it = mDiscard.rbegin(); it != mDiscard.rend(); ++it) {
        Guarded("OnDestroy", [&] { (*it)->OnDestroy(); });
        it->reset();
    }
    mDiscard.clear();
    mGraveyard.clear();   // their OnDestroy has run already
}

int TStateAutomat::IndexOf(const TSAState* state) const
{
    for (std::size_t i = 0; i < mHistory.size(); ++i)
        if (mHistory[i].get() == state)
            return static_cast<int>(i);
    return -1;
}

void TStateAutomat::Destroy(std::unique_ptr<TSAState> state)
{
    if (!state)
        return;
    if (mLastEntered == state.get())
        mLastEntered = nullptr;
    Guarded("OnDestroy", [&] { state->OnDestroy(); });
    // A state whose callback is running further up this thread's stack is deleted after the poll.
    if (std::find(mInUse.begin(), mInUse.end(), state.get()) != mInUse.end())
        mGraveyard.push_back(std::move(state));
}

void TStateAutomat::DestroyGraveyard()
{
    if (mInUse.empty())
        mGraveyard.clear();
}

int32_t TStateAutomat::PushState(TSAState* raw)
{
    if (!raw)
        return -1;
    std::unique_ptr<TSAState> state(raw);
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mLocked)
        return 1;
    if (BeforePushState(state.get()) != 0)
        return 2;

    if (mHistory.size() + 1 > kMaxHistory) {
        std::unique_ptr<TSAState> oldest = std::move(mHistory.front());
        mHistory.erase(mHistory.begin());
        if (oldest.get() == mCurrent)
            mCurrent = nullptr;   // every remaining state is newer and goes to the discard list below
        Destroy(std::move(oldest));
    }

    // Newest first, as they are destroyed.
    while (!mDiscard.empty()) {
        std::unique_ptr<TSAState> gone = std::move(mDiscard.back());
        mDiscard.pop_back();
        Destroy(std::move(gone));
    }

    // The states a Back left behind stay alive until the next push, so a state may push its
    // successor from inside its own OnExecute.
    const int current = IndexOf(mCurrent);
    for (int i = static_cast<int>(mHistory.size()) - 1; i > current; --i)
        mDiscard.insert(mDiscard.begin(), std::move(mHistory[static_cast<std::size_t>(i)]));
    mHistory.resize(static_cast<std::size_t>(current + 1));

    TSAState* pushed = state.get();
    mHistory.push_back(std::move(state));
    mCurrent = pushed;
    AfterPushState(pushed);
    return 0;
}

int32_t TStateAutomat::PushStateLocked(TSAState* state)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mLocked = false;
    PushState(state);
    mLocked = true;
    return 0;
}

int32_t TStateAutomat::Back()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mLocked)
        return 1;
    const int current = IndexOf(mCurrent);
    if (current <= 0)
        return 2;
    if (BeforeBack() != 0)
        return 0;
    mCurrent = mHistory[static_cast<std::size_t>(current - 1)].get();
    return 0;
}

int32_t TStateAutomat::Forward()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mLocked)
        return 1;
    const int current = IndexOf(mCurrent);
    if (current < 0 || current + 1 >= static_cast<int>(mHistory.size()))
        return 2;
    if (BeforeForward() != 0)
        return 0;
    mCurrent = mHistory[static_cast<std::size_t>(current + 1)].get();
    return 0;
}

TSAState* TStateAutomat::GetCurrentState() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mCurrent;
}

TSAState* TStateAutomat::GetLastEnteredState() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mLastEntered;
}

TSAState* TStateAutomat::GetPrevState() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const int current = IndexOf(mCurrent);
    return current > 0 ? mHistory[static_cast<std::size_t>(current - 1)].get() : nullptr;
}

TSAState* TStateAutomat::GetNextState() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const int current = IndexOf(mCurrent);
    if (current < 0 || current + 1 >= static_cast<int>(mHistory.size()))
        return nullptr;
    return mHistory[static_cast<std::size_t>(current + 1)].get();
}

int32_t TStateAutomat::CountStateId(int64_t id, int32_t n) const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    int32_t count = 0;
    for (auto it = mHistory.rbegin(); it != mHistory.rend() && n > 0; ++it, --n)
        if ((*it)->GetId() == id)
            ++count;
    return count;
}

std::size_t TStateAutomat::GetHistorySize() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mHistory.size();
}

bool TStateAutomat::IsLocked() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mLocked;
}

int32_t TStateAutomat::Poll()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mHistory.empty() || !mCurrent)
        return 0;

    if (mCurrent == mLastEntered) {
        if (IsPaused() != 0)
            return 0;
        TSAState* state = mCurrent;
        mInUse.push_back(state);
        ++state->mExecuteCount;
        Guarded("OnExecute", [&] { state->OnExecute(); });
        Guarded("AfterPoll", [&] { AfterPoll(); });
        mInUse.pop_back();
        DestroyGraveyard();
        return 0;
    }

    if (BeforeStateChange() != 0)
        return 0;

    // The states passed on the way from the last entered one to the current one, the last
    // entered first. When the last entered state has left the history (a push after Back moved
    // it to the discard list), only it is exited; a deleted one is exited by nobody.
    std::vector<TSAState*> leaving;
    const int from = IndexOf(mLastEntered);
    const int to = IndexOf(mCurrent);
    if (from >= 0 && to >= 0) {
        const int step = to > from ? 1 : -1;
        for (int i = from; i != to; i += step)
            leaving.push_back(mHistory[static_cast<std::size_t>(i)].get());
    } else if (mLastEntered) {
        leaving.push_back(mLastEntered);
    }

    TSAState* entering = mCurrent;
    mInUse.insert(mInUse.end(), leaving.begin(), leaving.end());
    mInUse.push_back(entering);
    for (TSAState* state : leaving) {
        ++state->mExitCount;
        Guarded("tmpList.back.OnExit", [&] { state->OnExit(); });
    }

    mLastEntered = entering;
    if (!entering->mCreated.load()) {
        Guarded("OnCreate", [&] { entering->OnCreate(); });
        entering->mCreated.store(true);
    }
    ++entering->mEnterCount;
    Guarded("OnEnter", [&] { entering->OnEnter(); });
    entering->mLastEnterTime.store(MyUtils::GetTicks());

    Guarded("AfterStateChange", [&] { AfterStateChange(); });
    mLocked = false;
    mInUse.clear();
    DestroyGraveyard();
    return 0;
}

} // namespace wsfwk_sdl2
