/*
 * Binds the menu GUI's abstract factory to this folder's concrete widgets. Each create method
 * passes its arguments on unchanged and returns a new object that the caller owns through the
 * interface pointer. Nothing is built at installation, only when a create method is called.
 */
#include "menu/StationMenuLayer.h"

#include "app/TMenuGUI.h"
#include "menu/keyboard/TKeyboard.h"
#include "menu/TMenuPopupBox.h"
#include "menu/shell/TPanelMenu.h"
#include "menu/TPinDialog.h"

namespace menu {

std::unique_ptr<station::IOperatorMenu> StationMenuLayer::CreateMenu(gcn::Container* parent, int x, int y, int width,
                                                                     int height)
{
    return std::make_unique<TPanelMenu>(parent, x, y, width, height);
}

std::unique_ptr<station::IPinDialog> StationMenuLayer::CreatePinDialog(gcn::Container* parent, int x, int y,
                                                                       int width, int height)
{
    return std::make_unique<TPinDialog>(parent, x, y, width, height);
}

std::unique_ptr<station::IOnScreenKeyboard> StationMenuLayer::CreateKeyboard(gcn::Container* parent, int x, int y,
                                                                             int width, int height)
{
    return std::make_unique<TKeyboard>(parent, x, y, width, height);
}

std::unique_ptr<station::IMenuPopup> StationMenuLayer::CreatePopup(gcn::Container* parent, int x, int y, int width,
                                                                   int height, int columns, int rows,
                                                                   gcn::Image* background, gcn::SDLTrueTypeFont* font,
                                                                   int topOffset, int margin)
{
    // Width, height, columns and rows are all ints, so a swapped pair would still compile; the
    // order must match TMenuPopupBox's constructor.
    return std::make_unique<TMenuPopupBox>(parent, x, y, width, height, columns, rows, background, font, topOffset,
                                           margin);
}

// The factory holds no state, so a second call just hands over an equal one.
void InstallStationMenuLayer() { station::SetMenuLayerFactory(std::make_shared<StationMenuLayer>()); }

} // namespace menu
