/*
 * Runs an SSP bill validator as a state machine on one thread: a reset and enable sequence,
 * polling, an error state, and short states for queued requests. SspLink carries each command and
 * leaves the answer in mReply, which Evaluate turns into device events or a move to the error
 * state. The entry points at the end only queue a state or read the status record, which the mutex
 * guards against the driver thread. Requests are taken in the poll state alone, after a reply that
 * raised no error.
 */
#include "drv/bill/SspDriver.h"

#include "drv/bill/SspLink.h"
#include "drv/bill/ValidatorParts.h"
#include "drv/bill/codec/SspProtocol.h"
#include "drv/common/AutoPortScan.h"
#include "drv/common/DriverCore.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace billdrv {

namespace {
constexpr uint32_t kSspPeriodMs = 150;
constexpr uint32_t kSspResetWaitMs = 64000;
constexpr uint32_t kSspErrorMs = 8000;
constexpr uint32_t kSspLossMs = 5000;      // polls failing this long (and at least three of them): lost
constexpr int kSspLostAfterPolls = 3;
constexpr uint32_t kSspRetryStartMs = 5000;
// Also the number of money codes copied from the configuration, so its array needs at least nine
// entries.
constexpr int kSspChannels = 9;
} // namespace

class SspDriver : public drvcommon::DriverCore<SspDriver> {
public:
    explicit SspDriver(const drvcfg::SspConfig& c);
    // Stops the thread here, while the members its states use still exist; the base destructor
    // would run after they are gone.
    ~SspDriver() override { Stop(); }

    bool Connect()
    {
        return drvcommon::QuietPortSearch(
            mPort, [this](const std::string& p) { return mLink.Open(p); },
            [this] { return mLink.Transact({ssp::CMD_SYNC}, mReply) >= 0; }, [this] { mLink.Close(); });
    }
    int IsConnected()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return mConnected;
    }
    // With a code of 0x1234 this gives 0x34. The mask also turns the -1 of an unknown channel into
    // 255, so the result is never negative.
    int NoteCode()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return Money(mReporting) & 0xFF;
    }
    // A configured code of 0 turns that event off. Takes no lock itself, so PushChannel can call
    // it while holding the mutex.
    void Push(int event, intptr_t data1 = 0)
    {
        if (mCodes[event] != 0) MyUtils::DeviceEvents().Push(mCodes[event], data1, 0);
    }

    int StateStart();
    int StatePoll();
    int StateError();
    int StateEnable();
    int StateDisable();
    int StateBackToPolling()
    {
        SetState(&SspDriver::StatePoll);
        return 0;
    }

private:
    int32_t Money(int channel) const { return channel >= 0 && channel < kSspChannels ? mMcids[channel] : -1; }
    void PushChannel(int event, int channel)
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mReporting = channel;
        Push(event, Money(channel));
        mReporting = 0;
    }
    void SetConnected(int connected)
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mConnected = connected;
    }
    // Evaluates the poll reply in mReply; false when it sent the driver to the error state.
    bool Evaluate();

    const std::string mPort;
    // Sent low byte first: 0x0105 goes out as 0x05, 0x01.
    const uint16_t mChannelsTaken;
    int32_t mCodes[drvcfg::kValidatorEvents] = {};
    int32_t mMcids[kSspChannels] = {};

    // Driver thread.
    SspLink mLink;
    // The last good reply; a failed exchange leaves the older one here, so it is read only after
    // Transact gave 0 or more.
    std::vector<uint8_t> mReply;
    uint8_t mStored = 0;        // the last condition event; 0 none
    int mLastChannel = 0;       // the channel of the last event that carried one
    int mFailedPolls = 0;

    // Status record.
    std::mutex mStatusMutex;
    int mConnected = 1;
    int mReporting = 0;
};

SspDriver::SspDriver(const drvcfg::SspConfig& c)
    : DriverCore("sspcontrol", kSspPeriodMs), mPort(c.port, strnlen(c.port, drvcfg::kPortNameSize - 1)),
      mChannelsTaken(c.channelsTaken)
{
    std::memcpy(mCodes, c.codes, sizeof mCodes);
    std::memcpy(mMcids, c.mcids, sizeof mMcids);
}

