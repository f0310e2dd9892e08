#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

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
