/*
 * Holds a record's fields under one mutex and its listeners under a separate lock. A setter
 * compares, assigns and returns the bits of what changed; its caller hands them to Notify, which
 * tells the listeners at once or folds them into an open batch. BeginCollect opens a batch and
 * EndCollect closes it with a single round of calls. The stored and the shown value sit beside the
 * current one, to tell an unsaved value from an edited one.
 */
#include "fwk/core/ParameterData.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {
std::atomic<int32_t> gInstances{0};
}

ParameterData::ParameterData()
{
    gInstances.fetch_add(1);
}

ParameterData::~ParameterData()
{
    gInstances.fetch_sub(1);
}

int32_t ParameterData::GetInstanceCount()
{
    return gInstances.load();
}

void ParameterData::AddListener(ParamChangeListener* listener)
{
    ScopedLock lock(&mListeners);
    mListeners.Value().push_back(listener);
}

void ParameterData::RemoveListener(ParamChangeListener* listener)
{
    ScopedLock lock(&mListeners);
    auto& list = mListeners.Value();
    auto it = std::find(list.begin(), list.end(), listener);
    if (it != list.end())
        list.erase(it);
}

bool ParameterData::FindListener(ParamChangeListener* listener) const
{
    ScopedLock lock(&mListeners);
    const auto& list = mListeners.Value();
    return std::find(list.begin(), list.end(), listener) != list.end();
}

size_t ParameterData::GetListenerCount() const
{
    ScopedLock lock(&mListeners);
    return mListeners.Value().size();
}

void ParameterData::Notify(int flags)
{
    if (flags == 0)
        return;
    // -1 means idle; otherwise mCollect holds the bits gathered so far, so 0 is an open batch with
    // nothing in it.
    int collected = mCollect.load();
    while (collected >= 0) {
        // A failed exchange reloads collected, so bits from another thread survive: 1 gathered and
        // flags 4 give 5. If EndCollect closes the batch meanwhile, the reload gives -1 and the
        // listeners are told directly.
        if (mCollect.compare_exchange_weak(collected, collected | flags))
            return;
    }
    ScopedLock lock(&mListeners);
    // Index walk: a listener may attach or detach handles of this record while it is told.
    auto& list = mListeners.Value();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->OnParamChanged(flags);
}

void ParameterData::BeginCollect()
{
    // Batches are not counted: a second BeginCollect changes nothing, and the first EndCollect
    // closes the batch for both callers.
    int32_t idle = -1;
    mCollect.compare_exchange_strong(idle, 0);
}

int ParameterData::EndCollect()
{
    // Must return to -1 before Notify, which would otherwise gather the bits again instead of
    // calling anyone.
    const int collected = mCollect.exchange(-1);
    if (collected > 0)
        Notify(collected);
    return collected < 0 ? 0 : collected;
}

// Stored value and limits are left out, so records that differ only there give 0.
int ParameterData::Compare(const ParameterData& other) const
{
    if (&other == this)
        return 0;
    // The other record's copy first: never two value locks at once.
    const Values theirs = other.GetValues();
    std::lock_guard<std::mutex> lock(mValueMutex);
    int bits = 0;
    if (mValue != theirs.value)
        bits |= ParamChangeListener::PP_VALUE;
    if (mCaption != theirs.caption)
        bits |= ParamChangeListener::PP_CAPTION;
    if (mDescription != theirs.description)
        bits |= ParamChangeListener::PP_DESCRIPTION;
    if (mRestrictions != theirs.restrictions)
        bits |= ParamChangeListener::PP_RESTRICTIONS;
    return bits;
}

std::string ParameterData::GetValue() const
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    return mValue;
}

std::string ParameterData::GetStoredValue() const
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    return mStoredValue;
}

std::string ParameterData::GetCaption() const
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    return mCaption;
}

std::string ParameterData::GetDescription() const
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    return mDescription;
}

int64_t ParameterData::GetRestrictions() const
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    return mRestrictions;
}

