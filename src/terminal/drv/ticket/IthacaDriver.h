#pragma once
// The Ithaca 950 ticket printer driver ("ithacadrv"): one thread running five states (connect,
// error, reset, print, idle) over the printer link, one pending request at a time. A ticket is
// composed from its layout and fields and sent in one write; the idle state, polling the status
// bytes all the time, confirms it when the printer reports a finished ticket with a new validation
// number. Every reset checks whether the printer finished the ticket tried last before a restart.
// Results, record and getters as the GEN2 driver's (Gen2Driver.h).
#include "drv/ticket/Gen2Driver.h"

namespace ticketdrv {

class IthacaDriver;
using IthacaHandle = IthacaDriver*;

IthacaHandle IthacaCreate(const std::string& port, int baud, const PrinterCodes& codes);
void IthacaDestroy(IthacaHandle handle);

int IthacaPrint(IthacaHandle handle, const ticket::TicketFields& fields);   // fields 1 to 14 used
int IthacaReprint(IthacaHandle handle);
int IthacaSetValidationNumber(IthacaHandle handle, const std::string& number);
int IthacaIsRequestPending(IthacaHandle handle);
// The two version bytes as a text; -1 without a handle.
int IthacaGetVersion(IthacaHandle handle, std::string& version);

bool IthacaIsReady(IthacaHandle handle);
bool IthacaIsHeadUp(IthacaHandle handle);
bool IthacaIsChassisOpen(IthacaHandle handle);
bool IthacaIsPaperLow(IthacaHandle handle);
bool IthacaIsPaperLoaded(IthacaHandle handle);
bool IthacaTakeTicketPrinted(IthacaHandle handle);
bool IthacaTakeFinishedFlag(IthacaHandle handle);
bool IthacaIsBusy(IthacaHandle handle);
bool IthacaIsPaperJam(IthacaHandle handle);
std::string IthacaGetLastTicket(IthacaHandle handle);

} // namespace ticketdrv
