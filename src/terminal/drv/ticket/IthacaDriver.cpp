/*
 * Drives an Ithaca 950 from one driver thread, while callers on other threads leave requests and
 * read results under the status lock. An accepted ticket waits in the pending slot until the idle
 * state takes it; the print state composes and writes it, and idle then watches the status replies
 * for the finish report. Silence in reset or idle leads to the connect state, and both connect and
 * error lead back through reset, which also records a ticket finished before a restart. Each state
 * function makes one short pass and returns, so longer timeouts are measured across passes.
 */
#include "drv/ticket/IthacaDriver.h"

#include "drv/ticket/PrinterCore.h"
#include "drv/ticket/codec/IthacaProtocol.h"

#include <optional>

namespace ticketdrv {

namespace {
constexpr uint32_t kIthacaLostMs = 5000;        // idle: no reply this long, the connect state
constexpr uint32_t kIthacaNotWorkingMs = 5000;  // idle: the printer-error event
constexpr uint32_t kIthacaVersionMs = 5000;     // reset: the version unanswered this long, the error state
constexpr int kIthacaPollWaitMs = 50;
constexpr int kIthacaDetectWaitMs = 100;
constexpr int32_t kIthacaLevelNote = 0x501, kIthacaLevelError = 0x505;
} // namespace

class IthacaDriver : public PrinterCore<IthacaDriver> {
public:
    IthacaDriver(const std::string& port, int baud, const PrinterCodes& codes)
        : PrinterCore("ithacadrv", port, baud, codes, {"ithacadrv: Device file closed.", 1000, false})
    {
    }
    // Stop is called here and not left to a base destructor, because the state functions use
    // members of this class, which are already destroyed when a base destructor runs.
    ~IthacaDriver() override { Stop(); }

    // Under the status lock: the layout of the ticket, which must compose within the room.
    bool Prepare(const ticket::TicketFields& fields)
    {
        mLayout = ithaca::MakeLayout(ticket::IsHandpayOrVoid(fields.Field(7)));
        // The composed bytes are dropped, as this is only the fit test. StatePrint composes again,
        // since SetValidationNumber may change field 1 after the request was accepted.
        return !ithaca::Compose(mLayout, fields).empty();
    }
    // A port that opens may have another device on it, so the reply must have at least four bytes,
    // the least that Status accepts too.
    bool Detect()
    {
        std::vector<uint8_t> reply;
        return mLink.Transact(&ithaca::kEnq, 1, kIthacaDetectWaitMs, reply) == 0 && reply.size() >= 4;
    }

    int StateReset();
    int StateIdle();
    int StatePrint();
    int StateError();
    int StateConnect();

    // Under the status lock.
    std::string mVersion;

private:
    // ENQ: the status bytes, or nothing for no reply or one shorter than four bytes.
    std::optional<ithaca::Status> Status()
    {
        std::vector<uint8_t> reply;
        if (mLink.Transact(&ithaca::kEnq, 1, kIthacaPollWaitMs, reply) < 0) return std::nullopt;
        return ithaca::ParseStatus(reply.data(), reply.size());
    }
    void SendClear() { mLink.Write(ithaca::kClear, sizeof ithaca::kClear); }

    // Driver thread.
    uint32_t mWorkingAt = 0;
    // Limits the printer-error event to one per outage; a working reply or a new entry to idle
    // clears it.
    bool mErrorPushed = false;
    // Under the status lock.
    ithaca::Layout mLayout{};
    // The previous reply, kept across states, so that paper low is pushed when its bit turns on
    // and not at every poll or return to idle.
    ithaca::Status mStatus;
};

int IthacaDriver::StateReset()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        Push(PE_RESETTING);
        mFiles.Write("status", "RESETTING");
    }
    const std::optional<ithaca::Status> s = Status();
    if (!s) {
        SetState(&IthacaDriver::StateConnect);
        return 0;
    }
    if (s->FinishedA() || s->FinishedB()) SendClear();
    // The finish bits come from the reply read before the clear was sent, so the check does not
    // depend on what the printer reports afterwards.
    CheckLostTicket(s->FinishedA() || s->FinishedB(), "ITHACA:Seems that ticket %s was printed OK.",
                    "ITHACA:No unconfirmed tickets pending...");
    std::vector<uint8_t> reply;
    if (mLink.Transact(ithaca::kClearAndVersion, sizeof ithaca::kClearAndVersion, kIthacaPollWaitMs, reply) == 0) {
        // A result of 0 from Transact guarantees at least one byte, so reply[0] exists; a one-byte
        // reply gets 0 as its second byte.
        const uint8_t first = reply[0], second = reply.size() > 1 ? reply[1] : 0;
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mVersion = std::string{static_cast<char>(first), static_cast<char>(second)};
        }
        mFiles.Write("version", ithaca::VersionText(first, second));
        SetState(&IthacaDriver::StateIdle);
        return 0;
    }
    // The time runs from entry to the state, not from the last request, so the one-second pauses
    // between attempts count towards the 5000 ms.
    if (drvcommon::Elapsed(r.entry, kIthacaVersionMs)) {
        SetState(&IthacaDriver::StateError);
        return 0;
    }
    Pause(1000);
    return 0;
}

