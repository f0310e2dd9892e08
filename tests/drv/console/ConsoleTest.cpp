// The console record: size and position, printing into the recycled line buffers, the slide, the
// prompt, the current console, the cursor blink on the manual clock and two consoles at once.
#include "ConsoleTestSupport.h"
#include "drv/console/DT_drawtext.h"
#include "drv/console/SDL_console.h"
#include "support/fwk/FakePlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>

using contest::Ink;
using contest::NewSurface;
using contest::Surface;

// Exercises the console record without keys: sizing, printing, scrolling, sliding, the prompt, the
// cursor and use from two threads. Consoles are made through the fixture, which lists them and
// destroys them after the test; a test that destroys one itself must also take it off that list.
// The output starts filled with a dark blue, so pixels the console has not touched can be told
// from its black. Most checks read the record's fields or look for ink in a single text cell of
// the console's own surface.
class ConsoleTest : public testing::Test {
protected:
    void SetUp() override
    {
        DT_FreeFonts();
        output = NewSurface(1280, 1024);
        contest::Fill(output.get(), 0, 0, 90);
    }
    void TearDown() override
    {
        for (ConsoleInfo* c : consoles)
            CON_Destroy(c);
        DT_FreeFonts();
    }
    ConsoleInfo* Make(int x, int y, int w, int h, int lines = 100)
    {
        ConsoleInfo* c = CON_Init(contest::ConsoleFontFile().c_str(), output.get(), lines, x, y, w, h);
        // A failed init is not listed but still returned, so the test can check for null.
        if (c != nullptr)
            consoles.push_back(c);
        return c;
    }
    // A console of exactly 50 characters per line.
    ConsoleInfo* Narrow() { return Make(0, 0, 4 + 50 * 8, 435); }
    // Call it after destroying a listed console, or teardown would destroy it a second time. The
    // console must be in the list, since erasing the end iterator is undefined.
    void Forget(ConsoleInfo* c) { consoles.erase(std::find(consoles.begin(), consoles.end(), c)); }

    Surface output;
    std::vector<ConsoleInfo*> consoles;
};

namespace {

// Ink in the cell of the console surface at text column col of the row.
int CellInk(ConsoleInfo* c, int col, int row) { return Ink(c->ConsoleSurface, 4 + col * 8, row * 16, 8, 16); }

} // namespace

TEST_F(ConsoleTest, SizeAndPositionFollowTheOutput)
{
    struct Case {
        int x, y, w, h;
        int dispX, dispY, width, height, vchars;
    };
    // Cells are 8 wide after a 4 pixel margin, so width 400 gives 396 / 8 = 49 characters. Width
    // 255 is just under 32 cells (256) and falls back to the full output. A position is reset to 0
    // when the console would not fit there: x 1000 exceeds 1280 - 400 = 880, and y 700 exceeds
    // 1024 - 435 = 589.
    const Case cases[] = {
        {0, 0, 0, 435, 0, 0, 1280, 435, 127},            // 159 cells would fit: at most 127
        {100, 0, 255, 435, 0, 0, 1280, 435, 127},        // below 32 cells: the output width, x then beyond
        {100, 20, 400, 435, 100, 20, 400, 435, 49},
        {1000, 0, 400, 435, 0, 0, 400, 435, 49},         // x beyond output width - width
        {0, 0, 2000, 10, 0, 0, 1280, 1024, 127},         // too wide, lower than a cell
        {-5, 700, 400, 435, 0, 0, 400, 435, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.w << "," << c.h);
        ConsoleInfo* con = Make(c.x, c.y, c.w, c.h);
        ASSERT_NE(con, nullptr);
        EXPECT_EQ(con->DispX, c.dispX);
        EXPECT_EQ(con->DispY, c.dispY);
        EXPECT_EQ(con->ConsoleSurface->w, c.width);
        EXPECT_EQ(con->ConsoleSurface->h, c.height);
        EXPECT_EQ(con->InputBackground->w, c.width);
        EXPECT_EQ(con->InputBackground->h, 16);
        EXPECT_EQ(con->VChars, c.vchars);
        EXPECT_EQ(con->Visible, CON_CLOSED);
        EXPECT_STREQ(con->Prompt, "]");
        // Init prints its message and then an empty line, so a new console already has lines in
        // its buffers.
        EXPECT_STREQ(con->ConsoleLines[1], "Console initialised.");
        EXPECT_STREQ(con->ConsoleLines[0], "");
    }
}

