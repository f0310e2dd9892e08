#pragma once
// An Ithaca 950 ticket printer as the Ithaca driver meets it: ENQ (0x05) answered with four status
// bytes (byte 3: bit 0 ready, 3 head up, 4 chassis open; byte 4: bit 0 paper low, 1 paper loaded,
// 4 and 5 ticket finished, 6 busy, 7 jam); ESC * clears the finished bits; ESC V answers the two
// version bytes; ESC W ESC 3 is answered with ESC 3; a ticket stream (from GS to FF) is kept and
// sets byte 4 bits 4 and 5 when its FF comes. A printer that holds its tickets, does not answer the
// version request, or does not answer at all.
#include "support/drv/peers/BytePeer.h"

#include <mutex>
#include <string>
#include <vector>

namespace drvpeers {

class IthacaPeer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    void SetBits(int byte, uint8_t bits, bool on);   // byte 3 or 4
    void SetFinished(bool on) { SetBits(4, 0x30, on); }
    void Hold(bool on);              // tickets never finish while held; released, the one held finishes
    void MuteVersion(bool on);       // no answer to ESC V
    void Mute(bool on);              // no answer at all

    std::vector<std::vector<uint8_t>> Tickets() const;
    int Clears() const;

private:
    mutable std::mutex mMutex;
    uint8_t mByte3 = 0x01;   // ready
    uint8_t mByte4 = 0x02;   // paper loaded
    bool mHeld = false, mMuteVersion = false, mMuted = false;
    bool mHeldTicket = false;
    bool mEscape = false;
    bool mInTicket = false;
    std::vector<uint8_t> mTicket;
    std::vector<std::vector<uint8_t>> mTickets;
    int mClears = 0;
};

} // namespace drvpeers
