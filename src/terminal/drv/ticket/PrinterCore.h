#pragma once
// What the GEN2 and Ithaca 950 drivers share (private to drv/ticket): the thread of state
// functions with a 2 ms pass, the one pending-request slot (a request is refused, not queued, while
// one is pending), the ticket fields, the status flags the getters read, the last ticket and the
// printed flag under the status lock, the six event codes, the printer link and "ticket.*" files.
#include "drv/common/AutoPortScan.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "drv/ticket/Gen2Driver.h"
#include "drv/ticket/PrinterLink.h"
#include "drv/ticket/TicketRecord.h"
#include "drv/ticket/codec/TicketFields.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/platform/DeviceEventSink.h"

#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ticketdrv {

enum PrinterEvent { PE_OPERATING, PE_RESETTING, PE_COMM_ERROR, PE_PRINTER_ERROR, PE_PRINTING, PE_PAPER_LOW };

// The flags behind the getters, as each driver reads them from its printer's replies.
struct PrinterFlags {
    bool ready = false, headUp = false, chassisOpen = false, paperLow = false, paperLoaded = false, busy = false,
         paperJam = false;
};

template <class Driver>
class PrinterCore : public drvcommon::DriverCore<Driver> {
public:
    PrinterCore(const char* name, const std::string& port, int baud, const PrinterCodes& codes,
                const PrinterLinkSettings& link)
        : drvcommon::DriverCore<Driver>(name, 2), mName(name), mPort(port.substr(0, 99)), mBaud(PrinterBaud(baud)),
          mCodes(codes), mLink(link)
    {
        const std::string done = LoadPrintDone();
        mLastTicket = done.empty() ? ticket::kNoLastTicket : done;
        mFiles.Write("version", "Connecting..");
    }

    // Accepts a ticket: -1 for a barcode that is not 18 digits or a ticket the driver cannot
    // prepare (Driver::Prepare, under the status lock), -2 when not ready or a request is pending.
    int Print(const ticket::TicketFields& fields)
    {
        if (!ticket::IsBarcode(fields.Field(14))) {
            Logf(LOG_WARN, 0, "%s: ticket %s refused: the barcode is not 18 digits", mName, Masked(fields.Field(1)).c_str());
            return -1;
        }
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            if (!mFlags.ready || mPending) return -2;
            if (!static_cast<Driver*>(this)->Prepare(fields)) {
                Logf(LOG_WARN, 0, "%s: ticket %s refused: it does not fit the printer's command room", mName,
                     Masked(fields.Field(1)).c_str());
                return -1;
            }
            mFields = fields;
            mFields.Field(15).clear();
            mFields.Field(16).clear();
            mPending = &Driver::StatePrint;
            mFlags.ready = false;
        }
        StorePrintTry(fields.Field(1));
        return 0;
    }
    int Reprint()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        if (mFields.Field(1).empty() && mFields.Field(2).empty() && mFields.Field(3).empty()) return -3;
        if (!mFlags.ready || mPending) return -2;
        mPending = &Driver::StatePrint;
        mFlags.ready = false;
        return 0;
    }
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
        return read(static_cast<Driver&>(*this));
    }

    // Create: a fixed port opened (its failure left to the driver's states), "AUTO" searched with
    // the driver's presence query (Driver::Detect); false when the search found none.
    bool Open(const std::vector<std::string>& candidates)
    {
        if (!drvcommon::IsAutoPort(mPort)) {
            mLink.Open(mPort, mBaud);
            return true;
        }
        const std::string found = drvcommon::AutoPortScan(mName, candidates, mFiles, [this](const std::string& p) {
            if (!mLink.Open(p, mBaud)) return false;
            if (static_cast<Driver*>(this)->Detect()) return true;
            mLink.Close();
            return false;
        });
        if (found.empty()) return false;
        mPort = found;
        return true;
    }

    const char* const mName;
    // Under mStatusMutex (Get).
    PrinterFlags mFlags;
    bool mPrinted = false;
    bool mFinishedLatch = false;
    std::string mLastTicket;

    using State = typename drvcommon::DriverCore<Driver>::State;

