#pragma once
// An ICT validator as its host meets it: single bytes. A reset is answered with power-up (0x80),
// the status request with enabled (0x3E), inhibited (0x5E) or a fault byte; 0x3E and 0x5E enable
// and inhibit; a note announced with 0x81 and its type byte waits in escrow until the host
// accepts (0x02: answered 0x10) or rejects (0x0F: answered 0x11) it; a faulty one may stack a note
// it was told to give back.
#include "support/drv/peers/BytePeer.h"

#include <mutex>

namespace drvpeers {

class IctPeer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    // The bytes that announce a note of the type byte (0x40..0x47), to be written by the caller;
    // empty while inhibited or holding a note.
    std::vector<uint8_t> InsertNote(uint8_t typeByte);
    // The status request is answered with this byte instead (0 answers normally).
    void SetFault(uint8_t byte);
    // Inhibited as if the host had sent 0x5E.
    void SetInhibited(bool inhibited);
    // No answer to the status request (bytes still taken).
    void SetSilent(bool silent);
    // A faulty validator: a note the host rejects goes to the stacker all the same (answered 0x10).
    void SetStacksRejected(bool on);

    int Count(uint8_t hostByte) const;
    bool Inhibited() const;
    bool HoldingNote() const;

private:
    mutable std::mutex mMutex;
    int mCounts[256] = {};
    bool mInhibited = false;
    bool mSilent = false;
    bool mHolding = false;
    bool mStacksRejected = false;
    uint8_t mFault = 0;
};

} // namespace drvpeers
