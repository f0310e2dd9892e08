/*
 * Plays the board's side of the link for driver tests: host bytes go in through Feed, the receiver
 * cuts them into frames, Answer applies each request to the board model, and Frame encodes the
 * reply. The test's controls change the same model under the same mutex, mostly by queuing events
 * that a later status poll hands to the host. Time advances only with those polls: StatusAnswer
 * takes events off the queues and pays hopper coins as it builds its bytes. In boot mode the frame
 * path is bypassed and raw bytes are just collected.
 */
#include "support/drv/peers/BrexaV6Peer.h"

#include "drv/board/codec/BrexaV6Protocol.h"

#include <algorithm>
#include <utility>

namespace drvpeers {

using easyserial::BoardPacket;
namespace bx = brexav6;

namespace {

// The hopper requests beside pay: a reset drops the unpaid rest, an unpay takes its count off it, a
// resume pays on what is left (each clears the hopper's error); a refill adds to the stock and a
// set-stock replaces it.
enum class HopperOp { Reset, UnPay, Resume, Refill, SetStock };
// Holds command names instead of codes; FindHopperRequest resolves them through CodeOf. The
// position gives the hopper: first is index 0, second is index 1.
struct HopperRequest {
    const char* first;
    const char* second;
    HopperOp op;
};
constexpr HopperRequest kHopperRequests[] = {
    {"CMD_H1_RESET", "CMD_H2_RESET", HopperOp::Reset},       {"CMD_H1_UnPAY", "CMD_H2_UnPAY", HopperOp::UnPay},
    {"CMD_H1_RESUME", "CMD_H2_RESUME", HopperOp::Resume},    {"CMD_H1_REFIL", "CMD_H2_REFIL", HopperOp::Refill},
    {"CMD_H1_SET_STOCK", "CMD_H2_SET_STOCK", HopperOp::SetStock},
};

// The request's operation and hopper index (0 or 1); index -1 for any other request.
std::pair<HopperOp, int> FindHopperRequest(uint8_t code)
{
    // The two pay commands are missing from the table because Answer handles them before it asks
    // here.
    for (const HopperRequest& r : kHopperRequests) {
        if (code == bx::CodeOf(r.first)) return {r.op, 0};
        if (code == bx::CodeOf(r.second)) return {r.op, 1};
    }
    // The Reset in this pair is only a filler, so a caller has to test the index before it looks
    // at the operation.
    return {HopperOp::Reset, -1};
}

} // namespace

BrexaV6Peer::BrexaV6Peer(Model model) : mModel(model) {}

// Encodes one reply and, while BadCheckNext's count lasts, spoils its last byte. XOR with a
// nonzero constant changes any value (0x00 becomes 0x5A), so a spoiled frame can't match by
// chance. The count drops only when a frame is built, so requests that get no answer don't use it
// up.
std::vector<uint8_t> BrexaV6Peer::Frame(uint8_t seq, uint8_t code, const std::vector<uint8_t>& data)
{
    BoardPacket packet;
    packet.seq = seq;
    packet.cmd = code;
    packet.data = data;
    uint8_t frame[easyserial::kMaxFrame];
    const size_t n = easyserial::EncodeFrame(easyserial::kBoardAddress, easyserial::EASYSERIAL_CRC_ARC, packet, frame);
    std::vector<uint8_t> out(frame, frame + n);
    if (mBadCheck > 0 && !out.empty()) {
        --mBadCheck;
        out.back() ^= 0x5A;
    }
    return out;
}

std::vector<uint8_t> BrexaV6Peer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    // Boot bytes never reach the frame receiver. They stay in mBootBytes for Received(), also
    // after boot mode has ended.
    if (mBoot) {
        mBootBytes.insert(mBootBytes.end(), data, data + size);
        if (mModel != Model::Velto) return out;
        // One greeting for each entry into boot mode: CMD_REBOOT and SetBootMode both clear
        // mGreeted.
        if (!mGreeted) {
            mGreeted = true;
            out.assign(mGreeting.begin(), mGreeting.end());
        }
        // The image's end record: the boot loader starts the board again.
        static const std::string kEnd = ":00000001FF";
        // The search covers everything collected so far, so an end record split over two Feed
        // calls is still found.
        if (std::search(mBootBytes.begin(), mBootBytes.end(), kEnd.begin(), kEnd.end()) != mBootBytes.end()) {
            mBoot = false;
            // Makes the status answers ask for CMD_INIT again, until one is taken.
            mPowerUp = true;
            mReceiver.Reset();
        }
        return out;
    }
    for (size_t i = 0; i < size; ++i) {
        // A frame may be spread over several calls, and one call may bring several frames; their
        // answers are then joined in request order.
        if (mReceiver.Feed(data[i]) != easyserial::FrameReceiver::Result::Frame) continue;
        BoardPacket request;
        bool duplicate = false;
        // The duplicate flag isn't used here; Answer finds repeats itself by comparing with
        // mLastSeq.
        easyserial::TakeReply(mReceiver.Frame(), mReceiver.Length(), easyserial::EASYSERIAL_CRC_ARC, request, &duplicate);
        mRequests.push_back({request.cmd, request.seq, request.data});
        // The request is recorded before this test, so Count() also sees what went unanswered.
        // Answer isn't run, so the model and mLastSeq stay as they were, and a resend after the
        // silence counts as new.
        if (mSilent) continue;
        std::vector<uint8_t> answer = Answer(request);
        out.insert(out.end(), answer.begin(), answer.end());
    }
    return out;
}

