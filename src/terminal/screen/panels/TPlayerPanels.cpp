#include "screen/panels/TPlayerPanels.h"

#include "fwk/base/TLogManager.h"

#include <algorithm>

TLastGamesPanel::TLastGamesPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
    setBackgroundColor(gcn::Color(10, 20, 30, 235));
    setOpaque(true);
}

void TLastGamesPanel::PrepareForPlayer()
{
    mForPlayer = true;
    constexpr int kTitleWidth = 400;
    mTitleX = std::max(0, (getWidth() - kTitleWidth) / 2);
}

TJackpotHistoryPanel::TJackpotHistoryPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
    setBackgroundColor(gcn::Color(30, 10, 30, 235));
    setOpaque(true);
}

THotColdPanel::THotColdPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
}

namespace {
void PushFront(std::vector<int32_t>& bar, int32_t number)
{
    constexpr size_t kCapacity = 50;
    bar.insert(bar.begin(), number);
    if (bar.size() > kCapacity)
        bar.resize(kCapacity);
}
} // namespace

void THotColdPanel::PushHot(int32_t number) { PushFront(mHot, number); }
void THotColdPanel::PushCold(int32_t number) { PushFront(mCold, number); }
void THotColdPanel::Clear()
{
    mHot.clear();
    mCold.clear();
}

TVideoPanel::TVideoPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
}

int TVideoPanel::OpenSource(const std::string& source)
{
    if (source.empty()) {
        mStopped = false;
        mAutoZoom = false;
        return 0;
    }
    Logf(LOG_WARN, 0, "Video: this build plays no video; \"%s\" not opened", source.c_str());
    return -1;
}

void TVideoPanel::SetAutoZoom(bool on) { mAutoZoom = on; }
