#pragma once
// The one list of what the fit test finds and accepts on a screen: intended overlaps, with why,
// and the attendant panels' faults that are still to be mended (each marked so, with what a person
// sees), which are reported but do not fail the test.
#include "support/screen/ScreenFit.h"

#include <optional>
#include <string>
#include <vector>

namespace fittest {

struct Known {
    const char* screen;   // "LAYOUT/screen"; "*" for any layout, and a trailing "*" for any rest
    const char* widget;   // the widget's name, or its start followed by "*"
    std::optional<screenfit::Kind> kind;   // none: any kind (a panel still to be mended)
    bool toMend;          // a fault to be mended; false: intended
    const char* why;
    const char* detail = nullptr;   // a text the offence's detail holds ("reaches btnJackpotHistory"); none: any
};

const std::vector<Known>& KnownOffences();

// The entry that accepts the offence on that screen ("KORVA/round"), or null.
const Known* FindKnown(const std::string& screen, const screenfit::Offence& offence);

} // namespace fittest
