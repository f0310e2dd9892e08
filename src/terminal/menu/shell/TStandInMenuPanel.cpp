/*
 * Shows a title, a fixed note and an Exit button in place of a working menu panel; its only action
 * of its own is to hide itself on "btnClear".
 */
#include "menu/shell/TStandInMenuPanel.h"

#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/shell/ShellCommon.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

TStandInMenuPanel::TStandInMenuPanel(gcn::Container* parent, int x, int y, int width, int height, int titleId,
                                     const std::string& title)
    : TMenuPanelBase(parent, x, y, width, height), mTitleId(titleId), mTitle(title)
{
    const gcn::Color white(255, 255, 255);
    mpLblTitle = AddLabel(title, 20, 25, width - 40, 23, white);
    mpLblTitle->setAlignment(gcn::Graphics::CENTER);
    mpLblNote = AddLabel(kNotAvailable, 20, 120, width - 40, 23, white);
    mpLblNote->setAlignment(gcn::Graphics::CENTER);
    TStyleButton2* exit = AddButton("btnClear", menushell::MenuText(608, "Exit"), 20, height - 145, 140, 54,
                                    &GetBigButtonImages(), "[ CLR ]", white);
    exit->mClickSound = "menu_back.wav";
    // Replaces the raw title set above with the text for its id.
    SetCaptions();
}

void TStandInMenuPanel::SetCaptions()
{
    // An id of 0 or below means the title has no menu text and is shown as given.
    mpLblTitle->SetText(mTitleId > 0 ? menushell::MenuText(mTitleId, mTitle) : mTitle, 0);
}

std::string TStandInMenuPanel::GetShownTitle() const { return mpLblTitle->getCaption(); }

void TStandInMenuPanel::action(const gcn::ActionEvent& event)
{
    // While the panel is hidden, "btnClear" goes on to the base class like other ids.
    if (event.getId() == "btnClear" && isVisible()) {
        Hide();
        return;
    }
    TMenuPanelBase::action(event);
}