TEST_F(ConsoleTest, FailedInitReturnsNoneWithItsMessages)
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ConsoleInfo* c = CON_Init("/nonexistent/ConsoleFont.png", output.get(), 100, 0, 0, 0, 435);
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(err.find("ERROR in SDL_console.cpp:CON_Init(): Could not load the font \n"), std::string::npos) << err;
    EXPECT_NE(err.find("\"/nonexistent/ConsoleFont.png\" for the console!"), std::string::npos) << err;
    // Setup freed all fonts, so the next id is 0 unless the failed load had taken one.
    EXPECT_EQ(DT_LoadFont(contest::ConsoleFontFile().c_str(), 1), 0) << "the failed load used no id";
}

TEST_F(ConsoleTest, PrintingWrapsAtTheVisibleCharactersNewestLast)
{
    ConsoleInfo* c = Narrow();
    ASSERT_EQ(c->VChars, 50);
    std::string text;
    // A running alphabet makes each wrapped piece different, so a piece in the wrong place would
    // show.
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('a' + i % 26);
    const int before = c->TotalConsoleLines;
    CON_Print(c, "%s", text.c_str());
    // One print keeps 126 characters, which wrap as 50 + 50 + 26. The newest piece has index 0, so
    // the start of the text is at index 2.
    EXPECT_EQ(std::string(c->ConsoleLines[2]), text.substr(0, 50));
    EXPECT_EQ(std::string(c->ConsoleLines[1]), text.substr(50, 50));
    EXPECT_EQ(std::string(c->ConsoleLines[0]), text.substr(100, 26)) << "126 characters kept";
    EXPECT_EQ(c->TotalConsoleLines, before + 3);

    // An empty text still takes a line and pushes the others up by one.
    CON_Print(c, "%s", "");
    EXPECT_STREQ(c->ConsoleLines[0], "");
    EXPECT_EQ(std::string(c->ConsoleLines[1]), text.substr(100, 26));
    EXPECT_EQ(c->TotalConsoleLines, before + 4);

    CON_Print(c, "%s", "100%s done %d %n");
    EXPECT_STREQ(c->ConsoleLines[0], "100%s done %d %n") << "an argument is never read as a format";
}

TEST_F(ConsoleTest, NewLinesRecycleTheOldestBuffer)
{
    ConsoleInfo* c = Narrow();
    // Remembers the buffer addresses. Printing may reorder the pointers, but the same set must
    // remain at the end.
    const std::set<char*> buffers(c->ConsoleLines, c->ConsoleLines + c->LineBuffer);
    for (int i = 0; i < 250; ++i)
        CON_Print(c, "line %d", i);
    // The count stops at 99, one less than the number of buffers, while printing goes on. Index 99
    // then holds the oldest line, 249 - 99 = 150.
    EXPECT_EQ(c->TotalConsoleLines, 99);
    EXPECT_STREQ(c->ConsoleLines[0], "line 249");
    EXPECT_STREQ(c->ConsoleLines[99], "line 150");
    EXPECT_EQ(std::set<char*>(c->ConsoleLines, c->ConsoleLines + c->LineBuffer), buffers) << "no buffer made or lost";
}

