#include "screen/widgets/StatisticsBarWidget.h"

#include "menu/statistics/StatisticsBar.h"
#include "screen/widgets/TStyleCircleBar.h"

#include <guichan/widgets/container.hpp>

#include <memory>

namespace screenwidgets {
namespace {

class CircleStatisticsBar : public statistics::IStatisticsBar {
public:
    CircleStatisticsBar(gcn::Container* parent, int x, int y, int w, int h, bool doubleZero, gcn::SDLTrueTypeFont* font)
        : mParent(parent), mBar(std::make_unique<TStyleCircleBar>(parent, x, y, w, h, doubleZero ? 1 : 0, font))
    {
    }
    ~CircleStatisticsBar() override
    {
        if (mParent != nullptr)
            mParent->remove(mBar.get());
    }
    void Clear() override { mBar->Clear(); }
    void SetMaximum(int maximum) override { mBar->SetMaximum(maximum); }
    void AddValue(int number) override { mBar->AddNumber(number); }
    void Render() override { mBar->Render(); }
    gcn::Widget* Widget() override { return mBar.get(); }

private:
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
