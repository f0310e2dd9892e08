/*
 * Keeps up to 500 numbers with their colours and texts and draws them as pictures, either in
 * wrapping rows or in a scrolling grid. Adding a number shifts the whole array back and fills
 * place 0; the drawn count is a setting of the owner and does not grow with it. The swipe buttons
 * and the touch gestures both change one scroll offset, kept between the lowest offset and 0,
 * which the drawing and the scroll bar thumb read. All entries are painted through DrawEntry,
 * which sets up a label anew each time because places may share one.
 */
#include "screen/widgets/TStyleNumberBlock.h"

#include "gui/TouchGesture.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TKeyEvent.h"
#include "screen/widgets/TStyleNumberBar.h"

#include <guichan/font.hpp>
#include <guichan/graphics.hpp>
#include <guichan/image.hpp>
#include <guichan/key.hpp>
#include <guichan/rectangle.hpp>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Key events with this value carry a touch gesture; keyReleased ignores other keys.
constexpr int kGestureKey = 10000;
// Only a starting size: DrawEntry fits the label to the picture before each drawing.
constexpr int kLabelSize = 100;
// Rows further above the top edge than this are not drawn.
constexpr int kDrawAbove = 50;
// Scroll bar: a track along the right edge, 10 pixels short of either end, and its thumb.
constexpr int kBarWidth = 5;
constexpr int kBarInset = 10;
constexpr int kThumbHeight = 10;

// 37 stands for the double zero; empty places hold -1 and fail the test.
bool Drawable(const TStyleNumberBlock::Entry& e) { return e.number >= 0 && e.number <= 37; }

int WidthOf(const gcn::Image* image) { return image != nullptr ? image->getWidth() : 0; }
int HeightOf(const gcn::Image* image) { return image != nullptr ? image->getHeight() : 0; }

} // namespace

TStyleNumberBlock::TStyleNumberBlock(gcn::Container* parent, int x, int y, int width, int height, int columns,
                                     gcn::Font* font)
    : TStyleContainer(parent, x, y, width, height, nullptr), mColumns(columns), mBlockX(x), mBlockY(y),
      mpNumberFont(font)
{
    // The scroll bar is drawn only for a focusable block, so it stays hidden until the owner turns
    // focus on.
    setFocusable(false);
    setTabInEnabled(false);
    setSize(width, height);
}

TStyleNumberBlock::TStyleNumberBlock(gcn::Container* parent, SDL_Renderer* renderer, int x, int y, int width,
                                     int height, int columns, const std::string& fontFile)
    : TStyleNumberBlock(parent, x, y, width, height, columns, nullptr)
{
    mLabels.reserve(kPlaces);
    for (Entry& e : mEntries) {
        auto label = std::make_unique<TStyleGlyphLabel>(this, renderer, 0, 0, kLabelSize, kLabelSize, "", fontFile,
                                                        "TStyleNumberBlock::Label");
        // The block draws it itself.
        label->setVisible(false);
        e.label = label.get();
        mLabels.push_back(std::move(label));
    }
}

TStyleNumberBlock::~TStyleNumberBlock()
{
    Clear();
    // Clear keeps the label references, and the labels are still children here. They are detached
    // before mLabels frees them.
    for (auto& label : mLabels)
        if (label->getParent() == this)
            remove(label.get());
}

int TStyleNumberBlock::ColourOf(int number) { return TStyleNumberBar::ColourOf(number); }

int TStyleNumberBlock::AddNumber(int number)
{
    // Copies from the back because source and target overlap; going forwards would spread place 0
    // over the whole array. The label pointers are copied as well, so after one push places 0 and
    // 1 share a label.
    std::copy_backward(mEntries.begin(), mEntries.end() - 1, mEntries.end());
    // Place 0 keeps its label reference; a number added without text has none.
    mEntries[0].text.clear();
    SetEntry(number);
    return 0;
}

