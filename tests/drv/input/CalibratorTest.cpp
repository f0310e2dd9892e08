// The touch calibration: the matrix from four clicks (ideal, two displays, degenerate clicks), the
// click checks, the stored parameters, touch-device discovery, the X configuration text and file,
// and accept / restore of the devices' matrices.
#include "support/drv/CalibFakes.h"

#include "drv/input/codec/XorgCalibrationText.h"
#include "fwk/core/TParamMan.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using calibtest::FakeDisplays;
using calibtest::FakeXInput;

using calibtest::kLeft;
using calibtest::kRight;

using stationtest::ReadFile;

// Compares the elements in row order, as many as the list holds. The tolerance of 1e-5 is far
// below the smallest shift used here, 10 / 1920 = 0.0052.
void ExpectMatrix(const CalibMatrix& m, std::initializer_list<float> expected)
{
    int i = 0;
    for (float e : expected) {
        EXPECT_NEAR(m.m[i], e, 1e-5) << "element " << i;
        ++i;
    }
}

// Gives the tests a window of 1024x768, their own parameters, a temporary directory for the
// calibration files and the state behind the fake X input. The calibrators are locals of the
// tests, so they are gone before these members are.
class CalibratorTest : public ::testing::Test {
protected:
    CalibratorTest()
    {
        Param("ScreenW", "1024");
        Param("ScreenH", "768");
        // The two device lists and the directory for the X configuration are set for the whole
        // process. The destructor puts the defaults back, and does so while the temporary
        // directory still exists, because its body runs before the members are destroyed.
        CalibrationFiles::Set({dir / "models.list", dir / "exact.list", dir.path()});
    }
    ~CalibratorTest() override { CalibrationFiles::Set({}); }
    void Param(const std::string& name, const std::string& value)
    {
        params.CreateParam(wsfwk_sdl2::TParamMan::GlobalId(), name, value, true, "", "");
    }
    std::string Value(const std::string& name)
    {
        wsfwk_sdl2::TAppParam* p = params.GetParam(name, 15);
        return p ? p->GetValue() : "<none>";
    }
    // The fake gets the shared state x, so a test can fill in devices beforehand, and can still
    // read the writes or make a device refuse them after the calibrator is built.
    std::unique_ptr<Calibrator> WithX()
    {
        return std::make_unique<Calibrator>(true, std::make_unique<FakeXInput>(x));
    }

    wsfwk_sdl2::TParamMan params;
    stationtest::TempDir dir{"calib"};
    FakeXInput::Shared x;
};