// Carries out one request and returns its reply frame, or nothing when the board stays mute.
// Status, init, version and reboot are served first, so neither BusyNext nor the repeat check
// touches them: a status request repeated under the same number still takes the next events. What
// follows the switch is carried out once per sequence number.
std::vector<uint8_t> BrexaV6Peer::Answer(const BoardPacket& q)
{
    // A sequence number seen just before: the board answers with sequence 0.
    const uint8_t seq = q.seq != 0 && q.seq == mLastSeq ? 0 : q.seq;
    // Two requests numbered 7 are answered with 7 and then 0. A request numbered 0 never counts as
    // a repeat.
    const bool repeated = seq == 0 && q.seq != 0;
    mLastSeq = q.seq;
    const std::vector<uint8_t>& d = q.data;
    // Reads a 16-bit value, low byte first: 0x2C, 0x01 gives 300. A payload too short for it gives
    // 0.
    auto word = [&d](size_t at) { return d.size() >= at + 2 ? d[at] | (d[at + 1] << 8) : 0; };
    switch (q.cmd) {
    case bx::CMD_STATUS_RQ:
        // A waiting key event takes the place of the whole status answer, one per poll, and leaves
        // the coin, bill and hopper state for the next poll.
        if (!mKeys.empty()) {
            const auto [in, code] = mKeys.front();
            mKeys.pop_front();
            std::vector<uint8_t> key(12, 0);
            key[0] = in ? 1 : 0;
            // Bytes 1 to 7 carry the low 56 bits of the code, lowest byte first; the last four
            // bytes stay 0.
            for (int i = 0; i < 7; ++i) key[1 + static_cast<size_t>(i)] = static_cast<uint8_t>(code >> (8 * i));
            return Frame(seq, bx::ANS_ADMIN_KEY_EVENT_RESPONSE, key);
        }
        return Frame(seq, bx::CMD_STATUS_RQ, StatusAnswer());
    case bx::CMD_INIT:
        if (mIgnoreInit) return {};
        // The payload is stored only at the model's exact length, 25 bytes for Velto and 30
        // otherwise; with another length the earlier enables stay in force.
        if (d.size() == (mModel == Model::Velto ? 25u : mInit.size())) std::copy(d.begin(), d.end(), mInit.begin());
        mConfigured = true;
        mPowerUp = false;
        return Frame(seq, bx::CMD_OK, {});
    case bx::CMD_GET_VERSION:
        return Frame(seq, bx::RES_VERSION_INFO, {mVersion[0], mVersion[1], mVersion[2], mVersion[3], 0, 0});
    case bx::CMD_REBOOT:
        if (mModel != Model::Velto) return {};
        mBoot = true;
        mGreeted = false;
        mBootBytes.clear();
        return mAnswerReboot ? Frame(seq, bx::CMD_OK, {}) : std::vector<uint8_t>{};
    default: break;
    }
    // A busy answer leaves the command undone, but its number is already in mLastSeq. A resend
    // under the same nonzero number is therefore taken for a repeat once the busy count has run
    // out.
    if (mBusy > 0) {
        --mBusy;
        return Frame(seq, bx::RES_BUSY, {});
    }
    if (repeated) return Frame(seq, bx::CMD_OK, {});   // done once already
    const uint8_t c = q.cmd;
    if (c == bx::CMD_H1_PAY || c == bx::CMD_H2_PAY) {
        Hopper& h = mHoppers[c == bx::CMD_H1_PAY ? 0 : 1];
        // Only sets up the payment, replacing an unfinished one; the coins leave one by one in
        // StatusAnswer. A request for 0 coins leaves the hopper idle.
        h.toPay = word(0);
        h.paid = 0;
        h.busy = h.toPay > 0;
        h.error = false;
    } else if (const auto [op, index] = FindHopperRequest(c); index >= 0) {
        Hopper& h = mHoppers[index];
        switch (op) {
        case HopperOp::Reset: h.toPay = 0; break;
        case HopperOp::UnPay: h.toPay = std::max(0, h.toPay - word(0)); break;
        case HopperOp::Resume: break;
        case HopperOp::Refill: h.stock += word(0); break;
        case HopperOp::SetStock: h.stock = word(0); break;
        }
        // Reset and unpay stop the hopper, and only a resume sets it going again. With 10 to pay
        // and 4 paid, an unpay of 2 leaves 4 due and the hopper still; a resume pays them and paid
        // ends at 8. Refill and set-stock leave the error standing.
        if (op == HopperOp::Reset || op == HopperOp::UnPay || op == HopperOp::Resume) {
            h.error = false;
            h.busy = op == HopperOp::Resume && h.toPay > 0;
        }
    } else if (c == bx::CodeOf("CMD_COIN_ACC_ENABLE") || c == bx::CodeOf("CMD_COIN_ACC_DISABLE")) {
        mMoneyInEnabled = c == bx::CodeOf("CMD_COIN_ACC_ENABLE");
    } else if (c == bx::CodeOf("CMD_INC_CNT") && d.size() >= 3 && d[0] < 8) {
        mCounters[d[0]] += word(1);
    } else if (c == bx::CodeOf("CMD_CLR_CNT") && !d.empty() && d[0] < 8) {
        mCounters[d[0]] = 0;
    } else if (c == bx::CodeOf("CMD_BILL_STACK") && mEscrowChannel != 0) {
        // Stacking a ticket reports no bill event. It publishes the barcode instead, which status
        // byte 23 announces until the host reads it.
        if (mEscrowChannel == 255) {
            mBarcode = mTicket;
            mBarcodeWaiting = true;
        } else {
            mBillEvents.push_back({static_cast<uint8_t>(mEscrowChannel), 0});
        }
        mEscrowChannel = 0;
    } else if (c == bx::CodeOf("CMD_BILL_RETURN") && mEscrowChannel != 0) {
        mBillEvents.push_back({0, 1});
        mEscrowChannel = 0;
    } else if (c == bx::CMD_BILL_READ_BARCODE_DATA) {
        // Only the announcement is cleared; the text stays, so a new read request returns it
        // again.
        mBarcodeWaiting = false;
        return Frame(seq, bx::CMD_BILL_READ_BARCODE_DATA, std::vector<uint8_t>(mBarcode.begin(), mBarcode.end()));
    } else if (c == bx::CMD_EXT_EEPROM_READ && d.size() >= 3) {
        // The reply repeats the address and count before the data. Addresses wrap at the array's
        // 256 bytes: reading 4 bytes from 510 gives cells 254, 255, 0 and 1.
        std::vector<uint8_t> answer = {d[0], d[1], d[2]};
        for (int i = 0; i < d[2]; ++i) answer.push_back(mEeprom[(word(0) + i) % sizeof mEeprom]);
        return Frame(seq, bx::CMD_EXT_EEPROM_READ, answer);
    } else if (c == bx::CodeOf("CMD_EXT_EEPROM_WRITE") && d.size() >= 3) {
        for (size_t i = 3; i < d.size(); ++i) mEeprom[(static_cast<size_t>(word(0)) + i - 3) % sizeof mEeprom] = d[i];
    } else if (bx::FindCommandByCode(c).replyLength < 0) {
        // Reached by a code that matched no branch and has a negative reply length. Other codes
        // without a branch of their own fall through to the plain CMD_OK below.
        return Frame(seq, bx::CMD_UNKNOWN, {});
    }
    return Frame(seq, bx::CMD_OK, {});
}

