#pragma once
// The displays and the application window's position as the touch calibration sees them. The
// default asks SDL (the video displays' bounds, the GUI module's window); tests install a layout of
// their own (two displays side by side, a window on the right one).
#include <cstdint>
#include <vector>

struct CalibRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

class IDisplayLayout {
public:
    virtual ~IDisplayLayout() = default;
    virtual std::vector<CalibRect> displays() = 0;
    // The application window's top left corner; false when there is no window.
    virtual bool window_position(int32_t* x, int32_t* y) = 0;
};

IDisplayLayout& DisplayLayout();
// Installs a layout; nullptr puts SDL's back. The caller keeps ownership.
void SetDisplayLayout(IDisplayLayout* layout);
