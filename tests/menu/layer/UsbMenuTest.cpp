// The main menu's USB update: only an authenticated attendant starts it, from the request action
// as from the button; it runs on the menu's worker while the box says "Please wait...", and its
// outcome comes back to the main loop; destroying the menu ends the watcher and the worker.
#include "ShellFixture.h"

#include "menu/shell/TPanelMenu.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/TestGameClient.h"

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

} // namespace
} // namespace menutest
