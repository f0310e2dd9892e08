#pragma once
// The SAS ticketing side's fuzz target (listed in FuzzTargets.h's kTargets).
#include <cstddef>
#include <cstdint>

namespace fuzztargets {

// The parsers of the host's ticket polls (0x4C, 0x58, 0x71, 0x7B, 0x7C, 0x7D), the stored
// validation record and the print queue's entries over any bytes: none reads past its input, a
// record that parses writes back the same text, a queue entry that parses is rebuilt the same.
int SasTicketParsers(const uint8_t* data, size_t size);

} // namespace fuzztargets