int IthacaDriver::StateIdle()
{
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        if (mPending) {
            // The slot is emptied and ready cleared under one lock. A poll may have set ready
            // again after Print cleared it, and with the slot empty a second ticket would then be
            // accepted before this one is sent.
            SetState(std::exchange(mPending, nullptr));
            mFlags.ready = false;
            return 0;
        }
    }
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        Push(PE_OPERATING);
        ShowIdle(true, true);   // this call's status reply shows the paper
        // Both timers start afresh, so time spent in other states does not count as silence or as
        // not working.
        mWorkingAt = r.last = drvcommon::Now();
        mErrorPushed = false;
    }
    const std::optional<ithaca::Status> s = Status();
    if (s) {
        r.last = drvcommon::Now();
        std::string confirmed;
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            if (s->PaperLow() && !mStatus.PaperLow()) Push(PE_PAPER_LOW);
            mStatus = *s;
            // The order must match the declaration of PrinterFlags: all seven are bool, so the
            // compiler would not notice two swapped values.
            mFlags = {s->Ready(), s->HeadUp(), s->ChassisOpen(), s->PaperLow(), s->PaperLoaded(), s->Busy(), s->PaperJam()};
            if (s->FinishedA()) mFinishedLatch = true;
            if (s->FinishedB()) mPrinted = true;
            const std::string& number = mFields.Field(1);
            // A finish report for the number already in mLastTicket still sets the printed flag
            // but is not recorded or logged again, which covers a repeated report and a reprint
            // under the same number.
            if (s->FinishedB() && !number.empty() && number != mLastTicket) confirmed = number;
        }
        ShowIdle(false, s->PaperLoaded());
        // Confirm locks the status mutex itself, and that mutex is not recursive, so the number is
        // carried out of the locked block first.
        if (!confirmed.empty()) Confirm(confirmed, "ITHACA:Ticket %s successfully printed.");
        if (s->FinishedB()) SendClear();
        // A printer without paper cannot print a ticket: it does not count as working.
        if ((s->Ready() || s->Busy()) && s->PaperLoaded()) {
            if (mErrorPushed) Push(PE_OPERATING);
            mErrorPushed = false;
            mWorkingAt = drvcommon::Now();
        }
    } else {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mFlags.ready = false;
    }
    // Any valid reply renews this timer, while mWorkingAt needs a ready or busy printer with
    // paper. A printer out of paper therefore stays in idle and gets the error event; only a
    // silent one is reconnected.
    if (drvcommon::Elapsed(r.last, kIthacaLostMs)) {
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mFlags.ready = false;
        }
        SetState(&IthacaDriver::StateConnect);
        return 0;
    }
    if (drvcommon::Elapsed(mWorkingAt, kIthacaNotWorkingMs) && !mErrorPushed) {
        Push(PE_PRINTER_ERROR);
        mErrorPushed = true;
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mFlags.ready = false;
    }
    // With the 50 ms wait and about 100 ms to see that the reply has ended, an answered pass takes
    // some 350 ms, which is about how long a new request may wait.
    Pause(200);
    return 0;
}

