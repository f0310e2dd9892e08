/*
 * Runs a bill validator as a state machine that polls the device and turns changes in its status
 * bytes into events and status file texts. StateStart opens the dialogue and leads to StateIdle,
 * which does the regular polling and passes a note held in escrow to StateEscrow. A stack or
 * return order then goes through Sequence and back to StateIdle, while silence or a stalled
 * sequence leads to StateStart again. The entry points at the end queue a state or read the status
 * record, which a mutex shares between the driver thread and callers.
 */
#include "drv/bill/BscpDriver.h"

#include "drv/bill/EbdsLink.h"
#include "drv/bill/ValidatorParts.h"
#include "drv/bill/codec/EbdsProtocol.h"
#include "drv/common/AutoPortScan.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace billdrv {

namespace {
constexpr uint32_t kBscpPeriodMs = 150;
constexpr uint32_t kBscpLossMs = 5000;
constexpr uint32_t kBscpStepMs = 10000;
constexpr int kBscpChannels = 14;
} // namespace

class BscpDriver : public drvcommon::DriverCore<BscpDriver> {
public:
    explicit BscpDriver(const drvcfg::BscpConfig& c);
    // Stop runs here, not in a base destructor, because the state methods use members of this
    // class that would already be gone by then.
    ~BscpDriver() override { Stop(); }

    bool Connect();
    int IsConnected()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return mConnected;
    }
    int NoteCode()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        // The low byte only: a note without a configured value gives -1 in NoteMoney and so 255
        // here.
        return NoteMoney() & 0xFF;
    }
    void Push(int event, intptr_t data1 = 0)
    {
        // A code of 0 in the configuration switches that event off. The event number indexes
        // mCodes unchecked, so it must stay below kValidatorEvents.
        if (mCodes[event] != 0) MyUtils::DeviceEvents().Push(mCodes[event], data1, 0);
    }

    int StateStart();
    int StateIdle();
    int StateEscrow();
    int StateStack() { return Sequence(true); }
    int StateReturn() { return Sequence(false); }
    int StateEnable();
    int StateDisable();

private:
    int Exchange(std::initializer_list<uint8_t> data)
    {
        // Preset to the request's own type, so that a type the link leaves unwritten does not pass
        // Poll's test for a reply.
        uint8_t type = ebds::MT_OMNIBUS;
        const int r = mLink.Transact(data, ebds::MT_OMNIBUS, mReply, &type);
        mReplyType = type;
        return r;
    }
    // 0 with the status bytes; -3 no answer, -4 an answer that is no six-byte status.
    int Poll();
    // Valid only after Poll returned 0, which guarantees six bytes; the index is not checked here.
    uint8_t D(int n) const { return mReply[static_cast<size_t>(n)]; }
    // Channels count from 1 and the table from 0: channel 5 reads mMcids[4]. Channel 0 and channel
    // 15, which four bits can also carry, give -1. Call it with mStatusMutex held, since it reads
    // mNote.
    int32_t NoteMoney() const { return mNote >= 1 && mNote <= kBscpChannels ? mMcids[mNote - 1] : -1; }
    void TakeNote()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        // The channel sits in bits 3 to 6 of the third status byte: 0x28 >> 3 gives 5.
        mNote = (D(2) >> 3) & 0x0F;
    }
    void Condition(const char* file) { mFiles.Write("status", file); }
    int Sequence(bool stack);

    const drvcfg::BscpConfig mConfig;   // the enable bytes the enable request restores
    const std::string mPort;
    int32_t mCodes[drvcfg::kValidatorEvents] = {};
    int32_t mMcids[kBscpChannels] = {};

    // Driver thread.
    EbdsLink mLink{kBscpLink};
    std::vector<uint8_t> mReply;
    uint8_t mReplyType = 0;
    bool mHaveStatus = false;
    // Sent with every poll, so changing them is enough to enable or disable. StateStart leaves
    // them alone, and a disabled validator stays disabled through a restart.
    uint8_t mEnableA = 0, mEnableB = 0;
    uint8_t mCassette = ebds::D1_CASSETTE;
    // What has already been reported. StateIdle acts on most status bits only while the matching
    // flag is clear, so a bit that stays set over many polls is reported once.
    bool mAccepting = false, mEscrowed = false, mStacking = false, mReturning = false;
    bool mJammed = false, mFull = false, mOutOfService = false, mCalibrating = false;
    drvcommon::DeviceStatusFiles mFiles{"bill"};

    // Status record.
    std::mutex mStatusMutex;
    int mConnected = 0;
    int mNote = 0;
};

// The port name is cut at kPortNameSize - 1 characters, so a field without a terminator is not
// read past its end.
BscpDriver::BscpDriver(const drvcfg::BscpConfig& c)
    : DriverCore("bscpcontrol", kBscpPeriodMs), mConfig(c), mPort(c.port, strnlen(c.port, drvcfg::kPortNameSize - 1)),
      mEnableA(c.enableA), mEnableB(c.enableB)
{
    std::memcpy(mCodes, c.codes, sizeof mCodes);
    std::memcpy(mMcids, c.mcids, sizeof mMcids);
}

