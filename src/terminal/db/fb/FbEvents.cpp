// Event registrations of the Firebird layer. The client library reports posted events on a thread
// of its own; this layer only records them there, and Dispatch hands them to the receivers on the
// thread that owns the connection.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "db/fb/FbObjects.h"

namespace IBPP::detail {
namespace {

// The library may call back after a registration was cancelled; the callback only touches traps
// that are still in this set, under this mutex.
std::mutex gTrapMutex;
std::condition_variable gTrapSignal;
std::set<void*> gLiveTraps;

uint32_t CountAt(const std::string& buffer, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(buffer[offset + static_cast<size_t>(i)]);
    return v;
}

class EventsImpl : public IEvents, public Child {
public:
    explicit EventsImpl(Database db) : mDb(std::move(db))
    {
        Impl(mDb)->Register(this);
        std::lock_guard lock(gTrapMutex);
        gLiveTraps.insert(this);
    }
    ~EventsImpl() override
    {
        Cancel();
        {
            std::lock_guard lock(gTrapMutex);
            gLiveTraps.erase(this);
        }
        Impl(mDb)->Unregister(this);
    }

    void OnDetach() override { Cancel(); }

    void Add(const std::string& name, EventInterface* receiver) override
    {
        if (name.empty() || name.size() > 255) throw LogicException("Events::Add", "invalid event name");
        if (!receiver) throw LogicException("Events::Add", "no receiver");
        if (mEntries.size() >= 255) throw LogicException("Events::Add", "too many events");
        Cancel();
        mEntries.push_back({name, receiver});
        Rebuild();
        Queue();
        SettleBaseline();
    }

    void Drop(const std::string& name) override
    {
        auto it = std::find_if(mEntries.begin(), mEntries.end(), [&](const Entry& e) { return e.name == name; });
        if (it == mEntries.end()) return;
        Cancel();
        mEntries.erase(it);
        Rebuild();
        Queue();
        SettleBaseline();
    }

    void List(std::vector<std::string>& names) override
    {
        names.clear();
        for (const Entry& e : mEntries) names.push_back(e.name);
    }

    void Clear() override
    {
        Cancel();
        mEntries.clear();
        Rebuild();
    }

    void Dispatch() override
    {
        std::vector<std::pair<Entry, int>> fired;
        {
            std::lock_guard lock(gTrapMutex);
            if (!mTrapped) return;
            // The engine answers a new registration at once with its current counts; that first
            // answer only sets the baseline.
            const bool baseline = mBaseline;
            mBaseline = false;
            size_t offset = 1;
            for (const Entry& e : mEntries) {
                offset += 1 + e.name.size();
                uint32_t before = CountAt(mBuffer, offset);
                uint32_t after = CountAt(mResult, offset);
                if (!baseline && after > before) fired.push_back({e, static_cast<int>(after - before)});
                offset += 4;
            }
            mBuffer = mResult;
            mTrapped = false;
        }
        Queue();
        for (auto& [entry, count] : fired) entry.receiver->ibppEventHandler(this, entry.name, count);
    }

    Database DatabasePtr() const override { return mDb; }

private:
    struct Entry {
        std::string name;
        EventInterface* receiver;
    };

    static void Callback(void* arg, ISC_USHORT length, const ISC_UCHAR* updated)
    {
        std::lock_guard lock(gTrapMutex);
        if (!arg || !updated || length == 0 || !gLiveTraps.count(arg)) return;
        auto* self = static_cast<EventsImpl*>(arg);
        if (!self->mQueued) return;
        size_t n = std::min<size_t>(length, self->mResult.size());
        std::copy(updated, updated + n, self->mResult.begin());
        self->mTrapped = true;
        self->mQueued = false;
        gTrapSignal.notify_all();
    }

    // The engine answers a fresh registration at once with its current counts. Waiting for that
    // answer here makes it the baseline, so every post made after Add or Drop returned is counted.
    void SettleBaseline()
    {
        if (mEntries.empty()) return;
        {
            std::unique_lock lock(gTrapMutex);
            if (!gTrapSignal.wait_for(lock, std::chrono::seconds(2), [this] { return mTrapped; })) return;
            mBuffer = mResult;
            mTrapped = false;
            mBaseline = false;
        }
        Queue();
    }

    // Event parameter block: version byte, then per name its length, the name and a 4-byte count.
    void Rebuild()
    {
        std::lock_guard lock(gTrapMutex);
        mBuffer.assign(1, static_cast<char>(1) /* event parameter block version 1 */);
        for (const Entry& e : mEntries) {
            mBuffer.push_back(static_cast<char>(e.name.size()));
            mBuffer += e.name;
            mBuffer.append(4, '\0');
        }
        mResult = mBuffer;
        mTrapped = false;
        mBaseline = true;
    }

    void Queue()
    {
        if (mEntries.empty()) return;
        isc_db_handle* dbh = &Impl(mDb)->Handle();
        if (!*dbh) ThrowNotConnected("Events");
        DatabaseImpl::Busy busy(*Impl(mDb));
        {
            std::lock_guard lock(gTrapMutex);
            if (mQueued) return;
            mQueued = true;
        }
        ISC_STATUS_ARRAY status;
        ISC_LONG id = 0;
        isc_que_events(status, dbh, &id, static_cast<ISC_USHORT>(mBuffer.size()),
                       reinterpret_cast<const ISC_UCHAR*>(mBuffer.data()),
                       reinterpret_cast<ISC_EVENT_CALLBACK>(&EventsImpl::Callback), this);
        if (status[0] == 1 && status[1] != 0) {
            std::lock_guard lock(gTrapMutex);
            mQueued = false;
        }
        Check(status, "Events::Queue");
        mId = id;
        mHaveId = true;
    }

    // Withdraws the pending registration; the trap mutex is not held across the library call,
    // which may wait for a callback in flight.
    void Cancel()
    {
        {
            std::lock_guard lock(gTrapMutex);
            mQueued = false;
        }
        if (!mHaveId) return;
        mHaveId = false;
        isc_db_handle* dbh = &Impl(mDb)->Handle();
        if (!*dbh) return;
        DatabaseImpl::Busy busy(*Impl(mDb));
        ISC_STATUS_ARRAY status;
        isc_cancel_events(status, dbh, &mId);
    }

    Database mDb;
    std::vector<Entry> mEntries;
    std::string mBuffer;   // counts as last dispatched
    std::string mResult;   // counts as last reported by the library
    bool mQueued = false;  // guarded by gTrapMutex
    bool mTrapped = false; // guarded by gTrapMutex
    bool mBaseline = false; // the next trap answers a fresh registration (guarded by gTrapMutex)
    ISC_LONG mId = 0;
    bool mHaveId = false;
};

} // namespace
} // namespace IBPP::detail

namespace IBPP {

Events EventsFactory(const Database& db)
{
    detail::Impl(db);
    return Events(std::make_shared<detail::EventsImpl>(db));
}

} // namespace IBPP
