// The key programming panel with the real key system and the Firebird test database: a new key
// programmed, renamed and given rights while keys are swapped at the reader and the menu stays
// open; what each key state shows; deleting; leaving; and the bounds of a session (its right, its
// key-less time, the lock-out, the rights a new key gets, no key stored over another).
#include "KeyPanelsFixture.h"

#include "game/keys/TAdminKey.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "menu/hostkeys/KeyRightsSession.h"
#include "menu/hostkeys/TKeyProgramm.h"
#include "menu/hostkeys/TKeyProperties.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hostkeystest {
namespace {

using hostkeys::TKeyProgramm;

const char* const kMasterCode = "21-22-23-24-25-26";
const uint64_t kMasterValue = 0x00001A1918171615ULL;   // 21-22-23-24-25-26

class NotedProgramm : public TKeyProgramm {
public:
    explicit NotedProgramm(gcn::Container* parent) : TKeyProgramm(parent, 0, 0, 820, 600) {}
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2);
        TKeyProgramm::ShowMessage(title, line1, line2, timeoutMs);
    }
    std::string Last() const { return messages.empty() ? "" : messages.back(); }
    std::vector<std::string> messages;
};

class KeyProgramming : public KeyPanelsTest {
protected:
    void SetUp() override
    {
        KeyPanelsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        hostkeys::KeyRightsSession::ClearOperatorRights();
        ASSERT_EQ(keys->SaveKey(1, kMasterCode, adminkeys::kFullRights, 2, "Boss"), 0);
    }
    void TearDown() override
    {
        panel.reset();
        KeyPanelsTest::TearDown();
    }
    // The panel shown with the key present, then one frame.
    void Open()
    {
        panel = std::make_unique<NotedProgramm>(&top);
        panel->Show();
        Pass();
        Frame();
    }
    void Frame()
    {
        Pass();
        panel->logic();
    }
    std::string Code() const { return panel->GetCodeField()->getCaption(); }
    std::string Name() const { return panel->GetNameField()->getText(); }
    std::unique_ptr<NotedProgramm> panel;
};

TEST_F(KeyProgramming, ANewKeyIsProgrammedRenamedAndGivenRightsWhileTheMenuStaysOpen)
{
    Present(kMasterValue);
    ASSERT_EQ(keys->GetKeyNumber(), 1);
    actions->Drain();
    Open();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->GetTitleLabel()->getCaption(), "Key programming utility - operating with key Boss");

    // The operator's key out: the menu's key actions are off, the notice shows.
    Remove();
    Frame();
    EXPECT_TRUE(actions->DrainNames().empty()) << "OnAdminKeyOut and HideAdminMenu are dropped";
    EXPECT_TRUE(panel->GetNotice()->isVisible());

    // A new key: the lowest empty slot (2) is offered with the presented code and "User Key".
    Present(kStrangerValue);
    Frame();
    EXPECT_EQ(panel->GetSelectedSlot(), 1);
    EXPECT_TRUE(panel->GetProgramButton(2)->isVisible());
    EXPECT_EQ(Code(), kStrangerCode);
    EXPECT_EQ(Name(), "User Key");
    EXPECT_FALSE(panel->GetNameField()->isEnabled());
    EXPECT_FALSE(panel->GetDeleteButton()->isVisible());

    Press(*panel, "btnRepeat");
    EXPECT_EQ(panel->Last(), std::string("Key 2  User Key|PROGRAMMED!|KEY CODE: ") + kStrangerCode);
    EXPECT_EQ(Stored(2, "_CODE"), kStrangerCode);
    EXPECT_EQ(Stored(2), "nyyyyyyyyyyyyyyyyyyyyyyyyyyyyyynyyyyyynynyyyyyny")
        << "every right the permissions panel offers but 46";
    EXPECT_EQ(keys->GetKeyNumber(), 2);

    // Renamed with the key present.
    Frame();
    EXPECT_TRUE(panel->GetDeleteButton()->isVisible());
    panel->GetNameField()->SetText("Cashier");
    Press(*panel, "btnRepeat");
    EXPECT_EQ(panel->Last(), std::string("Key 2  Cashier|PROGRAMMED!|KEY CODE: ") + kStrangerCode);
    EXPECT_EQ(Stored(2, "_DESC"), "Cashier");
    EXPECT_EQ(Stored(2), "nyyyyyyyyyyyyyyyyyyyyyyyyyyyyyynyyyyyynynyyyyyny") << "a rename keeps the rights";

    // Its rights: EDIT opens its permissions panel; this panel ignores everything meanwhile.
    Press(*panel, "btn14");
    Pass();
    hostkeys::TKeyProperties* rights = panel->GetPermissions(2);
    ASSERT_TRUE(rights->isVisible());
    EXPECT_EQ(rights->GetTitleLabel()->getCaption(), "PRIORITY SETTINGS FOR: Key 2, \"Cashier\"");
    Press(*panel, "btnClear");
    EXPECT_TRUE(panel->isVisible());
    Press(*rights, "btn22");   // Preset 1
    Press(*rights, "btnRepeat");
    EXPECT_EQ(Stored(2), "nyynynnnnnnnnnynnnnnnnnnnnnnnnnnnnyynnnnnnnnnnnn");
    rights->SetVisible(false);
    Pass();
    EXPECT_EQ(actions->DrainNames(), std::vector<std::string>{"HideIPs"})
        << "the key's way out and in after its rights changed is dropped while the panel shows";

    // Leaving with a key present and a master-permission key stored; the key actions are back.
    Press(*panel, "btnClear");
    Frame();
    Pass();
    EXPECT_EQ(hostkeys::KeyRightsSession::OperatorRights(), "") << "the session ended";
    Remove();
    Pass();
    EXPECT_EQ(actions->DrainNames(), (std::vector<std::string>{"OnAdminKeyOut", "HideAdminMenu"}));
}

