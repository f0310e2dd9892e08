/*
 * Keeps a driver's status values in small files, one per key, cleaning each value and skipping
 * repeats before the write is queued.
 */
#include "drv/common/DeviceStatusFiles.h"

#include "fwk/core/TParamMan.h"
#include "fwk/util/SysUtils.h"

namespace drvcommon {

namespace {
constexpr int kAllDomains = 15;   // cache, global, group and station

std::string OldGamesDir()
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    wsfwk_sdl2::TAppParam* p = params ? params->GetParam("OldGamesDir", kAllDomains) : nullptr;
    return p ? p->GetValue() : std::string();
}
} // namespace

std::string PrintableText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\0') break;
        // Bytes above 0x7E fail this test whether char is signed or not. "V1" followed by CR and
        // LF becomes "V1..".
        out.push_back(c >= 0x20 && c <= 0x7E ? c : '.');
    }
    return out;
}

DeviceStatusFiles::DeviceStatusFiles(std::string device) : mDevice(std::move(device))
{
    const std::string base = OldGamesDir();
    // Without a configured base, the directory is relative to the working directory.
    mDirectory = base.empty() ? std::string("VER") : base + "/VER";
}

void DeviceStatusFiles::Write(const std::string& key, const std::string& value)
{
    const std::string text = PrintableText(value);
    // The cleaned text is compared, so values differing only in replaced bytes count as equal.
    auto it = mLast.find(key);
    if (it != mLast.end() && it->second == text) return;
    mLast[key] = text;
    MyUtils::WriteFileAsync(mDirectory, mDevice + "." + key, text);
}

} // namespace drvcommon
