/*
 * Plays the validator's side of an EBDS conversation from a small phase machine that tests steer
 * and the host's polls move on. Bytes go from Feed to Take, which assembles frames, recognises
 * retries and hands new requests to Answer; the reply is built there from Status or StatusReply.
 * Building a status has side effects: it advances the phase and uses up one-shot flags, so it must
 * happen once per reply. Public calls lock mMutex, which is not recursive, while the private
 * helpers expect the caller to hold it.
 */
#include "support/drv/peers/EbdsPeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace drvpeers {

EbdsPeer::EbdsPeer(Personality personality) : mPersonality(personality)
{
    // The position in this table is the note number for MEI, from 0: EUR 5 is note 0 and EUR 500
    // is note 6.
    for (int value : {5, 10, 20, 50, 100, 200, 500}) mNotes.push_back(Note("EUR", value, '+', 0));
}

ebds::NoteEntry EbdsPeer::Note(const char* currency, int base, char sign, int exponent)
{
    char text[32];
    // The fields make 3 + 3 + 1 + 2 = 9 characters and the fixed tail 8 more, the 17 bytes of an
    // entry: EUR, 5, '+', 0 gives "EUR005+00ABCDEFGH". The remainders keep the widths, so a base
    // of 1000 would print as 000.
    std::snprintf(text, sizeof text, "%.3s%03d%c%02dABCDEFGH", currency, base % 1000, sign, exponent % 100);
    return ebds::NoteEntry(text, text + ebds::kNoteEntry);
}

std::vector<uint8_t> EbdsPeer::Feed(const uint8_t* data, size_t size)
{
    unsigned lateMs = 0;
    // Take has released mMutex by the time it returns. One delay holds back the replies to all
    // frames of this call.
    std::vector<uint8_t> out = Take(data, size, lateMs);
    // The reader thread holds the reply back, the peer's controls stay free meanwhile.
    if (lateMs) std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
    return out;
}

std::vector<uint8_t> EbdsPeer::Take(const uint8_t* data, size_t size, unsigned& lateMs)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        if (mReceiver.Feed(data[i]) != ebds::FrameReceiver::Result::Frame) continue;
        const uint8_t ack = mReceiver.Ack();
        const uint8_t type = mReceiver.MessageType();
        const std::vector<uint8_t> request(mReceiver.Data(), mReceiver.Data() + mReceiver.DataSize());
        // An empty last reply rules out a retry: a request that went unanswered is carried out
        // anew even if its ACK bit repeats.
        const bool retry = ack == mLastAck && !mLastReply.empty();
        mRequests.push_back({type, request, retry});
        std::vector<uint8_t> reply;
        if (retry) {
            // The host's retry: the same reply again, nothing done twice.
            ++mRetries;
            reply = mLastReply;
        } else {
            mForgetAck = false;
            reply = Answer(ack, type, request);
            // Matching comes after Answer, so the order has already taken effect when its reply is
            // delayed. Clearing the pattern makes the delay happen once; the host's retry then
            // gets the stored reply without it.
            if (!mLateOrder.empty() && request.size() >= mLateOrder.size() &&
                std::equal(mLateOrder.begin(), mLateOrder.end(), request.begin())) {
                lateMs = mLateMs;
                mLateOrder.clear();
            }
            // After a start or reset, -1 matches no ACK bit, so the next request counts as new
            // whichever bit it carries.
            mLastAck = mForgetAck ? -1 : ack;
            mLastReply = mForgetAck ? std::vector<uint8_t>() : reply;
        }
        out.insert(out.end(), reply.begin(), reply.end());
    }
    return out;
}

// MEI takes a table position from 0, BSCP a channel from 1. Channel 10, for example, is bit 10 - 8
// = 2 of mEnableB.
bool EbdsPeer::ChannelEnabled(int channel) const
{
    if (mPersonality == Personality::Mei) return mMeiEnabled && NoteEnabled(channel);
    if (channel >= 1 && channel <= 7) return (mEnableA >> (channel - 1)) & 1;
    if (channel >= 8 && channel <= 14) return (mEnableB >> (channel - 8)) & 1;
    return false;
}

