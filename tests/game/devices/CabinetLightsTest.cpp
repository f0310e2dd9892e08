// Cabinet light tables: the colour rule of a step, the phase tables, and the sender that posts a
// table only when it differs from the one it posted last.
#include <gtest/gtest.h>

#include <vector>

#include "game/devices/CabinetLights.h"
#include "fwk/core/TAppParam.h"
#include "support/game/GameTestApp.h"

using namespace devices;

namespace {

// Field order is fixed here, and each expected list below follows it: red, green, blue, time,
// slide, extra. As ints in a vector, a whole step is compared and printed by one EXPECT_EQ.
std::vector<int> Bytes(const LightStep& s)
{
    return {s.red, s.green, s.blue, s.time, s.slide, s.extra};
}

TEST(LightSteps, ColourBrightnessAndSaturation)
{
    // Brightness scales each channel in percent: 120 at 30 gives 36, and 255 at 60 gives 153. A
    // result above 255 wraps instead of stopping there: 255 at 120 is 306, and 306 - 256 = 50.
    struct Case {
        Rgb colour;
        int brightness, saturation;
        std::vector<int> bytes;
    } cases[] = {
        {{255, 120, 0}, 100, 100, {255, 120, 0, 9, 8, 0}},
        {{255, 120, 0}, 30, 100, {77, 36, 0, 9, 8, 0}},    // 76.5 rounds away from zero
        {{255, 120, 0}, 60, 100, {153, 72, 0, 9, 8, 0}},
        {{255, 0, 0}, 100, 50, {255, 48, 48, 9, 8, 0}},    // saturation pulls towards white
        {{10, 20, 30}, 100, 0, {255, 255, 255, 9, 8, 0}},
        {{255, 0, 0}, 120, 100, {50, 0, 0, 9, 8, 0}},      // 306 keeps its low eight bits
    };
    // The 9 and 8 passed here come back unchanged as the time and slide bytes, and extra stays 0.
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(MakeLightStep(c.colour, c.brightness, c.saturation, 9, 8)), c.bytes)
            << c.brightness << "/" << c.saturation;
}

