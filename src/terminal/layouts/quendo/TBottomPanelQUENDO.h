#pragma once
// The QUENDO layout's bottom panel: the stand-in panel of the layouts, placed for this layout's
// screen, with its board module registered as "BoardGraphics1", and the layout's jackpot win
// overlay over the whole screen, which the base's jackpot slots drive.
#include "layouts/common/TStandInBottomPanel.h"

#include <memory>

class TJackpotFrame;

class TBottomPanelQUENDO : public TStandInBottomPanel {
public:
    TBottomPanelQUENDO(gcn::Container* parent, int x, int y, int width, int height);
    ~TBottomPanelQUENDO() override;

    TJackpotFrame* GetJackpotFrame() const { return mpFrame.get(); }

private:
    std::unique_ptr<TJackpotFrame> mpFrame;
};