std::vector<uint8_t> EbdsPeer::Status()
{
    std::vector<uint8_t> s(6, 0);
    // The switch reports the current phase and then steps the passing ones: a stacking note shows
    // D0_STACKING in this status, stacked with idling in the next, and is idle afterwards. Escrow
    // stays until an omnibus message moves it.
    switch (mPhase) {
    case PhaseKind::Idle:
        // A BSCP validator does not idle while a condition lasts.
        if (mPersonality == Personality::Mei || !(mJammed || mFull || mOutOfService || mCalibrating))
            s[0] = ebds::D0_IDLING;
        break;
    case PhaseKind::Escrow: s[0] = ebds::D0_ESCROWED; break;
    case PhaseKind::Stacking: s[0] = ebds::D0_STACKING; mPhase = PhaseKind::Stacked; break;
    case PhaseKind::Stacked: s[0] = ebds::D0_IDLING | ebds::D0_STACKED; mPhase = PhaseKind::Idle; break;
    case PhaseKind::Returning: s[0] = ebds::D0_RETURNING; mPhase = PhaseKind::Returned; break;
    case PhaseKind::Returned: s[0] = ebds::D0_IDLING | ebds::D0_RETURNED; mPhase = PhaseKind::Idle; break;
    }
    // The extra bits and the rejection below are shown in one status and then cleared; the other
    // conditions last until their setter changes them.
    s[0] |= mExtraData0;
    mExtraData0 = 0;
    if (mRejected) s[1] |= ebds::D1_REJECTED;
    mRejected = false;
    if (mJammed) s[1] |= ebds::D1_JAMMED;
    if (mFull) s[1] |= ebds::D1_STACKER_FULL;
    if (mCassette) s[1] |= ebds::D1_CASSETTE;
    if (mCalibrating) s[1] |= ebds::D1_CALIBRATING;
    if (mOutOfService) s[2] |= ebds::D2_OUT_OF_SERVICE;
    // The channel fills bits 3 to 6: channel 3 gives 0x18, channel 14 gives 0x70. The initial -1
    // leaves them clear.
    if (mPersonality == Personality::Bscp && mNote > 0) s[2] |= static_cast<uint8_t>((mNote & 0x0F) << 3);
    return s;
}

std::vector<uint8_t> EbdsPeer::StatusReply(uint8_t ack)
{
    // This is read before Status() steps the phase. Otherwise the last poll, which shows stacked
    // or returned and moves to idle, would lose its extended form.
    const bool inView = mPhase != PhaseKind::Idle;
    const bool ticket = !mTicket.empty();
    const int note = mNote;
    const std::vector<uint8_t> status = Status();
    // A table replaced by a shorter one while a note is in view can leave the position outside it;
    // the plain status is sent then.
    if (mPersonality == Personality::Bscp || !inView || (!ticket && (note < 0 || note >= static_cast<int>(mNotes.size()))))
        return ebds::Frame(ack, 0, ebds::MT_OMNIBUS_REPLY, status);
    std::vector<uint8_t> data;
    data.reserve(ebds::kTicketReply);
    data.push_back(static_cast<uint8_t>(ticket ? 1 : 2));
    data.insert(data.end(), status.begin(), status.end());
    if (ticket) {
        data.insert(data.end(), mTicket.begin(), mTicket.end());
        data.resize(ebds::kTicketReply, 0);
    } else {
        // Positions go out counted from 1, as in the note queries. The reply is 1 + 6 + 1 + 17 =
        // 25 bytes.
        data.push_back(static_cast<uint8_t>(note + 1));
        data.insert(data.end(), mNotes[static_cast<size_t>(note)].begin(), mNotes[static_cast<size_t>(note)].end());
    }
    // Idle here means the closing status has just been built, so the ticket has been shown for the
    // last time.
    if (mPhase == PhaseKind::Idle) mTicket.clear();
    return ebds::Frame(ack, 0, ebds::MT_EXTENDED, data);
}

std::vector<uint8_t> EbdsPeer::Answer(uint8_t ack, uint8_t type, const std::vector<uint8_t>& data)
{
    if (type == ebds::MT_OMNIBUS && data.size() >= 3) {
        if (mPersonality == Personality::Bscp) {
            // The start message must not reach the enable bytes: its 0x1F would enable channels 1
            // to 5.
            const bool start = data[0] == 0x1F && data[1] == 0x10 && data[2] == 0x00;
            if (start && mIgnoreStart) return {};
            if (data[1] != 0x10) {
                mEnableA = data[0];
                mEnableB = data[2];
            }
            if (start) {
                // The host starts its ACK count again after the start messages.
                mForgetAck = true;
                return StatusReply(ack);
            }
        }
        // MEI: in extended note mode the note enables (type 7) rule, not the omnibus byte.
        if (mPhase == PhaseKind::Escrow && (data[1] & 0x20)) mPhase = PhaseKind::Stacking;
        else if (mPhase == PhaseKind::Escrow && (data[1] & 0x40)) mPhase = PhaseKind::Returning;
        // The stack or return bit was applied first, so this same reply already shows stacking or
        // returning. With both bits set, stacking wins.
        return StatusReply(ack);
    }
    if (mPersonality == Personality::Mei && type == ebds::MT_AUX && data.size() >= 3) {
        if (data[0] == 0x7F && data[1] == 0x7F && data[2] == 0x7F) {
            // Soft reset: no reply; the ACK count starts again.
            mPhase = PhaseKind::Idle;
            mTicket.clear();
            mNote = -1;
            mForgetAck = true;
            return {};
        }
        if (data[2] == 0x08) {
            const std::string variant = "EUR_USD";
            return ebds::Frame(ack, 0, ebds::MT_AUX, std::vector<uint8_t>(variant.begin(), variant.end()));
        }
        if (data[2] == 0x23) return ebds::Frame(ack, 0, ebds::MT_OMNIBUS_REPLY, Status());
        return ebds::Frame(ack, 0, ebds::MT_AUX, {0});
    }
    if (mPersonality == Personality::Mei && type == ebds::MT_EXTENDED && !data.empty()) {
        // This status also counts as a showing, so a type 7 message steps a passing phase just as
        // a poll does.
        std::vector<uint8_t> status = Status();
        if (data[0] == 0x03 && data.size() >= 2) {
            // A message shorter than five bytes leaves no enable bits, and then no note is
            // accepted.
            mMeiEnabled = data[1] != 0;
            // The enable bits of the notes, seven a byte, from data 4 on.
            mNoteEnables.assign(data.begin() + std::min<size_t>(4, data.size()), data.end());
        }
        std::vector<uint8_t> reply;
        reply.reserve(ebds::kNoteReply);
        reply.push_back(data[0]);
        reply.insert(reply.end(), status.begin(), status.end());
        if (data[0] == 0x02 && data.size() >= 5) {
            // The index counts from 1, so index 1 reads mNotes[0]. Zero or an index past the table
            // fills the 7 bytes so far up to 25, giving the 18 zeros that end the list.
            const size_t index = data[4];
            if (index >= 1 && index <= mNotes.size()) {
                reply.push_back(static_cast<uint8_t>(index));
                reply.insert(reply.end(), mNotes[index - 1].begin(), mNotes[index - 1].end());
            } else {
                reply.resize(ebds::kNoteReply, 0);
            }
        }
        return ebds::Frame(ack, 0, ebds::MT_EXTENDED, reply);
    }
    return ebds::Frame(ack, 0, ebds::MT_OMNIBUS_REPLY, Status());
}

