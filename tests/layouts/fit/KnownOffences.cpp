#include "KnownOffences.h"

namespace fittest {

namespace {

// A pattern with an optional "*" at its end (and "*" before the first "/" of a screen: any layout).
bool Matches(const std::string& pattern, const std::string& text)
{
    if (!pattern.empty() && pattern.back() == '*')
        return text.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == text;
}

bool ScreenMatches(const std::string& pattern, const std::string& screen)
{
    if (pattern.compare(0, 2, "*/") == 0) {
        const size_t slash = screen.find('/');
        return slash != std::string::npos && Matches(pattern.substr(2), screen.substr(slash + 1));
    }
    return Matches(pattern, screen);
}

} // namespace

const std::vector<Known>& KnownOffences()
{
    using screenfit::Kind;
    static const std::vector<Known> kKnown = {
    };
    return kKnown;
}

const Known* FindKnown(const std::string& screen, const screenfit::Offence& offence)
{
    for (const Known& known : KnownOffences())
        if (known.kind == offence.kind && ScreenMatches(known.screen, screen) && Matches(known.widget, offence.widget))
            return &known;
    return nullptr;
}

} // namespace fittest
