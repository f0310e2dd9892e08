// The PIN dialog: typed sequences against what the attendant key system is asked, whether the
// dialog stays, and what the entry line shows; the PIN kept out of the log and forgotten once
// used; the comparison.
#include "MenuFixture.h"

#include "fwk/app/TAppModule.h"
#include "fwk/core/TActionHandler.h"
#include "game/keys/IAdminKeyCommands.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TPanelBase.h"
#include "lang/TLangMessages.h"
#include "menu/TPinDialog.h"

#include <guichan/actionevent.hpp>

namespace menutest {
namespace {

// A key system that grants everything and notes it. It is a module, so it can be registered with
// the application, and it also carries the command interface through which the dialog asks for
// access. The other methods give fixed answers.
class RecordingKeys : public wsfwk_sdl2::TAppModule, public IAdminKeyCommands {
public:
    int32_t Load(void*) override { return 0; }
    bool IsHandpayPending() const override { return false; }
    credit::Booking CommitPayoutForCommand(const std::string&, const credit::JoinedWork&) override { return {}; }
    void CancelPayout() override {}
    bool RefreshKeys() override { return true; }
    // Notes the rights text of each grant in order and reports 0. The tests compare this list, so
    // they see a second or an unwanted grant as well as a missing one.
    int GrantSingleAccess(const std::string& rights) override
    {
        granted.push_back(rights);
        return 0;
    }
    std::vector<std::string> granted;
};

class PinDialogTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the lines
        // below would go on with a fixture that was not fully set up.
        if (IsSkipped())
            return;
        keys = new RecordingKeys();
        // The key system goes in before the dialog is built, so it is there from the dialog's
        // first moment.
        ASSERT_EQ(keys->Register(app.get(), "AdminKeySystem1", keys), 0);
        dialog = std::make_unique<TPinDialog>(&top, 0, 0, 1920, 1080);
    }
    void TearDown() override
    {
        // The dialog was built on the fixture's top container, so it has to go before the base
        // class takes the fixture apart.
        dialog.reset();
        MenuFixture::TearDown();
    }
    // Presses the keys in order ("4" is "btn4"; other ids as they are).
    void Press(const std::vector<std::string>& ids)
    {
        // A single character is a digit key and gets the "btn" prefix; longer ids such as "btnPay"
        // pass unchanged. The events go straight to the dialog's handler and not through its
        // keypad buttons.
        for (const std::string& id : ids)
            dialog->action(gcn::ActionEvent(dialog.get(), id.size() == 1 ? "btn" + id : id));
    }
    // Lets a fade run out.
    void Settle()
    {
        // The first frame lets the dialog note the present time, the second one sees 250 ms gone
        // by.
        Frame();
        clock.Advance(250);
        Frame();
    }
    RecordingKeys* keys = nullptr;   // owned by the application
    std::unique_ptr<TPinDialog> dialog;
};

// A typed sequence and its outcome. An empty granted list means that the key system must not have
// been asked at all.
struct PinCase {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> granted;
    bool staysOpen;
    std::string entry;   // the entry line afterwards (while open)
};

void PrintTo(const PinCase& c, std::ostream* os) { *os << c.name; }

class PinSequences : public PinDialogTest, public ::testing::WithParamInterface<PinCase> {};

TEST_P(PinSequences, TypedAndConfirmed)
{
    const PinCase& c = GetParam();
    // Every row uses the same PIN and rights, so a row that grants must list exactly "yynyn": the
    // rights given to Open are handed on unchanged.
    dialog->Open("4711", "yynyn");
    Settle();
    Press(c.keys);
    Settle();
    EXPECT_EQ(keys->granted, c.granted);
    EXPECT_EQ(dialog->isVisible(), c.staysOpen);
    // The entry line is compared only while the dialog is open; rows that close it leave the text
    // empty and unchecked.
    if (c.staysOpen) {
        EXPECT_EQ(dialog->GetEntryText(), c.entry);
    }
    if (!c.staysOpen) {
        EXPECT_FALSE(dialog->IsArmed()) << "the PIN is forgotten once the dialog goes";
    }
}

