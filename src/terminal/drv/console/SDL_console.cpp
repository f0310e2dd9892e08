/*
 * Draws a text console that slides over an SDL surface: printed lines above one command-line row,
 * with an optional picture behind both. CON_Print adds lines and CON_Redraw repaints them on the
 * console's own surface; repeated calls of CON_Draw move the slide, refresh the command row and
 * copy the raised part to the output. The exported functions take ConsoleLock(), a recursive
 * mutex, so they can call each other while holding it. One console at a time is current, and only
 * its command row is refreshed. A failed CON_Resize marks a console Unusable until a later one
 * succeeds.
 */
#include "drv/console/SDL_console.h"

#include "drv/console/ConsoleReport.h"
#include "drv/console/DT_drawtext.h"
#include "drv/console/PixelAccess.h"
#include "fwk/platform/TimeSource.h"

#include <SDL_image.h>
#include <SDL_surface.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kConsoleFile = "SDL_console.cpp";
using Guard = std::lock_guard<std::recursive_mutex>;

// Process-wide: the current console and the cursor blink (under ConsoleLock()).
struct BlinkState {
    ConsoleInfo* current = nullptr;
    // The tick after which the cursor flips between shown and hidden.
    uint32_t nextToggle = 0;
    bool on = false;
    // CursorPos at the last draw, compared to notice that the cursor has moved.
    int lastCursor = 0;
};
BlinkState& Shared()
{
    static BlinkState state;
    return state;
}

// True once now has passed the deadline; unsigned difference, so the 32-bit tick wrap is harmless.
bool TickPassed(uint32_t now, uint32_t deadline)
{
    // With a deadline of 0xFFFFFFF0 and now at 0x10 the difference is 0x20, so it has passed. A
    // deadline still ahead gives a difference of 0x80000000 or more, and the deadline tick itself
    // does not count yet.
    const uint32_t since = now - deadline;
    return since != 0 && since < 0x80000000u;
}

// Stands in until CON_SetExecuteFunction replaces it. CON_Execute calls it without the lock, and
// each CON_Print takes the lock for itself.
void DefaultCommand(ConsoleInfo* console, char* command)
{
    CON_Print(console, "%s", "     No CommandFunction registered");
    CON_Print(console, "%s", "     use 'CON_SetExecuteFunction' to register one");
    CON_Print(console, "%s", " ");
    CON_Print(console, "Unknown Command \"%s\"", command);
}

// Has no console parameter, so it prints to the current one; CON_Print ignores the call when there
// is none. The null result means there is no completion.
char* DefaultTab(char* /*command*/)
{
    ConsoleInfo* current = CON_GetCurrent();
    CON_Print(current, "%s", "     No TabFunction registered");
    CON_Print(current, "%s", "     use 'CON_SetTabCompletion' to register one");
    CON_Print(current, "%s", " ");
    return nullptr;
}

