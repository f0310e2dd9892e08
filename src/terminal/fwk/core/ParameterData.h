#pragma once
// The shared value record of a parameter and what is told about its changes. Several handles
// (Parameter) share one record; a change made through any of them is told to all of them.
#include "fwk/core/ParameterLimits.h"
#include "fwk/base/ThreadSafeProperty.h"

#include <atomic>
#include <cstdint>
#include <mutex>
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

// Threads: the main, draw and DB threads read and write one record at once (the DB thread
// stores batches and loads values into records). Every value field and the stored value sit
// behind the record's own mutex, taken for one call at a time: getters hand out copies and a
// setter compares and assigns in one step, so no reader sees a half-assigned string. The setters
// do not tell the listeners; the handle that changed the record calls Notify once the value
// lock is released, because a listener may read or set the record again.
class ParameterData {
public:
    // The value fields as they were at one moment, read under one lock (what a store writes).
    struct Values {
        std::string value;
        std::string storedValue;
        std::string caption;
        std::string description;
        int64_t restrictions = 0;
        ParameterLimits limits;
    };

    ParameterData();
    virtual ~ParameterData();
    ParameterData(const ParameterData&) = delete;
    ParameterData& operator=(const ParameterData&) = delete;

    void AddListener(ParamChangeListener* listener);
    void RemoveListener(ParamChangeListener* listener);   // the first occurrence
    bool FindListener(ParamChangeListener* listener) const;
    size_t GetListenerCount() const;

    // Tells every listener (in order, under the recursive listener lock) unless flags is 0;
    // while collecting, only gathers them. Never called with the value lock held.
    void Notify(int flags);
    // Starts collecting unless a batch is already collecting on this record: the flags that
    // batch gathered so far must not be thrown away.
    void BeginCollect();
    // Ends collecting and tells the listeners what was gathered; returns it.
    int EndCollect();
    bool IsCollecting() const { return mCollect.load() >= 0; }

    // Bits of the fields that differ: 1 value, 2 caption, 4 description, 8 restrictions.
    int Compare(const ParameterData& other) const;

    // ---- reading: copies, each taken under the value lock --------------------------------------
    std::string GetValue() const;
    std::string GetStoredValue() const;
    std::string GetCaption() const;
    std::string GetDescription() const;
    int64_t GetRestrictions() const;
    ParameterLimits GetLimits() const;
    Values GetValues() const;
    bool IsStoredValueChanged() const;
    // Changed by an editor: the value differs from the stored one, or, for a record shown before
    // anything was stored for it (MarkShownNotStored), from the value it was shown with.
    bool IsEdited() const;
    // True when the limits have no entries or accept the value.
    bool IsAllowed(const std::string& value) const;

    // ---- writing: each returns the change flags of what it changed (0 for nothing) -------------
    // value := text when it differs and the limits allow it (1).
    int SetValue(const std::string& value);
    // value and stored value := text, as a fresh record takes its first value (31).
    int SetFirstValue(const std::string& value);
    int SetCaption(const std::string& caption);
    int SetDescription(const std::string& description);
    int SetRestrictions(int64_t restrictions);
    // stored value := value (16 when that changed it).
    int MarkStored();
    // stored value := written, the value a store took (16 when that changed it): a value set since
    // the store read it is not marked stored, so it is stored again.
    int MarkStoredAs(const std::string& written);
    // Puts back `replacement` as the stored value when it is still `expected`, without telling
    // anyone (a store that failed after it was already marked stored); true when it did.
    bool ReplaceStoredValue(const std::string& expected, const std::string& replacement);
    // A record made with a default to be shown, nothing stored for it yet: when its stored value is
    // still `shown`, it becomes empty (so that a save stores the default too) while the default
    // counts as unchanged for IsEdited, until a value is stored. True when it did.
    bool MarkShownNotStored(const std::string& shown);
    void SetLimits(const ParameterLimits& limits);
    void ParseLimits(const std::string& text);

    // Live records in the process.
    static int32_t GetInstanceCount();

private:
    mutable ThreadSafeProperty<std::vector<ParamChangeListener*>> mListeners;
    std::atomic<int32_t> mCollect{-1};

    // Guards the fields below; held only to copy, compare or assign them, never around a call out.
    mutable std::mutex mValueMutex;
    ParameterLimits mLimits;
    std::string mStoredValue;
    std::string mValue;
    bool mShownNotStored = false;
    std::string mShownValue;   // the value a record shown before any store was shown with
    std::string mCaption;
    std::string mDescription;
    int64_t mRestrictions = 0;
};
