/*
 * Decides what text stands on the KORVA buttons and how it is broken into lines. A row of the
 * button table names the message and a rule; the default text serves a message id, and the rule
 * then turns the final text into one or two lines. The font choice goes by the length of the
 * upper-cased text. The tables are function statics built on first use and not changed afterwards,
 * so references and pointers into them stay valid for the caller.
 */
#include "layouts/korva/KorvaCaptions.h"

#include "fwk/base/Utf8.h"

#include <cstring>
#include <utility>

namespace korva {

// Works on bytes, which is fine for UTF-8 because a blank is never part of a longer character.
// "DOUBLE ZERO GAME" from 0 gives "DOUBLE" and "ZERO GAME"; from 8 the blank at 11 is taken,
// giving "DOUBLE ZERO" and "GAME".
CaptionLines SplitCaption(const std::string& text, size_t from)
{
    const size_t blank = from < text.size() ? text.find(' ', from) : std::string::npos;
    if (blank == std::string::npos)
        return {text, std::string()};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

// The length is in bytes, not letters: "Paint" gets five blanks, while a text with multi-byte
// letters gets fewer than its visible length suggests.
std::string PadToTen(const std::string& text)
{
    std::string padded = text;
    if (padded.size() < 10)
        padded.append(10 - padded.size(), ' ');
    return padded;
}

const char* DefaultText(int messageId)
{
    // Where the panel's texts gave one message two defaults, the captions' text is the one kept.
    static const std::pair<int, const char*> kTexts[] = {
        {3, "SELECT LANGUAGE"},
        {624, "Info"},
        {628, "START"},
        {676, "Lock"},
        {677, "Help"},
        {688, "Zero game"},
        {689, "Big series"},
        {691, "Orphans"},
        {692, "Serie 5/8"},
        {693, "Crown"},
        {694, "Neighbour Bet"},
        {695, "Clear"},
        {696, "Repeat"},
        {697, "Track Layout"},
        {698, "Table Layout"},
        {699, "Show Wins"},
        {709, "Credit"},
        {717, "Cash Out"},
        {765, "Malfunction voids all plays and pays."},
        {767, "No master!"},
        {768, "Game"},
        {790, "Player"},
        {944, "Jackpot"},
        {1010, "LAST WIN"},
        {1011, "Credit"},
        {1012, "WIN"},
        {1013, "BET"},
        {1016, "MAX WIN"},
        {1526, "Min Bet"},
        {1527, "Max Bet"},
        {1701, "+0"},
        {1702, "+1"},
        {1703, "+2"},
        {1704, "+4"},
        {1706, "Drag&Drop"},
        {1707, "Paint"},
        {1714, "Undo"},
        {1715, "Single Zero Game"},
        {1716, "Double Zero Game"},
        {1718, "Clear All"},
        {1719, "Denied"},
        {1720, "Presets"},
        {1722, "Left Reds"},
        {1723, "Left Blacks"},
        {1724, "Right Reds"},
        {1725, "Right Blacks"},
        {1734, "Hide Chips"},
        {1741, "Last Game"},
        {1742, "Show Credits"},
        {1748, "Put bets to create ticket"},
        {1749, "Create ticket"},
        {1792, "Add combination"},
        {1907, "Please put some bets and then select CREATE TICKET."},
        {1922, "or Cancel"},
        {1923, "Ticket min price"},
        {1929, "wins"},
        {201, "--- INSERT CREDIT ---"},
        {210, "SAVED TO MEMORY"},
        {211, "LOADED FROM MEMORY"},
        {1531, "Repeating Bets..."},
        {1717, "Double"},
        {1721, "Auto Repeat"},
    };
    // The rows are not sorted by id, so they are searched one by one and the first match wins. An
    // unknown id yields an empty string and never null; the pointer belongs to the table and must
    // not be freed.
    for (const auto& [id, text] : kTexts)
        if (id == messageId)
            return text;
    return "";
}

// Gives the full list for one wheel variant, 25 rows for the double zero and 26 for the single
// zero. The ids here must match those the panel gives its buttons.
const std::vector<ButtonCaption>& ButtonCaptions(bool doubleZero)
{
    using R = CaptionRule;
    // The fixed buttons in writing order: the ones of both wheel variants, then the variant's own.
    static const std::vector<ButtonCaption> kCommon = {
        {"btnStart", 0, 628, R::UpperOneLine, false},
        {"btnCreditsVisibility", 0, 1742, R::Split, false},
        {"btnShowChipsTransparent", 0, 1734, R::Split, true},
        {"btnStatistics", 0, 624, R::UpperOneLine, false},
        {"btnShowPossibleWins", 0, 699, R::Split, true},
        {"btnLastGame", 0, 1741, R::Split, true},
        {"btnLock", 0, 676, R::UpperOneLine, false},
        {"btnPay", 0, 717, R::UpperOneLine, false},
        {"btnHelp", 0, 677, R::Split, false},
        {"btnUndo", 0, 1714, R::Split, false},
        {"btnNeighb", 0, 694, R::Split, false},
        {"btnTrack", 0, 697, R::Split, false},
        {"btnTrack", 1, 698, R::Split, false},
        {"btnPresets", 0, 1720, R::Split, false},
        {"btnOrphans", 0, 691, R::Split, false},
        {"btnOrphansTrack", 0, 691, R::UpperOneLine, false},
    };
    // This wheel has "btnMax" and no "btnZerroGame", the same set MakeWheelButtons creates for it.
    static const std::vector<ButtonCaption> kDoubleZero = {
        {"btnBigSeries", 0, 1716, R::Split, false},
        {"btnSeries58", 0, 1715, R::Split, false},
        {"btnMax", 0, 693, R::Split, false},
        {"btnBigSeriesTrack", 0, 1715, R::UpperOneLine, false},
        {"btnSeries58Track", 0, 1716, R::UpperOneLine, false},
    };
    static const std::vector<ButtonCaption> kSingleZero = {
        {"btnBigSeries", 0, 689, R::Split, false},
        {"btnSeries58", 0, 692, R::Split, false},
        {"btnZerroGame", 0, 688, R::Split, false},
        {"btnZerroGameTrack", 0, 688, R::UpperOneLine, false},
        {"btnBigSeriesTrack", 0, 689, R::UpperOneLine, false},
        {"btnSeries58Track", 0, 692, R::UpperOneLine, false},
    };
    static const std::vector<ButtonCaption> kLaterals = {
        {"btnAdditionalRedLeft", 0, 1722, R::Split, false},
        {"btnAdditionalBlackLeft", 0, 1723, R::Split, false},
        {"btnAdditionalRedRight", 0, 1724, R::Split, false},
        {"btnAdditionalBlackRight", 0, 1725, R::Split, false},
    };
    // Keeps the writing order: the common rows, the variant's own, then the four lateral buttons.
    auto join = [&](const std::vector<ButtonCaption>& variant) {
        std::vector<ButtonCaption> all = kCommon;
        all.insert(all.end(), variant.begin(), variant.end());
        all.insert(all.end(), kLaterals.begin(), kLaterals.end());
        return all;
    };
    // Both lists are built on the first call, whichever variant is asked for, and later calls only
    // pick one.
    static const std::vector<ButtonCaption> kDouble = join(kDoubleZero);
    static const std::vector<ButtonCaption> kSingle = join(kSingleZero);
    return doubleZero ? kDouble : kSingle;
}

// The limits are exclusive: "PRESETS" with 7 bytes, and also a text of exactly 8, takes font 1,
// while 9 bytes take font 2. A result of 0 tells the caller to leave the font alone.
int CaptionFontFor(const std::string& id, const std::string& upper)
{
    if (id == "btnStatistics")
        return upper.size() > 8 ? 3 : 1;
    if (id == "btnLock")
        return upper.size() > 5 ? 2 : 1;
    if (id == "btnPresets")
        return upper.size() > 8 ? 2 : 1;
    return 0;
}

CaptionLines MakeCaption(const ButtonCaption& caption, const std::string& text, bool doubleZero, int language)
{
    switch (caption.rule) {
    case CaptionRule::OneLine:
        return {text, std::string()};
    case CaptionRule::UpperOneLine:
        return {MyUtils::ToUpper(text, false), std::string()};
    case CaptionRule::Split:
        break;
    }
    // The id is a C string, so its contents are compared and not the pointers. All three
    // conditions must hold; otherwise the cut is at the first blank.
    const bool late = doubleZero && language == kLateSplitLanguage && std::strcmp(caption.id, "btnBigSeries") == 0;
    // Upper-casing comes before the cut, so the starting byte index refers to the upper-cased
    // text.
    return SplitCaption(MyUtils::ToUpper(text, false), late ? kLateSplitFrom : 0);
}

} // namespace korva
