#pragma once
// What the command services need of the station's GUI module: opening the operator menu behind a
// PIN. The station's GUI module implements it; the services find it as the application's GUI
// module. Every request says where it came from, so that the GUI can refuse what may not open the
// menu and log who did.
#include <string>

// Where a PIN request came from: the database's command queue (its sender) or a command file.
struct PinRequestOrigin {
    enum class Source { CommandQueue, CommandFile };
    Source source = Source::CommandQueue;
    std::string name;   // the sender of the queue row, or the command file

    std::string Describe() const
    {
        return (source == Source::CommandQueue ? "the command queue (sender '" : "the command file '") + name +
               (source == Source::CommandQueue ? "')" : "'");
    }
};

class IMenuPinOpener {
public:
    virtual ~IMenuPinOpener() = default;
    // Shows the PIN dialog; a correct entry of pin opens the menu with the rights (51 'y'/'n').
    virtual void OpenMenuWithPin(const std::string& pin, const std::string& rights, const PinRequestOrigin& origin) = 0;
};
