// The screen saver "ScreenSaver1" against an application with in-memory parameters, the manual
// clock and calendar, a game client with a recording ledger, the recording money acceptor, an
// attendant-key module whose key number the test sets, stand-ins for "Help1" and "HID1" and an
// operator-menu layer whose panel the test shows and hides. Pictures are generated into a resource
// folder of the test's own; the saver's posted actions are recorded.
#include "OverlayTestApp.h"
#include "app/TMenuGUI.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/util/ImageCache.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/scroll/TScrollingImage.h"
#include "menu/overlays/TScreenSaver.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/game/RecordingDevices.h"
#include "support/game/TestGameClient.h"

#include <SDL.h>
#include <SDL_image.h>
#include <guichan/widgets/container.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Replaces two hooks of the saver: what it posts goes into a list and the station number comes
// from a field. A recorded action never reaches the application, so no listener of the show or
// hide runs in these tests.
class RecordingSaver : public TScreenSaver {
public:
    using TScreenSaver::TScreenSaver;
    // Kept in the order of posting, so a test can compare a whole sequence of shows and hides.
    std::vector<std::string> posted;
    // -1 stands for a station without a number, which has no off-minute.
    int32_t station = -1;

protected:
    void Post(const char* action) override { posted.emplace_back(action); }
    int32_t ReadStationNumber() override { return station; }
};

// Gives the bet credit from a plain field, so a test can fail that condition while the ledger
// stays at zero, and the other way round.
class SaverClient : public stationtest::TestGameClient {
public:
    int64_t GetBetCredit() override { return bet; }
    int64_t bet = 0;
};

// With -1 no key is in and the saver may come up. Both 0 (PIN or full access) and a key number
// such as 3 must keep it hidden, so zero must not be taken for "no key".
class SaverKeys : public TAdminKeySystem {
public:
    int32_t GetKeyNumber() override { return key; }
    int32_t key = -1;
};

// "Help1" and "HID1": a drawable first, a module second, as the station's own.
class SaverOverlayStandIn : public TGuiComponent, public wsfwk_sdl2::TAppModule {
public:
    // Starts hidden, because a visible "Help1" or "HID1" is itself a reason for the saver to stay
    // away.
    SaverOverlayStandIn() : TGuiComponent(nullptr, 0, 0, 10, 10, "stand-in") { SetVisible(false); }
    int Load() override { return 0; }
    int32_t Load(void*) override { return 0; }
};

// Answers the two questions about the operator menu from fields. A null panel plays the menu that
// is not there yet, which must hold the saver back just as a visible panel does.
class SaverMenu : public TMenuGUI {
public:
    gcn::Widget* GetMenuPanelWidget() const override { return panel; }
    bool IsPlayerNoticeShown() const override { return notice; }
    gcn::Container* panel = nullptr;
    bool notice = false;   // a lock's box or a message for the player is up
};

// A picture's pages are as wide as the saver, so its page count is its width divided by this: 192
// pixels make 3 pages.
constexpr int kSaverW = 64;
constexpr int kSaverH = 32;

class ScreenSaver : public ::testing::Test {
protected:
    // Builds a station in which no condition holds the saver back. The modules are registered
    // before a test loads the saver, since its Load fails without the game client. If an assertion
    // fails here, the test body is skipped but TearDown still runs, hence its null checks.
    void SetUp() override
    {
        // The layout is a global that outlives the test, so the old value is kept for TearDown to
        // put back.
        savedLayout = LayoutVariant;
        LayoutVariant = 7;
        MyUtils::SetResourcePath(dir.path() + "/");
        app = std::make_unique<overlaytest::App>(dir / "saver.log");
        client = new SaverClient();
        ASSERT_EQ(client->Register(app.get(), "GameClient1", nullptr), 0);
        acceptor = new stationtest::RecordingMoneyAcceptor();
        ASSERT_EQ(acceptor->Register(app.get(), "MoneyAcceptor1", nullptr), 0);
        keys = new SaverKeys();
        ASSERT_EQ(keys->Register(app.get(), "AdminKeySystem1", nullptr), 0);
        help = new SaverOverlayStandIn();
        ASSERT_EQ(help->Register(app.get(), "Help1", nullptr), 0);
        hid = new SaverOverlayStandIn();
        ASSERT_EQ(hid->Register(app.get(), "HID1", nullptr), 0);
        // A guichan widget is visible when made; left so, the panel would count as an open
        // operator menu and the saver would never come up.
        menuPanel.setVisible(false);
        menu.panel = &menuPanel;
        app->SetGui(&menu);
    }
    // Takes things down in the reverse order of their making: the saver goes while the application
    // and its modules still exist, then the modules, then the application.
    void TearDown() override
    {
        if (saver) {
            saver->Unload();
            saver.reset();
        }
        if (app) {
            // The menu is a member of the fixture and not the application's, so it is detached
            // before the application is closed.
            app->SetGui(nullptr);
            app->CloseModules();
            app.reset();
        }
        MyUtils::SetResourcePath("");
        LayoutVariant = savedLayout;
    }