int IthacaDriver::StatePrint()
{
    bool entered;
    Record(&entered);
    if (!entered) return 0;
    Push(PE_PRINTING);
    mFiles.Write("status", "PRINTING");
    std::vector<uint8_t> ticket;
    std::string number;
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        ticket = ithaca::Compose(mLayout, mFields);
        number = mFields.Field(1);
    }
    // The request has already left the slot, so a failed write is logged and not repeated. A write
    // that stalls partway also counts as failed.
    if (ticket.empty() || mLink.Write(ticket.data(), ticket.size()) <= 0) {
        Logf(kIthacaLevelError, 0, "ITHACA:Can not write to printer(%s).", Masked(number).c_str());
    } else {
        // Stored again although Print did so, because the number may have changed since then and
        // Reprint stores none.
        StorePrintTry(number);
        Logf(kIthacaLevelNote, 0, "ITHACA:Ticket %s sent to printer.", Masked(number).c_str());
    }
    SetState(&IthacaDriver::StateIdle);
    return 0;
}

int IthacaDriver::StateError()
{
    bool entered;
    Record(&entered);
    if (entered) {
        Push(PE_PRINTER_ERROR);
        mFiles.Write("status", "ERROR");
    }
    std::vector<uint8_t> reply;
    // An answered probe is the only way out of this state; any other reply, or none, leads to
    // another try.
    if (mLink.Transact(ithaca::kErrorProbe, sizeof ithaca::kErrorProbe, 100, reply) == 0 &&
        ithaca::ProbeAnswered(reply.data(), reply.size())) {
        SetState(&IthacaDriver::StateReset);
        return 0;
    }
    Pause(100);
    return 0;
}

// A port that opens but stays silent costs about 900 ms a try: 500 before opening, 300 in Detect
// and 100 after it.
int IthacaDriver::StateConnect() { return ConnectStep(&IthacaDriver::StateReset, 100); }

// ---- entry points -------------------------------------------------------------------------------

IthacaHandle IthacaCreate(const std::string& port, int baud, const PrinterCodes& codes)
{
    if (port.empty()) return nullptr;
    // Starting in reset also suits a fixed port that failed to open: the status request fails
    // without a link and the thread moves on to connect.
    return CreatePrinter<IthacaDriver>(
        "ithacadrv", [&] { return new IthacaDriver(port, baud, codes); }, &IthacaDriver::StateReset);
}

void IthacaDestroy(IthacaHandle handle) { drvcommon::DestroyDriver(handle, "ithacadrv"); }

int IthacaPrint(IthacaHandle handle, const ticket::TicketFields& fields) { return handle ? handle->Print(fields) : -1; }
int IthacaReprint(IthacaHandle handle) { return Reprint(handle); }
int IthacaSetValidationNumber(IthacaHandle handle, const std::string& number) { return SetValidationNumber(handle, number); }
int IthacaIsRequestPending(IthacaHandle handle) { return RequestPending(handle); }
int IthacaGetVersion(IthacaHandle handle, std::string& version)
{
    if (!handle) return -1;
    // Empty until a reset has received the version; without a handle the caller's string is left
    // unchanged.
    version = handle->Get([](IthacaDriver& d) { return d.mVersion; });
    return 0;
}

bool IthacaIsReady(IthacaHandle h) { return ReadFlag(h, &PrinterFlags::ready); }
bool IthacaIsHeadUp(IthacaHandle h) { return ReadFlag(h, &PrinterFlags::headUp); }
bool IthacaIsChassisOpen(IthacaHandle h) { return ReadFlag(h, &PrinterFlags::chassisOpen); }
bool IthacaIsPaperLow(IthacaHandle h) { return ReadFlag(h, &PrinterFlags::paperLow); }
bool IthacaIsPaperLoaded(IthacaHandle h) { return ReadFlag(h, &PrinterFlags::paperLoaded); }
bool IthacaIsBusy(IthacaHandle h) { return ReadFlag(h, &PrinterFlags::busy); }
bool IthacaIsPaperJam(IthacaHandle h) { return ReadFlag(h, &PrinterFlags::paperJam); }
// Reading clears the flag under the lock, so with several callers only one sees each setting.
bool IthacaTakeTicketPrinted(IthacaHandle h) { return TakeFlag(h, &IthacaDriver::mPrinted); }
bool IthacaTakeFinishedFlag(IthacaHandle h) { return TakeFlag(h, &IthacaDriver::mFinishedLatch); }
std::string IthacaGetLastTicket(IthacaHandle h) { return LastTicket(h); }

} // namespace ticketdrv
