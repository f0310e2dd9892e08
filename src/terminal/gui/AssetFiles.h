#pragma once
// Reading the station's own description files (bitmap fonts, sprite atlases): whole-file reads
// for in-place XML parsing, the forgiving number forms the descriptions use, their comma lists,
// and the rule that a picture named inside a description stays inside the resource directory.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assetfiles {

// The whole file with a terminating zero added; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<char>& buffer);

// Leading white space, an optional sign, digits; anything else ends the number; no number reads
// as 0. A null text reads as 0; values beyond 32 bits are held at the nearest limit.
int32_t ReadInt(const char* text);
// Leading white space, an optional sign, digits with an optional fraction and exponent; no number
// reads as 0.0. Independent of the C locale's decimal mark.
double ReadDouble(const char* text);

// A comma list read into four targets: the first three fields go to the first three targets, the
// text after the last "," (the whole value when there is none) always to the fourth; fields between
// the third and the last are ignored. Targets without a field keep their value.
void ReadFourFields(const char* text, int32_t& first, int32_t& second, int32_t& third, int32_t& fourth);

// The directory part of a path, up to and including its last "/" (empty when it has none).
std::string DirectoryOf(const std::string& path);

// The picture a description names: the description's directory followed by the value. Refused
// (nothing returned, a line on standard output naming who asked) when the value is absolute or
// climbs out with a ".." part: pictures stay inside the resource directory.
std::optional<std::string> PictureBeside(const std::string& descriptionPath, const std::string& value,
                                         const char* who);

} // namespace assetfiles
