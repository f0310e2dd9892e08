/*
 * Translates layout key names into the codes a key sends, and modifier codes into their SDL masks.
 * Both name lookups go through Find over constant tables that are built on first use and then
 * kept. TKeyboard looks the codes up while it builds its rows and asks for the mask whenever it
 * handles a key. All three lookups answer 0 for "no entry", so 0 cannot serve as a real code.
 */
#include "menu/keyboard/KeyboardTables.h"

#include <SDL.h>

#include <unordered_map>

namespace keyboard {

namespace {

// The lambda runs on the first call only. It lists the irregular names, then generates the regular
// ones, so callers get a finished table.
const std::unordered_map<std::string, int32_t>& PlainCodes()
{
    static const std::unordered_map<std::string, int32_t> table = [] {
        std::unordered_map<std::string, int32_t> t{
            {"Escape", SDLK_ESCAPE},       {"Backspace", SDLK_BACKSPACE}, {"Tab", SDLK_TAB},
            {"Return", SDLK_RETURN},       {"Space", SDLK_SPACE},         {"Delete", SDLK_DELETE},
            {"PrintScreen", SDLK_PRINTSCREEN}, {"Insert", SDLK_INSERT},   {"Home", SDLK_HOME},
            {"End", SDLK_END},             {"PageUp", SDLK_PAGEUP},       {"PageDown", SDLK_PAGEDOWN},
            {"LeftArrow", SDLK_LEFT},      {"RightArrow", SDLK_RIGHT},    {"UpArrow", SDLK_UP},
            {"DownArrow", SDLK_DOWN},      {"BackQuote", '`'},            {"Hyphen", '-'},
            {"Plus", '+'},                 {"BracketLeft", '['},          {"BracketRight", ']'},
            {"Colon", ';'},                {"Apostrophe", '\''},          {"Hash", '#'},
            {"BackSlash", '\\'},           {"Comma", ','},                {"Period", '.'},
            {"Slash", '/'},                {"LeftShift", SDLK_LSHIFT},    {"RightShift", SDLK_RSHIFT},
            {"LeftCtrl", SDLK_LCTRL},      {"RightCtrl", SDLK_RCTRL},     {"Alt", SDLK_LALT},
            {"AltGr", SDLK_RALT},          {"Windows", SDLK_LGUI},        {"CapsLock", SDLK_CAPSLOCK},
            {"Fn", SDLK_MODE},
        };
        const SDL_Keycode functionKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                            SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};
        for (int i = 0; i < 12; ++i)
            t["F" + std::to_string(i + 1)] = functionKeys[i];
        for (char digit = '0'; digit <= '9'; ++digit)
            t[std::string("Digit") + digit] = digit;
        // Names are upper case but codes lower case, as SDL's letter key codes are: "A" gives 97.
        // TKeyboard subtracts 32 from that for a capital.
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            t[std::string(1, letter)] = letter - 'A' + 'a';
        return t;
    }();
    return table;
}

// Names left out, such as BackQuote and the letters, yield 0. TKeyboard then passes Shift on as a
// modifier flag instead of replacing the code.
const std::unordered_map<std::string, int32_t>& ShiftCodes()
{
    // Digit3 sends 0xF8, as the keyboards of the cabinets always did.
    static const std::unordered_map<std::string, int32_t> table{
        {"Digit1", 33},      {"Digit2", 34},      {"Digit3", 248}, {"Digit4", 36},  {"Digit5", 37},
        {"Digit6", 94},      {"Digit7", 38},      {"Digit8", 42},  {"Digit9", 40},  {"Digit0", 41},
        {"Hyphen", 95},      {"Plus", 61},        {"Colon", 58},   {"Apostrophe", 64},
        {"Hash", 126},       {"BackSlash", SDLK_SEPARATOR},        {"Comma", 60},   {"Period", 62},
        {"Slash", 63},
    };
    return table;
}

int32_t Find(const std::unordered_map<std::string, int32_t>& table, const std::string& name)
{
    // Uses find because operator[] would insert missing names and does not work on a const map.
    auto it = table.find(name);
    return it != table.end() ? it->second : 0;
}

} // namespace

int32_t KeyCodeFromName(const std::string& name) { return Find(PlainCodes(), name); }

int32_t ShiftCodeFromName(const std::string& name) { return Find(ShiftCodes(), name); }

// This is also the test for a modifier key: a code added here makes TKeyboard latch that key
// instead of sending it. Left and right variants have separate bits, so they latch independently.
uint16_t ModifierMaskOf(int32_t code)
{
    switch (code) {
    case SDLK_LSHIFT: return KMOD_LSHIFT;
    case SDLK_RSHIFT: return KMOD_RSHIFT;
    case SDLK_LCTRL: return KMOD_LCTRL;
    case SDLK_RCTRL: return KMOD_RCTRL;
    case SDLK_LALT: return KMOD_LALT;
    case SDLK_RALT: return KMOD_RALT;
    case SDLK_LGUI: return KMOD_LGUI;
    case SDLK_CAPSLOCK: return KMOD_CAPS;
    case SDLK_MODE: return KMOD_MODE;
    default: return 0;
    }
}

} // namespace keyboard
