// The bottom panel's jackpot win show (its timeline for every audio delay, the master's command line,
// the hide and what stays after the panel is gone), the sound handling (mute button, attendant key,
// player volume, spoken number) and the wheel change (winning-number pictures and video), on a real
// widget tree with the generated artwork, the dummy audio driver, the time seam and the master
// simulator.
#include "support/fwk/CapturedLog.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"
#include "support/gui/comp/WidgetTest.h"

#include "fwk/core/TAppParam.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"
#include "screen/panel/TBottomPanel.h"
#include "screen/panels/TPlayerPanels.h"

#include "screen/panels/TVideoControl2.h"
#include "support/fwk/TempDir.h"
#include "support/screen/VideoClip.h"

#include <guichan/basiccontainer.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// One simulator serves the whole test program: the static is built on the first call and lives
// until exit. Calls recorded by earlier tests stay in it, so a test notes LastSeq() before it acts
// and asks for later calls only.
stationtest::MasterSim& Sim()
{
    static stationtest::MasterSim sim;
    return sim;
}

// A layout's panel with the widgets the show uses, each of which a test may leave out.
class ShowPanel : public TBottomPanel {
public:
    ShowPanel(gcn::Container* parent) : TBottomPanel(parent, 0, 0, 160, 120)
    {
        setVisible(true);   // on the screen, so its children's visibility shows
    }
    // Fixed to true, so panel steps that ask for the end of the game do not depend on a round
    // these tests never play.
    bool IsAfterGameDone() override { return true; }
    // Records the two flags in place of reloading anything. The wheel tests read the list to see
    // how often, and with which flags, the panel asked for a refresh.
    void RefreshWinNumberHistory(bool reload, bool reloadHotCold) override
    {
        refreshes.push_back({reload, reloadHotCold});
    }

    void AddJackpotWidgets()
    {
        // The widgets are owned by this class's unique_ptr members, and the panel's own pointers
        // merely refer to them. A test that skips this method leaves those pointers as the panel
        // set them.
        messageBox = std::make_unique<TMessageBox>(this, 0, 0, 100, 60, 1, 5, nullptr, nullptr, 0, 5);
        mpMessageBox = messageBox.get();
        jackpotVideo = std::make_unique<TVideoPanel>(this, 0, 0, 50, 50);
        jackpotPanel = std::make_unique<TStyleContainer>(this, 0, 0, 50, 50, nullptr);
        winLabel = std::make_unique<TStyleLabel>("JACKPOT WIN", gcn::Color(255, 255, 255, 255));
        // "INIT" is a marker: a caption that still reads so shows that no win has written the
        // amount.
        amountLabel = std::make_unique<TStyleLabel>("INIT", gcn::Color(255, 255, 255, 255));
        for (gcn::Widget* w : std::vector<gcn::Widget*>{jackpotVideo.get(), jackpotPanel.get(), winLabel.get(),
                                                        amountLabel.get()})
            w->setVisible(false);
        mpJackpotVideo = jackpotVideo.get();
        mpJackpotPanel = jackpotPanel.get();
        mpJackpotWinLabel = winLabel.get();
        mpJackpotAmountLabel = amountLabel.get();
    }
    // Which of the four show widgets are visible, as "1111" or "0000".
    std::string ShowWidgets() const
    {
        std::string seen;
        // The order of the digits is video, panel, win label, amount label. A null pointer counts
        // as '0', so a layout without a widget can never read "1111".
        for (gcn::Widget* w : {mpJackpotVideo, mpJackpotPanel, mpJackpotWinLabel, mpJackpotAmountLabel})
            seen += w != nullptr && w->isVisible() ? '1' : '0';
        return seen;
    }

    using TBottomPanel::mMasterPlaybackVolume;
    using TBottomPanel::mpCreditsPanel;
    using TBottomPanel::mpMuteButton;
    using TBottomPanel::mpVideoPanel;
    using TBottomPanel::mpWheelChoiceButton;
    using TBottomPanel::mpWinNumberImages;
    using TBottomPanel::mShowInCredits;

    std::vector<std::pair<bool, bool>> refreshes;
    std::unique_ptr<TMessageBox> messageBox;
    std::unique_ptr<TVideoPanel> jackpotVideo;
    std::unique_ptr<TStyleContainer> jackpotPanel;
    std::unique_ptr<TStyleLabel> winLabel;
    std::unique_ptr<TStyleLabel> amountLabel;
};

class BottomPanelShow : public displaytest::WidgetTest {
protected:
    // The base class may skip the test, and nothing is opened then. Otherwise the log capture, the
    // layout and the sound folder are in place before the audio is opened.
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        log = std::make_unique<stationtest::CapturedLog>();   // after the application's own log
        app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
        // LayoutVariant is a global that outlives the test. TearDown puts the old value back, so
        // tests may change it freely in between.
        previousLayout = LayoutVariant;
        LayoutVariant = 7;
        app->SetSoundDirectory(guitest::GeneratedResourceDir());
        ASSERT_EQ(app->OpenAudio(), 1);
        // The mixer may open after OpenAudio() has returned, so the test polls for it. The
        // deadline uses the steady clock, since the test clock moves only when a test advances it.
        const auto deadline = std::chrono::steady_clock::now() + stationtest::Bound();
        while (!app->IsMixerOpen() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(app->IsMixerOpen());
    }
    void TearDown() override
    {
        // Audio is closed while the application still exists, and the log capture ends before the
        // base class takes the application down: the reverse of the order in SetUp.
        if (app)
            app->CloseAudio();
        LayoutVariant = previousLayout;
        log.reset();
        WidgetTest::TearDown();
    }

