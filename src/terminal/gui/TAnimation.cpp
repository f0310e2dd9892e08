/*
 * Turns a tick count into a value: the time since mStart less the delays, divided by the duration,
 * is the progress, which is clamped or wrapped, eased and scaled between mFrom and mTo. Nothing
 * advances by itself; a query computes its answer from the stored state, and reaching the end by
 * time is worked out on demand without changing mState. With a parent, elapsed time is asked of
 * the parent. The forms without a time argument take the current tick and pass it to their
 * counterparts.
 */
#include "gui/TAnimation.h"

#include "fwk/platform/ScreenChanges.h"
#include "fwk/platform/TimeSource.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr float kC = 0.006737946999085467f;   // e^-5
const char* const kZeroDuration = "TAnimation ERROR: Duration cannot be zero!";
} // namespace

// The other value constructors delegate here, so the zero check covers them too. What is thrown is
// a plain C string, which a handler for std::exception does not catch.
TAnimation::TAnimation(int64_t duration, int32_t easing, float from, float to)
    : mFrom(from), mTo(to), mDuration(static_cast<uint64_t>(duration)), mEasing(easing)
{
    if (duration == 0)
        throw kZeroDuration;
}

// The other animation's value is sampled once, at this moment; its later movement does not carry
// over.
TAnimation::TAnimation(const TAnimation& from, int64_t duration, int32_t easing, float to)
    : TAnimation(duration, easing, from.GetValue(), to)
{
}

TAnimation::TAnimation(int64_t duration, int32_t easing, float from, const TAnimation& to)
    : TAnimation(duration, easing, from, to.GetValue())
{
}

TAnimation::TAnimation(const TAnimation& from, const TAnimation& to, int64_t duration, int32_t easing)
    : TAnimation(duration, easing, from.GetValue(), to.GetValue())
{
}

int64_t TAnimation::Now() { return static_cast<int64_t>(MyUtils::GetTicks()); }

void TAnimation::Start()
{
    // With a parent mStart is an offset on the parent's timeline, so it must not be overwritten
    // with the current tick.
    if (mpParentAnimation != nullptr) {
        mState = RUNNING;
        wsfwk_sdl2::screenchanges::Mark();
    } else {
        StartAt(Now());
    }
}

void TAnimation::StartAt(int64_t t)
{
    mStart = t;
    mState = RUNNING;
    KeepScreenLive();
}

void TAnimation::KeepScreenLive() const
{
    // Whatever shows the value moves until the end (one tick past it, so that the end's value is
    // drawn too); an animation that does not stop at its end marks its start only.
    if (mpParentAnimation == nullptr && mState == RUNNING && mUpperEdgeMode == EDGE_CLAMP)
        wsfwk_sdl2::screenchanges::KeepLiveUntil(static_cast<uint32_t>(GetEndTime() + 1));
    else
        wsfwk_sdl2::screenchanges::Mark();
}

void TAnimation::Pause() { PauseAt(Now()); }

void TAnimation::PauseAt(int64_t t)
{
    // An animation whose time has run out reports FINISHED here and therefore cannot be paused.
    if (GetState() != RUNNING)
        return;
    mPauseTick = t;
    mState = PAUSED;
}

void TAnimation::Resume() { ResumeAt(Now()); }

void TAnimation::ResumeAt(int64_t t)
{
    if (GetState() != PAUSED)
        return;
    // Moves the start by the length of the pause, so the movement goes on where it stopped:
    // started at 1000, paused at 1400 and resumed at 2000, the start becomes 1600 and the elapsed
    // time is 400 again.
    mStart += t - mPauseTick;
    mPauseTick = 0;
    mState = RUNNING;
    KeepScreenLive();
}

void TAnimation::SetParent(TAnimation* parent)
{
    // Only the pointer is kept, so the parent has to outlive this animation or be replaced first.
    mpParentAnimation = parent;
    mStart = 0;
}

void TAnimation::SetEdgeModes(int32_t lower, int32_t upper)
{
    mLowerEdgeMode = lower;
    mUpperEdgeMode = upper;
}

int32_t TAnimation::GetState() const { return GetStateAt(Now()); }

int32_t TAnimation::GetStateAt(int64_t t) const
{
    // Strictly greater: with a period of 1000 the state is still RUNNING at 1000 and FINISHED at
    // 1001, the same extra tick KeepScreenLive allows for.
    if (mState == RUNNING && ElapsedAt(t) > GetPeriod() && mUpperEdgeMode == EDGE_CLAMP)
        return FINISHED;
    return mState;
}

int64_t TAnimation::Elapsed() const { return ElapsedAt(Now()); }

int64_t TAnimation::ElapsedAt(int64_t t) const
{
    if (mState == STOPPED)
        return 0;
    // The child's offset is taken off the time before the parent is asked: with the parent started
    // at 5000 and an offset of 200, tick 5700 gives 500.
    if (mpParentAnimation != nullptr)
        return mpParentAnimation->ElapsedAt(t - mStart);
    return t - GetStartTime();
}

int64_t TAnimation::ElapsedInCycle() const { return ElapsedInCycleAt(Now()); }

int64_t TAnimation::ElapsedInCycleAt(int64_t t) const
{
    int64_t period = GetPeriod();
    int64_t elapsed = ElapsedAt(t);
    return period == 0 ? elapsed : elapsed % period;
}

int64_t TAnimation::GetStartTime() const
{
    return mpParentAnimation != nullptr ? mpParentAnimation->GetStartTime() : mStart;
}

float TAnimation::GetValue() const { return GetValueAt(Now()); }

