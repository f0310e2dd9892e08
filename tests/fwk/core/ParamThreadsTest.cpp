// One parameter used from several threads at once: setters, readers, stores of single
// parameters and of batches, and batches of changes on handles that share a record. Every
// read must give a value that some thread wrote, whole, and no change may go untold.
#include "CoreTestSupport.h"

#include "fwk/core/TAppParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace wsfwk_sdl2;
using coretest::MemoryParamMan;

namespace {

constexpr int kRounds = 1500;

// A text well beyond the small-string size, so that a torn read mixes two heap buffers:
// "<kind><thread>:<round>:" followed by a run of one letter chosen by thread and round.
std::string Written(char kind, int thread, int round)
{
    const std::string head = std::string(1, kind) + std::to_string(thread) + ":" + std::to_string(round) + ":";
    return head + std::string(72, static_cast<char>('a' + (thread * 7 + round) % 26));
}

// True when the text is exactly what Written gave for some thread and round of that kind.
bool IsWhole(const std::string& text, char kind)
{
    if (text.size() < 4 || text[0] != kind)
        return false;
    const size_t first = text.find(':');
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    try {
        const int thread = std::stoi(text.substr(1, first - 1));
        const int round = std::stoi(text.substr(first + 1, second - first - 1));
        return text == Written(kind, thread, round);
    } catch (const std::exception&) {
        return false;
    }
}

// Collects what the reading threads found wrong, to report it from the test's own thread.
class Faults {
public:
    void Add(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mFaults.size() < 10)
            mFaults.push_back(what);
        ++mCount;
    }
    int Count() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCount;
    }
    std::string First() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFaults.empty() ? std::string() : mFaults.front();
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mFaults;
    int mCount = 0;
};

// The in-memory storage, keeping every value it was asked to store; a batch is saved
// parameter by parameter, as the database thread does.
class RecordingStorage : public MemoryParamMan {
public:
    void OnStoreValue(TAppParam* param, int mode) override
    {
        {
            std::lock_guard<std::mutex> lock(mStoredMutex);
            mStored.push_back(param->GetValue());
        }
        MemoryParamMan::OnStoreValue(param, mode);
    }
    void OnStoreValues(const std::vector<TAppParam*>& batch) override
    {
        for (TAppParam* p : batch)
            p->Save(TAppParam::SAVE_DEFAULT);
    }
    std::vector<std::string> Stored() const
    {
        std::lock_guard<std::mutex> lock(mStoredMutex);
        return mStored;
    }

private:
    mutable std::mutex mStoredMutex;
    std::vector<std::string> mStored;
};

bool IsInitialOrWhole(const std::string& text, const std::string& initial, char kind)
{
    return text == initial || IsWhole(text, kind);
}

} // namespace