    // A picture of count pages of the saver's size side by side.
    void Picture(const std::string& name, int width)
    {
        // The width is in pixels, not pages. The surface stays blank, as the tests look at the
        // size of a picture and never at its content.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, kSaverH, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        const std::string path = dir / name;
        // The ending picks the format. The name needs at least four characters, or the subtraction
        // wraps round and substr throws.
        const bool png = name.substr(name.size() - 4) == ".png";
        ASSERT_EQ(png ? IMG_SavePNG(s, path.c_str()) : IMG_SaveJPG(s, path.c_str(), 90), 0) << SDL_GetError();
        SDL_FreeSurface(s);
    }
    // Sets the delay in seconds, whether or not a saver has been loaded before: the first load
    // creates the parameter, so ahead of it there is none to change. The value is text, which lets
    // a test store "abc".
    void Delay(const std::string& seconds)
    {
        wsfwk_sdl2::TAppParam* p = app->GetParam("SCREEN_SAVER", 15);
        // Null and the shared NullParam both mean that the parameter is missing; in either case it
        // is created instead of written to.
        if (p != nullptr && p != &wsfwk_sdl2::TAppParam::NullParam)
            p->SetValue(seconds);
        else
            app->CreateParam("SCREEN_SAVER", seconds, 1, "", "");
    }
    // The saver loaded as the system GUI makes it; the record of what it did up to then cleared.
    void Make(int32_t station = -1)
    {
        // This replaces the saver of an earlier call, so a test that calls Make again unloads the
        // old one first.
        saver = std::make_unique<RecordingSaver>(nullptr, 0, 0, kSaverW, kSaverH, "ScreenSaver1");
        // Set before Load, so the number is in place whenever the saver asks for it.
        saver->station = station;
        ASSERT_EQ(saver->Load(nullptr), 0);
        saver->posted.clear();
    }
    // Polls as the task does, every 100 ms, for ms.
    void Run(uint32_t ms)
    {
        // The clock moves before each poll, so the last poll sees exactly ms gone by. Run(100100)
        // makes 1001 polls, the last one 100 ms past a delay of 100 s. A value that is no multiple
        // of 100 is rounded up.
        for (uint32_t t = 0; t < ms; t += 100) {
            clock.Advance(100);
            saver->Poll();
        }
    }
    int32_t Event(const SDL_Event& e)
    {
        // The event travels as its address in an integer and needs to live only for the call. The
        // result is 1 when the saver consumes the event and 0 when others may have it.
        return saver->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uint64_t>(&e));
    }
    // Counts from 0: a window that starts at x = 128 shows page 2.
    int32_t Page() const { return saver->GetImage()->GetWindow().x / kSaverW; }

    // The clock and the folder are declared before the application and so are destroyed after it,
    // which keeps the time source and the place of the log file there until the end.
    MyUtils::InstalledClock clock{5000};   // 2026-12-14 00:00 UTC, minute 0
    stationtest::TempDir dir{"saver"};
    std::unique_ptr<overlaytest::App> app;
    SaverClient* client = nullptr;   // the modules are owned by the application
    stationtest::RecordingMoneyAcceptor* acceptor = nullptr;
    SaverKeys* keys = nullptr;
    SaverOverlayStandIn* help = nullptr;
    SaverOverlayStandIn* hid = nullptr;
    gcn::Container menuPanel;
    SaverMenu menu;
    std::unique_ptr<RecordingSaver> saver;
    int32_t savedLayout = 0;
};

