/*
 * Shows one page of the data set's rows and moves the page and the selection over them. Two
 * indexes carry the state: mSelected and mFirstVisible, the row at the top of the page. Presses,
 * wheel and keys compute a row and hand it to SelectRow, which clamps it and tells the panel;
 * touch gestures and the fling they start change mFirstVisible alone. Drawing advances a running
 * fling first, then reads the rows through the data set's cursor under its lock.
 */
#include "gui/comp/TDBGridListBox.h"

#include "fwk/platform/TimeSource.h"
#include "gui/TouchGesture.h"
#include "gui/comp/TDBGrid.h"
#include "gui/gcn/TFont.h"
#include "gui/gcn/TKeyEvent.h"

#include <guichan/font.hpp>
#include <guichan/graphics.hpp>
#include <guichan/key.hpp>
#include <guichan/keyevent.hpp>
#include <guichan/mouseevent.hpp>
#include <guichan/rectangle.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

TDBGridListBox::TDBGridListBox(TDBGridListModel* model, TDBDataSet* dataSet, TDBGrid* grid)
    : gcn::ListBox(model), mpDataSet(dataSet), mpGrid(grid)
{
    setFocusable(false);
    setTabInEnabled(false);
    setTabOutEnabled(false);
    setWidth(0);
    setHeight(0);
}

// A missing data set counts as loading, so callers that return on Loading() may use mpDataSet
// afterwards without a null check of their own.
bool TDBGridListBox::Loading() const { return mpDataSet == nullptr || mpDataSet->IsLoading(); }

// Counts whole rows only: a view of 100 with rows of 30 gives 3. Both size setters call this, so a
// number given to SetVisibleRows lasts until the next change of height. SetRowHeight keeps the
// divisor at 1 or more.
void TDBGridListBox::RecomputeVisibleRows() { mVisibleRows = mViewHeight / mRowHeight; }

void TDBGridListBox::SetViewHeight(int height)
{
    mViewHeight = std::max(0, height);
    setHeight(mViewHeight);
    RecomputeVisibleRows();
}

void TDBGridListBox::SetRowHeight(int height)
{
    mRowHeight = std::max(1, height);
    RecomputeVisibleRows();
}

void TDBGridListBox::logic() { setHeight(mViewHeight); }

void TDBGridListBox::AddRowColor(const std::string& field, const std::string& value, const gcn::Color& colour)
{
    mRowColours.push_back(RowColour{field, value, colour});
}

void TDBGridListBox::SetSelectionCallback(SelectionCallback callback, void* userData)
{
    mCallback = std::move(callback);
    mpUserData = userData;
}

// Callers may pass a row outside the data set and leave the clamping to this method. With 5
// visible rows and row 0 on top, selecting row 7 puts row 3 on top, so that 7 becomes the last row
// of the page. Going up, the page moves only when the row is at or above the top one, and the row
// then becomes the top.
void TDBGridListBox::SelectRow(int64_t row)
{
    if (Loading())
        return;
    {
        ScopedLock lock(mpDataSet);
        const int64_t count = mpDataSet->RecordCount();
        row = std::max<int64_t>(row, 0);
        // In an empty data set the count is 0, so the row ends as -1, which means no selection.
        if (row >= count)
            row = count - 1;
        if (row < mSelected) {
            if (row <= mFirstVisible)
                mFirstVisible = std::max<int64_t>(row, 0);
        } else if (row >= mFirstVisible + mVisibleRows) {
            mFirstVisible = std::max<int64_t>(row - mVisibleRows + 1, 0);
        }
        mSelected = row;
        // Cleared before the look-up, so a failed MoveTo, an unset key column or a missing field
        // hands the callback null and not the previous row's key. The callback's pointer refers to
        // this member, so it holds only until the next selection.
        mKeyValue.reset();
        const std::string& keyField = mpDataSet->GetSelectionColumn();
        if (row >= 0 && mpDataSet->MoveTo(row) == 1 && !keyField.empty())
            if (const TDBDataSet::FieldValue* key = mpDataSet->FieldByName(keyField))
                mKeyValue = *key;
    }
    // Outside the data set's lock: the panel may refresh another data set from here.
    if (mCallback)
        mCallback(mpUserData, mKeyValue ? &*mKeyValue : nullptr);
}

void TDBGridListBox::SetSelectionAfterRefresh(int64_t selected, int64_t firstVisible)
{
    mSelected = selected;
    mFirstVisible = std::max<int64_t>(0, firstVisible);
}

