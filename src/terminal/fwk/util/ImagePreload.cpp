#include "fwk/util/ImagePreload.h"

#include "fwk/base/TLogManager.h"

#include "fwk/platform/TCanvas.h"
#include "fwk/platform/TimeSource.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using wsfwk_sdl2::TCanvas;

namespace MyUtils {

namespace {

struct PreloadItem {
    // WAITING: no worker took it yet; BUSY: being decoded, or made into a texture; READY: decoded
    // (surface) or made (texture); GONE: handed out, freed or undecodable.
    enum State { WAITING, BUSY, READY, GONE };
    ImagePreloadEntry entry;
    State state = WAITING;
    SDL_Surface* surface = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Renderer* renderer = nullptr;   // the texture's
};

struct PreloadStore {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::unique_ptr<PreloadItem>> items;
    std::unordered_map<std::string, PreloadItem*> byPath;
    size_t next = 0;   // the next item a worker takes
    bool stop = false;
    std::vector<std::thread> workers;
    ImagePreloadCounts counts;
    // Between a start and its finish: what the screen asks for is noted.
    bool noting = false;
    std::vector<ImagePreloadEntry> asked;
    std::unordered_set<std::string> askedPaths;
};

PreloadStore& Store()
{
    // Left alive at exit, as the canvas's book: a picture may be freed after main.
    static PreloadStore* store = new PreloadStore();
    return *store;
}

void Work(PreloadStore& store)
{
    std::unique_lock<std::mutex> lock(store.mutex);
    while (!store.stop && store.next < store.items.size()) {
        PreloadItem& item = *store.items[store.next++];
        if (item.state != PreloadItem::WAITING)
            continue;   // its asker decoded it
        item.state = PreloadItem::BUSY;
        const std::string path = item.entry.path;
        lock.unlock();
        SDL_Surface* surface = IMG_Load(path.c_str());
        lock.lock();
        item.surface = surface;
        item.state = surface != nullptr ? PreloadItem::READY : PreloadItem::GONE;
        if (surface != nullptr)
            ++store.counts.decoded;
        store.changed.notify_all();
    }
}

// The path with each run of slashes as one: a folder given with a slash at its end and a name
// joined with another ("dir//Chips/a.png") is the same file as "dir/Chips/a.png".
std::string PreloadOneSlash(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path)
        if (c != '/' || out.empty() || out.back() != '/')
            out.push_back(c);
    return out;
}

// The item of the path once nobody works on it; null when the path is not preloaded.
PreloadItem* Settled(PreloadStore& store, std::unique_lock<std::mutex>& lock, const std::string& path)
{
    auto it = store.byPath.find(PreloadOneSlash(path));
    if (it == store.byPath.end())
        return nullptr;
    PreloadItem* item = it->second;
    store.changed.wait(lock, [item] { return item->state != PreloadItem::BUSY; });
    return item;
}

// Frees what the items still hold (the lock held; textures on the renderer's thread).
void FreeItems(PreloadStore& store)
{
    for (auto& item : store.items) {
        if (item->surface != nullptr || item->texture != nullptr)
            ++store.counts.freedUntaken;
        if (item->surface != nullptr)
            SDL_FreeSurface(item->surface);
        if (item->texture != nullptr)
            TCanvas::DestroyTexture(item->texture);
        item->surface = nullptr;
        item->texture = nullptr;
        item->state = PreloadItem::GONE;
    }
    store.items.clear();
    store.byPath.clear();
    store.next = 0;
}

// Notes a picture asked for while a preload runs (the lock held).
void NoteAsked(PreloadStore& store, const std::string& path, ImagePreloadEntry::Kind kind)
{
    const std::string same = PreloadOneSlash(path);
    if (!store.noting || !store.askedPaths.insert(same).second)
        return;
    store.asked.push_back({same, kind});
}

} // namespace

void StartImagePreload(std::vector<ImagePreloadEntry> entries, int workers)
{
    FinishImagePreload();
    PreloadStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.stop = false;
    store.noting = true;
    store.asked.clear();
    store.askedPaths.clear();
    for (ImagePreloadEntry& entry : entries) {
        entry.path = PreloadOneSlash(entry.path);
        if (store.byPath.count(entry.path) != 0)
            continue;
        auto item = std::make_unique<PreloadItem>();
        item->entry = std::move(entry);
        store.byPath[item->entry.path] = item.get();
        store.items.push_back(std::move(item));
    }
    const int count = std::min<int>(workers, static_cast<int>(store.items.size()));
    for (int i = 0; i < count; ++i)
        store.workers.emplace_back([&store] { Work(store); });
}

int MakePreloadedTextures(SDL_Renderer* renderer, uint32_t budgetMs)
{
    if (renderer == nullptr)
        return 0;
    PreloadStore& store = Store();
    const uint32_t start = GetTicks();
    int made = 0;
    std::unique_lock<std::mutex> lock(store.mutex);
    for (auto& owned : store.items) {
        if (made > 0 && static_cast<uint32_t>(GetTicks() - start) >= budgetMs)
            break;
        PreloadItem& item = *owned;
        if (item.entry.kind != ImagePreloadEntry::TEXTURE || item.state != PreloadItem::READY || item.texture != nullptr)
            continue;
        item.state = PreloadItem::BUSY;
        SDL_Surface* surface = std::exchange(item.surface, nullptr);
        lock.unlock();
        SDL_Texture* texture = TCanvas::CreateTextureFromSurface(renderer, surface);
        SDL_FreeSurface(surface);
        lock.lock();
        item.texture = texture;
        item.renderer = renderer;
        item.state = texture != nullptr ? PreloadItem::READY : PreloadItem::GONE;
        if (texture != nullptr) {
            ++store.counts.texturesMade;
            ++made;
        }
        store.changed.notify_all();
    }
    return made;
}

