/*
 * Runs a ticket printer as one object with its own driver thread and offers it through plain
 * functions on a handle. A print request reserves the single job slot, goes to the device as a
 * queued line and becomes the last ticket only when the device reports it printed. Status lines
 * replace the flag word and turn into events where something changed. Caller threads and the
 * driver thread meet in the flags, job, printed mark and last ticket, which mStatusMutex guards. A
 * handle must not be used after PrinterDestroy.
 */
#include "drv/printer/TicketPrinter.h"

#include "drv/link/DriverConfig.h"
#include "drv/link/TLineDriver.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"

#include <vector>

namespace printer {

namespace {

constexpr int kStationDomain = 8;

// Stores a station parameter of this station; logged or not.
void StoreStationParam(const char* name, const std::string& value, bool logged)
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    if (!params) return;
    wsfwk_sdl2::TAppParam* p = params->CreateParam(name, value, kStationDomain, "", "", !logged);
    if (!p) return;
    // A text thrown by Save ends here as a log line, so a failed store does not undo a print
    // already queued or finished.
    try {
        p->Save(logged ? wsfwk_sdl2::TAppParam::SAVE_LOGGED : wsfwk_sdl2::TAppParam::SAVE_NOT_LOGGED);
    } catch (const char* what) {
        Logf(LOG_ERROR, 0, "TICKET: %s not stored: %s", name, what);
    }
}

std::string StationParam(const char* name)
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    wsfwk_sdl2::TAppParam* p = params ? params->GetParam(name, 15) : nullptr;
    return p ? p->GetValue() : std::string();
}

} // namespace

class TPrinterDriver : public drvlink::TLineDriver {
public:
    TPrinterDriver(const char* name, bool ithaca, const int32_t (&codes)[6], bool updateTemplates)
        : TLineDriver(name, ithaca ? "ITHACA950" : "GEN2"), mIthaca(ithaca), mUpdateTemplates(updateTemplates)
    {
        for (int i = 0; i < drvcfg::kPrinterEvents; ++i) mCodes[i] = codes[i];
        // The last ticket survives a restart through the stored parameter; without one a
        // placeholder stands in, so LastTicket is not empty at first.
        const std::string done = StationParam("TICKET_PRINT_DONE");
        mLastTicket = done.empty() ? "NO_LAST_TICKET" : done;
    }
    // The thread calls OnLine and the link hooks of this class, so it must be joined before the
    // members below are destroyed.
    ~TPrinterDriver() override { Stop(); }

    int Print(int layout, const std::vector<std::string>& texts)
    {
        if (texts.size() < 14 || texts[13].size() != 18) return -1;
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            // The check and the reservation share one lock, so two callers cannot both get the
            // slot. The job is held from here until PRINTED, a lost link or a failed Queue.
            if (!IsLinkUp() || !(mFlags & PS_READY) || (mFlags & PS_BUSY) || !mJob.empty()) return -2;
            mJob = texts[0];
        }
        // The layout goes first and the texts follow in order, so 14 texts make 15 arguments.
        std::vector<std::string> args{std::to_string(layout)};
        args.insert(args.end(), texts.begin(), texts.end());
        if (Queue(devline::Line{"PRINT", std::move(args)}) != 0) {
            // A full queue gives the reservation back; otherwise the leftover job would make later
            // prints fail with -2.
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mJob.clear();
            return -2;
        }
        if (texts[0] != kTestTicketNumber) StoreStationParam("TICKET_PRINT_TRY", texts[0], true);
        return 0;
    }

    bool Flag(int flag) const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        // Ready means more than its bit: flags 17 (ready and paper loaded) give true only with the
        // link up and no job held, and 49 (17 plus busy) gives false. Other flags are the bits of
        // the last status.
        if (flag == PS_READY) return IsLinkUp() && (mFlags & PS_READY) && !(mFlags & PS_BUSY) && mJob.empty();
        return (mFlags & flag) != 0;
    }
    bool TakePrinted()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        const bool printed = mPrinted;
        mPrinted = false;
        return printed;
    }
    std::string LastTicket() const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return mLastTicket;
    }

