// PNG files with text chunks: the screenshot's picture and counters written and read back (with
// the same code and independently with libpng), capacities, failures, and files that are truncated,
// corrupt or carry texts longer than the caller's buffers.
#include "support/fwk/TempDir.h"

#include "gui/TAppGuiModule.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using wsfwk_sdl2::TAppGuiModule;

namespace {

// The entries of a last-games screenshot, in their order.
const std::vector<std::pair<std::string, std::string>> kScreenshotEntries = {
    {"GAME COUNTERS:", ""},        {"Game ID", "123456"},           {"Payin Total", "1,250.00"},
    {"Payout Total", "730.50"},    {"Bets Open Balance", "500.00"}, {"Table Bet Value", "40.00"},
    {"Bets Close Balance", "460.00"}, {"Table Win Value", "72.00"}, {"Finished Balance", "532.00"},
};

// Surfaces come from SDL's allocator and must go back through SDL_FreeSurface, not delete.
// unique_ptr does not call this for a null surface.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A picture with a known pixel in three corners: red top left, green top right, blue bottom left.
Surface Picture(int w, int h)
{
    // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order. The source has an
    // alpha channel although the saved file is expected to be plain RGB.
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
    SDL_Rect r{0, 0, 1, 1};
    SDL_FillRect(s.get(), &r, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    // Each corner gets one pure channel, so swapped channels, a mirrored row or an upside-down
    // picture all change a checked pixel. Width and height must be at least 2, or a later corner
    // paints over an earlier one.
    r.x = w - 1;
    SDL_FillRect(s.get(), &r, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    r = {0, h - 1, 1, 1};
    SDL_FillRect(s.get(), &r, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    return s;
}

// The texts as libpng records (the pointers stay valid while the entries live).
std::vector<png_text> Records(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<png_text> records;
    for (const auto& e : entries) {
        // Zeroing also clears the language fields that some libpng builds have in the record.
        png_text t{};
        t.compression = PNG_TEXT_COMPRESSION_NONE;
        // png_text has non-const pointers, hence the casts; the records borrow the strings, so
        // entries must not be changed or destroyed before the records are used.
        t.key = const_cast<char*>(e.first.c_str());
        t.text = const_cast<char*>(e.second.c_str());
        t.text_length = e.second.size();
        records.push_back(t);
    }
    return records;
}

// What libpng itself reads from the file.
struct PngFile {
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0, interlace = 0;
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::array<uint8_t, 3>> corners;   // top left, top right, bottom left
};

// Reads the file without the code under test, so an error shared by SavePng and ReadPngText cannot
// hide. On false, out may be partly filled.
bool ReadWithLibpng(const std::string& path, PngFile& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports a fatal error by jumping back here, where setjmp
    // then returns non-zero. It has to stand before the reading calls, and this branch releases
    // both the structures and the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    // Reads through to the end of the file, so text chunks before and after the pixels are both
    // found by png_get_text. The identity transform leaves the rows as stored.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_get_IHDR(png, info, &out.w, &out.h, &out.depth, &out.colourType, &out.interlace, nullptr, nullptr);
    png_textp texts = nullptr;
    int n = 0;
    png_get_text(png, info, &texts, &n);
    // The texts belong to info and vanish with png_destroy_read_struct, so they are copied into
    // strings first.
    for (int i = 0; i < n; ++i)
        out.texts.emplace_back(texts[i].key, texts[i].text);
    png_bytepp rows = png_get_rows(png, info);
    auto at = [&](png_uint_32 x, png_uint_32 y) {
        // Three bytes per pixel holds only for 8-bit RGB: x = 63 starts at byte 189. The round
        // trip test checks depth and colour type separately.
        const png_bytep p = rows[y] + x * 3;
        return std::array<uint8_t, 3>{p[0], p[1], p[2]};
    };
    out.corners = {at(0, 0), at(out.w - 1, 0), at(0, out.h - 1)};
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

class PngTextTest : public ::testing::Test {
protected:
    // Writes the standard picture with the given texts and returns its path. A failed save is
    // recorded by EXPECT but does not stop the test, so the path comes back either way.
    std::string Save(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries,
                     int w = 64, int h = 48)
    {
        Surface s = Picture(w, h);
        std::vector<png_text> records = Records(entries);
        const std::string path = dir / name;
        // An empty list is passed as null with count 0, the same form as a picture saved without
        // texts.
        EXPECT_EQ(TAppGuiModule::SavePng(s.get(), path.c_str(), records.empty() ? nullptr : records.data(),
                                         static_cast<int>(records.size())),
                  0);
        return path;
    }
    // googletest builds a new fixture for each test, so each test has its own TempDir object.
    stationtest::TempDir dir{"pngtext"};
};

// The screenshot's picture and its nine counters go into an 8-bit RGB file in their order, and come
// back the same through ReadPngText and through libpng itself.
TEST_F(PngTextTest, ScreenshotRoundTrip)
{
    const std::string path = Save("shot.png", kScreenshotEntries, 1024, 768);
    PngFile file;
    ASSERT_TRUE(ReadWithLibpng(path, file));
    EXPECT_EQ(file.w, 1024u);
    EXPECT_EQ(file.h, 768u);
    EXPECT_EQ(file.depth, 8);
    EXPECT_EQ(file.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(file.interlace, PNG_INTERLACE_NONE);
    EXPECT_EQ(file.texts, kScreenshotEntries);
    ASSERT_EQ(file.corners.size(), 3u);
    EXPECT_EQ(file.corners[0], (std::array<uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(file.corners[1], (std::array<uint8_t, 3>{0, 255, 0}));
    EXPECT_EQ(file.corners[2], (std::array<uint8_t, 3>{0, 0, 255}));

    // A PNG keyword has at most 79 characters, so 80 holds it with its zero. The call below passes
    // no buffer sizes, so these arrays must be at least as large as its defaults assume.
    std::vector<std::array<char, 80>> keys(20);
    std::vector<std::array<char, 200>> texts(20);
    std::vector<png_text> records(20);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].key = keys[i].data();
        records[i].text = texts[i].data();
    }
    // The count goes in as the capacity and comes back as the number of records filled, here 20
    // and then 9.
    int count = 20;
    ASSERT_EQ(TAppGuiModule::ReadPngText(path, records.data(), &count), 0);
    // An ASSERT, because a larger count would run the loop past the end of kScreenshotEntries.
    ASSERT_EQ(count, 9);
    for (int i = 0; i < count; ++i) {
        EXPECT_STREQ(records[i].key, kScreenshotEntries[i].first.c_str());
        EXPECT_STREQ(records[i].text, kScreenshotEntries[i].second.c_str());
        EXPECT_EQ(records[i].text_length, kScreenshotEntries[i].second.size());
        EXPECT_EQ(records[i].compression, PNG_TEXT_COMPRESSION_NONE);
    }

    std::vector<TAppGuiModule::PngTextEntry> entries;
    // The string form takes its limit by value: with 4 it keeps the first four of the nine
    // entries, so index 3 is the last one kept.
    ASSERT_EQ(TAppGuiModule::ReadPngText(path, entries, 4), 0);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].key, "Payout Total");
    EXPECT_EQ(entries[3].text, "730.50");
}

struct CapacityCase {
    int entries;
    int capacity;
    int filled;
};

TEST_F(PngTextTest, TheCountIsTheSmallerOfCapacityAndEntries)
{
    // Neither a capacity of 0 nor a file without texts is an error: both return 0 with a count of
    // 0.
    const CapacityCase cases[] = {{9, 20, 9}, {9, 4, 4}, {9, 0, 0}, {0, 20, 0}};
    for (const CapacityCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, capacity " << c.capacity);
        std::vector<std::pair<std::string, std::string>> entries(kScreenshotEntries.begin(),
                                                                  kScreenshotEntries.begin() + c.entries);
        const std::string path = Save("count" + std::to_string(c.entries) + ".png", entries);
        // Zeroed so that a record left alone still starts with '\0'. A PNG keyword has at least
        // one character, so a written key would show in its first byte.
        char keys[20][80] = {};
        char texts[20][200] = {};
        png_text records[20] = {};
        for (int i = 0; i < 20; ++i) {
            records[i].key = keys[i];
            records[i].text = texts[i];
        }
        int count = c.capacity;
        EXPECT_EQ(TAppGuiModule::ReadPngText(path, records, &count), 0);
        EXPECT_EQ(count, c.filled);
        for (int i = c.filled; i < 20; ++i)
            EXPECT_EQ(keys[i][0], '\0') << "record " << i << " beyond the count was written";
    }
}

// A key or text longer than the caller's buffer is cut to it, with its zero; nothing after the
// buffer is touched.
TEST_F(PngTextTest, LongTextsAreCutToTheCallersBuffers)
{
    const std::string longText(300, 'x');
    const std::string longKey(79, 'k');
    const std::string path = Save("long.png", {{longKey, longText}, {"Game ID", "7"}});
    // Char arrays are laid out without padding, so the first byte written past key or text lands
    // in the guard behind it.
    struct Guarded {
        char key[16];
        char keyGuard[8];
        char text[200];
        char textGuard[8];
    } g[2];
    // Filling the buffers too makes a missing terminator visible: the string would run on into '#'
    // characters and fail the comparison.
    std::memset(g, '#', sizeof(g));
    png_text records[2] = {};
    for (int i = 0; i < 2; ++i) {
        records[i].key = g[i].key;
        records[i].text = g[i].text;
    }
    int count = 2;
    // The sizes include the zero, so 16 and 200 leave 15 and 199 characters. The text length
    // reported for the cut record is the 199 kept, not the 300 in the file.
    ASSERT_EQ(TAppGuiModule::ReadPngText(path, records, &count, sizeof(g[0].key), sizeof(g[0].text)), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::string(g[0].key), longKey.substr(0, 15));
    EXPECT_EQ(std::string(g[0].text), longText.substr(0, 199));
    EXPECT_EQ(records[0].text_length, 199u);
    EXPECT_STREQ(g[1].key, "Game ID");
    EXPECT_STREQ(g[1].text, "7");
    // The guards hold no zero, so the strings are built with an explicit length of 8.
    for (const Guarded& one : g) {
        EXPECT_EQ(std::string(one.keyGuard, 8), "########");
        EXPECT_EQ(std::string(one.textGuard, 8), "########");
    }
    // The string form keeps them whole.
    std::vector<TAppGuiModule::PngTextEntry> entries;
    ASSERT_EQ(TAppGuiModule::ReadPngText(path, entries, 10), 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, longKey);
    EXPECT_EQ(entries[0].text, longText);
}

TEST_F(PngTextTest, APictureWithoutTextsHasNoTextChunks)
{
    Surface s = Picture(16, 16);
    const std::string path = dir / "plain.png";
    ASSERT_EQ(TAppGuiModule::SavePng(s.get(), path.c_str(), nullptr, 0), 0);
    PngFile file;
    ASSERT_TRUE(ReadWithLibpng(path, file));
    EXPECT_TRUE(file.texts.empty());
    EXPECT_EQ(file.corners[0], (std::array<uint8_t, 3>{255, 0, 0}));
}

// Broken files come back as -1 with a message; the program goes on (libpng's error path would
// otherwise end it).
TEST_F(PngTextTest, TruncatedOrCorruptFilesAreReportedNotFatal)
{
    const std::string good = Save("good.png", kScreenshotEntries);
    std::string bytes;
    {
        // The inner scope closes the stream after reading; binary mode keeps the bytes unchanged
        // on every platform.
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A PNG starts with an 8-byte signature, then the header chunk: length and type in bytes 8 to
    // 15, 13 data bytes from 16, and its checksum in bytes 29 to 32. A cut at 20 therefore falls
    // inside the header data, and replacing byte 29 changes only the checksum.
    struct Broken {
        const char* name;
        std::string content;
    } cases[] = {
        {"cut inside the header", bytes.substr(0, 20)},
        {"cut inside the texts", bytes.substr(0, 60)},
        {"signature only", bytes.substr(0, 8)},
        {"not a PNG", std::string(200, 'z')},
        {"empty", ""},
        {"bad header checksum", bytes.substr(0, 29) + '\x01' + bytes.substr(30)},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "broken.png";
        // The temporary stream is closed at the end of this statement, so the content is on file
        // before it is read. Truncation keeps a longer earlier case from leaving its tail behind.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        char key[80] = "untouched", text[200] = "untouched";
        png_text record{};
        record.key = key;
        record.text = text;
        int count = 1;
        // The message is captured and discarded, since only the return code matters here.
        // googletest allows one stdout capture at a time, so each must be fetched before the next
        // begins.
        testing::internal::CaptureStdout();
        EXPECT_EQ(TAppGuiModule::ReadPngText(path, &record, &count), -1);
        testing::internal::GetCapturedStdout();
        std::vector<TAppGuiModule::PngTextEntry> entries;
        testing::internal::CaptureStdout();
        EXPECT_EQ(TAppGuiModule::ReadPngText(path, entries, 10), -1);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(entries.empty());
    }
}

TEST_F(PngTextTest, FailuresGiveTheirCodes)
{
    Surface s = Picture(8, 8);
    // The record has no buffers, which is enough here because reading fails before a text could be
    // copied.
    png_text record{};
    int count = 1;
    // The path is a temporary that lives until the end of the full statement, so the pointer stays
    // valid during the call.
    EXPECT_EQ(TAppGuiModule::SavePng(nullptr, (dir / "x.png").c_str(), nullptr, 0), -7);
    EXPECT_EQ(TAppGuiModule::SavePng(s.get(), nullptr, nullptr, 0), -6);

    const std::string missingDir = dir / "no/such/dir/x.png";
    testing::internal::CaptureStdout();
    EXPECT_EQ(TAppGuiModule::SavePng(s.get(), missingDir.c_str(), nullptr, 0), -3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error opening file: No such file or directory.\n");
    // SavePng does not create missing directories, so nothing may exist at that path afterwards.
    EXPECT_FALSE(std::filesystem::exists(missingDir));

    const std::string missing = dir / "missing.png";
    testing::internal::CaptureStdout();
    EXPECT_EQ(TAppGuiModule::ReadPngText(missing, &record, &count), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can not load " + missing + "\n");
    EXPECT_EQ(TAppGuiModule::ReadPngText(missing, nullptr, &count), -1);
    EXPECT_EQ(TAppGuiModule::ReadPngText(missing, &record, nullptr), -1);
}

} // namespace
