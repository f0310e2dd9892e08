// The menu's own pieces: the checksum lines of the attendant menu and their refresh, the menu's
// language, the keyboard read from its layout file, and where the popup box goes and for how long.
#include "MenuFixture.h"

#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/TPanelBase.h"
#include "menu/keyboard/TKeyboard.h"
#include "fwk/util/ImageCache.h"
#include "menu/TMenuPopupBox.h"
#include "menu/TPanelMenu.h"
#include "menu/money/TPayoutPanel.h"
#include "game/credit/IAttendantLedger.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/gui/Resources.h"

#include <guichan/actionevent.hpp>

#include <fstream>

namespace menutest {
namespace {

// One row of the integrity check table: three parameter values put in before the check and the two
// texts the menu must show after it. A nullptr leaves that parameter uncreated, which is a
// different case from an empty or "0" value.
struct ChecksumCase {
    const char* name;
    const char* mode;   // nullptr: not set
    const char* last;
    const char* core;   // nullptr: not set (made from the last seen one)
    std::string checksum;
    std::string state;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of a dump of the struct's bytes.
void PrintTo(const ChecksumCase& c, std::ostream* os) { *os << c.name; }

class ChecksumLines : public MenuFixture, public ::testing::WithParamInterface<ChecksumCase> {};

TEST_P(ChecksumLines, FollowTheIntegrityCheck)
{
    const ChecksumCase& c = GetParam();
    TPanelMenu panel(&top, 0, 0, 820, 710);
    // The panel above already exists when the parameters are created, so the expected lines cannot
    // rest on values read in its constructor; they have to be picked up afterwards.
    if (c.mode != nullptr)
        app->CreateParam("DO_INTEGRITY_CHECK", c.mode, 2, "", "");
    app->CreateParam("MD5_LAST", c.last, 8, "", "");
    if (c.core != nullptr)
        app->CreateParam("MD5_CORE", c.core, 8, "", "");
    // The action is only queued here. The Pass on the next line delivers it, and without that the
    // panel would not yet have reacted when its texts are read.
    app->PostAction("OnIntegrityCheck", nullptr, wsfwk_sdl2::AHT_ANY);
    app->Pass();
    EXPECT_EQ(panel.GetShownChecksum(), c.checksum);
    EXPECT_EQ(panel.GetShownChecksumState(), c.state);
}

// Two different checksums; the rows only need to know whether the last and the stored one are
// equal. The text shown is built from the last one, so kA is expected even where kB is stored.
const char* const kA = "900150983cd24fb0d6963f7d28e17f72";
const char* const kB = "d16fb36f0911f878998c136191af705e";

// "Changed" pairs kA with kB and still shows kA, with the state FAILED. "NothingStoredYet" has no
// stored value to differ from and so counts as OK. With the check off or not set the state line
// stays empty, although kA and kB differ there too. The row names become part of the test names,
// so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Menu, ChecksumLines,
    ::testing::Values(ChecksumCase{"Off", "0", kA, kB, "MD5: Integrity check disabled!", ""},
                      ChecksumCase{"NotSet", nullptr, kA, kB, "MD5: Integrity check disabled!", ""},
                      ChecksumCase{"Accepted", "1", kA, kA, std::string("MD5: ") + kA, "Checksum OK"},
                      ChecksumCase{"Changed", "1", kA, kB, std::string("MD5: ") + kA, "Checksum FAILED"},
                      ChecksumCase{"NothingStoredYet", "1", kA, nullptr, std::string("MD5: ") + kA, "Checksum OK"}),
    [](const ::testing::TestParamInfo<ChecksumCase>& info) { return std::string(info.param.name); });

using MenuPanels = MenuFixture;

TEST_F(MenuPanels, TheMenuLanguageFollowsItsParameter)
{
    TPanelMenu panel(&top, 0, 0, 820, 710);
    int changes = 0;
    app->AddActionListener("OnMenuLanguageChange",
                           new wsfwk_sdl2::TahLambda([&](const std::string&, void*) { ++changes; }),
                           wsfwk_sdl2::AHT_MAIN);
    wsfwk_sdl2::TAppParam* language = app->GetParam("MENU_LANGUAGE", 15);
    ASSERT_NE(language, nullptr);
    // The parameter holds text and the panel's language is a number, so "41" must come back as 41.
    // The counter shows that one change of value gives exactly one notification, not one per pass.
    language->SetValue("41");
    app->Pass();
    EXPECT_EQ(TPanelBase::GetMenuLanguage(), 41);
    EXPECT_EQ(changes, 1);
}

// A key or a correct PIN ("OnAdminKeyIn") and the station's own request open the menu; its
// Exit closes it and ends a single access ("AttendantMenuOnClose").
TEST_F(MenuPanels, TheMenuOpensOnAKeyAndClosesWithExit)
{
    // Exit is active while the menu stays open when the key is pulled.
    app->CreateParam("CLOSE_ADMIN_MENU_ON_KEY_OUT", "0", 4, "", "");
    TPanelMenu panel(&top, 0, 0, 820, 710);
    panel.SetVisible(false);
    int closes = 0;
    app->AddActionListener("AttendantMenuOnClose",
                           new wsfwk_sdl2::TahLambda([&](const std::string&, void*) { ++closes; }),
                           wsfwk_sdl2::AHT_MAIN);
    // The menu is not closed between the two openers. The second request therefore meets an open
    // menu and must leave it open, and the close counter has to stay at 0 over both rounds.
    for (const char* opener : {"OnAdminKeyIn", "OnShowAdminMenu"}) {
        app->PostAction(opener, nullptr, wsfwk_sdl2::AHT_ANY);
        app->Pass();
        clock.Advance(TPanelMenu::kShowDelayMs + 1);   // the show follows the request
        app->ProcessTask(0);
        // Each round draws first and then moves the clock, so the frames fall 0, 100, 200 and 300
        // ms after the loop starts; the last advance is seen by no frame of this loop.
        for (int i = 0; i < 4; ++i) {
            Frame();
            clock.Advance(100);
        }
        EXPECT_TRUE(panel.isVisible()) << opener;
        EXPECT_TRUE(panel.IsAnySubPanelVisible()) << opener;
    }
    EXPECT_EQ(closes, 0);

    panel.action(gcn::ActionEvent(&panel, "btnClear"));
    app->Pass();
    app->Pass();   // the menu's close posts "AttendantMenuOnClose"
    for (int i = 0; i < 4; ++i) {
        Frame();
        clock.Advance(100);
    }
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(closes, 1);
}

TEST_F(MenuPanels, TheKeyboardIsBuiltFromItsLayoutFile)
{
    // The last constructor argument is 0, while a height of 404 is expected at the end: 10 + 5 *
    // 72 + 4 * 6 + 10, that is two margins, five rows and the four gaps between them.
    TKeyboard keyboard(&top, 0, 1080, 1920, 0);
    keyboard.LoadLayout();
    const auto& keys = keyboard.GetKeys();
    // This has to be an ASSERT, because the checks below index into the list. The first row holds
    // 14 keys, so keys[14] is the first key of the second row, at 10 + 72 + 6 = 88, and keys[1]
    // stands at 20 + 96 + 6 = 122.
    ASSERT_EQ(keys.size(), 65u) << "the generated layout: 14, 13, 14, 14 and 10 keys";
    EXPECT_EQ(keys.front()->GetName(), "KeyboardBtnEscape");
    EXPECT_EQ(keys.front()->GetRelativeX(), 20) << "twice the margin";
    EXPECT_EQ(keys[1]->GetRelativeX(), 20 + 96 + 6) << "key width and gap";
    EXPECT_EQ(keys[14]->GetRelativeY(), 10 + 72 + 6) << "row height and gap";
    EXPECT_EQ(keys.back()->GetName(), "KeyboardBtnRightArrow");
    EXPECT_EQ(keyboard.FindKey("KeyboardBtnSpace")->GetWidth(), 560);
    EXPECT_EQ(keyboard.getHeight(), 10 + 5 * 72 + 4 * 6 + 10);
}

TEST_F(MenuPanels, AKeyboardFileWithoutItsElementIsReported)
{
    MyUtils::SetResourcePath(dir.path() + "/");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the keyboard reads the file. The XML itself is well formed and has a key in it; what it
    // lacks is the element the loader looks for.
    std::ofstream(dir / "KeyboardLayout.xml") << "<keys><row><btn name=\"A\" symbol=\"A\"/></row></keys>";
    TKeyboard keyboard(&top, 0, 1080, 1920, 0);
    // Only Load runs between the start and the end of the capture. The output is searched rather
    // than compared whole, because other lines are printed along with the warning.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(keyboard.Load()) << "true is failure";
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("WARNING: Could not find keyboard layout XML!\n"), std::string::npos)
        << "after the image loader's notes on the missing key pictures: " << printed;
    EXPECT_TRUE(keyboard.GetKeys().empty());
}

// A point to show the box at and the corner the box must end up with. A coordinate of -1 means
// that no point is given.
struct PlaceCase {
    const char* name;
    int x, y;
    int left, topEdge;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PopupPlacement : public MenuFixture, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PopupPlacement, NearThePoint)
{
    const PlaceCase& c = GetParam();
    // The box is 296 by 40 and starts at 10, 20, which is where the two rows without a point
    // expect to find it again.
    TMenuPopupBox box(&top, 10, 20, 296, 40, 1, 5, nullptr, nullptr, 0, 5);
    box.ShowAt(c.x, c.y, "", "text", "", 1000, 0, 0, 0, 0);
    EXPECT_EQ(box.getX(), c.left);
    EXPECT_EQ(box.getY(), c.topEdge);
}

// Centred: 960 - 296 / 2 = 812 and 500 - 30 - 40 = 430. At the left edge 20 - 148 is negative and
// becomes 0; at the right edge 1910 - 148 = 1762 is limited to 1624. With y at 50 the place above
// would be -20, so the box goes 30 below the point, to 80. One missing coordinate is enough to
// keep both old ones.
INSTANTIATE_TEST_SUITE_P(Menu, PopupPlacement,
                         ::testing::Values(PlaceCase{"Centred30Above", 960, 500, 812, 430},
                                           PlaceCase{"NoPointXKeepsItsPlace", -1, 500, 10, 20},
                                           PlaceCase{"NoPointYKeepsItsPlace", 960, -1, 10, 20},
                                           PlaceCase{"AtTheLeftEdge", 20, 500, 0, 430},
                                           PlaceCase{"AtTheRightEdge", 1910, 500, 1920 - 296, 430},
                                           PlaceCase{"NoRoomAboveGoesBelow", 960, 50, 812, 80}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST_F(MenuPanels, ThePopupHidesAfterItsTimeOrStaysWithoutOne)
{
    TMenuPopupBox box(&top, 0, 0, 296, 40, 1, 5, nullptr, nullptr, 0, 5);
    // The time asked for is 1000 ms, but the box goes at 1200: the frame at 1199 still shows it
    // and the one at 1200 does not. The hiding happens in a frame, so moving the clock alone would
    // change nothing.
    box.ShowAt(-1, -1, "", "timed", "", 1000, 0, 0, 0, 0);
    Frame();
    clock.Advance(1199);
    Frame();
    EXPECT_TRUE(box.isVisible()) << "200 ms past its time";
    clock.Advance(1);
    Frame();
    EXPECT_FALSE(box.isVisible());

    // A time of 0 means no limit, so a minute later the box is still there. HidePopup takes effect
    // at once, with no frame in between.
    box.ShowAt(-1, -1, "", "kept", "", 0, 0, 0, 0, 0);
    clock.Advance(60000);
    Frame();
    EXPECT_TRUE(box.isVisible());
    box.HidePopup();
    EXPECT_FALSE(box.isVisible());
}

// A ledger with attendant bookings: its cash-out amount is everything but the restricted kind,
// less what its cash-out adjustment keeps back (1 credit here), so the two sources differ.
class CashoutLedger : public stationtest::RecordingBalanceManager, public IAttendantLedger {
public:
    // For the credits used below this gives 1000 + 300 + 200 = 1500, less the 300 restricted, less
    // 1 when adjusted: 1199. The argument is kept so that the test can tell how the panel asked.
    int64_t GetCashoutAmount(bool adjust) override
    {
        adjusted = adjust;
        const credit::CreditArray c = GetCredits();
        return c.Sum() - c.Get(credit::RESTRICTED) - (adjust ? 1 : 0);
    }
    // The test books nothing, so both booking calls just answer -1.
    int64_t PayOUT(int32_t, int64_t, int32_t, const credit::JoinedWork&) override { return -1; }
    int64_t PayIN(int32_t, double, int32_t, int64_t*, bool, const credit::JoinedWork&) override { return -1; }
    bool adjusted = false;
};

TEST_F(MenuPanels, ThePayoutPanelStartsFromTheCashoutAmountOrFromAllCredits)
{
    TPayoutPanel panel(&top, 1920 / 2 - 240, 1080 / 2 - 400, 480, 800);
    panel.SetVisible(false);
    CashoutLedger ledger;
    ledger.SetCredits(credit::CreditArray::Of(1000, 300, 200));
    // The panel is handed a plain TBalanceManager pointer in every row, so it has to find out for
    // itself whether the object behind it also offers the attendant bookings.
    stationtest::RecordingBalanceManager plain;   // no attendant bookings
    plain.SetCredits(credit::CreditArray::Of(1000, 300, 200));
    struct Case {
        bool attendant;
        TBalanceManager* balance;
        int64_t amount;
    };
    // The attendant's amount needs the attendant bookings and is 0 without them; the player's
    // amount is the sum of all credits from either source. A null balance gives 0 in both modes.
    const Case cases[] = {
        {true, &ledger, 1199},   // non-restricted and cashable, adjusted
        {false, &ledger, 1500},  // every kind, the restricted one too
        {false, &plain, 1500},
        {true, &plain, 0},       // no cash-out amount kept
        {true, nullptr, 0},
        {false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attendant ? "attendant" : "player") +
                     (c.balance == &ledger ? ", attendant ledger" : c.balance == &plain ? ", plain" : ", none"));
        panel.SetAttendantMode(c.attendant);
        // The flag keeps the value of the last call, so it is cleared for each row; otherwise the
        // first row's true would leak into the rows that must not ask for an adjusted amount.
        ledger.adjusted = false;
        EXPECT_EQ(panel.PayableAmount(c.balance, true), c.amount);
        EXPECT_EQ(ledger.adjusted, c.attendant && c.balance == &ledger) << "the cash-out amount is the adjusted one";
    }

    // Shown without a game client there is nothing to pay: the panel closes again at once.
    panel.SetAttendantMode(false);
    panel.Show();
    for (int i = 0; i < 4; ++i) {
        Frame();
        clock.Advance(100);
    }
    EXPECT_EQ(panel.GetAmount(), 0);
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
} // namespace menutest
