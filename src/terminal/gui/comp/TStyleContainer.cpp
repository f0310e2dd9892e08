/*
 * Maps key values to the action ids of the panel's buttons and paints the container: background
 * first, then the children. A key event goes through keyPressed to ActionIdOfKey, which looks it
 * up in a table built once, and a hit ends in the virtual action, so a subclass's dispatcher
 * receives it. Drawing runs from draw into drawChildren, which the subclass reaches by calling
 * this draw. The background image is held by reference count: each change takes one reference and
 * gives one back, and the destructor returns the last.
 */
#include "gui/comp/TStyleContainer.h"

#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/NoFill.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>
#include <guichan/image.hpp>
#include <guichan/key.hpp>
#include <guichan/keyevent.hpp>

#include <cstdint>
#include <unordered_map>

namespace {

// Both parts must lie in 0 to 65535: a larger or negative y would spill into the half that holds
// x. KeyOf(2, 1) is 0x20001, the key of "btn3".
uint32_t KeyOf(int x, int y) { return (static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(y); }

// Every key position and button code that stands for a button, with the button's id.
std::unordered_map<uint32_t, std::string> MakeKeyTable()
{
    // For k = 1 the loop fills column 2 with btn3, btn2 and btn1 from top to bottom; for k = 12 it
    // fills column 24 with btn36, btn35 and btn34.
    std::unordered_map<uint32_t, std::string> t;
    // The number keys sit where the betting board's cells do: column 2k holds 3k (row 1), 3k - 1
    // (row 3) and 3k - 2 (row 5); the zero is at (0, 3).
    for (int k = 1; k <= 12; ++k) {
        t[KeyOf(2 * k, 1)] = "btn" + std::to_string(3 * k);
        t[KeyOf(2 * k, 3)] = "btn" + std::to_string(3 * k - 1);
        t[KeyOf(2 * k, 5)] = "btn" + std::to_string(3 * k - 2);
    }
    t[KeyOf(0, 3)] = "btn0";
    // These positions have odd columns, while the number keys and the zero have even ones, so no
    // entry here overwrites a number.
    const struct {
        int x, y;
        const char* id;
    } board[] = {
        {25, 1, "btn2to1_1"}, {25, 3, "btn2to1_2"}, {25, 5, "btn2to1_3"}, {3, 7, "btn1-18"},
        {7, 7, "btnEven"},    {11, 7, "btnBlack"},  {15, 7, "btnRed"},    {19, 7, "btnOdd"},
        {23, 7, "btn19-36"},  {5, 8, "btn1st12"},   {13, 8, "btn2nd12"},  {21, 8, "btn3rd12"},
    };
    for (const auto& b : board)
        t[KeyOf(b.x, b.y)] = b.id;
    // Cabinet and special buttons: the code in both halves.
    const struct {
        // Code 110 is stored as (110 << 16) | 110 = 7209070. Two codes may share an id, as 217 and
        // 240 do, but a code listed twice would keep just its last id.
        int code;
        const char* id;
    } codes[] = {
        {110, "btnHelp"},     {111, "btnDenomi"},  {112, "btnPay"},      {113, "btnDenomiPlus"},
        {114, "btnDenomiMinus"}, {118, "btnLang"}, {210, "btnBigSeries"}, {212, "btnOrphans"},
        {214, "btnSeries58"}, {216, "btnNeighb"},  {217, "btnNeighb1"},  {218, "btnClear"},
        {220, "btnRepeat"},   {222, "btnChip"},    {224, "btnLock"},     {226, "btnZerroGame"},
        {228, "btnMem"},      {230, "btnMax"},     {232, "btnStart"},    {233, "btnBet"},
        {240, "btnNeighb1"},  {241, "btnJugada"},  {242, "btnApuesta"},  {243, "btnRiesgo"},
        {244, "btnCobrar"},   {245, "btnUndo"},
    };
    for (const auto& c : codes)
        t[KeyOf(c.code, c.code)] = c.id;
    // Chips 1 to 6 take codes 234 to 239, the gap between btnBet (233) and the second btnNeighb1
    // (240).
    for (int chip = 1; chip <= 6; ++chip)
        t[KeyOf(233 + chip, 233 + chip)] = "btnChip" + std::to_string(chip);
    // Buttons with a sub-code in the low half.
    const struct {
        // The low half keeps these apart from the plain codes: 241 with 241 is btnJugada, 241 with
        // 1 is btnAutoJugadaOn. Code 246 has sub-codes alone, so 246 in both halves finds nothing.
        int code, sub;
        const char* id;
    } subCodes[] = {
        {241, 1, "btnAutoJugadaOn"}, {241, 2, "btnAutoJugadaOff"}, {243, 1, "btnAutoRiesgoOn"},
        {243, 2, "btnAutoRiesgoOff"}, {244, 1, "btnAutoCobrarOn"}, {244, 2, "btnAutoCobrarOff"},
        {246, 1, "btnService"},      {246, 2, "btnPayout"},        {246, 3, "btnInfo"},
        {246, 4, "btnGameSelect"},   {246, 5, "btnGambleRed"},     {246, 6, "btnGambleBlack"},
        {246, 7, "btnSpin"},         {246, 8, "btnAutoSpin"},
    };
    for (const auto& s : subCodes)
        t[KeyOf(s.code, s.sub)] = s.id;
    return t;
}

} // namespace

TStyleContainer::TStyleContainer(gcn::Container* parent, int x, int y, int width, int height,
                                 gcn::SDLTrueTypeFont* font)
{
    // Magenta marks the background as unpainted, so a new container shows what lies behind it
    // until an image or another colour is set.
    setBackgroundColor(stylecomp::NoFillColour());
    setBaseColor(gcn::Color(0, 0, 0));
    setVisible(true);
    setFocusable(false);
    setDimension(gcn::Rectangle(x, y, width, height));
    // The font may be null, as the widgets built on this class for digits, labels and pictures
    // pass it; the library then falls back on its global font.
    setFont(font);
    addKeyListener(this);
    addActionListener(this);
    if (parent != nullptr)
        parent->add(this, x, y);
    setFocusable(false);
}

TStyleContainer::~TStyleContainer() { stylecomp::ReleaseImage(mpBackgroundImage); }

void TStyleContainer::SetBackgroundImage(gcn::Image* image)
{
    // The new reference first: setting the image shown already must not free it on the way.
    stylecomp::AddImageRef(image);
    stylecomp::ReleaseImage(mpBackgroundImage);
    mpBackgroundImage = image;
}

void TStyleContainer::SetBackgroundImage(gcn::Image* image, const gcn::Rectangle& source)
{
    // Changing the image leaves both rectangles alone, so a later call of the one-argument form
    // still cuts from the source set here.
    SetBackgroundImage(image);
    mBackgroundSrcRect = source;
}

void TStyleContainer::SetBackgroundImage(gcn::Image* image, int x, int y)
{
    SetBackgroundImage(image);
    SetBackgroundPosition(x, y);
}

void TStyleContainer::SetBackgroundPosition(int x, int y)
{
    // Width and height stay as they were, so -1 keeps meaning a size worked out at each draw.
    mBackgroundDestRect.x = x;
    mBackgroundDestRect.y = y;
}

void TStyleContainer::draw(gcn::Graphics* graphics)
{
    // A container that is not opaque skips image and colour alike, but its children are still
    // drawn.
    if (isOpaque()) {
        if (mpBackgroundImage != nullptr) {
            gcn::Rectangle src = mBackgroundSrcRect;
            // The source is settled before the destination, which may fall back on its size. With
            // an image 200 wide and src.x 50, a width of -1 becomes 150.
            if (src.width < 0)
                src.width = mpBackgroundImage->getWidth() - src.x;
            if (src.height < 0)
                src.height = mpBackgroundImage->getHeight() - src.y;
            gcn::Rectangle dst = mBackgroundDestRect;
            // Stretching fills up to the container's far edge: 400 wide with dst.x 20 gives 380.
            // The members keep their -1, so a resized container or another image is measured
            // afresh.
            if (dst.width < 0)
                dst.width = mStretchBackground ? getWidth() - dst.x : src.width;
            if (dst.height < 0)
                dst.height = mStretchBackground ? getHeight() - dst.y : src.height;
            // Scaling needs the texture graphics; any other graphics draws the cut-out at its own
            // size, ignoring the destination's width and height.
            if (auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics))
                textures->drawImage2(mpBackgroundImage, SDL_Rect{src.x, src.y, src.width, src.height},
                                     SDL_Rect{dst.x, dst.y, dst.width, dst.height}, 0.0);
            else
                graphics->drawImage(mpBackgroundImage, src.x, src.y, dst.x, dst.y, src.width, src.height);
        } else if (!stylecomp::IsNoFill(getBackgroundColor())) {
            graphics->setColor(getBackgroundColor());
            graphics->fillRectangle(gcn::Rectangle(0, 0, getWidth(), getHeight()));
        }
    }
    graphics->setFont(getFont());
    drawChildren(graphics);
}

