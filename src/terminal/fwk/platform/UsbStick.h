#pragma once
// The station's USB stick: whether one is plugged in (the kernel's disk list read in-process),
// mounting it (the device, then its first partition) and unmounting it. Device names and mount
// points come from parameters and the environment, so both are checked before anything runs, and
// mount and umount run as argument vectors through the command runner (which refuses them on a
// development machine). The main menu's update and the file command service share the one
// helper; its lock keeps one of them at a time on the stick.
//
// Threads: any; IsPresent takes no lock, the caller holds Lock() around a mount and its unmount.
#include <mutex>
#include <string>

namespace MyUtils {

class UsbStick {
public:
    static constexpr const char* kDiskStats = "/proc/diskstats";

    // Two to eight lower-case letters ("sda").
    static bool ValidDeviceName(const std::string& device);
    // An absolute path of letters, digits and "_./-", without "..".
    static bool ValidMountPoint(const std::string& path);

    // The disk list names the device or one of its partitions; false for a name that is not valid.
    bool IsPresent(const std::string& device) const;
    // "mount -n /dev/<device> <mountPoint>", then the same for "<device>1" when that fails. The
    // exit status of the last attempt (0 mounted); -1 without trying for a name or path that is
    // not valid. *mounted receives the device path that was mounted.
    int Mount(const std::string& device, const std::string& mountPoint, std::string* mounted = nullptr);
    // "umount <mountPoint>"; its exit status, -1 for a path that is not valid.
    int Unmount(const std::string& mountPoint);

    std::mutex& Lock() { return mMutex; }
    // Where the disk list is read from (tests); empty puts the kernel's back.
    void SetDiskStatsPath(const std::string& path);

private:
    mutable std::mutex mPathMutex;
    std::string mDiskStats = kDiskStats;
    std::mutex mMutex;
};

// The one stick helper of the station.
UsbStick& Stick();

} // namespace MyUtils
