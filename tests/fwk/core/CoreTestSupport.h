#pragma once
// Helpers for the action, task and parameter tests: a manual clock installed for a block, and a
// parameter manager over an in-memory storage that answers the way the station's database does.
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/core/TParamMan.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace coretest {

using stationtest::CapturedLog;

// Installs a manual clock for its life.
class ManualClock {
public:
    explicit ManualClock(uint32_t ticks) : mClock(ticks) {}
    void Set(uint32_t ticks) { mClock.SetTicks(ticks); }
    void Advance(uint32_t ms) { mClock.Advance(ms); }
    uint32_t Now() { return mClock.Ticks(); }

private:
    MyUtils::InstalledClock mClock;
};

// One stored row: what the storage holds for an (id, name).
struct StoredRow {
    std::string value;
    std::string caption;
    std::string description;
    int64_t restrictions = 0;
    std::string limits;
};

// A parameter manager over an in-memory table keyed by (id, name). A request for an id looks
// at the id, then at its group (the part before the first "_"), then at "GLOBAL", and answers
// with the id it found the row under, as the database's parameter lookup does.
class MemoryParamMan : public wsfwk_sdl2::TParamMan {
public:
    explicit MemoryParamMan(const std::string& ownId = "TERMINAL_1")
    {
        SetOwnId(ownId);
        SetCurrent(this);
    }
    ~MemoryParamMan() override { SetCurrent(nullptr); }

    void Put(const std::string& id, const std::string& name, StoredRow row)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRows[{id, name}] = std::move(row);
    }
    bool Has(const std::string& id, const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRows.count({id, name}) != 0;
    }
    std::string ValueOf(const std::string& id, const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mRows.find({id, name});
        return it == mRows.end() ? std::string("<none>") : it->second.value;
    }

    Parameter OnRequestValue(const std::string& id, const std::string& name) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        asked.push_back(id);
        if (throwOnRequest)
            throw std::runtime_error("storage down");
        std::vector<std::string> tries{id};
        const size_t bar = id.find('_');
        if (bar != std::string::npos)
            tries.push_back(id.substr(0, bar));
        tries.push_back("GLOBAL");
        for (const auto& t : tries) {
            auto it = mRows.find({t, name});
            if (it == mRows.end())
                continue;
            Parameter p(t);
            p.SetValue(it->second.value);
            p.SetCaption(it->second.caption);
            p.SetDescription(it->second.description);
            p.SetRestrictions(it->second.restrictions);
            p.SetLimits(it->second.limits);
            return p;
        }
        return Parameter();
    }

    void OnStoreValue(wsfwk_sdl2::TAppParam* param, int mode) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const std::string id = IdForDomain(param->GetDomain(), param->GetId());
        storeCalls.push_back({id + "/" + param->GetName(), mode});
        StoredRow& row = mRows[{param->GetId(), param->GetName()}];
        row.value = param->GetValue();
        row.caption = param->GetCaption();
        row.description = param->GetDescription();
    }

    void OnDeleteValue(wsfwk_sdl2::TAppParam* param) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        deleted.push_back(param->GetId() + "/" + param->GetName());
        mRows.erase({param->GetId(), param->GetName()});
    }

    void OnStoreValues(const std::vector<wsfwk_sdl2::TAppParam*>& batch) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> ids;
        for (auto* p : batch) {
            ids.push_back(p->GetId() + "/" + p->GetName());
            mRows[{p->GetId(), p->GetName()}].value = p->GetValue();
        }
        batches.push_back(ids);
        batchAuthors.push_back(GetChangeAuthor());
    }

    void OnWatchedParamChanged() override { ++watchedCalls; }
    void OnWatchedParamsApplied() override { ++appliedCalls; }

    std::vector<std::string> asked;
    std::vector<std::pair<std::string, int>> storeCalls;
    std::vector<std::string> deleted;
    std::vector<std::vector<std::string>> batches;
    std::vector<std::string> batchAuthors;   // the change author each batch was handed over under
    int watchedCalls = 0;
    int appliedCalls = 0;
    bool throwOnRequest = false;

private:
    mutable std::mutex mMutex;
    std::map<std::pair<std::string, std::string>, StoredRow> mRows;
};

} // namespace coretest
