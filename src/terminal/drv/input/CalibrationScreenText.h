#pragma once
// The touch calibration screen's arithmetic and texts, without SDL: the confirm and cancel buttons
// scaled from their 1920 x 1080 places to the screen, the pen of the touch traces by layout, and
// every message line the screen shows.
#include <cstdint>
#include <string>

namespace calibscreen {

// The touch type codes ("TOUCH_TYPE", compared for equality).
constexpr int32_t kTouchMouse = 0;
constexpr int32_t kTouchMicro = 0x11000;
constexpr int32_t kTouchElo = 0x12000;
constexpr int32_t kTouchGalax = 0x14000;
constexpr int32_t kTouchOs = 0x18000;

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    // Left and top edges inclusive, right and bottom exclusive.
    bool Contains(int32_t px, int32_t py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

constexpr Rect kConfirmButton1080{504, 760, 326, 134};
constexpr Rect kCancelButton1080{1083, 760, 326, 134};

// A 1920 x 1080 rectangle on a width x height screen (the sizes taken as 16-bit values): x and w
// times width / 1920, y and h times height / 1080, in single precision, rounded halves away from zero.
Rect ScaleButton(const Rect& at1080, int32_t width, int32_t height);

struct Colour {
    uint8_t r, g, b, a;
};
constexpr Colour kBackground{18, 39, 64, 255};
constexpr Colour kReleaseMark{0, 255, 0, 255};
// White for layouts 1 and 8, yellow for 3, 7 and 9, black for any other.
Colour PenColour(int32_t layoutVariant);

// The message texts are made in 200 bytes: at most 199 characters.
constexpr size_t kMessageLimit = 199;
std::string StartMessage(const std::string& touchPort);
// The label of point n (1..4): "Point n".
std::string PointLabel(int32_t step);
// What the prompt text starts with: "Please click and hold " for the mouse, else "Please touch and hold ",
// then the label and a space.
std::string PointPrompt(int32_t touchType, const std::string& label);
std::string PointMessage(int32_t touchType, const std::string& label);
// Error kind 1 a double click, 2 a mis-click, any other a plain error.
std::string ErrorMessage(intptr_t kind);

inline constexpr const char* kCalibrationOk = "Calibration OK. Test your touchscreen and save or discard changes.";
inline constexpr const char* kDiscardNotice =
    "New settings will be discarded automatically after 10 seconds of inactivity...";
inline constexpr const char* kCommunicationError = "Touchscreen Communication error";

} // namespace calibscreen
