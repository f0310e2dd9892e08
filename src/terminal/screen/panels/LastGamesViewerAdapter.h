#pragma once
// The last-games viewer offered to the operator menu (menu/ILastGamesViewer.h): the program
// installs it before the menu is built, and the station overview's Image Log opens it.
namespace screenpanels {
void InstallLastGamesViewer();
}
