#include "support/screen/ScreenFit.h"

#include "gui/TGuiComponent.h"
#include "gui/comp/NoFill.h"
#include "gui/comp/TListSelect.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleContainer.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TWidgetExtra.h"

#include <guichan/basiccontainer.hpp>
#include <guichan/widget.hpp>
#include <guichan/widgets/button.hpp>
#include <guichan/widgets/checkbox.hpp>
#include <guichan/widgets/label.hpp>
#include <guichan/widgets/listbox.hpp>
#include <guichan/widgets/radiobutton.hpp>
#include <guichan/widgets/slider.hpp>
#include <guichan/widgets/textfield.hpp>

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <typeinfo>
#include <unordered_map>

namespace screenfit {

namespace {

// The children of a library container, in drawing order (the library keeps them protected).
struct ChildrenOf : gcn::BasicContainer {
    static const std::list<gcn::Widget*>& Get(gcn::BasicContainer* container)
    {
        return container->*(&ChildrenOf::mWidgets);
    }
};

std::string ClassOf(const gcn::Widget* widget)
{
    const char* mangled = typeid(*widget).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::string Shortened(const std::string& text)
{
    constexpr size_t kLongest = 32;
    return text.size() <= kLongest ? text : text.substr(0, kLongest - 3) + "...";
}

// A container that only groups others says nothing in a name.
bool Anonymous(const gcn::Widget* widget, const std::string& name)
{
    return name == "TStyleContainer" || name == "Container" || name == "TPanelBase" || name == "TMenuPanelBase";
}

// Pixels a widget that takes no touch may reach beyond the screen or its container.
constexpr int kBoxSlack = 3;
// The least gap between two texts of one line.
constexpr int kMinGapPixels = 3;
// Of a text's line height, the share a box may leave out above or below it.
constexpr int kSpareRowsPercent = 15;
// The least line height a person reads (ReadableHeight). The smallest captions the layouts and the
// panels show that read well are lines of 12 and 13 pixels (the legal notice under a 768-line
// board, a setup selector's state, the menu's small labels); a line of 11 or less (a version string
// under a 768-line board, a minimum-bet line shrunk into its box, a denomination's figures over a
// time bar) does not. Cabinet screens have about the same pixel size whatever their lines, and a
// taller screen is read from a little further: 12 pixels, and 12 thousandths of the screen's height
// on a taller screen (13 on one of 1024 or 1080 lines).
constexpr int kReadableLeast = 12;
constexpr int kReadablePerMille = 12;

Box BoxOf(const gcn::Rectangle& r) { return Box{r.x, r.y, r.width, r.height}; }

Box AbsoluteOf(gcn::Widget* widget)
{
    int x = 0, y = 0;
    widget->getAbsolutePosition(x, y);
    return Box{x, y, widget->getWidth(), widget->getHeight()};
}

bool IsControl(const gcn::Widget* widget)
{
    return dynamic_cast<const gcn::Button*>(widget) != nullptr ||
           dynamic_cast<const gcn::RadioButton*>(widget) != nullptr ||
           dynamic_cast<const gcn::CheckBox*>(widget) != nullptr ||
           dynamic_cast<const gcn::TextField*>(widget) != nullptr ||
           dynamic_cast<const gcn::ListBox*>(widget) != nullptr ||
           dynamic_cast<const gcn::Slider*>(widget) != nullptr || dynamic_cast<const TListSelect*>(widget) != nullptr;
}

// The widget paints its whole box: a styled container with an opaque background picture or colour.
bool Paints(const gcn::Widget* widget)
{
    const auto* container = dynamic_cast<const TStyleContainer*>(widget);
    if (container == nullptr || !container->isOpaque())
        return false;
    return container->GetBackgroundImage() != nullptr ||
           !stylecomp::IsNoFill(const_cast<TStyleContainer*>(container)->getBackgroundColor());
}

bool IsActive(gcn::Widget* widget)
{
    if (!widget->isEnabled())
        return false;
    if (auto* button = dynamic_cast<TStyleButton2*>(widget))
        return button->IsActive();
    return true;
}

// The caption the layout gives a widget by a message of the language tables (empty: none, or a
// caption of its own text, which the widget shows as it is).
std::string CaptionGiven(gcn::Widget* widget)
{
    if (auto* button = dynamic_cast<TStyleButton2*>(widget)) {
        if (button->GetTextId() > 0)
            return "message " + std::to_string(button->GetTextId());
        if (button->IsImageMode())
            return "caption picture";
    } else if (auto* label = dynamic_cast<TStyleLabel*>(widget); label != nullptr && label->GetMessageId() > 0) {
        return "message " + std::to_string(label->GetMessageId());
    }
    return std::string();
}

bool IsInside(const gcn::Widget* widget, const gcn::Widget* ancestor)
{
    for (const gcn::Widget* w = widget; w != nullptr; w = w->getParent())
        if (w == ancestor)
            return true;
    return false;
}

uint32_t Rgb(const gcn::Color& c)
{
    return (static_cast<uint32_t>(c.r & 0xff) << 16) | (static_cast<uint32_t>(c.g & 0xff) << 8) |
           static_cast<uint32_t>(c.b & 0xff);
}

double Luminance(uint32_t rgb)
{
    auto channel = [](uint32_t v) {
        const double c = static_cast<double>(v & 0xff) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

// The colour most pixels of the box show (to 4 bits a channel), as the mean of those pixels.
bool DominantColour(const Frame& frame, const Box& box, uint32_t& colour, double& share)
{
    const Box cut = box.Intersect(Box{0, 0, frame.width, frame.height});
    if (cut.Empty())
        return false;
    std::unordered_map<uint32_t, int> counts;
    for (int y = cut.y; y < cut.Bottom(); ++y)
        for (int x = cut.x; x < cut.Right(); ++x)
            ++counts[frame.At(x, y) & 0xf0f0f0];
    uint32_t best = 0;
    int most = -1;
    for (const auto& [key, count] : counts)
        if (count > most) {
            best = key;
            most = count;
        }
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int y = cut.y; y < cut.Bottom(); ++y)
        for (int x = cut.x; x < cut.Right(); ++x) {
            const uint32_t p = frame.At(x, y);
            if ((p & 0xf0f0f0) != best)
                continue;
            r += (p >> 16) & 0xff;
            g += (p >> 8) & 0xff;
            b += p & 0xff;
            ++n;
        }
    colour = static_cast<uint32_t>(((r / n) << 16) | ((g / n) << 8) | (b / n));
    share = static_cast<double>(most) / static_cast<double>(cut.Area());
    return true;
}

// The contrast of the strongest tenth of the box's pixels against the background colour: what the
// ink of a text of unknown colour gives.
double InkContrast(const Frame& frame, const Box& box, uint32_t background)
{
    const Box cut = box.Intersect(Box{0, 0, frame.width, frame.height});
    std::vector<double> contrasts;
    contrasts.reserve(static_cast<size_t>(cut.Area()));
    for (int y = cut.y; y < cut.Bottom(); ++y)
        for (int x = cut.x; x < cut.Right(); ++x)
            contrasts.push_back(Contrast(frame.At(x, y), background));
    if (contrasts.empty())
        return 21.0;
    const size_t at = contrasts.size() - 1 - contrasts.size() / 10;
    std::nth_element(contrasts.begin(), contrasts.begin() + static_cast<std::ptrdiff_t>(at), contrasts.end());
    return contrasts[at];
}

// A text fits its box when no column is cut and at most the line's spare rows are: a TrueType
// line is taller than its letters (room for accents above, descenders below), and a box that
// leaves out a little of that room cuts nothing a person reads.
bool Fits(const Text& t)
{
    const int spare = std::max(2, t.area.h * kSpareRowsPercent / 100);
    return t.area.x >= t.clip.x - 1 && t.area.Right() <= t.clip.Right() + 1 && t.area.y >= t.clip.y - spare &&
           t.area.Bottom() <= t.clip.Bottom() + spare;
}

// Where a text's letters are: its line without the spare rows above and below (two lines that
// touch only there do not overlap to the eye). A picture is what it is.
Box Letters(const Text& t)
{
    if (t.picture)
        return t.area;
    const int spare = std::max(2, t.area.h * kSpareRowsPercent / 100);
    return Box{t.area.x, t.area.y + spare, t.area.w, std::max(0, t.area.h - 2 * spare)};
}

int Distance(uint32_t a, uint32_t b)
{
    return std::abs(static_cast<int>((a >> 16) & 0xff) - static_cast<int>((b >> 16) & 0xff)) +
           std::abs(static_cast<int>((a >> 8) & 0xff) - static_cast<int>((b >> 8) & 0xff)) +
           std::abs(static_cast<int>(a & 0xff) - static_cast<int>(b & 0xff));
}

// Where a text's letters were drawn within a box of it (the least box holding them, empty when
// none is found): where a pixel has the text's colour, or, that colour not known, stands out from
// the box's main colour as letters do (a contrast of 3; a face's darker rim does not). Blended
// strokes (a text scaled down is softened) count where they are nearer the text's colour than
// the box's main colour.
Box InkIn(const Frame& frame, const Text& t, const Box& box, bool blended = false)
{
    const Box on = box.Intersect(Box{0, 0, frame.width, frame.height});
    if (frame.pixels.empty() || on.Empty())
        return Box{box.x, box.y, 0, 0};
    uint32_t ground = 0;
    double share = 0;
    if ((!t.colourKnown || blended) && !DominantColour(frame, on, ground, share))
        return Box{box.x, box.y, 0, 0};
    const auto near = [&t, ground, blended](uint32_t p) {
        if (!t.colourKnown)
            return Contrast(p & 0xffffff, ground) >= 3.0;
        const int d = Distance(p, t.rgb);
        return d < 60 || (blended && 2 * d < Distance(p, ground));
    };
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int y = on.y; y < on.Bottom(); ++y)
        for (int x = on.x; x < on.Right(); ++x)
            if (near(frame.At(x, y))) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
                top = top < 0 ? y : top;
                bottom = y;
            }
    if (left < 0)
        return Box{box.x, box.y, 0, 0};
    return Box{left, top, right - left + 1, bottom - top + 1};
}

// The columns of a text's box its letters were drawn in (a box the font gives a width of its own,
// or a ball's whole width, may be wider than its letters). The box itself without a frame or when
// no letter is found.
Box Ink(const Frame& frame, const Text& t, const Box& box)
{
    const Box ink = InkIn(frame, t, box);
    return ink.Empty() ? box : Box{ink.x, box.y, ink.w, box.h};
}

// Two texts of different widgets on one line (their letters share at least half the lower one's
// height) with less than a quarter of a letter's height (at least kMinGapPixels) between their
// letters: the eye reads them as one ("...and paysGame: 1.034"). Pictures are left out: faces side
// by side touch.
bool RunTogether(const Frame& frame, const Text& a, const Box& seenA, const Text& b, const Box& seenB)
{
    if (a.picture || b.picture || a.owner == b.owner)
        return false;
    const int rows = std::min(seenA.Bottom(), seenB.Bottom()) - std::max(seenA.y, seenB.y);
    const int lower = std::min(seenA.h, seenB.h);
    if (rows * 2 < lower)
        return false;
    const Box inkA = Ink(frame, a, seenA), inkB = Ink(frame, b, seenB);
    const int gap = std::max(inkA.x, inkB.x) - std::min(inkA.Right(), inkB.Right());
    return gap < std::max(kMinGapPixels, lower / 4);
}

std::string BoxText(const Box& b)
{
    return std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.w) + "x" + std::to_string(b.h);
}

std::string Quoted(const Text& t) { return t.text.empty() ? std::string(t.picture ? "a picture" : "a caption") : "\"" + Shortened(t.text) + "\""; }

} // namespace

