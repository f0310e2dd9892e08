/*
 * Builds the reader's frames from a payload, a silence flag and a fault mode that the setters
 * change under one mutex, so a test can alter them while another thread asks for frames.
 */
#include "support/drv/peers/LombPeer.h"

namespace drvpeers {

std::vector<uint8_t> LombPeer::NextFrame()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mSilent) return {};
    std::vector<uint8_t> frame = lomb::StatusFrame(0, mPayload);
    // Faults are patched into the finished frame and last until SetBroken(None); broken frames
    // count as sent.
    if (mBroken == Broken::Crc) frame.back() ^= 0x5A;
    if (mBroken == Broken::Length) frame[1] = 4;
    ++mSent;
    return frame;
}

void LombPeer::SetCard(std::optional<std::array<uint8_t, lomb::kPayloadSize>> payload)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPayload = payload ? *payload : lomb::NoCardPayload();
}

void LombPeer::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSilent = silent;
}

void LombPeer::SetBroken(Broken broken)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBroken = broken;
}

int LombPeer::Sent() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSent;
}

} // namespace drvpeers
