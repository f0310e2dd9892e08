/*
 * Collects clicks on four targets, computes from them the matrix that maps touches to the whole X
 * screen, and stores it in parameters, devices and a configuration file. Clicks are relative to
 * the chosen display, targets absolute, and matrices work on fractions. init_screen must come
 * first, as both the targets and the scaling depend on its rectangles. compute_calibration moves
 * the clicks it used to mSavedClicks, where save_calibration looks for them. accept_calibration
 * records the state that restore_calibration later returns to.
 */
#include "drv/input/calib/Calibrator.h"

#include "drv/input/codec/XorgCalibrationText.h"

#include "fwk/base/TLogManager.h"
#include "fwk/core/TParamMan.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

const CalibMatrix kIdentityMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

namespace {

constexpr int32_t kTouchLog = 0xD00;          // the input devices' log category
constexpr int kAllDomains = 15;               // cache, global, group and station
constexpr int kStationDomain = 8;
constexpr int kThresholdMask = 15 | (2 << 4); // read everywhere, created in the global domain

std::mutex gFilesMutex;
CalibrationFiles gTestFiles;   // under gFilesMutex; empty: the defaults

std::string EnvOr(const char* name, const char* fallback)
{
    // A variable that is set but empty counts as not set.
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

int32_t ParamInt(const char* name)
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    wsfwk_sdl2::TAppParam* p = params ? params->GetParam(name, kAllDomains) : nullptr;
    // A missing parameter and a text that is no number both give 0.
    return p ? static_cast<int32_t>(std::atoi(p->GetValue().c_str())) : 0;
}

int32_t ThresholdParam(const char* name, const char* description)
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    wsfwk_sdl2::TAppParam* p =
        params ? params->GetOrSet(name, "25", "Tolerance for calibration", description, kThresholdMask, true) : nullptr;
    // A stored value of 0, or one that is no number, gives 0, which turns the check off in
    // add_click. The default 25 also applies when there is no parameter manager.
    return p ? static_cast<int32_t>(std::atoi(p->GetValue().c_str())) : 25;
}

std::string MissingPropertyText(const std::string& property)
{
    return "Libinput: \"" + property + "\" property missing, not a (valid) libinput device";
}

// A model-list line that could never be a product name (a control character) is skipped.
bool ReadableLine(const std::string& line)
{
    // Bytes from 0x80 up pass, so names in UTF-8 are kept; a tab or a carriage return at the
    // line's end makes the line unreadable.
    for (unsigned char c : line)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// The file's lines are added to the names passed in. A file that cannot be opened leaves those
// names as the whole list.
std::set<std::string> ReadModelList(const std::string& path, std::set<std::string> into)
{
    std::ifstream in(path);
    std::string line;
    while (in && std::getline(in, line)) {
        if (!ReadableLine(line)) {
            Logf(kTouchLog | LOG_WARN, 0, "TOUCH: model list %s: unreadable line skipped", path.c_str());
            continue;
        }
        into.insert(line);
    }
    return into;
}

// Expands along the first row of a row-major matrix. For three points stored as columns with a
// last row of ones, the result is twice their signed area, thus 0 when they lie on one line.
float Det3(const float p[9])
{
    return p[0] * (p[4] * p[8] - p[5] * p[7]) - p[1] * (p[3] * p[8] - p[5] * p[6]) + p[2] * (p[3] * p[7] - p[4] * p[6]);
}

} // namespace

CalibrationFiles CalibrationFiles::Get()
{
    {
        std::lock_guard<std::mutex> lock(gFilesMutex);
        // One path that is set is enough for the whole test record to be used, including its empty
        // fields; defaults are not mixed in.
        if (!gTestFiles.models_list.empty() || !gTestFiles.exact_list.empty() || !gTestFiles.xorg_conf_dir.empty())
            return gTestFiles;
    }
    return {EnvOr("STATION_TOUCH_MODELS_LIST", "/var/BRX/touch_models.list"),
            EnvOr("STATION_TOUCH_MODELS_EXACT_LIST", "/var/BRX/touch_models_exact.list"),
            EnvOr("STATION_XORG_CONF_DIR", "/usr/share/X11/xorg.conf.d")};
}