using Posted = std::vector<std::string>;

// ---- loading -------------------------------------------------------------------------------------

TEST_F(ScreenSaver, LoadFailsWithoutGameClientAndSaysSoOnStandardOutput)
{
    // Once taken out of the application, the client is no longer deleted with the other modules,
    // so the test does it.
    app->RemoveModule(client);
    delete client;
    client = nullptr;
    // Built by hand, because Make asserts that Load succeeds.
    saver = std::make_unique<RecordingSaver>(nullptr, 0, 0, kSaverW, kSaverH, "ScreenSaver1");
    testing::internal::CaptureStdout();
    EXPECT_EQ(saver->Load(nullptr), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("****ERROR LOADING SCREEENSAVER!!"), std::string::npos);
    EXPECT_EQ(saver->GetPollTask(), nullptr);
}

TEST_F(ScreenSaver, LoadCreatesTheDelayParameterHiddenWithItsPollTask)
{
    Make();
    wsfwk_sdl2::TAppParam* p = app->GetParam("SCREEN_SAVER", 15);
    ASSERT_NE(p, &wsfwk_sdl2::TAppParam::NullParam);
    // The parameter holds seconds and the saver counts milliseconds: 100 becomes 100000.
    EXPECT_EQ(p->AsInt(0), 100);
    EXPECT_EQ(saver->GetStartDelay(), 100000);
    EXPECT_FALSE(saver->IsShown());
    // No picture was written for this test, yet the image object exists; it just stays hidden.
    ASSERT_NE(saver->GetImage(), nullptr);
    EXPECT_FALSE(saver->GetImage()->IsShown());
    ASSERT_NE(saver->GetPollTask(), nullptr);
    EXPECT_EQ(saver->GetPollTask()->GetInterval(), 100u);
    EXPECT_TRUE(saver->posted.empty());
}

TEST_F(ScreenSaver, StoredDelayWinsOverTheDefault)
{
    Delay("30");
    Make();
    EXPECT_EQ(saver->GetStartDelay(), 30000);
    // Read once at loading: a later change waits for the next start.
    Delay("5");
    // 6 s would be enough for the new delay of 5 s, so staying hidden shows that the old one still
    // counts.
    Run(6000);
    EXPECT_FALSE(saver->IsShown());
    EXPECT_EQ(saver->GetStartDelay(), 30000);
    // 6000 + 24100 = 30100 ms, the first poll past 30 s.
    Run(24100);
    EXPECT_TRUE(saver->IsShown());
}

TEST_F(ScreenSaver, PictureNameFollowsTheLayout)
{
    struct Case {
        int32_t variant;
        const char* name;
    };
    for (const Case& c : {Case{8, "ScreenSaver.png"}, Case{7, "ScreenSaver.jpg"}, Case{1, "ScreenSaver.jpg"},
                          Case{3, "ScreenSaver.jpg"}}) {
        SCOPED_TRACE(c.variant);
        EXPECT_STREQ(TScreenSaver::PictureName(c.variant), c.name);
    }
    // Both are there, of different widths: each layout reads its own.
    Picture("ScreenSaver.png", kSaverW * 2);
    Picture("ScreenSaver.jpg", kSaverW * 3);
    LayoutVariant = 8;
    Make();
    EXPECT_EQ(saver->GetImage()->GetImageWidth(), kSaverW * 2);
    // The change of layout takes effect with a new load, so the first saver goes before the second
    // is made.
    saver->Unload();
    LayoutVariant = 7;
    Make();
    EXPECT_EQ(saver->GetImage()->GetImageWidth(), kSaverW * 3);
}

// ---- when it comes up ----------------------------------------------------------------------------

