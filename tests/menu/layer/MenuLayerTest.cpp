// The menu GUI's operator-menu layer: where each piece is placed in each layout, the popup's font
// size, the three popup actions (a request of the "At" action never read as text, and freed in
// every case), and the PIN request before and after the layer exists.
#include "MenuFixture.h"

#include "fwk/core/TAppParam.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/keyboard/TKeyboard.h"
#include "menu/money/TCountersPanel.h"
#include "menu/money/TCreditPanel.h"
#include "menu/money/TPayoutPanel.h"
#include "menu/shell/TPanelMenu.h"
#include "menu/shell/TPowerMenuPanel.h"
#include "menu/MenuBoxOrigin.h"
#include "menu/TMenuPopupBox.h"
#include "menu/TPinDialog.h"

#include <guichan/font.hpp>

namespace menutest {
namespace {

// One row of the layout table: the layout and the screen size go in, the remaining fields are what
// the built layer must show.
struct GeometryCase {
    const char* name;
    int32_t layout;
    int w, h;
    std::string menu;   // the menu's rectangle as made
    int backgroundX, backgroundY;   // the box's corner in the menu, where its backdrop is drawn
    int menuY, menuHeight;           // the menu's top and height once it holds its whole box
};

// GoogleTest finds this overload by argument type and prints the name instead of the struct's raw
// bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class MenuGeometry : public MenuFixture, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(MenuGeometry, EachPieceIsMadeWhereTheLayoutWantsIt)
{
    const GeometryCase& c = GetParam();
    Screen(c.layout, c.w, c.h);
    Build();
    const std::string screen = std::to_string(c.w) + " " + std::to_string(c.h);
    // The whole vector is compared, so the order of creation counts as well as the numbers. The
    // PIN dialog covers the screen, the popup is the same in every layout, and the keyboard starts
    // with no height at the bottom edge, such as "keyboard 0 768 1024 0" on a 1024x768 screen.
    EXPECT_EQ(layer->calls, (std::vector<std::string>{
                                c.menu,
                                "pin 0 0 " + screen,
                                "popup 0 0 296 40 cells 1x5 top 0 margin 5 picture font",
                                "keyboard 0 " + std::to_string(c.h) + " " + std::to_string(c.w) + " 0",
                            }));
    TPanelBase& panel = menu->GetPanelMenu()->Panel();
    EXPECT_FALSE(panel.isVisible()) << "the menu waits for the attendant";
    EXPECT_EQ(panel.GetBackgroundImage(), TPanelBase::GetAdminPanelImage());
    // Without this check the comparison above would also pass if both pointers were null.
    EXPECT_NE(panel.GetBackgroundImage(), nullptr);
    EXPECT_EQ(panel.GetBackgroundDestRect().x, c.backgroundX);
    EXPECT_EQ(panel.GetBackgroundDestRect().y, c.backgroundY);
    // The windowed cases expect the box's corner at 170 across: a box of 480 centred in a menu 820
    // wide leaves (820 - 480) / 2 = 170 on either side.
    if (MenuIsWindowed(c.layout)) {
        EXPECT_EQ(panel.GetBackgroundSrcRect().width, 480) << "the window's backdrop as wide as its box";
    }
    EXPECT_EQ(panel.getY(), c.menuY);
    EXPECT_EQ(panel.getHeight(), c.menuHeight);
    EXPECT_FALSE(menu->GetPinDialogWidget()->isVisible());
    EXPECT_FALSE(menu->GetMenuPopup()->Widget().isVisible());
    // A cast to a reference throws std::bad_cast on the wrong type, which GoogleTest reports as a
    // failure, so no null check is needed.
    EXPECT_FALSE(dynamic_cast<TKeyboard&>(menu->GetKeyboard()->Widget()).GetKeys().empty()) << "the layout is read";
    EXPECT_EQ(app->Count("PanelMenu OK!"), 1);
}

// The windowed rectangles are centred with integer division: 1280x1024 gives (1280 - 820) / 2 =
// 230 and (1024 - 710) / 2 = 157, and 1365 wide gives 272. With its box of 800 at 60, Sivro's menu
// grows to 860 and ends at 157 + 860 = 1017, still inside 1024. On 768 lines the menu moves up to
// 0 and the short box starts at 768 - 760 = 8.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MenuGeometry,
    // The windowed menus grow to hold their box of 800 (Sivro); on a screen lower than the box
    // needs, the short box of 760 stands at the screen's top (the Exit row once lay below the edge).
    ::testing::Values(GeometryCase{"Korva", 7, 1920, 1080, "menu 0 0 1920 1080", 0, 0, 0, 1080},
                      GeometryCase{"Trevix", 1, 1920, 1080, "menu 0 0 1920 1080", 0, 0, 0, 1080},
                      GeometryCase{"Palvin2", 3, 1920, 1080, "menu 0 0 1920 1080", 0, 0, 0, 1080},
                      GeometryCase{"Quendo", 8, 1920, 1080, "menu 0 0 1920 1080", 0, 0, 0, 1080},
                      GeometryCase{"Tolvane", 9, 1920, 1080, "menu 0 0 1920 1080", 0, 0, 0, 1080},
                      GeometryCase{"Sivro", 4, 1280, 1024, "menu 230 157 820 710", 170, 60, 157, 860},
                      GeometryCase{"PalvinOddSize", 2, 1365, 767, "menu 272 28 820 710", 170, 7, 0, 767},
                      GeometryCase{"Oskel", 5, 1024, 768, "menu 102 29 820 710", 170, 8, 0, 768},
                      GeometryCase{"Marlet", 6, 1024, 768, "menu 102 29 820 710", 170, 8, 0, 768}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// Whether a widget lies wholly on a screen of w x h.
::testing::AssertionResult OnScreen(const gcn::Widget* widget, int w, int h)
{
    // GetButton and GetKey results come straight in here, so an unknown id becomes a readable
    // failure and not a crash.
    if (widget == nullptr)
        return ::testing::AssertionFailure() << "no widget";
    // getX and getY count from the parent, so the position is taken from the top of the widget
    // tree before it is held against the screen.
    int x = 0, y = 0;
    widget->getAbsolutePosition(x, y);
    // Touching the edge is allowed: a menu at 0 with a height of 768 passes on a screen of 768.
    if (x >= 0 && y >= 0 && x + widget->getWidth() <= w && y + widget->getHeight() <= h)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << widget->getActionEventId() << " at " << x << "," << y << " "
                                         << widget->getWidth() << "x" << widget->getHeight() << " on " << w << "x" << h;
}

TEST_P(MenuGeometry, TheMenuItsBoxPanelsAndThePinKeypadLieWhollyOnTheScreen)
{
    const GeometryCase& c = GetParam();
    Screen(c.layout, c.w, c.h);
    Build();
    auto* panelMenu = dynamic_cast<TPanelMenu*>(menu->GetPanelMenu());
    ASSERT_NE(panelMenu, nullptr);
    EXPECT_TRUE(OnScreen(panelMenu, c.w, c.h));
    for (const char* id : {"btnClear", "btn0", "btn3", "btn8"})
        EXPECT_TRUE(OnScreen(panelMenu->GetButton(id), c.w, c.h)) << id;
    EXPECT_TRUE(OnScreen(panelMenu->GetLanguageSelector(), c.w, c.h));
    // The element type is spelled out because the getters return pointers to different panel
    // classes, from which a braced list can't deduce one type.
    for (const gcn::Widget* box : std::initializer_list<const gcn::Widget*>{
             panelMenu->GetPayoutPanel(), panelMenu->GetCreditPanel(), panelMenu->GetCountersPanel(),
             panelMenu->GetPowerMenuPanel()}) {
        EXPECT_TRUE(OnScreen(box, c.w, c.h));
        // A panel may lie on the screen and still be clipped by its parent. getY is relative to
        // the menu, so its bottom edge is compared with the menu's own height.
        EXPECT_LE(box->getY() + box->getHeight(), panelMenu->getHeight()) << "the menu cuts the panel";
    }
    auto* pin = dynamic_cast<TPinDialog*>(menu->GetPinDialogWidget());
    ASSERT_NE(pin, nullptr);
    for (const char* id : {"btn1", "btn0", "btnPay", "btnClear", "btnRepeat"})
        EXPECT_TRUE(OnScreen(pin->GetKey(id), c.w, c.h)) << id;
    // A windowed menu's box and the PIN keypad stand in the middle of the screen, one above the
    // other's place: the grid's outer columns (PayIN, PayOUT; the keys 1 and 3) as far from either
    // edge.
    if (!MenuIsWindowed(c.layout))
        return;
    // Halfway between the left widget's left edge and the right widget's right edge, in screen
    // coordinates. Only the horizontal result is used; y just fills the second output.
    auto middle = [](const gcn::Widget* left, const gcn::Widget* right) {
        int lx = 0, rx = 0, y = 0;
        left->getAbsolutePosition(lx, y);
        right->getAbsolutePosition(rx, y);
        return (lx + rx + right->getWidth()) / 2;
    };
    // One pixel of tolerance covers the halves that integer division drops: a width of 1365 has
    // its middle at 682.5, but c.w / 2 yields 682.
    EXPECT_NEAR(middle(panelMenu->GetButton("btn3"), panelMenu->GetButton("btn9")), c.w / 2, 1) << "the menu's grid";
    EXPECT_NEAR(middle(pin->GetKey("btn1"), pin->GetKey("btn3")), c.w / 2, 1) << "the PIN keypad";
}

// The attendant's longest notices in the menu's message box (499 wide on the small screens): each
// line inside the box, shrunk as far as it must and no further, its letters still readable.
TEST_P(MenuGeometry, ALongNoticeReadsWholeInTheMessageBox)
{
    const GeometryCase& c = GetParam();
    Screen(c.layout, c.w, c.h);
    Build();
    auto* panelMenu = dynamic_cast<TPanelMenu*>(menu->GetPanelMenu());
    ASSERT_NE(panelMenu, nullptr);
    const std::string lines[] = {"You can not leave KeyProgram menu until at least one key has permissions for",
                                 "The command will be executed after the current game is finished.", "OK"};
    panelMenu->ShowMessage(lines[0], lines[1], lines[2], 0);
    TMessageBox* box = panelMenu->GetMessageBox();
    ASSERT_NE(box, nullptr);
    // A frame runs the widgets' logic and drawing first, so the text is measured in the state in
    // which it is shown.
    Frame();
    // The three texts are expected in rows 1 to 3, hence the row - 1 when looking up the source
    // line.
    for (int row = 1; row <= 3; ++row) {
        const TLBCell* line = box->GetCell(0, row);
        ASSERT_NE(line, nullptr);
        SCOPED_TRACE(line->getCaption());
        EXPECT_EQ(line->getCaption(), lines[row - 1]);
        gcn::Rectangle drawn;
        line->getTextBounds(drawn, 0, 1, 0, TStyleLabel::kLastBox);
        const int natural = line->getFont()->getWidth(line->getCaption());
        EXPECT_GE(drawn.x, 0);
        EXPECT_LE(drawn.x + drawn.width, line->getWidth()) << "past the box's edge";
        // If a line is 499 wide, a text of 620 must be drawn at 499 and one of 300 must stay at
        // 300. Shrinking too much fails here just as overflowing does.
        EXPECT_EQ(drawn.width, std::min(natural, line->getWidth())) << "shrunk only as far as it must";
        EXPECT_GE(drawn.height, 10) << "letters too small to read";
    }
}

using MenuLayer = MenuFixture;

TEST_F(MenuLayer, ThePopupsFontIsFivePointsBelowTheMessageBoxes)
{
    Build();
    // SetUp sets FONT_SZ_MSG_BOX to 25, and 25 - 5 = 20.
    EXPECT_EQ(menu->GetPopupFontSize(), 20);
    auto& box = dynamic_cast<TMenuPopupBox&>(menu->GetMenuPopup()->Widget());
    // The two getters return different pointer types, so one is cast to the common base before
    // comparing. The null check that follows rules out two null fonts passing as equal.
    EXPECT_EQ(static_cast<gcn::Font*>(box.GetFont()), box.getFont()) << "the box draws with the font it was given";
    ASSERT_NE(box.GetFont(), nullptr);
}

TEST_F(MenuLayer, ATextShowsInTheMiddleRowNearTheLastTouch)
{
    Build();
    hid->SetLastTouchX(960);
    hid->SetLastTouchY(500);
    // Only the pointer is posted, and static storage keeps the text alive until the action has
    // run. The const_cast is there because the action takes a non-const value.
    static const char kText[] = "Value refused";
    app->PostAction("ShowMenuPopupMessage", const_cast<char*>(kText), wsfwk_sdl2::AHT_ANY);
    app->Pass();
    EXPECT_EQ(layer->calls.back(), "popup '' 'Value refused' '' 3500 0 0 0");
    auto& box = dynamic_cast<TMenuPopupBox&>(menu->GetMenuPopup()->Widget());
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.GetRows(), (std::vector<std::string>{"", "Value refused", ""}));
    // The box is centred on the touch: half of its width of 296 is 148, so x is 812. Its top edge
    // lands at 430, above the finger.
    EXPECT_EQ(box.getX(), 960 - 148);
    EXPECT_EQ(box.getY(), 500 - 30 - 40);
}

TEST_F(MenuLayer, NullValuesShowNothing)
{
    Build();
    // Counting from here leaves out the Create calls that Build has already recorded.
    const size_t made = layer->calls.size();
    app->PostAction("ShowMenuPopupMessage", nullptr, wsfwk_sdl2::AHT_ANY);
    app->PostAction("ShowMenuPopupMessageAt", nullptr, wsfwk_sdl2::AHT_ANY);
    app->Pass();
    EXPECT_EQ(layer->calls.size(), made);
}

TEST_F(MenuLayer, AnAtRequestIsNeverReadAsTextAndIsFreed)
{
    Build();
    const size_t made = layer->calls.size();
    // Ownership goes with the post: the handler deletes the request, so the test must not delete
    // it as well.
    auto* request = new MenuPopupAtRequest();
    request->text = "Saved";
    request->duration = 1000;
    // An unusual value that shows up again as the last number of the record, proving that it is
    // passed through.
    request->reserved = 7;
    app->PostAction("ShowMenuPopupMessageAt", request, wsfwk_sdl2::AHT_ANY);
    app->Pass();
    ASSERT_EQ(layer->calls.size(), made + 1) << "one call: the text handler, which the name reaches too, did nothing";
    // No position was set on the request, and it arrives as -1 -1. The box then stays at 0 0
    // instead of moving to the touch.
    EXPECT_EQ(layer->calls.back(), "at -1 -1 '' 'Saved' '' 1000 0 0 0 7");
    // The pointer may be handed to IsRequest, but its fields must not be read any more once the
    // handler has run.
    EXPECT_FALSE(MenuPopupAtRequest::IsRequest(request)) << "deleted after use";
    auto& box = dynamic_cast<TMenuPopupBox&>(menu->GetMenuPopup()->Widget());
    EXPECT_EQ(box.getX(), 0) << "where the box was made";
    EXPECT_EQ(box.getY(), 0);
}

TEST_F(MenuLayer, AnAtRequestIsFreedWithoutAPopup)
{
    // The menu layer was never built: no popup, the request still goes.
    auto* request = new MenuPopupAtRequest();
    request->text = "lost";
    // The handler is called directly, without the action queue. TearDown later calls Unload on
    // this menu although LoadMenu never ran, so Unload has to accept that too.
    menu->OnShowMenuPopupMessageAt("ShowMenuPopupMessageAt", request, nullptr);
    EXPECT_FALSE(MenuPopupAtRequest::IsRequest(request));
}

TEST_F(MenuLayer, HidingBeforeAnyPopupDoesNoHarm)
{
    Build();
    app->PostAction("HideMenuMessage", nullptr, wsfwk_sdl2::AHT_ANY);
    app->Pass();
    // The hide is passed on to the box even though nothing is showing; the frame below then draws
    // with the popup still hidden.
    EXPECT_EQ(layer->calls.back(), "hide");
    EXPECT_FALSE(menu->GetMenuPopup()->Widget().isVisible());
    Frame();
}

TEST_F(MenuLayer, APinRequestBeforeTheLayerIsDroppedAfterItOpensTheDialog)
{
    const std::string rights(51, 'y');
    const PinRequestOrigin queue{PinRequestOrigin::Source::CommandQueue, "BACKOFFICE_1"};
    // With no dialog to open, the request is logged and dropped, so the same call has to be made
    // again after Build.
    menu->OpenMenuWithPin("2468", rights, queue);
    EXPECT_EQ(app->Count("no PIN dialog yet, request dropped"), 1);
    Build();
    menu->OpenMenuWithPin("2468", rights, queue);
    auto& dialog = dynamic_cast<TPinDialog&>(*menu->GetPinDialogWidget());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.IsArmed());
    // Neither the dropped nor the accepted request may put the PIN into a log line.
    EXPECT_EQ(app->Count("2468"), 0);
}

TEST_F(MenuLayer, PinRequestsFromCommandFilesOrWithoutAFullRightsTextAreRefused)
{
    Build();
    auto& dialog = dynamic_cast<TPinDialog&>(*menu->GetPinDialogWidget());
    const PinRequestOrigin queue{PinRequestOrigin::Source::CommandQueue, "BACKOFFICE_1"};
    // The first row has valid rights, so only its origin can cause the refusal. The others come
    // from the accepted queue and differ only in the rights; the last has the right length of 51
    // but a capital letter.
    struct {
        const char* name;
        std::string rights;
        PinRequestOrigin origin;
        const char* logged;
    } cases[] = {
        {"a command file", std::string(51, 'y'), {PinRequestOrigin::Source::CommandFile, "/media/usb/.raravize.cmd"},
         "PIN request from the command file '/media/usb/.raravize.cmd' refused"},
        {"empty rights, never widened", "", queue, "the rights are not 51 'y'/'n' characters (0 given)"},
        {"one short", std::string(50, 'y'), queue, "(50 given)"},
        {"one long", std::string(52, 'n'), queue, "(52 given)"},
        {"another letter", std::string(50, 'y') + "Y", queue, "(51 given)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menu->OpenMenuWithPin("97531", c.rights, c.origin);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.IsArmed());
        // The log builds up over the loop, so a count of one needs a text that no other row
        // produces. The opening bracket helps: "(0 given)" does not match inside "(50 given)".
        EXPECT_EQ(app->Count(c.logged), 1);
    }
    EXPECT_EQ(app->Count("97531"), 0) << "the PIN is never logged";
    // 25 + 26 = 51 characters in mixed letters are accepted, which also shows that the refusals
    // before it do not block a later valid request.
    menu->OpenMenuWithPin("97531", std::string(25, 'y') + std::string(26, 'n'), queue);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(MenuLayer, WithoutAFactoryTheScreenGoesOnWithoutAMenu)
{
    // Takes away the factory that SetUp installed. It must happen before LoadMenu, which still
    // reports success but leaves the panel menu and keyboard null.
    station::SetMenuLayerFactory(nullptr);
    EXPECT_EQ(menu->LoadMenu(&top), 0);
    EXPECT_EQ(menu->GetPanelMenu(), nullptr);
    EXPECT_FALSE(menu->IsMenuOpen());
    EXPECT_EQ(menu->GetKeyboardWidget(), nullptr);
    EXPECT_EQ(app->Count("Operator menu: not part of this build"), 1);
}

TEST_F(MenuLayer, TheMenuIsOpenWhileItIsShown)
{
    Build();
    EXPECT_FALSE(menu->IsMenuOpen());
    // Shows the panel directly, without a PIN, because IsMenuOpen is expected to follow the
    // panel's visibility.
    menu->GetPanelMenu()->Panel().SetVisible(true);
    EXPECT_TRUE(menu->IsMenuOpen());
    app->PostAction("HideAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
    app->Pass();
    Frame();
    // The result is checked only after a second frame, with the test's clock moved on by 250 in
    // between, so closing is given time to finish.
    clock.Advance(250);
    Frame();
    EXPECT_FALSE(menu->IsMenuOpen()) << "closed by the menu's close action";
}

} // namespace
} // namespace menutest