TEST_F(ConsoleTest, ScrolledBackViewStaysOnItsText)
{
    ConsoleInfo* c = Narrow();
    struct Case {
        int scrollBack, lines, expected;
    };
    // Each new line moves a scrolled-back view one further, so it keeps showing the same text: 10
    // and three lines give 13. A view at 0 follows the newest line, and 99 is the limit, where the
    // oldest text starts to be lost.
    const Case cases[] = {{0, 1, 0}, {10, 1, 11}, {10, 3, 13}, {98, 1, 99}, {99, 5, 99}};
    for (const Case& k : cases) {
        c->ConsoleScrollBack = k.scrollBack;
        for (int i = 0; i < k.lines; ++i)
            CON_Print(c, "x");
        EXPECT_EQ(c->ConsoleScrollBack, k.expected) << "from " << k.scrollBack << " after " << k.lines;
    }
}

TEST_F(ConsoleTest, RedrawPutsTheNewestLineAboveTheCommandRowAndCaretsWhenScrolledBack)
{
    ConsoleInfo* c = Narrow();
    CON_Print(c, "%s", "oldest");
    CON_Print(c, "%s", "older");
    CON_Print(c, "%s", "WWWWWWWWWW");
    CON_Show(c);
    const int onScreen = 435 / 16;   // 27 rows; the last is the command line
    // Row 26 is the last of the 27 and belongs to the command line, so the newest text is in row
    // 25.
    const int newestRow = onScreen - 2;
    EXPECT_GT(CellInk(c, 1, newestRow), 0);
    EXPECT_GT(CellInk(c, 1, newestRow - 1), 0) << "older lines go upwards";
    EXPECT_EQ(CellInk(c, 1, onScreen - 1), 0) << "the command row is left to the command line";

    c->ConsoleScrollBack = 1;
    CON_Redraw(c);
    for (int j = 0; j <= c->VChars / 5; ++j)
        EXPECT_GT(CellInk(c, 5 * j, newestRow), 0) << "a caret every fifth cell, at " << j;
    // Column 1 held a 'W' before scrolling, so no ink here means the carets replace the text of
    // that row and are not drawn over it.
    EXPECT_EQ(CellInk(c, 1, newestRow), 0);
    EXPECT_GT(CellInk(c, 1, newestRow - 1), 0) << "the line above shows the text scrolled back to";
    EXPECT_STREQ(c->ConsoleLines[2], "oldest");
}

TEST_F(ConsoleTest, SlideTakesEighteenDrawsEachWayAndHiddenDrawsNothing)
{
    ConsoleInfo* c = Make(0, 0, 0, 435);
    // A copy of every byte of the output, so that even one pixel drawn by a hidden console is
    // noticed.
    const std::vector<uint8_t> before(static_cast<uint8_t*>(output->pixels),
                                      static_cast<uint8_t*>(output->pixels) + output->pitch * output->h);
    CON_Draw(c);
    EXPECT_EQ(0, std::memcmp(before.data(), output->pixels, before.size())) << "a hidden console draws nothing";
    EXPECT_FALSE(CON_IsShown(c));

    CON_Show(c);
    // Shown is true from the start of the opening slide and false from the start of the closing
    // one, before the state reaches open or closed.
    EXPECT_TRUE(CON_IsShown(c));
    int draws = 0;
    // The bound of 100 ends the loop if the slide never finishes, so the test fails instead of
    // hanging.
    while (c->Visible != CON_OPEN && draws < 100) {
        CON_Draw(c);
        ++draws;
    }
    EXPECT_EQ(draws, 18);
    EXPECT_EQ(c->RaiseOffset, 435);
    // Row 440 is below the 435 high console and keeps the blue of 90 from the setup.
    EXPECT_EQ(contest::At(output.get(), 5, 440).b, 90) << "nothing below the console";
    EXPECT_EQ(contest::At(output.get(), 1275, 5).b, 0) << "the console's black";

    CON_Hide(c);
    EXPECT_FALSE(CON_IsShown(c));
    draws = 0;
    while (c->Visible != CON_CLOSED && draws < 100) {
        CON_Draw(c);
        ++draws;
    }
    EXPECT_EQ(draws, 18);
    EXPECT_EQ(c->RaiseOffset, 0);
    EXPECT_FALSE(CON_IsShown(nullptr));
}

