// The console's keyboard: editing the command line in insert and overwrite mode, the history,
// scrolling, tab completion, running a line, the Ctrl keys and the library's own keyboard map.
#include "ConsoleTestSupport.h"
#include "drv/console/DT_drawtext.h"
#include "drv/console/SDL_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the console library through its key handler: synthetic SDL key presses go in, and the
// checks read the command line, cursor, history and scroll position straight from the console
// record. The fixture opens one console per test and makes it current, since a hidden console or
// one that is not current takes no keys. Commands run with Return land in a list shared by the
// whole program, so it is emptied before each test. No test here draws, so the console stays in
// its opening state, in which it already accepts keys.
std::vector<std::string> gRun;   // what the command function was given, in order

// Stands in for the station's command function. It prints as well as records, so a test can see
// that the echoed line comes before the command's own output.
void Recorder(ConsoleInfo* console, char* command)
{
    gRun.emplace_back(command);
    CON_Print(console, "ran %s", command);
}

// The modifier defaults to none, so a table row for a plain key names only the key.
struct Key {
    SDL_Keycode sym;
    Uint16 mod = KMOD_NONE;
};

} // namespace

class ConsoleKeysTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Drops fonts left by an earlier test, because font ids are handed out across all consoles
        // in the process.
        DT_FreeFonts();
        gRun.clear();
        output = contest::NewSurface(1280, 1024);
        // Width 0 asks for the full output width. The 100 line buffers are what the scroll limits
        // in the tests below follow from.
        c = CON_Init(contest::ConsoleFontFile().c_str(), output.get(), 100, 0, 0, 0, 435);
        ASSERT_NE(c, nullptr);
        CON_SetPrompt(c, ":");
        CON_SetExecuteFunction(c, Recorder);
        CON_MakeCurrent(c);
        CON_Show(c);
    }
    void TearDown() override
    {
        CON_Destroy(c);
        DT_FreeFonts();
    }
    // Hands one key press to the library; true when it took it.
    bool Press(SDL_Keycode sym, Uint16 mod = KMOD_NONE)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        // The handler returns null for a key it consumed and the same event pointer for one it
        // passes on.
        return CON_HandleKey(&event) == nullptr;
    }
    // Sends each character as an unmodified key code, so it suits lower-case letters, digits and
    // signs. A shifted character needs a press with its modifier.
    void Type(const std::string& text)
    {
        for (char ch : text)
            Press(static_cast<SDL_Keycode>(ch));
    }
    void Keys(const std::vector<Key>& keys)
    {
        for (const Key& k : keys)
            Press(k.sym, k.mod);
    }
    void Run(const std::string& text)
    {
        Type(text);
        Press(SDLK_RETURN);
    }
    std::string Line() const { return c->Command; }

    contest::Surface output;
    ConsoleInfo* c = nullptr;
};

