/*
 * Turns a screen size, layout number, touch type or error kind into a rectangle, colour or message
 * line with plain functions that share no state, so they can be called in any order.
 */
#include "drv/input/CalibrationScreenText.h"

#include <cmath>

namespace calibscreen {

Rect ScaleButton(const Rect& at1080, int32_t width, int32_t height)
{
    // A 1280 x 720 screen gives both factors 2/3: the confirm button's x 504 becomes 336 and its
    // width 326 becomes 217 (217.33 rounded).
    const float sx = static_cast<float>(static_cast<int16_t>(width)) / 1920.0f;
    const float sy = static_cast<float>(static_cast<int16_t>(height)) / 1080.0f;
    auto scaled = [](int32_t value, float factor) {
        return static_cast<int32_t>(std::lround(static_cast<float>(value) * factor));
    };
    return {scaled(at1080.x, sx), scaled(at1080.y, sy), scaled(at1080.w, sx), scaled(at1080.h, sy)};
}

Colour PenColour(int32_t layoutVariant)
{
    switch (layoutVariant) {
    case 1:
    case 8: return {255, 255, 255, 255};
    case 3:
    case 7:
    case 9: return {255, 255, 0, 255};
    default: return {0, 0, 0, 255};
    }
}

std::string StartMessage(const std::string& touchPort)
{
    const std::string text = "Starting Calibration... (please connect your touchscreen device on " + touchPort +
                             " or wait 10 seconds to abort)";
    // The cut falls at the end, so a very long port name costs the hint about the wait, not the
    // start of the line.
    return text.substr(0, kMessageLimit);
}

std::string PointLabel(int32_t step) { return "Point " + std::to_string(step); }

std::string PointPrompt(int32_t touchType, const std::string& label)
{
    return std::string(touchType == kTouchMouse ? "Please click and hold " : "Please touch and hold ") + label + " ";
}

std::string PointMessage(int32_t touchType, const std::string& label)
{
    // Only the mouse and kTouchOs are asked to hold; the other codes get the plain touch.
    const char* lead = touchType == kTouchMouse ? "Please click and hold "
                       : touchType == kTouchOs  ? "Please touch and hold "
                                                : "Please touch ";
    return (lead + label + " (or wait 10 seconds to abort).").substr(0, kMessageLimit);
}

std::string ErrorMessage(intptr_t kind)
{
    if (kind == 1) return "Calibration ERROR - double click detected!";
    if (kind == 2) return "Calibration ERROR - missclick detected!";
    return "Calibration ERROR!";
}

} // namespace calibscreen
