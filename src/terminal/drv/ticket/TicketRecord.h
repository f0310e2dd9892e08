#pragma once
// The persistent record of ticket printing both printer drivers keep through the parameter
// manager: "TICKET_PRINT_TRY" (the validation number last handed to the printer) and
// "TICKET_PRINT_DONE" (the last one known printed). Both are secret parameters (masked wherever
// shown or logged). Never written for the demo number.
#include <string>

namespace ticketdrv {

std::string LoadPrintTry();
std::string LoadPrintDone();
// Both skip the demo number.
void StorePrintTry(const std::string& number);
void StorePrintDone(const std::string& number);

} // namespace ticketdrv
