#pragma once
// One step of a pointer gesture as the touch calibration module reports it: made for every press
// of the pointer (a touch or a mouse button), every movement while it is pressed and its release,
// and delivered to the GUI as an SDL user event whose code has the touch class bit and the gesture
// bit (kTouchGestureEventBits), with the record in data1.
//
// The record is shared: the driver holds the first reference, the application gives that one up
// after it has offered the event to its modules, and the widgets' key input takes one of its own
// for as long as the key that carries the record waits to be handed out. Every holder releases
// exactly once; the last release deletes the record.
#include "fwk/app/TSharedEventPayload.h"

#include <cstdint>

constexpr int32_t kTouchGestureEventBits = wsfwk_sdl2::kSharedPayloadEventBits;   // 0x1010000

class TouchGesture : public wsfwk_sdl2::TSharedEventPayload {
public:
    enum Phase : int {
        PRESSED = 0,
        RELEASED = 1,
        // Moving, by the main direction of the last movement.
        MOVING_LEFT = 2,
        MOVING_RIGHT = 3,
        MOVING_UP = 4,
        MOVING_DOWN = 5,
    };

    int phase = PRESSED;
    int startX = 0, startY = 0;     // screen pixels, where the press began
    int x = 0, y = 0;               // where the pointer is now
    int moveX = 0, moveY = 0;       // movement since the previous record
    int totalX = 0, totalY = 0;     // movement since the start
    double speed = 0.0;             // smoothed, pixels per second
    double speedX = 0.0, speedY = 0.0;   // positive to the right and downwards
    uint32_t startTicks = 0;        // ms
    uint32_t ticks = 0;             // ms

    bool IsMoving() const { return phase >= MOVING_LEFT && phase <= MOVING_DOWN; }

protected:
    // Records are shared: they end through Release only.
    ~TouchGesture() override = default;
};