void CalibrationFiles::Set(const CalibrationFiles& files)
{
    std::lock_guard<std::mutex> lock(gFilesMutex);
    gTestFiles = files;
}

Calibrator::Calibrator(bool use_x, std::unique_ptr<XInputProperties> x) : mUseX(use_x)
{
    // Serial drivers stop here, with no device list and no X access.
    if (!use_x) return;
    mX = x ? std::move(x) : OpenXInputProperties();
    if (!mX || !mX->connected()) throw WrongCalibratorException("Libinput: Unable to connect to X server");
    find_touch_devices();
    // Finding no touch device is not an error: the calibrator is still built, with an empty device
    // map.
    if (mTouchDevices.empty()) {
        std::printf("Libinput: Unable to find a touch device!\n");
        std::fflush(stdout);
    }
    // Needs the device map filled above, and throws when the matrix of one of those devices cannot
    // be read, so construction then fails.
    accept_calibration();
}

Calibrator::~Calibrator() = default;

void Calibrator::find_touch_devices()
{
    const std::vector<XInputDevice> devices = mX->list_devices();
    if (devices.empty()) return;
    const CalibrationFiles files = CalibrationFiles::Get();
    const std::set<std::string> substrings = ReadModelList(
        files.models_list,
        {"TouchScreen", "CoolTouch", "USB Touch", "ILITEK Multi-Touch-V5000", "Silicon Works Multi-touch Device",
         "3M 3M USB Touchscreen - EX II", "USBest Technology SiS HID Touch Controller", "XDTOUCH SCREEN. USB Device",
         "Silicon Works Multi-touch SW4101C", "Weida Hi-Tech", "Mildex270", "X Inc X USB Device"});
    const std::set<std::string> exact = ReadModelList(files.exact_list, {});
    for (const XInputDevice& d : devices) {
        // Tested first, so an input device of type KEYBOARD is left out even if its name is on a
        // list.
        if (d.type == "KEYBOARD") continue;
        // The type or the full name decides first, then any listed part of the name, with upper
        // and lower case distinct: "My USB Touch Panel" matches through "USB Touch".
        bool touch = d.type == "TOUCHSCREEN" || exact.count(d.name) != 0;
        for (auto it = substrings.begin(); !touch && it != substrings.end(); ++it)
            touch = d.name.find(*it) != std::string::npos;
        if (touch) mTouchDevices[d.id] = d.name;
    }
}

void Calibrator::init_screen()
{
    mScreenW = ParamInt("ScreenW");
    mScreenH = ParamInt("ScreenH");
    int32_t wx = 0, wy = 0;
    DisplayLayout().window_position(&wx, &wy);
    const std::vector<CalibRect> displays = DisplayLayout().displays();
    int32_t totalW = 0, totalH = 0;
    bool found = false;
    for (const CalibRect& d : displays) {
        // The screen reaches to the farthest right and bottom edges, counted from 0, 0. Two
        // displays of 1920x1080 side by side give 3840x1080.
        totalW = std::max(totalW, d.x + d.w);
        totalH = std::max(totalH, d.y + d.h);
        // Right and bottom edges are excluded, so a window at x = 1920 belongs to the second of
        // two such displays. The loop runs on, for the totals, and where displays overlap the last
        // match is kept.
        if (d.x <= wx && wx < d.x + d.w && d.y <= wy && wy < d.y + d.h) {
            mDisplay = d;
            found = true;
        }
    }
    if (!found && !displays.empty()) {
        // A window off every display (or none yet): the first display is the one calibrated.
        mDisplay = displays.front();
        Logf(kTouchLog | LOG_WARN, 0, "TOUCH: window at %d, %d lies on no display; calibrating display 0", wx, wy);
    }
    mScreen = {0, 0, totalW, totalH};
    static const float kFraction[2] = {0.125f, 0.875f};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            // The order is top left, top right, bottom left, bottom right, and clicks must come in
            // the same order because compute_calibration pairs them by index. On a 1920 wide
            // display that starts at x = 1920, abs_x is 240 + 1920 = 2160 on the left and 1680 +
            // 1920 = 3600 on the right.
            CalibTarget& t = mTargets[static_cast<size_t>(row * 2 + column)];
            t.abs_x = static_cast<int32_t>(std::roundf(kFraction[column] * static_cast<float>(mDisplay.w))) + mDisplay.x;
            t.abs_y = static_cast<int32_t>(std::roundf(kFraction[row] * static_cast<float>(mDisplay.h))) + mDisplay.y;
            t.x = static_cast<int32_t>(std::roundf(kFraction[column] * static_cast<float>(mScreenW)));
            t.y = static_cast<int32_t>(std::roundf(kFraction[row] * static_cast<float>(mScreenH)));
        }
    mDoubleClickThreshold = ThresholdParam(
        "TOUCH_DOUBLECLICK_LIMIT", "The tolerance(in pixels) of the touch calibrator's doubleclick detection");
    mMisClickThreshold =
        ThresholdParam("TOUCH_MISSCLICK_LIMIT", "The tolerance(in pixels) of the touch calibrator missclick detection");
}

