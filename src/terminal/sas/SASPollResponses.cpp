/*
 * Builds the bytes a gaming machine sends back when a SAS host polls it for meters, settings or
 * per-game data, or tells it to change something. The byte after the address selects a table row
 * or a switch case, and the values come from the module, its state store and the channel. Data
 * answers start with address and code, collect fields, and end with a CRC; acknowledgements are a
 * bare address byte. In the read and multi-game builders the closing step empties an answer that
 * gained no field, so adding nothing is how a case stays silent. The tables are constant, and the
 * state store is looked up afresh for each poll.
 */
#include "sas/SASPollResponses.h"

#include "fwk/base/TLogManager.h"
#include "sas/SASMeterIds.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "sas/protocol/TSASMessage.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace sas {
namespace {

// What the host reads as the machine's game ID and additional ID (0x1F, 0x53).
const char kGameId[] = "KO";
const char kAdditionalId[] = "RVA";

// Holds the address of the meter number, not a copy, so the number is read at the moment of the
// lookup.
struct PollBillRow {
    uint64_t value;
    const uint16_t* meter;
};
// In the order of the SAS bill denomination codes: the row's index is the code.
const PollBillRow kPollBills[] = {
    {1, &SASMeterIds::Bills1},           {2, &SASMeterIds::Bills2},           {5, &SASMeterIds::Bills5},
    {10, &SASMeterIds::Bills10},         {20, &SASMeterIds::Bills20},         {25, &SASMeterIds::Bills25},
    {50, &SASMeterIds::Bills50},         {100, &SASMeterIds::Bills100},       {200, &SASMeterIds::Bills200},
    {250, &SASMeterIds::Bills250},       {500, &SASMeterIds::Bills500},       {1000, &SASMeterIds::Bills1000},
    {2000, &SASMeterIds::Bills2000},     {2500, &SASMeterIds::Bills2500},     {5000, &SASMeterIds::Bills5000},
    {10000, &SASMeterIds::Bills10000},   {20000, &SASMeterIds::Bills20000},   {25000, &SASMeterIds::Bills25000},
    {50000, &SASMeterIds::Bills50000},   {100000, &SASMeterIds::Bills100000}, {200000, &SASMeterIds::Bills200000},
    {250000, &SASMeterIds::Bills250000}, {500000, &SASMeterIds::Bills500000}, {1000000, &SASMeterIds::Bills1000000},
};

struct PollMeterCodeRow {
    uint8_t code;
    const uint16_t* meter;
    // BCD bytes in the answer, two digits to a byte: 4 bytes carry up to 99999999, 5 bytes two
    // digits more. The rows in cents use 5, the counts and credits 4.
    int width;
};
namespace ids = SASMeterIds;
// The first row with a matching code wins, so a code must appear once; a meter may appear under
// several, as TotalCoinOut does under 0x01 and 0x22. The codes have gaps (there is no 0x27), so a
// row cannot be found by position. The bill codes 0x40 to 0x57 run in the order of kPollBills:
// 0x40 plus the bill's index, so 20 is 0x40 + 4 = 0x44.
const PollMeterCodeRow kPollMeterCodes[] = {
    {0x00, &ids::TotalCoinIn, 4}, {0x01, &ids::TotalCoinOut, 4}, {0x02, &ids::TotalJackpot, 4},
    {0x03, &ids::TotalHandPaidCancelledCredits, 4}, {0x04, &ids::TotalCancelledCredits, 4}, {0x05, &ids::GamesPlayed, 4},
    {0x06, &ids::GamesWon, 4}, {0x07, &ids::GamesLost, 4}, {0x08, &ids::CoinAcceptorCredits, 4}, {0x09, &ids::HopperPaidCredits, 4},
    {0x0A, &ids::CoinsToDropCredits, 4}, {0x0B, &ids::BillsAcceptedCredits, 4}, {0x0C, &ids::CurrentCredits, 4},
    {0x0D, &ids::CashableTicketInCents, 5}, {0x0E, &ids::CashableTicketOutCents, 5}, {0x0F, &ids::RestrictedTicketInCents, 5},
    {0x10, &ids::RestrictedTicketOutCents, 5}, {0x11, &ids::CashableTicketInCount, 4}, {0x12, &ids::CashableTicketOutCount, 4},
    {0x13, &ids::RestrictedTicketInCount, 4}, {0x14, &ids::RestrictedTicketOutCount, 4}, {0x15, &ids::TicketInCredits, 4},
    {0x16, &ids::TicketOutCredits, 4}, {0x17, &ids::ElectronicInCredits, 4}, {0x18, &ids::ElectronicOutCredits, 4},
    {0x19, &ids::RestrictedPlayedCredits, 4}, {0x1A, &ids::NonRestrictedPlayedCredits, 4},
    {0x1B, &ids::CurrentRestrictedCredits, 4}, {0x1C, &ids::MachinePaidPaytableWin, 4}, {0x1D, &ids::MachinePaidProgressive, 4},
    {0x1E, &ids::MachinePaidExternalBonus, 4}, {0x1F, &ids::AttendantPaidPaytableWin, 4},
    {0x20, &ids::AttendantPaidProgressive, 4}, {0x21, &ids::AttendantPaidExternalBonus, 4}, {0x22, &ids::TotalCoinOut, 4},
    {0x23, &ids::TotalHandPaidCancelledCredits, 4}, {0x24, &ids::TotalDrop, 4}, {0x25, &ids::GamesSincePowerReset, 4},
    {0x26, &ids::GamesSinceDoorClosure, 4}, {0x28, &ids::TotalCashableTicketInCredits, 4},
    {0x29, &ids::CashableTicketInCredits, 4}, {0x2A, &ids::RestrictedTicketInCredits, 4},
    {0x2B, &ids::NonRestrictedTicketInCredits, 4}, {0x2C, &ids::CashableTicketOutCredits, 4},
    {0x2D, &ids::RestrictedTicketOutCredits, 4}, {0x35, &ids::CashableTicketInCount, 4}, {0x36, &ids::RestrictedTicketInCount, 4},
    {0x37, &ids::NonRestrictedTicketInCount, 4}, {0x38, &ids::CashableTicketOutCount, 4},
    {0x39, &ids::RestrictedTicketOutCount, 4}, {0x3E, &ids::BillsInStacker, 4}, {0x3F, &ids::BillsInStackerCredits, 4},
    {0x40, &ids::Bills1, 4}, {0x41, &ids::Bills2, 4}, {0x42, &ids::Bills5, 4}, {0x43, &ids::Bills10, 4}, {0x44, &ids::Bills20, 4},
    {0x45, &ids::Bills25, 4}, {0x46, &ids::Bills50, 4}, {0x47, &ids::Bills100, 4}, {0x48, &ids::Bills200, 4}, {0x49, &ids::Bills250, 4},
    {0x4A, &ids::Bills500, 4}, {0x4B, &ids::Bills1000, 4}, {0x4C, &ids::Bills2000, 4}, {0x4D, &ids::Bills2500, 4},
    {0x4E, &ids::Bills5000, 4}, {0x4F, &ids::Bills10000, 4}, {0x50, &ids::Bills20000, 4}, {0x51, &ids::Bills25000, 4},
    {0x52, &ids::Bills50000, 4}, {0x53, &ids::Bills100000, 4}, {0x54, &ids::Bills200000, 4}, {0x55, &ids::Bills250000, 4},
    {0x56, &ids::Bills500000, 4}, {0x57, &ids::Bills1000000, 4}, {0x80, &ids::CashableTicketInCents, 5},
    {0x81, &ids::CashableTicketInCount, 4}, {0x82, &ids::RestrictedTicketInCents, 5}, {0x83, &ids::RestrictedTicketInCount, 4},
    {0x84, &ids::NonRestrictedTicketInCents, 5}, {0x85, &ids::NonRestrictedTicketInCount, 4},
    {0x86, &ids::CashableTicketOutCents, 5}, {0x87, &ids::CashableTicketOutCount, 4}, {0x88, &ids::RestrictedTicketOutCents, 5},
    {0x89, &ids::RestrictedTicketOutCount, 4}, {0x8C, &ids::HandpayReceiptCents, 5}, {0x8D, &ids::HandpayReceiptCount, 4},
    {0x8E, &ids::JackpotHandpayReceiptCents, 5}, {0x8F, &ids::JackpotHandpayReceiptCount, 4},
    {0x90, &ids::HandpayNoReceiptCents, 5}, {0x91, &ids::HandpayNoReceiptCount, 4}, {0x92, &ids::JackpotHandpayNoReceiptCents, 5},
    {0x93, &ids::JackpotHandpayNoReceiptCount, 4}, {0xA0, &ids::InHouseCashableInCents, 5},
    {0xA1, &ids::InHouseCashableInCount, 4}, {0xA2, &ids::InHouseRestrictedInCents, 5}, {0xA3, &ids::InHouseRestrictedInCount, 4},
    {0xA4, &ids::InHouseNonRestrictedInCents, 5}, {0xA5, &ids::InHouseNonRestrictedInCount, 4},
    {0xAE, &ids::BonusCashableInCents, 5}, {0xAF, &ids::BonusCashableInCount, 4}, {0xB0, &ids::BonusNonRestrictedInCents, 5},
    {0xB1, &ids::BonusNonRestrictedInCount, 4}, {0xB8, &ids::InHouseCashableOutCents, 5},
    {0xB9, &ids::InHouseCashableOutCount, 4}, {0xBA, &ids::InHouseRestrictedOutCents, 5},
    {0xBB, &ids::InHouseRestrictedOutCount, 4}, {0xBC, &ids::InHouseNonRestrictedOutCents, 5},
    {0xBD, &ids::InHouseNonRestrictedOutCount, 4}, {0xFA, &ids::KeyedOnCashableCredits, 4},
    {0xFB, &ids::KeyedOnRestrictedCredits, 4}, {0xFC, &ids::KeyedOnNonRestrictedCredits, 4},
    {0xFD, &ids::KeyedOffCashableCredits, 4}, {0xFE, &ids::KeyedOffRestrictedCredits, 4},
    {0xFF, &ids::KeyedOffNonRestrictedCredits, 4},
};

// The fixed meter polls: the meter variables sent, 4 BCD bytes each (0x18's two are 2 bytes).
struct PollMeterList {
    uint8_t code;
    // The order is the layout of the answer: the values follow each other with no code or
    // separator between them, so reordering a list changes what the host reads.
    std::vector<const uint16_t*> meters;
};
// A code found here never reaches the switch in BuildMeterPollResponse. The bill polls do not
// follow denomination order (0x38 is 500, 0x3A is 200, 0x3B is 25), so a new one needs its own
// code looked up. The longest list, 0x1C, has eight meters: 32 field bytes, 36 with address, code
// and CRC.
const PollMeterList kPollMeterLists[] = {
    {0x0F, {&ids::TotalCancelledCredits, &ids::TotalCoinIn, &ids::TotalCoinOut, &ids::TotalDrop, &ids::TotalJackpot, &ids::GamesPlayed}},
    {0x10, {&ids::TotalCancelledCredits}},
    {0x11, {&ids::TotalCoinIn}},
    {0x12, {&ids::TotalCoinOut}},
    {0x13, {&ids::TotalDrop}},
    {0x14, {&ids::TotalJackpot}},
    {0x15, {&ids::GamesPlayed}},
    {0x16, {&ids::GamesWon}},
    {0x17, {&ids::GamesLost}},
    {0x19, {&ids::TotalCoinIn, &ids::TotalCoinOut, &ids::TotalDrop, &ids::TotalJackpot, &ids::GamesPlayed}},
    {0x1A, {&ids::CurrentCredits}},
    {0x1C, {&ids::TotalCoinIn, &ids::TotalCoinOut, &ids::TotalDrop, &ids::TotalJackpot, &ids::GamesPlayed, &ids::GamesWon, &ids::SlotDoorOpenings,
            &ids::PowerResets}},
    {0x1E, {&ids::Bills1, &ids::Bills5, &ids::Bills10, &ids::Bills20, &ids::Bills50, &ids::Bills100}},
    {0x20, {&ids::BillsTotalCurrency}},
    {0x27, {&ids::CurrentRestrictedCredits}},
    {0x2A, {&ids::CoinAcceptorCredits}},
    {0x2B, {&ids::HopperPaidCredits}},
    {0x2C, {&ids::HopperLevel}},
    {0x31, {&ids::Bills1}},
    {0x32, {&ids::Bills2}},
    {0x33, {&ids::Bills5}},
    {0x34, {&ids::Bills10}},
    {0x35, {&ids::Bills20}},
    {0x36, {&ids::Bills50}},
    {0x37, {&ids::Bills100}},
    {0x38, {&ids::Bills500}},
    {0x39, {&ids::Bills1000}},
    {0x3A, {&ids::Bills200}},
    {0x3B, {&ids::Bills25}},
    {0x3C, {&ids::Bills2000}},
    {0x3E, {&ids::Bills2500}},
    {0x3F, {&ids::Bills5000}},
    {0x40, {&ids::Bills10000}},
    {0x41, {&ids::Bills20000}},
    {0x42, {&ids::Bills25000}},
    {0x43, {&ids::Bills50000}},
    {0x44, {&ids::Bills100000}},
    {0x45, {&ids::Bills250}},
    {0x46, {&ids::BillsTotalCredits}},
    {0x49, {&ids::BillsInStacker}},
    {0x4A, {&ids::BillsInStackerCredits}},
};

// The meter for the game's index as n BCD bytes; a meter that cannot be read counts as 0.
uint64_t PollMeterValue(TSASModule& module, uint16_t meter, int index)
{
    uint64_t value = 0;
    TSASStateStore* store = module.GetStateStore();
    // A non-zero result from MeterGet means failure; 0 is then returned whatever was left in
    // value. The host therefore cannot tell an unreadable meter from one at zero, and 0x2D below
    // calls MeterGet itself for that reason.
    if (store == nullptr || store->MeterGet(meter, &value, index) != 0)
        return 0;
    return value;
}

// The default index 0 is what the polls without a game number use; the multi-game polls pass the
// index of the game asked for.
void PollAppendMeter(TSASMessage& answer, TSASModule& module, uint16_t meter, int n, int index = 0)
{
    answer.AppendBCD(PollMeterValue(module, meter, index), n);
}

// Returns 0 without a state store. Callers treat 0 as no usable limit and send the largest value
// their field holds.
uint64_t PollMaxBet(TSASModule& module, int index)
{
    TSASStateStore* store = module.GetStateStore();
    return store != nullptr ? store->GetGameConfigNumber("MAX_BET", index) : 0;
}

std::string PollRtpText(TSASModule& module, int index)
{
    TSASStateStore* store = module.GetStateStore();
    char text[16];
    // The remainder keeps the text at exactly four digits, as the answers' fixed field needs: 950
    // gives "0950" and 12345 gives "2345". Without a store the text is "0000".
    std::snprintf(text, sizeof text, "%04u", store != nullptr ? store->GetRTP(index) % 10000 : 0u);
    return text;
}

// Writes exactly size bytes, so the fields behind it keep their offsets: longer text is cut and
// shorter text is filled with zero bytes. "AB12" in a field of 6 becomes four characters and two
// zeros.
void PollAppendText(TSASMessage& answer, const std::string& text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        answer.Append(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// The answer ends: with no field it is emptied, else its CRC closes it.
void PollFinish(TSASMessage& answer)
{
    // Two bytes are just the address and code from PollStart, so PollStart must have run first. A
    // one-byte acknowledgement would be wiped here too, which is why those paths return without
    // calling this.
    if (answer.Length() <= 2)
        answer.Clear();
    else
        answer.AppendCrcOfContent();
}

// Puts the address at offset 0 and the code at offset 1. The first field thus lands at offset 2,
// where the variable-length answers keep their length byte and later patch it.
void PollStart(TSASMessage& answer, TSASChannel& channel, uint8_t code)
{
    answer.Append(channel.Settings().address);
    answer.Append(code);
}

} // namespace

bool BillMeterForValue(uint64_t value, uint16_t* meter)
{
    // The output is written on both outcomes, so meter must not be null.
    for (const PollBillRow& row : kPollBills)
        if (row.value == value) {
            *meter = *row.meter;
            return true;
        }
    *meter = 0;
    return false;
}

// The code is the row's index in kPollBills, so inserting or moving a row would change the codes
// sent to the host.
unsigned SASBillDenominationCode(uint64_t value)
{
    for (unsigned i = 0; i < sizeof kPollBills / sizeof kPollBills[0]; ++i)
        if (kPollBills[i].value == value)
            return i;
    // This is also the code of value 1, so the result alone does not show whether the value was
    // found; BillMeterForValue does.
    return 0;
}

bool FindSASMeterCode(unsigned code, SASMeterCode* out)
{
    // A wider code is reduced to its low byte: 0x0120 looks up 0x20.
    const uint8_t low = static_cast<uint8_t>(code & 0xFF);
    for (const PollMeterCodeRow& row : kPollMeterCodes)
        if (row.code == low) {
            out->meter = row.meter;
            out->width = row.width;
            return true;
        }
    // The output is left as it was, and in a fresh SASMeterCode the meter pointer is null. Callers
    // must test the result before using the row.
    return false;
}

// Tries the fixed meter lists first and the switch only for codes not listed there; both add
// fields behind the same two-byte start, and PollFinish closes or empties the result. Poll 0x11,
// for example, gives address, 0x11, four BCD bytes and the CRC, 8 bytes in all.
int BuildMeterPollResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module, TSASChannel& channel)
{
    answer.Clear();
    if (poll.Length() < 2)
        return 0;
    const uint8_t code = static_cast<uint8_t>(poll.ByteAt(1));
    PollStart(answer, channel, code);
    bool listed = false;
    for (const PollMeterList& list : kPollMeterLists)
        if (list.code == code) {
            for (const uint16_t* meter : list.meters)
                PollAppendMeter(answer, module, *meter, 4);
            listed = true;
            break;
        }
    // May be null; the cases below then send zero or empty fields and still keep the layout.
    TSASStateStore* store = module.GetStateStore();
    if (!listed) {
        switch (code) {
        case 0x18:
            PollAppendMeter(answer, module, ids::GamesSincePowerReset, 2);
            PollAppendMeter(answer, module, ids::GamesSinceDoorClosure, 2);
            break;
        case 0x1B:
            // Progressive group, level (0x80 for cancelled credits), amount, partial pay, reset
            // ID and ten reserved bytes: 20 field bytes.
            answer.Append(0x00);
            // Only handpay type 1 is reported as a cancelled credit; other types send level 0.
            answer.Append(module.GetHandpayType() == 1 ? 0x80 : 0x00);
            answer.AppendBCD(module.GetHandpayAmount(), 5);
            answer.AppendBCD(0, 2);
            answer.AppendBCD(0, 1);
            answer.Append(0x00, 10);
            break;
        case 0x1F: {
            PollAppendText(answer, kGameId, 2);
            PollAppendText(answer, kAdditionalId, 3);
            answer.Append(store != nullptr ? store->GetDenomination() : 0);
            const uint64_t maxBet = PollMaxBet(module, 0);
            // The field is one byte, so an unset limit (0) or one above 255 is sent as 255: 100
            // stays 100, and 0 and 300 both become 255.
            answer.Append(maxBet == 0 || maxBet > 255 ? 255 : static_cast<uint8_t>(maxBet));
            answer.Append(0x00);
            answer.Append(0x00, 2);
            // The paytable and base percentage exactly as 0x53 gives them for the one game: a
            // host compares the two.
            PollAppendText(answer, module.GetPaytableId(), 6);
            PollAppendText(answer, PollRtpText(module, 0), 4);
            break;
        }
        case 0x48: {
            const uint64_t bill = store != nullptr ? store->GetLastAcceptedBill() : 0;
            answer.AppendBCD(store != nullptr ? static_cast<uint64_t>(store->GetBillCountryCode()) : 0, 1);
            // The index is sent as BCD, not binary: the code 23 of a 1000000 bill goes out as the
            // byte 0x23.
            answer.AppendBCD(SASBillDenominationCode(bill), 1);
            uint16_t meter = 0;
            BillMeterForValue(bill, &meter);
            // With no bill accepted yet the lookup leaves meter number 0; testing the bill first
            // keeps that number from being read as a meter, and the count is sent as 0.
            answer.AppendBCD(bill != 0 ? PollMeterValue(module, meter, 0) : 0, 4);
            break;
        }
        case 0x51:
            answer.AppendBCD(static_cast<uint64_t>(module.GetNumberOfGames()), 2);
            break;
        case 0x54: {
            const std::string serial = store != nullptr ? store->GetSerialNumber() : std::string();
            // Counts the three fixed characters and the serial, but not itself: an 8-character
            // serial gives 11. Without a store the serial is empty and the length is 3.
            answer.Append(static_cast<uint8_t>(serial.size() + 3));
            PollAppendText(answer, "602", 3);
            PollAppendText(answer, serial, serial.size());
            break;
        }
        case 0x55:
            // With no games nothing is added, so PollFinish empties the answer and the host gets
            // no reply. The same holds for 0x56.
            if (module.GetNumberOfGames() != 0)
                answer.AppendBCD(static_cast<uint64_t>(module.GetSelectedGame()), 2);
            break;
        case 0x56:
            if (module.GetNumberOfGames() != 0) {
                std::vector<int> games;
                module.GetEnabledGames(&games);
                // Keeps the length in one byte: 120 games give 2 * 120 + 1 = 241. The extra 1 is
                // the count byte, so three games are sent as 7, 3 and then six bytes of game
                // numbers.
                if (games.size() > 120)
                    games.resize(120);
                answer.Append(static_cast<uint8_t>(2 * games.size() + 1));
                answer.Append(static_cast<uint8_t>(games.size()));
                // A negative number is sent as 0, since converting it to the unsigned type would
                // turn it into a huge value.
                for (int game : games)
                    answer.AppendBCD(static_cast<uint64_t>(game < 0 ? 0 : game), 2);
            }
            break;
        case 0x7E: {
            std::string date, time;
            module.GetDateTimeText(&date, &time);
            // Date and time fall back separately, so the fields stay 4 and 3 bytes long (eight and
            // six digits) even when the module has no text for one of them.
            answer.AppendBCDText(date.empty() ? std::string("01012000") : date, 4);
            answer.AppendBCDText(time.empty() ? std::string("000000") : time, 3);
            break;
        }
        case 0x8F: {
            const uint8_t stop = channel.Exceptions().GetLastReelStop();
            // Stops 0 to 37 go out unchanged and anything higher as 0xFF. The eight 0xFF bytes
            // after it bring the answer to nine field bytes.
            answer.Append(stop > 37 ? 0xFF : stop);
            answer.Append(0xFF, 8);
            break;
        }
        case 0xB1:
            answer.Append(store != nullptr ? store->GetPlayerDenomination() : 0);
            break;
        case 0xB2: {
            std::vector<uint8_t> codes;
            if (store != nullptr)
                codes = store->GetEnabledDenominations();
            // The list is cut before the two bytes below are computed, so that they match the
            // codes really sent. Three codes give length 4, count 3; no store gives length 1,
            // count 0, which is still an answer.
            if (codes.size() > TSASStateStore::kMaxDenominations)
                codes.resize(TSASStateStore::kMaxDenominations);
            answer.Append(static_cast<uint8_t>(codes.size() + 1));
            answer.Append(static_cast<uint8_t>(codes.size()));
            for (uint8_t c : codes)
                answer.Append(c);
            break;
        }
        default:
            break;   // 0x47, 0xB3 and codes answered elsewhere: no field
        }
    }
    PollFinish(answer);
    // Also returned when PollFinish emptied the answer, so a caller must look at the answer's
    // length to know whether there is anything to send.
    return 1;
}

// Carries out the command in the poll and acknowledges it. PollFinish is not used here, as it
// would empty the one-byte acknowledgement; the cases that return data add their own start and
// CRC, and a code without a case leaves the answer empty.
int BuildLongPollResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module, TSASChannel& channel)
{
    answer.Clear();
    if (poll.Length() < 2)
        return 0;
    const uint8_t code = static_cast<uint8_t>(poll.ByteAt(1));
    const uint8_t address = channel.Settings().address;
    // Address 0 speaks to all machines on the line at once, where replies would collide.
    const bool broadcast = poll.ByteAt(0) == 0;
    // The acknowledgement is the address alone, with neither code nor CRC.
    auto ack = [&] { answer.Append(address); };
    switch (code) {
    case 0x01:
        module.LockRequest();
        ack();
        break;
    case 0x02:
        module.UnlockRequest();
        ack();
        break;
    case 0x03:
        module.SoundDisable();
        ack();
        break;
    case 0x04:
        module.SoundEnable();
        ack();
        break;
    case 0x06:
    case 0x07:
        // Both codes share one call: 0x06 passes true and 0x07 false.
        module.BillAcceptorRequest(code == 0x06);
        ack();
        break;
    case 0x0E:
        // Only the value 1 turns reporting on; other values turn it off.
        channel.SetRealTimeReporting(poll.ByteAt(2) == 1);
        ack();
        break;
    case 0x7F: {
        std::string date, time;
        // The date is at offsets 2 to 5 and the time at 6 to 8. Both must be read before the clock
        // is touched, so a short poll cannot set a date without its time.
        if (poll.ReadBCDText(2, 4, &date) && poll.ReadBCDText(6, 3, &time))
            module.SetDateTime(date, time);
        else
            Logf(kLogWarn, 0, "SAS: date and time poll too short: %s", poll.HexDump().c_str());
        if (!broadcast)
            ack();
        break;
    }
    case 0x21: {
        // The seed and the signature are binary, least significant byte first.
        uint32_t seed = 0;
        uint16_t signature = 0;
        // Two bytes are read, so the later narrowing of the seed to 16 bits loses nothing: 0x34
        // 0x12 is seed 0x1234.
        if (!poll.ReadLE(2, 2, &seed))
            break;
        // A false result leaves the answer empty, so the host hears nothing to this poll.
        if (!module.RomSignature(static_cast<uint16_t>(seed), &signature)) {
            if (gTrace.load())
                Logf(kLogTrace, 0, "SAS: ROM signature not ready yet; 0x21 not answered");
            break;
        }
        // Started only once the signature is there; starting earlier would leave address and code
        // behind on the two exits above.
        PollStart(answer, channel, code);
        answer.AppendLE(signature, 2);
        answer.AppendCrcOfContent();
        break;
    }
    case 0x94: {
        // The reset is attempted before the answer is built, because its result is the answer's
        // only field.
        const int result = module.RemoteHandpayReset();
        PollStart(answer, channel, code);
        answer.Append(static_cast<uint8_t>(result));
        answer.AppendCrcOfContent();
        break;
    }
    case 0xAA: {
        const int status = poll.ByteAt(2);
        Logf(kLogTrace, 0, "Enable/disable games auto rebet: %s", status > 0 ? "enable" : "disable");
        // Unlike 0x0E, which wants exactly 1, a value above 0 enables here.
        module.SetAutoRebet(status > 0);
        ack();
        break;
    }
    case 0x72:
        // The three AFT polls have builders of their own, which fill the answer completely; their
        // return value is passed on as it is.
        return BuildAFTTransferResponse(answer, poll, module, channel);
    case 0x73:
        return BuildAFTRegistrationResponse(answer, poll, module, channel);
    case 0x74:
        return BuildAFTLockResponse(answer, poll, module, channel);
    default:
        break;   // codes without an answer here
    }
    return 1;
}

