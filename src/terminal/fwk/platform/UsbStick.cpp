/*
 * Checks names and paths, looks for a stick in the kernel's disk list, and builds the mount and
 * umount argument vectors for the command runner. Detection only reads a text file, while mounting
 * and unmounting start commands, and only after their arguments pass the checks. The methods do
 * not take the lock that Lock() hands out, so callers hold it themselves across a mount and its
 * unmount.
 */
#include "fwk/platform/UsbStick.h"

#include "fwk/platform/CommandRunner.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace MyUtils {

bool UsbStick::ValidDeviceName(const std::string& device)
{
    if (device.size() < 2 || device.size() > 16 || device[0] < 'a' || device[0] > 'z')
        return false;
    for (unsigned char ch : device)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
            return false;
    return true;
}

std::string UsbStick::FirstPartition(const std::string& device)
{
    const bool digitLast = !device.empty() && std::isdigit(static_cast<unsigned char>(device.back()));
    return device + (digitLast ? "p1" : "1");
}

bool UsbStick::ValidMountPoint(const std::string& path)
{
    // The length test refuses the bare root "/", and ".." is refused anywhere, even inside a name
    // such as "/a..b".
    if (path.size() < 2 || path[0] != '/' || path.find("..") != std::string::npos)
        return false;
    for (unsigned char ch : path)
        if (!(std::isalnum(ch) || ch == '_' || ch == '.' || ch == '/' || ch == '-'))
            return false;
    return true;
}

void UsbStick::SetDiskStatsPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mPathMutex);
    mDiskStats = path.empty() ? kDiskStats : path;
}

bool UsbStick::IsPresent(const std::string& device) const
{
    // This also rules out an empty name, on which back() below would be undefined.
    if (!ValidDeviceName(device))
        return false;
    std::string path;
    {
        // The path is copied under the lock, so the file is read without holding it.
        std::lock_guard<std::mutex> lock(mPathMutex);
        path = mDiskStats;
    }
    std::ifstream in(path);
    std::string line;
    // Each line: major, minor, the device's name, then its counters.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string major, minor, name;
        if (!(fields >> major >> minor >> name) || name.compare(0, device.size(), device) != 0)
            continue;
        // After a name that ends in a digit the kernel names partitions "p<n>"; otherwise "<n>".
        size_t i = device.size();
        if (i < name.size() && std::isdigit(static_cast<unsigned char>(device.back()))) {
            if (name[i] != 'p' || i + 1 == name.size())
                continue;
            ++i;
        }
        // Nothing left after the device's name means the device itself, so this starts true. For
        // "sda", "sda" and "sda1" match, while "sdab" fails on its "b".
        bool partition = true;
        for (; i < name.size(); ++i)
            partition = partition && std::isdigit(static_cast<unsigned char>(name[i]));
        if (partition)
            return true;
    }
    return false;
}

int UsbStick::Mount(const std::string& device, const std::string& mountPoint, std::string* mounted)
{
    return Mount(device, mountPoint, "", mounted);
}

int UsbStick::Mount(const std::string& device, const std::string& mountPoint, const std::string& options,
                    std::string* mounted)
{
    if (mounted)
        mounted->clear();
    if (!ValidDeviceName(device) || !ValidMountPoint(mountPoint))
        return -1;
    // A space, slash or dash refuses the whole call before any command runs; "ro,uid=0" passes.
    for (unsigned char ch : options)
        if (!(std::isalnum(ch) || ch == ',' || ch == '=' || ch == '_'))
            return -1;
    int status = -1;
    // The whole device goes first, for a stick without a partition table; for "sda" the tries are
    // /dev/sda, then /dev/sda1. A failed second try overwrites the first one's status, and
    // *mounted stays empty.
    for (const std::string& dev : {"/dev/" + device, "/dev/" + FirstPartition(device)}) {
        std::vector<std::string> argv{"/bin/mount", "-n"};
        if (!options.empty()) {
            argv.push_back("-o");
            argv.push_back(options);
        }
        argv.push_back(dev);
        argv.push_back(mountPoint);
        status = Commands().RunSystemCommand(argv);
        if (status == 0) {
            if (mounted)
                *mounted = dev;
            break;
        }
    }
    return status;
}

int UsbStick::Unmount(const std::string& mountPoint)
{
    if (!ValidMountPoint(mountPoint))
        return -1;
    return Commands().RunSystemCommand({"/bin/umount", mountPoint});
}

UsbStick& Stick()
{
    static UsbStick stick;
    return stick;
}

} // namespace MyUtils