// Builds one status answer and uses up what it reports: at most one coin, one coin error and one
// bill event per call. Calling it has effects, so it must run just once per status request.
std::vector<uint8_t> BrexaV6Peer::StatusAnswer()
{
    if (!mExactStatus.empty()) {
        // An exact answer bypasses the model: no queue is drained and no hopper moves. It serves
        // one poll, and the clear() guarantees that, since a moved-from vector has no specified
        // content.
        std::vector<uint8_t> s = std::move(mExactStatus);
        mExactStatus.clear();
        return s;
    }
    std::vector<uint8_t> s(38, 0);
    if (!mCoins.empty()) {
        s[0] |= 1;
        s[2] = static_cast<uint8_t>(mCoins.front());
        mCoins.pop_front();
    }
    for (int i = 0; i < 2; ++i) {
        Hopper& h = mHoppers[i];
        // One coin per answer while paying.
        if (h.busy) {
            // The rest stays in toPay, so a refill and a resume can finish the payment. With 2 in
            // stock and 3 to pay, the third answer reports the error with 1 coin still due.
            if (h.stock <= 0) {
                h.error = true;
                h.busy = false;
            } else {
                --h.stock;
                ++h.paid;
                if (--h.toPay <= 0) h.busy = false;
            }
        }
        if (h.error) s[0] |= static_cast<uint8_t>(0x10 << i);
        // Each hopper has four bytes, the rest to pay and then the stock, low byte first: bytes 4
        // to 7 and 8 to 11. The paid counts follow at 13-14 and 15-16.
        s[4 + 4 * static_cast<size_t>(i)] = static_cast<uint8_t>(h.toPay & 0xFF);
        s[5 + 4 * static_cast<size_t>(i)] = static_cast<uint8_t>(h.toPay >> 8);
        s[6 + 4 * static_cast<size_t>(i)] = static_cast<uint8_t>(h.stock & 0xFF);
        s[7 + 4 * static_cast<size_t>(i)] = static_cast<uint8_t>(h.stock >> 8);
        if (h.busy) s[12] |= static_cast<uint8_t>(1 << i);
        s[13 + 2 * static_cast<size_t>(i)] = static_cast<uint8_t>(h.paid & 0xFF);
        s[14 + 2 * static_cast<size_t>(i)] = static_cast<uint8_t>(h.paid >> 8);
    }
    s[12] |= 0x04;                       // external EEPROM present
    if (mPowerUp) s[12] |= 0x10;
    s[17] = 0;
    s[18] = 0x0F;                        // coin acceptor, both hoppers, bill validator
    s[19] = 0xFF;                        // no coin acceptor event
    if (!mCoinErrors.empty()) {
        s[19] = 0;                       // byte 20 is a coin acceptor error code
        s[20] = mCoinErrors.front();
        mCoinErrors.pop_front();
    }
    if (!mBillEvents.empty()) {
        s[21] = mBillEvents.front().first;
        s[22] = mBillEvents.front().second;
        mBillEvents.pop_front();
    } else {
        // No event needs 0xFF in the second byte, because the pair (0, 0) is itself an event, the
        // one PutBill queues under the master inhibit.
        s[21] = 0;
        s[22] = 0xFF;                    // no status code
    }
    if (mBarcodeWaiting) s[23] |= 0x08;
    if (mModel == Model::Velto) {
        // Cuts the answer to bytes 0 to 29. Byte 3 then holds an input event itself, flagged in
        // byte 0, where the other model puts a count there.
        s.resize(30);
        s[18] |= 0x10;   // its recycler behind the bill validator
        if (!mInputs.empty()) {
            s[0] |= 0x02;
            s[3] = mInputs.front();
            mInputs.pop_front();
        }
        // Held bytes go in last so that they override what the model worked out.
        for (const auto& [at, value] : mHeldBytes)
            if (at < s.size()) s[at] = value;
        return s;
    }
    // High byte first, unlike the hopper words: 2350 is 0x092E, sent as 9 and 46.
    s[30] = 2350 >> 8;
    s[31] = 2350 & 0xFF;
    s[32] = 121;
    s[33] = 50;
    s[34] = mDoors;
    // The cap keeps the count within byte 3. Of 250 queued inputs, 200 go now and 50 with the next
    // answer.
    const size_t inputs = std::min<size_t>(mInputs.size(), 200);
    s[3] = static_cast<uint8_t>(inputs);
    for (size_t i = 0; i < inputs; ++i) {
        s.push_back(mInputs.front());
        mInputs.pop_front();
    }
    // Byte 3 can't be held here: it must match the number of input bytes appended from byte 38 on.
    for (const auto& [at, value] : mHeldBytes)
        if (at < 38 && at != 3) s[at] = value;
    return s;
}

