/*
 * Gives each menu panel a message box, its clicking buttons and a way to close the whole menu. The
 * constructor makes the box in the panel's container and listens for "HideAdminMenu"; CloseMenu
 * only posts that action, and each listening panel then hides itself. Messages go through
 * mpMessageBox, which points either to the panel's own box or, after UseParentMessageBox, to the
 * parent's. The font is kept in the Shared block of TPanelBase, so the first panel built opens it
 * for the others.
 */
#include "gui/comp/TMenuPanelBase.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "lang/TLangMessages.h"

#include <cstdlib>

namespace {

// A missing application, a missing parameter and a null one all read as empty text. The callers
// cope with that: MessageFontSize falls back to its default, and atoi makes a screen width of 0,
// which takes the geometry for widths other than 1280.
std::string MenuPanelParamText(const char* name)
{
    if (gApplication == nullptr)
        return std::string();
    wsfwk_sdl2::TAppParam* param = gApplication->GetParam(name, 15);
    return param != nullptr && !param->IsNull() ? param->AsString() : std::string();
}

} // namespace

int TMenuPanelBase::MessageFontSize(const std::string& text)
{
    char* end = nullptr;
    const long size = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be a number: "24" passes, while "24pt" stops at the p and gets the
    // default. A number too large for long comes back from strtol as its limit and fails the test
    // against 1000.
    if (text.empty() || end == text.c_str() || *end != '\0' || size < kMinMessageFontSize || size > 1000) {
        Logf(LOG_WARN, 0, "FONT_SZ_MSG_BOX '%s' is no usable font size: the message boxes use %d", text.c_str(),
             kDefaultMessageFontSize);
        return kDefaultMessageFontSize;
    }
    return static_cast<int>(size);
}

TMenuPanelBase::BoxGeometry TMenuPanelBase::MessageBoxGeometry(int screenWidth, int layout, int cw, int ch)
{
    // Half the container less about half the box centres it. For layout 2 in a container 1280
    // wide, x is 640 - 429 = 211 and the right edge 211 + 858 = 1069, which leaves 211 on the
    // other side as well.
    if (screenWidth == 1280) {
        if (layout == 1 || layout == 3)
            return {cw / 2 - 362, ch / 2 - 49, 724, 98};
        return {cw / 2 - 429, ch / 2 - 94, 858, 189};
    }
    if (layout == 7 || layout == 8 || layout == 9)
        return {cw / 2 - 510, ch / 2 - 56, 1021, 112};
    return {cw / 2 - 250, ch / 2 - 50, 499, 100};
}

TMenuPanelBase::TMenuPanelBase(gcn::Container* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height)
{
    // The size is read only when the font is opened. A changed "FONT_SZ_MSG_BOX" has no effect
    // until ResetShared has emptied the block and another menu panel is built.
    Shared& s = Common();
    if (!s.messageBoxFont)
        s.messageBoxFont = stylecomp::OpenFont("AppFont.ttf", MessageFontSize(MenuPanelParamText("FONT_SZ_MSG_BOX")));

    gcn::Container* container = parent != nullptr ? parent : this;
    const int screenWidth = std::atoi(MenuPanelParamText("ScreenW").c_str());
    const BoxGeometry box =
        MessageBoxGeometry(screenWidth, LayoutVariant, container->getWidth(), container->getHeight());
    // One column of five rows: TMessageBox::ShowMessage fills rows 1 to 3, so the first and last
    // stay blank around the text. The base constructor has already tried to load msgPanelImage by
    // now.
    mpOwnMessageBox = std::make_unique<TMessageBox>(container, box.x, box.y, box.width, box.height, 1, 5,
                                                    s.msgPanelImage, s.messageBoxFont.get(), 10, 5);
    mpMessageBox = mpOwnMessageBox.get();
    // The attendant's notices are long ("You can not leave KeyProgram menu until at least one key
    // has permissions for"): a line wider than the box (499 on the small screens) shrinks to it and
    // reads whole, where it ran past the box's right edge.
    for (int row = 0; row < 5; ++row)
        if (TLBCell* line = mpOwnMessageBox->GetCell(0, row))
            line->SetTextMode(TStyleLabel::SIZE_SHRINK);

    if (gApplication != nullptr)
        gApplication->AddActionListener(
            "HideAdminMenu", new wsfwk_sdl2::TahMember<TMenuPanelBase>(this, &TMenuPanelBase::OnHideAdminMenu),
            wsfwk_sdl2::AHT_MAIN);
}

