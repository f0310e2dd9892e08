// The console library's keyboard: line editing of the current console, its command history,
// scrolling, tab completion and running a line. Characters come from the library's own keyboard
// map, not from SDL's text input, so a key pushed by the on-screen keyboard types the same as one
// of a real keyboard.
#include "drv/console/DT_drawtext.h"
#include "drv/console/SDL_console.h"

#include <SDL_events.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using KeyLock = std::unique_lock<std::recursive_mutex>;

constexpr int kLineMax = CON_CHARS_PER_LINE - 1;   // 127 characters in a command-line buffer
constexpr int kTypedMax = kLineMax - 1;            // typing stops at 126
constexpr int kCompletionMax = 125;                // a completion keeps room for its blank

int Length(const char* text) { return static_cast<int>(std::strlen(text)); }

// Command line = left part followed by as much of the right part as fits.
void Assemble(ConsoleInfo* c)
{
    // The two parts together may exceed the buffer, so the left part takes precedence: with 100
    // characters left and 40 right, 27 of the right ones fit, and the terminator lands on index
    // 127, the last byte.
    const int left = std::min(Length(c->LCommand), kLineMax);
    std::memcpy(c->Command, c->LCommand, static_cast<size_t>(left));
    const int right = std::min(Length(c->RCommand), kLineMax - left);
    std::memcpy(c->Command + left, c->RCommand, static_cast<size_t>(right));
    c->Command[left + right] = '\0';
}

