#pragma once
// A JCM ID003 validator as its host meets it: answers the status request with its phase (idling
// or disabled, escrow with its data, stacking, VEND VALID until the host acknowledges, stacked,
// returning, rejecting with a reason, initializing after a reset until the host has seen that and
// sent the inhibit command,
// power-up, a fault), acknowledges reset, stack, return and hold (stack and return outside escrow
// too, moving nothing), echoes the set-up commands and
// answers the version requests. Frames with a wrong check are ignored, as a validator does.
#include "support/drv/peers/BytePeer.h"

#include "drv/bill/codec/Id003Protocol.h"

#include <map>
#include <mutex>
#include <string>

namespace drvpeers {

class Id003Peer : public IBytePeer {
public:
    // Starts powered up (status 0x40) until the host resets it.
    Id003Peer();

    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    // A note in escrow with its denomination code (0x61..0x69, or any code); false while the
    // validator is not idle and accepting. A note of a denomination the host inhibited (0x61..0x68
    // with its bit set in the enable command's first byte, 0x69 with bit 0 of its second) never
    // reaches escrow: it is rejected (status 0x17, reason 0x79), as a validator gives back a
    // disabled note.
    bool InsertNote(uint8_t code);
    // The host inhibited the denomination of the code (0x61..0x69).
    bool DenominationInhibited(uint8_t code) const;
    bool InsertTicket(const std::string& barcode);
    // Escrow data as they are (malformed ones included).
    bool InsertEscrow(const std::vector<uint8_t>& data);
    // One status 0x17 with the reason, then idle again.
    void Reject(uint8_t reason);
    // A condition reported instead of the phase until cleared (0x43..0x4A); 0 clears.
    void SetFault(uint8_t code);
    // Power-up status (0x40, 0x41, 0x42) until the next reset.
    void PowerUp(uint8_t code);
    // VEND VALID is reported this many more times after acknowledges before the note is stacked.
    void SetExtraVendValids(int count);

    // The commands received, in order, and counts.
    std::vector<uint8_t> Commands() const;
    int Count(uint8_t command) const;
    bool Inhibited() const;
    // The phase as a word ("idle", "escrow", "vendvalid", ...).
    std::string Phase() const;

private:
    enum class PhaseKind { PowerUp, Initializing, Idle, Escrow, Stacking, VendValid, Stacked, Returning, Rejecting };
    std::vector<uint8_t> Answer(uint8_t command, const uint8_t* data, size_t size);

    mutable std::mutex mMutex;
    id003::FrameReceiver mReceiver;
    PhaseKind mPhase = PhaseKind::PowerUp;
    uint8_t mPowerUpCode = 0x40;
    bool mInitializeReported = false;
    bool mInhibited = true;
    uint16_t mDenominationInhibit = 0;   // bit n: denomination n + 1 disabled by the host
    uint8_t mFault = 0;
    uint8_t mRejectReason = 0;
    int mExtraVendValids = 0;
    std::vector<uint8_t> mEscrow;
    std::vector<uint8_t> mCommands;
};

} // namespace drvpeers