void EbdsPeer::AnswerLate(std::vector<uint8_t> order, unsigned ms)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLateOrder = std::move(order);
    mLateMs = ms;
}

void EbdsPeer::SetNotes(std::vector<ebds::NoteEntry> notes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mNotes = std::move(notes);
}

bool EbdsPeer::InsertNote(int note)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mPhase != PhaseKind::Idle || !ChannelEnabled(note) || !mCassette) return false;
    mNote = note;
    // StatusReply prefers a ticket to a note, so an old number must not remain.
    mTicket.clear();
    mPhase = PhaseKind::Escrow;
    return true;
}

bool EbdsPeer::NoteEnabled(int note) const
{
    if (note < 0) return false;
    // Seven positions share a byte: position 9 is byte 1, bit 2. Positions beyond the bytes
    // received are disabled.
    const size_t at = static_cast<size_t>(note) / 7;
    return at < mNoteEnables.size() && ((mNoteEnables[at] >> (note % 7)) & 1) != 0;
}

bool EbdsPeer::NoteInhibited(int note) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return !ChannelEnabled(note);
}

bool EbdsPeer::InsertTicket(const std::string& number)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mPersonality != Personality::Mei || mPhase != PhaseKind::Idle || !mMeiEnabled || !mCassette) return false;
    mTicket = number;
    // A short number is padded with '0' at the end, a long one cut.
    mTicket.resize(ebds::kTicketSize, '0');
    mPhase = PhaseKind::Escrow;
    return true;
}

void EbdsPeer::Reject()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRejected = true;
}
void EbdsPeer::SetCassette(bool present)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCassette = present;
}
void EbdsPeer::SetJammed(bool jammed)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mJammed = jammed;
}
void EbdsPeer::SetFull(bool full)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFull = full;
}
void EbdsPeer::SetOutOfService(bool on)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOutOfService = on;
}
void EbdsPeer::SetCalibrating(bool on)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalibrating = on;
}
void EbdsPeer::OrNextStatus(uint8_t data0)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A second call before the next status replaces the first one's bits.
    mExtraData0 = data0;
}
void EbdsPeer::SetIgnoreStart(bool ignore)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mIgnoreStart = ignore;
}

std::vector<EbdsPeer::Request> EbdsPeer::Requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

int EbdsPeer::Count(uint8_t type, std::vector<uint8_t> prefix) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // An empty prefix matches every non-retry request of the type.
    return static_cast<int>(std::count_if(mRequests.begin(), mRequests.end(), [&](const Request& r) {
        return !r.retry && r.type == type && r.data.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), r.data.begin());
    }));
}

bool EbdsPeer::Accepting() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPersonality == Personality::Mei ? mMeiEnabled : (mEnableA | mEnableB) != 0;
}

std::pair<uint8_t, uint8_t> EbdsPeer::EnableBytes() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return {mEnableA, mEnableB};
}

std::string EbdsPeer::Phase() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The names must keep the order of PhaseKind, whose value is the index. The result is the
    // phase the next status will show: after a poll that reported stacking it is "stacked".
    static const char* const kNames[] = {"idle", "escrow", "stacking", "stacked", "returning", "returned"};
    return kNames[static_cast<int>(mPhase)];
}

int EbdsPeer::Retries() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRetries;
}

} // namespace drvpeers