// The ideal matrix scales the touch surface, taken as 0 to 1 over the whole desktop, down to the
// display that holds the window. With two displays of 1920 the scale is 1920 / 3840 = 0.5, and the
// right one starts at 1920 / 3840 = 0.5. A window at x 2000 lies on the right display, one at x 10
// on the left.
TEST_F(CalibratorTest, IdealMatrixMapsTheTouchSurfaceOntoTheWindowsDisplay)
{
    struct Case {
        const char* what;
        std::vector<CalibRect> displays;
        int32_t wx, wy;
        std::initializer_list<float> matrix;
    };
    const Case cases[] = {
        {"one display", {kLeft}, 100, 100, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"right of two", {kLeft, kRight}, 2000, 10, {0.5f, 0, 0.5f, 0, 1, 0, 0, 0, 1}},
        {"left of two", {kLeft, kRight}, 10, 10, {0.5f, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake displays must be in place before init_screen, which works out the desktop and
        // the window's display from them.
        FakeDisplays layout(c.displays, c.wx, c.wy);
        Calibrator calib(false);
        calib.init_screen();
        calib.reset_clicks(true);
        ExpectMatrix(calib.get_matrix(), c.matrix);
        // reset_clicks(true) leaves no clicks in progress. The four ideal ones are found among the
        // saved clicks.
        EXPECT_EQ(calib.num_clicks(), 0u);
        ASSERT_EQ(calib.saved_clicks().size(), 4u);
    }
}

// A target has two positions. abs_x and abs_y count in desktop pixels, x and y in the window's
// own. On the right display the first target is at 1920 + 1920 / 8 = 2160 and the last at 1920 +
// 1920 * 7 / 8 = 3600.
TEST_F(CalibratorTest, TargetsSitAtAnEighthFromTheDisplaysEdges)
{
    FakeDisplays layout({kLeft, kRight}, 2000, 10);
    Calibrator calib(false);
    calib.init_screen();
    EXPECT_EQ(calib.get_target(0).abs_x, 1920 + 240);
    EXPECT_EQ(calib.get_target(3).abs_x, 1920 + 1680);
    EXPECT_EQ(calib.get_target(3).abs_y, 945);
    EXPECT_EQ(calib.get_target(1).x, 896);   // 0.875 of ScreenW 1024
    EXPECT_EQ(calib.get_target(2).y, 672);   // 0.875 of ScreenH 768
    EXPECT_EQ(calib.screen_rect().w, 3840);
}

TEST_F(CalibratorTest, FourClicksComputeTheirMatrixAndDegenerateClicksKeepTheOldOne)
{
    FakeDisplays layout({kLeft}, 0, 0);
    Calibrator calib(false);
    calib.init_screen();
    calib.reset_clicks(true);
    // A touch surface shifted by 10 pixels to the right: the matrix moves it back.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(calib.add_click(calib.get_target(i).abs_x + 10, calib.get_target(i).abs_y, true, true), 0);
    ASSERT_TRUE(calib.compute_calibration());
    ExpectMatrix(calib.get_matrix(), {1, 0, -10.0f / 1920, 0, 1, 0, 0, 0, 1});
    // A copy, to show that the failed attempts below leave the matrix as it was.
    const CalibMatrix before = calib.get_matrix();

    // These clicks differ by 100 on both axes. The check cases below refuse such a click with 2
    // when both flags are false; with both flags true it is taken. Points on one line do not
    // determine a matrix, so the computation has to fail, and it also throws the clicks away.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(calib.add_click(100 * i, 100 * i, true, true), 0);
    EXPECT_FALSE(calib.compute_calibration()) << "four clicks on one line";
    EXPECT_EQ(calib.get_matrix(), before);
    EXPECT_EQ(calib.num_clicks(), 0u);

    ASSERT_EQ(calib.add_click(10, 10, true, true), 0);
    EXPECT_FALSE(calib.compute_calibration()) << "one click";
    EXPECT_EQ(calib.get_matrix(), before);
}

// The result is 0 for a click that is taken, 1 for a double click and 2 for a mis-click. A double
// click leaves the earlier click in place, while a mis-click discards all clicks so far.
TEST_F(CalibratorTest, ClickChecksRefuseDoubleClicksAndMisClicks)
{
    struct Case {
        const char* what;
        int threshold;
        bool withDoneClick;   // a complete click at (100, 100) first
        int x, y;
        int result;
        size_t clicksAfter;
    };
    // The two limits treat their edge differently. A distance of exactly 25 on both axes still is
    // a double click, but exactly 25 on x no longer counts as aligned. So 124 against 100 is
    // accepted, and 125 with a far y is a mis-click.
    const Case cases[] = {
        {"exactly at the double-click threshold", 25, true, 125, 125, 1, 1},
        {"aligned on x only", 25, true, 124, 300, 0, 2},
        {"aligned on y only", 25, true, 300, 124, 0, 2},
        {"exactly the mis-click threshold away on x", 25, true, 125, 300, 2, 0},
        {"far on both axes", 25, true, 300, 300, 2, 0},
        {"first sample of a calibration", 25, false, 900, 900, 0, 1},
        {"threshold 0 turns the checks off", 0, true, 100, 100, 0, 2},
    };
    FakeDisplays layout({kLeft}, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new calibrator for each case, without init_screen, which would take the thresholds
        // from the parameters instead of the case.
        Calibrator calib(false);
        calib.set_doubleclick_threshold(c.threshold);
        calib.set_misclick_threshold(c.threshold);
        if (c.withDoneClick) {
            ASSERT_EQ(calib.add_click(100, 100, false, true), 0);
        }
        EXPECT_EQ(calib.add_click(c.x, c.y, false, false), c.result);
        EXPECT_EQ(calib.num_clicks(), c.clicksAfter);
    }
}

// The samples of one point are summed up into one click. The second sample is 3 and 1 pixels away
// from the first and would be a double click if it were compared with it, but the checks look at
// completed clicks.
TEST_F(CalibratorTest, SamplesOfAPointAverageWhenFinished)
{
    FakeDisplays layout({kLeft}, 0, 0);
    Calibrator calib(false);
    calib.set_doubleclick_threshold(25);
    calib.set_misclick_threshold(25);
    ASSERT_EQ(calib.add_click(100, 200, false, false), 0);
    ASSERT_EQ(calib.add_click(103, 201, false, false), 0);   // the point in progress is not checked
    calib.finish_click();
    ASSERT_EQ(calib.num_clicks(), 1u);
    EXPECT_EQ(calib.get_click(0).x, 102);   // 101.5 rounds away from zero
    EXPECT_EQ(calib.get_click(0).y, 201);   // 200.5
    EXPECT_TRUE(calib.get_click(0).done);
    calib.finish_click();
    EXPECT_EQ(calib.get_click(0).x, 102) << "a complete click is not finished twice";
}

TEST_F(CalibratorTest, ThresholdParametersAreCreatedWithTheirDefault)
{
    FakeDisplays layout({kLeft}, 0, 0);
    // One limit exists beforehand and the other does not: init_screen must keep the 40 and create
    // the missing one with 25.
    Param("TOUCH_MISSCLICK_LIMIT", "40");
    Calibrator calib(false);
    calib.init_screen();
    EXPECT_EQ(Value("TOUCH_DOUBLECLICK_LIMIT"), "25");
    ASSERT_EQ(calib.add_click(100, 100, false, true), 0);
    // The x differs by 39, which is aligned under the limit of 40. Under the default of 25 the
    // click would be refused, since its y is 200 away.
    EXPECT_EQ(calib.add_click(139, 300, false, false), 0) << "aligned within the configured 40";
}

// save_calibration stores the points first and applies the matrix afterwards. Without an X display
// it returns false, yet the four points are in the parameters.
TEST_F(CalibratorTest, StoredPointsOnlyWithFourSavedClicksAndFalseWithoutX)
{
    FakeDisplays layout({kLeft}, 0, 0);
    Calibrator calib(false);
    calib.init_screen();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(calib.add_click(10 * i, 500 * i, true, true), 0);
    calib.reset_clicks(false);
    EXPECT_FALSE(calib.save_calibration());
    EXPECT_EQ(Value("TOUCH_CALIB_1X"), "");

    calib.reset_clicks(true);
    EXPECT_FALSE(calib.save_calibration()) << "no X display";
    // The stored points are the ideal ones in desktop pixels: 1920 / 8 = 240 and 1080 / 8 = 135
    // for the first, 1680 and 945 for the fourth.
    EXPECT_EQ(Value("TOUCH_CALIB_1X"), "240");
    EXPECT_EQ(Value("TOUCH_CALIB_1Y"), "135");
    EXPECT_EQ(Value("TOUCH_CALIB_4X"), "1680");
    EXPECT_EQ(Value("TOUCH_CALIB_4Y"), "945");
}

TEST_F(CalibratorTest, TouchDevicesFoundByTypeExactNameAndModelSubstring)
{
    // Device 1 has a touch screen's name but the type of a keyboard, and is left out in all the
    // cases. Device 5 is found by its type alone, 2 by a built-in model, 3 and 6 by the exact
    // list.
    x.devices = {{1, "Virtual core keyboard TouchScreen", "KEYBOARD"}, {2, "Acme TouchScreen", ""},
                 {3, "Panel exact", ""},  {4, "Generic Mouse", ""}, {5, "Panel", "TOUCHSCREEN"},
                 {6, "My USB Touch exact", ""}};
    // A touch device without a full matrix makes the construction throw, so all of them get one
    // here.
    for (const auto& d : x.devices) x.matrices[d.id] = calibtest::IdentityTexts();
    struct Case {
        const char* what;
        std::string models;
        std::vector<long> touch;
    };
    // An empty model line is part of any name, so it brings in the mouse but still not the
    // keyboard. In the last case a control character makes the line unreadable, and "Generic" does
    // not match through it.
    const Case cases[] = {
        {"built-in models and the exact list", "", {2, 3, 5, 6}},
        {"an extra model", "Generic\n", {2, 3, 4, 5, 6}},
        {"an empty line is in every name", "Foo\n\nBar\n", {2, 3, 4, 5, 6}},
        {"an unreadable line is skipped", "Gen\x01ric\n", {2, 3, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The streams are temporaries and close at the end of their statements, so both lists are
        // complete on disk before the calibrator reads them.
        std::ofstream(dir / "models.list") << c.models;
        std::ofstream(dir / "exact.list") << "Panel exact\nMy USB Touch exact\n";
        auto calib = WithX();
        std::vector<long> found;
        for (const auto& [id, name] : calib->touch_devices()) found.push_back(id);
        EXPECT_EQ(found, c.touch);
    }
}

TEST_F(CalibratorTest, WithoutXServerOrReadableMatrixConstructionFails)
{
    x.connected = false;
    try {
        WithX();
        FAIL() << "no exception";
    } catch (const WrongCalibratorException& e) {
        EXPECT_STREQ(e.what(), "Libinput: Unable to connect to X server");
    }
    x.connected = true;
    x.devices = {{7, "Acme TouchScreen", ""}};
    // Three values instead of nine: the property is there but does not make a matrix, and it is
    // reported with the same message as a missing one.
    x.matrices[7] = {"1", "0", "0"};
    try {
        WithX();
        FAIL() << "no exception";
    } catch (const WrongCalibratorException& e) {
        EXPECT_STREQ(e.what(),
                     "Libinput: \"Coordinate Transformation Matrix\" property missing, not a (valid) libinput device");
    }
}

TEST_F(CalibratorTest, SaveAppliesTheMatrixAndRestorePutsBackTheAcceptedState)
{
    FakeDisplays layout({kLeft, kRight}, 2000, 10);
    x.devices = {{3, "Acme TouchScreen", ""}, {4, "Other TouchScreen", ""}};
    x.matrices[3] = calibtest::IdentityTexts();
    // Differs from the first device's matrix, so that a restore which gave all devices the same
    // one would be noticed.
    x.matrices[4] = {"2", "0", "0", "0", "2", "0", "0", "0", "1"};
    auto calib = WithX();
    calib->init_screen();
    calib->reset_clicks(true);
    EXPECT_TRUE(calib->save_calibration());
    ASSERT_EQ(x.writes.size(), 2u);
    // The values go out as text with six decimals. The window is on the right of two displays,
    // hence 0.5 as both scale and offset.
    EXPECT_EQ(x.writes[0].second[0], "0.500000");
    EXPECT_EQ(x.writes[0].second[2], "0.500000");

    calib->restore_calibration();
    EXPECT_EQ(x.matrices[4][0], "2.000000") << "each device gets back its own matrix";
    EXPECT_EQ(x.matrices[3][0], "1.000000");
    EXPECT_EQ(calib->get_matrix(), CalibMatrix{}) << "the matrix accepted at construction";

    // One device out of two refuses, and that is enough for the whole save to count as failed.
    x.refuseWrites = {4};
    calib->reset_clicks(true);
    EXPECT_FALSE(calib->save_calibration()) << "one device refused the matrix";
}

// A name goes between quotes in the file, so a quote or a line break in it could end the value and
// begin a directive of its own. For such names, as for an empty one or one with a backslash, the
// device's number is written instead.
TEST_F(CalibratorTest, ConfigurationNeverTakesDirectivesFromADeviceName)
{
    const std::map<long, std::string> devices = {
        {2, "Acme TouchScreen"}, {3, "Evil\" Option \"x"}, {4, "Two\nlines"}, {5, ""}, {6, "Back\\slash"}};
    const std::string text = galax::XorgCalibrationText(devices, kIdentityMatrix.m, Calibrator::kMatrixProperty);
    EXPECT_NE(text.find("\tMatchProduct\t\"Acme TouchScreen\"\n"), std::string::npos);
    for (long id : {3, 4, 5, 6})
        EXPECT_NE(text.find("\tMatchProduct\t\"" + std::to_string(id) + "\"\n"), std::string::npos) << id;
    size_t sections = 0, quotes = 0;
    // The search goes on one character after each hit, so no section is counted twice and the loop
    // ends when find gives npos.
    for (size_t at = 0; (at = text.find("Section \"InputClass\"", at)) != std::string::npos; ++at) ++sections;
    for (char c : text) quotes += c == '"';
    EXPECT_EQ(sections, devices.size());
    EXPECT_EQ(quotes, 10u * devices.size()) << "five quoted values per section";
    EXPECT_NE(text.find("\tOption\t\t\"Coordinate Transformation Matrix\"\t\"1.000000 0.000000 0.000000 0.000000 "
                        "1.000000 0.000000 0.000000 0.000000 1.000000\"\n"),
              std::string::npos);
}

TEST_F(CalibratorTest, ConfigurationFileIsWrittenInItsDirectoryOnly)
{
    // The device has no name and is found by its type, so the file must show its number, 9.
    x.devices = {{9, "", "TOUCHSCREEN"}};
    x.matrices[9] = calibtest::IdentityTexts();
    auto calib = WithX();
    // An empty name, an absolute path and one that climbs out of the directory are refused. Just a
    // plain file name is taken, and it is placed in the directory set by the fixture.
    for (const char* refused : {"", "/etc/99-BRX-touch.conf", "../99-BRX-touch.conf"})
        EXPECT_FALSE(calib->write_xorg_config(refused)) << refused;
    EXPECT_FALSE(std::ifstream("/etc/99-BRX-touch.conf").good());
    ASSERT_TRUE(calib->write_xorg_config("99-BRX-touch.conf"));
    const std::string text = ReadFile(dir / "99-BRX-touch.conf");
    EXPECT_NE(text.find("\tMatchProduct\t\"9\"\n"), std::string::npos) << text;
    EXPECT_FALSE(std::ifstream(dir / "99-BRX-touch.conf.new").good());
}

// The "no touch device" path on the real X server of the tests (Xvfb: a core pointer and keyboard).
TEST_F(CalibratorTest, RealXServerWithoutTouchDevice)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/xvfb.sh starts one)";
    // Without an input object of its own the calibrator connects to the running X server. The
    // displays stay fake, so the result does not depend on the server's screen size.
    Calibrator calib(true);
    EXPECT_TRUE(calib.has_x());
    EXPECT_TRUE(calib.touch_devices().empty());
    FakeDisplays layout({kLeft}, 0, 0);
    calib.init_screen();
    calib.reset_clicks(true);
    EXPECT_TRUE(calib.save_calibration()) << "no device to refuse the matrix";
    ASSERT_TRUE(calib.write_xorg_config("99-BRX-touch.conf"));
    // The write succeeds without any device, and the file then exists but is empty.
    EXPECT_EQ(ReadFile(dir / "99-BRX-touch.conf"), "");
}

} // namespace
