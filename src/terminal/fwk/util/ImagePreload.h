#pragma once
// Pictures decoded ahead of their use. While the station loads its system, worker threads decode
// the image files the player screen will ask for, and the draw thread makes textures of them in
// the frame steps of the loading screen; the player-screen build then takes them instead of
// reading and decoding the files itself. What nobody took by the end of the build is freed.
//
// LoadTexture and LoadSurface (ImageCache.h) take from here first. A preloaded picture is handed
// out once, as a fresh load would be (the caller owns it); a later load of the same file reads the
// file again, as before. A picture asked for before its worker got to it is decoded by the asker;
// one being decoded is waited for.
//
// Threads: StartImagePreload, TakePreloadedSurface from any thread; MakePreloadedTextures,
// TakePreloadedTexture and FinishImagePreload on the renderer's thread (the draw thread).
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace MyUtils {

struct ImagePreloadEntry {
    enum Kind { SURFACE, TEXTURE };
    std::string path;   // the file itself (no extension fallback)
    Kind kind = TEXTURE; // TEXTURE: a texture is made of it ahead; SURFACE: kept as decoded
};

// Starts decoding the files, in order, on the given number of worker threads (none: each picture is
// decoded when it is asked for). An earlier preload is finished first.
void StartImagePreload(std::vector<ImagePreloadEntry> entries, int workers = 2);
// Draw thread: makes textures of the decoded TEXTURE entries for about budgetMs (at least one when
// one is ready); the number made.
int MakePreloadedTextures(SDL_Renderer* renderer, uint32_t budgetMs);
// The preloaded picture of the path, handed out once; null when the path is not preloaded, was
// handed out already or could not be decoded (the caller then loads as usual). A texture is for the
// given renderer; a surface is no longer there once a texture was made of it.
SDL_Texture* TakePreloadedTexture(SDL_Renderer* renderer, const std::string& path);
SDL_Surface* TakePreloadedSurface(const std::string& path);
// Stops the workers (each ends the file it decodes) and frees every picture nobody took.
void FinishImagePreload();

// The pictures asked for (LoadTexture, LoadSurface) between the start and the finish of the last
// preload, in the order of their first asking, each in the form it was asked for; whether the
// preload had them or not. Any thread.
std::vector<ImagePreloadEntry> AskedDuringPreload();

// The list of pictures a screen's build asked for, kept in a file between starts so that the next
// start decodes those ahead and no others. The file names the folder the list is for and each
// picture by its path under that folder. Saving: false when the file could not be written.
// Loading: false when there is no list for that folder; a line that names no picture under the
// folder (an absolute path, a step up, an unknown form) is left out and logged.
bool SavePreloadList(const std::string& file, const std::string& folder, const std::vector<ImagePreloadEntry>& entries);
bool LoadPreloadList(const std::string& file, const std::string& folder, std::vector<ImagePreloadEntry>& entries);

// Since the program started: files decoded by the workers, textures made ahead, pictures handed
// out, and pictures freed untaken.
struct ImagePreloadCounts {
    uint64_t decoded = 0;
    uint64_t texturesMade = 0;
    uint64_t handedOut = 0;
    uint64_t freedUntaken = 0;
};
ImagePreloadCounts GetImagePreloadCounts();

} // namespace MyUtils
