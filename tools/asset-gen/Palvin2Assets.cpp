// The PALVIN2 bottom panel's own pictures (1280 x 1024 screen): its chips, the help button, the
// mini racetrack and mini table lights of the double-zero wheel, the jackpot area's level marker and
// win picture, and the promo strip. Names no other layout loads lie in the
// shared folder (every layout folder links them); the presets panel and the jackpot area's two
// backgrounds at PALVIN2's size are sized files of the layout folder (LayoutFolders.cpp).
#include "AssetTable.h"

namespace assetgen {

namespace {

Output Frames(const std::string& path, int w, int h, std::vector<std::string> labels, uint32_t colour)
{
    Output o;
    o.kind = Kind::Strip;
    o.path = path;
    o.w = w;
    o.h = h;
    o.frames = static_cast<int>(labels.size());
    o.text = std::move(labels);
    o.colour = colour;
    return o;
}

} // namespace

void AddPalvin2PanelAssets(std::vector<Output>& t)
{
    // Chips: the dimmed look (normal) and the lit look (pressed) are TREVIX's rows at PALVIN2's own
    // size (96 x 99, LayoutFolders.cpp); the station writes the values.
    t.push_back(Picture("helpButtonN.png", 87, 64, 0x2a4a7aff, "?"));
    t.push_back(Picture("helpButtonH.png", 87, 64, 0x4a6a9aff, "?"));
    t.push_back(Picture("helpButtonD.png", 87, 64, 0x404040ff, "?"));
    // The mini racetrack and mini table of the double-zero wheel: the background and, for every
    // number, its light in the normal and the winning look (all drawn at 41, 45).
    for (const char* dir : {"00MiniTrack/", "00MiniTable/"}) {
        // Plain: the last winning number's picture stands in its middle.
        t.push_back(Picture(std::string(dir) + "Background.png", 439, 267, 0x183020ff, ""));
        for (int n = 0; n <= 37; ++n) {
            const std::string label = n == 37 ? "00" : std::to_string(n);
            t.push_back(Picture(std::string(dir) + "normal/MiniLight-" + std::to_string(n) + ".png", 44, 30,
                                0xc0a040c0, label));
            t.push_back(Picture(std::string(dir) + "win/MiniLight-" + std::to_string(n) + ".png", 44, 30, 0xf0e060ff,
                                label));
        }
    }
    t.push_back(Picture("JackpotSelector.png", 20, 14, 0xf0d040ff, ">"));
    t.push_back(Picture("JackpotWin.png", 1280, 1024, 0x301808e0, "JACKPOT WIN"));
    t.push_back(Frames("Promo-LeftUP.png", 398, 201, {"PROMO", "PROMO .", "PROMO ..", "PROMO ..."}, 0x402860ff));
}

} // namespace assetgen