bool BrexaV6Peer::CoinInhibitedLocked(int channel) const
{
    // Channel 1 is byte 13 and channel 8 is byte 20; zero means not enabled. Before CMD_INIT, or
    // outside 1 to 8, nothing counts as inhibited.
    return mConfigured && channel >= 1 && channel <= 8 && mInit[12 + static_cast<size_t>(channel)] == 0;
}

bool BrexaV6Peer::BillInhibitedLocked(int channel) const
{
    if (!mConfigured || channel < 1 || channel > 9) return false;
    // Channels 1 to 8 are bits 0 to 7 of byte 23, so channel 5 is mask 0x10; channel 9 is bit 0 of
    // byte 24.
    return channel == 9 ? (mInit[24] & 1) == 0 : ((mInit[23] >> (channel - 1)) & 1) == 0;
}

bool BrexaV6Peer::CoinInhibited(int channel) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return CoinInhibitedLocked(channel);
}

bool BrexaV6Peer::BillInhibited(int channel) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return BillInhibitedLocked(channel);
}

// Uses the Locked check because mMutex isn't recursive and is already held. The master inhibit is
// tested first, so a coin of a disabled channel is then reported as 2. With money in enabled,
// channel 3 is reported as 130.
BrexaV6Peer::Intake BrexaV6Peer::PutCoin(int channel, bool anyway)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (anyway) {
        mCoins.push_back(channel);
        return Intake::Taken;
    }
    if (!mMoneyInEnabled) {
        // The ccTalk coin acceptor's "Coin Inhibited": its master inhibit is on.
        mCoinErrors.push_back(2);
        return Intake::MoneyInInhibited;
    }
    if (CoinInhibitedLocked(channel)) {
        // The ccTalk coin acceptor's "coin (n) inhibited by the inhibitions register".
        mCoinErrors.push_back(static_cast<uint8_t>(127 + channel));
        return Intake::ChannelInhibited;
    }
    mCoins.push_back(channel);
    return Intake::Taken;
}

