/*
 * Puts a sprite animation into a panel's widget tree; the tree's draw and a direct Draw share one
 * path, so the shown test covers both.
 */
#include "gui/comp/TStyleSprite.h"

TStyleSprite::TStyleSprite(gcn::Container* parent, SDL_Renderer* renderer, int x, int y, int width, int height,
                           const std::string& atlasName, int32_t mode, const std::string& name)
    : TSpriteAnimation(renderer, x, y, width, height, atlasName, mode, name),
      TStyleContainer(parent, x, y, width, height, nullptr)
{
    setFocusable(false);
    setTabInEnabled(false);
    setMouseHitMode(gcn::HIT_NOTHING);
}

TStyleSprite::~TStyleSprite() = default;

void TStyleSprite::Draw()
{
    if (IsShown())
        TSpriteAnimation::Draw();
}

// The qualified call skips virtual dispatch, so a further override of Draw is not reached from
// here.
void TStyleSprite::draw(gcn::Graphics* /*graphics*/) { TStyleSprite::Draw(); }
