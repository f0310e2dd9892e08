/*
 * Runs an EBDS bill validator as a state machine on a driver thread. StateStart opens the port,
 * resets the validator and builds the note table; StateIdle then polls, turns status bits into
 * device events and hands over to the escrow, sequence or error state. The entry points only queue
 * a state function, which StateIdle takes up between polls. Each exchange overwrites mReply, so a
 * state must read what it needs before sending again. The connected flag, current note and ticket
 * text are shared with callers under mStatusMutex.
 */
#include "drv/bill/MeiDriver.h"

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
constexpr uint32_t kMeiPeriodMs = 150;
// The wait between the soft reset and the first query; Pause can end it early when the thread is
// stopped.
constexpr uint32_t kMeiResetWaitMs = 16000;
constexpr uint32_t kMeiLossMs = 5000;         // polls failing this long (and at least three of them): lost
constexpr int kMeiLostAfterPolls = 3;
constexpr uint32_t kMeiRetryStartMs = 5000;
constexpr uint32_t kMeiSequenceStepMs = 10000;
constexpr int kMeiUnansweredQueries = 3;      // tries of a note query without an answer end the table
constexpr int32_t kMeiLevelPlain = 0xD01;
constexpr int32_t kMeiLevelError = 0xD05;
} // namespace

class MeiDriver : public drvcommon::DriverCore<MeiDriver> {
public:
    explicit MeiDriver(const drvcfg::MeiConfig& c);
    // Stop must run here and not be left to the base class: the members that the state functions
    // use are destroyed before the base destructor begins.
    ~MeiDriver() override { Stop(); }

    bool Connect();
    int IsConnected()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return mConnected;
    }
    // The low byte of the current note's configured value. With no known note NoteMoney gives -1,
    // so the result is 255 and not -1; only a null handle yields -1, in MeiGetNoteCode.
    int NoteCode()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return NoteMoney(mNote) & 0xFF;
    }
    void SetConnected(int connected)
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mConnected = connected;
    }
    // Pushes the communication error when the validator counted as connected.
    void Lost();

    int StateStart();
    int StateIdle();
    int StateEscrow();
    int StateStack() { return Sequence(true); }
    int StateReturn() { return Sequence(false); }
    int StateEnable();
    int StateDisable();
    int StateError();

private:
    // replyType starts as the request's type, so mReplyType keeps that value unless Transact
    // writes another. The reply stays in mReply until the next exchange.
    int Exchange(std::initializer_list<uint8_t> data, uint8_t type)
    {
        uint8_t replyType = type;
        const int r = mLink.Transact(data, type, mReply, &replyType);
        mReplyType = replyType;
        return r;
    }
    int Exchange(const std::vector<uint8_t>& data, uint8_t type)
    {
        uint8_t replyType = type;
        const int r = mLink.Transact(data.data(), data.size(), mReply, &replyType);
        mReplyType = replyType;
        return r;
    }
    // The note enables: the notes of the channels the station takes (every note before the
    // validator has listed them).
    int EnableNotes() { return Exchange(ebds::NoteEnables(mChannels, mChannelsTaken), ebds::MT_EXTENDED); }
    // The idle poll; the status offset is set only for a first-try answer the reply table accepts.
    int Poll();
    bool HaveStatus() const { return mStatus >= 0; }
    // Valid only while HaveStatus() is true and mReply still holds the reply of the last Poll().
    // With mStatus at -1 the sum would index outside the status bytes.
    uint8_t D(int n) const { return mReply[static_cast<size_t>(mStatus + n)]; }
    // The note the last reply names (the ticket number copied for a ticket).
    void Identify();
    bool Ticket() const { return mNote == ebds::kTicketIndex; }
    int32_t NoteMoney(int index) const;
    // An event whose configured code is 0 is switched off and never reaches the sink.
    void Push(int event, intptr_t data1 = 0)
    {
        if (mCodes[event] != 0) MyUtils::DeviceEvents().Push(mCodes[event], data1, 0);
    }
    // Under mStatusMutex: the item with the ticket or the note event.
    void PushItem(int ticketEvent, int noteEvent);
    bool LoadNotes();
    int Sequence(bool stack);
    // The idle and error states' liveness: after kMeiLossMs of failed polls, the start sequence.
    bool LostAfterFailedPolls(int pollResult, drvcommon::StateRecord& r);

    const uint32_t mEscrowWaitMs;
    const std::string mPort;
    const uint16_t mChannelsTaken;
    int32_t mCodes[drvcfg::kValidatorEvents] = {};
    int32_t mMcids[ebds::kMaxChannels] = {};

    // Driver thread.
    EbdsLink mLink{kMeiLink};
    std::vector<uint8_t> mReply;
    uint8_t mReplyType = 0;
    // Where the status bytes begin in mReply, or -1. Only Poll() sets it, so it does not describe
    // the reply of any other exchange.
    int mStatus = -1;
    int mFailedPolls = 0;
    std::vector<ebds::NoteEntry> mNotes;
    std::vector<int> mChannels;
    // Holds the masked status bit itself, not a bool, so that it compares directly with D(1) &
    // D1_CASSETTE. It starts as present, which makes a cassette missing at start-up show as a
    // change and be reported as opened.
    uint8_t mCassette = ebds::D1_CASSETTE;
    // Set when an idle poll shows stacking under way, cleared when the stacked bit follows. Idle
    // reports a stacked item only while this is set, so a stacked bit left standing after
    // Sequence() has reported the item does not produce a second event. mReturning works the same
    // way.
    bool mStacking = false;
    bool mReturning = false;
    bool mInitDone = false;
    drvcommon::DeviceStatusFiles mFiles{"bill"};

    // Status record.
    std::mutex mStatusMutex;
    // Starts at 1 so that a failed first connection counts as a loss and Lost() pushes the
    // communication error.
    int mConnected = 1;
    int mNote = -1;
    char mTicket[ebds::kTicketSize + 1] = {};
};

