#pragma once
// The periodic reset of one USB device (a touch controller that hangs now and then). The device
// node comes from the station's environment only, must lie under "/dev/bus/usb/" and be a
// character device; a link is not followed.
#include <string>

namespace station {

// 0 when the device was reset; -1 for a path that is refused, -2 when it cannot be opened, -3
// when it is not a character device, -4 when the reset request fails. problem says why.
int ResetUsbDevice(const std::string& path, std::string& problem);

} // namespace station
