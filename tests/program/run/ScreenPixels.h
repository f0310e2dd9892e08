#pragma once
// The whole screen of an X display as its server holds it (the root window's pixels), to tell
// whether a program keeps drawing; Xlib stays behind this file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace runtest {

// The root window's pixels, 32 bits each; empty when the display cannot be read.
std::vector<uint32_t> ScreenPixels(const std::string& display);
// One pixel of the root window as 0xRRGGBB; -1 when the display or the point cannot be read.
int64_t ScreenPixel(const std::string& display, int x, int y);
// Whether a pixel (0xRRGGBB) is within tolerance of a colour in each of its three channels.
bool NearColour(int64_t pixel, uint32_t colour, int tolerance = 12);
// How many pixels differ (all of them when the sizes differ).
size_t PixelsChanged(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

} // namespace runtest