// The port name is measured with a bound, so a name that fills its whole field without a
// terminating zero is not read past the end.
MeiDriver::MeiDriver(const drvcfg::MeiConfig& c)
    : DriverCore("meicontrol", kMeiPeriodMs), mEscrowWaitMs(static_cast<uint32_t>(c.escrowWaitMs)),
      mPort(c.port, strnlen(c.port, drvcfg::kPortNameSize - 1)), mChannelsTaken(c.channelsTaken)
{
    std::memcpy(mCodes, c.codes, sizeof mCodes);
    std::memcpy(mMcids, c.mcids, sizeof mMcids);
}

// Any answer to the probe is enough, including one that needed retries (a result above 0). The
// port that answered stays open in mLink.
bool MeiDriver::Connect()
{
    return drvcommon::QuietPortSearch(
        mPort, [this](const std::string& p) { return mLink.Open(p); },
        [this] { return Exchange({0x00, 0x0C, 0x00}, ebds::MT_OMNIBUS) >= 0; }, [this] { mLink.Close(); });
}

// Reads and clears the flag in one locked step and pushes after releasing the lock. Repeated calls
// while disconnected push nothing, so the failing start sequence reports one error and not one for
// every retry.
void MeiDriver::Lost()
{
    bool was;
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        was = mConnected == 1;
        mConnected = 0;
    }
    if (was) Push(drvcfg::VE_COMM_ERROR);
}

// The result and the status are separate: a result of 0 or more means the validator is alive,
// while HaveStatus() may still be false. Callers need both checks before they use D().
int MeiDriver::Poll()
{
    const int r = Exchange({0x7F, 0x1C, 0x12}, ebds::MT_OMNIBUS);
    mStatus = r == 0 ? ebds::StatusOffset(mReplyType, mReply.data(), mReply.size()) : -1;
    return r;
}

// Takes mStatusMutex itself, so the caller must not hold it: the mutex is not recursive. The note
// table is read before locking, as this thread fills it.
void MeiDriver::Identify()
{
    std::string ticket;
    const int note = ebds::IdentifyNote(mNotes, mReply.data(), mReply.size(), &ticket);
    std::lock_guard<std::mutex> lock(mStatusMutex);
    mNote = note;
    if (note == ebds::kTicketIndex) {
        // Copies a fixed number of bytes, so IdentifyNote has to deliver at least kTicketSize
        // characters whenever it returns kTicketIndex.
        std::memcpy(mTicket, ticket.data(), ebds::kTicketSize);
        mTicket[ebds::kTicketSize] = '\0';
    }
}

