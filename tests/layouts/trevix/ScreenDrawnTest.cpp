// The TREVIX panel on a real widget tree with the generated artwork (Xvfb): the jackpot box by
// "JACKPOT_ENABLE" (its pot displays, selector marks and minimum-bet note), the pot separators by the
// decimal separator, the jackpot film with its two texts or the picture in its place, the last-win
// pictures with one missing (its number keeps its place), both wheels' picture counts, and a picture
// of the whole screen.
#include "support/gui/comp/WidgetTest.h"
#include "support/screen/TestBoard.h"

#include "app/SkinSurfaces.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "screen/panels/TJackpotHistoryPanel.h"
#include "screen/panels/TVideoPanel.h"

#include <SDL.h>
#include <guichan/actionevent.hpp>
#include <guichan/font.hpp>

#include <filesystem>
#include <functional>

namespace {

// The size of the widget tree and of the panel in it. The boxes and pixels expected below hold for
// a screen of 1280 by 1024.
constexpr int kW = 1280;
constexpr int kH = 1024;

// Stands in the application under the names "Bets1" and "GameClient1", so that a lookup by either
// name finds a module; its Load does no work and answers 0.
class TrevixNamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// Writes a widget's place and size as one string, "x,y WxH", so one comparison checks four numbers
// and a failure prints all of them. guichan gives x and y relative to the parent, so a child of
// the jackpot box reads in box coordinates: "270,31 67x67" in a box at 97,70 starts at 367,101 of
// the panel.
std::string Box(const gcn::Widget& w)
{
    return std::to_string(w.getX()) + "," + std::to_string(w.getY()) + " " + std::to_string(w.getWidth()) + "x" +
           std::to_string(w.getHeight());
}

// Tests make their settings first and then call WithPanel, which builds a new panel at each call.
// What a test changes in global variables is put back in TearDown, not at the end of the test,
// because a failed ASSERT leaves the test early.
class TrevixScreenDrawn : public displaytest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the lines
        // below would go on to use the application.
        if (IsSkipped())
            return;
        // LayoutVariant is global to the program, so the value found here is kept for TearDown
        // before 1 replaces it.
        savedLayout = LayoutVariant;
        LayoutVariant = 1;
        app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
        ASSERT_TRUE(guitest::UseLayoutResources("TREVIX"));
        (new TrevixNamedModule())->Register(app.get(), "Bets1", nullptr);
        (new TrevixNamedModule())->Register(app.get(), "GameClient1", nullptr);
    }
    void TearDown() override
    {
        LayoutVariant = savedLayout;
        MyUtils::DecimalSeparator = savedSeparator;
        WidgetTest::TearDown();
    }
    // Runs body on a newly built panel inside a widget tree and clears up after it. A failed
    // ASSERT in body returns from body alone: the cleanup below still runs, and so does the rest
    // of the test after WithPanel, such as the next row of a table.
    void WithPanel(const std::function<void(TBottomPanelTREVIX&)>& body)
    {
        WithTree(
            [&] {
                // Called before the panel is made and again after it is destroyed, so that two
                // panels built one after the other in the same test do not meet each other's
                // shared state.
                TPanelBase::ResetShared();
                {
                    // The inner braces end the panel's life before the second ResetShared; without
                    // them the reset would run under a living panel.
                    TBottomPanelTREVIX panel(top.get(), 0, 0, kW, kH);
                    panel.setVisible(true);   // as the player screen shows it
                    body(panel);
                    // The board module is registered in the application, which outlives this
                    // panel. It is taken out here so that the next WithPanel of the same test does
                    // not find the old one. It is unloaded and deleted only after RemoveModule has
                    // answered 0.
                    wsfwk_sdl2::TAppModule* board = app->FindModule("BoardGraphics1");
                    if (board != nullptr && app->RemoveModule(board) == 0) {
                        board->Unload();
                        delete board;
                    }
                }
                TPanelBase::ResetShared();
            },
            kW, kH);
    }
    // The TREVIX folder without some of its entries: links to every other one (a folder's entries
    // one level down when the name has a slash).
    std::string FolderWithout(const std::vector<std::string>& missing)
    {
        namespace fs = std::filesystem;
        const fs::path source = guitest::LayoutResourceDir("TREVIX");
        // The counter gives "without1", "without2" and so on, so a second call in one test does
        // not try to create links that are already there.
        const fs::path target = dir / ("without" + std::to_string(++folders));
        // A lambda cannot name itself, so it gets itself as the last argument in order to recurse.
        // The prefix carries the path from the source folder, with its closing slash, so that
        // names compare directly with the entries of missing.
        auto link = [&](const fs::path& from, const fs::path& to, const std::string& prefix, auto&& self) -> void {
            fs::create_directories(to);
            for (const auto& entry : fs::directory_iterator(from)) {
                const std::string name = prefix + entry.path().filename().string();
                if (std::find(missing.begin(), missing.end(), name) != missing.end())
                    continue;
                // True for a folder that has a missing entry somewhere below it; rfind from
                // position 0 is a test for a prefix. With "WinNumbers/WHEEL/LastWin5.png" missing,
                // "WinNumbers" and then "WinNumbers/WHEEL" are opened, and inside the second the
                // file itself is left out. The added slash keeps a folder "Win" from matching
                // "WinNumbers/...".
                const bool opened = std::any_of(missing.begin(), missing.end(), [&](const std::string& m) {
                    return m.rfind(name + "/", 0) == 0;
                });
                // An opened folder is made as a real directory and filled link by link, since a
                // link to the whole folder would bring the missing file back. Link targets are
                // canonical paths because a relative target would be looked up from the link's own
                // folder.
                if (opened)
                    self(fs::canonical(entry.path()), to / entry.path().filename(), name + "/", self);
                else
                    fs::create_symlink(fs::canonical(entry.path()), to / entry.path().filename());
            }
        };
        link(source, target, "", link);
        return target.string() + "/";
    }
    // A setting of the panel's, made or changed.
    void Set(const char* key, const std::string& value)
    {
        // A global row, as the panel registers its own (read cache and global, write global).
        if (wsfwk_sdl2::TAppParam* p = app->GetOrSet(key, value, "", "", 3 | (2 << 4), true))
            p->SetValue(value);
    }
    int savedLayout = 0;
    int folders = 0;
    // Read when the fixture is constructed, and googletest constructs a new one for each test, so
    // this is the value from before the test body changes it.
    char savedSeparator = MyUtils::DecimalSeparator;
};