// Reads the game number once, turns it into an index, and lets the case for the code add the
// fields. Cases that test admitted add nothing for a game number that is too high, so PollFinish
// leaves the host without a reply.
int BuildMultiGamePollResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module,
                               TSASChannel& channel)
{
    answer.Clear();
    if (poll.Length() < 2)
        return 0;
    const uint8_t code = static_cast<uint8_t>(poll.ByteAt(1));
    // The bytes before the CRC: fields are never read from the CRC or beyond.
    const int body = poll.Length() - 2;
    // A field that does not fit wholly before the CRC reads as 0. In a 6-byte poll the body is 4
    // bytes and a game at offset 2 just fits; in a 5-byte poll it does not, and the game becomes
    // 0.
    auto bcdAt = [&](int at, int n) -> uint64_t { return at + n <= body ? poll.ReadBCD(at, n) : 0; };
    // Most polls carry the game right after the code; 0x2F, 0x6F and 0xAF after a length byte.
    const bool withLength = code == 0x2F || code == 0x6F || code == 0xAF;
    const uint64_t game = bcdAt(withLength ? 3 : 2, 2);
    // The meters and the store's settings are read by this index, while the answers repeat the
    // game number itself. The two must not be swapped.
    const int index = module.GetGameIndex(static_cast<unsigned>(game));
    const int games = module.GetNumberOfGames();
    // The sign is checked before the cast, as a negative count would become a huge unsigned limit
    // and admit any number. With 3 games, 0 to 3 are admitted and 4 is not.
    const bool admitted = games >= 0 && game <= static_cast<uint64_t>(games);
    const uint8_t address = channel.Settings().address;
    TSASStateStore* store = module.GetStateStore();

    PollStart(answer, channel, code);
    switch (code) {
    case 0x09:
        module.EnableGame(index, poll.ByteAt(4) > 0);
        // Drops the address and code already written, as this reply is the bare address. Returning
        // here also avoids PollFinish, which would empty it.
        answer.Clear();
        answer.Append(address);
        return 1;
    case 0x2D:
        if (admitted && store != nullptr) {
            uint64_t value = 0;
            // Read directly rather than through PollMeterValue, so that a meter that cannot be
            // read gives no reply instead of a false zero.
            if (store->MeterGet(ids::TotalHandPaidCancelledCredits, &value, index) == 0) {
                answer.AppendBCD(game, 2);
                answer.AppendBCD(value, 4);
            }
        }
        break;
    case 0x2F:
        if (admitted) {
            answer.Append(0);   // the length, filled below
            answer.AppendBCD(game, 2);
            // The length byte counts from offset 3, so 3 plus its value is one past the last
            // counted byte. Length 4 is two game bytes and two codes: end is 7 and the codes are
            // at 5 and 6. The minimum stops a too large length from reaching into the CRC.
            const int end = std::min(3 + poll.ByteAt(2), body);
            for (int at = 5; at < end; ++at) {
                const uint8_t meterCode = static_cast<uint8_t>(poll.ByteAt(at));
                SASMeterCode row;
                const bool known = FindSASMeterCode(meterCode, &row);
                // A list longer than one answer holds: the meters that fit, with room for the CRC
                // (the length byte counts what was sent).
                const int width = known ? row.width : meterCode == 0x7F ? 4 : 0;
                // One byte for the code, its value, and two for the CRC must still fit. An unknown
                // code has width 0 and is skipped without ending the list.
                if (width != 0 && answer.Length() + 1 + width + 2 > TSASMessage::kCapacity) {
                    // The first code is at offset 5, so at - 4 is its position counted from 1.
                    Logf(kLogWarn, 0, "SAS: 0x2F asks more meters than one answer holds; its codes from the %d-th on "
                         "are left out", at - 4);
                    break;
                }
                if (known) {
                    answer.Append(meterCode);
                    PollAppendMeter(answer, module, *row.meter, row.width, index);
                } else if (meterCode == 0x7F) {
                    answer.Append(meterCode);
                    // 0x7F is not a row of the meter table: it returns the game's RTP value, in
                    // four BCD bytes.
                    answer.AppendBCD(store != nullptr ? store->GetRTP(index) : 0, 4);
                }
            }
            // Must come before PollFinish, since the CRC covers this byte. The 3 are address, code
            // and the length itself: a game number and one 4-byte meter make 10 bytes, so the
            // length is 7.
            answer.SetByte(2, static_cast<uint8_t>(answer.Length() - 3));
        }
        break;
    case 0x52:
        if (admitted) {
            answer.AppendBCD(game, 2);
            for (uint16_t meter : {ids::TotalCoinIn, ids::TotalCoinOut, ids::TotalJackpot, ids::GamesPlayed})
                PollAppendMeter(answer, module, meter, 4, index);
        }
        break;
    case 0x53: {
        SASGameInfo info;
        module.GetGameInfo(index, &info);
        answer.AppendBCD(game, 2);
        // The game and additional IDs as 0x1F gives them: the machine is this one game.
        PollAppendText(answer, kGameId, 2);
        PollAppendText(answer, kAdditionalId, 3);
        answer.Append(store != nullptr ? store->GetPlayerDenomination() : 0);
        const uint64_t maxBet = PollMaxBet(module, index);
        // Same limits as in 0x1F, but for the index of the game asked for.
        answer.Append(maxBet == 0 || maxBet > 255 ? 255 : static_cast<uint8_t>(maxBet));
        answer.Append(0x00);
        answer.Append(0x00, 2);
        PollAppendText(answer, info.paytable, 6);
        PollAppendText(answer, PollRtpText(module, index), 4);
        break;
    }
    case 0x6F:
    case 0xAF:
        if (admitted) {
            answer.Append(0);
            answer.AppendBCD(game, 2);
            const int end = std::min(3 + poll.ByteAt(2), body);
            // At most 12 codes: none starts beyond offset 27.
            for (int at = 5; at + 2 <= end && at <= 27; at += 2) {
                const uint8_t meterCode = static_cast<uint8_t>(poll.ByteAt(at));
                answer.Append(meterCode);
                answer.Append(0x00);
                SASMeterCode row;
                if (FindSASMeterCode(meterCode, &row)) {
                    // The size byte and the value are always 6 here; the row's own width is not
                    // used.
                    answer.Append(6);
                    PollAppendMeter(answer, module, *row.meter, 6, index);
                } else {
                    // An unknown code is repeated with size 0, so the answer keeps one entry per
                    // code read, unlike 0x2F, which leaves unknown codes out.
                    answer.Append(0);
                }
            }
            answer.SetByte(2, static_cast<uint8_t>(answer.Length() - 3));
        }
        break;
    case 0xA0:
        if (admitted) {
            // The feature queries take the game number, not the index. Having passed admitted, it
            // is no larger than an int count, so the cast is exact.
            const int g = static_cast<int>(game);
            // A set of feature bits. Jackpot multiplier, validation extensions, SYSTEM validation
            // and redemption together give 0x01 | 0x10 | 0x20 | 0x80 = 0xB1.
            uint8_t first = 0;
            if (module.IsJackpotMultiplierSupported(g))
                first |= 0x01;
            if (module.IsParamEqual("AFT_SUPPORTED", "1") && module.IsParamEqual("AFT_BONUS_ENABLED", "1"))
                first |= 0x02;
            if (module.IsLegacyBonusSupported(g))
                first |= 0x04;
            if (module.IsTournamentSupported(g))
                first |= 0x08;
            const bool extensions = module.IsValidationExtensionSupported(g);
            if (extensions) {
                first |= 0x10;
                std::string type;
                module.GetParamText("TICKET_VALIDATION_TYPE", &type);
                // Bits 5 and 6 form one two-bit number: 1 for SYSTEM, 2 for ENHANCED, and 0 for
                // any other text.
                if (type == "SYSTEM")
                    first |= 1 << 5;
                else if (type == "ENHANCED")
                    first |= 2 << 5;
                if (module.IsParamEqual("TICKET_REDEMPTION", "1"))
                    first |= 0x80;
            }
            uint8_t second = 0x08 | 0x01;
            if (extensions)
                second |= 0x04;
            // This bit is reported for game number 0 only; with the extensions bit the byte is
            // then 0x4D.
            if (game == 0 && module.IsParamEqual("AFT_SUPPORTED", "1"))
                second |= 0x40;
            answer.AppendBCD(game, 2);
            answer.Append(first);
            answer.Append(second);
            answer.Append(0x01);
            answer.Append(0x00, 3);
        }
        break;
    case 0xB4: {
        // Only 0, or a poll without this field, is served. Anything else is refused with a single
        // byte, the address with its top bit set: address 1 gives 0x81.
        if (bcdAt(4, 2) != 0) {
            answer.Clear();
            answer.Append(static_cast<uint8_t>(address | 0x80));
            return 1;
        }
        SASGameInfo info;
        module.GetGameInfo(index, &info);
        // The bytes that follow before the CRC: 2 + 2 + 4 + 1 + 9 = 18. It is a constant and must
        // change with the fields.
        answer.Append(18);
        answer.AppendBCD(game, 2);
        answer.AppendBCD(info.wagerCategories, 2);
        PollAppendText(answer, PollRtpText(module, index), 4);
        answer.Append(9);
        answer.AppendBCD(PollMeterValue(module, ids::TotalCoinIn, index) % 1000000000u, 9);
        break;
    }
    case 0xB5: {
        SASGameInfo info;
        module.GetGameInfo(index, &info);
        // Cutting both texts at 100 keeps the length below within one byte: 100 + 100 + 13 = 213.
        // The 13 are the other fields: 2 + 2 + 1 + 4 + 1 + 1 + 2.
        const std::string name = info.name.substr(0, 100), paytable = info.paytable.substr(0, 100);
        const uint64_t maxBet = PollMaxBet(module, index);
        answer.Append(static_cast<uint8_t>(name.size() + paytable.size() + 13));
        answer.AppendBCD(game, 2);
        // Two BCD bytes hold at most 9999, so here that is the value for an unset or larger limit,
        // not the 255 of the one-byte fields.
        answer.AppendBCD(maxBet == 0 || maxBet > 9999 ? 9999 : maxBet, 2);
        answer.Append(info.progressiveGroup);
        answer.AppendLE(info.progressiveLevels, 4);
        answer.Append(static_cast<uint8_t>(name.size()));
        PollAppendText(answer, name, name.size());
        answer.Append(static_cast<uint8_t>(paytable.size()));
        PollAppendText(answer, paytable, paytable.size());
        answer.AppendBCD(info.wagerCategories, 2);
        break;
    }
    default:
        break;
    }
    PollFinish(answer);
    return 1;
}

} // namespace sas
