/*
 * Drives a validator that speaks in single bytes, as a state machine whose State methods run on
 * the driver thread. StateInitialize resets and enables it and hands over to StatePoll, which
 * reads bytes, lets HandleByte turn them into device events and takes the queued requests; the
 * stack, return, enable and disable states write their byte and go back to polling. After 10 s of
 * silence StateCommError takes over until an answer comes. mChannel links a note's announcement to
 * its outcome and, with mInhibit and mConnected, is guarded by mStatusMutex, as IsConnected is
 * called from other threads.
 */
#include "drv/bill/IctDriver.h"

#include "drv/bill/codec/IctProtocol.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "drv/common/SerialLine.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"

#include <termios.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace billdrv {

namespace {
constexpr uint32_t kIctPeriodMs = 100;
constexpr uint32_t kIctSilenceMs = 10000;
constexpr uint32_t kIctReplyPauseMs = 50;
constexpr int kIctAttempts = 3;
} // namespace

class IctDriver : public drvcommon::DriverCore<IctDriver> {
public:
    explicit IctDriver(const drvcfg::IctConfig& c);
    // The thread has to end here, while the members its states use still exist; by the time the
    // base destructor runs they are gone.
    ~IctDriver() override { Stop(); }

    int IsConnected()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return mConnected;
    }

    int StateInitialize();
    int StatePoll();
    int StateStack();
    int StateReturn();
    int StateDisable() { return Inhibit(true); }
    int StateEnable() { return Inhibit(false); }
    int StateCommError();

private:
    bool WriteByte(uint8_t byte) { return mLine.Write(&byte, 1) == 1; }
    bool ReadByte(uint8_t* byte) { return mLine.Read(byte, 1) == 1; }
    // Writes mBuffer, pauses, reads one byte into it; up to three attempts. False with mBuffer
    // as it was.
    bool Transact();
    // The accept byte outside a stack request: never while a note is announced, so a note in
    // escrow goes to the stacker only when the money acceptor asks.
    void AcceptUnlessNoteHeld();
    void HandleByte(uint8_t byte);
    int Inhibit(bool inhibit);
    void Push(int event, intptr_t data1 = 0, intptr_t data2 = 0)
    {
        if (mCodes[event] != 0) MyUtils::DeviceEvents().Push(mCodes[event], data1, data2);
    }
    int32_t ChannelValue(int channel) const { return channel >= 1 && channel <= 8 ? mMcids[channel - 1] : -1; }
    // Bit 0 stands for channel 1. With a mask of 0x0B channels 1, 2 and 4 are taken; for channel 3
    // the shift by 2 leaves 2, whose lowest bit is 0, so that note is refused.
    bool ChannelTaken(int channel) const
    {
        return channel >= 1 && channel <= 8 && ((mChannelsTaken >> (channel - 1)) & 1) != 0;
    }

    int32_t mCodes[drvcfg::kIctEvents] = {};
    int32_t mMcids[8] = {};
    const uint8_t mChannelsTaken;
    const std::string mPort;

    // Driver thread.
    drvcommon::SerialLine mLine;
    uint8_t mBuffer = 0;
    // Set by the bill byte, so that a channel byte that comes in a later pass is still read as
    // one. It is not the same as mChannel, which outlives it.
    bool mEscrow = false;
    int mRefused = 0;   // the channel of a note rejected here (the station does not take it) until it is back
    std::string mStatusText = "Driver init...";
    std::string mLastPrinted;
    drvcommon::DeviceStatusFiles mFiles{"bill"};

    // Status record.
    std::mutex mStatusMutex;
    int mInhibit = 0;
    int mChannel = 0;   // the announced note's channel until it is reported stacked or returned
    int mConnected = 0;
};

