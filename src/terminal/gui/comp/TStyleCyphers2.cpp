/*
 * Lets a digit display live in the widget tree by forwarding drawLogic to its Update and draw to
 * its Draw. The container's own draw is not called, so no background or child widgets appear.
 */
#include "gui/comp/TStyleCyphers2.h"

#include "gui/gcn/SDLTextureGraphics.h"

#include <string>

// Both bases start from the same rectangle, but each keeps its own copy.
TStyleCyphers2::TStyleCyphers2(gcn::Container* parent, SDL_Renderer* renderer, int x, int y, int width, int height,
                               int32_t digitCount, const std::string& digitImage,
                               const std::string& groupSeparatorImage, const std::string& decimalSeparatorImage,
                               const std::string& name)
    : TControlCyphers2(renderer, x, y, width, height, digitCount, digitImage, groupSeparatorImage,
                       decimalSeparatorImage, name),
      TStyleContainer(parent, x, y, width, height, nullptr)
{
}

TStyleCyphers2::~TStyleCyphers2() = default;

void TStyleCyphers2::draw(gcn::Graphics* graphics)
{
    TControlCyphers2::Draw();
    // The display draws at its own screen rectangle: a check sees where the number went.
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    // The observer is tested before the number is turned into a string, so frames without one skip
    // that work; an empty drawn rectangle is not reported.
    if (textures != nullptr && gcn::SDLTextureGraphics::getDrawnTextObserver() != nullptr && GetVisible() &&
        GetDrawnRect().w > 0)
        textures->noteTextOnScreen(std::to_string(GetDisplayedValue()), GetDrawnRect(), nullptr, 1.0, true);
}

void TStyleCyphers2::drawLogic(gcn::Graphics* /*graphics*/) { TControlCyphers2::Update(); }
