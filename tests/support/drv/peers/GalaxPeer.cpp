/*
 * Answers a touch controller's command frames in place of the device: Feed assembles bytes into
 * frames, counts each one and returns the replies for its caller to deliver. The setters change
 * what later frames get, under the same mutex that guards the assembler and the counters.
 */
#include "support/drv/peers/GalaxPeer.h"

namespace drvpeers {

std::vector<uint8_t> GalaxPeer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        // The assembler is a member, so a frame split over two Feed calls is completed by the
        // second.
        if (mFrame.Push(data[i]) != galax::ReplyAssembler::Step::Done) continue;
        const galax::Reply command = mFrame.Take();
        ++mCounts[command.command];
        if (mSilent) continue;
        std::vector<uint8_t> reply;
        // Other commands leave reply empty: they are counted but add nothing to the output.
        if (command.command == galax::kVersionCommand)
            reply = galax::EncodeFrame(command.command, std::vector<uint8_t>(mVersion.begin(), mVersion.end()));
        else if (command.command == galax::kKeepAliveCommand)
            reply = galax::EncodeFrame(command.command);
        out.insert(out.end(), reply.begin(), reply.end());
    }
    return out;
}

void GalaxPeer::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSilent = silent;
}

void GalaxPeer::SetVersion(std::string version)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mVersion = std::move(version);
}

int GalaxPeer::Count(uint8_t command) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCounts[command];
}

std::vector<uint8_t> GalaxPeer::Touch(int x, int y, bool touching, int resolution, bool sixBytes)
{
    galax::TouchPacket p;
    p.x = x;
    p.y = y;
    p.touching = touching;
    p.resolution = resolution;
    return galax::EncodeTouchPacket(p, sixBytes);
}

} // namespace drvpeers