bool Box::Inside(const Box& outer, int slack) const
{
    return x >= outer.x - slack && y >= outer.y - slack && Right() <= outer.Right() + slack &&
           Bottom() <= outer.Bottom() + slack;
}

Box Box::Intersect(const Box& other) const
{
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int right = std::min(Right(), other.Right());
    const int bottom = std::min(Bottom(), other.Bottom());
    return right > left && bottom > top ? Box{left, top, right - left, bottom - top} : Box{left, top, 0, 0};
}

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::OutsideScreen: return "outside the screen";
    case Kind::CutByContainer: return "cut by its container";
    case Kind::TextCut: return "text cut by its box";
    case Kind::TextOverText: return "text over another text";
    case Kind::TextsTouch: return "texts run together";
    case Kind::TextCovered: return "text under another widget";
    case Kind::Covered: return "covered control";
    case Kind::Unreadable: return "unreadable colour";
    case Kind::Unseen: return "control not seen";
    case Kind::BlankCaption: return "caption not shown";
    case Kind::TinyText: return "text too small";
    case Kind::BoardHidden: return "board hidden";
    case Kind::TextOnBorder: return "text on its box's border";
    case Kind::TilesOverlap: return "tiles over each other";
    case Kind::HotColdWrong: return "hot and cold numbers wrong";
    case Kind::NotShown: return "screen not shown";
    }
    return "?";
}