// The port name is cut at kPortNameSize - 1 characters, so a name that fills its array without a
// terminator is not read past the end. The port is opened before Start, thus before the driver
// thread uses mLine.
IctDriver::IctDriver(const drvcfg::IctConfig& c)
    : DriverCore("ebadrv", kIctPeriodMs), mChannelsTaken(c.channelsTaken),
      mPort(c.port, strnlen(c.port, drvcfg::kPortNameSize - 1))
{
    std::memcpy(mCodes, c.codes, sizeof mCodes);
    std::memcpy(mMcids, c.mcids, sizeof mMcids);
    mFiles.Write("version", "Connecting..");
    mLine.Open(mPort, 9600, CS8 | PARENB | CREAD | CLOCAL, "ICTserial");
}

bool IctDriver::Transact()
{
    // mBuffer holds the request again when no try was answered, and StateInitialize and StatePoll
    // tell silence from an answer by that alone. Three tries pause for 150 ms in all.
    const uint8_t request = mBuffer;
    for (int attempt = 0; attempt < kIctAttempts; ++attempt) {
        uint8_t reply = 0;
        const bool wrote = WriteByte(request);
        PauseUnscaled(kIctReplyPauseMs);
        if (wrote && ReadByte(&reply)) {
            mBuffer = reply;
            return true;
        }
    }
    mBuffer = request;
    return false;
}

// Takes mStatusMutex itself, and the mutex is not recursive, so a caller must not hold it. Either
// sign of a note is enough to hold the byte back: mChannel still names a note after StatePoll has
// cleared mEscrow on entry.
void IctDriver::AcceptUnlessNoteHeld()
{
    bool held;
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        held = mChannel != 0;
    }
    if (held || mEscrow) {
        Logf(LOG_WARN, 0, "ebadrv: ICT accept byte held back: a note is in escrow and only a stack request stacks it");
        return;
    }
    WriteByte(ict::H_ACCEPT);
}

int IctDriver::StateInitialize()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        mStatusText = "Device init... ";
        mFiles.Write("status", "INITIALIZING");
    }
    // Bytes left from before are thrown away, so that the read after the reset does not take an
    // old byte for the reaction to it.
    for (uint8_t dropped; ReadByte(&dropped);) {
    }
    WriteByte(ict::H_RESET);
    PauseUnscaled(100);
    if (ReadByte(&mBuffer) &&
        (mBuffer == ict::D_POWER_UP || mBuffer == ict::D_INITIALIZE || mBuffer == ict::D_COMM_ERROR))
        drvcommon::PrintLine("debuginfo: ICT_DRV ST_POWER_UP or ST_INITIALIZE");
    AcceptUnlessNoteHeld();
    WriteByte(ict::H_ENABLE);
    PauseUnscaled(100);
    mBuffer = ict::H_STATUS;
    Transact();
    // Still the request byte, which counts as no answer. The state stays, so the next pass begins
    // again with the reset, until 10 s have passed since entry.
    if (mBuffer == ict::H_STATUS) {
        if (drvcommon::Elapsed(r.entry, kIctSilenceMs)) SetState(&IctDriver::StateCommError);
        return 0;
    }
    bool connected = mBuffer == ict::D_READY;
    if (mBuffer == ict::D_DISABLED) {
        // An inhibited validator answers too: enabled here, it counts as connected.
        AcceptUnlessNoteHeld();
        PauseUnscaled(500);
        WriteByte(ict::H_ENABLE);
        mBuffer = ict::H_ENABLE;
        connected = true;
    }
    if (connected) {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mConnected = 1;
    }
    Push(drvcfg::IE_COMM_OK);
    SetState(&IctDriver::StatePoll);
    return 0;
}

