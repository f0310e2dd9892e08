/*
 * Lets a scrolling component live as a widget: draw lends it the panel's alpha for one drawing,
 * and drawLogic steps it.
 */
#include "gui/comp/TStyleScrollingComponent.h"

#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/widgets/container.hpp>

TStyleScrollingComponent::TStyleScrollingComponent(gcn::Container* parent, SDL_Renderer* renderer, int x, int y,
                                                   int width, int height, const std::string& name)
    : TScrollingComponent(renderer, x, y, width, height, name)
{
    setWidth(width);
    setHeight(height);
    if (parent != nullptr)
        parent->add(this, x, y);
    setFocusable(false);
    setTabInEnabled(false);
    setMouseHitMode(gcn::HIT_NOTHING);
}

TStyleScrollingComponent::~TStyleScrollingComponent() = default;

void TStyleScrollingComponent::draw(gcn::Graphics* graphics)
{
    if (!IsShown())
        return;
    const int own = GetAlpha();
    // Graphics of another kind count as fully opaque.
    int panel = 255;
    if (auto* textured = dynamic_cast<gcn::SDLTextureGraphics*>(graphics))
        panel = textured->getAlpha();
    // Panel 128 and own 128 give 128 * (128 / 255), so 64.
    SetAlpha(static_cast<int>(static_cast<float>(panel) * (static_cast<float>(own) / 255.0f)));
    TScrollingComponent::Draw();
    // Without this the scaled alpha would be scaled again at the next frame and fade away.
    SetAlpha(own);
}

void TStyleScrollingComponent::drawLogic(gcn::Graphics* /*graphics*/) { TGuiComponent::Update(); }
