/*
 * Collects what a host sends to a key deck that answers nothing: complete frames are kept in
 * arrival order, and the latest lamp state and brightness are held beside them. The getters return
 * copies taken under the lock that Feed holds.
 */
#include "support/drv/peers/DunelPeer.h"

namespace drvpeers {

std::vector<uint8_t> DunelPeer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (const dunel::Frame& f : mReader.Feed(data, size)) {
        // A bad frame is counted but not stored, so Frames() and BadBytes() don't overlap.
        if (f.kind == dunel::Frame::Kind::Bad) {
            ++mBad;
            continue;
        }
        if (f.kind == dunel::Frame::Kind::Lamps) mLamps = f.lamps;
        if (f.kind == dunel::Frame::Kind::Brightness) mBrightness = f.level;
        mFrames.push_back(f);
    }
    return {};
}

std::vector<dunel::Frame> DunelPeer::Frames() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mFrames;
}

dunel::LampState DunelPeer::Lamps() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLamps;
}

int DunelPeer::Brightness() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mBrightness;
}

int DunelPeer::BadBytes() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mBad;
}

} // namespace drvpeers
