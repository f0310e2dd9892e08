// The printers' codecs: the GEN2 print command and both Ithaca 950 layouts from one field set
// (golden bytes), the layout choice, hostile fields, the barcode check, and status replies.
#include "drv/ticket/codec/Gen2Protocol.h"
#include "drv/ticket/codec/IthacaProtocol.h"
#include "drv/ticket/codec/TicketFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that one set of ticket fields becomes the expected bytes for two printer families, and
// that their status replies turn into the right flags. Sample fills fields 1 to 16. The print
// tests hand them to gen2::PrintCommand, which picks its layout from the text of field 7, or to
// ithaca::Compose, whose layout the caller picks through the bool given to MakeLayout. The hostile
// and overlong cases change single fields of the same sample. The status tests feed raw reply
// bytes to each ParseStatus and get an empty result for an unusable reply.
ticket::TicketFields Sample(const std::string& type = "CASHOUT TICKET")
{
    ticket::TicketFields f;
    // Index k - 1 holds field k. Fields 1, 11 and 14 share one 18-digit number, so the expected
    // texts below tell these three apart by position, not by content.
    const char* texts[16] = {"123456789012345678", "TITLE", "SUB1", "SUB2", "10.00 EUR", "TEN", type.c_str(), "2026-12-15",
                             "12:30", "42", "123456789012345678", "15 days", "M7", "123456789012345678", "Void after",
                             "VALIDATION"};
    for (int k = 1; k <= 16; ++k) f.Field(k) = texts[k - 1];
    return f;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The command's order is not the field order: after fields 1 to 4 come 7, 16, 11, 8, 9, 10, 6, an
// empty position, 5, then 15 and 12 joined by a blank, 13 and 14. The second layout moves 5, 6 and
// the empty position up behind 7, and 16 and 11 behind 10. Losing the empty position would shift
// the texts after it.
TEST(Gen2PrintCommand, FillsTheTemplatesDataPositionsInTheirOrder)
{
    EXPECT_EQ(gen2::PrintCommand(Sample()),
              "^P|9|1|123456789012345678|TITLE|SUB1|SUB2|CASHOUT TICKET|VALIDATION|123456789012345678|2026-12-15|12:30|42|"
              "TEN||10.00 EUR|Void after 15 days|M7|123456789012345678|^");
    EXPECT_EQ(gen2::PrintCommand(Sample("HANDPAY RECEIPT")),
              "^P|A|1|123456789012345678|TITLE|SUB1|SUB2|HANDPAY RECEIPT|10.00 EUR|TEN||2026-12-15|12:30|42|VALIDATION|"
              "123456789012345678|Void after 15 days|M7|123456789012345678|^");
}

// The match is a case-sensitive search anywhere in the text: "xxVOIDxx" counts, "void" does not,
// and an empty type gives the first layout.
TEST(TicketLayout, HandpayOrVoidInTheTypeTextChoosesTheSecondLayout)
{
    const struct {
        const char* type;
        bool second;
    } cases[] = {{"VOID  DEMO  VOID", true}, {"HANDPAY RECEIPT", true}, {"void", false}, {"CASHOUT TICKET", false},
                 {"xxVOIDxx", true}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ticket::IsHandpayOrVoid(c.type), c.second) << c.type;
        // Five characters are enough to compare, because the template's letter is the fourth and
        // its bar the fifth.
        EXPECT_EQ(gen2::PrintCommand(Sample(c.type)).compare(0, 5, c.second ? "^P|A|" : "^P|9|"), 0) << c.type;
    }
}