TEST(ParamThreads, SettersReadersAndStoresSeeWholeValuesAndLoseNoChange)
{
    RecordingStorage man;
    man.Put("TERMINAL_1", "P", {"5", "Cap", "Desc", 0, ""});
    TAppParam* param = man.GetParam("P", 15);
    ASSERT_FALSE(param->IsNull());
    std::atomic<int> valueCalls{0};
    param->AddListener([&](TAppParam*, int flags) {
        if (flags & ParamChangeListener::PP_VALUE)
            ++valueCalls;
    });

    constexpr int kSetters = 3;
    std::latch start(kSetters + 4);
    std::atomic<int> settersLeft{kSetters};
    std::vector<std::string> lastWritten(kSetters);
    Faults faults;
    std::vector<std::thread> threads;
    for (int t = 0; t < kSetters; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                param->SetValue(Written('v', t, i));
                param->SetCaption(Written('c', t, i));
                param->SetDescription(Written('d', t, i));
            }
            lastWritten[t] = Written('v', t, kRounds - 1);
            --settersLeft;
        });
    }
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            while (settersLeft.load() > 0) {
                const std::string value = param->GetValue();
                const std::string stored = param->GetStoredValue();
                const std::string caption = param->GetCaption();
                const std::string description = param->GetDescription();
                if (!IsInitialOrWhole(value, "5", 'v'))
                    faults.Add("value <" + value + ">");
                if (!IsInitialOrWhole(stored, "5", 'v'))
                    faults.Add("stored value <" + stored + ">");
                if (!IsInitialOrWhole(caption, "Cap", 'c'))
                    faults.Add("caption <" + caption + ">");
                if (!IsInitialOrWhole(description, "Desc", 'd'))
                    faults.Add("description <" + description + ">");
            }
        });
    }
    // A store of the single parameter (main thread) and a batch holding it (DB thread).
    threads.emplace_back([&] {
        start.arrive_and_wait();
        while (settersLeft.load() > 0)
            param->Save(TAppParam::SAVE_DEFAULT);
    });
    threads.emplace_back([&] {
        start.arrive_and_wait();
        while (settersLeft.load() > 0) {
            man.QueueForStore(param);
            man.Poll();
        }
    });
    for (auto& th : threads)
        th.join();

    EXPECT_EQ(faults.Count(), 0) << "first: " << faults.First();
    // Every value was new, so each set is told exactly once.
    EXPECT_EQ(valueCalls.load(), kSetters * kRounds);
    const std::string final = param->GetValue();
    EXPECT_NE(std::find(lastWritten.begin(), lastWritten.end(), final), lastWritten.end()) << final;
    for (const std::string& v : man.Stored())
        ASSERT_TRUE(IsInitialOrWhole(v, "5", 'v')) << "stored <" << v << ">";

    param->Save(TAppParam::SAVE_DEFAULT);
    EXPECT_EQ(man.ValueOf("TERMINAL_1", "P"), final);
    EXPECT_EQ(param->GetStoredValue(), final);
    EXPECT_FALSE(param->IsStoredValueChanged());
    EXPECT_EQ(param->GetFlags(), 0);
}

// Two handles on one record, as a parameter under the own id linked to its group's: a batch
// opened on one while the other's batch is still gathering must not drop what was gathered.
TEST(ParamThreads, OverlappingBatchesOnSharedRecordTellEveryChange)
{
    MemoryParamMan man;
    man.Put("TERMINAL", "G", {"1", "Cap", "Desc", 0, ""});
    TAppParam* own = man.GetParam("G", 15);
    TAppParam* group = man.GetExactParamFromCache("TERMINAL", "G", 8, false);
    ASSERT_FALSE(own->IsNull());
    ASSERT_FALSE(group->IsNull());
    ASSERT_NE(own, group);
    ASSERT_EQ(own->GetData(), group->GetData());
    own->MarkStored();
    group->MarkStored();
    int told = 0;
    own->AddListener([&](TAppParam*, int flags) { told |= flags; });

    group->BeginUpdate();
    group->SetValue("2");
    own->BeginUpdate();
    own->SetCaption("New caption");
    own->EndUpdate();
    group->EndUpdate();

    EXPECT_EQ(told, ParamChangeListener::PP_VALUE | ParamChangeListener::PP_CAPTION);
    EXPECT_EQ(group->GetFlags(), ParamChangeListener::PP_VALUE);
    EXPECT_EQ(own->GetValue(), "2");
}