bool BrexaV6Peer::MoneyInEnabled() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mMoneyInEnabled;
}

void BrexaV6Peer::SetHopperStock(int hopper, int coins)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Any number other than 1 selects the second hopper, here and in Paid() and Stock().
    mHoppers[hopper == 1 ? 0 : 1].stock = coins;
}

BrexaV6Peer::Intake BrexaV6Peer::PutBill(int channel)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mMoneyInEnabled) {
        // The ccTalk bill validator's status code 0: "master inhibit active".
        mBillEvents.push_back({0, 0});
        return Intake::MoneyInInhibited;
    }
    if (BillInhibitedLocked(channel)) {
        // The ccTalk bill validator's status code 4: "inhibited bill (on serial)".
        mBillEvents.push_back({0, 4});
        return Intake::ChannelInhibited;
    }
    // Byte 22 of the init data chooses escrow. It is 0 until an init payload is stored, so before
    // that a bill is stacked at once, as event (channel, 0) instead of (channel, 1).
    const bool escrow = mInit[22] != 0;
    if (escrow) mEscrowChannel = channel;
    mBillEvents.push_back({static_cast<uint8_t>(channel), static_cast<uint8_t>(escrow ? 1 : 0)});
    return Intake::Taken;
}

void BrexaV6Peer::InsertTicket(const std::string& barcode)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A ticket goes to escrow whatever the inhibits and byte 22 say, and displaces a bill held
    // there. Its barcode becomes readable only after CMD_BILL_STACK.
    mEscrowChannel = 255;
    mTicket = barcode;
    mBillEvents.push_back({255, 1});
}