// The setting decides which parts exist: "1" gives the gold pot alone, "2" both pots and the
// selectors, and "0", "3" and "-1" no pot. Of these values only "0" leaves the minimum-bet note
// disabled.
TEST_F(TrevixScreenDrawn, TheJackpotBoxFollowsItsSetting)
{
    struct Row {
        const char* value;
        const char* gold;     // "" without
        const char* silver;
        bool selectors;
        bool minBetEnabled;
    } rows[] = {
        {"0", "", "", false, false},
        {"1", "102,120 240x70", "", false, true},
        {"2", "122,118 210x40", "122,155 210x40", true, true},
        {"3", "", "", false, true},
        {"-1", "", "", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("JACKPOT_ENABLE ") + row.value);
        Set("JACKPOT_ENABLE", row.value);
        WithPanel([&](TBottomPanelTREVIX& panel) {
            ASSERT_NE(panel.GetJackpotBack(), nullptr);
            EXPECT_EQ(Box(*panel.GetJackpotBack()), "97,70 350x120");
            EXPECT_FALSE(panel.GetJackpotBack()->isVisible());
            EXPECT_EQ(Box(*panel.GetJackpotBackDisabled()), "97,70 350x120");
            ASSERT_NE(panel.GetLuckyNumberButton(), nullptr);
            EXPECT_EQ(Box(*panel.GetLuckyNumberButton()), "270,31 67x67") << "in the box";
            EXPECT_EQ(panel.GetLuckyNumberButton()->GetOwnActionId(), "");
            for (const bool gold : {true, false}) {
                // An empty string in the row means that the pot must not have been made at all, so
                // nullptr is expected instead of a hidden widget.
                const std::string expected = gold ? row.gold : row.silver;
                TStyleCyphers2* pot = panel.GetPot(gold);
                if (expected.empty()) {
                    EXPECT_EQ(pot, nullptr) << gold;
                    continue;
                }
                ASSERT_NE(pot, nullptr) << gold;
                // Pot places are in panel coordinates, unlike the selectors and the note. Less the
                // box's corner 97,70, the silver pot's 122,155 becomes 25,85, which is how the
                // overlap check below lists it; the gold pot's 122,118 becomes 25,48.
                EXPECT_EQ(Box(*pot->GetWidget()), expected) << gold;
                EXPECT_EQ(pot->GetDigitCount(), 9);
                EXPECT_EQ(pot->GetDecimals(), panel.GetJackpotDecimalPlaces());
            }
            for (const bool gold : {true, false}) {
                TStyleButton2* mark = panel.GetSelector(gold);
                EXPECT_EQ(mark != nullptr, row.selectors) << gold;
                if (mark != nullptr) {
                    EXPECT_EQ(Box(*mark), gold ? "240,66 20x14" : "240,91 20x14");
                    EXPECT_FALSE(mark->isVisible());
                }
            }
            ASSERT_NE(panel.GetJackpotMinBetLabel(), nullptr);
            EXPECT_EQ(panel.GetJackpotMinBetLabel()->getCaption(), "Min bet: 100 credits");
            // The note lies whole in the box, clear of the lucky number, the selectors and the pots
            // (box coordinates), wide enough for an announced minimum in its font (70 x 8 showed
            // "n Bet: 0,05 E" of it).
            const TStyleLabel& note = *panel.GetJackpotMinBetLabel();
            const SDL_Rect place{note.getX(), note.getY(), note.getWidth(), note.getHeight()};
            const SDL_Rect box{0, 0, 350, 120};
            SDL_Rect inside{};
            // The part common to note and box equals the note only when the note lies wholly
            // inside. A note at x 300 and 70 wide would be cut to 50 at the box's edge, 350, and
            // fail here.
            EXPECT_TRUE(SDL_IntersectRect(&place, &box, &inside) && SDL_RectEquals(&inside, &place)) << Box(note);
            for (const SDL_Rect& other : {SDL_Rect{270, 31, 67, 67}, SDL_Rect{240, 66, 20, 14}, SDL_Rect{240, 91, 20, 14},
                                          SDL_Rect{25, 48, 210, 40}, SDL_Rect{25, 85, 210, 40}})
                EXPECT_FALSE(SDL_HasIntersection(&place, &other)) << Box(note) << " meets " << other.x << "," << other.y;
            ASSERT_NE(note.getFont(), nullptr);
            EXPECT_LE(note.getFont()->getWidth("Min Bet: 0,05 EUR"), note.getWidth());
            EXPECT_GE(note.getHeight(), note.getFont()->getHeight());
            panel.GetJackpotBack()->setVisible(true);   // a widget's enabled state counts only while shown
            EXPECT_EQ(panel.GetJackpotMinBetLabel()->isEnabled(), row.minBetEnabled);
            ASSERT_NE(panel.GetJackpotHistoryButton(), nullptr);
            // The history button has the same rectangle as the box. Its action id, checked next,
            // is the one the rolling-pot test hands to the panel.
            EXPECT_EQ(Box(*panel.GetJackpotHistoryButton()), "97,70 350x120");
            EXPECT_EQ(panel.GetJackpotHistoryButton()->getActionEventId(), "btnJackpotHistory");
        });
    }
}

