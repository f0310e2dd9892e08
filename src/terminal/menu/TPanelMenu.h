#pragma once
// The main attendant menu lives with the other menus of the shell.
#include "menu/shell/TPanelMenu.h"