TEST_F(ScreenSaver, EachFailingConditionAloneKeepsItHidden)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    // The cases hold this variable by reference, so the off-minute case can change it before Make
    // reads it. Station 3 keeps away in minute 3, which the 101 s run never reaches, while station
    // 5 has 5 % 4 = 1 and is off in the very minute in which the delay ends.
    int32_t station = 3;
    const Case cases[] = {
        {"nothing fails: it comes up", nullptr},
        {"player credit (bets of the client)", [&] { client->bet = 5; }},
        {"available credit (table bets without credit)", [&] { client->Ledger().GetBets(true) = credit::CreditArray::Of(0, 0, 4); }},
        {"credit", [&] { client->Ledger().SetCredits(credit::CreditArray::Of(0, 1, 0)); }},
        {"operator menu visible", [&] { menuPanel.setVisible(true); }},
        {"no operator menu yet", [&] { menu.panel = nullptr; }},
        {"a lock's box or a message for the player shown", [&] { menu.notice = true; }},
        {"hopper 1 unpaid", [&] { acceptor->SetUnableToPay(1, 2); }},
        {"hopper 2 unpaid", [&] { acceptor->SetUnableToPay(2, 1); }},
        {"recycler unpaid", [&] { acceptor->SetUnableToPay(3, 1); }},
        {"attendant key in", [&] { keys->key = 3; }},
        {"PIN or full access", [&] { keys->key = 0; }},
        {"help shown", [&] { help->SetVisible(true); }},
        {"touch calibration shown", [&] { hid->SetVisible(true); }},
        {"off-minute (station 5 at minute 1)", [&] { station = 5; }},
        {"a ticket still to print", [&] { app->CreateParam("TICKETS_TO_PRINT", "7000~CASHOUT TICKET#3000", 1, "", ""); }},
    };
    // Without SAS ticketing the print queue exists nowhere: the check every poll makes neither
    // asks the database for it nor logs it missing.
    testing::internal::CaptureStdout();
    // Each round first puts every condition back to "may come up" and then breaks one, so a hidden
    // saver can be blamed on that condition alone. A new condition needs its reset here too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station = 3;
        clock.SetNow(1797206400);   // 00:00; the run below ends in minute 1
        client->bet = 0;
        client->Ledger().GetBets(true).Clear();
        client->Ledger().SetCredits(credit::CreditArray());
        menuPanel.setVisible(false);
        menu.panel = &menuPanel;
        menu.notice = false;
        for (int device = 1; device <= 3; ++device)
            acceptor->SetUnableToPay(device, 0);
        keys->key = -1;
        help->SetVisible(false);
        hid->SetVisible(false);
        // The parameter exists only after the ticket case has created it. Before that the lookup
        // gives a null parameter and there is nothing to empty.
        if (wsfwk_sdl2::TAppParam* queue = app->GetParamFromCache("TICKETS_TO_PRINT", 8, false); !queue->IsNull())
            queue->SetValue("");
        if (c.fail)
            c.fail();
        Make(station);
        Run(101000);
        // The one case without a function is the counter-check: it proves that the common setup
        // does let the saver up, without which the other cases would pass for nothing.
        EXPECT_EQ(saver->IsShown(), c.fail == nullptr);
        EXPECT_EQ(saver->posted.empty(), c.fail != nullptr);
        saver->Unload();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("'TICKETS_TO_PRINT'"), std::string::npos) << printed;
}

// "Please call attendant." of a lock that came with no credit left: the saver, up or about to
// come, leaves it in sight for as long as it shows; the idle time runs on under it.
TEST_F(ScreenSaver, NeverCoversALockBoxOrAMessageForThePlayer)
{
    Delay("30");
    Make();
    menu.notice = true;
    // The delay of 30 s ends under the box. The idle time is not held, so the first poll after the
    // box has gone brings the saver up.
    Run(31000);
    EXPECT_FALSE(saver->IsShown()) << "the box came before the delay was over";
    menu.notice = false;
    Run(100);
    EXPECT_TRUE(saver->IsShown()) << "the idle time ran on under the box";
    saver->posted.clear();
    menu.notice = true;
    Run(100);
    EXPECT_FALSE(saver->IsShown()) << "a box that comes while the saver is up";
    EXPECT_EQ(saver->posted, (Posted{"OnScreenSaverHide"}));
    Run(10000);
    EXPECT_FALSE(saver->IsShown());
    menu.notice = false;
    // 10000 + 19900 = 29900 ms since the hide, just short of the delay; the 200 ms that follow
    // make it 30100.
    Run(19900);
    EXPECT_FALSE(saver->IsShown()) << "its hide restarted the idle time";
    Run(200);
    EXPECT_TRUE(saver->IsShown());
}