void TStyleContainer::drawChildren(gcn::Graphics* graphics)
{
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    // Containers nest, so the widget noted on entry is put back at the end; otherwise text the
    // parent draws afterwards would be credited to the last child here.
    const gcn::Widget* drawing = textures != nullptr ? textures->getDrawingWidget() : nullptr;
    graphics->pushClipArea(getChildrenArea());
    // Children are drawn in list order, so a later one covers an earlier one where they overlap.
    for (gcn::Widget* child : mWidgets) {
        if (!child->isVisible())
            continue;
        if (textures != nullptr)
            textures->setDrawingWidget(child);
        const int frame = static_cast<int>(child->getFrameSize());
        if (frame > 0) {
            // The frame lies outside the child and needs a larger clip area: a child at (10, 10)
            // of 50 x 20 with frame 2 gets (8, 8) and 54 x 24.
            gcn::Rectangle around = child->getDimension();
            around.x -= frame;
            around.y -= frame;
            around.width += 2 * frame;
            around.height += 2 * frame;
            graphics->pushClipArea(around);
            child->drawFrame(graphics);
            graphics->popClipArea();
        }
        // Pushing the area also moves the origin, so the child draws from its own (0, 0). Each
        // push needs its pop, or the next sibling would be shifted and cut.
        graphics->pushClipArea(child->getDimension());
        child->draw(graphics);
        graphics->popClipArea();
    }
    graphics->popClipArea();
    if (textures != nullptr)
        textures->setDrawingWidget(drawing);
}

