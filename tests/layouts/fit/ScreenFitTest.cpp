// The fit of every screen as a person meets it. The rules first, on small screens made by hand:
// each kind of offence found, and the look-alikes that are none left alone. Then every player
// layout played in this process (one layout per test, each a process of its own): the chooser of
// the denomination, a round with bets and the jackpot on, the station locked, and every attendant
// panel, each checked; what the one list of known offences accepts is reported, anything else
// fails with the widget's name.
#include "KnownOffences.h"

#include "support/screen/ScreenFit.h"
#include "support/screen/StationScreens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using screenfit::Box;
using screenfit::Frame;
using screenfit::Kind;
using screenfit::Snapshot;
using screenfit::Text;
using screenfit::Widget;

// A screen (200 x 100 unless said) in one colour.
Frame Plain(uint32_t colour, int width = 200, int height = 100)
{
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
    return frame;
}

void Fill(Frame& frame, const Box& box, uint32_t colour)
{
    for (int y = box.y; y < box.Bottom(); ++y)
        for (int x = box.x; x < box.Right(); ++x)
            frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + x] = colour;
}

Widget Control(const std::string& name, Box rect, bool reached = true)
{
    Widget w;
    w.name = name;
    w.path = "/" + name;
    w.rect = rect;
    w.parentArea = Box{0, 0, 200, 100};
    w.parent = "the screen";
    w.control = true;
    w.active = true;
    w.reached = reached;
    w.receiver = reached ? name : "cover";
    return w;
}

Text Caption(const std::string& owner, const std::string& text, Box area, Box clip, uint32_t rgb)
{
    Text t;
    t.owner = owner;
    t.text = text;
    t.area = area;
    t.clip = clip;
    t.colourKnown = true;
    t.rgb = rgb;
    return t;
}

struct RuleCase {
    const char* what;
    Snapshot snapshot;
    Frame frame;
    std::vector<std::pair<Kind, std::string>> expected;   // kind and widget, in order
};

