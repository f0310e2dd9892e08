// The key permissions panel on a station application with the Firebird test database and the real
// key system: what each button stores for the key (read back on a connection of the test's own),
// what an operator who may grant only some rights sees and stores, copy and paste between two keys'
// panels, saving a key that is presented but not programmed, and nothing done outside a session.
#include "KeyPanelsFixture.h"

#include "fwk/app/TApplication.h"
#include "game/keys/AdminKeyCodes.h"
#include "game/keys/TAdminKey.h"
#include "gui/comp/TDBButton.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"
#include "lang/TLangMessages.h"
#include "menu/hostkeys/KeyRightsSession.h"
#include "menu/hostkeys/TKeyProperties.h"
#include "support/fwk/CapturedLog.h"
#include "support/gui/comp/PictureWindow.h"

#include <guichan/actionevent.hpp>

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hostkeystest {
namespace {

using hostkeys::KeyRightsSession;
using hostkeys::TKeyProperties;

// The panel with its messages noted.
class NotedPanel : public TKeyProperties {
public:
    NotedPanel(int key, gcn::Container* parent) : TKeyProperties(key, parent, 0, 0, 820, 1000) {}
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2);
        TKeyProperties::ShowMessage(title, line1, line2, timeoutMs);
    }
    std::vector<std::string> messages;
};

class KeyPermissions : public KeyPanelsTest {
protected:
    void TearDown() override
    {
        panels.clear();
        KeyPanelsTest::TearDown();
    }
    // The panel of the key, shown (its show hooks run) with one frame's logic.
    NotedPanel& Open(int key, const std::string& name = "Name")
    {
        panels.push_back(std::make_unique<NotedPanel>(key, &top));
        NotedPanel& panel = *panels.back();
        panel.SetKeyName(name);
        panel.Show();
        Pass();
        panel.logic();
        return panel;
    }
    static std::vector<int> Visible(TKeyProperties& panel)
    {
        std::vector<int> shown;
        for (const adminkeys::RightRow& row : adminkeys::kRightRows)
            if (panel.SwitchOf(row.position)->isVisible())
                shown.push_back(row.position);
        return shown;
    }
    std::vector<std::unique_ptr<NotedPanel>> panels;
};

