#pragma once
// A drop-down text console drawn into SDL surfaces: a scroll-back buffer of output lines, a
// one-line command line with a blinking cursor, an opening and closing slide and an optional
// background picture. Its user owns the output surface, asks the console to draw itself once per
// frame (CON_Draw) and copies the output surface to the screen.
//
// Procedural on purpose: a record and free functions; results 0 (done), 1 (failed) or -1; nothing
// is thrown; errors go to standard error as "ERROR in <file>:<operation>(): <message>".
//
// Every buffer is made by CON_Init (line count x 128 bytes, a 127-character command line); a new
// line recycles the oldest, nothing is allocated per line or per frame. Every operation takes the
// library's lock (ConsoleLock() in DT_drawtext.h), so a line printed on the main thread never meets
// a draw on the draw thread. The cursor blinks on the station's clock (MyUtils::GetTicks()).
#include <cstdint>

struct SDL_Surface;

constexpr int CON_CHARS_PER_LINE = 128;
constexpr int CON_BLINK_RATE = 500;   // ms on, ms off, ms steady after an edit
constexpr int CON_OPENCLOSE_STEP = 25;

enum ConsoleState { CON_CLOSED = 0, CON_CLOSING = 1, CON_OPENING = 2, CON_OPEN = 3 };

struct ConsoleInfo;
using ConsoleCommandFunction = void (*)(ConsoleInfo* console, char* command);
using ConsoleTabFunction = char* (*)(char* command);

struct ConsoleInfo {
    int Visible = CON_CLOSED;          // ConsoleState
    int RaiseOffset = 0;               // shown height, pixels
    int HideKey = 27;                  // SDL key code that hides the console
    char** ConsoleLines = nullptr;     // output lines, [0] newest
    char** CommandLines = nullptr;     // command history, [0] newest
    int TotalConsoleLines = 0;         // output lines written, up to LineBuffer - 1
    int ConsoleScrollBack = 0;         // lines the view is scrolled back
    int TotalCommands = 0;             // history entries, up to LineBuffer - 1
    int FontNumber = -1;
    int LineBuffer = 0;                // size of both buffers
    int VChars = 0;                    // characters per line, at most 127
    int BackX = 0, BackY = 0;          // background picture position inside the console
    char* Prompt = nullptr;            // owned copy
    char Command[CON_CHARS_PER_LINE] = {};
    char RCommand[CON_CHARS_PER_LINE] = {};
    char LCommand[CON_CHARS_PER_LINE] = {};
    char VCommand[CON_CHARS_PER_LINE] = {};
    int CursorPos = 0;
    int Offset = 0;                    // first command-line character drawn
    int InsMode = 1;                   // 1 insert, 0 overwrite
    SDL_Surface* ConsoleSurface = nullptr;    // owned, console width x height
    SDL_Surface* OutputScreen = nullptr;      // not owned
    SDL_Surface* BackgroundImage = nullptr;   // owned, optional
    SDL_Surface* InputBackground = nullptr;   // owned, console width x cell height
    int DispX = 0, DispY = 0;          // top-left corner on the output surface
    unsigned char ConsoleAlpha = 255;
    int CommandScrollBack = 0;         // history entry on the command line, -1 none
    ConsoleCommandFunction CmdFunction = nullptr;
    ConsoleTabFunction TabFunction = nullptr;
    int FontHeight = 0, FontWidth = 0;
    bool Unusable = false;             // a failed resize left a surface missing: not drawn or printed
    // Change counters for users that keep the output on the GPU: Version moves whenever the console
    // surface as a whole or the shown height changes, LineVersion whenever the command-line row
    // (text, cursor, blink) is drawn differently. Equal counters mean equal pixels.
    uint64_t Version = 0;
    uint64_t LineVersion = 0;
    char DrawnRow[CON_CHARS_PER_LINE] = {};   // the command-line row as last drawn
    int DrawnCursorX = -1;                    // its cursor's x, -1 none drawn
};

// A new hidden console over the output surface, or null (with the reason on standard error).
ConsoleInfo* CON_Init(const char* fontName, SDL_Surface* displayScreen, int lines, int x, int y, int w, int h);
// Releases the console, its font and all it owns; it stops being the current console.
void CON_Destroy(ConsoleInfo* console);
void CON_Show(ConsoleInfo* console);
void CON_Hide(ConsoleInfo* console);
int CON_IsShown(ConsoleInfo* console);
// One frame: slide step, the current console's command line, the shown part copied to the output.
void CON_Draw(ConsoleInfo* console);
// Renders the console surface from the output lines.
void CON_Redraw(ConsoleInfo* console);
// Appends the formatted text (at most 126 characters) as output lines, wrapped at VChars.
void CON_Print(ConsoleInfo* console, const char* format, ...) __attribute__((format(printf, 2, 3)));
void CON_SetPrompt(ConsoleInfo* console, const char* newPrompt);
void CON_SetAlpha(ConsoleInfo* console, unsigned char alpha);
// Makes the console current (the one whose command line is drawn and that takes keys); null changes nothing.
void CON_MakeCurrent(ConsoleInfo* console);
ConsoleInfo* CON_GetCurrent();
void CON_SetExecuteFunction(ConsoleInfo* console, ConsoleCommandFunction function);
void CON_SetTabCompletion(ConsoleInfo* console, ConsoleTabFunction function);
void CON_Execute(ConsoleInfo* console, char* command);
void CON_SetHideKey(ConsoleInfo* console, int key);
// Sets (file) or drops (null) the background picture; 0 done, 1 failed.
int CON_SetBackground(ConsoleInfo* console, const char* image, int x, int y);
void CON_SetPosition(ConsoleInfo* console, int x, int y);
// 0 done, 1 failed (the console is then unusable until a resize succeeds).
int CON_Resize(ConsoleInfo* console, int x, int y, int w, int h);
int CON_SetOutput(ConsoleInfo* console, SDL_Surface* displayScreen, int x, int y, int w, int h);
// Sets the alpha of every pixel of the surface.
void CON_AlphaGL(SDL_Surface* surface, int alpha);

// The keyboard (SDL_consoleKeys.cpp): a key press for the current console while it is opening or
// shown edits its command line, walks the history, scrolls, completes or runs the line, or hides
// the console. Returns the event when the console did not take it, null when it did. Call it on the
// thread that handles the events; the command function runs without the library's lock held.
union SDL_Event;
SDL_Event* CON_HandleKey(SDL_Event* event);
// The library's own keyboard map: the character a key code gives with the modifiers (Shift or
// Caps Lock, then Alt or AltGr), 0 for a code outside 32..127.
int CON_KeyCharacter(int keyCode, int modifiers);
