// The generated demo artwork: every file of the table is there and loads at its size, the
// TrueType copies open, the pictures the station writes on carry no text of their own, the
// highlight marks leave what lies under them seen, black number tiles stand out of the statistics
// windows' dark ground, skins and number lights leave the places the
// layouts' widgets take (or lack), and the generator writes the same bytes every time.
#include "AssetTable.h"
#include "PanelParts.h"
#include "Writers.h"
#include "support/gui/Pictures.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using assetgen::Kind;
using assetgen::Output;

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int Attribute(const std::string& element, const char* name)
{
    std::smatch m;
    if (std::regex_search(element, m, std::regex(std::string(" ") + name + "=\"(-?[0-9]+)\"")))
        return std::stoi(m[1]);
    return -1;
}

std::string Text(const std::string& element, const char* name)
{
    std::smatch m;
    if (std::regex_search(element, m, std::regex(std::string(" ") + name + "=\"([^\"]*)\"")))
        return m[1];
    return {};
}

// The image loads and has the size; the reason when not.
testing::AssertionResult LoadsAtSize(const fs::path& file, int w, int h)
{
    SDL_Surface* s = IMG_Load(file.c_str());
    if (s == nullptr)
        return testing::AssertionFailure() << file << " does not load: " << IMG_GetError();
    const bool ok = s->w == w && s->h == h;
    const int sw = s->w;
    const int sh = s->h;
    SDL_FreeSurface(s);
    if (!ok)
        return testing::AssertionFailure() << file << " is " << sw << " x " << sh << ", not " << w << " x " << h;
    return testing::AssertionSuccess();
}

class AssetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TTF_Init(); }
    const fs::path root = guitest::GeneratedResourceDir();
};

TEST_F(AssetsTest, EveryFileOfTheTableLoadsAtItsSize)
{
    ASSERT_FALSE(assetgen::Outputs().empty());
    for (const Output& row : assetgen::Outputs()) {
        SCOPED_TRACE(row.path);
        for (const std::string& file : row.Files()) {
            if (row.kind != Kind::Link) {
                ASSERT_TRUE(fs::is_regular_file(root / file)) << file << " was not generated";
            }
        }
        switch (row.kind) {
        case Kind::Picture:
        case Kind::Skin:
        case Kind::Strip:
        case Kind::Help:
        case Kind::ConsoleFont: EXPECT_TRUE(LoadsAtSize(root / row.path, row.ImageWidth(), row.ImageHeight())); break;
        case Kind::Atlas: {
            const std::string xml = Read(root / (row.path + ".xml"));
            std::smatch m;
            ASSERT_TRUE(std::regex_search(xml, m, std::regex("<TextureAtlas[^>]*>")));
            const fs::path image = (root / row.path).parent_path() / Text(m[0], "imagePath");
            EXPECT_TRUE(LoadsAtSize(image, row.ImageWidth(), row.ImageHeight()));
            int sprites = 0;
            const std::regex sprite("<sprite [^>]*>");
            for (auto it = std::sregex_iterator(xml.begin(), xml.end(), sprite); it != std::sregex_iterator(); ++it) {
                const std::string s = it->str();
                EXPECT_LE(Attribute(s, "x") + Attribute(s, "w"), row.ImageWidth()) << s;
                EXPECT_LE(Attribute(s, "y") + Attribute(s, "h"), row.ImageHeight()) << s;
                ++sprites;
            }
            EXPECT_EQ(sprites, row.frames);
            break;
        }
        case Kind::BitmapFont: {
            const std::string fnt = Read(root / (row.path + ".fnt"));
            std::smatch common;
            std::smatch page;
            ASSERT_TRUE(std::regex_search(fnt, common, std::regex("<common [^>]*>")));
            ASSERT_TRUE(std::regex_search(fnt, page, std::regex("<page [^>]*>")));
            EXPECT_GT(Attribute(common[0], "lineHeight"), 0);
            const fs::path image = (root / row.path).parent_path() / Text(page[0], "file");
            EXPECT_TRUE(LoadsAtSize(image, Attribute(common[0], "scaleW"), Attribute(common[0], "scaleH")));
            for (int id : {int{'0'}, int{'9'}, int{'A'}, int{'z'}, 0x103, 0x219})
                EXPECT_NE(fnt.find("<char id=\"" + std::to_string(id) + "\""), std::string::npos) << id;
            break;
        }
        case Kind::Sound: {
            SDL_AudioSpec format{};
            Uint8* buffer = nullptr;
            Uint32 length = 0;
            ASSERT_NE(SDL_LoadWAV((root / row.path).c_str(), &format, &buffer, &length), nullptr) << SDL_GetError();
            EXPECT_EQ(format.freq, 22050);
            EXPECT_EQ(format.channels, 1);
            EXPECT_EQ(length, static_cast<Uint32>(22050 * row.ms / 1000 * 2));
            SDL_FreeWAV(buffer);
            break;
        }
        case Kind::Text: EXPECT_EQ(Read(root / row.path), row.text.at(0)); break;
        case Kind::Clip: EXPECT_GT(fs::file_size(root / row.path), 1000u); break;   // played by the video tests
        case Kind::TrueType: {
            TTF_Font* font = TTF_OpenFont((root / row.path).c_str(), 20);
            ASSERT_NE(font, nullptr) << TTF_GetError();
            int w = 0;
            TTF_SizeUTF8(font, "Ab \xc4\x83\xc8\x99", &w, nullptr);
            EXPECT_GT(w, 0);
            TTF_CloseFont(font);
            break;
        }
        case Kind::Link:
            // A link leads to the shared file or folder it names, relative to where it stands.
            EXPECT_TRUE(fs::is_symlink(root / row.path)) << row.path;
            EXPECT_TRUE(fs::exists(root / row.path)) << row.path << " leads nowhere";
            break;
        }
    }
}

