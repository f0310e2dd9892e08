/*
 * Works out from a state snapshot which jackpot rows, notices and buttons a menu frame shows or
 * enables, and checks the addresses, currency codes and preset files that go with it. The
 * functions share no state, so each result depends on the arguments alone, except that the preset
 * checks also look at the disk. A preset is only located here; nothing opens or runs it.
 */
#include "menu/jackpot/JackpotControllerRules.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>

namespace jackpotrules {

Frame Evaluate(const State& s)
{
    Frame f;
    const bool D = s.doorOpen, L = s.local, I = s.internal;
    const int N = s.chosen, E = s.enabled;
    f.doorNotice = L && !D;
    // One rule for both notices: the station is no controller exactly when its client works on
    // another database.
    f.notControllerNotices = !L;
    // Rows run from 0, so with N = 2 and four available, rows 0 and 1 are selected while rows 0 to
    // 2 are active: the first unselected row can be operated too. The bound of 4 keeps the index
    // inside the levels.
    for (int i = 0; i < s.available && i < 4; ++i) {
        LevelRow& row = f.levels[static_cast<size_t>(i)];
        row.active = D && L && i <= N;
        row.selected = i < N;
        row.editVisible = row.selected && I;
        row.editActive = D && L && row.selected;
    }
    f.totalVisible = N > 0 && L && I;
    f.autoResetVisible = N > 0 && I;
    f.autoResetEnabled = D && L;
    f.presetsActive = D && L;
    f.potsVisible = !L && !I;
    f.becomeVisible = !L && I;
    // With levels chosen, a disabled first level outranks a changed mode. With none chosen, E
    // still above 0 means the switch-off is not yet in effect.
    if (N > 0) {
        if (s.level1Status.find("disabled") != std::string::npos ||
            s.level1Status.find("DISABLED") != std::string::npos)
            f.status = Status::LevelDisabled;
        else
            f.status = E != N ? Status::ModeChanged : Status::None;
    } else {
        f.status = E != N ? Status::DisabledPressSave : Status::NowDisabled;
    }
    return f;
}

double TotalPercent(const std::vector<int>& percentCents)
{
    double sum = 0.0;
    for (int c : percentCents)
        sum += static_cast<double>(c) / 100.0;
    // Rounding to two decimals removes binary drift: 10 and 20 sum to slightly over 0.3 and come
    // back as 0.3. An empty list gives 0.
    return std::floor(0.5 + 100.0 * sum) / 100.0;
}

namespace {

bool IsIPv4(const std::string& text)
{
    int parts = 0;
    size_t i = 0;
    // The bound includes the end of the text, so "1.2.3." gets one more pass, finds no digit and
    // is refused, as is an empty text.
    while (i <= text.size()) {
        size_t j = i;
        int value = 0;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            value = value * 10 + (text[j] - '0');
            // Stopping at a fourth digit or above 255 also keeps value from overflowing on long
            // input.
            if (j - i >= 3 || value > 255)
                return false;
            ++j;
        }
        if (j == i)
            return false;
        ++parts;
        if (j == text.size())
            break;
        if (text[j] != '.')
            return false;
        i = j + 1;
    }
    return parts == 4;
}

bool IsHostName(const std::string& text)
{
    if (text.empty() || text.size() > 253)
        return false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string::npos)
            end = text.size();
        // An empty label is refused, which rules out a leading, doubled or trailing dot.
        if (end == start || end - start > 63)
            return false;
        if (text[start] == '-' || text[end - 1] == '-')
            return false;
        for (size_t k = start; k < end; ++k) {
            const unsigned char ch = static_cast<unsigned char>(text[k]);
            if (!(std::isalnum(ch) || ch == '-'))
                return false;
        }
        if (end == text.size())
            break;
        start = end + 1;
    }
    return true;
}

// True for an empty text as well, which IsIPv4 then refuses.
bool AllDigitsAndDots(const std::string& text)
{
    for (unsigned char ch : text)
        if (!std::isdigit(ch) && ch != '.')
            return false;
    return true;
}

} // namespace

bool IsControllerAddress(const std::string& text)
{
    // "1.2.3.999" is a mistyped address, not a host name.
    if (AllDigitsAndDots(text))
        return IsIPv4(text);
    return IsHostName(text);
}

bool IsCurrencyCode(const std::string& text)
{
    if (text.empty() || text.size() > 8)
        return false;
    for (unsigned char ch : text)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')))
            return false;
    return true;
}

bool IsPlainPresetFile(const std::string& path)
{
    if (path.rfind("./presets/", 0) != 0 || path.find("..") != std::string::npos)
        return false;
    // lstat does not follow links, so a symbolic link fails the regular file test even when its
    // target is a plain file.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string PresetPath(int percent, const std::string& currency)
{
    return "./presets/JP_4LEVELS_" + std::to_string(percent) + "PERCENT_" + currency + ".sh";
}

PresetChoice ChoosePreset(int percent, const std::string& currency)
{
    PresetChoice choice;
    // The code is checked before it enters the path, so no slash or dot can get in through it.
    if (IsCurrencyCode(currency) && IsPlainPresetFile(PresetPath(percent, currency))) {
        choice.path = PresetPath(percent, currency);
        return choice;
    }
    // Set even when the EUR file is missing too; path then stays unassigned, so a caller must
    // check it as well as fellBack.
    choice.fellBack = true;
    const std::string fallback = PresetPath(percent, "EUR");
    if (IsPlainPresetFile(fallback))
        choice.path = fallback;
    return choice;
}

} // namespace jackpotrules
