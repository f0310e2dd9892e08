#pragma once
// A record that travels with an SDL user event and is shared between the application's event
// dispatch and the widget side. Each holder drops one reference when done; the last one frees it.
#include <atomic>
#include <cstdint>

namespace wsfwk_sdl2 {

// User-event codes with both bits set carry a TSharedEventPayload in data1.
constexpr int32_t kSharedPayloadEventBits = 0x1000000 | 0x10000;

class TSharedEventPayload {
public:
    TSharedEventPayload() = default;
    virtual ~TSharedEventPayload() = default;
    TSharedEventPayload(const TSharedEventPayload&) = delete;
    TSharedEventPayload& operator=(const TSharedEventPayload&) = delete;

    void AddRef() { mRefCount.fetch_add(1); }
    // Drops one reference; deletes the record when the count goes from 1 to 0.
    void Release()
    {
        if (mRefCount.fetch_sub(1) == 1)
            delete this;
    }
    int32_t RefCount() const { return mRefCount.load(); }

private:
    std::atomic<int32_t> mRefCount{1};
};

} // namespace wsfwk_sdl2