using guitest::ColoursIn;
using guitest::LoadRgba;
using guitest::Picture;

// The colours inside each frame's two-pixel border, counted: one colour is a plain fill, more is
// a label drawn on it. frameW x frameH frames in a row.
std::vector<size_t> ColoursPerFrame(const fs::path& file, int frameW, int frameH)
{
    std::vector<size_t> counts;
    const Picture s = LoadRgba(file);
    if (!s)
        return counts;
    for (int x0 = 0; x0 + frameW <= s->w; x0 += frameW)
        counts.push_back(ColoursIn(*s, SDL_Rect{x0 + 2, 2, frameW - 4, frameH - 4}).size());
    return counts;
}

// The board writes the stake on a placed chip (a 5 on a chip labelled "c4" read "45"), the boxes
// and buttons their texts: those pictures are plain. Pictures that show something the station
// does not write keep their labels.
TEST_F(AssetsTest, ThePicturesTheStationWritesOnCarryNoTextOfTheirOwn)
{
    struct Case {
        const char* file;
        int frameW, frameH;
        bool stationWrites;
    };
    const Case cases[] = {
        {"chips0.png", 50, 50, true},
        {"chips4.png", 50, 50, true},
        {"chips.png", 50, 50, true},
        {"chips_countdown.png", 50, 50, true},
        {"IndicoPremioPanel.png", 60, 24, true},
        {"MsgPanel.png", 640, 240, true},
        {"PopupMsgPanel.png", 296, 40, true},
        {"PlayerSelectButtonN.png", 148, 80, true},
        {"PlayerSelectPanel.png", 801, 240, true},
        {"chipX_N.png", 95, 100, false},
        {"Logo.png", 300, 120, false},
        {"WinNumber/17.png", 96, 95, false},
        {"TextImages/11/609N.png", 148, 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<size_t> counts = ColoursPerFrame(root / c.file, c.frameW, c.frameH);
        ASSERT_FALSE(counts.empty()) << "does not load";
        for (size_t frame = 0; frame < counts.size(); ++frame) {
            if (c.stationWrites)
                EXPECT_EQ(counts[frame], 1u) << "frame " << frame << " has a label";
            else
                EXPECT_GT(counts[frame], 1u) << "frame " << frame << " lost its label";
        }
    }
}

// The frames of a strip (frames w x h in a row) or of an atlas (its description's sprites).
std::vector<SDL_Rect> Frames(const fs::path& root, const Output& row)
{
    std::vector<SDL_Rect> frames;
    if (row.kind == Kind::Strip) {
        for (int i = 0; i < row.frames; ++i)
            frames.push_back(row.vertical ? SDL_Rect{0, i * row.h, row.w, row.h} : SDL_Rect{i * row.w, 0, row.w, row.h});
        return frames;
    }
    const std::string xml = Read(root / (row.path + ".xml"));
    const std::regex sprite("<sprite [^>]*>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), sprite); it != std::sregex_iterator(); ++it)
        frames.push_back(SDL_Rect{Attribute(it->str(), "x"), Attribute(it->str(), "y"), Attribute(it->str(), "w"),
                                  Attribute(it->str(), "h")});
    return frames;
}

std::string ImageOf(const Output& row) { return row.kind == Kind::Atlas ? row.path + ".png" : row.path; }

const Output* RowOf(const std::string& path)
{
    for (const Output& row : assetgen::Outputs())
        if (row.path == path)
            return &row;
    return nullptr;
}

// Marks drawn over or under what the player must read: the board's chip cursor lies under the
// chip on the cell last touched (a red square labelled "1", "5", ... showed round every chip
// smaller than it, a second chip or a red frame); QUENDO's chip glow behind the chosen chip (a
// labelled tile stood out of it) and its jackpot animations over the whole jackpot panel, which
// begins 22 pixels above the screen (a labelled tile at the panel's corner stood half above the
// screen). Each frame draws only inside a centred area and nothing inside a smaller one (a
// label, or a face over the chip or the pots).
TEST_F(AssetsTest, HighlightMarksLeaveWhatLiesUnderThemSeen)
{
    struct Case {
        const char* path;
        int onlyWithinW, onlyWithinH;   // nothing drawn outside this centred area
        int clearW, clearH;             // nothing drawn inside this centred area
    };
    const Case cases[] = {
        // Inside the smallest chip of any layout (35), under the chip on its cell.
        {"CurrentChips.png", 35, 35, 0, 0},
        // Round the chosen chip's disc (108 in its 145 place), never over it.
        {"Chips/Animation/Chip01", 145, 145, 76, 76},
        {"Chips/Animation/Chip03", 145, 145, 76, 76},
        // Below the panel's top 22 rows and clear of the pots in its middle.
        {"Jackpot/JackpotGame/JackpotGame", 656, 156, 600, 100},
        {"Jackpot/JackpotGame/JackpotGameGold", 656, 156, 600, 100},
        {"Jackpot/Bet/BetSilver", 656, 156, 600, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Output* row = RowOf(c.path);
        ASSERT_NE(row, nullptr);
        const Picture s = LoadRgba(root / ImageOf(*row));
        ASSERT_TRUE(s) << IMG_GetError();
        const std::vector<SDL_Rect> frames = Frames(root, *row);
        ASSERT_EQ(static_cast<int>(frames.size()), row->frames);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].w, row->w) << "frame " << i << " is stored turned";
            const int onlyW = c.onlyWithinW, onlyH = c.onlyWithinH, clearW = c.clearW, clearH = c.clearH;
            int outside = 0, inside = 0, drawn = 0;
            for (int y = 0; y < frames[i].h; ++y) {
                const auto* pixels = static_cast<const Uint8*>(s->pixels) + (frames[i].y + y) * s->pitch;
                for (int x = 0; x < frames[i].w; ++x) {
                    if (pixels[(frames[i].x + x) * 4 + 3] == 0)
                        continue;
                    ++drawn;
                    const int dx = std::abs(2 * x + 1 - frames[i].w), dy = std::abs(2 * y + 1 - frames[i].h);
                    outside += dx > onlyW || dy > onlyH;
                    inside += dx < clearW && dy < clearH;
                }
            }
            EXPECT_GT(drawn, 0) << "frame " << i << " shows nothing";
            EXPECT_EQ(outside, 0) << "frame " << i << " draws outside its centred " << onlyW << " x " << onlyH;
            EXPECT_EQ(inside, 0) << "frame " << i << " draws inside its centred " << clearW << " x " << clearH;
        }
    }
}

