// The main menu's USB software update: the stick watcher that shows "USB Load", and the update
// itself on a worker of the menu's own (UsbUpdate.h), started only for an authenticated attendant.
#include "menu/shell/TPanelMenu.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "menu/shell/ShellCommon.h"
#include "menu/shell/UsbStickWatcher.h"
#include "menu/shell/UsbUpdate.h"

#include <cstdlib>

namespace {

constexpr int kUsbReadAll = 15;
constexpr int kUsbCacheOnly = 1 | (1 << 4);
constexpr int kUsbReadAllWriteGroup = 15 | (4 << 4);

// Gives an empty string both for a parameter that does not exist and for one that is null, so
// callers test only for empty. It uses gApplication unchecked, so the application must exist
// before the call.
std::string UsbParamText(const char* name, int mask)
{
    wsfwk_sdl2::TAppParam* p = gApplication->GetParam(name, mask);
    return p != nullptr && !p->IsNull() ? p->AsString() : std::string();
}

// "ExportUSBDevName" from every domain, else from the environment, else "sda".
std::string UsbDeviceName()
{
    if (gApplication == nullptr)
        return {};
    std::string device = UsbParamText("ExportUSBDevName", kUsbReadAll);
    if (!device.empty())
        return device;
    // The result is not checked here: if the environment gave no value, GetOrSet on the next line
    // falls back to "sda".
    gApplication->CreateFromEnv("EXPORT_USB_KEY_DEV_NAME", "ExportUSBDevName", 0);
    wsfwk_sdl2::TAppParam* p = gApplication->GetOrSet("ExportUSBDevName", "sda", "", "", kUsbCacheOnly, true);
    return p != nullptr && !p->IsNull() ? p->AsString() : std::string("sda");
}

// A non-zero result from CreateFromEnv selects the built-in mount point; on zero the value is read
// back from the parameter just created.
std::string UsbMountPoint()
{
    if (gApplication->CreateFromEnv("EXPORT_USB_KEY_MOUNT_POINT", "ExportUSBMountPoint", 0) != 0)
        return usbupdate::kDefaultMountPoint;
    return UsbParamText("ExportUSBMountPoint", 1);
}

} // namespace

void TPanelMenu::StartUsbWatcher()
{
    // The callbacks hold this token weakly instead of the menu itself. A task still queued when
    // the menu goes finds the token expired and touches no widget.
    mpUsbToken = std::make_shared<TPanelMenu*>(this);
    std::weak_ptr<TPanelMenu*> token = mpUsbToken;
    mpCheckUsbThread = std::make_unique<UsbStickWatcher>(UsbDeviceName(), [token](bool present) {
        if (gApplication == nullptr)
            return;
        // Widgets belong to the draw thread.
        gApplication->DeferToDraw(
            [token, present] {
                if (auto menu = token.lock())
                    (*menu)->mpBtnUsbLoad->setVisible(present);
            },
            true);
    });
}

// The order matters: the worker's thread function writes mUsbBusy through the menu pointer, so it
// is joined while the menu still exists, and the token goes last. The join blocks until a running
// update has returned.
void TPanelMenu::StopUsbWork()
{
    mpCheckUsbThread.reset();
    if (mUsbWorker.joinable())
        mUsbWorker.join();
    mpUsbToken.reset();
}

void TPanelMenu::UpdateFromUSB()
{
    if (!menushell::IsAttendantAuthenticated()) {
        Log(4, "Update from USB refused: no attendant is authenticated.");
        ShowMessage("ERROR", "Please insert admin key", "to update from USB.", 3000);
        return;
    }
    if (mUsbBusy.load())
        return;
    // A finished worker stays joinable until joined, and assigning a new std::thread over a
    // joinable one would terminate the program.
    if (mUsbWorker.joinable())
        mUsbWorker.join();

    usbupdate::Config config;
    config.device = UsbDeviceName();
    config.mountPoint = UsbMountPoint();
    config.appId = gApplication->GetAppId();
    if (const char* signer = std::getenv("UPDATE_SIGNER_FINGERPRINT"))
        config.signer = signer;
    wsfwk_sdl2::TAppParam* allow = gApplication->GetOrSet(
        "ALLOW_UNSIGNED_UPDATE_PACKAGES", "0", "Allow Unsinged Update Packages",
        "Allow the attendant to install unsigned packages from USB keys on the station.", kUsbReadAllWriteGroup);
    config.allowUnsigned = allow != nullptr && !allow->IsNull() ? static_cast<int>(allow->AsInt(0)) : 0;
    // The confirmation serves one run. If a run ends with needsConfirmation, OnUsbUpdateDone arms
    // the flag; the next press passes it on as true and clears it, so a third press has to be
    // armed anew.
    config.unsignedConfirmed = mUnsignedArmed;
    mUnsignedArmed = false;
    TRNGManager* registry = menushell::WheelRegistry();
    MasterLinkPtr link = registry != nullptr ? registry->GetCurrentLink() : nullptr;

    ShowMessage("Please wait...", "", "", 0);
    // Set before the thread starts: set afterwards, it could overwrite the worker's own false and
    // block every later update.
    mUsbBusy = true;
    std::weak_ptr<TPanelMenu*> token = mpUsbToken;
    mUsbWorker = std::thread([this, config, link, token] {
        const usbupdate::Outcome outcome = usbupdate::RunUsbUpdate(
            config, [&link](const std::string& script) { return whclient_RunScriptDetach(link.get(), script); });
        mUsbBusy = false;
        if (gApplication == nullptr)
            return;
        gApplication->Defer(
            [token, outcome] {
                if (auto menu = token.lock())
                    (*menu)->OnUsbUpdateDone(outcome);
            },
            true, false);
    });
}

// Reached through Defer rather than called by the worker, because it changes the message box.
// Either branch replaces or removes the "Please wait..." box put up at the start.
void TPanelMenu::OnUsbUpdateDone(const usbupdate::Outcome& outcome)
{
    mUnsignedArmed = outcome.needsConfirmation;
    if (outcome.show)
        ShowMessage(outcome.lines[0], outcome.lines[1], outcome.lines[2], outcome.ms);
    else
        HideMessage(false);
}
