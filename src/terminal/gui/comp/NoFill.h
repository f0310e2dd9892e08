#pragma once
// The background colour that means "no background": opaque magenta. Magenta with another alpha
// is an ordinary colour and fills.
#include <guichan/color.hpp>

namespace stylecomp {

inline gcn::Color NoFillColour() { return gcn::Color(0xff, 0x00, 0xff, 0xff); }
inline bool IsNoFill(const gcn::Color& colour) { return colour == NoFillColour(); }

} // namespace stylecomp
