#include "gui/comp/TMenuPanelBase.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TActionHandler.h"

TMenuPanelBase::TMenuPanelBase(gcn::Container* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height)
{
    if (gApplication != nullptr)
        gApplication->AddActionListener(
            "HideAdminMenu",
            new wsfwk_sdl2::TahMember<TMenuPanelBase>(this, &TMenuPanelBase::OnHideAdminMenu),
            wsfwk_sdl2::AHT_DRAW);
}

TMenuPanelBase::~TMenuPanelBase()
{
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(static_cast<TMenuPanelBase*>(this), true);
}

void TMenuPanelBase::CloseMenu()
{
    if (gApplication != nullptr)
        gApplication->PostAction("HideAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
}