// Two steps: the note index gives a channel, the channel gives the configured value. With
// mChannels[2] == 1 and mMcids[1] == 500, index 2 gives 500. An index outside the table, or a note
// without a channel, gives -1.
int32_t MeiDriver::NoteMoney(int index) const
{
    if (index < 0 || index >= ebds::kMaxNotes || static_cast<size_t>(index) >= mChannels.size()) return -1;
    const int channel = mChannels[static_cast<size_t>(index)];
    return channel >= 0 && channel < ebds::kMaxChannels ? mMcids[channel] : -1;
}

void MeiDriver::PushItem(int ticketEvent, int noteEvent)
{
    // The event carries the address of mTicket, not a copy made here; the next ticket identified
    // overwrites that buffer.
    if (Ticket()) Push(ticketEvent, reinterpret_cast<intptr_t>(mTicket));
    else Push(noteEvent, NoteMoney(mNote));
}

// Asks for the notes one by one from index 1 until the validator signals the end of the table,
// stops answering or the index limit is reached. True when at least one entry was stored.
bool MeiDriver::LoadNotes()
{
    int answered = 0, unanswered = 0, misanswered = 0;
    for (uint8_t index = 1; index < ebds::kMaxNotes && !StopFlag().IsSet();) {
        if (Exchange({0x02, 0x00, 0x1C, 0x12, index}, ebds::MT_EXTENDED) < 0) {
            // A validator that stopped answering ends the table here. Otherwise the same query goes
            // again: the validator may have taken it and only its answer come too late, and the next
            // query, which would carry the same ACK bit, would be taken for a retry of this one and
            // answered with this entry (every later note one place off, and paid at the wrong value).
            if (++unanswered == kMeiUnansweredQueries) break;
            continue;
        }
        unanswered = 0;
        ++answered;
        if (mReply.size() < ebds::kNoteReply) {
            Logf(LOG_WARN, 0, "MEI DRV: note query %u answered with %zu bytes: no entry", index, mReply.size());
            ++index;
            continue;
        }
        if (ebds::IsTableEnd(mReply.data(), mReply.size())) break;
        if (mReply[7] != index) {
            // The answer to an earlier query repeated: this one is asked again (a few times at most).
            Logf(LOG_WARN, 0, "MEI DRV: note query %u answered for note %u: asked again", index, mReply[7]);
            // If query 5 is answered for note 4, it is sent again after the first and second wrong
            // answer; after the third, index 5 is passed over without an entry and the loop goes
            // on with 6.
            if (++misanswered < kMeiUnansweredQueries) continue;
        } else {
            // Stores the 17 bytes at offsets 8 to 24. The kNoteReply check above must cover offset
            // 24 for this range to be inside the reply.
            mNotes.emplace_back(mReply.begin() + 8, mReply.begin() + 25);
        }
        misanswered = 0;
        ++index;
    }
    return answered > 0 && !mNotes.empty();
}