// The DB thread applies a store's answer in batches (value, restrictions, limits) on the group
// parameter while the main thread changes the caption through the own parameter in batches of
// its own and readers copy the limits. The last call a listener gets for each kind of change
// must show the final state.
TEST(ParamThreads, ConcurrentBatchesOnLinkedHandlesEndTold)
{
    MemoryParamMan man;
    man.Put("TERMINAL", "G", {"1", "Cap", "Desc", 0, ""});
    TAppParam* own = man.GetParam("G", 15);
    TAppParam* group = man.GetExactParamFromCache("TERMINAL", "G", 8, false);
    ASSERT_EQ(own->GetData(), group->GetData());

    // Listener calls run one at a time under the record's listener lock.
    std::string lastValueTold;
    std::string lastCaptionTold;
    int64_t lastRestrictionsTold = -1;
    own->AddListener([&](TAppParam* p, int flags) {
        if (flags & ParamChangeListener::PP_VALUE)
            lastValueTold = p->GetValue();
        if (flags & ParamChangeListener::PP_CAPTION)
            lastCaptionTold = p->GetCaption();
        if (flags & ParamChangeListener::PP_RESTRICTIONS)
            lastRestrictionsTold = p->GetRestrictions();
    });

    std::latch start(3);
    std::atomic<int> writersLeft{2};
    Faults faults;
    std::thread db([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            group->BeginUpdate();
            // Each value lies inside the range set in the round before.
            group->SetValue(std::to_string(i + 1));
            group->SetRestrictions(i + 1);
            group->SetLimits(">=" + std::to_string(i));
            group->EndUpdate();
        }
        --writersLeft;
    });
    std::thread main([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            own->BeginUpdate();
            own->SetCaption(Written('c', 1, i));
            own->EndUpdate();
        }
        --writersLeft;
    });
    std::thread reader([&] {
        start.arrive_and_wait();
        while (writersLeft.load() > 0) {
            const ParameterLimits limits = own->GetLimits();
            const std::string& source = limits.GetSource();
            if (!limits.HasEntries())
                continue;
            if (limits.GetEntries().size() != 1 || ">=" + limits.GetEntries()[0].value != source)
                faults.Add("limits <" + source + ">");
        }
    });
    db.join();
    main.join();
    reader.join();

    EXPECT_EQ(faults.Count(), 0) << "first: " << faults.First();
    EXPECT_EQ(own->GetValue(), std::to_string(kRounds));
    EXPECT_EQ(lastValueTold, own->GetValue());
    EXPECT_EQ(lastCaptionTold, Written('c', 1, kRounds - 1));
    EXPECT_EQ(lastRestrictionsTold, kRounds);
    EXPECT_EQ(own->GetLimits().GetSource(), ">=" + std::to_string(kRounds - 1));
}

namespace {

// A storage that writes what Save hands it, and runs the test's step while the store is under way.
class MidStoreStorage : public MemoryParamMan {
public:
    TAppParam::StoreOutcome StoreValue(TAppParam*, int, const TAppParam::SaveSnapshot& snapshot) override
    {
        written.push_back(snapshot.values.value);
        if (auto step = std::exchange(during, nullptr))
            step();
        return TAppParam::StoreOutcome::Committed;
    }
    std::function<void()> during;
    std::vector<std::string> written;
};

} // namespace

// A value and a caption set from another thread while the parameter's store runs (the thread is
// joined inside the store, so the order is fixed): only the value the store wrote counts as
// stored, and what was set meanwhile goes with the next store.
TEST(ParamThreads, AValueSetWhileItsStoreRunsIsNotMarkedStored)
{
    MidStoreStorage man;
    man.Put("TERMINAL_1", "P", {"5", "Cap", "Desc", 0, ""});
    TAppParam* param = man.GetParam("P", 15);
    ASSERT_FALSE(param->IsNull());
    param->SetValue("6");
    man.during = [param] {
        std::thread setter([param] {
            param->SetValue("7");
            param->SetCaption("Caption set meanwhile");
        });
        setter.join();
    };
    param->Save();
    EXPECT_EQ(man.written, std::vector<std::string>{"6"});
    EXPECT_EQ(param->GetStoredValue(), "6") << "marked stored only for the value written";
    EXPECT_TRUE(param->IsStoredValueChanged()) << "7 never reached the storage";
    EXPECT_NE(param->GetFlags() & ParamChangeListener::PP_CAPTION, 0) << "the caption set meanwhile is still to store";

    param->Save();
    EXPECT_EQ(man.written, (std::vector<std::string>{"6", "7"}));
    EXPECT_EQ(param->GetStoredValue(), "7");
    EXPECT_FALSE(param->IsStoredValueChanged());
    EXPECT_EQ(param->GetFlags(), 0);
}
