/*
 * Builds a fixed grid of label cells in a container and fades the whole box with one alpha value
 * that draw sets around everything in it. The cell setters and getters go through GetCell, and
 * hiding rows or columns lays the grid out again from flags kept in the cells. FadeIn and FadeOut
 * hand the start of the fade to the draw thread, ShowFor adds a time to hide, and drawLogic steps
 * mFade, updates mAlpha and hides the box when a fade-out ends.
 */
#include "gui/comp/TStyleListBox.h"

#include "fwk/app/TApplication.h"
#include "fwk/platform/TimeSource.h"
#include "gui/comp/NoFill.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/font.hpp>

#include <functional>

namespace {

// Without an application object the call runs at once, on the caller's thread.
void OnDrawThread(std::function<void()> call)
{
    if (gApplication != nullptr)
        gApplication->DeferToDraw(std::move(call));
    else
        call();
}

} // namespace

TLBCell::TLBCell(const std::string& caption, int width, int height, int column, int row)
    : TStyleLabel(caption, gcn::Color(0xffffff)), mColumn(column), mRow(row)
{
    setSize(width, height);
    SetAlignment(4);
    setFocusable(false);
}

TStyleListBox::TStyleListBox(gcn::Container* parent, int x, int y, int width, int height, int columns, int rows,
                             int topOffset, int margin)
    : TStyleContainer(parent, x, y, width, height, nullptr), mColumns(columns), mRows(rows), mMargin(margin)
{
    mAlive = std::make_shared<TStyleListBox*>(this);
    setFocusable(false);
    setTabInEnabled(false);
    setVisible(false);
    setBackgroundColor(stylecomp::NoFillColour());
    // Leaves the box without cells and avoids dividing by zero below; GetCell then returns null
    // for every position.
    if (columns <= 0 || rows <= 0)
        return;
    // Whole pixels only: width 325, margin 10 and 3 columns give 305 / 3 = 101, and the last 2
    // pixels stay unused.
    const int cellWidth = (width - 2 * margin) / columns;
    const int cellHeight = (height - 2 * margin) / rows;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            auto cell = std::make_unique<TLBCell>("", cellWidth, cellHeight, c, r);
            cell->setAlignment(gcn::Graphics::CENTER);
            cell->setForegroundColor(gcn::Color(0xffffff));
            // A cell showing a caption image is drawn without the image's top 7 rows.
            cell->SetImageInset(0, 7);
            add(cell.get(), c * cellWidth + margin, r * cellHeight + margin + topOffset);
            mCells.push_back(std::move(cell));
        }
    }
}

TStyleListBox::~TStyleListBox()
{
    mAlive.reset();
    // The cells belong to mCells, so they are taken out of the container before the vector frees
    // them.
    for (auto& cell : mCells)
        remove(cell.get());
}

TLBCell* TStyleListBox::GetCell(int column, int row) const
{
    // Each index is checked on its own, since row 3 of a 3-row grid would otherwise land on row 0
    // of the next column. Cells are stored column by column: column 2, row 1 there has index 2 * 3
    // + 1 = 7.
    if (column < 0 || row < 0 || column >= mColumns || row >= mRows)
        return nullptr;
    const size_t index = static_cast<size_t>(column * mRows + row);
    return index < mCells.size() ? mCells[index].get() : nullptr;
}

void TStyleListBox::SetCellText(int column, int row, const std::string& text, int textId)
{
    // The setters ignore positions outside the grid, and the getters answer 0 or an empty string
    // for them.
    if (TLBCell* cell = GetCell(column, row))
        cell->SetText(text, textId);
}

std::string TStyleListBox::GetCellText(int column, int row) const
{
    const TLBCell* cell = GetCell(column, row);
    return cell != nullptr ? cell->getCaption() : std::string();
}

void TStyleListBox::SetCellFont(int column, int row, gcn::Font* font)
{
    TLBCell* cell = GetCell(column, row);
    if (cell == nullptr || font == nullptr)
        return;
    const int height = std::max((getHeight() - 2 * mMargin) / mRows, font->getHeight());
    cell->setFont(font);
    cell->setHeight(height);
    // Centres the cell on its row's share of the full box height: height 100, 4 rows, row 1 and a
    // cell 30 high give 37.5 - 15 = 22.5, cut to 22.
    cell->setY(static_cast<int>(static_cast<double>(getHeight()) * (row + 0.5) / mRows - height / 2.0));
}