// All rows share one console, so the state a row leaves behind has to be reset before the next. In
// the first row "ab" and Left put the cursor at 1, and 'c' goes in there: "acb" with the cursor at
// 2.
TEST_F(ConsoleKeysTest, EditingKeysGiveTheLineAndCursor)
{
    struct Case {
        const char* name;
        const char* typed;
        std::vector<Key> keys;
        const char* line;
        int cursor;
    };
    const Case cases[] = {
        {"typing after a step left inserts", "ab", {{SDLK_LEFT}, {'c'}}, "acb", 2},
        {"overwrite replaces the next character", "abc", {{SDLK_HOME}, {SDLK_RIGHT}, {SDLK_INSERT}, {'x'}}, "axc", 2},
        {"overwrite at the end appends", "ab", {{SDLK_INSERT}, {'c'}}, "abc", 3},
        {"overwrite with F1 still deletes right", "abc", {{SDLK_HOME}, {SDLK_INSERT}, {SDLK_F1}}, "bc", 0},
        {"overwrite with Shift alone deletes right", "abc", {{SDLK_HOME}, {SDLK_INSERT}, {SDLK_LSHIFT}}, "bc", 0},
        {"Insert twice is insert again", "ab", {{SDLK_HOME}, {SDLK_INSERT}, {SDLK_INSERT}, {'x'}}, "xab", 1},
        {"Backspace in the middle", "abc", {{SDLK_LEFT}, {SDLK_BACKSPACE}}, "ac", 1},
        {"Backspace at the start does nothing", "abc", {{SDLK_HOME}, {SDLK_BACKSPACE}}, "abc", 0},
        {"Delete at the end does nothing", "abc", {{SDLK_DELETE}}, "abc", 3},
        {"Home and End", "abc", {{SDLK_HOME}, {'x'}, {SDLK_END}, {'y'}}, "xabcy", 5},
        {"Ctrl+A and Ctrl+E", "abc", {{SDLK_a, KMOD_LCTRL}, {'x'}, {SDLK_e, KMOD_RCTRL}, {'y'}}, "xabcy", 5},
        {"Ctrl+C clears the line", "abc", {{SDLK_LEFT}, {SDLK_c, KMOD_LCTRL}, {'z'}}, "z", 1},
        {"Right at the end does nothing", "ab", {{SDLK_RIGHT}, {'c'}}, "abc", 3},
        {"Ctrl with another key changes nothing", "ab", {{SDLK_x, KMOD_LCTRL}, {SDLK_ESCAPE, KMOD_LCTRL}}, "ab", 2},
        {"Down before any command keeps the left part", "abc", {{SDLK_LEFT}, {SDLK_LEFT}, {SDLK_DOWN}}, "a", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Ctrl+C empties both halves of the line, whatever the previous row left in them.
        Press(SDLK_c, KMOD_LCTRL);
        // The Insert key toggles this mode, and several rows end in overwrite.
        c->InsMode = 1;
        c->CommandScrollBack = 0;
        Type(k.typed);
        Keys(k.keys);
        EXPECT_EQ(Line(), k.line);
        EXPECT_EQ(c->CursorPos, k.cursor);
        // The line is held twice, whole and split at the cursor, and each edit must keep the two
        // in step.
        EXPECT_EQ(std::string(c->LCommand) + c->RCommand, Line()) << "left and right parts make the line";
    }
}

TEST_F(ConsoleKeysTest, CtrlWithOtherKeysIsPassedOnAndTheConsoleStaysOpen)
{
    EXPECT_FALSE(Press(SDLK_ESCAPE, KMOD_LCTRL));
    EXPECT_FALSE(Press(SDLK_q, KMOD_RCTRL));
    // Passing a key on must not start the hide slide.
    EXPECT_EQ(c->Visible, CON_OPENING);
    EXPECT_TRUE(Press(SDLK_ESCAPE)) << "Escape alone is the hide key";
    EXPECT_EQ(c->Visible, CON_CLOSING);
    EXPECT_FALSE(Press('a')) << "a closing console takes no keys";
    EXPECT_EQ(Line(), "");
}

TEST_F(ConsoleKeysTest, KeysReachOnlyTheCurrentOpenConsoleAndOnlyPresses)
{
    // Built by hand because the helper makes key-down events only. Getting the same pointer back
    // means the event was left for others.
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = 'a';
    EXPECT_EQ(CON_HandleKey(&up), &up);
    ConsoleInfo* other = CON_Init(contest::ConsoleFontFile().c_str(), output.get(), 100, 0, 0, 0, 200);
    ASSERT_NE(other, nullptr);
    CON_MakeCurrent(other);   // hidden: takes no keys, and this one is no longer current
    EXPECT_FALSE(Press('a'));
    EXPECT_EQ(Line(), "");
    // Makes the first console current again before the other is destroyed, since destroying the
    // current one would leave none to take the keys below.
    CON_MakeCurrent(c);
    CON_Destroy(other);
    EXPECT_TRUE(Press('a'));
    EXPECT_EQ(Line(), "a");
}

TEST_F(ConsoleKeysTest, FullLineRefusesCharactersButStillEdits)
{
    // 130 characters are sent and 126 fit; the last four are dropped without moving the cursor.
    Type(std::string(130, 'k'));
    EXPECT_EQ(Line().size(), 126u);
    EXPECT_EQ(c->CursorPos, 126);
    Press(SDLK_BACKSPACE);
    EXPECT_EQ(Line().size(), 125u);
    Press(SDLK_HOME);
    Press(SDLK_DELETE);
    EXPECT_EQ(Line().size(), 124u);
    // Two places are free after the two deletions, and the cursor is at the start. 'x' and 'y' go
    // in, 'z' is refused, so the line begins "xyk".
    Type("xyz");
    EXPECT_EQ(Line().size(), 126u);
    EXPECT_EQ(Line().substr(0, 3), "xyk");
}

TEST_F(ConsoleKeysTest, KeyboardMapShiftCapsAndAltGr)
{
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        char typed;
    };
    // Shift, Caps and AltGr each pick from the library's own table and not from the system layout.
    // Caps and Shift together still give 'A', they do not cancel out, and Caps also changes
    // digits: '1' becomes '!'.
    const Case cases[] = {
        {'2', KMOD_LSHIFT, '"'},  {'q', KMOD_RALT, '\\'},           {'q', KMOD_LSHIFT | KMOD_RALT, 'Q'},
        {'1', KMOD_CAPS, '!'},    {'0', KMOD_RSHIFT, '='},          {'v', KMOD_RALT, '@'},
        {'a', KMOD_CAPS, 'A'},    {'a', KMOD_CAPS | KMOD_LSHIFT, 'A'}, {'-', KMOD_LSHIFT, '_'},
        {'\'', KMOD_LSHIFT, '?'}, {'1', KMOD_LALT, '~'},            {'7', KMOD_LSHIFT, '\''},
        {'a', KMOD_NONE, 'a'},    {'/', KMOD_LSHIFT, '/'},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "key " << k.sym << " mod " << k.mod);
        Press(SDLK_c, KMOD_LCTRL);
        EXPECT_TRUE(Press(k.sym, k.mod));
        EXPECT_EQ(Line(), std::string(1, k.typed));
    }
    // Zero means the key has no character, which holds for function keys and for codes below the
    // space.
    EXPECT_EQ(CON_KeyCharacter(SDLK_F1, KMOD_NONE), 0);
    EXPECT_EQ(CON_KeyCharacter(31, KMOD_NONE), 0);
}

