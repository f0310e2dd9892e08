#pragma once
// The station's ticket printer, whichever of the two models "TICKET_TYPE" names: one handle for
// the money acceptor, each call passed one to one to the GEN2 or the Ithaca 950 driver
// (Gen2Driver.h, IthacaDriver.h tell the results). Null handles answer as the drivers do: false,
// "" or -1.
#include "drv/ticket/Gen2Driver.h"

#include <string>

namespace ticketdrv {

enum class PrinterModel { Gen2, Ithaca950 };

class TicketPrinter;
using PrinterHandle = TicketPrinter*;

// The GEN2 takes uploadTemplates; the Ithaca 950 has no templates.
PrinterHandle PrinterCreate(PrinterModel model, const std::string& port, int baud, bool uploadTemplates,
                            const PrinterCodes& codes);
void PrinterDestroy(PrinterHandle handle);

// The Ithaca 950 prints fields 1 to 14.
int PrinterPrint(PrinterHandle handle, const ticket::TicketFields& fields);

bool PrinterIsReady(PrinterHandle handle);
bool PrinterIsHeadUp(PrinterHandle handle);
bool PrinterIsChassisOpen(PrinterHandle handle);
bool PrinterIsPaperLow(PrinterHandle handle);
bool PrinterIsPaperLoaded(PrinterHandle handle);
bool PrinterTakeTicketPrinted(PrinterHandle handle);
bool PrinterIsBusy(PrinterHandle handle);
bool PrinterIsPaperJam(PrinterHandle handle);
std::string PrinterGetLastTicket(PrinterHandle handle);

} // namespace ticketdrv
