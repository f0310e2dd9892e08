#pragma once
// One state of a state automaton (TStateAutomat). The automaton calls the On... steps and keeps
// the counters; a state's own mutex guards only its id, name and owner.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace wsfwk_sdl2 {

class TStateAutomat;

class TSAState {
public:
    // owner: the automaton for its initial state; TStateDelay takes it as its automaton.
    explicit TSAState(void* owner);
    virtual ~TSAState();
    TSAState(const TSAState&) = delete;
    TSAState& operator=(const TSAState&) = delete;

    // The results are not looked at by the automaton.
    virtual int32_t OnCreate() { return 0; }
    virtual int32_t OnDestroy() { return 0; }
    virtual int32_t OnEnter() { return 0; }
    virtual int32_t OnExit() { return 0; }
    virtual int32_t OnExecute() { return 0; }
    // Called under the state's mutex, before the new name is stored.
    virtual void OnNameChanged(const std::string& oldName, const std::string& newName) {}

    int64_t GetId() const;
    std::string GetName() const;
    void* GetOwner() const;
    void SetName(const std::string& name);
    // printf-style; a format longer than 2000 characters changes nothing.
    void SetNamef(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Stores the id and, when name is not empty, the name.
    void SetId(int64_t id, const std::string& name = {});
    // printf-style name; a format missing or longer than 2000 characters changes neither.
    void SetIdf(int64_t id, const char* format, ...) __attribute__((format(printf, 3, 4)));

    bool IsCreated() const { return mCreated.load(); }
    uint32_t GetEnterCount() const { return mEnterCount.load(); }
    uint32_t GetExitCount() const { return mExitCount.load(); }
    uint32_t GetExecuteCount() const { return mExecuteCount.load(); }
    uint32_t GetCreationTime() const { return mCreationTime; }
    uint32_t GetLastEnterTime() const { return mLastEnterTime.load(); }

private:
    friend class TStateAutomat;

    std::atomic<bool> mCreated{false};
    std::atomic<uint32_t> mEnterCount{0};
    std::atomic<uint32_t> mExitCount{0};
    std::atomic<uint32_t> mExecuteCount{0};
    const uint32_t mCreationTime;
    std::atomic<uint32_t> mLastEnterTime{0};
    mutable std::recursive_mutex mMutex;
    int64_t mId = -1;
    std::string mName;
    void* mOwner;
};

} // namespace wsfwk_sdl2
