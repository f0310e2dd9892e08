#pragma once
// The file command service "FileCommandService1": command files from a directory or a USB stick.
//
// This build watches no directory; ParseCommand runs a command handed to it directly.
#include "fwk/app/TAppModule.h"

#include <string>

class TFileCmdSrv : public wsfwk_sdl2::TAppModule {
public:
    TFileCmdSrv() = default;

    int32_t Load(void* startData) override;
    // Runs one command with its two text fields; 0 when it was known and run, -1 otherwise.
    // "OPEN_ADMIN_MENU_CUSTOM_ACCESS_WITH_PIN" opens the menu behind the PIN (field 1) with the
    // command (field 2), only when the application has a GUI module.
    int32_t ParseCommand(const std::string& name, const std::string& field1, const std::string& field2);
};
