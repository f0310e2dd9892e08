#include "drv/ticket/Gen2Driver.h"

#include "drv/common/AutoPortScan.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "drv/ticket/PrinterLink.h"
#include "drv/ticket/TicketRecord.h"
#include "drv/ticket/codec/Gen2Protocol.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/platform/DeviceEventSink.h"

#include <mutex>
#include <optional>
#include <utility>

namespace ticketdrv {

namespace {
constexpr uint32_t kGen2PassMs = 2;
constexpr uint32_t kGen2LostMs = 10000;       // idle: no parsed reply this long, the connect state
constexpr uint32_t kGen2NotWorkingMs = 5000;  // idle: the printer-error event
constexpr uint32_t kGen2HoldMs = 11000;       // print: a blocked ticket waits this long to be sent
constexpr uint32_t kGen2FailMs = 25000;       // print: not confirmed by then, failed
constexpr uint32_t kGen2ResetWaitMs = 2500;
constexpr int kGen2PollWaitMs = 150;
constexpr int kGen2DetectWaitMs = 1000;
constexpr int32_t kGen2LevelPlain = 0x500, kGen2LevelNote = 0x501, kGen2LevelInfo = 0x503, kGen2LevelWarn = 0x504;
enum Gen2Event { GE_OPERATING, GE_RESETTING, GE_COMM_ERROR, GE_PRINTER_ERROR, GE_PRINTING, GE_PAPER_LOW };
const std::vector<std::string> kGen2Ports = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyS0", "/dev/ttyS1",
                                             "/dev/ttyS2",   "/dev/ttyS3",   "/dev/ttyUSB3", "/dev/ttyUSB4", "/dev/ttyS4"};
} // namespace

class Gen2Driver : public drvcommon::DriverCore<Gen2Driver> {
public:
    Gen2Driver(const std::string& port, int baud, bool upload, const PrinterCodes& codes)
        : DriverCore("gen2drv", kGen2PassMs), mPort(port.substr(0, 99)), mBaud(PrinterBaud(baud)), mUpload(upload),
          mCodes(codes)
    {
        const std::string done = LoadPrintDone();
        mLastTicket = done.empty() ? ticket::kNoLastTicket : done;
        mFiles.Write("version", "Connecting..");
    }
    ~Gen2Driver() override { Stop(); }

    // Create: the port opened (a fixed one) or searched ("AUTO"); false when the search found none.
    bool Open()
    {
        if (!drvcommon::IsAutoPort(mPort)) {
            mLink.Open(mPort, mBaud);
            return true;
        }
        const std::string found = drvcommon::AutoPortScan("gen2drv", kGen2Ports, mFiles, [this](const std::string& p) {
            if (!mLink.Open(p, mBaud)) return false;
            if (Detect()) return true;
            mLink.Close();
            return false;
        });
        if (found.empty()) return false;
        mPort = found;
        return true;
    }

    int Print(const ticket::TicketFields& fields);
    int Reprint();
    void SetValidationNumber(const std::string& number)
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mFields.Field(1) = number;
    }
    bool Pending()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return mPending != nullptr;
    }
    template <class Read>
    auto Get(Read read)
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return read(*this);
    }

    int StateIdle();
    int StateReset();
    int StatePrint();
    int StateError();
    int StateConnect();

    // Under mStatusMutex (Get).
    gen2::Status mFlags;
    bool mReady = false;
    bool mPaperLoaded = true;
    bool mPrinted = false;
    bool mFinishedLatch = false;
    std::string mLastTicket;

private:
    void Push(Gen2Event e)
    {
        if (mCodes.code[e] != 0) MyUtils::DeviceEvents().Push(mCodes.code[e], 0, 0);
    }
    bool Detect()
    {
        std::vector<uint8_t> reply;
        const uint8_t enq = gen2::kEnq;
        return mLink.Transact(&enq, 1, kGen2DetectWaitMs, reply) == 0 && reply.size() >= 4;
    }
    // The status poll: the parsed flags (also stored, under the status lock), or nothing.
    std::optional<gen2::Status> PollStatus();
    void SendClear() { mLink.Write(gen2::kClearStatus); }
    std::string Masked(const std::string& number) const { return MyUtils::MaskString(number); }

    std::string mPort;
    const int mBaud;
    const bool mUpload;
    const PrinterCodes mCodes;
    PrinterLink mLink{{"gen2serial: Device file closed.", 10, true}};
    drvcommon::DeviceStatusFiles mFiles{"ticket"};

    // Driver thread: the state records beyond the common one.
    uint32_t mWorkingAt = 0;
    bool mErrorPushed = false;
    bool mSent = false;
    bool mPowerUpBefore = false;

    // Under mStatusMutex.
    std::mutex mStatusMutex;
    State mPending = nullptr;
    ticket::TicketFields mFields;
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
        mReady = false;
        return s;
    }
    if (s->paperLow && !mFlags.paperLow) Push(GE_PAPER_LOW);
    mFlags = *s;
    mPaperLoaded = !s->paperOut;
    if (s->finishedB) mFinishedLatch = true;
    mReady = !s->heldBack && !s->fault && !mPending && Previous() != nullptr;
    return s;
}