TEST_F(ConsoleKeysTest, ReturnEchoesRunsClearsAndEmptyLineDoesNothing)
{
    const int printed = c->TotalConsoleLines;
    Press(SDLK_RETURN);
    EXPECT_TRUE(gRun.empty());
    EXPECT_EQ(c->TotalCommands, 0);
    EXPECT_EQ(c->TotalConsoleLines, printed) << "an empty line prints nothing";

    // The percent sign checks that neither the echo nor the history treats typed text as a format.
    Type("say %s");
    // Moves "s" into the part right of the cursor, so Return has to join both parts before it runs
    // the line.
    Press(SDLK_LEFT);
    Press(SDLK_RETURN);
    ASSERT_EQ(gRun, std::vector<std::string>{"say %s"}) << "the whole line, right part included";
    EXPECT_STREQ(c->ConsoleLines[1], ":say %s") << "the echo, prompt first, above what the command printed";
    EXPECT_STREQ(c->ConsoleLines[0], "ran say %s");
    EXPECT_EQ(Line(), "");
    EXPECT_EQ(c->CursorPos, 0);
    EXPECT_STREQ(c->CommandLines[0], "say %s");
    // Minus one means no history entry is selected; entry 0 is the newest command.
    EXPECT_EQ(c->CommandScrollBack, -1);
}

TEST_F(ConsoleKeysTest, HistoryWalksBetweenOldestAndNewest)
{
    Run("a");
    Run("b");
    struct Step {
        SDL_Keycode key;
        const char* line;
        int position;
    };
    // Up stops at the oldest entry, position 1 here. Down past the newest goes to -1 but leaves
    // "b" on the line instead of clearing it.
    const Step steps[] = {
        {SDLK_UP, "b", 0}, {SDLK_UP, "a", 1}, {SDLK_UP, "a", 1},
        {SDLK_DOWN, "b", 0}, {SDLK_DOWN, "b", -1}, {SDLK_DOWN, "b", -1},
    };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(Line(), s.line);
        EXPECT_EQ(c->CursorPos, static_cast<int>(std::string(s.line).size()));
        EXPECT_EQ(c->CommandScrollBack, s.position);
    }
}

