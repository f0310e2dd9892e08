// The SAS wire format: codecs, the fixed answers as any SAS host expects them, classification and
// completeness, the stored text of the exception queue.
#include "sas/protocol/SASAnswers.h"
#include "sas/protocol/SASCodec.h"
#include "sas/protocol/SASPollTable.h"
#include "sas/protocol/TSASMessage.h"
#include "support/sas/SasHostCodec.h"
#include "SasTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sas::TSASMessage;
using Target = TSASMessage::Target;

using sastest::MessageBytes;
using sastest::MessageOf;

// 0x2189 is the published check value of CRC-16/KERMIT for the digits 1 to 9, which pins the
// polynomial, bit order and seed.
TEST(SasCodec, CrcIsKermitAndMatchesAnIndependentHostCodec)
{
    const std::string check = "123456789";
    EXPECT_EQ(sas::SASCrc16(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x2189);
    // Zero length returns the default seed, 0, and a null pointer is acceptable with it.
    EXPECT_EQ(sas::SASCrc16(nullptr, 0), 0);
    // The host's bitwise CRC and the station's nibble-wise one agree on every length and value.
    std::vector<uint8_t> bytes;
    // The buffer grows by one byte a round, so lengths 1 to 300 are compared. The step 37 is odd,
    // so the first 256 rounds go through all byte values.
    for (int i = 0; i < 300; ++i) {
        bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
        ASSERT_EQ(sas::SASCrc16(bytes.data(), bytes.size()), sashost::Crc(bytes.data(), bytes.size())) << i;
    }
}

TEST(SasCodec, BcdEncodingKeepsTheLowDigitsAndPads)
{
    struct Row {
        uint64_t value;
        int n;
        std::vector<uint8_t> expected;
    } rows[] = {
        {1234567, 2, {0x45, 0x67}},
        {5, 3, {0x00, 0x00, 0x05}},
        {99999999, 4, {0x99, 0x99, 0x99, 0x99}},
        {0, 1, {0x00}},
    };
    // Two digits fit in a byte, so 1234567 in 2 bytes loses its upper digits and stays 45 67,
    // without an error.
    for (const Row& row : rows) {
        TSASMessage m;
        ASSERT_TRUE(m.AppendBCD(row.value, row.n));
        EXPECT_EQ(MessageBytes(m), row.expected) << row.value;
        // Reading back gives what was kept: four digits for the two-byte row, hence the remainder
        // by 10000; the other values fit their width and come back whole.
        EXPECT_EQ(m.ReadBCD(0, row.n), row.value % (row.n == 2 ? 10000 : 100000000)) << row.value;
    }
    // A width of zero succeeds and adds nothing, although the value is 7.
    TSASMessage none;
    EXPECT_TRUE(none.AppendBCD(7, 0));
    EXPECT_EQ(none.Length(), 0);
}

TEST(SasCodec, BcdTextIsCutOrPaddedToItsWidth)
{
    struct Row {
        const char* text;
        int n;
        bool ok;
        std::vector<uint8_t> expected;
    } rows[] = {
        {"123", 2, true, {0x01, 0x23}},
        {"7654321", 2, true, {0x43, 0x21}},
        {"9876543", 2, true, {0x65, 0x43}},   // "...6543": the last four digits
        {"", 1, true, {0x00}},
        {"1x34", 2, false, {0x00, 0x34}},     // a bad pair is 0x00, the rest still goes in
    };
    // Text is aligned to the right: "123" becomes 01 23, and longer text loses its front. A false
    // result does not mean the message is unchanged, since the bad pair's zero byte and the good
    // pair after it are both in it.
    for (const Row& row : rows) {
        TSASMessage m;
        EXPECT_EQ(m.AppendBCDText(row.text, row.n), row.ok) << row.text;
        EXPECT_EQ(MessageBytes(m), row.expected) << row.text;
    }
}

// Walks one message up to its limits. The numeric builders stop at 255 bytes, while a plain Append
// may fill the 256th; a refused call must leave the length as it was, or the later counts would
// not hold.
TEST(SasCodec, BuildersRefuseWhatWouldNotFit)
{
    TSASMessage m;
    ASSERT_TRUE(m.Append(0xAA, 254));
    EXPECT_FALSE(m.AppendBCD(1, 2)) << "254 + 2 reaches 256";
    EXPECT_FALSE(m.AppendLE(1, 2)) << "254 + 2 > 255";
    EXPECT_TRUE(m.AppendBCD(1, 1));
    EXPECT_EQ(m.Length(), 255);
    EXPECT_FALSE(m.AppendCrc(0x1234)) << "a CRC after 255 bytes does not fit";
    EXPECT_TRUE(m.Append(0x01));
    EXPECT_FALSE(m.Append(0x02)) << "a message stops at 256 bytes";
    EXPECT_EQ(m.Length(), 256);
    // Valid positions end at 255; one past that reads as -1, which no byte value can equal.
    EXPECT_EQ(m.ByteAt(256), -1);
    uint8_t tooMuch[2] = {1, 2};
    TSASMessage fresh;
    // The message is empty, so the refusal comes from the width of 5 and not from a lack of room.
    EXPECT_FALSE(fresh.AppendLE(1, 5));
    EXPECT_TRUE(fresh.AppendBytes(tooMuch, 2));
}

TEST(SasCodec, NibbleTextRoundTrips)
{
    const TSASMessage m = MessageOf({0x12, 0x9F, 0x00});
    std::string text;
    // A nibble is written as the character '0' plus its value, so 0xF becomes '?' (0x30 + 15 =
    // 0x3F) and not a letter. AppendDigitPairs has to undo the same mapping.
    ASSERT_TRUE(m.ReadHexText(0, 3, &text));
    EXPECT_EQ(text, std::string("129?00"));
    TSASMessage back;
    ASSERT_TRUE(back.AppendDigitPairs(text, static_cast<int>(text.size())));
    EXPECT_EQ(MessageBytes(back), (std::vector<uint8_t>{0x12, 0x9F, 0x00}));
    uint32_t le = 0;
    ASSERT_TRUE(MessageOf({0x78, 0x56, 0x34, 0x12}).ReadLE(0, 4, &le));
    EXPECT_EQ(le, 0x12345678u);
    // Offset 2 with two bytes needs positions 2 and 3, but the message ends at 2.
    EXPECT_FALSE(m.ReadLE(2, 2, &le)) << "beyond the message";
}

// ---- answers as a SAS host expects them ------------------------------------------------------

TEST(SasAnswers, GoldenFrames)
{
    // The same message is passed to several builders without a Clear between them, so each must
    // replace the old content rather than append to it.
    TSASMessage a;
    sas::BuildExceptionResponse(a, 0x00);
    EXPECT_EQ(MessageBytes(a), std::vector<uint8_t>{0x00}) << "a general poll with nothing to report";
    sas::BuildExceptionResponse(a, 0x51);
    EXPECT_EQ(MessageBytes(a), std::vector<uint8_t>{0x51});
    // A NACK is the address with the top bit set, 0x01 giving 0x81; an ACK is the bare address.
    sas::BuildAckResponse(a, sas::AckKind::Nack, 0x01);
    EXPECT_EQ(MessageBytes(a), std::vector<uint8_t>{0x81});
    sas::BuildAckResponse(a, sas::AckKind::Ack, 0x05);
    EXPECT_EQ(MessageBytes(a), std::vector<uint8_t>{0x05});

    // A read answer: address, code, fields, CRC low byte first. The CRC of 01 1F with the fields
    // below is checked against the host's independent codec.
    a.Clear();
    // Append adds to what is there, so the Clear above is needed here. The frame is 1 + 1 + 2 + 2
    // = 6 bytes, with 1234 packed as 12 34, and the CRC brings it to 8.
    a.Append(0x01);
    a.Append(0x1F);
    a.AppendBytes(reinterpret_cast<const uint8_t*>("KO"), 2);
    a.AppendBCD(1234, 2);
    a.AppendCrcOfContent();
    const std::vector<uint8_t> frame = MessageBytes(a);
    ASSERT_EQ(frame.size(), 8u);
    const uint16_t crc = sashost::Crc(frame.data(), 6);
    EXPECT_EQ(frame[6], crc & 0xFF) << "low byte first";
    EXPECT_EQ(frame[7], crc >> 8);
    EXPECT_EQ(sashost::ParseAnswer(frame, 0x01, false).kind, sashost::Answer::Kind::Framed);

    // An S poll whose CRC holds 0xFF in one of its bytes is still checked right.
    for (uint8_t v = 0; v < 255; ++v) {
        // Searches for the first data byte whose CRC contains 0xFF, then flips one data bit to
        // show that the check still notices a change. The bound below 255 also keeps the 8-bit
        // counter from wrapping to 0 and looping forever.
        std::vector<uint8_t> poll{0x01, 0x0E, v};
        sashost::AppendCrc(poll);
        if (poll[3] == 0xFF || poll[4] == 0xFF) {
            EXPECT_TRUE(MessageOf(poll).IsCrcOk()) << int(v);
            poll[2] ^= 1;
            EXPECT_FALSE(MessageOf(poll).IsCrcOk());
            break;
        }
    }
}

TEST(SasAnswers, RealTimeEventsCarryTheirFields)
{
    // The text holds fields separated by '#', and the code decides their number, width and coding.
    // For 0x7E they take 2, 4, 1 and 1 bytes in BCD, a missing one being zero. For 0x88 they are
    // binary bytes: 37 becomes 0x25, and a lone 4 fills both places. Code 0x51 has no fields, so
    // its text is ignored.
    struct Row {
        uint8_t code;
        const char* text;
        std::vector<uint8_t> data;
    } rows[] = {
        {0x00, "", {}},
        {0x7E, "12#345#2#", {0x00, 0x12, 0x00, 0x00, 0x03, 0x45, 0x02, 0x00}},
        {0x7E, "", {0, 0, 0, 0, 0, 0, 0, 0}},
        {0x7F, "500#", {0x00, 0x00, 0x05, 0x00}},
        {0x88, "1#37#", {0x01, 0x25}},
        // As the station raises them: the last field ends with the text.
        {0x88, "01#37", {0x01, 0x25}},
        {0x7F, "500", {0x00, 0x00, 0x05, 0x00}},
        {0x88, "4#", {0x04, 0x04}},
        {0x88, "", {}},
        {0x8A, "10#20#", {0x00, 0x10, 0x00, 0x20}},
        {0x8C, "7#", {0x00, 0x07}},
        {0x51, "9#", {}},
    };
    for (const Row& row : rows) {
        TSASMessage a;
        sas::BuildRealTimeEventResponse(a, 0x01, row.code, row.text);
        // 0xFF after the address, where an ordinary answer has the poll's code, marks a real-time
        // event. The CRC is added last because it covers the fields too.
        std::vector<uint8_t> expected{0x01, 0xFF, row.code};
        expected.insert(expected.end(), row.data.begin(), row.data.end());
        sashost::AppendCrc(expected);
        EXPECT_EQ(MessageBytes(a), expected) << std::hex << int(row.code) << " " << row.text;
    }
}

// ---- classification -----------------------------------------------------------------------------

TEST(SasClassification, WhomAPollAddressesAndWhenItIsComplete)
{
    // With address 1 the general poll is 0x80 + 1 = 0x81. 0x80 alone is the sync poll and counts
    // neither as ours nor as another machine's, while address 0 in a long poll is broadcast and
    // also counts as Other.
    const uint8_t A = 1;
    struct Row {
        std::vector<uint8_t> bytes;
        bool sync, generalThis, generalOther, longThis, longOther, broadcast, complete;
        char type;
    } rows[] = {
        {{0x80}, true, false, false, false, false, false, true, ' '},
        {{0x81}, false, true, false, false, false, false, true, ' '},
        {{0x82}, false, false, true, false, false, false, true, ' '},
        {{0x00, 0x7F}, false, false, false, false, true, true, false, 'S'},
        {{0x01, 0x1A}, false, false, false, true, false, false, true, 'R'},
        {{0x01}, false, false, false, false, false, false, false, ' '},
        {{0x01, 0x72, 0x05, 1, 2, 3, 4, 5, 0xAA, 0xBB}, false, false, false, true, false, false, true, 'S'},
        {{0x02, 0x72, 0x05, 1, 2, 3, 4, 5, 0xAA, 0xBB}, false, false, false, false, true, false, true, 'S'},
        {{0x01, 0x72, 0x05, 1, 2, 3, 4, 5, 0xAA}, false, false, false, true, false, false, false, 'S'},
        {{0x01, 0xEE}, false, false, false, true, false, false, false, ' '},
        {{0x01, 0xEE, 0, 0, 0, 0}, false, false, false, true, false, false, false, ' '},
    };
    // A lone address is not yet a long poll, because the code is missing. Code 0x72 with length
    // byte 5 needs 5 + 5 = 10 bytes, so nine are incomplete. The unknown 0xEE does not become
    // complete however many bytes the rows give it, which leaves its end to the gap.
    for (const Row& r : rows) {
        const TSASMessage m = MessageOf(r.bytes);
        const std::string what = sashost::Hex(r.bytes);
        EXPECT_EQ(m.IsSyncPoll(), r.sync) << what;
        EXPECT_EQ(m.IsGeneralPoll(A, Target::This), r.generalThis) << what;
        EXPECT_EQ(m.IsGeneralPoll(A, Target::Other), r.generalOther) << what;
        EXPECT_EQ(m.IsLongPoll(A, Target::This), r.longThis) << what;
        EXPECT_EQ(m.IsLongPoll(A, Target::Other), r.longOther) << what;
        EXPECT_EQ(m.IsLongPoll(A, Target::Broadcast), r.broadcast) << what;
        EXPECT_EQ(m.IsComplete(), r.complete) << what;
        EXPECT_EQ(m.PollType(), r.type) << what;
    }
    // An empty message has no first byte to classify, so both questions must answer false.
    EXPECT_FALSE(TSASMessage().IsComplete());
    EXPECT_FALSE(TSASMessage().IsSyncPoll());
}

TEST(SasClassification, ThePollTableKnowsItsNinetyNineCodes)
{
    // The count is fixed here on purpose: adding or removing a code in the table means changing
    // this number as well.
    EXPECT_EQ(sas::SASPollTableSize(), 99);
    // A length of -1 stands for a poll whose size depends on its own length byte; 0x58 has a fixed
    // 13.
    EXPECT_EQ(sas::SASPollInfo(0x72).length, -1);
    EXPECT_EQ(sas::SASPollInfo(0x58).length, 13);
    EXPECT_EQ(sas::SASPollInfo(0x1D).type, ' ');
    EXPECT_STREQ(sas::SASPollInfo(0x1F).text, "Send gaming machine ID & information");
}

TEST(SasClassification, HexDumpMarksItsByte)
{
    TSASMessage m = MessageOf({0x01, 0x1A});
    // The mark is an index: the byte there gets '|' in front, and the others are plain lower-case
    // hex followed by a space.
    m.mark = 0;
    EXPECT_EQ(m.HexDump(), "|1 1a ");
}

// ---- the stored exception queue ---------------------------------------------------------------

TEST(SasExceptionText, StoredFormRoundTrips)
{
    // An entry is stored as its code in two hex digits, its data as two hex digits per character,
    // and a closing '#'. The '#' inside "01#17" is therefore written as 23 and cannot be taken for
    // the end of the entry.
    const std::deque<sas::ExceptionEntry> queue{{0x66, ""}, {0x88, "01#17"}};
    const std::string text = sas::SerializeExceptions(queue);
    EXPECT_EQ(text, "66#883031233137#");
    // Starts as true, so the parser has to clear the flag itself for sound text.
    bool damaged = true;
    EXPECT_EQ(sas::ParseExceptions(text, &damaged), queue);
    EXPECT_FALSE(damaged);
}

// Damage costs as little as possible: the bad entry is repaired, shortened or dropped, and parsing
// goes on after the next '#'. In "11303#" the code is 11, the pair 30 gives the character '0', and
// the odd 3 is ignored. Text without a closing '#' and empty tokens are not reported as damage.
TEST(SasExceptionText, DamagedTextKeepsWhatParses)
{
    struct Row {
        std::string text;
        std::deque<sas::ExceptionEntry> expected;
        bool damaged;
    } rows[] = {
        {"", {}, false},
        {"6666", {}, false},                              // no "#": nothing stored
        {"##66##", {{0x66, ""}}, false},                  // empty tokens skipped
        {"6Z#11#", {{0x60, ""}, {0x11, ""}}, true},       // a bad digit counts as 0
        {"7#11#", {{0x11, ""}}, true},                    // one character: code 0, dropped
        {"11303#", {{0x11, "0"}}, true},                  // a last single digit ignored
        {"1130" + std::string(600, '3') + "#12#", {{0x11, ""}, {0x12, ""}}, true},   // overlong: data lost
        {std::string("11#\0" "12#", 7), {{0x11, ""}}, false},   // ends at the zero byte
    };
    for (const Row& row : rows) {
        bool damaged = false;
        // The label is cut to 20 characters because one row is over 600 long.
        EXPECT_EQ(sas::ParseExceptions(row.text, &damaged), row.expected) << row.text.substr(0, 20);
        EXPECT_EQ(damaged, row.damaged) << row.text.substr(0, 20);
    }
}
