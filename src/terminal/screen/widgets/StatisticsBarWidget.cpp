/*
 * Lets the statistics panel draw its results with the screen's circle bar. The installed factory
 * makes an adapter for each request, which owns one TStyleCircleBar and forwards the panel's calls
 * to it.
 */
#include "screen/widgets/StatisticsBarWidget.h"

#include "menu/statistics/StatisticsBar.h"
#include "screen/widgets/TStyleCircleBar.h"

#include <guichan/widgets/container.hpp>

#include <memory>

namespace screenwidgets {
namespace {

class CircleStatisticsBar : public statistics::IStatisticsBar {
public:
    // (x, y) on the screen; the bar is a child of the parent, so it goes where that point lies in it.
    CircleStatisticsBar(gcn::Container* parent, int x, int y, int w, int h, bool doubleZero, gcn::SDLTrueTypeFont* font)
        : mParent(parent), mBar(std::make_unique<TStyleCircleBar>(parent, x - ScreenX(parent), y - ScreenY(parent), w,
                                                                  h, doubleZero ? 1 : 0, font))
    {
    }
    ~CircleStatisticsBar() override
    {
        // This runs before mBar is destroyed, so the parent lets go of the widget while it still
        // exists.
        if (mParent != nullptr)
            mParent->remove(mBar.get());
    }
    void Clear() override { mBar->Clear(); }
    void SetMaximum(int maximum) override { mBar->SetMaximum(maximum); }
    void AddValue(int number) override { mBar->AddNumber(number); }
    void Render() override { mBar->Render(); }
    // The pointer is only lent: the widget dies with this adapter.
    gcn::Widget* Widget() override { return mBar.get(); }

private:
    // A null parent counts as lying at 0, which leaves x unchanged. With a parent at screen x 100,
    // a bar asked for at 130 gets the local x 30.
    static int ScreenX(gcn::Container* parent)
    {
        int x = 0, y = 0;
        if (parent != nullptr)
            parent->getAbsolutePosition(x, y);
        return x;
    }
    static int ScreenY(gcn::Container* parent)
    {
        int x = 0, y = 0;
        if (parent != nullptr)
            parent->getAbsolutePosition(x, y);
        return y;
    }

    // Not owned; it must outlive this adapter, whose destructor still calls it.
    gcn::Container* mParent;
    std::unique_ptr<TStyleCircleBar> mBar;
};

} // namespace

void InstallStatisticsBar()
{
    statistics::SetStatisticsBarFactory([](gcn::Container* parent, int x, int y, int w, int h, bool doubleZero,
                                           gcn::SDLTrueTypeFont* font) -> std::unique_ptr<statistics::IStatisticsBar> {
        return std::make_unique<CircleStatisticsBar>(parent, x, y, w, h, doubleZero, font);
    });
}

} // namespace screenwidgets