ParameterLimits ParameterData::GetLimits() const
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    return mLimits;
}

ParameterData::Values ParameterData::GetValues() const
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    return Values{mValue, mStoredValue, mCaption, mDescription, mRestrictions, mLimits};
}

bool ParameterData::IsStoredValueChanged() const
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    // After MarkShownNotStored("5") the stored value is empty and the value still "5": this gives
    // true, IsEdited false.
    return mValue != mStoredValue;
}

bool ParameterData::IsEdited() const
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    return mValue != (mShownNotStored ? mShownValue : mStoredValue);
}

bool ParameterData::IsAllowed(const std::string& value) const
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    return !mLimits.HasEntries() || mLimits.IsAllowed(value);
}

int ParameterData::SetValue(const std::string& value)
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    // Compared and checked against the limits under the same lock as the assignment, so a
    // concurrent SetLimits cannot let a refused value in between.
    if (value == mValue || (mLimits.HasEntries() && !mLimits.IsAllowed(value)))
        return 0;
    mValue = value;
    return ParamChangeListener::PP_VALUE;
}

int ParameterData::SetFirstValue(const std::string& value)
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    // The limits are not consulted here, and all bits are reported even if the text was the same
    // before.
    mStoredValue = value;
    mValue = value;
    mShownNotStored = false;
    return ParamChangeListener::PP_ALL;
}

int ParameterData::SetCaption(const std::string& caption)
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    if (mCaption == caption)
        return 0;
    mCaption = caption;
    return ParamChangeListener::PP_CAPTION;
}

int ParameterData::SetDescription(const std::string& description)
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    if (mDescription == description)
        return 0;
    mDescription = description;
    return ParamChangeListener::PP_DESCRIPTION;
}

int ParameterData::SetRestrictions(int64_t restrictions)
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    if (mRestrictions == restrictions)
        return 0;
    mRestrictions = restrictions;
    return ParamChangeListener::PP_RESTRICTIONS;
}

int ParameterData::MarkStored()
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    // Cleared ahead of the early return: even when the texts already match, IsEdited must compare
    // with the stored value from now on.
    mShownNotStored = false;
    if (mStoredValue == mValue)
        return 0;
    mStoredValue = mValue;
    return ParamChangeListener::PP_STORED_VALUE;
}

int ParameterData::MarkStoredAs(const std::string& written)
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    mShownNotStored = false;
    if (mStoredValue == written)
        return 0;
    // If "7" was written while the value moved on to "8", IsStoredValueChanged stays true.
    mStoredValue = written;
    return ParamChangeListener::PP_STORED_VALUE;
}

bool ParameterData::ReplaceStoredValue(const std::string& expected, const std::string& replacement)
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    // Keeps the result of a later store that has changed the stored value since.
    if (mStoredValue != expected)
        return false;
    mStoredValue = replacement;
    return true;
}

bool ParameterData::MarkShownNotStored(const std::string& shown)
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    if (mStoredValue != shown)
        return false;
    // Kept aside because the next line empties the stored value that IsEdited would otherwise
    // compare with.
    mShownValue = shown;
    mStoredValue.clear();
    mShownNotStored = true;
    return true;
}

void ParameterData::SetLimits(const ParameterLimits& limits)
{
    std::lock_guard<std::mutex> lock(mValueMutex);
    // The present value is not checked again; the new limits first count at the next SetValue or
    // IsAllowed.
    mLimits = limits;
}

void ParameterData::ParseLimits(const std::string& text)
{
    // Parsed outside the lock: a bad piece is printed, and the parse needs nothing of the record.
    try {
        // Bad pieces are reported by the constructor without a throw, and the good ones still
        // apply. On an exception the old limits stay.
        ParameterLimits parsed(text);
        SetLimits(parsed);
    } catch (const std::exception& e) {
        std::printf("Error creating limits from string <%s>: %s\n", text.c_str(), e.what());
    }
}
