/*
 * Drives a GEN2 printer as a state machine: idle polls the status, and reset, print, error and
 * connect are entered from it or from one another. Other threads ask for a state through mPending,
 * which the idle step picks up. After a start, the first parsed reply leads through a check for an
 * unconfirmed ticket and a reset before the printer can count as ready. PollStatus refreshes the
 * shared status and flags under mStatusMutex, and the entry points at the end read them through
 * the handle.
 */
#include "drv/ticket/Gen2Driver.h"

#include "drv/ticket/PrinterCore.h"
#include "drv/ticket/codec/Gen2Protocol.h"

#include <optional>

namespace ticketdrv {

namespace {
// The order of the limits matters. A silent printer gives the error event at 5 s and goes to
// connect at 10 s; with the two swapped it would leave idle before the event. Likewise the hold
// time must stay below the fail time, or a ticket sent late would have no time to be confirmed.
constexpr uint32_t kGen2LostMs = 10000;       // idle: no parsed reply this long, the connect state
constexpr uint32_t kGen2NotWorkingMs = 5000;  // idle: the printer-error event
constexpr uint32_t kGen2HoldMs = 11000;       // print: a blocked ticket waits this long to be sent
constexpr uint32_t kGen2FailMs = 25000;       // print: not confirmed by then, failed
constexpr uint32_t kGen2ResetWaitMs = 2500;
constexpr int kGen2PollWaitMs = 150;
constexpr int kGen2DetectWaitMs = 1000;
constexpr int32_t kGen2LevelPlain = 0x500, kGen2LevelInfo = 0x503, kGen2LevelWarn = 0x504;
} // namespace

class Gen2Driver : public PrinterCore<Gen2Driver> {
public:
    Gen2Driver(const std::string& port, int baud, bool upload, const PrinterCodes& codes)
        : PrinterCore("gen2drv", port, baud, codes, {"gen2serial: Device file closed.", 10, true}), mUpload(upload)
    {
        // Until a status has been parsed the paper counts as loaded, so the first idle display
        // does not report it missing.
        mFlags.paperLoaded = true;
    }
    // Stops the driver before the members its state steps use are destroyed.
    ~Gen2Driver() override { Stop(); }

    // Under the status lock: the print command of the ticket.
    bool Prepare(const ticket::TicketFields& fields)
    {
        // The command is built on request and kept for StatePrint to send later; an empty one
        // means the ticket cannot be printed.
        mCommand = gen2::PrintCommand(fields);
        return !mCommand.empty();
    }
    bool Detect()
    {
        std::vector<uint8_t> reply;
        const uint8_t enq = gen2::kEnq;
        // Four bytes of any content are enough here; the reply is not parsed.
        return mLink.Transact(&enq, 1, kGen2DetectWaitMs, reply) == 0 && reply.size() >= 4;
    }

    int StateIdle();
    int StateReset();
    int StatePrint();
    int StateError();
    int StateConnect();

    // Under the status lock.
    gen2::Status mStatus;

private:
    // The status poll: the parsed flags (also stored, under the status lock), or nothing.
    std::optional<gen2::Status> PollStatus();
    void SendClear() { mLink.Write(gen2::kClearStatus); }

