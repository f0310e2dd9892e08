#pragma once
// A LOMB RFID reader as its host meets it: it listens to nothing and sends a status frame of its
// own every so often (the test or device-sim writes NextFrame() on the pty at the reader's pace):
// type 0, the card's eight payload bytes while a card lies on it, eight 0xFF otherwise. A payload
// can be set as it is (mixed 0xFF bytes), the frames broken (a wrong CRC, or a length byte below 5),
// or the reader silenced.
#include "support/drv/peers/BytePeer.h"

#include "drv/input/codec/LombProtocol.h"

#include <mutex>
#include <optional>

namespace drvpeers {

class LombPeer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t*, size_t) override { return {}; }

    // The bytes to send now: the current status frame; empty while silent.
    std::vector<uint8_t> NextFrame();
    // A card whose payload is these eight bytes (none 0xFF for a card) or no card.
    void SetCard(std::optional<std::array<uint8_t, lomb::kPayloadSize>> payload);
    void SetSilent(bool silent);
    enum class Broken { None, Crc, Length };
    void SetBroken(Broken broken);
    int Sent() const;

private:
    mutable std::mutex mMutex;
    std::array<uint8_t, lomb::kPayloadSize> mPayload = lomb::NoCardPayload();
    bool mSilent = false;
    Broken mBroken = Broken::None;
    int mSent = 0;
};

} // namespace drvpeers