int Calibrator::add_click(int x, int y, bool skip_checks, bool finish)
{
    // Compared with finished clicks only, since samples of the point being collected are meant to
    // lie close together. With (240, 135) done and a threshold of 25, (250, 150) is near on both
    // axes and returns 1; the clicks so far are kept.
    if (!skip_checks && mDoubleClickThreshold > 0 && !mClicks.empty()) {
        for (const CalibClick& c : mClicks)
            if (c.done && std::abs(x - c.x) <= mDoubleClickThreshold && std::abs(y - c.y) <= mDoubleClickThreshold) {
                Logf(kTouchLog | LOG_WARN, 0,
                     "Calibrator WARNING: Double-click detected, click %lu (X=%d, Y=%d) not aligned with any of the "
                     "previous clicks (threshold=%d)",
                     static_cast<unsigned long>(mClicks.size()), x, y, mDoubleClickThreshold);
                return 1;
            }
    }
    // Each target after the first shares a row or a column with an earlier one, so a good click is
    // near some finished click on at least one axis. With (240, 135) done and a threshold of 25,
    // (1680, 140) passes by its y, while (900, 600) returns 2 and all clicks are dropped.
    if (!skip_checks && mMisClickThreshold > 0 && !mClicks.empty()) {
        bool anyDone = false, aligned = false;
        for (const CalibClick& c : mClicks) {
            if (!c.done) continue;
            anyDone = true;
            aligned = aligned || std::abs(x - c.x) < mMisClickThreshold || std::abs(y - c.y) < mMisClickThreshold;
        }
        // While the first point is still being collected there is nothing to align with, so no
        // sample is refused here.
        if (anyDone && !aligned) {
            Logf(kTouchLog | LOG_WARN, 0,
                 "Calibrator WARNING: Mis-click detected, click %lu (X=%d, Y=%d) not aligned with any of the previous "
                 "clicks (threshold=%d)",
                 static_cast<unsigned long>(mClicks.size()), x, y, mMisClickThreshold);
            reset_clicks(false);
            return 2;
        }
    }
    // A new click opens only when the last one is done, so at most the last entry is unfinished.
    if (mClicks.empty() || mClicks.back().done) mClicks.push_back({});
    CalibClick& c = mClicks.back();
    c.x += x;
    c.y += y;
    ++c.count;
    if (finish) {
        finish_click();
        Logf(kTouchLog | LOG_WARN, 0, "Calibrator added calib point %d, %d", c.x, c.y);
    }
    return 0;
}

