/*
 * Plays a ticket printer whose input is parsed byte by byte, with the position kept between Feed
 * calls: inside a ticket, after an escape, or idle. A completed ticket is stored and sets the
 * finished bits, or waits for Hold to be released. The host sees those bits in the status reply
 * and clears them by escape command. One mutex guards parser, status bytes and records.
 */
#include "support/drv/peers/IthacaPeer.h"

namespace drvpeers {

void IthacaPeer::SetBits(int byte, uint8_t bits, bool on)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Any number other than 3 selects byte 4.
    uint8_t& b = byte == 3 ? mByte3 : mByte4;
    b = static_cast<uint8_t>(on ? b | bits : b & ~bits);
}

void IthacaPeer::Hold(bool on)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHeld = on;
    if (!on && mHeldTicket) mByte4 |= 0x30;
    mHeldTicket = false;
}

void IthacaPeer::MuteVersion(bool on)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mMuteVersion = on;
}

void IthacaPeer::Mute(bool on)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mMuted = on;
}

std::vector<uint8_t> IthacaPeer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> reply;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        // Tested first, so escape or 0x05 bytes within a ticket are kept as its data and get no
        // answer.
        if (mInTicket) {
            mTicket.push_back(b);
            if (b != 0x0C) continue;
            mInTicket = false;
            mTickets.push_back(std::move(mTicket));
            mTicket.clear();
            if (mHeld) mHeldTicket = true;
            else mByte4 |= 0x30;
            continue;
        }
        // One byte completes an escape. An unlisted one such as 'W' is dropped, so ESC W ESC 3 is
        // answered by its second half.
        if (mEscape) {
            mEscape = false;
            if (b == '*') {
                ++mClears;
                mByte4 &= static_cast<uint8_t>(~0x30);
            } else if (b == 'V' && !mMuted && !mMuteVersion) {
                reply.insert(reply.end(), {0x01, 0x02});
            } else if (b == '3' && !mMuted) {
                reply.insert(reply.end(), {0x1B, 0x33});
            }
            continue;
        }
        if (b == 0x1B) mEscape = true;
        else if (b == 0x1D) mInTicket = true, mTicket.assign(1, b);
        else if (b == 0x05 && !mMuted) reply.insert(reply.end(), {0x00, 0x00, mByte3, mByte4});
    }
    return reply;
}

std::vector<std::vector<uint8_t>> IthacaPeer::Tickets() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mTickets;
}

int IthacaPeer::Clears() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mClears;
}

} // namespace drvpeers