TEST(IthacaLayout, BothLayoutsByteForByte)
{
    // Two 0x25 bytes ("%%") and a number mark the place of that field; Compose puts the text
    // there. The byte after the marker is literal, so 25 25 0D 0D in the tails is the marker of
    // field 13 followed by a carriage return. This shared head holds six 3-byte commands and five
    // markers with their returns, 18 + 20 = 38 bytes.
    const std::vector<uint8_t> common = {0x1D, 0x4F, 0x01, 0x1D, 0x4F, 0x02, 0x25, 0x25, 0x01, 0x0D, 0x1D, 0x4F, 0x03,
                                         0x25, 0x25, 0x02, 0x0D, 0x1D, 0x4F, 0x04, 0x25, 0x25, 0x03, 0x0D, 0x1D, 0x4F,
                                         0x05, 0x25, 0x25, 0x04, 0x0D, 0x1D, 0x4F, 0x26, 0x25, 0x25, 0x07, 0x0D};
    std::vector<uint8_t> cashable = common, handpay = common;
    // Both tails have eleven 3-byte commands and nine markers with one closing byte each, 33 + 36
    // = 69, so either layout is 38 + 69 = 107 bytes long. The last marker is closed by a form feed
    // instead of a carriage return.
    const std::vector<uint8_t> cashableTail = {
        0x1D, 0x4F, 0x07, 0x1D, 0x4F, 0x08, 0x25, 0x25, 0x0B, 0x0D, 0x1D, 0x4F, 0x09, 0x25, 0x25, 0x08, 0x0D, 0x1D,
        0x4F, 0x0A, 0x25, 0x25, 0x09, 0x0D, 0x1D, 0x4F, 0x0B, 0x25, 0x25, 0x0A, 0x0D, 0x1D, 0x4F, 0x0D, 0x25, 0x25,
        0x06, 0x0D, 0x1D, 0x4F, 0x0E, 0x25, 0x25, 0x05, 0x0D, 0x1D, 0x4F, 0x0F, 0x1D, 0x4F, 0x10, 0x25, 0x25, 0x0C,
        0x0D, 0x1D, 0x4F, 0x11, 0x25, 0x25, 0x0D, 0x0D, 0x1D, 0x4F, 0x12, 0x25, 0x25, 0x0E, 0x0C};
    const std::vector<uint8_t> handpayTail = {
        0x1D, 0x4F, 0x14, 0x25, 0x25, 0x05, 0x0D, 0x1D, 0x4F, 0x15, 0x25, 0x25, 0x06, 0x0D, 0x1D, 0x4F, 0x17, 0x25,
        0x25, 0x08, 0x0D, 0x1D, 0x4F, 0x18, 0x25, 0x25, 0x09, 0x0D, 0x1D, 0x4F, 0x19, 0x25, 0x25, 0x0A, 0x0D, 0x1D,
        0x4F, 0x1A, 0x1D, 0x4F, 0x1B, 0x25, 0x25, 0x0B, 0x0D, 0x1D, 0x4F, 0x0F, 0x1D, 0x4F, 0x10, 0x25, 0x25, 0x0C,
        0x0D, 0x1D, 0x4F, 0x11, 0x25, 0x25, 0x0D, 0x0D, 0x1D, 0x4F, 0x1C, 0x25, 0x25, 0x0E, 0x0C};
    cashable.insert(cashable.end(), cashableTail.begin(), cashableTail.end());
    handpay.insert(handpay.end(), handpayTail.begin(), handpayTail.end());
    // The length is checked before the padding, since the resize below would make a tail of the
    // wrong length look like the right size.
    ASSERT_EQ(cashable.size(), ithaca::kLayoutLength);
    ASSERT_EQ(handpay.size(), ithaca::kLayoutLength);
    cashable.resize(ithaca::kLayoutSize, 0);
    handpay.resize(ithaca::kLayoutSize, 0);
    const ithaca::Layout a = ithaca::MakeLayout(false), b = ithaca::MakeLayout(true);
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.end()), cashable);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), handpay);
}

TEST(IthacaCompose, FieldsTakeThePlaceOfTheirMarkers)
{
    const ticket::TicketFields f = Sample();
    // The literals are split because a hex escape takes in all hex digits that follow it: "\x02"
    // directly before "123" would be read as one escape. Fields 15 and 16 have no marker in these
    // layouts and do not appear.
    EXPECT_EQ(Text(ithaca::Compose(ithaca::MakeLayout(false), f)),
              "\x1DO\x01\x1DO\x02" "123456789012345678\r\x1DO\x03TITLE\r\x1DO\x04SUB1\r\x1DO\x05SUB2\r\x1DO\x26"
              "CASHOUT TICKET\r\x1DO\x07\x1DO\x08" "123456789012345678\r\x1DO\x09" "2026-12-15\r\x1DO\x0A" "12:30\r"
              "\x1DO\x0B" "42\r\x1DO\x0DTEN\r\x1DO\x0E" "10.00 EUR\r\x1DO\x0F\x1DO\x10" "15 days\r\x1DO\x11M7\r\x1DO\x12"
              "123456789012345678\f");
    const std::string handpay = Text(ithaca::Compose(ithaca::MakeLayout(true), Sample("VOID  DEMO  VOID")));
    EXPECT_NE(handpay.find("\x1DO\x14" "10.00 EUR\r\x1DO\x15TEN\r"), std::string::npos);
    // 22 is the 3-byte command, the 18 digits and the form feed.
    EXPECT_EQ(handpay.substr(handpay.size() - 22), "\x1DO\x1C" "123456789012345678\f");
}

