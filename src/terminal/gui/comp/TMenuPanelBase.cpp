#include "gui/comp/TMenuPanelBase.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TActionHandler.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/gcn/TImage.h"

namespace {

constexpr int kMessagePointSize = 24;

} // namespace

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
    if (mpMessageBox)
        remove(mpMessageBox.get());
}

int TMenuPanelBase::Hide()
{
    if (mpMessageBox)
        mpMessageBox->HideMessage();
    return TPanelBase::Hide();
}

TStyleButton2* TMenuPanelBase::AddButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                         int height, const ButtonImageSet* images, const std::string& caption2,
                                         const gcn::Color& colour)
{
    TStyleButton2* button = TPanelBase::AddButton(id, caption, x, y, width, height, images, caption2, colour);
    button->mClickSound = "menu_select.wav";
    button->SetImageBorder(10);
    return button;
}

void TMenuPanelBase::ShowMessage(const std::string& title, const std::string& line1, const std::string& line2, int ms)
{
    if (!mpMessageBox) {
        mpMessageFont = stylecomp::OpenFont("AppFont.ttf", kMessagePointSize);
        // Four rows: the box writes its three lines from the second row on.
        mpMessageBox = std::make_unique<TMessageBox>(
            this, (getWidth() - kMessageBoxWidth) / 2, (getHeight() - kMessageBoxHeight) / 2, kMessageBoxWidth,
            kMessageBoxHeight, 1, 4, Common().msgPanelImage, mpMessageFont.get(), 0, 10);
    }
    mpMessageBox->ShowMessage(title, line1, line2, ms);
}

void TMenuPanelBase::CloseMenu()
{
    if (gApplication != nullptr)
        gApplication->PostAction("HideAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
}
