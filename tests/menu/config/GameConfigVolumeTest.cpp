// The volumes the panel sends to the masters: the wheel's level table, the wheel's volume a second
// after its last change with the test sound, a lady window's through "RunScriptUbuntu", every
// online instance after a save, the stored values restored when the panel hides.
#include "GameConfigFixture.h"

#include "fwk/core/TAppParam.h"
#include "game/master/RNGData.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleSlider.h"

#include <algorithm>

namespace gameconfigtest {
namespace {

const char* const kWheelTest = "killall wheelsound; killall aplay; aplay /WheelHost/AUDIO/ENG/Yuhu.wav; killall aplay;";
const char* const kLadyTest = "killall aplay; aplay /WheelHost/AUDIO/ENG/Yuhu.wav; killall aplay;";

std::string Wheel(int level) { return "/opt/station/set_audio_volume_wheel.sh " + std::to_string(level) + " &>/dev/null"; }
std::string Lady(int level) { return "/opt/station/set_audio_volume_lady.sh " + std::to_string(level) + " &>/dev/null"; }

int Count(const std::vector<std::string>& texts, const std::string& part)
{
    return static_cast<int>(
        std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; }));
}

TEST(GameConfigVolumeLevel, TheWheelTableAndItsExtraItems)
{
    const struct {
        int position, number, level;
    } cases[] = {{0, 0, 0},      {1, 10, 30},   {6, 55, 78},   {9, 70, 88},  {15, 100, 100},
                 {16, 42, 42},   {16, 250, 100}, {16, -5, 0},  {-1, 37, 37}};
    for (const auto& c : cases)
        EXPECT_EQ(TGameConfig::WheelVolumeLevel(c.position, c.number), c.level) << c.position << " " << c.number;
}

TEST_F(GameConfigTest, TheWheelsVolumeGoesOutOnceASecondAfterTheLastChange)
{
    Instances({{"WHEEL_1", "WHEEL"}});
    Open();
    TStyleSlider* volume = panel->GetWheelSelector(0, TGameConfig::PLAYBACK_VOLUME);
    const int64_t since = Sim().LastSeq();
    for (int number : {20, 40, 55}) {
        volume->SelectValue(std::to_string(number), number);
        Step(300);
    }
    Step(699);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(panel->IsVolumeTaskPending());
    EXPECT_TRUE(Sim().Calls("RunScript", since).empty());
    Step(2);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Deliver("RunScript", 2, since));
    const auto scripts = Scripts("RunScript", since);
    EXPECT_EQ(Count(scripts, "set_audio_volume"), 1);
    EXPECT_EQ(Count(scripts, Wheel(78)), 1);
    EXPECT_EQ(Count(scripts, kWheelTest), 1);

    // A stored value outside the options shows as an extra item and is sent as its own number.
    const int64_t later = Sim().LastSeq();
    volume->SelectValue("42", 42);
    Step(1001);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Deliver("RunScript", 2, later));
    EXPECT_EQ(Count(Scripts("RunScript", later), Wheel(42)), 1);
}

TEST_F(GameConfigTest, TheTaskSendsTheVolumeOfTheWheelThatChanged)
{
    Instances({{"WHEEL_1", "WHEEL"}, {"LADY_1", "LADY"}});
    Open();
    const int64_t since = Sim().LastSeq();
    panel->GetWheelSelector(0, TGameConfig::PLAYBACK_VOLUME)->SelectValue("100", 100);
    Touch(panel->GetTab(1), "btn2");
    Step(1001);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Deliver("RunScript", 2, since));
    EXPECT_EQ(Count(Scripts("RunScript", since), Wheel(100)), 1);
    EXPECT_TRUE(Sim().Calls("RunScriptUbuntu", since).empty());

    // A lady window's task (none of its widgets starts one) would use its own script and sound.
    const int64_t later = Sim().LastSeq();
    panel->GetLadyVolumeSelector(1)->SelectValue("55", 55);
    panel->ScheduleVolumeTask(1);
    Step(1001);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Deliver("RunScript", 1, later));
    EXPECT_EQ(Count(Scripts("RunScriptUbuntu", later), Lady(55)), 1);
    EXPECT_EQ(Count(Scripts("RunScript", later), kLadyTest), 1);
}

TEST_F(GameConfigTest, ASaveSendsTheVolumeOfEveryOnlineInstance)
{
    Instances({{"WHEEL_1", "WHEEL"}, {"LADY_1", "LADY"}});
    KeyWith({24});
    Open();
    panel->GetWheelSelector(0, TGameConfig::PLAYBACK_VOLUME)->SelectValue("10", 10);
    panel->GetLadyVolumeSelector(1)->SelectValue("55", 55);
    int64_t since = Sim().LastSeq();
    panel->SaveData(false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Count(Scripts("RunScript", since), Wheel(30)), 1);
    EXPECT_EQ(Count(Scripts("RunScriptUbuntu", since), Lady(55)), 1);
    EXPECT_EQ(Count(Scripts("RunScript", since), "Yuhu.wav"), 0) << "no test sound after a save";

    // An instance the master no longer reports online is left out.
    RNGData::Instance offline = registry->GetRNGs()[1]->GetInstance();
    offline.STATUS = "OFFLINE";
    registry->GetRNGs()[1]->SetInstance(offline);
    since = Sim().LastSeq();
    panel->SaveData(false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Count(Scripts("RunScript", since), Wheel(30)), 1);
    EXPECT_TRUE(Sim().Calls("RunScriptUbuntu", since).empty());
}

TEST_F(GameConfigTest, HidingRestoresTheStoredVolumes)
{
    Wipe({"WHEEL_1", "WHEEL", "LADY_1", "LADY"});
    Instances({{"WHEEL_1", "WHEEL"}, {"LADY_1", "LADY"}});
    Open();
    auto* lady = panel->GetLadyVolumeSelector(1);
    lady->GetParam()->SetValue("70");   // stored earlier; the lady's tab is not the one shown
    lady->GetParam()->Save(6);
    Flush();
    ASSERT_EQ(Stored("LADY_1", "PLAYBACK_VOLUME").value_or("<none>"), "70");
    Wipe({"WHEEL_1"});   // nothing stored for the wheel: 100
    panel->GetWheelSelector(0, TGameConfig::PLAYBACK_VOLUME)->SelectValue("20", 20);
    lady->SelectValue("30", 30);
    const int64_t since = Sim().LastSeq();
    Hide();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Count(Scripts("RunScript", since), Wheel(100)), 1);
    EXPECT_EQ(Count(Scripts("RunScriptUbuntu", since), Lady(70)), 1);
    EXPECT_EQ(panel->GetWheelSelector(0, TGameConfig::PLAYBACK_VOLUME)->GetSelectedId(), 100);
    EXPECT_EQ(panel->GetLadyVolumeSelector(1)->GetSelectedId(), 70);
}

} // namespace
} // namespace gameconfigtest
