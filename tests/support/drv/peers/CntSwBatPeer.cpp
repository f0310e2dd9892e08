/*
 * Plays a counter, switch and battery board that talks in text lines ended by a carriage return.
 * Feed collects characters into a line, decodes and records it, and Answer applies the request to
 * the model and encodes the reply. Tests set the model and the faults through controls that share
 * Feed's mutex, while the private helpers expect it to be held. The clock isn't ticked: ClockNow
 * works it out from the time last set.
 */
#include "support/drv/peers/CntSwBatPeer.h"

#include <algorithm>
#include <ctime>

namespace drvpeers {

using namespace cntswbat;

namespace {
// Tells which commands may be carried out again when repeated. Answer replies CMD_DUP to a repeat
// of any other, so a command that changes the board must not be listed here.
bool Reads(uint8_t cmd)
{
    switch (cmd) {
    case CMD_GET_ID: case 0x02: case CMD_GET_RTC: case CMD_GET_BAT: case 0x08: case CMD_GET_CNT_ST:
    case CMD_GET_SW: case CMD_GET_SW_EV: case CMD_GET_SW_NV: case 0x14: return true;
    default: return false;
    }
}
} // namespace

std::vector<uint8_t> CntSwBatPeer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\r') {
            // Characters past 600 are dropped, which bounds the memory a line without an end can
            // take.
            if (mText.size() < 600) mText += static_cast<char>(data[i]);
            continue;
        }
        BoardPacket request;
        const int length = DecodeText(mText.data(), mText.size(), request);
        // The line must be exactly two characters per decoded byte: a 5-byte frame needs 10, and
        // one stray character makes the whole line ignored.
        const bool whole = length >= 5 && mText.size() == 2 * static_cast<size_t>(length);
        mText.clear();
        if (!whole) continue;   // not a frame: ignored
        // The decoder leaves the sequence number as the first data byte; the payload starts behind
        // it.
        const uint8_t seq = request.data[0];
        const std::vector<uint8_t> payload(request.data.begin() + 1, request.data.end());
        // Must come before Answer, which marks this last entry as carried out.
        mRequests.push_back({request.cmd, seq, payload, false});
        const std::vector<uint8_t> reply = Answer(request.cmd, seq, payload);
        out.insert(out.end(), reply.begin(), reply.end());
    }
    return out;
}

std::vector<uint8_t> CntSwBatPeer::Record(bool stored) const
{
    // Events waiting, new and previous switch byte, the date of the change. The store's records
    // are not modelled beyond their count.
    Event e{mSwitches, mSwitches, {}};
    // With no event waiting, the record shows the current switches as both new and previous, dated
    // now. A waiting event replaces all of that with its own values.
    ClockNow(e.clock);
    size_t waiting = stored ? static_cast<size_t>(mStored) : mEvents.size();
    if (!stored && !mEvents.empty()) e = mEvents.front();
    // The count travels in one byte, so 300 waiting events are reported as 255.
    waiting = std::min<size_t>(waiting, 255);
    return {static_cast<uint8_t>(waiting), e.now, e.before, e.clock[0], e.clock[1], e.clock[2], e.clock[3], e.clock[4],
            e.clock[5]};
}

