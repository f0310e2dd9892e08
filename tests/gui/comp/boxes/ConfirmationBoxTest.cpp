// The confirmation box: OK posts the action at once and hides the box 300 ms later (the parent
// getting the key focus), Cancel hides it at once and posts nothing, a hidden box ignores both,
// the key hint lines only with a player keyboard, a box destroyed while its hide task waits, the
// captions' colour by layout, and a box whose modules are missing.
#include "support/gui/FakeHumanInputDevices.h"
#include "support/gui/comp/WidgetTest.h"

#include "fwk/app/TApplication.h"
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

// Pixels of the region darker than the limit in every channel.
int CountDark(const guitest::Shot& shot, const SDL_Rect& r, int limit)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const guitest::Colour c = shot.At(x, y);
            n += c.r < limit && c.g < limit && c.b < limit ? 1 : 0;
        }
    return n;
}

TEST_F(ConfirmationBoxTest, CaptionsAreBlackOnTheQuendoLayoutOnly)
{
    SetUpModules(0);
    struct Row {
        int32_t layout;
        bool black;
    } rows[] = {{0, false}, {5, false}, {8, true}};
    WithTree([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.layout);
            LayoutVariant = row.layout;
            // The OK button (629, 530 in the box) at (10, 10) of the window.
            TConfirmationBox box(top.get(), 10 - 629, 10 - 530, 1920, 1080, "", "OnConfirmed");
            box.Show();
            const guitest::Shot shot = DrawTree();
            // Inside the picture's border; the picture itself has no black and a light letter.
            const SDL_Rect caption{10 + 20, 10 + 10, 148 - 40, 80 - 20};
            if (row.black)
                EXPECT_GT(CountDark(shot, caption, 30), 10);
            else
                EXPECT_EQ(CountDark(shot, caption, 30), 0);
            top->remove(&box);
        }
        LayoutVariant = 0;
    }, 200, 120);
}

TEST_F(ConfirmationBoxTest, WithoutItsModulesTheBoxStaysEmptyAndVisible)
{
    // No "HID1": the box stops after its background.
    WithTree([&] {
        TConfirmationBox box(top.get(), 0, 0, 1920, 1080, "Sure?", "OnConfirmed");
        EXPECT_EQ(box.GetOkButton(), nullptr);
        EXPECT_EQ(box.GetLine(0), nullptr);
        EXPECT_TRUE(box.isVisible());
        box.SetMessage("still safe");
        box.SetLines("a", "b", "c");
        box.Show();
        Fire(box, "btn2nd12");
        EXPECT_FALSE(box.isVisible()) << "Cancel still hides it";
    });
}

} // namespace