int Gen2Driver::Print(const ticket::TicketFields& fields)
{
    if (!ticket::IsBarcode(fields.Field(14))) {
        Logf(LOG_WARN, 0, "gen2drv: ticket %s refused: the barcode is not 18 digits", Masked(fields.Field(1)).c_str());
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        if (!mReady || mPending) return -2;
        std::string command = gen2::PrintCommand(fields);
        if (command.empty()) {
            Logf(LOG_WARN, 0, "gen2drv: ticket %s refused: its print command passes %zu bytes", Masked(fields.Field(1)).c_str(),
                 gen2::kPrintRoom);
            return -1;
        }
        mCommand = std::move(command);
        mFields = fields;
        mFields.Field(15).clear();
        mFields.Field(16).clear();
        mPending = &Gen2Driver::StatePrint;
        mReady = false;
    }
    StorePrintTry(fields.Field(1));
    return 0;
}

int Gen2Driver::Reprint()
{
    std::lock_guard<std::mutex> lock(mStatusMutex);
    if (mFields.Field(1).empty() && mFields.Field(2).empty() && mFields.Field(3).empty()) return -3;
    if (!mReady || mPending) return -2;
    mPending = &Gen2Driver::StatePrint;
    mReady = false;
    return 0;
}

int Gen2Driver::StateIdle()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mPending = nullptr;
        }
        if (Previous()) Push(GE_OPERATING);
        mFiles.Write("status", "OK");
        mFiles.Write("version", "generic");
        mWorkingAt = r.last = drvcommon::Now();
        mErrorPushed = false;
    }
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        if (mPending) {
            SetState(mPending);
            return 0;
        }
    }
    if (const std::optional<gen2::Status> s = PollStatus()) {
        r.last = drvcommon::Now();
        if (!Previous()) {
            // The first reply after a start: was the ticket tried last finished before the power went?
            const std::string tried = s->Finished() ? LoadPrintTry() : std::string();
            if (!tried.empty()) {
                {
                    std::lock_guard<std::mutex> lock(mStatusMutex);
                    mLastTicket = tried;
                }
                StorePrintDone(tried);
                Logf(kGen2LevelInfo, 0, "GEN2:Seems that ticket %s was printed OK.", Masked(tried).c_str());
            } else {
                Logf(kGen2LevelNote, 0, "GEN2: No unconfirmed tickets pending...");
            }
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mPending = &Gen2Driver::StateReset;
            return 0;
        }
        SendClear();
        if (s->powerUp && !mPowerUpBefore) Logf(kGen2LevelPlain, 0, "GEN2: Printer was reset or power supply reset...");
        mPowerUpBefore = s->powerUp;
        for (const char* warning : gen2::WarningTexts(*s)) Logf(kGen2LevelWarn, 0, "%s", warning);
        if (!s->fault) {
            if (mErrorPushed) Push(GE_OPERATING);
            mErrorPushed = false;
            mWorkingAt = drvcommon::Now();
        }
    }
    if (drvcommon::Elapsed(r.last, kGen2LostMs)) {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        mPending = &Gen2Driver::StateConnect;
        return 0;
    }
    if (drvcommon::Elapsed(mWorkingAt, kGen2NotWorkingMs) && !mErrorPushed) {
        Push(GE_PRINTER_ERROR);
        mErrorPushed = true;
    }
    Pause(100);
    return 0;
}

