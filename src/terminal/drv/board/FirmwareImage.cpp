/*
 * Hashes the whole image in memory and compares the result with the first word of the digest file,
 * refusing on a missing digest, an empty hash or a mismatch.
 */
#include "drv/board/FirmwareImage.h"

#include "fwk/base/TLogManager.h"
#include "fwk/util/Checksums.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace board {

bool FirmwareImageVerified(const std::string& image, const char* prefix)
{
    std::ifstream digestFile(image + ".sha256");
    std::string expected;
    // Text after the first word, such as a file name, is ignored.
    if (!(digestFile >> expected)) {
        Logf(LOG_ERROR, 0, "%s: firmware image %s has no digest file %s.sha256: left alone", prefix, image.c_str(),
             image.c_str());
        return false;
    }
    std::ifstream in(image, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string actual = SHA256WithPrefix(content.data(), content.size(), "");
    // Only the expected text is lowered, so the comparison relies on SHA256WithPrefix writing
    // lower-case digits.
    for (char& ch : expected) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (actual.empty() || actual != expected) {
        Logf(LOG_ERROR, 0, "%s: firmware image %s does not match its digest file: left alone", prefix, image.c_str());
        return false;
    }
    return true;
}

} // namespace board