// Takes the pointer by reference and nulls it, so that a second call does nothing. The count must
// be the one the array was made with.
void FreeLines(char**& lines, int count)
{
    if (lines == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        delete[] lines[i];
    delete[] lines;
    lines = nullptr;
}

char** NewLines(int count)
{
    char** lines = new char*[static_cast<size_t>(count)];
    // The trailing parentheses zero each buffer, so a line never printed to is an empty string and
    // CON_Redraw can draw it.
    for (int i = 0; i < count; ++i)
        lines[i] = new char[CON_CHARS_PER_LINE]();
    return lines;
}

// Frees what the console owns, then the console itself. CON_Init also calls it for a half-built
// console, so members not made yet must be null. OutputScreen is left alone: it belongs to the
// caller and must outlive the console's use of it.
void ReleaseConsole(ConsoleInfo* console)
{
    SDL_FreeSurface(console->InputBackground);
    SDL_FreeSurface(console->ConsoleSurface);
    SDL_FreeSurface(console->BackgroundImage);
    FreeLines(console->ConsoleLines, console->LineBuffer);
    FreeLines(console->CommandLines, console->LineBuffer);
    delete[] console->Prompt;
    delete console;
}

// Width, height and position of a requested rectangle on the output surface.
void FitRect(const ConsoleInfo* console, const SDL_Surface* output, int& x, int& y, int& w, int& h)
{
    // Sizes are settled before positions, because the position limits depend on them. A width
    // under 32 character cells or beyond the output becomes the full output width, not the nearest
    // limit: with a font 8 wide, 200 is below 256 and so is replaced.
    if (w > output->w || w < console->FontWidth * 32)
        w = output->w;
    if (h > output->h || h < console->FontHeight)
        h = output->h;
    // On an output 800 wide with a console 640 wide, x may be 0 to 160; 161 falls back to 0.
    if (x < 0 || x > output->w - w)
        x = 0;
    if (y < 0 || y > output->h - h)
        y = 0;
}

// Takes only the bit depth from the output; with zero masks SDL picks the channel layout for that
// depth. Returns null when either step fails, otherwise a surface the caller must free.
SDL_Surface* NewSurfaceLike(const SDL_Surface* output, int w, int h)
{
    SDL_Surface* made = SDL_CreateRGBSurface(0, w, h, output->format->BitsPerPixel, 0, 0, 0, 0);
    if (made == nullptr)
        return nullptr;
    SDL_Surface* copy = SDL_ConvertSurface(made, made->format, 0);
    SDL_FreeSurface(made);
    return copy;
}

int VisibleChars(int width, int cellWidth)
{
    // Leaves 4 pixels for the left margin the text is drawn at: a width of 640 with cells of 8
    // gives 636 / 8 = 79. The cap keeps room for the terminating zero in a line buffer.
    return cellWidth > 0 ? std::min((width - 4) / cellWidth, CON_CHARS_PER_LINE - 1) : 0;
}

// The strip of the background picture under the command line, into InputBackground.
void FillInputBackground(ConsoleInfo* console)
{
    SDL_FillRect(console->InputBackground, nullptr, SDL_MapRGBA(console->ConsoleSurface->format, 0, 0, 0, SDL_ALPHA_OPAQUE));
    if (console->BackgroundImage == nullptr)
        return;
    // Picks the rows of the picture that lie behind the command row once the picture is shifted by
    // BackY. With a surface 480 high, a font 16 high and BackY 100 the strip starts at picture row
    // 364. BackX and BackY must be set before this runs.
    SDL_Rect from{0, console->ConsoleSurface->h - console->FontHeight - console->BackY, console->BackgroundImage->w,
                  console->InputBackground->h};
    SDL_Rect to{console->BackX, 0, 0, 0};
    SDL_BlitSurface(console->BackgroundImage, &from, console->InputBackground, &to);
}

// The oldest buffer becomes the newest line, cleared.
void NewLineHere(ConsoleInfo* console)
{
    char** lines = console->ConsoleLines;
    const int count = console->LineBuffer;
    char* recycled = lines[count - 1];
    // Only the pointers move, never the text, and no memory is allocated. Index 0 is the newest
    // line, and with a single line the move covers zero bytes.
    std::memmove(lines + 1, lines, sizeof(char*) * static_cast<size_t>(count - 1));
    lines[0] = recycled;
    recycled[0] = '\0';
    if (console->TotalConsoleLines < count - 1)
        ++console->TotalConsoleLines;
    // A reader who has scrolled back keeps seeing the same text while new lines arrive, until the
    // view reaches the oldest line.
    if (console->ConsoleScrollBack != 0)
        console->ConsoleScrollBack = std::min(console->ConsoleScrollBack + 1, count - 1);
}

// Makes the colour of the font picture's top left pixel transparent, so that pixel must hold the
// background colour of the glyphs. The surface is locked only for the read.
void UseFontKey(int fontNumber)
{
    ConsoleFont* font = DT_FindFont(fontNumber);
    if (font != nullptr && font->FontSurface->pixels != nullptr && font->FontSurface->w > 0) {
        if (SDL_MUSTLOCK(font->FontSurface))
            SDL_LockSurface(font->FontSurface);
        const uint32_t key = ReadPixel(font->FontSurface, 0, 0);
        if (SDL_MUSTLOCK(font->FontSurface))
            SDL_UnlockSurface(font->FontSurface);
        SDL_SetColorKey(font->FontSurface, SDL_TRUE, key);
    }
}

// The command line row of the current console, cursor included (blink on the clock).
void DrawCommandLine()
{
    BlinkState& shared = Shared();
    ConsoleInfo* console = shared.current;
    if (console == nullptr || console->Unusable)
        return;
    const int promptLength = static_cast<int>(std::strlen(console->Prompt));
    // One cell is kept for the cursor. With VChars 79 and a one-character prompt, fit is 77: a
    // cursor at 80 moves Offset to 3, and the cursor lands in column 80 - 3 + 1 = 78, the last
    // one.
    const int fit = console->VChars - promptLength - 1;
    if (console->Offset < console->CursorPos - fit)
        console->Offset = console->CursorPos - fit;
    // Scrolls the other way when the cursor has moved left of the visible part.
    if (console->CursorPos < console->Offset)
        console->Offset = console->CursorPos;
    const int commandLength = static_cast<int>(std::strlen(console->Command));
    // The start is clamped to the command's length, so an Offset left over from a longer command
    // shows an empty tail instead of reading past the end. snprintf cuts what does not fit into
    // VCommand.
    std::snprintf(console->VCommand, sizeof console->VCommand, "%s%s", console->Prompt,
                  console->Command + std::min(std::max(console->Offset, 0), commandLength));
    UseFontKey(console->FontNumber);
    const int row = console->ConsoleSurface->h - console->FontHeight;
    SDL_Rect to{0, row, 0, 0};
    // The background strip goes down first, to wipe the old text and cursor from the row.
    SDL_BlitSurface(console->InputBackground, nullptr, console->ConsoleSurface, &to);
    DT_DrawString(console->VCommand, console->ConsoleSurface, console->FontNumber, 4, row);

    const uint32_t now = MyUtils::GetTicks();
    if (TickPassed(now, shared.nextToggle)) {
        shared.nextToggle = now + CON_BLINK_RATE;
        shared.on = !shared.on;
    }
    // A moved cursor is shown at once and stays on for a full interval, so that it does not vanish
    // while someone types. This comes after the blink step so that it overrides a toggle made in
    // the same call.
    if (console->CursorPos != shared.lastCursor) {
        shared.lastCursor = console->CursorPos;
        shared.nextToggle = now + CON_BLINK_RATE;
        shared.on = true;
    }
    // Encodes the drawn cursor in one number: -1 for none, the x position for "_", and -2 - x for
    // "|". At x = 12 the latter is -14, so it can never be mistaken for -1 or for a "_".
    int cursorX = -1;
    if (shared.on) {
        cursorX = console->FontWidth * (console->CursorPos - console->Offset + promptLength) + 4;
        DT_DrawString(console->InsMode != 0 ? "_" : "|", console->ConsoleSurface, console->FontNumber, cursorX, row);
        if (console->InsMode == 0)
            cursorX = -2 - cursorX;   // the other cursor glyph at the same place
    }
    // LineVersion rises only when the row looks different from the last one drawn, so it stays put
    // while neither text nor cursor changes.
    if (cursorX != console->DrawnCursorX || std::strcmp(console->VCommand, console->DrawnRow) != 0) {
        console->DrawnCursorX = cursorX;
        std::memcpy(console->DrawnRow, console->VCommand, sizeof console->DrawnRow);
        ++console->LineVersion;
    }
}

} // namespace

