/*
 * Shows one scrolling help picture per language and moves through it by automatic steps, touches
 * or player keys. ShowHelp shows the component; OnShow then has ShowLanguage find or load the
 * picture, and closes again if that fails. From there Poll steps the picture on a timer, while
 * Ioctl turns events into page actions that go through TurnPage and stretch that timer. The two
 * ways of closing differ in mRestart, which ShowLanguage reads at the next opening to choose
 * between the first page and the one left.
 */
#include "menu/overlays/THelpSystem.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "gui/TAppGuiModule.h"
#include "gui/TouchGesture.h"
#include "gui/scroll/TScrollingImage.h"
#include "lang/TLangMessages.h"
#include "menu/overlays/HelpTables.h"

#include <SDL.h>

#include <cstdio>

namespace {

constexpr int32_t kSimpleLogShowing = 513;
constexpr int32_t kSimpleLogNotShown = 515;
constexpr int32_t kSimpleLogNoFile = 518;
constexpr int32_t kSimpleKeyPressed = 0x20001;
constexpr char kSimpleSelectSound[] = "menu_select.wav";
constexpr char kSimpleBackSound[] = "menu_back.wav";

// The whole mask must be set, not just one bit of it: for the mask 0x20001, code 0x20003 passes
// and 0x20002 does not.
bool SimpleHas(int32_t code, int32_t bits) { return (code & bits) == bits; }

// Falls back to the global application when the component has none of its own. The result can
// still be null, so the callers test it.
wsfwk_sdl2::TApplication* SimpleApp(wsfwk_sdl2::TApplication* own) { return own != nullptr ? own : gApplication; }

} // namespace

THelpSystem::THelpSystem(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name)
{
}

THelpSystem::~THelpSystem() = default;

void THelpSystem::PlayEffect(const char* name)
{
    if (wsfwk_sdl2::TApplication* app = SimpleApp(GetApplication()))
        app->PlaySound(name, -1);
}

int32_t THelpSystem::CurrentLanguage() const { return mpLang != nullptr ? mpLang->GetCurrentLanguage() : -1; }

int32_t THelpSystem::Load(void* /*startData*/)
{
    mRestart = true;
    mpImage = nullptr;
    mInterval = kAutoInterval;
    if (wsfwk_sdl2::TApplication* app = SimpleApp(GetApplication())) {
        mpLang = dynamic_cast<TLangMessages*>(app->FindModule("LangMessages1"));
        app->AddActionListener("ShowHelp", new wsfwk_sdl2::TahMember<THelpSystem>(this, &THelpSystem::ShowHelp),
                               wsfwk_sdl2::AHT_DRAW);
        app->AddActionListener("OnAdminKeyIn", new wsfwk_sdl2::TahMember<THelpSystem>(this, &THelpSystem::HideHelp),
                               wsfwk_sdl2::AHT_DRAW);
    }
    // Leaves mRestart true, so the first opening begins at the first page.
    CloseHelp();
    return 0;
}

int32_t THelpSystem::Unload()
{
    // The handlers registered by Load call back into this object, so they must be gone before it
    // is destroyed.
    if (wsfwk_sdl2::TApplication* app = SimpleApp(GetApplication()))
        app->RemoveOwnerListeners(this, true);
    return 0;
}

// ---- opening and closing ------------------------------------------------------------------------------

void THelpSystem::ShowHelp()
{
    Show();
    // An opening without a picture would leave an invisible overlay eating every touch.
    if (IsShown() && mpImage == nullptr)
        HideHelp();
}

void THelpSystem::OnShow()
{
    // A page turned by hand in an earlier opening has stretched the interval; each opening goes
    // back to automatic turning.
    mInterval = kAutoInterval;
    const int32_t language = CurrentLanguage();
    if (ShowLanguage(language) != 0) {
        Logf(kSimpleLogNotShown, 0, "Unable to show Help with LangID=%d", language);
        HideHelp();
    }
}

void THelpSystem::HideHelp()
{
    // While this is false, ShowLanguage skips ScrollToStart and the picture stays where it was.
    mRestart = false;
    Hide();
}

void THelpSystem::CloseHelp()
{
    mRestart = true;
    Hide();
}

void THelpSystem::OnHide() { PlayEffect(kSimpleBackSound); }

// ---- pictures ----------------------------------------------------------------------------------------

