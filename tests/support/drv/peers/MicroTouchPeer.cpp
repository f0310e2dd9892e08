/*
 * Collects the bytes between SOH and CR into a command, counts it and encodes the reply the
 * settings call for. The partial command is kept in members, so a command may arrive split over
 * several Feed calls. One mutex guards the framing state, the settings and the counts; Report uses
 * none of them and only builds bytes for the caller to send.
 */
#include "support/drv/peers/MicroTouchPeer.h"

namespace drvpeers {

std::vector<uint8_t> MicroTouchPeer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == microtouch::kSoh) {
            // SOH starts over even in the middle of a command, so an unfinished one is dropped
            // uncounted.
            mInCommand = true;
            mCommand.clear();
            continue;
        }
        if (!mInCommand) continue;
        if (data[i] != microtouch::kCr) {
            mCommand.push_back(static_cast<char>(data[i]));
            continue;
        }
        mInCommand = false;
        // Counted before the silence check, so Count also sees commands that got no reply.
        ++mCounts[mCommand];
        if (mSilent) continue;
        std::string reply = "0";
        if (mCommand == "OI") {
            if (!mIdentity) continue;
            reply = "Q10314";
        } else if (mCommand == "R" || mCommand == "RD") {
            if (mResetReply.empty()) continue;
            reply = mResetReply;
        }
        const std::vector<uint8_t> bytes = microtouch::EncodeReply(reply);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

void MicroTouchPeer::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSilent = silent;
}

void MicroTouchPeer::SetResetReply(std::string reply)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mResetReply = std::move(reply);
}

void MicroTouchPeer::SetIdentity(bool answer)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mIdentity = answer;
}

int MicroTouchPeer::Count(const std::string& command) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mCounts.find(command);
    return it == mCounts.end() ? 0 : it->second;
}

std::vector<uint8_t> MicroTouchPeer::Report(int x, int y, bool touching)
{
    microtouch::TouchReport r;
    r.x = x;
    r.y = y;
    r.touching = touching;
    return microtouch::EncodeReport(r);
}

} // namespace drvpeers