// Faults come in a fixed order: silence, then CMD_DUP, then CMD_ERR, and only then is the command
// carried out. A forced CMD_DUP or CMD_ERR therefore leaves the model unchanged.
std::vector<uint8_t> CntSwBatPeer::Answer(uint8_t cmd, uint8_t seq, const std::vector<uint8_t>& d)
{
    // A repeat needs the same sequence number and the same code as the request just before; a
    // request with another code in between ends it.
    const bool repeated = mHaveLast && seq == mLastSeq && cmd == mLastCmd;
    mHaveLast = true;
    mLastSeq = seq;
    mLastCmd = cmd;
    if (mSilent) return {};
    BoardPacket reply;
    reply.seq = seq;
    reply.cmd = cmd;
    if (mDup > 0 || (repeated && !Reads(cmd))) {
        if (mDup > 0) --mDup;
        reply.cmd = CMD_DUP;
    } else if (mErr > 0) {
        --mErr;
        reply.cmd = CMD_ERR;
    } else {
        mRequests.back().carriedOut = true;
        std::vector<uint8_t>& r = reply.data;
        switch (cmd) {
        case CMD_GET_ID: r = {'C', 'S', 'B', 14, 3, 24, 2, 9, 25}; break;
        case CMD_SET_CFG: mConfig = d; break;
        case CMD_GET_RTC: {
            uint8_t now[6];
            ClockNow(now);
            r.assign(now, now + 6);
            break;
        }
        case CMD_SET_RTC:
            if (d.size() >= 6) {
                std::copy(d.begin(), d.begin() + 6, mClock);
                // Goes with the copy above: ClockNow adds the time since this moment to the bytes
                // in mClock.
                mClockSetAt = std::chrono::steady_clock::now();
            }
            break;
        // The voltage goes low byte first: 3700 mV is 0x0E74, sent as 0x74, 0x0E.
        case CMD_GET_BAT: r = {mBattery, static_cast<uint8_t>(mMillivolts & 0xFF), static_cast<uint8_t>(mMillivolts >> 8)}; break;
        case CMD_INC_CNT:
            // The pulses to add come low byte first: 0x05, 0x01 adds 261.
            if (d.size() >= 3 && d[0] < 8) mPulses[d[0]] += d[1] | d[2] << 8;
            break;
        case CMD_CLR_CNT:
            if (!d.empty() && d[0] < 8) mPulses[d[0]] = 0;
            break;
        case CMD_GET_CNT_ST:
            r = {static_cast<uint8_t>((mCountersEnabled ? 0x80 : 0) | (mCommonWiresOk ? 0x02 : 0)), mWireErrors};
            break;
        case CMD_EN_CNT: mCountersEnabled = true; break;
        case CMD_DIS_CNT: mCountersEnabled = false; break;
        case CMD_CLR_CNT_ER: mWireErrors = 0; break;
        case CMD_GET_SW: r = {mSwitches}; break;
        case CMD_GET_SW_EV: r = Record(false); break;
        case CMD_GET_SW_NV: r = Record(true); break;
        case CMD_CLR_SW_EV:
            // The events that were waiting: the host asks again while more remain.
            r = {static_cast<uint8_t>(std::min<size_t>(mEvents.size(), 255))};
            // One event goes per request, and the reply holds the count from before: with 3
            // waiting it says 3 and leaves 2.
            if (!mEvents.empty()) mEvents.pop_front();
            break;
        case CMD_CLR_SW_NV:
            r = {static_cast<uint8_t>(mStored)};
            if (mStored > 0) --mStored;
            break;
        default:
            reply.cmd = CMD_ERR;
            mRequests.back().carriedOut = false;
            break;
        }
        // Cuts the data or pads it with zeros after the command has taken effect, so only the
        // reply is malformed.
        if (mReplyLengthSet && mReplyLength[cmd] >= 0) r.resize(static_cast<size_t>(mReplyLength[cmd]));
    }
    // Loses one reply after the command was carried out. When the host resends a pulse increment
    // under the same number it gets CMD_DUP, and the pulses aren't added twice. A CMD_DUP or
    // CMD_ERR reply isn't dropped and leaves the drop armed.
    if (reply.cmd == cmd && mDropReplyTo == cmd) {
        mDropReplyTo = -1;
        return {};
    }
    std::string text = EncodeText(reply);
    if (mBadDigit > 0 && text.size() > 9) {
        --mBadDigit;
        char& c = text[6];   // the first digit after length, code and sequence
        // Picks '1' for a '0' and '0' for anything else, so the character is sure to change.
        c = c == '0' ? '1' : '0';
    }
    return {text.begin(), text.end()};
}

void CntSwBatPeer::SetSwitches(uint8_t bits)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Setting the same bits again is no change and queues no event.
    if (bits == mSwitches) return;
    // Built before mSwitches is updated, so it keeps the old byte as the previous state. The time
    // is that of the change, not of the host's later read.
    Event e{bits, mSwitches, {}};
    ClockNow(e.clock);
    mEvents.push_back(e);
    mSwitches = bits;
}

uint8_t CntSwBatPeer::Switches() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSwitches;
}

