#pragma once
// The check table of the I/O control board's coin link. Its 256 values belong to the board's
// firmware and must be the firmware's own; this is the only place that holds them.
#include <cstdint>

extern const uint16_t kCoinLinkCrcTable[256];
