#pragma once
// An Elo SmartSet touch controller as its host meets it: 10-byte packets ('U', letter, seven data
// bytes, checksum); a reset 'R' is answered with the 0xF6 packet. Touches are 'T' packets the test
// or the simulator writes (Touch). Silent, it takes the packets and answers none.
#include "support/drv/peers/BytePeer.h"

#include "drv/touch/codec/EloProtocol.h"

#include <mutex>

namespace drvpeers {

class EloPeer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    void SetSilent(bool silent);
    int Resets() const;

    // The packet of a touch report: status bits (elo::kInitialTouch, kStream, kUntouch), raw x, y.
    static std::vector<uint8_t> Touch(uint8_t status, uint16_t x, uint16_t y);
    // Any packet of the letter and data bytes.
    static std::vector<uint8_t> Packet(const elo::Body& body) { return elo::EncodePacket(body); }

private:
    mutable std::mutex mMutex;
    elo::PacketAssembler mPackets;
    bool mSilent = false;
    int mResets = 0;
};

} // namespace drvpeers
