#include "screen/board/TBoardPanel.h"

#include "fwk/app/TApplication.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "screen/board/TBoardGraphics.h"

TBoardPanel::TBoardPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height)
{
    if (gApplication != nullptr)
        mpBoard = dynamic_cast<TBoardGraphics*>(gApplication->FindModule("BoardGraphics1"));
}

int TBoardPanel::ChildAlpha(gcn::Widget* child, int fade)
{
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
    if (mpBoard != nullptr)
        mpBoard->DrawBackground();
    if (graphics == nullptr)
        return;
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    const int fade = mpBoard != nullptr ? mpBoard->GetViewFade() : 0;
    for (gcn::Widget* child : mWidgets) {
        if (child == nullptr || !stylecomp::IsVisibleInAll(child))
            continue;
        const int alpha = ChildAlpha(child, fade);
        if (alpha == NOT_DRAWN)
            continue;
        if (alpha >= 0 && textures != nullptr)
            textures->setAlpha(alpha);
        graphics->pushClipArea(child->getDimension());
        child->draw(graphics);
        graphics->popClipArea();
        if (textures != nullptr)
            textures->setAlpha(255);
    }
    if (mpBoard != nullptr) {
        mpBoard->DrawWinAnimations();
        mpBoard->DrawChipLayers();
    }
}
