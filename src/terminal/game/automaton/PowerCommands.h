#pragma once
// The commands of the power states: the installation's shutdown and restart scripts, the
// power-off, the delayed reboot and taking the network interface down. Each is a setting (an
// absolute path and its arguments, split at blanks, never handed to a shell) whose default is
// the installation's command; an environment variable of the same name overrides the default
// (scripts/env.sh points them at harmless commands). They run through the command seam's power
// commands, which the real runner refuses while "DISABLE_REBOOT_ON_EXIT" is set.
#include <string>
#include <vector>

struct PowerCommands {
    using Argv = std::vector<std::string>;

    Argv shutdownScript;   // "POWER_CMD_SHUTDOWN_SCRIPT"
    Argv powerOff;         // "POWER_CMD_POWER_OFF"
    Argv delayedReboot;    // "POWER_CMD_DELAYED_REBOOT"
    Argv interfaceDown;    // "POWER_CMD_INTERFACE_DOWN"
    Argv restartScript;    // "POWER_CMD_RESTART_SCRIPT"

    struct Setting {
        const char* key;
        const char* def;
        const char* caption;
        const char* description;
        Argv PowerCommands::*field;
    };
    static const std::vector<Setting>& Settings();

    // Registers the settings (global) and reads them; main thread.
    void Load();
    // A command line split at blanks and tabs into an argument vector (no quoting).
    static Argv Split(const std::string& line);
};
