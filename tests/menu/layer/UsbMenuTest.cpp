// The main menu's USB update: only an authenticated attendant starts it, from the request action
// as from the button; it runs on the menu's worker while the box says "Please wait...", and its
// outcome comes back to the main loop; destroying the menu ends the watcher and the worker.
#include "ShellFixture.h"

#include "fwk/platform/UsbStick.h"
#include "gui/comp/TStyleButton2.h"
#include "menu/shell/TPanelMenu.h"
#include "menu/shell/UsbStickWatcher.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/TestGameClient.h"

#include <fstream>

namespace menutest {
namespace {

class UsbBoxMenu : public TPanelMenu {
public:
    using TPanelMenu::TPanelMenu;
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        boxes.push_back(title + "|" + line1 + "|" + line2 + "|" + std::to_string(timeoutMs));
        TPanelMenu::ShowMessage(title, line1, line2, timeoutMs);
    }
    std::vector<std::string> Boxes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return boxes;
    }
    std::mutex mutex;
    std::vector<std::string> boxes;
};

class UsbMenu : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (IsSkipped())
            return;
        game = new stationtest::TestGameClient();
        ASSERT_EQ(game->Register(app.get(), "GameClient1", nullptr), 0);
        TPanelBase::ResetShared();
        MyUtils::SetCommandRunner(&runner);
        runner.result = 127;   // no installation script, no stick to mount
    }
    void TearDown() override
    {
        menu.reset();
        MyUtils::SetCommandRunner(nullptr);
        ShellFixture::TearDown();
    }
    std::vector<std::string> System()
    {
        std::vector<std::string> out;
        for (const auto& c : runner.Calls())
            if (c.kind == "system")
                out.push_back(c.text);
        return out;
    }

    stationtest::TestGameClient* game = nullptr;   // owned by the application
    MyUtils::RecordingCommandRunner runner;
    std::unique_ptr<UsbBoxMenu> menu;
};

TEST_F(UsbMenu, OnlyAnAttendantStartsTheUpdateAndItsOutcomeComesBackToTheMainLoop)
{
    menu = std::make_unique<UsbBoxMenu>(&top, 0, 0, 1920, 1080);
    app->PostAction("OnUSBUpdateRequest", nullptr, wsfwk_sdl2::AHT_ANY);
    Step(0);
    EXPECT_EQ(menu->Boxes(), std::vector<std::string>{"ERROR|Please insert admin key|to update from USB.|3000"});
    EXPECT_TRUE(System().empty()) << "nothing runs without an attendant";

    KeyWith({});
    app->PostAction("OnUSBUpdateRequest", nullptr, wsfwk_sdl2::AHT_ANY);
    Step(0);
    const std::string failed = "ERROR|Can not connect with USB device.|Result = 127|3000";
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        const auto boxes = menu->Boxes();
        return !boxes.empty() && boxes.back() == failed;
    })) << "the outcome never came back";
    EXPECT_EQ(menu->Boxes()[1], "Please wait...|||0");
    EXPECT_EQ(System(), (std::vector<std::string>{"/RaravizeFiles/client_update_from_USB.sh",
                                                  "/bin/mount -n /dev/sda /mnt/tmp1",
                                                  "/bin/mount -n /dev/sda1 /mnt/tmp1"}));
    menu.reset();   // joins the watcher and the worker (TSan checks the hand-over)
}

TEST_F(UsbMenu, TheButtonFollowsTheStickThroughTheDrawThread)
{
    stationtest::TempDir disks{"usbmenu"};
    const std::string stats = disks / "diskstats";
    std::ofstream(stats) << " 252 0 vda 1 0 2 0\n";
    MyUtils::Stick().SetDiskStatsPath(stats);
    app->CreateParam("ExportUSBDevName", "sdb", 2, "", "");
    menu = std::make_unique<UsbBoxMenu>(&top, 0, 0, 1920, 1080);
    menu->setVisible(true);   // a button counts as shown only inside a shown menu
    TStyleButton2* button = menu->GetButton("btn13_PRESS1");
    ASSERT_NE(button, nullptr);
    // Pass after pass on the menu's clock, each change drawn in the frame after it.
    auto buttonBecomes = [&](bool shown) {
        return stationtest::WaitFor([&] {
            Step(UsbStickWatcher::kPassMs);
            Frame();
            return button->isVisible() == shown;
        });
    };
    EXPECT_FALSE(button->isVisible());
    std::ofstream(stats) << " 252 0 vda 1 0 2 0\n   8 16 sdb 1 0 2 0\n";
    EXPECT_TRUE(buttonBecomes(true)) << "the stick came and the button did not show";
    std::ofstream(stats) << " 252 0 vda 1 0 2 0\n";
    EXPECT_TRUE(buttonBecomes(false)) << "the stick left and the button stayed";
    menu.reset();
    MyUtils::Stick().SetDiskStatsPath("");
}

} // namespace
} // namespace menutest
