#pragma once
// The station's SAS protocol engine ("SASChannel"). It takes each poll the link delivers, decides
// whether it concerns this station, has it answered, times the answer against the host's window,
// and reads the host's next poll as the implied acknowledge (or negative acknowledge) of what was
// sent. It reports the queued exceptions in answer to general polls (plainly, or as real-time
// events), reissues a handpay-pending exception the host did not collect, and keeps the figures by
// which the module judges whether the host is still talking.
//
// The link comes up only after a sync poll or a poll for another address: a machine's own chirp
// is its address with the wake-up bit, which is exactly a general poll for itself, so hearing polls
// for this station alone proves nothing. Polls for this station are not answered while it is down.
//
// Kept as the host expects it of this station: an exception counts as delivered after three
// unacknowledged general polls in which it went out; a bad CRC on an S or M poll is answered with
// the negative acknowledge. An answer that did not go out (too late, or the port refused it) is no
// offer: its exception stays first in the queue.
//
// Nothing addressed to 0 is ever answered: on a multi-drop line every machine would answer at
// once. A broadcast that commands something the whole loop may be told (play, sound, bills,
// real-time reporting, the clock, ticket texts, auto rebet) is carried out when its CRC holds;
// every other broadcast is let go.
//
// A poll that waited longer than the answer window before the channel took it (the channel fell
// behind: a burst of noise, a machine too busy) is let go unanswered and not carried out: the host
// has given up on it already and sends it again.
//
// Exceptions the host hears only as real-time events (a reel stopped, 0x88) are not offered while
// real-time reporting is off.
#include "sas/TSASExceptions.h"
#include "sas/TSASLink.h"
#include "sas/protocol/TSASMessage.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class TSASChannel;
class TSASModuleIF;

// Builds the answers to long polls; the module gives the channel its responder.
class ISASResponder {
public:
    virtual ~ISASResponder() = default;
    // Channel thread: the answer to a long poll of kind 'R', 'S' or 'M' for this station (or a
    // broadcast); an S or M poll reaches it only with a good CRC. An answer left empty is not sent.
    virtual void Answer(const sas::TSASMessage& poll, sas::TSASMessage& answer, TSASChannel& channel) = 0;
    // After an answer to an R or S poll was sent, and after the host acknowledged it.
    virtual void AfterSend(const sas::TSASMessage& /*answer*/, TSASChannel& /*channel*/) {}
    virtual void AfterAck(const sas::TSASMessage& /*poll*/, TSASChannel& /*channel*/) {}
};

// How long the channel took to answer: the time from a poll's last byte to its answer going out.
struct SASAnswerTimes {
    static constexpr int kBuckets = 64;
    uint32_t sent = 0;        // answers that went out
    uint32_t late = 0;        // answers dropped because the window had passed
    uint32_t stale = 0;       // polls taken too late to be answered at all
    uint32_t maxMs = 0;       // the longest time of an answer that went out
    uint32_t perMs[kBuckets] = {};   // answers that went out, by whole milliseconds (the last: more)
};

class TSASChannel {
public:
    static constexpr uint32_t kWatchMs = 15000;
    static constexpr uint32_t kLostMs = 30000;

    // module: the SAS module (its close request, store, responder and handpay state); may be null,
    // and Open then refuses.
    explicit TSASChannel(TSASModuleIF* module);
    ~TSASChannel();
    TSASChannel(const TSASChannel&) = delete;
    TSASChannel& operator=(const TSASChannel&) = delete;

    TSASChannelSettings& Settings() { return mSettings; }
    // Setting names as the parameters give them; a running channel is closed and opened again.
    void SetPort(const std::string& name);
    void SetBaudRate(int rate);
    // -4 without a module; else opens the link (whatever it answers) and starts the thread: 1.
    int Open();
    // Ends the thread and closes the link: 1.
    int Close();
    bool IsRunning() const { return mThread.joinable(); }

    TSASLink& Link() { return mLink; }
    TSASExceptions& Exceptions() { return *mpExceptions; }
    // Link down, or no poll for this station or no acknowledge for more than 30 s.
    bool IsCommunicationLost() const;
    bool IsRealTimeReporting() const { return mRealTime.load(); }
    // The answer times so far (any thread).
    SASAnswerTimes AnswerTimes() const;
    // Broadcast long polls the channel carries out (never answers).
    static bool IsBroadcastCommand(int code);
    void SetRealTimeReporting(bool on) { mRealTime = on; }
    TSASModuleIF* Module() const { return mpModule; }

private:
    struct PollWatch {
        uint8_t exception;
        uint8_t poll;
        TSASTimer timer;
    };
    void Run();
    bool Stopping() const;
    bool NextPoll(sas::TSASMessage& poll);
    // A sync poll or traffic for another station brings the link up: true when this one did.
    bool TakeLinkUp(const sas::TSASMessage& message);
    int SendResponse(const sas::TSASMessage& poll, const sas::TSASMessage& answer);
    // The next exception to offer (code 0: none); real-time-only ones are passed over while
    // real-time reporting is off. False when the queue gives nothing.
    bool TakeException(sas::ExceptionEntry& entry);
    void WatchCheck(const sas::TSASMessage& message);
    bool IsAckAfterGeneral(const sas::TSASMessage& next);
    bool IsAckAfterLong(const sas::TSASMessage& poll, const sas::TSASMessage& next);
    static uint32_t Since(uint32_t tick);

    TSASModuleIF* mpModule;
    TSASChannelSettings mSettings;
    std::atomic<bool> mStopChannel{false};
    TSASLink mLink;
    std::unique_ptr<TSASExceptions> mpExceptions;
    std::thread mThread;
    std::atomic<bool> mRealTime{false};
    std::atomic<uint32_t> mLastPollTick, mLastAckTick;
    uint32_t mGeneralPolls = 0;   // channel thread
    mutable std::mutex mTimesMutex;
    SASAnswerTimes mTimes;
    PollWatch mWatches[2] = {{0x51, 0x1B, {}}, {0x4F, 0x48, {}}};
};