// Needs the byte in mBuffer too: the escrow part at the end looks for the channel in mBuffer,
// which the bill case may have replaced with the byte that follows.
void IctDriver::HandleByte(uint8_t byte)
{
    const ict::ByteMeaning m = ict::Decode(byte);
    if (m.statusText) {
        // mLastPrinted changes only in StatePoll, so a jam or stacker-open byte repeated in a row
        // raises one event, not one per poll.
        const bool changed = mLastPrinted != m.statusText;
        mStatusText = m.statusText;
        if (changed && m.action == ict::Action::Jam) Push(drvcfg::IE_JAM_ACCEPTOR);
        if (changed && m.action == ict::Action::StackerOpen) Push(drvcfg::IE_STACKER_OPEN);
    }
    if (m.clearsEscrow) mEscrow = false;
    switch (m.action) {
    case ict::Action::Stacked:
    case ict::Action::Returned: {
        const bool stacked = m.action == ict::Action::Stacked;
        std::lock_guard<std::mutex> lock(mStatusMutex);
        // Refusing a note does not set mChannel, so 0 there with mRefused set means that the
        // outcome belongs to the refused note.
        if (mChannel == 0 && mRefused != 0) {
            const int refused = mRefused;
            mRefused = 0;
            if (!stacked) {
                // The note this driver refused is back out: the station never heard of it.
                Logf(LOG_INFO, 0, "ebadrv: ICT note of channel %d given back", refused);
                break;
            }
            // The validator stacked the note it was told to give back: it is in the cash box. The
            // station hears of it as a note already stacked (its escrow marked so, then stacked),
            // which it records and never credits.
            Logf(LOG_WARN, 0, "ebadrv: ICT note of channel %d stacked although it was rejected: reported as stacked",
                 refused);
            Push(drvcfg::IE_ESCROW, ChannelValue(refused), 1);
            Push(drvcfg::IE_STACKED, ChannelValue(refused));
            break;
        }
        if (mChannel == 0) {
            Logf(LOG_WARN, 0, "ebadrv: ICT %s without an announced note: nothing reported",
                 stacked ? "stacked (0x10)" : "returned (0x11)");
            break;
        }
        Push(stacked ? drvcfg::IE_STACKED : drvcfg::IE_RETURNED, ChannelValue(mChannel));
        mChannel = 0;
        break;
    }
    case ict::Action::AcceptAgain: AcceptUnlessNoteHeld(); break;
    case ict::Action::EnableUnlessInhibited: {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        // A validator that was inhibited on request must not be switched on again by this reply.
        if (mInhibit != 1) WriteByte(ict::H_ENABLE);
        break;
    }
    case ict::Action::Bill:
        mEscrow = true;
        drvcommon::PrintLine("ict_drv debuginfo: GOT BILL");
        PauseUnscaled(100);
        // No second byte yet: mBuffer keeps the bill byte, and since mEscrow stays set the channel
        // can still arrive in a later pass.
        if (!ReadByte(&mBuffer)) mBuffer = byte;
        break;
    case ict::Action::Unknown:
        if (!mEscrow) std::printf("ICT Unknown response :%d\n", byte);
        break;
    default: break;
    }
    if (mEscrow) {
        if (const int channel = ict::BillChannel(mBuffer); channel != 0 && !ChannelTaken(channel)) {
            // The protocol cannot inhibit one channel: a note the station does not take is rejected
            // as soon as the validator announces it, and never offered to the station.
            Logf(LOG_INFO, 0, "ebadrv: ICT note of channel %d rejected: the station does not take it", channel);
            mRefused = channel;
            for (int i = 0; i < 3; ++i) WriteByte(ict::H_REJECT);
        } else if (channel != 0) {
            {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                // Recorded before the event goes out: from here on the accept byte is held back
                // and the outcome byte has a note to refer to.
                mChannel = channel;
            }
            Push(drvcfg::IE_ESCROW, ChannelValue(channel));
        }
    }
}

