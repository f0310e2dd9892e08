/*
 * Lets calibration code run against memory: FakeDisplays installs itself as the display layout
 * while it exists, and FakeXInput answers property reads and writes from a Shared struct. The test
 * owns that struct, so it can change devices, refusals and the connection state between calls and
 * look at the recorded writes afterwards.
 */
#pragma once
// Fakes of the touch calibration's seams: a display layout set by the test and X input devices
// whose properties live in memory.
#include "drv/input/calib/Calibrator.h"

#include <map>
#include <string>
#include <vector>

namespace calibtest {

// Two 1920 x 1080 displays side by side.
constexpr CalibRect kLeft{0, 0, 1920, 1080};
constexpr CalibRect kRight{1920, 0, 1920, 1080};

class FakeDisplays : public IDisplayLayout {
public:
    FakeDisplays(std::vector<CalibRect> displays, int32_t windowX, int32_t windowY)
        : mDisplays(std::move(displays)), mX(windowX), mY(windowY)
    {
        // The layout holds this object's address, and the destructor clears it to null whatever
        // was set before, so use one at a time.
        SetDisplayLayout(this);
    }
    ~FakeDisplays() override { SetDisplayLayout(nullptr); }
    std::vector<CalibRect> displays() override { return mDisplays; }
    bool window_position(int32_t* x, int32_t* y) override
    {
        *x = mX;
        *y = mY;
        return true;
    }

private:
    std::vector<CalibRect> mDisplays;
    int32_t mX, mY;
};

// Devices with a nine-value matrix each unless listed in `noMatrix`; writes are recorded.
class FakeXInput : public XInputProperties {
public:
    // Held by reference only, so it must outlive the FakeXInput made on it.
    struct Shared {
        std::vector<XInputDevice> devices;
        std::map<long, std::vector<std::string>> matrices;
        std::vector<long> refuseWrites;
        std::vector<std::pair<long, std::vector<std::string>>> writes;
        bool connected = true;
    };
    explicit FakeXInput(Shared& shared) : mShared(shared) {}
    bool connected() const override { return mShared.connected; }
    std::vector<XInputDevice> list_devices() override { return mShared.devices; }
    int get_property(long device, const std::string& property, std::vector<std::string>& values) override
    {
        if (property != Calibrator::kMatrixProperty) return -1;
        auto it = mShared.matrices.find(device);
        // No entry gives -2; an entry with no values gives -4, after the caller's vector was
        // emptied.
        if (it == mShared.matrices.end()) return -2;
        values = it->second;
        return values.empty() ? -4 : 0;
    }
    int set_property(long device, const std::string& property, const std::string& type, int format,
                     const std::vector<std::string>& values) override
    {
        if (property != Calibrator::kMatrixProperty || type != "FLOAT" || format != 32) return -1;
        // A refused device returns here, before its matrix or the write record changes.
        for (long refused : mShared.refuseWrites)
            if (refused == device) return -2;
        mShared.writes.emplace_back(device, values);
        // Stored as well as recorded, so a later get_property reads back what was written.
        mShared.matrices[device] = values;
        return 0;
    }
    void flush() override {}

private:
    Shared& mShared;
};

inline std::vector<std::string> IdentityTexts()
{
    return {"1.000000", "0.000000", "0.000000", "0.000000", "1.000000", "0.000000", "0.000000", "0.000000", "1.000000"};
}

} // namespace calibtest