TEST_F(KeyPermissions, EachButtonStoresItsTextForTheKey)
{
    // 48 characters; positions without a switch (0, 31, 38, 40) always 'n'; 39 stored although its
    // switch is hidden outside the bonus-spin layout.
    const struct {
        const char* id;
        const char* stored;
    } cases[] = {
        {"btn14", "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
        {"btn17", "nyyyyyyyyyyyyyyyyyyyyyyyyyyyyyynyyyyyynynyyyyyny"},
        {"btn22", "nyynynnnnnnnnnynnnnnnnnnnnnnnnnnnnyynnnnnnnnnnnn"},
        {"btn25", "nyyyynnnyynynnyynyyynnnnnnnynnnnnnyynnnnnnnnnnnn"},
        {"btn28", "nyyyynnnyynynnyynyyyyynnnnnynnnnnnyyynnnnnnnnnnn"},
        {"btn31", "nyyyynnnyyyynyyynyyyyynnnnnynnnnnnyyynnnnnnnnnnn"},
        {"btn34", "nyyyyyyyyyyyyyyyyyyyyyyyyyyyyynnynyyyynynyyyyynn"},
    };
    NotedPanel& panel = Open(3, "Three");
    EXPECT_EQ(panel.GetTitleLabel()->getCaption(), "PRIORITY SETTINGS FOR: Key 3, \"Three\"");
    EXPECT_FALSE(panel.SwitchOf(AR_BONUS_SPIN_SETUP)->isVisible()) << "hidden outside the bonus-spin layout";
    for (const auto& c : cases) {
        Press(panel, "btn14");   // from a known state
        Press(panel, c.id);
        panel.logic();
        Press(panel, "btnRepeat");
        EXPECT_EQ(Stored(3), c.stored) << c.id;
        EXPECT_EQ(keys->GetKeyRights(3), c.stored) << c.id;
        ASSERT_FALSE(panel.messages.empty());
        EXPECT_EQ(panel.messages.back(), std::string("Key 3  Three|SAVED!|KEY CODE: ") + kCode3) << c.id;
    }
    EXPECT_EQ(keys->GetKeyCode(3), kCode3) << "the code is stored again as it was";
}

TEST_F(KeyPermissions, ALesserOperatorSeesAndStoresOnlyWhatTheyMayGrant)
{
    // The operator may grant 1, 2, 13 and 29; key 4 holds 22 and 30, which the operator cannot see.
    KeyRightsSession::SetOperatorRights(Rights({1, 2, 13, AR_KEY_PROGRAM}));
    ASSERT_EQ(keys->SaveKey(4, kCode4, Rights({2, 22, AR_PROGRAM_MASTER_KEY}), 7, "Four"), 0);
    NotedPanel& panel = Open(4, "Four");
    EXPECT_EQ(Visible(panel), (std::vector<int>{1, 2, 13, AR_KEY_PROGRAM}));
    EXPECT_TRUE(panel.SwitchOf(2)->IsChecked());
    EXPECT_FALSE(panel.SwitchOf(22)->IsChecked()) << "a hidden switch is turned off";

    // Set All and Save in the same frame: the grant mask applies at the save.
    Press(panel, "btn17");
    Press(panel, "btnRepeat");
    std::string wanted(48, 'n');
    for (int p : {1, 2, 13, 22, static_cast<int>(AR_KEY_PROGRAM), static_cast<int>(AR_PROGRAM_MASTER_KEY)})
        wanted[static_cast<size_t>(p)] = 'y';
    EXPECT_EQ(Stored(4), wanted) << "granted positions from the switches, the others as stored";

    // Clear All by the same operator takes only what they may grant.
    Press(panel, "btn14");
    panel.logic();
    Press(panel, "btnRepeat");
    wanted = std::string(48, 'n');
    for (int p : {22, static_cast<int>(AR_PROGRAM_MASTER_KEY)})
        wanted[static_cast<size_t>(p)] = 'y';
    EXPECT_EQ(Stored(4), wanted);
}

TEST_F(KeyPermissions, TheMasterKeyKeepsKeyProgramAndMasterKeyWhileTheOperatorMayGrantThem)
{
    ASSERT_EQ(keys->SaveKey(1, "11-22-33-44-55-11", Rights({1}), 7, "One"), 0);
    NotedPanel& panel = Open(1, "One");
    Press(panel, "btn14");
    panel.logic();
    EXPECT_TRUE(panel.SwitchOf(AR_KEY_PROGRAM)->IsChecked());
    EXPECT_TRUE(panel.SwitchOf(AR_PROGRAM_MASTER_KEY)->IsChecked());
    Press(panel, "btnRepeat");
    EXPECT_EQ(Stored(1), Rights({AR_KEY_PROGRAM, AR_PROGRAM_MASTER_KEY}).substr(0, 48));

    // An operator without 30: its switch goes off and hidden, the stored 'y' stays.
    KeyRightsSession::SetOperatorRights(Rights({1, AR_KEY_PROGRAM}));
    panel.logic();
    EXPECT_FALSE(panel.SwitchOf(AR_PROGRAM_MASTER_KEY)->isVisible());
    Press(panel, "btnRepeat");
    EXPECT_EQ(Stored(1), Rights({AR_KEY_PROGRAM, AR_PROGRAM_MASTER_KEY}).substr(0, 48));
}

TEST_F(KeyPermissions, CupolaConfirmBringsGameContinueWhereItMayBeGranted)
{
    const struct {
        const char* name;
        std::string op;
        std::string stored;
        bool thirteen;   // stored afterwards
    } cases[] = {
        {"may grant 13", Rights({AR_KEY_PROGRAM, AR_PROGRAM_MASTER_KEY}), Rights({}), true},
        {"may not grant 13, stored off", Rights({AR_KEY_PROGRAM, AR_GAME_CONTINUE_CUPOLA}), Rights({}), false},
        {"may not grant 13, stored on", Rights({AR_KEY_PROGRAM, AR_GAME_CONTINUE_CUPOLA}), Rights({13}), true},
    };
    for (const auto& c : cases) {
        KeyRightsSession::SetOperatorRights(c.op);
        ASSERT_EQ(keys->SaveKey(3, kCode3, c.stored, 7, "Three"), 0);
        panels.clear();
        NotedPanel& panel = Open(3, "Three");
        panel.SwitchOf(AR_GAME_CONTINUE_CUPOLA)->SetChecked(true);
        Press(panel, "btnRepeat");
        const std::string stored = Stored(3);
        EXPECT_EQ(stored[AR_GAME_CONTINUE_CUPOLA], 'y') << c.name;
        EXPECT_EQ(stored[AR_GAME_CONTINUE], c.thirteen ? 'y' : 'n') << c.name;
    }
}

TEST_F(KeyPermissions, CopyAndPasteCarryTheSwitchesBetweenKeysWithoutStoring)
{
    NotedPanel& three = Open(3, "Three");
    Press(three, "btn23");   // Paste before any Copy
    EXPECT_EQ(three.GetRights(), std::string(48, 'n'));
    Press(three, "btn22");   // Preset 1
    Press(three, "btn20");   // Copy
    three.Hide();
    Pass();

    NotedPanel& four = Open(4, "Four");
    Press(four, "btn23");
    EXPECT_EQ(four.GetRights(), three.GetRights());
    EXPECT_EQ(Stored(3), std::string(adminkeys::kBlankRights)) << "nothing stored before Save";
    EXPECT_EQ(Stored(4), std::string(adminkeys::kBlankRights));
    EXPECT_EQ(actions->DrainNames(), (std::vector<std::string>{"HideIPs", "ShowIPs", "HideIPs"}));
}

TEST_F(KeyPermissions, AShortStoredTextLeavesTheLaterSwitchesAsTheyWere)
{
    NotedPanel& panel = Open(3, "Three");
    Press(panel, "btn17");
    ASSERT_EQ(keys->SaveKey(3, kCode3, std::string(20, 'n'), 7, "Three"), 0);
    panel.Refresh();
    EXPECT_FALSE(panel.SwitchOf(19)->IsChecked());
    EXPECT_TRUE(panel.SwitchOf(20)->IsChecked());
    EXPECT_TRUE(panel.SwitchOf(AR_RAM_CLEAR)->IsChecked());
}

TEST_F(KeyPermissions, SavingWhileAnUnprogrammedKeyIsPresentProgramsThatKey)
{
    NotedPanel& panel = Open(5, "Five");
    // No stored code and no key presented: refused, nothing stored.
    Press(panel, "btn25");
    Press(panel, "btnRepeat");
    EXPECT_EQ(panel.messages.back(), "Key 5  Five|ERROR SAVING!!!|KEY CODE: ");
    EXPECT_EQ(Stored(5), "<none>");

    Present(kStrangerValue);
    ASSERT_EQ(keys->GetKeyNumber(), TAdminKey::kUnknownOrMaster);
    Press(panel, "btnRepeat");
    EXPECT_EQ(panel.messages.back(), std::string("Key 5  Five|SAVED!|KEY CODE: ") + kStrangerCode);
    EXPECT_EQ(keys->GetKeyNumber(), 5) << "the present key became key 5";
    EXPECT_EQ(keys->GetKeyCode(5), kStrangerCode);
    EXPECT_EQ(Stored(5), "nyyyynnnyynynnyynyyynnnnnnnynnnnnnyynnnnnnnnnnnn");
}

// The operator activity log of a rights change: who changed them (the session's operator, not
// the key whose rights they are) and which went on and off; the present card that saves its own
// rights is neither taken out nor put in again in the log.
TEST_F(KeyPermissions, ARightsChangeIsLoggedWithWhoAndWhichRightsWentOnAndOff)
{
    KeyRightsSession::SetOperator("Key 1 - Boss");
    ASSERT_EQ(keys->SaveKey(3, kCode3, Rights({AR_PAY_IN, AR_PAY_OUT}), 2, "Three"), 0);
    ASSERT_EQ(Present(ValueOf({11, 22, 33, 44, 55, 66})), 1);
    ASSERT_EQ(keys->GetKeyNumber(), 3);
    stationtest::CapturedLog log;

    NotedPanel& panel = Open(3, "Three");
    panel.SetRights(Rights({AR_PAY_IN, AR_GAME_CONTINUE}));
    Press(panel, "btnRepeat");
    ASSERT_EQ(panel.messages.back(), std::string("Key 3  Three|SAVED!|KEY CODE: ") + kCode3);
    EXPECT_TRUE(keys->HasRight(AR_GAME_CONTINUE)) << "the present key holds its new rights";

    const std::string saved = "Key 3 (" + adminkeys::MaskKeyCode(kCode3) + ") was programmed by Key 1 - Boss: ";
    const std::string line = saved + "rights on: " + adminkeys::RightCaption(AR_GAME_CONTINUE) +
                             "; off: " + adminkeys::RightCaption(AR_PAY_OUT);
    EXPECT_EQ(log.Count(line), 1) << testing::PrintToString(log.Lines());
    EXPECT_EQ(log.LevelOf(line), TAdminKeySystem::kLogKeyInfo) << "an operator activity line";
    EXPECT_EQ(log.Count(") removed."), 0);
    EXPECT_EQ(log.Count(") was inserted."), 0);
    // Saved again unchanged: said so, once more, with nothing on or off.
    Press(panel, "btnRepeat");
    EXPECT_EQ(log.Count(saved + "rights unchanged"), 1);
}

TEST_F(KeyPermissions, OutsideASessionNothingShowsAndNothingIsStored)
{
    KeyRightsSession::ClearOperatorRights();
    NotedPanel& panel = Open(3, "Three");
    EXPECT_TRUE(Visible(panel).empty());
    for (const char* id : {"btn17", "btn22", "btn23", "btnRepeat"})
        Press(panel, id);
    EXPECT_EQ(panel.GetRights(), std::string(48, 'n'));
    EXPECT_TRUE(panel.messages.empty());
    EXPECT_EQ(Stored(3), std::string(adminkeys::kBlankRights));

    // An operator with every right but Key program is outside a session too.
    KeyRightsSession::SetOperatorRights(Rights({1, 2, AR_PROGRAM_MASTER_KEY}));
    Press(panel, "btn17");
    Press(panel, "btnRepeat");
    EXPECT_EQ(Stored(3), std::string(adminkeys::kBlankRights));
}

// The caption beside a switch, its two lines joined.
std::string Caption(const TDBButton& button)
{
    auto trimmedEnd = [](std::string text) {
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    };
    std::string text = trimmedEnd(button.GetCaptionLine1()->getCaption());
    const std::string second = trimmedEnd(button.GetCaptionLine2()->getCaption());
    return second.empty() ? text : text + " " + second;
}

TEST_F(KeyPermissions, TheGridHoldsEverySwitchInItsCellWithItsCaption)
{
    TKeyProperties panel(3, &top, 0, 0, 820, 1000);
    EXPECT_FALSE(panel.SwitchOf(AR_PANIC)->isVisible()) << "made hidden";
    const struct {
        int position;
        int column, row;
        const char* caption;
    } cases[] = {
        {AR_PAY_IN, 0, 0, "PayIN"},
        {AR_RESET_PERIODIC_COUNTER, 0, 4, "Reset Periodic Counter"},
        {AR_GAME_CONTINUE_CUPOLA, 1, 0, "Game Continue (cupola confirm)"},
        {AR_HOPPER_RECYCLER, 2, 5, "Hopper/Recycler control"},
        {AR_GAME_CONTROL, 2, 9, "Game Control"},
        {AR_GAME_CONTROL_PANEL, 3, 5, "Game Control"},
        {AR_REMOTE_ASSISTANCE_2, 3, 8, "Request remote Assistance 2"},
        {AR_RAM_CLEAR, 3, 11, "RAM CLEAR"},
        {AR_PANIC, 3, 12, "Panic"},
    };
    for (const auto& c : cases) {
        const TDBButton* button = panel.SwitchOf(c.position);
        ASSERT_NE(button, nullptr) << c.position;
        EXPECT_EQ(button->getX(), 20 + 190 * c.column + 130 + 5) << c.position;
        EXPECT_EQ(button->getY(), 80 + 60 * c.row) << c.position;
        EXPECT_EQ(Caption(*button), c.caption) << c.position;
    }
    for (int none : {0, 31, 38, 40, 48})
        EXPECT_EQ(panel.SwitchOf(none), nullptr) << none;
}

// On a panel of a 768-line screen the rows close up: every switch, Panic in the last row too, ends
// above Clear All and Set All (height - 120), which stand over the last column; the rows keep their
// order and do not touch.
TEST_F(KeyPermissions, OnAShortPanelTheRowsEndAboveTheFootButtons)
{
    for (int height : {700, 1000}) {
        SCOPED_TRACE(height);
        TKeyProperties panel(3, &top, 0, 0, 820, height);
        int lastBottom = 0;
        for (const adminkeys::RightRow& row : adminkeys::kRightRows) {
            const TDBButton* button = panel.SwitchOf(row.position);
            ASSERT_NE(button, nullptr) << row.position;
            lastBottom = std::max(lastBottom, button->getY() + button->getHeight());
        }
        EXPECT_LE(lastBottom, height - 120) << "the last row under the foot buttons";
        const int step = panel.SwitchOf(AR_RESET_PERIODIC_COUNTER)->getY() - panel.SwitchOf(AR_PERIODIC_COUNTER)->getY();
        EXPECT_GE(step, panel.SwitchOf(AR_PAY_IN)->getHeight() + 4) << "rows apart";
        EXPECT_EQ(step == 60, height == 1000) << "the full step where it fits";
    }
}

TEST_F(KeyPermissions, CaptionsFollowTheLanguageAndRamClearStaysEnglish)
{
    auto* lang = new TLangMessages();   // owned by the application
    lang->Register(app.get(), "LangMessages1", nullptr, -1);
    lang->AddLanguage(11, "English");
    lang->AddLanguage(41, "Other");
    lang->SetCurrentLanguage(11);
    for (int id : {1591, 1761, 1762, 626})
        lang->SetLanguageMessage(41, id, 0, "R" + std::to_string(id));
    struct LanguageBack {
        ~LanguageBack() { TPanelBase::SetMenuLanguage(-1); }
    } back;
    TPanelBase::SetMenuLanguage(11);
    NotedPanel& panel = Open(3);
    // The words follow the language ("RAM CLEAR" never does); the indented ones (41, 43, 37) keep
    // their words after the blanks that indent them.
    const struct {
        int position;
        const char* english;
        const char* other;
    } cases[] = {
        {AR_PAYMENT, "Payment", "R1591"},        {AR_BILLS, "Bills", "R1761"},
        {AR_COINS, "Coins", "R1762"},            {AR_KEY_PROGRAM, "Key program", "R626"},
        {AR_RAM_CLEAR, "RAM CLEAR", "RAM CLEAR"},
    };
    auto check = [&](bool other) {
        for (const auto& c : cases) {
            const TDBButton& button = *panel.SwitchOf(c.position);
            std::string words = Caption(button);
            words.erase(0, words.find_first_not_of(' '));
            EXPECT_EQ(words, other ? c.other : c.english) << c.position;
        }
    };
    check(false);
    TPanelBase::SetMenuLanguage(41);
    panel.SetCaptions();
    check(true);
}

// The grid as the attendant sees it (an operator who may grant everything but "Program MasterKey"
// and "Panic"): written as a picture for a person to look at; "Bonus Spin Setup" shows only on its
// own layout, "Panic" not for this operator.
TEST_F(KeyPermissions, TheGridPictureWithTheBonusSwitchOnlyOnItsLayout)
{
    guitest::PictureWindow window(screen, 820, 1000);
    ASSERT_TRUE(window.Ok());
    struct LayoutBack {
        int32_t layout = LayoutVariant;
        ~LayoutBack() { LayoutVariant = layout; }
    } back;
    for (const int layout : {0, 4}) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        LayoutVariant = layout;
        panels.clear();
        TPanelBase::ResetShared();
        std::string operatorRights = adminkeys::kFullRights;
        operatorRights[AR_PROGRAM_MASTER_KEY] = 'n';
        operatorRights[AR_PANIC] = 'n';
        KeyRightsSession::SetOperatorRights(operatorRights);
        NotedPanel& panel = Open(3, "Three");
        Press(panel, "btn17");   // Set All: every switch on
        panel.logic();
        clock.Advance(2000);   // past the fade-in
        EXPECT_EQ(panel.SwitchOf(AR_BONUS_SPIN_SETUP)->isVisible(), layout == 4);
        EXPECT_FALSE(panel.SwitchOf(AR_PANIC)->isVisible());
        for (int frame = 0; frame < 40; ++frame) {
            screen.canvas->Clear(guitest::Colour{0, 0, 0, 255});
            screen.gui.draw();
        }
        const guitest::Shot shot = screen.canvas->Capture();
        EXPECT_FALSE(shot.Save("key_permissions_layout" + std::to_string(layout)).empty());
        // Ink in the cell (caption and switch) of a shown right, none in that of a hidden one.
        auto inkIn = [&](int column, int row) {
            const SDL_Rect cell{20 + 190 * column, 80 + 60 * row, 190, 50};
            return guitest::InkBox(shot, shot.At(cell.x, cell.y), 8, &cell).w > 0;
        };
        EXPECT_TRUE(inkIn(0, 0)) << "PayIN";
        EXPECT_FALSE(inkIn(3, 3)) << "Program MasterKey, which this operator may not grant";
        EXPECT_FALSE(panel.SwitchOf(AR_PROGRAM_MASTER_KEY)->GetCaptionLine1()->isVisible());
        EXPECT_EQ(inkIn(3, 9), layout == 4) << "Bonus Spin Setup";
    }
}

} // namespace
} // namespace hostkeystest
