/*
 * Moves displayed amounts towards their targets, with one timed task stepping all labels of a
 * group. SetValue fixes the target and the step size, wakes the task and makes the first step at
 * once; Animate then steps or jumps each label and pauses the task when all of them rest. TakeText
 * turns the current amount into the text to show. The task holds a plain pointer to the group, so
 * the group must outlive it.
 */
#include "gui/comp/OdometerCounter.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "gui/comp/StyleWidgets.h"

#include <algorithm>

using wsfwk_sdl2::TTimedTaskHandler;

namespace {

constexpr uint32_t kTickMs = 50;

// A window that opened at since is open while at most limit ms have passed.
bool WindowOpen(uint32_t since, uint32_t limit)
{
    uint32_t stamp = since;
    // A stamp of 0 means the window was never opened.
    return since != 0 && !MyUtils::TimeElapsed(stamp, limit, false);
}

} // namespace

OdometerCounter::OdometerCounter(Group& group) : mGroup(group)
{
    mGroup.members.push_back(this);
    EnsureTask();
}

OdometerCounter::~OdometerCounter()
{
    auto it = std::find(mGroup.members.begin(), mGroup.members.end(), this);
    if (it != mGroup.members.end())
        mGroup.members.erase(it);
    // The group's last label takes the task along, so that no task steps a group of nobody.
    if (mGroup.members.empty() && mGroup.task != nullptr) {
        // The task is removed only through the application it was queued in; the stored owner is
        // just compared, not dereferenced.
        if (gApplication != nullptr && mGroup.taskOwner == gApplication)
            gApplication->RemoveTask(mGroup.task, true);
        mGroup.task = nullptr;
        mGroup.taskOwner = nullptr;
    }
}

void OdometerCounter::EnsureTask()
{
    if (gApplication == nullptr)
        return;
    // A task queued in a different application does not count, so a new one is made for the
    // current application.
    if (mGroup.task != nullptr && mGroup.taskOwner == gApplication)
        return;
    Group* group = &mGroup;
    auto* task = new wsfwk_sdl2::TtthLambda([group] { Animate(*group); }, kTickMs, TTimedTaskHandler::MODE_FOREVER,
                                           mGroup.taskLabel);
    // Paused before it is queued, so nothing ticks until SetValue restarts it.
    task->Pause();
    if (gApplication->AddTask(task, 0) == nullptr) {
        delete task;
        return;
    }
    mGroup.task = task;
    mGroup.taskOwner = gApplication;
}

void OdometerCounter::SetAnimation(int intervalMs, uint16_t fixedStep, bool countUp, bool countDown)
{
    // The interval belongs to the shared task and so changes for the whole group. With a fixedStep
    // of 0, SetValue later puts it back to kTickMs.
    if (mGroup.task != nullptr && intervalMs > 0)
        mGroup.task->SetInterval(static_cast<uint32_t>(intervalMs));
    mFixedStep = fixedStep;
    mCountUp = countUp;
    mCountDown = countDown;
}

void OdometerCounter::AllowCountingFor(uint32_t upMs, uint32_t downMs)
{
    mUpLimit = upMs;
    mDownLimit = downMs;
    mAllowUpSince = MyUtils::GetTicks();
    mAllowDownSince = mAllowUpSince;
}

void OdometerCounter::SuppressCountingFor(uint32_t upMs, uint32_t downMs)
{
    mUpLimit = upMs;
    mDownLimit = downMs;
    mSuppressUpSince = MyUtils::GetTicks();
    mSuppressDownSince = mSuppressUpSince;
}

