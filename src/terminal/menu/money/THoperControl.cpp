#include "menu/money/THoperControl.h"

#include "game/devices/TMoneyAcceptor.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"

namespace {

TMoneyAcceptor* HoperControlAcceptor()
{
    return dynamic_cast<TMoneyAcceptor*>(TPanelBase::GetModule(&TPanelBase::Shared::moneyAcceptor));
}

} // namespace

THoperControl::THoperControl(gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height)
{
    mpTitleLabel->SetText("Hopper Control Panel", 0);
    // Nothing here is stored: the panel has no Save, only the way back.
    mpSaveButton->setVisible(false);
    mpExitButton->setVisible(true);
    mpExitButton->SetActive(true);
}

void THoperControl::OnShowBegin()
{
    if (TMoneyAcceptor* acceptor = HoperControlAcceptor())
        acceptor->SetTestMode(true);
    TSetupBase::OnShowBegin();
}

void THoperControl::OnHideBegin()
{
    if (TMoneyAcceptor* acceptor = HoperControlAcceptor())
        acceptor->SetTestMode(false);
    TSetupBase::OnHideBegin();
}

void THoperControl::SetCaptions()
{
    TSetupBase::SetCaptions();
    mpTitleLabel->SetText("Hopper Control Panel", 0);
    mpExitButton->SetCaption(Text(1816, "Back"), 0);
}