    // The panels share the module pointers, the currency text and the pictures the first one found:
    // fresh for each test, given back while the renderer lives.
    void WithTree(const std::function<void()>& body)
    {
        // A failed ASSERT inside body returns from body alone, so the second ResetShared() still
        // runs. Panels have to be local to body, so that they are gone before the shared state is
        // dropped.
        WidgetTest::WithTree([&] {
            TPanelBase::ResetShared();
            body();
            TPanelBase::ResetShared();
        });
    }

    // Registers the wheel registry with one wheel on the simulator and makes it current.
    TRNGManager* AddWheel(const std::string& type, const std::string& videoUrl = "")
    {
        auto* wheels = new TRNGManager();
        wheels->Register(app.get(), "RNGManager1", nullptr);
        TGameDBSrv::Instance wheel;
        wheel.ID = "WHEEL_J";
        wheel.TYPE = type;
        wheel.STATUS = "ONLINE";
        wheel.MAC_ADDRESS = "02:00:00:00:00:31";
        wheel.PHYSICAL_IP = "127.0.0.1";
        // The wheel's address is the local machine and its port the simulator's, so whatever the
        // panel sends to its wheel ends up in Sim().
        wheel.LISTEN_PORT = Sim().GamePort();
        wheel.VIDEO_URL = videoUrl;
        wheel.SUPPORTED_FEATURES = {"RNG"};
        wheels->MergeRNGList({wheel});
        // Selection goes by ID, so the wheel must be merged into the list first, under the same
        // ID.
        wheels->SelectRNG("WHEEL_J");
        return wheels;
    }
    // The value the panel reads: the parameter it registered, or a new one in the cache.
    void SetStationParam(const std::string& name, const std::string& value)
    {
        wsfwk_sdl2::TAppParam* param = app->GetParam(name, 15);
        // GetParam() can answer null or the shared NullParam object. Both mean that the name does
        // not exist yet, and writing to NullParam would not give this name a value, so the
        // parameter is created instead.
        if (param != nullptr && param != &wsfwk_sdl2::TAppParam::NullParam)
            param->SetValue(value);
        else
            app->CreateParam(name, value, 1, "", "");
    }
    // Moves the clock on in small steps (the master link paces itself on it) until the condition
    // holds; at most 10 s of real time.
    bool Until(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + stationtest::Bound();
        // Two clocks are at work: the deadline is real time, while each turn moves the test clock
        // 60 ms for about 3 ms of sleep. The condition is tested before the deadline, so one that
        // already holds returns true without moving the clock.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            clock.Advance(60);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return true;
    }

    std::unique_ptr<stationtest::CapturedLog> log;
    int previousLayout = 0;
};

// ---- jackpot show -----------------------------------------------------------------------------------

struct Timeline {
    int64_t delay;          // "JACKPOT_MASTER_AUDIO_DELAY"
    int masterAt;           // ms after the win the master is asked to play; -1 never
    bool stationSound;      // the station plays the sound when the show starts
};

// GoogleTest finds this by argument lookup and uses it to print the parameter. Without it a
// failure would show the struct as raw bytes.
void PrintTo(const Timeline& t, std::ostream* os) { *os << "delay " << t.delay; }

class JackpotTimeline : public BottomPanelShow, public ::testing::WithParamInterface<Timeline> {};

