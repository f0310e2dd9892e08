// The confirmation box: OK posts the action at once and hides the box 300 ms later (the parent
// getting the key focus), Cancel hides it at once and posts nothing, a hidden box ignores both,
// the key hint lines only with a player keyboard, and a box destroyed while its hide task waits.
#include "support/gui/FakeHumanInputDevices.h"
#include "support/gui/comp/WidgetTest.h"

#include "fwk/core/TActionHandler.h"
#include "gui/comp/TConfirmationBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"

#include <guichan/actionevent.hpp>

namespace {

class ConfirmationBoxTest : public displaytest::WidgetTest {
protected:
    void SetUpModules(int keyboardType)
    {
        auto* hid = new guitest::FakeHumanInputDevices(keyboardType);
        hid->Register(app.get(), "HID1", nullptr, -1);
        hid->Load(nullptr);
        app->AddActionListener("OnConfirmed", new wsfwk_sdl2::TahLambda([this](const std::string&, void*) { ++posted; }),
                               wsfwk_sdl2::AHT_MAIN);
    }
    void MainPass()
    {
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ProcessTask(0);
    }
    static void Fire(TConfirmationBox& box, const char* id) { box.action(gcn::ActionEvent(&box, id)); }
    int posted = 0;
};

TEST_F(ConfirmationBoxTest, OkPostsOnceAndHidesLaterCancelHidesAtOnce)
{
    SetUpModules(1);
    WithTree([&] {
        TStyleContainer screen(top.get(), 0, 0, 160, 120, nullptr);
        screen.setFocusable(true);
        TConfirmationBox box(&screen, 0, 0, 1920, 1080, "Transfer all credit?", "OnConfirmed");
        EXPECT_FALSE(box.isVisible());
        Fire(box, "btn1st12");
        MainPass();
        EXPECT_EQ(posted, 0) << "hidden: nothing";
        box.Show();
        ASSERT_TRUE(box.isVisible());
        EXPECT_TRUE(box.GetOkButton()->mTwoLines) << "a player keyboard: the key hints";
        Fire(box, "btn1st12");
        MainPass();
        EXPECT_EQ(posted, 1);
        EXPECT_TRUE(box.isVisible()) << "the pressed button stays for a moment";
        clock.Advance(301);
        MainPass();
        MainPass();
        EXPECT_FALSE(box.isVisible());
        EXPECT_TRUE(screen.isFocused()) << "keys go back to the screen";
        box.Show();
        Fire(box, "btn2nd12");
        EXPECT_FALSE(box.isVisible());
        MainPass();
        EXPECT_EQ(posted, 1) << "Cancel posts nothing";
        top->remove(&screen);
    });
}

TEST_F(ConfirmationBoxTest, WithoutAPlayerKeyboardNoKeyHints)
{
    SetUpModules(0);
    lang->GetDescriptor(11)->SetMessage(612, 0, "Abort");
    WithTree([&] {
        TConfirmationBox box(top.get(), 0, 0, 1920, 1080, "Sure?", "OnConfirmed");
        EXPECT_FALSE(box.GetOkButton()->mTwoLines);
        EXPECT_EQ(box.GetOkButton()->getActionEventId(), "btn1st12");
        box.Show();
        EXPECT_EQ(box.GetCancelButton()->GetCaption(), "Abort");
        box.SetLines("a", "b", "c");
        EXPECT_EQ(box.GetLine(2)->getCaption(), "c");
    });
}

TEST_F(ConfirmationBoxTest, DestroyedWhileTheHideTaskWaits)
{
    SetUpModules(1);
    WithTree([&] {
        MainPass();
        const size_t before = app->GetTaskCount(0);
        {
            TConfirmationBox box(top.get(), 0, 0, 1920, 1080, "Sure?", "OnConfirmed");
            box.Show();
            Fire(box, "btn1st12");
            MainPass();
            EXPECT_EQ(app->GetTaskCount(0), before + 1);
        }
        clock.Advance(301);
        MainPass();
        MainPass();
        EXPECT_EQ(app->GetTaskCount(0), before);
        EXPECT_EQ(posted, 1);
    });
}

} // namespace
