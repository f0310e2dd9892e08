// The ticketing side's pure codes: the secure enhanced validation number against a second
// implementation written here from the algorithm's description (its own bitwise CRC), the code's
// text forms, the stored record and its parse, the print queue's text and the cash-out split.
#include "sas/protocol/SASTicketCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// CRC-16/KERMIT bit by bit: reflected polynomial 0x8408, seed 0.
uint16_t KermitBitwise(const uint8_t* p, size_t n)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        // The byte enters at the low end because the polynomial is reflected: bits are handled
        // lowest first and shifted out to the right.
        crc ^= p[i];
        // The polynomial is applied only when the bit shifted out was 1. The single byte 0x01 ends
        // as 0x1189 after its eight rounds.
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
    }
    return crc;
}

// N0 and N1 before the check digits, as the host computes them.
void HostHalves(uint32_t id, uint32_t seq, uint32_t n[2])
{
    // Sequence first, then ID, each low byte first. Only three bytes of each are taken, so bits 24
    // to 31 never reach the result.
    const uint8_t a[6] = {uint8_t(seq), uint8_t(seq >> 8), uint8_t(seq >> 16), uint8_t(id), uint8_t(id >> 8),
                          uint8_t(id >> 16)};
    // The two low sequence bytes are mixed into the other four, so a new sequence changes the ID
    // part too. ID 0x123456 with sequence 7 gives 07 00 00 56 34 12 above and 07 00 07 56 33 12
    // here.
    const uint8_t b[6] = {a[0], a[1], uint8_t(a[2] ^ a[0]), uint8_t(a[3] ^ a[1]), uint8_t(a[4] ^ a[0]),
                          uint8_t(a[5] ^ a[1])};
    uint8_t c[6];
    // Each pair has its own CRC from seed 0, stored low byte first. The pairs don't depend on each
    // other, so the order 4, 2, 0 does not affect the result.
    for (int k : {4, 2, 0}) {
        const uint16_t crc = KermitBitwise(b + k, 2);
        c[k] = uint8_t(crc);
        c[k + 1] = uint8_t(crc >> 8);
    }
    // Three bytes make at most 16777215, so each half fits in eight decimal digits and its top
    // digit is 0 or 1. The check digit below relies on that.
    n[0] = c[0] + 256u * c[1] + 65536u * c[2];
    n[1] = c[3] + 256u * c[4] + 65536u * c[5];
}

// The number as the host computes it: the 16 digits as text, most significant first.
std::string HostNumber(uint32_t id, uint32_t seq)
{
    uint32_t n[2];
    HostHalves(id, seq, n);
    std::string out;
    // The upper half goes first, as the text is most significant first while both the halves and
    // their digits are indexed from the least significant.
    for (int half = 1; half >= 0; --half) {
        int d[8];
        uint32_t v = n[half];
        int sum = 0;
        for (int i = 0; i < 8; ++i) {
            d[i] = static_cast<int>(v % 10);
            v /= 10;
            sum += d[i];
        }
        // The sum counts all eight digits, the top one included, before it changes. 2 * (sum % 5)
        // is 0, 2, 4, 6 or 8, so the OR leaves bit 0 with the old top digit and the result stays
        // at 9 or less. For 12345678 the sum is 36, 36 % 5 is 1, and the top digit becomes 1 | 2 =
        // 3.
        d[7] |= 2 * (sum % 5);
        for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>('0' + d[i]));
    }
    return out;
}

// Returns the station's 16 digits in the order HostNumber uses, so the two can be compared as
// text. The validity flag is handed out only if the caller asks for it.
std::string StationNumber(uint32_t id, uint32_t seq, bool* ok = nullptr)
{
    uint8_t digits[16];
    const uint8_t systemId[2] = {0, 0};
    const bool valid = sasticket::EnhancedValidationDigits(id, seq, digits);
    if (ok != nullptr) *ok = valid;
    // ValidationCodeText puts the two system ID digits in front; dropping them leaves the 16
    // computed ones.
    return sasticket::ValidationCodeText(digits, systemId).substr(2);
}

} // namespace