protected:
    void Push(PrinterEvent e)
    {
        if (mCodes.code[e] != 0) MyUtils::DeviceEvents().Push(mCodes.code[e], 0, 0);
    }
    static std::string Masked(const std::string& number) { return MyUtils::MaskString(number); }
    // The power-loss check: a finished ticket at the printer makes the number tried last the last
    // ticket and "TICKET_PRINT_DONE"; logged with the driver's texts.
    void CheckLostTicket(bool finished, const char* printedText, const char* noneText)
    {
        const std::string tried = finished ? LoadPrintTry() : std::string();
        if (tried.empty()) {
            Logf(0x501, 0, "%s", noneText);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mLastTicket = tried;
        }
        StorePrintDone(tried);
        Logf(0x503, 0, printedText, Masked(tried).c_str());
    }
    // A ticket confirmed: "TICKET_PRINT_DONE", the last ticket and the printed flag.
    void Confirm(const std::string& number, const char* text)
    {
        StorePrintDone(number);
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mLastTicket = number;
            mPrinted = true;
        }
        Logf(0x503, 0, text, Masked(number).c_str());
    }
    // The connect state both drivers run: on entry the communication-error event, "ERROR" and
    // "Connecting.."; each call closes the line, waits 500 ms, reopens it and sends the presence
    // query; the reset state once the printer answers, else retryMs more before the next call.
    int ConnectStep(State reset, uint32_t retryMs)
    {
        bool entered;
        this->Record(&entered);
        if (entered) {
            Push(PE_COMM_ERROR);
            mFiles.Write("status", "ERROR");
            mFiles.Write("version", "Connecting..");
        }
        mLink.Close();
        if (!this->Pause(500)) return 0;
        if (mLink.Open(mPort, mBaud) && static_cast<Driver*>(this)->Detect()) {
            this->SetState(reset);
            return 0;
        }
        if (retryMs) this->Pause(retryMs);
        return 0;
    }
    std::string Field1()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return mFields.Field(1);
    }
    // The idle state's "OK", or "PAPER NOT LOADED" while its printer says it has no paper: the
    // status file follows the paper (driver thread; written on a change only).
    void ShowIdle(bool entered, bool paperLoaded)
    {
        if (entered) mPaperOutShown = !paperLoaded;
        else if (mPaperOutShown == !paperLoaded) return;
        mPaperOutShown = !paperLoaded;
        mFiles.Write("status", paperLoaded ? "OK" : "PAPER NOT LOADED");
    }

    std::string mPort;
    const int mBaud;
    const PrinterCodes mCodes;
    PrinterLink mLink;
    drvcommon::DeviceStatusFiles mFiles{"ticket"};
    bool mPaperOutShown = false;   // driver thread: the idle status file says the paper is out

    // Under mStatusMutex.
    std::mutex mStatusMutex;
    State mPending = nullptr;
    ticket::TicketFields mFields;
};

// The entry points both drivers share.
// make() builds the driver; nothing when it throws (logged) or "AUTO" finds no printer.
template <class Driver, class Make>
Driver* CreatePrinter(const char* name, Make make, typename Driver::State first)
{
    Driver* driver = nullptr;
    try {
        driver = make();
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "%s: cannot create the driver: %s", name, e.what());
        return nullptr;
    }
    if (!driver->Open(PrinterPortCandidates())) {
        delete driver;
        return nullptr;
    }
    driver->Start(first);
    drvcommon::PrintLine(std::string(driver->mName) + ": Thread started.");
    return driver;
}
template <class Driver>
int Reprint(Driver* h)
{
    return h ? h->Reprint() : -1;
}
template <class Driver>
int SetValidationNumber(Driver* h, const std::string& number)
{
    if (!h) return 1;
    h->SetValidationNumber(number);
    return 0;
}
template <class Driver>
int RequestPending(Driver* h)
{
    return !h ? -1 : h->Pending() ? -2 : 0;
}
template <class Driver>
std::string LastTicket(Driver* h)
{
    return h ? h->Get([](Driver& d) { return d.mLastTicket; }) : std::string();
}
template <class Driver>
bool ReadFlag(Driver* h, bool PrinterFlags::*flag)
{
    return h && h->Get([flag](Driver& d) { return d.mFlags.*flag; });
}
template <class Driver>
bool TakeFlag(Driver* h, bool PrinterCore<Driver>::*flag)
{
    return h && h->Get([flag](Driver& d) { return std::exchange(d.*flag, false); });
}

} // namespace ticketdrv
