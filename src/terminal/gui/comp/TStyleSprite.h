#pragma once
// A sprite animation standing in a panel's widget tree (or in none, with a null parent): drawn in
// the panel's order while its widget and its component are both shown, transparent to touches so
// they reach the widget beneath. Draw thread.
#include "gui/comp/TStyleContainer.h"
#include "gui/sprite/TSpriteAnimation.h"

class TStyleSprite : public TSpriteAnimation, public TStyleContainer {
public:
    TStyleSprite(gcn::Container* parent, SDL_Renderer* renderer, int x, int y, int width, int height,
                 const std::string& atlasName, int32_t mode, const std::string& name);
    ~TStyleSprite() override;

    // The component's drawing, when the component is shown.
    void Draw() override;
    void draw(gcn::Graphics* graphics) override;
    void SetFrameRate(float framesPerSecond) { TSpriteAnimation::SetFrameRate(framesPerSecond); }

    // The component's position (the widget's is separate).
    using TSpriteAnimation::SetX;
    using TSpriteAnimation::SetY;
    using TSpriteAnimation::GetX;
    using TSpriteAnimation::GetY;
    using TSpriteAnimation::GetWidth;
    using TSpriteAnimation::GetHeight;
};
