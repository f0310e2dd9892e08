#pragma once
// What the roulette client's source files share (TRaravizeClient*.cpp).
#include <cstdint>

#include "fwk/app/TApplication.h"

namespace gameclient {

// The KORVA layouts' variants, whose board behaves differently in places.
inline bool IsKorvaLayout() { return LayoutVariant == 7 || LayoutVariant == 9; }

// An amount in the form the log's "%ld" takes.
inline long L(int64_t v) { return static_cast<long>(v); }

} // namespace gameclient