    const bool mUpload;
    // Driver thread.
    uint32_t mWorkingAt = 0;
    // Set while an error event has not been followed by an operating one, so an outage is reported
    // once.
    bool mErrorPushed = false;
    // Whether the current ticket's command went out; cleared on entry to StatePrint.
    bool mSent = false;
    bool mPowerUpBefore = false;
    // Under the status lock.
    std::string mCommand;
};

std::optional<gen2::Status> Gen2Driver::PollStatus()
{
    std::vector<uint8_t> reply;
    const uint8_t enq = gen2::kEnq;
    const bool answered = mLink.Transact(&enq, 1, kGen2PollWaitMs, reply) == 0;
    const std::optional<gen2::Status> s = answered ? gen2::ParseStatus(reply.data(), reply.size()) : std::nullopt;
    std::lock_guard<std::mutex> lock(mStatusMutex);
    if (!s) {
        // Without a usable reply only ready is withdrawn; the other flags and mStatus keep their
        // last known values.
        mFlags.ready = false;
        return s;
    }
    // Compared before mStatus is overwritten, so the event comes only when paper low appears, not
    // on each poll.
    if (s->paperLow && !mStatus.paperLow) Push(PE_PAPER_LOW);
    mStatus = *s;
    // Filled by position, so the order must match the members of PrinterFlags. Ready also needs no
    // waiting request and an earlier state, which keeps it false from the start until the first
    // reset is done.
    mFlags = {!s->heldBack && !s->fault && !mPending && Previous() != nullptr, s->headUp, s->chassisOpen, s->paperLow,
              !s->paperOut, s->busy, s->paperJam};
    // Kept even when later replies no longer show it, until Gen2TakeFinishedFlag takes it.
    if (s->finishedB) mFinishedLatch = true;
    return s;
}

int Gen2Driver::StateIdle()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            // A request left over from before is dropped; otherwise the check below would act on
            // it at once.
            mPending = nullptr;
        }
        if (Previous()) Push(PE_OPERATING);
        bool paperLoaded;
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            paperLoaded = mFlags.paperLoaded;
        }
        ShowIdle(true, paperLoaded);
        mFiles.Write("version", "generic");
        // Both clocks start at entry, so time spent in other states does not count as silence or
        // fault.
        mWorkingAt = r.last = drvcommon::Now();
        mErrorPushed = false;
    }
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        // Requests are taken before the poll, so a waiting one is not delayed by a slow reply.
        if (mPending) {
            SetState(mPending);
            return 0;
        }
    }
    if (const std::optional<gen2::Status> s = PollStatus()) {
        r.last = drvcommon::Now();
        if (!Previous()) {
            // The first reply after a start: was the ticket tried last finished before the power went?
            CheckLostTicket(s->Finished(), "GEN2:Seems that ticket %s was printed OK.", "GEN2: No unconfirmed tickets pending...");
            std::lock_guard<std::mutex> lock(mStatusMutex);
            // Only noted here; the next idle step makes the change.
            mPending = &Gen2Driver::StateReset;
            return 0;
        }
        SendClear();
        ShowIdle(false, !s->paperOut);
        if (s->powerUp && !mPowerUpBefore) Logf(kGen2LevelPlain, 0, "GEN2: Printer was reset or power supply reset...");
        mPowerUpBefore = s->powerUp;
        for (const char* warning : gen2::WarningTexts(*s)) Logf(kGen2LevelWarn, 0, "%s", warning);
        // A printer without paper cannot print a ticket: it does not count as working, so the
        // station hears of it as a printer error (the paper not loaded) as it does of a fault.
        if (!s->fault && !s->paperOut) {
            // Operating is pushed again only after an error was reported, not on each good poll.
            if (mErrorPushed) Push(PE_OPERATING);
            mErrorPushed = false;
            mWorkingAt = drvcommon::Now();
        }
    }
    // Any parsed reply renews r.last, but only one without fault and with paper renews mWorkingAt.
    // A printer that answers without paper therefore gives the error event after 5 s yet does not
    // go to connect.
    if (drvcommon::Elapsed(r.last, kGen2LostMs)) {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mPending = &Gen2Driver::StateConnect;
        return 0;
    }
    if (drvcommon::Elapsed(mWorkingAt, kGen2NotWorkingMs) && !mErrorPushed) {
        Push(PE_PRINTER_ERROR);
        mErrorPushed = true;
    }
    Pause(100);
    return 0;
}

int Gen2Driver::StateReset()
{
    bool entered;
    Record(&entered);
    // The whole reset is done in the entry step. Where a Pause returns false the step ends without
    // choosing a next state.
    if (!entered) return 0;
    Push(PE_RESETTING);
    mFiles.Write("status", "RESETTING");
    mLink.Write(gen2::kResetPrinter);
    if (!Pause(kGen2ResetWaitMs)) return 0;
    if (mUpload) {
        for (const char* text : gen2::kTemplates) {
            mLink.Write(text);
            if (!Pause(100)) return 0;
        }
    }
    std::vector<uint8_t> reply;
    // The reply is not looked at: a printer that stays silent goes on to idle too, where the lost
    // limit catches it.
    mLink.Transact(gen2::SerialSetting(mBaud), 100, reply);
    SetState(&Gen2Driver::StateIdle);
    return 0;
}

