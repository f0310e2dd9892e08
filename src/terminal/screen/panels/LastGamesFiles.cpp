/*
 * Turns a finished save job into a PNG in a ring of numbered slots and keeps symbolic links that
 * find the picture by game id. WriteJob is the entry on the writing side: it lends the job's text
 * chunks to the PNG writer and then hands over to MakeLinks. Nothing is kept between calls, so the
 * caller picks the slot with NextSlot and must have made the directories before a job is written.
 */
#include "screen/panels/LastGamesFiles.h"

#include "fwk/base/TLogManager.h"
#include "gui/TAppGuiModule.h"

#include <png.h>

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace lastgames {

int RingSize(int64_t stored)
{
    // The upper bound keeps the cast from truncating: 0 and 5000000000 both give 4000, while 250
    // stays 250.
    return stored < 1 || stored > INT32_MAX ? kDefaultRingSize : static_cast<int>(stored);
}

int NextSlot(int64_t last, int ring)
{
    // Normalised first, so the modulo below cannot divide by zero.
    ring = RingSize(ring);
    // With a ring of 4000, last 3998 gives 3999 and last 3999 wraps to 0; last -5 gives -4, which
    // becomes 0.
    const int64_t slot = (last + 1) % ring;
    return slot < 0 ? 0 : static_cast<int>(slot);
}

std::string SlotPath(const std::string& dir, int slot) { return dir + "/" + std::to_string(slot) + ".png"; }

bool MakeDirectories(const std::string& dir)
{
    std::error_code error;
    // Making byGID makes its parent on the way, and directories that already exist are no error.
    std::filesystem::create_directories(std::filesystem::path(dir) / "byGID", error);
    if (error) {
        Logf(LOG_ERROR, 0, "LastGames: cannot make the directory %s/byGID: %s", dir.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

namespace {

// ln -sf: the name is replaced whether or not the target exists.
void ReplaceLink(const std::string& target, const std::string& name)
{
    // symlink fails on an existing name, so the old link goes first; ENOENT is just the first use
    // of that name.
    if (unlink(name.c_str()) != 0 && errno != ENOENT)
        Logf(LOG_WARN, 0, "LastGames: cannot remove %s: %s", name.c_str(), std::strerror(errno));
    if (symlink(target.c_str(), name.c_str()) != 0)
        Logf(LOG_WARN, 0, "LastGames: cannot link %s to %s: %s", name.c_str(), target.c_str(), std::strerror(errno));
}

// rm -f byGID/G<game>_*.png: every entry with that prefix and the ending .png.
void RemoveGameLinks(const std::string& dir, uint64_t gameId)
{
    const std::string folder = dir + "/byGID";
    // The underscore ends the id, so game 12 does not match G123_1.png.
    const std::string prefix = "G" + std::to_string(gameId) + "_";
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    // Names are gathered first and deleted after closedir, so the directory does not change while
    // it is being read.
    std::vector<std::string> doomed;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        // The length test keeps prefix and ending from overlapping and the subtraction below from
        // wrapping.
        if (name.size() >= prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".png") == 0)
            doomed.push_back(name);
    }
    closedir(listing);
    for (const std::string& name : doomed)
        if (unlink((folder + "/" + name).c_str()) != 0 && errno != ENOENT)
            Logf(LOG_WARN, 0, "LastGames: cannot remove %s/%s: %s", folder.c_str(), name.c_str(), std::strerror(errno));
}

} // namespace

void MakeLinks(const std::string& dir, int slot, uint64_t gameId, int pictureCount, int ring)
{
    const std::string game = std::to_string(gameId);
    const std::string index = std::to_string(slot);
    // A relative target is resolved from the link's own directory, so "./../" here means beside
    // dir, and in the byGID link below it means dir itself.
    ReplaceLink("./../cylinder_shoots/game_" + game + "_1.png", dir + "/cyl_shoot_" + index + ".png");
    ReplaceLink("./../" + index + ".png", dir + "/byGID/G" + game + "_" + std::to_string(pictureCount) + ".png");
    const uint64_t n = static_cast<uint64_t>(RingSize(ring));
    // The test keeps the unsigned difference from wrapping; with ring 4000, game 5000 drops the
    // links of game 1000.
    if (gameId > n)
        RemoveGameLinks(dir, gameId - n);
}

int WriteJob(const SaveJob& job)
{
    const std::string path = SlotPath(job.dir, job.slot);
    std::vector<png_text> texts(job.chunks.size());
    for (size_t i = 0; i < job.chunks.size(); ++i) {
        std::memset(&texts[i], 0, sizeof(png_text));
        texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        // png_text takes non-const pointers; they point into the job's strings, which must stay
        // unchanged until SavePng returns.
        texts[i].key = const_cast<char*>(job.chunks[i].first.c_str());
        texts[i].text = const_cast<char*>(job.chunks[i].second.c_str());
        texts[i].text_length = job.chunks[i].second.size();
    }
    const int result = wsfwk_sdl2::TAppGuiModule::SavePng(job.picture.get(), path.c_str(),
                                                           texts.empty() ? nullptr : texts.data(),
                                                           static_cast<int>(texts.size()));
    if (result != 0)
        Logf(LOG_ERROR, 0, "Error saving history image(%s)(result=%d)!", path.c_str(), result);
    MakeLinks(job.dir, job.slot, job.gameId, job.pictureCount, job.ring);
    return result;
}

SurfacePtr CopySurface(SDL_Surface* surface)
{
    if (surface == nullptr)
        return nullptr;
    // Converting to the surface's own format yields a separate surface; the result is also null
    // when SDL cannot make it.
    return SurfacePtr(SDL_ConvertSurface(surface, surface->format, 0));
}

} // namespace lastgames
