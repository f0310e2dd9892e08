/*
 * Builds and runs the operator menu's widgets: the menu panel, the PIN dialog, the message popup
 * and the keyboard. They come from a replaceable factory, which has to be set before LoadMenu;
 * without one the handlers and getters find empty pointers and do nothing or return null. After
 * loading, messages arrive as application actions, while PIN requests are checked here before the
 * dialog opens. Unload removes the listeners and then destroys the widgets. The factory and the
 * set of live popup requests are shared by the whole process, each under its own mutex.
 */
#include "app/TMenuGUI.h"

#include "app/ParamMasks.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/util/ImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/TImage.h"

#include <guichan/widgets/container.hpp>

#include <mutex>
#include <unordered_set>

namespace station {

namespace {
std::mutex gFactoryMutex;
std::shared_ptr<IMenuLayerFactory> gFactory;
} // namespace

// Replaces the factory for later loads; menus already built keep their widgets. If this held the
// last reference, the old factory is destroyed under the lock, so its destructor must not call
// either of these two functions.
void SetMenuLayerFactory(std::shared_ptr<IMenuLayerFactory> factory)
{
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    gFactory = std::move(factory);
}

// Returns a shared copy, so the factory a caller is using stays alive when another thread replaces
// it.
std::shared_ptr<IMenuLayerFactory> GetMenuLayerFactory()
{
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    return gFactory;
}

} // namespace station

namespace {

std::mutex gRequestsMutex;
// Callers must hold gRequestsMutex while they use the returned set. It is created on first use, so
// it does not depend on the order in which static objects are set up.
std::unordered_set<const void*>& LiveRequests()
{
    static std::unordered_set<const void*> requests;
    return requests;
}

// The fallback covers three cases: no application yet, no such parameter, and a parameter without
// a value.
int ParamInt(const std::string& name, int fallback)
{
    if (gApplication == nullptr)
        return fallback;
    wsfwk_sdl2::TAppParam* param = gApplication->GetParam(name, station::kReadAll);
    return param != nullptr && !param->IsNull() ? static_cast<int>(param->AsInt(fallback)) : fallback;
}

// The PIN requests' refusals: a warning of the operator menu, stored in the database log.
constexpr int32_t kPinRequestLogLevel = 2564;

// The layouts whose operator menu covers the whole screen.
bool FullScreenMenu(int32_t layout) { return layout == 1 || layout == 3 || layout == 7 || layout == 8 || layout == 9; }

} // namespace

// Each request enters its address here and the destructor takes it out, so the set holds just the
// requests that exist.
MenuPopupAtRequest::MenuPopupAtRequest()
{
    std::lock_guard<std::mutex> lock(gRequestsMutex);
    LiveRequests().insert(this);
}

MenuPopupAtRequest::~MenuPopupAtRequest()
{
    std::lock_guard<std::mutex> lock(gRequestsMutex);
    LiveRequests().erase(this);
}

// Compares the address alone and does not read through it, so it can be asked about a pointer of
// unknown type, such as the value of an action.
bool MenuPopupAtRequest::IsRequest(const void* value)
{
    std::lock_guard<std::mutex> lock(gRequestsMutex);
    return LiveRequests().count(value) != 0;
}

TMenuGUI::TMenuGUI() = default;

TMenuGUI::~TMenuGUI() = default;