int Gen2Driver::StatePrint()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        mSent = false;
        mFiles.Write("status", "PRINTING");
    }
    const std::string number = Field1();
    // Both limits count from entry, not from sending. A ticket sent at 3 s has 22 s left to be
    // confirmed, and one still unsent at 11 s is no longer sent and fails at 25 s.
    if (!mSent && !drvcommon::Elapsed(r.entry, kGen2HoldMs)) {
        PollStatus();
        bool blocked;
        std::string command;
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            blocked = mStatus.Blocking();   // from the latest parsed reply
            // Copied under the lock because Prepare may replace it, and so that the write below
            // runs without the lock.
            command = mCommand;
        }
        if (blocked) {
            PollStatus();
            Pause(1000);
            return 0;
        }
        SendClear();
        // The number is stored before the command goes out, so that if the power fails during
        // printing the check after the next start can find it.
        StorePrintTry(number);
        // A failed write leaves mSent false, so the next step tries again while the hold time
        // lasts.
        if (mLink.Write(command) > 0) {
            mSent = true;
            Push(PE_PRINTING);
            return 0;
        }
    } else if (mSent) {
        const std::optional<gen2::Status> s = PollStatus();
        if (s && s->Finished()) {
            Confirm(number, "GEN2:Ticket %s successfully printed.");
            SendClear();
            SetState(&Gen2Driver::StateIdle);
            return 0;
        }
    }
    if (drvcommon::Elapsed(r.entry, kGen2FailMs)) {
        Logf(kGen2LevelInfo, 0, "GEN2:Ticket %s print ERROR.", Masked(number).c_str());
        SetState(&Gen2Driver::StateError);
    }
    return 0;
}

int Gen2Driver::StateError()
{
    bool entered;
    Record(&entered);
    if (entered) {
        Push(PE_PRINTER_ERROR);
        mFiles.Write("status", "ERROR");
    }
    const std::optional<gen2::Status> s = PollStatus();
    // Silence is not enough to leave: a parsed, non-blocking reply is needed, and there is no time
    // limit. The way back to idle goes through a reset.
    if (s && !s->Blocking()) {
        SetState(&Gen2Driver::StateReset);
        return 0;
    }
    Pause(100);
    return 0;
}

int Gen2Driver::StateConnect() { return ConnectStep(&Gen2Driver::StateReset, 0); }

// ---- entry points -------------------------------------------------------------------------------

Gen2Handle Gen2Create(const std::string& port, int baud, bool uploadTemplates, const PrinterCodes& codes)
{
    // Refused before a driver is created, so there is nothing to clean up.
    if (port.empty()) return nullptr;
    return CreatePrinter<Gen2Driver>(
        "gen2drv", [&] { return new Gen2Driver(port, baud, uploadTemplates, codes); }, &Gen2Driver::StateIdle);
}

void Gen2Destroy(Gen2Handle handle) { drvcommon::DestroyDriver(handle, "gen2drv"); }

int Gen2Print(Gen2Handle handle, const ticket::TicketFields& fields) { return handle ? handle->Print(fields) : -1; }
int Gen2Reprint(Gen2Handle handle) { return Reprint(handle); }
int Gen2SetValidationNumber(Gen2Handle handle, const std::string& number) { return SetValidationNumber(handle, number); }
int Gen2IsRequestPending(Gen2Handle handle) { return RequestPending(handle); }

bool Gen2IsReady(Gen2Handle h) { return ReadFlag(h, &PrinterFlags::ready); }
bool Gen2IsHeadUp(Gen2Handle h) { return ReadFlag(h, &PrinterFlags::headUp); }
bool Gen2IsChassisOpen(Gen2Handle h) { return ReadFlag(h, &PrinterFlags::chassisOpen); }
bool Gen2IsPaperLow(Gen2Handle h) { return ReadFlag(h, &PrinterFlags::paperLow); }
bool Gen2IsPaperLoaded(Gen2Handle h) { return ReadFlag(h, &PrinterFlags::paperLoaded); }
bool Gen2IsBusy(Gen2Handle h) { return ReadFlag(h, &PrinterFlags::busy); }
bool Gen2IsPaperJam(Gen2Handle h) { return ReadFlag(h, &PrinterFlags::paperJam); }
// The printed mark and the finished latch below are separate; taking one leaves the other set.
bool Gen2TakeTicketPrinted(Gen2Handle h) { return TakeFlag(h, &Gen2Driver::mPrinted); }
bool Gen2TakeFinishedFlag(Gen2Handle h) { return TakeFlag(h, &Gen2Driver::mFinishedLatch); }
std::string Gen2GetLastTicket(Gen2Handle h) { return LastTicket(h); }

} // namespace ticketdrv