void OdometerCounter::SetValue(int64_t value, int8_t divisor, bool continueCount)
{
    if (divisor == 0)
        divisor = 1;
    if (mStep == 0)
        mStep = 1;
    mDivisor = divisor;
    // Unless the count is to be continued, an unfinished one is cut to its end and the new count
    // starts from the old target.
    if (!continueCount)
        mCurrent = mTarget;
    if (!mHasValue) {
        mCurrent = mTarget;
        mHasValue = true;
    }
    if (value == mCurrent || value == mTarget)
        return;
    mTarget = value;
    const int64_t distance = mTarget > mCurrent ? mTarget - mCurrent : mCurrent - mTarget;
    if (mFixedStep == 0) {
        if (mGroup.task != nullptr)
            mGroup.task->SetInterval(kTickMs);
        // The step is a tenth of the distance, cut to a multiple of the divisor and at least one
        // divisor. Distance 2530 with divisor 100 gives 253, then 200; distance 500 gives 50, then
        // 0, then 100.
        int64_t step = distance / 10;
        step -= step % mDivisor;
        if (step < mDivisor)
            step += mDivisor;
        mStep = step > 0 ? step : 1;
    } else {
        mStep = mFixedStep;
    }
    EnsureTask();
    if (mGroup.task != nullptr) {
        // Whole steps plus one for the remainder: 2530 / 200 + 1 is 13, and the thirteenth step
        // lands on the target.
        mGroup.task->SetRepeatCount(static_cast<uint64_t>(distance / mStep + 1));
        mGroup.task->Restart();
    }
    Animate(mGroup);
}

bool OdometerCounter::Jumps(bool up, uint32_t now) const
{
    (void)now;
    const bool counts = up ? mCountUp : mCountDown;
    const uint32_t limit = up ? mUpLimit : mDownLimit;
    const uint32_t allowSince = up ? mAllowUpSince : mAllowDownSince;
    const uint32_t suppressSince = up ? mSuppressUpSince : mSuppressDownSince;
    // An open suppress window wins over everything; an allow window matters only for a direction
    // that is switched off.
    return (!counts && !WindowOpen(allowSince, limit)) || WindowOpen(suppressSince, limit);
}

void OdometerCounter::Animate(Group& group)
{
    // Stays true only if every label was already at its target when the tick began. The task
    // therefore runs one tick past the last arrival, and that tick reports Rest. OnDirection is
    // called while members is being walked, so it must not create or destroy labels of this group.
    bool allDone = true;
    bool stepped = false;
    const uint32_t now = MyUtils::GetTicks();
    for (OdometerCounter* c : group.members) {
        if (c->mCurrent == c->mTarget) {
            c->OnDirection(Direction::Rest);
            continue;
        }
        const bool up = c->mCurrent < c->mTarget;
        allDone = false;
        if (c->Jumps(up, now)) {
            c->mCurrent = c->mTarget;
        } else {
            if (up)
                c->mCurrent = c->mCurrent + c->mStep >= c->mTarget ? c->mTarget : c->mCurrent + c->mStep;
            else
                c->mCurrent = c->mCurrent - c->mStep <= c->mTarget ? c->mTarget : c->mCurrent - c->mStep;
            stepped = true;
        }
        if (c->mCurrent != c->mTarget)
            c->OnDirection(up ? Direction::Up : Direction::Down);
    }
    if (allDone && group.task != nullptr)
        group.task->Pause();
    if (stepped)
        stylecomp::PlaySound("credit_transfer.wav");
}

void OdometerCounter::ShowTargetsOnce(Group& group)
{
    for (OdometerCounter* c : group.members)
        c->mShowTargetOnce = true;
}

// Taking the text uses up the show-target flag, so a second call can return a different text. The
// count itself is not moved.
std::string OdometerCounter::TakeText()
{
    int64_t shown = mCurrent;
    if (mShowTargetOnce) {
        mShowTargetOnce = false;
        shown = mTarget;
    }
    const int divisor = mDivisor == 0 ? 1 : mDivisor;
    std::string number;
    if (divisor == 1)
        number = MyUtils::IntToStr(shown);
    else
        number = MyUtils::FormatMoney(MyUtils::RoundTo(static_cast<double>(shown) / divisor, mDecimals));
    return mPrefix + number + mSuffix;
}
