#pragma once
// The device status files: small text files under the old-games directory ("VER/<device>.type",
// ".port", ".status", ".version") through which every driver publishes what it is and how it is.
// Writes go through the status-file writer in force (fwk/platform/StatusFileWriter.h); tests
// install their own.
#include "fwk/platform/StatusFileWriter.h"

#include <string>

namespace MyUtils {

// directory joined with name, a separator between them unless directory ends with one. Empty
// when name would leave the directory (an absolute name or a ".." component).
std::string StatusFilePath(const std::string& directory, const std::string& name);

// Creates the directory (with its parents), writes text and a line end to a temporary file
// beside the target and renames it over the target, so a reader sees the old or the new
// content, never half of it. The text is stored as it is, whatever characters it holds.
// False (with a log line) when any step fails.
bool WriteStatusFileNow(const std::string& directory, const std::string& name, const std::string& text);

} // namespace MyUtils
