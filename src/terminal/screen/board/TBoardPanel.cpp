/*
 * Paints the betting area as a stack: board background, visible children, win animations, then
 * chip layers. When no child would be drawn and no win animation waits, draw() hands the whole job
 * to the board's DrawBoard instead. ChildAlpha decides both whether a child is drawn and how
 * strongly, from the board's view fade. Without a board module the children are still drawn, with
 * a fade of 0.
 */
#include "screen/board/TBoardPanel.h"

#include "fwk/app/TApplication.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "screen/board/TBoardGraphics.h"

#include <algorithm>

TBoardPanel::TBoardPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height)
{
    if (gApplication != nullptr)
        mpBoard = dynamic_cast<TBoardGraphics*>(gApplication->FindModule("BoardGraphics1"));
}

int TBoardPanel::ChildAlpha(gcn::Widget* child, int fade)
{
    // The two views cross-fade: at fade 100 a tag 0 child gets 155 and a tag 1 child 100.
    const auto byTag = [fade](int tag, int other) { return tag == 0 ? 255 - fade : tag == 1 ? fade : other; };
    if (auto* button = dynamic_cast<TStyleButton2*>(child))
        return byTag(button->GetViewTag(), 255);
    if (auto* radio = dynamic_cast<TStyleRadioButton*>(child))
        return byTag(radio->GetViewTag(), ALPHA_UNCHANGED);
    if (dynamic_cast<TStyleTimeBar*>(child) != nullptr)
        return 255;
    return NOT_DRAWN;
}

void TBoardPanel::draw(gcn::Graphics* graphics)
{
    const int fade = mpBoard != nullptr ? mpBoard->GetViewFade() : 0;
    const auto drawn = [fade](gcn::Widget* child) {
        // The same test serves the shortcut and the drawing loop, so the shortcut cannot skip a
        // child the loop would have drawn.
        return child != nullptr && stylecomp::IsVisibleInAll(child) && ChildAlpha(child, fade) != NOT_DRAWN;
    };
    // Nothing of the panel's own between the board's background and its layers: the board draws
    // both in one go (from its prepared picture when it can).
    if (mpBoard != nullptr && graphics != nullptr && !mpBoard->HasWinAnimationToDraw() &&
        std::none_of(mWidgets.begin(), mWidgets.end(), drawn)) {
        mpBoard->DrawBoard();
        return;
    }
    if (mpBoard != nullptr)
        mpBoard->DrawBackground();
    if (graphics == nullptr)
        return;
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    const gcn::Widget* drawing = textures != nullptr ? textures->getDrawingWidget() : nullptr;
    for (gcn::Widget* child : mWidgets) {
        if (!drawn(child))
            continue;
        const int alpha = ChildAlpha(child, fade);
        // ALPHA_UNCHANGED is negative and so sets nothing; the child is drawn with the alpha in
        // force.
        if (alpha >= 0 && textures != nullptr)
            textures->setAlpha(alpha);
        if (textures != nullptr)
            textures->setDrawingWidget(child);
        graphics->pushClipArea(child->getDimension());
        child->draw(graphics);
        graphics->popClipArea();
        // Back to opaque, so that one child's fade does not carry over to the next child or the
        // layers.
        if (textures != nullptr)
            textures->setAlpha(255);
    }
    // The loop named each child as the drawing widget; the caller's own is put back.
    if (textures != nullptr)
        textures->setDrawingWidget(drawing);
    if (mpBoard != nullptr) {
        mpBoard->DrawWinAnimations();
        mpBoard->DrawChipLayers();
    }
}
