/*
 * Turns raw settings, addresses, captions and level counts into values the panel can use directly.
 * No state is kept between calls, so the functions can be called in any order; the frame delay
 * builds on the frame rate. Unusable input comes back as a default with a flag, a clamped number,
 * a refused kind or an empty list.
 */
#include "layouts/palvin2/Palvin2Rules.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace palvin2 {

// The whole text must be one number, with spaces allowed around it: " 18 " gives 18, while "18pt",
// "4" and an empty text give def with the flag set. def itself is not range-checked.
SettingValue FontSize(const std::string& text, int64_t def)
{
    const char* begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so a leftover error would reject a
    // good number.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    while (end != nullptr && *end == ' ')
        ++end;
    // end == begin means that no digit was read; the terminator test rejects trailing text.
    const bool number = end != begin && end != nullptr && *end == '\0' && errno == 0;
    if (!number || value < 5 || value > 100)
        return {def, true};
    return {value, false};
}

SettingValue PromoFrameRate(int64_t value)
{
    if (value <= 0)
        return {40, true};
    return {value, false};
}

// The rate goes through PromoFrameRate first, so the divisor is at least 1: 25 gives 40 ms, and 0
// becomes 40 frames, which is 25 ms.
double PromoFrameDelayMs(int64_t framesPerSecond)
{
    return 1000.0 / static_cast<double>(PromoFrameRate(framesPerSecond).value);
}

int LateralWidth(int64_t value)
{
    if (value < 0)
        return 0;
    if (value > 10)
        return 10;
    return static_cast<int>(value);
}

namespace {

bool HasScheme(const std::string& text)
{
    // rfind from position 0 can match only at the start, which makes this a case-sensitive prefix
    // test.
    for (const char* scheme : {"http://", "https://", "rtsp://"})
        if (text.rfind(scheme, 0) == 0)
            return true;
    return false;
}

} // namespace

VideoSource ClassifyVideoSource(const std::string& text, const std::string& resourceDir)
{
    VideoSource result;
    if (text.empty())
        return result;
    if (HasScheme(text)) {
        result.kind = VideoSource::Kind::Stream;
        result.source = text;
        return result;
    }
    // Set before the checks, so that each early return below refuses with an empty source.
    result.kind = VideoSource::Kind::Refused;
    // Any other scheme, an absolute path or a step up is not a file of the resources.
    if (text.find("://") != std::string::npos || text.front() == '/' || text.find("..") != std::string::npos ||
        resourceDir.empty())
        return result;
    namespace fs = std::filesystem;
    std::error_code error;
    // Links are resolved in the part of the path that exists and the rest is only normalised, so a
    // missing file can still be classified as File. The base is resolved too, so that like is
    // compared with like.
    const fs::path base = fs::weakly_canonical(fs::path(resourceDir), error);
    if (error)
        return result;
    const fs::path file = fs::weakly_canonical(base / text, error);
    if (error)
        return result;
    // Inside the directory once links are followed.
    const fs::path relative = file.lexically_relative(base);
    // With base /res, /res/v/a.mp4 gives "v/a.mp4" and passes; a link leading to /tmp/a.mp4 gives
    // "../tmp/a.mp4" and is refused.
    if (relative.empty() || *relative.begin() == "..")
        return result;
    result.kind = VideoSource::Kind::File;
    result.source = file.string();
    return result;
}

std::string AddressForLog(const std::string& address)
{
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos)
        return address;
    const size_t hostStart = scheme + 3;
    const size_t pathStart = address.find('/', hostStart);
    const size_t at = address.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at == std::string::npos || at < hostStart)
        return address;
    return address.substr(0, hostStart) + "***@" + address.substr(at + 1);
}

std::pair<std::string, std::string> SplitCaption(const std::string& text)
{
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return {text, std::string()};
    // If the blank is the last character, blank + 1 equals the size, which substr accepts, and the
    // second part is empty.
    return {text.substr(0, blank), text.substr(blank + 1)};
}

ChipFace ChipFaceFor(int index, int64_t value)
{
    ChipFace face;
    // This value takes the two-line face whatever the index is.
    if (value == 33333) {
        face.line1 = "max";
        face.line2 = "bet";
        face.twoLines = true;
        face.captionShiftY = -2;
        face.font = ChipFace::Font::AppFont18;
        return face;
    }
    face.line1 = value == 0 ? std::string() : std::to_string(value);
    face.font = index == 0 ? ChipFace::Font::Bold25 : ChipFace::Font::NumbersHistory32;
    return face;
}

// One level gets a pot but no marker, and a count outside 1 to 3 leaves both lists empty, so
// callers must go by the list sizes. With the area at 848, 211, a single pot lies at 1001, 255.
JackpotPlaces JackpotPlacesFor(int enabledLevels, int jx, int jy)
{
    JackpotPlaces places;
    switch (enabledLevels) {
    case 1:
        places.pots = {{jx + 153, jy + 44, 245, 28}};
        break;
    case 2:
        places.pots = {{jx + 143, jy + 22, 245, 28}, {jx + 143, jy + 61, 245, 28}};
        places.markers = {{jx + 391, jy + 29, 20, 14}, {jx + 391, jy + 68, 20, 14}};
        break;
    case 3:
        places.pots = {{jx + 143, jy + 19, 245, 24}, {jx + 143, jy + 43, 245, 24}, {jx + 143, jy + 67, 245, 24}};
        places.markers = {{jx + 391, jy + 24, 20, 14}, {jx + 391, jy + 48, 20, 14}, {jx + 391, jy + 72, 20, 14}};
        break;
    default:
        break;
    }
    return places;
}

} // namespace palvin2
