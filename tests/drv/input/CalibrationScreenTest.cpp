// The touch calibration screen: its buttons scaled to the screen, its texts and pens, and its
// frames drawn on a hidden window (the point to touch, the message, the test canvas with the
// traces, the release marks and the two buttons).
#include "HidFixture.h"
#include "drv/input/CalibrationScreenText.h"
#include "fwk/util/ImageCache.h"
#include "support/gui/HiddenScreen.h"
#include "support/gui/Resources.h"

#include <SDL.h>

namespace {

using namespace hidtest;
using calibscreen::Rect;

// Both buttons are defined for a 1920x1080 screen. The x and the width scale with the screen's
// width, the y and the height with its height, and the results are rounded to the nearest pixel.
// On 1280x1024 the confirm button's y is 760 * 1024 / 1080 = 720.6, so 721, and its width is 326 *
// 1280 / 1920 = 217.3, so 217.
TEST(CalibrationScreenLayout, ButtonsScaleFromTheirFullHdPlaces)
{
    struct Case {
        int32_t w, h;
        Rect confirm, cancel;
    };
    // The first row is the reference size itself and must come back unchanged. In the 1024x768 row
    // both roundings occur: x 504 * 1024 / 1920 = 268.8 goes up to 269, and y 760 * 768 / 1080 =
    // 540.4 goes down to 540.
    const Case cases[] = {
        {1920, 1080, {504, 760, 326, 134}, {1083, 760, 326, 134}},
        {1280, 1024, {336, 721, 217, 127}, {722, 721, 217, 127}},
        {1024, 768, {269, 540, 174, 95}, {578, 540, 174, 95}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_TRUE(calibscreen::ScaleButton(calibscreen::kConfirmButton1080, c.w, c.h) == c.confirm);
        EXPECT_TRUE(calibscreen::ScaleButton(calibscreen::kCancelButton1080, c.w, c.h) == c.cancel);
    }
}

TEST(CalibrationScreenLayout, TextsAndPens)
{
    // A port name of 300 characters is longer than the whole message may be, so the text has to be
    // cut off inside the name.
    const std::string port(300, 'p');
    const std::string start = calibscreen::StartMessage(port);
    // With 200 bytes, one of them for the terminating zero, 199 characters are left.
    EXPECT_EQ(start.size(), 199u) << "made in 200 bytes";
    // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
    // with" check.
    EXPECT_EQ(start.rfind("Starting Calibration... (please connect your touchscreen device on ppp", 0), 0u);
    // The wording depends on the touch type: the OS touch asks to touch and hold, the Elo touch
    // just to touch. PointPrompt gives the first part alone, without the time limit, and ends in a
    // space.
    EXPECT_EQ(calibscreen::PointMessage(calibscreen::kTouchOs, "Point 3"),
              "Please touch and hold Point 3 (or wait 10 seconds to abort).");
    EXPECT_EQ(calibscreen::PointMessage(calibscreen::kTouchElo, "Point 1"), "Please touch Point 1 (or wait 10 seconds to abort).");
    EXPECT_EQ(calibscreen::PointPrompt(calibscreen::kTouchGalax, "Point 1"), "Please touch and hold Point 1 ");
    struct Pen {
        int32_t layout;
        uint8_t r, g, b;
    };
    // Layouts 1 and 8 draw in white, 3, 7 and 9 in yellow, 5 and 0 in black. The alpha must be 255
    // in all of them, so that a trace covers what lies under it.
    for (const Pen& p : {Pen{1, 255, 255, 255}, Pen{8, 255, 255, 255}, Pen{3, 255, 255, 0}, Pen{7, 255, 255, 0},
                         Pen{9, 255, 255, 0}, Pen{5, 0, 0, 0}, Pen{0, 0, 0, 0}}) {
        const calibscreen::Colour c = calibscreen::PenColour(p.layout);
        EXPECT_TRUE(c.r == p.r && c.g == p.g && c.b == p.b && c.a == 255) << "layout " << p.layout;
    }
}

// ---- frames on a hidden window ---------------------------------------------------------------------

const guitest::Colour kBackground{18, 39, 64, 255};
const guitest::Colour kPointColour{200, 0, 200, 255};
const guitest::Colour kConfirmColour{0, 0, 220, 255};
const guitest::Colour kCancelColour{220, 0, 0, 255};

// Writes one flat colour over the whole picture. However the screen scales it, the inside keeps
// that colour, which is what lets the tests compare whole regions. The directory must exist
// already, since SDL_SaveBMP does not create it.
void WriteImage(const std::string& path, int w, int h, const guitest::Colour& c)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                                         static_cast<Uint8>(c.b), 255));
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
}

