/*
 * Fills the five argument vectors of the power commands from parameters and the environment. A
 * static table ties each key, default and description to the member it belongs to; Load walks the
 * table, settles on one line for each entry and stores what Split makes of it through the member
 * pointer. A new command therefore needs a field and a table row, but no change in Load. Until
 * Load has run the vectors are empty.
 */
#include "game/automaton/PowerCommands.h"

#include <cstdlib>

#include "fwk/core/TAppParam.h"
#include "game/GameServices.h"

const std::vector<PowerCommands::Setting>& PowerCommands::Settings()
{
    static const std::vector<Setting> settings = {
        {"POWER_CMD_SHUTDOWN_SCRIPT", "/usr/local/bin/shutdown.sh", "Shutdown Script",
         "The installation's shutdown script, run when the master orders a power-off.", &PowerCommands::shutdownScript},
        {"POWER_CMD_POWER_OFF", "/sbin/shutdown -h", "Power Off Command",
         "Powers the station off when the master orders it.", &PowerCommands::powerOff},
        {"POWER_CMD_DELAYED_REBOOT", "/sbin/shutdown -r +1", "Delayed Reboot Command",
         "Reboots the station in one minute when the master orders a restart.", &PowerCommands::delayedReboot},
        {"POWER_CMD_INTERFACE_DOWN", "/sbin/ifconfig eth0 down", "Interface Down Command",
         "Takes the network interface down one second after a power order.", &PowerCommands::interfaceDown},
        {"POWER_CMD_RESTART_SCRIPT", "/usr/local/bin/restart.sh", "Restart Script",
         "The installation's restart script, run when the master orders a restart.", &PowerCommands::restartScript},
    };
    return settings;
}

PowerCommands::Argv PowerCommands::Split(const std::string& line)
{
    Argv argv;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                argv.push_back(std::move(word));
            // Needed after the move, which leaves the string in an unspecified state. Runs of
            // blanks add no empty arguments: "/sbin/shutdown -r +1" gives three, a blank line
            // none.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        argv.push_back(std::move(word));
    return argv;
}

void PowerCommands::Load()
{
    for (const Setting& s : Settings()) {
        const char* env = std::getenv(s.key);
        // A variable that is set but empty counts as not set.
        const std::string def = env && *env ? env : s.def;
        std::string line = def;
        if (wsfwk_sdl2::TAppParam* p = game::GetOrSet(s.key, def, s.caption, s.description, game::kReadAllStoreGlobal, true))
            line = p->AsString();
        // An environment override wins over a stored value: a development machine never runs
        // the installation's commands, whatever its database says.
        if (env && *env)
            line = env;
        this->*s.field = Split(line);
    }
}
