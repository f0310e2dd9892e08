#pragma once
// A DUNEL key deck as its host meets it: it answers nothing; the frames it receives (doors, the
// lamps, the brightness) are taken apart and kept, a frame with a wrong check counted as bad. Its
// key presses are bytes it sends of its own accord (a test writes them on the pty, device-sim on
// its pty master): one byte a press, the deck's key number.
#include "support/drv/peers/BytePeer.h"

#include "drv/keyboard/codec/DunelProtocol.h"

#include <mutex>

namespace drvpeers {

class DunelPeer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    std::vector<dunel::Frame> Frames() const;
    // The last lamp state and brightness byte value (0..40) received; -1 before any.
    dunel::LampState Lamps() const;
    int Brightness() const;
    int BadBytes() const;

private:
    mutable std::mutex mMutex;
    dunel::FrameReader mReader;
    std::vector<dunel::Frame> mFrames;
    dunel::LampState mLamps{};
    int mBrightness = -1;
    int mBad = 0;
};

} // namespace drvpeers
