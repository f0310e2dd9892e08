/*
 * Builds the Ithaca 950's ticket bytes in two steps and reads its replies. MakeLayout writes the
 * element tables out as a row of commands with field markers, and Compose later swaps the markers
 * for the cleaned texts. The layout's zero fill marks its end for Compose, so no table entry may
 * put a zero byte into it.
 */
#include "drv/ticket/codec/IthacaProtocol.h"

#include <algorithm>

namespace ithaca {

namespace {
constexpr uint8_t kGs = 0x1D, kCr = 0x0D, kFf = 0x0C;

struct Element {
    uint8_t object;
    int field;     // 0: the object alone
    uint8_t end;   // CR, or FF for the last element
};
// These six elements open both layouts. They take 38 bytes: 3 for the object alone and 7 for each
// of the five with a field.
constexpr Element kCommon[] = {{0x01, 0, 0}, {0x02, 1, kCr}, {0x03, 2, kCr}, {0x04, 3, kCr}, {0x05, 4, kCr}, {0x26, 7, kCr}};
constexpr Element kCashable[] = {{0x07, 0, 0},    {0x08, 11, kCr}, {0x09, 8, kCr},  {0x0A, 9, kCr},
                                 {0x0B, 10, kCr}, {0x0D, 6, kCr},  {0x0E, 5, kCr},  {0x0F, 0, 0},
                                 {0x10, 12, kCr}, {0x11, 13, kCr}, {0x12, 14, kFf}};
constexpr Element kHandpayVoid[] = {{0x14, 5, kCr},  {0x15, 6, kCr},  {0x17, 8, kCr},  {0x18, 9, kCr},
                                    {0x19, 10, kCr}, {0x1A, 0, 0},    {0x1B, 11, kCr}, {0x0F, 0, 0},
                                    {0x10, 12, kCr}, {0x11, 13, kCr}, {0x1C, 14, kFf}};

template <size_t N>
void Append(std::vector<uint8_t>& out, const Element (&elements)[N])
{
    for (const Element& e : elements) {
        out.insert(out.end(), {kGs, 'O', e.object});
        // An object without a field ends here, so its end value 0 is never written and cannot be
        // taken for the zero fill.
        if (e.field == 0) continue;
        out.insert(out.end(), {'%', '%', static_cast<uint8_t>(e.field), e.end});
    }
}
} // namespace

Layout MakeLayout(bool handpayOrVoid)
{
    std::vector<uint8_t> bytes;
    Append(bytes, kCommon);
    if (handpayOrVoid) Append(bytes, kHandpayVoid);
    else Append(bytes, kCashable);
    Layout layout{};
    // Either layout has 38 + 69 = 107 bytes, which leaves 13 zeros; longer tables would be cut at
    // 120.
    std::copy_n(bytes.begin(), std::min(bytes.size(), layout.size()), layout.begin());
    return layout;
}

std::string CleanField(const std::string& text)
{
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        // A single "%" stays. In "%%%" the first two become blanks and the third, now alone, is
        // kept.
        if (static_cast<unsigned char>(out[i]) < 0x20) out[i] = ' ';
        else if (out[i] == '%' && i + 1 < out.size() && text[i + 1] == '%') out[i] = out[i + 1] = ' ';
    }
    return out;
}

std::vector<uint8_t> Compose(const Layout& layout, const ticket::TicketFields& fields)
{
    // The layout up to its zero fill (a layout holds no zero byte before it).
    std::vector<uint8_t> out(layout.begin(), std::find(layout.begin(), layout.end(), uint8_t{0}));
    for (int k = 1; k <= ticket::kFields; ++k) {
        const uint8_t marker[3] = {'%', '%', static_cast<uint8_t>(k)};
        const auto at = std::search(out.begin(), out.end(), marker, marker + 3);
        // Fields 15 and 16 have no marker in either layout and are passed over here.
        if (at == out.end()) continue;
        const std::string text = CleanField(fields.Field(k));
        if (out.size() - 3 + text.size() > kTicketRoom) return {};
        // Kept as an offset because erase makes the iterator invalid.
        const auto pos = at - out.begin();
        out.erase(at, at + 3);
        out.insert(out.begin() + pos, text.begin(), text.end());
    }
    if (out.size() > kTicketRoom) return {};
    return out;
}

std::optional<Status> ParseStatus(const uint8_t* reply, size_t size)
{
    if (!reply || size < 4) return std::nullopt;
    Status s;
    std::copy_n(reply, 4, s.bytes);
    return s;
}

bool ProbeAnswered(const uint8_t* reply, size_t size) { return reply && size >= 2 && reply[0] == 0x1B && reply[1] == 0x33; }

std::string VersionText(uint8_t first, uint8_t second)
{
    // Bytes from 0x80 up count as negative: 0xFF and 0x05 give "4".
    return std::to_string(static_cast<int>(static_cast<int8_t>(first)) + static_cast<int>(static_cast<int8_t>(second)));
}

} // namespace ithaca