TEST(TicketCodes, EnhancedNumbersMatchTheHostsOwnComputation)
{
    // IDs and sequences across the 24 bits, the bits above them ignored.
    const uint32_t ids[] = {1, 0x123456, 0xFFFFFF, 0x0A0B0C, 0x7F0001};
    // The sequences sit at the byte edges: 255 and 256 cross from the first byte to the second,
    // 0x10000 sets only the third, and 0xFFFFFF fills all three.
    for (uint32_t id : ids)
        for (uint32_t seq : {1u, 2u, 255u, 256u, 0x10000u, 0xABCDEFu, 0xFFFFFFu}) {
            bool ok = false;
            const std::string number = StationNumber(id, seq, &ok);
            EXPECT_TRUE(ok);
            EXPECT_EQ(number, HostNumber(id, seq)) << id << "/" << seq;
            // The added values set only bits 24 and 26 of the ID and 24 and 25 of the sequence, so
            // the number must not change.
            EXPECT_EQ(StationNumber(id | 0x5000000u, seq | 0x3000000u), number) << "only 24 bits count";
        }
    EXPECT_NE(StationNumber(0x123456, 7), StationNumber(0x123456, 8)) << "a new sequence, a new number";
}

TEST(TicketCodes, EveryDigitIsADigitAndTheCheckDigitsAreEvenBelowTenMillion)
{
    // The step of 7 samples 572 sequences, from 1 to 3998, for one ID.
    for (uint32_t seq = 1; seq < 4000; seq += 7) {
        uint8_t d[16];
        ASSERT_TRUE(sasticket::EnhancedValidationDigits(0x2468AC, seq, d));
        uint32_t n[2];
        // The halves only decide which case applies; the digits under test come from the station's
        // code.
        HostHalves(0x2468AC, seq, n);
        for (int i = 0; i < 16; ++i) ASSERT_LE(d[i], 9);
        // Below ten million the top digit is 0 before the check value is ORed in, so the result is
        // even. From ten million on it is 1 and the digit comes out odd, so that case is left out
        // here.
        if (n[0] < 10000000) {
            EXPECT_EQ(d[7] % 2, 0) << seq;
        }
        // The same for the upper half, whose top digit is at index 15.
        if (n[1] < 10000000) {
            EXPECT_EQ(d[15] % 2, 0) << seq;
        }
    }
}

