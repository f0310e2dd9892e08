#include "fwk/platform/UsbStick.h"

#include "fwk/platform/CommandRunner.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace MyUtils {

bool UsbStick::ValidDeviceName(const std::string& device)
{
    if (device.size() < 2 || device.size() > 8)
        return false;
    for (unsigned char ch : device)
        if (ch < 'a' || ch > 'z')
            return false;
    return true;
}

bool UsbStick::ValidMountPoint(const std::string& path)
{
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
    if (!ValidDeviceName(device))
        return false;
    std::string path;
    {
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
        bool partition = true;
        for (size_t i = device.size(); i < name.size(); ++i)
            partition = partition && std::isdigit(static_cast<unsigned char>(name[i]));
        if (partition)
            return true;
    }
    return false;
}

int UsbStick::Mount(const std::string& device, const std::string& mountPoint, std::string* mounted)
{
    if (mounted)
        mounted->clear();
    if (!ValidDeviceName(device) || !ValidMountPoint(mountPoint))
        return -1;
    int status = -1;
    for (const std::string& dev : {"/dev/" + device, "/dev/" + device + "1"}) {
        status = Commands().RunSystemCommand({"/bin/mount", "-n", dev, mountPoint});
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