// Creates the widgets inside the parent and adds the listeners. A missing factory or parent is not
// an error: it returns 0 with nothing built and no listener added.
int32_t TMenuGUI::LoadMenu(gcn::Container* parent)
{
    std::shared_ptr<station::IMenuLayerFactory> factory = station::GetMenuLayerFactory();
    if (!factory || parent == nullptr) {
        Logf(LOG_WARN, 0, "Operator menu: not part of this build");
        return 0;
    }
    const int w = parent->getWidth();
    const int h = parent->getHeight();

    if (FullScreenMenu(LayoutVariant)) {
        mpPanelMenu = factory->CreateMenu(parent, 0, 0, w, h);
        if (mpPanelMenu)
            mpPanelMenu->Panel().SetBackgroundImage(TPanelBase::GetAdminPanelImage(), 0, 0);
    } else {
        // Centres the window by taking half its width and height from the parent's centre: a
        // parent 1920 wide and a window 800 wide would give x = 560.
        mpPanelMenu = factory->CreateMenu(parent, w / 2 - kMenuWindowWidth / 2, h / 2 - kMenuWindowHeight / 2,
                                          kMenuWindowWidth, kMenuWindowHeight);
        // The menu places its box to fit the screen (and may move and grow its window for it).
        if (mpPanelMenu) {
            // The corner has to be asked for after the menu is created, since the box need not sit
            // at the window's own corner; the backdrop is drawn from there.
            int boxX = 0, boxY = 0;
            mpPanelMenu->GetBoxCorner(boxX, boxY);
            mpPanelMenu->Panel().SetBackgroundImage(TPanelBase::GetAdminPanelImage(), boxX, boxY);
            // The backdrop as wide as the box: beyond it the window shows the player's screen.
            mpPanelMenu->Panel().SetBackgroundSrcRect(gcn::Rectangle(0, 0, kMenuBoxWidth, -1));
        }
    }
    // Built hidden: loading must not put the menu over the player's screen.
    if (mpPanelMenu)
        mpPanelMenu->Panel().SetVisible(false);
    Log(0, "PanelMenu OK!");

    mpPinDialog = factory->CreatePinDialog(parent, 0, 0, w, h);

    gcn::TImage* background = gcn::TImage::LoadCached("PopupMsgPanel.png", true, 1);
    // The popup's text is five sizes smaller than the message box font: a setting of 30 gives 25.
    mPopupFontSize = ParamInt("FONT_SZ_MSG_BOX", 0) - 5;
    // A font that cannot be opened throws the widget library's exception, which ends the build.
    mpPopupFont = std::make_unique<gcn::SDLTrueTypeFont>(MyUtils::GetResourcePath() + "AppFont.ttf", mPopupFontSize);
    // The popup gets the font as a plain pointer and does not own it, so mpPopupFont has to live
    // at least as long as the popup.
    mpMenuPopup =
        factory->CreatePopup(parent, 0, 0, kPopupWidth, kPopupHeight, 1, 5, background, mpPopupFont.get(), 0, 5);
    if (background != nullptr)
        gcn::TImage::Release(background);   // the popup holds its own

    // The listeners carry a plain pointer to this object, so they must be removed before it is
    // destroyed; Unload does that.
    if (wsfwk_sdl2::TApplication* app = gApplication) {
        app->AddActionListener("ShowMenuPopupMessage",
                               new wsfwk_sdl2::TahMemberLarge<TMenuGUI>(this, &TMenuGUI::OnShowMenuPopupMessage,
                                                                        nullptr),
                               wsfwk_sdl2::AHT_DRAW);
        app->AddActionListener("ShowMenuPopupMessageAt",
                               new wsfwk_sdl2::TahMemberLarge<TMenuGUI>(this, &TMenuGUI::OnShowMenuPopupMessageAt,
                                                                        nullptr),
                               wsfwk_sdl2::AHT_DRAW);
        app->AddActionListener("HideMenuMessage",
                               new wsfwk_sdl2::TahMember<TMenuGUI>(this, &TMenuGUI::OnHideMenuMessage),
                               wsfwk_sdl2::AHT_DRAW);
    }

    // The screen size parameters come first; the parent's own height and width stand in when they
    // are missing.
    mpKeyboard = factory->CreateKeyboard(parent, 0, ParamInt("ScreenH", h), ParamInt("ScreenW", w), 0);
    if (mpKeyboard)
        mpKeyboard->LoadLayout();
    return 0;
}

// The order matters. The listeners go first, so that no action reaches a handler while the widgets
// are being destroyed, and the font goes after the popup that uses it.
int32_t TMenuGUI::Unload()
{
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(static_cast<TMenuGUI*>(this), true);
    mpMenuPopup.reset();
    mpKeyboard.reset();
    mpPinDialog.reset();
    mpPanelMenu.reset();
    mpPopupFont.reset();
    // The panels' shared pictures go back before the renderer does (panels hold their own).
    TPanelBase::ResetShared();
    return wsfwk_sdl2::TAppGuiModule::Unload();
}