TEST_F(KeyProgramming, EditingAnotherKeysRightsKeepsThatKeysName)
{
    ASSERT_EQ(keys->SaveKey(2, kStrangerCode, adminkeys::kFullRights, 2, "Cashier"), 0);
    Present(kMasterValue);
    ASSERT_EQ(keys->GetKeyNumber(), 1);
    Open();
    ASSERT_EQ(Name(), "Boss") << "the name field shows the present key";

    Press(*panel, "btn14");   // EDIT of slot 2 while key 1 is present
    Pass();
    hostkeys::TKeyProperties* rights = panel->GetPermissions(2);
    ASSERT_TRUE(rights->isVisible());
    EXPECT_EQ(rights->GetTitleLabel()->getCaption(), "PRIORITY SETTINGS FOR: Key 2, \"Cashier\"");
    Press(*rights, "btn22");   // Preset 1
    Press(*rights, "btnRepeat");
    EXPECT_EQ(Stored(2), "nyynynnnnnnnnnynnnnnnnnnnnnnnnnnnnyynnnnnnnnnnnn");
    EXPECT_EQ(Stored(2, "_DESC"), "Cashier") << "key 2 is not renamed after the present key";
    EXPECT_EQ(Stored(1, "_DESC"), "Boss");
}

TEST_F(KeyProgramming, EachKeyStateShowsItsSlotAndFields)
{
    keys->DeleteKey(4);
    keys->LoadKey(4);
    Present(kMasterValue);
    ASSERT_EQ(keys->GetKeyNumber(), 1);
    Open();
    // The name's caption stands inside the panel, left of its field (it began 40 pixels left of
    // the panel, cut).
    const TStyleLabel* nameCaption = panel->GetNameField()->GetCaptionLabel();
    ASSERT_NE(nameCaption, nullptr);
    EXPECT_GE(nameCaption->getX(), 0);
    EXPECT_LE(nameCaption->getX() + nameCaption->getWidth(), panel->GetNameField()->getX());
    Remove();
    // No key: slots 1 and 3 programmed.
    Press(*panel, "btn15");   // slot 2
    Frame();
    EXPECT_EQ(Code(), "SLOT 2 EMPTY");
    EXPECT_EQ(Name(), "SLOT 2 EMPTY");
    EXPECT_FALSE(panel->GetDeleteButton()->isVisible());
    Press(*panel, "btn18");   // slot 3
    Frame();
    EXPECT_EQ(Code(), kCode3);
    EXPECT_EQ(Name(), "Three");
    EXPECT_TRUE(panel->GetDeleteButton()->isVisible());
    EXPECT_TRUE(panel->GetEditButton(3)->isVisible());
    EXPECT_FALSE(panel->GetEditButton(1)->IsActive()) << "the master key's rights are not edited here";

    // A programmed key is selected on every pass.
    Present(ValueOf({11, 22, 33, 44, 55, 66}));
    Press(*panel, "btn15");
    Frame();
    EXPECT_EQ(panel->GetSelectedSlot(), 2);
    EXPECT_EQ(Code(), kCode3);

    // Every slot full: an unprogrammed key is offered nothing and stored nowhere.
    for (int k = 2; k <= 10; ++k) {
        if (keys->GetKeyCode(k).empty()) {
            ASSERT_EQ(keys->SaveKey(k, "30-31-32-33-34-" + std::to_string(40 + k), adminkeys::kBlankRights, 2, "K"), 0);
        }
    }
    Remove();
    Present(kStrangerValue);
    Frame();
    for (int k = 1; k <= 10; ++k)
        EXPECT_FALSE(panel->GetProgramButton(k)->isVisible()) << k;
    const int selected = panel->GetSelectedSlot() + 1;
    const std::string before = keys->GetKeyCode(selected);
    Press(*panel, "btnRepeat");
    EXPECT_EQ(panel->Last(), "|No free key slot|");
    EXPECT_EQ(Stored(selected, "_CODE"), before);
}

