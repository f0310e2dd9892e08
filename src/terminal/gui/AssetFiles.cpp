/*
 * Loads whole files into memory, turns loosely written text into numbers, and resolves picture
 * names found in a description file against that file's directory. The number readers report no
 * errors: missing or unreadable text gives 0, and text after a number is ignored. ReadFourFields
 * splits a comma list and hands each piece to ReadInt, while PictureBeside builds its path with
 * DirectoryOf. The functions share no state, so they can be called in any order.
 */
#include "gui/AssetFiles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>

namespace assetfiles {

// On success the buffer is one byte longer than the file: the added zero lets it be read as a C
// string, and an empty file gives just that zero. If the file cannot be opened, the buffer keeps
// its old content.
bool ReadWholeFile(const std::string& path, std::vector<char>& buffer)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    buffer.push_back('\0');
    return true;
}

namespace {

const char* SkipSpaceAndPlus(const char* p, bool& negative)
{
    while (*p != 0 && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    return p;
}

} // namespace

int32_t ReadInt(const char* text)
{
    if (text == nullptr)
        return 0;
    bool negative = false;
    const char* p = SkipSpaceAndPlus(text, negative);
    int64_t value = 0;
    // One above the largest int32_t, so that -2147483648 can still be reached. Capping at every
    // digit also keeps value * 10 far from overflowing, however long the number is.
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<int64_t>(value * 10 + (*p - '0'), kLimit);
    if (negative)
        value = -value;
    // Only a positive number can still be too large here: "3000000000" becomes 2147483647, and
    // "-3000000000" is already -2147483648.
    if (value > std::numeric_limits<int32_t>::max())
        value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

double ReadDouble(const char* text)
{
    if (text == nullptr)
        return 0.0;
    bool negative = false;
    const char* p = SkipSpaceAndPlus(text, negative);
    const char* end = p;
    while (*end != 0)
        ++end;
    double value = 0.0;
    // The general form takes digits, a fraction and an exponent, never hexadecimal or words.
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    // A number too large for a double also ends here and gives 0.0, unlike ReadInt, which stops at
    // its limit.
    if (result.ec != std::errc() || result.ptr == p)
        return 0.0;
    return negative ? -value : value;
}

// The last field always goes to fourth, and the ones before it fill the others from the left. "7"
// sets only fourth; "5,9" sets first to 5 and fourth to 9, leaving second and third as the caller
// had them; in "1,2,3,4,5" the 4 is dropped. An empty field before a comma counts as 0.
void ReadFourFields(const char* text, int32_t& first, int32_t& second, int32_t& third, int32_t& fourth)
{
    if (text == nullptr)
        return;
    const std::string value(text);
    const size_t last = value.rfind(',');
    if (last == std::string::npos) {
        fourth = ReadInt(value.c_str());
        return;
    }
    int32_t* targets[3] = {&first, &second, &third};
    size_t start = 0;
    for (int field = 0; field < 3 && start <= last; ++field) {
        const size_t comma = value.find(',', start);
        // The text after the last comma belongs to the fourth target only.
        if (comma == std::string::npos || start > last)
            break;
        *targets[field] = ReadInt(value.substr(start, comma - start).c_str());
        start = comma + 1;
    }
    fourth = ReadInt(value.c_str() + last + 1);
}

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // The slash is kept, so a file name can be appended directly; a path without one gives an
    // empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<std::string> PictureBeside(const std::string& descriptionPath, const std::string& value,
                                         const char* who)
{
    bool climbs = false;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = value.size();
        // Only a whole component equal to ".." counts, so "a..b.png" passes, while "img/../x.png"
        // is refused although it would stay inside.
        if (value.compare(start, end - start, "..") == 0)
            climbs = true;
        start = end + 1;
    }
    const bool absolute = !value.empty() && (value[0] == '/' || value[0] == '\\');
    if (absolute || climbs) {
        std::printf("%s: refused the picture \"%s\" named in %s: it must lie inside the resource directory\n", who,
                    value.c_str(), descriptionPath.c_str());
        return std::nullopt;
    }
    // "gfx/menu.txt" with "icons/a.png" gives "gfx/icons/a.png". Whether the file exists is not
    // checked, and an empty value gives the directory itself.
    return DirectoryOf(descriptionPath) + value;
}

} // namespace assetfiles
