// The PALVIN player screen's buttons and the start blink.
#include "layouts/palvin/TBottomPanelPALVIN.h"

#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleRadioButton.h"
#include "screen/panel/TStatisticsFrame.h"

#include <guichan/actionevent.hpp>

void TBottomPanelPALVIN::BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* /*task*/, void* /*data*/) {}

void TBottomPanelPALVIN::action(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    if (id.rfind("btnChip", 0) == 0 && id.size() == 8 && id[7] >= '1' && id[7] <= '6') {
        const int index = id[7] - '1';
        if (mpChips[static_cast<size_t>(index)] != nullptr)
            mpChips[static_cast<size_t>(index)]->setSelected(true);
        SelectChip(index);
        return;
    }
    if ((id == "btnStatistics" || id == "btnCloseStatistics") && mpStatistics) {
        mpStatistics->Toggle();
        return;
    }
    TBottomPanel::action(event);
}
