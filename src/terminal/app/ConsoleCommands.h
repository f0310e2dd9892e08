#pragma once
// The station's service-console commands, the interpreter the system GUI gives "GUIConsole1":
// "sas rxtx 1" switches the SAS module's receive and transmit trace on ("sas rxtx enabled"),
// "sas rxtx 0" off ("sas rxtx disabled"). Any other line is refused with "unknown command".
//
// Threads: the main loop (the console's RunCommand).
#include <string>

class TConsole;
namespace wsfwk_sdl2 {
class TApplication;
}

namespace stationconsole {

// Runs the line for the application's modules; prints its answer into the console. true when the
// line was a command it knows (also when the SAS module is missing: that is said in the console).
bool RunCommand(wsfwk_sdl2::TApplication* app, TConsole& console, const std::string& line);

} // namespace stationconsole
