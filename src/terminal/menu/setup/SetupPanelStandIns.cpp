/*
 * Builds a titled panel without editable content on top of the common setup base. The constructor
 * hides Save and then sets the captions, and the macro at the end adds a constructor per concrete
 * panel that only passes on its title id and title.
 */
#include "menu/setup/SetupPanelStandIns.h"

#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"

TStandInSetupPanel::TStandInSetupPanel(gcn::Container* parent, int x, int y, int width, int height, int titleId,
                                       const std::string& title)
    : TSetupBase(parent, x, y, width, height), mTitleId(titleId), mTitle(title)
{
    // Nothing to store: a Save would only tell of a save that wrote nothing.
    if (mpSaveButton != nullptr)
        mpSaveButton->setVisible(false);
    // A virtual call from the base constructor cannot reach this override, so the titles are set
    // here, once mTitleId and mTitle hold their values.
    SetCaptions();
}

void TStandInSetupPanel::SetCaptions()
{
    // The base goes first, so that the two texts below are the ones that stay.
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

STATION_STAND_IN_SETUP_PANEL(TJackpotConfigPanel, 674, "Jackpot Setup")
