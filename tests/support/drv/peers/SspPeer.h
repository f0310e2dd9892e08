#pragma once
// An ITL SSP validator (slave address 0) as its host meets it: answers SYNC, RESET, SET INHIBITS,
// 0x03, ENABLE and DISABLE with F0 and each POLL with F0 and the events waiting, several in one
// reply. It copies the host's sequence bit and repeats its last reply, doing nothing again, when a
// request comes with the same bit as the one before (the host's retry); SYNC starts the count again.
// A note inserted while enabled is read (EF ch), credited with stacking (EE ch CC) and stacked (EB),
// one poll each; a note of a channel the host inhibited (SET INHIBITS: bit n of its two bytes for
// channel n, all channels taken until the host sets them) is rejecting (ED) and rejected (EC)
// instead, never credited. Frames with a wrong CRC are ignored.
#include "support/drv/peers/BytePeer.h"

#include "drv/bill/codec/SspProtocol.h"

#include <deque>
#include <mutex>
#include <vector>

namespace drvpeers {

class SspPeer : public IBytePeer {
public:
    SspPeer();

    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    // A note of the channel (the validator's number); false while disabled.
    bool InsertNote(uint8_t channel);
    // The host inhibited the channel (the validator's number, 0..15).
    bool ChannelInhibited(uint8_t channel) const;
    // Event bytes for the next poll replies, one entry per reply (after what waits already).
    void QueuePoll(std::vector<uint8_t> events);
    // A reply answered to the next poll instead of F0 and its events (a status other than F0).
    void NextPollReply(std::vector<uint8_t> reply);
    bool Enabled() const;
    // The commands received (the first data byte of each request), in order.
    std::vector<uint8_t> Commands() const;
    int Count(uint8_t command) const;
    int Retries() const;
    // Polls answered (retries not counted).
    int Polls() const;

private:
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& request);

    mutable std::mutex mMutex;
    ssp::FrameReceiver mReceiver{0};
    int mLastSequence = -1;
    std::vector<uint8_t> mLastReply;
    int mRetries = 0;
    int mPolls = 0;
    bool mEnabled = false;
    uint16_t mTaken = 0xFFFF;   // the inhibit bits as the host sent them: bit n set, channel n taken
    std::deque<std::vector<uint8_t>> mPending;
    std::vector<uint8_t> mNextPoll;
    std::vector<uint8_t> mCommands;
};

} // namespace drvpeers
