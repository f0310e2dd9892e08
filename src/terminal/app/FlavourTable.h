#pragma once
// The layout keys ("TERMINAL_FLAVOUR") of the station and what each one sets at start-up: the
// folder appended to "WorkingDir", the image folder under it, the forced zero mode and the screen
// size. Pure data (no SDL): the artwork generator builds each key's resource folder from it and
// scripts/run.sh links the image folder a key reads to that resource folder.
#include <string>
#include <vector>

namespace station {

struct FlavourDefaults {
    const char* key;             // "TERMINAL_FLAVOUR"
    int variant;                 // layout variant 1..9
    const char* directory;       // appended to "WorkingDir"
    const char* imageSuffix;     // null: as configured ("IMAGE_DIR_SUFFIX", else kDefaultImageSuffix)
    bool keepOemSkin;            // TREVIX: a configured OEM skin stays
    int doubleZero;              // -1: not forced
    int width;
    int height;
};

// The image folder of a station whose layout and settings name none.
constexpr const char* kDefaultImageSuffix = "/SKIN1/";

// Every key, by variant (1 TREVIX ... 9 TOLVANE).
const std::vector<FlavourDefaults>& FlavourTable();
// The row of a variant; null for any other.
const FlavourDefaults* DefaultsFor(int variant);

} // namespace station
