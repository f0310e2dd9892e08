/*
 * Runs the attendant's menu: it opens on posted actions, shows live status lines and leads to the
 * setup and power panels. Show normally only schedules DelayedShow, which does the opening; Hide
 * cancels a pending one and closes an open menu. mpDelayedShow, mHideRequested and mOpen tie these
 * together, so a close notice is sent only after an opening. While the menu is visible, drawLogic
 * refreshes status, key and clock, and logic sends a periodic station event and rereads the
 * temperature.
 */
#include "menu/TPanelMenu.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TActionHandler.h"
#include "db/TDBApplication.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/SysUtils.h"
#include "gui/TGuiComponent.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "game/client/TAnyGameClient.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "menu/shell/ContinueFunction.h"
#include "menu/shell/ShellCommon.h"
#include "menu/shell/TPowerMenuPanel.h"
#include "menu/shell/TSetupPanel.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kReadCacheGlobal = 3;
constexpr int kReadCacheStationWriteStation = 137;
// Read from every domain, created in the global one.
constexpr int kReadAllWriteGlobal = 47;

std::string Text(wsfwk_sdl2::TAppParam* param)
{
    // A missing parameter and one without a value both read as empty text.
    return param != nullptr && !param->IsNull() ? param->AsString() : std::string();
}

int64_t IntegrityMode()
{
    // No application or no value counts as 0, the check being off.
    if (gApplication == nullptr)
        return 0;
    wsfwk_sdl2::TAppParam* mode = gApplication->GetParam("DO_INTEGRITY_CHECK", kReadCacheGlobal);
    return mode != nullptr && !mode->IsNull() ? mode->AsInt(0) : 0;
}

} // namespace

TPanelMenu::TPanelMenu(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    const gcn::Color white(255, 255, 255);
    mpTitle = AddLabel("Attendant menu", 20, 20, width - 40, 30, white);
    mpTitle->setAlignment(gcn::Graphics::CENTER);
    mpChecksum = AddLabel("", 20, height - 90, width - 40, 24, white);
    mpChecksumState = AddLabel("", 20, height - 60, width - 40, 24, white);
    // This writes to both checksum labels, so it can run only once they exist.
    OnIntegrityCheck();
    // The way out: the menu closes and a single access (a PIN's) ends with it.
    AddButton("btnClear", "Exit", width / 2 - 70, height - 150, 140, 54, &GetBigButtonImages(), "", white);
    mpStatus = AddLabel("", 20, height - 300, width - 40, 26, white);
    mpTemperature = AddLabel("", 20, 60, width - 40, 24, white);
    mpTemperature->setAlignment(gcn::Graphics::CENTER);
    mpKeyLine = AddLabel("", 20, 90, width - 40, 24, white);
    mpKeyLine->setAlignment(gcn::Graphics::CENTER);
    mpClock = AddLabel("", 20, 120, width - 40, 24, white);
    mpClock->setAlignment(gcn::Graphics::CENTER);
    mpNoKeysWarning = AddLabel("WARNING: NO KEYS PROGRAMMED - DEFAULT FULL ACCESS!!!", 20, 150, width - 40, 24,
                               gcn::Color(255, 255, 0, 255));
    mpNoKeysWarning->setAlignment(gcn::Graphics::CENTER);
    mpNoKeysWarning->setVisible(false);
    mpStatus->setAlignment(gcn::Graphics::CENTER);
    mpBtnSetup = AddButton("btn8", menushell::MenuText(636, "Setup"), width / 2 - 150, height - 230, 140, 54,
                           &GetBigButtonImages(), "[ 8 ]", white);
    mpBtnPower = AddButton("btn7", menushell::MenuText(645, "Power"), width / 2 + 10, height - 230, 140, 54,
                           &GetBigButtonImages(), "[ 7 ]", white);

    // The sub-panels lie in the menu's parent: the setup menu at its large place, the power menu
    // centred.
    gcn::Container* area = parent != nullptr ? parent : this;
    // An unknown width stays 0 and is treated like any width other than 1920: the setup panel goes
    // to 0, 0.
    int screenWidth = 0;
    if (gApplication != nullptr)
        if (wsfwk_sdl2::TAppParam* w = gApplication->GetParam("ScreenW", 15); w != nullptr && !w->IsNull())
            screenWidth = static_cast<int>(w->AsInt(0));
    const bool large = screenWidth == 1920;
    // At x 320 the 1280 wide panel is centred on 1920.
    mpSetupPanel = std::make_unique<TSetupPanel>(area, large ? 320 : 0, large ? (LayoutVariant == 8 ? 8 : 28) : 0,
                                                 1280, 1024);
    mpSetupPanel->SetBackgroundImage(Common().setupPanelImage);
    // This panel is a child of the menu itself, so its corner is relative to the menu: a width of
    // 820 gives x 170, and a menu of less than 800 lines gives y 0.
    mpPowerMenuPanel = std::make_unique<TPowerMenuPanel>(this, (width - 480) / 2, std::max(0, (height - 800) / 2),
                                                         480, 800);
    mpPowerMenuPanel->SetBackgroundImage(Common().powerPanelImage);

    if (gApplication != nullptr) {
        // The listeners hold this object's address, so the destructor has to remove them.
        gApplication->AddActionListener(
            "OnIntegrityCheck", new wsfwk_sdl2::TahMember<TPanelMenu>(this, &TPanelMenu::OnIntegrityCheck),
            wsfwk_sdl2::AHT_MAIN);
        // A key, or a correct PIN, opens the menu; so does a request of the station's own.
        for (const char* opener : {"OnAdminKeyIn", "OnShowAdminMenu"})
            gApplication->AddActionListener(
                opener, new wsfwk_sdl2::TahMember<TPanelMenu>(this, &TPanelMenu::OnOpenRequest), wsfwk_sdl2::AHT_MAIN);
        gApplication->AddActionListener(
            "OnAdminKeyOut", new wsfwk_sdl2::TahMember<TPanelMenu>(this, &TPanelMenu::OnAdminKeyOut),
            wsfwk_sdl2::AHT_MAIN);
        wsfwk_sdl2::TAppParam* language =
            gApplication->GetOrSet("MENU_LANGUAGE", "11", "Menu language", "Default menu language", kReadAllWriteGlobal,
                                   true);
        if (language != nullptr)
            mLanguageListener = language->AddListener([](wsfwk_sdl2::TAppParam* param, int) {
                // The language is set before the notice is posted, so the notice's handlers find
                // the new one. The lambda captures nothing and does not depend on this menu; its
                // id is kept for removal.
                TPanelBase::SetMenuLanguage(static_cast<int>(param->AsInt(0)));
                if (gApplication != nullptr)
                    gApplication->PostAction("OnMenuLanguageChange", nullptr, wsfwk_sdl2::AHT_ANY);
            });
    }
}