TMenuPanelBase::~TMenuPanelBase()
{
    // The pointer is cleared before the box goes, so that HideMessage and ShowMessage find null
    // and return. The listeners are removed under the same TMenuPanelBase pointer that the
    // constructor registered.
    mpMessageBox = nullptr;
    mpOwnMessageBox.reset();
    if (gApplication != nullptr) {
        gApplication->RemoveOwnerListeners(static_cast<TMenuPanelBase*>(this), true);
        gApplication->RemoveEventListener(this);
    }
}

int TMenuPanelBase::Hide()
{
    // A sub-panel that borrowed its parent's box closes the parent's message here too.
    HideMessage(false);
    return TPanelBase::Hide();
}

namespace {

// A white caption's own inactive grey (the caption less 0x97) is nearly the grey of the panels'
// inactive face: an inactive button of a menu panel shows its caption in a light grey instead, so
// that what it would do stays readable.
const gcn::Color kMenuWhite(0xFF, 0xFF, 0xFF);
const gcn::Color kMenuInactiveCaption(0xD0, 0xD0, 0xD0);

void ReadableWhenInactive(TStyleButton2& button, const gcn::Color& colour)
{
    // Only exact white is matched; a button with another caption colour keeps its own inactive
    // colour.
    if (colour.r == kMenuWhite.r && colour.g == kMenuWhite.g && colour.b == kMenuWhite.b)
        button.SetCaptionDisabledColour(kMenuInactiveCaption);
}

} // namespace

TStyleButton2* TMenuPanelBase::AddButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                         int height, const ButtonImageSet* images, const std::string& caption2,
                                         const gcn::Color& colour)
{
    TStyleButton2* button = TPanelBase::AddButton(id, caption, x, y, width, height, images, caption2, colour);
    button->mClickSound = "menu_select.wav";
    button->SetImageBorder(10);
    ReadableWhenInactive(*button, colour);
    return button;
}

TStyleConfirmButton2* TMenuPanelBase::AddConfirmButton(const std::string& id, const std::string& caption, int x,
                                                       int y, int width, int height, const ButtonImageSet* images,
                                                       const std::string& caption2, const gcn::Color& colour)
{
    TStyleConfirmButton2* button =
        TPanelBase::AddConfirmButton(id, caption, x, y, width, height, images, caption2, colour);
    button->mClickSound = "menu_select.wav";
    ReadableWhenInactive(*button, colour);
    return button;
}

void TMenuPanelBase::UseParentMessageBox()
{
    auto* parent = dynamic_cast<TMenuPanelBase*>(getParent());
    if (parent == nullptr || parent->mpMessageBox == nullptr)
        return;
    // The parent's box is taken over before the own one is destroyed, so mpMessageBox does not
    // point to a dead box in between. The borrowed box stays the parent's property.
    mpMessageBox = parent->mpMessageBox;
    mpOwnMessageBox.reset();
}

void TMenuPanelBase::CloseMenu()
{
    if (gApplication != nullptr)
        gApplication->PostAction("HideAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
}

void TMenuPanelBase::ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                                 int timeoutMs)
{
    if (mpMessageBox == nullptr)
        return;
    TLangMessages* lang = stylecomp::FindLangMessages();
    const std::string footer = "Touch to close!";
    // The footer is looked up for each message, so a new menu language shows from the next message
    // on. The English text serves when there is no language module.
    mpMessageBox->SetConfirmText(lang != nullptr ? lang->GetMessage(1858, footer, GetMenuLanguage()) : footer);
    mpMessageBox->ShowMessage(title, line1, line2, timeoutMs);
}

int TMenuPanelBase::HideMessage(bool now)
{
    if (mpMessageBox == nullptr)
        return 0;
    if (now)
        mpMessageBox->HideNow();
    else
        mpMessageBox->HideMessage();
    return 0;
}
