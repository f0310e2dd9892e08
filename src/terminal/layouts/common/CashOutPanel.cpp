/*
 * Builds the hidden payout pop-up and hands sole ownership to the caller, turning a guichan
 * failure during construction into a logged null.
 */
#include "layouts/common/CashOutPanel.h"

#include "fwk/base/TLogManager.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/TImage.h"
#include "menu/money/TPayoutPanel.h"

#include <guichan/exception.hpp>

namespace layoutparts {

std::unique_ptr<TPayoutPanel> MakeCashOutPanel(gcn::Container* parent, int x, int y, int width, int height,
                                               const char* layout)
{
    std::unique_ptr<TPayoutPanel> panel;
    try {
        // Only gcn::Exception is caught here; an exception of another type passes on to the
        // caller.
        panel = std::make_unique<TPayoutPanel>(parent, x, y, width, height);
    } catch (const gcn::Exception& e) {
        Logf(LOG_ERROR, 0, "%s: no payout panel, the cash-out button stays without it (%s)", layout,
             e.getMessage().c_str());
        return nullptr;
    }
    // Without the shared picture the panel is still returned, just with no background set here.
    if (gcn::TImage* background = TPanelBase::GetPayPanelImage())
        panel->SetBackgroundImage(background);
    panel->SetVisible(false);
    return panel;
}

} // namespace layoutparts
