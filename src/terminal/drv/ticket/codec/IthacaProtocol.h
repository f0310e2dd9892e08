#pragma once
// The Ithaca 950 ticket printer's byte commands, ticket layouts and status bytes as data. A layout
// is a row of object selections (GS 'O' n), field markers ("%%" and the field number as a byte),
// CR at each line end and FF at the end; composing a ticket puts the fields in place of their
// markers. No port, no thread.
#include "drv/ticket/codec/TicketFields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ithaca {

constexpr uint8_t kEnq = 0x05;
inline constexpr uint8_t kClear[] = {0x1B, 0x2A};                       // ESC *
inline constexpr uint8_t kClearAndVersion[] = {0x1B, 0x2A, 0x1B, 0x56};  // ESC * ESC V
inline constexpr uint8_t kErrorProbe[] = {0x1B, 0x57, 0x1B, 0x33};       // ESC W ESC 3
constexpr size_t kLayoutSize = 120;
constexpr size_t kLayoutLength = 107;   // the bytes of either layout before its zero fill
constexpr size_t kTicketRoom = 3020;    // the longest composed ticket

using Layout = std::array<uint8_t, kLayoutSize>;

// The cashable or the handpay/void layout, zero-filled to 120 bytes.
Layout MakeLayout(bool handpayOrVoid);

// A field as it goes into a ticket: bytes below 0x20 and every "%" of a "%%" become a blank, so
// that no text ends a line or the ticket or forms a field marker.
std::string CleanField(const std::string& text);

// The ticket bytes: for k = 1 to 16 the first marker of field k replaced by the cleaned field.
// Empty when the ticket would not fit kTicketRoom.
std::vector<uint8_t> Compose(const Layout& layout, const ticket::TicketFields& fields);

// The status bytes 3 and 4 of a reply to ENQ.
struct Status {
    uint8_t bytes[4] = {};
    bool Ready() const { return bytes[2] & 0x01; }
    bool HeadUp() const { return bytes[2] & 0x08; }
    bool ChassisOpen() const { return bytes[2] & 0x10; }
    bool PaperLow() const { return bytes[3] & 0x01; }
    bool PaperLoaded() const { return bytes[3] & 0x02; }
    bool FinishedA() const { return bytes[3] & 0x10; }
    bool FinishedB() const { return bytes[3] & 0x20; }
    bool Busy() const { return bytes[3] & 0x40; }
    bool PaperJam() const { return bytes[3] & 0x80; }
};
// The first four bytes of a reply; nullopt for a reply shorter than four bytes (no usable reply).
std::optional<Status> ParseStatus(const uint8_t* reply, size_t size);

// Whether a reply to the error probe answers it (begins with ESC 3).
bool ProbeAnswered(const uint8_t* reply, size_t size);

// The version text of the two version bytes: the decimal sum of the bytes taken as signed 8-bit
// numbers ("ticket.version").
std::string VersionText(uint8_t first, uint8_t second);

} // namespace ithaca