float TAnimation::GetValueAt(int64_t t) const
{
    int64_t period = GetPeriod();
    int64_t elapsed;
    switch (mState) {
    case FINISHED: elapsed = period; break;
    // The pause tick replaces t, so the elapsed time stands still during a pause.
    case PAUSED: elapsed = ElapsedAt(mPauseTick); break;
    case RUNNING: elapsed = ElapsedAt(t); break;
    default: elapsed = 0; break;
    }
    if (period == 0)
        elapsed = static_cast<int64_t>(mDuration);
    else if (elapsed > 0 && ElapsedInCycleAt(t) < mDelay)
        elapsed = 0;   // inside a cycle's delay
    else
        elapsed -= mDelay * (elapsed / period + 1);   // the delays of the cycles begun so far

    // SetDuration accepts the 0 the constructor refuses; such an animation stands at its end
    // instead of dividing by zero.
    float x = mDuration == 0 ? 1.0f : static_cast<float>(elapsed) / static_cast<float>(mDuration);
    if (mReversed)
        x = 1.0f - x;
    return ValueAtProgress(x);
}

int32_t TAnimation::GetIntValue() const { return GetIntValueAt(Now()); }
int32_t TAnimation::GetIntValueAt(int64_t t) const { return static_cast<int32_t>(std::lround(GetValueAt(t))); }

float TAnimation::ValueAtProgress(float x) const
{
    // EDGE_NONE leaves the progress outside 0 to 1, so the value can run past both ends. Wrapping
    // above 0 keeps the fraction: 1.25 becomes 0.25, and exactly 1.0 becomes 0.
    if (mLowerEdgeMode == EDGE_CLAMP)
        x = std::max(0.0f, x);
    else if (mLowerEdgeMode == EDGE_WRAP && x < 0.0f)
        x = std::fmod(x, 1.0f);
    if (mUpperEdgeMode == EDGE_CLAMP)
        x = std::min(1.0f, x);
    else if (mUpperEdgeMode == EDGE_WRAP && x > 0.0f)
        x = std::fmod(x, 1.0f);
    float y = Ease(x);
    return mFrom + y * (mTo - mFrom);
}

// Not every curve runs from 0 to 1: codes 2, 4 and 9 fall from 1 to 0, code 5 dips to 0 halfway
// and returns to 1, and code 1 starts and ends at 0.5 with its peak in the middle.
float TAnimation::Ease(float x) const
{
    switch (mEasing) {
    case 1: return static_cast<float>((std::sin(kPi * x) + 1.0) / 2.0);
    case 2: return static_cast<float>((std::cos(kPi * x) + 1.0) / 2.0);
    case 3: return static_cast<float>(std::sin(kPi * x / 2.0));
    case 4: return static_cast<float>(std::cos(kPi * x / 2.0));
    case 5: return static_cast<float>((std::cos(2.0 * kPi * x) + 1.0) / 2.0);
    case 6: return x * x;
    case 7: return std::sqrt(x);
    // Taking off kC and dividing by the rest stretches the exponential to meet both ends: x = 0
    // gives 0 and x = 1 gives 1.
    case 8: return static_cast<float>((std::exp(5.0f * (x - 1.0f)) - kC) / (1.0 - kC));
    case 9: return static_cast<float>((std::exp(-5.0f * (x + 1.0f)) - kC * kC) / ((1.0 - kC) * kC));
    case 10: return mpEasingFunction != nullptr ? mpEasingFunction(*this, x) : x;
    default: return x;
    }
}

// Inverts the formulas of Ease: for code 6, the value 25 between 0 and 100 gives p = 0.25 and
// progress 0.5. The two ends must differ, since p is scaled by their distance. Where a curve
// passes a value twice, one of the places is returned. Code 10 has no known inverse and counts as
// linear.
float TAnimation::ProgressFromValue(int32_t easing, float from, float to, float value)
{
    float p = (value - from) / (to - from);
    const float pi = static_cast<float>(kPi);
    switch (easing) {
    case 1: return std::asin(2.0f * p - 1.0f) / pi;
    case 2: return std::acos(2.0f * p - 1.0f) / pi;
    case 3: return 2.0f * std::asin(p) / pi;
    case 4: return 2.0f * std::acos(p) / pi;
    case 5: return 0.5f * std::acos(2.0f * p - 1.0f) / pi;
    case 6: return std::sqrt(p);
    case 7: return p * p;
    case 8: return 1.0f + std::log(kC + p * (1.0f - kC)) / 5.0f;
    case 9: return -(1.0f + std::log(kC * kC + p * kC * (1.0f - kC)) / 5.0f);
    default: return p;
    }
}

void TAnimation::Retarget(float from, float to, int64_t duration, int64_t t)
{
    if (t > 0) {
        // Has to be read before the new ends are stored below, while the old ones still describe
        // the picture on screen.
        float value = GetValueAt(t);
        float p = ProgressFromValue(mEasing, from, to, value);
        int64_t span = duration != 0 ? duration : static_cast<int64_t>(mDuration);
        int64_t back = std::lround((1.0f - p) * static_cast<float>(span));
        mStart = t - back;
        // With a parent the start is an offset on the parent's timeline.
        if (mpParentAnimation != nullptr)
            mStart -= mpParentAnimation->GetStartTime();
    } else {
        Stop();
    }
    mFrom = from;
    mTo = to;
    if (duration != 0)
        mDuration = static_cast<uint64_t>(duration);
    KeepScreenLive();
}

float TAnimation::EaseValue(int32_t easing, int32_t lowerEdgeMode, int32_t upperEdgeMode, float from, float to,
                            float progress)
{
    // A throwaway animation carries the settings; its duration of 1 only satisfies the
    // constructor, as ValueAtProgress does not use it.
    TAnimation animation(1, easing, from, to);
    animation.SetEdgeModes(lowerEdgeMode, upperEdgeMode);
    return animation.ValueAtProgress(progress);
}
