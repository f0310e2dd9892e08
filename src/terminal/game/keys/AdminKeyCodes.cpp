#include "game/keys/AdminKeyCodes.h"

#include "game/keys/TAdminKey.h"

namespace adminkeys {
namespace {

bool IsAllZeroCode(const std::string& code)
{
    return code == "0-0-0-0-0-0-0" || code == "0-0-0-0-0-0" || code == "0-0-0-0-0" || code == "0-0-0-0" ||
           code == "0-0-0";
}

} // namespace

std::string KeyCodeFromBytes(const uint8_t* bytes, size_t count)
{
    std::string code;
    if (!bytes) return code;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) code += '-';
        code += std::to_string(static_cast<unsigned>(bytes[i]));
    }
    return code;
}

std::string KeyCodeFromValue(uint64_t value)
{
    uint8_t bytes[6];
    for (size_t i = 0; i < 6; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return KeyCodeFromBytes(bytes, 6);
}

bool IsUnreadableCode(const std::string& code)
{
    return code.size() <= 8 || IsAllZeroCode(code);
}

bool IsStorableCode(const std::string& code)
{
    return !code.empty() && code != "0" && code != kNoKeyCode && !IsAllZeroCode(code);
}

std::string MaskKeyCode(const std::string& code)
{
    if (code == kFullAccessCode || code == kSingleAccessCode || code == kNoKeyCode) return code;
    const size_t dash = code.rfind('-');
    if (dash == std::string::npos) return "***";
    // FNV-1a over the code, folded to 16 bits: the same card gives the same tag on every station
    // and run, and sixteen bits tell little of a code of six or seven bytes.
    uint32_t hash = 2166136261u;
    for (unsigned char c : code) {
        hash ^= c;
        hash *= 16777619u;
    }
    static const char kHex[] = "0123456789ABCDEF";
    const uint32_t tag = (hash >> 16) ^ (hash & 0xFFFFu);
    std::string text = "***" + code.substr(dash) + "#";
    for (int shift = 12; shift >= 0; shift -= 4)
        text += kHex[(tag >> shift) & 0xFu];
    return text;
}

} // namespace adminkeys
