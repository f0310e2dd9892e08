/*
 * Computes a file's CRC once on a background thread and answers signature requests for any seed
 * from it. Start launches Run, which reads the file in blocks and publishes the CRC and length;
 * Get combines them with the seed. The atomic state tells Get when they may be used, and Stop ends
 * and joins the thread.
 */
#include "sas/TSASRomSignature.h"

#include "fwk/base/TLogManager.h"
#include "fwk/platform/ThreadPriority.h"
#include "sas/TSASLink.h"
#include "sas/protocol/SASCodec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

void TSASRomSignature::Start(const std::string& path)
{
    if (mThread.joinable() && path == mPath)
        return;
    Stop();
    mPath = path;
    mStop = false;
    mState = kRunning;
    mThread = std::thread([this, path] { Run(path); });
}

void TSASRomSignature::Stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
    // A pass cut short goes back to idle, while a finished one keeps its result.
    if (mState.load() == kRunning)
        mState = kIdle;
}

void TSASRomSignature::Run(std::string path)
{
    MyUtils::SetThisThread("SASRomSignature", MyUtils::ThreadClass::Background);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Logf(sas::kLogError, 0, "SAS: the program %s cannot be read for its ROM signature: %s", path.c_str(),
             std::strerror(errno));
        mState = kFailed;
        return;
    }
    std::vector<uint8_t> buffer(1 << 16);
    uint16_t crc = 0;
    uint64_t length = 0;
    bool failed = false;
    while (!mStop.load()) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            Logf(sas::kLogError, 0, "SAS: the program %s could not be read to its end for its ROM signature: %s",
                 path.c_str(), std::strerror(errno));
            failed = true;
            break;
        }
        // Each block continues from the CRC of the one before, so the block size does not affect
        // the result.
        crc = sas::SASCrc16(buffer.data(), static_cast<size_t>(got), crc);
        length += static_cast<uint64_t>(got);
    }
    ::close(fd);
    if (mStop.load())
        return;
    if (failed) {
        mState = kFailed;
        return;
    }
    // The state is set last: a Get that sees kReady then finds both values in place.
    mBase = crc;
    mLength = length;
    mState = kReady;
    Logf(sas::kLogInfo, 0, "SAS: ROM signature ready (%s, %llu bytes)", path.c_str(),
         static_cast<unsigned long long>(length));
}

bool TSASRomSignature::Get(uint16_t seed, uint16_t* signature) const
{
    if (mState.load() != kReady)
        return false;
    *signature = static_cast<uint16_t>(mBase.load() ^ sas::SASCrc16ZeroRun(seed, mLength.load()));
    return true;
}