ConsoleInfo* CON_Init(const char* fontName, SDL_Surface* displayScreen, int lines, int x, int y, int w, int h)
{
    Guard guard(ConsoleLock());
    // At least one line is required because NewLineHere recycles the buffer at index count - 1.
    if (displayScreen == nullptr || lines < 1) {
        ConsoleReport(kConsoleFile, "CON_Init", "No output surface or no lines for the console.\n");
        return nullptr;
    }
    auto* console = new (std::nothrow) ConsoleInfo;
    if (console == nullptr) {
        ConsoleReport(kConsoleFile, "CON_Init", "Could not allocate the space for a new console info struct.\n");
        return nullptr;
    }
    console->OutputScreen = displayScreen;
    console->Prompt = new char[2]{']', '\0'};
    console->CmdFunction = DefaultCommand;
    console->TabFunction = DefaultTab;
    console->FontNumber = DT_LoadFont(fontName, TRANS_FONT);
    if (console->FontNumber == -1) {
        ReleaseConsole(console);
        ConsoleReport(kConsoleFile, "CON_Init", "Could not load the font ");
        std::fprintf(stderr, "\"%s\" for the console!\n", fontName != nullptr ? fontName : "");
        return nullptr;
    }
    // The font sizes must be known before FitRect, which uses them for the smallest width and
    // height, and before the input strip, which is one font row high.
    console->FontHeight = DT_CharHeight(console->FontNumber);
    console->FontWidth = DT_CharWidth(console->FontNumber);
    FitRect(console, displayScreen, x, y, w, h);
    console->DispX = x;
    console->DispY = y;
    console->ConsoleSurface = NewSurfaceLike(displayScreen, w, h);
    if (console->ConsoleSurface == nullptr) {
        ConsoleReport(kConsoleFile, "CON_Init", "Couldn't create the ConsoleSurface\n");
        ReleaseConsole(console);
        return nullptr;
    }
    SDL_FillRect(console->ConsoleSurface, nullptr, SDL_MapRGBA(console->ConsoleSurface->format, 0, 0, 0, console->ConsoleAlpha));
    console->InputBackground = NewSurfaceLike(displayScreen, w, console->FontHeight);
    if (console->InputBackground == nullptr) {
        ConsoleReport(kConsoleFile, "CON_Init", "Couldn't create the InputBackground\n");
        ReleaseConsole(console);
        return nullptr;
    }
    SDL_FillRect(console->InputBackground, nullptr,
                 SDL_MapRGBA(console->ConsoleSurface->format, 0, 0, 0, SDL_ALPHA_OPAQUE));
    console->VChars = VisibleChars(w, console->FontWidth);
    // LineBuffer must match the arrays made next: NewLineHere, CON_Redraw and FreeLines take their
    // bounds from it.
    console->LineBuffer = lines;
    console->ConsoleLines = NewLines(lines);
    console->CommandLines = NewLines(lines);
    // Works only from here on, since CON_Print drops text while ConsoleLines is null and wraps at
    // VChars.
    CON_Print(console, "%s", "Console initialised.");
    NewLineHere(console);
    return console;
}

