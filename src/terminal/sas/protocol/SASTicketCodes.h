#pragma once
// The ticketing side's pure codes: the secure enhanced validation number, the validation code's
// text forms, the 42-byte validation record and its stored hex form, the print queue's text, the
// split of a cash-out into ticket parts, and the parsers of the host's ticket long polls. Nothing
// here keeps state, reads a parameter or touches a port: the engine, the responders, the tests
// and the fuzz targets share it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sasticket {

// ---- validation numbers -------------------------------------------------------------------------

// The secure enhanced validation number of a machine validation ID and a sequence number (only
// their low 24 bits count), as 16 digit values least significant first. False when a value came
// out above 9 (digits still filled).
bool EnhancedValidationDigits(uint32_t machineId, uint32_t sequence, uint8_t digits[16]);
// The 18-character code: the two system ID digits, then the 16 digits most significant first.
std::string ValidationCodeText(const uint8_t digits[16], const uint8_t systemId[2]);
// "XX-XXXX-XXXX-XXXX-XXXX" of an 18-character code (shorter codes: what there is).
std::string GroupedValidationText(const std::string& code);
// Twelve '*' and the code's last four characters (all of a shorter code).
std::string MaskedValidationText(const std::string& code);
// 18 characters, all decimal digits.
bool IsValidValidationText(const std::string& code);

// ---- the validation record --------------------------------------------------------------------

constexpr size_t kRecordSize = 42;
constexpr int kRecordSlots = 31;
struct ValidationRecord {
    std::array<uint8_t, kRecordSize> bytes{};

    uint8_t Number() const { return bytes[0]; }
    bool IsRead() const { return bytes[1] != 0; }
    bool IsMarked() const { return bytes[2] != 0; }
    uint8_t Type() const { return bytes[3]; }
    uint16_t TicketNumber() const { return static_cast<uint16_t>(bytes[26] | (bytes[27] << 8)); }
    uint16_t PoolId() const { return static_cast<uint16_t>(bytes[32] | (bytes[33] << 8)); }
    // A free record of a slot: number slot + 1, read, no mark, every other byte 0.
    static ValidationRecord Free(int slot);
    // The slot's new ticket (number slot + 1, unread; mark and reserved bytes as in keep).
    // date MMDDYYYY and time HHMMSS digits, code 18 digits, cents, expiration 8 digits at most.
    static ValidationRecord Ticket(const ValidationRecord& keep, int slot, uint8_t type, const std::string& date,
                                   const std::string& time, const std::string& code, uint64_t cents,
                                   uint16_t ticketNumber, const std::string& expiration, uint16_t pool);
    std::string Code() const;         // system ID and number, 18 digits
    std::string Date() const;         // MMDDYYYY
    std::string Time() const;         // HHMMSS
    std::string AmountText() const;   // 10 digits
    std::string Expiration() const;   // 8 digits
};
// The record as 84 lowercase hex digits.
std::string RecordToHex(const ValidationRecord& record);
// False (record untouched) for a text shorter than 84 characters or with a non-hex digit among
// its first 84; characters past 84 are ignored.
bool RecordFromHex(const std::string& text, ValidationRecord* record);
// The 31-byte answer of long poll 0x4D for a record (code, address and CRC not included).
std::vector<uint8_t> RecordAnswerFields(const ValidationRecord& record);
// The SAS exception of an unread record's type: 0x3D for 0x00, 0x01, 0x10; 0x3E for 0x40; else 0.
uint8_t RecordException(uint8_t type);

// ---- the print queue ----------------------------------------------------------------------------

// Entries "cents~TYPE" separated by "#". The first entry (text before the first "#").
std::string FirstQueueEntry(const std::string& queue);
// Entries in the queue (an empty text has none).
size_t QueueEntryCount(const std::string& queue);
// cents and type of an entry: false without "~", with nothing after it, or with an amount that is
// not a decimal number that fits.
bool ParseQueueEntry(const std::string& entry, uint64_t* cents, std::string* type);
// The queue with one more entry at the end.
std::string AppendQueueEntry(const std::string& queue, uint64_t cents, const std::string& type);
// The queue without the first occurrence of entry (and the separator after it); the text before
// the entry goes too (before takes it). found false: the queue as it was.
std::string RemoveQueueEntry(const std::string& queue, const std::string& entry, bool* found, std::string* before);
// The queue without its first entry.
std::string DropFirstQueueEntry(const std::string& queue);

