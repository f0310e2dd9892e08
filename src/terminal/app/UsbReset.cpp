/*
 * Resets one USB device through its usbfs node. The path text is checked first, then the opened
 * node, and the reset goes through that same descriptor.
 */
#include "app/UsbReset.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace station {

namespace {
constexpr const char* kUsbRoot = "/dev/bus/usb/";
}

int ResetUsbDevice(const std::string& path, std::string& problem)
{
    // Any "/.." is refused, because the prefix alone would let "/dev/bus/usb/../../sda" through.
    if (path.compare(0, std::strlen(kUsbRoot), kUsbRoot) != 0 || path.find("/..") != std::string::npos) {
        problem = "not a device node under /dev/bus/usb/";
        return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        problem = std::string("cannot open: ") + std::strerror(errno);
        return -2;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        ::close(fd);
        problem = "not a character device";
        return -3;
    }
    const int result = ::ioctl(fd, USBDEVFS_RESET, 0);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (result < 0) {
        problem = std::string("reset refused: ") + std::strerror(error);
        return -4;
    }
    // Clears any text the caller's string still held.
    problem.clear();
    return 0;
}

} // namespace station
