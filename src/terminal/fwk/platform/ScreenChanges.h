#pragma once
// What makes the running screen worth composing again: whoever changes something the screen shows
// marks it here, and whoever moves with time (an animation, a fade, a playing video) keeps the
// screen live for as long as it moves. The frame step composes a running screen only when a mark
// came after its last composing or the screen is live; an idle screen is not composed at all.
//
// Marks from the thread that is composing a frame (between BeginComposing and EndComposing) are
// not counted: they belong to that frame. Any thread may mark.
#include <cstdint>

namespace wsfwk_sdl2::screenchanges {

// Something shown may look different now.
void Mark();
// The marks so far.
uint64_t Count();
// The screen moves by itself for ms more milliseconds of the time source's ticks (from now), or
// up to the tick `until` (of the 32-bit counter); the latest end of all of them counts. Both mark.
void KeepLiveFor(uint32_t ms);
void KeepLiveUntil(uint32_t until);
// The 64-bit tick up to which something keeps the screen live (0: nothing ever did). A frame
// composed at a tick after it shows where the movement ended.
uint64_t LiveUntil();
// Forgets that end (the time source changed: its ticks mean nothing on the new one).
void ForgetLive();

// The calling thread composes a frame: its marks are left out until EndComposing.
void BeginComposing();
void EndComposing();
bool IsComposing();

// Sets a value and marks the change when it is one.
template <typename T, typename U>
inline void Assign(T& field, const U& value)
{
    if (field != value) {
        field = value;
        Mark();
    }
}

} // namespace wsfwk_sdl2::screenchanges
