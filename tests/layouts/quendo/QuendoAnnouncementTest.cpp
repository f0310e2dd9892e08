// The QUENDO panel at work beyond its construction: the jackpot's announcement frame by frame (the
// window it shows in, the four animations by mode, announced level and bet, the lucky number with
// its hint, the lucky bet's minimum) as rules case by case; on the game core and the test database
// the jackpot win show on the manual clock with the sound machine on SDL's dummy audio, the lucky
// number following the window, the logo's tasks and the hidden device lines.
#include "QuendoStation.h"

#include "fwk/core/TTimedTaskHandler.h"
#include "game/credit/CreditArray.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleStateButton.h"
#include "game/bets/TBets.h"
#include "game/bets/TBetStake.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/quendo/QuendoRules.h"
#include "screen/panels/TJackpotFrame.h"
#include "screen/widgets/TStyleNumberBar2.h"
#include "support/game/RecordingDevices.h"
#include "support/fwk/WaitFor.h"
#include "support/gui/Resources.h"

#include <guichan/widgets/container.hpp>

#include <chrono>
#include <regex>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace quendotest {
namespace {

using quendo::AnimationFacts;
using quendo::AnimationPlan;

// ---- the rules ---------------------------------------------------------------------------------------------

TEST(QuendoAnnouncement, TheWindowOpensWithTheBallOrOnceBettingHasBeenOpenLongEnough)
{
    // Phases 22 to 49 open the window by themselves, while 21 and 50 do not. Otherwise the time
    // since bets opened decides: 2000 ms is enough, as the row with phase -1 shows, but a terminal
    // that speaks its numbers needs 4000, so 3999 is still closed.
    struct Row {
        int phase;
        uint32_t openFor;   // ms since bets opened; 0: betting not open
        bool aloud;         // the terminal announces its numbers
        bool open;
    } rows[] = {
        {21, 0, false, false},    {22, 0, false, true},     {49, 0, false, true},   {50, 0, false, false},
        {21, 1999, false, false}, {21, 2001, false, true},  {50, 2001, false, true}, {21, 2001, true, false},
        {21, 3999, true, false},  {21, 4000, true, true},   {-1, 2000, false, true},
    };
    const uint32_t now = 100000;
    for (const Row& r : rows) {
        // An opening time of 0 means that betting is not open, so a row with 0 must pass 0 and not
        // the current tick. The difference is taken in unsigned ticks, which is why the wrapped
        // case after the loop works: from 0xFFFFFF00 to 0x00000800 is 256 + 2048 = 2304 ms.
        const uint32_t opened = r.openFor == 0 ? 0 : now - r.openFor;
        EXPECT_EQ(quendo::AnnounceWindowOpen(r.phase, opened, now, r.aloud), r.open)
            << r.phase << " open for " << r.openFor << (r.aloud ? " aloud" : "");
    }
    // Betting opened just before the tick counter wrapped.
    EXPECT_TRUE(quendo::AnnounceWindowOpen(21, 0xFFFFFF00u, 0x00000800u, false));
}

TEST(QuendoAnnouncement, TheAnimationsFollowTheModeTheAnnouncedLevelAndTheBet)
{
    // The animations by index: gold game, gold bet, silver game, silver bet.
    auto facts = [](int mode, bool lucky, bool window, int announced, bool reaches, const std::vector<bool>& visible) {
        // Whatever the rows do not vary is switched on here: both announcements are on and the
        // four animations exist. A row then differs only in mode, lucky number, window, announced
        // level, bet and what is visible already.
        AnimationFacts f;
        f.goldMode = mode;
        f.hasLucky = lucky;
        f.window = window;
        f.anyAnnounce = true;
        f.announced = announced;
        f.announceGold = f.announceSilver = true;
        f.betReaches = reaches;
        for (int a = 0; a < 4; ++a) {
            f.exists[a] = true;
            f.visible[a] = visible[static_cast<size_t>(a)];
        }
        return f;
    };
    const std::vector<bool> none = {false, false, false, false};
    const std::vector<bool> all = {true, true, true, true};
    // In change, 1 shows an animation, -1 hides it and 0 leaves it as it is, so something already
    // in the wanted state gets 0. The level counts from 0, with -1 for none: announced level 2
    // gives 1. Example: at lucky level 2 with only the gold game visible, the gold game hides and
    // the silver game and silver bet show, which is {-1, 0, 1, 1}.
    struct Row {
        const char* name;
        AnimationFacts facts;
        std::vector<int> change;
        int level;
    } rows[] = {
        {"random mode, level 1: its game shows", facts(0, false, false, 1, false, none), {1, 0, 0, 0}, -1},
        {"random mode, level 2", facts(0, false, false, 2, false, none), {0, 0, 1, 0}, -1},
        {"random mode hides nothing", facts(0, false, false, 0, false, all), {0, 0, 0, 0}, -1},
        {"lucky level 1: both games, and the bet that reaches", facts(1, true, true, 1, true, none), {1, 1, 1, 0}, 0},
        {"lucky level 1 shown already: the bet below hides", facts(1, true, true, 1, false, std::vector<bool>{true, true, true, false}),
         {0, -1, 0, 0}, 0},
        {"lucky level 2: the gold game gives way", facts(2, true, true, 2, true, std::vector<bool>{true, false, false, false}),
         {-1, 0, 1, 1}, 1},
        {"window closed: all hide", facts(1, true, false, 1, true, all), {-1, -1, -1, -1}, -1},
        {"no lucky number: all hide", facts(1, false, true, 1, true, std::vector<bool>{true, false, true, false}), {-1, 0, -1, 0}, -1},
        {"nothing announced: no level to compare with", facts(1, true, true, 0, true, std::vector<bool>{false, true, false, true}),
         {0, -1, 0, -1}, -1},
    };
    for (const Row& r : rows) {
        const AnimationPlan plan = quendo::PlanAnimations(r.facts);
        // The plan's plain array is copied into a vector so that the four changes are compared by
        // value and a failure prints them together.
        EXPECT_EQ(std::vector<int>(plan.change, plan.change + 4), r.change) << r.name;
        EXPECT_EQ(plan.level, r.level) << r.name;
    }
    // Animations that were not made are never shown.
    AnimationFacts f = facts(1, true, true, 1, true, none);
    // With the same facts as the lucky level 1 row, which gives {1, 1, 1, 0}, taking away the
    // silver game and the gold bet must leave the gold game alone.
    f.exists[quendo::SilverGame] = f.exists[quendo::GoldBet] = false;
    const AnimationPlan made = quendo::PlanAnimations(f);
    EXPECT_EQ(std::vector<int>(made.change, made.change + 4), (std::vector<int>{1, 0, 0, 0}));
}

TEST(QuendoAnnouncement, TheBetComparedIsTheLuckyNumbersOrTheFirstThatReaches)
{
    // One entry per pocket: the index is the number itself, and 37 stands for 00. The last
    // argument of the calls below is the minimum to reach, in cents.
    std::vector<int64_t> cents(38, 0);
    cents[5] = 100;
    cents[17] = 500;
    cents[36] = 50;
    EXPECT_EQ(quendo::AnnouncedBetCents(cents, 17, false, 200), 500) << "the lucky number's own bet";
    EXPECT_EQ(quendo::AnnouncedBetCents(cents, 5, false, 200), 100) << "even when it does not reach";
    EXPECT_EQ(quendo::AnnouncedBetCents(cents, 5, true, 200), 500) << "hint on: the first bet that reaches";
    EXPECT_EQ(quendo::AnnouncedBetCents(cents, -1, false, 200), 500) << "no number";
    EXPECT_EQ(quendo::AnnouncedBetCents(cents, -1, false, 1000), 50) << "none reaches: the bet on 36";
    // 9999 would reach the minimum of 1000, so a search that ran on to index 37 would return it.
    // The result stays the bet on 36, the fallback when nothing reaches.
    cents[37] = 9999;
    EXPECT_EQ(quendo::AnnouncedBetCents(cents, -1, false, 1000), 50) << "00 is not searched";
}

TEST(QuendoLuckyNumber, CaptionPictureAndHintByCase)
{
    using Face = quendo::LuckyView::Face;
    // The order of the rules shows in the rows: a missing number or a closed window clears
    // caption, picture and hint whatever else is set; random mode then shows "?" and leaves the
    // hint alone; after that the hint switch comes before the number. A negative number is one not
    // to be shown, and the question mark switch decides between "?" and an empty caption.
    struct Row {
        const char* name;
        bool lucky, window;
        int mode;
        bool hint;
        int number;
        bool questionMark;
        bool setCaption;
        const char* caption;
        Face face;
        bool hideHint, offerHint;
    } rows[] = {
        {"no lucky number", false, true, 1, false, 7, false, true, "", Face::NoPicture, true, false},
        {"window closed", true, false, 1, false, 7, true, true, "", Face::NoPicture, true, false},
        {"random mode", true, true, 0, false, 7, false, true, "?", Face::NoPicture, false, false},
        {"a number", true, true, 1, false, 7, false, true, "7", Face::Colour, true, false},
        {"zero", true, true, 1, false, 0, false, true, "0", Face::Colour, true, false},
        {"double zero", true, true, 1, false, 37, false, true, "00", Face::Green, true, false},
        {"hidden, question mark on", true, true, 1, false, -1, true, true, "?", Face::NoPicture, true, false},
        {"hidden, question mark off", true, true, 1, false, -1, false, true, "", Face::NoPicture, true, false},
        {"-3, question mark on", true, true, 1, false, -3, true, true, "?", Face::NoPicture, true, false},
        {"hint on: the hint, the caption stays", true, true, 1, true, 7, false, false, "", Face::NoPicture, false, true},
        {"hint on for zero: none", true, true, 1, true, 0, false, false, "", Face::NoPicture, false, false},
    };
    for (const Row& r : rows) {
        const quendo::LuckyView v = quendo::LuckyNumberView(r.lucky, r.window, r.mode, r.hint, r.number, r.questionMark);
        EXPECT_EQ(v.setCaption, r.setCaption) << r.name;
        // When the view does not set a caption the label keeps its old text, and the row's empty
        // string is only a filler that must not be compared.
        if (r.setCaption) {
            EXPECT_EQ(v.caption, r.caption) << r.name;
        }
        EXPECT_EQ(v.face, r.face) << r.name;
        EXPECT_EQ(v.hideHint, r.hideHint) << r.name;
        EXPECT_EQ(v.offerHint, r.offerHint) << r.name;
    }
}

TEST(QuendoLuckyNumber, HintKindsAndThePicturesThatShowThem)
{
    // Kinds 1 to 3 are the dozens, 4 and 5 the halves, 6 odd, 7 even, 8 black and 9 red. So 7 with
    // colour 1 is in the first dozen and the lower half, odd and red: {1, 4, 6, 9}. Zero and
    // double zero (37) belong to no dozen, half or red and black, and have kind 7 alone.
    struct Row {
        int number, colour;
        std::vector<int> kinds;
    } rows[] = {
        {7, 1, {1, 4, 6, 9}},   {12, 1, {1, 4, 7, 9}}, {13, 0, {2, 4, 6, 8}}, {19, 1, {2, 5, 6, 9}},
        {36, 1, {3, 5, 7, 9}},  {35, 0, {3, 5, 6, 8}}, {0, 3, {7}},           {37, 3, {7}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(quendo::LuckyHintKinds(r.number, r.colour), r.kinds) << r.number;
        // Draws 0 to size - 1 must walk through the kinds in their order, which proves that none
        // is left out and none comes twice.
        std::vector<int> chosen;
        for (int random = 0; random < static_cast<int>(r.kinds.size()); ++random)
            chosen.push_back(quendo::ChooseLuckyHint(r.number, r.colour, random));
        EXPECT_EQ(chosen, r.kinds) << "every kind can be drawn: " << r.number;
    }
    // The pictures are made dozens, halves, "even", "odd", black, red: an odd number's hint shows
    // the "odd" picture.
    const std::vector<int> states = {quendo::LuckyHintState(1), quendo::LuckyHintState(5), quendo::LuckyHintState(6),
                                     quendo::LuckyHintState(7), quendo::LuckyHintState(9)};
    // Kinds 6 and 7 change places as picture states, because the pictures have "even" before
    // "odd"; the other kinds keep their number.
    EXPECT_EQ(states, (std::vector<int>{1, 5, 7, 6, 9}));
}

TEST(QuendoLuckyBet, TheSmallestCreditsThatReachAndTheirText)
{
    // The division rounds up, since a bet of fewer credits would stay below the minimum: 150 cents
    // at 100 per credit need 2. The result is at least 1, so a minimum of 0 still asks for one
    // credit, and a credit worth 0 cents gives 1 instead of a division by zero.
    struct Row {
        int64_t minBet, centsPerCredit, credits;
    } rows[] = {{100, 100, 1}, {150, 100, 2}, {200, 100, 2}, {1, 100, 1}, {250, 1, 250}, {0, 10, 1}, {500, 0, 1}};
    for (const Row& r : rows)
        EXPECT_EQ(quendo::LuckyBetCredits(r.minBet, r.centsPerCredit), r.credits) << r.minBet << "/" << r.centsPerCredit;

    // The second argument is the currency's place: 1 puts it after the amount, 0 before it, and
    // any use of 2 with money gives an empty text. In credits the place does not matter, as the
    // last call shows. The words come out in capitals.
    EXPECT_EQ(quendo::LuckyBetText(true, 1, "Min Bet", "Credit", 20, "2.00", "eur"), "MIN BET: 20 CREDIT");
    EXPECT_EQ(quendo::LuckyBetText(false, 1, "Min Bet", "Credit", 20, "2.00", "eur"), "MIN BET: 2.00 EUR");
    EXPECT_EQ(quendo::LuckyBetText(false, 0, "Min Bet", "Credit", 20, "2.00", "eur"), "MIN BET: EUR 2.00");
    EXPECT_EQ(quendo::LuckyBetText(false, 2, "Min Bet", "Credit", 20, "2.00", "eur"), "") << "left as it is";
    EXPECT_EQ(quendo::LuckyBetText(true, 2, "Min Bet", "Credit", 20, "2.00", "eur"), "MIN BET: 20 CREDIT");
}

// ---- the panel on the game core ----------------------------------------------------------------------------

class QuendoAtWork : public QuendoStation {
protected:
    // Changes the value of an entry that is already there and creates one only when the lookup
    // finds none.
    void Set(const char* key, const char* value)
    {
        if (wsfwk_sdl2::TAppParam* p = app->GetParam(key, 1))
            p->SetValue(value);
        else
            app->SetParam(key, value);
    }
    // The jackpot display's switch, from the global settings (after LoadStation).
    void EnableJackpot()
    {
        // The "1" given here is the default for an entry that does not exist yet. One that does
        // may hold another value, so it is set explicitly. A failed assertion leaves only this
        // helper, which is why the tests wrap the call in ASSERT_NO_FATAL_FAILURE.
        wsfwk_sdl2::TAppParam* enable = app->GetOrSet("JACKPOT_ENABLE", "1", "Jackpot Enable", "", 3 | (2 << 4), true);
        ASSERT_NE(enable, nullptr);
        enable->SetValue("1");
    }
    void TearDown() override
    {
        // The sound machine is closed while the application still exists, so this has to come
        // before the base class takes the station down.
        if (mAudio && app)
            app->CloseAudio();
        QuendoStation::TearDown();
    }
    // The sound machine on SDL's dummy audio, playing the generated sounds.
    void OpenAudio()
    {
        // SDL reads the driver's name when its audio is started, so the variable must be set
        // before OpenAudio. The 1 overwrites a value from the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        app->SetSoundDirectory(guitest::GeneratedResourceDir());
        ASSERT_EQ(app->OpenAudio(), 1);
        // Set as soon as the opening has succeeded, so that TearDown closes the audio even if the
        // wait below fails.
        mAudio = true;
        // A successful OpenAudio does not mean that the mixer is ready yet. The wait runs on real
        // time, because the station's manual clock moves only when a test advances it.
        const auto deadline = std::chrono::steady_clock::now() + stationtest::Bound();
        while (!app->IsMixerOpen() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(app->IsMixerOpen());
    }
    // One pass of the main loop's queues 1 ms later.
    void Pass()
    {
        // The clock moves first, so a task due at the new time runs in this pass. Posted actions
        // come after the timed tasks and the main queue after both, so what one step hands to the
        // next is still dealt with in the same millisecond.
        clock.Advance(1);
        app->ProcessTask(0);
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    }
    // Makes the jackpot module under its registered name. The test calls it before MakePanel, so
    // the panel finds the module when it is built; the pointer is for the test's use and is not
    // deleted here.
    TJackpotClient* WithJackpot()
    {
        auto* jackpot = new TJackpotClient();
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        jackpot->SetLevels(2, 2);
        return jackpot;
    }

private:
    bool mAudio = false;
};

// The delay setting is a time and a switch in one. From 0 up it is the master's delay in ms, and
// the terminal sounds too; -1 gives the master at once and a silent terminal, -2 the terminal
// alone, -3 neither. An empty or unreadable value counts as 0.
struct ShowRow {
    const char* delay;    // "JACKPOT_MASTER_AUDIO_DELAY"
    int masterAt;         // ms after the win the master's sound is asked for; -1 never
    bool terminalSound;   // the terminal's own sound with the overlay
};

class QuendoJackpotShow : public QuendoAtWork, public ::testing::WithParamInterface<ShowRow> {};

TEST_P(QuendoJackpotShow, EachStepComesAtItsTimeAndTheRoundWaitsForTheShow)
{
    const ShowRow& row = GetParam();
    LoadStation();
    ASSERT_NO_FATAL_FAILURE(EnableJackpot());
    ASSERT_NO_FATAL_FAILURE(OpenAudio());
    MakePanel();
    // Set after the panel was made, so the delay has to be read when the win arrives and not in
    // the constructor.
    Set("JACKPOT_MASTER_AUDIO_DELAY", row.delay);
    client->SetCoefficients(100, 1);
    TJackpotFrame* overlay = panel->GetJackpotFrameWidget();
    ASSERT_NE(overlay, nullptr);

    // The amount travels inside the pointer argument as a plain number of cents; it is not an
    // address and must not be followed.
    app->PostAction("JackpotWon", reinterpret_cast<void*>(intptr_t{123456}), wsfwk_sdl2::AHT_ANY);
    // The win is delivered without moving the clock, so the times measured below count from this
    // moment.
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    EXPECT_FALSE(panel->IsAfterGameDone()) << "the round waits from the win on";
    EXPECT_EQ(panel->GetMessageBox()->GetCellText(0, 1), "********* JACKPOT *********");
    EXPECT_EQ(panel->GetMessageBox()->GetCellText(0, 2), "YOU WIN!");
    EXPECT_EQ(panel->GetMessageBox()->GetCellText(0, 3), panel->IsShowInCredits() ? "123456 credit" : "EUR 1234.56")
        << "a credit is a cent";

    // Each of these keeps the first pass in which its event was seen, and -1 means that it has not
    // happened.
    int masterAt = -1, showAt = -1, soundAt = -1, doneAt = -1;
    // A pass is one millisecond, so t is the time since the win. The limit lies above the expected
    // end at 28502, and a show that hangs fails the checks below instead of looping for ever.
    for (int t = 1; t <= 30000 && doneAt < 0; ++t) {
        Pass();
        // The master's sound is recognised by its log line alone, so a change to that wording has
        // to be made here too.
        if (masterAt < 0 && log.Count("Playing jackpot audio on master") > 0)
            masterAt = t;
        if (showAt < 0 && overlay->isVisible()) {
            showAt = t;
            // The show's start must be the tick of the very pass in which the overlay appears,
            // since its length is counted from there.
            EXPECT_EQ(panel->GetJackpotShowStart(), static_cast<int32_t>(MyUtils::GetTicks()));
        }
        if (soundAt < 0 && app->FindEffect("jackpot_win.wav"))
            soundAt = t;
        if (panel->IsAfterGameDone())
            doneAt = t;
    }
    // A waiting time has to be exceeded, not just reached, so a delay of 500 shows up in pass 501
    // and one of 0 in pass 1. The overlay's 6001 follows the same rule, and so does the show's
    // 22501 after it.
    EXPECT_EQ(masterAt, row.masterAt);
    EXPECT_EQ(showAt, 6001);
    EXPECT_EQ(soundAt, row.terminalSound ? 6001 : -1);
    EXPECT_EQ(doneAt, 6001 + 22501) << "the round goes on when the show ends";
    EXPECT_EQ(panel->GetJackpotShowStart(), -1);
    if (row.terminalSound) {
        // The stop goes through the sound machine's queue, so the channels are read only after it
        // has gone idle.
        ASSERT_TRUE(app->WaitIdle());
        EXPECT_TRUE(app->FindEffect("jackpot_win.wav")->Channels().empty()) << "stopped with the show";
    }
}

INSTANTIATE_TEST_SUITE_P(Delay, QuendoJackpotShow,
                         ::testing::Values(ShowRow{"500", 501, true}, ShowRow{"-1", 1, false},
                                           ShowRow{"-2", -1, true}, ShowRow{"-3", -1, false},
                                           ShowRow{"", 1, true}, ShowRow{"soon", 1, true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sign and the empty value are spelt out: "-1" becomes Minus1 and
                             // "500" becomes Plus500.
                             const std::string d = info.param.delay;
                             return d.empty() ? std::string("Empty") : d[0] == '-' ? "Minus" + d.substr(1)
                                                                   : d == "soon" ? std::string("NotANumber")
                                                                                 : "Plus" + d;
                         });

TEST_F(QuendoAtWork, AJackpotOfNothingShowsNothingAndTheTextFollowsTheDisplayOfTheMoment)
{
    LoadStation();
    ASSERT_NO_FATAL_FAILURE(EnableJackpot());
    MakePanel();
    client->SetCoefficients(100, 1);
    // A null argument is an amount of 0. The handler is called directly here, so its effect can be
    // checked without running the queues.
    panel->OnJackpotWon("JackpotWon", nullptr);
    EXPECT_TRUE(panel->IsAfterGameDone());
    EXPECT_NE(panel->GetMessageBox()->GetCellText(0, 1), "********* JACKPOT *********");
    EXPECT_EQ(app->FindTask(static_cast<TBottomPanel*>(panel.get())), nullptr) << "nothing queued";

    // The display of the moment: money (the currency and the station's decimals), then credits.
    if (panel->IsShowInCredits())
        panel->action(gcn::ActionEvent(panel.get(), "btnCreditDisplayToggle"));
    // The display may start either way, so it was switched only if it showed credits. From here on
    // the toggle's direction is known.
    ASSERT_FALSE(panel->IsShowInCredits());
    panel->OnJackpotWon("JackpotWon", reinterpret_cast<void*>(intptr_t{250000}));
    EXPECT_EQ(panel->GetMessageBox()->GetCellText(0, 3), "EUR 2500.00");
    panel->action(gcn::ActionEvent(panel.get(), "btnCreditDisplayToggle"));
    ASSERT_TRUE(panel->IsShowInCredits());
    // At one cent per credit the 1050 cents are 1050 credits. The text of the win before is
    // replaced, although its show has not run.
    panel->OnJackpotWon("JackpotWon", reinterpret_cast<void*>(intptr_t{1050}));
    EXPECT_EQ(panel->GetMessageBox()->GetCellText(0, 3), "1050 credit");
    EXPECT_FALSE(panel->IsAfterGameDone());
}

TEST_F(QuendoAtWork, TheLuckyNumberShowsOnlyInTheAnnouncementsWindow)
{
    LoadStation();
    ASSERT_NO_FATAL_FAILURE(EnableJackpot());
    // The module is made before the panel, and the jackpot display is switched on before both.
    TJackpotClient* jackpot = WithJackpot();
    MakePanel();
    TStyleButton2* lucky = panel->GetLuckyNumberButton();
    ASSERT_NE(lucky, nullptr);
    jackpot->SetLuckyNumber(17, 1);
    jackpot->OnBetsClosed();   // the levels' announcements on
    struct Step {
        const char* name;
        bool aloud;
        uint32_t openFor;
        const char* caption;
    } steps[] = {
        {"just opened", false, 0, ""},
        {"1999 ms", false, 1999, ""},
        {"2001 ms: random mode asks", false, 2001, "?"},
        {"announced aloud, 2001 ms", true, 2001, ""},
        {"announced aloud, 4000 ms", true, 4000, "?"},
    };
    for (const Step& s : steps) {
        Set("AUDIO_ANNOUNCE_ON_TERMINAL", s.aloud ? "1" : "0");
        // Opening the bets starts the window's count afresh at the current tick. The steps
        // therefore do not add up, and openFor is the full time since this call.
        panel->OnBetsOpen();
        clock.Advance(s.openFor);
        // The number is given again after the opening and then checked, so that an empty caption
        // below is due to the window and not to a missing number.
        jackpot->SetLuckyNumber(17, 1);
        ASSERT_TRUE(jackpot->HasLuckyNumber());
        // The panel updates the button in its logic step, so the caption is stale until this has
        // run.
        panel->logic();
        EXPECT_EQ(lucky->GetCaption(), s.caption) << s.name;
        EXPECT_EQ(panel->GetAnnouncedLevel(), -1) << "the random mode has no level to bet for";
        EXPECT_FALSE(panel->GetLuckyBetLabel()->isVisible()) << s.name;
    }
    // The window closes with the wins.
    panel->OnWinsCalculated("SACalculateWinsExecute", nullptr);
    // The last step left the "?" showing, so the empty caption proves that the end of the game
    // closed the window; no time has passed since.
    panel->logic();
    EXPECT_EQ(lucky->GetCaption(), "");
    EXPECT_FALSE(panel->GetLuckyHint()->isVisible());
}

TEST_F(QuendoAtWork, TheLogoShowsForTenSecondsAtATime)
{
    LoadStation();
    MakePanel();
    panel->ShowLogo();   // no logo: nothing to do
    EXPECT_EQ(app->FindTask(static_cast<TBottomPanelQUENDO*>(panel.get())), nullptr);

    // Starts hidden, because ShowLogo queues its task only for a logo that is not visible yet.
    gcn::Container logo;
    logo.setVisible(false);
    panel->SetLogo(&logo);
    panel->ShowLogo();
    EXPECT_TRUE(logo.isVisible());
    panel->ShowLogo();   // already shown: no second task
    wsfwk_sdl2::TTimedTaskHandler* task = app->FindTask(static_cast<TBottomPanelQUENDO*>(panel.get()));
    ASSERT_NE(task, nullptr);
    // The interval is part of the task's name, so changing the ten seconds changes both this text
    // and the number below.
    EXPECT_EQ(task->GetName(), "TBottomPanelQUENDO::HideLogo, 10000");
    EXPECT_EQ(task->GetInterval(), 10000u);
    // 9999 ms is one short of the interval and must leave the logo up; 2 ms more make 10001, which
    // is past it.
    clock.Advance(9999);
    app->ProcessTask(0);
    EXPECT_TRUE(logo.isVisible());
    clock.Advance(2);
    app->ProcessTask(0);
    EXPECT_FALSE(logo.isVisible()) << "no game of the master going on";
    EXPECT_EQ(app->FindTask(static_cast<TBottomPanelQUENDO*>(panel.get())), nullptr);
    // The logo is a local of this test, while the panel lives on until the fixture is taken down.
    // Without this the panel would keep a pointer to a widget that is gone.
    panel->SetLogo(nullptr);
}

TEST_F(QuendoAtWork, TheHistoryBarSetsBlackNumbersBelowAndRedAboveByItsColourOffset)
{
    LoadStation();
    MakePanel();
    TStyleNumberBar2* bar = panel->GetNumberBar();
    ASSERT_NE(bar, nullptr);
    bar->Clear();
    // Buttons count from the newest number, so after these pushes 9 is at 0, the green zero at 1,
    // the 1 at 2 and the 2 at 3.
    for (int n : {2, 1, 0, 9})   // black, red, green, then a newest one
        bar->PushNumber(n, 0);
    // Green has no offset and serves as the middle line. Since y grows downwards, + 5 is below it
    // and - 5 above.
    const int green = bar->GetButton(1)->getY();
    EXPECT_EQ(bar->GetButton(3)->getY(), green + 5) << "2 is black";
    EXPECT_EQ(bar->GetButton(2)->getY(), green - 5) << "1 is red";
}

// ---- events ----------------------------------------------------------------------------------------------------

TEST_F(QuendoAtWork, TheScreenSaverTurnsToTheTableAndTakesTheFirstValueChip)
{
    LoadStation();
    MakePanel();
    // A lateral width and a chip other than the ones expected later are set first, so that the
    // reset by the screen saver can be seen.
    client->SetLateralWidth(3);
    panel->action(gcn::ActionEvent(panel.get(), "btnChip5"));
    // The button ids count from 1 and the chip indexes from 0, so btnChip5 is chip 4.
    ASSERT_EQ(panel->GetSelectedChip(), 4);
    stationtest::ActionLog posted(*app, {"ToggleTrackMode"});
    panel->OnScreenSaverShow();
    app->ProcessPostedActions();
    EXPECT_EQ(client->GetLateralWidth(), 0);
    EXPECT_EQ(posted.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"ToggleTrackMode", 2}}));
    // Index 1 is the second chip place, not the first. The client's chip value has to move with
    // the selection, which the last check reads from the stake at the same index.
    EXPECT_EQ(panel->GetSelectedChip(), 1);
    EXPECT_TRUE(panel->GetChip(1)->isSelected());
    EXPECT_EQ(client->GetChipValue(), static_cast<int64_t>(bets->GetCurrentStake()->chipValues[1]));
}

TEST_F(QuendoAtWork, TheDenominationMessageAndAStakeChangeRewriteTheTexts)
{
    LoadStation();
    MakePanel();
    client->SetCoefficients(100, 1);   // one credit is a cent
    // The labels are emptied first, so a text found later must have been written by the message
    // and cannot be left from the panel's construction.
    panel->GetMinBetLabel()->SetText("", 0);
    panel->GetDenominationLabel()->SetText("", 0);
    panel->OnMessage("OnSetVirtualCreditCoefficient", nullptr);
    // The decimal separator may be a point or a comma. The label's text ends in a space, and since
    // the whole text has to match, that space is part of the check; the message box line below has
    // none.
    const std::regex cent(R"(1 credit = 0[.,]01 EUR )");
    EXPECT_TRUE(std::regex_match(panel->GetDenominationLabel()->GetText(), cent)) << panel->GetDenominationLabel()->GetText();
    EXPECT_TRUE(std::regex_match(panel->GetMessageBox()->GetCellText(0, 2), std::regex(R"(1 Credit = 0[.,]01 EUR)")))
        << panel->GetMessageBox()->GetCellText(0, 2);
    EXPECT_EQ(panel->GetMinBetLabel()->GetText().rfind("MIN BET: ", 0), 0u) << panel->GetMinBetLabel()->GetText();

    // A stake change: the chip in hand takes the new stake's value at its place.
    panel->action(gcn::ActionEvent(panel.get(), "btnChip3"));
    panel->GetMaxBetLabel()->SetText("", 0);
    panel->OnBetsStakeChange("OnBetsStakeChange", bets->GetCurrentStake());
    // btnChip3 is index 2. The stake passed in is the current one, so the chip keeps its place and
    // the value is read from that stake again.
    EXPECT_EQ(client->GetChipValue(), static_cast<int64_t>(bets->GetCurrentStake()->chipValues[2]));
    EXPECT_EQ(panel->GetMaxBetLabel()->GetText().rfind("MAX BET: ", 0), 0u) << panel->GetMaxBetLabel()->GetText();
}

TEST_F(QuendoAtWork, APressWithNothingToBetWithAsksForCredit)
{
    LoadStation();
    MakePanel();
    client->SetCoefficients(100, 1);
    client->OnBetsOpen();
    // Hidden first, so that the box can only be visible again because of the press.
    panel->GetMessageBox()->setVisible(false);
    panel->action(gcn::ActionEvent(panel.get(), "btnChip3"));
    EXPECT_EQ(panel->GetMessageBox()->GetCellText(0, 2), "--- INSERT CREDIT ---");
    EXPECT_TRUE(panel->GetMessageBox()->isVisible());
    // With credit: no such box.
    panel->GetMessageBox()->setVisible(false);
    // Credit is the only thing that changes between the two presses. The box was hidden again just
    // before, so it would be seen if the second press asked for credit too.
    ledger->SetCredits(credit::CreditArray::Of(2500, 0, 0));
    panel->action(gcn::ActionEvent(panel.get(), "btnChip4"));
    EXPECT_FALSE(panel->GetMessageBox()->isVisible());
}

// ---- presses -------------------------------------------------------------------------------------------------

TEST_F(QuendoAtWork, RepeatAndDoubleShareTheirSpacingOnTheClock)
{
    LoadStation();
    MakePanel();
    // Plenty of credit, so that no repeat or double is refused for want of money instead of for
    // its timing.
    ledger->SetCredits(credit::CreditArray::Of(100000, 0, 0));
    client->SetCoefficients(100, 1);
    client->OnBetsOpen();
    int x = 0, y = 0;
    ASSERT_EQ(bets->GetNumberSpot(17, &x, &y), 0);
    client->SetCursor(x, y);
    // Repeat and double need a bet to work on, so one is placed on 17 before the presses start.
    ASSERT_GE(client->PlaceBet(x, y), 0);
    // A press counts as accepted when the total bet changes, so the steps below rely on each
    // accepted repeat or double altering that total.
    auto press = [&](const char* id) {
        const int64_t before = client->GetBetCredit();
        panel->action(gcn::ActionEvent(panel.get(), id));
        return client->GetBetCredit() != before;
    };
    // Counted from the first repeat, the presses come at 0, 150, 300, 450, 499 and 500 ms. The
    // double at 300 is accepted, so the last repeat is 200 ms after it. Refused presses do not
    // restart the count; if they did, that last one would be only 1 ms after a press and be
    // refused.
    struct Step {
        uint32_t after;   // ms since the step before
        const char* id;
        bool acts;
    } steps[] = {
        {1000, "btnRepeat", true},   {150, "btnRepeat", false}, {150, "btnDoubleUp", true},
        {150, "btnDoubleUp", false}, {49, "btnRepeat", false}, {1, "btnRepeat", true},
    };
    // The spacing counts from the last accepted press, whichever of the two it was: refused 150
    // and 199 ms after it, accepted 200 ms after it.
    int n = 0;
    for (const Step& s : steps) {
        clock.Advance(s.after);
        EXPECT_EQ(press(s.id), s.acts) << "step " << n << ": " << s.id << " " << s.after << " ms later";
        ++n;
    }
}

TEST_F(QuendoAtWork, AStartTheMasterLinkDidNotQueueLeavesStartToBePressedAgain)
{
    LoadStation();
    MakePanel();
    client->SetCoefficients(100, 1);
    panel->OnBetsOpen();
    TStyleButton2* start = panel->GetStart();
    ASSERT_TRUE(start->IsActive());
    // No credit: START does nothing at all.
    panel->action(gcn::ActionEvent(panel.get(), "btnStart"));
    // This shorter text is the common beginning of both messages checked below, so a count of 0
    // rules out an attempt of either kind.
    EXPECT_EQ(log.Count("GAME_START signal"), 0);
    EXPECT_TRUE(start->IsActive());
    // Credit, but the master is not there to take it.
    ledger->SetCredits(credit::CreditArray::Of(2500, 0, 0));
    panel->action(gcn::ActionEvent(panel.get(), "btnStart"));
    // The text stops at the bracket because the error code after it may vary.
    EXPECT_EQ(log.Count("GAME_START signal NOT sent to wheelhost (code"), 1);
    EXPECT_EQ(log.Count("GAME_START signal sent to wheelhost."), 0);
    EXPECT_TRUE(start->IsActive()) << "pressed again once the master is back";
}

TEST_F(QuendoAtWork, EachVolumeStateSetsEveryChannelAndAResetGoesBackToFull)
{
    LoadStation();
    ASSERT_NO_FATAL_FAILURE(OpenAudio());
    MakePanel();
    TStyleStateButton* mute = panel->GetMute();
    ASSERT_NE(mute, nullptr);
    struct Row {
        int state;
        int volume;   // percent as the mixer reads it back (10 % is 12 of its 128 steps: 9 %)
    } rows[] = {{2, 50}, {3, 9}, {1, 100}};
    for (const Row& r : rows) {
        // The event sent below does not step the button on, so the state is set by hand and the
        // panel only has to turn it into a volume.
        mute->SetState(r.state);   // as the button's own press leaves it
        panel->action(gcn::ActionEvent(mute, "btnMute"));
        // The volume is set by the sound machine in its own time, so it is read back only once
        // that is idle.
        ASSERT_TRUE(app->WaitIdle());
        EXPECT_EQ(app->GetVolume(-1), r.volume) << "state " << r.state;
    }
    // The quietest state is chosen first, so that the return to full volume is a visible change in
    // both the button and the mixer.
    mute->SetState(3);
    panel->action(gcn::ActionEvent(mute, "btnMute"));
    app->PostAction("OnPlayerGone", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    ASSERT_TRUE(app->WaitIdle());
    EXPECT_EQ(mute->GetState(), 1);
    EXPECT_EQ(app->GetVolume(-1), 100) << "the full-volume state plays at full volume";
}

TEST_F(QuendoAtWork, TheWheelChoiceGoesAsSoonAsABetIsOnTheTable)
{
    LoadStation();
    MakePanel();
    ledger->SetCredits(credit::CreditArray::Of(2500, 0, 0));
    client->SetCoefficients(100, 1);
    client->OnBetsOpen();
    // Made visible by hand, so that it must be the logic step that hides it.
    panel->GetWheelChoiceButton()->setVisible(true);
    panel->logic();
    EXPECT_FALSE(panel->GetWheelChoiceButton()->isVisible()) << "one wheel: nothing to choose";
    // The id reaches the panel although the button is hidden, so the handler itself has to check
    // for that before it opens the choice.
    panel->action(gcn::ActionEvent(panel.get(), "btnSetRNG"));
    EXPECT_FALSE(panel->GetWheelChoice()->isVisible()) << "a hidden button opens nothing";
}

TEST_F(QuendoAtWork, TheDeviceLinesAreWrittenAndStayHidden)
{
    LoadStation();
    auto* money = dynamic_cast<stationtest::RecordingMoneyAcceptor*>(app->FindModule(TMoneyAcceptor::ModuleName));
    // An acceptor that is missing or of another type gives null here, and a recording one is then
    // registered in its place. This comes before MakePanel so that the panel works with it.
    if (money == nullptr) {
        money = new stationtest::RecordingMoneyAcceptor();
        money->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
    }
    // Two different counts make it clear where each one goes: the recycler's 4 appears behind
    // HoperCTG and the first hopper's 2 behind H_Error&CoinsPending.
    money->SetUnableToPay(TMoneyAcceptor::RECYCLER, 4);
    money->SetUnableToPay(TMoneyAcceptor::HOPPER_1, 2);
    MakePanel();
    panel->logic();
    TStyleLabel* hopper = panel->GetHopperInfo();
    ASSERT_NE(hopper, nullptr);
    EXPECT_EQ(hopper->getCaption(), "HoperCTG:4 HoperCP:0   H_Error&CoinsPending:2   RecyclerUnableToPay:0   "
                                    "RecyclerPaidOut:0   RecyclerPayoutRemain:0   RecyclerStoreToStack:0");
    EXPECT_FALSE(hopper->isVisible());
    // The order fixes the index of the device labels: 0 is bills, 1 tickets, 2 coins. No device
    // has reported anything in this test, so each line is just its heading.
    const char* heads[] = {"Bill: ", "Ticket: ", "Coin: "};
    for (int which = 0; which < 3; ++which) {
        TStyleLabel* label = panel->GetDeviceLabel(which);
        ASSERT_NE(label, nullptr) << which;
        EXPECT_EQ(label->getCaption(), heads[which]);
        EXPECT_FALSE(label->isVisible()) << heads[which];
    }
}

} // namespace
} // namespace quendotest
