#pragma once
// The TREVIX panel's pure rules: caption splitting, the font-size guard, the denomination allow
// flag and the cash-out font choice. No widget, no SDL.
#include <cstdint>
#include <string>
#include <utility>

namespace trevix {

// A caption cut at its first blank: the part before it and everything after it (several blanks
// stay in the second line); a text without a blank is the first line whole.
std::pair<std::string, std::string> SplitCaption(const std::string& text);

// A font size read from its parameter: a value outside 5..100 (or no number) gives the row's
// default, and *rejected is set so that the caller can say so once.
int FontSize(const std::string& value, int fallback, bool* rejected);

// The player may change the denomination while playing: any non-zero value, as the chooser itself
// is told, and only where the chooser offers more than one denomination.
int64_t AllowDenominationSelect(int64_t value, int denominations);

// The cash-out caption takes the small bold font once it is longer than five characters.
bool PayCaptionIsLong(const std::string& caption);

} // namespace trevix
