// The table panel's chip button drawn through the canvas: its disc (chip colour, light ring,
// grey when disabled, white ring when selected, transparent around) is one picture kept by the
// canvas and copied once per frame, the same picture for as long as the look stays, a new one when
// it changes.
#include "support/gui/RenderThread.h"
#include "support/gui/Screenshot.h"

#include "fwk/platform/TCanvas.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "layouts/common/TableWidgets.h"

#include <guichan/widgets/container.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace {

using guitest::Colour;

class ChipButtonDraw : public guitest::RenderThreadTest {};

TEST_F(ChipButtonDraw, TheDiscIsOneKeptPictureWithTheLookOfItsState)
{
    // size 60: radius 28 about (30, 30), the ring 5 pixels wide.
    struct Case {
        const char* name;
        bool enabled;
        bool selected;
        Colour fill;
        Colour ring;
    };
    const std::vector<Case> cases = {
        {"plain", true, false, {200, 40, 40, 255}, {230, 230, 200, 255}},
        {"selected", true, true, {200, 40, 40, 255}, {255, 255, 255, 255}},
        {"disabled", false, false, {90, 90, 90, 255}, {230, 230, 200, 255}},
    };
    OnRenderThread(
        [&] {
            SDL_Renderer* renderer = Renderer();
            gcn::SDLTextureGraphics graphics;
            graphics.setTarget(renderer, 200, 100);
            gcn::Container top;
            top.setDimension(gcn::Rectangle(0, 0, 200, 100));
            top.setOpaque(false);
            gcn::TGui gui;
            gui.setGraphics(&graphics);
            gui.setTop(&top);
            layouts::TChipButton chip("chip", gcn::Color(200, 40, 40, 255), 60);
            chip.setPosition(20, 10);
            top.add(&chip);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                chip.setEnabled(c.enabled);
                chip.SetSelected(c.selected);
                const size_t keptBefore = wsfwk_sdl2::TCanvas::CachedCount(renderer);
                // Recorded as a frame: the disc is one copy, not a line per row.
                wsfwk_sdl2::TCanvas::BeginFrame(renderer);
                gui.draw();
                const auto frame = wsfwk_sdl2::TCanvas::EndFrame(renderer);
                wsfwk_sdl2::TCanvas::FrameDone(renderer);
                size_t lines = 0;
                for (const auto& command : frame->Commands())
                    lines += command.kind == wsfwk_sdl2::TCanvasFrame::Command::LINE ? 1 : 0;
                EXPECT_LE(lines, 8u) << "at most the selection frame's two rectangles";
                EXPECT_EQ(wsfwk_sdl2::TCanvas::CachedCount(renderer), keptBefore + 1) << "a picture for the new look";

                ClearFrame();
                gui.draw();
                EXPECT_EQ(wsfwk_sdl2::TCanvas::CachedCount(renderer), keptBefore + 1) << "the same look, the same picture";
                const guitest::Shot shot = guitest::Capture(renderer);
                const int cx = 20 + 30, cy = 10 + 30;
                EXPECT_TRUE(guitest::Near(shot.At(cx - 10, cy + 12), c.fill, 2)) << shot.At(cx - 10, cy + 12);
                EXPECT_TRUE(guitest::Near(shot.At(cx - 10, cy - 12), c.fill, 2)) << shot.At(cx - 10, cy - 12);
                for (const auto& [x, y] : std::vector<std::pair<int, int>>{{cx, cy - 28}, {cx + 26, cy}, {cx - 28, cy}, {cx, cy + 25}})
                    EXPECT_TRUE(guitest::Near(shot.At(x, y), c.ring, 2)) << x << "," << y << ": " << shot.At(x, y);
                // Outside the disc the background shows (the corners inside the selection frame).
                EXPECT_TRUE(guitest::Near(shot.At(cx - 26, cy - 26), Colour{0, 0, 0, 255}, 2)) << shot.At(cx - 26, cy - 26);
                EXPECT_TRUE(guitest::Near(shot.At(cx + 27, cy - 12), Colour{0, 0, 0, 255}, 2)) << shot.At(cx + 27, cy - 12);
            }
            top.remove(&chip);
            gui.setTop(nullptr);
        },
        200, 100);
}

} // namespace
