// The gaming machine setup panel on the Firebird test database (the coins setup's station: real key
// system, scripted money acceptor, the test game client): which rows each station variant gets, the
// option captions, how stored values find their options, the languages, the volume task's
// debounce on the time seam, the watched names, the captions after a language change, and pictures
// of the panel at the setup menu's sizes.
#include "CoinsFixture.h"

#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSlider.h"
#include "lang/TLangDescriptor.h"
#include "lang/TLangMessages.h"
#include "menu/machine/MachineOptions.h"
#include "menu/machine/TCoinsConfig.h"
#include "menu/machine/TMachineConfig.h"
#include "support/db/ChangeLogRows.h"
#include "support/gui/Screenshot.h"
#include "support/gui/comp/AppGlobalFont.h"

#include <guichan/actionevent.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace coinstest {
namespace {

using machine::TMachineConfig;

// Tests change settings, the scripted acceptor or the client first and build the panel afterwards,
// since rows and option lists are checked straight after construction. Build makes the panel with
// the current settings, and Open also shows it and runs one frame. A test that needs a second
// variant resets the panel, changes the setting and builds again.
class MachinePanel : public CoinsTest {
protected:
    // Runs after the shared station is up and before any panel exists, so the two languages and
    // the two settings are in place when a test builds its panel.
    void SetUp() override
    {
        CoinsTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // again here before app is used.
        if (IsSkipped())
            return;
        lang = new TLangMessages();
        // A failed ASSERT leaves SetUp and keeps the test body from running, so no test works with
        // a half-registered language table.
        ASSERT_EQ(lang->Register(app.get(), "LangMessages1", nullptr), 0);
        // Later tests rely on these ids: 11 and 22 must appear in this order in the language
        // selectors, and the caption test writes its messages for language 22.
        lang->AddLanguage(11, "English");
        lang->AddLanguage(22, "Romana");
        lang->SetCurrentLanguage(11);
        // With "0" the station gets the extra row behind GetClientDefineAudioSelector. A test that
        // wants the other variant stores "1" before it builds.
        StoreSetting("IS_SLOT", "0");
        // This is the old value the change log test expects in "75 -> 80".
        StoreSetting("PLAYBACK_VOLUME", "75");
    }
    // Also runs after a skipped or failed SetUp, hence the checks on app and IsSkipped before the
    // denomination is written back.
    void TearDown() override
    {
        // The panel was built on top and works with the application, so it is destroyed before the
        // base teardown runs.
        panel.reset();
        // The database is the binary's: the next tests get the denomination they start from.
        if (app && !IsSkipped())
            Denomination(1, 100);
        CoinsTest::TearDown();
    }
    // Assigning to the pointer constructs the new panel before it deletes the old one. Tests that
    // rebuild therefore call panel.reset() first, so that two panels never hang on the same
    // parent.
    TMachineConfig& Build()
    {
        panel = std::make_unique<TMachineConfig>(&top, 0, 0, 820, 1024);
        Flush();
        return *panel;
    }
    // Show, Pass and logic() run in that order, so a test gets the panel after one complete frame
    // and not in its state right after construction.
    TMachineConfig& Open()
    {
        // An existing panel is kept, which lets a test build one with its own size or settings and
        // still use Open to show it.
        if (!panel)
            Build();
        panel->Show();
        Pass();
        panel->logic();
        return *panel;
    }
    std::unique_ptr<TMachineConfig> panel;
    TLangMessages* lang = nullptr;   // owned by the application
};

// The two flags work independently. Kiosk mode adds the ticket price row, and IS_SLOT "0" adds the
// row behind GetClientDefineAudioSelector and moves the volume row from y 556 to 594.
TEST_F(MachinePanel, RowsOfEachStationVariant)
{
    const struct {
        bool kiosk;
        const char* isSlot;
        bool kioskRow, langByPlayer;
        int volumeY;
    } cases[] = {{false, "0", false, true, 594}, {true, "0", true, true, 594},
                 {false, "1", false, false, 556}, {true, "1", true, false, 556}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("kiosk ") + (c.kiosk ? "1" : "0") + ", IS_SLOT " + c.isSlot);
        // The old panel goes before the flags change, so the row count below belongs to one panel
        // built under one pair of flags.
        panel.reset();
        client->kioskMode = c.kiosk;
        StoreSetting("IS_SLOT", c.isSlot);
        Build();
        // A row that the variant lacks is a null selector, not a hidden one, so callers have to
        // test the pointer before using it. The y check below does the same.
        EXPECT_EQ(panel->GetKioskTicketMinPriceSelector() != nullptr, c.kioskRow);
        EXPECT_EQ(panel->GetClientDefineAudioSelector() != nullptr, c.langByPlayer);
        EXPECT_EQ(panel->GetPlaybackVolumeSelector()->getY(), c.volumeY);
        if (c.kioskRow) {
            EXPECT_EQ(panel->GetKioskTicketMinPriceSelector()->getY(), 366);
        }
        // The rows below the kiosk row keep their places.
        EXPECT_EQ(panel->GetDefLanguageSelector()->getY(), 480);
        // Without the two optional rows there are 32 selectors. A kiosk with IS_SLOT "0" has 34,
        // and a slot without kiosk mode has 32.
        EXPECT_EQ(panel->Selectors().size(), 32u + (c.kioskRow ? 1 : 0) + (c.langByPlayer ? 1 : 0));
        EXPECT_EQ(panel->GetCoinsConfig()->isVisible(), false) << "the coins setup starts hidden";
    }
}

