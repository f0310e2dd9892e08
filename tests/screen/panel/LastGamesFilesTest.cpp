// The ring of last-games pictures: slots, the PNG a save writes (read back with libpng), the links
// by game id and their pruning, in temporary old-games directories.
#include "screen/panels/LastGamesFiles.h"
#include "support/fwk/TempDir.h"

#include <png.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Checks the slot arithmetic, the symbolic links and the PNG output of the last-games ring against
// real files. Tables of cases drive the slot and link tests, while the save test fills one job,
// has it written, and reads the result back through libpng into a plain struct for comparison.
// Each directory lives under a temporary one, and MakeDirectories must run before links or
// pictures are put there.
struct SlotCase {
    int64_t last;
    int ring;
    int slot;
};

// The next slot is the last one plus one, modulo the ring: 3999 in a ring of 4000 gives 0, and 4
// in a ring of 5 gives 0. A negative last slot starts again at 0. A ring of 0 or -3 counts as
// 4000, so 12 leads to 13.
TEST(LastGamesRing, NextSlotWrapsAndTreatsBadValues)
{
    const SlotCase cases[] = {
        {3999, 4000, 0}, {999, 4000, 1000}, {0, 4000, 1}, {-1, 4000, 0}, {-7, 4000, 0},
        {4, 5, 0},       {12, 0, 13},       {12, -3, 13}, {0, 1, 0},
    };
    for (const SlotCase& c : cases)
        EXPECT_EQ(lastgames::NextSlot(c.last, c.ring), c.slot) << c.last << " ring " << c.ring;
    EXPECT_EQ(lastgames::RingSize(0), 4000);
    EXPECT_EQ(lastgames::RingSize(-5), 4000);
    EXPECT_EQ(lastgames::RingSize(500), 500);
}

