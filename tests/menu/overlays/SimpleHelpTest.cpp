// The simple help overlay THelpSystem with generated pictures of several pages in a resource
// folder of the test's own, an application with in-memory parameters and the localisation module,
// the manual clock. Its sounds are recorded; its poll is run by the test.
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/util/ImageCache.h"
#include "gui/TouchGesture.h"
#include "gui/scroll/TScrollingImage.h"
#include "lang/TLangMessages.h"
#include "OverlayTestApp.h"
#include "menu/overlays/THelpSystem.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Takes the names of the sounds in the order of playing, so a test can tell a page turn from one
// that was refused.
class RecordingSimpleHelp : public THelpSystem {
public:
    using THelpSystem::THelpSystem;
    std::vector<std::string> heard;

protected:
    void PlayEffect(const char* name) override { heard.emplace_back(name); }
};

constexpr int kSimpleW = 64;
constexpr int kSimpleH = 32;

// Loads the help before any picture exists; each test then writes the pictures it needs. That
// works because the files are read at opening and not at loading.
class SimpleHelp : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLayout = LayoutVariant;
        LayoutVariant = 7;
        MyUtils::SetResourcePath(dir.path() + "/");
        app = std::make_unique<overlaytest::App>(dir / "help.log");
        lang = new TLangMessages();
        ASSERT_EQ(lang->Register(app.get(), "LangMessages1", nullptr), 0);
        // The language number is part of the picture's name: 11 reads "Help_11.png".
        lang->SetCurrentLanguage(11);
        app->CreateParam("IS_DOUBLE_ZERO", "0", 1, "", "");
        help = std::make_unique<RecordingSimpleHelp>(nullptr, 0, 0, kSimpleW, kSimpleH, "Help1");
        ASSERT_EQ(help->Load(nullptr), 0);
    }
    void TearDown() override
    {
        // The help goes first, while the application and the language module it works with still
        // exist.
        if (help) {
            help->Unload();
            help.reset();
        }
        if (app) {
            app->CloseModules();
            app.reset();
        }
        MyUtils::SetResourcePath("");
        LayoutVariant = savedLayout;
    }

    void Picture(const std::string& name, int pages)
    {
        // One page is as wide as the overlay, so 3 pages make a picture of 192 by 32 pixels.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSimpleW * pages, kSimpleH, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(IMG_SavePNG(s, (dir / name).c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(s);
    }
    // Opened as "ShowHelp" opens it, the record of what it did up to then cleared.
    void Open()
    {
        // Posting only queues the action; Pass runs it. On return the help is therefore open or,
        // without a picture, closed again. Clearing the record afterwards drops the sounds up to
        // then.
        app->PostAction("ShowHelp", nullptr, wsfwk_sdl2::AHT_ANY);
        app->Pass();
        help->heard.clear();
    }
    // Counts from 0, by the left edge of the visible window.
    int32_t Page() const { return help->GetImage()->GetWindow().x / kSimpleW; }
    int32_t Event(const SDL_Event& e)
    {
        return help->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uint64_t>(&e));
    }
    // The help keeps one child for each language picture it has loaded, so this tells whether a
    // picture was loaded again.
    int Pictures() const { return static_cast<int>(help->GetChildren().size()); }

    MyUtils::InstalledClock clock{5000};
    stationtest::TempDir dir{"simplehelp"};
    std::unique_ptr<overlaytest::App> app;
    TLangMessages* lang = nullptr;   // owned by the application
    std::unique_ptr<RecordingSimpleHelp> help;
    int32_t savedLayout = 0;
};

using SimpleHeard = std::vector<std::string>;

TEST_F(SimpleHelp, LoadLeavesItClosedWithoutReadingAPicture)
{
    EXPECT_FALSE(help->IsShown());
    // Loading itself plays this one sound, though nothing was open.
    EXPECT_EQ(help->heard, SimpleHeard{"menu_back.wav"});
    EXPECT_EQ(Pictures(), 0);
    EXPECT_TRUE(help->GetRestart());
    // It has no task of its own: its page turns run only when its owner polls it.
    EXPECT_EQ(app->FindTask(static_cast<THelpSystem*>(help.get())), nullptr);
    Picture("Help_11.png", 2);
    Open();
    ASSERT_TRUE(help->IsShown());
    EXPECT_EQ(app->FindTask(static_cast<THelpSystem*>(help.get())), nullptr) << "nor once it is open";
}

TEST_F(SimpleHelp, PlayerCloseRestartsAtPageOneAttendantKeyKeepsThePage)
{
    Picture("Help_11.png", 4);
    Open();
    ASSERT_TRUE(help->IsShown());
    help->NextPage();
    help->NextPage();
    ASSERT_EQ(Page(), 2);

    // The way of closing decides about the next opening: this one asks for a restart at page 0,
    // while the "OnAdminKeyIn" action further down closes without asking for it.
    help->CloseHelp();
    Open();
    EXPECT_EQ(Page(), 0) << "a player's close starts again at the first page";

    help->NextPage();
    help->NextPage();
    app->PostAction("OnAdminKeyIn", nullptr, wsfwk_sdl2::AHT_ANY);
    app->Pass();
    EXPECT_FALSE(help->IsShown());
    Open();
    EXPECT_EQ(Page(), 2) << "an attendant key keeps the page";
}

TEST_F(SimpleHelp, PageTurnsStayAtTheEndsAndPlayEveryTime)
{
    Picture("Help_11.png", 3);
    Open();
    // At either end a turn still counts as done: it returns 0 and plays its sound, and the page
    // stays. -1 is kept for a help without a picture.
    EXPECT_EQ(help->PrevPage(), 0);
    EXPECT_EQ(Page(), 0);
    help->NextPage();
    help->NextPage();
    EXPECT_EQ(help->NextPage(), 0);
    EXPECT_EQ(Page(), 2) << "no wrap";
    EXPECT_EQ(help->FirstPage(), 0);
    EXPECT_EQ(Page(), 0);
    // One sound for each of the five calls, the two that moved nothing included.
    EXPECT_EQ(help->heard, SimpleHeard(5, "menu_select.wav"));
}