int TStyleNumberBlock::AddNumberWithText(int number, const std::string& text)
{
    AddNumber(number);
    mEntries[0].text = text;
    return 0;
}

void TStyleNumberBlock::SetEntry(int number)
{
    Entry& e = mEntries[0];
    e.number = number;
    e.colour = ColourOf(number);
    // Numbers outside 0 to 36 also get "00" here, but draw skips those outside 0 to 37, and
    // DrawEntry sets the text again.
    if (e.label != nullptr)
        e.label->SetText(number >= 0 && number <= 36 ? std::to_string(number) : "00");
}

void TStyleNumberBlock::Reverse()
{
    // The owner writes mCount directly, so it is limited to the array first. With a count of 5 and
    // the numbers 9, 8, 7 in front, the result is two empty places, then 7, 8, 9.
    const int n = std::clamp(mCount, 0, kPlaces);
    std::reverse(mEntries.begin(), mEntries.begin() + n);
}

void TStyleNumberBlock::Clear()
{
    for (Entry& e : mEntries) {
        e.colour = NONE;
        e.number = -1;
        e.text.clear();
    }
}

int TStyleNumberBlock::PerRow() const
{
    // In row mode mColumns acts as a divisor: 20 places with mColumns 5 give 4 per row. The result
    // is at least 1 because draw takes a remainder by it.
    const int perRow = std::clamp(mCount, 1, kPlaces) / Columns();
    return perRow > 0 ? perRow : 1;
}

// Takes the red picture as the measure for all rows; without it only the gap counts.
int TStyleNumberBlock::RowPitch() const { return HeightOf(mpImageRed) + RowGap(); }

int TStyleNumberBlock::LowestScrollOffset() const
{
    // With 20 places in 5 columns, a pitch of 50 and a height of 150, the 4 rows need 200 pixels
    // and the lowest offset is -50.
    const int rows = std::clamp(mCount, 0, kPlaces) / Columns();
    return std::min(0, getHeight() - rows * RowPitch());
}

void TStyleNumberBlock::ScrollUp()
{
    mScrollOffset += RowPitch();
    if (mScrollOffset > 0)
        mScrollOffset = 0;
}

void TStyleNumberBlock::ScrollDown()
{
    mScrollOffset -= RowPitch();
    // The lowest offset is never above 0, so this limit cannot push the grid below its starting
    // position.
    mScrollOffset = std::max(mScrollOffset, LowestScrollOffset());
}

void TStyleNumberBlock::keyReleased(gcn::KeyEvent& event)
{
    if (!isEnabled() || !isVisible())
        return;
    if (event.getKey().getValue() != kGestureKey)
        return;
    const TouchGesture* gesture = gcn::TKeyEvent::GestureOf(event);
    if (gesture == nullptr)
        return;
    // Only the two vertical moving phases scroll; each such event adds its own moveY to the
    // offset.
    if (gesture->phase != TouchGesture::MOVING_UP && gesture->phase != TouchGesture::MOVING_DOWN)
        return;
    mScrollOffset += gesture->moveY;
    if (mScrollOffset > 0)
        mScrollOffset = 0;
    mScrollOffset = std::max(mScrollOffset, LowestScrollOffset());
}

int TStyleNumberBlock::ThumbY() const
{
    const int range = -LowestScrollOffset();
    // Also keeps the division below from a zero range when everything fits.
    if (mScrollOffset == 0 || range <= 0)
        return kBarInset;
    const int travel = std::max(0, getHeight() - 2 * kBarInset - kThumbHeight);
    // The owner can write mScrollOffset freely, so it is cut to the range to keep the thumb on its
    // track. With height 150, range 50 and offset -25 the travel is 120 and the thumb stands at 10
    // + 60 = 70.
    const int offset = std::min(std::abs(mScrollOffset), range);
    return kBarInset + static_cast<int>(static_cast<long long>(travel) * offset / range);
}