TPanelMenu::~TPanelMenu()
{
    if (gApplication == nullptr)
        return;
    // A task left pending would call DelayedShow on a destroyed menu.
    if (mpDelayedShow != nullptr)
        gApplication->RemoveTask(mpDelayedShow, true);
    gApplication->RemoveOwnerListeners(static_cast<TPanelMenu*>(this), true);
    // This listener hangs on the parameter, so it is removed there by its id; a negative id means
    // none was added.
    if (mLanguageListener >= 0)
        if (wsfwk_sdl2::TAppParam* language = gApplication->GetParam("MENU_LANGUAGE", 15))
            language->RemoveListener(mLanguageListener);
}

bool TPanelMenu::IsAnySubPanelVisible()
{
    // The menu itself counts too, not only the panels it opens.
    return isVisible() || (mpSetupPanel && mpSetupPanel->isVisible()) ||
           (mpPowerMenuPanel && mpPowerMenuPanel->isVisible());
}

void TPanelMenu::drawLogic(gcn::Graphics* graphics)
{
    if (isVisible()) {
        // Asked on each draw, because the key and its right can change while the menu is open.
        mpBtnPower->SetActive(menushell::HasRight(TPowerMenuPanel::kPowerRight));
        int code = -1;
        std::string line1;
        std::string line2;
        GetContinueFunction(code, line1, line2);
        // The label renders again only when the text changes.
        mpStatus->SetText(line2.empty() ? line1 : line1 + " " + line2, 0);

        std::string key = menushell::MenuText(746, "Key") + " ";
        if (TAdminKeySystem* keys = menushell::KeySystem()) {
            const int32_t number = keys->GetKeyNumber();
            // Key 3 shows as its number, a dash and its name; a number below 0 falls back on the
            // last key's name.
            key += number >= 0 ? std::to_string(number) + " - " + keys->GetKeyName() : "- " + keys->GetLastKeyName();
        }
        mpKeyLine->SetText(key, 0);
        const std::time_t now = MyUtils::GetNow();
        std::tm local{};
        // The format gives 19 characters for a four-digit year, well within the buffer; if the
        // conversion to local time fails the clock stays empty.
        char clockText[51] = "";
        if (localtime_r(&now, &local) != nullptr)
            std::strftime(clockText, sizeof clockText, "%F %T", &local);
        mpClock->SetText(clockText, 0);
    }
    TMenuPanelBase::drawLogic(graphics);
}

