#pragma once
// What the menu GUI needs of the operator menu's folder: the main attendant menu, the PIN dialog,
// the on-screen keyboard and the menu's popup box, each made by a factory that the program
// installs (SetMenuLayerFactory) before the start-up. The menu folder builds on this one, so it
// implements these interfaces; the menu GUI places the pieces and owns them.
//
// Threads: everything here is made and used on the draw thread, except PinDialog::Open, which the
// command queue calls on the main thread (the two take turns on the GUI lock).
#include <memory>
#include <string>
#include <vector>

namespace gcn {
class Container;
class Image;
class SDLTrueTypeFont;
class Widget;
} // namespace gcn
class TPanelBase;

namespace station {

// The main attendant menu: a panel, hidden until the attendant opens it; it closes itself on
// "HideAdminMenu".
class IOperatorMenu {
public:
    virtual ~IOperatorMenu() = default;
    virtual TPanelBase& Panel() = 0;
    // True while the menu or any of its sub-panels is visible.
    virtual bool IsAnySubPanelVisible() = 0;
    // Where the menu's box (its button grid and the panels that open in its place) stands in the
    // menu's panel: the menu drawn as a window over the player's screen has its backdrop there.
    virtual void GetBoxCorner(int& x, int& y) const = 0;
    // The widgets the menu placed in its parent beside its own panel (its full-screen panels and
    // what they open there): attendant layers that a round's picture leaves out with the menu.
    virtual std::vector<gcn::Widget*> GetSideLayers() const { return {}; }
};

// The PIN entry over the whole screen, hidden until opened.
class IPinDialog {
public:
    virtual ~IPinDialog() = default;
    virtual gcn::Widget& Widget() = 0;
    // Stores the expected PIN and the rights a correct entry grants, and shows the dialog; origin
    // names the request's source in the grant's log line.
    virtual void Open(const std::string& pin, const std::string& rights, const std::string& origin) = 0;
};

// The on-screen keyboard, parked below the screen until a panel asks for it ("ToggleKeyboard").
class IOnScreenKeyboard {
public:
    virtual ~IOnScreenKeyboard() = default;
    virtual gcn::Widget& Widget() = 0;
    // Builds the keys from the keyboard layout file of the resource directory.
    virtual void LoadLayout() = 0;
};

// The menu's small popup box for short notices: three rows, the middle one carrying the notice.
// A text id above 0 shows that message of the current language in place of the row's text.
class IMenuPopup {
public:
    virtual ~IMenuPopup() = default;
    virtual gcn::Widget& Widget() = 0;
    // Near the last touch point of "HID1".
    virtual void ShowPopup(const std::string& row1, const std::string& row2, const std::string& row3, int ms,
                           int textId1, int textId2, int textId3, int reserved) = 0;
    // Near the point; x or y of -1: where the box was created. Centred on x within the screen and
    // 30 pixels above y when there is room.
    virtual void ShowAt(int x, int y, const std::string& row1, const std::string& row2, const std::string& row3,
                        int ms, int textId1, int textId2, int textId3, int reserved) = 0;
    // Forgets the point and fades the box out.
    virtual void HidePopup() = 0;
};

// Makes the pieces as widgets of the parent (added to it at the given rectangle).
class IMenuLayerFactory {
public:
    virtual ~IMenuLayerFactory() = default;
    virtual std::unique_ptr<IOperatorMenu> CreateMenu(gcn::Container* parent, int x, int y, int width, int height) = 0;
    virtual std::unique_ptr<IPinDialog> CreatePinDialog(gcn::Container* parent, int x, int y, int width,
                                                        int height) = 0;
    virtual std::unique_ptr<IOnScreenKeyboard> CreateKeyboard(gcn::Container* parent, int x, int y, int width,
                                                              int height) = 0;
    // A box of columns x rows cells on the background picture (the box takes a reference of its
    // own) with the font, the rows starting topOffset below its top, margin inside its edges.
    virtual std::unique_ptr<IMenuPopup> CreatePopup(gcn::Container* parent, int x, int y, int width, int height,
                                                    int columns, int rows, gcn::Image* background,
                                                    gcn::SDLTrueTypeFont* font, int topOffset, int margin) = 0;
};

} // namespace station