TEST_F(ConsoleKeysTest, HistoryKeepsTheLast99Commands)
{
    // Of 120 commands the newest 99 stay, at positions 0 to 98. The 150 Up presses stop at
    // position 98, which is 120 - 98 = 22.
    for (int i = 1; i <= 120; ++i)
        Run("cmd" + std::to_string(i));
    EXPECT_EQ(c->TotalCommands, 99);
    for (int i = 0; i < 150; ++i)
        Press(SDLK_UP);
    EXPECT_EQ(Line(), "cmd22");
}

TEST_F(ConsoleKeysTest, ScrollKeysMoveTheViewWithinTheBuffer)
{
    struct Step {
        SDL_Keycode key;
        Uint16 mod;
        int scrollBack;
    };
    // With 100 buffers the view can go back 99 lines at most. A page key moves it by 2, so 99
    // becomes 97, and both ends clamp.
    const Step steps[] = {
        {SDLK_HOME, KMOD_LSHIFT, 99}, {SDLK_PAGEUP, KMOD_NONE, 99}, {SDLK_PAGEDOWN, KMOD_NONE, 97},
        {SDLK_END, KMOD_RSHIFT, 0},   {SDLK_PAGEDOWN, KMOD_NONE, 0}, {SDLK_PAGEUP, KMOD_NONE, 2},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(Press(s.key, s.mod));
        EXPECT_EQ(c->ConsoleScrollBack, s.scrollBack);
    }
    EXPECT_EQ(Line(), "") << "Shift+Home and Shift+End leave the cursor alone";
}

TEST_F(ConsoleKeysTest, CtrlLEmptiesTheOutputAndTheNextLineShowsAtTheBottom)
{
    for (int i = 0; i < 5; ++i)
        CON_Print(c, "line %d", i);
    // Ctrl+L blanks the text but keeps the line count, so the count cannot tell whether the output
    // is empty.
    const int total = c->TotalConsoleLines;
    Press(SDLK_l, KMOD_LCTRL);
    for (int i = 0; i < c->LineBuffer; ++i)
        ASSERT_STREQ(c->ConsoleLines[i], "") << i;
    EXPECT_EQ(c->TotalConsoleLines, total);
    CON_Print(c, "%s", "after");
    EXPECT_STREQ(c->ConsoleLines[0], "after");
}

TEST_F(ConsoleKeysTest, TabCompletesTheLeftPart)
{
    Type("ab");
    const int printed = c->TotalConsoleLines;
    EXPECT_TRUE(Press(SDLK_TAB));
    EXPECT_EQ(Line(), "ab") << "the default completion changes nothing";
    EXPECT_STREQ(c->ConsoleLines[0], " ");
    EXPECT_STREQ(c->ConsoleLines[2], "     No TabFunction registered");
    // The default completion prints three lines, newest at index 0, so its first line is found at
    // index 2.
    EXPECT_EQ(c->TotalConsoleLines, printed + 3);

    // Static, because the completion is a plain function pointer and its lambda can capture
    // nothing. The returned text is static too, as it must outlive the call.
    static std::string given;
    CON_SetTabCompletion(c, [](char* left) -> char* {
        given = left;
        static std::string longer(200, 'w');
        return longer.data();
    });
    // Splits the line into "a" and "b", so the completion can be seen to receive and replace the
    // left part alone.
    Press(SDLK_LEFT);
    Press(SDLK_TAB);
    EXPECT_EQ(given, "a") << "only the text left of the cursor";
    // The 200 characters are cut to 125 and a space is added, which makes 126. With the "b" kept
    // on the right the whole line is 127 characters.
    EXPECT_EQ(std::string(c->LCommand), std::string(125, 'w') + " ");
    EXPECT_EQ(c->CursorPos, 126);
    EXPECT_STREQ(c->RCommand, "b") << "the right part stays";
    EXPECT_EQ(Line(), std::string(125, 'w') + " b");
}