void Calibrator::finish_click()
{
    // Does nothing without an open click, so a second call cannot divide the average again. The
    // count is at least 1 here, because add_click counts a sample as soon as it opens a click.
    if (mClicks.empty() || mClicks.back().done) return;
    CalibClick& c = mClicks.back();
    const float n = static_cast<float>(c.count);
    c.x = static_cast<int32_t>(std::roundf(static_cast<float>(c.x) / n));
    c.y = static_cast<int32_t>(std::roundf(static_cast<float>(c.y) / n));
    c.done = true;
}

CalibMatrix Calibrator::get_matrix() const
{
    std::lock_guard<std::mutex> lock(mMatrixMutex);
    return mMatrix;
}

CalibPoint Calibrator::surface_to_display(float nx, float ny) const
{
    const CalibMatrix m = get_matrix();
    CalibPoint p;
    // The matrix gives fractions of the whole screen, hence the screen size as factor and the
    // display's origin taken off. With the second of two 1920 wide displays, m[0] = 0.5 and m[2] =
    // 0.5, nx = 0.25 gives 3840 * 0.625 - 1920 = 480.
    p.x = static_cast<float>(mScreen.w) * (m.m[0] * nx + m.m[1] * ny + m.m[2]) - static_cast<float>(mDisplay.x);
    p.y = static_cast<float>(mScreen.h) * (m.m[3] * nx + m.m[4] * ny + m.m[5]) - static_cast<float>(mDisplay.y);
    p.inside = p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(mDisplay.w) && p.y < static_cast<float>(mDisplay.h);
    return p;
}

// Divides by the display's size, so init_screen must have found a display before. With a ScreenW
// of 1280 on a display 1920 wide, x = 480 becomes 320.
void Calibrator::display_to_app(const CalibPoint& p, int32_t* x, int32_t* y) const
{
    *x = static_cast<int32_t>(std::roundf(static_cast<float>(mScreenW) / static_cast<float>(mDisplay.w) * p.x));
    *y = static_cast<int32_t>(std::roundf(static_cast<float>(mScreenH) / static_cast<float>(mDisplay.h) * p.y));
}

void Calibrator::set_matrix(const CalibMatrix& matrix)
{
    std::lock_guard<std::mutex> lock(mMatrixMutex);
    mMatrix = matrix;
}