TEST_F(MachinePanel, OptionListsAndTheirCaptions)
{
    // The currency is stored with spaces around it, and the captions below must come out as "1.000
    // EUR" without doubled or trailing blanks.
    app->CreateParam("BILL_CURRENCY", " EUR ", 1, "", "");
    TPanelBase::ResetShared();
    // At 100:1 the win limit option "10" is 10 x 1 x 100 / 100 = 10 cents and reads "0.10 EUR",
    // while "5000000" reads "50000.00 EUR".
    client->SetCoefficients(100, 1);   // 100 credits are one currency unit
    // Without kiosk mode the ticket price selector would be null, and the checks on it below would
    // dereference it.
    client->kioskMode = true;
    Build();
    auto caption = [](TStyleSlider* sel, const std::string& value) {
        for (int i = 0; i < sel->GetItemCount(); ++i)
            if (sel->GetItem(i).mValue == value)
                return sel->GetItem(i).mCaption;
        return std::string("<none>");
    };
    // Pay-in options hold whole currency units and are grouped with dots. The win limit options
    // below hold credits that are converted to money and shown with two decimals and no grouping.
    EXPECT_EQ(caption(panel->GetAttendantMaxPayInSelector(), "1000"), "1.000 EUR") << "the currency is trimmed";
    EXPECT_EQ(caption(panel->GetAttendantMaxPayInSelector(), "10000000"), "10.000.000 EUR");
    EXPECT_EQ(caption(panel->GetAttendantMaxPayInSelector(), "100"), "100 EUR");
    EXPECT_EQ(caption(panel->GetMaxCreditsSelector(), "999999999"), "999.999.999 Credits");
    EXPECT_EQ(caption(panel->GetMaxWinLimitSelector(), "10"), "0.10 EUR");
    EXPECT_EQ(caption(panel->GetMaxWinLimitSelector(), "5000000"), "50000.00 EUR");
    EXPECT_EQ(caption(panel->GetKioskTicketMinPriceSelector(), "0"), "0 Credits");
    EXPECT_EQ(caption(panel->GetBillChannelSelector(14), "0"), "REJECT");
    EXPECT_EQ(caption(panel->GetBillAccTypeSelector(), "17039360"), "BSCP Protocol");
    EXPECT_EQ(caption(panel->GetCoinSysTypeSelector(), "528384"), "YES");

    // The count together with the last caption catches an option lost or added anywhere in a list,
    // and also a list whose end has moved.
    const struct {
        TStyleSlider* sel;
        int count;
        const char* last;
    } lists[] = {{panel->GetAttendantMaxPayInSelector(), 37, "NO_LIMIT"},
                 {panel->GetMaxCreditsSelector(), 30, "NO_LIMIT"},
                 {panel->GetMaxWinLimitSelector(), 27, "NO_LIMIT"},
                 {panel->GetPayInAlarmSelector(), 20, "500.000 Credits"},
                 {panel->GetKioskTicketMinPriceSelector(), 54, "500.000 Credits"},
                 {panel->GetPlaybackVolumeSelector(), 16, "100"},
                 {panel->GetBillAccTypeSelector(), 6, "BSCP Protocol"},
                 {panel->GetBillChannelSelector(1), 25, "10.000.000 EUR"},
                 {panel->GetBillRecycleChannelSelector(), 10, "Channel 9"}};
    for (const auto& l : lists) {
        // This has to be an ASSERT: with a shorter list the index count - 1 in the next check
        // would lie outside it.
        ASSERT_EQ(l.sel->GetItemCount(), l.count) << l.last;
        EXPECT_EQ(l.sel->GetItem(l.count - 1).mCaption, l.last);
    }
}

