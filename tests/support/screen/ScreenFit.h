#pragma once
// Whether a screen fits a person: every widget inside the screen and inside the container that
// draws it, every text inside the box it is drawn in, its letters clear of the border of the box
// it stands in, and not drawn over another text, every text in a colour that stands out from what
// lies behind it and large enough to read at the screen's size (a text shrunk to fit by its
// letters as well as by its line), every caption the layout gives shown (a button's message, a
// button face of the layout's artwork that the station writes on), and every control seen and
// reached by a touch at its centre.
//
// A snapshot of one drawn frame is taken on the draw thread, under the GUI lock, while the frame is
// composed (SnapshotTaker): the widget tree (places, visibility, what a touch at each control's
// centre reaches) and every text the widgets drew, as the graphics told of them
// (gcn::DrawnTextObserver). The frame's pixels are read back before it is presented. Check looks at
// snapshot and pixels afterwards, on any thread, and names every offence with the widget's name:
// the path of the widgets' ids, action ids or class names (and a label's or button's caption) from
// the top of the tree.
//
// The layer under check: a screen shows what lies underneath too (the player's board under an
// attendant panel). Only the widgets of the layer are checked; everything drawn still counts as
// what may cover or lie behind them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gcn {
class TGui;
class Widget;
} // namespace gcn

namespace screenfit {

// A rectangle in screen pixels.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    // Inside, allowing a tolerance of slack pixels on each side.
    bool Inside(const Box& outer, int slack = 0) const;
    Box Intersect(const Box& other) const;
    int64_t Area() const { return Empty() ? 0 : static_cast<int64_t>(w) * h; }
};

// A text (or a picture carrying one) a widget drew.
struct Text {
    std::string owner;   // the widget's name
    std::string text;    // empty for a prepared caption image or a picture
    Box area;            // where it went
    Box clip;            // the part of the screen its widget may draw in
    bool colourKnown = false;
    uint32_t rgb = 0;    // 0xRRGGBB when known
    double scale = 1.0;  // below 1: shrunk to fit
    bool picture = false;
    bool checked = true;   // its widget belongs to the layer under check
    int order = 0;         // its widget's place in the drawing order
    std::string ownerPath; // its widget's path of widget addresses, for telling ancestors
};

// A visible widget.
struct Widget {
    std::string name;
    Box rect;             // where it stands
    Box parentArea;       // what its container shows of its children (the screen for the top)
    std::string parent;   // the container's name
    bool control = false;   // a button or another widget that takes touches
    bool component = false; // a drawable component standing in the tree: it draws at a screen
                            // rectangle of its own, not at its widget's place
    bool active = false;    // a control that acts on a touch now
    bool checked = true;    // belongs to the layer under check
    std::string receiver;   // the widget a touch at the centre reaches
    bool reached = false;   // that is the control itself or a widget inside it
    bool paints = false;    // it paints its whole box (an opaque background picture or colour)
    int order = 0;          // its place in the drawing order (later ones lie over earlier ones)
    std::string path;       // the widget addresses from the top to it, for telling ancestors
    std::string captionGiven;   // the caption the layout gives it ("message 1709"; empty: none)
};

struct Snapshot {
    int width = 0, height = 0;
    std::vector<Widget> widgets;
    std::vector<Text> texts;
    // The button faces the layout's artwork paints without a caption of its own: the station writes
    // the caption there (a player screen seen whole; none for a panel).
    std::vector<Box> faces;
    // The betting board a player must still see while this screen shows (a notice during betting;
    // empty: nothing to keep in sight).
    Box board;
    // A statistics window's hot and cold numbers as it shows them, and how often each number of the
    // wheel came in the results the station counts them over (the database's: every number, 0 for
    // one that never came). Not shown: the screen has no such window.
    struct HotCold {
        bool shown = false;
        std::vector<int> hot;
        std::vector<int> cold;
        std::map<int, int> counts;
    } hotCold;
};