// Also serves as the reset request and as the way back from errors. It stays the current state
// until it reaches SetState at the end, so every early return means that the next pass starts
// over.
int MeiDriver::StateStart()
{
    // After a reset of a working validator the link is still open and the port search is skipped.
    if (!mLink.IsOpen() && !Connect()) {
        Lost();
        Pause(kMeiRetryStartMs);
        return 0;
    }
    mCassette = ebds::D1_CASSETTE;
    mStacking = mReturning = false;
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mNote = -1;
    }
    // With the channels cleared, the first EnableNotes() below enables every note; the call after
    // ChannelMap() narrows this to the channels the station takes.
    mNotes.clear();
    mChannels.clear();
    const uint8_t softReset[] = {0x7F, 0x7F, 0x7F};
    // Sent without waiting for a reply, since the validator restarts. The ACK bit is started
    // afresh only after the wait, before the first exchange with the restarted device.
    mLink.Send(softReset, sizeof softReset, ebds::MT_AUX);
    if (!Pause(kMeiResetWaitMs)) return 0;
    mLink.ResetAck();

    if (Exchange({0x00, 0x00, 0x08}, ebds::MT_AUX) >= 0 && !mInitDone) {
        // Currency codes are three characters joined by '_'. For the bytes EUR_USD the loop logs
        // EUR at 0, finds '_' at 3, logs USD at 4 and stops because position 7 is past the end.
        for (size_t at = 0; at < mReply.size(); at += 4) {
            const std::string code(mReply.begin() + static_cast<long>(at),
                                   mReply.begin() + static_cast<long>(std::min(at + 3, mReply.size())));
            Logf(kMeiLevelPlain, 0, "MEI DRV: Bill acceptor currency set to '%s'!", drvcommon::PrintableText(code).c_str());
            if (at + 3 >= mReply.size() || mReply[at + 3] != '_') break;
        }
    }
    Poll();
    EnableNotes();
    Exchange({0x00, 0x1C, 0x12}, ebds::MT_OMNIBUS);

    if (!LoadNotes()) {
        // A stop request can cut the table short; that is not a validator fault and must not be
        // reported as a lost link.
        if (StopFlag().IsSet()) return 0;
        Logf(LOG_WARN, 0, "MEI DRV: the validator listed no notes: start again in %u s", kMeiRetryStartMs / 1000);
        // Closing the link makes the next pass run the port search again instead of reusing this
        // port.
        mLink.Close();
        Lost();
        Pause(kMeiRetryStartMs);
        return 0;
    }
    if (!mInitDone) Logf(kMeiLevelPlain, 0, "MEI DRV: Got %d extended notes!", static_cast<int>(mNotes.size()));
    int overflowAt = -1;
    mChannels = ebds::ChannelMap(mNotes, &overflowAt);
    for (size_t i = 0; i < mNotes.size() && !mInitDone; ++i) {
        if (mChannels[i] < 0) break;
        Logf(kMeiLevelPlain, 0, "MEI DRV: Note with index %d support: %d %.3s (virt bill channel %d)", static_cast<int>(i),
             static_cast<int>(ebds::NoteValue(mNotes[i].data())),
             drvcommon::PrintableText(std::string(mNotes[i].begin(), mNotes[i].begin() + 3)).c_str(), mChannels[i] + 1);
    }
    if (overflowAt >= 0) Logf(kMeiLevelError, 0, "MEI DRV: Driver supports max 14 channels!");
    mInitDone = true;
    mFailedPolls = 0;
    Poll();
    EnableNotes();
    SetState(&MeiDriver::StateIdle);
    // The flag is set before the event goes out, so whoever reacts to VE_COMM_OK by asking for the
    // connection finds it connected.
    SetConnected(1);
    Push(drvcfg::VE_COMM_OK);
    return 0;
}

bool MeiDriver::LostAfterFailedPolls(int pollResult, drvcommon::StateRecord& r)
{
    // An answer that needed retries still proves the link, even though it gives no status.
    if (pollResult >= 0) {
        r.last = drvcommon::Now();
        mFailedPolls = 0;
        return false;
    }
    // Both conditions must hold. With quick failures every 150 ms the third comes after about half
    // a second and the loss waits for the 5 s; a single failed poll that takes longer than 5 s is
    // not enough either.
    if (++mFailedPolls < kMeiLostAfterPolls || !drvcommon::Elapsed(r.last, kMeiLossMs)) return false;
    Logf(LOG_WARN, 0, "MEI DRV: no answer from the validator on %s for %u s", mPort.c_str(), kMeiLossMs / 1000);
    Lost();
    SetState(&MeiDriver::StateStart);
    return true;
}