// btnRepeat and btnSpin confirm, btnPay takes a digit back, btnClear and btnAutoSpin cancel.
// Typing 4 7 1 9, one back, then 1 gives 4711. A wrong confirm empties the entry: otherwise
// "WrongOnceThenRight" would compare 124711. Three empty confirms followed by two wrong ones still
// leave the dialog open, so only the two count towards the limit of three.
INSTANTIATE_TEST_SUITE_P(
    Menu, PinSequences,
    ::testing::Values(
        PinCase{"RightPin", {"4", "7", "1", "1", "btnRepeat"}, {"yynyn"}, false, ""},
        PinCase{"RightPinWithTheSpinKey", {"4", "7", "1", "1", "btnSpin"}, {"yynyn"}, false, ""},
        PinCase{"DigitsShowAsStars", {"4", "7", "1"}, {}, true, "***"},
        PinCase{"BackspaceTakesOneBack", {"4", "7", "1", "9", "btnPay", "1", "btnRepeat"}, {"yynyn"}, false, ""},
        PinCase{"BackspaceOnNothing", {"btnPay", "btnPay"}, {}, true, ""},
        PinCase{"WrongOnceThenRight", {"1", "2", "btnRepeat", "4", "7", "1", "1", "btnRepeat"}, {"yynyn"}, false, ""},
        PinCase{"WrongTwiceStaysOpen", {"1", "btnRepeat", "2", "btnRepeat"}, {}, true,
                "Invalid PIN, Please try again."},
        PinCase{"ThirdWrongCloses", {"1", "btnRepeat", "2", "btnRepeat", "3", "btnRepeat"}, {}, false, ""},
        PinCase{"LongerIsWrong", {"4", "7", "1", "1", "1", "btnRepeat"}, {}, true, "Invalid PIN, Please try again."},
        PinCase{"EmptyConfirmCountsNothing",
                {"btnRepeat", "btnRepeat", "btnRepeat", "1", "btnRepeat", "2", "btnRepeat"}, {}, true,
                "Invalid PIN, Please try again."},
        PinCase{"Cancel", {"4", "7", "btnClear"}, {}, false, ""},
        PinCase{"CancelWithTheAutoSpinKey", {"btnAutoSpin"}, {}, false, ""}),
    [](const ::testing::TestParamInfo<PinCase>& info) { return std::string(info.param.name); });

TEST_F(PinDialogTest, APinOpensTheMenuOnce)
{
    dialog->Open("4711", "yyy");
    Settle();
    Press({"4", "7", "1", "1", "btnRepeat"});
    Settle();
    ASSERT_EQ(keys->granted.size(), 1u);
    // Shown again without a new command: the old PIN no longer opens anything.
    dialog->SetVisible(true);
    // The same digits that were right a moment ago are typed again, and the count of grants must
    // stay at 1.
    Press({"4", "7", "1", "1", "btnRepeat"});
    EXPECT_EQ(keys->granted.size(), 1u);
}

TEST_F(PinDialogTest, ThePinNeverReachesTheLog)
{
    dialog->Open("90817", "yyy");
    Settle();
    // The first entry differs from the PIN in its last digit only, so writing it to the log would
    // give away nearly as much as the PIN itself. Both numbers are therefore searched for.
    Press({"9", "0", "8", "1", "6", "btnRepeat", "9", "0", "8", "1", "7", "btnRepeat"});
    EXPECT_EQ(app->Count("wrong PIN (attempt 1 of 3)"), 1);
    EXPECT_EQ(app->Count("90817"), 0);
    EXPECT_EQ(app->Count("90816"), 0);
}

TEST_F(PinDialogTest, TheKeypadsButtonsTypeTheSame)
{
    dialog->Open("4711", "yyy");
    Settle();
    // This goes through the keypad's own widgets instead of the dialog's handler. Typing 4 7 1 9,
    // one back and 1 leaves four digits, shown as four stars.
    for (const char* id : {"btn4", "btn7", "btn1", "btn9", "btnPay", "btn1"})
        dialog->GetKey(id)->Activate();
    EXPECT_EQ(dialog->GetEntryText(), "****");
    dialog->GetKey("btnRepeat")->Activate();
    EXPECT_EQ(keys->granted, (std::vector<std::string>{"yyy"}));
    // A hidden digit key types nothing, also from the player keyboard.
    dialog->Open("5", "y");
    Settle();
    dialog->GetKey("btn5")->setVisible(false);
    // The digit would be the right PIN, so the unchanged count of one grant shows that the hidden
    // key typed nothing and the confirm found an empty entry.
    Press({"5", "btnRepeat"});
    EXPECT_EQ(keys->granted.size(), 1u);
}

