#pragma once
// What the bottom panel's source files share (TBottomPanel*.cpp).
#include <cstdint>

namespace bottompanel {

// The integer an action carries in its data pointer.
inline int64_t ValueOf(void* data) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(data)); }

} // namespace bottompanel
