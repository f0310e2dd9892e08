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
    // Runs one command of the command file with its two text fields; 0 when it was known and
    // handed on, -1 otherwise. "OPEN_ADMIN_MENU_CUSTOM_ACCESS_WITH_PIN" hands the PIN (field 1) and
    // the rights (field 2) to the GUI module, naming the file, only when the application has one
    // (the GUI refuses requests from command files).
    int32_t ParseCommand(const std::string& name, const std::string& field1, const std::string& field2,
                         const std::string& file = "command file");
};