class ScreenFrames : public HidFixture {
protected:
    void SetUp() override
    {
        // A skip in SetUp leaves out the test body, but gtest still runs TearDown, which therefore
        // has to cope with a fixture that is only partly set up.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        canvas = std::make_unique<guitest::Canvas>(1024, 768);
        if (!canvas->Ok()) GTEST_SKIP() << "no window: " << SDL_GetError();
        const std::string res = (dir / "res").string();
        std::filesystem::create_directories(res);
        // The images as bitmaps under the names the screen asks for (the loader tries the other
        // extensions of the same name).
        WriteImage(res + "/TouchCalibPoint.bmp", 40, 40, kPointColour);
        WriteImage(res + "/TouchCalibConfirmBtn.bmp", 100, 50, kConfirmColour);
        WriteImage(res + "/TouchCalibCancelBtn.bmp", 100, 50, kCancelColour);
        // The text checks need a real font. copy_file throws if the source is absent, so a machine
        // without DejaVu Sans fails here and not later in a text check.
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", res + "/AppFont.ttf");
        MyUtils::SetResourcePath(res + "/");
        gui.renderer = canvas->Renderer();
        app.SetAppId("station-7");
        Set("TOUCH_TYPE", "0");
        // LayoutVariant is a global that the canvas test changes. It is kept here and put back in
        // TearDown, which also runs when an assertion ends the test early.
        savedLayout = LayoutVariant;
        Make();
        ASSERT_EQ(hid->Load(nullptr), 0);
        ASSERT_NE(hid->GetCanvas(), nullptr);
    }
    // The order matters: SDL frees a renderer's textures together with the renderer, so hid is
    // unregistered and let go while the canvas that supplies the renderer still exists. The canvas
    // is destroyed last, after gui has lost its pointer to the renderer.
    void TearDown() override
    {
        LayoutVariant = savedLayout;
        if (hid) hid->Unregister();
        hid = nullptr;
        gui.renderer = nullptr;
        MyUtils::SetResourcePath("");
        canvas.reset();
    }
    // Makes one frame. The deferred draw methods run before the window is cleared, so whatever
    // they leave on it is wiped and the captured picture holds what DrawScreen itself has drawn.
    guitest::Shot Frame()
    {
        app.ExecuteDeferredDrawMethods(canvas->Renderer());
        canvas->Clear();
        hid->DrawScreen(canvas->Renderer());
        return canvas->Capture();
    }
    // A touch drawn on the test canvas: press, motion, release.
    void Stroke(int32_t x, int32_t y)
    {
        Dispatch(PointerButton(true, x, y));
        Dispatch(PointerMotion(x + 1, y, 1));
        Dispatch(PointerButton(false, x + 200, y));
    }

    std::unique_ptr<guitest::Canvas> canvas;
    int32_t savedLayout = 0;
};

TEST_F(ScreenFrames, PointStepShowsTheTargetAndThePromptOnTheBackground)
{
    ASSERT_EQ(hid->StartTouchCalibration(), 0);
    Dispatch(0x10004);   // point 2 next
    const guitest::Shot shot = Frame();
    shot.Save("calibration-point-2");
    // Targets are numbered from 0, so index 1 is the point the message above has just announced as
    // point 2.
    const CalibTarget& target = hid->GetTouchDriver()->get_target(1);
    // The image is 40 pixels wide and centred on the target. The checked square of 38 begins 19
    // pixels before the target and leaves a margin of one pixel on each side.
    EXPECT_TRUE(guitest::RegionIs(shot, {target.x - 19, target.y - 19, 38, 38}, kPointColour)) << "on target 2";
    // No button may show during the point step. On a 1024x768 screen the buttons would cover y 540
    // to 634 and so reach into this strip.
    EXPECT_TRUE(guitest::RegionIs(shot, {0, 600, 1024, 168}, kBackground));
    const SDL_Rect textArea{60, 60, 700, 60};
    // The box around the pixels that differ from the background inside the area. Its width has
    // just a lower bound, because the exact value depends on how the font's glyphs are rendered.
    const SDL_Rect text = guitest::InkBox(shot, kBackground, 40, &textArea);
    EXPECT_GT(text.w, 200) << "the prompt's line";
    EXPECT_GE(text.x, 80);
}

