#pragma once
// The counting of the odometer labels: an amount that counts towards its new value in steps of a
// tenth of the distance, one step per 50 ms tick of a task shared by every label of a class, with
// "credit_transfer.wav" once per tick in which any label stepped; increases and decreases can jump
// instead, and windows allow or suppress counting for a time. Each label class keeps its own group
// of live labels and its own task; the task leaves with the group's last label.
//
// Threads: SetValue from the panels' per-frame work (main loop or draw thread) and the task on
// queue 0 of the main loop; they take turns on the application's GUI lock.
#include <cstdint>
#include <string>
#include <vector>

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class OdometerCounter {
public:
    struct Group {
        const char* taskLabel;
        std::vector<OdometerCounter*> members;   // construction order
        wsfwk_sdl2::TTimedTaskHandler* task = nullptr;
        void* taskOwner = nullptr;   // the task manager the task is queued in
    };
    enum class Direction { Rest, Up, Down };

    explicit OdometerCounter(Group& group);
    virtual ~OdometerCounter();
    OdometerCounter(const OdometerCounter&) = delete;
    OdometerCounter& operator=(const OdometerCounter&) = delete;

    void SetValue(int64_t value, int8_t divisor, bool continueCount);
    int64_t GetValue() const { return mTarget; }
    void SetAnimation(int intervalMs, uint16_t fixedStep, bool countUp, bool countDown);
    void AllowCountingFor(uint32_t upMs, uint32_t downMs);
    void SuppressCountingFor(uint32_t upMs, uint32_t downMs);
    void SetDecimals(int16_t decimals) { mDecimals = decimals; }
    void SetPrefix(const std::string& prefix) { mPrefix = prefix; }
    void SetSuffix(const std::string& suffix) { mSuffix = suffix; }

    // One tick of every label of the group.
    static void Animate(Group& group);
    static void ShowTargetsOnce(Group& group);

    int64_t GetCurrent() const { return mCurrent; }
    int64_t GetStep() const { return mStep; }
    bool HasValue() const { return mHasValue; }
    // The text of the value to show now (the target once after ShowTargetsOnce).
    std::string TakeText();

protected:
    // The counting direction changed the label's look (the text label's colours).
    virtual void OnDirection(Direction /*direction*/) {}

private:
    void EnsureTask();
    bool Jumps(bool up, uint32_t now) const;

    Group& mGroup;
    std::string mPrefix;
    std::string mSuffix;
    uint32_t mFixedStep = 1;
    int16_t mDecimals = 1;
    bool mShowTargetOnce = false;
    int64_t mCurrent = 0;
    int64_t mTarget = -1;
    int8_t mDivisor = 1;
    int64_t mStep = 1;
    bool mCountUp = true;
    bool mCountDown = true;
    uint32_t mUpLimit = 0;
    uint32_t mDownLimit = 0;
    uint32_t mAllowUpSince = 0;
    uint32_t mAllowDownSince = 0;
    uint32_t mSuppressUpSince = 0;
    uint32_t mSuppressDownSince = 0;
    bool mHasValue = false;
};