TEST_F(MachinePanel, MoneyCaptionsCutToTheCent)
{
    // credits x money coefficient x 100 / credit coefficient, cut in integers.
    const struct {
        // The row with 29 credits guards the integer arithmetic: in doubles 0.29 x 100 is slightly
        // below 29, and cutting it would show 0.28. The row with credit coefficient 0 expects
        // "10.00 EUR", the same as a coefficient of 1, so zero must not reach the division.
        int64_t credits, creditCoefficient, moneyCoefficient;
        const char* shown;
    } cases[] = {{29, 100, 1, "0.29 EUR"}, {129, 1000, 1, "0.12 EUR"}, {10, 100, 1, "0.10 EUR"},
                 {7, 3, 1, "2.33 EUR"},    {10, 0, 1, "10.00 EUR"}};
    for (const auto& c : cases)
        EXPECT_EQ(machine::options::MoneyCaption(c.credits, c.creditCoefficient, c.moneyCoefficient, 2, "EUR"), c.shown)
            << c.credits << " credits at " << c.creditCoefficient << ":" << c.moneyCoefficient;
    // 999 and 1000 sit on either side of the first dot. The negative number shows that the sign
    // does not count as a digit when the groups of three are formed.
    EXPECT_EQ(machine::options::Grouped(999), "999");
    EXPECT_EQ(machine::options::Grouped(1000), "1.000");
    EXPECT_EQ(machine::options::Grouped(-1234567), "-1.234.567");
}

// A stored text is matched to an option when the panel is built, so the settings come first. The
// three cases are a value in the list, a second spelling of the same value, and a value the list
// does not have.
TEST_F(MachinePanel, StoredValuesFindTheirOptions)
{
    StoreSetting("PAY_IN_ALARM", "0");
    StoreSetting("PAY_OUT_ALARM", "123");
    StoreSetting("KIOSK_TICKET_MIN_PRICE", "700");
    client->kioskMode = true;
    // Both spellings of zero must land on the MUTE option. The panel is rebuilt for each, and the
    // checks after the loop use the one built with "00".
    for (const char* stored : {"0", "00"}) {
        panel.reset();
        StoreSetting("PLAYBACK_VOLUME", stored);
        Build();
        EXPECT_EQ(panel->GetPlaybackVolumeSelector()->GetItem(panel->GetPlaybackVolumeSelector()->GetValue()).mCaption,
                  "MUTE")
            << "stored " << stored;
    }
    EXPECT_EQ(panel->GetPayInAlarmSelector()->GetSelectedValue(), "0");
    EXPECT_EQ(panel->GetPayInAlarmSelector()->GetItem(panel->GetPayInAlarmSelector()->GetValue()).mCaption, "OFF");
    // A value no option holds joins the selector as an option of its own.
    EXPECT_EQ(panel->GetPayOutAlarmSelector()->GetItemCount(), 21);
    // The pay-out list has 21 entries here because "123" was added to it. It must also be the
    // selected one, so that the panel does not show a neighbouring amount in its place.
    EXPECT_EQ(panel->GetPayOutAlarmSelector()->GetSelectedValue(), "123");
    EXPECT_EQ(panel->GetKioskTicketMinPriceSelector()->GetSelectedId(), 700);

    // MUTE stores "00".
    TStyleSlider* volume = panel->GetPlaybackVolumeSelector();
    // The last pass of the loop left "00" stored. Stepping to 40 first makes the return to index 0
    // a real change, otherwise the check below would hold without anything being written.
    volume->SelectValue("40", 40);
    volume->SetIndex(0, true, true);
    EXPECT_EQ(volume->GetParam()->AsString(), "00");

    // Every kiosk option stores the amount its caption shows.
    TStyleSlider* kiosk = panel->GetKioskTicketMinPriceSelector();
    for (int i = 0; i < kiosk->GetItemCount(); ++i) {
        const TStyleSliderItem& item = kiosk->GetItem(i);
        // The caption is rebuilt from the stored text, so an option whose label and amount differ
        // fails here.
        EXPECT_EQ(item.mCaption, machine::options::Grouped(std::stoll(item.mValue)) + " Credits");
        // Text and id must be the same number, as with the stored "700" that was found above as id
        // 700.
        EXPECT_EQ(item.mValue, std::to_string(item.mId));
    }
}

