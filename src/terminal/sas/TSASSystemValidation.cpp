/*
 * Carries one exchange through its states under a single mutex. Begin opens it, ReadPending and
 * Receive move it on, WaitForChange blocks until the state differs from the one given, and End
 * closes it and hands back the last state. Changes of state wake the waiter through the condition
 * variable.
 */
#include "sas/TSASSystemValidation.h"

#include <chrono>
#include <cstdio>

void TSASSystemValidation::Begin(uint8_t kind, uint64_t cents)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mKind = kind;
    mCents = cents;
    mNumber.clear();
    mSystemId.clear();
    mState = kRequested;
    mChanged.notify_all();
}

TSASSystemValidation::State TSASSystemValidation::End()
{
    std::lock_guard<std::mutex> lock(mMutex);
    const State last = mState;
    mState = kIdle;
    mChanged.notify_all();
    return last;
}

bool TSASSystemValidation::ReadPending(uint8_t* type, uint64_t* cents)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const bool waiting = mState == kRequested || mState == kInformed;
    *type = waiting ? mKind : kNoCashout;
    *cents = waiting ? mCents : 0;
    if (waiting) {
        mState = kInformed;
        mChanged.notify_all();
    }
    return waiting;
}

uint8_t TSASSystemValidation::Receive(uint8_t systemId, const std::string& number)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A second number for the same cash-out is refused too, since the first one has already left
    // these two states.
    if (mState != kRequested && mState != kInformed)
        return kNoCashout;
    if (systemId == 0) {
        mState = kDenied;
    } else {
        char id[4];
        // Two digits at most, so the four bytes suffice: 7 gives "07", and 107 gives "07" as well.
        std::snprintf(id, sizeof id, "%02u", static_cast<unsigned>(systemId) % 100);
        mSystemId = id;
        mNumber = number;
        mState = mState == kInformed ? kAccepted : kEarly;
    }
    mChanged.notify_all();
    return 0x00;
}

TSASSystemValidation::State TSASSystemValidation::WaitForChange(State from, unsigned ms)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // The condition is tested before sleeping, so a change made before the call returns at once.
    mChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return mState != from; });
    return mState;
}

TSASSystemValidation::State TSASSystemValidation::GetState() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mState;
}

std::string TSASSystemValidation::ReceivedNumber() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mNumber;
}

std::string TSASSystemValidation::ReceivedSystemId() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSystemId;
}