// Each effect starts at full colour and fades to 30 percent of it, so 255 becomes 77 and the 60 in
// CalculatingWinsLight becomes 18.
TEST(LightTables, PhaseEffects)
{
    struct Case {
        const LightTable* table;
        std::vector<std::vector<int>> steps;
    } cases[] = {
        {&BetsOpenLight, {{0, 255, 0, 20, 0, 0}, {0, 255, 0, 20, 15, 0}, {0, 77, 0, 20, 15, 0}, {0, 0, 0, 0, 0, 0}}},
        {&BetsClosedLight, {{255, 0, 0, 20, 0, 0}, {255, 0, 0, 20, 15, 0}, {77, 0, 0, 20, 15, 0}, {0, 0, 0, 0, 0, 0}}},
        {&CalculatingWinsLight,
         {{255, 60, 0, 20, 0, 0}, {255, 60, 0, 20, 15, 0}, {77, 18, 0, 20, 15, 0}, {0, 0, 0, 0, 0, 0}}},
        {&RaravizeErrorLight, {{255, 0, 0, 5, 0, 0}, {255, 0, 0, 5, 2, 0}, {77, 0, 0, 5, 2, 0}, {0, 0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<int>> steps;
        for (const LightStep& s : *c.table) {
            steps.push_back(Bytes(s));
            // The break comes after the push, so the closing all-zero step is compared too and a
            // table that ends early or late fails.
            if (s.IsLast()) break;
        }
        EXPECT_EQ(steps, c.steps);
    }
}

// Copies a table up to and including its last step; entries behind that one are left out, so they
// cannot fail a comparison.
std::vector<std::vector<int>> Steps(const LightTable& t)
{
    std::vector<std::vector<int>> steps;
    for (const LightStep& s : t) {
        steps.push_back(Bytes(s));
        if (s.IsLast()) break;
    }
    return steps;
}

TEST(LightTables, StartUpIlluminationAndDefaultButtons)
{
    // The channels are those of 60 percent brightness: 255 gives 153, and 120 gives 72 in the
    // second step.
    EXPECT_EQ(Steps(StartupIllumination), (std::vector<std::vector<int>>{{153, 0, 0, 35, 15, 0},
                                                                         {153, 72, 0, 70, 35, 0},
                                                                         {0, 153, 0, 70, 35, 0},
                                                                         {0, 153, 153, 70, 35, 0},
                                                                         {0, 0, 153, 70, 35, 0},
                                                                         {153, 0, 120, 70, 35, 0},
                                                                         {153, 0, 0, 35, 15, 0},
                                                                         {0, 0, 0, 0, 0, 0}}));
    // Compared by index because Steps would stop at entry 0: its time of 255 marks a last step,
    // and entry 1 would go unchecked.
    EXPECT_EQ(Bytes(DefaultButtonTable[0]), (std::vector<int>{0, 0, 255, 255, 10, 0}));
    EXPECT_EQ(Bytes(DefaultButtonTable[1]), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

// Collects what reaches the "SetRGBIllumination" listener. Pointers are kept, not copies, so a
// test checks which table was sent, and that table must live until Drain has run.
class LightSenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.AddActionListener("SetRGBIllumination",
                              new wsfwk_sdl2::TahLambda([this](const std::string&, void* data) {
                                  posted.push_back(static_cast<const LightTable*>(data));
                              }),
                              wsfwk_sdl2::AHT_MAIN);
    }
    // Takes posted actions through to the AHT_MAIN listeners. Until it runs, the lists they fill
    // are still empty, so call it before checking them.
    void Drain()
    {
        app.ProcessPostedActions();
        app.ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    }
    // The time of 255 makes step 0 the last one: BetsClosedLight opens with the same kind of step
    // at time 20 and goes on.
    static LightTable Steady(Rgb colour)
    {
        LightTable t{};
        t[0] = MakeLightStep(colour, 100, 100, 255, 0);
        return t;
    }

    stationtest::GameTestApp app;
    std::vector<const LightTable*> posted;
};

// These free functions take no sender, so what a channel sent last is not held in the fixture.
// Start a test with a table other than the one the previous test sent last, or its first request
// may return false.
TEST_F(LightSenderTest, TheThreeChannelsRememberApart)
{
    std::vector<std::string> actions;
    // The lambda refers to the local list, so Drain has to deliver these posts before the test
    // body ends.
    for (const char* name : {"SetRGBSemaphore", "SetButtonsPWM"})
        app.AddActionListener(name, new wsfwk_sdl2::TahLambda([&actions](const std::string& n, void*) {
                                  actions.push_back(n);
                              }),
                              wsfwk_sdl2::AHT_MAIN);
    const LightTable a = Steady({0, 255, 0});
    EXPECT_TRUE(SetRGBSemaphore(&a));
    EXPECT_TRUE(SetButtonsPWM(&a)) << "another channel: not the same as the tower light's";
    EXPECT_TRUE(SetRGBIllumination(&a, "test"));
    EXPECT_FALSE(SetRGBSemaphore(&a));
    EXPECT_FALSE(SetButtonsPWM(&a));
    EXPECT_FALSE(SetRGBIllumination(&a, "test"));
    Drain();
    EXPECT_EQ(actions, (std::vector<std::string>{"SetRGBSemaphore", "SetButtonsPWM"}));
    EXPECT_EQ(posted, (std::vector<const LightTable*>{&a}));
}

TEST_F(LightSenderTest, StartUpTablePostedAtLoadIsPostedOnceMoreWhenFirstAskedFor)
{
    // The load posts it straight on the bus; the sender has not remembered it.
    app.PostAction("SetRGBIllumination", const_cast<LightTable*>(&StartupIllumination), wsfwk_sdl2::AHT_ANY);
    EXPECT_TRUE(SetRGBIllumination(&StartupIllumination, "start-up"));
    EXPECT_FALSE(SetRGBIllumination(&StartupIllumination, "start-up"));
    Drain();
    EXPECT_EQ(posted, (std::vector<const LightTable*>{&StartupIllumination, &StartupIllumination}));
}

// The first run shows the defaults, the second that a changed parameter is read again on each run.
TEST(PwmTask, RegistersTheMaximaAndKeepsTheirLowBytes)
{
    stationtest::GameTestApp app;
    uint8_t pwm[3] = {};
    RunPwmTask(nullptr, pwm);
    EXPECT_EQ(std::vector<int>(pwm, pwm + 3), (std::vector<int>{100, 100, 75}));
    app.SetParam("BRXV6_SEMAPHORE_MAX_PWM", "300");
    RunPwmTask(nullptr, pwm);
    // 300 - 256 = 44.
    EXPECT_EQ(pwm[1], 44) << "300 keeps its low byte";
    wsfwk_sdl2::TAppParam* p = app.GetParam("BRXV6_BUTTON_LIGHTS_MAX_PWM", 15);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetCaption(), "ButtonLights MAX PWM");
}

TEST_F(LightSenderTest, PostsOnlyWhatDiffersFromTheLastTablePosted)
{
    // A sender of its own, so its memory starts empty whatever the other tests have sent.
    LightSender sender("SetRGBIllumination");
    const LightTable zero{};
    const LightTable a = Steady({255, 0, 0});
    const LightTable b = Steady({0, 0, 255});
    LightTable aWithTail = a;
    aWithTail[1] = MakeLightStep({1, 2, 3}, 100, 100, 7, 7);   // behind the last step: never read

    struct Step {
        const LightTable* table;
        bool posts;
    } steps[] = {
        {&zero, false},   // the remembered table starts all zero
        {nullptr, false},
        {&a, true},
        {&a, false},
        {&aWithTail, false},
        {&b, true},
        {&a, true},
    };
    // Only the last table is remembered, so a posts again after b and the list is a, b, a.
    std::vector<const LightTable*> expected;
    for (const Step& s : steps) {
        EXPECT_EQ(sender.Send(s.table), s.posts);
        if (s.posts) expected.push_back(s.table);
    }
    Drain();
    EXPECT_EQ(posted, expected) << "the action carries the caller's table";
}

TEST_F(LightSenderTest, IlluminationRequestsOfThePhases)
{
    // The phases alternate as a round does; asking again for the current effect sends nothing.
    EXPECT_TRUE(SetRGBIllumination(&BetsOpenLight, "BetsOpen"));
    EXPECT_FALSE(SetRGBIllumination(&BetsOpenLight, "BetsOpen"));
    EXPECT_TRUE(SetRGBIllumination(&BetsClosedLight, "BetsClosed"));
    EXPECT_TRUE(SetRGBIllumination(&CalculatingWinsLight, "CalculatingWins"));
    // A null table posts nothing, and the real error table right after it still goes out.
    EXPECT_FALSE(SetRGBIllumination(nullptr, "RaravizeError"));
    EXPECT_TRUE(SetRGBIllumination(&RaravizeErrorLight, "RaravizeError"));
    Drain();
    EXPECT_EQ(posted, (std::vector<const LightTable*>{&BetsOpenLight, &BetsClosedLight, &CalculatingWinsLight,
                                                      &RaravizeErrorLight}));
}

} // namespace
