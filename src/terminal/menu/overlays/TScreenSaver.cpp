/*
 * Covers an idle station with a scrolling picture and takes it away when the station is used. A
 * timed task runs Poll, which asks ShouldShow and then shows or hides the component. Ioctl does
 * not hide it: it notes the time of each SDL event in mLastActivity and swallows input while the
 * picture is up, and the next Poll finds the idle delay no longer elapsed. FindModules fills the
 * pointers ShouldShow depends on, and until they are there the saver stays away.
 */
#include "menu/overlays/TScreenSaver.h"

#include "app/TMenuGUI.h"
#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/IHumanInputDevices.h"
#include "gui/TAppGuiModule.h"
#include "gui/scroll/TScrollingImage.h"

#include <guichan/widget.hpp>
#include <SDL.h>

#include <cstdio>

namespace {

constexpr int kSaverReadAll = 15;              // cache, global, group and station
// The write level sits above the four read bits, so both fit into one flag word: 15 | 64 = 79.
constexpr int kSaverWriteGroup = 4 << 4;
constexpr int32_t kSaverLogShowing = 512;      // plain, not stored in the database
constexpr int32_t kSaverLogPicture = 515;
// These three equal SDL's event types for mouse motion, button press and button release.
constexpr int32_t kSaverMouseMotion = 0x400;
constexpr int32_t kSaverMousePress = 0x401;
constexpr int32_t kSaverMouseRelease = 0x402;
constexpr int32_t kSaverKeyPressed = 0x20001;
constexpr int32_t kSaverKeyReleased = 0x20002;
constexpr int32_t kSaverTouchClass = 0x10000;

bool SaverHas(int32_t code, int32_t bits) { return (code & bits) == bits; }

} // namespace

TScreenSaver::TScreenSaver(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name)
{
}

wsfwk_sdl2::TApplication* TScreenSaver::App() const
{
    return GetApplication() != nullptr ? GetApplication() : gApplication;
}

void TScreenSaver::Post(const char* action)
{
    if (wsfwk_sdl2::TApplication* app = App())
        app->PostAction(action, nullptr, wsfwk_sdl2::AHT_ANY);
}

int32_t TScreenSaver::ReadStationNumber()
{
    // The cast gives null both without an application and for one of another type; either way the
    // station reads as -1.
    auto* db = dynamic_cast<TDBApplication*>(App());
    return db != nullptr ? db->GetOwnInstance().TYPE_NUMBER : -1;
}

const char* TScreenSaver::PictureName(int32_t layoutVariant)
{
    return layoutVariant == kQuendoVariant ? "ScreenSaver.png" : "ScreenSaver.jpg";
}

