#include "menu/setup/SetupPanelStandIns.h"

#include "game/devices/TMoneyAcceptor.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/machine/TCoinsConfig.h"

#include <guichan/actionevent.hpp>

#include <algorithm>

TStandInSetupPanel::TStandInSetupPanel(gcn::Container* parent, int x, int y, int width, int height, int titleId,
                                       const std::string& title)
    : TSetupBase(parent, x, y, width, height), mTitleId(titleId), mTitle(title)
{
    // Nothing to store: a Save would only tell of a save that wrote nothing.
    if (mpSaveButton != nullptr)
        mpSaveButton->setVisible(false);
    SetCaptions();
}

void TStandInSetupPanel::SetCaptions()
{
    TSetupBase::SetCaptions();
    if (mpTitleLabel != nullptr)
        mpTitleLabel->SetText(Text(mTitleId, mTitle), 0);
    if (mpSubtitleLabel != nullptr)
        mpSubtitleLabel->SetText("Not available in this version of the station", 0);
}

#define STATION_STAND_IN_SETUP_PANEL(Name, titleId, title)                                                     \
    Name::Name(gcn::Container* parent, int x, int y, int width, int height)                                   \
        : TStandInSetupPanel(parent, x, y, width, height, titleId, title)                                     \
    {                                                                                                          \
    }

STATION_STAND_IN_SETUP_PANEL(TSASConfigPanel, 670, "SAS Setup")
STATION_STAND_IN_SETUP_PANEL(TJackpotConfigPanel, 674, "Jackpot Setup")
STATION_STAND_IN_SETUP_PANEL(TGameConfig, 622, "Game Setup")

TMachineConfig::TMachineConfig(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInSetupPanel(parent, x, y, width, height, 621, "Machine Setup")
{
    mpCoinsSetupButton = AddButton("btnLock", Text(685, "Coins Setup"), 595, std::min(760, height - 64), 140, 54,
                                   &GetBigButtonImages(), "[ LCK ]", gcn::Color(0xFFFFFF));
    mpCoinsSetupButton->setVisible(MayOpenCoinsSetup());
    mpCoinsConfig = std::make_unique<machine::TCoinsConfig>(this, 0, 0, width, height);
    mpCoinsConfig->SetVisible(false);
}

TMachineConfig::~TMachineConfig() { mpCoinsConfig.reset(); }

bool TMachineConfig::MayOpenCoinsSetup() const
{
    auto* acceptor = dynamic_cast<TMoneyAcceptor*>(Common().moneyAcceptor);
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    return acceptor != nullptr && acceptor->HasCoinBoard() && keys != nullptr &&
           (keys->HasRight(machine::TCoinsConfig::kRightHopperControl, 0) ||
            keys->HasRight(machine::TCoinsConfig::kRightCoins, 0) ||
            keys->HasRight(machine::TCoinsConfig::kRightHopperEmptyAction, 0));
}

void TMachineConfig::logic()
{
    if (!IsShownOnScreen())
        return;
    const bool coins = MayOpenCoinsSetup();
    if (mpCoinsSetupButton->isVisible() != coins)
        mpCoinsSetupButton->setVisible(coins);
    TStandInSetupPanel::logic();
}

void TMachineConfig::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    if (event.getId() == "btnLock") {
        if (mpCoinsSetupButton->isVisible() && MayOpenCoinsSetup())
            mpCoinsConfig->Show();
        return;
    }
    TStandInSetupPanel::action(event);
}

void TMachineConfig::SetCaptions()
{
    TStandInSetupPanel::SetCaptions();
    if (mpCoinsSetupButton != nullptr)
        mpCoinsSetupButton->SetCaption(Text(685, "Coins Setup"), 0);
    if (mpSubtitleLabel != nullptr)
        mpSubtitleLabel->SetText("Only the coins setup is available in this version of the station", 0);
}