gcn::Image* TStyleNumberBlock::SmallImage(const Entry& e) const
{
    switch (e.colour) {
    case RED: return mpImageRed;
    case GREEN: return mpImageGreen;
    case BLACK: return mpImageBlack;
    default: return mpImageDefault;
    }
}

gcn::Image* TStyleNumberBlock::LargeImage(const Entry& e) const
{
    // An empty place gets the default picture whatever its colour field says.
    if (e.number < 0)
        return mpImageDefault;
    switch (e.colour) {
    case RED: return mpImageRedLarge;
    case GREEN: return mpImageGreenLarge;
    case BLACK: return mpImageBlackLarge;
    default: return mpImageDefault;
    }
}

void TStyleNumberBlock::DrawEntry(gcn::Graphics* graphics, const Entry& e, gcn::Image* picture, int x, int y)
{
    const int w = picture->getWidth();
    const int h = picture->getHeight();
    const std::string number = e.number == 37 ? "00" : std::to_string(e.number);
    gcn::Font* font = mpNumberFont != nullptr ? mpNumberFont : getFont();
    graphics->setFont(font);
    // The first entry drawn fixes the text font to the number font if none was set; a later
    // SetTextFont still replaces it.
    if (mpTextFont == nullptr)
        mpTextFont = font;
    graphics->setColor(mTextColour);
    graphics->drawImage(picture, x, y);
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    // The tile carries its number: a check of the screen sees where each number's tile went.
    if (textures != nullptr && gcn::SDLTextureGraphics::getDrawnTextObserver() != nullptr)
        textures->noteText(number, SDL_Rect{x, y, w, h}, nullptr, 1.0, true);
    if (e.label != nullptr) {
        // Labels stand in screen coordinates, so the block's position is added here, while the
        // picture uses coordinates relative to the block. mBlockX and mBlockY start as the
        // constructor's x and y and have to be kept in step if the block moves.
        e.label->SetRect(SDL_Rect{mTextOffsetX + mBlockX + x, mTextOffsetY + mBlockY + y, w, h});
        e.label->SetText(number);
        // The label draws itself without the graphics object, so a fade has to be handed to it.
        e.label->SetAlpha(textures != nullptr ? textures->getAlpha() : 255);
        e.label->Draw();
    } else {
        const int fontHeight = font != nullptr ? font->getHeight() : 0;
        // CENTER centres the text on x only; half the font height is subtracted to centre it
        // vertically.
        graphics->drawText(number, x + (w >> 1) + mTextOffsetX, y + (h >> 1) - fontHeight / 2 + mTextOffsetY,
                           gcn::Graphics::CENTER);
    }
    if (mShowText != 0 && !e.text.empty()) {
        graphics->setFont(mpTextFont);
        graphics->drawText(e.text, mTextOffsetX + x + mText2OffsetX, mTextOffsetY + y + mText2OffsetY,
                           gcn::Graphics::CENTER);
    }
}

