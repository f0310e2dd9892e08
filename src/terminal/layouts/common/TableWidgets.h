#pragma once
// Widgets of the table panel: a round chip button that belongs to a group (pressing one selects it and releases the others)
// and a bar of the last winning numbers in their colours.
//
// Threads: drawn on the draw thread, pressed in the main loop's GUI step (GUI lock).
#include <guichan/color.hpp>
#include <guichan/widgets/button.hpp>
#include <guichan/widget.hpp>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace layouts {

class TChipButton : public gcn::Button {
public:
    TChipButton(const std::string& id, gcn::Color colour, int size);
    void draw(gcn::Graphics* graphics) override;
    void SetSelected(bool selected) { mSelected = selected; }
    bool IsSelected() const { return mSelected; }
    // Drawn while the caption is empty (the eraser's cross).
    void SetMark(const std::string& mark) { mMark = mark; }

private:
    gcn::Color mColour;
    std::string mMark;
    bool mSelected = false;
};

class TLastNumbersBar : public gcn::Widget {
public:
    static constexpr size_t kCapacity = 12;
    explicit TLastNumbersBar(int cellSize);
    // The newest number goes first; the bar keeps kCapacity.
    void Push(int32_t number);
    void Clear() { mNumbers.clear(); }
    std::vector<int32_t> GetNumbers() const { return {mNumbers.begin(), mNumbers.end()}; }
    void draw(gcn::Graphics* graphics) override;

private:
    int mCellSize;
    std::deque<int32_t> mNumbers;
};

// Red, black or green of a number's colour code (1 red, 0 black, 3 green).
gcn::Color NumberColour(int colourCode);

} // namespace layouts
