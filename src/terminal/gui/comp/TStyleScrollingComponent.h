#pragma once
// A marquee standing in a panel's widget tree: drawn in the panel's order while its widget and its
// component are both shown, fading with the panel (its alpha scaled by the graphics' draw alpha for
// the drawing, its own alpha kept), transparent to touches. Draw thread.
#include "gui/gcn/TWidgetExtra.h"
#include "gui/scroll/TScrollingComponent.h"

#include <guichan/widget.hpp>

namespace gcn {
class Container;
}

class TStyleScrollingComponent : public TScrollingComponent, public gcn::Widget, public gcn::TWidgetExtra {
public:
    // The parent must not be null.
    TStyleScrollingComponent(gcn::Container* parent, SDL_Renderer* renderer, int x, int y, int width, int height,
                             const std::string& name);
    ~TStyleScrollingComponent() override;

    void draw(gcn::Graphics* graphics) override;
    // The component's fade step.
    void drawLogic(gcn::Graphics* graphics) override;

    using TScrollingComponent::SetVisible;
    using TScrollingComponent::SetX;
    using TScrollingComponent::SetY;
};