void CON_Destroy(ConsoleInfo* console)
{
    if (console == nullptr)
        return;
    // The null test needs no lock. The caller must make sure that nobody uses the pointer
    // afterwards.
    Guard guard(ConsoleLock());
    // Only this console's font: the other consoles keep drawing text.
    DT_FreeFont(console->FontNumber);
    // Without this, DrawCommandLine and CON_GetCurrent would go on using a freed console.
    if (Shared().current == console)
        Shared().current = nullptr;
    ReleaseConsole(console);
}

void CON_Show(ConsoleInfo* console)
{
    if (console == nullptr)
        return;
    Guard guard(ConsoleLock());
    // Set before the redraw, which skips consoles that are neither opening nor open. The redraw
    // brings in the lines printed while the console was hidden, since CON_Print stored them
    // without painting.
    console->Visible = CON_OPENING;
    CON_Redraw(console);
}

void CON_Hide(ConsoleInfo* console)
{
    if (console == nullptr)
        return;
    Guard guard(ConsoleLock());
    // Only starts the slide; the console closes over the following CON_Draw calls.
    console->Visible = CON_CLOSING;
}

int CON_IsShown(ConsoleInfo* console)
{
    if (console == nullptr)
        return 0;
    Guard guard(ConsoleLock());
    // A closing console already counts as not shown, although CON_Draw still paints it until the
    // slide ends.
    return console->Visible == CON_OPENING || console->Visible == CON_OPEN ? 1 : 0;
}