// Lists the entries themselves without following them, so a link whose target does not exist is
// still counted; fs::exists would report such a link as absent.
std::set<std::string> Names(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

struct LinkCase {
    const char* dirName;
    uint64_t gameId;
    int ring;
    // False for game 4000 in a ring of 4000: the id one ring back is 0, and the links of game 0
    // are expected to stay.
    bool oldLinksRemoved;
};

TEST(LastGamesRing, LinksByGameAndPruningWithoutAShell)
{
    const LinkCase cases[] = {
        {"old_games", 4005, 4000, true},
        {"old_games", 4000, 4000, false},
        {"old games; touch pwned", 4005, 4000, true},
        {"$(touch pwned)", 4005, 4000, true},
        {"old_games", lastgames::kNoRound, 4000, true},   // a kiosk picture: the id with all bits set
    };
    for (const LinkCase& c : cases) {
        // A fresh directory for each case, since several cases share a name and a game id and
        // would otherwise see each other's links.
        stationtest::TempDir temp("lastgames");
        const std::string dir = temp.path() + "/" + c.dirName;
        ASSERT_TRUE(lastgames::MakeDirectories(dir));
        // The links of the round ring ids back, a look-alike of another game, and a non-picture.
        const uint64_t old = c.gameId - static_cast<uint64_t>(c.ring);
        for (const std::string& name : {"G" + std::to_string(old) + "_0.png", "G" + std::to_string(old) + "_1.png",
                                        "G" + std::to_string(old) + "0_0.png", "G" + std::to_string(old) + "_0.txt"})
            ASSERT_EQ(symlink("./../1.png", (dir + "/byGID/" + name).c_str()), 0) << name;
        lastgames::MakeLinks(dir, 17, c.gameId, 1, c.ring);
        lastgames::MakeLinks(dir, 17, c.gameId, 1, c.ring);   // again: the links are replaced

        const std::string game = std::to_string(c.gameId);
        EXPECT_EQ(fs::read_symlink(dir + "/byGID/G" + game + "_1.png").string(), "./../17.png") << c.dirName;
        // read_symlink returns the stored text without resolving it, so neither picture has to
        // exist here.
        EXPECT_EQ(fs::read_symlink(dir + "/cyl_shoot_17.png").string(), "./../cylinder_shoots/game_" + game + "_1.png");
        const std::set<std::string> left = Names(dir + "/byGID");
        const bool removed = left.count("G" + std::to_string(old) + "_0.png") == 0 &&
                             left.count("G" + std::to_string(old) + "_1.png") == 0;
        EXPECT_EQ(removed, c.oldLinksRemoved) << c.dirName << " game " << c.gameId;
        EXPECT_EQ(left.count("G" + std::to_string(old) + "0_0.png"), 1u) << "another game's link stays";
        EXPECT_EQ(left.count("G" + std::to_string(old) + "_0.txt"), 1u);
        EXPECT_FALSE(fs::exists(temp.path() + "/pwned")) << "a directory name ran as a command";
        // A shell command would create its file in the working directory of the test process,
        // hence this second look outside the temporary directory.
        EXPECT_FALSE(fs::exists("pwned"));
    }
}

// The starting sizes and types are values no valid PNG has, so a file that cannot be opened fails
// the comparisons.
struct PngFacts {
    png_uint_32 width = 0, height = 0;
    int colourType = -1, bitDepth = 0, interlace = -1;
    std::vector<std::pair<std::string, std::string>> texts;
    std::array<uint8_t, 3> firstPixel{0, 0, 0};
};

PngFacts ReadBack(const std::string& path)
{
    PngFacts facts;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return facts;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a non-zero value, which skips the reading
    // and goes on to the cleanup.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        facts.width = png_get_image_width(png, info);
        facts.height = png_get_image_height(png, info);
        facts.colourType = png_get_color_type(png, info);
        facts.bitDepth = png_get_bit_depth(png, info);
        facts.interlace = png_get_interlace_type(png, info);
        png_textp texts = nullptr;
        int count = 0;
        // The text array belongs to the info struct, so its strings are copied before that is
        // destroyed. png_read_info stops at the image data, so only chunks written ahead of the
        // pixels are found.
        png_get_text(png, info, &texts, &count);
        for (int i = 0; i < count; ++i)
            facts.texts.emplace_back(texts[i].key, texts[i].text != nullptr ? texts[i].text : "");
        std::vector<uint8_t> row(png_get_rowbytes(png, info));
        // One row is enough for the first pixel. No transformation is set, so the bytes come as
        // stored: red, green, blue for an RGB file.
        png_read_row(png, row.data(), nullptr);
        facts.firstPixel = {row[0], row[1], row[2]};
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return facts;
}

TEST(LastGamesRing, SaveWritesRgbPictureWithItsChunksInOrderAndTheLinks)
{
    stationtest::TempDir temp("lastgames");
    const std::string dir = temp.path() + "/old";
    ASSERT_TRUE(lastgames::MakeDirectories(dir));
    lastgames::SaveJob job;
    // The source has 32 bits per pixel with alpha, whereas the file must be 8-bit RGB, so the test
    // also covers the conversion and the channel order.
    job.picture = lastgames::SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(job.picture);
    SDL_FillRect(job.picture.get(), nullptr, SDL_MapRGB(job.picture->format, 0, 0, 0));
    SDL_Rect marker{0, 0, 4, 4};
    // Three different channel values on black: swapped channels or a picture turned upside down
    // would change the first pixel.
    SDL_FillRect(job.picture.get(), &marker, SDL_MapRGB(job.picture->format, 250, 10, 20));
    job.chunks = {{"GAME COUNTERS:", ""},          {"Game ID", "4005"},
                  {"Payin Total", "1.234,50EUR"}, {"Payout Total", "0,00EUR"},
                  {"Bets Open Balance", "N/A"},   {"Table Bet Value", "5,00EUR"},
                  {"Bets Close Balance", "N/A"},  {"Table Win Value", "0,00EUR"},
                  {"Finished Balance", "N/A"}};
    job.dir = dir;
    job.slot = 3;
    job.gameId = 4005;
    job.pictureCount = 1;
    job.final = true;
    ASSERT_EQ(lastgames::WriteJob(job), 0);

    const PngFacts facts = ReadBack(dir + "/3.png");
    EXPECT_EQ(facts.width, 64u);
    EXPECT_EQ(facts.height, 48u);
    EXPECT_EQ(facts.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(facts.bitDepth, 8);
    EXPECT_EQ(facts.interlace, PNG_INTERLACE_NONE);
    // Compares keys, texts and order together, including the heading whose text is empty.
    EXPECT_EQ(facts.texts, job.chunks);
    EXPECT_EQ(facts.firstPixel, (std::array<uint8_t, 3>{250, 10, 20})) << "the top-left marker stays top-left";
    EXPECT_EQ(fs::read_symlink(dir + "/byGID/G4005_1.png").string(), "./../3.png");

    // A write that fails (no directory) still makes no crash and reports the failure.
    job.dir = temp.path() + "/missing";
    EXPECT_NE(lastgames::WriteJob(job), 0);
}

} // namespace