TEST_F(ScreenSaver, ComesUpAfterTheDelayWithoutInputAndNeverWithoutDelay)
{
    Make();
    // The idle time must exceed the delay, so at exactly 100000 ms the saver is still hidden and
    // the next poll shows it.
    Run(100000);
    EXPECT_FALSE(saver->IsShown()) << "not more than the delay yet";
    Run(100);
    EXPECT_TRUE(saver->IsShown());
    EXPECT_TRUE(app->IsMuted());
    // Zero, a negative number and text that is no number all switch the saver off; 200 s is twice
    // the default, so a fallback to that would show.
    for (const char* delay : {"0", "-5", "abc"}) {
        SCOPED_TRACE(delay);
        saver->Unload();
        Delay(delay);
        Make();
        Run(200000);
        EXPECT_FALSE(saver->IsShown());
    }
}

TEST_F(ScreenSaver, StaysAwayForTheStationsOwnMinuteOfEveryFour)
{
    // Station 6 skips minutes 2, 6, ... 58.
    Make(6);
    Run(101000);   // 101 s, minute 1
    ASSERT_TRUE(saver->IsShown());
    Run(18900);    // 119.9 s
    EXPECT_TRUE(saver->IsShown());
    Run(100);      // 120 s: minute 2
    EXPECT_FALSE(saver->IsShown());
    EXPECT_EQ(saver->posted, (Posted{"OnScreenSaverShow", "OnScreenSaverHide"}));
    Run(60000);    // 180 s: minute 2 is over, but the hide restarted the idle time
    EXPECT_FALSE(saver->IsShown());
    Run(40000);    // 220 s: 40 s into minute 3, exactly the delay
    EXPECT_FALSE(saver->IsShown());
    Run(100);
    EXPECT_TRUE(saver->IsShown());

    // Every minute of the hour: hidden exactly in those whose remainder by 4 is 2.
    for (int minute = 0; minute < 60; ++minute) {
        // Sets the calendar to the start of the minute, so a single poll decides whether the saver
        // may stay.
        clock.SetNow(1797206400 + minute * 60);
        saver->Poll();
        EXPECT_EQ(saver->IsShown(), minute % 4 != 2) << "minute " << minute;
        // After an off-minute the saver needs its full delay again. From 2:00 the run ends at
        // 3:40, outside the off-minute, so the saver is up before the next minute is tried.
        if (!saver->IsShown())
            Run(100100);
    }

    // Without a number there is no off-minute.
    saver->Unload();
    Make(-1);
    for (int minute = 0; minute < 60; ++minute) {
        clock.SetNow(1797206400 + minute * 60);
        // Each run crosses from its minute into the next, so the saver comes up whatever the
        // remainder by 4 is.
        Run(100100);
        EXPECT_TRUE(saver->IsShown()) << "minute " << minute;
    }
}

TEST_F(ScreenSaver, PagesEveryThreeSecondsAndWraps)
{
    Picture("ScreenSaver.jpg", kSaverW * 3);
    Make();
    Run(100100);
    ASSERT_TRUE(saver->IsShown());
    EXPECT_TRUE(saver->GetImage()->IsShown());
    std::vector<int32_t> pages{Page()};
    // A page turns once it has stood for more than 3000 ms, which with polls every 100 ms means
    // 3100. Each round looks just before and just after a turn; the third turn leads from page 2
    // back to 0.
    for (int i = 0; i < 4; ++i) {
        Run(3000);
        pages.push_back(Page());
        Run(100);
        pages.push_back(Page());
    }
    EXPECT_EQ(pages, (std::vector<int32_t>{0, 0, 1, 1, 2, 2, 0, 0, 1}));
}