std::vector<RuleCase> RuleCases()
{
    std::vector<RuleCase> cases;
    const Box screen{0, 0, 200, 100};
    const uint32_t felt = 0x0b4d2a;
    {
        // A button with its white caption on a blue face, wholly on the screen: nothing.
        RuleCase c{"a button that fits", {200, 100, {}, {}, {}, {}, {}}, Plain(felt), {}};
        Frame& f = c.frame;
        Fill(f, Box{10, 10, 80, 30}, 0x2f6fb0);
        Fill(f, Box{20, 20, 30, 10}, 0xffffff);
        c.snapshot.widgets.push_back(Control("btnPlay", Box{10, 10, 80, 30}));
        c.snapshot.texts.push_back(Caption("btnPlay", "PLAY", Box{20, 18, 60, 14}, Box{10, 10, 80, 30}, 0xffffff));
        cases.push_back(c);
    }
    {
        // A chip row below the bottom edge: outside the screen, named once (not its caption too).
        RuleCase c{"a row beyond the bottom edge", {200, 100, {}, {}, {}, {}, {}}, Frame{}, {{Kind::OutsideScreen, "chips"}}};
        Widget row;
        row.name = "chips";
        row.rect = Box{0, 80, 200, 40};
        row.parentArea = screen;
        c.snapshot.widgets.push_back(row);
        Widget chip = Control("chips/btnChip1", Box{10, 90, 30, 30});
        chip.parentArea = Box{0, 80, 200, 20};
        c.snapshot.widgets.push_back(chip);
        cases.push_back(c);
    }
    {
        // The third button of a box lies beyond the box's right edge: its box cuts it.
        RuleCase c{"a button beyond its box", {200, 100, {}, {}, {}, {}, {}}, Frame{}, {{Kind::CutByContainer, "box/btn3"}}};
        Widget box;
        box.name = "box";
        box.rect = Box{10, 10, 100, 40};
        box.parentArea = screen;
        c.snapshot.widgets.push_back(box);
        for (int i = 0; i < 3; ++i) {
            Widget b = Control("box/btn" + std::to_string(i + 1), Box{14 + 40 * i, 14, 36, 30});
            b.parentArea = box.rect;
            b.parent = "box";
            c.snapshot.widgets.push_back(b);
        }
        cases.push_back(c);
    }
    {
        // "Balance EUR" wider than its label: the text is cut; a text over its box by a pixel, or
        // one whose line leaves the spare rows above and below its letters out, is not; one that
        // loses half its letters' height is.
        RuleCase c{"a text wider than its box", {200, 100, {}, {}, {}, {}, {}}, Frame{},
                   {{Kind::TextCut, "balance"}, {Kind::TextCut, "denomination"}}};
        c.snapshot.texts.push_back(Caption("balance", "Balance EUR", Box{10, 10, 92, 20}, Box{10, 10, 88, 20}, 0xffffff));
        c.snapshot.texts.push_back(Caption("credit", "100,00", Box{9, 40, 50, 20}, Box{10, 40, 50, 20}, 0xffffff));
        c.snapshot.texts.push_back(
            Caption("notice", "MALFUNCTION VOIDS", Box{100, 40, 90, 17}, Box{100, 42, 90, 13}, 0xffffff));
        c.snapshot.texts.push_back(
            Caption("denomination", "0,01", Box{100, 70, 30, 13}, Box{100, 76, 30, 13}, 0x000000));
        cases.push_back(c);
    }
    {
        // The notice, the version and the game number on one line over each other; a number on
        // its own ball picture is no offence.
        RuleCase c{"texts over each other", {200, 100, {}, {}, {}, {}, {}}, Frame{}, {{Kind::TextOverText, "version"}}};
        c.snapshot.texts.push_back(Caption("notice", "Malfunction voids", Box{40, 80, 120, 15}, screen, 0xffffff));
        c.snapshot.texts.push_back(Caption("version", "6.4", Box{140, 80, 40, 15}, screen, 0xffffff));
        Text ball;
        ball.owner = "bar";
        ball.area = Box{10, 10, 20, 20};
        ball.clip = screen;
        ball.picture = true;
        c.snapshot.texts.push_back(ball);
        c.snapshot.texts.push_back(Caption("bar", "17", Box{14, 14, 12, 12}, screen, 0xffffff));
        cases.push_back(c);
    }
    {
        // The notice and the game number a pixel apart read as one ("...paysGame: 1.034"); the
        // master's state 8 pixels on, and a line right below, stand apart.
        RuleCase c{"texts of one line that run together", {200, 100, {}, {}, {}, {}, {}}, Frame{}, {{Kind::TextsTouch, "game"}}};
        c.snapshot.texts.push_back(Caption("notice", "Malfunction voids", Box{10, 80, 100, 15}, screen, 0xffffff));
        c.snapshot.texts.push_back(Caption("game", "Game: 1.034", Box{111, 80, 40, 15}, screen, 0xffffff));
        c.snapshot.texts.push_back(Caption("master", "Master", Box{159, 80, 40, 15}, screen, 0xffffff));
        c.snapshot.texts.push_back(Caption("board", "Playboard: 1", Box{10, 65, 100, 15}, screen, 0xffffff));
        cases.push_back(c);
    }
    {
        // Judged by the letters the frame shows: two number balls whose captions' boxes (the font's
        // width, the ball's) touch but whose digits stand 20 pixels apart are apart; a notice whose
        // last letter touches the next label's first is not.
        RuleCase c{"letters of one line by the frame", {200, 100, {}, {}, {}, {}, {}}, Plain(felt), {{Kind::TextsTouch, "game"}}};
        Frame& f = c.frame;
        Fill(f, Box{10, 10, 43, 24}, 0xb02020);
        Fill(f, Box{53, 10, 43, 24}, 0x101010);
        Fill(f, Box{22, 14, 20, 16}, 0xffffff);
        Fill(f, Box{65, 14, 20, 16}, 0xffffff);
        c.snapshot.texts.push_back(Caption("ball18", "18", Box{10, 10, 43, 24}, Box{10, 10, 43, 24}, 0xffffff));
        c.snapshot.texts.push_back(Caption("ball29", "29", Box{53, 10, 43, 24}, Box{53, 10, 43, 24}, 0xffffff));
        for (int x : {20, 60, 108, 111, 130, 150})   // the first and last strokes of each text, and one between
            Fill(f, Box{x, 72, 2, 8}, 0xffffff);
        c.snapshot.texts.push_back(Caption("notice", "and pays", Box{10, 68, 101, 16}, screen, 0xffffff));
        c.snapshot.texts.push_back(Caption("game", "Game: 1.034", Box{111, 68, 60, 16}, screen, 0xffffff));
        cases.push_back(c);
    }
    {
        // The lock's overlay, drawn after the message box, paints over the message's title; the box's
        // own picture under its rows and a picture drawn before them hide nothing.
        RuleCase c{"a text under a widget drawn over it", {200, 100, {}, {}, {}, {}, {}}, Frame{},
                   {{Kind::TextCovered, "box"}}};
        Widget back;
        back.name = "back";
        back.rect = screen;
        back.parentArea = screen;
        back.paints = true;
        back.order = 1;
        back.path = "/top/back";
        Widget box = back;
        box.name = "box";
        box.rect = Box{20, 20, 160, 60};
        box.order = 2;
        box.path = "/top/box";
        Widget overlay = back;
        overlay.name = "overlay";
        overlay.rect = Box{60, 10, 80, 30};
        overlay.order = 3;
        overlay.path = "/top/overlay";
        c.snapshot.widgets = {back, box, overlay};
        for (auto [text, y] : {std::pair{"--- GENERAL LOCK ---", 22}, {"Please call attendant.", 50}}) {
            Text row = Caption("box", text, Box{30, y, 140, 18}, box.rect, 0xffffff);
            row.order = 2;
            row.ownerPath = "/top/box";
            c.snapshot.texts.push_back(row);
        }
        cases.push_back(c);
    }
    {
        // A box over a button's centre takes its touch; a label over a button lets it through.
        RuleCase c{"a control under another", {200, 100, {}, {}, {}, {}, {}}, Frame{}, {{Kind::Covered, "btn1-18"}}};
        c.snapshot.widgets.push_back(Control("btn1-18", Box{10, 10, 60, 30}, false));
        c.snapshot.widgets.push_back(Control("btnRed", Box{100, 10, 60, 30}, true));
        cases.push_back(c);
    }
    {
        // Dark grey on dark green cannot be read; white on it can; a caption image of unknown
        // colour is judged by its pixels.
        RuleCase c{"captions against what lies behind", {200, 100, {}, {}, {}, {}, {}}, Plain(felt),
                   {{Kind::Unreadable, "btnZerroGame"}, {Kind::Unreadable, "btnOrphans"}}};
        Frame& f = c.frame;
        Fill(f, Box{12, 12, 40, 10}, 0x373737);
        Fill(f, Box{112, 12, 40, 10}, 0xffffff);
        Fill(f, Box{12, 62, 40, 10}, 0x0d5530);
        c.snapshot.texts.push_back(Caption("btnZerroGame", "ZERO GAME", Box{10, 10, 60, 20}, screen, 0x373737));
        c.snapshot.texts.push_back(Caption("btnBigSeries", "BIG SERIES", Box{110, 10, 60, 20}, screen, 0xffffff));
        Text image = Caption("btnOrphans", "", Box{10, 60, 60, 20}, screen, 0);
        image.colourKnown = false;
        c.snapshot.texts.push_back(image);
        cases.push_back(c);
    }
    {
        // A button cut from a skin that paints nothing there looks like the felt around it; a
        // button with a face of its own, or with a caption, is seen.
        RuleCase c{"controls that look like their surroundings", {200, 100, {}, {}, {}, {}, {}}, Plain(felt),
                   {{Kind::Unseen, "btnHelp"}}};
        Fill(c.frame, Box{100, 10, 40, 40}, 0x2f6fb0);
        c.snapshot.widgets.push_back(Control("btnHelp", Box{10, 10, 40, 40}));
        c.snapshot.widgets.push_back(Control("btnPay", Box{100, 10, 40, 40}));
        c.snapshot.widgets.push_back(Control("btnLang", Box{10, 60, 40, 30}));
        c.snapshot.texts.push_back(Caption("btnLang", "English", Box{12, 65, 36, 14}, Box{10, 60, 40, 30}, 0xffffff));
        cases.push_back(c);
    }
    {
        // Captions the layout gives: a special bet's button with its message showing nothing, or only
        // blanks, is blank; one showing its word, or its caption picture, is not; a button the layout
        // gives no caption (an icon's) is left alone. The artwork's faces the station writes on: one
        // with nothing on it, one with a control standing on it that writes nothing (named by the
        // control), and one with its word.
        RuleCase c{"captions the layout gives and does not show", {200, 100, {}, {}, {}, {}, {}}, Frame{},
                   {{Kind::BlankCaption, "btnOrphans"},
                    {Kind::BlankCaption, "btnSeries58"},
                    {Kind::BlankCaption, "the artwork's button at 10,70 40x25"},
                    {Kind::BlankCaption, "btnBigSeries"}}};
        const struct {
            const char* name;
            Box rect;
            const char* given;
            const char* text;   // null: nothing drawn
            bool picture;
        } buttons[] = {
            {"btnOrphans", Box{10, 10, 40, 25}, "message 691", nullptr, false},
            {"btnCrown", Box{60, 10, 40, 25}, "message 693", "CROWN", false},
            {"btnSeries58", Box{110, 10, 40, 25}, "message 1715", "   ", false},
            {"btnZero", Box{160, 10, 30, 25}, "caption picture", "", true},
            {"btnHelp", Box{10, 40, 25, 25}, "", nullptr, false},
            {"btnBigSeries", Box{110, 70, 40, 25}, "", nullptr, false},
        };
        for (const auto& b : buttons) {
            Widget w = Control(b.name, b.rect);
            w.captionGiven = b.given;
            c.snapshot.widgets.push_back(w);
            if (b.text != nullptr) {
                Text t = Caption(b.name, b.text, Box{b.rect.x + 2, b.rect.y + 4, b.rect.w - 4, 16}, b.rect, 0xffffff);
                t.picture = b.picture;
                t.ownerPath = w.path;
                c.snapshot.texts.push_back(t);
            }
        }
        c.snapshot.faces = {Box{10, 70, 40, 25}, Box{60, 70, 40, 25}, Box{110, 70, 40, 25}};
        c.snapshot.texts.push_back(Caption("btnMem", "MEMORY", Box{62, 74, 36, 16}, screen, 0x000000));
        cases.push_back(c);
    }
    {
        // Texts on a screen of 1080 lines: the minimum-bet line of 10 pixels and a pot's digits of 9
        // are too small, a caption rendered as a picture of 9 too; words of 13 and 24 pixels read,
        // and a line of blanks, a ball's picture and a text of the player's screen under a panel
        // are none of the check's.
        RuleCase c{"texts too small for the screen", {1920, 1080, {}, {}, {}, {}, {}}, Frame{},
                   {{Kind::TinyText, "plJackpotMinBet"}, {Kind::TinyText, "PotCyphersGold"}, {Kind::TinyText, "btnDenomi"}}};
        const Box wide{0, 0, 1920, 1080};
        c.snapshot.texts.push_back(Caption("plJackpotMinBet", "Min Bet: 0,05 EUR", Box{100, 100, 120, 10}, wide, 0xffffff));
        c.snapshot.texts.push_back(Caption("btnMax", "CROWN", Box{300, 100, 80, 24}, wide, 0xffffff));
        c.snapshot.texts.push_back(Caption("plNotice", "Malfunction voids all plays", Box{300, 140, 200, 13}, wide, 0xffffff));
        Text pot = Caption("PotCyphersGold", "2000", Box{600, 100, 60, 9}, wide, 0);
        pot.picture = true;
        c.snapshot.texts.push_back(pot);
        c.snapshot.texts.push_back(Caption("btnDenomi", "", Box{700, 100, 200, 9}, wide, 0));
        Text ball = Caption("bar", "", Box{900, 100, 8, 8}, wide, 0);
        ball.picture = true;
        c.snapshot.texts.push_back(ball);
        c.snapshot.texts.push_back(Caption("plSpace", "   ", Box{100, 300, 40, 6}, wide, 0xffffff));
        Text under = Caption("board/plSmall", "small", Box{100, 500, 40, 6}, wide, 0xffffff);
        under.checked = false;
        c.snapshot.texts.push_back(under);
        cases.push_back(c);
    }
    {
        // The same 10-pixel line on a screen of 768 lines, and one of 11, against 12 there: the floor
        // is about the same on every cabinet's screen; a 12-pixel line reads on the smaller one.
        RuleCase c{"the floor on a smaller screen", {1024, 768, {}, {}, {}, {}, {}}, Frame{},
                   {{Kind::TinyText, "plVersion"}, {Kind::TinyText, "btnDenomi"}}};
        const Box wide{0, 0, 1024, 768};
        c.snapshot.texts.push_back(Caption("plVersion", "6.4-release-6.4.4", Box{200, 680, 300, 10}, wide, 0xffffff));
        c.snapshot.texts.push_back(Caption("btnDenomi", "0,01", Box{500, 710, 21, 11}, wide, 0x000000));
        c.snapshot.texts.push_back(Caption("plNotice", "Malfunction voids all plays", Box{10, 680, 180, 12}, wide, 0xffffff));
        cases.push_back(c);
    }
    {
        // Texts shrunk to fit on a screen of 768 lines, judged by their letters as the frame shows
        // them too: a selector's option shrunk to a 12-pixel line whose capitals are 7 pixels high
        // cannot be read, one whose letters are 9 can; a line of 12 at its own size is judged by its
        // line alone, and a shrunk line of 10 is named once (by its line).
        RuleCase c{"texts shrunk to fit, by their letters", {1024, 768, {}, {}, {}, {}, {}}, Plain(0x1c2230, 1024, 768),
                   {{Kind::TinyText, "shrunkLine"}, {Kind::TinyText, "whilePlaying"}}};
        const Box wide{0, 0, 1024, 768};
        const struct {
            const char* owner;
            const char* text;
            Box area;
            int inkTop, inkRows;   // the letters' rows within the line
            double scale;
        } texts[] = {
            {"whilePlaying", "DENY CHANGE", Box{700, 200, 75, 12}, 3, 7, 0.7},
            {"balanceUnit", "Balance MONEY/CREDIT", Box{400, 300, 160, 12}, 1, 9, 0.92},
            {"notice", "Malfunction voids all plays", Box{10, 700, 180, 12}, 3, 7, 1.0},
            {"shrunkLine", "6.4-release", Box{300, 700, 120, 10}, 2, 6, 0.5},
        };
        for (const auto& t : texts) {
            Text text = Caption(t.owner, t.text, t.area, wide, 0xffffff);
            text.scale = t.scale;
            c.snapshot.texts.push_back(text);
            // A stroke at each end of the text, as tall as its letters.
            for (int x : {t.area.x + 2, t.area.Right() - 4})
                Fill(c.frame, Box{x, t.area.y + t.inkTop, 2, t.inkRows}, 0xffffff);
        }
        cases.push_back(c);
    }
    {
        // The payout box's rows: the title well inside the box's picture, the last amount's letters
        // on its bottom border, one amount against its left edge; the box is the nearest container
        // that paints (not the row it stands in, not the screen). A row cut by its cell is named as
        // cut only; a label in a group that paints nothing may stand at the group's edge.
        RuleCase c{"texts on their box's border", {200, 100, {}, {}, {}, {}, {}}, Frame{},
                   {{Kind::TextCut, "box/cut"}, {Kind::TextOnBorder, "box/paid"}, {Kind::TextOnBorder, "box/total"}}};
        Widget box;
        box.name = "box";
        box.rect = Box{10, 5, 150, 90};
        box.parentArea = screen;
        box.paints = true;
        box.order = 1;
        box.path = "/top/box";
        Widget group = box;
        group.name = "group";
        group.rect = Box{165, 0, 35, 100};
        group.paints = false;
        group.path = "/top/group";
        c.snapshot.widgets = {box, group};
        const struct {
            const char* owner;
            Box area;
            Box clip;
        } rows[] = {
            {"box/title", Box{30, 9, 110, 18}, Box{18, 9, 134, 18}},
            {"box/paid", Box{30, 78, 110, 18}, Box{18, 76, 134, 18}},
            {"box/total", Box{11, 30, 110, 18}, Box{11, 30, 140, 18}},
            {"box/cut", Box{30, 52, 110, 18}, Box{18, 52, 100, 18}},
            {"group/label", Box{165, 40, 30, 18}, Box{165, 0, 35, 100}},
        };
        for (const auto& r : rows) {
            Text row = Caption(r.owner, "Already Paid: 25,00 EUR", r.area, r.clip, 0xffffff);
            const std::string owner = r.owner;
            row.ownerPath = (owner.rfind("box/", 0) == 0 ? "/top/box/" : "/top/group/") + owner.substr(owner.find('/') + 1);
            row.order = 2;
            c.snapshot.texts.push_back(row);
        }
        cases.push_back(c);
    }
    {
        // A notice during betting: a veil over the whole screen hides the board, named once (not its
        // rows); a box over the board's lowest row, and one beside it, leave it in sight.
        RuleCase c{"a notice over the board during betting", {200, 100, {}, {}, {}, {}, {}}, Frame{},
                   {{Kind::BoardHidden, "veil"}}};
        c.snapshot.board = Box{10, 10, 180, 60};
        Widget veil = Control("veil", screen);
        veil.control = false;
        veil.path = "/top/veil";
        Widget row = veil;
        row.name = "veil/row";
        row.rect = Box{0, 40, 200, 20};
        row.path = "/top/veil/row";
        Widget box = veil;
        box.name = "box";
        box.rect = Box{40, 55, 120, 30};
        box.path = "/top/box";
        Widget side = box;
        side.name = "side";
        side.rect = Box{150, 0, 50, 100};
        side.path = "/top/side";
        c.snapshot.widgets = {veil, row, box, side};
        cases.push_back(c);
    }
    {
        // A statistics window's number tiles: two of the hot numbers' tiles stacked (the second over
        // the first's digits) are over each other; tiles side by side, or sharing a pixel's rim, and
        // tiles of two widgets that meet are not.
        RuleCase c{"number tiles over each other", {200, 100, {}, {}, {}, {}, {}}, Frame{}, {{Kind::TilesOverlap, "hot"}}};
        const struct {
            const char* owner;
            const char* number;
            Box at;
        } tiles[] = {
            {"hot", "9", Box{10, 10, 30, 30}},     {"hot", "22", Box{25, 15, 30, 30}},
            {"hot", "31", Box{100, 10, 30, 30}},   {"history", "17", Box{10, 60, 30, 30}},
            {"history", "6", Box{40, 60, 30, 30}}, {"history", "29", Box{69, 60, 30, 30}},
            {"cold", "3", Box{130, 10, 30, 30}},
        };
        for (const auto& t : tiles) {
            Text tile = Caption(t.owner, t.number, t.at, screen, 0);
            tile.colourKnown = false;
            tile.picture = true;
            tile.ownerPath = std::string("/top/") + t.owner;
            c.snapshot.texts.push_back(tile);
        }
        cases.push_back(c);
    }
    {
        // Widgets of the player's screen under an attendant panel are not the panel's offences.
        RuleCase c{"only the layer under check", {200, 100, {}, {}, {}, {}, {}}, Frame{}, {}};
        Widget under = Control("board/btn1-18", Box{10, 10, 60, 30}, false);
        under.checked = false;
        c.snapshot.widgets.push_back(under);
        Text cut = Caption("board/label", "LAST WIN", Box{150, 10, 80, 20}, Box{150, 10, 50, 20}, 0xffffff);
        cut.checked = false;
        c.snapshot.texts.push_back(cut);
        cases.push_back(c);
    }
    return cases;
}