void TDBGridListBox::mousePressed(gcn::MouseEvent& event)
{
    if (event.getButton() != gcn::MouseEvent::LEFT)
        return;
    event.consume();
    if (Loading())
        return;
    mPressY = event.getY();
    // Whole rows from the top of the list: with row 10 on top and rows of 40, a press at 95 gives
    // 10 + 2 = 12. A press below the last row selects the last one, through SelectRow's clamp. The
    // action is fired afterwards, so its listeners already find the new selection.
    SelectRow(mFirstVisible + mPressY / mRowHeight);
    distributeActionEvent();
}

void TDBGridListBox::mouseWheelMovedUp(gcn::MouseEvent& event)
{
    event.consume();
    if (!Loading())
        SelectRow(mSelected - 1);
}

void TDBGridListBox::mouseWheelMovedDown(gcn::MouseEvent& event)
{
    event.consume();
    if (!Loading())
        SelectRow(mSelected + 1);
}

void TDBGridListBox::mouseDragged(gcn::MouseEvent& event) { event.consume(); }

void TDBGridListBox::keyPressed(gcn::KeyEvent& event)
{
    const int value = event.getKey().getValue();
    int64_t to = 0;
    switch (value) {
    case gcn::Key::UP: to = mSelected - 1; break;
    case gcn::Key::DOWN: to = mSelected + 1; break;
    case gcn::Key::PAGE_UP: to = mSelected - mVisibleRows; break;
    case gcn::Key::PAGE_DOWN: to = mSelected + mVisibleRows; break;
    case gcn::Key::HOME: to = 0; break;
    // The count is one past the last row; SelectRow brings it back to the last. The page keys rely
    // on the same clamp at both ends.
    case gcn::Key::END: to = mpDataSet != nullptr ? mpDataSet->RecordCount() : 0; break;
    case gcn::Key::ENTER:
    case gcn::Key::SPACE:
        event.consume();
        if (!Loading())
            distributeActionEvent();
        return;
    default: return;
    }
    event.consume();
    SelectRow(to);
}

void TDBGridListBox::keyReleased(gcn::KeyEvent& event)
{
    const TouchGesture* g = gcn::TKeyEvent::GestureStartedIn(event, *this);
    if (g == nullptr)
        return;
    event.consume();
    if (Loading())
        return;
    int ax = 0, ay = 0;
    getAbsolutePosition(ax, ay);
    switch (g->phase) {
    case TouchGesture::PRESSED:
        // The gesture's start is turned into the list's own coordinates. Adding totalY then gives
        // the finger's present height, and the division its row on the page: with rows of 40, a
        // press at 100 is row 2, and after moving 25 up it is row 1.
        mPressY = g->startY - ay;
        mFingerRow = (mPressY + g->totalY) / mRowHeight;
        // A new touch stops a running fling where the page stands.
        mFlinging = false;
        mFlingStart = 0;
        mFlingVelocity = 0.0f;
        break;
    case TouchGesture::MOVING_UP: {
        const int r = (mPressY + g->totalY) / mRowHeight;
        if (r != mFingerRow) {
            const int64_t count = mpDataSet->RecordCount();
            ++mFirstVisible;
            // Takes the step back when it would leave the last full page: 20 rows with 5 visible
            // stop at top row 15. A data set shorter than the page does not scroll.
            if (mFirstVisible > count - mVisibleRows || count < mVisibleRows)
                --mFirstVisible;
            mFingerRow = r;
        }
        break;
    }
    case TouchGesture::MOVING_DOWN: {
        const int r = (mPressY + g->totalY) / mRowHeight;
        if (r != mFingerRow) {
            mFirstVisible = std::max<int64_t>(0, mFirstVisible - 1);
            mFingerRow = r;
        }
        break;
    }
    case TouchGesture::RELEASED:
        mFlingVelocity = static_cast<float>(g->speedY);
        if (std::fabs(mFlingVelocity) > kMinFlingSpeed && std::abs(g->totalY) > mRowHeight) {
            mFlingStart = MyUtils::GetTicks();
            // Every step of the fling is computed from this row and the start time, not from the
            // step before, so the frame rate does not change where it ends.
            mFlingBaseRow = mFirstVisible;
            mFlinging = true;
        }
        break;
    default: break;   // sideways moves scroll nothing
    }
}