void BrexaV6Peer::SetDoors(uint8_t bits)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDoors = bits;
}

void BrexaV6Peer::Input(uint8_t number, bool edge)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The top bit carries the edge and the low seven bits the number: input 5 with edge is 0x85.
    mInputs.push_back(static_cast<uint8_t>((number & 0x7F) | (edge ? 0x80 : 0)));
}

void BrexaV6Peer::AdminKey(bool in, int64_t code)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mKeys.push_back({in, code});
}

void BrexaV6Peer::PowerUp()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPowerUp = true;
}

void BrexaV6Peer::SetStatusBytes(std::vector<uint8_t> bytes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // An empty vector means no exact answer is pending, so passing one cancels an earlier call.
    mExactStatus = std::move(bytes);
}

void BrexaV6Peer::HoldStatusByte(size_t index, int value)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (value < 0) mHeldBytes.erase(index);
    else mHeldBytes[index] = static_cast<uint8_t>(value);
}

void BrexaV6Peer::SetVersion(uint8_t firmware, uint8_t protocol)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mVersion[2] = firmware;
    mVersion[3] = protocol;
}

void BrexaV6Peer::BusyNext(int commands)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBusy = commands;
}

void BrexaV6Peer::BadCheckNext(int frames)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBadCheck = frames;
}

void BrexaV6Peer::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSilent = silent;
}

void BrexaV6Peer::IgnoreInit(bool ignore)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mIgnoreInit = ignore;
}

void BrexaV6Peer::SetBootMode(bool boot)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBoot = boot;
    mGreeted = false;
    // Cleared on entry only, so a test can still read the bytes after leaving boot mode.
    if (boot) mBootBytes.clear();
}

void BrexaV6Peer::SetBootGreeting(std::string greeting)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mGreeting = std::move(greeting);
}

void BrexaV6Peer::AnswerReboot(bool answer)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswerReboot = answer;
}

bool BrexaV6Peer::InBootMode() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mBoot;
}

std::vector<BrexaV6Peer::Request> BrexaV6Peer::Requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

int BrexaV6Peer::Count(uint8_t cmd) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Counts requests as received, including repeated, busy and unanswered ones.
    return static_cast<int>(std::count_if(mRequests.begin(), mRequests.end(), [cmd](const Request& r) { return r.cmd == cmd; }));
}

int BrexaV6Peer::CounterPulses(int index) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return index >= 0 && index < 8 ? mCounters[index] : 0;
}

int BrexaV6Peer::Paid(int hopper) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Counted since the last pay request, which sets it back to 0.
    return mHoppers[hopper == 1 ? 0 : 1].paid;
}

int BrexaV6Peer::Stock(int hopper) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHoppers[hopper == 1 ? 0 : 1].stock;
}

std::vector<uint8_t> BrexaV6Peer::Received() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mBootBytes;
}

bool BrexaV6Peer::Configured() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mConfigured;
}

std::array<uint8_t, 30> BrexaV6Peer::InitData() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mInit;
}

} // namespace drvpeers