TEST_F(TrevixScreenDrawn, ThePotSeparatorsFollowTheDecimalSeparator)
{
    struct Row {
        char separator;
        const char* thousands;
        const char* decimals;
    } rows[] = {{',', "/JackpotCypherDot.gif", "/JackpotCypherComma.gif"},
                {'.', "/JackpotCypherComma.gif", "/JackpotCypherDot.gif"}};
    Set("JACKPOT_ENABLE", "1");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.separator);
        // Set before the panel is built, as the panel picks its two separator pictures from it.
        // The thousands separator takes the mark that the decimals do not use.
        MyUtils::DecimalSeparator = row.separator;
        WithPanel([&](TBottomPanelTREVIX& panel) {
            const std::string& thousands = panel.GetThousandsSeparatorImage();
            const std::string& decimals = panel.GetDecimalSeparatorImage();
            // Only the end of the path is compared, since the folder before it depends on the
            // machine: for "/JackpotCypherDot.gif" the last 21 characters. The leading slash makes
            // it a match of the whole file name. A path shorter than that would wrap the unsigned
            // difference, and substr would throw.
            EXPECT_EQ(thousands.substr(thousands.size() - std::string(row.thousands).size()), row.thousands);
            EXPECT_EQ(decimals.substr(decimals.size() - std::string(row.decimals).size()), row.decimals);
        });
    }
}