// One poll per pass, then at most one action, chosen in a fixed order: lost link, queued request,
// error condition, item movement, rejection.
int MeiDriver::StateIdle()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        mFiles.Write("version", "MEI");
        mFiles.Write("status", "OK");
    }
    const int polled = Poll();
    if (LostAfterFailedPolls(polled, r)) return 0;
    if (TakeRequest()) return 0;
    if (!HaveStatus()) return 0;
    // Leaves on a jam, a full stacker or a cassette bit that differs from the remembered one.
    // StateError polls for itself and works out which of them it was.
    if ((D(1) & (ebds::D1_JAMMED | ebds::D1_STACKER_FULL)) || (D(1) & ebds::D1_CASSETTE) != mCassette) {
        SetState(&MeiDriver::StateError);
        return 0;
    }
    const uint8_t d0 = D(0);
    if (mStacking && (d0 & ebds::D0_STACKED)) {
        mStacking = false;
        Identify();
        // Locked only after Identify(), which takes the same mutex; PushItem() then needs it held.
        std::lock_guard<std::mutex> lock(mStatusMutex);
        if (!Ticket())
            Logf(kMeiLevelPlain, 0, "MEI DRV: Stacked note with index = %i, msg length %u", mNote,
                 static_cast<unsigned>(mReply.size()));
        PushItem(drvcfg::VE_TICKET_STACKED, drvcfg::VE_STACKED);
    } else if (!mStacking && (d0 & ebds::D0_STACKING)) {
        mStacking = true;
        mFiles.Write("status", "Stacking..");
    } else if (mReturning && (d0 & ebds::D0_RETURNED)) {
        mReturning = false;
        Identify();
        std::lock_guard<std::mutex> lock(mStatusMutex);
        if (!Ticket())
            Logf(kMeiLevelPlain, 0, "MEI DRV: Returning note with index = %i, msg length %u", mNote,
                 static_cast<unsigned>(mReply.size()));
        PushItem(drvcfg::VE_TICKET_RETURNED, drvcfg::VE_RETURNED);
    } else if (!mReturning && (d0 & ebds::D0_RETURNING)) {
        mReturning = true;
        mFiles.Write("status", "Returning..");
    } else if (d0 & ebds::D0_ESCROWED) {
        // Fixes mNote for the whole escrow phase: StateEscrow and Sequence() report this item
        // without identifying it again.
        Identify();
        if (!Ticket())
            Logf(kMeiLevelPlain, 0, "MEI DRV: Document at Escrow with index = %i, msg length %u", mNote,
                 static_cast<unsigned>(mReply.size()));
        SetState(&MeiDriver::StateEscrow);
    } else if (D(1) & ebds::D1_REJECTED) {
        // A rejected item was never identified, so the event carries 0 in place of a value; only
        // the reply's length tells a ticket from a note.
        Push(mReply.size() == ebds::kTicketReply ? drvcfg::VE_TICKET_RETURNED : drvcfg::VE_RETURNED, 0);
    }
    return 0;
}

int MeiDriver::StateEscrow()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        PushItem(drvcfg::VE_TICKET_ESCROW, drvcfg::VE_ESCROW);
    }
    // The request is not taken here. Going back to StateIdle lets its TakeRequest() start the
    // queued state after a fresh poll.
    if (RequestsWaiting()) {
        SetState(&MeiDriver::StateIdle);
        return 0;
    }
    Pause(100);
    if (drvcommon::Elapsed(r.entry, mEscrowWaitMs)) {
        Logf(kMeiLevelPlain, 0, "MEI DRV: no order for the item in escrow: returning it");
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            PushItem(drvcfg::VE_TICKET_RETURNED, drvcfg::VE_RETURNED);
        }
        Poll();
        SetState(&MeiDriver::StateReturn);
    }
    return 0;
}

// The order is the idle poll with one more bit in the second byte: 0x1C becomes 0x3C (0x20 added)
// to stack and 0x5C (0x40 added) to return. EbdsSequence then follows the status through the
// callbacks, where -1 stands for a poll without usable status.
int MeiDriver::Sequence(bool stack)
{
    Exchange({0x7F, static_cast<uint8_t>(stack ? 0x3C : 0x5C), 0x12}, ebds::MT_OMNIBUS);
    const SequenceEnd end = EbdsSequence(
        stack, kMeiSequenceStepMs, [this] { return Poll() == 0 && HaveStatus() ? int{D(0)} : -1; },
        [this] { return StopFlag().IsSet(); },
        [&] {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            if (stack) PushItem(drvcfg::VE_TICKET_STACKED, drvcfg::VE_STACKED);
            else PushItem(drvcfg::VE_TICKET_RETURNED, drvcfg::VE_RETURNED);
        });
    if (end == SequenceEnd::TimedOut) {
        Logf(LOG_WARN, 0, "MEI DRV: the validator did not get on with the stack or return in %u s", kMeiSequenceStepMs / 1000);
        // StateError looks for a jam, a full stacker or a missing cassette; if it finds none, it
        // restarts the validator through StateStart.
        SetState(&MeiDriver::StateError);
    } else if (end == SequenceEnd::Done) {
        SetState(&MeiDriver::StateIdle);
    }
    return 0;
}