// Gathers the facts and leaves the decision to ComputeContinueFunction, which gets the rights
// check and the text lookup as functions.
void TPanelMenu::GetContinueFunction(int& code, std::string& line1, std::string& line2)
{
    menushell::ContinueState state;
    if (auto* game = dynamic_cast<TAnyGameClient*>(GetModule(&Shared::gameClient)))
        menushell::ReadLocks(&game->GetLocks(), state);
    // Any lock makes the wheel's state irrelevant here, so phase and pending command are read only
    // without one and otherwise keep their defaults.
    if (!state.anyLock) {
        TRNGManager* registry = menushell::WheelRegistry();
        // The link is held in a local for the whole block, so the raw pointer passed to the calls
        // below stays valid.
        const MasterLinkPtr link = registry != nullptr ? registry->GetCurrentLink() : nullptr;
        state.phase = whclient_GetPhase(link.get());
        if (state.phase == 81)
            state.phaseDetail = whclient_GetPhaseDetail(link.get());
        state.pendingCommand = whclient_GetStateItem32(link.get());
    }
    const menushell::ContinueFunction f =
        menushell::ComputeContinueFunction(state, menushell::HasRight, menushell::MenuText);
    code = f.code;
    line1 = f.line1;
    line2 = f.line2;
}

std::string TPanelMenu::GetShownStatus() const { return mpStatus->getCaption(); }

void TPanelMenu::action(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    // A click that arrives when the menu is already hidden opens nothing.
    if (id == "btn8" && isVisible()) {
        mpSetupPanel->Show();
        return;
    }
    if (id == "btn7" && isVisible()) {
        // The power right of the key present now, whatever the last frame showed.
        if (menushell::HasRight(TPowerMenuPanel::kPowerRight))
            mpPowerMenuPanel->Show();
        return;
    }
    // Ids not handled here go to the base class, whether the menu is visible or not.
    if (id != "btnClear") {
        TMenuPanelBase::action(event);
        return;
    }
    if (!isVisible() || gApplication == nullptr)
        return;
    // Every menu panel closes; the menu's own close posts "AttendantMenuOnClose".
    CloseMenu();
}

// A menu already on the screen ignores the request, so a key put in meanwhile does not repeat the
// opening notices.
void TPanelMenu::OnOpenRequest()
{
    if (!isVisible())
        Show();
}

// Closes the way for other input first, then schedules DelayedShow kShowDelayMs ahead. The result
// is 0 on every path, so it does not tell whether the menu will open.
int TPanelMenu::Show()
{
    // Cleared first, or an earlier Hide would make DelayedShow give up on this new request.
    mHideRequested = false;
    menushell::PostValue("ToggleKeyboard", -2);
    menushell::PostValue("ToggleKeyboard", -1);
    // Without the application there is nothing to schedule the task with, so the menu opens at
    // once.
    if (gApplication == nullptr) {
        DelayedShow();
        return 0;
    }
    if (auto* console = dynamic_cast<TGuiComponent*>(gApplication->FindModule("GUIConsole1")))
        if (console->IsShown())
            console->Hide();
    if (mpDelayedShow != nullptr)
        return 0;   // the pending show serves this request too
    auto* task = new wsfwk_sdl2::TtthMember<TPanelMenu, int>(this, &TPanelMenu::DelayedShow, kShowDelayMs,
                                                             wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                             "TPanelMenu::DelayedShow, 500");
    // A null answer means the task was not taken, so it is deleted here; mpDelayedShow stays null
    // and the next request can try again.
    if (gApplication->AddTask(task, 0) == nullptr) {
        delete task;
        return 0;
    }
    mpDelayedShow = task;
    return 0;
}

int TPanelMenu::DelayedShow()
{
    // Cleared before any return, so that neither Hide nor the destructor removes a task that has
    // already run.
    mpDelayedShow = nullptr;   // the task manager deletes the finished task
    // Hide normally removes the task; the flag stops a show that runs all the same.
    if (mHideRequested)
        return 0;
    menushell::PostValue("AttendantMenuOnOpen", 0);
    SendStationEvent(13);
    // From here on Hide owes the closing notice and event 14, the counterparts of what was just
    // sent.
    mOpen = true;
    TAdminKeySystem* keys = menushell::KeySystem();
    // With no key system the warning stays hidden; it needs a system that reports no programmed
    // key.
    mpNoKeysWarning->setVisible(keys != nullptr && keys->GetProgrammedKeyCount() < 1);
    // The period starts at the opening, and the temperature is shown now so that the first reading
    // does not wait for it.
    mLogicTicks = MyUtils::GetTicks();
    ShowTemperature();
    TPanelBase::Show();
    return 0;
}

