#pragma once
// The KORVA panel's fixed texts: which message each button shows and how it goes onto the button
// (one line as it is, upper-cased, or upper-cased and cut into two lines at a blank), the font
// rules by the text's length in bytes, the bet-mode toggle's padding and the one English default
// of each message id, used alike wherever the panel writes that message.
#include <cstddef>
#include <string>
#include <vector>

namespace korva {

enum class CaptionRule {
    OneLine,        // the message as it is
    UpperOneLine,   // upper-cased
    Split,          // upper-cased, line 1 before the first blank, line 2 the rest
};

struct CaptionLines {
    std::string line1;
    std::string line2;
    bool operator==(const CaptionLines& other) const { return line1 == other.line1 && line2 == other.line2; }
};

// The text cut at its first blank at or after byte `from`: line 1 before it, line 2 everything
// after it (further blanks kept); without such a blank the whole text is line 1 and line 2 empty.
CaptionLines SplitCaption(const std::string& text, size_t from = 0);

// In this language the double-zero "btnBigSeries" text is cut at the first blank at or after byte
// index 8, so that a long first word keeps the second one beside it.
inline constexpr int kLateSplitLanguage = 23;
inline constexpr size_t kLateSplitFrom = 8;

// The bet-mode toggle's line 1: blanks appended until the text is 10 bytes long (a longer text
// stays as it is).
std::string PadToTen(const std::string& text);

// The English default of a message the panel writes: one per message id (empty for an id the
// panel does not write).
const char* DefaultText(int messageId);

// One button's fixed caption. `variant` tells apart the two buttons sharing an id ("btnTrack":
// 0 the one leading to the racetrack, 1 the one leading back to the table).
struct ButtonCaption {
    const char* id;
    int variant;
    int message;
    CaptionRule rule;
    bool secondLine;   // the button always draws its line 2
};

// Every fixed button caption of the panel in the order it is written, for the wheel variant.
const std::vector<ButtonCaption>& ButtonCaptions(bool doubleZero);

// The font a button's caption takes for its whole upper-cased text, by the text's length in bytes:
// "btnStatistics" the small font (3) above 8 bytes, "btnLock" the middle one (2) above 5,
// "btnPresets" the middle one above 8, the large font (1) otherwise; 0 for a button whose font
// its caption does not change.
int CaptionFontFor(const std::string& id, const std::string& upper);

// The caption written for the rule and language: lines of the upper-cased or plain text.
CaptionLines MakeCaption(const ButtonCaption& caption, const std::string& text, bool doubleZero, int language);

} // namespace korva