bool BscpDriver::Connect()
{
    // A port counts as found when the exchange succeeds at all; the type and length of the answer
    // are not tested here as Poll does.
    return drvcommon::QuietPortSearch(
        mPort, [this](const std::string& p) { return mLink.Open(p); },
        [this] { return Exchange({0x00, 0x10, 0x00}) >= 0; }, [this] { mLink.Close(); });
}

int BscpDriver::Poll()
{
    mHaveStatus = false;
    if (Exchange({mEnableA, 0x1C, mEnableB}) < 0) return -3;
    if (mReplyType != ebds::MT_OMNIBUS_REPLY || mReply.size() != 6) return -4;
    mHaveStatus = true;
    return 0;
}

int BscpDriver::StateStart()
{
    // Assumed present, so a cassette missing at start shows up as a change and is reported as
    // open.
    mCassette = ebds::D1_CASSETTE;
    mAccepting = mEscrowed = mStacking = mReturning = mJammed = mFull = mOutOfService = mCalibrating = false;
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mNote = 0;
    }
    // A failed exchange leaves the state as it is, so the start is tried again and neither the
    // connected flag nor VE_COMM_OK is set too early.
    if (Exchange({0x1F, 0x10, 0x00}) < 0 || Exchange({0x1F, 0x10, 0x00}) < 0) return 0;
    mLink.ResetAck();
    if (Exchange({mEnableA, 0x1C, mEnableB}) < 0) return 0;
    SetState(&BscpDriver::StateIdle);
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mConnected = 1;
    }
    Push(drvcfg::VE_COMM_OK);
    return 0;
}

int BscpDriver::StateIdle()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        mFiles.Write("version", "BSCP");
        mFiles.Write("status", "OK");
    }
    if (Poll() != 0) {
        // Single failed polls are tolerated: r.last moves only on a good answer, so the loss is
        // declared after 5000 ms without one.
        if (drvcommon::Elapsed(r.last, kBscpLossMs)) {
            Logf(LOG_WARN, 0, "BSCP DRV: no answer from the validator on %s for %u s", mPort.c_str(), kBscpLossMs / 1000);
            {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                mConnected = 0;
            }
            Push(drvcfg::VE_COMM_ERROR);
            SetState(&BscpDriver::StateStart);
        }
        return 0;
    }
    r.last = drvcommon::Now();
    // Requests are taken here only after a good poll, so an order waits while the validator is
    // silent.
    if (TakeRequest()) return 0;
    const uint8_t d0 = D(0), d1 = D(1), d2 = D(2);
    if (d0 & ebds::D0_IDLING) {
        // Reports the end of a fault once; it must come before the next line, which clears the
        // flags it tests.
        if (mJammed || mFull || mOutOfService || mCalibrating) Push(drvcfg::VE_COMM_OK);
        mAccepting = mEscrowed = mStacking = mReturning = mJammed = mFull = mOutOfService = mCalibrating = false;
    }
    // One branch runs per poll. A condition passed over keeps its flag clear and is picked up by a
    // later poll if its bit is still set.
    if (!mAccepting && (d0 & ebds::D0_ACCEPTING)) {
        mAccepting = true;
        Condition("Accepting..");
    } else if (!mEscrowed && (d0 & ebds::D0_ESCROWED)) {
        mAccepting = false;
        // Stays set while the order is awaited, so coming back from StateEscrow with the bit still
        // on does not enter escrow a second time.
        mEscrowed = true;
        TakeNote();
        Condition("Escrowed");
        SetState(&BscpDriver::StateEscrow);
    } else if (!mStacking && (d0 & ebds::D0_STACKING)) {
        mStacking = true;
        Condition("Stacking..");
    } else if (!mReturning && (d0 & ebds::D0_RETURNING)) {
        mReturning = true;
        Condition("Returning..");
    } else if (!mJammed && (d1 & ebds::D1_JAMMED)) {
        mJammed = true;
        mStacking = false;
        Push(drvcfg::VE_JAM_ACCEPTOR);
        Condition("Jammed");
    } else if (!mFull && (d1 & ebds::D1_STACKER_FULL)) {
        mFull = true;
        Push(drvcfg::VE_JAM_STACKER);
        Condition("Stacker full");
    } else if (!mOutOfService && (d2 & ebds::D2_OUT_OF_SERVICE)) {
        mOutOfService = true;
        Condition("Out of service");
    } else if (!mCalibrating && (d1 & ebds::D1_CALIBRATING)) {
        mCalibrating = true;
        Condition("Calibrating");
    } else if (d0 & ebds::D0_STACKED) {
        mStacking = mEscrowed = false;
        // Must come before the lock below: TakeNote locks the same mutex, which is not recursive.
        TakeNote();
        std::lock_guard<std::mutex> lock(mStatusMutex);
        Push(drvcfg::VE_STACKED, NoteMoney());
    } else if (d0 & ebds::D0_RETURNED) {
        mStacking = mReturning = mEscrowed = false;
        TakeNote();
        std::lock_guard<std::mutex> lock(mStatusMutex);
        Push(drvcfg::VE_RETURNED, NoteMoney());
    } else {
        if (d1 & ebds::D1_REJECTED) {
            mStacking = false;
            Push(drvcfg::VE_RETURNED, 0);
        }
        // Holds the masked bit, not 0 or 1. The comparison waits while other branches run, but no
        // lasting change is lost, because mCassette is updated only here and in StateStart.
        const uint8_t cassette = d1 & ebds::D1_CASSETTE;
        if (mCassette && !cassette) {
            mEscrowed = false;
            Push(drvcfg::VE_STACKER_OPEN);
            Condition("Stacker open");
        } else if (!mCassette && cassette) {
            Push(drvcfg::VE_STACKER_CLOSED);
            Condition("Stacker closed");
        }
        mCassette = cassette;
    }
    return 0;
}

