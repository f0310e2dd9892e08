// The money acceptor's tickets: printing on the GEN2 or Ithaca 950 printer, the last ticket
// remembered in the station's parameters and printed again as a duplicate, the printer's state.
// Any thread: the host link prints from its own thread, the operator panels from the main thread.
#include "drv/cabinet/TCabinetMoneyAcceptor.h"

#include "db/RollbackTransaction.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "drv/ticket/TicketPrinter.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/GameServices.h"
#include "game/devices/DeviceEvent.h"

#include <cctype>

namespace {

constexpr int32_t kLevelTicketPrint = 0x501;
constexpr int32_t kLevelTicketError = 0x505;
constexpr const char* kDuplicateMark = " (DUPLICATE)";
constexpr int64_t kTicketParamFlags = 11;

// The remembered parameters and the ticket text each holds, in the order they are written.
struct RememberedText {
    const char* key;
    size_t text;   // index into the fifteen texts
};
constexpr RememberedText kRemembered[] = {
    {"TICKET_P_MAIN_TITLE", 1},          {"TICKET_P_SUB_TITLE1", 2},       {"TICKET_P_SUB_TITLE2", 3},
    {"TICKET_P_VAL_MONEY", 5},           {"TICKET_P_TYPE_TXT", 4},         {"TICKET_P_DATE", 7},
    {"TICKET_P_TIME", 8},                {"TICKET_P_ID", 9},               {"TICKET_P_VOID_AFTER", 10},
    {"TICKET_P_MACHINE_ID", 11},         {"TICKET_P_BARCODE", 12},         {"TICKET_P_VOID_AFTER_CAPTION", 13},
    {"TICKET_P_VALIDATION_CAPTION", 14},
};

struct CurrencyWord {
    const char* code;
    const char* word;
};
constexpr CurrencyWord kCurrencyWords[] = {
    {"EUR", "EURO"}, {"USD", "DOLLARS"}, {"CSD", "DINARA"}, {"GBP", "POUNDS"}, {"GPB", "POUNDS"},
    {"RUR", "RUBLE"}, {"RON", "LEI"},    {"BAM", "MARKA"},  {"AUD", "DOLLARS"}, {"HRK", "KUNA"},
    {"$", "PESOS"},  {"ALL", "LEKE"},
};

std::string TicketParam(const char* key)
{
    wsfwk_sdl2::TParamMan* params = game::Params();
    wsfwk_sdl2::TAppParam* p = params ? params->GetParam(key, game::kReadAll) : nullptr;
    return p ? p->GetValue() : std::string();
}

bool AllDigits(const std::string& text)
{
    if (text.empty()) return false;
    for (char ch : text)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    return true;
}

} // namespace

std::string TCabinetMoneyAcceptor::TicketValueInWords(const std::string& value)
{
    // "CODE WHOLE.CC": a currency code, one blank, the amount with two decimals.
    const std::vector<std::string> parts = MyUtils::Split(value, " ");
    if (parts.size() != 2 || parts[0].empty()) return {};
    const size_t dot = parts[1].find('.');
    if (dot == std::string::npos) return {};
    const std::string whole = parts[1].substr(0, dot);
    const std::string cents = parts[1].substr(dot + 1);
    if (!AllDigits(whole) || cents.size() != 2 || !AllDigits(cents)) return {};
    std::string word = parts[0];
    for (const CurrencyWord& w : kCurrencyWords)
        if (parts[0] == w.code) word = w.word;
    // Leading zeros say nothing: "05" cents read "FIVE".
    const std::string centsDigits = cents[0] == '0' ? cents.substr(1) : cents;
    return MyUtils::NumberToWords(whole) + word + " AND " + MyUtils::NumberToWords(centsDigits) + "CENTS";
}

bool TCabinetMoneyAcceptor::PrintTicket(TicketTexts texts, bool testPrint)
{
    if (mPrinterKind == PrinterKind::None) return false;
    const bool ithaca = mPrinterKind == PrinterKind::Ithaca950;
    Logf(kLevelTicketPrint, LogCode(), ithaca ? "Printing with ITHACA950 for Ticket: %s" : "Printing with GEN2 for Ticket: %s",
         MyUtils::MaskString(texts[0]).c_str());
    TakeTicketPrinted();
    // The printers' field order: the type text and the amounts change places, the validation
    // number goes twice; the Ithaca 950 prints no captions.
    ticket::TicketFields fields;
    fields.text = {texts[0], texts[1],  texts[2],  texts[3],  texts[5],  texts[6],
                   texts[4], texts[7],  texts[8],  texts[9],  texts[0],  texts[10],
                   texts[11], texts[12], ithaca ? std::string() : texts[13], ithaca ? std::string() : texts[14]};
    const bool printed = ticketdrv::PrinterPrint(mPrinter, fields) == 0;
    if (printed && !testPrint) RememberTicket(texts);
    return printed;
}

