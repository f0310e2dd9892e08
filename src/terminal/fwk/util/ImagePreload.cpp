#include "fwk/util/ImagePreload.h"

#include "fwk/platform/TCanvas.h"
#include "fwk/platform/TimeSource.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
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

// The item of the path once nobody works on it; null when the path is not preloaded.
PreloadItem* Settled(PreloadStore& store, std::unique_lock<std::mutex>& lock, const std::string& path)
{
    auto it = store.byPath.find(path);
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

} // namespace

void StartImagePreload(std::vector<ImagePreloadEntry> entries, int workers)
{
    FinishImagePreload();
    PreloadStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.stop = false;
    for (ImagePreloadEntry& entry : entries) {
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
        workers.swap(store.workers);
    }
    for (std::thread& worker : workers)
        worker.join();
    std::lock_guard<std::mutex> lock(store.mutex);
    FreeItems(store);
}

ImagePreloadCounts GetImagePreloadCounts()
{
    PreloadStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.counts;
}

} // namespace MyUtils
