/*
 * Reads and writes the station's two ticket numbers as parameters of the current parameter
 * manager. Store and Load carry all the access, and the four public functions only bind them to a
 * name.
 */
#include "drv/ticket/TicketRecord.h"

#include "drv/ticket/codec/TicketFields.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"

namespace ticketdrv {

namespace {
constexpr int kStationDomain = 8;

// Without a parameter manager or parameter it returns silently, so no caller learns whether the
// number was kept.
void Store(const char* name, const std::string& value, bool logged)
{
    if (ticket::IsDemoNumber(value)) return;
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    if (!params) return;
    wsfwk_sdl2::TAppParam* p = params->CreateParam(name, value, kStationDomain, "", "", !logged);
    if (!p) return;
    // A text thrown by Save ends here as a log line and does not reach the caller.
    try {
        p->Save(logged ? wsfwk_sdl2::TAppParam::SAVE_LOGGED : wsfwk_sdl2::TAppParam::SAVE_NOT_LOGGED);
    } catch (const char* what) {
        Logf(LOG_ERROR, 0, "TICKET: %s not stored: %s", name, what);
    }
}

// A missing manager or parameter reads as "", just like an empty value.
std::string Load(const char* name)
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    wsfwk_sdl2::TAppParam* p = params ? params->GetParam(name, 15) : nullptr;
    return p ? p->GetValue() : std::string();
}
} // namespace

std::string LoadPrintTry() { return Load("TICKET_PRINT_TRY"); }
std::string LoadPrintDone() { return Load("TICKET_PRINT_DONE"); }
// Both are the station's own record of its tickets, rewritten at every ticket: out of the change
// log, which holds the settings people changed.
void StorePrintTry(const std::string& number) { Store("TICKET_PRINT_TRY", number, false); }
void StorePrintDone(const std::string& number) { Store("TICKET_PRINT_DONE", number, false); }

} // namespace ticketdrv