// The skins paint a button's face only where the layout makes the button: PALVIN2's three series
// buttons beside the crown exist on a double-zero wheel alone (the racetrack view's wide bets
// stand there in both), and the single-zero board showed three blank faces.
TEST_F(AssetsTest, PalvinTwosSeriesFacesOnlyWhereItsButtonsAre)
{
    constexpr int kPalvin2 = 3;
    struct Case {
        bool doubleZero, track;
        bool faces;
    };
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doubleZero ? "double zero" : "single zero") + (c.track ? ", racetrack" : ", table"));
        int faces = 0;
        for (const assetgen::PanelPart& part : assetgen::PanelParts(kPalvin2, c.doubleZero, c.track))
            faces += part.y == 916 && (part.x == 8 || part.x == 113 || part.x == 218);
        EXPECT_EQ(faces, c.faces ? 3 : 0);
        // The crown's face (323) is there in every case.
        int crown = 0;
        for (const assetgen::PanelPart& part : assetgen::PanelParts(kPalvin2, c.doubleZero, c.track))
            crown += part.x == 323 && part.y == 916;
        EXPECT_EQ(crown, 1);
    }
}

// MARLET's number lights (a 329 x 329 picture per light, only its spot drawn, at 347, 414) lie
// round START (470, 535, 85 x 84) and clear of the chips' row below them (eraser and chip 1 at
// 505 and 591, 674, 85 x 85: the ring's foot lay under them, numbers 10, 23 and 8 unseen), none
// over another.
TEST_F(AssetsTest, MarletsNumberLightsLieClearOfTheChipsAndOfStart)
{
    const SDL_Rect keepClear[] = {{470, 535, 85, 84}, {505, 674, 85, 85}, {591, 674, 85, 85}};
    for (const char* base : {"Elipsa/elipsa", "00Elipsa/elipsa"}) {
        SCOPED_TRACE(base);
        std::vector<SDL_Rect> lights;
        for (const Output& row : assetgen::Outputs())
            if (row.path.rfind(base, 0) == 0 && row.path.size() > 5 && row.path.substr(row.path.size() - 5) == "b.gif")
                lights.push_back(SDL_Rect{347 + row.cellX, 414 + row.cellY, row.cellW, row.cellH});
        ASSERT_EQ(lights.size(), std::string(base)[0] == '0' ? 38u : 37u);
        for (size_t i = 0; i < lights.size(); ++i) {
            for (const SDL_Rect& clear : keepClear)
                EXPECT_FALSE(SDL_HasIntersection(&lights[i], &clear))
                    << "light " << i + 1 << " at " << lights[i].x << "," << lights[i].y << " meets the widget at "
                    << clear.x << "," << clear.y;
            // Round lights: their centres at least a light's width apart.
            for (size_t j = i + 1; j < lights.size(); ++j)
                EXPECT_GE(std::hypot(lights[i].x - lights[j].x, lights[i].y - lights[j].y), lights[i].w)
                    << "lights " << i + 1 << " and " << j + 1;
        }
    }
}

