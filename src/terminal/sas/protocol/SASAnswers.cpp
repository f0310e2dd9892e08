/*
 * Builds the station's short answers byte by byte and converts the exception queue to and from a
 * line of text that can be stored. Each builder clears the message first, so one message object
 * can be reused. The event report takes its numbers from the entry's text through ExceptionField,
 * and the CRC is added last. Writing the queue is strict while reading it is forgiving: damaged
 * text yields the entries that can still be used and a flag.
 */
#include "sas/protocol/SASAnswers.h"

#include "sas/protocol/SASCodec.h"

namespace sas {

void BuildAckResponse(TSASMessage& answer, AckKind kind, uint8_t address)
{
    answer.Clear();
    // Address 5 gives 0x05 as the acknowledge and 0x85 as the negative one.
    answer.Append(kind == AckKind::Ack ? address : static_cast<uint8_t>(address | 0x80));
}

void BuildExceptionResponse(TSASMessage& answer, uint8_t code)
{
    answer.Clear();
    answer.Append(code);
}

bool IsRealTimeOnlyException(uint8_t code)
{
    return code == 0x88;
}

// The code decides how many data bytes follow and how they are coded; other codes carry none. For
// address 1, code 0x88 and text "01#17" the bytes are 01 FF 88 01 11, then the CRC: here the
// fields go out in binary, so 17 becomes 0x11.
void BuildRealTimeEventResponse(TSASMessage& answer, uint8_t address, uint8_t code, const std::string& text)
{
    answer.Clear();
    answer.Append(address);
    answer.Append(0xFF);
    answer.Append(code);
    uint64_t f1 = 0, f2 = 0;
    const bool has1 = ExceptionField(text, 1, &f1);
    const bool has2 = ExceptionField(text, 2, &f2);
    switch (code) {
    case 0x7E: {
        uint64_t f3 = 0;
        const bool has3 = ExceptionField(text, 3, &f3);
        // This layout has a fixed eight data bytes, so a missing field is sent as zero and not
        // left out.
        answer.AppendBCD(has1 ? f1 : 0, 2);
        answer.AppendBCD(has2 ? f2 : 0, 4);
        answer.Append(static_cast<uint8_t>(has3 ? f3 : 0));
        answer.Append(0x00);
        break;
    }
    case 0x7F:
        answer.AppendBCD(has1 ? f1 : 0, 4);
        break;
    case 0x88:
        if (!text.empty()) {
            const uint8_t first = static_cast<uint8_t>(has1 ? f1 : 0);
            answer.Append(first);
            // With a single field the first number is sent twice, which keeps the data two bytes
            // long.
            answer.Append(has2 ? static_cast<uint8_t>(f2) : first);
        }
        break;
    case 0x8A:
        if (!text.empty()) {
            // Here a missing field is left out, so the data is 0, 2 or 4 bytes long.
            if (has1)
                answer.AppendBCD(f1, 2);
            if (has2)
                answer.AppendBCD(f2, 2);
        }
        break;
    case 0x8C:
        if (!text.empty())
            answer.AppendBCD(has1 ? f1 : 0, 2);
        break;
    default:
        break;
    }
    // Must stay last, since the CRC covers all that was appended before it.
    answer.AppendCrcOfContent();
}

namespace {

const char kHexDigits[] = "0123456789abcdef";

// Sets *damaged but does not clear it, so one flag can collect the result of many calls.
int HexValue(char c, bool* damaged)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    *damaged = true;
    return 0;
}

} // namespace

std::string SerializeExceptions(const std::deque<ExceptionEntry>& queue)
{
    std::string text;
    for (const ExceptionEntry& entry : queue) {
        // Code 0x88 with data "1" becomes "8831#". Data bytes are written as digits, so a "#" in
        // the data turns into "23" and cannot be taken for the end of an entry.
        text += kHexDigits[entry.code >> 4];
        text += kHexDigits[entry.code & 0x0F];
        for (unsigned char c : entry.data) {
            text += kHexDigits[c >> 4];
            text += kHexDigits[c & 0x0F];
        }
        text += '#';
    }
    return text;
}

std::deque<ExceptionEntry> ParseExceptions(const std::string& stored, bool* damaged)
{
    bool bad = false;
    std::deque<ExceptionEntry> queue;
    const std::string text = stored.substr(0, stored.find('\0'));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('#', start);
        // Once one "#" has been seen, a last token without its own is still read: "51#52" gives
        // two entries and is not reported as damaged.
        if (end == std::string::npos) {
            if (queue.empty() && start == 0)
                break;  // no "#" at all: nothing stored
            end = text.size();
        }
        const std::string token = text.substr(start, end - start);
        start = end + 1;
        if (token.empty())
            continue;
        ExceptionEntry entry;
        if (token.size() == 1) {
            bad = true;
        } else {
            entry.code = static_cast<uint8_t>(HexValue(token[0], &bad) << 4 | HexValue(token[1], &bad));
        }
        // A token of two characters is a code without data, which is normal. The longest one whose
        // data is kept has 511 characters: 509 digits, giving 254 bytes and one ignored digit.
        if (token.size() >= 3 && token.size() < 512) {
            if ((token.size() - 2) % 2 != 0)
                bad = true;
            for (size_t i = 2; i + 1 < token.size(); i += 2)
                entry.data += static_cast<char>(HexValue(token[i], &bad) << 4 | HexValue(token[i + 1], &bad));
        } else if (token.size() >= 512) {
            bad = true;
        }
        if (entry.code == 0) {
            // Code 0 means "no exception": it is never queued.
            bad = true;
            continue;
        }
        queue.push_back(std::move(entry));
    }
    // Written on each call, also with false, so the caller need not set it beforehand.
    if (damaged != nullptr)
        *damaged = bad;
    return queue;
}

} // namespace sas