// The expected list is taken from the language table itself, by walking the ids 0 to 49 upwards,
// so the test holds for whatever further languages are registered in that range.
TEST_F(MachinePanel, LanguagesOfTheTablesInRisingOrder)
{
    StoreSetting("DEF_LANGUAGE", "11");
    StoreSetting("MENU_LANGUAGE", "22");
    Build();
    std::vector<std::string> expected;
    // Ids without a descriptor are passed over. Captions are cut to three letters, so "English"
    // under id 11 is expected as "11 Eng".
    for (int id = 0; id < 50; ++id)
        if (TLangDescriptor* d = lang->GetDescriptor(id))
            expected.push_back(std::to_string(id) + " " + d->mCaption.substr(0, 3));
    for (TStyleSlider* sel : {panel->GetDefLanguageSelector(), panel->GetMenuLanguageSelector()}) {
        std::vector<std::string> got;
        for (int i = 0; i < sel->GetItemCount(); ++i)
            got.push_back(sel->GetItem(i).mValue + " " + sel->GetItem(i).mCaption);
        EXPECT_EQ(got, expected);
        // Two empty lists would also be equal, so the fixture's own two languages are looked up by
        // name as well.
        auto eng = std::find(got.begin(), got.end(), "11 Eng");
        auto rom = std::find(got.begin(), got.end(), "22 Rom");
        ASSERT_NE(eng, got.end());
        ASSERT_NE(rom, got.end());
        // Both iterators point into the same vector, so comparing them compares the positions in
        // the selector. The ASSERTs before it make sure that neither is the end.
        EXPECT_LT(eng, rom);
    }
}

// The steps fall at 0, 200 and 400 ms. At 600 ms a delay counted from the first step would already
// be over, so zero runs there prove that a new step starts the wait again.
TEST_F(MachinePanel, VolumeStepsApplyOnce500msAfterTheLast)
{
    Open();
    TStyleSlider* volume = panel->GetPlaybackVolumeSelector();
    ASSERT_TRUE(volume->mSound.empty()) << "stepping the volume plays no click";
    // The task is already queued when the panel opens, before any step. A step therefore has to
    // start its delay, not add the task.
    ASSERT_TRUE(app->IsTaskInQueue(panel->GetVolumeTask(), 0));
    for (int v : {30, 40, 50}) {
        volume->SelectValue(std::to_string(v), v);
        clock.Advance(200);
        app->ProcessTask(0);
    }
    EXPECT_EQ(panel->VolumeRuns(), 0) << "200 ms after the third step";
    // 200 + 299 = 499 ms after the third step, just inside the delay. The next 2 ms take it to
    // 501.
    clock.Advance(299);
    app->ProcessTask(0);
    EXPECT_EQ(panel->VolumeRuns(), 0);
    clock.Advance(2);
    app->ProcessTask(0);
    EXPECT_EQ(panel->VolumeRuns(), 1) << "500 ms after the third step";
    // Ten further delays pass without a second run, so one series of steps sets the volume once.
    clock.Advance(5000);
    app->ProcessTask(0);
    EXPECT_EQ(panel->VolumeRuns(), 1) << "the task pauses itself until the next step";
}

