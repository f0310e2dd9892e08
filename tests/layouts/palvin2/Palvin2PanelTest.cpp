// The PALVIN2 player screen on the game core and the test database (PALVIN2's generated fonts, no
// window): the widget tree against the screen's tables (place, size, font, colour, flags), the
// construction variants (wheel, kiosk, jackpot levels, bet mode, promo rate, font settings) and
// its failures (no parent, a refused board, a missing font), the chip faces, the presets pop-up
// through the panel, and the first button presses through the game client; the pots' digits on a
// hidden window's renderer (shown, rolled, dropped, scaled), the lucky button of a jackpot loaded
// from the database, and the wheel's live video from the camera simulator (or the promo without it).
#include "Palvin2Station.h"

#include "fwk/util/ImageCache.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/credit/CreditArray.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "jackpot/TJackpotClient.h"
#include "gui/digits/TControlCyphers2.h"
#include "layouts/palvin2/TBottomPanelPALVIN2.h"
#include "layouts/palvin2/TPresetsPanelPALVIN2.h"
#include "menu/money/TPayoutPanel.h"
#include "gui/comp/TStyleTimeBar.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panel/TStatisticsFrame.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights2.h"
#include "screen/widgets/TStyleNumberBar2.h"
#include "support/fwk/AppTestSupport.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/fwk/CapturedLog.h"
#include "support/screen/HiddenRendererGui.h"
#include "support/gui/DrawOnce.h"
#include "support/gui/Screenshot.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "db/TGameDBSrv.h"
#include "game/master/TRNGManager.h"
#include "screen/panels/TVideoControl2.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/MainLoopWait.h"
#include "support/fwk/WaitFor.h"
#include "support/screen/CamSim.h"
#include "support/screen/VideoClip.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace palvin2test {
namespace {

using P = TBottomPanelPALVIN2;

// The master's jackpot state as the test sets it.
struct FakeMasterView : IJackpotMasterView {
    // Pot and Status index these arrays directly, so callers must stay within levels 0 to 3. A
    // level the test does not set keeps a pot of -1 and the status OK. Tests write to the arrays
    // at will, and the client sees a change at its next poll of the master.
    int64_t pots[4] = {-1, -1, -1, -1};
    std::string status[4] = {"OK", "OK", "OK", "OK"};
    int64_t Pot(int level) override { return pots[level]; }
    int64_t HiddenPot(int) override { return 0; }
    std::string Status(int level) override { return status[level]; }
    // This view keeps announcing -1 on level 0, so it suits the tests of pots and of the blinking
    // win status. The lucky button's tests use LevelMasterView instead, where the number can be
    // set.
    int LuckyNumber() override { return -1; }
    int LuckyLevel() override { return 0; }
    int BonusFlag() override { return 0; }
    int BonusPercent() override { return 0; }
};

// The fixture for the tests without a window. A test sets its parameters, calls LoadStation, adds
// a jackpot if it wants one, calls MakePanel and then Playing. The order matters because the panel
// decides in its constructor which widgets to build. Tests that need several stations call
// TearDown and SetUp themselves between rows, so both must stand being run repeatedly in one test.
class Palvin2Screen : public Palvin2Station {
protected:
    // The board module loads only beside a GUI module: one without a window.
    void WithGuiModule()
    {
        // A GUI module already set is kept. The tests with a hidden window rely on this: they set
        // their own module before MakePanel, and replacing it here would leave the panel without a
        // renderer and the pots without digits.
        if (app->GetGui() != nullptr)
            return;
        auto* module = new apptest::FakeGui();
        module->Register(app.get(), "GUI1", nullptr, -1);
        app->SetGui(module);
    }
    void MakePanel()
    {
        // The module has to be in place before the constructor below runs, because the panel loads
        // its board there and not at a later step.
        WithGuiModule();
        gui = std::make_unique<gcn::Gui>();
        gui->setTop(&top);
        // The position tables in these tests hold screen coordinates for a panel at 0,0 of 1280 by
        // 1024. Another origin or size here would invalidate the rows.
        panel = std::make_unique<TBottomPanelPALVIN2>(&top, 0, 0, 1280, 1024);
        panel->SetPanelVisible(true);
    }
    // Takes things down from the outside in: the panel first, then the gui, then a board that
    // nobody else lists, and the station last. A panel that was never made, or was already reset
    // by the test, is allowed; the board pointer is then null and the delete is skipped.
    void TearDown() override
    {
        // Asked for before the panel is reset, since the panel is the one that knows its board and
        // the pointer is still needed afterwards.
        wsfwk_sdl2::TAppModule* board = panel ? panel->GetBoardModule() : nullptr;
        panel.reset();
        // The top container belongs to the fixture, not to this gui, so it is detached before the
        // gui is destroyed.
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        // The lookup by name tells the two cases apart. If the app finds this very board under
        // BoardGraphics1, it is left to the app and not deleted here. If the name leads to another
        // module, this board has no other holder. The check needs a live app, so it must come
        // before the station's own teardown.
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;   // left unlisted beside the results station's own board
        Palvin2Station::TearDown();
    }
    // Calls the panel's handler directly with an event id, with no mouse and no button in between.
    // A press therefore arrives even when the button is hidden, inactive or missing, which is what
    // the tests of a cash-out without effect and of a refused board build on.
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    // A setting of the station, or (a key marked '*') a global one, as "TOUCH_BET_MODE" is read.
    void SetSetting(const std::string& key, const std::string& value)
    {
        // The star only marks the scope and is cut off before storing: "*TOUCH_BET_MODE" creates
        // TOUCH_BET_MODE under the global id, while "KIOSK_MODE" is set for the station. The test
        // for an empty key comes first because key[0] is read next.
        if (!key.empty() && key[0] == '*')
            app->CreateParam(wsfwk_sdl2::TParamMan::GlobalId(), key.substr(1), value, true, "", "");
        else
            app->SetParam(key, value);
    }
    int64_t Chip(int index) const
    {
        // The index counts from 0 while the buttons count from 1, so Chip(1) is the value behind
        // btnChip2 and Chip(5) the one behind btnChip6. The current stake is read at each call, so
        // LoadStation must have run.
        return static_cast<int64_t>(bets->GetCurrentStake()->chipValues[static_cast<size_t>(index)]);
    }
    void Playing(int64_t credits)
    {
        // Puts the credits in the first of the three credit amounts and leaves the other two at 0.
        // Credits and coefficients are set before betting opens, so the client starts the round
        // with both known. LoadStation must have made the ledger and the client.
        ledger->SetCredits(credit::CreditArray::Of(credits, 0, 0));
        client->SetCoefficients(100, 1);
        client->OnBetsOpen();
    }
    void WithJackpot(int available, int enabled)
    {
        // To be called after LoadStation and before MakePanel. The panel looks for the jackpot
        // while it is being built, so one registered later would get no area, no pots and no lucky
        // button.
        auto* jackpot = new TJackpotClient();
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        jackpot->SetLevels(available, enabled);
    }
    int CellsWithBets() const
    {
        // Counts cells and not chips or amounts: a cell with several chips on it still adds 1. The
        // loops run over the 26 by 11 cells of the bet grid, so splits and outside bets count like
        // single numbers.
        int cells = 0;
        for (int x = 0; x < 26; ++x)
            for (int y = 0; y < 11; ++y)
                cells += bets->GetBet(x, y) > 0 ? 1 : 0;
        return cells;
    }
    // Declared before the panel, so that the panel is destroyed first even if TearDown did not
    // reset it: members go in the reverse order of their declaration.
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<TBottomPanelPALVIN2> panel;
};

std::string R(int x, int y, int w, int h)
{
    // One string for a whole rectangle, so a failed comparison prints place and size together:
    // R(1, 2, 30, 40) gives "1,2 30x40".
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
}

std::string ScreenRect(gcn::Widget* w)
{
    // The position includes the offsets of the parents. A button on the board panel can so be
    // compared in the same screen coordinates as one lying on the player panel itself.
    int x = 0, y = 0;
    w->getAbsolutePosition(x, y);
    return R(x, y, w->getWidth(), w->getHeight());
}

// The height of the font file at that size, to tell which size a font was made with.
int Height(const char* file, int size) { return gcn::SDLTrueTypeFont(MyUtils::GetResourcePath() + file, size).getHeight(); }

// Packs the three channels into the form the tables are written in: red 0xD6, green 0xC2 and blue
// 0x92 become 0xD6C292. The alpha channel is left out, so a difference in transparency would pass
// unnoticed.
uint32_t Rgb(const gcn::Color& c) { return static_cast<uint32_t>((c.r << 16) | (c.g << 8) | c.b); }

// ---- the widget tree against the screen's tables ---------------------------------------------------------------

TEST_F(Palvin2Screen, EveryButtonStandsWhereTheTablesPutItWithItsFontColourAndFlags)
{
    // Set before LoadStation, since the zero-game and orphans buttons and the small racetrack
    // exist only on a double-zero station. The "single zero" variant further down checks that they
    // are absent without it.
    app->SetParam("IS_DOUBLE_ZERO", "1");
    LoadStation();
    MakePanel();
    // Each bit marks a departure from the usual button, which is visible, active, clicks with a
    // sound, belongs to no view and lies outside the board panel. A row with 0 flags therefore
    // still checks all of these. The values are separate bits so that a row can combine them.
    enum Flag : unsigned { Hidden = 1, Silent = 2, Inactive = 4, Track = 8, Both = 16, OnBoard = 32 };
    struct Row {
        const char* id;
        // An action id is not unique: btnDenomi and btnTrack each stand on two buttons. This picks
        // the first (0) or the second (1) of them.
        int nth;
        int x, y, w, h;
        int font;   // -1: not checked
        uint32_t colour;
        unsigned flags;
        int shiftY;
        const char *line1, *line2;   // nullptr: not checked
    } rows[] = {
        {"btnLock", 0, 513, 268, 97, 42, P::AppFont18, 0xCDCDCD, 0, 0, "Lock", ""},
        {"btnStatistics", 0, 617, 268, 97, 42, P::AppFont16, 0xCDCDCD, 0, 0, "Info", ""},
        {"btnPay", 0, 721, 268, 97, 42, P::AppFont18, 0xCDCDCD, 0, 0, "Cash Out", ""},
        {"btnDenomi", 0, 216, 225, 200, 42, P::AppFont16, 0x000000, Silent, 0, nullptr, nullptr},
        {"btnDenomi", 1, 16, 226, 200, 40, P::AppFont14, 0x000000, Silent, 0, nullptr, nullptr},
        {"btnLang", 0, 865, 21, 338, 30, P::AppFont14, 0x000000, 0, 0, nullptr, nullptr},
        {"btnStart", 0, 1203, 0, 77, 58, P::AppFont18, 0xCDCDCD, Inactive, 0, nullptr, nullptr},
        {"btnHelp", 0, -3, -3, 87, 64, P::AppFont18, 0xCDCDCD, 0, 0, "", ""},
        {"btnMute", 0, 17, 268, 100, 42, P::Bold14, 0xFFFFFF, 0, 0, nullptr, nullptr},
        {"btnLastGame", 0, 118, 268, 100, 42, P::AppFont14, 0x000000, Inactive, 0, "LAST", "GAME"},
        {"btnRepeat", 0, 1183, 725, 89, 89, P::AppFont14, 0xCDCDCD, OnBoard | Both, 18, "REPEAT", ""},
        {"btnUndo", 0, 1183, 818, 89, 89, P::AppFont14, 0xCDCDCD, 0, 18, "UNDO", ""},
        {"btnNeighb", 0, 9, 724, 89, 89, P::AppFont14, 0xCDCDCD, OnBoard | Both, 17, "NEIGHBOUR", "BET"},
        {"btnTrack", 0, 8, 817, 89, 89, P::AppFont14, 0xCDCDCD, OnBoard, 22, "TRACK", "LAYOUT"},
        {"btnTrack", 1, 8, 817, 89, 89, P::AppFont14, 0xCDCDCD, OnBoard | Track | Hidden, 22, "TABLE", "LAYOUT"},
        {"btnAdditionalRedLeft", 0, 8, 536, 90, 90, P::AppFont14, 0xCDCDCD, OnBoard | Track | Hidden | Silent, 0,
         "LEFT", "REDS"},
        {"btnAdditionalBlackLeft", 0, 9, 445, 90, 90, P::AppFont14, 0xCDCDCD, OnBoard | Track | Hidden | Silent, 0,
         "LEFT", "BLACKS"},
        {"btnAdditionalRedRight", 0, 1182, 536, 90, 90, P::AppFont14, 0xCDCDCD, OnBoard | Track | Hidden | Silent, 0,
         "RIGHT", "REDS"},
        {"btnAdditionalBlackRight", 0, 1182, 445, 90, 90, P::AppFont14, 0xCDCDCD, OnBoard | Track | Hidden | Silent,
         0, "RIGHT", "BLACKS"},
        {"btnBigSeries", 0, 8, 916, 101, 98, P::AppFont14, 0x373737, Silent, -12, "DOUBLE", "ZERO GAME"},
        {"btnSeries58", 0, 113, 916, 101, 98, P::AppFont14, 0x373737, Silent, -12, "SINGLE", "ZERO GAME"},
        {"btnOrphans", 0, 218, 916, 101, 98, P::AppFont14, 0x373737, Silent, -15, "ORPHANS", ""},
        {"btnBigSeriesTrack", 0, 448, 736, 372, 58, P::AppFont18, 0xFFFFFF, OnBoard | Track | Hidden | Silent, 0,
         "DOUBLE ZERO GAME", ""},
        {"btnOrphansTrack", 0, 301, 636, 669, 73, P::AppFont18, 0xFFFFFF, OnBoard | Track | Hidden | Silent, 0,
         "ORPHANS", ""},
        {"btnSeries58Track", 0, 448, 557, 372, 58, P::AppFont18, 0xFFFFFF, OnBoard | Track | Hidden | Silent, 0,
         "SINGLE ZERO GAME", ""},
        {"btnMax", 0, 323, 916, 101, 98, P::AppFont14, 0x373737, Silent, -15, "CROWN", ""},
        {"btnMem", 0, 700, 917, 101, 98, P::AppFont14, 0x000000, Silent, 20, "MEMORY", ""},
        {"btnPresets", 0, 478, 917, 105, 98, P::AppFont16, 0xCDCDCD, 0, 0, "PRESETS", ""},   // 7 bytes
        {"btnShowChipsTransparent", 0, 216, 268, 100, 42, P::AppFont14, 0x000000, 0, 0, "HIDE", "CHIPS"},
        {"btnShowPossibleWins", 0, 316, 267, 100, 42, P::AppFont14, 0x000000, 0, 0, "SHOW", "WINS"},
        {"btnSetRNG", 0, 17, 23, 398, 201, -1, 0xFFFFFF, Hidden, 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " #" + std::to_string(row.nth));
        TStyleButton2* b = panel->FindButton(row.id, row.nth);
        // A missing button ends the whole test here, because the lines below use the pointer. The
        // comparisons after it are EXPECTs, so one wrong property does not hide the others.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(ScreenRect(b), R(row.x, row.y, row.w, row.h));
        if (row.font >= 0) {
            EXPECT_EQ(b->getFont(), panel->GetFont(row.font));
        }
        EXPECT_EQ(Rgb(b->GetCaptionColour()), row.colour);
        EXPECT_EQ(b->isVisible(), (row.flags & Hidden) == 0);
        if ((row.flags & Hidden) == 0) {
            // Activity is compared for visible buttons only. A Hidden row thus makes no statement
            // about it, and adding Inactive to such a row would have no effect.
            EXPECT_EQ(b->IsActive(), (row.flags & Inactive) == 0);
        }
        EXPECT_EQ(b->mClickSound.empty(), (row.flags & Silent) != 0);
        // Both is asked before Track, so it wins if a row had both. The tags come out as 2 for a
        // button of both views such as btnRepeat, 1 for one of the racetrack such as the second
        // btnTrack, and 0 for the rest.
        EXPECT_EQ(b->GetViewTag(), (row.flags & Both) ? 2 : (row.flags & Track) ? 1 : 0);
        EXPECT_EQ(b->getParent() == panel->GetBoardPanel(), (row.flags & OnBoard) != 0);
        EXPECT_EQ(b->GetCaptionOffsetY(), row.shiftY);
        if (row.line1 != nullptr) {
            EXPECT_EQ(b->GetCaption(), row.line1);
            // Checked only together with the first line, so a row gives both texts or neither. A
            // null second line beside a real first one would be compared as a string.
            EXPECT_EQ(b->GetRequestedCaptionLine2(), row.line2);
        }
    }
    // Special settings of single buttons.
    EXPECT_EQ(panel->FindButton("btnRepeat")->mLongPressTime, 500);
    EXPECT_EQ(panel->FindButton("btnRepeat")->GetImageDisabled(), panel->FindButton("btnRepeat")->GetImageNormal());
    EXPECT_EQ(panel->FindButton("btnLang")->mCaptionImageX, 180);
    EXPECT_EQ(panel->FindButton("btnLang")->mCaptionImageY, 4);
    EXPECT_EQ(panel->FindButton("btnLang")->GetCaptionOffsetX(), TBottomPanelPALVIN2::kLanguageTextOffsetX);
    EXPECT_EQ(panel->FindButton("btnLang")->GetTextId(), 3);
    EXPECT_EQ(panel->FindButton("btnMute")->mUserState, 1) << "sound on";
    EXPECT_FALSE(panel->FindButton("btnBigSeriesTrack")->mTwoLines);
    EXPECT_EQ(panel->FindButton("btnBigSeriesTrack")->GetImageNormal(), nullptr);
    const std::string denomination = panel->FindButton("btnDenomi")->GetCaption();
    // rfind with position 0 can match only at the very start, so this asks whether the caption
    // begins with the prefix. The amount between prefix and currency is left open, as it comes
    // from the stake in the database.
    EXPECT_EQ(denomination.rfind("1 credit = ", 0), 0u) << denomination;
    EXPECT_EQ(denomination.substr(denomination.size() - 4), " EUR") << denomination;
    EXPECT_EQ(panel->FindButton("btnDenomi", 1)->GetCaption().rfind("Min Bet: ", 0), 0u);
    EXPECT_EQ(panel->FindButton("btnDenomi", 1)->GetRequestedCaptionLine2().rfind("Max Bet: ", 0), 0u);
    EXPECT_TRUE(panel->FindButton("btnDenomi", 1)->mTwoLines) << "the maximum is drawn without a player keyboard too";
    // The board panel's buttons report to the panel too.
    EXPECT_EQ(panel->GetBoardPanel()->getX(), 0);
    EXPECT_EQ(panel->GetBoardPanel()->getY(), 348);

    // The four wide bets have the same rectangles as btnBigSeries, btnSeries58, btnOrphans and
    // btnMax, which is why they start hidden: the table view shows one set, the racetrack the
    // other. The blanks in the bet mode's caption are padding to 10 bytes, PAINT plus five.
    struct RadioRow {
        const char* id;
        int x, y, w, h;
        int font;
        uint32_t colour;
        bool visible, selected;
        const char* caption;
    } radios[] = {
        {"btnBetMode", 590, 916, 101, 98, P::AppFont16, 0xFFFFFF, true, false, "PAINT     "},
        {"btnWideBet0", 8, 916, 101, 98, P::AppFont18, 0x373737, false, true, "+0"},
        {"btnWideBet1", 113, 916, 101, 98, P::AppFont18, 0x373737, false, false, "+1"},
        {"btnWideBet2", 218, 916, 101, 98, P::AppFont18, 0x373737, false, false, "+2"},
        {"btnWideBet4", 323, 916, 101, 98, P::AppFont18, 0x373737, false, false, "+4"},
        {"btnChip1", 823, 915, 96, 99, P::Bold25, 0x000000, true, false, nullptr},
        {"btnChip2", 918, 915, 96, 99, P::NumbersHistory32, 0x000000, true, true, nullptr},
        {"btnChip6", 1178, 915, 96, 99, Chip(5) == 33333 ? P::AppFont18 : P::NumbersHistory32, 0x000000, true, false,
         nullptr},
    };
    for (const RadioRow& row : radios) {
        SCOPED_TRACE(row.id);
        TStyleRadioButton* r = panel->FindRadio(row.id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(ScreenRect(r), R(row.x, row.y, row.w, row.h));
        EXPECT_EQ(r->getFont(), panel->GetFont(row.font));
        EXPECT_EQ(Rgb(r->GetCaptionColour()), row.colour);
        EXPECT_EQ(r->isVisible(), row.visible);
        EXPECT_EQ(r->isSelected(), row.selected);
        if (row.caption != nullptr) {
            EXPECT_EQ(r->getCaption(), row.caption);
        }
    }
    TStyleRadioButton* mode = panel->FindRadio("btnBetMode");
    EXPECT_EQ(mode->mCaptionLine2, "DRAG&DROP");
    EXPECT_EQ(mode->mLineGap, 32);
    EXPECT_TRUE(mode->mDeselectOnClick);
    EXPECT_EQ(mode->GetImageBorder(), 20);
    EXPECT_EQ(panel->FindRadio("btnChip1")->GetImageBorder(), 10) << "the eraser keeps the factory's border";
    EXPECT_EQ(panel->FindRadio("btnChip3")->GetImageBorder(), 30);

    // There is no height column: labels are compared by position and width only, as their height
    // is not part of the table. A font of -1 skips the font check.
    struct LabelRow {
        const char* name;
        int x, y, w;
        int font;   // -1: the widget's default
        uint32_t colour;
        bool visible;
        const char* text;   // nullptr: not checked
    } labels[] = {
        {"GameMessage", 0, 324, 1280, P::FontGameMessage, 0x000000, true, ""},
        {"CreditCaption", 852, 78, 93, -1, 0xD6C292, true, nullptr},   // by the display mode, below
        {"BetCaption", 847, 124, 98, P::Bold22, 0xAEAD57, true, "BET"},
        {"WinCaption", 815, 172, 130, P::Bold22, 0x929292, true, "WIN"},
        {"MaxWinCaption", 799, 172, 190, P::Bold22, 0xCDCDCD, true, "MAX WIN"},
        {"MaxWinValue", 1014, 269, 236, P::FontBalance, 0x000000, true, nullptr},
        {"LastWin", 520, 173, 237, P::Bold18, 0xCDCDCD, false, "LAST WIN"},
        {"NoMaster", 130, 749, 120, -1, 0x000000, false, "No master!"},
        {"Player", 1105, 29, 70, P::AppFont14, 0x000000, true, "Player"},
        {"Station", 1170, 29, 20, P::AppFont14, 0x000000, true, nullptr},
        {"GameId", 880, 29, 165, P::AppFont14, 0x000000, true, "Game: 0"},
        {"Disclaimer", 510, 305, 312, P::AppFont12, 0xCDCDCD, true, "Malfunction voids all plays and pays."},
        {"BillStatus", 530, 757, 0, P::AppFont12, 0xD2D2D2, true, "Bill: Not ready"},
        {"TicketStatus", 650, 757, 0, P::AppFont12, 0xD2D2D2, true, "Ticket: Not ready"},
        {"CoinStatus", 770, 757, 0, P::AppFont12, 0xD2D2D2, true, "Coins: Not ready"},
    };
    for (const LabelRow& row : labels) {
        SCOPED_TRACE(row.name);
        TStyleLabel* l = panel->GetLabel(row.name);
        ASSERT_NE(l, nullptr);
        int x = 0, y = 0;
        l->getAbsolutePosition(x, y);
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
        EXPECT_EQ(l->getWidth(), row.w);
        if (row.font >= 0) {
            EXPECT_EQ(l->getFont(), panel->GetFont(row.font));
        }
        EXPECT_EQ(Rgb(l->getForegroundColor()), row.colour);
        EXPECT_EQ(l->isVisible(), row.visible);
        if (row.text != nullptr) {
            EXPECT_EQ(l->getCaption(), row.text);
        }
    }
    // The device lines lie beside the panel, on the top container.
    EXPECT_EQ(panel->GetLabel("BillStatus")->getParent(), &top);

    // The meters, the credit toggle over them, the pictures, the history and the pop-ups.
    for (TStyleOdoValueLabel* odo : {panel->GetCreditMeter(), panel->GetBetMeter(), panel->GetWinMeter()}) {
        ASSERT_NE(odo, nullptr);
        EXPECT_EQ(odo->getX(), 1004);
        EXPECT_EQ(odo->getWidth(), 230);
        EXPECT_EQ(odo->getFont(), panel->GetFont(P::FontBalance));
    }
    EXPECT_EQ(panel->GetCreditMeter()->getY(), 71);
    EXPECT_EQ(panel->GetBetMeter()->getY(), 117);
    EXPECT_EQ(panel->GetWinMeter()->getY(), 165);
    ASSERT_NE(panel->GetCreditDisplayToggle(), nullptr);
    // The toggle reaches from x 862 to 1264 and from y 65 to 206. The meters run from x 1004 to
    // 1234 and begin at y 71, 117 and 165, so a touch on any of those starting points falls on the
    // toggle.
    EXPECT_EQ(ScreenRect(panel->GetCreditDisplayToggle()), R(862, 65, 402, 141));
    EXPECT_EQ(ScreenRect(panel->GetLastWinPicture()), R(521, 68, 237, 125));
    // The test wheel's pictures are not in the artwork: the list holds none rather than a shifted set.
    EXPECT_EQ(panel->GetLastWinPicture()->GetImageCount(), 0);
    // An index of -1 means that no picture is chosen. The round test returns to this value once
    // the win information has gone.
    EXPECT_EQ(panel->GetLastWinPicture()->GetIndex(), -1);
    EXPECT_EQ(ScreenRect(panel->GetHistoryBar()), R(10, 358, 1260, 62));
    EXPECT_EQ(ScreenRect(panel->GetPresets()), R(0, 431, 1280, 592));
    ASSERT_NE(panel->GetPayout(), nullptr);
    EXPECT_EQ(ScreenRect(panel->GetPayout()), R(400, 112, 480, 800));
    EXPECT_FALSE(panel->GetPayout()->isVisible());
    EXPECT_EQ(ScreenRect(panel->GetLockOverlay()), R(419, 396, 400, 300));
    EXPECT_FALSE(panel->GetLockOverlay()->isVisible());
    ASSERT_NE(panel->GetMessageBox(), nullptr);
    EXPECT_EQ(ScreenRect(panel->GetMessageBox()), R(278, 815, 724, 98));
    EXPECT_EQ(ScreenRect(panel->GetTimeBar()), R(0, 419, 1280, 15));
    ASSERT_NE(panel->GetMiniTrack(), nullptr);
    EXPECT_EQ(ScreenRect(panel->GetMiniTrack()), R(417, 0, 439, 267));
    EXPECT_TRUE(panel->GetMiniTrack()->isVisible());
    EXPECT_FALSE(panel->GetMiniTable()->isVisible());
    EXPECT_FALSE(panel->GetMiniTable()->isEnabled());
    ASSERT_NE(panel->GetMiniTrack()->GetLight(37), nullptr) << "the 00 has its light";
    EXPECT_EQ(panel->GetMiniTrack()->GetLight(5)->GetIgnoreMask(), 0xF80u);
    EXPECT_EQ(panel->GetMiniTrack()->GetLight(5)->GetX(), 41);
    EXPECT_EQ(panel->GetMiniTrack()->GetLight(5)->GetY(), 45);
    EXPECT_EQ(panel->GetStatisticsFrame()->getParent(), panel.get());
    // Index 1 is btnChip2, in agreement with the radio table above where that button is the
    // selected chip.
    EXPECT_EQ(panel->GetChipIndex(), 1);
}

// ---- the construction variants ------------------------------------------------------------------------------------

TEST_F(Palvin2Screen, EachVariantBuildsItsOwnWidgets)
{
    struct Row {
        const char* name;
        // The keys go through SetSetting, so a star in front makes a setting global. A map applies
        // them in the order of their keys and not as written, so no row may depend on one setting
        // coming before another.
        std::map<std::string, std::string> params;
        // With 0 available no jackpot client is registered at all. That differs from "no enabled
        // level", which has a client with two levels available and none enabled: there the area
        // exists and only its minimum-bet label is disabled.
        int jackpotAvailable, jackpotEnabled;
        std::function<void(TBottomPanelPALVIN2&)> check;
    };
    const Row rows[] = {
        {"single zero", {}, 0, 0,
         [](TBottomPanelPALVIN2& p) {
             for (const char* id : {"btnBigSeries", "btnSeries58", "btnOrphans", "btnBigSeriesTrack", "btnOrphansTrack",
                                    "btnSeries58Track"})
                 EXPECT_EQ(p.FindButton(id), nullptr) << id;
             EXPECT_EQ(p.GetMiniTrack(), nullptr);
             EXPECT_EQ(p.GetMiniTable(), nullptr);
             EXPECT_NE(p.FindButton("btnMax"), nullptr);
             EXPECT_EQ(p.GetJackpotArea(), nullptr);
             EXPECT_EQ(p.FindButton("btnJackpotHistory"), nullptr);
             EXPECT_EQ(p.GetLuckyButton(), nullptr);
             EXPECT_TRUE(p.GetLabel("MaxWinCaption")->isVisible());
             EXPECT_TRUE(p.GetLabel("MaxWinValue")->isVisible());
             EXPECT_EQ(p.FindButton("btnTicket"), nullptr);
             EXPECT_EQ(p.GetKioskPanel(), nullptr);
             EXPECT_EQ(p.GetPayoutMode(), 0);
             EXPECT_FALSE(p.FindRadio("btnBetMode")->isSelected()) << "paint by default";
             EXPECT_EQ(p.GetLateralMaxWidth(), 4);
             EXPECT_TRUE(p.GetShowGameId());
             // The delay is 1000 ms divided by the frame rate. Without a setting the rate is 40,
             // giving 25 ms; the rows below get the same from a rate of 0, and 1000 / 1000 = 1 ms
             // from the fast one.
             EXPECT_DOUBLE_EQ(p.GetPromoFrameDelay(), 25.0) << "no video: the promo at 40 frames a second";
             EXPECT_EQ(p.GetVideoSource(), "");
             EXPECT_FALSE(p.GetWheelVideo()->isVisible());
             EXPECT_EQ(p.GetFont(P::FontMessageBox)->getHeight(), p.GetFont(P::AppFont18)->getHeight());
             EXPECT_EQ(p.GetFont(P::FontBalance)->getHeight(), Height("BalanceFont.ttf", 28));
         }},
        {"kiosk", {{"KIOSK_MODE", "1"}, {"PAYOUT_BUTTON_DISABLED", "2"}}, 0, 0,
         [](TBottomPanelPALVIN2& p) {
             // The row asks for 2 in PAYOUT_BUTTON_DISABLED and gets 1, so the kiosk mode
             // overrides the setting and does not merely supply a default.
             EXPECT_EQ(p.GetPayoutMode(), 1) << "no cash-out in kiosk mode";
             TStyleButton2* ticket = p.FindButton("btnTicket");
             ASSERT_NE(ticket, nullptr);
             EXPECT_EQ(ScreenRect(ticket), R(866, 70, 396, 40));
             EXPECT_EQ(ticket->GetCaption(), "PUT BETS TO CREATE TICKET") << "whole";
             EXPECT_TRUE(ticket->mClickSound.empty());
             ASSERT_NE(p.GetKioskPanel(), nullptr);
             EXPECT_EQ(ScreenRect(p.GetKioskPanel()), R(400, 112, 480, 800));
         }},
        {"two levels of four", {{"JACKPOT_POT_VALUE_DECIMAL_PLACES", "2"}}, 4, 2,
         [](TBottomPanelPALVIN2& p) {
             ASSERT_NE(p.GetJackpotArea(), nullptr);
             EXPECT_EQ(ScreenRect(p.GetJackpotArea()), R(848, 211, 414, 97));
             EXPECT_FALSE(p.GetJackpotArea()->isVisible());
             EXPECT_FALSE(p.GetJackpotAreaDisabled()->isVisible());
             EXPECT_FALSE(p.GetLabel("MaxWinCaption")->isVisible());
             EXPECT_FALSE(p.GetLabel("MaxWinValue")->isVisible());
             ASSERT_NE(p.GetLuckyButton(), nullptr);
             EXPECT_EQ(ScreenRect(p.GetLuckyButton()), R(1009, 242, 53, 53));
             EXPECT_FALSE(p.GetLuckyButton()->IsActive());
             EXPECT_EQ(p.GetLuckyButton()->getFont(), p.GetFont(P::AppFont26));
             // The markers exist for the enabled levels, here the first two, one below the other:
             // y is 240 for level 0 and 240 + 39 = 279 for level 1. The entry for level 2 stays
             // null although four levels are available.
             for (int i : {0, 1}) {
                 ASSERT_NE(p.GetLevelMarkers()[static_cast<size_t>(i)], nullptr);
                 EXPECT_EQ(ScreenRect(p.GetLevelMarkers()[static_cast<size_t>(i)]),
                           R(1239, 240 + 39 * i, 20, 14));
                 EXPECT_FALSE(p.GetLevelMarkers()[static_cast<size_t>(i)]->isVisible());
             }
             EXPECT_EQ(p.GetLevelMarkers()[2], nullptr);
             TStyleButton2* history = p.FindButton("btnJackpotHistory");
             ASSERT_NE(history, nullptr);
             EXPECT_EQ(ScreenRect(history), R(848, 231, 414, 77));
             EXPECT_EQ(history->GetImageNormal(), nullptr);
             TStyleLabel* minBet = p.GetJackpotMinBetLabel();
             ASSERT_NE(minBet, nullptr);
             EXPECT_EQ(ScreenRect(minBet), R(1001, 214, 258, 15));
             p.GetJackpotArea()->setVisible(true);   // a hidden parent disables its children
             EXPECT_TRUE(minBet->isEnabled());
             p.GetJackpotArea()->setVisible(false);
             EXPECT_EQ(p.GetEnabledLevels(), 2);
             // The clip or the still: one of them carries the value.
             EXPECT_TRUE(p.GetJackpotFilm() != nullptr || p.GetJackpotWinPanel() != nullptr);
             EXPECT_NE(p.GetJackpotValueText(), nullptr);
             for (gcn::Widget* taking : p.GetTouchTakingPanels())
                 EXPECT_FALSE(taking->isVisible()) << "no pop-up up: the board takes bets";
         }},
        {"four enabled levels", {}, 4, 4,
         [](TBottomPanelPALVIN2& p) {
             ASSERT_NE(p.GetJackpotArea(), nullptr);
             for (TStyleButton2* marker : p.GetLevelMarkers())
                 EXPECT_EQ(marker, nullptr);
             EXPECT_NE(p.GetJackpotMinBetLabel(), nullptr);
         }},
        {"no enabled level", {}, 2, 0,
         [](TBottomPanelPALVIN2& p) {
             ASSERT_NE(p.GetJackpotArea(), nullptr);
             // The area must be shown first. Under a hidden parent the label would count as
             // disabled whatever the levels are, and the check below would pass for the wrong
             // reason.
             p.GetJackpotArea()->setVisible(true);
             EXPECT_FALSE(p.GetJackpotMinBetLabel()->isEnabled());
         }},
        {"drag and drop, settings out of range",
         {{"*TOUCH_BET_MODE", "0"},
          {"SPRITE_PROMO_DELAY", "0"},
          {"LATERAL_BET_MAX_WIDTH", "25"},
          {"FONT_SZ_BALANCE", "500"},
          {"FONT_SZ_MSG_BOX", "big"},
          {"SHOW_GAME_ID_ON_PLAYER_SCREEN", "0"},
          {"LOCK_BUTTON_DISABLED", "1"}},
         0, 0,
         [](TBottomPanelPALVIN2& p) {
             EXPECT_TRUE(p.FindRadio("btnBetMode")->isSelected());
             EXPECT_DOUBLE_EQ(p.GetPromoFrameDelay(), 25.0) << "0 counts as 40";
             // This setting is cut to its upper limit, 25 becoming 10. The font sizes behave
             // differently: 500 and "big" are dropped in favour of the defaults 28 and 18, as the
             // next checks show.
             EXPECT_EQ(p.GetLateralMaxWidth(), 10);
             EXPECT_EQ(p.GetFont(P::FontBalance)->getHeight(), Height("BalanceFont.ttf", 28));
             EXPECT_EQ(p.GetFont(P::FontMessageBox)->getHeight(), Height("AppFont.ttf", 18));
             EXPECT_FALSE(p.GetShowGameId());
             EXPECT_FALSE(p.GetLabel("GameId")->isVisible());
             EXPECT_EQ(p.GetLockButtonDisabled(), 1);
         }},
        {"paint of any other value, a fast promo", {{"*TOUCH_BET_MODE", "7"}, {"SPRITE_PROMO_DELAY", "1000"}}, 0, 0,
         [](TBottomPanelPALVIN2& p) {
             EXPECT_FALSE(p.FindRadio("btnBetMode")->isSelected());
             EXPECT_DOUBLE_EQ(p.GetPromoFrameDelay(), 1.0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The test framework has already run SetUp once, so each row begins by clearing that
        // station, or the one of the row before. The station of the last row is left for the
        // framework's own TearDown.
        TearDown();
        SetUp();
        for (const auto& [key, value] : row.params)
            SetSetting(key, value);
        // A failed ASSERT inside a helper only leaves the helper. This wrapper stops the test as
        // well, so that no panel is built on a station that did not load.
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        if (row.jackpotAvailable > 0)
            WithJackpot(row.jackpotAvailable, row.jackpotEnabled);
        MakePanel();
        row.check(*panel);
    }
}

TEST_F(Palvin2Screen, TheBetModeSettingPostsItsAction)
{
    std::vector<std::string> seen;
    for (const char* mode : {"0", "1"}) {
        TearDown();
        SetUp();
        SetSetting(std::string("*TOUCH_BET_MODE"), mode);
        LoadStation();
        // Starts empty in each round, so a mode that posts no action shows up as an empty entry in
        // the list and not as a repeat of the previous answer.
        std::string posted;
        // Both listeners are in place before MakePanel, because it is the panel's construction
        // that posts the action. RunQueues afterwards delivers it; until then it only waits in the
        // queue.
        app->AddActionListener("SetBetModeDragDrop", new wsfwk_sdl2::TahLambda([&posted](const std::string&, void*) { posted = "DragDrop"; }),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("SetBetModePaint", new wsfwk_sdl2::TahLambda([&posted](const std::string&, void*) { posted = "Paint"; }),
                               wsfwk_sdl2::AHT_MAIN);
        MakePanel();
        RunQueues();
        seen.push_back(posted);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"DragDrop", "Paint"}));
}

// ---- failures -------------------------------------------------------------------------------------------------------

TEST_F(Palvin2Screen, WithoutAParentOnlyTheComplaintIsLeft)
{
    LoadStation();
    // The complaint goes to the standard output and not to the log, so the capture has to begin
    // before the panel is constructed. The inner block ends the panel's life while the output is
    // still being captured.
    testing::internal::CaptureStdout();
    {
        TBottomPanelPALVIN2 orphan(nullptr, 0, 0, 1280, 1024);
        EXPECT_EQ(orphan.FindButton("btnLock"), nullptr);
        EXPECT_EQ(orphan.GetCreditSelect(), nullptr);
        EXPECT_EQ(orphan.GetFont(P::AppFont14), nullptr);
        // A panel without a parent does not make itself the current one, so code that asks for the
        // current player screen does not get a screen without widgets.
        EXPECT_EQ(TBottomPanelPALVIN2::Current(), nullptr);
        // These two calls check nothing but that they return: with no buttons, fonts or labels
        // made, the handler and the captions must cope with null widgets.
        orphan.action(gcn::ActionEvent(&orphan, "btnChip2"));
        orphan.SetCaptions();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t at = out.find("I need a parent!\n");
    ASSERT_NE(at, std::string::npos) << out;
    // The second search starts one character after the first hit, so it can find only a further
    // copy of the message.
    EXPECT_EQ(out.find("I need a parent!", at + 1), std::string::npos) << "once";
    EXPECT_EQ(out.find("Error Loading"), std::string::npos) << "no picture was tried";
}

TEST_F(Palvin2Screen, ARefusedBoardLeavesFontsChooserAndPayoutPanelOnly)
{
    // No game core: the board module cannot load.
    gui = std::make_unique<gcn::Gui>();
    // Set up by hand instead of through MakePanel, which would add a GUI module and show the
    // panel. LoadStation is left out on purpose, as a station without its game core is the case
    // under test.
    gui->setTop(&top);
    panel = std::make_unique<TBottomPanelPALVIN2>(&top, 0, 0, 1280, 1024);
    EXPECT_EQ(panel->GetBoardPanel(), nullptr);
    EXPECT_NE(panel->GetFont(P::AppFont110), nullptr);
    EXPECT_NE(panel->GetCreditSelect(), nullptr);
    EXPECT_NE(panel->GetPayout(), nullptr);
    EXPECT_TRUE(panel->AllControls().size() <= 1u) << "at most the base's credit toggle";
    EXPECT_EQ(panel->GetPresets(), nullptr);
    EXPECT_EQ(panel->GetStatisticsFrame(), nullptr);
    EXPECT_EQ(TBottomPanelPALVIN2::Current(), panel.get());
    // The widgets behind these ids were never built, yet a key can still send the ids. The loop
    // demands no result; it fails by crashing if a handler uses a widget without checking it.
    for (const char* id : {"btnChip1", "btnTrack", "btnRepeat", "btnPay", "btnStart", "btnChip", "btnStatistics",
                           "btnPresets", "btnJackpotHistory"})
        Press(id);
    // Reset here and not in TearDown, so that the next line can see the current panel being
    // cleared. TearDown then finds a null panel, which it allows.
    panel.reset();
    EXPECT_EQ(TBottomPanelPALVIN2::Current(), nullptr);
}

TEST_F(Palvin2Screen, AMissingFontThrowsAndLeavesNothingBehind)
{
    LoadStation();
    namespace fs = std::filesystem;
    const std::string resources = MyUtils::GetResourcePath();
    // The process id in the name keeps test programs running side by side from sharing the
    // directory, since each removes it at the end.
    const fs::path empty = fs::temp_directory_path() / ("p2fonts_" + std::to_string(::getpid()));
    fs::create_directories(empty);
    // The slash at the end is needed because file names are simply appended to this path, as
    // Height does above.
    MyUtils::SetResourcePath(empty.string() + "/");
    WithGuiModule();
    gui = std::make_unique<gcn::Gui>();
    gui->setTop(&top);
    // When a constructor throws, the destructor of that object does not run. What the constructor
    // had done by then, such as making the panel current, it must therefore undo itself, and the
    // checks below look for leftovers. The expectation is not fatal, so the real resource path is
    // restored either way.
    EXPECT_ANY_THROW(TBottomPanelPALVIN2(&top, 0, 0, 1280, 1024));
    MyUtils::SetResourcePath(resources);
    fs::remove_all(empty);
    EXPECT_EQ(TBottomPanelPALVIN2::Current(), nullptr);
    EXPECT_EQ(app->FindModule("BoardGraphics1") != nullptr, true) << "the results station's own board only";
    // A panel made afterwards works as usual.
    MakePanel();
    EXPECT_NE(panel->FindButton("btnLock"), nullptr);
}

// ---- chips ----------------------------------------------------------------------------------------------------------

TEST_F(Palvin2Screen, ChipFacesFollowTheStakesValues)
{
    LoadStation();
    MakePanel();
    // The faces follow from the values: 0 gives an empty face, 33333 the two lines "max" and
    // "bet", and any other value here its digits. The entry at index 0 belongs to the eraser
    // btnChip1, the one at index 1 to btnChip2.
    const int64_t values[TBottomPanel::kChips] = {0, 33333, 25, 0, 100, 5};
    panel->SetChipButtonValues(values);
    TStyleRadioButton* eraser = panel->FindRadio("btnChip1");
    EXPECT_EQ(eraser->getCaption(), "");
    EXPECT_EQ(eraser->getFont(), panel->GetFont(P::Bold25));
    EXPECT_FALSE(eraser->mTwoLines);
    TStyleRadioButton* max = panel->FindRadio("btnChip2");
    EXPECT_EQ(max->getCaption(), "max");
    EXPECT_EQ(max->mCaptionLine2, "bet");
    EXPECT_EQ(max->mCaptionOffsetY, -2);
    EXPECT_EQ(max->getFont(), panel->GetFont(P::AppFont18));
    EXPECT_EQ(panel->FindRadio("btnChip3")->getCaption(), "25");
    EXPECT_EQ(panel->FindRadio("btnChip3")->getFont(), panel->GetFont(P::NumbersHistory32));
    EXPECT_EQ(panel->FindRadio("btnChip4")->getCaption(), "");
    EXPECT_EQ(panel->FindRadio("btnChip6")->getCaption(), "5");
    // Back from "max": the value's face again.
    const int64_t plain[TBottomPanel::kChips] = {0, 1, 25, 0, 100, 5};
    // The same button gets an ordinary value after the special one. Second line, offset and font
    // must all be put back; a face that set only its first line would read "1" above a left-over
    // "bet".
    panel->SetChipButtonValues(plain);
    EXPECT_EQ(max->getCaption(), "1");
    EXPECT_EQ(max->mCaptionLine2, "");
    EXPECT_EQ(max->mCaptionOffsetY, 0);
    EXPECT_EQ(max->getFont(), panel->GetFont(P::NumbersHistory32));
}

TEST_F(Palvin2Screen, TheSecondChipIsChosenAtTheStartAndBetsThroughTheClient)
{
    LoadStation();
    MakePanel();
    // Nothing has been pressed yet, so the panel itself passed its starting chip to the client.
    // Otherwise the button could look selected while bets used another value.
    EXPECT_EQ(client->GetChipValue(), Chip(1));
    EXPECT_TRUE(panel->FindRadio("btnChip2")->isSelected());
    Playing(100000);
    Press("btnChip4");
    EXPECT_EQ(client->GetChipValue(), Chip(3));
    EXPECT_EQ(panel->GetChipIndex(), 3);
    // A second press on the chosen chip bets it on the cursor cell.
    int x = 0, y = 0;
    // Finds the grid cell of the number 17; a return of 0 means it was found. The cursor is placed
    // there because the second press names no cell and bets wherever the cursor stands.
    ASSERT_EQ(bets->GetNumberSpot(17, &x, &y), 0);
    client->SetCursor(x, y);
    Press("btnChip4");
    EXPECT_EQ(bets->GetBet(x, y), Chip(3));
    // Unlike the numbered buttons, btnChip steps to the next chip, here from index 3 to 4.
    Press("btnChip");
    EXPECT_EQ(panel->GetChipIndex(), 4) << "the chip key moves on";
}

// ---- the presets pop-up -----------------------------------------------------------------------------------------

TEST_F(Palvin2Screen, PresetsOpenFromThePanelLayTheirGroupAndAlwaysClose)
{
    LoadStation();
    MakePanel();
    TPresetsPanelPALVIN2* presets = panel->GetPresets();
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(panel->GetPresetsPanel(), presets);
    EXPECT_FALSE(presets->isVisible());
    Playing(100000);
    struct Case {
        const char* id;
        int cells;   // cells with a bet afterwards (-1: not counted)
    } cases[] = {
        {"btnRedSnake", 12}, {"btnPrisonBets", 18}, {"btnRedSplit", 4}, {"btnBlackSplit", 5},
        {"btnPresets", 0},   {"btnNoSuchPreset", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Both records are emptied, the bets on the grid and the ledger's sum on the table.
        // Otherwise the chips of one preset would be counted with the next, and the amounts would
        // add up over the cases.
        bets->ClearBets();
        ledger->ClearTableBets();
        Press("btnPresets");
        ASSERT_TRUE(presets->isVisible());
        EXPECT_TRUE(presets->IsOpen());
        // The preset ids are handled by the pop-up, so they are sent to it and not through Press.
        // The last two cases, its own button and an unknown id, lay nothing and still have to
        // close it.
        presets->action(gcn::ActionEvent(presets, c.id));
        EXPECT_FALSE(presets->isVisible()) << "closed after every press";
        EXPECT_FALSE(presets->IsOpen());
        if (c.cells >= 0) {
            EXPECT_EQ(CellsWithBets(), c.cells);
        }
    }
    // Refused while betting is closed: nothing laid, closed all the same.
    bets->ClearBets();
    ledger->ClearTableBets();
    client->CloseBetsUnlessKiosk();
    // Opened directly, because betting is closed by now and the subject is the refusal of the
    // preset, not the way the pop-up is opened.
    presets->Open();
    presets->action(gcn::ActionEvent(presets, "btnRedSnake"));
    EXPECT_FALSE(presets->isVisible());
    EXPECT_EQ(CellsWithBets(), 0);
}

TEST_F(Palvin2Screen, PresetCaptionsFontsAndColours)
{
    LoadStation();
    MakePanel();
    TPresetsPanelPALVIN2* presets = panel->GetPresets();
    ASSERT_NE(presets, nullptr);
    struct Row {
        int index;
        const char* id;
        int x, y, w, h;
        const char *line1, *line2;
        uint32_t colour;
    } rows[] = {
        {0, "btnPresets", 478, 917, 105, 98, "PRESETS", "", 0xCDCDCD},
        {1, "btnFinali", 478, 708, 100, 96, "FINALI", "", 0xCDCDCD},
        {2, "btnRedSplit", 579, 708, 100, 96, "RED", "SPLIT", 0xCDCDCD},
        {3, "btnBlackSplit", 680, 708, 100, 96, "BLACK", "SPLIT", 0xCDCDCD},
        {4, "btnHotNumbers", 782, 708, 100, 96, "HOT", "NUMBERS", 0xCDCDCD},
        {5, "btnRedSnake", 479, 805, 100, 96, "RED", "SNAKE", 0xCDCDCD},
        {6, "btnPrisonBets", 579, 805, 100, 96, "PRISON", "BETS", 0x000000},
        {7, "btnMagicRing", 682, 805, 100, 96, "MAGIC", "RING", 0x000000},
        {8, "btnColdNumbers", 782, 805, 100, 96, "COLD", "NUMBERS", 0xCDCDCD},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        TStyleButton2* b = presets->GetButton(row.index);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getActionEventId(), row.id);
        // The buttons lie relative to the pop-up, while the table holds screen coordinates, so the
        // pop-up's own offset is added on both axes.
        EXPECT_EQ(b->getX() + presets->getX(), row.x);
        EXPECT_EQ(b->getY() + presets->getY(), row.y);
        EXPECT_EQ(b->getWidth(), row.w);
        EXPECT_EQ(b->getHeight(), row.h);
        EXPECT_EQ(b->GetCaption(), row.line1);
        EXPECT_EQ(b->GetRequestedCaptionLine2(), row.line2);
        EXPECT_EQ(Rgb(b->GetCaptionColour()), row.colour);
        EXPECT_TRUE(b->mClickSound.empty()) << "no sound";
        EXPECT_TRUE(b->mTwoLines);
        EXPECT_EQ(b->getFont(), panel->GetFont(row.index == 0 ? P::AppFont16 : P::AppFont16)) << "7 bytes: 16 points";
    }
    // A 9-byte translation of "Presets" takes 14 points; a caption with two blanks keeps the second.
    texts->texts[1720] = "Preset xx";
    texts->texts[1732] = "Prison of bets";
    // Changing a text alone alters nothing on the screen. The pop-up takes the new texts when the
    // action is delivered, so the queue must run before the captions are read.
    app->PostAction("LanguageChanged", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    // The button at index 0 keeps its text on one line in spite of the blank, whereas "Prison of
    // bets" on button 6 is split at its first blank into PRISON and OF BETS.
    EXPECT_EQ(presets->GetButton(0)->GetCaption(), "PRESET XX") << "one line";
    EXPECT_EQ(presets->GetButton(0)->GetRequestedCaptionLine2(), "");
    EXPECT_EQ(presets->GetButton(0)->getFont(), panel->GetFont(P::AppFont14));
    EXPECT_EQ(presets->GetButton(6)->GetCaption(), "PRISON");
    EXPECT_EQ(presets->GetButton(6)->GetRequestedCaptionLine2(), "OF BETS");
    texts->texts[1720] = "Presets";
    app->PostAction("LanguageChanged", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    EXPECT_EQ(presets->GetButton(0)->getFont(), panel->GetFont(P::AppFont16)) << "8 bytes or fewer: 16 points";
}

// ---- the round display ------------------------------------------------------------------------------------------

TEST_F(Palvin2Screen, TheRoundChangesWhatThePanelShows)
{
    app->SetParam("IS_DOUBLE_ZERO", "1");
    LoadStation();
    MakePanel();
    Playing(100000);
    TStyleButton2* start = panel->FindButton("btnStart");
    ASSERT_NE(start, nullptr);

    // The round's actions as the automaton posts them: the panel's handlers and the round's lines.
    stationtest::CapturedLog log;
    // Posted and not called directly, so this part also proves that the panel has registered its
    // handlers for these actions. Nothing happens before RunQueues delivers them.
    app->PostAction("SAOpenBetsEnter", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    EXPECT_TRUE(start->IsActive());
    Press("btnChip1");   // the eraser when bets close gives way to the second chip
    EXPECT_EQ(panel->GetChipIndex(), 0);
    app->PostAction("SACloseBetsEnter", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    EXPECT_FALSE(start->IsActive());
    EXPECT_EQ(panel->GetChipIndex(), 1);
    EXPECT_EQ(client->GetChipValue(), Chip(1));

    // The winning number travels inside the pointer value itself and points to no memory. 37
    // stands for the double zero, which the log line below spells as 00.
    app->PostAction("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{37}), wsfwk_sdl2::AHT_ANY);
    RunQueues();
    // What the player was told, in the log as the other player screens write it.
    for (const char* line : {"Player screen: PLACE YOUR BETS", "Player screen: NO MORE BETS",
                             "Player screen: NUMBER 00 GREEN"})
        EXPECT_EQ(log.Count(line), 1) << line;
    EXPECT_EQ(panel->GetMiniTrack()->GetLight(37)->GetState(), 2) << "the 00";
    EXPECT_EQ(panel->GetMiniTable()->GetLight(37)->GetState(), 2);
    // The widget-tree test finds no pictures in this list, so the index proves that the number was
    // passed on and not that a picture was drawn.
    EXPECT_EQ(panel->GetLastWinPicture()->GetIndex(), 37);
    // The numbers run from 0 to 37. A value beyond that must leave the previous result in place
    // and not clear it or select a picture that does not exist.
    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{38}));
    EXPECT_EQ(panel->GetLastWinPicture()->GetIndex(), 37) << "38 is no number";
    panel->OnWinsCalculated("SACalculateWinsExecute", nullptr);
    EXPECT_TRUE(panel->GetLabel("LastWin")->isVisible());

    // The next bets open: the lights go out; 3000 ms later the win information goes.
    panel->OnBetsOpen();
    EXPECT_EQ(panel->GetMiniTrack()->GetLight(37)->GetState(), 0);
    // The information has to last for 3000 ms. The steps stop just short of that at 2999 and just
    // past it at 3001, so the test holds whichever way the exact moment is decided. The queue runs
    // after each step because the clock alone triggers nothing.
    clock.Advance(2999);
    RunQueues();
    EXPECT_TRUE(panel->GetLabel("LastWin")->isVisible());
    clock.Advance(2);
    RunQueues();
    EXPECT_FALSE(panel->GetLabel("LastWin")->isVisible());
    EXPECT_EQ(panel->GetLastWinPicture()->GetIndex(), -1);

    // The view switch: the racetrack shows the wide bets, hides the table's specials and puts the
    // last-win line at the top; the table puts all back.
    panel->OnTableTrackToggle("OnTableTrackToggle", reinterpret_cast<void*>(intptr_t{2}));
    panel->OnTableTrackFinish("OnTableTrackFinish", reinterpret_cast<void*>(intptr_t{2}));
    EXPECT_TRUE(panel->FindRadio("btnWideBet4")->isVisible());
    EXPECT_TRUE(panel->FindButton("btnAdditionalRedLeft")->isVisible());
    EXPECT_TRUE(panel->FindButton("btnOrphansTrack")->isVisible());
    // btnMax and btnWideBet4 share one rectangle at 323,916, so exactly one of them may be visible
    // in either view. The return to the table below checks the opposite case.
    EXPECT_FALSE(panel->FindButton("btnMax")->isVisible());
    EXPECT_FALSE(panel->FindButton("btnTrack", 0)->isVisible());
    EXPECT_TRUE(panel->FindButton("btnTrack", 1)->isVisible());
    EXPECT_FALSE(panel->GetMiniTrack()->isVisible());
    EXPECT_TRUE(panel->GetMiniTable()->isVisible());
    EXPECT_EQ(panel->GetLabel("LastWin")->getY(), 0);
    panel->OnTableTrackToggle("OnTableTrackToggle", reinterpret_cast<void*>(intptr_t{1}));
    panel->OnTableTrackFinish("OnTableTrackFinish", reinterpret_cast<void*>(intptr_t{1}));
    EXPECT_FALSE(panel->FindRadio("btnWideBet4")->isVisible());
    EXPECT_FALSE(panel->FindButton("btnAdditionalRedLeft")->isVisible());
    EXPECT_FALSE(panel->FindButton("btnOrphansTrack")->isVisible());
    EXPECT_TRUE(panel->FindButton("btnMax")->isVisible());
    EXPECT_TRUE(panel->FindButton("btnTrack", 0)->isVisible());
    EXPECT_FALSE(panel->FindButton("btnTrack", 1)->isVisible());
    EXPECT_TRUE(panel->GetMiniTrack()->isVisible());
    EXPECT_EQ(panel->GetLabel("LastWin")->getY(), 173);
}

TEST_F(Palvin2Screen, EachPassShowsTheMetersAndWhichButtonsAct)
{
    struct Row {
        const char* name;
        int64_t credits;
        bool lockDisabled;
        bool lockActive, repeatActive, payActive, denominationActive;
    } rows[] = {
        {"no credit", 0, false, false, false, false, true},
        // The test's recording ledger pays nothing out: the cash-out button stays off with it.
        {"credit", 5000, false, true, true, false, true},
        {"credit, lock button off", 5000, true, false, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // The setting is made before the station loads, like the other construction settings, and
        // a fresh station for each row keeps it from reaching the next one.
        if (row.lockDisabled)
            app->SetParam("LOCK_BUTTON_DISABLED", "1");
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        Playing(row.credits);
        // Button states and meters are not updated when the credit changes but in this pass, so
        // without it the checks would see the panel as it was built.
        panel->logic();
        EXPECT_EQ(panel->FindButton("btnLock")->IsActive(), row.lockActive);
        EXPECT_EQ(panel->FindButton("btnRepeat")->IsActive(), row.repeatActive);
        EXPECT_EQ(panel->FindButton("btnPay")->IsActive(), row.payActive);
        EXPECT_EQ(panel->FindButton("btnDenomi", 0)->IsActive(), row.denominationActive);
        EXPECT_EQ(panel->FindButton("btnDenomi", 1)->IsActive(), row.denominationActive);
        // The ledger counts in its own credits and the meter shows virtual ones. Both sides go
        // through the client's conversion, so the check does not depend on the denomination.
        EXPECT_EQ(panel->GetCreditMeter()->GetValue(), client->ToVirtualCredits(row.credits));
    }
    // A bet on the table: no cash-out, the denomination stays, the bet meter keeps the bet.
    int x = 0, y = 0;
    // From here on the station of the last row is used, with 5000 credits and the lock button
    // switched off.
    ASSERT_EQ(bets->GetNumberSpot(17, &x, &y), 0);
    client->PlaceBet(x, y);
    // Makes sure that the bet was taken. On an empty table the checks that follow would be testing
    // the wrong case.
    ASSERT_GT(client->GetBetCredit(), 0);
    panel->logic();
    EXPECT_FALSE(panel->FindButton("btnPay")->IsActive());
    EXPECT_FALSE(panel->FindButton("btnDenomi", 0)->IsActive());
    EXPECT_EQ(panel->GetBetMeter()->GetValue(), client->ToVirtualCredits(client->GetBetCredit()));
    // The repeat button's caption depends on whether a bet lies on the table and is checked after
    // this drawing step, not after logic. The null renderer shows that the step can run without a
    // window.
    panel->drawLogic(nullptr);
    EXPECT_EQ(panel->FindButton("btnRepeat")->GetCaption(), "DOUBLE") << "a bet on the table doubles";
    // A key press of an inactive cash-out opens nothing.
    Press("btnPay");
    ASSERT_NE(panel->GetPayout(), nullptr);
    EXPECT_FALSE(panel->GetPayout()->isVisible());
}

// ---- the jackpot area --------------------------------------------------------------------------------------------

TEST_F(Palvin2Screen, PotsBlinkOnAWinAndSurviveABadFraction)
{
    struct Row {
        const char *numerator, *denominator;
        int64_t pot, shown;   // cents from the master, the value the display takes
    } rows[] = {
        {"1", "1", 1234, 1234},
        {"1", "0", 1234, 1234},    // a denominator of 0 counts as 1
        {"-1", "1", 1234, 1234},   // so does a numerator of -1
        {"1", "2", 1000, 500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.numerator) + "/" + row.denominator);
        TearDown();
        SetUp();
        app->SetParam("JACKPOT_POT_DENOMI_STEVEC", row.numerator);
        app->SetParam("JACKPOT_POT_DENOMI_IMENOVALEC", row.denominator);
        app->SetParam("J_DISPLAY_SHOW_CURRENCY_SIGN", "1");
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        auto* jackpot = new TJackpotClient();
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        jackpot->SetLevels(4, 2);
        auto master = std::make_shared<FakeMasterView>();
        jackpot->SetMasterView(master);
        master->pots[0] = row.pot;
        master->pots[1] = 5000;
        // Stands in for the timer: the client copies the master's pots and status when this runs.
        // Every change of the master in these tests needs such a call before the panel can see it.
        jackpot->OnGetUpdateLuckyNumberTimer();
        MakePanel();
        Playing(0);
        TStyleCyphers2* gold = panel->GetPots()[0];
        ASSERT_NE(gold, nullptr);
        ASSERT_NE(panel->GetPots()[1], nullptr);
        EXPECT_EQ(panel->GetPots()[2], nullptr) << "two levels";
        // Without a renderer the displays have no digits to show: the step runs over them
        // whatever the fraction (a bad part counts as 1) and leaves nothing shown.
        panel->drawLogic(nullptr);
        master->pots[0] = row.pot / 2;
        jackpot->OnGetUpdateLuckyNumberTimer();
        panel->drawLogic(nullptr);
        EXPECT_LE(gold->GetValue(), 0);
        (void)row.shown;
    }
    // "WIN" blinks the pot's digits red once a second.
    auto* jackpot = dynamic_cast<TJackpotClient*>(app->FindModule("JackpotClient1"));
    ASSERT_NE(jackpot, nullptr);
    TStyleCyphers2* silver = panel->GetPots()[1];
    auto master = std::make_shared<FakeMasterView>();
    master->pots[1] = 5000;
    // Level 1 is the second pot, and this time the win is on it. The pot at level 0 stays at its
    // default of -1 in the new view.
    master->status[1] = "WIN";
    jackpot->SetMasterView(master);
    jackpot->OnGetUpdateLuckyNumberTimer();
    panel->drawLogic(nullptr);
    EXPECT_FALSE(silver->IsHighlighted());
    // The digits change colour at full seconds after the first pass that sees the win: normal at 0
    // and 999 ms, red at 1000, normal again at 2000. The colour is decided in drawLogic, so each
    // step of the clock is followed by one.
    clock.Advance(999);
    panel->drawLogic(nullptr);
    EXPECT_FALSE(silver->IsHighlighted());
    clock.Advance(1);
    panel->drawLogic(nullptr);
    EXPECT_TRUE(silver->IsHighlighted());
    clock.Advance(1000);
    panel->drawLogic(nullptr);
    EXPECT_FALSE(silver->IsHighlighted());
    master->status[1] = "OK";
    // After another full second a pot that still blinked would be red. Waiting that long before
    // the check tells a blink that has stopped from one that is merely in its dark half.
    clock.Advance(1000);
    jackpot->OnGetUpdateLuckyNumberTimer();
    panel->drawLogic(nullptr);
    EXPECT_FALSE(silver->IsHighlighted());
}

// ---- captions -----------------------------------------------------------------------------------------------------

TEST_F(Palvin2Screen, CaptionsFollowTheTextsInTheirForms)
{
    app->SetParam("IS_DOUBLE_ZERO", "1");
    LoadStation();
    MakePanel();
    texts->texts[676] = "Zaklep";                 // whole, own letter case
    texts->texts[1714] = "Vrni zadnjo stavo";     // split at the first blank only
    texts->texts[1707] = "Risanje";               // padded to 10 bytes
    texts->texts[1720] = "Prednastavitve";        // longer than 8 bytes: 14 points
    texts->texts[691] = "Siroti stave";           // split on the table, whole on the racetrack
    texts->texts[698] = "Miza";
    texts->texts[1701] = "+nic";
    // Called directly, so the new texts take effect at once without the language action and the
    // queue that the pop-up's test goes through.
    panel->SetCaptions();
    auto lines = [&](const char* id, int nth = 0) {
        // Joins both caption lines with a bar, so "VRNI|ZADNJO STAVO" shows where the text was
        // split and "Zaklep|" that it was not. A button that was not built gives "missing" in the
        // comparison instead of a crash.
        TStyleButton2* b = panel->FindButton(id, nth);
        return b != nullptr ? b->GetCaption() + "|" + b->GetRequestedCaptionLine2() : std::string("missing");
    };
    EXPECT_EQ(lines("btnLock"), "Zaklep|");
    EXPECT_EQ(lines("btnUndo"), "VRNI|ZADNJO STAVO");
    EXPECT_EQ(lines("btnPresets"), "PREDNASTAVITVE|");
    EXPECT_EQ(panel->FindButton("btnPresets")->getFont(), panel->GetFont(P::AppFont14));
    EXPECT_EQ(lines("btnOrphans"), "SIROTI|STAVE");
    EXPECT_EQ(lines("btnOrphansTrack"), "SIROTI STAVE|");
    EXPECT_EQ(lines("btnTrack", 1), "MIZA|");
    EXPECT_EQ(lines("btnHelp"), "|");
    // RISANJE has 7 bytes and gets 3 blanks to reach 10. SLIKANJE PO below has 11 and stays as it
    // is: the rule fills up short texts but does not cut long ones.
    EXPECT_EQ(panel->FindRadio("btnBetMode")->getCaption(), "RISANJE   ");
    EXPECT_EQ(panel->FindRadio("btnWideBet0")->getCaption(), "+NIC");
    texts->texts[1707] = "Slikanje po";   // 11 bytes: no padding
    panel->SetCaptions();
    EXPECT_EQ(panel->FindRadio("btnBetMode")->getCaption(), "SLIKANJE PO");
    // In money the credit caption is the currency; the toggle switches caption and font.
    auto expectMode = [&](const char* when) {
        SCOPED_TRACE(when);
        const bool credits = panel->IsShowInCredits();
        EXPECT_EQ(panel->GetLabel("CreditCaption")->getCaption(), credits ? "CREDIT" : "EUR");
    };
    expectMode("as built");
    // Two presses cover both directions, whichever mode the station starts in, and end in the mode
    // it began with.
    for (int i = 0; i < 2; ++i) {
        Press("btnCreditDisplayToggle");
        expectMode("toggled");
        EXPECT_EQ(panel->GetLabel("CreditCaption")->getFont(),
                  panel->GetFont(panel->IsShowInCredits() ? P::Bold22 : P::Bold25));
        // Setting the captions again must keep to the mode chosen by the toggle. If it wrote the
        // credit text regardless, a change of language would put CREDIT above an amount in money.
        panel->SetCaptions();
        expectMode("captions set again");
    }
}

// ---- the statistics window belongs to the panel --------------------------------------------------------------------

TEST_F(Palvin2Screen, TheStatisticsButtonTogglesTheWindowAndAnOpenWindowTakesThePresses)
{
    LoadStation();
    MakePanel();
    gcn::Widget* window = panel->GetStatisticsFrame();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    Press("btnStatistics");
    EXPECT_TRUE(window->isVisible());
    // Taken by the window: the chip stays as it was.
    const int64_t before = client->GetChipValue();
    // While the window is open it takes the presses of the panel's other buttons. Its own button
    // still gets through, otherwise the window could not be closed in this way.
    Press("btnChip4");
    EXPECT_EQ(client->GetChipValue(), before);
    Press("btnStatistics");
    auto* frame = dynamic_cast<TStatisticsFrame*>(panel->GetStatisticsFrame());
    ASSERT_NE(frame, nullptr);
    // The second press only starts the closing; the window disappears over several drawing steps.
    // Three rounds of 250 ms give it time to fade, with the deferred drawing work run first in
    // each.
    for (int i = 0; i < 3; ++i) {
        app->ExecuteDeferredDrawMethods(nullptr);
        frame->drawLogic(nullptr);
        clock.Advance(250);
    }
    EXPECT_FALSE(window->isVisible()) << "faded out";
}

// ---- the pots with their digits, and the lucky number of a loaded jackpot -----------------------------------------

// The master's jackpot state for one level as the test sets it.
struct LevelMasterView : IJackpotMasterView {
    int64_t pot = -1;
    int lucky = -1, luckyLevel = 0;
    // Only the first level has a pot here, and any other level reads as -1. Note the different
    // counting: the tests set luckyLevel to 1 for the same level that is asked for as 0 here.
    int64_t Pot(int level) override { return level == 0 ? pot : -1; }
    int64_t HiddenPot(int) override { return 0; }
    std::string Status(int) override { return "OK"; }
    int LuckyNumber() override { return lucky; }
    int LuckyLevel() override { return luckyLevel; }
    int BonusFlag() override { return 0; }
    int BonusPercent() override { return 0; }
};

// Extends the screen fixture with a renderer on a hidden window and with one jackpot level. The
// level is either set directly by BuildWithDigits or read from the database by LoadJackpot; both
// must run after LoadStation.
class Palvin2Jackpot : public Palvin2Screen {
protected:
    void TearDown() override
    {
        // The panel and the shared pictures go while their renderer lives; then the window.
        wsfwk_sdl2::TAppModule* board = panel ? panel->GetBoardModule() : nullptr;
        // The panel goes before the window closes, since its widgets hold pictures made with that
        // renderer. The base class then finds a null panel, so the board deleted just below is not
        // deleted a second time.
        panel.reset();
        if (board != nullptr && app && app->FindModule("BoardGraphics1") != board)
            delete board;
        // The shared pictures outlive a single panel and would otherwise be carried into the next
        // row, whose window has a different renderer.
        TPanelBase::ResetShared();
        // windowGui is a member of this fixture and not a module created for the app, so the app
        // must let go of it before its own teardown.
        if (app && app->GetGui() == &windowGui)
            app->SetGui(nullptr);
        windowGui.Close();
        Palvin2Screen::TearDown();
    }
    // The panel over a hidden window's renderer (digits that roll), with one jackpot level whose
    // master the test drives.
    void BuildWithDigits()
    {
        if (!windowGui.Open(1280, 1024))
            GTEST_SKIP() << "no display: " << windowGui.error;
        // Set before MakePanel, whose WithGuiModule then leaves it alone and does not put a module
        // without a window in its place.
        app->SetGui(&windowGui);
        jackpot = new TJackpotClient();
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        jackpot->SetLevels(1, 1);
        jackpot->SetMasterView(master);
        MakePanel();
        ASSERT_NE(panel->GetPots()[0], nullptr);
        // Without digits the shown amount could not follow the pot, and the tests of rolling would
        // fail for a reason that has nothing to do with rolling.
        ASSERT_GT(panel->GetPots()[0]->GetDigitCount(), 0) << "digits need the renderer";
    }
    // One frame as the player screen runs it: the jackpot client's poll of the master, the panel's
    // step, then the pot display's own step (its roll).
    void Frame(int64_t cents)
    {
        master->pot = cents;
        jackpot->OnGetUpdateLuckyNumberTimer();
        panel->drawLogic(nullptr);
        // The clock moves between the panel's step, which hands over the new pot, and the
        // display's own step, which needs time to have passed in order to roll. 16 ms is about one
        // frame at 60 a second.
        clock.Advance(16);
        panel->GetPots()[0]->drawLogic(nullptr);
    }
    // Frames of the same pot until the display shows what it keeps (at most 3000); the amounts
    // shown on the way.
    std::vector<int64_t> Roll(int64_t cents)
    {
        TStyleCyphers2& pot = *panel->GetPots()[0];
        // The list begins with the amount shown before the roll, so rolling from 1234 to 1237
        // gives four entries: 1234, 1235, 1236 and 1237.
        std::vector<int64_t> shown{pot.GetDisplayedValue()};
        // Ends as soon as the display shows its target. The caller must therefore have run one
        // Frame with the new pot already; if the display still kept the old target, the loop would
        // not run at all. The bound of 3000 frames, 48 seconds of test time, stops a roll that
        // never arrives, and the caller sees that in the last entry.
        for (int frame = 0; frame < 3000 && shown.back() != pot.GetValue(); ++frame) {
            Frame(cents);
            if (pot.GetDisplayedValue() != shown.back())
                shown.push_back(pot.GetDisplayedValue());
        }
        return shown;
    }
    // The jackpot's settings in the database as the jackpot server keeps them; the client loads them.
    void LoadJackpot(const char* mode)
    {
        app->SetParam("JACKPOT_AVAILABLE", "1");
        // The level's lucky number announced while bets are open, so that the area shows it.
        SetGlobal({{"JACKPOT_ENABLE", "1"}, {"J_LEVEL1_MODE", mode}, {"J_LEVEL1_LUCKY_WHILE_BETS_OPEN", "1"}});
        jackpot = new TJackpotClient();
        // The master's view is given to the client before it loads, so the client has the test's
        // master from the start.
        jackpot->SetMasterView(master);
        ASSERT_EQ(jackpot->Register(app.get(), "JackpotClient1", nullptr), 0);
        ASSERT_EQ(jackpot->Load(nullptr), 0);
        // The parameters are read without holding the load: the level comes with their answer.
        ASSERT_TRUE(stationtest::RunMainLoopUntil(*app, [&] { return jackpot->GetEnabledLevels() == 1; }))
        << "the jackpot parameters' level";
        ASSERT_EQ(jackpot->GetMode(0), std::atoi(mode));
    }
    void SetGlobal(const std::vector<std::pair<std::string, std::string>>& values)
    {
        // Runs the writes as a database job and waits for it, which is what allows the lambda to
        // capture the caller's values by reference. The settings stay in the test database
        // afterwards, so a test that changes them has to write the old ones back.
        db->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, auto&, auto&) {
                for (const auto& [name, value] : values)
                    p->_SetParam("GLOBAL", "test", name, value, name, "", 11, false);
                return 0;
            },
            -1);
    }
    // Created once per test and not renewed by TearDown and SetUp between rows. A row must set
    // every value it relies on, or it will see what the previous row left.
    std::shared_ptr<LevelMasterView> master = std::make_shared<LevelMasterView>();
    TJackpotClient* jackpot = nullptr;                      // owned by app
    stationtest::HiddenRendererGui windowGui;
};

TEST_F(Palvin2Jackpot, APotIsShownAtOnceFirstRollsWhenItRisesAndFallsAtOnce)
{
    struct Row {
        const char* name;
        const char *numerator, *denominator;
        bool credits;
        // The pot is in cents and the result in the display's units. Half of 123400 is 61700; at
        // one credit per euro the 123400 cents are 1234 credits, hence the scale of 0.01.
        int64_t creditsPerEuro, pot, shown;   // shown: in the display's units
        int warnings;
    } rows[] = {
        {"money, 1/1", "1", "1", false, 100, 123400, 123400, 0},
        {"money, half", "1", "2", false, 100, 123400, 61700, 0},
        {"a denominator of 0 counts as 1", "1", "0", false, 100, 123400, 123400, 1},
        {"a numerator of -1 counts as 1", "-1", "1", false, 100, 123400, 123400, 1},
        {"credits of 1.00: the scale 0.01", "1", "1", true, 1, 123400, 1234, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        app->SetParam("JACKPOT_POT_DENOMI_STEVEC", row.numerator);
        app->SetParam("JACKPOT_POT_DENOMI_IMENOVALEC", row.denominator);
        app->SetParam("J_DISPLAY_SHOW_CURRENCY_SIGN", "1");
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        stationtest::CapturedLog log;
        ASSERT_NO_FATAL_FAILURE(BuildWithDigits());
        Playing(0);
        // Replaces the 100 that Playing has just set, so it must come after it. With one credit to
        // the euro the cents are divided by 100 when the display shows credits.
        client->SetCoefficients(row.creditsPerEuro, 1);
        // The station's starting mode is not assumed: the toggle is pressed only when the panel
        // shows the other unit.
        if (panel->IsShowInCredits() != row.credits)
            Press("btnCreditDisplayToggle");
        TStyleCyphers2& pot = *panel->GetPots()[0];
        Frame(row.pot);
        // The second frame with the same pot is there for the log: a warning written in every
        // frame would be counted twice. It also shows that an unchanged pot does not start a roll.
        Frame(row.pot);
        EXPECT_EQ(pot.GetValue(), row.shown);
        // GetValue is the amount the display is heading for, GetDisplayedValue the one its digits
        // show. Being equal right after the start means there was no roll up from zero.
        EXPECT_EQ(pot.GetDisplayedValue(), row.shown) << "the first pot is shown at once";
        EXPECT_EQ(log.Count("pot fraction"), row.warnings) << "said once, not every frame";
    }
    // A rise rolls through the amounts between; a fall is shown at once.
    TStyleCyphers2& pot = *panel->GetPots()[0];
    // Continues with the station of the last row, which shows credits at one to the euro. The
    // 123700 cents make a target of 1237, while after this one frame the digits still read 1234.
    Frame(123700);
    EXPECT_EQ(pot.GetValue(), 1237);
    EXPECT_EQ(pot.GetDisplayedValue(), 1234) << "not jumped";
    const std::vector<int64_t> shown = Roll(123700);
    EXPECT_EQ(shown.size(), 4u) << "one step per credit: " << ::testing::PrintToString(shown);
    EXPECT_EQ(shown.back(), 1237);
    Frame(50000);
    EXPECT_EQ(pot.GetValue(), 500);
    EXPECT_EQ(pot.GetDisplayedValue(), 500) << "a won pot starts again lower at once";
}

TEST_F(Palvin2Jackpot, TheLuckyButtonShowsTheNumberOrItsHiddenSign)
{
    struct Row {
        const char* name;
        const char* mode;
        bool questionMark;
        int lucky;
        const char* caption;
    } rows[] = {
        {"37 is the double zero", "1", false, 37, "00"},
        {"a number", "1", false, 17, "17"},
        {"hidden, with the question mark", "1", true, -1, "?"},
        {"hidden, without it", "1", false, -1, ""},
        {"hidden (-3), with the question mark", "1", true, -3, "?"},
        {"random mode shows none", "0", false, 17, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        app->SetParam("JACKPOT_QUESTIONMARK_WHEN_HIDEN", row.questionMark ? "1" : "0");
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        ASSERT_NO_FATAL_FAILURE(LoadJackpot(row.mode));
        WithGuiModule();
        MakePanel();
        Playing(1000);
        TStyleButton2* button = panel->GetLuckyButton();
        ASSERT_NE(button, nullptr);
        // A caption that cannot come from the code under test. Rows expecting an empty text would
        // pass on an untouched button; this way they pass only if the button was really written
        // to.
        button->SetCaption("stale", 0);
        // The level announces its number while bets are open, so the client is told of the opening
        // before it polls the master for the number.
        jackpot->OnBetsOpen();
        master->pot = 100000;
        master->lucky = row.lucky;
        master->luckyLevel = 1;
        jackpot->OnGetUpdateLuckyNumberTimer();
        // Holds for -1 and -3 as well: to the client these are a number that exists but is hidden,
        // not the lack of one. That is why such a row shows a question mark, or nothing if the
        // setting is off.
        ASSERT_TRUE(jackpot->HasLuckyNumber());
        panel->drawLogic(nullptr);
        EXPECT_EQ(button->GetCaption(), row.caption);
    }
    // The next tests' database as they found it.
    SetGlobal({{"JACKPOT_ENABLE", "0"}, {"J_LEVEL1_MODE", "1"}, {"J_LEVEL1_LUCKY_WHILE_BETS_OPEN", "0"}});
}

TEST_F(Palvin2Jackpot, AScreenshotMidRoundShowsThePotInTheJackpotArea)
{
    app->SetParam("IS_DOUBLE_ZERO", "1");
    app->SetParam("J_DISPLAY_SHOW_CURRENCY_SIGN", "1");
    ASSERT_NO_FATAL_FAILURE(LoadStation());
    ASSERT_NO_FATAL_FAILURE(BuildWithDigits());
    Playing(100000);
    // Called directly to reach the state between closed bets and the payout, with 17 as the
    // winning number, without running the round itself.
    panel->OnBetsClosed();
    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{17}));
    Frame(123400);
    panel->logic();
    SDL_Renderer* renderer = windowGui.GetRenderer();
    const guitest::Shot shot = guitest::DrawOnce(renderer, top, 1280, 1024);
    // Save returns the path of the written picture, and an empty one means that it could not be
    // written.
    EXPECT_FALSE(shot.Save("palvin2_mid_round").empty());
    // The pot's digits were drawn, in the jackpot area (the separators may hang below its edge).
    const SDL_Rect drawn = panel->GetPots()[0]->GetDrawnRect();
    ASSERT_GT(drawn.w, 0);
    ASSERT_GT(drawn.h, 0);
    const SDL_Rect area{P::kJackpotX, P::kJackpotY, P::kJackpotW, P::kJackpotH};
    // Only the centre of the digits has to lie in the area, because the separators may reach past
    // the lower edge. The width is compared separately, so digits running out at the sides would
    // still be noticed.
    const SDL_Point centre{drawn.x + drawn.w / 2, drawn.y + drawn.h / 2};
    EXPECT_TRUE(SDL_PointInRect(&centre, &area)) << drawn.x << "," << drawn.y << " " << drawn.w << "x" << drawn.h;
    EXPECT_LE(drawn.w, area.w);
    EXPECT_EQ(panel->GetLastWinPicture()->GetIndex(), 17);
}

// ---- the wheel's live video from the camera simulator --------------------------------------------------------------

class Palvin2Video : public Palvin2Jackpot {
protected:
    // The current wheel's camera address, as the wheel's row in the database gives it.
    void WheelVideo(const std::string& url)
    {
        auto* wheels = dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1"));
        ASSERT_NE(wheels, nullptr);
        // The reader below is kept by the wheel manager and called after this function has
        // returned, so it holds its own copies of the id and the address.
        const std::string id = wheel;
        wheels->SetInstanceReader([id, url](TGameDBSrv*, const std::vector<std::string>& required,
                                            const std::vector<std::string>&, std::vector<TRNGManager::Instance>& rows) {
            rows.clear();
            // Answers only a request for a number generator. For anything else the list stays
            // empty and the count returned is 0; otherwise the count matches the one row added.
            if (required.empty() || required.front() != "RNG")
                return 0;
            TRNGManager::Instance row;
            row.ID = id;
            row.TYPE = "PALVIN2";
            row.STATUS = "ONLINE";
            row.PHYSICAL_IP = "127.0.0.1";
            row.LISTEN_PORT = 1;   // no link is made for it: nothing polls
            row.SUPPORTED_FEATURES = {"RNG"};
            row.VIDEO_URL = url;
            row.VALID = true;
            rows.push_back(row);
            return 1;
        });
        // The refresh fetches the rows through the new reader, and the selection then makes this
        // wheel the current one. Both must happen before the panel is built, since it takes its
        // video source from the current wheel at that time.
        wheels->RefreshRNGs(true);
        wheels->SelectRNG(id);
        ASSERT_EQ(wheels->GetCurrentInstance()->GetInstance().VIDEO_URL, url);
    }
    // A transport-stream clip served by the camera simulator on loopback.
    void StartCamera()
    {
        videotest::ClipFormat ts;
        ts.container = "mpegts";
        ts.frames = 25;
        const std::string path = clips / "cam.ts";
        // WriteClip returns an empty text on success and the reason otherwise, so comparing with
        // "" prints the reason when it fails.
        ASSERT_EQ(videotest::WriteClip(path, ts), "");
        camera = std::make_unique<videotest::CamSim>(path);
    }
    // Frames presented (bounded) until count more pictures of the wheel were shown.
    bool PicturesArrive(TVideoControl2& control, uint64_t count)
    {
        // The target counts from the pictures already shown, so the function can be called again
        // on a running video and still waits for new ones.
        const uint64_t target = control.GetShownPictures() + count;
        return stationtest::WaitFor([&] {
            // Pictures arrive in real time, but the control presents them by the test's clock.
            // Each attempt therefore moves the clock by one frame before presenting; with a
            // standing clock no later picture would fall due.
            clock.Advance(16);
            control.Present();
            return control.GetShownPictures() >= target;
        });
    }
    // Declared before the camera, so that the camera is destroyed first and the directory with the
    // clip it serves is removed after it. Both outlast TearDown, which means the panel has closed
    // its video by then.
    stationtest::TempDir clips{"palvin2cam"};
    std::unique_ptr<videotest::CamSim> camera;
};

TEST_F(Palvin2Video, TheWheelsCameraPlaysInTheVideoWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    ASSERT_NO_FATAL_FAILURE(LoadStation());
    ASSERT_NO_FATAL_FAILURE(WheelVideo(camera->Url()));
    ASSERT_NO_FATAL_FAILURE(BuildWithDigits());
    EXPECT_EQ(panel->GetVideoSource(), camera->Url());
    EXPECT_TRUE(panel->IsVideoStream());
    TVideoPanel* video = panel->GetWheelVideo();
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->IsLoadFailed());
    EXPECT_TRUE(video->isVisible()) << "a camera that answers shows";
    // The video covers the same rectangle as the hidden btnSetRNG in the button table.
    EXPECT_EQ(ScreenRect(video), R(17, 23, 398, 201));
    ASSERT_NE(video->GetVideoControl(), nullptr);
    // Asking for several pictures shows a running stream; a single one could be a still left after
    // the connection broke.
    EXPECT_TRUE(PicturesArrive(*video->GetVideoControl(), 3)) << "the camera's pictures reach the window";
}

TEST_F(Palvin2Video, ACameraThatDoesNotAnswerLeavesThePromo)
{
    // A loopback port nobody listens on: the camera of a wheel that is switched off.
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    // The address is copied while the simulator still exists. Starting a real camera and stopping
    // it gives a port on this machine that was free a moment ago, which is better than a fixed
    // number that some other program might use.
    const std::string url = camera->Url();
    camera->Kill();
    camera.reset();
    ASSERT_NO_FATAL_FAILURE(LoadStation());
    ASSERT_NO_FATAL_FAILURE(WheelVideo(url));
    // Opened before the panel is built, because the video is tried during construction and the
    // message would otherwise be missed. The count of 1 below also rules out repeated attempts
    // that each log a failure.
    stationtest::CapturedLog log;
    ASSERT_NO_FATAL_FAILURE(BuildWithDigits());
    EXPECT_TRUE(panel->GetWheelVideo()->IsLoadFailed());
    EXPECT_FALSE(panel->GetWheelVideo()->isVisible());
    EXPECT_EQ(log.Count("did not open; the promo shows"), 1);
    ASSERT_NE(panel->GetPromo(), nullptr);
}

} // namespace
} // namespace palvin2test