// Plays one win from start to end in steps of 1 ms, noting when each effect first appears, and
// then compares those times with the row for this delay. The master's command line is checked
// last, because it arrives over the link and needs further clock time.
TEST_P(JackpotTimeline, MessageShowHideAndSoundsFollowTheDelay)
{
    const Timeline& c = GetParam();
    WithTree([&] {
        AddWheel("RNG");
        // Taken before the win, so that commands sent by earlier rows to the shared simulator are
        // not counted as this one's.
        const int64_t since = Sim().LastSeq();
        auto panel = std::make_unique<ShowPanel>(top.get());
        SetStationParam("JACKPOT_MASTER_AUDIO_DELAY", std::to_string(c.delay));
        panel->AddJackpotWidgets();
        // With credits off the amount is written as money: 123456 becomes "EUR 1234.56" in both
        // the message box and the label.
        panel->mShowInCredits = false;
        // An unusual volume, so that the 77 at the end of the master's command can be traced back
        // to this field.
        panel->mMasterPlaybackVolume = 77;

        // Goes up by one on hide and down by one on show. It must be 1 during the show and 0
        // afterwards, so a missing or doubled action is seen in either direction.
        int lady = 0;
        app->AddActionListener("HideLadyWindow", new wsfwk_sdl2::TahLambda([&](const std::string&, void*) { ++lady; }), wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("ShowLadyWindow", new wsfwk_sdl2::TahLambda([&](const std::string&, void*) { --lady; }), wsfwk_sdl2::AHT_MAIN);

        // The amount travels in the pointer value itself, in hundredths of the currency unit;
        // nothing is pointed to.
        panel->OnJackpotWon("JackpotWon", reinterpret_cast<void*>(intptr_t{123456}));
        EXPECT_TRUE(panel->IsJackpotShowRunning());
        EXPECT_EQ(panel->messageBox->GetCellText(0, 1), "********* JACKPOT *********");
        EXPECT_EQ(panel->messageBox->GetCellText(0, 2), "YOU WIN!");
        EXPECT_EQ(panel->messageBox->GetCellText(0, 3), "EUR 1234.56");
        EXPECT_EQ(panel->amountLabel->getCaption(), "EUR 1234.56");

        // Passes 1 ms apart; when each thing first happened. A timed task runs on the first pass
        // after its interval has passed: the show at 6001, its hide 22501 later.
        int masterAt = -1, showAt = -1, soundAt = -1, hideAt = -1;
        // The first pass, at t = 0, runs without moving the clock, to catch anything that happens
        // at once. The last one, at 30000, lies beyond the hide at 6001 + 22501 = 28502.
        for (int t = 0; t <= 30000; ++t) {
            if (t > 0)
                clock.Advance(1);
            // The order matters: tasks run first, then the actions they posted are passed on, then
            // the main queue is executed. An action posted by the show can so reach the counters
            // above in the same millisecond, where the test looks for it.
            app->ProcessTask(0);
            app->ProcessPostedActions();
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
            if (masterAt < 0 && log->Count("Playing jackpot audio on master") > 0)
                masterAt = t;
            if (showAt < 0 && panel->ShowWidgets() == "1111") {
                showAt = t;
                EXPECT_EQ(lady, 1) << "the lady window is hidden with the show";
                EXPECT_EQ(panel->GetJackpotShowStart(), static_cast<int32_t>(MyUtils::GetTicks()));
            }
            if (soundAt < 0 && app->FindEffect("jackpot_win.wav"))
                soundAt = t;
            // The widgets also read "0000" before the show, so the hide counts only once the show
            // has been seen.
            if (showAt >= 0 && hideAt < 0 && panel->ShowWidgets() == "0000")
                hideAt = t;
        }
        // The task runs one millisecond after its delay: 0 gives 1 and 1500 gives 1501. A delay of
        // -1 also gives 1, while -2 and -3 leave the -1 that means never.
        EXPECT_EQ(masterAt, c.masterAt);
        EXPECT_EQ(showAt, 6001);
        EXPECT_EQ(soundAt, c.stationSound ? 6001 : -1);
        EXPECT_EQ(hideAt, 6001 + 22501);
        EXPECT_EQ(lady, 0) << "shown again with the hide";
        EXPECT_FALSE(panel->IsJackpotShowRunning());
        EXPECT_EQ(panel->GetJackpotShowStart(), -1);
        EXPECT_EQ(log->Count("Playing jackpot audio on master"), c.masterAt >= 0 ? 1 : 0);
        if (c.stationSound) {
            // The audio work is done elsewhere, so its queue must run dry before the channels are
            // looked at.
            ASSERT_TRUE(app->WaitIdle());
            EXPECT_TRUE(app->FindEffect("jackpot_win.wav")->Channels().empty()) << "halted by the hide";
        }

        if (c.masterAt >= 0) {
            // The exact line the master's shell gets, the file's path quoted.
            std::vector<stationtest::MasterSim::Call> calls;
            // The command leaves through the master link, which is paced by the test clock, so the
            // clock has to keep moving until the call arrives.
            ASSERT_TRUE(Until([&] {
                calls = Sim().Calls("RunScriptDetach", since);
                return !calls.empty();
            }));
            ASSERT_EQ(calls.size(), 1u);
            // (The master's access code follows when the station has one.)
            const std::string expected = "[\"/WheelHost/audio_play_file.sh '" + MyUtils::GetResourcePath() +
                                         "../AUDIO/jackpot_win.wav' 100 77\"";
            // Compared as a prefix, because a further argument may follow the command.
            EXPECT_EQ(calls[0].params.substr(0, expected.size()), expected) << calls[0].params;
            // The character after the closing quote must end the argument list or start the next
            // argument. The size is tested first, so the index stays within the string.
            EXPECT_TRUE(calls[0].params.size() > expected.size() &&
                        (calls[0].params[expected.size()] == ']' || calls[0].params[expected.size()] == ','))
                << calls[0].params;
        }
        panel.reset();
    });
}

// The negative delays are modes, not times: -3 plays nothing, -2 only on the station, -1 only on
// the master. From 0 upwards both play, the master after the delay and the station with the show.
INSTANTIATE_TEST_SUITE_P(Panel, JackpotTimeline,
                         ::testing::Values(Timeline{-3, -1, false}, Timeline{-2, -1, true}, Timeline{-1, 1, false},
                                           Timeline{0, 1, true}, Timeline{1500, 1501, true}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -3 becomes "Minus3" and
                             // 1500 "Plus1500".
                             const int64_t d = info.param.delay;
                             return d < 0 ? "Minus" + std::to_string(-d) : "Plus" + std::to_string(d);
                         });

TEST_F(BottomPanelShow, JackpotOfNothingDoesNothing)
{
    WithTree([&] {
        auto panel = std::make_unique<ShowPanel>(top.get());
        panel->AddJackpotWidgets();
        // Counted before the calls, so the comparison at the end shows that a win of nothing does
        // not even leave a timed task behind.
        const size_t tasks = app->GetTaskCount(0);
        for (intptr_t amount : {intptr_t{0}, intptr_t{-500}}) {
            panel->OnJackpotWon("JackpotWon", reinterpret_cast<void*>(amount));
            EXPECT_FALSE(panel->IsJackpotShowRunning()) << amount;
            EXPECT_FALSE(panel->messageBox->isVisible()) << amount;
            EXPECT_EQ(panel->amountLabel->getCaption(), "INIT") << amount;
        }
        EXPECT_EQ(app->GetTaskCount(0), tasks);
        panel.reset();
    });
}

TEST_F(BottomPanelShow, JackpotWithoutAnyShowWidgetStillRunsItsCourse)
{
    WithTree([&] {
        auto panel = std::make_unique<ShowPanel>(top.get());
        SetStationParam("JACKPOT_MASTER_AUDIO_DELAY", "-3");
        panel->OnJackpotWon("JackpotWon", reinterpret_cast<void*>(intptr_t{100}));
        EXPECT_TRUE(panel->IsJackpotShowRunning());
        // 290 steps of 100 ms make 29000 ms. In such steps the show runs at 6100, the first pass
        // after 6000, and the hide at 28700, so the course ends inside the loop.
        for (int t = 0; t < 290; ++t) {
            clock.Advance(100);
            app->ProcessTask(0);
        }
        EXPECT_FALSE(panel->IsJackpotShowRunning());
        panel.reset();
    });
}

// The jackpot panel of a layout whose jackpot box is its background, with the pots and the history's
// touch area lying over it as its siblings: the show raises it over them and the hide gives it
// back as the show found it (shown or not, under the pots). A layout's panel that its own show
// never raised is left alone by the hide.
TEST_F(BottomPanelShow, JackpotPanelComesBackUnderThePotsAsTheShowFoundIt)
{
    struct ChildrenOf : gcn::BasicContainer {
        static const std::list<gcn::Widget*>& Get(gcn::BasicContainer* container)
        {
            // guichan keeps mWidgets protected. Naming it through the derived struct is allowed
            // and yields a pointer to a member of BasicContainer, which then works on any
            // container, even one that is not a ChildrenOf.
            return container->*(&ChildrenOf::mWidgets);
        }
    };
    WithTree([&] {
        for (bool shownBefore : {true, false}) {
            SCOPED_TRACE(shownBefore ? "the box shown before the show" : "the box hidden before the show");
            auto panel = std::make_unique<ShowPanel>(top.get());
            SetStationParam("JACKPOT_MASTER_AUDIO_DELAY", "-3");
            panel->AddJackpotWidgets();
            auto pots = std::make_unique<TStyleContainer>(panel.get(), 0, 0, 50, 20, nullptr);
            pots->setVisible(true);
            panel->jackpotPanel->setVisible(shownBefore);
            // The index in the parent's child list is the drawing order: a later child lies over
            // an earlier one. A larger index therefore means nearer to the front.
            const auto place = [&](gcn::Widget* w) {
                const std::list<gcn::Widget*>& children = ChildrenOf::Get(panel.get());
                return std::distance(children.begin(), std::find(children.begin(), children.end(), w));
            };
            // The test depends on the pots starting out above the jackpot panel. If they did not,
            // the final comparison would say nothing about the hide.
            ASSERT_LT(place(panel->jackpotPanel.get()), place(pots.get()));
            panel->OnJackpotWon("JackpotWon", reinterpret_cast<void*>(intptr_t{100}));
            bool raised = false;
            for (int t = 0; t < 300 && panel->IsJackpotShowRunning(); ++t) {
                clock.Advance(100);
                app->ProcessTask(0);
                // Remembers that the panel was visible and in front at least once, because the
                // hide has undone both by the time the loop ends.
                raised = raised || (panel->jackpotPanel->isVisible() &&
                                    place(panel->jackpotPanel.get()) > place(pots.get()));
            }
            EXPECT_TRUE(raised) << "the show brings the jackpot panel to the front";
            EXPECT_FALSE(panel->IsJackpotShowRunning());
            EXPECT_EQ(panel->jackpotPanel->isVisible(), shownBefore);
            EXPECT_LT(place(panel->jackpotPanel.get()), place(pots.get())) << "the pots lie over the box again";
            // The pots go while their parent still exists.
            pots.reset();
            panel.reset();
        }
    });
}

TEST_F(BottomPanelShow, JackpotAmountInMoneyFollowsTheCurrencyDecimals)
{
    WithTree([&] {
        auto panel = std::make_unique<ShowPanel>(top.get());
        panel->AddJackpotWidgets();
        panel->mShowInCredits = false;
        // The amount stays in hundredths whatever the setting: 5000 is 50 units in all three rows,
        // and the setting changes only how many decimals are written.
        const std::pair<const char*, const char*> cases[] = {{"0", "EUR 50"}, {"2", "EUR 50.00"}, {"3", "EUR 50.000"}};
        for (const auto& [places, text] : cases) {
            SetStationParam("SYSTEM_CURRENCY_DECIMAL_PLACES", places);
            // No time passes between the three wins, so this also shows that a new win rewrites
            // the label at once, while an earlier show is still pending.
            panel->OnJackpotWon("JackpotWon", reinterpret_cast<void*>(intptr_t{5000}));
            EXPECT_EQ(panel->amountLabel->getCaption(), text) << places;
        }
        panel.reset();
    });
}

TEST_F(BottomPanelShow, NoShowStepRunsAfterThePanelIsGone)
{
    WithTree([&] {
        AddWheel("RNG");
        // Counted after the wheel was added, so that any tasks of its own belong to the base
        // value.
        const size_t before = app->GetTaskCount(0) + app->GetTaskCount(1);
        auto panel = std::make_unique<ShowPanel>(top.get());
        SetStationParam("JACKPOT_MASTER_AUDIO_DELAY", "1000");
        panel->AddJackpotWidgets();
        panel->mpWinNumberImages = nullptr;
        panel->OnJackpotWon("JackpotWon", reinterpret_cast<void*>(intptr_t{100}));
        // 6001 ms is past both the audio delay of 1000 and the start of the show, but far short of
        // the hide, which stays queued.
        clock.Advance(6001);
        app->ProcessTask(0);   // audio and show ran; the hide is queued
        // The second win adds its own audio and show steps, so the panel is destroyed with steps
        // of two wins still waiting.
        panel->OnJackpotWon("JackpotWon", reinterpret_cast<void*>(intptr_t{100}));   // a second win
        EXPECT_GT(app->GetTaskCount(0), before);
        panel.reset();
        // Every task of the panel is stopped; the queues drop them without running them.
        for (int i = 0; i < 300; ++i) {
            // 300 steps of 100 ms cover 30 s, longer than a whole show, so each waiting step would
            // have come due if it were still alive.
            clock.Advance(100);
            app->ProcessTask(0);
            app->ProcessTask(1);
        }
        EXPECT_EQ(app->GetTaskCount(0) + app->GetTaskCount(1), before);
        EXPECT_EQ(log->Count("Playing jackpot audio on master"), 1) << "the second win's audio never ran";
    });
}

TEST(BottomPanelJackpotCommand, PathIsOneShellWordWhateverItHolds)
{
    // The paths hold a space, a single quote, command substitutions and a quote followed by
    // separators: characters that would split the word or start another command if the quoting let
    // them through.
    for (const std::string path : {"/w/KORVA/OEM_SKIN1/", "/w/it's here/", "/w/$(touch x)/`id`/", "/w/'; rm -rf /; '/"}) {
        const std::string command = TBottomPanel::JackpotAudioCommand(path, 64);
        const std::string prefix = "/WheelHost/audio_play_file.sh ";
        ASSERT_EQ(command.substr(0, prefix.size()), prefix);
        // The shell splits the rest into exactly the file, "100" and the volume.
        const std::string line = "printf '<%s>' " + command.substr(prefix.size());
        // printf takes the place of the script and repeats its format for each argument, so every
        // word the shell makes comes out in its own angle brackets. A path split in two would show
        // an extra pair.
        std::string words;
        // Run the line through /bin/sh itself, the line passed as one argument.
        std::string quotedLine = "'";
        // A quote inside a quoted word is written by closing the word, adding an escaped quote and
        // opening it again. That layer is for the shell popen() starts, so the inner shell
        // receives the line unchanged and does the splitting under test.
        for (char ch : line)
            quotedLine += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        quotedLine += "'";
        FILE* run = popen(("/bin/sh -c " + quotedLine).c_str(), "r");
        ASSERT_NE(run, nullptr);
        char buffer[512];
        while (fgets(buffer, sizeof buffer, run) != nullptr)
            words += buffer;
        EXPECT_EQ(pclose(run), 0);
        EXPECT_EQ(words, "<" + path + "../AUDIO/jackpot_win.wav><100><64>") << command;
    }
}

// ---- sound --------------------------------------------------------------------------------------------

struct SoundStep {
    const char* action;   // "toggle", "keyin", "keyout", "mute", "unmute"
    bool muted;           // the sound machine afterwards
    int userValue;        // the mute button's user value afterwards
};

struct SoundCase {
    const char* name;
    int layout;
    bool muteButton;
    bool startMuted;
    std::vector<SoundStep> steps;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class SoundSequence : public BottomPanelShow, public ::testing::WithParamInterface<SoundCase> {};

// Runs the listed steps in order on one panel and checks after each that the mixer, the button's
// value and its two pictures agree.
TEST_P(SoundSequence, MuteStateAndButtonFollowEachStep)
{
    const SoundCase& c = GetParam();
    WithTree([&] {
        // Set before the panel is made, replacing the layout chosen in SetUp. TearDown restores
        // the earlier one.
        LayoutVariant = c.layout;
        auto panel = std::make_unique<ShowPanel>(top.get());
        std::unique_ptr<TStyleButton2> button;
        // Two different pictures are all that is needed: the checks compare pointers to see
        // whether the pair was swapped.
        gcn::TImage* on = gcn::TImage::LoadCached("LuckyHint/red.png");
        gcn::TImage* off = gcn::TImage::LoadCached("LuckyHint/black.png");
        if (c.muteButton) {
            button = std::make_unique<TStyleButton2>("", gcn::Color(255, 255, 255, 255), "button_press.wav");
            button->SetImageNormal(on);
            button->SetImageDisabled(off);
            button->mUserState = 1;
            panel->mpMuteButton = button.get();
        }
        // Starts away from 100, so the 100 checked at the end has to come from the panel.
        if (c.layout == 8)
            app->SetVolume(40, -1);
        // Without a button ToggleMute() changes nothing in these layouts, so the starting state is
        // then set on the application itself.
        if (c.startMuted) {
            if (button)
                panel->ToggleMute();   // the player's own press: value and pictures follow
            else
                app->Mute();
            ASSERT_TRUE(app->IsMuted());
        }
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // An action that matches none of the names below runs as "unmute".
            const std::string action = c.steps[i].action;
            if (action == "toggle")
                panel->ToggleMute();
            else if (action == "keyin")
                panel->OnAdminKeyIn();
            else if (action == "keyout")
                panel->OnAdminKeyOut();
            else if (action == "mute")
                panel->OnSoundMute();
            else
                panel->Unmute();
            EXPECT_EQ(app->IsMuted(), c.steps[i].muted) << "step " << i << " " << action;
            // The user value belongs to the button. In rows without one, the expected value in the
            // step is not compared.
            if (button) {
                EXPECT_EQ(panel->GetMuteUserValue(), c.steps[i].userValue) << "step " << i;
                EXPECT_EQ(button->mUserState, c.steps[i].userValue) << "step " << i;
                // Sound on shows the first pictures, muted the swapped ones.
                EXPECT_EQ(button->GetImageNormal(), c.steps[i].userValue == 1 ? on : off) << "step " << i;
                EXPECT_EQ(button->GetImageDisabled(), c.steps[i].userValue == 1 ? off : on) << "step " << i;
            }
        }
        if (c.layout == 8) {
            ASSERT_TRUE(app->WaitIdle());
            EXPECT_EQ(app->GetVolume(-1), 100) << "QUENDO sets every channel to 100 %";
        }
        // The panel is freed first because it still refers to the button, then the button, which
        // uses the pictures, and last the two references from LoadCached() are given back.
        panel.reset();
        button.reset();
        gcn::TImage::Release(on);
        gcn::TImage::Release(off);
    });
}

// The key rows show what the panel remembers. A player who had muted hears sound while the key is
// in and is muted again when it goes out, even if an unmute came in between; if the sound was on,
// taking the key out leaves it on. Without a button, layout 7 ignores every action, while layout 8
// still mutes and unmutes.
INSTANTIATE_TEST_SUITE_P(
    Panel, SoundSequence,
    ::testing::Values(
        SoundCase{"ToggleTwice", 7, true, false, {{"toggle", true, 0}, {"toggle", false, 1}}},
        SoundCase{"KeyWhilePlayerMuted", 7, true, true,
                  {{"keyin", false, 1}, {"keyout", true, 0}, {"keyout", true, 0}}},
        SoundCase{"KeyWhileSoundOn", 7, true, false, {{"keyin", false, 1}, {"keyout", false, 1}}},
        SoundCase{"MuteActionThenUnmute", 7, true, false,
                  {{"mute", true, 0}, {"mute", true, 0}, {"unmute", false, 1}, {"unmute", false, 1}}},
        SoundCase{"PlayerGoneAfterKeyIn", 7, true, true, {{"keyin", false, 1}, {"unmute", false, 1}, {"keyout", true, 0}}},
        SoundCase{"NoButtonNothingChanges", 7, false, false,
                  {{"mute", false, 1}, {"toggle", false, 1}, {"keyin", false, 1}}},
        SoundCase{"NoButtonStaysMuted", 7, false, true, {{"unmute", true, 1}, {"keyin", true, 1}}},
        SoundCase{"QuendoWithoutButton", 8, false, false, {{"mute", true, 1}, {"unmute", false, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BottomPanelShow, ToggleOnPlaysTheButtonsPressSound)
{
    WithTree([&] {
        auto panel = std::make_unique<ShowPanel>(top.get());
        TStyleButton2 button("", gcn::Color(255, 255, 255, 255), "button_press.wav");
        panel->mpMuteButton = &button;
        // The first press mutes, and a press sound would be cut off or unheard, so the effect must
        // not even have been requested. The second press turns the sound on and does request it.
        panel->ToggleMute();
        EXPECT_FALSE(app->FindEffect("button_press.wav")) << "no press sound while muting";
        panel->ToggleMute();
        EXPECT_TRUE(app->FindEffect("button_press.wav"));
        // The button is declared after the panel and would be destroyed before it. Freeing the
        // panel here keeps its pointer to the button valid to the end.
        panel.reset();
    });
}

TEST_F(BottomPanelShow, PlayerVolumeIsStoredOnlyForOneToHundred)
{
    WithTree([&] {
        auto panel = std::make_unique<ShowPanel>(top.get());
        auto stored = [&] {
            wsfwk_sdl2::TAppParam* p = app->GetParam("USER_PLAYBACK_VOLUME", 1);
            return p != nullptr && p != &wsfwk_sdl2::TAppParam::NullParam ? p->AsString() : std::string("none");
        };
        // The steps build on each other: a refused level keeps what was stored before. After 100 a
        // 0 leaves "100", and after 55 a 250 leaves "55".
        const std::pair<intptr_t, const char*> steps[] = {{0, "none"}, {101, "none"}, {-5, "none"}, {1, "1"},
                                                          {100, "100"}, {0, "100"},  {55, "55"},  {250, "55"}};
        for (const auto& [level, expected] : steps) {
            panel->OnAudioLevelChange("OnAudioLevelChange", reinterpret_cast<void*>(level));
            EXPECT_EQ(stored(), expected) << level;
        }
        panel.reset();
    });
}

TEST(BottomPanelSoundNames, SpokenNumberFileNames)
{
    // The name uses the first three letters of the caption in capitals, or fewer when it is
    // shorter, as "it" gives "IT". Number 37 is the double zero and has its file in a subfolder,
    // and numbers outside 0 to 37 give an empty name.
    const struct {
        const char* caption;
        int number;
        const char* file;
    } cases[] = {
        {"English", 17, "win_numbers/ENG17.wav"}, {"English", 0, "win_numbers/ENG0.wav"},
        {"English", 37, "win_numbers/ENG/00.wav"}, {"Deutsch", 36, "win_numbers/DEU36.wav"},
        {"it", 5, "win_numbers/IT5.wav"},          {"English", 38, ""},
        {"English", -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBottomPanel::WinNumberSoundName(c.caption, c.number), c.file) << c.caption << " " << c.number;
    for (const char* bad : {"../x", "a/b", "..", "/"})
        EXPECT_FALSE(TBottomPanel::IsPlainFileNamePart(bad)) << bad;
    // Dots are allowed within a name, as in "W-1.b"; it is a slash, or ".." as the whole name,
    // that is refused.
    for (const char* good : {"English", "RNG", "W-1.b"})
        EXPECT_TRUE(TBottomPanel::IsPlainFileNamePart(good)) << good;
}

TEST_F(BottomPanelShow, SpokenNumberPlaysTheCurrentLanguagesFile)
{
    WithTree([&] {
        auto panel = std::make_unique<ShowPanel>(top.get());
        auto announce = [&](intptr_t n) { panel->AnnounceWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(n)); };
        announce(17);
        EXPECT_FALSE(app->FindEffect("win_numbers/ENG17.wav")) << "announcing is off by default";
        SetStationParam("AUDIO_ANNOUNCE_ON_TERMINAL", "1");
        announce(17);
        announce(37);
        announce(38);
        // The files load in the background, so HasChunk() means something only once the audio work
        // is done.
        ASSERT_TRUE(app->WaitIdle());
        ASSERT_TRUE(app->FindEffect("win_numbers/ENG17.wav"));
        EXPECT_TRUE(app->FindEffect("win_numbers/ENG17.wav")->HasChunk()) << "the generated file loads";
        ASSERT_TRUE(app->FindEffect("win_numbers/ENG/00.wav"));
        EXPECT_TRUE(app->FindEffect("win_numbers/ENG/00.wav")->HasChunk());
        EXPECT_FALSE(app->FindEffect("win_numbers/ENG38.wav"));

        // A caption that would leave the folder is refused and logged.
        lang->AddLanguage(12, "../../etc");
        lang->SetCurrentLanguage(12);
        announce(5);
        // Both names a refused caption could have led to are checked: cut to its first three
        // characters, "../", and used in full.
        EXPECT_FALSE(app->FindEffect("win_numbers/../5.wav"));
        EXPECT_FALSE(app->FindEffect("win_numbers/../../etc5.wav"));
        // The refusal has to be logged at level 4, so it can be told apart from a number that
        // simply has no file.
        EXPECT_EQ(log->LevelOf("language caption refused"), 4);
        panel.reset();
    });
}

// ---- wheel change ----------------------------------------------------------------------------------------

TEST(BottomPanelPictureNames, NamesPerLayoutAndZero)
{
    // This layout has 38 pictures named by plain number, 37 included, and no empty picture. The
    // double-zero flag makes no difference here, as the comparison with layout 9 below shows.
    auto korva = TBottomPanel::WinNumberPictureNames(7, false, "RNG");
    ASSERT_EQ(korva.numbers.size(), 38u);
    EXPECT_EQ(korva.numbers[0], "/WinNumber/RNG/0.png");
    EXPECT_EQ(korva.numbers[37], "/WinNumber/RNG/37.png");
    EXPECT_EQ(korva.empty, "");
    EXPECT_EQ(TBottomPanel::WinNumberPictureNames(9, true, "X").numbers, TBottomPanel::WinNumberPictureNames(7, false, "X").numbers);

    // In the other layouts the flag decides both the folder and the count. Index 37 exists only
    // with a double zero and is named "LastWin00", not "LastWin37".
    auto doubleZero = TBottomPanel::WinNumberPictureNames(2, true, "RNG");
    ASSERT_EQ(doubleZero.numbers.size(), 38u);
    EXPECT_EQ(doubleZero.numbers[17], "/00_WinNumbers/RNG/LastWin17.png");
    EXPECT_EQ(doubleZero.numbers[37], "/00_WinNumbers/RNG/LastWin00.png");
    EXPECT_EQ(doubleZero.empty, "/00_WinNumbers/RNG/LastWinNone.png");

    auto singleZero = TBottomPanel::WinNumberPictureNames(4, false, "RNG");
    ASSERT_EQ(singleZero.numbers.size(), 37u);
    EXPECT_EQ(singleZero.numbers[0], "/WinNumbers/RNG/LastWin0.png");
    EXPECT_EQ(singleZero.numbers[36], "/WinNumbers/RNG/LastWin36.png");
    EXPECT_EQ(singleZero.empty, "/WinNumbers/RNG/LastWinNone.png");
}

struct WheelCase {
    const char* name;
    int layout;
    bool doubleZero;
    const char* type;
    int pictures;        // loaded into the list
    bool emptyPicture;   // the list's empty picture is set
    const char* logged;  // a line that must be logged ("" none)
    int level;
};

void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class WheelChange : public BottomPanelShow, public ::testing::WithParamInterface<WheelCase> {};

// Starts with a foreign picture in the list, changes the wheel, and checks that the list holds
// exactly the new wheel's pictures, or none when the type is refused or has no files.
TEST_P(WheelChange, PicturesOfTheNewWheel)
{
    const WheelCase& c = GetParam();
    WithTree([&] {
        // Layout, double-zero setting and wheel are all in place before the panel exists, so the
        // panel never sees a mixture of two rows.
        LayoutVariant = c.layout;
        SetStationParam("IS_DOUBLE_ZERO", c.doubleZero ? "1" : "0");
        AddWheel(c.type);
        auto panel = std::make_unique<ShowPanel>(top.get());
        TStyleImageList list(panel.get(), 0, 0, 50, 50);
        panel->mpWinNumberImages = &list;
        // What the list held before goes, whatever the new wheel brings.
        gcn::TImage* old = gcn::TImage::LoadCached("Logo.png");
        list.AddImage(old);
        // Gives back the test's own reference, so that the list alone decides how long the old
        // picture is kept.
        gcn::TImage::Release(old);

        panel->OnRNGChange();

        EXPECT_EQ(list.GetImageCount(), c.pictures);
        EXPECT_EQ(list.mpImage != nullptr, c.emptyPicture);
        if (c.pictures > 0) {
            // Each number's picture is the one of its own name, held by the list.
            const auto names = TBottomPanel::WinNumberPictureNames(c.layout, c.doubleZero, c.type);
            for (const std::string& name : names.numbers) {
                gcn::TImage* picture = gcn::TImage::LoadCached(name);
                ASSERT_NE(picture, nullptr) << name;
                // One reference is the one just taken by LoadCached(); a second one must be the
                // list's.
                EXPECT_GE(picture->getRefCount(), 2) << name << " is held by the list";
                gcn::TImage::Release(picture);
            }
        }
        if (*c.logged != 0) {
            EXPECT_EQ(log->LevelOf(c.logged), c.level);
        }
        // The history is asked to reload exactly once, with both flags set, even when the wheel's
        // type was refused and no picture came in.
        EXPECT_EQ(panel->refreshes, (std::vector<std::pair<bool, bool>>{{true, true}}));
        panel->OnRNGChange();   // a second change replaces, never adds
        EXPECT_EQ(list.GetImageCount(), c.pictures);
        panel.reset();
    });
}

// A type that could lead out of the picture folder is refused with a log at level 4. A harmless
// type without files gives level 5. Both leave the list empty, without an empty picture.
INSTANTIATE_TEST_SUITE_P(
    Panel, WheelChange,
    ::testing::Values(WheelCase{"Korva", 7, false, "RNG", 38, false, "", 0},
                      WheelCase{"DoubleZero", 2, true, "RNG", 38, true, "", 0},
                      WheelCase{"SingleZero", 4, false, "RNG", 37, true, "", 0},
                      WheelCase{"TypeWithSlash", 7, false, "RNG/../..", 0, false, "refused as a folder name", 4},
                      WheelCase{"TypeWithDots", 2, true, "..", 0, false, "refused as a folder name", 4},
                      WheelCase{"MissingPicture", 7, false, "NOPE", 0, false, "the picture list stays empty", 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BottomPanelShow, WheelChangeWithoutPictureListStillReloadsHistory)
{
    WithTree([&] {
        AddWheel("RNG");
        auto panel = std::make_unique<ShowPanel>(top.get());
        // Queue 1 is the one the delayed video reload waits in. Counting it after the panel is
        // made leaves just the wheel change to add to it.
        const size_t tasks = app->GetTaskCount(1);
        panel->OnRNGChange();
        EXPECT_EQ(panel->refreshes.size(), 1u);
        EXPECT_EQ(app->GetTaskCount(1), tasks) << "no video reload without the picture list";
        panel.reset();
    });
}

// The bottom panel with a picture list, a video panel and a wheel button, as a wheel change finds them.
struct WheelChangeScene {
    explicit WheelChangeScene(gcn::Container* top)
        : panel(std::make_unique<ShowPanel>(top)), list(panel.get(), 0, 0, 50, 50), video(panel.get(), 0, 0, 50, 50)
    {
        // Hidden at first, so a visible list later means that the panel chose the pictures over
        // the video.
        list.setVisible(false);
        panel->add(&wheelButton);
        panel->mpWinNumberImages = &list;
        panel->mpVideoPanel = &video;
        panel->mpWheelChoiceButton = &wheelButton;
    }
    ~WheelChangeScene()
    {
        // The button is taken out and the panel freed before the members go. Otherwise the list
        // and the video, declared after the panel, would be destroyed while the panel still
        // pointed to them.
        panel->remove(&wheelButton);
        panel.reset();
    }
    // Declared first because members are built in this order, and the list and the video need the
    // panel as their parent.
    std::unique_ptr<ShowPanel> panel;
    TStyleImageList list;
    TVideoPanel video;
    gcn::Button wheelButton{"wheel"};
};

struct VideoCase {
    const char* name;
    const char* url;
    bool listShown;   // the picture list is shown instead of the video
};

void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

class VideoReload : public BottomPanelShow, public ::testing::WithParamInterface<VideoCase> {};

// Checks both sides of the delay: nothing has changed at 500 ms, and the reload runs at 501.
// Neither row has a video that can be shown, so it ends hidden in both, and the rows differ in
// whether the pictures take its place.
TEST_P(VideoReload, HalfASecondAfterTheChange)
{
    WithTree([&] {
        AddWheel("RNG", GetParam().url);
        WheelChangeScene scene(top.get());
        ShowPanel* panel = scene.panel.get();
        TStyleImageList& list = scene.list;
        TVideoPanel& video = scene.video;

        panel->OnRNGChange();
        EXPECT_TRUE(video.isVisible()) << "not before the task runs";
        clock.Advance(500);
        app->ProcessTask(1);
        EXPECT_TRUE(video.isVisible()) << "a task runs on the first pass after its interval";
        clock.Advance(1);
        app->ProcessTask(1);
        EXPECT_FALSE(video.isVisible()) << "no video can be shown";
        EXPECT_EQ(list.isVisible(), GetParam().listShown);
    });
}

// The wheel's video opens (a clip stands in for the camera): the panel shows the video, the
// pictures stay hidden.
TEST_F(BottomPanelShow, WheelChangeWithAnOpeningVideoShowsIt)
{
    // Created outside the widget tree, so the clip's folder outlives the video panel that has the
    // file open.
    stationtest::TempDir clips;
    videotest::ClipFormat clipFormat;
    const std::string clip = clips / "wheel.mp4";
    ASSERT_EQ(videotest::WriteClip(clip, clipFormat), "");
    WithTree([&] {
        AddWheel("RNG", clip);
        WheelChangeScene scene(top.get());
        ShowPanel* panel = scene.panel.get();
        TStyleImageList& list = scene.list;
        TVideoPanel& video = scene.video;

        panel->OnRNGChange();
        // One step of 501 ms is enough here, since the parameterized test above covers the exact
        // limit.
        clock.Advance(501);
        app->ProcessTask(1);
        // The control is used two checks further down, so the test must stop here if the reload
        // did not create one.
        ASSERT_NE(video.GetVideoControl(), nullptr);
        EXPECT_FALSE(video.IsLoadFailed());
        EXPECT_TRUE(video.isVisible());
        EXPECT_TRUE(video.GetVideoControl()->GetVisible()) << "the video is shown";
        EXPECT_FALSE(list.isVisible()) << "the pictures stay hidden behind the video";
    });
}

// Having no address and failing to open are different outcomes: without an address both video and
// pictures stay hidden, while an address that cannot be opened brings the pictures up.
INSTANTIATE_TEST_SUITE_P(Panel, VideoReload,
                         ::testing::Values(VideoCase{"NoUrlKeepsTheVideoHidden", "", false},
                                           VideoCase{"FailedVideoShowsThePictures", "rtsp://127.0.0.1:1/wheel", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
