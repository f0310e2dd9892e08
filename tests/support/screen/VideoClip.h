#pragma once
// Small video files written at test time with FFmpeg's own encoders: no downloaded media.
// Frame i of a clip is a flat picture whose luma is LumaOf(i), so a test can tell which frame
// it sees.
#include <string>

namespace videotest {

struct ClipFormat {
    int width = 64;
    int height = 48;
    int fps = 25;
    int frames = 10;
    bool mjpeg = false;        // MJPEG in AVI; otherwise MPEG-4 video in MP4
    bool withSound = false;    // adds a silent sound stream (its packets must be dropped)
    // Another container: "mpegts" (a clip that plays on as a stream when repeated) or "mjpeg"
    // (raw JPEG pictures, as cameras send them); empty: the one above.
    std::string container;
    bool chroma422 = false;    // MJPEG only: full-height colour planes (yuvj422p), as cameras give
    int u = 128;               // the flat colour of every picture
    int v = 128;
};

// Writes the clip; "" on success, else what failed.
std::string WriteClip(const std::string& path, const ClipFormat& clipFormat);
// Cuts the file to its first bytes (a truncated clip).
bool TruncateFile(const std::string& path, long bytes);
int LumaOf(int frame);

} // namespace videotest