// The attendant's save of the audio volume is in the change log with the old and the new value and
// the attendant's key, and the station's line of the change names the attendant too.
TEST_F(MachinePanel, TheVolumeSaveIsLoggedUnderTheAttendant)
{
    // The rights text has one letter per right, and 'y' grants it, so this key holds them all. Key
    // 1 and its name are what the log lines below must show.
    ASSERT_EQ(keys->SaveKey(1, "12-255-0-9-30-41", std::string(51, 'y'), 6, "Demo Attendant"), 0);
    ASSERT_EQ(keys->KeyIn("12-255-0-9-30-41", ""), TAdminKeySystem::KEY_ACCEPTED);
    Open();
    TStyleSlider* volume = panel->GetPlaybackVolumeSelector();
    volume->SelectValue("80", 80);
    ASSERT_EQ(panel->SaveData(false), 0);
    Flush();
    std::vector<std::string> changes;
    // The setting has other rows in the log, such as the fixture's own store of 75, so the rows
    // that set 80 are picked out. Two of them would fail the comparison too, because the whole
    // vector is compared.
    for (const stationtest::ChangeLogRow& row : stationtest::ReadChangeLog("", "PLAYBACK_VOLUME"))
        if (row.newValue == "80")
            changes.push_back(row.oldValue + " -> " + row.newValue + " by " + row.changer);
    EXPECT_EQ(changes, std::vector<std::string>{"75 -> 80 by " + app->GetAppId() + " (Key 1 - Demo Attendant)"});
    // The step's 500 ms must have passed so that the delayed task has had its run. The line is
    // then counted once over step, save and task together.
    clock.Advance(501);
    app->ProcessTask(0);
    EXPECT_EQ(log->Count("Set Audio Volume to 80 by Key 1 - Demo Attendant"), 1);
}

// A change of a watched name asks for a restart. The payment rows are tried first, because the
// lock set by the device type at the end would hide a wrong lock from them.
TEST_F(MachinePanel, OnlyTheDeviceTypesAreWatched)
{
    Build();
    EXPECT_TRUE(app->TParamMan::IsWatched("BILL_ACC_TYPE"));
    EXPECT_TRUE(app->TParamMan::IsWatched("COIN_SYS_TYPE"));
    for (const char* name : {"MAX_CREDITS", "PAY_IN_ALARM", "BILL_3_VALUE", "PLAYBACK_VOLUME", "LOCK_IF_BIG_DOOR_OPEN"})
        EXPECT_FALSE(app->TParamMan::IsWatched(name)) << name;

    // Two different values are stored in a row, so at least one of the stores is a real change
    // whatever the database held before. The device type below is handled the same way.
    StoreSetting("PAY_IN_ALARM", "1000");
    StoreSetting("PAY_IN_ALARM", "0");
    EXPECT_FALSE(client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED)) << "a payment row";
    StoreSetting("COIN_SYS_TYPE", "0");
    StoreSetting("COIN_SYS_TYPE", "528384");
    EXPECT_TRUE(client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED));
}

// Both conditions must hold: a board with coins switched off hides the button, and so does a
// missing board with coins enabled.
TEST_F(MachinePanel, CoinsSetupButtonNeedsABoardAndCoinsEnabled)
{
    const struct {
        bool board;
        const char* coins;
        bool shown;
    } cases[] = {{true, "528384", true}, {true, "0", false}, {false, "528384", false}};
    for (const auto& c : cases) {
        panel.reset();
        acceptor->coinBoard = c.board;
        StoreSetting("COIN_SYS_TYPE", c.coins);
        Build();
        // Unlike Open, this runs no logic(), so the button must already be right from
        // construction, Show and Pass.
        panel->Show();   // shown, before a frame of its logic
        Pass();
        EXPECT_EQ(panel->GetCoinsSetupButton()->isVisible(), c.shown) << c.board << " " << c.coins;
    }
}

