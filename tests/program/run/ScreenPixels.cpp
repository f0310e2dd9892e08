#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace runtest {

std::vector<uint32_t> ScreenPixels(const std::string& display)
{
    std::vector<uint32_t> pixels;
    ::Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr)
        return pixels;
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, root, &attributes) != 0) {
        XImage* image = XGetImage(d, root, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            pixels.reserve(static_cast<size_t>(attributes.width) * static_cast<size_t>(attributes.height));
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                    pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)));
            XDestroyImage(image);
        }
    }
    XCloseDisplay(d);
    return pixels;
}

int64_t ScreenPixel(const std::string& display, int x, int y)
{
    ::Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr)
        return -1;
    int64_t pixel = -1;
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, root, &attributes) != 0 && x >= 0 && y >= 0 && x < attributes.width &&
        y < attributes.height) {
        XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image != nullptr) {
            pixel = static_cast<int64_t>(XGetPixel(image, 0, 0) & 0xffffffu);
            XDestroyImage(image);
        }
    }
    XCloseDisplay(d);
    return pixel;
}

bool NearColour(int64_t pixel, uint32_t colour, int tolerance)
{
    if (pixel < 0)
        return false;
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
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i)
        changed += a[i] != b[i];
    return changed;
}

} // namespace runtest