int TPanelMenu::Hide()
{
    // Set even with nothing pending; the next Show clears it.
    mHideRequested = true;
    if (mpDelayedShow != nullptr && gApplication != nullptr) {
        gApplication->RemoveTask(mpDelayedShow, true);
        // Without this the next Show would take the old pointer for a pending show and never open
        // the menu.
        mpDelayedShow = nullptr;
    }
    // Only an opening is closed: "HideAdminMenu" also reaches a menu that is not open.
    if (mOpen) {
        // Cleared before the notices go out, so a further Hide sends no second set.
        mOpen = false;
        menushell::PostValue("AttendantMenuOnClose", 0);
        menushell::PostValue("ToggleKeyboard", -1);
        SendStationEvent(14);
    }
    return TMenuPanelBase::Hide();
}

// Sends 13 at the opening, 14 at the closing and 15 periodically in between. Without a wheel
// registry the event is dropped; when the application is no TDBApplication it still goes out, with
// station number 0.
void TPanelMenu::SendStationEvent(int event)
{
    TRNGManager* registry = menushell::WheelRegistry();
    if (registry == nullptr)
        return;
    auto* station = dynamic_cast<TDBApplication*>(gApplication);
    const int number = station != nullptr ? station->GetOwnInstance().TYPE_NUMBER : 0;
    whclient_GenerateStationEvent(registry->GetCurrentLink().get(), event, number);
}

void TPanelMenu::logic()
{
    // A hidden menu sends no periodic events and skips the base class's logic too.
    if (!isVisible())
        return;
    if (MyUtils::TimeElapsed(mLogicTicks, kLogicPeriodMs)) {
        SendStationEvent(15);
        ShowTemperature();
    }
    TMenuPanelBase::logic();
}

// Shows the first line of the temperature file as it stands, with a dash for an unknown value. The
// colour comes from its leading number: 70 is white, 71 to 80 yellow, 81 and above red.
void TPanelMenu::ShowTemperature()
{
    std::string line = "-";
    if (gApplication != nullptr)
        if (wsfwk_sdl2::TAppParam* dir = gApplication->GetParam("OldGamesDir", 15); dir != nullptr && !dir->IsNull())
            line = MyUtils::ReadFirstLine(dir->AsString() + "/VER/", "cpu.temperature");
    if (line.empty())
        line = "-";
    // The dash reads as 0, so an unknown temperature is shown in white.
    const int degrees = std::atoi(line.c_str());
    // The literal is split before the C, which would otherwise be read as one more hex digit of
    // the escape.
    mpTemperature->SetText(line + "/90\xC2\xB0" "C", 0);
    mpTemperature->SetColor(degrees > 80   ? gcn::Color(255, 0, 0, 255)
                            : degrees > 70 ? gcn::Color(255, 255, 0, 255)
                                           : gcn::Color(255, 255, 255, 255));
}

std::string TPanelMenu::GetShownTemperature() const { return mpTemperature->getCaption(); }

std::string TPanelMenu::GetShownKey() const { return mpKeyLine->getCaption(); }

std::string TPanelMenu::GetShownClock() const { return mpClock->getCaption(); }

bool TPanelMenu::IsNoKeysWarningShown() const { return mpNoKeysWarning->isVisible(); }

std::string TPanelMenu::GetChecksumText() const
{
    // With the check off a fixed notice takes the place of the sum.
    if (IntegrityMode() == 0)
        return "MD5: Integrity check disabled!";
    return "MD5: " + Text(gApplication != nullptr ? gApplication->GetParam("MD5_LAST", 9) : nullptr);
}

std::string TPanelMenu::GetChecksumState() const
{
    // Empty text leaves the state label blank when there is nothing to compare.
    if (IntegrityMode() == 0 || gApplication == nullptr)
        return std::string();
    const std::string last = Text(gApplication->GetParam("MD5_LAST", 9));
    // A missing MD5_CORE takes the last sum as its value; an existing one is kept and the last sum
    // is compared with it.
    wsfwk_sdl2::TAppParam* core = gApplication->GetOrSet("MD5_CORE", last, "The MD5 sum of CORE pack",
                                                         "The MD5 sum of the CORE pack, or empty if not calculated",
                                                         kReadCacheStationWriteStation, false);
    return Text(core) == last ? "Checksum OK" : "Checksum FAILED";
}

void TPanelMenu::OnIntegrityCheck()
{
    mpChecksum->SetText(GetChecksumText(), 0);
    const std::string state = GetChecksumState();
    mpChecksumState->SetText(state, 0);
    // The colour hangs on the exact wording, so a change to the text in GetChecksumState must be
    // repeated here. Empty text also gets the red, but shows nothing.
    mpChecksumState->SetColor(state == "Checksum OK" ? gcn::Color(0, 200, 0) : gcn::Color(220, 0, 0));
}

// Like the other GetShown methods, this reads the label back, so it gives what was last written
// and not a fresh value.
std::string TPanelMenu::GetShownChecksum() const { return mpChecksum->getCaption(); }

std::string TPanelMenu::GetShownChecksumState() const { return mpChecksumState->getCaption(); }
