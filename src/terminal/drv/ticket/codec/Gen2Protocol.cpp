/*
 * Turns a ticket into the GEN2's print command and a raw status reply into flags and warning
 * texts. PrintCommand picks the template from field 7, then walks a table of field numbers and
 * passes each text through CleanField. In the other direction ParseStatus fills a Status, from
 * which WarningTexts makes its list. The functions share no changing state, so they need no order
 * of calls.
 */
#include "drv/ticket/codec/Gen2Protocol.h"

#include <cstring>

namespace gen2 {

// Regions stand before the templates that name them, so keep a new region above its first use.
// Names differ by case: "L" and "l" are two regions. A list shorter than kTemplateTexts would
// still compile and end in null pointers, so change the count together with the list.
const std::array<const char*, kTemplateTexts> kTemplates = {
    "^R|$|DR|^",
    "^R|1|R|104|1027|65|1020|0|3|1|8|2|2|0|0||^",
    "^R|2|R|122|1027|31|502|0|3|1|8|1|1|0|0||^",
    "^R|3|R|122|520|31|520|0|3|0|8|1|1|0|0||^",
    "^R|4|R|208|1027|89|1020|0|3|1|3|2|2|0|1|CASHOUT TICKET|^",
    "^R|5|R|208|1027|89|1020|0|3|1|3|2|2|0|1|JACKPOT TICKET|^",
    "^R|6|R|208|1027|89|1020|0|3|1|3|2|2|0|1|DEMO TICKET|^",
    "^R|7|R|208|1027|89|1020|0|3|1|3|2|2|0|1|VOID TICKET VOID|^",
    "^R|8|R|208|1027|89|1020|0|3|1|3|2|2|0|1|JACKPOT RECEIPT|^",
    "^R|h|R|208|1027|89|1020|0|3|1|3|2|2|0|1|CASHOUT RECEIPT|^",
    "^R|9|R|208|1027|89|1020|0|3|1|3|2|2|0|1|VOID DEMO VOID|^",
    "^R|A|R|358|822|31|210|0|3|0|8|1|1|0|1|VALIDATION|^",
    "^R|B|R|358|607|31|607|0|3|0|8|1|1|0|0||^",
    "^R|C|R|383|841|31|220|0|3|1|8|1|1|0|0||^",
    "^R|D|R|383|616|31|180|0|3|1|8|1|1|0|0||^",
    "^R|E|R|383|435|31|434|0|3|0|8|1|1|0|0||^",
    "^R|F|R|398|1027|24|1020|0|3|1|7|1|1|0|0||^",
    "^R|G|R|419|1027|24|1020|0|3|1|7|1|1|0|0||^",
    "^R|I|R|491|1027|69|1020|0|3|1|5|2|2|0|0||^",
    "^R|J|R|500|987|24|327|0|3|2|7|1|1|0|1|Ticket Void after|^",
    "^R|K|R|500|650|24|193|0|3|0|7|1|1|0|0||^",
    "^R|L|R|500|452|24|366|0|3|0|7|1|1|0|0||^",
    "^R|N|R|268|1027|69|1020|0|3|1|5|2|2|0|0||^",
    "^R|O|R|279|1027|24|1020|0|3|1|7|1|1|0|0||^",
    "^R|P|R|303|1027|24|1020|0|3|1|7|1|1|0|0||^",
    "^R|Q|R|331|841|31|220|0|3|1|8|1|1|0|0||^",
    "^R|R|R|331|615|31|180|0|3|1|8|1|1|0|0||^",
    "^R|S|R|331|430|31|425|0|3|0|8|1|1|0|0||^",
    "^R|T|R|361|822|31|210|0|3|0|5|1|1|0|1|VALIDATION|^",
    "^R|U|R|361|607|31|607|0|3|0|5|1|1|0|0||^",
    "^R|Z|R|202|263|108|624|0|3|1|l|4|8|108|0||^",
    "^R|X|R|362|263|108|624|0|3|1|l|4|8|108|0||^",
    "^R|a|R|18|10|490|35|0|0|1|5|1|1|0|1|VOID VOID VOID VOID|^",
    "^R|b|R|18|55|490|35|0|0|1|5|1|1|0|1|VOID VOID VOID VOID|^",
    "^R|c|R|18|105|490|35|0|0|1|5|1|1|0|1|VOID VOID VOID VOID|^",
    "^R|d|R|18|160|490|35|0|0|1|5|1|1|0|1|VOID VOID VOID VOID|^",
    "^R|e|R|18|210|490|35|0|0|1|5|1|1|0|1|VOID VOID VOID VOID|^",
    "^R|f|R|18|275|490|35|0|0|1|5|1|1|0|1|VOID VOID VOID VOID|^",
    "^R|g|R|427|1155|265|744|0|3|1|3|6|6|0|1|VOID|^",
    "^R|i|R|125|8|370|31|0|0|0|8|1|1|0|0||^",
    "^R|j|R|208|1027|89|1020|0|3|1|3|2|2|0|0||^",
    "^R|k|R|358|822|31|210|0|3|0|8|1|1|0|0||^",
    "^R|l|R|500|987|24|327|0|3|2|7|1|1|0|0||^",
    "^R|m|R|361|822|31|210|0|3|0|5|1|1|0|0||^",
    "^R|n|R|18|10|490|35|0|0|1|5|1|1|0|0||^",
    "^R|o|R|18|55|490|35|0|0|1|5|1|1|0|0||^",
    "^R|p|R|427|1155|265|744|0|3|1|3|6|6|0|0||^",
    "^R|q|R|500|987|24|405|0|3|2|7|1|1|0|0||^",
    "^T|0|R|500|1240|i|1|2|3|4|A|B|C|D|E|F|G|I|J|K|L|Z|^",
    "^T|1|R|500|1240|i|1|2|3|5|A|B|C|D|E|F|G|I|J|K|L|Z|^",
    "^T|2|R|500|1240|i|1|2|3|6|A|B|C|D|E|F|G|I|J|K|L|Z|^",
    "^T|3|R|500|1240|1|2|3|7|N|O|P|Q|R|S|T|U|J|K|L|X|^",
    "^T|4|R|500|1240|i|1|2|3|8|N|O|P|Q|R|S|T|U|J|K|L|X|^",
    "^T|5|R|500|1240|i|1|2|3|9|N|O|P|Q|R|S|T|U|J|K|L|X|^",
    "^T|6|R|500|1240|a|b|c|d|e|f|g|^",
    "^T|7|R|500|1240|i|1|2|3|h|A|B|C|D|E|F|G|I|J|K|L|Z|^",
    "^T|8|R|500|1240|i|1|2|3|h|N|O|P|Q|R|S|T|U|J|K|L|X|^",
    "^T|9|R|500|1240|i|1|2|3|j|k|B|C|D|E|F|G|I|q|L|Z|^",
    "^T|A|R|500|1240|i|1|2|3|j|N|O|P|Q|R|S|m|U|q|L|X|^",
    "^T|B|R|500|1240|n|o|p|^",
    "^z|V|P|RARAVIZE-LAYOUT_3.4|^",
    "^z|$|^",
};

const char* SerialSetting(int baud)
{
    switch (baud) {
    case 19200: return "^A|9|N|8|X|^";
    case 38400: return "^A|10|N|8|X|^";
    case 57600: return "^A|11|N|8|X|^";
    default: return "^A|8|N|8|X|^";
    }
}

// Each bad byte is replaced by one blank, so the length stays the same: "A|B^" becomes "A B ".
std::string CleanField(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20; the
        // cast keeps them.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || c == '|' || c == '^') c = ' ';
    }
    return out;
}