std::string Describe(const Offence& offence)
{
    return std::string(KindName(offence.kind)) + ": " + offence.widget + (offence.detail.empty() ? "" : " (" + offence.detail + ")");
}

double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int ReadableHeight(int screenHeight)
{
    return std::max(kReadableLeast, (screenHeight * kReadablePerMille + 999) / 1000);
}

int ReadableLetters(int screenHeight) { return (ReadableHeight(screenHeight) * 2 + 2) / 3; }

std::string NameOf(const gcn::Widget* widget)
{
    auto* w = const_cast<gcn::Widget*>(widget);
    std::string caption;
    if (auto* label = dynamic_cast<const gcn::Label*>(widget))
        caption = label->getCaption();
    else if (auto* styled = dynamic_cast<const TStyleButton2*>(widget))
        caption = styled->GetCaption();
    else if (auto* button = dynamic_cast<const gcn::Button*>(widget))
        caption = button->getCaption();
    else if (auto* radio = dynamic_cast<const gcn::RadioButton*>(widget))
        caption = radio->getCaption();
    std::string name = w->getId();
    if (name.empty()) {
        if (auto* styled = dynamic_cast<const TStyleButton2*>(widget))
            name = styled->GetOwnActionId();
        else
            name = w->getActionEventId();
    }
    if (name.empty())
        name = ClassOf(widget);
    if (!caption.empty())
        name += " \"" + Shortened(caption) + "\"";
    return name;
}

