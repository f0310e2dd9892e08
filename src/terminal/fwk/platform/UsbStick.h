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

    // A lower-case letter, then one to fifteen lower-case letters or digits ("sda", "mmcblk0").
    static bool ValidDeviceName(const std::string& device);
    // The name of the device's first partition: "<device>1", or "<device>p1" after a digit
    // ("mmcblk0p1", "loop3p1").
    static std::string FirstPartition(const std::string& device);
    // An absolute path of letters, digits and "_./-", without "..".
    static bool ValidMountPoint(const std::string& path);

    // The disk list names the device or one of its partitions ("sda1" for "sda", "loop3p1" for
    // "loop3", never "loop31"); false for a name that is not valid.
    bool IsPresent(const std::string& device) const;
    // "mount -n /dev/<device> <mountPoint>", then the same for "<device>1" when that fails. The
    // exit status of the last attempt (0 mounted); -1 without trying for a name or path that is
    // not valid. *mounted receives the device path that was mounted.
    int Mount(const std::string& device, const std::string& mountPoint, std::string* mounted = nullptr);
    // The same with mount options ("-o <options>" before the device; empty gives none), trying the
    // device and then FirstPartition(device).
    int Mount(const std::string& device, const std::string& mountPoint, const std::string& options,
              std::string* mounted);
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