int32_t THelpSystem::ShowLanguage(int32_t language)
{
    // Counts the interval from the opening, so the first automatic turn comes a full 10 s later.
    mLastStep = MyUtils::GetTicks();
    // The first pass looks among the children already loaded; on a miss it loads the picture, and
    // the second pass finds it as a child. A failed load ends the loop with mpImage null.
    for (int attempt = 0; attempt < 2; ++attempt) {
        mpImage = static_cast<TScrollingImage*>(FindChild("HelpLangImage_" + std::to_string(language)));
        if (mpImage != nullptr) {
            // Pictures of other languages stay as children, so the wanted one has to be raised
            // above them.
            BringChildToFront(mpImage);
            if (mRestart)
                mpImage->ScrollToStart();
            Logf(kSimpleLogShowing, 0, "Showing Help with LangID=%d", language);
            return 0;
        }
        if (attempt == 0 && LoadHelpImage(language) != 0)
            break;
    }
    return -1;
}

int32_t THelpSystem::LoadHelpImage(int32_t language)
{
    // Belongs to this method until AddChild takes it; when none of the names loads, it is deleted
    // below.
    auto* picture = new TScrollingImage(GetGuiRenderer(), GetX(), GetY(), GetWidth(), GetHeight(),
                                        "HelpLangImage_" + std::to_string(language));
    picture->SetDirection(true);
    picture->SetWrap(false);
    wsfwk_sdl2::TApplication* app = SimpleApp(GetApplication());
    wsfwk_sdl2::TAppParam* doubleZero = app != nullptr ? app->GetParam("IS_DOUBLE_ZERO", 15) : nullptr;
    const bool zero00 = doubleZero != nullptr && doubleZero->AsInt(0) != 0;
    for (const std::string& name : help::FileNames(zero00, language)) {
        picture->LoadFile(MyUtils::GetResourcePath() + name);
        if (picture->HasImage()) {
            // The page size follows the picture: one page is one overlay width.
            picture->SetDirection(true);
            mpImage = picture;
            AddChild(picture);
            return 0;
        }
    }
    Logf(kSimpleLogNoFile, 0, "Can not load help file for lang_id=%d", language);
    delete picture;
    return -1;
}

void THelpSystem::ReloadImage()
{
    if (mpLang != nullptr)
        LoadHelpImage(mpLang->GetCurrentLanguage());
}

// ---- pages ---------------------------------------------------------------------------------------------

int32_t THelpSystem::TurnPage(void (TScrollingImage::*step)())
{
    // All three page methods come through here, so each manual turn also restarts the timer. The
    // interval of 999999999 ms is about 11.5 days, which in effect stops the automatic turning
    // until OnShow resets it.
    if (mpImage == nullptr)
        return -1;
    (mpImage->*step)();
    mInterval = kPlayerInterval;
    mLastStep = MyUtils::GetTicks();
    PlayEffect(kSimpleSelectSound);
    return 0;
}

int32_t THelpSystem::FirstPage() { return TurnPage(&TScrollingImage::ScrollToStart); }
int32_t THelpSystem::NextPage() { return TurnPage(&TScrollingImage::ScrollStep); }
int32_t THelpSystem::PrevPage() { return TurnPage(&TScrollingImage::ScrollBack); }

int32_t THelpSystem::Poll()
{
    if (!IsShown())
        return 0;
    if (mpImage == nullptr) {
        HideHelp();
        return 0;
    }
    // Steps the picture directly: NextPage would play the select sound and stretch the interval,
    // ending the automatic turning after one page.
    if (MyUtils::TimeElapsed(mLastStep, mInterval, false)) {
        mpImage->ScrollStep();
        mLastStep = MyUtils::GetTicks();
    }
    return 0;
}

// ---- input ---------------------------------------------------------------------------------------------

int32_t THelpSystem::Ioctl(uint32_t code, uint64_t data)
{
    if (!IsShown())
        return 0;
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0) {
        std::puts("not AIOCTL_HANDLE_SDL_EVENT");
        return 0;
    }
    const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
    const bool device = event.type == SDL_USEREVENT;
    const int32_t deviceCode = device ? event.user.code : 0;
    help::Action action = help::Action::NONE;
    if (event.type == SDL_MOUSEBUTTONUP)
        action = help::ReleaseAction(LayoutVariant, event.button.x, event.button.y);
    else if (device && SimpleHas(deviceCode, kSimpleKeyPressed))
        action = help::KeyAction(static_cast<int32_t>(reinterpret_cast<intptr_t>(event.user.data1)),
                                 static_cast<int32_t>(reinterpret_cast<intptr_t>(event.user.data2)));
    switch (action) {
    case help::Action::NEXT: NextPage(); break;
    case help::Action::PREVIOUS: PrevPage(); break;
    case help::Action::FIRST: FirstPage(); break;
    case help::Action::CLOSE: CloseHelp(); break;
    case help::Action::NONE: break;
    }
    // The answer depends on the event, not on the action: a release that hits no area, or one that
    // has just closed the overlay, is judged by the same rule.
    return help::Swallowed(event) ? 1 : 0;
}