std::vector<Offence> Check(const Snapshot& snapshot, const Frame& frame)
{
    std::vector<Offence> found;
    const Box screen{0, 0, snapshot.width, snapshot.height};
    std::map<std::string, Box> reported;   // widgets outside or cut: their children are not named again
    for (const Widget& w : snapshot.widgets) {
        if (!w.checked || w.rect.Empty() || w.component)
            continue;
        bool parentReported = false;
        for (const auto& [name, box] : reported)
            if (w.name.size() > name.size() && w.name.compare(0, name.size() + 1, name + "/") == 0)
                parentReported = true;
        if (parentReported)
            continue;
        // A label's box may reach a pixel or two beyond its text (the label factory adds one to the
        // height): that alone cuts nothing a person sees. A control's box is where it is touched.
        const int slack = w.control ? 0 : kBoxSlack;
        if (!w.rect.Inside(screen, slack)) {
            found.push_back({Kind::OutsideScreen, w.name, "at " + BoxText(w.rect) + " on a screen of " +
                                                              std::to_string(snapshot.width) + "x" +
                                                              std::to_string(snapshot.height)});
            reported[w.name] = w.rect;
        } else if (!w.rect.Inside(w.parentArea, slack)) {
            found.push_back({Kind::CutByContainer, w.name, "at " + BoxText(w.rect) + ", " + w.parent + " shows " +
                                                               BoxText(w.parentArea)});
            reported[w.name] = w.rect;
        }
    }
    // Texts: cut, or over another text.
    for (size_t i = 0; i < snapshot.texts.size(); ++i) {
        const Text& t = snapshot.texts[i];
        if (!t.checked || t.area.Empty())
            continue;
        if (!Fits(t)) {
            const Box seen = t.area.Intersect(t.clip);
            found.push_back({Kind::TextCut, t.owner, Quoted(t) + " drawn at " + BoxText(t.area) + ", " +
                                                         (seen.Empty() ? std::string("nothing") : BoxText(seen)) +
                                                         " of it shows"});
        }
    }
    // What widget drawn later paints over a text (null: none): such a text is hidden, not under
    // another text.
    const auto coverOf = [&snapshot](const Text& t) -> const Widget* {
        const Box letters = Letters(t).Intersect(t.clip);
        if (letters.Empty() || t.ownerPath.empty())
            return nullptr;
        const int cx = letters.x + letters.w / 2, cy = letters.y + letters.h / 2;
        for (const Widget& w : snapshot.widgets)
            if (w.paints && w.order > t.order && cx >= w.rect.x && cx < w.rect.Right() && cy >= w.rect.y &&
                cy < w.rect.Bottom() && t.ownerPath.compare(0, w.path.size(), w.path) != 0)
                return &w;
        return nullptr;
    };
    for (size_t i = 0; i < snapshot.texts.size(); ++i) {
        const Text& a = snapshot.texts[i];
        const Box seenA = Letters(a).Intersect(a.clip);
        if (seenA.Empty() || coverOf(a) != nullptr)
            continue;
        for (size_t j = i + 1; j < snapshot.texts.size(); ++j) {
            const Text& b = snapshot.texts[j];
            if (!a.checked && !b.checked)
                continue;
            if (a.picture && b.picture)
                continue;   // a picture and the picture on it (a ball and its number) are drawn as one
            if (coverOf(b) != nullptr)
                continue;
            const Box seenB = Letters(b).Intersect(b.clip);
            if (seenB.Empty())
                continue;
            const Box both = seenA.Intersect(seenB);
            if (both.Area() < 16 || both.Area() * 10 < std::min(seenA.Area(), seenB.Area())) {
                if (RunTogether(frame, a, seenA, b, seenB))
                    found.push_back({Kind::TextsTouch, b.checked ? b.owner : a.owner,
                                     Quoted(b) + " at " + BoxText(seenB) + " against " + Quoted(a) + " of " +
                                         a.owner + " at " + BoxText(seenA)});
                continue;
            }
            if (a.owner == b.owner && (a.picture || b.picture))
                continue;   // a widget's own text on its own picture
            found.push_back({Kind::TextOverText, b.checked ? b.owner : a.owner,
                             Quoted(b) + " at " + BoxText(seenB) + " over " + Quoted(a) + " of " + a.owner + " at " +
                                 BoxText(seenA)});
        }
    }
    // Texts a widget drawn after them paints over (not one that contains them: a container is drawn
    // before what it holds).
    for (const Text& t : snapshot.texts)
        if (t.checked)
            if (const Widget* cover = coverOf(t))
                found.push_back({Kind::TextCovered, t.owner, Quoted(t) + " under " + cover->name});
    // Controls a touch at their centre does not reach.
    for (const Widget& w : snapshot.widgets) {
        if (!w.checked || !w.control || w.rect.Empty() || !w.rect.Inside(screen) || w.reached)
            continue;
        found.push_back({Kind::Covered, w.name, "a touch at its centre reaches " + w.receiver});
    }
    // Captions the layout gives that are not shown: a widget's own (a button's or label's message),
    // and the artwork's button faces the station writes on. A caption is a text with letters, or a
    // picture (a caption image, a number's picture), drawn where a person sees it.
    const auto shows = [](const Text& t) {
        return (t.picture || t.text.empty() || t.text.find_first_not_of(' ') != std::string::npos) &&
               !t.area.Intersect(t.clip).Empty();
    };
    for (const Widget& w : snapshot.widgets) {
        if (!w.checked || w.captionGiven.empty() || w.rect.Empty() || !w.rect.Inside(screen, kBoxSlack))
            continue;
        const bool shown = std::any_of(snapshot.texts.begin(), snapshot.texts.end(),
                                       [&](const Text& t) { return t.ownerPath == w.path && shows(t); });
        if (!shown)
            found.push_back({Kind::BlankCaption, w.name, "its " + w.captionGiven + " shows nothing"});
    }
    for (const Box& face : snapshot.faces) {
        const bool written = std::any_of(snapshot.texts.begin(), snapshot.texts.end(), [&](const Text& t) {
            if (!shows(t))
                return false;
            const Box seen = t.area.Intersect(t.clip);
            const int cx = seen.x + seen.w / 2, cy = seen.y + seen.h / 2;
            return cx >= face.x && cx < face.Right() && cy >= face.y && cy < face.Bottom();
        });
        if (written)
            continue;
        // Named by the control standing on it, if any.
        std::string name = "the artwork's button at " + BoxText(face);
        const int cx = face.x + face.w / 2, cy = face.y + face.h / 2;
        for (const Widget& w : snapshot.widgets)
            if (w.control && cx >= w.rect.x && cx < w.rect.Right() && cy >= w.rect.y && cy < w.rect.Bottom())
                name = w.name;
        found.push_back({Kind::BlankCaption, name, "a button face of the layout at " + BoxText(face) +
                                                       " with nothing written on it"});
    }
    // Texts smaller than a person reads at the screen's size: written texts, a caption rendered as
    // a picture of its own (no text told), a number's picture; a picture without a text (a ball, a
    // chip) is no text.
    const int readable = ReadableHeight(snapshot.height);
    for (const Text& t : snapshot.texts) {
        const bool blank = !t.text.empty() && t.text.find_first_not_of(' ') == std::string::npos;
        if (!t.checked || blank || (t.picture && t.text.empty()) || t.area.Intersect(t.clip).Empty())
            continue;
        if (t.area.h < readable)
            found.push_back({Kind::TinyText, t.owner, Quoted(t) + " " + std::to_string(t.area.h) +
                                                          " pixels high; a person reads " + std::to_string(readable) +
                                                          " on a screen " + std::to_string(snapshot.height) + " high"});
    }
    // Texts shrunk to fit, by their letters as the frame shows them (their line's height alone lets
    // a larger font's line scaled down pass with letters a person cannot read).
    const int letters = ReadableLetters(snapshot.height);
    if (!frame.pixels.empty())
        for (const Text& t : snapshot.texts) {
            const bool blank = t.text.find_first_not_of(' ') == std::string::npos;
            if (!t.checked || t.picture || blank || t.scale >= 0.995 || t.area.h < readable)
                continue;
            const Box ink = InkIn(frame, t, t.area.Intersect(t.clip), true);
            if (!ink.Empty() && ink.h < letters)
                found.push_back({Kind::TinyText, t.owner,
                                 Quoted(t) + " shrunk to fit: its letters " + std::to_string(ink.h) +
                                     " pixels high; a person reads " + std::to_string(letters) + " on a screen " +
                                     std::to_string(snapshot.height) + " high"});
        }
    // Texts whose letters reach the border of the box they stand in: the nearest container that
    // paints its whole box (a message box's picture, a panel's), a few pixels in from its edges.
    for (const Text& t : snapshot.texts) {
        const bool blank = !t.text.empty() && t.text.find_first_not_of(' ') == std::string::npos;
        if (!t.checked || blank || (t.picture && t.text.empty()) || t.ownerPath.empty() || !Fits(t))
            continue;
        const Widget* box = nullptr;
        for (const Widget& w : snapshot.widgets) {
            if (!w.paints || w.rect.Empty() || w.path.empty())
                continue;
            const bool holds = t.ownerPath == w.path || t.ownerPath.compare(0, w.path.size() + 1, w.path + "/") == 0;
            if (holds && (box == nullptr || w.path.size() > box->path.size()))
                box = &w;
        }
        if (box == nullptr)
            continue;
        const Box seen = Letters(t).Intersect(t.clip);
        const Box inner{box->rect.x + kBorderMargin, box->rect.y + kBorderMargin, box->rect.w - 2 * kBorderMargin,
                        box->rect.h - 2 * kBorderMargin};
        if (seen.Empty() || seen.Intersect(box->rect).Empty() || seen.Inside(inner))
            continue;
        found.push_back({Kind::TextOnBorder, t.owner,
                         Quoted(t) + "'s letters at " + BoxText(seen) + " within " + std::to_string(kBorderMargin) +
                             " pixels of the edge of " + box->name + " at " + BoxText(box->rect)});
    }
    // The board the player bets on, kept in sight: no widget of the layer under check that stands
    // on its own in it (the layer's box, not what the box holds) lies over more than half of it.
    if (!snapshot.board.Empty()) {
        for (const Widget& w : snapshot.widgets) {
            if (!w.checked || w.rect.Empty())
                continue;
            const bool inner = std::any_of(snapshot.widgets.begin(), snapshot.widgets.end(), [&](const Widget& o) {
                return o.checked && &o != &w && !o.path.empty() && w.path.size() > o.path.size() &&
                       w.path.compare(0, o.path.size(), o.path) == 0;
            });
            const int64_t over = w.rect.Intersect(snapshot.board).Area();
            if (inner || over * 2 <= snapshot.board.Area())
                continue;
            found.push_back({Kind::BoardHidden, w.name,
                             "at " + BoxText(w.rect) + " over " + std::to_string(over * 100 / snapshot.board.Area()) +
                                 "% of the board at " + BoxText(snapshot.board)});
        }
    }
    // Number tiles of one widget over each other: a tile is a number's picture the widget told with
    // its number; two of one widget that share more than a sliver hide each other's digits.
    {
        std::map<std::string, std::vector<const Text*>> tiles;
        for (const Text& t : snapshot.texts)
            if (t.checked && t.picture && !t.text.empty() && !t.area.Empty())
                tiles[t.ownerPath.empty() ? t.owner : t.ownerPath].push_back(&t);
        for (const auto& [owner, list] : tiles) {
            int pairs = 0;
            const Text* first[2] = {nullptr, nullptr};
            for (size_t i = 0; i < list.size(); ++i)
                for (size_t j = i + 1; j < list.size(); ++j) {
                    const Box both = list[i]->area.Intersect(list[j]->area);
                    if (both.w < kMinGapPixels || both.h < kMinGapPixels)
                        continue;
                    if (pairs++ == 0) {
                        first[0] = list[i];
                        first[1] = list[j];
                    }
                }
            if (pairs > 0)
                found.push_back({Kind::TilesOverlap, first[0]->owner,
                                 Quoted(*first[1]) + " at " + BoxText(first[1]->area) + " over " + Quoted(*first[0]) +
                                     " at " + BoxText(first[0]->area) +
                                     (pairs > 1 ? " and " + std::to_string(pairs - 1) + " more pairs" : std::string())});
        }
    }
    // Hot and cold numbers against the history they are counted over.
    if (snapshot.hotCold.shown) {
        const Snapshot::HotCold& hc = snapshot.hotCold;
        const auto count = [&hc](int number) {
            const auto it = hc.counts.find(number);
            return it == hc.counts.end() ? 0 : it->second;
        };
        const auto times = [](int n) { return n == 1 ? std::string("once") : std::to_string(n) + " times"; };
        int least = -1, most = -1;
        for (const auto& [number, n] : hc.counts) {
            least = least < 0 ? n : std::min(least, n);
            most = std::max(most, n);
        }
        bool told = false;
        for (int c : hc.cold) {
            for (int h : hc.hot)
                if (count(c) > count(h)) {
                    found.push_back({Kind::HotColdWrong, "COLD",
                                     "the cold numbers show " + std::to_string(c) + " (came " + times(count(c)) +
                                         ") while the hot numbers show " + std::to_string(h) + " (came " +
                                         times(count(h)) + ")"});
                    told = true;
                    break;
                }
            if (told)
                break;
        }
        std::vector<int> hot = hc.hot, cold = hc.cold;
        std::sort(hot.begin(), hot.end());
        std::sort(cold.begin(), cold.end());
        if (!told && most > least && hot == cold)
            found.push_back({Kind::HotColdWrong, "HOT",
                             hot.empty() ? std::string("neither hot nor cold numbers are shown")
                                         : "the hot and the cold numbers show the same " + std::to_string(hot.size()) +
                                               " numbers while the history's counts run from " +
                                               std::to_string(least) + " to " + std::to_string(most)});
    }
    if (frame.pixels.empty())
        return found;
    // Colours: texts against what lies behind them.
    for (const Text& t : snapshot.texts) {
        if (!t.checked || t.picture)
            continue;
        const Box seen = t.area.Intersect(t.clip).Intersect(screen);
        if (seen.w < 4 || seen.h < 4)
            continue;
        uint32_t background = 0;
        double share = 0;
        if (!DominantColour(frame, seen, background, share))
            continue;
        const double contrast = t.colourKnown ? Contrast(t.rgb, background) : InkContrast(frame, seen, background);
        if (contrast < kMinContrast) {
            char detail[200];
            std::snprintf(detail, sizeof detail, "%s at %s: contrast %.2f against #%06x behind it",
                          Quoted(t).c_str(), BoxText(seen).c_str(), contrast, background);
            found.push_back({Kind::Unreadable, t.owner, detail});
        }
    }
    // Controls that look like their surroundings and show no text.
    for (const Widget& w : snapshot.widgets) {
        if (!w.checked || !w.control || w.rect.w < 8 || w.rect.h < 8 || !w.rect.Inside(screen))
            continue;
        const bool hasText = std::any_of(snapshot.texts.begin(), snapshot.texts.end(), [&](const Text& t) {
            return t.owner == w.name && !t.area.Intersect(t.clip).Empty();
        });
        if (hasText)
            continue;
        uint32_t inside = 0, around = 0;
        double insideShare = 0, aroundShare = 0;
        if (!DominantColour(frame, w.rect, inside, insideShare) || insideShare < 0.97)
            continue;
        // The ring of four pixels around it (where it lies on the screen).
        const Box ring{w.rect.x - 4, w.rect.y - 4, w.rect.w + 8, w.rect.h + 8};
        const Box cut = ring.Intersect(screen);
        uint64_t same = 0, total = 0;
        for (int y = cut.y; y < cut.Bottom(); ++y)
            for (int x = cut.x; x < cut.Right(); ++x) {
                if (x >= w.rect.x && x < w.rect.Right() && y >= w.rect.y && y < w.rect.Bottom())
                    continue;
                ++total;
                same += Contrast(frame.At(x, y), inside) < 1.1 ? 1 : 0;
            }
        (void)around;
        (void)aroundShare;
        if (total > 0 && same * 10 >= total * 9) {
            char detail[96];
            std::snprintf(detail, sizeof detail, "all #%06x, as around it", inside);
            found.push_back({Kind::Unseen, w.name, detail});
        }
    }
    return found;
}