// Accepts text of exactly kRightsLength characters, each a lower-case 'y' or 'n'; a capital 'Y' or
// a space makes the whole text invalid.
bool TMenuGUI::IsRightsText(const std::string& rights)
{
    if (rights.size() != kRightsLength)
        return false;
    for (char c : rights)
        if (c != 'y' && c != 'n')
            return false;
    return true;
}

// The source is checked first, then the rights, then whether a dialog exists; the first failed
// check drops the request. The log lines name the origin and at most the length of the rights, not
// the PIN. The PIN itself is not judged here but handed to the dialog.
void TMenuGUI::OpenMenuWithPin(const std::string& pin, const std::string& rights, const PinRequestOrigin& origin)
{
    // A file on a stick or in a directory proves nothing about who wrote it.
    if (origin.source == PinRequestOrigin::Source::CommandFile) {
        Logf(kPinRequestLogLevel, 0, "Operator menu: PIN request from %s refused: command files may not open the menu",
             origin.Describe().c_str());
        return;
    }
    if (!IsRightsText(rights)) {
        Logf(kPinRequestLogLevel, 0,
             "Operator menu: PIN request from %s refused: the rights are not %zu 'y'/'n' characters (%zu given)",
             origin.Describe().c_str(), kRightsLength, rights.size());
        return;
    }
    if (!mpPinDialog) {
        Logf(LOG_WARN, 0, "Operator menu: no PIN dialog yet, request dropped");
        return;
    }
    mpPinDialog->Open(pin, rights, origin.Describe());
}

void TMenuGUI::ShowMenuPopupMessage(const std::string& text, int32_t ms, int32_t textId, int32_t reserved)
{
    if (mpMenuPopup)
        mpMenuPopup->ShowPopup("", text, "", ms, 0, textId, 0, reserved);
}

void TMenuGUI::OnShowMenuPopupMessage(const std::string& /*name*/, void* data, void* /*user*/)
{
    // The bus also hands over "ShowMenuPopupMessageAt", whose value is no text.
    if (data == nullptr || MenuPopupAtRequest::IsRequest(data))
        return;
    // The value is read as zero-terminated text, so whoever posts this action has to send exactly
    // that. The popup then works from this copy.
    const std::string text(static_cast<const char*>(data));
    ShowMenuPopupMessage(text, kPopupMs, 0, 0);
}

void TMenuGUI::OnShowMenuPopupMessageAt(const std::string& /*name*/, void* data, void* /*user*/)
{
    // Takes ownership before any check, so the request is freed even when there is no popup to
    // show it. The sender must therefore create it with new and not use it after it is handled.
    std::unique_ptr<MenuPopupAtRequest> request(static_cast<MenuPopupAtRequest*>(data));
    if (!request || !mpMenuPopup)
        return;
    mpMenuPopup->ShowAt(request->x, request->y, "", request->text, "", request->duration, 0, request->textId, 0,
                        request->reserved);
}

void TMenuGUI::OnHideMenuMessage()
{
    if (mpMenuPopup)
        mpMenuPopup->HidePopup();
}

// The menu counts as open when one of its sub-panels is visible; the panel having been created is
// not enough.
bool TMenuGUI::IsMenuOpen() const { return mpPanelMenu && mpPanelMenu->IsAnySubPanelVisible(); }

// This getter and the two below lend a pointer that becomes invalid at Unload, so callers should
// ask again rather than keep it, and must expect null.
gcn::Widget* TMenuGUI::GetMenuPanelWidget() const { return mpPanelMenu ? &mpPanelMenu->Panel() : nullptr; }

gcn::Widget* TMenuGUI::GetPinDialogWidget() const { return mpPinDialog ? &mpPinDialog->Widget() : nullptr; }

gcn::Widget* TMenuGUI::GetKeyboardWidget() const { return mpKeyboard ? &mpKeyboard->Widget() : nullptr; }
