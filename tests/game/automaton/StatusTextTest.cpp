// The answers the automaton gives the rest of the station: the status text of a master code (with
// the open doors and the seconds left on the UPS) and whether a code stops the round.
#include "AutomatonFixture.h"

#include <chrono>
#include <map>
#include <thread>

#include "db/ILangMessageSource.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "game/master/MasterLink.h"
#include "support/fwk/WaitFor.h"

namespace satest {
namespace {

// A language table with a few texts; every lookup is recorded with its language.
class FakeLangMessages : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    // The lookup is recorded before the table is searched, so an id without a text shows up in
    // asked too; the caller then gets its own default text back.
    std::string GetMessage(int32_t id, const std::string& defaultText, int32_t language) override
    {
        asked.push_back({id, language});
        auto it = texts.find(id);
        return it != texts.end() ? it->second : defaultText;
    }
    std::map<int32_t, std::string> texts;
    std::vector<std::pair<int32_t, int32_t>> asked;
};

class StatusTextTest : public AutomatonTest {
protected:
    // The simulator takes the code and detail at once, but the link learns of them later, so this
    // waits until the link reports both. A failed ASSERT here leaves only this helper, not the
    // test that called it.
    void Detail(int code, int detail)
    {
        Sim().Control("set_phase", "[" + std::to_string(code) + ", " + std::to_string(detail) + "]");
        ASSERT_TRUE(stationtest::WaitFor([&] {
            return whclient_GetPhase(link.get()) == code && whclient_GetPhaseDetail(link.get()) == detail;
        })) << "the link never reported code " << code << " with detail " << detail;
    }
};

TEST_F(StatusTextTest, DoorAndPowerTextsWithTheEnglishDefaults)
{
    struct Case {
        int layout;
        int code;
        // For code 81 a bit mask of open doors, for code 103 the seconds left. With layout 7,
        // detail 5 is 1 + 4, the cupola and the small door; layouts 1 and 8 call bit 1 the shock
        // sensor instead.
        int detail;
        const char* text;
    };
    const Case cases[] = {
        {7, 81, 5, "GAME SUSPENDED: Door was opened. ('cupola', 'small door')"},
        {1, 81, 1, "GAME SUSPENDED: Door was opened. ('shock sensor')"},
        {8, 81, 3, "GAME SUSPENDED: Door was opened. ('shock sensor', 'big door')"},
        {7, 81, 31,
         "GAME SUSPENDED: Door was opened. ('cupola', 'big door', 'small door', 'logic door', 'cupola guard')"},
        {7, 81, 8, "GAME SUSPENDED: Door was opened. ('logic door')"},
        {7, 81, 0, "GAME SUSPENDED: Door was opened. All doors are now closed. Press 'Continue' button."},
        {7, 103, 30, "ERROR: Power failure, shutting down (remaining 30sec)."},
        {7, 55, 0, ""},
    };
    Load();
    // LayoutVariant outlives the test, so its value is kept here and put back after the loop.
    const int32_t layout = LayoutVariant;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LayoutVariant = c.layout;
        Detail(c.code, c.detail);
        EXPECT_EQ(sa->GetStatusText(c.code), c.text);
    }
    LayoutVariant = layout;
}

TEST_F(StatusTextTest, TextsComeFromTheLanguageTableTheContinueKeyInTheMenuLanguage)
{
    auto* lang = new FakeLangMessages();
    lang->texts = {{81, "TUER OFFEN."}, {607, "Weiter"}, {22, "Bitte setzen"}};
    lang->Register(app.get(), "LangMessages1", nullptr);
    SetGlobalParam("MENU_LANGUAGE", "3");
    app->SetParam("MENU_LANGUAGE", "3");
    Load();
    // Detail 0 means no door is open any more, which adds the sentence with the button's name;
    // that name comes from text 607.
    Detail(81, 0);
    EXPECT_EQ(sa->GetStatusText(81), "TUER OFFEN. All doors are now closed. Press 'Weiter' button.");
    // The link still stands at 81 here: the text follows the code passed in, not the master's
    // current phase.
    EXPECT_EQ(sa->GetStatusText(22), "Bitte setzen");
    bool continueInMenuLanguage = false;
    // One lookup of 607 in language 3 is enough; lookups in other languages do not spoil the
    // result.
    for (const auto& a : lang->asked)
        continueInMenuLanguage |= a.first == 607 && a.second == 3;
    EXPECT_TRUE(continueInMenuLanguage);
}

TEST_F(StatusTextTest, ErrorTestFollowsTheCodeTheLinkAndTheOnlineLock)
{
    SetGlobalParam("LOCK_IF_ONLINE_COMMUNICATION_ERROR", "1");
    Load();
    struct Case {
        int code;
        bool error;
    };
    // The codes go in as arguments while the link stays up. The pairs sit on the edges: 50 passes
    // and 51 stops the round, 99 stops it and 100 passes.
    const Case withLink[] = {{0, true}, {21, false}, {24, false}, {50, false}, {51, true}, {81, true},
                             {99, true}, {100, false}, {121, false}};
    for (const Case& c : withLink)
        EXPECT_EQ(sa->IsErrorState(c.code), c.error) << c.code;
    for (int code : {21, 22, 23, 24})
        EXPECT_TRUE(TGameSA::IsBettingPhase(code)) << code;
    for (int code : {0, 20, 25, 30, 40})
        EXPECT_FALSE(TGameSA::IsBettingPhase(code)) << code;

    // Code 22 is no error by itself, so the change in the answer comes from the online link alone,
    // and it must go away again when that link returns.
    sa->OnSASLinkDown();
    EXPECT_TRUE(sa->IsErrorState(22)) << "the online system is down and the setting locks";
    sa->OnSASLinkUp();
    EXPECT_FALSE(sa->IsErrorState(22));

    // Dropping the fixture's link is enough to leave the automaton without a master: a healthy
    // code becomes an error and the three master values read -1.
    link.reset();   // no wheel
    EXPECT_TRUE(sa->IsErrorState(22));
    EXPECT_EQ(sa->MasterGameId(), -1);
    EXPECT_EQ(sa->MasterPhase(), -1);
    EXPECT_EQ(sa->MasterWinNumber(), -1);
}

TEST_F(StatusTextTest, UnloadRemovesTheAutomatonsHandlers)
{
    Load();
    sa->Unload();
    // Both actions are posted after Unload; a handler left behind would set its flag once Poll
    // hands them on.
    app->PostAction("OnGUIAfterGameDone", nullptr, wsfwk_sdl2::AHT_ANY);
    app->PostAction("SAS_LinkDown", nullptr, wsfwk_sdl2::AHT_ANY);
    Poll();
    EXPECT_FALSE(sa->IsGuiDone());
    EXPECT_FALSE(sa->IsOnlineLinkDown());
}

} // namespace
} // namespace satest
