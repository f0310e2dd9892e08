#pragma once
// What the file command service needs of the station's GUI module: opening the operator menu
// behind a PIN. The station's GUI module implements it; the service finds it as the
// application's GUI module.
#include <string>

class IMenuPinOpener {
public:
    virtual ~IMenuPinOpener() = default;
    // Shows the PIN dialog; after a correct entry of pin the menu runs command.
    virtual void OpenMenuWithPin(const std::string& pin, const std::string& command) = 0;
};