// On a failed reset the state is left unchanged, so the next pass tries the whole sequence again.
// The inhibits go out before the enable, so the channel choice is sent before notes are let in.
// The answers to the commands after the wait are not checked; a dead link shows up in the polls
// that follow.
int SspDriver::StateStart()
{
    if (mLink.Transact({ssp::CMD_RESET}, mReply) < 0) {
        // Nothing answers: no start is reported; tried again a little later.
        Pause(kSspRetryStartMs);
        return 0;
    }
    if (!Pause(kSspResetWaitMs)) return 0;
    // A channel the station does not take stays inhibited: the validator refuses its notes.
    mLink.Transact({ssp::CMD_SET_INHIBITS, static_cast<uint8_t>(mChannelsTaken & 0xFF),
                    static_cast<uint8_t>(mChannelsTaken >> 8)},
                   mReply);
    mLink.Transact({ssp::CMD_03}, mReply);
    mLink.Transact({ssp::CMD_ENABLE}, mReply);
    SetState(&SspDriver::StatePoll);
    // A count left from before a loss would let a single failed poll meet the limit of three.
    mFailedPolls = 0;
    // Set before the event goes out, so that whoever reacts to it already reads the flag as 1.
    SetConnected(1);
    Push(drvcfg::VE_COMM_OK);
    return 0;
}

bool SspDriver::Evaluate()
{
    if (mReply.size() == 1) {
        // A bare OK after EV_E7 counts as the end of that condition. Clearing mStored makes
        // StateError report the stacker closed, and a second start sequence follows. Without the
        // clearing, each bare OK would lead back to the error state.
        if (mReply[0] != ssp::kOk || mStored == ssp::EV_E7) {
            if (mReply[0] == ssp::kOk) mStored = 0;
            SetState(&SspDriver::StateError);
            return false;
        }
        return true;
    }
    const ssp::PollReply reply = ssp::WalkPollReply(mReply.data(), mReply.size());
    if (reply.status != ssp::kOk) return true;
    if (!reply.complete)
        Logf(LOG_WARN, 0, "ssp_control: poll reply of %zu bytes has an event of unknown length: the rest is not read",
             mReply.size());
    bool condition = false;
    // The walk goes on after a condition event, so a credit later in the same reply is still
    // reported. With two conditions in one reply the last one is kept: E9 followed by EA leaves EA
    // for StateError.
    for (const ssp::PollEvent& e : reply.events) {
        // Stacked and rejected are reported with this channel. After a credit on channel 3, a
        // stacked event without a channel, even in a later poll, carries mMcids[3].
        if (e.channel >= 0) mLastChannel = e.channel;
        switch (e.code) {
        case ssp::EV_CASSETTE_REMOVED:
        case ssp::EV_CASSETTE_REPLACED:
        case ssp::EV_E7:
        case ssp::EV_JAM_E9:
        case ssp::EV_JAM_EA:
            mStored = e.code;
            condition = true;
            break;
        case ssp::EV_STACKED: PushChannel(drvcfg::VE_STACKED, mLastChannel); break;
        case ssp::EV_REJECTED: PushChannel(drvcfg::VE_RETURNED, mLastChannel); break;
        case ssp::EV_CREDIT: PushChannel(drvcfg::VE_ESCROW, e.channel); break;
        case ssp::EV_CLEARED_FRONT: PushChannel(drvcfg::VE_POWERUP_ACCEPTOR, e.channel); break;
        case ssp::EV_CLEARED_CASHBOX: PushChannel(drvcfg::VE_POWERUP_STACKER, e.channel); break;
        default: break;
        }
    }
    if (!condition) return true;
    SetState(&SspDriver::StateError);
    return false;
}

