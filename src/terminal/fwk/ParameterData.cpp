/*
 * Holds the record behind parameter handles and delivers its change flags to the registered
 * listeners. The counter mCollect selects the mode: -1 delivers at once, while 0 or more means
 * collecting, with the gathered flags as its bits.
 */
#include "fwk/ParameterData.h"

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

// Duplicates are kept, and RemoveListener takes out one entry, so each registration needs its own
// removal.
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
    int collected = mCollect.load();
    // A failed exchange reloads the current state. If another thread ended the collecting
    // meanwhile, that state is -1 and the flags are delivered directly below.
    while (collected >= 0) {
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
    mCollect.store(0);
}

int ParameterData::EndCollect()
{
    // Collecting must be off before Notify runs, or the flags would only be gathered again.
    const int collected = mCollect.exchange(-1);
    if (collected > 0)
        Notify(collected);
    return collected < 0 ? 0 : collected;
}

// The bits match the PP_ flags, so SetData can pass them on as they are. Stored values and limits
// are not compared.
int ParameterData::Compare(const ParameterData& other) const
{
    int bits = 0;
    if (value != other.value)
        bits |= 1;
    if (caption != other.caption)
        bits |= 2;
    if (description != other.description)
        bits |= 4;
    if (restrictions != other.restrictions)
        bits |= 8;
    return bits;
}

void ParameterData::ParseLimits(const std::string& text)
{
    try {
        // A text that makes the constructor throw leaves the previous limits in force.
        limits = ParameterLimits(text);
    } catch (const std::exception& e) {
        std::printf("Error creating limits from string <%s>: %s\n", text.c_str(), e.what());
    }
}