void SetText(char* buffer, const std::string& text)
{
    // Cuts at 127 characters and always terminates. Callers may pass text built from the same
    // buffer, because the string is a separate copy by the time the bytes are written.
    const size_t n = std::min(text.size(), static_cast<size_t>(kLineMax));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void DeleteLeft(ConsoleInfo* c)
{
    // The cursor stands between the two parts, so deleting to the left drops the last character of
    // LCommand. Offset moves back with the cursor, stopping at 0, so that the visible window
    // follows.
    if (c->CursorPos <= 0)
        return;
    --c->CursorPos;
    c->Offset = std::max(c->Offset - 1, 0);
    const int left = Length(c->LCommand);
    if (left > 0)
        c->LCommand[left - 1] = '\0';
    Assemble(c);
}

void DeleteRight(ConsoleInfo* c)
{
    if (c->RCommand[0] == '\0')
        return;
    // Moving strlen bytes from the second character on carries the terminator along: for "abc" the
    // three bytes 'b', 'c' and the zero move down, leaving "bc". The cursor stays where it is.
    std::memmove(c->RCommand, c->RCommand + 1, std::strlen(c->RCommand));
    Assemble(c);
}

void CursorLeft(ConsoleInfo* c)
{
    const int left = Length(c->LCommand);
    if (c->CursorPos <= 0 || left == 0)
        return;
    --c->CursorPos;
    // One character changes sides: "ab" and "cd" become "a" and "bcd". Command needs no Assemble
    // here, since the joined text is the same as before.
    SetText(c->RCommand, std::string(1, c->LCommand[left - 1]) + c->RCommand);
    c->LCommand[left - 1] = '\0';
}

void CursorRight(ConsoleInfo* c)
{
    if (c->CursorPos >= Length(c->Command) || c->RCommand[0] == '\0')
        return;
    ++c->CursorPos;
    SetText(c->LCommand, std::string(c->LCommand) + c->RCommand[0]);
    std::memmove(c->RCommand, c->RCommand + 1, std::strlen(c->RCommand));
}

void CursorHome(ConsoleInfo* c)
{
    c->CursorPos = 0;
    // The joined text must be stored before LCommand is emptied, or the part left of the cursor
    // would be lost. CursorEnd keeps the same order with the sides exchanged.
    SetText(c->RCommand, std::string(c->LCommand) + c->RCommand);
    c->LCommand[0] = '\0';
}

void CursorEnd(ConsoleInfo* c)
{
    c->CursorPos = Length(c->Command);
    SetText(c->LCommand, std::string(c->LCommand) + c->RCommand);
    c->RCommand[0] = '\0';
}

void ClearCommand(ConsoleInfo* c)
{
    c->CursorPos = 0;
    c->Command[0] = c->LCommand[0] = c->RCommand[0] = c->VCommand[0] = '\0';
}

void TypeCharacter(ConsoleInfo* c, int character)
{
    // A zero from CON_KeyCharacter means that the key has no character. The limit applies to the
    // joined line, so a full right part stops typing even with the cursor at the start.
    if (character == 0 || Length(c->Command) >= kTypedMax)
        return;
    const int left = Length(c->LCommand);
    if (left >= kLineMax)
        return;
    ++c->CursorPos;
    c->LCommand[left] = static_cast<char>(character);
    c->LCommand[left + 1] = '\0';
    Assemble(c);
}

void OlderCommand(ConsoleInfo* c)
{
    // CommandScrollBack counts from -1 (no entry) over 0 (newest) towards older entries; with
    // three commands stored it stops at 2. The line being typed is replaced and not kept anywhere.
    if (c->CommandScrollBack >= c->TotalCommands - 1)
        return;
    ++c->CommandScrollBack;
    c->RCommand[0] = '\0';
    c->Offset = 0;
    SetText(c->LCommand, c->CommandLines[c->CommandScrollBack]);
    c->CursorPos = Length(c->LCommand);
    Assemble(c);
}

void NewerCommand(ConsoleInfo* c)
{
    if (c->CommandScrollBack < 0)
        return;
    --c->CommandScrollBack;
    c->RCommand[0] = '\0';
    c->Offset = 0;
    // At -1 there is no entry to copy, and the index would lie before the start of the history
    // array.
    if (c->CommandScrollBack >= 0)
        SetText(c->LCommand, c->CommandLines[c->CommandScrollBack]);
    c->CursorPos = Length(c->LCommand);
    Assemble(c);
}

// The oldest history buffer becomes the newest entry, holding the command line.
void AddHistory(ConsoleInfo* c)
{
    // The pointers rotate and the texts stay in place: buffers A B C D become D A B C, with D
    // overwritten. No buffer is lost or held twice, which would break releasing them.
    char** lines = c->CommandLines;
    const int count = c->LineBuffer;
    char* recycled = lines[count - 1];
    std::memmove(lines + 1, lines, sizeof(char*) * static_cast<size_t>(count - 1));
    lines[0] = recycled;
    if (c->TotalCommands < count - 1)
        ++c->TotalCommands;
    // Copies the full 128 bytes, terminator included, so each history buffer must be at least that
    // long.
    std::memcpy(recycled, c->Command, CON_CHARS_PER_LINE);
}

void ClearOutput(ConsoleInfo* c)
{
    // Blanks the texts but keeps the buffers and the line count; the redraw then shows the empty
    // lines.
    for (int i = 0; i < c->LineBuffer; ++i)
        c->ConsoleLines[i][0] = '\0';
    CON_Redraw(c);
}

// Tab: the completion of the left part (the function's text is copied; it stays the function's).
void Complete(ConsoleInfo* c, KeyLock& lock)
{
    ConsoleTabFunction function = c->TabFunction;
    if (function == nullptr)
        return;
    // The completion function gets a writable copy and runs without the lock, so it may call the
    // console itself. The part right of the cursor is kept and follows the completed text.
    char copy[CON_CHARS_PER_LINE];
    std::memcpy(copy, c->LCommand, sizeof copy);
    lock.unlock();
    const char* completed = function(copy);
    lock.lock();
    if (completed == nullptr)
        return;
    std::string text(completed, std::min(std::strlen(completed), static_cast<size_t>(kCompletionMax)));
    text += ' ';
    SetText(c->LCommand, text);
    c->CursorPos = Length(c->LCommand);
    Assemble(c);
}

// Return: history, echo, the command function, a clear line.
void RunLine(ConsoleInfo* c, KeyLock& lock)
{
    if (c->Command[0] == '\0')
        return;
    // The history and the echo come before the command runs, so the command's own output appears
    // below the line that caused it.
    AddHistory(c);
    CON_Print(c, "%s%s", c->Prompt, c->Command);
    // Command can change while the lock is released, so the function works on a private copy. The
    // mutex is recursive: the unlock frees it for the draw thread only if the caller of
    // CON_HandleKey does not hold it as well.
    char command[CON_CHARS_PER_LINE];
    std::memcpy(command, c->Command, sizeof command);
    // The command may take its time (parameters, the database): the draw thread keeps drawing.
    lock.unlock();
    CON_Execute(c, command);
    lock.lock();
    ClearCommand(c);
    // Back to "no entry", so the next Up key recalls the line just run.
    c->CommandScrollBack = -1;
}

int ShiftStep(int code)
{
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 'A';
    // The digits sit 16 above their shifted characters in ASCII: '1' (49) gives '!' (33) and '5'
    // (53) gives '%' (37). '0' does not follow this and has its own case below.
    if (code >= '1' && code <= '9')
        return code - 16;
    switch (code) {
    case '0': return '=';
    case '\'': return '?';
    case '+': return '*';
    case '<': return '>';
    case ',': return ';';
    case '.': return ':';
    case '-': return '_';
    default: return code;
    }
}

int AltStep(int code)
{
    switch (code) {
    case 'q': return '\\';
    case 'w': return '|';
    case 'f': return '[';
    case 'g': return ']';
    case 'v': return '@';
    case 'b': return '{';
    case 'n': return '}';
    case '1': return '~';
    case '3': return '^';
    default: return code;
    }
}

} // namespace

