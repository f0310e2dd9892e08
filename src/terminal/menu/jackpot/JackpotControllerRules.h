#pragma once
// What the jackpot controller panel decides without its widgets: which widgets each frame shows
// and activates, the status line, the total percentage, the controller address an attendant may
// type, and which preset script may run. Plain functions, no GUI, no thread.
#include <array>
#include <string>
#include <vector>

namespace jackpotrules {

// D, L, I, N, A, E of the panel and level 1's status text.
struct State {
    bool doorOpen = false;    // D
    bool local = false;       // L
    bool internal = true;     // I
    int chosen = 0;           // N
    int available = 0;        // A
    int enabled = 0;          // E
    std::string level1Status;
};

struct LevelRow {
    bool active = false;
    bool selected = false;
    bool editVisible = false;
    bool editActive = false;
};

enum class Status { None, LevelDisabled, ModeChanged, DisabledPressSave, NowDisabled };

struct Frame {
    bool doorNotice = false;
    bool notControllerNotices = false;
    std::array<LevelRow, 4> levels{};
    bool totalVisible = false;
    bool autoResetVisible = false;
    bool autoResetEnabled = false;
    bool presetsActive = false;
    bool potsVisible = false;   // for the levels below E
    bool becomeVisible = false;
    Status status = Status::None;
};

Frame Evaluate(const State& s);

// The sum of the levels' increments (hundredths of a percent) in percent, to two decimals.
double TotalPercent(const std::vector<int>& percentCents);

// A dotted IPv4 address (four numbers 0-255) or a host name ([A-Za-z0-9.-], at most 253
// characters, no empty label, no label starting or ending with "-").
bool IsControllerAddress(const std::string& text);

// One to eight ASCII letters.
bool IsCurrencyCode(const std::string& text);

// A regular file (not a symlink) whose path starts with "./presets/" and holds no "..".
bool IsPlainPresetFile(const std::string& path);

// "./presets/JP_4LEVELS_<p>PERCENT_<currency>.sh".
std::string PresetPath(int percent, const std::string& currency);

struct PresetChoice {
    std::string path;        // empty: nothing may run
    bool fellBack = false;   // the currency's script was missing (or the currency unusable)
};
// The currency's script when it is a plain file, else the "EUR" one (fellBack); empty when that
// is no plain file either.
PresetChoice ChoosePreset(int percent, const std::string& currency);

} // namespace jackpotrules