// The frame's pixels, 0xRRGGBB, row by row.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

enum class Kind {
    OutsideScreen,    // a widget not wholly on the screen
    CutByContainer,   // a widget its container cuts (it lies beyond the container's area)
    TextCut,          // a text wider or taller than the box it is drawn in
    TextOverText,     // two texts drawn over each other
    TextsTouch,       // two texts of one line with no gap between them (they read as one)
    TextCovered,      // a text another widget, drawn later, paints over
    Covered,          // a control a touch at its centre does not reach
    Unreadable,       // a text whose colour is too close to what lies behind it
    Unseen,           // a control that looks exactly like what is around it
    BlankCaption,     // a caption the layout gives, not shown: a button or label, or a face of the
                      // artwork, with nothing written on it
    TinyText,         // a text smaller than a person reads at the screen's size
    BoardHidden,      // a box of the layer under check over most of the board the player bets on
    TextOnBorder,     // a text whose letters reach the border of the box it stands in (a message box,
                      // a panel: the nearest container that paints its whole box)
    TilesOverlap,     // number tiles of one widget (a statistics window's history, hot or cold
                      // numbers) drawn over each other
    HotColdWrong,     // hot and cold numbers that the history contradicts: a cold number that came
                      // more often than a hot one, or both rows alike while the counts differ
    NotShown,         // a screen a person opens that did not come up (told by the visit, not by a
                      // snapshot)
};
const char* KindName(Kind kind);

struct Offence {
    Kind kind = Kind::OutsideScreen;
    std::string widget;
    std::string detail;
};
std::string Describe(const Offence& offence);

// The contrast a person needs between a text and its background (the ratio of relative
// luminances, 1 to 21); below it a text counts as unreadable.
constexpr double kMinContrast = 2.0;
// The ratio of relative luminances of two colours (0xRRGGBB), 1 to 21.
double Contrast(uint32_t a, uint32_t b);

// The least height, in pixels, of a text's line a person reads on a screen that many pixels high
// (12 on a screen of 768 lines, 13 on one of 1024 or 1080).
int ReadableHeight(int screenHeight);
// The least height of the letters (from the top of the tallest to the foot of the lowest, as the
// frame shows them) of a text shrunk to fit, on a screen that many pixels high (8 on a screen of
// 768 lines, 9 on one of 1024 or 1080): what a line of the floor's height carries in the station's
// fonts. A shrunk text is a larger font's line scaled down, with that font's room above and below
// its letters scaled with it and its strokes softened, so its line's height alone says too much.
int ReadableLetters(int screenHeight);

// The least room, in pixels, between a box's edge and the letters of a text inside it: a box's
// picture draws its border there (a pixel or two) and the letters keep a couple of pixels off it.
constexpr int kBorderMargin = 4;

// Every offence of the layer under check in the snapshot, with the frame's pixels (an empty frame:
// the colour checks are left out).
std::vector<Offence> Check(const Snapshot& snapshot, const Frame& frame);

// A widget's name: its id, else its action id, else its class, and for a label or a button its
// caption in quotes.
std::string NameOf(const gcn::Widget* widget);

// Takes snapshots on the draw thread. Begin before the frame's widgets are drawn (it listens to the
// texts drawn), End after: the tree from top, checking the widgets inside the layers (none: all).
class SnapshotTaker {
public:
    SnapshotTaker();
    ~SnapshotTaker();
    SnapshotTaker(const SnapshotTaker&) = delete;
    SnapshotTaker& operator=(const SnapshotTaker&) = delete;
    void Begin();
    // Stops listening without a snapshot.
    void Abandon();
    Snapshot End(gcn::TGui& gui, gcn::Widget* top, const std::vector<const gcn::Widget*>& layers, int width,
                 int height);

private:
    struct Listener;
    Listener* mpListener;
};

} // namespace screenfit
