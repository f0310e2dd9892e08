#pragma once
// What the chips of one board view share: the chip denominations that choose a chip's picture,
// the pictures, the three board-sized layers the chips paint into, the stake ring frames, the
// font and colour of the chip texts and a transparent chip-sized texture that erases. The board
// graphics module fills one per view when it loads and frees them when it unloads; the racetrack
// view's set shares the pictures, ring, font and eraser of the board view's set.
//
// Each layer notes whether anything was painted into it since it was last cleared (a new layer
// is clear): the board copies a layer known to be empty not at all. Whoever paints into a layer
// marks it; whoever clears a whole layer unmarks it. Erasing a chip's rectangle leaves the mark.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SDL_Texture;
struct _TTF_Font;

// The rendered chip texts by text and colour: a chip repainted every frame (the win animation)
// renders its text once. Draw thread; the textures go with the cache.
class ChipTextCache {
public:
    static constexpr size_t kMaxEntries = 256;
    struct Entry {
        SDL_Texture* texture = nullptr;
        int w = 0;
        int h = 0;
    };
    ChipTextCache() = default;
    ~ChipTextCache() { Clear(); }
    ChipTextCache(const ChipTextCache&) = delete;
    ChipTextCache& operator=(const ChipTextCache&) = delete;
    // The text rendered in the font and colour (0xRRGGBB); null texture when it cannot be.
    Entry Get(_TTF_Font* font, const std::string& text, uint32_t colour);
    void Clear();
    size_t Size() const { return mEntries.size(); }

private:
    std::map<std::pair<std::string, uint32_t>, Entry> mEntries;
};

struct TBoardChipSet {
    static constexpr int kChips = 6;

    // Chip denominations of the current stake in ascending order (0: no chip).
    int32_t chipValues[kChips] = {};
    SDL_Texture* boardImages[kChips] = {};
    SDL_Texture* scaledImages[kChips] = {};
    SDL_Texture* stakeImages[kChips] = {};
    SDL_Texture* chipLayer = nullptr;
    SDL_Texture* stakeLayer = nullptr;
    SDL_Texture* movingLayer = nullptr;
    // Frames of the ring that shows a stake against the spot's maximum; frame j is filled to
    // ringAngles[j] degrees. Drawn at ringWidth x ringHeight.
    std::vector<SDL_Texture*> ringFrames;
    std::vector<double> ringAngles;
    int32_t ringWidth = 0;
    int32_t ringHeight = 0;
    // Transparent, chip-sized, blending off: copied over a chip to erase it.
    SDL_Texture* clearTexture = nullptr;
    _TTF_Font* font = nullptr;
    uint32_t textColour = 0;   // 0xRRGGBB
    // Shared by the sets of both views (they share the font); none: every paint renders.
    std::shared_ptr<ChipTextCache> texts;
    int32_t textOffsetX = 0;
    int32_t textOffsetY = 0;

    bool chipLayerPainted = false;
    bool stakeLayerPainted = false;
    bool movingLayerPainted = false;

    // Marks the layer (one of the three; any other texture is left alone).
    void MarkPainted(const SDL_Texture* layer) { SetMark(layer, true); }
    void MarkCleared(const SDL_Texture* layer) { SetMark(layer, false); }
    // False only for one of the three layers painted into nothing since its last clear.
    bool MayHoldPixels(const SDL_Texture* layer) const
    {
        if (layer != nullptr && layer == chipLayer)
            return chipLayerPainted;
        if (layer != nullptr && layer == stakeLayer)
            return stakeLayerPainted;
        if (layer != nullptr && layer == movingLayer)
            return movingLayerPainted;
        return true;
    }

private:
    void SetMark(const SDL_Texture* layer, bool painted)
    {
        if (layer == nullptr)
            return;
        // The layers are distinct textures; a layer that is missing (null) matches none.
        if (layer == chipLayer)
            chipLayerPainted = painted;
        if (layer == stakeLayer)
            stakeLayerPainted = painted;
        if (layer == movingLayer)
            movingLayerPainted = painted;
    }
};