void TStyleListBox::SetCellColor(int column, int row, const gcn::Color& colour)
{
    if (TLBCell* cell = GetCell(column, row))
        cell->SetColor(colour);
}

void TStyleListBox::SetCellBackground(int column, int row, const gcn::Color& colour)
{
    // The label fills its background only when it has text to draw, so an empty cell shows no
    // fill.
    if (TLBCell* cell = GetCell(column, row))
        cell->setBackgroundColor(colour);
}

void TStyleListBox::SetCellAlignment(int column, int row, int alignment)
{
    // A value outside 0..2 is not refused here; getTextBounds throws when the cell's text is next
    // placed.
    if (TLBCell* cell = GetCell(column, row))
        cell->setAlignment(static_cast<gcn::Graphics::Alignment>(alignment));
}

void TStyleListBox::SetCellWidth(int column, int row, int value)
{
    if (TLBCell* cell = GetCell(column, row))
        cell->setWidth(value);
}

void TStyleListBox::SetCellHeight(int column, int row, int value)
{
    if (TLBCell* cell = GetCell(column, row))
        cell->setHeight(value);
}

void TStyleListBox::SetCellX(int column, int row, int value)
{
    if (TLBCell* cell = GetCell(column, row))
        cell->setX(value);
}

void TStyleListBox::SetCellY(int column, int row, int value)
{
    if (TLBCell* cell = GetCell(column, row))
        cell->setY(value);
}

int TStyleListBox::GetCellWidth(int column, int row) const
{
    const TLBCell* cell = GetCell(column, row);
    return cell != nullptr ? cell->getWidth() : 0;
}

int TStyleListBox::GetCellHeight(int column, int row) const
{
    const TLBCell* cell = GetCell(column, row);
    return cell != nullptr ? cell->getHeight() : 0;
}

int TStyleListBox::GetCellX(int column, int row) const
{
    const TLBCell* cell = GetCell(column, row);
    return cell != nullptr ? cell->getX() : 0;
}

int TStyleListBox::GetCellY(int column, int row) const
{
    const TLBCell* cell = GetCell(column, row);
    return cell != nullptr ? cell->getY() : 0;
}

void TStyleListBox::SetRowVisible(int row, bool visible)
{
    for (auto& cell : mCells) {
        if (cell->mRow == row) {
            cell->setVisible(visible);
            // Kept beside the widget's own visibility, which hiding a column changes too, so that
            // LayOutRows can count by rows alone.
            cell->mRowVisible = visible;
        }
    }
    LayOutRows();
}

void TStyleListBox::SetColumnVisible(int column, bool visible, int gap)
{
    for (auto& cell : mCells) {
        if (cell->mColumn == column) {
            cell->setVisible(visible);
            cell->mColumnVisible = visible;
        }
    }
    LayOutColumns(gap);
}

void TStyleListBox::LayOutRows()
{
    if (mCells.empty())
        return;
    int visibleRows = 0;
    for (auto& cell : mCells) {
        // Looking at the last column alone counts each row once.
        if (cell->mColumn == mColumns - 1 && cell->mRowVisible)
            ++visibleRows;
    }
    // Every row hidden: nothing to share the height among; the layout stays.
    if (visibleRows == 0)
        return;
    const int height = (getHeight() - 2 * mMargin) / visibleRows;
    const int y0 = mCells.front()->getY();
    int y = y0;
    for (auto& cell : mCells) {
        const int oldHeight = cell->getHeight();
        if (cell->mRow == 0)
            y = y0;
        else if (cell->mRowVisible)
            y += oldHeight;
        cell->setY(y);
        cell->setHeight(height);
    }
}

void TStyleListBox::LayOutColumns(int gap)
{
    if (mCells.empty())
        return;
    bool anyVisible = false;
    for (auto& cell : mCells)
        anyVisible = anyVisible || cell->mColumnVisible;
    if (!anyVisible)
        return;
    int x = mCells.front()->getX();
    for (auto& cell : mCells) {
        cell->setX(x);
        // x moves on only after the column's last row, so all cells of a column share it, and a
        // hidden column adds nothing. From 10, with widths of 100, gap 5 and the middle of three
        // columns hidden, the columns get 10, 115 and 115.
        if (cell->mRow == mRows - 1 && cell->mColumnVisible)
            x += cell->getWidth() + gap;
    }
}

