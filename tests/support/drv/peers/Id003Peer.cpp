/*
 * Simulates a bill validator as a state machine that moves when it is asked. Feed turns bytes into
 * frames and Answer handles each one; several phases last for a single status reply, so the host's
 * polling drives a note from escrow to stacked. The Insert methods, Reject and PowerUp set the
 * phase from the test's side, and SetFault covers it. One mutex guards all of this, and the public
 * methods take it themselves.
 */
#include "support/drv/peers/Id003Peer.h"

#include <algorithm>

namespace drvpeers {

namespace {
const char kPeerVersion[] = "ID003 PEER VALIDATOR V1.00 2026-12-15";
// The reject reason of a note whose denomination is disabled.
constexpr uint8_t kRejectInhibited = 0x79;
}

Id003Peer::Id003Peer() = default;

std::vector<uint8_t> Id003Peer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        // Any result but a whole frame yields no answer; the receiver keeps its state for the next
        // byte, also across calls.
        if (mReceiver.Feed(data[i]) != id003::FrameReceiver::Result::Frame) continue;
        const std::vector<uint8_t> reply = Answer(mReceiver.Command(), mReceiver.Data(), mReceiver.DataSize());
        out.insert(out.end(), reply.begin(), reply.end());
    }
    return out;
}

// Runs with mMutex held by Feed. An empty result means that nothing is sent.
std::vector<uint8_t> Id003Peer::Answer(uint8_t command, const uint8_t* data, size_t size)
{
    mCommands.push_back(command);
    const std::vector<uint8_t> echo(data, data + size);
    switch (command) {
    case id003::CMD_STATUS: {
        // A fault is reported before the phase is looked at, so the one-reply phases do not
        // advance while it lasts.
        if (mFault != 0) return id003::Frame(mFault);
        switch (mPhase) {
        case PhaseKind::PowerUp: return id003::Frame(mPowerUpCode);
        case PhaseKind::Initializing:
            // Remembered because the inhibit command ends initialization only after this status
            // has been asked for.
            mInitializeReported = true;
            return id003::Frame(id003::ST_INITIALIZE);
        case PhaseKind::Idle: return id003::Frame(mInhibited ? id003::ST_DISABLED : id003::ST_IDLING);
        case PhaseKind::Escrow: return id003::Frame(id003::ST_ESCROW, mEscrow);
        // Stacking, stacked, returning and rejecting each last one status reply. A stack command
        // in escrow thus gives: stacking, VEND VALID on every poll until the acknowledge, stacked,
        // then idling or disabled.
        case PhaseKind::Stacking: mPhase = PhaseKind::VendValid; return id003::Frame(id003::ST_STACKING);
        case PhaseKind::VendValid: return id003::Frame(id003::ST_VEND_VALID);
        case PhaseKind::Stacked: mPhase = PhaseKind::Idle; return id003::Frame(id003::ST_STACKED);
        case PhaseKind::Returning: mPhase = PhaseKind::Idle; return id003::Frame(id003::ST_RETURNING);
        case PhaseKind::Rejecting: mPhase = PhaseKind::Idle; return id003::Frame(id003::ST_REJECTING, {mRejectReason});
        }
        return {};
    }
    case id003::CMD_RESET:
        // Reset restarts the phases and drops the escrow data, but leaves the fault, the inhibit
        // state and the denomination mask as they were.
        mPhase = PhaseKind::Initializing;
        mInitializeReported = false;
        mEscrow.clear();
        return id003::Frame(id003::ST_ACK);
    case id003::CMD_VERSION:
        // The minus 1 leaves out the string's terminating zero.
        return id003::Frame(id003::CMD_VERSION, std::vector<uint8_t>(kPeerVersion, kPeerVersion + sizeof kPeerVersion - 1));
    case id003::CMD_BOOT_VERSION: return id003::Frame(id003::CMD_BOOT_VERSION, {'B', 'O', 'O', 'T', '1'});
    // Data 0x05 0x01 gives the mask 0x0105: denominations 1, 3 and 9 disabled. A single byte
    // clears the ninth bit; empty data keeps the old mask.
    case id003::CMD_ENABLE:
        // Denominations 1 to 8 in the first byte, the ninth in bit 0 of the second.
        if (!echo.empty())
            mDenominationInhibit = static_cast<uint16_t>(echo[0] | (echo.size() > 1 ? (echo[1] & 1) << 8 : 0));
        return id003::Frame(command, echo);
    case id003::CMD_SECURITY:
    case id003::CMD_BARCODE:
    case id003::CMD_BAR_INHIBIT: return id003::Frame(command, echo);
    case id003::CMD_INHIBIT:
        // Only the value 1 inhibits, any other accepts notes; empty data changes nothing.
        if (!echo.empty()) mInhibited = echo[0] == 1;
        // Initialized once the host has seen the initialize status and set the validator up.
        if (mPhase == PhaseKind::Initializing && mInitializeReported) mPhase = PhaseKind::Idle;
        return id003::Frame(command, echo);
    case id003::CMD_STACK1:
    case id003::CMD_STACK2:
        // Outside escrow there is nothing to move: acknowledged all the same.
        if (mPhase == PhaseKind::Escrow) mPhase = PhaseKind::Stacking;
        return id003::Frame(id003::ST_ACK);
    case id003::CMD_RETURN:
        if (mPhase == PhaseKind::Escrow) mPhase = PhaseKind::Returning;
        return id003::Frame(id003::ST_ACK);
    case id003::CMD_HOLD: return id003::Frame(id003::ST_ACK);
    case id003::CMD_ACK:
        // The host's acknowledge of VEND VALID: no answer.
        if (mPhase == PhaseKind::VendValid) {
            // With mExtraVendValids at 2, the first two acknowledges count it down to 0 and the
            // third moves the note to stacked.
            if (mExtraVendValids > 0) --mExtraVendValids;
            else mPhase = PhaseKind::Stacked;
        }
        return {};
    default: return id003::Frame(id003::ST_INVALID_COMMAND);
    }
}