// MARLET's START (470, 535, 85 x 84) shows the round's winning number, written by the station in
// its middle, from the number until the next bets: the face's own "START" stands along its top
// and the middle is plain (a centred "START" under the number read "ST27RT"). The face looks the
// same whether the button is pressed, and on both wheels.
TEST_F(AssetsTest, MarletsStartLeavesItsMiddleToTheWinningNumber)
{
    const SDL_Rect top{472, 538, 81, 25};
    const SDL_Rect middle{472, 565, 81, 40};
    for (const char* skin : {"Screen1024_normal.png", "Screen1024_hover.png", "00_Screen1024_normal.png"}) {
        SCOPED_TRACE(skin);
        const Picture face = LoadRgba(root / "layouts" / "MARLET" / skin);
        ASSERT_TRUE(face) << IMG_GetError();
        EXPECT_GT(ColoursIn(*face, top).size(), 1u) << "no \"START\" along the top";
        EXPECT_EQ(ColoursIn(*face, middle).size(), 1u) << "something painted where the number goes";
    }
}

// A pixel of a picture.
guitest::Colour PixelAt(const SDL_Surface& s, int x, int y)
{
    const auto* p = static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The statistics windows lay their black number tiles a few pixels apart on a dark ground; with a
// border darker than the tile, neither the tile's edge nor the gap showed, and a row of black
// numbers read as one ("35 28 26" as "352826"). Every black tile a window draws, at the layout's
// own size, has an edge that stands out of the window's ground, round a middle that stays black.
TEST_F(AssetsTest, BlackNumberTilesStandOutOfTheStatisticsWindowsGround)
{
    struct Window {
        const char* layout;
        const char* background;
        std::vector<const char*> tiles;
    };
    const Window windows[] = {
        {"TREVIX", "StatisticsWindow.png", {"statisticNumBlk.png", "statisticNumBlkLast.png"}},
        {"TREVIX", "00_StatisticsWindow.png", {"statisticNumBlk.png"}},
        {"PALVIN", "StatisticsWindow.png", {"BlkNum.png", "BlkNumL.png"}},
        {"OSKEL", "StatisticsWindow.png", {"BlkNum.png", "BlkNumL.png"}},
        {"SIVRO", "StatisticsWindow.png", {"BlkNum.png", "BlkNumL.png"}},
        {"KORVA", "StatisticsWindow.png", {"BlkNumL_empty.png"}},
        {"KORVA", "StatisticsWindow2.png", {"BlkNum_data.png"}},
        {"PALVIN2", "StatisticsWindow.png", {"BlkNumL_empty.png"}},
        {"PALVIN2", "StatisticsWindow2.png", {"BlkNum_empty.png"}},
        {"QUENDO", "ExtendedStatistic/BG.png",
         {"LastNumbers/LastNumberBlackSmall.png", "LastNumbers/LastNumberBlackBig.png"}},
    };
    const guitest::Colour black{0, 0, 0, 255};
    for (const Window& window : windows) {
        const fs::path folder = root / "layouts" / window.layout;
        const Picture background = LoadRgba(folder / window.background);
        ASSERT_TRUE(background) << window.layout << "/" << window.background << ": " << IMG_GetError();
        // The window's ground inside its border, clear of anything written in its middle.
        const guitest::Colour ground = PixelAt(*background, 20, 20);
        for (const char* file : window.tiles) {
            SCOPED_TRACE(std::string(window.layout) + "/" + file + " on " + window.background);
            const Picture tile = LoadRgba(folder / file);
            ASSERT_TRUE(tile) << IMG_GetError();
            const int w = tile->w, h = tile->h;
            const SDL_Point edges[] = {{0, h / 2}, {w - 1, h / 2}, {w / 2, 0}, {w / 2, h - 1}, {1, h / 3}, {w - 2, h / 3}};
            for (const SDL_Point& at : edges)
                EXPECT_GE(guitest::Contrast(PixelAt(*tile, at.x, at.y), ground), 3.0)
                    << "the edge at " << at.x << "," << at.y << " is " << PixelAt(*tile, at.x, at.y) << " on "
                    << ground;
            EXPECT_LT(guitest::Contrast(PixelAt(*tile, w / 2, h / 2), black), 1.3) << "the tile's middle is black";
        }
    }
}

TEST_F(AssetsTest, TheGeneratorWritesTheSameBytesEveryTime)
{
    const fs::path first = fs::path(testing::TempDir()) / "assets_first";
    const fs::path second = fs::path(testing::TempDir()) / "assets_second";
    fs::remove_all(first);
    fs::remove_all(second);
    // One row of each kind (the large pictures would only make it slower).
    std::vector<const Output*> sample;
    for (Kind kind : {Kind::Picture, Kind::Strip, Kind::Atlas, Kind::BitmapFont, Kind::Sound, Kind::TrueType})
        for (const Output& row : assetgen::Outputs())
            if (row.kind == kind) {
                sample.push_back(&row);
                break;
            }
    ASSERT_EQ(sample.size(), 6u);
    for (const Output* row : sample) {
        std::string error;
        ASSERT_TRUE(assetgen::Write(*row, first.string(), error)) << error;
        ASSERT_TRUE(assetgen::Write(*row, second.string(), error)) << error;
        for (const std::string& file : row->Files()) {
            const std::string a = Read(first / file);
            EXPECT_FALSE(a.empty()) << file;
            EXPECT_TRUE(a == Read(second / file)) << file << " differs between two runs";
            EXPECT_TRUE(a == Read(root / file)) << file << " differs from the build's copy";
        }
    }
    fs::remove_all(first);
    fs::remove_all(second);
}

} // namespace
