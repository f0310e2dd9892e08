#pragma once
// A time-based value animation: maps the milliseconds since its start (SDL tick count) to a value
// between a start and an end value through an easing curve. It has no thread or timer of its own;
// the owner asks for the value at a tick count, usually once per drawn frame. A start keeps the
// running screen live (composed each frame step) until the animation's end.
#include <cstdint>

class TAnimation {
public:
    using EasingFunction = float (*)(const TAnimation& animation, float progress);

    enum State : int32_t { STOPPED = 0, RUNNING = 1, PAUSED = 2, FINISHED = 3 };
    enum EdgeMode : int32_t { EDGE_NONE = 0, EDGE_CLAMP = 1, EDGE_WRAP = 2 };

    TAnimation() = default;
    // Throws the C string "TAnimation ERROR: Duration cannot be zero!" for a duration of 0.
    TAnimation(int64_t duration, int32_t easing, float from, float to);
    TAnimation(const TAnimation& from, int64_t duration, int32_t easing, float to);
    TAnimation(int64_t duration, int32_t easing, float from, const TAnimation& to);
    TAnimation(const TAnimation& from, const TAnimation& to, int64_t duration, int32_t easing);
    TAnimation(const TAnimation&) = default;
    TAnimation& operator=(const TAnimation&) = default;

    void Start();
    void StartAt(int64_t t);
    void Pause();
    void PauseAt(int64_t t);
    void Resume();
    void ResumeAt(int64_t t);
    void Stop() { mState = STOPPED; }
    void Finish() { mState = FINISHED; }
    void SetParent(TAnimation* parent);
    void SetEdgeModes(int32_t lower, int32_t upper);

    float GetValue() const;
    float GetValueAt(int64_t t) const;
    int32_t GetIntValue() const;
    int32_t GetIntValueAt(int64_t t) const;
    float ValueAtProgress(float progress) const;
    int32_t GetState() const;
    int32_t GetStateAt(int64_t t) const;
    int64_t Elapsed() const;
    int64_t ElapsedAt(int64_t t) const;
    int64_t ElapsedInCycle() const;
    int64_t ElapsedInCycleAt(int64_t t) const;
    int64_t GetStartTime() const;
    int64_t GetEndTime() const { return GetStartTime() + GetPeriod(); }
    int64_t GetDelayEndTime() const { return GetStartTime() + mDelay; }
    int64_t GetCycleStartAt(int64_t t) const { return t - ElapsedInCycleAt(t); }
    int64_t GetCycleEndAt(int64_t t) const { return GetCycleStartAt(t) + GetPeriod(); }
    int64_t GetCycleDelayEndAt(int64_t t) const { return GetCycleStartAt(t) + mDelay; }

    float GetFrom() const { return mFrom; }
    float GetTo() const { return mTo; }
    int64_t GetDuration() const { return static_cast<int64_t>(mDuration); }
    int64_t GetDelay() const { return mDelay; }
    int64_t GetPeriod() const { return static_cast<int64_t>(mDuration) + mDelay; }
    bool IsReversed() const { return mReversed; }
    int32_t GetEasing() const { return mEasing; }
    void SetDuration(int64_t ms) { mDuration = static_cast<uint64_t>(ms); }
    void SetDelay(int64_t ms) { mDelay = ms; }
    void SetReversed(bool reversed) { mReversed = reversed; }
    void SetEasing(int32_t easing) { mEasing = easing; }
    void SetEasingFunction(EasingFunction function) { mpEasingFunction = function; }

    // New start and end values, re-aimed at time t so that the movement goes on from the value
    // it shows at t; t <= 0 stops the animation. A duration of 0 keeps the old duration.
    void Retarget(float from, float to, int64_t duration, int64_t t);

    // The progress at which the curve of the easing reaches the value.
    static float ProgressFromValue(int32_t easing, float from, float to, float value);
    static float EaseValue(int32_t easing, int32_t lowerEdgeMode, int32_t upperEdgeMode, float from, float to,
                           float progress);

private:
    static float Identity(const TAnimation&, float progress) { return progress; }
    float Ease(float x) const;
    static int64_t Now();
    void KeepScreenLive() const;

    int32_t mLowerEdgeMode = EDGE_CLAMP;
    int32_t mUpperEdgeMode = EDGE_CLAMP;
    float mFrom = 0.0f;
    float mTo = 1.0f;
    int64_t mStart = 0;
    uint64_t mDuration = 1000;
    int64_t mDelay = 0;
    int64_t mPauseTick = 0;
    bool mReversed = false;
    EasingFunction mpEasingFunction = &TAnimation::Identity;
    int32_t mEasing = 0;
    int32_t mState = STOPPED;
    TAnimation* mpParentAnimation = nullptr;
};
