#pragma once
// A round histogram of recent winning numbers: one wedge per pocket around a centre in wheel order,
// each as long as its number's share of the most frequent one. The picture is painted on demand
// (Render) into a screen-sized texture and copied over the render target every frame. Feeding,
// Render and draw run on the GUI's threads, which never overlap.
#include "gui/comp/TStyleContainer.h"

#include <vector>

struct SDL_Texture;

class TStyleCircleBar : public TStyleContainer {
public:
    // Not focusable, maximum 100, 38 segments with double zero, else 37; no texture yet. The font
    // is not used.
    TStyleCircleBar(gcn::Container* parent, int x, int y, int width, int height, int doubleZero, gcn::SDLTrueTypeFont* font);
    ~TStyleCircleBar() override;

    // Copies the painted picture over the whole render target (nothing before the first Render).
    void draw(gcn::Graphics* graphics) override;

    // A number below 0 or not below the segment count is ignored; beyond the maximum (when above
    // 0) the oldest result goes.
    void AddNumber(int number);
    void Clear() { mResults.clear(); }
    void SetMaximum(int maximum) { mMaximum = maximum; }
    void SetSegmentCount(int count) { mSegments = count; }
    // Results at or above the count are not added (the segments drawn stay as they are); until
    // set, the segment count.
    void SetPocketCount(int count) { mPocketCount = count; }
    int GetPocketCount() const { return mPocketCount >= 0 ? mPocketCount : mSegments; }
    // Repaints the picture from the results; an empty list leaves the last picture.
    void Render();

    // The table entry at (position - offset) mod N of the wheel kind; -1 beyond the table.
    int GetWheelNumber(int offset, int position) const;
    // The number's count over the largest count, 0 to 1 (0 without results).
    double GetFrequency(int number) const;
    // 3 green (0 and 37), 1 red, 0 black, -1 for anything else.
    static int GetNumberColour(int number);
    // The number of segment i (segment 0 the zero, then clockwise along the wheel).
    int SegmentNumber(int i) const;

    const std::vector<int>& GetResults() const { return mResults; }
    int GetSegmentCount() const { return mSegments; }
    int GetMaximum() const { return mMaximum; }
    SDL_Texture* GetTexture() const { return mpTexture; }

private:
    std::vector<int> mResults;   // oldest first
    int mMaximum = 100;
    int mSegments;
    int mPocketCount = -1;   // -1: the segment count
    int mDoubleZero;
    SDL_Texture* mpTexture = nullptr;
};
