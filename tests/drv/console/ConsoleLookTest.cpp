// One look at a console on a window: wrapped lines, the caret row and the command line, its output
// surface copied to the screen through the canvas as the station does.
#include "ConsoleTestSupport.h"
#include "drv/console/DT_drawtext.h"
#include "drv/console/SDL_console.h"
#include "fwk/platform/TCanvas.h"
#include "support/fwk/FakePlatform.h"
#include "support/gui/Screenshot.h"

#include <gtest/gtest.h>

#include <cstring>

using wsfwk_sdl2::TCanvas;

// Renders one console from printing to a captured window and checks where its ink falls. The
// console draws into a blue software surface, which becomes a texture, is copied to the canvas and
// is read back as a screenshot. Everything that needs video lives in the inner block, so it is
// gone before the video subsystem is shut down.
TEST(ConsoleLookTest, ConsoleWithWrappedLinesCaretRowAndCommandLine)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    MyUtils::InstalledClock clock;
    DT_FreeFonts();
    {
        guitest::Canvas canvas(640, 400);
        ASSERT_TRUE(canvas.Ok());
        contest::Surface output = contest::NewSurface(640, 400);
        contest::Fill(output.get(), 0, 0, 120);
        ConsoleInfo* c = CON_Init(contest::ConsoleFontFile().c_str(), output.get(), 100, 0, 0, 0, 240);
        ASSERT_NE(c, nullptr);
        CON_SetPrompt(c, ":");
        CON_MakeCurrent(c);
        for (int i = 0; i < 8; ++i)
            CON_Print(c, "log line %d", i);
        // 93 characters against 79 cells, (640 - 4) / 8, so the line takes two rows.
        CON_Print(c, "%s", "A long line that wraps: 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 END");
        CON_Print(c, "%s", "newest");
        // Sets the command line directly, without keys, so the cursor has to be placed after the
        // text by hand.
        std::strcpy(c->Command, "help");
        c->CursorPos = 4;
        CON_Show(c);
        c->ConsoleScrollBack = 1;
        // The scroll position was set behind the library's back, so the text rows are rendered
        // again.
        CON_Redraw(c);
        // Each draw moves the slide one step; the check below confirms that these were enough to
        // open it fully.
        for (int i = 0; i < 20; ++i)
            CON_Draw(c);
        ASSERT_EQ(c->Visible, CON_OPEN);

        SDL_Texture* texture = TCanvas::CreateTextureFromSurface(canvas.Renderer(), output.get());
        ASSERT_NE(texture, nullptr);
        canvas.Clear();
        TCanvas::Copy(canvas.Renderer(), texture, nullptr, nullptr);
        const guitest::Shot shot = canvas.Capture();
        shot.Save("console");
        TCanvas::DestroyTexture(texture);

        const guitest::Colour blue{0, 0, 120, 255};
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, 240, 640, 160}, blue)) << "nothing below the console";
        const SDL_Rect ink = guitest::InkBox(shot, guitest::Colour{0, 0, 0, 255}, 8, nullptr);
        EXPECT_EQ(ink.y + ink.h <= 240, false) << "the blue below counts as ink; the console area starts at 0";
        const SDL_Rect area{0, 0, 640, 240};
        // Limited to the console's 240 rows, so the blue background no longer counts.
        const SDL_Rect text = guitest::InkBox(shot, guitest::Colour{0, 0, 0, 255}, 8, &area);
        EXPECT_GE(text.x, 4);
        EXPECT_LE(text.x, 6);
        EXPECT_GE(text.y + text.h, 240 - 16) << "the command line in the bottom row";
        // Rows are 16 high: the command line fills 224 to 239 and the carets the row above it, 208
        // to 223.
        const SDL_Rect caretRow{0, 240 - 32, 640, 16};
        const SDL_Rect carets = guitest::InkBox(shot, guitest::Colour{0, 0, 0, 255}, 8, &caretRow);
        EXPECT_GT(carets.w, 600) << "carets across the row while scrolled back";
        CON_Destroy(c);
    }
    DT_FreeFonts();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