// Hostile texts never change a command: each field keeps its place and the command its shape.
TEST(PrinterFields, HostileTextsBecomeBlanks)
{
    // GEN2 texts lose bars, carets and control characters, while the Ithaca ones lose control
    // characters and "%%" pairs, taken from the left: "a%%%b" keeps its third percent sign.
    // "%%\x0E" would otherwise read as the marker of field 14. Each replaced character becomes one
    // blank, so lengths stay the same.
    const struct {
        std::string text;
        std::string gen2;
        std::string ithaca;
    } cases[] = {
        {"A|B", "A B", "A|B"},
        {"^P|9|1|^", " P 9 1  ", "^P|9|1|^"},
        {"line\rend\x0C", "line end ", "line end "},
        {std::string("nul\0x", 5), "nul x", "nul x"},
        {"50%", "50%", "50%"},
        {"%%\x0E", "%% ", "   "},
        {"a%%%b", "a%%%b", "a  %b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gen2::CleanField(c.text), c.gen2) << c.text;
        EXPECT_EQ(ithaca::CleanField(c.text), c.ithaca) << c.text;
        ticket::TicketFields f = Sample();
        // Field 14 keeps its barcode; 15 and 16 keep the sample texts as well.
        for (int k = 1; k <= 13; ++k) f.Field(k) = c.text;
        const std::string command = gen2::PrintCommand(f);
        size_t bars = 0;
        for (char ch : command) bars += ch == '|';
        // Three bars belong to "^P|9|1|" and one follows each of the 16 positions, the empty one
        // included.
        EXPECT_EQ(bars, 19u) << c.text;
        // The search starts at 1 to pass over the opening caret; the next one found must be the
        // closing one.
        EXPECT_EQ(command.find('^', 1), command.size() - 1) << c.text;
        const std::vector<uint8_t> t = ithaca::Compose(ithaca::MakeLayout(false), f);
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t.back(), 0x0C);
        EXPECT_EQ(std::count(t.begin(), t.end(), uint8_t{0x0C}), 1) << c.text;
        // Thirteen markers are closed by a carriage return; the fourteenth 0x0D is the number in
        // the command 1D 4F 0D.
        EXPECT_EQ(std::count(t.begin(), t.end(), uint8_t{0x0D}), 14) << c.text;
        EXPECT_EQ(std::search_n(t.begin(), t.end(), 2, uint8_t{'%'}), t.end()) << c.text;
    }
}

TEST(PrinterFields, TicketsPastTheRoomAreRefused)
{
    ticket::TicketFields f = Sample();
    // The 5 gives back the length of "TITLE", which the filler replaces. The sample command is 164
    // bytes, so the filler has 1000 - 164 + 5 = 841 characters and the command lands exactly on
    // the limit.
    f.Field(2) = std::string(1000 - gen2::PrintCommand(f).size() + 5, 'x');
    EXPECT_EQ(gen2::PrintCommand(f).size(), 1000u);
    f.Field(2) += 'x';
    EXPECT_TRUE(gen2::PrintCommand(f).empty());

    f = Sample();
    const size_t base = ithaca::Compose(ithaca::MakeLayout(false), f).size();
    f.Field(2) = std::string(ithaca::kTicketRoom - base + 5, 'y');
    EXPECT_EQ(ithaca::Compose(ithaca::MakeLayout(false), f).size(), ithaca::kTicketRoom);
    // The extra byte goes into a different, later field, so the limit is on the whole ticket and
    // not on field 2. The result is empty, not a shortened ticket.
    f.Field(13) += 'y';
    EXPECT_TRUE(ithaca::Compose(ithaca::MakeLayout(false), f).empty());
}

TEST(PrinterFields, TheBarcodeIsEighteenDigits)
{
    EXPECT_TRUE(ticket::IsBarcode("123456789012345678"));
    EXPECT_FALSE(ticket::IsBarcode("12345678901234567"));
    EXPECT_FALSE(ticket::IsBarcode("1234567890123456789"));
    // The right length is not enough: the last character here is a bar.
    EXPECT_FALSE(ticket::IsBarcode("12345678901234567|"));
    EXPECT_FALSE(ticket::IsBarcode(""));
}