// ---- the cash-out split ---------------------------------------------------------------------------

struct CashoutSplit {
    uint64_t cashable = 0, nonRestricted = 0, restricted = 0;   // paid by ticket
    uint64_t handpayCashable = 0, handpayRestricted = 0;        // over the limit
    bool restrictedRefused = false;                              // promotional printing is off
    bool Printable() const
    {
        return (handpayRestricted == 0 && restricted != 0) || (handpayCashable == 0 && cashable + nonRestricted != 0);
    }
};
// k credits asked; t all current credits, r restricted, nr non-restricted; limit in credits (0
// none); promoPrint: restricted credits may go on a ticket. Differences stop at 0.
CashoutSplit SplitTicketCashout(uint64_t k, uint64_t t, uint64_t r, uint64_t nr, uint64_t limitCredits,
                                bool promoPrint);

// ---- the host's ticket long polls (bytes from the address on, CRC included or not) --------------

struct EnhancedConfigPoll { uint32_t machineId = 0, sequence = 0; };
bool ParseEnhancedConfigPoll(const uint8_t* p, size_t n, EnhancedConfigPoll* out);   // 0x4C
struct ValidationNumberPoll { uint8_t systemId = 0; std::string number; };             // 0x58
bool ParseValidationNumberPoll(const uint8_t* p, size_t n, ValidationNumberPoll* out);
struct RedeemPoll {                                                                      // 0x71
    uint8_t transferCode = 0;
    std::string amount;       // 10 digits
    uint8_t parsingCode = 0;
    std::string code;         // 18 digits, when the parsing code is 0
    std::string expiration;   // 8 digits, empty when absent or 0
    uint16_t pool = 0;
    bool hasPool = false;
};
// False when the poll is too short for the fields its length byte and transfer code announce.
bool ParseRedeemPoll(const uint8_t* p, size_t n, RedeemPoll* out);
struct ValidationStatusPoll { uint16_t controlMask = 0, statusBits = 0; int cashableDays = -1, restrictedDays = -1; };
bool ParseValidationStatusPoll(const uint8_t* p, size_t n, ValidationStatusPoll* out);   // 0x7B
struct TicketDataElement { uint8_t code = 0; std::string text; };
// 0x7C: elements read as far as the poll goes; false without a length byte.
bool ParseExtendedTicketDataPoll(const uint8_t* p, size_t n, std::vector<TicketDataElement>* out, uint8_t* length);
struct TicketDataPoll {                                                                   // 0x7D
    uint8_t length = 0;
    uint16_t hostId = 0;
    bool hasExpiration = false;
    uint8_t expiration = 0;
    std::string location, address1, address2;
};
bool ParseTicketDataPoll(const uint8_t* p, size_t n, TicketDataPoll* out);

// ---- texts ----------------------------------------------------------------------------------------
std::string TransferCodeText(uint8_t code);
std::string MachineStatusText(uint8_t code);

// A refused ticket's reason as one number the player screen's message can carry: the host's
// transfer code, or the station's own machine status, with the table it belongs to.
int64_t RefusalByHost(uint8_t transferCode);
int64_t RefusalByStation(uint8_t machineStatus);
// The reason's text ("TICKET ALREADY REDEEMED"); "UNABLE TO VALIDATE" for a code without one.
std::string RefusalText(int64_t refusal);

// What a ticket still to print owes the player, with the printer fault it waits for (the
// station's PrinterFault, 0 to 7), as one number the player screen's message can carry.
int64_t OwedNotice(uint64_t credits, int fault);
uint64_t OwedCredits(int64_t notice);
int OwedFault(int64_t notice);
// The cents the print queue's entries add up to.
uint64_t QueueTotalCents(const std::string& queue);

} // namespace sasticket
