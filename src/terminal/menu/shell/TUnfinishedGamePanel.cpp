/*
 * Runs a menu panel with two confirmation buttons and the keys that stand in for them. Touches and
 * keys both arrive in action(), which tells them apart by the event's source: an event from a
 * button is carried out, a key's event is turned into a press on the matching button. The void
 * button depends on the handlers of "ResetGamesSaveData", which are looked up anew in each visible
 * logic() step and once more before the action is posted.
 */
#include "menu/shell/TUnfinishedGamePanel.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TAction.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "menu/shell/ShellCommon.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

using menushell::MenuText;

namespace {

constexpr int kPanelFontSize = 24;

// Nothing is remembered between calls, so a handler added or removed later counts at the next
// call. A handler on one queue is enough; no application or no such action means false.
bool SomethingVoidsGames()
{
    if (gApplication == nullptr)
        return false;
    wsfwk_sdl2::TAction* action = gApplication->GetAction("ResetGamesSaveData");
    if (action == nullptr)
        return false;
    for (int q = 0; q < wsfwk_sdl2::kActionQueueCount; ++q)
        if (action->HasHandlers(q))
            return true;
    return false;
}

} // namespace

TUnfinishedGamePanel::TUnfinishedGamePanel(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    UseParentMessageBox();
    const gcn::Color white(255, 255, 255);
    mpLblTitle = AddLabel(MenuText(951, "Unfinished Game menu"), 25, 22, width - 50, 23, white);
    mpLblTitle->setAlignment(gcn::Graphics::CENTER);
    mHugeImages.normal = gcn::TImage::LoadCached("hugeButtonN.png", true, 1);
    mHugeImages.highlight = gcn::TImage::LoadCached("hugeButtonH.png", true, 1);
    mHugeImages.pressed = gcn::TImage::LoadCached("hugeButtonP.png", true, 1);
    mHugeImages.disabled = gcn::TImage::LoadCached("hugeButtonD.png", true, 1);
    mpFont = stylecomp::OpenFont("AppFont.ttf", kPanelFontSize);
    mpBtnRestart = AddConfirmButton("btn1", MenuText(1897, "Restart Machine and Retry Game"), 110, 431, 420, 162,
                                    &mHugeImages, "[ 3 ]", white);
    mpBtnVoid = AddConfirmButton("btn2", MenuText(1898, "Void Game and Return Bet"), 750, 431, 420, 162,
                                 &mHugeImages, "[ 8 ]", white);
    if (mpFont) {
        mpBtnRestart->setFont(mpFont.get());
        mpBtnVoid->setFont(mpFont.get());
    }
}

// The font member is destroyed after this body but before the base class, so without these calls
// the buttons would hold a dangling font pointer for a while.
TUnfinishedGamePanel::~TUnfinishedGamePanel()
{
    // The buttons go with the base; they must not draw with a font that is gone.
    mpBtnRestart->setFont(nullptr);
    mpBtnVoid->setFont(nullptr);
    // Pairs one Release with each LoadCached of the constructor; an image that is null is skipped.
    for (gcn::TImage* image : {mHugeImages.normal, mHugeImages.highlight, mHugeImages.pressed, mHugeImages.disabled})
        if (image != nullptr)
            gcn::TImage::Release(image);
}

void TUnfinishedGamePanel::logic()
{
    if (!isVisible())
        return;
    // Voiding is offered only while something carries it out.
    mpBtnVoid->setVisible(SomethingVoidsGames());
    TMenuPanelBase::logic();
}

void TUnfinishedGamePanel::PressByKey(TStyleConfirmButton2* button)
{
    // A hidden button ignores its key too, so a key cannot reach a void that a touch could not.
    if (button->isVisible())
        button->action(gcn::ActionEvent(button, button->getActionEventId()));
}

void TUnfinishedGamePanel::action(const gcn::ActionEvent& event)
{
    if (!isVisible())
        return;
    const std::string& id = event.getId();
    // The ids alone do not decide: "btn1" and "btn2" come from the buttons and from the key deck.
    // A "btn2" from another source presses the void button, while a "btn2" from the button itself
    // carries out the void.
    const bool fromRestart = event.getSource() == mpBtnRestart;
    const bool fromVoid = event.getSource() == mpBtnVoid;
    if (id == "btn1" && fromRestart) {
        menushell::QuitWithCommand(false);
    } else if (id == "btn2" && fromVoid) {
        // Asked again because the handler may have gone since the last logic() step; the panel
        // then stays open and nothing is posted.
        if (SomethingVoidsGames()) {
            menushell::PostValue("ResetGamesSaveData", 0);
            Hide();
        }
    } else if (!fromRestart && !fromVoid && (id == "btn1" || id == "btn3")) {
        PressByKey(mpBtnRestart);
    } else if (!fromRestart && !fromVoid && (id == "btn2" || id == "btn8")) {
        PressByKey(mpBtnVoid);
    } else {
        TPanelBase::action(event);
    }
}

void TUnfinishedGamePanel::SetCaptions()
{
    // The text ids and defaults are the constructor's; change them in both places.
    mpLblTitle->SetText(MenuText(951, "Unfinished Game menu"), 0);
    mpBtnRestart->SetCaption(MenuText(1897, "Restart Machine and Retry Game"), 0);
    mpBtnVoid->SetCaption(MenuText(1898, "Void Game and Return Bet"), 0);
}