// The panel tells the way for the key state of the moment: a new key is offered only once the
// present one is off the reader, and a key's rights open with EDIT under it. A touch on an empty
// slot, which the present key's slot takes back at once, tells the same way.
TEST_F(KeyProgramming, ThePanelTellsTheWayToANewKeyAndToAKeysRights)
{
    Present(kMasterValue);
    Open();
    const auto line = [&](int n) { return panel->GetHowToLine(n)->getCaption(); };
    EXPECT_EQ(line(0), "To program a new key, take this key off the reader, then lay the new key on it.");
    EXPECT_EQ(line(1), "EDIT under a key opens its rights (the master key's are fixed).");
    for (int n = 0; n < 2; ++n)
        EXPECT_TRUE(panel->GetHowToLine(n)->isVisible()) << n;

    Press(*panel, "btn15");   // slot 2, empty
    Frame();
    EXPECT_EQ(panel->Last(), "Key 2: SLOT 2 EMPTY|To program a new key, take the present key off the reader,|then lay "
                             "the new key on it and press PROGRAM.");
    EXPECT_EQ(panel->GetSelectedSlot(), 0) << "the present key's slot";
    const size_t told = panel->messages.size();
    Press(*panel, "btn18");   // slot 3 holds a key
    Frame();
    EXPECT_EQ(panel->messages.size(), told) << "a slot with a key says nothing";

    Remove();
    Frame();
    EXPECT_EQ(line(0), "To program a new key, lay it on the reader.");
    Present(kStrangerValue);
    Frame();
    EXPECT_TRUE(panel->GetProgramButton(2)->isVisible());
    EXPECT_EQ(line(0), "New key: press PROGRAM to store it as Key 2.");

    // The master key alone: its rights are fixed, a new key's open once it is programmed.
    Remove();
    for (int k : {3, 4}) {
        keys->DeleteKey(k);
        keys->LoadKey(k);
    }
    Frame();
    EXPECT_EQ(line(1), "A key's rights open with EDIT under it once it is programmed.");
}

TEST_F(KeyProgramming, DeletingFollowsTheMasterKeyPermission)
{
    ASSERT_EQ(keys->SaveKey(5, "50-51-52-53-54-55", Rights({AR_KEY_PROGRAM, AR_PROGRAM_MASTER_KEY}), 2, "Five"), 0);
    // An operator with "Key program" but without "Program MasterKey".
    ASSERT_EQ(keys->SaveKey(6, "60-61-62-63-64-65", Rights({AR_KEY_PROGRAM}), 2, "Six"), 0);
    Present(ValueOf({60, 61, 62, 63, 64, 65}));
    Open();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->GetDeleteAllButton()->isVisible());
    Press(*panel, "btnChip");
    EXPECT_TRUE(panel->messages.empty()) << "Delete ALL is not offered";
    Remove();
    Press(*panel, "btn24");   // slot 5
    Frame();
    Press(*panel, "btn0");
    EXPECT_EQ(panel->Last(), "FORBIDDEN||You need to have MASTER KEY permission to delete this key.");
    EXPECT_EQ(Stored(5, "_CODE"), "50-51-52-53-54-55");
    Press(*panel, "btn18");   // slot 3, without right 30
    Frame();
    Press(*panel, "btn0");
    EXPECT_EQ(panel->Last(), "Key 3,  Three||DELETED!");
    EXPECT_EQ(keys->GetKeyCode(3), "");
}