TEST_F(TrevixScreenDrawn, TheJackpotFilmOrItsPicture)
{
    WithPanel([&](TBottomPanelTREVIX& panel) {
        TVideoPanel* film = panel.GetJackpotVideo();
        ASSERT_NE(film, nullptr) << "the generated JackpotWin.mp4 loads";
        EXPECT_FALSE(film->isVisible());
        EXPECT_TRUE(film->IsBlackBackground());
        EXPECT_EQ(panel.GetJackpotWinPicture(), nullptr);
        ASSERT_NE(panel.GetJackpotWinLabel(), nullptr);
        EXPECT_EQ(panel.GetJackpotWinLabel()->getCaption(), "JACKPOT WIN");
        EXPECT_EQ(Box(*panel.GetJackpotWinLabel()), "246,350 780x127");
        EXPECT_EQ(Box(*panel.GetJackpotWinValueLabel()), "246,500 780x127");
        // With the film the value label is a child of the panel itself; with the picture in the
        // film's place it is a child of the picture, so its box further down is relative to the
        // picture.
        EXPECT_EQ(panel.GetJackpotWinValueLabel()->getParent(), &panel);
        EXPECT_FALSE(panel.GetJackpotWinValueLabel()->isVisible());
        EXPECT_TRUE(panel.IsAfterGameDone());
        film->setVisible(false);
    });
    // The resource path must change before the next panel is built, because the choice between
    // film and picture is made by what that panel can load.
    MyUtils::SetResourcePath(FolderWithout({"JackpotWin.mp4"}));
    WithPanel([&](TBottomPanelTREVIX& panel) {
        EXPECT_EQ(panel.GetJackpotVideo(), nullptr);
        EXPECT_EQ(panel.GetJackpotWinLabel(), nullptr);
        TPanelBase* picture = panel.GetJackpotWinPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->isVisible());
        ASSERT_NE(panel.GetJackpotWinValueLabel(), nullptr);
        EXPECT_EQ(panel.GetJackpotWinValueLabel()->getParent(), picture);
        EXPECT_EQ(Box(*panel.GetJackpotWinValueLabel()), "246,809 780x127");
        EXPECT_EQ(panel.GetJackpotWinValueLabel()->getCaption(), "INIT");
        EXPECT_NE(panel.GetStart(), nullptr) << "the panel is complete without the film";
    });
}

TEST_F(TrevixScreenDrawn, AMissingNumberPictureKeepsItsPlace)
{
    MyUtils::SetResourcePath(FolderWithout({"WinNumbers/WHEEL/LastWin5.png"}));
    // The capture has to start before the panel is built, since the load error is printed while
    // the pictures are read. An ASSERT that fails in the body does not skip the end of the capture
    // below.
    testing::internal::CaptureStdout();
    WithPanel([&](TBottomPanelTREVIX& panel) {
        TStyleImageList* list = panel.GetLastWin();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Box(*list), "461,7 331x195");
        // Numbers 0 to 36 make 37 entries. The list is indexed by the number itself, so a missing
        // 5 must leave an empty entry: if it were dropped, 6 would move to index 5 and the wheel's
        // later numbers would show the wrong picture.
        ASSERT_EQ(list->GetImageCount(), 37);
        EXPECT_EQ(list->GetImage(5), nullptr) << "the placeholder";
        for (const int n : {0, 4, 6, 36})
            EXPECT_NE(list->GetImage(n), nullptr) << n;
        EXPECT_NE(list->mpImage, nullptr) << "the picture of no number";
        EXPECT_EQ(list->GetIndex(), -1);
        EXPECT_EQ(panel.GetLogo(), nullptr) << "no logo file";
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error Loading "), std::string::npos);
    EXPECT_NE(out.find("WinNumbers/WHEEL/LastWin5.png"), std::string::npos) << out;
}

TEST_F(TrevixScreenDrawn, ADoubleZeroWheelHasThirtyEightPictures)
{
    // The count grows by one, for 00, which has no index of its own among 0 to 36 and so comes
    // after them.
    Set("IS_DOUBLE_ZERO", "1");
    WithPanel([&](TBottomPanelTREVIX& panel) {
        ASSERT_TRUE(panel.IsDoubleZero());
        TStyleImageList* list = panel.GetLastWin();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetImageCount(), 38);
        EXPECT_NE(list->GetImage(37), nullptr) << "00 at index 37";
    });
}