int Gen2Driver::StateReset()
{
    bool entered;
    Record(&entered);
    if (!entered) return 0;
    Push(GE_RESETTING);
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
    std::string number;
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        number = mFields.Field(1);
    }
    if (!mSent && !drvcommon::Elapsed(r.entry, kGen2HoldMs)) {
        PollStatus();
        bool blocked;
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            blocked = mFlags.Blocking();
        }
        if (blocked) {
            PollStatus();
            Pause(1000);
            return 0;
        }
        SendClear();
        StorePrintTry(number);
        std::string command;
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            command = mCommand;
        }
        if (mLink.Write(command) > 0) {
            mSent = true;
            Push(GE_PRINTING);
            return 0;
        }
    } else if (mSent) {
        const std::optional<gen2::Status> s = PollStatus();
        if (s && s->Finished()) {
            StorePrintDone(number);
            {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                mLastTicket = number;
                mPrinted = true;
            }
            Logf(kGen2LevelInfo, 0, "GEN2:Ticket %s successfully printed.", Masked(number).c_str());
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
        Push(GE_PRINTER_ERROR);
        mFiles.Write("status", "ERROR");
    }
    const std::optional<gen2::Status> s = PollStatus();
    if (s && !s->Blocking()) {
        SetState(&Gen2Driver::StateReset);
        return 0;
    }
    Pause(100);
    return 0;
}

int Gen2Driver::StateConnect()
{
    bool entered;
    Record(&entered);
    if (entered) {
        Push(GE_COMM_ERROR);
        mFiles.Write("status", "ERROR");
        mFiles.Write("version", "Connecting..");
    }
    mLink.Close();
    if (!Pause(500)) return 0;
    if (mLink.Open(mPort, mBaud) && Detect()) SetState(&Gen2Driver::StateReset);
    return 0;
}

// ---- entry points -------------------------------------------------------------------------------

Gen2Handle Gen2Create(const std::string& port, int baud, bool uploadTemplates, const PrinterCodes& codes)
{
    if (port.empty()) return nullptr;
    try {
        auto* driver = new Gen2Driver(port, baud, uploadTemplates, codes);
        if (!driver->Open()) {
            delete driver;
            return nullptr;
        }
        driver->Start(&Gen2Driver::StateIdle);
        drvcommon::PrintLine("gen2drv: Thread started.");
        return driver;
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "gen2drv: cannot create the driver: %s", e.what());
        return nullptr;
    }
}

void Gen2Destroy(Gen2Handle handle) { drvcommon::DestroyDriver(handle, "gen2drv"); }

int Gen2Print(Gen2Handle handle, const ticket::TicketFields& fields) { return handle ? handle->Print(fields) : -1; }
int Gen2Reprint(Gen2Handle handle) { return handle ? handle->Reprint() : -1; }
int Gen2SetValidationNumber(Gen2Handle handle, const std::string& number)
{
    if (!handle) return 1;
    handle->SetValidationNumber(number);
    return 0;
}
int Gen2IsRequestPending(Gen2Handle handle)
{
    if (!handle) return -1;
    return handle->Pending() ? -2 : 0;
}

bool Gen2IsReady(Gen2Handle h) { return h && h->Get([](Gen2Driver& d) { return d.mReady; }); }
bool Gen2IsHeadUp(Gen2Handle h) { return h && h->Get([](Gen2Driver& d) { return d.mFlags.headUp; }); }
bool Gen2IsChassisOpen(Gen2Handle h) { return h && h->Get([](Gen2Driver& d) { return d.mFlags.chassisOpen; }); }
bool Gen2IsPaperLow(Gen2Handle h) { return h && h->Get([](Gen2Driver& d) { return d.mFlags.paperLow; }); }
bool Gen2IsPaperLoaded(Gen2Handle h) { return h && h->Get([](Gen2Driver& d) { return d.mPaperLoaded; }); }
bool Gen2IsBusy(Gen2Handle h) { return h && h->Get([](Gen2Driver& d) { return d.mFlags.busy; }); }
bool Gen2IsPaperJam(Gen2Handle h) { return h && h->Get([](Gen2Driver& d) { return d.mFlags.paperJam; }); }
bool Gen2TakeTicketPrinted(Gen2Handle h)
{
    return h && h->Get([](Gen2Driver& d) { return std::exchange(d.mPrinted, false); });
}
bool Gen2TakeFinishedFlag(Gen2Handle h)
{
    return h && h->Get([](Gen2Driver& d) { return std::exchange(d.mFinishedLatch, false); });
}
std::string Gen2GetLastTicket(Gen2Handle h)
{
    return h ? h->Get([](Gen2Driver& d) { return d.mLastTicket; }) : std::string();
}

} // namespace ticketdrv
