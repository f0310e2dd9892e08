/*
 * Passes incoming bytes to the frame receiver and turns each complete frame into a reply: a fresh
 * one from Answer, or the stored one for a retry. Notes and queued events share one queue that
 * polls empty entry by entry, so the host sees them in the order they were added. One mutex guards
 * the state, and Answer relies on Feed holding it.
 */
#include "support/drv/peers/SspPeer.h"

#include <algorithm>

namespace drvpeers {

SspPeer::SspPeer() = default;

std::vector<uint8_t> SspPeer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        if (mReceiver.Feed(data[i]) != ssp::FrameReceiver::Result::Frame) continue;
        // The log and Answer read the first data byte, so a frame without data must stop here.
        if (mReceiver.DataSize() == 0) continue;
        std::vector<uint8_t> request(mReceiver.DataSize());
        std::copy(mReceiver.Data(), mReceiver.Data() + request.size(), request.begin());
        const uint8_t sequence = mReceiver.Sequence();
        // Logged before the retry check, so Count includes retries while Polls does not.
        mCommands.push_back(request[0]);
        std::vector<uint8_t> reply;
        // If a poll's reply is lost and the host repeats the same bit, it gets the same events
        // again and the queue is not drained twice.
        if (request[0] != ssp::CMD_SYNC && sequence == mLastSequence && !mLastReply.empty()) {
            ++mRetries;
            reply = mLastReply;
        } else {
            reply = ssp::Frame(sequence, 0, Answer(request));
            // Kept for SYNC too, so a following request with the same bit is taken for a retry.
            mLastSequence = sequence;
            mLastReply = reply;
        }
        out.insert(out.end(), reply.begin(), reply.end());
    }
    return out;
}

std::vector<uint8_t> SspPeer::Answer(const std::vector<uint8_t>& request)
{
    switch (request[0]) {
    case ssp::CMD_POLL: {
        ++mPolls;
        // Used once, and the swap empties it; waiting events stay queued for the poll after.
        if (!mNextPoll.empty()) {
            std::vector<uint8_t> reply;
            reply.swap(mNextPoll);
            return reply;
        }
        std::vector<uint8_t> reply{ssp::kOk};
        if (!mPending.empty()) {
            reply.insert(reply.end(), mPending.front().begin(), mPending.front().end());
            mPending.pop_front();
        }
        return reply;
    }
    case ssp::CMD_RESET:
        mEnabled = false;
        mPending.clear();
        return {ssp::kOk};
    case ssp::CMD_SET_INHIBITS:
        // Low byte first: 0x05 0x00 gives 0x0005, which takes channels 0 and 2 only. A shorter
        // request changes nothing.
        if (request.size() >= 3) mTaken = static_cast<uint16_t>(request[1] | (request[2] << 8));
        return {ssp::kOk};
    case ssp::CMD_ENABLE: mEnabled = true; return {ssp::kOk};
    case ssp::CMD_DISABLE: mEnabled = false; return {ssp::kOk};
    default: return {ssp::kOk};
    }
}

bool SspPeer::InsertNote(uint8_t channel)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mEnabled) return false;
    // Channels from 16 up have no inhibit bit and count as taken.
    if (channel < 16 && ((mTaken >> channel) & 1) == 0) {
        mPending.push_back({ssp::EV_REJECTING});
        mPending.push_back({ssp::EV_REJECTED});
        return true;
    }
    mPending.push_back({ssp::EV_READ, channel});
    mPending.push_back({ssp::EV_CREDIT, channel, ssp::EV_STACKING});
    mPending.push_back({ssp::EV_STACKED});
    return true;
}

bool SspPeer::ChannelInhibited(uint8_t channel) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return channel < 16 && ((mTaken >> channel) & 1) == 0;
}

void SspPeer::QueuePoll(std::vector<uint8_t> events)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPending.push_back(std::move(events));
}

void SspPeer::NextPollReply(std::vector<uint8_t> reply)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mNextPoll = std::move(reply);
}

bool SspPeer::Enabled() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mEnabled;
}

std::vector<uint8_t> SspPeer::Commands() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCommands;
}

int SspPeer::Count(uint8_t command) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(std::count(mCommands.begin(), mCommands.end(), command));
}

int SspPeer::Retries() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRetries;
}

int SspPeer::Polls() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPolls;
}

} // namespace drvpeers