void CON_Draw(ConsoleInfo* console)
{
    if (console == nullptr)
        return;
    Guard guard(ConsoleLock());
    if (console->Visible == CON_CLOSED || console->Unusable)
        return;
    const int height = console->ConsoleSurface->h;
    const int raisedBefore = console->RaiseOffset;
    if (console->Visible == CON_CLOSING) {
        console->RaiseOffset -= CON_OPENCLOSE_STEP;
        if (console->RaiseOffset <= 0) {
            console->RaiseOffset = 0;
            console->Visible = CON_CLOSED;
        }
    } else if (console->Visible == CON_OPENING) {
        console->RaiseOffset += CON_OPENCLOSE_STEP;
        if (console->RaiseOffset >= height) {
            console->RaiseOffset = height;
            console->Visible = CON_OPEN;
        }
    }
    // Version counts a slide step only when the height really changed, so a fully open console
    // does not raise it here.
    if (console->RaiseOffset != raisedBefore)
        ++console->Version;
    // Refreshes the row of the current console, which need not be the one being drawn.
    DrawCommandLine();
    // Copies the lowest RaiseOffset rows to the top of the console's place, so it seems to slide
    // down. With a height of 240 and a RaiseOffset of 60, rows 180 to 239 appear at DispY.
    SDL_Rect from{0, height - console->RaiseOffset, console->ConsoleSurface->w, console->RaiseOffset};
    SDL_Rect to{console->DispX, console->DispY, 0, 0};
    SDL_BlitSurface(console->ConsoleSurface, &from, console->OutputScreen, &to);
}

void CON_Redraw(ConsoleInfo* console)
{
    if (console == nullptr)
        return;
    Guard guard(ConsoleLock());
    if (console->Unusable || (console->Visible != CON_OPENING && console->Visible != CON_OPEN))
        return;
    SDL_Surface* surface = console->ConsoleSurface;
    ++console->Version;
    // Resetting the remembered row makes the next DrawCommandLine compare against an empty one and
    // count its repaint as a change.
    console->DrawnCursorX = -1;   // the fill below blanked the command-line row
    console->DrawnRow[0] = '\0';
    const int onScreen = console->FontHeight > 0 ? surface->h / console->FontHeight : 0;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, console->ConsoleAlpha));
    SDL_SetSurfaceAlphaMod(surface, 255);
    if (console->BackgroundImage != nullptr) {
        SDL_Rect to{console->BackX, console->BackY, 0, 0};
        SDL_BlitSurface(console->BackgroundImage, nullptr, surface, &to);
    }
    if (console->OutputScreen->format->BytesPerPixel > 2)
        UseFontKey(console->FontNumber);
    for (int i = 0; i < onScreen - 1 && i < console->LineBuffer - console->ConsoleScrollBack; ++i) {
        const int row = (onScreen - i - 2) * console->FontHeight;
        // While scrolled back, a row of "^" replaces the lowest line to show that newer text lies
        // below.
        if (console->ConsoleScrollBack != 0 && i == 0) {
            for (int j = 0; j <= console->VChars / 5; ++j)
                DT_DrawString("^", surface, console->FontNumber, console->FontWidth * 5 * j + 4, row);
        } else {
            DT_DrawString(console->ConsoleLines[console->ConsoleScrollBack + i], surface, console->FontNumber, 4, row);
        }
    }
}

