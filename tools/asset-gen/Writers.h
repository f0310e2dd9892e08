#pragma once
// Writes the files of one table row. Surfaces only: no window, no renderer.
#include "AssetTable.h"

#include <filesystem>
#include <string>

namespace assetgen {

// Where Debian's DejaVu fonts are (the labels are drawn with them and the TrueType rows copy them).
std::string DejaVuDir();

// Writes the row's files under root (folders made as needed); false with the reason on failure.
bool Write(const Output& row, const std::string& root, std::string& error);
// A film row's file (ClipWriter.cpp, the only part that needs FFmpeg).
bool WriteClip(const Output& row, const std::filesystem::path& file, std::string& error);

} // namespace assetgen