TEST_F(ConsoleTest, PromptAsLongAsTheLineIsRefused)
{
    ConsoleInfo* c = Narrow();
    CON_SetPrompt(c, ":");
    EXPECT_STREQ(c->Prompt, ":");
    // The prompt must be shorter than the 50 characters of a line. At 50 it is refused with a
    // printed message and the old prompt stays; 49 is accepted.
    const std::string tooLong(50, '>');
    CON_SetPrompt(c, tooLong.c_str());
    EXPECT_STREQ(c->Prompt, ":");
    EXPECT_STREQ(c->ConsoleLines[0], "prompt too long. (max. 49 chars)");
    const std::string longest(49, '>');
    CON_SetPrompt(c, longest.c_str());
    EXPECT_EQ(std::string(c->Prompt), longest);
}

TEST_F(ConsoleTest, DefaultCommandAndCompletionPrintTheirHelp)
{
    ConsoleInfo* c = Narrow();
    // A writable array, because the command function takes a non-const pointer. The percent sign
    // must come out unchanged.
    char command[] = "frobnicate %s";
    CON_Execute(c, command);
    EXPECT_STREQ(c->ConsoleLines[0], "Unknown Command \"frobnicate %s\"");
    EXPECT_STREQ(c->ConsoleLines[1], " ");
    EXPECT_STREQ(c->ConsoleLines[2], "     use 'CON_SetExecuteFunction' to register one");
    EXPECT_STREQ(c->ConsoleLines[3], "     No CommandFunction registered");

    // The completion function gets only the text and no console, so its help goes to whichever
    // console is current.
    CON_MakeCurrent(c);
    EXPECT_EQ(c->TabFunction(command), nullptr) << "the default completion leaves the line as it is";
    EXPECT_STREQ(c->ConsoleLines[1], "     use 'CON_SetTabCompletion' to register one");
    EXPECT_STREQ(c->ConsoleLines[2], "     No TabFunction registered");

    // Static, since the lambda becomes a plain function pointer and cannot capture a local.
    static std::string seen;
    CON_SetExecuteFunction(c, [](ConsoleInfo*, char* text) { seen = text; });
    CON_Execute(c, command);
    EXPECT_EQ(seen, "frobnicate %s");
}

TEST_F(ConsoleTest, MakeCurrentWithNoneChangesNothing)
{
    ConsoleInfo* a = Narrow();
    CON_MakeCurrent(a);
    CON_MakeCurrent(nullptr);
    EXPECT_EQ(CON_GetCurrent(), a);
}

// The cursor: on for 500 ms after an edit, then 500 ms off and 500 ms on; once across the tick wrap.
TEST_F(ConsoleTest, CursorBlinksOnTheClock)
{
    // The second start is 256 ms before the 32-bit tick count wraps to 0, so the first 499 ms step
    // crosses the wrap.
    for (uint32_t start : {1000u, 0xFFFFFF00u}) {
        SCOPED_TRACE(start);
        MyUtils::InstalledClock clock(start);
        ConsoleInfo* c = Narrow();
        CON_SetPrompt(c, ":");
        CON_MakeCurrent(c);
        CON_Show(c);
        // The command line's cells: the prompt ":" in the first, the cursor at column 1 + cursor.
        auto commandInk = [&](int col) { return Ink(c->ConsoleSurface, 4 + col * 8, 435 - 16, 8, 16); };
        auto cursorShown = [&](int col) {
            CON_Draw(c);
            return commandInk(col) > 0;
        };
        c->CursorPos = 0;
        // Lets the library see the cursor at 0 first, so that the change to 1 counts as an edit
        // and restarts the blink.
        CON_Draw(c);
        std::strcpy(c->Command, "x");
        c->CursorPos = 1;   // an edit: the cursor shows at once
        EXPECT_TRUE(cursorShown(2));
        // Counted from the edit, the checks fall at 499 ms (on), 501 (off), 1000 (off), 1002 (on)
        // and 1503 (off), just either side of the first two switches.
        clock.Advance(499);
        EXPECT_TRUE(cursorShown(2));
        clock.Advance(2);
        EXPECT_FALSE(cursorShown(2));
        EXPECT_GT(commandInk(1), 0) << "the command text stays";
        clock.Advance(499);
        EXPECT_FALSE(cursorShown(2));
        clock.Advance(2);
        EXPECT_TRUE(cursorShown(2));
        clock.Advance(501);
        EXPECT_FALSE(cursorShown(2));
        c->CursorPos = 0;   // a cursor move shows it again at once, at its new place
        EXPECT_TRUE(cursorShown(1));
        // Destroyed inside the round, before the round's clock goes away.
        CON_Destroy(c);
        Forget(c);
    }
}

