#pragma once
// The round bar of win-number shares that the statistics panel lays over its wheel picture. The
// widget lives with the player screen's widgets, which build on the menu; the program installs the
// factory that makes it, and without one the panel shows its table alone.
#include <functional>
#include <memory>

namespace gcn {
class Container;
class SDLTrueTypeFont;
class Widget;
}

namespace statistics {

class IStatisticsBar {
public:
    virtual ~IStatisticsBar() = default;
    virtual void Clear() = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual void AddValue(int number) = 0;
    virtual void Render() = 0;
    // The widget, a child of the container it was made in.
    virtual gcn::Widget* Widget() = 0;
};

// The bar in parent at (x, y) in screen coordinates, width by height, for a double-zero wheel or not.
using StatisticsBarFactory = std::function<std::unique_ptr<IStatisticsBar>(
    gcn::Container* parent, int x, int y, int width, int height, bool doubleZero, gcn::SDLTrueTypeFont* font)>;

void SetStatisticsBarFactory(StatisticsBarFactory factory);
const StatisticsBarFactory& GetStatisticsBarFactory();

} // namespace statistics