void TDBGridListBox::FlingStep()
{
    if (!mFlinging || mpDataSet == nullptr)
        return;
    constexpr float kHalfPi = 1.57079632679f;
    const uint32_t elapsed = MyUtils::GetTicks() - mFlingStart;
    const float t = std::min(1.0f, static_cast<float>(elapsed) / static_cast<float>(kFlingMs));
    // Negative for a finger moving up, which raises the row below. A release at -500 from row 10
    // gives -600; at the end the bracket is about 0.363, so the page travels 218 rows to row 228,
    // if there are that many.
    const float amplitude = 1.2f * mFlingVelocity;
    const float s = std::sin(kHalfPi * t / 2.0f);
    // Starts at the finger's speed and eases out: the bracket rises from 0 to 1 - 2/pi.
    const float travelled = (t - 2.0f * s * s / kHalfPi) * amplitude;
    const auto row = static_cast<int64_t>(static_cast<float>(mFlingBaseRow) - travelled);
    const int64_t last = mpDataSet->RecordCount() - mVisibleRows;
    if (row < 0) {
        mFirstVisible = 0;
        mFlinging = false;
    } else if (row > last) {
        mFirstVisible = std::max<int64_t>(0, last);
        // A fling towards the first rows runs on here, because its row falls with time and can
        // still come into range.
        if (mFlingVelocity < 0.0f)
            mFlinging = false;
    } else {
        mFirstVisible = row;
    }
    // Over once its time has run: keys and SelectRow move the page again from here on.
    if (t >= 1.0f)
        mFlinging = false;
}

void TDBGridListBox::draw(gcn::Graphics* graphics)
{
    if (mpDataSet == nullptr || mpGrid == nullptr || mpDataSet->IsEmpty() == 1)
        return;
    FlingStep();
    graphics->setFont(getFont());
    if (mpDataSet->IsLoading())
        return;
    // Held for the whole page: each cell is read from the record the shared cursor stands on, so a
    // move by another user halfway would mix rows.
    ScopedLock lock(mpDataSet);
    DrawRows(graphics);
}

void TDBGridListBox::DrawRows(gcn::Graphics* graphics)
{
    const gcn::Color lineColour(0, 0, 0);
    gcn::Font* font = getFont();
    const int fontHeight = font != nullptr ? font->getHeight() : 0;
    const int width = getWidth();
    const int64_t count = mpDataSet->RecordCount();
    int y = kTop;
    int64_t drawn = 0;
    // The row after the last is the end position: drawn as a blank row when the page has room.
    for (int64_t i = mFirstVisible; i <= count && drawn < mVisibleRows; ++i, ++drawn) {
        mpDataSet->MoveTo(i);
        const bool selected = i == mSelected;
        gcn::Color text(static_cast<int>(selected ? kSelectedText : kText));
        graphics->setColor(gcn::Color(static_cast<int>(selected ? kSelectedBackground : kBackground)));
        // Starts one pixel down to keep the separator line that the row above drew at y.
        graphics->fillRectangle(gcn::Rectangle(0, y + 1, width, mRowHeight - 1));
        // The last matching rule wins, and it also replaces the text colour of the selected row.
        // An empty field matches no rule.
        for (const RowColour& rule : mRowColours) {
            const std::string value = mpDataSet->FieldAsString(mpDataSet->FieldByName(rule.field), false);
            if (!value.empty() && value == rule.value)
                text = rule.colour;
        }
        const bool bold = mBoldRow >= 0 && i == mBoldRow - 1;
        // Bold is switched on the font itself, so it has to be switched off again after this row
        // or the next rows would be bold too.
        if (bold)
            gcn::TFont::SetBoldOf(font, true);
        const int textY = y + mRowHeight / 2 - fontHeight / 2;
        int x = 0;
        for (const TDBGrid::Column& column : mpGrid->GetColumns()) {
            graphics->setColor(lineColour);
            graphics->drawLine(x - 1, y, x - 1, y + mRowHeight);
            const std::string cell = mpGrid->ColumnText(column);
            // Alignment uses the header's width while the clip uses the column's; if the two
            // differ, right-aligned text can be cut or stand away from the edge. Each column needs
            // a header here.
            const int w = column.header->getWidth();
            graphics->setColor(text);
            // A text wider than its column is cut at the column's edge, not drawn over the next one
            // (the clip area's origin is the cell's corner).
            graphics->pushClipArea(gcn::Rectangle(x, y, std::max(column.width - 1, 0), mRowHeight));
            const int cellY = textY - y;
            switch (column.alignment) {
            case gcn::Graphics::RIGHT: graphics->drawText(cell, w - 4, cellY, gcn::Graphics::RIGHT); break;
            case gcn::Graphics::CENTER: graphics->drawText(cell, w / 2 - 2, cellY, gcn::Graphics::CENTER); break;
            default: graphics->drawText(cell, 4, cellY, gcn::Graphics::LEFT); break;
            }
            graphics->popClipArea();
            x += column.width;
        }
        if (bold)
            gcn::TFont::SetBoldOf(font, false);
        y += mRowHeight;
        graphics->setColor(lineColour);
        graphics->drawLine(0, y, width, y);
    }
}