void CON_Print(ConsoleInfo* console, const char* format, ...)
{
    if (console == nullptr || format == nullptr)
        return;
    // Longer output is cut to this size by vsnprintf. The text is formatted before the lock is
    // taken, so the lock is held only for storing and painting.
    char text[CON_CHARS_PER_LINE - 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Guard guard(ConsoleLock());
    if (console->ConsoleLines == nullptr || console->Unusable)
        return;
    const char* rest = text;
    // At least 1, or the loop below would never advance when VChars is 0.
    const int visible = std::max(console->VChars, 1);
    // Splits by character count, not at words: with 79 visible, a text of 100 gives lines of 79
    // and 21, while one of exactly 79 stays whole. The last piece is stored after the loop, so an
    // empty text still adds a blank line.
    while (static_cast<int>(std::strlen(rest)) > visible) {
        NewLineHere(console);
        std::memcpy(console->ConsoleLines[0], rest, static_cast<size_t>(visible));
        console->ConsoleLines[0][visible] = '\0';
        rest += visible;
    }
    NewLineHere(console);
    std::snprintf(console->ConsoleLines[0], CON_CHARS_PER_LINE, "%s", rest);
    // Paints once after all pieces are stored; for a hidden console this does nothing.
    CON_Redraw(console);
}

void CON_SetPrompt(ConsoleInfo* console, const char* newPrompt)
{
    if (console == nullptr || newPrompt == nullptr)
        return;
    Guard guard(ConsoleLock());
    const size_t length = std::strlen(newPrompt);
    // The prompt must be shorter than the row, so at least one cell remains. The new text shows
    // with the next DrawCommandLine.
    if (static_cast<int>(length) < console->VChars) {
        // Copied before the old prompt is freed, so passing the console's own Prompt works too.
        char* copy = new char[length + 1];
        std::memcpy(copy, newPrompt, length + 1);
        delete[] console->Prompt;
        console->Prompt = copy;
    } else {
        CON_Print(console, "prompt too long. (max. %i chars)", console->VChars - 1);
    }
}

void CON_SetAlpha(ConsoleInfo* console, unsigned char alpha)
{
    if (console == nullptr)
        return;
    Guard guard(ConsoleLock());
    console->ConsoleAlpha = alpha;
    if (console->ConsoleSurface != nullptr)
        SDL_SetSurfaceAlphaMod(console->ConsoleSurface, alpha);
}

void CON_MakeCurrent(ConsoleInfo* console)
{
    // Null is ignored, so this cannot clear the current console; only CON_Destroy does that.
    if (console == nullptr)
        return;
    Guard guard(ConsoleLock());
    ConsoleInfo* previous = Shared().current;
    if (previous != nullptr && previous != console && !previous->Unusable) {
        // The old current console keeps its command line, without the cursor.
        const int row = previous->ConsoleSurface->h - previous->FontHeight;
        SDL_Rect to{0, row, 0, 0};
        SDL_BlitSurface(previous->InputBackground, nullptr, previous->ConsoleSurface, &to);
        DT_DrawString(previous->VCommand, previous->ConsoleSurface, previous->FontNumber, 4, row);
        // Records that the row now shows no cursor, in step with what was just painted.
        previous->DrawnCursorX = -1;
        ++previous->LineVersion;
    }
    Shared().current = console;
}

ConsoleInfo* CON_GetCurrent()
{
    Guard guard(ConsoleLock());
    return Shared().current;
}

// A null function is accepted and makes CON_Execute do nothing.
void CON_SetExecuteFunction(ConsoleInfo* console, ConsoleCommandFunction function)
{
    if (console == nullptr)
        return;
    Guard guard(ConsoleLock());
    console->CmdFunction = function;
}

void CON_SetTabCompletion(ConsoleInfo* console, ConsoleTabFunction function)
{
    if (console == nullptr)
        return;
    Guard guard(ConsoleLock());
    console->TabFunction = function;
}

void CON_Execute(ConsoleInfo* console, char* command)
{
    if (console == nullptr || command == nullptr)
        return;
    // The function pointer is copied under the lock and called after its release, so a slow
    // command does not keep other threads from printing or drawing. The console must stay alive
    // until the command returns.
    ConsoleCommandFunction function = nullptr;
    {
        Guard guard(ConsoleLock());
        function = console->CmdFunction;
    }
    if (function != nullptr)
        function(console, command);
}

void CON_SetHideKey(ConsoleInfo* console, int key)
{
    if (console == nullptr)
        return;
    Guard guard(ConsoleLock());
    console->HideKey = key;
}

// Returns 0 on success and 1 on failure. A null image removes the picture.
int CON_SetBackground(ConsoleInfo* console, const char* image, int x, int y)
{
    if (console == nullptr)
        return 1;
    Guard guard(ConsoleLock());
    if (console->Unusable)
        return 1;
    if (image == nullptr) {
        SDL_FreeSurface(console->BackgroundImage);
        console->BackgroundImage = nullptr;
        FillInputBackground(console);
        return 0;
    }
    // The new picture is loaded and converted before the old one is freed, so a failure leaves the
    // old background in place.
    SDL_Surface* loaded = IMG_Load(image);
    if (loaded == nullptr) {
        CON_Print(console, "Cannot load background %s.", image);
        return 1;
    }
    SDL_Surface* copy = SDL_ConvertSurface(loaded, loaded->format, 0);
    SDL_FreeSurface(loaded);
    if (copy == nullptr) {
        CON_Print(console, "Cannot load background %s.", image);
        return 1;
    }
    SDL_FreeSurface(console->BackgroundImage);
    console->BackgroundImage = copy;
    // The offsets come before FillInputBackground, which cuts its strip by them.
    console->BackX = x;
    console->BackY = y;
    FillInputBackground(console);
    CON_Redraw(console);
    return 0;
}

void CON_SetPosition(ConsoleInfo* console, int x, int y)
{
    if (console == nullptr)
        return;
    Guard guard(ConsoleLock());
    if (console->ConsoleSurface == nullptr)
        return;
    const SDL_Surface* output = console->OutputScreen;
    // A position that would push the console over the edge of the output becomes 0 on that axis;
    // the other axis keeps its value.
    console->DispX = x < 0 || x > output->w - console->ConsoleSurface->w ? 0 : x;
    console->DispY = y < 0 || y > output->h - console->ConsoleSurface->h ? 0 : y;
}

// Builds new surfaces for the new size and returns 0, or 1 on failure. Lines already printed keep
// their text and their old wrapping; only later ones wrap at the new VChars.
int CON_Resize(ConsoleInfo* console, int x, int y, int w, int h)
{
    if (console == nullptr)
        return 1;
    Guard guard(ConsoleLock());
    SDL_Surface* output = console->OutputScreen;
    FitRect(console, output, x, y, w, h);
    console->DispX = x;
    console->DispY = y;
    SDL_FreeSurface(console->ConsoleSurface);
    console->ConsoleSurface = NewSurfaceLike(output, w, h);
    SDL_FreeSurface(console->InputBackground);
    console->InputBackground = nullptr;
    if (console->ConsoleSurface == nullptr) {
        ConsoleReport(kConsoleFile, "CON_Resize", "Couldn't create the console->ConsoleSurface\n");
        // The old surfaces are already gone, so the flag keeps the drawing and printing functions
        // away from null ones until a later resize succeeds.
        console->Unusable = true;
        return 1;
    }
    console->InputBackground = NewSurfaceLike(output, w, console->FontHeight);
    if (console->InputBackground == nullptr) {
        ConsoleReport(kConsoleFile, "CON_Resize", "Couldn't create the input background\n");
        console->Unusable = true;
        return 1;
    }
    console->Unusable = false;
    console->ConsoleScrollBack = 0;
    // The new strip has no defined picture yet, so it is filled before the command row is drawn
    // from it.
    FillInputBackground(console);
    CON_SetAlpha(console, console->ConsoleAlpha);
    console->VChars = VisibleChars(w, console->FontWidth);
    CON_Redraw(console);
    return 0;
}

int CON_SetOutput(ConsoleInfo* console, SDL_Surface* displayScreen, int x, int y, int w, int h)
{
    if (console == nullptr || displayScreen == nullptr)
        return 1;
    Guard guard(ConsoleLock());
    // Must be set first, because CON_Resize takes the size limits and the colour depth from it.
    // The lock is taken again there, which the recursive mutex allows.
    console->OutputScreen = displayScreen;
    return CON_Resize(console, x, y, w, h);
}

// Gives every pixel of the surface the same alpha and keeps its colour. Values outside 0 to 255
// are clamped, so 300 becomes 255 and -5 becomes 0.
void CON_AlphaGL(SDL_Surface* surface, int alpha)
{
    static bool warned16 = false;
    if (surface == nullptr) {
        ConsoleReport(kConsoleFile, "CON_AlphaGL", "NULL Surface passed to CON_AlphaGL\n");
        return;
    }
    const uint8_t value = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    const int bpp = surface->format->BytesPerPixel;
    Guard guard(ConsoleLock());
    if (bpp == 2) {
        // The flag is static and guarded by the lock: the message appears once per process, though
        // each 16-bit surface is left unchanged.
        if (!warned16) {
            warned16 = true;
            ConsoleReport(kConsoleFile, "CON_AlphaGL", "16-bit SDL surfaces do not support alpha-blending under OpenGL.\n");
        }
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0) {
        ConsoleReport(kConsoleFile, "CON_AlphaGL", "Can't lock surface: ");
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return;
    }
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            if (bpp == 4) {
                static_cast<uint8_t*>(surface->pixels)[y * surface->pitch + x * 4 + 3] = value;
                continue;
            }
            uint8_t r = 0, g = 0, b = 0, a = 0;
            // Other pixel sizes go through the surface's format: the raw value is split into
            // colours and packed again with the new alpha.
            SDL_GetRGBA(ReadPixel(surface, x, y), surface->format, &r, &g, &b, &a);
            WritePixel(surface, x, y, SDL_MapRGBA(surface->format, r, g, b, value));
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
}
