/*
 * Answers reset commands as a touch controller would and builds touch packets on request. Feed
 * puts packets together byte by byte, so one may span several calls, and passes over other
 * commands.
 */
#include "support/drv/peers/EloPeer.h"

namespace drvpeers {

std::vector<uint8_t> EloPeer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        if (mPackets.Push(data[i]) != elo::PacketAssembler::Step::Done) continue;
        if (mPackets.Take()[0] != elo::kResetCommand) continue;
        // Counted before the silence check, so Resets() includes resets that got no answer.
        ++mResets;
        if (mSilent) continue;
        const std::vector<uint8_t> answer = elo::EncodePacket(elo::Body{elo::kResetAnswer});
        out.insert(out.end(), answer.begin(), answer.end());
    }
    return out;
}

void EloPeer::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSilent = silent;
}

int EloPeer::Resets() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mResets;
}

std::vector<uint8_t> EloPeer::Touch(uint8_t status, uint16_t x, uint16_t y)
{
    // Uses no peer state and takes no lock; the caller sends the packet.
    elo::TouchReport r;
    r.status = status;
    r.x = x;
    r.y = y;
    return elo::EncodePacket(elo::EncodeTouch(r));
}

} // namespace drvpeers
