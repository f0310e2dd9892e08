#pragma once
// A digit display standing in a panel's widget tree: the widget library's per-frame drawLogic step
// runs the display's roll and fade, its draw draws the display at its own rectangle (the display
// itself tests whether it is shown). The bottom panels show credit, win, bet and jackpot values
// with it. Draw thread. The widget part is a public base only so that the widget library finds its
// drawLogic step; panels use the component's operations.
#include "gui/comp/TStyleContainer.h"
#include "gui/digits/TControlCyphers2.h"

class TStyleCyphers2 : public TControlCyphers2, public TStyleContainer {
public:
    TStyleCyphers2(gcn::Container* parent, SDL_Renderer* renderer, int x, int y, int width, int height,
                   int32_t digitCount, const std::string& digitImage, const std::string& groupSeparatorImage,
                   const std::string& decimalSeparatorImage, const std::string& name);
    ~TStyleCyphers2() override;

    void draw(gcn::Graphics* graphics) override;
    void drawLogic(gcn::Graphics* graphics) override;

    // The widget part, for the panels that place, show or hide it.
    gcn::Widget* GetWidget() { return this; }
    const gcn::Widget* GetWidget() const { return this; }
};