std::string TStyleContainer::ActionIdOfKey(int keyValue)
{
    // Built on the first call and then only read; find, unlike the index operator, adds no entry
    // for an unknown key.
    static const std::unordered_map<uint32_t, std::string> table = MakeKeyTable();
    // The column (or code) in the high half, the row (or sub-code) in the low one.
    const auto it = table.find(static_cast<uint32_t>(keyValue));
    return it == table.end() ? std::string() : it->second;
}

void TStyleContainer::keyPressed(gcn::KeyEvent& event)
{
    const std::string id = ActionIdOfKey(event.getKey().getValue());
    if (id.empty())
        return;
    // This calls action directly instead of distributing an event, so other action listeners of
    // the container do not hear the key.
    action(gcn::ActionEvent(this, id));
}

void TStyleContainer::SetChildrenFocusable(bool focusable)
{
    for (gcn::Widget* child : mWidgets)
        child->setFocusable(focusable);
}

// The flag overwrites each child's own state: a child hidden on its own account shows again after
// a call with true. The other three setters treat their flags the same way.
void TStyleContainer::SetChildrenVisible(bool visible)
{
    for (gcn::Widget* child : mWidgets)
        child->setVisible(visible);
}

void TStyleContainer::SetChildrenTabIn(bool tabIn)
{
    for (gcn::Widget* child : mWidgets)
        child->setTabInEnabled(tabIn);
}

void TStyleContainer::SetChildrenEnabled(bool enabled)
{
    for (gcn::Widget* child : mWidgets)
        child->setEnabled(enabled);
}
