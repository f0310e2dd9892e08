#pragma once
// The device-event seam: drivers report from their own threads by pushing a device event (an SDL
// user event of type 0x8000 with the configured code and two data words) through the sink in force.
// The real sink pushes into the SDL event queue, which the main loop hands to the modules on the
// event list; tests install a recording sink.
#include <cstdint>

namespace MyUtils {

class IDeviceEventSink {
public:
    virtual ~IDeviceEventSink() = default;
    // Any thread; never waits for the event to be handled. The result is not looked at by drivers.
    virtual void Push(int32_t code, intptr_t data1, intptr_t data2) = 0;
    // Any thread: a touch screen driver's touch as a mouse button event of button 1 at (x, y) of
    // the application's pixel space, pressed or released. A sink that records no pointer events
    // drops it.
    virtual void PushMouseButton(bool /*pressed*/, int32_t /*x*/, int32_t /*y*/) {}
};

// The sink in force (the real one unless a test installed another).
IDeviceEventSink& DeviceEvents();
// Installs a sink; nullptr puts the real one back. The caller keeps ownership.
void SetDeviceEventSink(IDeviceEventSink* sink);

} // namespace MyUtils
