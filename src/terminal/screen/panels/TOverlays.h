#pragma once
// The three overlays of the player screen: the help screens "Help1" and the screen saver
// "ScreenSaver1" (menu/overlays) and the last-games module "LastGames1" (round screenshots,
// TLastGames.h). Each is a full-screen component and a module of its own; the system GUI makes
// them through its overlay factory (InstallPlayerOverlays) and draws them over the widgets.
//
// Threads: made, loaded and drawn on the draw thread; the last-games flag is read on the main
// thread (the two take turns on the GUI lock).
#include "app/PlayerLayout.h"
#include "fwk/app/TAppModule.h"
#include "gui/TGuiComponent.h"
#include "screen/panels/TLastGames.h"

namespace screen {

// Registers the three overlays with the system GUI's overlay factory.
void InstallPlayerOverlays();

} // namespace screen