TEST(ScreenFitRules, EachKindOfOffenceIsFoundAndNamedAndTheLookAlikesAreLeftAlone)
{
    for (const RuleCase& c : RuleCases()) {
        SCOPED_TRACE(c.what);
        const std::vector<screenfit::Offence> found = screenfit::Check(c.snapshot, c.frame);
        std::vector<std::pair<Kind, std::string>> got;
        std::string listed;
        for (const screenfit::Offence& o : found) {
            got.emplace_back(o.kind, o.widget);
            listed += "\n  " + screenfit::Describe(o);
        }
        EXPECT_EQ(got, c.expected) << listed;
    }
}

// The hot and the cold numbers a statistics window shows, against how often each number came: a
// cold number that came more often than a hot one, or the two rows alike (or both empty) while the
// counts differ, is wrong; ties, and a history whose counts are all alike, say nothing.
TEST(ScreenFitRules, HotAndColdNumbersFollowTheHistory)
{
    // 9 came four times, 22 three, 31 twice, 5 and 7 once, 3 and 12 never.
    const std::map<int, int> counts = {{9, 4}, {22, 3}, {31, 2}, {5, 1}, {7, 1}, {3, 0}, {12, 0}};
    const std::map<int, int> even = {{9, 2}, {22, 2}, {5, 2}};
    const struct {
        const char* what;
        bool shown;
        std::vector<int> hot, cold;
        std::map<int, int> counts;
        bool wrong;
    } cases[] = {
        {"the cold row lists the hot numbers, the hottest first", true, {9, 22, 31}, {9, 22, 31}, counts, true},
        {"a cold number came more often than a hot one", true, {22, 31, 5}, {9, 3}, counts, true},
        {"the same numbers in both rows, in another order", true, {5, 7}, {7, 5}, counts, true},
        {"neither row shows a number", true, {}, {}, counts, true},
        {"the hottest and the coldest", true, {9, 22, 31}, {12, 3}, counts, false},
        {"numbers of one count on either side", true, {9, 5}, {7, 3}, counts, false},
        {"a history of one count everywhere", true, {9, 22}, {22, 9}, even, false},
        {"no statistics window on the screen", false, {9}, {9}, counts, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Snapshot snapshot{200, 100, {}, {}, {}, {}, {}};
        snapshot.hotCold.shown = c.shown;
        snapshot.hotCold.hot = c.hot;
        snapshot.hotCold.cold = c.cold;
        snapshot.hotCold.counts = c.counts;
        int wrong = 0;
        std::string listed;
        for (const screenfit::Offence& o : screenfit::Check(snapshot, Frame{})) {
            wrong += o.kind == Kind::HotColdWrong ? 1 : 0;
            listed += "\n  " + screenfit::Describe(o);
        }
        EXPECT_EQ(wrong, c.wrong ? 1 : 0) << listed;
    }
}

TEST(ScreenFitRules, ContrastIsTheRatioOfLuminances)
{
    EXPECT_NEAR(screenfit::Contrast(0xffffff, 0x000000), 21.0, 0.01);
    EXPECT_NEAR(screenfit::Contrast(0x777777, 0x777777), 1.0, 1e-9);
    EXPECT_LT(screenfit::Contrast(0x373737, 0x0b4d2a), screenfit::kMinContrast);
    EXPECT_GT(screenfit::Contrast(0xd6c292, 0x0b4d2a), screenfit::kMinContrast);
}

// An entry of the known offences accepts its widget on its screens, of its kind, and (when it says
// so) only with what it names in the offence's detail: a lucky number under the jackpot history's
// touch area is intended, the same button under another widget is not.
TEST(ScreenFitRules, AKnownOffenceAcceptsOnlyWhatItNames)
{
    struct Case {
        const char* screen;
        Kind kind;
        const char* widget;
        const char* detail;
        bool accepted;
    };
    const Case cases[] = {
        {"PALVIN2/round", Kind::Covered, "TBottomPanelPALVIN2/TStyleButton2 \"23\"",
         "a touch at its centre reaches btnJackpotHistory", true},
        {"PALVIN2/round", Kind::Covered, "TBottomPanelPALVIN2/TStyleButton2 \"23\"",
         "a touch at its centre reaches btnStart", false},
        {"PALVIN2/round", Kind::Unseen, "TBottomPanelPALVIN2/TStyleButton2", "all #2b2c2f, as around it", false},
        {"TREVIX/round", Kind::Covered, "TBottomPanelTREVIX/TStyleButton2", "a touch at its centre reaches btnJackpotHistory",
         true},
        {"KORVA/round", Kind::Covered, "TBottomPanelTREVIX/TStyleButton2",
         "a touch at its centre reaches btnJackpotHistory", false},
        {"QUENDO/jackpot-idle", Kind::Unseen, "TBottomPanelQUENDO/TStyleButton2", "all #2b2c2f, as around it", true},
        {"QUENDO/round", Kind::Unseen, "TBottomPanelQUENDO/TStyleButton2", "all #2b2c2f, as around it", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.widget + ": " + c.detail);
        const screenfit::Offence offence{c.kind, c.widget, c.detail};
        EXPECT_EQ(fittest::FindKnown(c.screen, offence) != nullptr, c.accepted);
    }
}

// ---- every layout's screens ---------------------------------------------------------------------

class ScreenFit : public ::testing::TestWithParam<std::string> {};

TEST_P(ScreenFit, EveryScreenOfTheLayoutFitsAPerson)
{
    if (std::getenv("DISPLAY") == nullptr && !std::filesystem::exists("/usr/bin/Xvfb"))
        GTEST_SKIP() << "no Xvfb";
    const std::string layout = GetParam();
    std::set<std::string> visited;
    std::ostringstream faults, accepted;
    int faultCount = 0;
    const char* pictures = std::getenv("STATION_FIT_PICTURES");   // a folder for the pictures, when set
    const std::string error = screens::VisitScreens({layout, true, ""}, [&](const screens::Shot& shot) {
        visited.insert(shot.name);
        const std::string screen = layout + "/" + shot.name;
        if (shot.name == "message/stake-raised") {
            // The notice whole: its words and the amount the bet was raised by (3 credits).
            std::string shown;
            for (const screenfit::Text& t : shot.snapshot.texts)
                shown += t.text + " | ";
            EXPECT_NE(shown.find("Stake raised"), std::string::npos) << screen << ": " << shown;
            EXPECT_TRUE(shown.find("0,03") != std::string::npos || shown.find("0.03") != std::string::npos)
                << screen << ": the amount is not shown: " << shown;
        }
        std::vector<screenfit::Offence> found = shot.findings;
        if (!shot.frame.pixels.empty()) {
            const std::vector<screenfit::Offence> checked = screenfit::Check(shot.snapshot, shot.frame);
            found.insert(found.end(), checked.begin(), checked.end());
        }
        for (const screenfit::Offence& o : found) {
            if (const fittest::Known* known = fittest::FindKnown(screen, o)) {
                accepted << "\n  " << screen << ": " << screenfit::Describe(o)
                         << (known->toMend ? " [to be mended: " : " [intended: ") << known->why << "]";
            } else {
                ++faultCount;
                faults << "\n  " << screen << ": " << screenfit::Describe(o);
            }
        }
        if (pictures != nullptr && !shot.frame.pixels.empty()) {
            std::string file = screen;
            for (char& ch : file)
                if (ch == '/')
                    ch = '-';
            std::filesystem::create_directories(pictures);
            screens::WritePng(shot.frame, std::string(pictures) + "/" + file + ".png");
        }
    });
    EXPECT_EQ(error, "") << "the visit of " << layout << " stopped";
    // What every layout offers (a screen that did not come up is named as reached, with its offence).
    for (const char* screen : {"denomination", "round", "jackpot-idle", "payout", "payout/hoppers", "payout-empty",
                               "message/bets-given-back", "message/cash-out-refused", "message/ticket-owed",
                               "popup/too-late", "popup/not-enough-credit", "panel/stake-changed",
                               "panel/calling-attendant", "lock/press-again", "lock/player", "locked", "message",
                               "message/stake-raised", "pin", "menu", "menu/periodic/totals", "menu/keyboard",
                               "menu/platforms/general", "menu/platforms/money", "menu/setup", "setup/playboard",
                               "setup/playboard/stake", "setup/machine", "setup/coins", "hopper-retry",
                               "menu/payout/confirm"})
        EXPECT_EQ(visited.count(screen), 1u) << "never reached: " << screen;
    if (!accepted.str().empty())
        std::printf("Accepted on %s:%s\n", layout.c_str(), accepted.str().c_str());
    EXPECT_EQ(faultCount, 0) << faultCount << " offences on " << layout << "'s screens:" << faults.str();
}

std::vector<std::string> LayoutKeys()
{
    std::vector<std::string> keys;
    for (const screens::LayoutScreen& l : screens::Layouts())
        keys.push_back(l.key);
    return keys;
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScreenFit, ::testing::ValuesIn(LayoutKeys()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
