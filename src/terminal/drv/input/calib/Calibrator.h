#pragma once
// The four-point touch calibration every touch driver builds on: four targets on the display that
// holds the application window, the clicks collected for them (double clicks and mis-clicks
// refused), the 3x3 matrix computed from the clicks in the X server's convention (0..1 over all
// displays together), and where a calibration is kept: the station parameters "TOUCH_CALIB_1X" to
// "TOUCH_CALIB_4Y", each X touch device's "Coordinate Transformation Matrix" and the X
// configuration file with one InputClass section per touch device.
//
// A calibration cycle: reset_clicks(true) and save_calibration put the ideal calibration in force
// (touches arrive as display positions); add_click / finish_click point by point in target order;
// compute_calibration and save_calibration make the new matrix current and store it; then
// accept_calibration (confirmed) or reset_clicks(false), restore_calibration, save_calibration
// (cancelled).
//
// Threads: the clicks belong to the thread that feeds the samples (a serial driver's thread, the
// main thread for the X calibration module) and to the main thread while nobody feeds; the current
// matrix is published: get_matrix hands a copy taken under a small lock, so a driver thread never
// reads a matrix while it is written.
#include "drv/input/calib/DisplayLayout.h"
#include "drv/input/calib/XInputProperties.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

struct CalibMatrix {
    float m[9] = {};
    bool operator==(const CalibMatrix& o) const
    {
        for (int i = 0; i < 9; ++i)
            if (m[i] != o.m[i]) return false;
        return true;
    }
};
extern const CalibMatrix kIdentityMatrix;

// A touch in display pixels, and whether it lies on the display.
struct CalibPoint {
    bool inside = false;
    float x = 0, y = 0;
};

struct CalibClick {
    int32_t x = 0;       // the sum of the samples while collecting, their rounded average once done
    int32_t y = 0;
    uint64_t count = 0;  // samples added
    bool done = false;
};

struct CalibTarget {
    int32_t abs_x = 0;   // on the whole X screen (all displays)
    int32_t abs_y = 0;
    int32_t x = 0;       // in the application's ScreenW x ScreenH pixel space (where it is drawn)
    int32_t y = 0;
};

class WrongCalibratorException : public std::invalid_argument {
public:
    explicit WrongCalibratorException(const std::string& message) : std::invalid_argument(message) {}
};

// Where the calibration's files are: the model lists the installation provides and the X
// server's configuration directory. Defaults: "/var/BRX/touch_models.list",
// "/var/BRX/touch_models_exact.list", "/usr/share/X11/xorg.conf.d"; the environment variables
// STATION_TOUCH_MODELS_LIST, STATION_TOUCH_MODELS_EXACT_LIST and STATION_XORG_CONF_DIR override
// them (the local run), CalibrationFiles::Set a test's.
struct CalibrationFiles {
    std::string models_list;
    std::string exact_list;
    std::string xorg_conf_dir;

    static CalibrationFiles Get();
    // Installs files for a test; an empty record goes back to the defaults.
    static void Set(const CalibrationFiles& files);
};

class Calibrator {
public:
    static constexpr const char* kMatrixProperty = "Coordinate Transformation Matrix";

    // use_x: connect to X (x, or the real access when x is null), find the touch devices and
    // accept their present matrices; throws WrongCalibratorException without an X server or when
    // a touch device's matrix cannot be read. Without use_x (the serial drivers) no X at all.
    explicit Calibrator(bool use_x, std::unique_ptr<XInputProperties> x = nullptr);
    virtual ~Calibrator();
    Calibrator(const Calibrator&) = delete;
    Calibrator& operator=(const Calibrator&) = delete;

    // ScreenW / ScreenH, the display and screen rectangles, the targets and both thresholds.
    void init_screen();

    // 0 added, 1 refused as a double click, 2 refused as a mis-click (the calibration starts over).
    int add_click(int x, int y, bool skip_checks, bool finish);
    void finish_click();
    size_t num_clicks() const { return mClicks.size(); }
    const CalibClick& get_click(int i) const { return mClicks.at(static_cast<size_t>(i)); }
    const CalibTarget& get_target(int i) const { return mTargets.at(static_cast<size_t>(i)); }
    // A copy of the calibration in force.
    CalibMatrix get_matrix() const;
    // A point of the touch surface (fractions 0..1 of its width and height) through the current
    // matrix, which works on the whole X screen as the X server does, in pixels of the display.
    CalibPoint surface_to_display(float nx, float ny) const;
    // A display pixel position in the application's ScreenW x ScreenH pixels, rounded (halves away
    // from zero).
    void display_to_app(const CalibPoint& p, int32_t* x, int32_t* y) const;
    bool compute_calibration();
    void reset_clicks(bool ideal);
    bool save_calibration();
    void accept_calibration();
    void restore_calibration();
    bool apply_matrix(const CalibMatrix& matrix);
    bool apply_device_matrix(long device, const CalibMatrix& matrix);
    void read_device_matrix(long device, const std::string& property, CalibMatrix& out);
    void write_device_matrix(long device, const std::string& property, const CalibMatrix& matrix);
    // A file name relative to the X configuration directory; false (nothing written) for an empty
    // or absolute name, a name that climbs out of the directory, or a file that cannot be written.
    bool write_xorg_config(const std::string& file_name);
    void set_doubleclick_threshold(int pixels) { mDoubleClickThreshold = pixels; }
    void set_misclick_threshold(int pixels) { mMisClickThreshold = pixels; }

    bool has_x() const { return mX && mUseX; }
    const std::map<long, std::string>& touch_devices() const { return mTouchDevices; }
    const std::vector<CalibClick>& saved_clicks() const { return mSavedClicks; }
    CalibRect display_rect() const { return mDisplay; }
    CalibRect screen_rect() const { return mScreen; }
    int32_t screen_w() const { return mScreenW; }
    int32_t screen_h() const { return mScreenH; }

protected:
    // After every accept: the serial drivers reset their controller, the X module rewrites the
    // configuration file. Empty here.
    virtual void on_calibration_stored() {}
    void set_matrix(const CalibMatrix& matrix);

private:
    void find_touch_devices();

    bool mUseX = false;
    std::unique_ptr<XInputProperties> mX;
    std::map<long, CalibMatrix> mSavedDeviceMatrices;
    CalibMatrix mAcceptedMatrix;
    std::map<long, std::string> mTouchDevices;
    std::vector<CalibClick> mClicks;
    int32_t mDoubleClickThreshold = 0;
    int32_t mMisClickThreshold = 0;
    std::vector<CalibClick> mSavedClicks;
    mutable std::mutex mMatrixMutex;
    CalibMatrix mMatrix;   // under mMatrixMutex
    CalibRect mScreen;
    CalibRect mDisplay;
    int32_t mScreenW = 0;
    int32_t mScreenH = 0;
    std::vector<CalibTarget> mTargets = std::vector<CalibTarget>(4);
};
