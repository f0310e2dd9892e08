#pragma once
// The GEN2 ticket printer's commands and status reply as data: the one-byte status request (ENQ),
// the ASCII commands ("^" ... "|^", fields separated by "|"), the 62 texts of the template upload,
// the print command of a ticket and the flags of a status reply. No port, no thread.
#include "drv/ticket/codec/TicketFields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gen2 {

constexpr uint8_t kEnq = 0x05;
inline constexpr const char* kClearStatus = "^C|^";
inline constexpr const char* kResetPrinter = "^r|^";
constexpr size_t kPrintRoom = 1000;    // the longest print command
constexpr size_t kTemplateTexts = 62;

// The template upload, in the order it is sent (regions, templates "0" to "B", the two "^z" texts).
extern const std::array<const char*, kTemplateTexts> kTemplates;

// The serial setting command for a line speed ("^A|8|N|8|X|^" for 9600 and any speed it has no
// text of its own for, 115200 included).
const char* SerialSetting(int baud);

// A field as it goes into a print command: "|", "^" and bytes below 0x20 become a blank, so that
// no text ends a field or the command early.
std::string CleanField(const std::string& text);

// The print command of a ticket: template "9" (cashable) or "A" (handpay/void, chosen from field
// 7), one copy, the sixteen data positions of the template filled from the cleaned fields. Empty
// when the command would not fit kPrintRoom.
std::string PrintCommand(const ticket::TicketFields& fields);

// The flags of a status reply that the drivers use.
struct Status {
    bool heldBack = false, fault = false, headUp = false, paperOut = false;           // flag byte 1
    uint8_t warnings = 0;                                                              // flag byte 2, bits 0-4
    bool busy = false, unsupported = false;                                           // flag byte 3
    bool paperLow = false, paperJam = false;                                          // flag byte 4
    bool powerUp = false, chassisOpen = false, finishedA = false, finishedB = false;  // flag byte 5
    // Any condition that keeps a ticket from being sent and the driver in its error state.
    bool Blocking() const { return heldBack || fault || headUp || paperOut || busy || paperJam || chassisOpen; }
    bool Finished() const { return finishedA || finishedB; }
};

// The warning texts of flag byte 2 (bits 0 to 4) and of the unsupported-command flag.
std::vector<const char*> WarningTexts(const Status& s);

// A status reply (the text up to its first NUL): flag byte 1 is the byte after the first "|" at
// or after index 7, flag bytes 2 to 5 the bytes two, four, six and eight places further on. No
// usable reply (nullopt) when it has 10 bytes or fewer, no such "|", or flag byte 5 lies past its
// end: stale bytes never count as flags.
std::optional<Status> ParseStatus(const uint8_t* reply, size_t size);

} // namespace gen2