// Each listed message gets the text "R" and its id in language 22. A caption that starts with "R"
// was therefore fetched again after the change, and the number tells which message it used.
TEST_F(MachinePanel, LanguageChangeRenewsTitlesAndCaptions)
{
    Build();
    const int ids[] = {921, 1591, 1592, 1593, 1851, 1875, 1517, 795, 1518, 1525, 1821, 703, 704, 751, 1904, 753,
                       756, 1848, 1594, 1595, 1850, 1876, 1877, 1878, 1879, 1880, 685};
    for (int id : ids)
        lang->SetLanguageMessage(22, id, 0, "R" + std::to_string(id));
    // The language is set before the action is posted, so that whoever handles the action already
    // finds the new one.
    TPanelBase::SetMenuLanguage(22);
    app->PostAction("OnMenuLanguageChange", nullptr, wsfwk_sdl2::AHT_ANY);
    Pass();
    panel->SetCaptions();
    EXPECT_EQ(panel->GetTitleLabel()->getCaption(), "R921");
    // rfind with position 0 looks at the start of the text alone, so this is a starts-with test.
    // It leaves room for whatever the panel appends to the message.
    EXPECT_EQ(panel->GetPaymentTitle()->getCaption().rfind("R1591", 0), 0u);
    EXPECT_EQ(panel->GetCoinAcceptorTitle()->getCaption().rfind("R1851", 0), 0u);
    EXPECT_EQ(panel->GetLockPlatformTitle()->getCaption().rfind("R1875", 0), 0u);
    // All bill channels share message 1594, and the channel number follows it.
    EXPECT_EQ(panel->GetBillChannelSelector(14)->mpCaptionLine1->getCaption().rfind("R1594 14", 0), 0u);
    for (TStyleSlider* sel : panel->Selectors())
        EXPECT_EQ(sel->mpCaptionLine1->getCaption().rfind("R", 0), 0u) << sel->mpCaptionLine1->getCaption();
    EXPECT_EQ(panel->GetCoinsSetupButton()->GetCaption(), "R685");
    // The menu language is static in TPanelBase and outlives this panel, so it is put back for the
    // tests that follow.
    TPanelBase::SetMenuLanguage(-1);
}