// A press on the jackpot box while a pot still rolls only ends the roll (the history opening on a
// still pot is the panel tests' part: it reads the database).
TEST_F(TrevixScreenDrawn, TheJackpotHistoryWaitsForARollingPot)
{
    Set("JACKPOT_ENABLE", "1");
    WithPanel([&](TBottomPanelTREVIX& panel) {
        TStyleCyphers2* pot = panel.GetPot(true);
        ASSERT_NE(pot, nullptr);
        panel.GetJackpotBack()->SetVisible(true);
        // Gives the pot a still starting value and draws it once, so that the roll to 1400 has
        // 1000 to start from.
        pot->SetValue(1000, true);
        DrawTree();
        pot->RollToValue(1400);
        DrawTree();
        // Guards the press below: on a pot that already stands at 1400 the press would take the
        // other path and open the history. A failure here leaves the body before that.
        ASSERT_NE(pot->GetDisplayedValue(), pot->GetValue()) << "rolling";
        TJackpotHistoryPanel* history = panel.GetJackpotHistoryPanel();
        ASSERT_NE(history, nullptr);
        // The event is handed straight to the panel with the history button's id, so the test does
        // not depend on which widget lies on top at a mouse position.
        panel.action(gcn::ActionEvent(&panel, "btnJackpotHistory"));
        DrawTree();
        EXPECT_EQ(pot->GetDisplayedValue(), pot->GetValue()) << "the roll ends at once";
        EXPECT_FALSE(history->isVisible() || history->IsShowing());
    });
}

// The whole screen drawn once; the picture is written beside the test.
TEST_F(TrevixScreenDrawn, TheWholeScreenIsDrawn)
{
    ASSERT_TRUE(boardtest::LoadGeneratedSkins(guitest::LayoutResourceDir("TREVIX"), kW, false));
    // The skins are loaded first and their source is set before the panel is built. The end of the
    // test goes the other way round: the panel is gone, then the source is taken away, and only
    // then are the skins freed, so TPanelBase holds no source whose skins are freed.
    TPanelBase::SetSkinSource(&station::SkinSource());
    Set("JACKPOT_ENABLE", "2");
    WithPanel([&](TBottomPanelTREVIX& panel) {
        ASSERT_NE(panel.GetBoardPanel(), nullptr) << "the TREVIX board loaded";
        panel.GetJackpotBack()->SetVisible(true);
        const guitest::Shot screen = DrawTree();
        screen.Save("TREVIX_screen");
        // The chips and START wear their pictures and skin cuts: not the cleared black.
        EXPECT_FALSE(guitest::Near(screen.At(953 + 47, 923 + 47), displaytest::kBlack, 4));
        EXPECT_FALSE(guitest::Near(screen.At(1182 + 5, 322 + 5), displaytest::kBlack, 4));
        // The pixel 107,80 is 10 inside the box's corner, clear of the pots, the selectors and the
        // lucky number, so none of these can make it pass in place of the box's own picture.
        EXPECT_FALSE(guitest::Near(screen.At(97 + 10, 70 + 10), displaytest::kBlack, 4)) << "the jackpot box";
    });
    TPanelBase::SetSkinSource(nullptr);
    boardtest::FreeSkins();
}

} // namespace