// ---- the snapshot ---------------------------------------------------------------------------------

struct SnapshotTaker::Listener : gcn::DrawnTextObserver {
    std::vector<gcn::DrawnText> texts;
    void TextDrawn(const gcn::DrawnText& text) override { texts.push_back(text); }
};

SnapshotTaker::SnapshotTaker() : mpListener(new Listener) {}

SnapshotTaker::~SnapshotTaker()
{
    if (gcn::SDLTextureGraphics::getDrawnTextObserver() == mpListener)
        gcn::SDLTextureGraphics::setDrawnTextObserver(nullptr);
    delete mpListener;
}

void SnapshotTaker::Begin()
{
    mpListener->texts.clear();
    gcn::SDLTextureGraphics::setDrawnTextObserver(mpListener);
}

void SnapshotTaker::Abandon()
{
    gcn::SDLTextureGraphics::setDrawnTextObserver(nullptr);
    mpListener->texts.clear();
}

Snapshot SnapshotTaker::End(gcn::TGui& gui, gcn::Widget* top, const std::vector<const gcn::Widget*>& layers,
                            int width, int height)
{
    const auto inLayer = [&layers](const gcn::Widget* w) {
        if (layers.empty())
            return true;
        return w != nullptr && std::any_of(layers.begin(), layers.end(),
                                           [w](const gcn::Widget* layer) { return IsInside(w, layer); });
    };
    gcn::SDLTextureGraphics::setDrawnTextObserver(nullptr);
    Snapshot snapshot;
    snapshot.width = width;
    snapshot.height = height;
    std::unordered_map<const gcn::Widget*, std::string> names;
    std::unordered_map<const gcn::Widget*, std::string> paths;
    std::unordered_map<const gcn::Widget*, int> orders;
    int order = 0;
    const Box screen{0, 0, width, height};
    // Depth first in drawing order, visible widgets only.
    struct Step {
        gcn::Widget* widget;
        std::string path;
        Box area;   // what the container shows of its children (screen pixels)
        std::string parent;
        std::string addresses;   // the parent's path of addresses
    };
    std::vector<Step> stack{{top, "", screen, "the screen", ""}};
    while (!stack.empty()) {
        Step step = stack.back();
        stack.pop_back();
        gcn::Widget* w = step.widget;
        if (!w->isVisible())
            continue;
        // A grouping container is named by its class under its parent; its children's names leave
        // it out.
        const std::string own = NameOf(w);
        const std::string named = step.path.empty() ? own : step.path + "/" + own;
        const std::string path = w == top ? std::string() : Anonymous(w, own) ? step.path : named;
        const std::string name = w == top ? own : named;
        names[w] = name;
        char address[32];
        std::snprintf(address, sizeof address, "/%p", static_cast<const void*>(w));
        paths[w] = step.addresses + address;
        orders[w] = ++order;
        const Box rect = AbsoluteOf(w);
        if (w != top) {
            Widget shown;
            shown.name = name;
            shown.rect = rect;
            shown.parentArea = step.area;
            shown.parent = step.parent;
            shown.control = IsControl(w);
            shown.component = dynamic_cast<const TGuiComponent*>(w) != nullptr;
            shown.active = shown.control && IsActive(w);
            shown.checked = inLayer(w);
            shown.order = order;
            shown.path = paths[w];
            shown.paints = Paints(w);
            shown.captionGiven = CaptionGiven(w);
            if (shown.control && !rect.Empty()) {
                gcn::Widget* receiver = gui.getMouseReceiverAt(rect.x + rect.w / 2, rect.y + rect.h / 2);
                shown.reached = receiver != nullptr && IsInside(receiver, w);
                shown.receiver = receiver == nullptr ? std::string("nothing") : NameOf(receiver);
            }
            snapshot.widgets.push_back(shown);
        }
        if (auto* container = dynamic_cast<gcn::BasicContainer*>(w)) {
            const gcn::Rectangle area = container->getChildrenArea();
            const Box inner = Box{rect.x + area.x, rect.y + area.y, area.width, area.height}.Intersect(step.area);
            const std::list<gcn::Widget*>& children = ChildrenOf::Get(container);
            // Pushed last first, so that they come off in drawing order.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({*it, path, inner, name, paths[w]});
        }
    }
    for (const gcn::DrawnText& d : mpListener->texts) {
        Text t;
        auto found = names.find(d.owner);
        t.owner = found != names.end() ? found->second : std::string("an unnamed widget");
        t.text = d.text;
        t.area = BoxOf(d.area);
        t.clip = BoxOf(d.clip);
        t.colourKnown = d.colourKnown;
        t.rgb = Rgb(d.colour);
        t.scale = d.scale;
        t.picture = d.picture;
        t.checked = inLayer(d.owner);
        if (d.owner != nullptr) {
            t.order = orders[d.owner];
            t.ownerPath = paths[d.owner];
        }
        snapshot.texts.push_back(t);
    }
    mpListener->texts.clear();
    return snapshot;
}

} // namespace screenfit