SDL_Texture* TakePreloadedTexture(SDL_Renderer* renderer, const std::string& path)
{
    if (renderer == nullptr)
        return nullptr;
    PreloadStore& store = Store();
    std::unique_lock<std::mutex> lock(store.mutex);
    NoteAsked(store, path, ImagePreloadEntry::TEXTURE);
    PreloadItem* item = Settled(store, lock, path);
    if (item == nullptr || item->state == PreloadItem::GONE)
        return nullptr;
    if (item->texture != nullptr && item->renderer != renderer)
        return nullptr;   // made for another window: the caller loads its own
    item->state = PreloadItem::GONE;
    ++store.counts.handedOut;
    if (SDL_Texture* texture = std::exchange(item->texture, nullptr))
        return texture;
    SDL_Surface* surface = std::exchange(item->surface, nullptr);
    lock.unlock();
    // Not decoded yet: decoded here, as the worker would have.
    if (surface == nullptr)
        surface = IMG_Load(path.c_str());
    SDL_Texture* texture = TCanvas::CreateTextureFromSurface(renderer, surface);
    if (surface != nullptr)
        SDL_FreeSurface(surface);
    return texture;
}

SDL_Surface* TakePreloadedSurface(const std::string& path)
{
    PreloadStore& store = Store();
    std::unique_lock<std::mutex> lock(store.mutex);
    NoteAsked(store, path, ImagePreloadEntry::SURFACE);
    PreloadItem* item = Settled(store, lock, path);
    // A texture made of it has no surface left: the caller reads the file.
    if (item == nullptr || item->state == PreloadItem::GONE || item->texture != nullptr)
        return nullptr;
    item->state = PreloadItem::GONE;
    ++store.counts.handedOut;
    SDL_Surface* surface = std::exchange(item->surface, nullptr);
    lock.unlock();
    return surface != nullptr ? surface : IMG_Load(path.c_str());
}

void FinishImagePreload()
{
    PreloadStore& store = Store();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        store.stop = true;
        store.noting = false;
        workers.swap(store.workers);
    }
    for (std::thread& worker : workers)
        worker.join();
    std::lock_guard<std::mutex> lock(store.mutex);
    FreeItems(store);
}

std::vector<ImagePreloadEntry> AskedDuringPreload()
{
    PreloadStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.asked;
}

namespace {

// The folder with one slash at its end.
std::string FolderWithSlash(const std::string& folder)
{
    const std::string same = PreloadOneSlash(folder);
    return same.empty() || same.back() == '/' ? same : same + "/";
}

// A path under the folder, written as given; none for a step up or an absolute path.
bool RelativeName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

constexpr const char* kPreloadListHeader = "pictures of";

} // namespace

bool SavePreloadList(const std::string& file, const std::string& folder, const std::vector<ImagePreloadEntry>& entries)
{
    const std::string base = FolderWithSlash(folder);
    const std::string temporary = file + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return false;
        out << kPreloadListHeader << ' ' << base << '\n';
        for (const ImagePreloadEntry& entry : entries) {
            const std::string path = PreloadOneSlash(entry.path);
            if (path.compare(0, base.size(), base) != 0)
                continue;   // only the folder's own pictures are listed
            const std::string name = path.substr(base.size());
            if (!RelativeName(name) || name.find('\n') != std::string::npos)
                continue;
            out << (entry.kind == ImagePreloadEntry::SURFACE ? 'S' : 'T') << ' ' << name << '\n';
        }
        out.flush();
        if (!out)
            return false;
    }
    // Put in place whole: a start never reads half a list.
    return std::rename(temporary.c_str(), file.c_str()) == 0;
}

bool LoadPreloadList(const std::string& file, const std::string& folder, std::vector<ImagePreloadEntry>& entries)
{
    entries.clear();
    std::ifstream in(file);
    std::string line;
    const std::string base = FolderWithSlash(folder);
    if (!in || !std::getline(in, line) || line != std::string(kPreloadListHeader) + " " + base)
        return false;
    int lineNumber = 1;
    while (std::getline(in, line)) {
        ++lineNumber;
        const bool known = line.size() > 2 && (line[0] == 'S' || line[0] == 'T') && line[1] == ' ';
        const std::string name = known ? line.substr(2) : std::string();
        if (!known || !RelativeName(name)) {
            LogOrPrintf(LOG_WARN, "Picture list %s, line %d: no picture under the folder; left out", file.c_str(),
                        lineNumber);
            continue;
        }
        entries.push_back({base + name, line[0] == 'S' ? ImagePreloadEntry::SURFACE : ImagePreloadEntry::TEXTURE});
    }
    return true;
}

ImagePreloadCounts GetImagePreloadCounts()
{
    PreloadStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.counts;
}

} // namespace MyUtils