int IctDriver::StatePoll()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        r.last = drvcommon::Now();
        mLastPrinted = mStatusText;
        // mChannel is left alone here: a stack or return request comes back through this entry
        // before the validator has told the outcome.
        mEscrow = false;
        mFiles.Write("version", "ICT v2");
        mFiles.Write("status", "OK");
    }
    if (TakeRequest()) return 0;
    mBuffer = ict::H_STATUS;
    uint8_t byte = 0;
    // A byte the validator sent by itself is read first; only when there is none is the status
    // asked for.
    bool have = ReadByte(&byte);
    if (!have) {
        // Polled in escrow too: a validator that holds a note and has nothing to say is not lost.
        Transact();
        have = mBuffer != ict::H_STATUS;
        byte = mBuffer;
    }
    if (have) {
        mBuffer = byte;
        HandleByte(byte);
    }
    if (mStatusText != mLastPrinted) {
        drvcommon::PrintLine("ICTProtocol: " + mStatusText);
        mLastPrinted = mStatusText;
    }
    if (have) r.last = drvcommon::Now();
    if (drvcommon::Elapsed(r.last, kIctSilenceMs)) SetState(&IctDriver::StateCommError);
    return 0;
}

int IctDriver::StateStack()
{
    mStatusText = "Accepting bill!";
    // Here the accept byte is meant for a note that is held, so it goes out directly and not
    // through AcceptUnlessNoteHeld. The stacked event waits until the validator reports the
    // outcome to HandleByte.
    for (int i = 0; i < 3; ++i) WriteByte(ict::H_ACCEPT);
    SetState(&IctDriver::StatePoll);
    return 0;
}

int IctDriver::StateReturn()
{
    mStatusText = "Rejecting bill!";
    for (int i = 0; i < 3; ++i) WriteByte(ict::H_REJECT);
    SetState(&IctDriver::StatePoll);
    return 0;
}

int IctDriver::Inhibit(bool inhibit)
{
    mStatusText = inhibit ? "Device disabled!" : "Device enabled!";
    mFiles.Write("status", inhibit ? "DISABLED" : "ENABLED");
    WriteByte(inhibit ? ict::H_INHIBIT : ict::H_ENABLE);
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mInhibit = inhibit ? 1 : 0;
    }
    SetState(&IctDriver::StatePoll);
    return 0;
}

int IctDriver::StateCommError()
{
    bool entered;
    Record(&entered);
    if (entered) {
        Push(drvcfg::IE_COMM_ERROR);
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mConnected = 0;
        }
        drvcommon::PrintLine("Communication ERROR");
        mFiles.Write("status", "ERROR");
        mFiles.Write("version", "Connecting..");
    }
    mStatusText = "------ Communication Error. Check device connection and parameters. -------";
    PauseUnscaled(100);
    AcceptUnlessNoteHeld();
    WriteByte(ict::H_ENABLE);
    PauseUnscaled(100);
    mBuffer = ict::H_STATUS;
    if (!Transact() || mBuffer == ict::H_STATUS) return 0;
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mConnected = 1;
    }
    Push(drvcfg::IE_COMM_OK);
    // The answer may be the outcome of the note in escrow (stacked, returned): not dropped.
    HandleByte(mBuffer);
    SetState(&IctDriver::StatePoll);
    return 0;
}

// ---- entry points -------------------------------------------------------------------------------

IctHandle IctCreate(const drvcfg::IctConfig* config)
{
    if (!config) return nullptr;
    try {
        auto* driver = new IctDriver(*config);
        driver->Start(&IctDriver::StateInitialize);
        drvcommon::PrintLine("ebadrv: Thread started.");
        return driver;
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "ebadrv: cannot create the ICT driver: %s", e.what());
        return nullptr;
    }
}

void IctDestroy(IctHandle handle) { drvcommon::DestroyDriver(handle); }

// Only names the state to run: StatePoll takes the request on the driver thread, so one queued
// during a reset or a lost link waits until polling resumes.
int IctStack(IctHandle handle) { return drvcommon::QueueState(handle, &IctDriver::StateStack); }
int IctReturn(IctHandle handle) { return drvcommon::QueueState(handle, &IctDriver::StateReturn); }
int IctDisable(IctHandle handle) { return drvcommon::QueueState(handle, &IctDriver::StateDisable); }
int IctEnable(IctHandle handle) { return drvcommon::QueueState(handle, &IctDriver::StateEnable); }
int IctIsConnected(IctHandle handle) { return handle ? handle->IsConnected() : 1; }

} // namespace billdrv