bool Id003Peer::InsertEscrow(const std::vector<uint8_t>& data)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Refusing outside idle keeps a note in progress, and its escrow data, from being overwritten.
    if (mPhase != PhaseKind::Idle || mInhibited || mFault != 0) return false;
    mEscrow = data;
    mPhase = PhaseKind::Escrow;
    return true;
}

bool Id003Peer::InsertNote(uint8_t code)
{
    // DenominationInhibited takes and releases the mutex itself, so it must be called before the
    // lock below; the mutex is not recursive. The phase is therefore tested under the new lock.
    if (DenominationInhibited(code)) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mPhase != PhaseKind::Idle || mInhibited || mFault != 0) return false;
        mRejectReason = kRejectInhibited;
        mPhase = PhaseKind::Rejecting;
        return true;
    }
    return InsertEscrow({code});
}

bool Id003Peer::DenominationInhibited(uint8_t code) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Code 0x61 tests bit 0 and 0x69 bit 8. The range check comes first, so codes outside it count
    // as not inhibited and the shift stays within 0 to 8.
    return code >= 0x61 && code <= 0x69 && ((mDenominationInhibit >> (code - 0x61)) & 1) != 0;
}

bool Id003Peer::InsertTicket(const std::string& barcode)
{
    // The fill value survives only in the first byte, as the ticket mark; the barcode overwrites
    // the rest. A barcode of 18 characters makes 19 bytes.
    std::vector<uint8_t> data(barcode.size() + 1, id003::kTicketEscrow);
    std::copy(barcode.begin(), barcode.end(), data.begin() + 1);
    return InsertEscrow(data);
}

void Id003Peer::Reject(uint8_t reason)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRejectReason = reason;
    // Unlike the Insert methods this takes effect from any phase, replacing whatever was in
    // progress.
    mPhase = PhaseKind::Rejecting;
}

void Id003Peer::SetFault(uint8_t code)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFault = code;
}

void Id003Peer::PowerUp(uint8_t code)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPowerUpCode = code;
    mPhase = PhaseKind::PowerUp;
}

void Id003Peer::SetExtraVendValids(int count)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mExtraVendValids = count;
}

std::vector<uint8_t> Id003Peer::Commands() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCommands;
}

int Id003Peer::Count(uint8_t command) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(std::count(mCommands.begin(), mCommands.end(), command));
}

bool Id003Peer::Inhibited() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mInhibited;
}

std::string Id003Peer::Phase() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Indexed by the enum's value: the words must stay in the order of PhaseKind, and a new phase
    // needs its word here.
    static const char* const kNames[] = {"powerup",   "initializing", "idle",      "escrow",   "stacking",
                                         "vendvalid", "stacked",      "returning", "rejecting"};
    return kNames[static_cast<int>(mPhase)];
}

} // namespace drvpeers