void TStyleListBox::Show()
{
    mAlpha = 255;
    mFadingIn = false;
    mFadingOut = false;
    setVisible(true);
}

void TStyleListBox::Hide()
{
    setVisible(false);
    mHideTime = 0;
    mFade.Stop();
    mFadingIn = false;
    mFadingOut = false;
    mAlpha = 0;
}

// Turned round 50 ms into a 200 ms fade-in, the fade-out is started 150 ms in the past: 50 ms of
// it are left, and the alpha goes on from about 64.
void TStyleListBox::Restart(int64_t at)
{
    // Turning a running fade around goes on from the alpha it has reached.
    if (mFade.GetStateAt(at) == TAnimation::RUNNING)
        mFade.StartAt(at - (kFadeMs - mFade.ElapsedInCycleAt(at)));
    else
        mFade.StartAt(at);
}

void TStyleListBox::StartFadeIn()
{
    setVisible(true);
    mAlpha = 0;
    mFadingIn = true;
    mFadingOut = false;
    mFade.SetReversed(false);
    Restart(MyUtils::GetTicks());
}

// The start may lie in the past: asked for at 1000 and reached at 1050, a fresh fade has already
// run 50 of its 200 ms.
void TStyleListBox::StartFadeOut(int64_t at)
{
    mAlpha = 255;
    mFadingOut = true;
    mFadingIn = false;
    mFade.SetReversed(true);
    Restart(at);
}

void TStyleListBox::FadeIn()
{
    setVisible(true);
    if (mFadingIn)
        return;
    std::weak_ptr<TStyleListBox*> alive = mAlive;
    OnDrawThread([alive] {
        if (auto self = alive.lock())
            (*self)->StartFadeIn();
    });
}

void TStyleListBox::FadeOut()
{
    mHideTime = 0;
    if (!stylecomp::IsVisibleInAll(this) || mFadingOut)
        return;
    const int64_t at = MyUtils::GetTicks();
    const uint32_t shows = mShows.load();
    std::weak_ptr<TStyleListBox*> alive = mAlive;
    OnDrawThread([alive, at, shows] {
        // A box shown again before the draw thread got here keeps its new showing: hiding the old
        // message must not take the next one with it.
        if (auto self = alive.lock())
            if ((*self)->mShows.load() == shows)
                (*self)->StartFadeOut(at);
    });
}

void TStyleListBox::ShowFor(int ms)
{
    ++mShows;
    // A box fading out turns round: the new showing is not lost with the old one.
    if (!isVisible() || mFadingOut)
        FadeIn();
    // At tick 10000, ShowFor(3000) hides from 13200: the fade-in's 200 ms are added so that the
    // box stands in full for the time asked. A box already shown and not fading out just gets the
    // new time.
    mHideTime = ms > 0 ? MyUtils::GetTicks() + static_cast<uint32_t>(ms) + static_cast<uint32_t>(kFadeMs) : 0;
}

void TStyleListBox::drawLogic(gcn::Graphics* /*graphics*/)
{
    const uint32_t now = MyUtils::GetTicks();
    // The signed difference holds across the wrap of the 32-bit tick count: with mHideTime at
    // 0xFFFFFFFB and now at 5 it is 10, so the time has come.
    if (mHideTime != 0 && static_cast<int32_t>(now - mHideTime) >= 0) {
        if (!mFadingOut)
            StartFadeOut(mHideTime);
        mHideTime = 0;
    }
    const int32_t state = mFade.GetStateAt(now);
    if (state == TAnimation::RUNNING) {
        mAlpha = static_cast<int>(mFade.GetValueAt(now));
    } else if (state == TAnimation::FINISHED) {
        if (mFade.IsReversed()) {
            setVisible(false);
            mAlpha = 0;
            mFadingOut = false;
        } else {
            mAlpha = 255;
            mFadingIn = false;
        }
        // Stopped so that the end of a fade is handled once and later passes leave mAlpha alone.
        mFade.Stop();
    }
}

void TStyleListBox::draw(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    auto* textured = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    if (textured != nullptr)
        textured->setAlpha(mAlpha);
    TStyleContainer::draw(graphics);
    // Back to opaque, or what is drawn after the box would be faded with it.
    if (textured != nullptr)
        textured->setAlpha(255);
}
