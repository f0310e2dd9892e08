#pragma once
// What the source files of TGameDBSrv share (TGameDBSrv*.cpp).
#include <cstddef>
#include <cstdint>

namespace gamedbsrv {

// The longest parameter name the parameter tables hold.
inline constexpr size_t kMaxParamName = 40;
// The restriction bits a parameter row may carry.
inline constexpr int64_t kRestrictionMask = 0x407;

} // namespace gamedbsrv