TEST_F(SimpleHelp, LanguagePictureIsLoadedOnceAndKeptBesideOthers)
{
    Picture("Help_11.png", 2);
    Picture("Help_22.png", 3);
    Open();
    help->CloseHelp();
    // With the file gone, the second opening can succeed only with the picture kept from the
    // first.
    std::filesystem::remove(dir / "Help_11.png");
    Open();
    EXPECT_TRUE(help->IsShown()) << "the picture is not read again";
    EXPECT_EQ(Pictures(), 1);
    help->CloseHelp();

    lang->SetCurrentLanguage(22);
    Open();
    EXPECT_EQ(Pictures(), 2);
    EXPECT_EQ(help->GetImage()->GetName(), "HelpLangImage_22");
    // Children are drawn in order, so the last one lies on top. Coming back to a language moves
    // its picture to the end instead of adding another.
    EXPECT_EQ(help->GetChildren().back(), help->GetImage()) << "drawn over the other language";
    help->CloseHelp();
    lang->SetCurrentLanguage(11);
    Open();
    EXPECT_EQ(Pictures(), 2);
    EXPECT_EQ(help->GetChildren().back()->GetName(), "HelpLangImage_11");
    // Language 11 was opened three times: twice at the start and once after language 22.
    EXPECT_EQ(app->Count("Showing Help with LangID=11"), 3);
}

TEST_F(SimpleHelp, PollTurnsEveryTenSecondsUntilThePlayerTurnsAPage)
{
    Picture("Help_11.png", 4);
    Open();
    std::vector<int32_t> pages;
    // A page stands until more than 10000 ms have gone by. At 10000 nothing turns, 1 ms later page
    // 1 comes, and the count starts anew from that turn.
    for (uint32_t step : {10000u, 1u, 10000u, 1u}) {
        clock.Advance(step);
        help->Poll();
        pages.push_back(Page());
    }
    EXPECT_EQ(pages, (std::vector<int32_t>{0, 1, 1, 2}));
    // Back from page 2 to 1. From then on even a minute brings no turn until the help is opened
    // again.
    help->PrevPage();
    clock.Advance(60000);
    help->Poll();
    EXPECT_EQ(Page(), 1) << "no automatic turns after the player's";

    help->CloseHelp();
    Open();
    clock.Advance(10001);
    help->Poll();
    EXPECT_EQ(Page(), 1) << "the next opening turns by itself again";
}

TEST_F(SimpleHelp, OpeningWithoutAPictureLogsAndClosesAtOnce)
{
    Open();
    EXPECT_FALSE(help->IsShown());
    EXPECT_EQ(app->Count("Can not load help file for lang_id=11"), 1);
    EXPECT_EQ(app->Count("Unable to show Help with LangID=11"), 1);
    // Without a picture a turn fails with -1 and plays nothing, as the empty record below shows.
    EXPECT_EQ(help->NextPage(), -1);
    EXPECT_EQ(help->FirstPage(), -1);
    EXPECT_TRUE(help->heard.empty());
    // A later opening tries the files again.
    Picture("Help_11.png", 2);
    // The failure is not remembered, so a picture that turns up later is found.
    Open();
    EXPECT_TRUE(help->IsShown());
}

TEST_F(SimpleHelp, InputWhileShownTurnsClosesOrIsSwallowed)
{
    // The releases in the three areas lie far outside the 64 by 32 pixels of this overlay, so the
    // areas do not depend on its size.
    struct Case {
        const char* name;
        SDL_Event event;
        int32_t result;
        int32_t page;     // after the event, from page 1
        bool shown;
    };
    const Case cases[] = {
        {"next area", overlaytest::Release(1100, 950), 1, 2, true},
        {"previous area", overlaytest::Release(800, 950), 1, 0, true},
        {"close area", overlaytest::Release(1500, 980), 1, 0, false},
        {"release elsewhere", overlaytest::Release(10, 10), 1, 1, true},
        {"next key", overlaytest::Device(0x20001, 214, 214), 1, 2, true},
        {"previous key", overlaytest::Device(0x20001, 15, 7), 1, 0, true},
        {"close key", overlaytest::Device(0x20001, 110, 110), 1, 0, false},
        {"another key", overlaytest::Device(0x20001, 1, 1), 1, 1, true},
        {"key released", overlaytest::Device(0x20002, 214, 214), 1, 1, true},
        {"touch gesture", overlaytest::Device(kTouchGestureEventBits), 1, 1, true},
        {"press", overlaytest::Device(0, 0, 0), 0, 1, true},
    };
    // Three pages put the start, page 1, in the middle, so a turn either way changes the page and
    // a swallowed event leaves it at 1.
    Picture("Help_11.png", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing makes the next opening start at page 0, whatever the case before left; one turn
        // then leads to page 1.
        help->CloseHelp();
        Open();
        help->NextPage();
        EXPECT_EQ(Event(c.event), c.result);
        EXPECT_EQ(help->IsShown(), c.shown);
        // A closed help has no page to compare, so the page given for the closing cases is not
        // looked at.
        if (c.shown) {
            EXPECT_EQ(Page(), c.page);
        }
        EXPECT_EQ(help->GetRestart(), true);
    }
    help->CloseHelp();
    // The same release turned a page while the help was open; closed, it is left to others.
    EXPECT_EQ(Event(overlaytest::Release(1100, 950)), 0) << "nothing is consumed while closed";
}

} // namespace
