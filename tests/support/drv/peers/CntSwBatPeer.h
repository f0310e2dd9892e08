#pragma once
// A counters/switches/battery board as its host meets it: hexadecimal text frames ended by a
// carriage return (lower-case digits, either case taken), each request answered with its own code
// and sequence number. It identifies itself ("CSB", two dates), keeps a clock the host sets and
// reads, a battery, eight counters with their enable flag, common wires and wire errors, and eight
// switch inputs whose changes it records as dated events (the poll's record, cleared by the host)
// beside a store of older events. A request that repeats the sequence number and code of the one
// before and changes something is answered CMD_DUP and not carried out again; reads are answered
// afresh. On demand: DUP or ERR answers, a wrong digit, silence. Text that is not a frame is
// ignored.
#include "support/drv/peers/BytePeer.h"

#include "drv/board/codec/CntSwBatProtocol.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <string>

namespace drvpeers {

class CntSwBatPeer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    // The model.
    void SetSwitches(uint8_t bits);            // a change is recorded as an event, dated by the board's clock
    uint8_t Switches() const;
    void AddStoredEvents(int count);           // events in the board's store (CMD_GET_SW_NV)
    void SetBattery(int presence, bool charging, bool good, uint16_t millivolts);
    void SetCounterState(bool commonWiresOk, uint8_t wireErrors);
    void SetClock(int year, int month, int day, int hour, int minute, int second);
    // A running clock moves on with the host's time from the moment it was set (device-sim's board);
    // a stopped one (the tests') keeps what it was set to.
    void SetClockRunning(bool running);

    // Faults.
    void DupNext(int requests);                // the next requests answered CMD_DUP (not carried out)
    void ErrNext(int requests);                // the next requests answered CMD_ERR
    void BadDigitNext(int replies);            // one data digit of the next replies wrong
    void SetSilent(bool silent);
    void DropReplyTo(uint8_t code);            // the next request with this code carried out, its reply lost
    void SetReplyLength(uint8_t code, int dataBytes);   // answers to code carry this many bytes after the sequence

    // What the host sent.
    struct Request {
        uint8_t cmd;
        uint8_t seq;
        std::vector<uint8_t> data;
        bool carriedOut = false;   // not when answered DUP or ERR, or while silent
    };
    std::vector<Request> Requests(size_t from = 0) const;
    int Count(uint8_t cmd) const;
    int CounterPulses(int boardCounter) const;
    bool CountersEnabled() const;
    std::vector<uint8_t> LastConfig() const;   // the data of the last CMD_SET_CFG
    std::vector<uint8_t> ClockBytes() const;   // year - 2000, month, day, hour, minute, second

private:
    std::vector<uint8_t> Answer(uint8_t cmd, uint8_t seq, const std::vector<uint8_t>& data);
    std::vector<uint8_t> Record(bool stored) const;
    // The clock now (caller holds mMutex).
    void ClockNow(uint8_t out[6]) const;

    struct Event {
        uint8_t now, before;
        uint8_t clock[6];
    };

    mutable std::mutex mMutex;
    std::string mText;
    std::vector<Request> mRequests;
    bool mHaveLast = false;
    uint8_t mLastCmd = 0, mLastSeq = 0;
    uint8_t mSwitches = 0xF0;   // the keys (inputs 4..7) read 1 when released
    std::deque<Event> mEvents;
    int mStored = 0;
    uint8_t mClock[6] = {26, 1, 1, 0, 0, 0};
    bool mClockRunning = false;
    std::chrono::steady_clock::time_point mClockSetAt = std::chrono::steady_clock::now();
    uint8_t mBattery = 0x0A;    // present, good
    uint16_t mMillivolts = 3000;
    bool mCountersEnabled = false;
    bool mCommonWiresOk = true;
    uint8_t mWireErrors = 0;
    int mPulses[8] = {};
    std::vector<uint8_t> mConfig;
    int mDup = 0, mErr = 0, mBadDigit = 0;
    bool mSilent = false;
    int mDropReplyTo = -1;
    int mReplyLength[256];
    bool mReplyLengthSet = false;
};

} // namespace drvpeers
