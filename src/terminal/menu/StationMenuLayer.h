#pragma once
// The operator menu's pieces for the menu GUI (app/MenuLayer.h): the main attendant menu, the PIN
// dialog, the on-screen keyboard and the popup box of this folder. The program installs it with
// InstallStationMenuLayer before the start-up.
#include "app/MenuLayer.h"

namespace menu {

class StationMenuLayer : public station::IMenuLayerFactory {
public:
    std::unique_ptr<station::IOperatorMenu> CreateMenu(gcn::Container* parent, int x, int y, int width,
                                                       int height) override;
    std::unique_ptr<station::IPinDialog> CreatePinDialog(gcn::Container* parent, int x, int y, int width,
                                                         int height) override;
    std::unique_ptr<station::IOnScreenKeyboard> CreateKeyboard(gcn::Container* parent, int x, int y, int width,
                                                               int height) override;
    std::unique_ptr<station::IMenuPopup> CreatePopup(gcn::Container* parent, int x, int y, int width, int height,
                                                     int columns, int rows, gcn::Image* background,
                                                     gcn::SDLTrueTypeFont* font, int topOffset, int margin) override;
};

// Makes this folder's pieces the menu GUI's.
void InstallStationMenuLayer();

} // namespace menu