TEST(Gen2Commands, SerialSettingByLineSpeed)
{
    EXPECT_STREQ(gen2::SerialSetting(9600), "^A|8|N|8|X|^");
    EXPECT_STREQ(gen2::SerialSetting(19200), "^A|9|N|8|X|^");
    EXPECT_STREQ(gen2::SerialSetting(38400), "^A|10|N|8|X|^");
    EXPECT_STREQ(gen2::SerialSetting(57600), "^A|11|N|8|X|^");
    // 115200 gives the same text as 9600.
    EXPECT_STREQ(gen2::SerialSetting(115200), "^A|8|N|8|X|^");
    EXPECT_STREQ(gen2::kTemplates.front(), "^R|$|DR|^");
    EXPECT_STREQ(gen2::kTemplates[48], "^T|0|R|500|1240|i|1|2|3|4|A|B|C|D|E|F|G|I|J|K|L|Z|^");
    EXPECT_STREQ(gen2::kTemplates.back(), "^z|$|^");
}

// Passes the length along with the bytes, so a reply may hold a NUL and still reach ParseStatus
// whole.
std::optional<gen2::Status> Gen2(const std::string& reply)
{
    return gen2::ParseStatus(reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
}

TEST(Gen2Status, FlagBytesFollowTheFirstBarFromIndexSeven)
{
    // "*S|0|" then the five flag bytes separated by "|".
    const auto s = Gen2(std::string("*S|00|0|\x34|\x1F|\x18|\x03|\x35|P1"));
    // The bar is at index 7, so the flag bytes are at 8, 10, 12, 14 and 16. The assert must come
    // first, because reading through an empty optional is undefined.
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->fault && s->heldBack && s->paperOut && !s->headUp);
    EXPECT_EQ(s->warnings, 0x1F);
    // 0x1F has five bits set but six texts come back, so the texts are not simply one for each bit
    // of warnings.
    EXPECT_EQ(gen2::WarningTexts(*s).size(), 6u);
    EXPECT_TRUE(s->busy && s->unsupported);
    EXPECT_TRUE(s->paperLow && s->paperJam);
    EXPECT_TRUE(s->powerUp && s->chassisOpen && s->finishedB && s->finishedA);
    EXPECT_TRUE(s->Blocking());
}

TEST(Gen2Status, UnusableReplies)
{
    // With the bar at index 7 the last flag byte is at 16, which makes 17 bytes the shortest
    // usable length for that position. In the NUL case the bar at 8 would put the flags at 9 to
    // 17, inside the 20 bytes, so the NUL at 7 is what rules it out.
    const struct {
        std::string reply;
        bool usable;
    } cases[] = {
        {std::string("*S|00|0|@|@|@|@|@|"), true},
        {std::string("0123456|@|"), false},           // exactly 10 bytes
        {std::string("0123456|@|@|@|@|"), false},     // flag byte 5 would lie past the end
        {std::string("0123456|@|@|@|@|@"), true},     // flag byte 5 the last byte
        {std::string("01234567890123456"), false},    // no "|" at or after index 7
        {std::string("|||||||0123456789"), false},    // bars before index 7 only
        {std::string("*S|00|0\0|@|@|@|@|@|", 20), false},   // the text ends at its NUL
    };
    for (const auto& c : cases) EXPECT_EQ(Gen2(c.reply).has_value(), c.usable) << c.reply;
}

TEST(Gen2Status, FlagByteFiveBitOneAloneChangesNothing)
{
    // '@' is 0x40, with the low six bits clear; 0x42 adds bit 1 alone.
    const auto s = Gen2(std::string("*S|00|0|@|@|@|@|\x42|"));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->Blocking() || s->Finished() || s->powerUp || s->paperLow);
}

TEST(IthacaStatus, BytesThreeAndFour)
{
    // Positions count from one, so bytes three and four are 0x19 and 0xF3; the fifth is surplus.
    const uint8_t reply[] = {0, 0, 0x19, 0xF3, 0x55};
    const auto s = ithaca::ParseStatus(reply, sizeof reply);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->Ready() && s->HeadUp() && s->ChassisOpen());
    EXPECT_TRUE(s->PaperLow() && s->PaperLoaded() && s->FinishedA() && s->FinishedB() && s->Busy() && s->PaperJam());
    EXPECT_FALSE(ithaca::ParseStatus(reply, 3)) << "a reply shorter than four bytes is no usable reply";
    EXPECT_TRUE(ithaca::ProbeAnswered(reinterpret_cast<const uint8_t*>("\x1B\x33x"), 3));
    EXPECT_FALSE(ithaca::ProbeAnswered(reinterpret_cast<const uint8_t*>("\x1B"), 1));
    // Both results agree with a sum of the two bytes kept in eight bits: 1 + 255 = 256 wraps to 0,
    // and 49 + 50 = 99.
    EXPECT_EQ(ithaca::VersionText(0x01, 0xFF), "0");
    EXPECT_EQ(ithaca::VersionText(0x31, 0x32), "99");
}

} // namespace
