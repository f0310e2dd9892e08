#pragma once
// A board's firmware image is only ever used with its digest: "<image>.sha256" beside it, its
// first word the SHA-256 of the image in hexadecimal (either case). Anything else leaves the image
// alone, with a log line under the driver's prefix.
#include <string>

namespace board {

bool FirmwareImageVerified(const std::string& image, const char* prefix);

} // namespace board
