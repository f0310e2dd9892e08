#pragma once
// The last-games viewer as the operator menu sees it: the pictures and log of the last games of a
// station, shown over the menu. The screen folder implements it (the menu may not reach it) and the
// program installs the factory; without one the station overview has no Image Log button.
#include <functional>
#include <memory>
#include <string>

namespace gcn {
class Container;
class Widget;
} // namespace gcn

class ILastGamesViewer {
public:
    virtual ~ILastGamesViewer() = default;
    // The station whose games the next show lists.
    virtual void SetStation(int number, const std::string& instanceId) = 0;
    virtual void ShowViewer() = 0;
    virtual void HideViewer() = 0;
    virtual bool IsViewerShown() const = 0;
    // The viewer's widget (null: none to show).
    virtual gcn::Widget* ViewerWidget() const { return nullptr; }
};

namespace lastgames {
using Factory = std::function<std::unique_ptr<ILastGamesViewer>(gcn::Container* parent, int x, int y, int w, int h)>;
// Installed by the program before the menu is built; an empty factory removes it.
void SetFactory(Factory factory);
// The viewer made by the installed factory, or null.
std::unique_ptr<ILastGamesViewer> Make(gcn::Container* parent, int x, int y, int w, int h);
} // namespace lastgames
