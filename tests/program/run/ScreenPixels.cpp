/*
 * Reads the root window of an X display through Xlib and compares the results. Both readers go
 * through RootPixels, which opens and closes its own connection on each call, so nothing is kept
 * between calls. A failed read travels as a value: the empty vector becomes -1 in ScreenPixel,
 * which NearColour answers with false.
 */
#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace runtest {

namespace {

// The root window's pixels in a rectangle (the whole window when w is 0), row by row; empty when the
// display or the rectangle cannot be read.
std::vector<uint32_t> RootPixels(const std::string& display, int x, int y, int w, int h)
{
    std::vector<uint32_t> pixels;
    ::Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr)
        return pixels;
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, root, &attributes) != 0) {
        if (w == 0) {
            w = attributes.width;
            h = attributes.height;
        }
        // A rectangle reaching off the screen makes XGetImage raise BadMatch, and Xlib's default
        // error handler then ends the process.
        if (x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= attributes.width && y + h <= attributes.height) {
            XImage* image = XGetImage(d, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                                      ZPixmap);
            if (image != nullptr) {
                pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
                for (int row = 0; row < h; ++row)
                    for (int column = 0; column < w; ++column)
                        pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, row)));
                XDestroyImage(image);
            }
        }
    }
    XCloseDisplay(d);
    return pixels;
}

} // namespace

std::vector<uint32_t> ScreenPixels(const std::string& display) { return RootPixels(display, 0, 0, 0, 0); }

int64_t ScreenPixel(const std::string& display, int x, int y)
{
    const std::vector<uint32_t> pixel = RootPixels(display, x, y, 1, 1);
    // The mask drops the top byte, so a pixel that was read is never negative and cannot pass for
    // -1.
    return pixel.empty() ? -1 : static_cast<int64_t>(pixel[0] & 0xffffffu);
}

bool NearColour(int64_t pixel, uint32_t colour, int tolerance)
{
    if (pixel < 0)
        return false;
    // Blue, green, then red: 0x102030 against 0x1C2030 differs by 12 in red, which a tolerance of
    // 12 still accepts.
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((static_cast<uint64_t>(pixel) >> shift) & 0xff);
        const int b = static_cast<int>((colour >> shift) & 0xff);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

size_t PixelsChanged(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    // An empty read against 100 pixels gives 100; two empty reads give 0, the same as an unchanged
    // screen.
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i)
        changed += a[i] != b[i];
    return changed;
}

} // namespace runtest
