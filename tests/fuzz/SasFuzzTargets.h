#pragma once
// The SAS link's fuzz targets (listed in FuzzTargets.h's kTargets).
#include <cstddef>
#include <cstdint>

namespace fuzztargets {

// The framer over any byte stream; a byte 0xFF followed by n is a gap of n ms instead of a byte.
int SasFramer(const uint8_t* data, size_t size);
// Any message classified with any address: the answers agree with each other.
int SasClassify(const uint8_t* data, size_t size);
// The stored exception text: what parses serializes to a text that parses back the same.
int SasExceptionText(const uint8_t* data, size_t size);
// The field codecs: BCD and nibble text round trips, the builders' room.
int SasCodecs(const uint8_t* data, size_t size);
// sas-host's answer parser over any bytes.
int SasHostAnswer(const uint8_t* data, size_t size);

} // namespace fuzztargets