TEST_F(ScreenFrames, TestCanvasDrawsTracesInTheLayoutsPenAndTheButtons)
{
    struct Case {
        int32_t layout;
        guitest::Colour pen;
    };
    for (const Case& c : {Case{7, {255, 255, 0, 255}}, Case{5, {0, 0, 0, 255}}}) {
        SCOPED_TRACE("layout " + std::to_string(c.layout));
        // Set before the calibration starts, so that the whole round runs under one layout.
        LayoutVariant = c.layout;
        ASSERT_EQ(hid->StartTouchCalibration(), 0);
        Dispatch(0x10040);   // success: the test canvas
        // The picture is not needed here. The call runs the drawing deferred so far before the
        // first touch arrives.
        Frame();
        Stroke(300, 300);
        const guitest::Shot shot = Frame();
        shot.Save("calibration-canvas-" + std::to_string(c.layout));
        EXPECT_TRUE(guitest::Near(shot.At(300, 300), c.pen, 2)) << "the press";
        EXPECT_TRUE(guitest::Near(shot.At(301, 300), c.pen, 2)) << "the motion";
        // The release was at x 500, so this box of 10 pixels lies around it. The next check, at x
        // 600, shows that nothing is drawn beyond the end of the stroke.
        EXPECT_TRUE(guitest::RegionIs(shot, {495, 295, 10, 10}, {0, 255, 0, 255})) << "the release mark";
        EXPECT_TRUE(guitest::Near(shot.At(600, 300), kBackground, 2));
        const Rect confirm = hid->GetConfirmButton(), cancel = hid->GetCancelButton();
        EXPECT_TRUE(guitest::RegionIs(shot, {confirm.x, confirm.y, confirm.w, confirm.h}, kConfirmColour));
        EXPECT_TRUE(guitest::RegionIs(shot, {cancel.x, cancel.y, cancel.w, cancel.h}, kCancelColour));
        const SDL_Rect noticeArea{70, 95, 900, 30};
        EXPECT_GT(guitest::InkBox(shot, kBackground, 40, &noticeArea).w, 300) << "the discard notice";
        // Ends this run, so that the next layout can start its own calibration from the beginning.
        hid->CancelCalibration();
    }
}

// The calibration pictures the build generates (tools/asset-gen) are the ones the screen loads:
// no warning at the load, the point on its target and the two buttons in their places.
class GeneratedCalibrationImages : public HidFixture {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        canvas = std::make_unique<guitest::Canvas>(1024, 768);
        if (!canvas->Ok()) GTEST_SKIP() << "no window: " << SDL_GetError();
        guitest::UseGeneratedResources();
        gui.renderer = canvas->Renderer();
        app.SetAppId("station-7");
        Set("TOUCH_TYPE", "0");
        // Load is left to the test, which has to capture what it prints.
        Make();
    }
    void TearDown() override
    {
        if (hid) hid->Unregister();
        hid = nullptr;
        gui.renderer = nullptr;
        MyUtils::SetResourcePath("");
        canvas.reset();
    }
    guitest::Shot Frame()
    {
        app.ExecuteDeferredDrawMethods(canvas->Renderer());
        canvas->Clear();
        hid->DrawScreen(canvas->Renderer());
        return canvas->Capture();
    }
    std::unique_ptr<guitest::Canvas> canvas;
};

TEST_F(GeneratedCalibrationImages, TheScreenLoadsAndDrawsThem)
{
    // The capture is closed before anything is asserted: an ASSERT in between would leave the test
    // with stdout still redirected. That is why the result is kept in a variable first.
    testing::internal::CaptureStdout();
    const int32_t loaded = hid->Load(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(loaded, 0);
    EXPECT_EQ(out.find("Can not load touch screen calibration images"), std::string::npos) << out;
    EXPECT_EQ(out.find("Can not open font"), std::string::npos) << out;

    // The generated colours: the point's yellow, the confirm button's green, the cancel button's red.
    const guitest::Colour point{0xe0, 0xc0, 0x20, 255}, confirmFill{0x20, 0x80, 0x40, 255},
        cancelFill{0xb0, 0x20, 0x20, 255};
    ASSERT_EQ(hid->StartTouchCalibration(), 0);
    Dispatch(0x10004);   // point 2 next
    guitest::Shot shot = Frame();
    shot.Save("calibration-generated-point");
    const CalibTarget& target = hid->GetTouchDriver()->get_target(1);
    // A patch of 8 pixels, from 16 to 9 pixels left of and above the target. It is a sample of the
    // point's fill, not of the whole picture as with the flat test images.
    EXPECT_TRUE(guitest::RegionIs(shot, {target.x - 16, target.y - 16, 8, 8}, point)) << "the point on target 2";

    Dispatch(0x10040);   // success: the test canvas with the buttons
    shot = Frame();
    shot.Save("calibration-generated-buttons");
    const Rect confirm = hid->GetConfirmButton(), cancel = hid->GetCancelButton();
    // The generated buttons are not one flat colour to compare as a whole, so a square of 12
    // pixels, set 6 pixels in from the upper left corner, is taken as the sample of the fill.
    EXPECT_TRUE(guitest::RegionIs(shot, {confirm.x + 6, confirm.y + 6, 12, 12}, confirmFill)) << "confirm";
    EXPECT_TRUE(guitest::RegionIs(shot, {cancel.x + 6, cancel.y + 6, 12, 12}, cancelFill)) << "cancel";
    hid->CancelCalibration();
}

} // namespace