bool Calibrator::compute_calibration()
{
    // Clicks are finished in order, so a finished fourth means the first three are done as well.
    // On failure the clicks are dropped and the matrix in force stays.
    if (mClicks.size() < 4 || !mClicks[3].done) {
        mClicks.clear();
        return false;
    }
    float sum[9] = {};
    int count = 0;
    // Three point pairs fix an affine map exactly. Each choice of three out of the four is solved
    // and the results are averaged, which spreads the error of a single inexact click.
    static const int kTriples[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (const auto& tr : kTriples) {
        const CalibClick& a = mClicks[static_cast<size_t>(tr[0])];
        const CalibClick& b = mClicks[static_cast<size_t>(tr[1])];
        const CalibClick& c = mClicks[static_cast<size_t>(tr[2])];
        const CalibTarget& ta = mTargets[static_cast<size_t>(tr[0])];
        const CalibTarget& tb = mTargets[static_cast<size_t>(tr[1])];
        const CalibTarget& tc = mTargets[static_cast<size_t>(tr[2])];
        // One point per column, so the map wanted is t times the inverse of p.
        const float p[9] = {float(a.x), float(b.x), float(c.x), float(a.y), float(b.y), float(c.y), 1, 1, 1};
        const float t[9] = {float(ta.abs_x), float(tb.abs_x), float(tc.abs_x), float(ta.abs_y), float(tb.abs_y),
                            float(tc.abs_y), 1, 1, 1};
        const float det = Det3(p);
        // Three clicks on one line have no inverse; the average is then taken over the other
        // triples.
        if (det == 0.0f) continue;
        // The inverse by the adjugate.
        const float inv[9] = {(p[4] * p[8] - p[5] * p[7]) / det, -(p[1] * p[8] - p[2] * p[7]) / det,
                              (p[1] * p[5] - p[2] * p[4]) / det, -(p[3] * p[8] - p[5] * p[6]) / det,
                              (p[0] * p[8] - p[2] * p[6]) / det, -(p[0] * p[5] - p[2] * p[3]) / det,
                              (p[3] * p[7] - p[4] * p[6]) / det, -(p[0] * p[7] - p[1] * p[6]) / det,
                              (p[0] * p[4] - p[1] * p[3]) / det};
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                sum[r * 3 + col] += t[r * 3 + 0] * inv[0 * 3 + col] + t[r * 3 + 1] * inv[1 * 3 + col] +
                                    t[r * 3 + 2] * inv[2 * 3 + col];
        ++count;
    }
    // No triple could be solved, as when all four clicks lie on one line.
    if (count == 0) {
        mClicks.clear();
        return false;
    }
    const float factor = static_cast<float>(1.0 / count);
    CalibMatrix s;
    for (int i = 0; i < 9; ++i) s.m[i] = sum[i] * factor;
    std::printf("Pre normalized: %f %f %f | %f %f %f\n", s.m[0], s.m[1], s.m[2], s.m[3], s.m[4], s.m[5]);
    const float W = static_cast<float>(mScreen.w), H = static_cast<float>(mScreen.h);
    const float dw = static_cast<float>(mDisplay.w), dh = static_cast<float>(mDisplay.h);
    const float r1 = dw / W, r2 = dh / H;
    // Turns the pixel map into one from fractions of the display to fractions of the screen: input
    // columns are multiplied by the display's width or height, output rows divided by the
    // screen's. For the second of two 1920 wide displays and exact clicks, m[0] goes from 1 to
    // 1920 / 3840 = 0.5 and m[2] from 1920 to 0.5.
    s.m[0] = s.m[0] * r1;
    // The factor comes down to dh / W, as this term takes a y fraction to an x fraction; m[3]
    // likewise gets dw / H.
    s.m[1] = (dh * r1 / dw) * s.m[1];
    s.m[2] = s.m[2] / W;
    s.m[4] = s.m[4] * r2;
    s.m[3] = (dw * r2 / dh) * s.m[3];
    s.m[5] = s.m[5] / H;
    s.m[6] = 0;
    s.m[7] = 0;
    s.m[8] = 1;
    set_matrix(s);
    std::printf("Finished calib with matrix: %f %f %f | %f %f %f\n", s.m[0], s.m[1], s.m[2], s.m[3], s.m[4], s.m[5]);
    std::fflush(stdout);
    // Hands the four clicks to mSavedClicks; without this save_calibration would not store them as
    // parameters.
    reset_clicks(false);
    return true;
}

void Calibrator::reset_clicks(bool ideal)
{
    mSavedClicks = std::move(mClicks);
    // A vector that was moved from has no guaranteed content, so it is emptied explicitly.
    mClicks.clear();
    if (!ideal) return;
    // Clicks placed exactly on the targets, relative to the display as real samples are. The
    // checks are skipped so that no threshold can refuse them. On success compute_calibration
    // calls this method again with false, which leaves the list empty and the ideal clicks saved.
    for (const CalibTarget& t : mTargets) add_click(t.abs_x - mDisplay.x, t.abs_y - mDisplay.y, true, true);
    compute_calibration();
}

bool Calibrator::save_calibration()
{
    Logf(kTouchLog, 0, "TOUCH: Calibrator save_calibration will save %ld points", static_cast<long>(mSavedClicks.size()));
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    // With any other number of clicks the parameters keep their old values, but the matrix is
    // still applied below.
    if (mSavedClicks.size() == 4 && params) {
        for (int n = 1; n <= 4; ++n) {
            const CalibClick& c = mSavedClicks[static_cast<size_t>(n - 1)];
            params->RegisterParamInt("TOUCH_CALIB_" + std::to_string(n) + "X", c.x, kStationDomain, "", "", true);
            params->RegisterParamInt("TOUCH_CALIB_" + std::to_string(n) + "Y", c.y, kStationDomain, "", "", true);
        }
    }
    // Without X the result is false even when the parameters were stored.
    if (!has_x()) return false;
    const bool applied = apply_matrix(get_matrix());
    mX->flush();
    Logf(kTouchLog, 0, "TOUCH: Calibrator save_calibration returned %d", applied ? 1 : 0);
    return applied;
}

void Calibrator::accept_calibration()
{
    mSavedDeviceMatrices.clear();
    // A matrix that cannot be read throws from here, before the accepted matrix is replaced and
    // the hook is called.
    for (const auto& [id, name] : mTouchDevices) read_device_matrix(id, kMatrixProperty, mSavedDeviceMatrices[id]);
    mAcceptedMatrix = get_matrix();
    on_calibration_stored();
}

void Calibrator::restore_calibration()
{
    // Each device gets back its own matrix, as they may have differed. A device that fails is
    // logged and the rest still follow; parameters and configuration file are not touched.
    for (const auto& [id, matrix] : mSavedDeviceMatrices) apply_device_matrix(id, matrix);
    set_matrix(mAcceptedMatrix);
}

bool Calibrator::apply_matrix(const CalibMatrix& matrix)
{
    bool all = true;
    // The call stands before "&& all", so one failing device does not keep the later ones from
    // being set.
    for (const auto& [id, name] : mTouchDevices) all = apply_device_matrix(id, matrix) && all;
    return all;
}

bool Calibrator::apply_device_matrix(long device, const CalibMatrix& matrix)
{
    // Turns the exception into a log line and false, which lets callers go on with the next
    // device.
    try {
        write_device_matrix(device, kMatrixProperty, matrix);
        return true;
    } catch (const std::exception& e) {
        Logf(kTouchLog | LOG_WARN, 0, "TOUCH: device %ld: %s", device, e.what());
        return false;
    }
}

void Calibrator::read_device_matrix(long device, const std::string& property, CalibMatrix& out)
{
    std::vector<std::string> values;
    const int result = mX ? mX->get_property(device, property, values) : -2;
    // Checked before the first assignment, so out is unchanged when this throws. Without X access
    // the result is -2 and ends here as well.
    if (result < 0 || values.size() != 9) throw WrongCalibratorException(MissingPropertyText(property));
    for (size_t i = 0; i < 9; ++i) out.m[i] = static_cast<float>(std::strtod(values[i].c_str(), nullptr));
}

void Calibrator::write_device_matrix(long device, const std::string& property, const CalibMatrix& matrix)
{
    std::vector<std::string> values;
    char text[64];
    for (float v : matrix.m) {
        // Six decimals reach the device: a value of 1/3 is sent as 0.333333.
        std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
        values.emplace_back(text);
    }
    const int result = mX ? mX->set_property(device, property, "FLOAT", 32, values) : -2;
    if (result < 0) throw WrongCalibratorException(MissingPropertyText(property));
}

bool Calibrator::write_xorg_config(const std::string& file_name)
{
    // Two dots are refused anywhere in the name, even in "a..b"; a subdirectory such as "x/y.conf"
    // passes.
    if (file_name.empty() || file_name.front() == '/' || file_name.find("..") != std::string::npos) return false;
    const std::string path = CalibrationFiles::Get().xorg_conf_dir + "/" + file_name;
    // Written beside the target and renamed at the end, so a reader finds the old file or the
    // complete new one. The X server takes only names ending in ".conf" from this directory and
    // ignores a leftover ".new".
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) {
            Logf(kTouchLog | LOG_WARN, 0, "TOUCH: cannot write %s", temporary.c_str());
            return false;
        }
        // Only a warning: the device still goes into the text below.
        for (const auto& [id, name] : mTouchDevices)
            if (!name.empty() && !galax::SafeProductName(name))
                Logf(kTouchLog | LOG_WARN, 0, "TOUCH: device %ld: its name cannot stand in the X configuration; "
                     "matched by id", id);
        out << galax::XorgCalibrationText(mTouchDevices, get_matrix().m, kMatrixProperty);
        // Catches a write that fails late, such as on a full disk, before the old file is
        // replaced. The block then ends and closes the stream ahead of the rename.
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