int SspDriver::StatePoll()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (mLink.Transact({ssp::CMD_POLL}, mReply) < 0) {
        // Both limits must be met. A failed exchange takes about 210 ms when both tries are sent,
        // so three failures can pass in about a second and the 5 s then decide; the count keeps
        // one late failure from passing as a loss.
        if (++mFailedPolls >= kSspLostAfterPolls && drvcommon::Elapsed(r.last, kSspLossMs)) {
            Logf(LOG_WARN, 0, "ssp_control: no answer from the validator on %s for %u s", mPort.c_str(), kSspLossMs / 1000);
            // The flag is read and cleared under one lock, and only the change from 1 is reported,
            // so a loss gives one event however long the start sequence keeps failing.
            bool was;
            {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                was = mConnected == 1;
                mConnected = 0;
            }
            if (was) Push(drvcfg::VE_COMM_ERROR);
            SetState(&SspDriver::StateStart);
        }
        return 0;
    }
    r.last = drvcommon::Now();
    mFailedPolls = 0;
    // After a false result the state is already StateError, and a request taken now could displace
    // it.
    if (Evaluate()) TakeRequest();
    return 0;
}

// Reports the stored condition and sends nothing to the validator. With 8 s here and the 64 s
// reset wait after it, at least 72 s pass before the next poll.
int SspDriver::StateError()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    switch (mStored) {
    case ssp::EV_CASSETTE_REMOVED:
    case ssp::EV_E7: Push(drvcfg::VE_STACKER_OPEN); break;
    case ssp::EV_CASSETTE_REPLACED:
    case 0: Push(drvcfg::VE_STACKER_CLOSED); break;
    case ssp::EV_JAM_EA: Push(drvcfg::VE_JAM_STACKER); break;
    case ssp::EV_JAM_E9: Push(drvcfg::VE_JAM_ACCEPTOR); break;
    default: break;
    }
    if (!IsConnected() || drvcommon::Elapsed(r.entry, kSspErrorMs)) SetState(&SspDriver::StateStart);
    return 0;
}

int SspDriver::StateEnable()
{
    mLink.Transact({ssp::CMD_ENABLE}, mReply);
    SetState(&SspDriver::StatePoll);
    return 0;
}

int SspDriver::StateDisable()
{
    // The poll before the disable may carry events: they are evaluated as any poll's.
    const bool toError = mLink.Transact({ssp::CMD_POLL}, mReply) >= 0 && !Evaluate();
    mLink.Transact({ssp::CMD_DISABLE}, mReply);
    // Evaluate has already chosen the error state when toError is set, and going back to polling
    // would lose the condition. The disable itself is sent in either case.
    if (!toError) SetState(&SspDriver::StatePoll);
    return 0;
}

// ---- entry points -------------------------------------------------------------------------------

SspHandle SspCreate(const drvcfg::SspConfig* config)
{
    // The thread begins with a full reset although the validator has just answered the sync, so
    // the enable goes out no sooner than 64 s after the reset.
    return CreateValidatorDriver<SspDriver>(config, "sspcontrol", &SspDriver::StateStart, false,
                                            [](SspDriver& d) { d.Push(drvcfg::VE_COMM_ERROR); });
}

void SspDestroy(SspHandle handle) { drvcommon::DestroyDriver(handle, "ssp_control"); }

int SspStack(SspHandle handle) { return drvcommon::QueueState(handle, &SspDriver::StateBackToPolling); }
int SspReturn(SspHandle handle) { return drvcommon::QueueState(handle, &SspDriver::StateBackToPolling); }
int SspEnable(SspHandle handle) { return drvcommon::QueueState(handle, &SspDriver::StateEnable); }
int SspDisable(SspHandle handle) { return drvcommon::QueueState(handle, &SspDriver::StateDisable); }
int SspReset(SspHandle handle) { return drvcommon::QueueState(handle, &SspDriver::StateStart); }

int SspIsConnected(SspHandle handle) { return handle ? handle->IsConnected() : 1; }
int SspGetNoteCode(SspHandle handle) { return handle ? handle->NoteCode() : -1; }
int SspGetStatus(SspHandle handle)
{
    if (!handle) return -1;
    handle->IsConnected();   // takes and releases the status lock
    return 0;
}

} // namespace billdrv