TEST_F(ConsoleTest, DestroyingOneConsoleLeavesTheOtherDrawingText)
{
    ConsoleInfo* a = Narrow();
    ConsoleInfo* b = Narrow();
    // Both consoles load the same font file but get their own ids, so freeing one console's font
    // cannot take the other's.
    ASSERT_NE(a->FontNumber, b->FontNumber);
    CON_MakeCurrent(a);
    CON_Destroy(a);
    Forget(a);
    EXPECT_EQ(CON_GetCurrent(), nullptr) << "a destroyed console is no longer current";

    CON_Show(b);
    CON_Print(b, "%s", "WWWW");
    CON_Draw(b);
    EXPECT_GT(CellInk(b, 1, 435 / 16 - 2), 0) << "the other console still has its font";

    // Freeing every font starts the ids again at 0.
    DT_FreeFonts();
    EXPECT_EQ(DT_LoadFont(contest::ConsoleFontFile().c_str(), 1), 0);
}

TEST_F(ConsoleTest, ConsoleWhoseResizeFailedIsSkipped)
{
    ConsoleInfo* c = Narrow();
    CON_Show(c);
    // An unusual pixel format, chosen to make the resize fail. Whether it does depends on the SDL
    // in use, so the test skips itself when the call succeeds.
    Surface odd(SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 12, SDL_PIXELFORMAT_RGB444));
    ASSERT_TRUE(odd);
    testing::internal::CaptureStderr();
    const int rc = CON_SetOutput(c, odd.get(), 0, 0, 0, 200);
    testing::internal::GetCapturedStderr();
    if (rc == 0)
        GTEST_SKIP() << "this SDL makes 12-bit surfaces";
    // After a failed resize, printing and drawing must return without touching the console, and
    // the text printed here is dropped.
    CON_Print(c, "%s", "after");
    CON_Draw(c);
    CON_Redraw(c);
    EXPECT_STRNE(c->ConsoleLines[0], "after");
    // A later resize that succeeds brings the console back into use.
    EXPECT_EQ(CON_SetOutput(c, output.get(), 0, 0, 0, 435), 0);
    CON_Print(c, "%s", "after");
    EXPECT_STREQ(c->ConsoleLines[0], "after");
}

TEST_F(ConsoleTest, PrintingOnOneThreadWhileAnotherDraws)
{
    ConsoleInfo* c = Narrow();
    CON_MakeCurrent(c);
    CON_Show(c);
    std::atomic<bool> done{false};
    // Captures by reference, which holds because the thread is joined before the console and the
    // flag go out of scope.
    std::thread printer([&] {
        for (int i = 0; i < 10000; ++i)
            CON_Print(c, "line %d", i);
        done = true;
    });
    int frames = 0;
    while (!done) {
        CON_Draw(c);
        ++frames;
    }
    printer.join();
    // The loop's last draw may have come before the final print, so one more is needed once the
    // printer has finished.
    CON_Draw(c);
    EXPECT_STREQ(c->ConsoleLines[0], "line 9999");
    EXPECT_GT(CellInk(c, 0, 435 / 16 - 2), 0) << "the last line is shown";
    EXPECT_GT(frames, 0);
}