protected:
    void OnLinkUp() override
    {
        // Queued with always set, so a full queue does not keep the template request out.
        if (!mIthaca && mUpdateTemplates) Queue(devline::Line{"TEMPLATES", {}}, true);
    }
    void OnLinkDown() override
    {
        {
            // Zero flags make the paper read as not loaded as well as the printer not ready.
            // Dropping the job frees the slot, since its PRINTED may never come.
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mFlags = 0;
            mJob.clear();
        }
        Push(mCodes[drvcfg::PE_COMM_ERROR]);
    }

    void OnLine(const devline::Line& line) override
    {
        if (line.word == "STATUS") {
            // A status without a readable number leaves the old flags in force and raises no
            // event.
            const std::optional<int64_t> flags = devline::ParseInt(line.Arg(0));
            if (!flags) {
                Logf(LOG_WARN, 0, "%s: status without flags dropped", GetName().c_str());
                return;
            }
            int before = 0;
            {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                before = mFlags;
                mFlags = static_cast<int>(*flags);
            }
            const int now = static_cast<int>(*flags);
            // Events follow changes, not levels. With 17, 25, 1, 17 as the first statuses, 17
            // pushes operating, 25 paper low, 1 an error because the paper loaded bit is gone, and
            // the second 17 operating again.
            constexpr int kErrors = PS_HEAD_UP | PS_CHASSIS_OPEN | PS_PAPER_JAM;
            const bool errorNow = (now & kErrors) || !(now & PS_PAPER_LOADED);
            // Before the first status the flag word is 0, which lacks the paper loaded bit;
            // without mReported that would pass for an earlier error and hide the first real one.
            const bool errorBefore = mReported && ((before & kErrors) || !(before & PS_PAPER_LOADED));
            if (errorNow && !errorBefore) Push(mCodes[drvcfg::PE_ERROR]);
            if ((now & PS_READY) && !errorNow && (!mReported || !(before & PS_READY) || errorBefore))
                Push(mCodes[drvcfg::PE_OPERATING]);
            if ((now & PS_PAPER_LOW) && !(mReported && (before & PS_PAPER_LOW))) Push(mCodes[drvcfg::PE_PAPER_LOW]);
            if ((now & PS_BUSY) && !(mReported && (before & PS_BUSY))) Push(mCodes[drvcfg::PE_PRINTING]);
            mReported = true;
            return;
        }
        if (line.word == "RESETTING") {
            Push(mCodes[drvcfg::PE_RESETTING]);
            return;
        }
        if (line.word == "PRINTED") {
            std::string number;
            bool store = true;
            {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                // The line carries no number, so the ticket is taken to be the job held. Clearing
                // it here lets the next Print in.
                number = mJob;
                mJob.clear();
                mPrinted = true;
                // For the Ithaca, a PRINTED with no job held or for the same number as last time
                // is not stored again.
                if (mIthaca && (number.empty() || number == mLastTicket)) store = false;
                mLastTicket = number;
            }
            // Stored after the lock is released, so that status readers do not wait for the
            // parameter to be saved.
            if (store) StoreStationParam("TICKET_PRINT_DONE", number, false);
            Logf(LOG_INFO, 0, "%s:Ticket %s successfully printed.", mIthaca ? "ITHACA" : "GEN2",
                 MyUtils::MaskString(number).c_str());
            return;
        }
        Logf(LOG_WARN, 0, "%s: unknown line %s dropped", GetName().c_str(), line.word.c_str());
    }

private:
    const bool mIthaca;
    const bool mUpdateTemplates;
    // Indexed by the drvcfg::PE_ values and not changed after construction, so it is read without
    // the lock.
    int32_t mCodes[drvcfg::kPrinterEvents];
    bool mReported = false;   // driver thread: a status was seen since the link came up
    // Under mStatusMutex.
    int mFlags = 0;
    std::string mJob;         // the validation number of the job in progress
    bool mPrinted = false;
    std::string mLastTicket;
};

namespace {
PrinterHandle Started(TPrinterDriver* driver, const std::string& port, int baud)
{
    // On success the caller owns the driver and ends it with PrinterDestroy; on failure it is
    // deleted here and the caller sees a null handle.
    if (driver->Start(port, baud, drvlink::SerialScanList())) return driver;
    delete driver;
    return nullptr;
}
} // namespace

PrinterHandle PrinterCreateIthaca950(const std::string& port, int baud, const int32_t (&codes)[6])
{
    return Started(new TPrinterDriver("ITHACA", true, codes, false), port, baud == 0 ? 38400 : baud);
}

PrinterHandle PrinterCreateGen2(const std::string& port, int baud, bool updateTemplates, const int32_t (&codes)[6])
{
    return Started(new TPrinterDriver("GEN2", false, codes, updateTemplates), port, baud == 0 ? 9600 : baud);
}

void PrinterDestroy(PrinterHandle handle) { delete handle; }

int Ithaca950Print(PrinterHandle handle, const std::array<std::string, 14>& texts)
{
    if (!handle) return -1;
    const std::string& type = texts[6];
    // The words may stand anywhere in the type but must be in capitals: "HANDPAY RECEIPT" gives
    // layout 1, "Handpay" gives 0.
    const int layout = type.find("HANDPAY") != std::string::npos || type.find("VOID") != std::string::npos ? 1 : 0;
    return handle->Print(layout, std::vector<std::string>(texts.begin(), texts.end()));
}

int Gen2Print(PrinterHandle handle, const std::array<std::string, 16>& texts)
{
    // Print checks only the fourteenth text; the two captions after it are passed on as they are.
    return handle ? handle->Print(0, std::vector<std::string>(texts.begin(), texts.end())) : -1;
}

bool PrinterIsReady(PrinterHandle h) { return h && h->Flag(PS_READY); }
bool PrinterIsHeadUp(PrinterHandle h) { return h && h->Flag(PS_HEAD_UP); }
bool PrinterIsChassisOpen(PrinterHandle h) { return h && h->Flag(PS_CHASSIS_OPEN); }
bool PrinterIsPaperLow(PrinterHandle h) { return h && h->Flag(PS_PAPER_LOW); }
bool PrinterIsPaperLoaded(PrinterHandle h) { return h && h->Flag(PS_PAPER_LOADED); }
bool PrinterTakePrinted(PrinterHandle h) { return h && h->TakePrinted(); }
bool PrinterIsBusy(PrinterHandle h) { return h && h->Flag(PS_BUSY); }
bool PrinterIsPaperJam(PrinterHandle h) { return h && h->Flag(PS_PAPER_JAM); }
std::string PrinterGetLastTicket(PrinterHandle h) { return h ? h->LastTicket() : std::string(); }

} // namespace printer
