#pragma once
// The FutureLogic GEN2 ticket printer driver ("gen2drv"): one thread running five states
// (connect, error, reset, print, idle) over the printer link, one pending request at a time.
//
// A print request is accepted (0) when the barcode (field 14) is 18 digits and the print command
// fits its room (else -1, logged), the printer is ready and no request is pending (else -2). The
// ticket counts as printed once the printer reports it finished; one not confirmed 25 s after its
// print began has failed (logged, the error state). "TICKET_PRINT_TRY" gets the validation number
// when a request is accepted and again before the ticket is sent, "TICKET_PRINT_DONE" when it is
// confirmed (neither for the demo number); after a restart, the first status reply tells whether
// the ticket last tried was finished.
//
// Threads: every entry point from any thread; the status lock guards what they read and change.
#include "drv/ticket/codec/TicketFields.h"

#include <cstdint>
#include <string>

namespace ticketdrv {

class Gen2Driver;
using Gen2Handle = Gen2Driver*;

// The six event codes, in this order: operating, resetting, communication error, printer error,
// now printing, paper low.
struct PrinterCodes {
    int32_t code[6] = {};
};

// Nothing for an empty port, or when "AUTO" finds no printer; a fixed port that does not open
// leaves the driver in its connect state, which keeps trying.
Gen2Handle Gen2Create(const std::string& port, int baud, bool uploadTemplates, const PrinterCodes& codes);
void Gen2Destroy(Gen2Handle handle);

int Gen2Print(Gen2Handle handle, const ticket::TicketFields& fields);
// -1 no handle, -3 nothing stored to print again, -2 not ready or a request pending, else 0.
int Gen2Reprint(Gen2Handle handle);
int Gen2SetValidationNumber(Gen2Handle handle, const std::string& number);   // 0; 1 without a handle
int Gen2IsRequestPending(Gen2Handle handle);                                 // -2 pending, 0 not, -1 no handle

// Under the status lock; false (or "") without a handle.
bool Gen2IsReady(Gen2Handle handle);
bool Gen2IsHeadUp(Gen2Handle handle);
bool Gen2IsChassisOpen(Gen2Handle handle);
bool Gen2IsPaperLow(Gen2Handle handle);
bool Gen2IsPaperLoaded(Gen2Handle handle);
bool Gen2TakeTicketPrinted(Gen2Handle handle);   // true once per confirmed ticket
bool Gen2TakeFinishedFlag(Gen2Handle handle);
bool Gen2IsBusy(Gen2Handle handle);
bool Gen2IsPaperJam(Gen2Handle handle);
std::string Gen2GetLastTicket(Gen2Handle handle);

} // namespace ticketdrv
