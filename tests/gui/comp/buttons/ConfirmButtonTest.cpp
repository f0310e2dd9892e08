// The confirm button: one press arms it and never fires, a second press within the countdown fires
// the plain id once with its sound, the countdown lines and the return to rest, and a button
// destroyed while armed leaves no task behind.
#include "ButtonFixture.h"

#include "gui/comp/TStyleConfirmButton2.h"

using namespace buttontest;

namespace {

class ConfirmButtonTest : public ButtonTest {
protected:
    std::unique_ptr<TStyleConfirmButton2> Make()
    {
        auto b = std::make_unique<TStyleConfirmButton2>("Clear", gcn::Color(255, 255, 255), "menu_select.wav");
        b->setFont(font.get());
        b->setDimension(gcn::Rectangle(0, 0, 140, 50));
        b->mPromptCaption = "Confirm?";
        b->mConfirmedCaption = "OK!";
        b->SetCaptionLine2("all meters");
        b->SetActionId("btnClearMeters");
        b->addActionListener(&ids);
        top->add(b.get());
        DrawTree();
        return b;
    }
    void Tap(TStyleConfirmButton2& b)
    {
        Press(b, b);
        Release(b, b);
    }
    // Seconds on: a main-loop pass each second, the line shown after it.
    std::vector<std::string> Countdown(TStyleConfirmButton2& b, int seconds)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < seconds; ++i) {
            MainPass();
            DrawTree();
            lines.push_back(b.GetCaptionLine2());
            clock.Advance(1001);
        }
        return lines;
    }
    std::unique_ptr<gcn::SDLTrueTypeFont> font;
    Ids ids;
};

TEST_F(ConfirmButtonTest, OnePressArmsTwoPressesFireOnce)
{
    WithTree([&] {
        font = Font();
        auto b = Make();
        EXPECT_EQ(b->getActionEventId(), "btnClearMeters_PRESS1");
        Tap(*b);
        EXPECT_EQ(b->GetCaption(), "Confirm?");
        EXPECT_EQ(b->getActionEventId(), "btnClearMeters_PRESS2");
        EXPECT_EQ(sounds, (std::vector<std::string>{"menu_select.wav"}));
        EXPECT_EQ(Countdown(*b, 2), (std::vector<std::string>{"5 sec", "4 sec"}));
        Tap(*b);
        // The library's event carries the button's id as it is when a listener reads it: the
        // listeners after the button see the id the press moved it to.
        EXPECT_EQ(ids.ids, (std::vector<std::string>{"btnClearMeters_PRESS2", "btnClearMeters",
                                                     "btnClearMeters_PRESS3"}))
            << "the plain id once, between the suffixed ones";
        EXPECT_EQ(sounds.back(), "menu_validate.wav");
        EXPECT_EQ(b->GetCaption(), "OK!");
        EXPECT_FALSE(b->mTwoLines);
        // About a second later it rests again with its own caption and line.
        clock.Advance(1001);
        MainPass();
        DrawTree();
        EXPECT_EQ(b->GetCaption(), "Clear");
        EXPECT_EQ(b->GetCaptionLine2(), "all meters");
        EXPECT_TRUE(b->mTwoLines);
        EXPECT_EQ(b->getActionEventId(), "btnClearMeters_PRESS1");
        EXPECT_EQ(std::count(ids.ids.begin(), ids.ids.end(), "btnClearMeters"), 1);
        top->remove(b.get());
    });
}

TEST_F(ConfirmButtonTest, UnconfirmedItRestsAfterTheCountdown)
{
    WithTree([&] {
        font = Font();
        auto b = Make();
        Tap(*b);
        EXPECT_EQ(Countdown(*b, 6), (std::vector<std::string>{"5 sec", "4 sec", "3 sec", "2 sec", "1 sec", "all meters"}));
        EXPECT_EQ(b->GetCaption(), "Clear");
        EXPECT_EQ(b->getActionEventId(), "btnClearMeters_PRESS1");
        EXPECT_FALSE(b->HasCountdown());
        Tap(*b);
        EXPECT_EQ(Countdown(*b, 1), (std::vector<std::string>{"5 sec"})) << "armed anew";
        EXPECT_EQ(std::count(ids.ids.begin(), ids.ids.end(), "btnClearMeters"), 0) << "never fired";
        top->remove(b.get());
    });
}

TEST_F(ConfirmButtonTest, DestroyedWhileArmedLeavesNoTask)
{
    WithTree([&] {
        font = Font();
        MainPass();
        const size_t before = app->GetTaskCount(0);
        {
            auto b = Make();
            Tap(*b);
            MainPass();
            EXPECT_EQ(app->GetTaskCount(0), before + 1);
            top->remove(b.get());
        }
        clock.Advance(1001);
        MainPass();
        MainPass();
        EXPECT_EQ(app->GetTaskCount(0), before);
    });
}

} // namespace