TEST(TicketCodes, TextFormsOfACode)
{
    const std::string code = "001234567890123456";
    EXPECT_EQ(sasticket::GroupedValidationText(code), "00-1234-5678-9012-3456");
    EXPECT_EQ(sasticket::MaskedValidationText(code), "************3456");
    EXPECT_TRUE(sasticket::IsValidValidationText(code));
    // Seventeen digits fail on length alone; the next text has the full 18 characters and fails on
    // its last one, so both checks are covered.
    EXPECT_FALSE(sasticket::IsValidValidationText("00123456789012345"));
    EXPECT_FALSE(sasticket::IsValidValidationText("00123456789012345x"));
    // Both arrays are least significant first: {2, 4} becomes the leading "42", and digits[0], the
    // 6, ends the text.
    const uint8_t digits[16] = {6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    const uint8_t systemId[2] = {2, 4};
    EXPECT_EQ(sasticket::ValidationCodeText(digits, systemId), "421234567890123456");
}

TEST(TicketCodes, ARecordIsStoredAsEightyFourHexDigitsAndReadBackByteForByte)
{
    const sasticket::ValidationRecord r = sasticket::ValidationRecord::Ticket(
        sasticket::ValidationRecord::Free(4), 4, 0x01, "12312027", "235958", "421234567890123456", 12345, 9999,
        "00000015", 7);
    const std::string hex = sasticket::RecordToHex(r);
    // 84 hex digits are 42 bytes. The offsets below count hex digits, two for each byte.
    ASSERT_EQ(hex.size(), 84u);
    // The record was made with index 4, and the stored number is one higher.
    EXPECT_EQ(hex.substr(0, 8), "05000001") << "number 5, unread, no mark, restricted";
    EXPECT_EQ(hex.substr(8, 14), "12312027235958");
    EXPECT_EQ(hex.substr(22, 18), "421234567890123456");
    // The amount is kept as ten decimal digits padded with zeros, so its hex text reads as the
    // number itself.
    EXPECT_EQ(hex.substr(40, 10), "0000012345");
    EXPECT_EQ(hex.substr(52, 4), "0f27") << "ticket number 9999, low byte first";
    EXPECT_EQ(hex.substr(56, 8), "00000015");
    // The pool is binary, low byte first, like the ticket number: 7 is stored as 07 00.
    EXPECT_EQ(hex.substr(64, 4), "0700");
    sasticket::ValidationRecord back;
    ASSERT_TRUE(sasticket::RecordFromHex(hex, &back));
    EXPECT_EQ(back.bytes, r.bytes);
    EXPECT_EQ(back.Code(), "421234567890123456");
    EXPECT_EQ(back.AmountText(), "0000012345");
    EXPECT_EQ(back.TicketNumber(), 9999);
    EXPECT_EQ(back.PoolId(), 7);

    // The host's answer: type, number, date, time, number, amount, ticket number, system ID,
    // expiration, pool.
    const std::vector<uint8_t> fields = sasticket::RecordAnswerFields(r);
    // 1 type, 1 number, 4 date, 3 time, 8 validation number, 5 amount, 2 ticket number, 1 system
    // ID, 4 expiration and 2 pool bytes make 31.
    ASSERT_EQ(fields.size(), 31u);
    EXPECT_EQ(fields[0], 0x01);
    EXPECT_EQ(fields[1], 5);
    // The validation number starts with 12, not 42: here it has only its 16 digits, and the system
    // ID follows on its own at 24.
    EXPECT_EQ(fields[9], 0x12);
    EXPECT_EQ(fields[22], 0x99) << "the ticket number in BCD, most significant first, as the record's numbers";
    EXPECT_EQ(fields[23], 0x99);
    EXPECT_EQ(fields[24], 0x42) << "system ID after the ticket number";
    EXPECT_EQ(fields[29], 0x07);

    // Short, long and damaged texts: never read past what is there.
    sasticket::ValidationRecord untouched = sasticket::ValidationRecord::Free(0);
    // One character short, empty, and full length with a bad pair where the amount begins. The
    // last is only found partway through, so the target may not be filled before the whole text
    // has been checked.
    for (const std::string& bad : {hex.substr(0, 83), std::string(), hex.substr(0, 40) + "zz" + hex.substr(42)}) {
        EXPECT_FALSE(sasticket::RecordFromHex(bad, &untouched));
        EXPECT_EQ(untouched.bytes, sasticket::ValidationRecord::Free(0).bytes);
    }
    EXPECT_TRUE(sasticket::RecordFromHex(hex + "ff", &untouched)) << "characters past 84 are ignored";
}

// 0x4D sends the ticket number as two BCD bytes, most significant first (the record keeps it
// binary, low byte first).
TEST(TicketCodes, TheRecordAnswerSendsTheTicketNumberInBcd)
{
    // 15 tells the encodings apart, being 0x0F in binary and 0x15 in BCD. 1234 fixes the byte
    // order, which 9999 can't show because both its bytes are 0x99.
    const struct {
        uint16_t number;
        uint8_t high, low;
    } rows[] = {{1, 0x00, 0x01}, {15, 0x00, 0x15}, {256, 0x02, 0x56}, {1234, 0x12, 0x34}};
    for (const auto& row : rows) {
        const sasticket::ValidationRecord r = sasticket::ValidationRecord::Ticket(
            sasticket::ValidationRecord::Free(0), 0, 0x00, "01022026", "101010", "011234567890123456", 500, row.number,
            "00000000", 0);
        const std::vector<uint8_t> fields = sasticket::RecordAnswerFields(r);
        ASSERT_EQ(fields.size(), 31u);
        EXPECT_EQ(fields[22], row.high) << "ticket " << row.number;
        EXPECT_EQ(fields[23], row.low) << "ticket " << row.number;
    }
}

TEST(TicketCodes, ThePrintQueuesText)
{
    // Entries are joined by '#', and each is an amount in cents, a '~' and the ticket type.
    const std::string q = "7000~CASHOUT TICKET#3000~PLAYABLE ONLY";
    EXPECT_EQ(sasticket::FirstQueueEntry(q), "7000~CASHOUT TICKET");
    EXPECT_EQ(sasticket::QueueEntryCount(q), 2u);
    // Empty text holds no entry, so a count of separators plus one would be wrong here.
    EXPECT_EQ(sasticket::QueueEntryCount(""), 0u);
    // The first entry gets no '#' in front, or the queue would begin with an empty entry.
    EXPECT_EQ(sasticket::AppendQueueEntry("", 5, "CASHOUT TICKET"), "5~CASHOUT TICKET");
    EXPECT_EQ(sasticket::AppendQueueEntry(q, 5, "HANDPAY RECEIPT"), q + "#5~HANDPAY RECEIPT");
    bool found = false;
    std::string before;
    EXPECT_EQ(sasticket::RemoveQueueEntry(q, "7000~CASHOUT TICKET", &found, &before), "3000~PLAYABLE ONLY");
    EXPECT_TRUE(found);
    // The return value is only what follows the removed entry. What stood ahead of it is handed
    // over in before, with its '#', so a caller that drops before loses those entries.
    EXPECT_EQ(sasticket::RemoveQueueEntry(q, "3000~PLAYABLE ONLY", &found, &before), "");
    EXPECT_EQ(before, "7000~CASHOUT TICKET#");
    // When the entry isn't there the whole queue comes back unchanged, so found is what tells this
    // from a removal.
    EXPECT_EQ(sasticket::RemoveQueueEntry(q, "1~X", &found, &before), q);
    EXPECT_FALSE(found);
    EXPECT_EQ(sasticket::DropFirstQueueEntry(q), "3000~PLAYABLE ONLY");

    struct Row {
        const char* entry;
        bool ok;
        uint64_t cents;
    };
    // The refused rows lack the '~', the type, the amount or a clean number. The last amount has
    // 20 nines, more than 64 bits hold, and must be refused instead of wrapping.
    for (const Row& r : {Row{"7000~CASHOUT TICKET", true, 7000}, Row{"1500", false, 0}, Row{"1500~", false, 0},
                         Row{"~CASHOUT TICKET", false, 0}, Row{"15x0~CASHOUT TICKET", false, 0},
                         Row{"99999999999999999999~CASHOUT TICKET", false, 0}}) {
        uint64_t cents = 0;
        std::string type;
        EXPECT_EQ(sasticket::ParseQueueEntry(r.entry, &cents, &type), r.ok) << r.entry;
        if (r.ok) {
            EXPECT_EQ(cents, r.cents);
        }
    }
}

// The split of a cash-out (credits): cashable first, then non-restricted, then restricted; parts
// over the limit go to a handpay (cashable) or are not paid (restricted).
TEST(TicketCodes, TheCashoutSplit)
{
    struct Row {
        const char* what;
        uint64_t k, t, r, nr, limit;
        bool promo;
        uint64_t c, n, rr, hc, hr;
        bool refused, printable;
    };
    // A limit of 0 means none. In "three kinds" 1000 - 300 - 200 leaves 500 cashable. The limit is
    // held against cashable and non-restricted together: 500 + 200 = 700 is over 500, so both go
    // to the handpay while the 300 restricted still print. When the kinds exceed the 100 credits,
    // non-restricted takes its 40, restricted is cut from 80 to the remaining 60, and cashable is
    // 0.
    const Row rows[] = {
        {"all cashable", 1000, 1000, 0, 0, 0, true, 1000, 0, 0, 0, 0, false, true},
        {"three kinds", 1000, 1000, 300, 200, 0, true, 500, 200, 300, 0, 0, false, true},
        {"promo printing off", 1000, 1000, 300, 200, 0, false, 500, 200, 0, 0, 0, true, true},
        {"limit 500 credits", 1000, 1000, 300, 200, 500, true, 0, 0, 300, 700, 0, false, true},
        {"limit 200 credits", 1000, 1000, 300, 200, 200, true, 0, 0, 0, 700, 300, false, false},
        {"kinds above the credit stop at 0", 100, 50, 80, 40, 0, true, 0, 40, 60, 0, 0, false, true},
        {"nothing", 0, 0, 0, 0, 0, true, 0, 0, 0, 0, 0, false, false},
    };
    for (const Row& r : rows) {
        const sasticket::CashoutSplit s = sasticket::SplitTicketCashout(r.k, r.t, r.r, r.nr, r.limit, r.promo);
        EXPECT_EQ(s.cashable, r.c) << r.what;
        EXPECT_EQ(s.nonRestricted, r.n) << r.what;
        EXPECT_EQ(s.restricted, r.rr) << r.what;
        EXPECT_EQ(s.handpayCashable, r.hc) << r.what;
        EXPECT_EQ(s.handpayRestricted, r.hr) << r.what;
        // Set when promo printing is off and there is a restricted part; that part is then neither
        // printed nor counted under the handpay.
        EXPECT_EQ(s.restrictedRefused, r.refused) << r.what;
        // False once all three printed parts are 0, even if a handpay is due, as with the limit of
        // 200.
        EXPECT_EQ(s.Printable(), r.printable) << r.what;
    }
}

TEST(TicketCodes, RedeemPollFieldsAndShortPolls)
{
    // address, 0x71, length 22: code 00, amount 1005 cents, parsing 0, 18 digits, expiration, pool 7.
    std::vector<uint8_t> p = {0x01, 0x71, 22, 0x00, 0x00, 0x00, 0x00, 0x10, 0x05, 0x00};
    for (uint8_t b : {0x00, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56}) p.push_back(b);
    // The expiration is BCD in the order month, day, year; the pool is binary with the low byte
    // first, so 07 00 is 7.
    for (uint8_t b : {0x12, 0x31, 0x20, 0x27, 0x07, 0x00}) p.push_back(b);
    sasticket::RedeemPoll r;
    ASSERT_TRUE(sasticket::ParseRedeemPoll(p.data(), p.size(), &r));
    EXPECT_EQ(r.amount, "0000001005");
    EXPECT_EQ(r.code, "001234567890123456");
    EXPECT_EQ(r.expiration, "12312027");
    EXPECT_TRUE(r.hasPool);
    EXPECT_EQ(r.pool, 7);
    // The length byte still says 22 in each cut, so the parser has to go by the size it is given.
    // 3 bytes end before the transfer code, 9 right after the amount, and 18 one byte short of the
    // full validation number.
    for (size_t cut : {size_t{3}, size_t{9}, size_t{18}}) EXPECT_FALSE(sasticket::ParseRedeemPoll(p.data(), cut, &r)) << cut;
    const uint8_t status[] = {0x01, 0x71, 0x01, 0xFF};
    // A poll with only the transfer code is complete when its length byte is 1, unlike the cut
    // ones above.
    ASSERT_TRUE(sasticket::ParseRedeemPoll(status, sizeof status, &r));
    EXPECT_EQ(r.transferCode, 0xFF);

    // Ticket data elements whose lengths run past the poll are read as far as it goes.
    const uint8_t data[] = {0x01, 0x7C, 9, 0x00, 3, 'A', 'B', 'C', 0x10, 10, 'X', 'Y'};
    std::vector<sasticket::TicketDataElement> elements;
    uint8_t length = 0;
    // The poll's own length of 9 is right; it is the second element that claims 10 characters with
    // two left. It is kept with the text "XY", not dropped, and the parse still succeeds.
    ASSERT_TRUE(sasticket::ParseExtendedTicketDataPoll(data, sizeof data, &elements, &length));
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].text, "ABC");
    EXPECT_EQ(elements[1].text, "XY");
}