TEST_F(ScreenSaver, PictureNarrowerThanTheScreenIsLoggedAndNotDrawnButTheSaverStillWorks)
{
    // Half a page wide, so there is not one whole page to show.
    Picture("ScreenSaver.jpg", kSaverW / 2);
    Make();
    EXPECT_EQ(app->Count("narrower than the screen"), 1);
    Run(100100);
    // Being shown is a state of the saver and not of its picture: it still mutes and posts its
    // show action.
    EXPECT_TRUE(saver->IsShown());
    EXPECT_TRUE(app->IsMuted());
    EXPECT_FALSE(saver->GetImage()->IsShown());
    EXPECT_EQ(saver->posted, Posted{"OnScreenSaverShow"});
}

// ---- what it does when it comes and goes ---------------------------------------------------------

TEST_F(ScreenSaver, ShowAndHideRunOncePerShowingAndAnInputRestartsTheIdleTime)
{
    Picture("ScreenSaver.jpg", kSaverW * 2);
    Make();
    Run(100100);
    // 50 more polls while it is up must neither post nor log the show again.
    Run(5000);
    EXPECT_EQ(saver->posted, Posted{"OnScreenSaverShow"});
    EXPECT_EQ(app->Count("Showing ScreenSaver"), 1);

    // The event is consumed and restarts the idle time, but does not itself hide the saver.
    EXPECT_EQ(Event(overlaytest::OfType(SDL_MOUSEBUTTONDOWN)), 1);
    EXPECT_TRUE(saver->IsShown()) << "it goes at the next poll";
    Run(100);
    EXPECT_FALSE(saver->IsShown());
    EXPECT_FALSE(saver->GetImage()->IsShown());
    Run(1000);
    EXPECT_EQ(saver->posted, (Posted{"OnScreenSaverShow", "OnScreenSaverHide"}));
    EXPECT_TRUE(app->IsMuted()) << "the listeners of the hide unmute, not the saver";

    // The full delay again after the hide.
    Run(98900);
    EXPECT_FALSE(saver->IsShown());
    Run(200);
    EXPECT_TRUE(saver->IsShown());
    EXPECT_EQ(app->Count("Showing ScreenSaver"), 2);
}

TEST_F(ScreenSaver, SwallowsPointerTouchAndPlayerKeysOnlyWhileShown)
{
    struct Case {
        const char* name;
        SDL_Event event;
        bool consumedWhenShown;
    };
    const Case cases[] = {
        {"mouse motion", overlaytest::OfType(SDL_MOUSEMOTION), true},
        {"mouse press", overlaytest::OfType(SDL_MOUSEBUTTONDOWN), true},
        {"mouse release", overlaytest::OfType(SDL_MOUSEBUTTONUP), true},
        {"touch screen class", overlaytest::Device(0x10000), true},
        {"touch with more bits", overlaytest::Device(0x10004), true},
        {"player key pressed", overlaytest::Device(0x20001), true},
        {"player key released", overlaytest::Device(0x20002), true},
        {"player keyboard without press or release", overlaytest::Device(0x20000), false},
        {"another device", overlaytest::Device(0x40001), false},
        {"SDL key", overlaytest::OfType(SDL_KEYDOWN), false},
        {"window event", overlaytest::OfType(SDL_WINDOWEVENT), false},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a saver that is up; a case leaves it hidden, so the full delay is
        // run again.
        Run(100100);
        ASSERT_TRUE(saver->IsShown());
        EXPECT_EQ(Event(c.event), c.consumedWhenShown ? 1 : 0);
        Run(100);
        EXPECT_FALSE(saver->IsShown()) << "every event restarts the idle time";
        // 50 s and 60 s add up to more than the delay of 100 s. The saver stays hidden at the end
        // only if the event between them restarted the count.
        Run(50000);
        EXPECT_EQ(Event(c.event), 0) << "nothing is consumed while hidden";
        Run(60000);
        EXPECT_FALSE(saver->IsShown()) << "the event while hidden restarted the idle time too";
    }
    EXPECT_EQ(saver->Ioctl(2, 0), 0);
}

} // namespace