TEST_F(KeyProgramming, LeavingNeedsAKeyAndAMasterPermissionKeyStored)
{
    Present(kMasterValue);
    ASSERT_EQ(keys->GetKeyNumber(), 1);
    Open();
    // The master key loses 30: no master-permission key is stored.
    ASSERT_EQ(keys->SaveKey(1, kMasterCode, Rights({AR_KEY_PROGRAM}), 2, "Boss"), 0);
    Press(*panel, "btnClear");
    EXPECT_EQ(panel->Last(), "WARNING|You can not leave KeyProgram menu until at least one key has permissions "
                             "for|\"Key Program\" and \"Program MasterKey\".");
    ASSERT_EQ(keys->SaveKey(1, kMasterCode, adminkeys::kFullRights, 2, "Boss"), 0);
    Remove();
    Frame();
    Press(*panel, "btnClear");
    EXPECT_EQ(panel->Last(), "INFORMATION||Please insert at least one key, to exit from this menu.");
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(KeyProgramming, ASessionNeedsKeyProgramAndEndsAfterAMinuteWithoutAKey)
{
    // A key without "Key program": the panel goes, nothing is switched off.
    Present(ValueOf({11, 22, 33, 44, 55, 66}));
    ASSERT_EQ(keys->GetKeyNumber(), 3);
    actions->Drain();
    Open();
    Frame();
    EXPECT_FALSE(panel->isVisible() && !panel->IsHiding()) << "hidden again";
    Remove();
    Pass();
    EXPECT_EQ(actions->DrainNames(), (std::vector<std::string>{"OnAdminKeyOut", "HideAdminMenu"}));
    Press(*panel, "btnRepeat");
    EXPECT_TRUE(panel->messages.empty());

    // With it: a minute without any key ends the session.
    panel.reset();
    Present(kMasterValue);
    actions->Drain();
    Open();
    Remove();
    Frame();
    clock.Advance(TKeyProgramm::kKeylessMs - 1);
    Frame();
    EXPECT_NE(hostkeys::KeyRightsSession::OperatorRights(), "");
    clock.Advance(1);
    Frame();
    EXPECT_EQ(hostkeys::KeyRightsSession::OperatorRights(), "") << "the session ended";
    Present(kMasterValue);
    Pass();
    EXPECT_EQ(actions->DrainNames(), (std::vector<std::string>{"OnAdminKeyIn"})) << "key actions on again";
}

TEST_F(KeyProgramming, ANewKeyGetsOnlyWhatTheOperatorMayGrant)
{
    // An operator with "Key program" and a few rights, without "Program MasterKey".
    ASSERT_EQ(keys->SaveKey(6, "60-61-62-63-64-65", Rights({1, 2, AR_KEY_PROGRAM}), 2, "Six"), 0);
    Present(ValueOf({60, 61, 62, 63, 64, 65}));
    Open();
    Remove();
    Present(kStrangerValue);
    Frame();
    ASSERT_TRUE(panel->GetProgramButton(2)->isVisible());
    Press(*panel, "btnRepeat");
    EXPECT_EQ(Stored(2), Rights({1, 2}).substr(0, 48)) << "neither 29 nor 30 from an operator without 30";

    // The offered code presented again and again never locks key detection out.
    for (int i = 0; i < 12; ++i) {
        Remove();
        keys->DeleteKey(2);
        keys->LoadKey(2);
        Frame();
        Present(kStrangerValue);
        EXPECT_EQ(keys->GetKeyNumber(), TAdminKey::kUnknownOrMaster) << "presentation " << i;
        Frame();
    }
    EXPECT_TRUE(keys->IsEnabled());

    // Any other unknown code still counts: a run of strangers locks key detection out.
    int presented = 0;
    while (keys->IsEnabled() && presented < 20) {
        Remove();
        ++presented;
        Present(kStrangerValue + (static_cast<uint64_t>(presented) << 40));
    }
    EXPECT_FALSE(keys->IsEnabled()) << "after " << presented << " other unknown codes";
}

TEST_F(KeyProgramming, ARenameOfTheMasterKeyKeepsItsRights)
{
    Present(kMasterValue);
    ASSERT_EQ(keys->GetKeyNumber(), 1);
    Open();
    panel->GetNameField()->SetText("Chief");
    Press(*panel, "btnRepeat");
    EXPECT_EQ(panel->Last(), std::string("Key 1  Chief|PROGRAMMED!|KEY CODE: ") + kMasterCode);
    const std::string stored = Stored(1);
    EXPECT_EQ(stored[AR_KEY_PROGRAM], 'y');
    EXPECT_EQ(stored[AR_PROGRAM_MASTER_KEY], 'y');
    EXPECT_EQ(Stored(1, "_DESC"), "Chief");

    // No key and an empty slot: refused, nothing stored.
    Remove();
    Press(*panel, "btn15");
    Frame();
    Press(*panel, "btnRepeat");
    EXPECT_EQ(panel->Last(), "Key 2  SLOT 2 EMPTY|ERROR PROGRAMMING!!!|KEY CODE: ");
    EXPECT_EQ(Stored(2, "_CODE"), "<none>");
}

} // namespace
} // namespace hostkeystest