TEST_F(PinDialogTest, KeysWhileClosedDoNothing)
{
    // Open was not called, so there is no PIN to compare with and the keys must have no effect.
    Press({"1", "btnRepeat"});
    EXPECT_TRUE(keys->granted.empty());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(PinDialogTest, OpeningClosesTheMenu)
{
    int closes = 0;
    app->AddActionListener("HideAdminMenu",
                           new wsfwk_sdl2::TahLambda([&](const std::string&, void*) { ++closes; }),
                           wsfwk_sdl2::AHT_MAIN);
    dialog->Open("1", "y");
    // Open only asks for the menu to close; the request reaches the listener in the Pass that
    // follows the frame.
    Frame();
    app->Pass();
    EXPECT_EQ(closes, 1);
}

TEST_F(PinDialogTest, TheGrantIsLoggedWithItsOriginAndRightsButNeverThePin)
{
    // The third argument says who asked for the dialog. It must appear word for word in the log
    // line together with the rights, while the PIN may not appear in any line.
    dialog->Open("80604", "yyyn", "the command queue (sender 'BACKOFFICE_1')");
    Settle();
    Press({"8", "0", "6", "0", "4", "btnRepeat"});
    app->Pass();
    EXPECT_EQ(app->Count("operator menu access granted, requested by the command queue (sender 'BACKOFFICE_1'), "
                         "rights yyyn"),
              1);
    EXPECT_EQ(app->Count("80604"), 0);
    EXPECT_EQ(keys->granted, (std::vector<std::string>{"yyyn"}));
}

TEST_F(PinDialogTest, OpenWhileShownKeepsTheDigitsAndChecksThemAgainstTheNewPin)
{
    dialog->Open("111", "y");
    Settle();
    // "22" is wrong against 111 and counts as one failed attempt; the last 2 stays in the entry.
    // The second Open replaces the PIN and the rights but neither the digit nor the count, so a
    // single further 2 completes 22 and the new rights "n" are granted.
    Press({"2", "2", "btnRepeat", "2"});
    EXPECT_EQ(dialog->GetFailedAttempts(), 1);
    dialog->Open("22", "n");
    Settle();
    EXPECT_EQ(dialog->GetEntryText(), "*") << "no fresh start while visible";
    EXPECT_EQ(dialog->GetFailedAttempts(), 1);
    Press({"2", "btnRepeat"});
    EXPECT_EQ(keys->granted, (std::vector<std::string>{"n"}));
}

TEST_F(PinDialogTest, TheKeypadsCaptionsAreTheMenuLanguagesWhenBuilt)
{
    // The dialog made in SetUp already has its captions, so it is dropped and a new one is built
    // once the messages are in place.
    dialog.reset();
    auto* lang = new TLangMessages();
    ASSERT_EQ(lang->Register(app.get(), "LangMessages1", nullptr, -1), 0);
    lang->AddLanguage(11, "English");
    lang->AddLanguage(41, "Other");
    // The current language is set to 11 while the menu's is 41. The captions must follow the
    // menu's language, and the two differ here so that a mix-up would show.
    lang->SetCurrentLanguage(11);
    lang->SetLanguageMessage(41, 612, 0, "Abbrechen");
    lang->SetLanguageMessage(41, 609, 0, "Gut");
    const int saved = TPanelBase::GetMenuLanguage();
    TPanelBase::SetMenuLanguage(41);
    dialog = std::make_unique<TPinDialog>(&top, 0, 0, 1920, 1080);
    // The menu language is static and would carry over into later tests, so it is put back at
    // once. The captions checked below must then still be the ones taken while the dialog was
    // built.
    TPanelBase::SetMenuLanguage(saved);
    EXPECT_EQ(dialog->GetKey("btnClear")->GetCaption(), "Abbrechen");
    EXPECT_EQ(dialog->GetKey("btnRepeat")->GetCaption(), "Gut");
    EXPECT_EQ(dialog->GetKey("btnClear")->mClickSound, "menu_back.wav");
    EXPECT_EQ(dialog->GetKey("btnRepeat")->mClickSound, "menu_validate.wav");
    EXPECT_EQ(dialog->GetKey("btn5")->mClickSound, "button_press.wav");
    EXPECT_EQ(dialog->GetKey("btn5")->GetImageNormal(), TPanelBase::GetBigButtonImages().normal);
    // The comparison above would also hold for two null pointers, so the image has to be shown to
    // exist as well.
    EXPECT_NE(dialog->GetKey("btn5")->GetImageNormal(), nullptr);
}

TEST(PinComparison, SameLengthAndCharacters)
{
    EXPECT_TRUE(TPinDialog::SamePin("4711", "4711"));
    EXPECT_FALSE(TPinDialog::SamePin("4711", "4712"));
    EXPECT_FALSE(TPinDialog::SamePin("4711", "47110"));
    EXPECT_FALSE(TPinDialog::SamePin("", "0"));
    // "\000" is a complete octal escape, so the text is '1', a zero byte and '2', and the length
    // of 3 keeps what follows the zero. A comparison that stops at the zero byte would call the
    // two texts of the last line equal.
    EXPECT_TRUE(TPinDialog::SamePin(std::string("1\0002", 3), std::string("1\0002", 3)));
    EXPECT_FALSE(TPinDialog::SamePin(std::string("1\0002", 3), std::string("1\0003", 3)));
}

} // namespace
} // namespace menutest
