#pragma once
// A record that travels with an SDL user event and is shared between the application's event
// dispatch and the widget side. Each holder drops one reference when done; the last one frees it.
#include <atomic>
#include <cstdint>

namespace wsfwk_sdl2 {

// User-event codes with both bits set carry a TSharedEventPayload in data1.
constexpr int32_t kSharedPayloadEventBits = 0x1000000 | 0x10000;
// A betting-keyboard key press (keyboard class and key-pressed bit): data1 and data2 hold the key's
// column and row. It wins over the payload bits, so such an event never carries a record.
constexpr int32_t kBoardKeyEventBits = 0x20000 | 0x1;

// Whether a user event of this code carries a TSharedEventPayload in data1.
constexpr bool CarriesSharedPayload(int32_t code)
{
    return (code & kBoardKeyEventBits) != kBoardKeyEventBits &&
           (code & kSharedPayloadEventBits) == kSharedPayloadEventBits;
}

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