void CntSwBatPeer::AddStoredEvents(int count)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mStored += count;
}

void CntSwBatPeer::SetBattery(int presence, bool charging, bool good, uint16_t millivolts)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Presence takes the low two bits, charging is 4 and good is 8: presence 1, charging and good
    // gives 13.
    mBattery = static_cast<uint8_t>((presence & 3) | (charging ? 4 : 0) | (good ? 8 : 0));
    mMillivolts = millivolts;
}

void CntSwBatPeer::SetCounterState(bool commonWiresOk, uint8_t wireErrors)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCommonWiresOk = commonWiresOk;
    mWireErrors = wireErrors;
}

void CntSwBatPeer::SetClock(int year, int month, int day, int hour, int minute, int second)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The year is kept as an offset from 2000, so 2025 is stored as 25.
    const int v[6] = {year - 2000, month, day, hour, minute, second};
    for (int i = 0; i < 6; ++i) mClock[i] = static_cast<uint8_t>(v[i]);
    mClockSetAt = std::chrono::steady_clock::now();
}

void CntSwBatPeer::SetClockRunning(bool running)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mClockRunning = running;
    // mClock itself isn't moved: a stopped clock reads as the time last set, and a restarted one
    // counts on from there.
    mClockSetAt = std::chrono::steady_clock::now();
}

// Adds the whole seconds since the clock was set, measured on the steady clock so that a change of
// the host's time has no effect. The calendar functions do the carrying: 31 December 2024 23:59:50
// plus 15 seconds gives 1 January 2025 00:00:05.
void CntSwBatPeer::ClockNow(uint8_t out[6]) const
{
    std::copy(mClock, mClock + 6, out);
    if (!mClockRunning) return;
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, hence the 100 added and the 1 taken off.
    t.tm_year = mClock[0] + 100;
    t.tm_mon = mClock[1] - 1;
    t.tm_mday = mClock[2];
    t.tm_hour = mClock[3];
    t.tm_min = mClock[4];
    t.tm_sec = mClock[5];
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - mClockSetAt);
    const std::time_t moved = timegm(&t) + static_cast<std::time_t>(elapsed.count());
    std::tm now{};
    // On failure the caller still gets the time last set, copied to out at the start.
    if (gmtime_r(&moved, &now) == nullptr) return;
    const int v[6] = {now.tm_year - 100, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec};
    for (int i = 0; i < 6; ++i) out[i] = static_cast<uint8_t>(v[i]);
}

void CntSwBatPeer::DupNext(int requests)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDup = requests;
}

void CntSwBatPeer::ErrNext(int requests)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mErr = requests;
}

void CntSwBatPeer::BadDigitNext(int replies)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBadDigit = replies;
}

void CntSwBatPeer::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSilent = silent;
}

void CntSwBatPeer::DropReplyTo(uint8_t code)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDropReplyTo = code;
}

void CntSwBatPeer::SetReplyLength(uint8_t code, int dataBytes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Before the first override every entry becomes -1, meaning the normal length; 0 is a real
    // override that empties the data.
    if (!mReplyLengthSet) std::fill(std::begin(mReplyLength), std::end(mReplyLength), -1);
    mReplyLengthSet = true;
    mReplyLength[code] = dataBytes;
}

std::vector<CntSwBatPeer::Request> CntSwBatPeer::Requests(size_t from) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A start beyond the end is clamped and gives an empty list.
    return {mRequests.begin() + static_cast<long>(std::min(from, mRequests.size())), mRequests.end()};
}

int CntSwBatPeer::Count(uint8_t cmd) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(std::count_if(mRequests.begin(), mRequests.end(), [&](const Request& r) { return r.cmd == cmd; }));
}

int CntSwBatPeer::CounterPulses(int boardCounter) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return boardCounter >= 0 && boardCounter < 8 ? mPulses[boardCounter] : 0;
}

bool CntSwBatPeer::CountersEnabled() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCountersEnabled;
}

std::vector<uint8_t> CntSwBatPeer::LastConfig() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mConfig;
}

std::vector<uint8_t> CntSwBatPeer::ClockBytes() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    uint8_t now[6];
    ClockNow(now);
    return {now, now + 6};
}

} // namespace drvpeers