int BscpDriver::StateEscrow()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        Push(drvcfg::VE_ESCROW, NoteMoney());
    }
    // The order is not taken here: StateIdle polls first and then takes it from the queue.
    if (RequestsWaiting()) {
        SetState(&BscpDriver::StateIdle);
        return 0;
    }
    Pause(100);
    if (drvcommon::Elapsed(r.entry, static_cast<uint32_t>(mConfig.escrowWaitMs))) {
        Logf(LOG_INFO, 0, "BSCP DRV: no order for the note in escrow: returning it");
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            Push(drvcfg::VE_RETURNED, NoteMoney());
        }
        Poll();
        SetState(&BscpDriver::StateReturn);
    }
    return 0;
}

int BscpDriver::Sequence(bool stack)
{
    // The middle byte is the poll's 0x1C plus 0x20 for stack or 0x40 for return. The result is
    // ignored, as the polls that follow show whether the order took effect.
    Exchange({mEnableA, static_cast<uint8_t>(stack ? 0x3C : 0x5C), mEnableB});
    const SequenceEnd end = EbdsSequence(
        stack, kBscpStepMs, [this] { return Poll() == 0 ? int{D(0)} : -1; }, [this] { return StopFlag().IsSet(); },
        [&] {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            // The value is that of the note stored on entering escrow; the sequence's own polls do
            // not update mNote.
            Push(stack ? drvcfg::VE_STACKED : drvcfg::VE_RETURNED, NoteMoney());
        });
    if (end == SequenceEnd::TimedOut) {
        // The validator is started again: its idle state tells what became of the note.
        Logf(LOG_WARN, 0, "BSCP DRV: the validator did not get on with the stack or return in %u s", kBscpStepMs / 1000);
        SetState(&BscpDriver::StateStart);
    } else if (end == SequenceEnd::Done) {
        mEscrowed = false;
        SetState(&BscpDriver::StateIdle);
    }
    return 0;
}

int BscpDriver::StateEnable()
{
    mFiles.Write("status", "ENABLED");
    mEnableA = mConfig.enableA;
    mEnableB = mConfig.enableB;
    // Carries the restored bytes at once. A failure needs no handling, since StateIdle's polls
    // repeat them.
    Poll();
    SetState(&BscpDriver::StateIdle);
    return 0;
}

int BscpDriver::StateDisable()
{
    mEnableA = mEnableB = 0;
    Poll();
    Poll();
    SetState(&BscpDriver::StateIdle);
    return 0;
}

// ---- entry points -------------------------------------------------------------------------------

BscpHandle BscpCreate(const drvcfg::BscpConfig* config)
{
    return CreateValidatorDriver<BscpDriver>(config, "bscpcontrol", &BscpDriver::StateStart, true,
                                             [](BscpDriver& d) { d.Push(drvcfg::VE_COMM_ERROR); });
}

void BscpDestroy(BscpHandle handle) { drvcommon::DestroyDriver(handle, "bscp_control"); }

// The orders only queue a state for the driver thread, so their return says nothing of the note;
// the outcome arrives as an event.
int BscpStack(BscpHandle handle) { return drvcommon::QueueState(handle, &BscpDriver::StateStack); }
int BscpReturn(BscpHandle handle) { return drvcommon::QueueState(handle, &BscpDriver::StateReturn); }
int BscpEnable(BscpHandle handle) { return drvcommon::QueueState(handle, &BscpDriver::StateEnable); }
int BscpDisable(BscpHandle handle) { return drvcommon::QueueState(handle, &BscpDriver::StateDisable); }
int BscpReset(BscpHandle handle) { return drvcommon::QueueState(handle, &BscpDriver::StateStart); }

int BscpIsConnected(BscpHandle handle) { return handle ? handle->IsConnected() : 1; }
int BscpGetNoteCode(BscpHandle handle) { return handle ? handle->NoteCode() : -1; }
int BscpGetStatus(BscpHandle handle)
{
    if (!handle) return -1;
    handle->IsConnected();   // takes and releases the status lock
    return 0;
}

} // namespace billdrv