int32_t TScreenSaver::Load(void* /*startData*/)
{
    wsfwk_sdl2::TApplication* app = App();
    mpGameClient = app != nullptr ? dynamic_cast<TAnyGameClient*>(app->FindModule("GameClient1")) : nullptr;
    // The one condition that fails the load. It is tested before the picture and the poll task are
    // made, so nothing has to be undone.
    if (mpGameClient == nullptr) {
        std::printf("****ERROR LOADING SCREEENSAVER!!\n");
        std::fflush(stdout);
        return -1;
    }
    // Poll has FindModules look these up again, so modules loaded later than this one are still
    // picked up.
    mpMoneyAcceptor = nullptr;
    mpKeys = nullptr;
    mpOperatorMenu = nullptr;
    mpMenuGui = nullptr;
    mpHelp = nullptr;
    mpInputDevices = nullptr;
    mStationNumber = ReadStationNumber();

    wsfwk_sdl2::TAppParam* delay =
        app->GetOrSet("SCREEN_SAVER", "100", "Screen Saver Start Delay",
                      "Value in seconds. If 0, screensaver will remain disabled. Use STR value!",
                      kSaverReadAll | kSaverWriteGroup, true);
    // A value of 100 becomes 100000 ms. Up to 2147483 s the product fits an int32_t; a zero,
    // negative or larger value ends as 0, which ShouldShow takes as never.
    const int64_t seconds = delay != nullptr ? delay->AsInt(0) : 0;
    // Delays beyond what the millisecond field holds are not supported; they keep it away.
    mStartDelay = seconds > 0 && seconds <= INT32_MAX / 1000 ? static_cast<int32_t>(seconds * 1000) : 0;

    // Made once: a repeated Load puts the picture into the same child.
    if (mpImage == nullptr)
        mpImage = static_cast<TScrollingImage*>(AddChild(
            new TScrollingImage(GetGuiRenderer(), GetX(), GetY(), GetWidth(), GetHeight(), "ScreenSaverImage")));
    mpImage->LoadFile(MyUtils::GetResourcePath() + PictureName(LayoutVariant));
    mpImage->SetDirection(true);
    mpImage->SetWrap(true);
    // When this is false the saver still opens, mutes the sound and posts its actions, but OnShow
    // leaves the image hidden.
    mPictureFits = mpImage->HasImage() && mpImage->GetImageWidth() >= GetWidth();
    if (mpImage->HasImage() && !mPictureFits)
        app->Logf(kSaverLogPicture, 0, "ScreenSaver: the picture (%d pixels wide) is narrower than the screen (%d); nothing is drawn",
                  mpImage->GetImageWidth(), static_cast<int>(GetWidth()));

    SetVisible(false);
    mpImage->Hide();
    // The idle delay counts from the load.
    mLastActivity = MyUtils::GetTicks();
    if (mpPollTask == nullptr)
        mpPollTask = app->AddTask(new wsfwk_sdl2::TtthMember<TScreenSaver, int32_t>(
                                      this, &TScreenSaver::Poll, kPollInterval,
                                      wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER, "TScreenSaver::Poll, 100"),
                                  0);
    return 0;
}

int32_t TScreenSaver::Unload()
{
    // The task calls into this object, so it must not outlive it. The null afterwards lets a later
    // Load add the task again.
    if (wsfwk_sdl2::TApplication* app = App())
        if (mpPollTask != nullptr)
            app->RemoveTask(mpPollTask, true);
    mpPollTask = nullptr;
    return 0;
}

// Looks up only what is still null and keeps what it finds. The menu GUI has to come before the
// operator menu, which is taken from it.
void TScreenSaver::FindModules()
{
    wsfwk_sdl2::TApplication* app = App();
    if (app == nullptr)
        return;
    if (mpMenuGui == nullptr)
        mpMenuGui = dynamic_cast<TMenuGUI*>(app->GetGui());
    if (mpOperatorMenu == nullptr && mpMenuGui != nullptr)
        mpOperatorMenu = mpMenuGui->GetMenuPanelWidget();
    if (mpMoneyAcceptor == nullptr)
        mpMoneyAcceptor = TMoneyAcceptor::Find(app);
    if (mpKeys == nullptr)
        mpKeys = dynamic_cast<TAdminKeySystem*>(app->FindModule("AdminKeySystem1"));
    // Both are drawables first and modules second: keep the drawable.
    if (mpHelp == nullptr)
        mpHelp = dynamic_cast<TGuiComponent*>(app->FindModule("Help1"));
    if (mpInputDevices == nullptr)
        mpInputDevices = dynamic_cast<TGuiComponent*>(app->FindModule(kHumanInputDevicesName));
}

