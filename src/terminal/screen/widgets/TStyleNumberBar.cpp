/*
 * Keeps a list of winning numbers and paints them as balls with the number on top. Entry 0 is the
 * newest place and gets the large picture; the others follow to the right, or upwards when the bar
 * is vertical. PushNumber shifts the list and then fills entry 0 through AddNumber, which by
 * itself overwrites that entry. The colour is worked out on entry and later selects both the
 * picture and the offset across the bar.
 */
#include "screen/widgets/TStyleNumberBar.h"

#include <guichan/color.hpp>
#include <guichan/font.hpp>
#include <guichan/graphics.hpp>
#include <guichan/image.hpp>

#include <algorithm>

TStyleNumberBar::TStyleNumberBar(gcn::Container* parent, int x, int y, int width, int height, gcn::Font* font)
    : TStyleContainer(parent, x, y, width, height, nullptr), mpFont(font)
{
    setFocusable(false);
    setTabInEnabled(false);
    setSize(width, height);
}

TStyleNumberBar::~TStyleNumberBar() = default;

// Odd numbers are red in 1 to 10 and 19 to 28, and black in 11 to 18 and 29 to 36, with even
// numbers the other way round: 9 is red, 17 black, 18 red.
int TStyleNumberBar::ColourOf(int number)
{
    if (number == 0 || number == 37)
        return GREEN;
    if ((number >= 1 && number <= 10) || (number >= 19 && number <= 28))
        return number % 2 == 1 ? RED : BLACK;
    if ((number >= 11 && number <= 18) || (number >= 29 && number <= 36))
        return number % 2 == 1 ? BLACK : RED;
    return NONE;
}

void TStyleNumberBar::AddNumber(int number, int value)
{
    Entry& e = mEntries[0];
    e.number = number;
    e.value = value;
    e.colour = ColourOf(number);
    if (e.colour != NONE && mCount < mCapacity)
        ++mCount;
}

void TStyleNumberBar::PushNumber(int number, int value)
{
    // Runs from the back so that each entry is copied before it is overwritten; from the front,
    // entry 0 would be smeared over the whole list. The last entry drops out.
    for (int i = kEntries - 1; i > 0; --i)
        mEntries[static_cast<size_t>(i)] = mEntries[static_cast<size_t>(i - 1)];
    AddNumber(number, value);
}

void TStyleNumberBar::Clear()
{
    for (Entry& e : mEntries)
        e = Entry{NONE, -1, -1};
    mCount = 0;
}

// Only the first mCapacity places are turned round, empty ones included: with five places, a b c -
// - becomes - - c b a.
void TStyleNumberBar::Reverse() { std::reverse(mEntries.begin(), mEntries.begin() + mCapacity); }

gcn::Image* TStyleNumberBar::ImageFor(const Entry& e, bool large) const
{
    if (e.number < 0)
        return mImages[IMG_DEFAULT];
    switch (e.colour) {
    case RED: return mImages[large ? IMG_RED_LARGE : IMG_RED];
    case GREEN: return mImages[large ? IMG_GREEN_LARGE : IMG_GREEN];
    case BLACK: return mImages[large ? IMG_BLACK_LARGE : IMG_BLACK];
    default: return mImages[IMG_DEFAULT];
    }
}

void TStyleNumberBar::draw(gcn::Graphics* graphics)
{
    if (graphics == nullptr || !isVisible())
        return;
    const gcn::Color saved = graphics->getColor();
    gcn::Font* font = mpFont != nullptr ? mpFont : getFont();
    graphics->setFont(font);
    graphics->setColor(mTextColour);
    const int fontHeight = font != nullptr ? font->getHeight() : 0;
    // The image must not be null. A picture 40 high at y 10 with a font height of 16 and no offset
    // puts the text at 10 + 20 - 8 = 22, which centres it.
    const auto ball = [&](gcn::Image* image, const Entry& e, int x, int y) {
        graphics->drawImage(image, x, y);
        const std::string text = e.number == 37 ? "00" : std::to_string(e.number);
        graphics->drawText(text, x + image->getWidth() / 2 + mTextOffsetX,
                           y + image->getHeight() / 2 + mTextOffsetY - fontHeight / 2, gcn::Graphics::CENTER);
    };
    const bool drawable = [](const Entry& e) { return e.number >= 0 && e.number <= 37; }(mEntries[0]);
    int x = 0;
    int y = 0;
    gcn::Image* newest = ImageFor(mEntries[0], true);
    if (!mVertical) {
        if (newest != nullptr && drawable) {
            y = (getHeight() - newest->getHeight()) / 2 + ShiftFor(mEntries[0].colour);
            ball(newest, mEntries[0], x, y);
            x += mGapAfterNewest + newest->getWidth();
        }
    } else {
        y = getHeight();
        if (newest != nullptr && drawable) {
            x = (getWidth() - newest->getWidth()) / 2 + ShiftFor(mEntries[0].colour);
            y = getHeight() - newest->getHeight();
            ball(newest, mEntries[0], x, y);
            y -= mGapAfterNewest + newest->getWidth();
        }
    }
    const int emptyStep = mImages[IMG_BLACK] != nullptr ? mImages[IMG_BLACK]->getWidth() : 0;
    for (int i = 1; i < mCapacity; ++i) {
        const Entry& e = mEntries[static_cast<size_t>(i)];
        gcn::Image* image = ImageFor(e, false);
        // An empty place is not painted but still takes the room of a small black ball, so the
        // balls after it keep their positions.
        if (image == nullptr || e.number < 0 || e.number > 37) {
            if (mVertical)
                y -= mGap + emptyStep;
            else
                x += mGap + emptyStep;
            continue;
        }
        if (!mVertical) {
            ball(image, e, x, (getHeight() - image->getHeight()) / 2 + ShiftFor(e.colour));
            x += mGap + image->getWidth();
            // Tested after painting, so the last ball may cross the edge: in a width of 200, balls
            // 40 wide with a gap of 5 starting at x 45 are painted at 45, 90, 135 and 180, and 225
            // ends the loop.
            if (x > getWidth())
                break;
        } else {
            ball(image, e, (getWidth() - image->getWidth()) / 2 + ShiftFor(e.colour), y);
            y -= mGap + image->getWidth();
            if (y < 0)
                break;
        }
    }
    graphics->setColor(saved);
}
