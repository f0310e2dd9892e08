#pragma once
// The files of the last games: a ring of "NUMBER_OF_LAST_GAMES" pictures <slot>.png in the
// old-games directory, the newest final slot in "LAST_G_SAVE_IX", each picture with the round's
// money figures as text chunks, and links by game id (byGID/G<game>_<n>.png -> ./../<slot>.png)
// and to the cylinder photo (cyl_shoot_<slot>.png -> ./../cylinder_shoots/game_<game>_1.png).
//
// The links and directories are made with the file-system calls (no shell), so whatever the
// directory's name holds is only a name.
//
// Threads: any; a job is written on its writer thread and owns all it writes.
#include <SDL_surface.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lastgames {

// The game id of a picture made outside a round (a kiosk ticket): all 64 bits set.
constexpr uint64_t kNoRound = ~uint64_t{0};
// The ring size when none (or one below 1) is set.
constexpr int kDefaultRingSize = 4000;

using TextChunks = std::vector<std::pair<std::string, std::string>>;

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The ring size to use for a stored value: below 1 means the default.
int RingSize(int64_t stored);
// The slot after the newest one: (last + 1) mod ring, 0 for a negative result.
int NextSlot(int64_t last, int ring);
// "<dir>/<slot>.png".
std::string SlotPath(const std::string& dir, int slot);
// The directory and its byGID subdirectory; false (logged) when they cannot be made.
bool MakeDirectories(const std::string& dir);
// The two links of a written slot (each replacing what had the name), then, for a game id above
// the ring size, the byGID links of the game ring ids back. Failures are logged.
void MakeLinks(const std::string& dir, int slot, uint64_t gameId, int pictureCount, int ring);

// One save: its own copy of the picture and of the text chunks.
struct SaveJob {
    SurfacePtr picture;
    TextChunks chunks;
    std::string dir;
    int slot = 0;
    int ring = kDefaultRingSize;
    uint64_t gameId = kNoRound;
    int pictureCount = 0;
    bool final = false;
};
// Writes the job's PNG (with its chunks, in order) and makes the links, also when the write
// failed. The result of the PNG write: 0, or the writer's negative code.
int WriteJob(const SaveJob& job);

// A copy of the surface (null for null).
SurfacePtr CopySurface(SDL_Surface* surface);

} // namespace lastgames
