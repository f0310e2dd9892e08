// PNG files with text chunks: the last-games screenshots are saved with the round's counters as
// text, and the history view reads the counters back. No module state and no renderer are used,
// so both run on any thread (the screenshots on a thread of their own).
#include "gui/TAppGuiModule.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace wsfwk_sdl2 {

namespace {

// libpng's errors leave through the recovery point; its warnings go where the GUI's messages go.
void PngWarning(png_structp, png_const_charp message) { std::printf("libpng warning: %s\n", message); }
void PngError(png_structp png, png_const_charp message)
{
    std::printf("libpng error: %s\n", message);
    png_longjmp(png, 1);
}

// Copies at most capacity - 1 bytes and the terminating zero; the number of bytes copied.
size_t BoundedCopy(char* target, size_t capacity, const char* source, size_t length)
{
    if (target == nullptr || capacity == 0)
        return 0;
    const size_t n = source == nullptr ? 0 : std::min(length, capacity - 1);
    if (n > 0)
        std::memcpy(target, source, n);
    target[n] = '\0';
    return n;
}

// Opens the file and reads its information up to the image data; calls use(text, n) with the
// file's text entries. -1 when the file cannot be opened or read.
template <class Use>
int ReadTextChunks(const std::string& path, Use use)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::printf("Can not load %s\n", path.c_str());
        return -1;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_read_struct(png != nullptr ? &png : nullptr, nullptr, nullptr);
        std::fclose(file);
        return -1;
    }
    // A truncated or corrupt file comes back here instead of ending the program.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return -1;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_textp texts = nullptr;
    int n = 0;
    png_get_text(png, info, &texts, &n);
    use(texts, n);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return 0;
}

} // namespace

int TAppGuiModule::SavePng(SDL_Surface* surface, const char* path, png_text* texts, int count)
{
    if (surface == nullptr)
        return -7;
    if (path == nullptr)
        return -6;
    // Blue, green, red in memory (red in bits 16 to 23); written swapped, so the file holds RGB.
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_BGR24, 0);
    if (copy == nullptr) {
        std::printf("SavePng: cannot convert the picture for %s: %s\n", path, SDL_GetError());
        return -2;
    }
    std::vector<png_bytep> rows;
    try {
        rows.resize(static_cast<size_t>(copy->h));
    } catch (const std::bad_alloc&) {
        std::printf("OUT OF MEMORY!!!!");
        SDL_FreeSurface(copy);
        return -2;
    }
    for (int y = 0; y < copy->h; ++y)
        rows[static_cast<size_t>(y)] = static_cast<png_bytep>(copy->pixels) + static_cast<ptrdiff_t>(y) * copy->pitch;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(png != nullptr ? &png : nullptr, nullptr);
        SDL_FreeSurface(copy);
        return -5;
    }
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::printf("Error opening file: %s.\n", std::strerror(errno));
        std::perror(path);
        png_destroy_write_struct(&png, &info);
        SDL_FreeSurface(copy);
        return -3;
    }
    if (setjmp(png_jmpbuf(png))) {
        std::fclose(file);
        png_destroy_write_struct(&png, &info);
        SDL_FreeSurface(copy);
        return -4;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(copy->w), static_cast<png_uint_32>(copy->h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_compression_level(png, 3);
    if (texts != nullptr && count > 0)
        png_set_text(png, info, texts, count);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_BGR, nullptr);

    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    SDL_FreeSurface(copy);
    return 0;
}

int TAppGuiModule::ReadPngText(const std::string& path, png_text* records, int* count, size_t keyCapacity,
                               size_t textCapacity)
{
    if (records == nullptr || count == nullptr)
        return -1;
    const int capacity = *count;
    return ReadTextChunks(path, [&](png_textp texts, int n) {
        const int filled = std::max(0, std::min(capacity, n));
        for (int i = 0; i < filled; ++i) {
            png_text& to = records[i];
            const png_text& from = texts[i];
            to.compression = from.compression;
            BoundedCopy(to.key, keyCapacity, from.key, from.key != nullptr ? std::strlen(from.key) : 0);
            to.text_length = BoundedCopy(to.text, textCapacity, from.text, from.text != nullptr ? std::strlen(from.text) : 0);
        }
        *count = filled;
    });
}

int TAppGuiModule::ReadPngText(const std::string& path, std::vector<PngTextEntry>& entries, size_t capacity)
{
    entries.clear();
    return ReadTextChunks(path, [&](png_textp texts, int n) {
        for (int i = 0; i < n && static_cast<size_t>(i) < capacity; ++i) {
            PngTextEntry entry;
            entry.compression = texts[i].compression;
            entry.key = texts[i].key != nullptr ? texts[i].key : "";
            if (texts[i].text != nullptr)
                entry.text = texts[i].text;
            entries.push_back(std::move(entry));
        }
    });
}

} // namespace wsfwk_sdl2
