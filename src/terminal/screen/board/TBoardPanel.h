#pragma once
// The panel that puts the betting area on the player screen: over the board rectangle it draws the
// board module's background, its own style buttons, style radio buttons and time bars with the
// alpha of the view they belong to, the win animations of the buttons and the chip layers. The
// layout's bottom panel creates it once "BoardGraphics1" is registered; the module is looked up
// once, when the panel is built. Draw thread.
#include "gui/comp/TPanelBase.h"

namespace gcn {
class Widget;
}
class TBoardGraphics;

class TBoardPanel : public TPanelBase {
public:
    // What a child of the panel is drawn with.
    enum : int { NOT_DRAWN = -1, ALPHA_UNCHANGED = -2 };

    TBoardPanel(gcn::Container* parent, int x, int y, int width, int height);

    void draw(gcn::Graphics* graphics) override;
    TBoardGraphics* GetBoard() const { return mpBoard; }

    // The graphics alpha a child widget is drawn with while the view fade is fade: style buttons
    // 255 - fade (view tag 0), fade (tag 1) or 255 (any other tag); style radio buttons the same
    // for tags 0 and 1 and ALPHA_UNCHANGED otherwise; time bars 255; NOT_DRAWN for anything else.
    static int ChildAlpha(gcn::Widget* child, int fade);

private:
    TBoardGraphics* mpBoard = nullptr;
};
