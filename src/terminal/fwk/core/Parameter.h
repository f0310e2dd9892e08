#pragma once
// A handle on a shared parameter value record, bound to the domain id the value belongs to.
// It reports every change as change flags (ParamChangeListener bits) to all handles of the
// record and accumulates its own flags until the value is marked stored or reverted.
//
// Threads: any thread may read and set a parameter. The getters return copies taken under the
// record's value lock; listeners are told after that lock is released, on the thread that made
// the change. The handle's record pointer and its change flags may also be replaced or updated
// from several threads at once (a store on the DB thread while the main thread sets the value).
#include "fwk/core/ParameterData.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class Parameter : public ParamChangeListener {
public:
    Parameter();
    explicit Parameter(const std::string& id);
    // Takes the other's id and update depth and shares its record (reported as 31).
    Parameter(const Parameter& other);
    // As assignment by Assign: the other's id and record.
    Parameter& operator=(const Parameter& other);
    ~Parameter() override;

    void OnParamChanged(int /*flags*/) override {}
    virtual bool IsNull() const { return !mData; }
    virtual void SetValue(const std::string& value);

    const std::string& GetId() const { return mId; }
    // The domain of the id, judged against the given station id.
    int GetIdDomain(const std::string& appId) const;
    static int IdDomain(const std::string& id, const std::string& appId);

    std::string GetValue() const;
    std::string AsString() const { return GetValue(); }
    long AsInt(long def = 0) const;
    double AsDouble(double def = 0.0) const;
    bool IsInt() const;
    bool IsDouble() const;

    std::string GetStoredValue() const;
    void MarkStored();
    // Marks what a store wrote (read from that record with those change flags) stored: the record's
    // stored value becomes the value written, and of those flags only the ones whose field is still
    // as written are cleared.
    void MarkStored(const std::shared_ptr<ParameterData>& record, const ParameterData::Values& written, int flags);
    void Revert();
    bool IsStoredValueChanged() const;
    // Changed by an editor since it was stored or, while nothing is stored, since it was shown
    // (ParameterData::IsEdited): what the setup panels mark red.
    bool IsEdited() const;

    std::string GetCaption() const;
    std::string GetDescription() const;
    void SetCaption(const std::string& caption);
    void SetDescription(const std::string& description);
    int64_t GetRestrictions() const;
    void SetRestrictions(int64_t restrictions);
    int64_t HasRestriction(int64_t mask) const { return GetRestrictions() & mask; }
    ParameterLimits GetLimits() const;
    void SetLimits(const std::string& text);
    bool IsAllowed(const std::string& value) const;

    int GetFlags() const { return mFlags.load(); }
    void BeginUpdate();
    int EndUpdate();
    int GetUpdateDepth() const { return mUpdateDepth.load(); }

    int SetData(const std::shared_ptr<ParameterData>& data);
    // The record as it is now; the copy keeps it alive while the caller uses it.
    std::shared_ptr<ParameterData> GetData() const;
    int CreateData();
    int ReleaseData();
    int Assign(const Parameter& other);
    int ShareData(const Parameter& other);
    int CopyFrom(const Parameter& other);

    static const ParameterLimits& EmptyLimits();
    static const std::string& EmptyString();
    static const std::string& GlobalId();   // "GLOBAL"

protected:
    // Notify on the record and gather into the own flags.
    void Report(int flags);
    void SetIdInternal(const std::string& id) { mId = id; }

private:
    // Notify on the record that was changed and gather into the own flags.
    void ReportOn(const std::shared_ptr<ParameterData>& data, int flags);

    std::string mId;
    std::atomic<int> mUpdateDepth{0};
    std::atomic<int> mFlags{0};
    // Guards only the pointer itself (not the record): never held while calling out.
    mutable std::mutex mDataMutex;
    std::shared_ptr<ParameterData> mData;
};