// For each height the panel is built, drawn and saved as a picture, then its rectangles are
// compared pairwise. The pictures are for looking at; the pass or fail comes from the geometry.
TEST_F(MachinePanel, ShownPanelPictures)
{
    const guitest::AppGlobalFont font(16);
    ASSERT_TRUE(font.Ok());
    // Rows and buttons appear by right, so all the rights the panel asks for are granted before it
    // is built and the fullest layout is measured.
    keys->GrantSingleAccess(Rights({36, 37, 41, 42, 43}));
    // A coin board with coins enabled: the Coins Setup button shows.
    acceptor->coinBoard = true;
    StoreSetting("COIN_SYS_TYPE", "528384");
    // 768: the small cabinets' screen, where the left column's rows ran under Save and off the panel.
    for (int height : {1080, 768, 1024}) {
        panel.reset();
        TPanelBase::ResetShared();
        ASSERT_TRUE(screen.NewWindow(820, height));
        // Built here and not with Build, whose height is fixed at 1024. Open then finds this panel
        // and just shows it.
        panel = std::make_unique<TMachineConfig>(&top, 0, 0, 820, height);
        Flush();
        Open();
        clock.Advance(2000);
        for (int frame = 0; frame < 2; ++frame) {
            // The canvas is filled with magenta before each draw, so a place the panel leaves
            // unpainted stands out. The fill also wipes the first frame, so the captured picture
            // is the second one alone.
            screen.canvas->Clear(guitest::Colour{255, 0, 255, 255});
            screen.gui.draw();
        }
        const guitest::Shot shot = screen.canvas->Capture();
        // Save gives back an empty text when it could not write the picture, and the height in the
        // name keeps the three pictures apart.
        EXPECT_FALSE(shot.Save("machine_setup_" + std::to_string(height)).empty());
        // No selector row reaches into a section title.
        for (TStyleLabel* title : {panel->GetPaymentTitle(), panel->GetLanguageAudioTitle(),
                                   panel->GetBillAcceptorTitle(), panel->GetLockPlatformTitle()}) {
            const gcn::Rectangle t = title->getDimension();
            for (TStyleSlider* sel : panel->Selectors()) {
                const gcn::Rectangle s = sel->getDimension();
                EXPECT_FALSE(t.isIntersecting(s)) << title->getCaption() << " and the row at y " << s.y;
            }
        }
        // Every row and its caption lines on the panel, clear of Save and Exit and of the other rows'
        // captions.
        std::vector<std::pair<std::string, gcn::Rectangle>> captions;
        for (TStyleSlider* sel : panel->Selectors()) {
            const std::string name = sel->mpCaptionLine1->getCaption() + sel->mpCaptionLine2->getCaption();
            EXPECT_LE(sel->getY() + sel->getHeight(), height) << name;
            for (TStyleLabel* line : {sel->mpCaptionLine1, sel->mpCaptionLine2}) {
                // An unused caption line still has a rectangle but shows nothing, so it may lie
                // over other things.
                if (line->getCaption().empty())
                    continue;
                const gcn::Rectangle box = line->getDimension();
                EXPECT_LE(box.y + box.height, height) << name;
                for (TStyleButton2* button : {panel->GetSaveButton(), panel->GetExitButton()})
                    EXPECT_FALSE(box.isIntersecting(button->getDimension())) << name << " under " << button->GetCaption();
                for (const auto& [other, otherBox] : captions)
                    EXPECT_FALSE(box.isIntersecting(otherBox)) << name << " over " << other;
            }
            // The row's own lines are added after its checks. Added earlier, each line would meet
            // its own rectangle in the list and fail.
            for (TStyleLabel* line : {sel->mpCaptionLine1, sel->mpCaptionLine2})
                if (!line->getCaption().empty())
                    captions.emplace_back(name, line->getDimension());
            for (TStyleButton2* button : {panel->GetSaveButton(), panel->GetExitButton()})
                EXPECT_FALSE(sel->getDimension().isIntersecting(button->getDimension())) << name;
        }
        // The Coins Setup button (on 768 lines it lay over the Coins Enabled value) on the panel,
        // clear of every row, caption and of Save and Exit.
        TStyleButton2* coins = panel->GetCoinsSetupButton();
        // A hidden button would make the position checks below meaningless, so the test stops here
        // if it does not show.
        ASSERT_TRUE(coins->isVisible()) << height;
        const gcn::Rectangle c = coins->getDimension();
        EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.width <= 820 && c.y + c.height <= height) << height;
        for (TStyleSlider* sel : panel->Selectors()) {
            const std::string name = sel->mpCaptionLine1->getCaption() + sel->mpCaptionLine2->getCaption();
            EXPECT_FALSE(c.isIntersecting(sel->getDimension())) << height << ": Coins Setup over " << name;
            // By now the list holds the captions of all rows, so the button is compared with every
            // one of them.
            for (const auto& [other, box] : captions)
                EXPECT_FALSE(c.isIntersecting(box)) << height << ": Coins Setup over the caption " << other;
        }
        for (TStyleButton2* button : {panel->GetSaveButton(), panel->GetExitButton()})
            EXPECT_FALSE(c.isIntersecting(button->getDimension())) << height << ": Coins Setup over " << button->GetCaption();
    }
    // The refill warning stands left of the Coin Acceptor title (on the title's own row it was written
    // over it), inside the panel.
    const gcn::Rectangle coinTitle = panel->GetCoinAcceptorTitle()->getDimension();
    // The loop ends with height 1024, so the checks from here on measure that panel and not the
    // two before it.
    const gcn::Rectangle refill = panel->GetRefillModeLabel()->getDimension();
    EXPECT_FALSE(coinTitle.isIntersecting(refill));
    EXPECT_LE(refill.x + refill.width, panel->getWidth());
    // The overlaps the layout still has at y 670, kept as laid out and recorded in docs/limits.md for
    // a decision: should one of them move, this says the record is out of date.
    EXPECT_TRUE(coinTitle.isIntersecting(panel->GetFillRecyclerButton()->getDimension()));
    EXPECT_TRUE(coinTitle.isIntersecting(panel->GetEmptyToStackerButton()->getDimension()));
}

} // namespace
} // namespace coinstest
