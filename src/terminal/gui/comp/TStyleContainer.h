#pragma once
// The station's styled container, the base of nearly every panel and composite widget. Beside the
// library container it draws a background image, cut from a source rectangle and placed or
// stretched into a destination rectangle, or else fills its background colour, where magenta
// (0xff00ff, alpha 255) means no fill. It turns the betting keyboard's keys and the cabinet's
// button codes into the action ids of the panel's buttons and calls its own action with them, so a
// panel handles a key exactly as a press of the button with that id.
//
// Threads: draw (and drawLogic) on the draw thread; keyPressed where the widget library hands out
// keys, in the main loop's GUI step. They take turns on the application's GUI lock.
//
// What subclasses override: draw (calling this one for the background and the children),
// drawLogic (per-frame work), the library's logic, action (the panel's button dispatcher), and
// keyPressed only where keys mean something else than button presses.
#include "gui/gcn/TWidgetExtra.h"

#include <guichan/actionlistener.hpp>
#include <guichan/keylistener.hpp>
#include <guichan/rectangle.hpp>
#include <guichan/widgets/container.hpp>

#include <string>

namespace gcn {
class SDLTrueTypeFont;
}

class TStyleContainer : public gcn::Container,
                        public gcn::ActionListener,
                        public gcn::KeyListener,
                        public gcn::TWidgetExtra {
public:
    // Background colour magenta (no fill), base colour black, visible, not focusable, the size and
    // font given; added to the parent at (x, y) when there is one. The container hears its own keys
    // and actions.
    TStyleContainer(gcn::Container* parent, int x, int y, int width, int height, gcn::SDLTrueTypeFont* font);
    // Gives the background image's reference back.
    ~TStyleContainer() override;
    TStyleContainer(const TStyleContainer&) = delete;
    TStyleContainer& operator=(const TStyleContainer&) = delete;

    // The background (image, or the colour unless it is opaque magenta) when the container is
    // opaque, then the children in the container's font.
    void draw(gcn::Graphics* graphics) override;
    // The panel's dispatcher; nothing here.
    void action(const gcn::ActionEvent& event) override {}
    // A key with a button id calls action with that id at once, the container as the source.
    void keyPressed(gcn::KeyEvent& event) override;

    // The action id of a key value ((column << 16) | row of a betting-keyboard key, or a cabinet
    // button's code in both halves or with a sub-code in the low one); empty when there is none.
    static std::string ActionIdOfKey(int keyValue);

    // The container takes a reference of its own to the image (an image of the shared cache, such
    // as LoadCached's) and gives back the one on the image it showed before; null shows the colour.
    void SetBackgroundImage(gcn::Image* image);
    // Also sets the source rectangle.
    void SetBackgroundImage(gcn::Image* image, const gcn::Rectangle& source);
    // Also sets the destination's position.
    void SetBackgroundImage(gcn::Image* image, int x, int y);
    gcn::Image* GetBackgroundImage() const { return mpBackgroundImage; }
    // Width or height -1: to the image's right or bottom edge.
    void SetBackgroundSrcRect(const gcn::Rectangle& source) { mBackgroundSrcRect = source; }
    // Relative to the container; width or height -1: the widget's size less the position when
    // stretching, else the source's.
    void SetBackgroundDestRect(const gcn::Rectangle& destination) { mBackgroundDestRect = destination; }
    void SetBackgroundPosition(int x, int y);
    void SetStretchBackground(bool stretch) { mStretchBackground = stretch; }
    bool GetStretchBackground() const { return mStretchBackground; }
    const gcn::Rectangle& GetBackgroundSrcRect() const { return mBackgroundSrcRect; }
    const gcn::Rectangle& GetBackgroundDestRect() const { return mBackgroundDestRect; }

    // The library's flag on every direct child, in child order; the container's own stays.
    void SetChildrenFocusable(bool focusable);
    void SetChildrenVisible(bool visible);
    void SetChildrenTabIn(bool tabIn);
    void SetChildrenEnabled(bool enabled);

protected:
    // The library's drawing of the children (frame, then the child, each in its clip area), telling
    // the graphics which child is being drawn, so that a screen check knows whose text it sees.
    void drawChildren(gcn::Graphics* graphics) override;

    bool mStretchBackground = false;
    gcn::Rectangle mBackgroundSrcRect{0, 0, -1, -1};
    gcn::Rectangle mBackgroundDestRect{0, 0, -1, -1};
    gcn::Image* mpBackgroundImage = nullptr;
};
