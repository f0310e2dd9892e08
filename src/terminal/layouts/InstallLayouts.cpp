// The layouts of this build, registered with the system GUI's layout factory, and the overlays
// of the player screen with its overlay factory.
#include "app/PlayerLayout.h"
#include "layouts/korva/TBottomPanelKORVA.h"
#include "layouts/marlet/TBottomPanelMARLET.h"
#include "layouts/oskel/TBottomPanelOSKEL.h"
#include "layouts/palvin/TBottomPanelPALVIN.h"
#include "layouts/palvin2/TBottomPanelPALVIN2.h"
#include "layouts/quendo/TBottomPanelQUENDO.h"
#include "layouts/sivro/TBottomPanelSIVRO.h"
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "screen/panels/TOverlays.h"

namespace station {

namespace {
// Gives each panel class a plain function with the same signature, since a constructor's address
// cannot be taken. Panel must convert to IPlayerBottomPanel and take the parent and the four
// geometry values in this order.
template <class Panel>
IPlayerBottomPanel* Make(gcn::Container* parent, int x, int y, int w, int h)
{
    return new Panel(parent, x, y, w, h);
}
} // namespace

// Registration happens when this is called, not during static initialisation, so it has to run
// before a panel is looked up by its name. The name strings are the keys: a new layout needs its
// own line here, as PALVIN and PALVIN2 have.
void InstallPlayerLayouts()
{
    RegisterBottomPanelClass("TBottomPanelTREVIX", Make<TBottomPanelTREVIX>);
    RegisterBottomPanelClass("TBottomPanelPALVIN", Make<TBottomPanelPALVIN>);
    RegisterBottomPanelClass("TBottomPanelPALVIN2", Make<TBottomPanelPALVIN2>);
    RegisterBottomPanelClass("TBottomPanelSIVRO", Make<TBottomPanelSIVRO>);
    RegisterBottomPanelClass("TBottomPanelOSKEL", Make<TBottomPanelOSKEL>);
    RegisterBottomPanelClass("TBottomPanelMARLET", Make<TBottomPanelMARLET>);
    RegisterBottomPanelClass("TBottomPanelKORVA", Make<TBottomPanelKORVA>);
    RegisterBottomPanelClass("TBottomPanelQUENDO", Make<TBottomPanelQUENDO>);
    screen::InstallPlayerOverlays();
}

} // namespace station
