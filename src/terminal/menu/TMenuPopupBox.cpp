/*
 * Shows a three-row notice near a point and hides it when its time is up. ShowPopup takes the
 * point from the touch device, ShowAt from its caller; both then place the box, fill the rows and
 * start the time. No timer task runs: drawLogic compares the clock with mHideAt.
 */
#include "menu/TMenuPopupBox.h"

#include "fwk/platform/TimeSource.h"
#include "gui/IHumanInputDevices.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleLabel.h"

#include <guichan/graphics.hpp>

TMenuPopupBox::TMenuPopupBox(gcn::Container* parent, int x, int y, int width, int height, int columns, int rows,
                             gcn::Image* background, gcn::SDLTrueTypeFont* font, int topOffset, int margin)
    : TStyleContainer(parent, x, y, width, height, font), mpFont(font), mColumns(columns), mRows(rows), mHomeX(x),
      mHomeY(y)
{
    SetBackgroundImage(background);
    SetStretchBackground(true);
    // Three rows share the box's height inside its margins.
    const int lineHeight = (height - topOffset - 2 * margin) / 3;
    // Three labels are made whatever rows says, since SetRows and GetRows index 0 to 2.
    for (int i = 0; i < 3; ++i) {
        auto line = std::make_unique<TStyleLabel>("", gcn::Color(255, 255, 255));
        if (font != nullptr)
            line->setFont(font);
        line->setDimension(gcn::Rectangle(margin, topOffset + margin + i * lineHeight, width - 2 * margin,
                                          lineHeight > 0 ? lineHeight : 1));
        line->setAlignment(gcn::Graphics::CENTER);
        line->setVisible(true);
        add(line.get());
        mLines.push_back(std::move(line));
    }
    setVisible(false);
}

TMenuPopupBox::~TMenuPopupBox() = default;

void TMenuPopupBox::SetRows(const std::string& row1, const std::string& row2, const std::string& row3, int textId1,
                            int textId2, int textId3)
{
    mLines[0]->SetText(row1, textId1);
    mLines[1]->SetText(row2, textId2);
    mLines[2]->SetText(row3, textId3);
}

void TMenuPopupBox::ShowFor(int ms)
{
    mTimed = ms >= 1;
    // A time of 2000 hides the box after 2200 ms; below 1 the deadline is set too, but mTimed
    // keeps it from counting.
    mHideAt = MyUtils::GetTicks() + static_cast<uint32_t>(ms) + kHideAfterMs;
    setVisible(true);
    if (getParent() != nullptr)
        getParent()->moveToTop(this);
}

void TMenuPopupBox::Place(int x, int y)
{
    if (x == -1 || y == -1) {
        setPosition(mHomeX, mHomeY);
        return;
    }
    mPointX = x;
    mPointY = y;
    const int screenWidth = getParent() != nullptr ? getParent()->getWidth() : x + getWidth();
    int left = x - getWidth() / 2;
    // The left edge is checked last, so a box wider than the screen starts at 0. On a width of
    // 1280, a box of 400 at x 1200 moves from 1000 to 880.
    if (left + getWidth() > screenWidth)
        left = screenWidth - getWidth();
    if (left < 0)
        left = 0;
    // The box goes below the point when it would pass the top: y 170 and height 150 give -10, so
    // top becomes 200.
    const int top = y - kAbovePoint - getHeight() >= 0 ? y - kAbovePoint - getHeight() : y + kAbovePoint;
    setPosition(left, top);
}

void TMenuPopupBox::ShowPopup(const std::string& row1, const std::string& row2, const std::string& row3, int ms,
                              int textId1, int textId2, int textId3, int /*reserved*/)
{
    int x = -1;
    int y = -1;
    // Without a device both stay -1, which sends the box to its home place.
    if (IHumanInputDevices* hid = FindHumanInputDevices()) {
        x = hid->GetLastTouchX();
        y = hid->GetLastTouchY();
    }
    Place(x, y);
    SetRows(row1, row2, row3, textId1, textId2, textId3);
    ShowFor(ms);
}

void TMenuPopupBox::ShowAt(int x, int y, const std::string& row1, const std::string& row2, const std::string& row3,
                           int ms, int textId1, int textId2, int textId3, int /*reserved*/)
{
    Place(x, y);
    SetRows(row1, row2, row3, textId1, textId2, textId3);
    ShowFor(ms);
}

void TMenuPopupBox::HidePopup()
{
    mPointX = -1;
    mPointY = -1;
    mTimed = false;
    setVisible(false);
}

void TMenuPopupBox::drawLogic(gcn::Graphics* graphics)
{
    // The signed difference keeps the comparison right when the 32-bit tick counter wraps.
    if (mTimed && isVisible() && static_cast<int32_t>(MyUtils::GetTicks() - mHideAt) >= 0) {
        mTimed = false;
        setVisible(false);
    }
    TStyleContainer::drawLogic(graphics);
}

std::vector<std::string> TMenuPopupBox::GetRows() const
{
    return {mLines[0]->getCaption(), mLines[1]->getCaption(), mLines[2]->getCaption()};
}
