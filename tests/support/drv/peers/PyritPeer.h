#pragma once
// A PYRIT RFID reader as its host meets it: each six-byte request is answered with 17 bytes: 0x02,
// '1' and the card's 14 ID characters while a card lies on it, '0' and zeros otherwise. Silent, it
// takes the requests and answers none.
#include "support/drv/peers/BytePeer.h"

#include <mutex>
#include <string>

namespace drvpeers {

class PyritPeer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    // A card with these ID characters (up to 14) on the reader; empty: none.
    void SetCard(std::string characters);
    // The status character answered instead of '1' / '0' (0: the usual one).
    void SetStatus(char status);
    void SetSilent(bool silent);
    int Requests() const;

private:
    mutable std::mutex mMutex;
    std::vector<uint8_t> mPending;
    std::string mCard;
    char mStatus = 0;
    bool mSilent = false;
    int mRequests = 0;
};

} // namespace drvpeers