std::string PrintCommand(const ticket::TicketFields& fields)
{
    // The data positions of each template, by field number (0: the position stays empty; 17:
    // field 15, a blank and field 12).
    static constexpr int kCashable[16] = {1, 2, 3, 4, 7, 16, 11, 8, 9, 10, 6, 0, 5, 17, 13, 14};
    // Entries follow the region names at the end of template "A", as kCashable follows those of
    // "9": the last one, X, takes field 14 here, as Z does there. The validation caption (field
    // 16) is at position 12 here and at position 6 in the cashable table.
    static constexpr int kHandpayVoid[16] = {1, 2, 3, 4, 7, 5, 6, 0, 8, 9, 10, 16, 11, 17, 13, 14};
    const bool handpayVoid = ticket::IsHandpayOrVoid(fields.Field(7));
    const int* order = handpayVoid ? kHandpayVoid : kCashable;
    std::string command = handpayVoid ? "^P|A|1|" : "^P|9|1|";
    for (int i = 0; i < 16; ++i) {
        const int k = order[i];
        if (k == 17) command += CleanField(fields.Field(15)) + " " + CleanField(fields.Field(12));
        else if (k > 0) command += CleanField(fields.Field(k));
        // The separator is written for an empty position too; without it all later fields would
        // move one region forward.
        command += '|';
    }
    command += '^';
    // The size includes the closing "^"; exactly kPrintRoom bytes still pass. A longer command is
    // given up whole, not cut.
    if (command.size() > kPrintRoom) return {};
    return command;
}

// The texts come in bit order with the unsupported command last: warnings 0x09 gives the job
// memory text (bit 0) and the truncated region text (bit 3). The pointers are to literals and stay
// valid after the call.
std::vector<const char*> WarningTexts(const Status& s)
{
    static constexpr const char* kTexts[5] = {
        "GEN2: Out of job memory - will try to print ticket anyway",
        "GEN2: Printer internal buffer overflow - handshake problem?",
        "GEN2: Ticket library or object load error",
        "GEN2: Print region had to be truncated",
        "GEN2: Object not defined in printer library",
    };
    std::vector<const char*> out;
    for (int bit = 0; bit < 5; ++bit)
        if (s.warnings & (1u << bit)) out.push_back(kTexts[bit]);
    if (s.unsupported) out.push_back("GEN2: Unsupported command");
    return out;
}

std::optional<Status> ParseStatus(const uint8_t* reply, size_t size)
{
    if (!reply || size <= 10) return std::nullopt;
    // Everything from the first NUL on is ignored, even when size counts more bytes.
    const size_t length = strnlen(reinterpret_cast<const char*>(reply), size);
    size_t bar = 7;
    while (bar < length && reply[bar] != '|') ++bar;
    // The fifth flag byte is at bar + 9. With the "|" at index 7 the flags are at 8, 10, 12, 14
    // and 16, so the text needs at least 17 bytes.
    if (bar >= length || bar + 9 >= length) return std::nullopt;
    const uint8_t* f = reply + bar + 1;   // flag bytes at f[0], f[2], f[4], f[6], f[8]
    Status s;
    s.heldBack = f[0] & 0x20;
    s.fault = f[0] & 0x10;
    s.headUp = f[0] & 0x08;
    s.paperOut = f[0] & 0x04;
    // Only the five bits that have a text in WarningTexts are kept.
    s.warnings = f[2] & 0x1F;
    s.busy = f[4] & 0x08;
    s.unsupported = f[4] & 0x10;
    s.paperLow = f[6] & 0x01;
    s.paperJam = f[6] & 0x02;
    s.powerUp = f[8] & 0x01;
    s.chassisOpen = f[8] & 0x04;
    s.finishedA = f[8] & 0x10;
    s.finishedB = f[8] & 0x20;
    return s;
}

} // namespace gen2