int MeiDriver::StateEnable()
{
    mFiles.Write("status", "ENABLED");
    Poll();
    EnableNotes();
    SetState(&MeiDriver::StateIdle);
    return 0;
}

// Goes back to StateIdle, so polling continues while notes are disabled and status changes are
// still reported.
int MeiDriver::StateDisable()
{
    mFiles.Write("status", "DISABLED");
    Poll();
    Exchange({0x00, 0x1C, 0x12}, ebds::MT_OMNIBUS);
    Exchange({0x03, 0x00, 0x1C, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ebds::MT_EXTENDED);
    SetState(&MeiDriver::StateIdle);
    return 0;
}

int MeiDriver::StateError()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        mFiles.Write("status", "ERROR");
        mFiles.Write("version", "Connecting..");
    }
    const int polled = Poll();
    if (LostAfterFailedPolls(polled, r) || !HaveStatus()) return 0;
    const uint8_t cassette = D(1) & ebds::D1_CASSETTE;
    bool putBack = false;
    // Cassette taken out: mCassette is set and the new bit is 0, so the opened event goes out once
    // and mCassette becomes 0. Later passes see no change until the bit returns, which pushes the
    // closed event and sets putBack.
    if (mCassette && !cassette) Push(drvcfg::VE_STACKER_OPEN);
    if (!mCassette && cassette) {
        Push(drvcfg::VE_STACKER_CLOSED);
        putBack = true;
    }
    mCassette = cassette;
    if (D(1) & ebds::D1_STACKER_FULL) {
        Push(drvcfg::VE_JAM_STACKER);
        return 0;
    }
    if (D(1) & ebds::D1_JAMMED) {
        if (Exchange({0x00, 0x00, 0x23}, ebds::MT_AUX) >= 0) {
            // The offset is worked out again for this reply, because mStatus belongs to the poll
            // before it.
            const int at = ebds::StatusOffset(mReplyType, mReply.data(), mReply.size());
            if (at >= 0 && mReply[static_cast<size_t>(at)] == 0x01) Push(drvcfg::VE_JAM_ACCEPTOR);
            if (at >= 0) return 0;
        }
        // A jammed validator whose query brings no usable answer counts as disconnected. The state
        // stays, and once the jam bit clears, the cleared connected flag leads to StateStart even
        // with the cassette out.
        Lost();
        return 0;
    }
    // The cassette still out keeps the error state; a validator that shows no condition any more
    // (cassette back, or a condition that cleared by itself) is started again.
    if (IsConnected() && !putBack && !cassette) return 0;
    SetState(&MeiDriver::StateStart);
    return 0;
}

// ---- entry points -------------------------------------------------------------------------------

MeiHandle MeiCreate(const drvcfg::MeiConfig* config)
{
    return CreateValidatorDriver<MeiDriver>(config, "meicontrol", &MeiDriver::StateStart, true, [](MeiDriver& d) { d.Lost(); });
}

void MeiDestroy(MeiHandle handle) { drvcommon::DestroyDriver(handle, "mei_control"); }

// In this class only StateIdle takes requests, so one queued during the start sequence or an error
// waits until the driver is idle again.
int MeiStack(MeiHandle handle) { return drvcommon::QueueState(handle, &MeiDriver::StateStack); }
int MeiReturn(MeiHandle handle) { return drvcommon::QueueState(handle, &MeiDriver::StateReturn); }
int MeiEnable(MeiHandle handle) { return drvcommon::QueueState(handle, &MeiDriver::StateEnable); }
int MeiDisable(MeiHandle handle) { return drvcommon::QueueState(handle, &MeiDriver::StateDisable); }
int MeiReset(MeiHandle handle) { return drvcommon::QueueState(handle, &MeiDriver::StateStart); }

int MeiIsConnected(MeiHandle handle) { return handle ? handle->IsConnected() : 1; }
int MeiGetNoteCode(MeiHandle handle) { return handle ? handle->NoteCode() : -1; }
// Tells only whether there is a handle: 0 with one, -1 without. The validator's condition is not
// part of the result.
int MeiGetStatus(MeiHandle handle)
{
    if (!handle) return -1;
    handle->IsConnected();   // takes and releases the status lock
    return 0;
}

} // namespace billdrv
