#pragma once
// The ticket printer drivers (Ithaca 950 and FutureLogic GEN2): create with the port, the speed
// (0: the driver's default) and the six event codes (drvcfg::kPrinterCodes order), print a
// voucher, read the printer's status.
//
// A queued print stores its first text (the validation number) as "TICKET_PRINT_TRY" (change
// logged); a finished print stores it as "TICKET_PRINT_DONE" and makes it the last ticket. Both
// are secret parameters: masked wherever shown or logged, their change-log rows written with
// "*****" for the values.
//
// This build's drivers are stand-ins speaking our line format with tools/device-sim: "STATUS
// <flags>" and "PRINTED" from the device, "PRINT <layout> <texts...>" to it.
#include <array>
#include <cstdint>
#include <string>

namespace printer {

class TPrinterDriver;
using PrinterHandle = TPrinterDriver*;

// Status flags of the stand-in line ("STATUS <flags>").
enum StatusFlag : int {
    PS_READY = 1, PS_HEAD_UP = 2, PS_CHASSIS_OPEN = 4, PS_PAPER_LOW = 8, PS_PAPER_LOADED = 16, PS_BUSY = 32,
    PS_PAPER_JAM = 64
};

// The validation number a test print carries; it is never stored as the last try.
inline constexpr const char* kTestTicketNumber = "010123456789098769";

PrinterHandle PrinterCreateIthaca950(const std::string& port, int baud, const int32_t (&codes)[6]);
PrinterHandle PrinterCreateGen2(const std::string& port, int baud, bool updateTemplates, const int32_t (&codes)[6]);
void PrinterDestroy(PrinterHandle handle);

// 0 when the job is queued, -1 without a handle or when the barcode (the fourteenth text) is not
// exactly 18 characters, -2 when the printer is not online or still has a job. Ithaca: the seventh
// text is the ticket type; one containing "HANDPAY" or "VOID" selects the second layout.
int Ithaca950Print(PrinterHandle handle, const std::array<std::string, 14>& texts);
// As Ithaca950Print; the fifteenth and sixteenth texts are the void-after and validation captions.
int Gen2Print(PrinterHandle handle, const std::array<std::string, 16>& texts);

// Under the driver's status lock; false (or "") without a handle.
bool PrinterIsReady(PrinterHandle handle);          // online and free for a job
bool PrinterIsHeadUp(PrinterHandle handle);
bool PrinterIsChassisOpen(PrinterHandle handle);
bool PrinterIsPaperLow(PrinterHandle handle);
bool PrinterIsPaperLoaded(PrinterHandle handle);
bool PrinterTakePrinted(PrinterHandle handle);      // the printed flag, cleared in the same step
bool PrinterIsBusy(PrinterHandle handle);
bool PrinterIsPaperJam(PrinterHandle handle);
std::string PrinterGetLastTicket(PrinterHandle handle);

} // namespace printer