void TStyleNumberBlock::draw(gcn::Graphics* graphics)
{
    if (graphics == nullptr || !isVisible())
        return;
    const gcn::Color saved = graphics->getColor();
    // One missing large picture turns the large entry off, and place 0 is then drawn small with
    // the rest.
    const bool large = mpImageRedLarge != nullptr && mpImageGreenLarge != nullptr && mpImageBlackLarge != nullptr;
    const int count = std::clamp(mCount, 0, kPlaces);
    const int columns = Columns();
    const auto place = [&](int i) -> const Entry* {
        const int k = mFirstIndex + i;
        return k >= 0 && k < kPlaces ? &mEntries[static_cast<size_t>(k)] : nullptr;
    };
    // One colour takes the full shift, green half of it and the third none. With mColourShift 10,
    // row mode moves red 10 and green 5 down; column mode moves black 10 and green 5 to the right.
    const auto across = [&](int colour, int full, int half) {
        return colour == full ? mColourShift : colour == half ? mColourShift / 2 : 0;
    };
    int x = 0;
    int y = 0;

    // The first entry, large; the scroll offset leaves it in place.
    if (large && count > 0) {
        const Entry* e = place(0);
        gcn::Image* picture = e != nullptr ? LargeImage(*e) : nullptr;
        if (picture != nullptr && Drawable(*e)) {
            const int w = picture->getWidth();
            if (mColumnMode == 0) {
                DrawEntry(graphics, *e, picture, 0, across(e->colour, RED, GREEN));
                x = w + mGapAfterFirst;
            } else {
                const int x0 = (getWidth() >> 1) - (w >> 1);
                DrawEntry(graphics, *e, picture, x0 + across(e->colour, BLACK, GREEN), 0);
                x = x0;
                // The gap is measured from the top of the block, not from the lower edge of the
                // large picture.
                y = mGapAfterFirst;
            }
        }
    }

    // The others. An empty place keeps its room (the black picture's size), so the hot numbers
    // reversed behind empty places stay where they belong.
    const int emptyWidth = WidthOf(mpImageBlack);
    const int emptyHeight = HeightOf(mpImageBlack);
    for (int i = large ? 1 : 0; i < count; ++i) {
        const Entry* e = place(i);
        if (e == nullptr)
            break;
        gcn::Image* picture = SmallImage(*e);
        const bool drawn = picture != nullptr && Drawable(*e);
        if (mColumnMode == 0) {
            if (drawn)
                DrawEntry(graphics, *e, picture, x, mScrollOffset + y + across(e->colour, RED, GREEN));
            const int h = drawn ? picture->getHeight() : emptyHeight;
            // The large entry counts as part of the first row: with 4 per row the wrap comes after
            // i = 3, 7 and so on.
            if ((i + 1) % PerRow() == 0) {
                x = 0;
                y += h + RowGap();
            } else {
                x += drawn ? picture->getWidth() + mColumnGap : emptyWidth + RowGap();
            }
            // Ends the whole loop, not just the row; a wrap has already set x back to 0 and so
            // does not end it.
            if (drawn && x > getWidth())
                break;
        } else {
            const int c = getWidth() / columns;
            // The large entry takes no grid cell, so the cells are numbered from the entry after
            // it.
            const int j = large ? i - 1 : i;
            // Runs before empty places are skipped, so they keep their row. With a large entry, i
            // = 1 already steps down, and the first grid row stands one picture height and gap
            // below mGapAfterFirst.
            if (i != 0 && j % columns == 0)
                y += (drawn ? picture->getHeight() : emptyHeight) + RowGap();
            if (!drawn)
                continue;
            const int w = picture->getWidth();
            // Centres the picture in its cell: with width 300, 3 columns and a picture 40 wide,
            // cell 1 gives 100 + 50 - 20 = 130.
            const int ex = (j % columns) * c + c / 2 - w / 2;
            if (y + mScrollOffset < -kDrawAbove || getHeight() < y + mScrollOffset)
                continue;
            DrawEntry(graphics, *e, picture, ex + across(e->colour, BLACK, GREEN), y + mScrollOffset);
            if (y < 0)
                break;
        }
    }

    if (isFocusable() && isVisible() && isEnabled()) {
        graphics->setColor(gcn::Color(129, 129, 129, 255));
        graphics->fillRectangle(gcn::Rectangle(getWidth() - kBarWidth, kBarInset, kBarWidth, getHeight() - 2 * kBarInset));
        graphics->setColor(gcn::Color(255, 255, 255, 255));
        graphics->fillRectangle(gcn::Rectangle(getWidth() - kBarWidth, ThumbY(), kBarWidth, kThumbHeight));
    }
    // Gives the graphics back the colour it came with, since the entries and the scroll bar
    // changed it.
    graphics->setColor(saved);
}
