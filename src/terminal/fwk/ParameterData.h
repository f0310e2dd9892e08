#pragma once
// The shared value record of a parameter and what is told about its changes. Several handles
// (Parameter) share one record; a change made through any of them is told to all of them.
#include "fwk/ParameterLimits.h"
#include "fwk/ThreadSafeProperty.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Where an id belongs; single bits that callers combine into masks.
enum ParamDomain : int32_t {
    CACHE = 1,         // the empty id: kept in memory only
    GLOBAL = 2,        // "GLOBAL", shared by every station
    GROUP = 4,         // an id without "_" (the part of a station id before its first "_")
    APPLICATION = 8,   // the running station's own id
    OTHER = 16,        // another station's id
};

class ParamChangeListener {
public:
    // Change flags: 1 value, 2 caption, 4 description, 8 restrictions, 16 stored value, 31 all.
    enum ParameterProperty : int32_t {
        PP_VALUE = 1,
        PP_CAPTION = 2,
        PP_DESCRIPTION = 4,
        PP_RESTRICTIONS = 8,
        PP_STORED_VALUE = 16,
        PP_ALL = 31,
    };
    virtual ~ParamChangeListener() = default;
    virtual void OnParamChanged(int /*flags*/) {}
};

class ParameterData {
public:
    ParameterData();
    virtual ~ParameterData();
    ParameterData(const ParameterData&) = delete;
    ParameterData& operator=(const ParameterData&) = delete;

    void AddListener(ParamChangeListener* listener);
    void RemoveListener(ParamChangeListener* listener);   // the first occurrence
    bool FindListener(ParamChangeListener* listener) const;
    size_t GetListenerCount() const;

    // Tells every listener (in order, under the recursive listener lock) unless flags is 0;
    // while collecting, only gathers them.
    void Notify(int flags);
    void BeginCollect();
    // Ends collecting and tells the listeners what was gathered; returns it.
    int EndCollect();
    bool IsCollecting() const { return mCollect.load() >= 0; }

    // Bits of the fields that differ: 1 value, 2 caption, 4 description, 8 restrictions.
    int Compare(const ParameterData& other) const;

    const ParameterLimits& GetLimits() const { return limits; }
    void SetLimits(const ParameterLimits& l) { limits = l; }
    void ParseLimits(const std::string& text);

    // Live records in the process.
    static int32_t GetInstanceCount();

    ParameterLimits limits;
    std::string storedValue;
    std::string value;
    std::string caption;
    std::string description;
    int64_t restrictions = 0;

private:
    mutable ThreadSafeProperty<std::vector<ParamChangeListener*>> mListeners;
    std::atomic<int32_t> mCollect{-1};
};