// The checks before the last can only refuse, and a module not found yet refuses too, since its
// state is unknown. A missing balance manager is passed over.
bool TScreenSaver::ShouldShow()
{
    if (mpGameClient == nullptr || mpGameClient->HasPlayerCredit())
        return false;
    TBalanceManager* balance = mpGameClient->GetBalanceManager();
    if (balance != nullptr && (!balance->GetAvailableCredits().IsZero() || !balance->GetCredits().IsZero()))
        return false;
    if (mpOperatorMenu == nullptr || mpOperatorMenu->isVisible())
        return false;
    // A lock's box or a message the player must read ("Please call attendant.") stays in sight.
    if (mpMenuGui == nullptr || mpMenuGui->IsPlayerNoticeShown())
        return false;
    if (mpMoneyAcceptor == nullptr)
        return false;
    // One device that is unable to pay is enough to keep the saver away.
    for (int32_t device : {TMoneyAcceptor::HOPPER_1, TMoneyAcceptor::HOPPER_2, TMoneyAcceptor::RECYCLER})
        if (mpMoneyAcceptor->GetUnableToPay(device) != 0)
            return false;
    // A ticket still to print owes the player money: its notice stays in sight until it is printed.
    // The queue is the SAS ticketing's own parameter, in the cache while SAS is loaded: a station
    // without it asks no database and logs no missing parameter at every check.
    if (wsfwk_sdl2::TApplication* app = App())
        if (wsfwk_sdl2::TAppParam* owed = app->GetParamFromCache("TICKETS_TO_PRINT", 8, false);
            owed != nullptr && !owed->IsNull() && !owed->AsString().empty())
            return false;
    if (mpKeys == nullptr || mpKeys->GetKeyNumber() != -1)
        return false;
    if (mpHelp == nullptr || mpHelp->IsShown())
        return false;
    if (mpInputDevices == nullptr || mpInputDevices->IsShown())
        return false;
    if (mStartDelay <= 0 || !MyUtils::TimeElapsed(mLastActivity, static_cast<uint32_t>(mStartDelay), false))
        return false;
    // The station's own minute of every four; C's remainder, so station -1 has none.
    const std::tm now = MyUtils::LocalTime(MyUtils::GetNow());
    // Station 5 is hidden in the minutes 1, 5, 9 and so on. As OnHide restarts the idle time, a
    // delay of 100 s keeps the picture away from 12:01:00 until 12:02:40, longer than the minute
    // itself. For station -1 the remainder is -1, which no minute gives.
    return now.tm_min % 4 != mStationNumber % 4;
}

int32_t TScreenSaver::Poll()
{
    FindModules();
    if (ShouldShow()) {
        Show();
        // The picture moves at its own interval, apart from the poll's. The time is also noted
        // when a picture that is too narrow stands still.
        if (MyUtils::TimeElapsed(mLastImageStep, kImageInterval, false)) {
            if (mpImage != nullptr && mPictureFits)
                mpImage->ScrollStep();
            mLastImageStep = MyUtils::GetTicks();
        }
    } else {
        Hide();
    }
    return 0;
}

int32_t TScreenSaver::Ioctl(uint32_t code, uint64_t data)
{
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0)
        return 0;
    // Any SDL event counts as activity, even one that is not swallowed below.
    mLastActivity = MyUtils::GetTicks();
    const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
    const auto type = static_cast<int32_t>(event.type);
    bool input = type == kSaverMouseMotion || type == kSaverMousePress || type == kSaverMouseRelease;
    if (event.type == SDL_USEREVENT) {
        const int32_t device = event.user.code;
        input = SaverHas(device, kSaverKeyPressed) || SaverHas(device, kSaverKeyReleased) ||
                SaverHas(device, kSaverTouchClass);
    }
    // While the picture is up, the touch or key that wakes the station ends here and does not also
    // press something underneath.
    return input && IsShown() ? 1 : 0;
}

void TScreenSaver::OnShow()
{
    wsfwk_sdl2::TApplication* app = App();
    if (app != nullptr)
        app->Mute();
    Post("OnScreenSaverShow");
    // The first scroll step comes a whole image interval after the opening.
    mLastImageStep = MyUtils::GetTicks();
    mpImage = static_cast<TScrollingImage*>(FindChild("ScreenSaverImage"));
    if (mpImage != nullptr) {
        if (mPictureFits)
            mpImage->Show();
        if (app != nullptr)
            app->Logf(kSaverLogShowing, 0, "Showing ScreenSaver");
    }
}

void TScreenSaver::OnHide()
{
    Post("OnScreenSaverHide");
    if (mpImage != nullptr)
        mpImage->Hide();
    // Restarts the idle delay also when something other than input has hidden the saver, such as
    // the station's own minute.
    mLastActivity = MyUtils::GetTicks();
}