void TCabinetMoneyAcceptor::RememberTicket(const TicketTexts& texts)
{
    auto* db = dynamic_cast<TDBManager*>(mpDBManager);
    wsfwk_sdl2::TParamMan* params = game::Params();
    const std::string station = params ? params->GetOwnId() : std::string();
    if (!db || station.empty()) {
        Logf(kLevelTicketError, LogCode(), "TICKET: the printed ticket could not be remembered: no database");
        return;
    }
    // One transaction, all texts or none; written without change log (the barcode is a secret
    // parameter). A text the database refuses rolls the others back: the ticket remembered stays
    // the one before, in the database and in the cache alike.
    std::string refused;
    // A printer's event on the main thread: waited for within the DB manager's bound (at once with
    // the link down), and a ticket not remembered then is said so.
    const TaskResult<bool> result = db->ExecuteOnCallersData<TGameDBSrv, bool>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            refused.clear();
            for (const RememberedText& r : kRemembered) {
                const TGameDBSrv::SetParamResult result =
                    p->_SetParam(station, "NOCHANGELOG", r.key, texts[r.text], "", "", kTicketParamFlags, false);
                if (!result.stored) {
                    refused = r.key;
                    throw RollbackTransaction("a ticket text was refused");
                }
            }
            return true;
        },
        false, db->BoundedWaitMs());
    const bool stored = result.Committed() && result.Value();
    if (!stored) {
        Logf(kLevelTicketError, LogCode(), "TICKET: the printed ticket could not be remembered for a reprint%s%s",
             refused.empty() ? "" : "; the database refused ", refused.c_str());
        return;
    }
    // The cache answers the reprint as the database now holds it.
    for (const RememberedText& r : kRemembered) params->CreateParam(station, r.key, texts[r.text], true, "", "", true);
}

int TCabinetMoneyAcceptor::ReprintLastTicket()
{
    const std::string tried = TicketParam("TICKET_PRINT_TRY");
    if (tried.empty()) return -3;
    TicketTexts texts;
    texts[0] = tried;
    for (const RememberedText& r : kRemembered) texts[r.text] = TicketParam(r.key);
    // Every reprint is marked, once: the first print may have come out even when it was never
    // confirmed, and an unmarked second ticket would pass for a second voucher.
    if (texts[1].find(kDuplicateMark + 1) == std::string::npos) texts[1] += kDuplicateMark;
    texts[6] = TicketValueInWords(texts[5]);
    if (texts[6].empty()) {
        Logf(kLevelTicketError, LogCode(), "TICKET: reprint refused: the remembered value \"%s\" is not a currency and an amount",
             texts[5].c_str());
        return 1;
    }
    return PrintTicket(texts, false) ? 0 : 1;
}

// ---- printer state ------------------------------------------------------------------------------------

bool TCabinetMoneyAcceptor::IsTicketPrinterReady() const
{
    if (mPrinterKind == PrinterKind::None) return true;
    return mPrinter && ticketdrv::PrinterIsReady(mPrinter);
}

bool TCabinetMoneyAcceptor::IsTicketHeadUp() const { return ticketdrv::PrinterIsHeadUp(mPrinter); }
bool TCabinetMoneyAcceptor::IsTicketChassisOpen() const { return ticketdrv::PrinterIsChassisOpen(mPrinter); }
bool TCabinetMoneyAcceptor::IsTicketPaperLow() const { return ticketdrv::PrinterIsPaperLow(mPrinter); }
bool TCabinetMoneyAcceptor::IsTicketPaperLoaded() const { return !mPrinter || ticketdrv::PrinterIsPaperLoaded(mPrinter); }
bool TCabinetMoneyAcceptor::TakeTicketPrinted() { return !mPrinter || ticketdrv::PrinterTakeTicketPrinted(mPrinter); }
bool TCabinetMoneyAcceptor::IsTicketPrinterBusy() const { return ticketdrv::PrinterIsBusy(mPrinter); }
bool TCabinetMoneyAcceptor::IsTicketPaperJam() const { return ticketdrv::PrinterIsPaperJam(mPrinter); }

std::string TCabinetMoneyAcceptor::GetLastTicket() const
{
    return mPrinter ? ticketdrv::PrinterGetLastTicket(mPrinter) : std::string("NO_LAST_TICKET");
}

std::string TCabinetMoneyAcceptor::GetPrinterStatusText() const
{
    if (mPrinterStatus == "Ready" && IsTicketPaperLow()) return "Paper low";
    if (IsTicketPrinterBusy()) return "Take ticket";
    return mPrinterStatus;
}