int CON_KeyCharacter(int keyCode, int modifiers)
{
    if (keyCode < 32 || keyCode > 127)
        return 0;
    int code = keyCode;
    // Shift and Caps Lock act alike and do not cancel each other out; Caps Lock shifts digits and
    // punctuation too. AltStep sees the shifted result: Alt with 'q' gives a backslash, but Shift
    // and Alt with 'q' give 'Q', which has no Alt case.
    if ((modifiers & (KMOD_SHIFT | KMOD_CAPS)) != 0)
        code = ShiftStep(code);
    if ((modifiers & KMOD_ALT) != 0)
        code = AltStep(code);
    return code;
}

SDL_Event* CON_HandleKey(SDL_Event* event)
{
    if (event == nullptr)
        return nullptr;
    // The lock is held for the whole key and handed to Complete and RunLine, which release it
    // around the callbacks.
    KeyLock lock(ConsoleLock());
    ConsoleInfo* c = CON_GetCurrent();
    if (c == nullptr || (c->Visible != CON_OPENING && c->Visible != CON_OPEN) || event->type != SDL_KEYDOWN ||
        c->ConsoleLines == nullptr || c->Unusable)
        return event;
    const SDL_Keycode key = event->key.keysym.sym;
    const int mod = event->key.keysym.mod;

    // Control combinations are settled before the hide key and typing, so an unknown one goes back
    // to the caller and leaves no character on the line.
    if ((mod & KMOD_CTRL) != 0) {
        switch (key) {
        case SDLK_a: CursorHome(c); break;
        case SDLK_c: ClearCommand(c); break;
        case SDLK_e: CursorEnd(c); break;
        case SDLK_l: ClearOutput(c); break;
        default: return event;
        }
        return nullptr;
    }
    if (key == c->HideKey) {
        CON_Hide(c);
        return nullptr;
    }
    switch (key) {
    case SDLK_BACKSPACE: DeleteLeft(c); break;
    case SDLK_TAB: Complete(c, lock); break;
    case SDLK_RETURN: RunLine(c, lock); break;
    case SDLK_ESCAPE: CON_Hide(c); break;
    case SDLK_DELETE: DeleteRight(c); break;
    case SDLK_INSERT: c->InsMode = 1 - c->InsMode; break;
    case SDLK_HOME:
        if ((mod & KMOD_SHIFT) != 0) {
            c->ConsoleScrollBack = c->LineBuffer - 1;
            CON_Redraw(c);
        } else {
            CursorHome(c);
        }
        break;
    case SDLK_PAGEUP:
        // The view moves by two lines and stops at LineBuffer - 1, the same end that Shift+Home
        // jumps to; Page Down stops at 0, the newest output.
        c->ConsoleScrollBack = std::min(c->ConsoleScrollBack + 2, c->LineBuffer - 1);
        CON_Redraw(c);
        break;
    case SDLK_END:
        if ((mod & KMOD_SHIFT) != 0) {
            c->ConsoleScrollBack = 0;
            CON_Redraw(c);
        } else {
            CursorEnd(c);
        }
        break;
    case SDLK_PAGEDOWN:
        c->ConsoleScrollBack = std::max(c->ConsoleScrollBack - 2, 0);
        CON_Redraw(c);
        break;
    case SDLK_RIGHT: CursorRight(c); break;
    case SDLK_LEFT: CursorLeft(c); break;
    case SDLK_UP: OlderCommand(c); break;
    case SDLK_DOWN: NewerCommand(c); break;
    default:
        TypeCharacter(c, CON_KeyCharacter(key, mod));
        // Overwriting is an insertion followed by removing the next character: typing 'x' after
        // the 'a' of "abc" gives "axbc", then "axc".
        if (c->InsMode == 0)
            DeleteRight(c);
        break;
    }
    return nullptr;
}
