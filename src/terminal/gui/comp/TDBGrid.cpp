/*
 * Shows the records of a data set as a table: a strip of header buttons above a list box that is
 * fed by a model over the same data set. AddColumn places the headers side by side, and
 * FitColumnsToStrip later redistributes their widths by what headers and rows need. Cell texts are
 * read by moving the data set's current record and then fetching fields, so both steps happen
 * under one hold of its lock. Layout changes set mColumnsReady to 0 and Open sets it to 1. Without
 * a data set neither strip nor list exists, and the methods that need them return -1 or do
 * nothing.
 */
#include "gui/comp/TDBGrid.h"

#include "db/TDBDataSet.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/platform/TCanvas.h"
#include "gui/comp/FramedField.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/color.hpp>
#include <guichan/exception.hpp>
#include <guichan/font.hpp>
#include <guichan/graphics.hpp>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

// ---- THeaderButton

THeaderButton::THeaderButton(const std::string& line1, const std::string& line2, const std::string& field)
    : gcn::Button(line1), mField(field), mLine2(line2)
{
    setFrameSize(0);   // the columns meet without the library's frame between them
    setFocusable(false);
    setTabInEnabled(false);
    setTabOutEnabled(false);
}

THeaderButton::~THeaderButton() = default;

// Draws one header line, through a kept texture when the graphics object renders to an SDL target
// and as plain text otherwise. The texture is built on the first draw and again when the text
// differs from the cached one, so an unchanged header is not rendered from its font on each frame.
void THeaderButton::DrawLine(gcn::Graphics* graphics, Line& cache, const std::string& text, int x, int y)
{
    const int alignment = getAlignment();
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    if (textures == nullptr || textures->getTarget() == nullptr) {
        graphics->drawText(text, x, y, static_cast<gcn::Graphics::Alignment>(alignment));
        return;
    }
    if (cache.texture == nullptr || cache.text != text) {
        // The old texture goes first. If creating the new one fails, the cache stays without a
        // texture and the next draw tries again.
        cache.texture.reset();
        cache.text = text;
        SDL_Surface* surface = textures->drawText2(text, x, y, static_cast<gcn::Graphics::Alignment>(alignment));
        if (surface == nullptr)
            return;
        SDL_Texture* texture = wsfwk_sdl2::TCanvas::CreateTextureFromSurface(textures->getTarget(), surface);
        // The texture has its own copy of the pixels, so the surface is freed whether or not
        // creation succeeded.
        SDL_FreeSurface(surface);
        if (texture == nullptr)
            return;
        cache.texture = std::make_unique<gcn::SDLTexture>(texture, true);
        cache.texture->setBlendMode(1);
    }
    textures->drawImageText(cache.texture.get(), x, y, getWidth(), getHeight(), alignment, false);
}

void THeaderButton::draw(gcn::Graphics* graphics)
{
    graphics->setColor(gcn::Color(static_cast<int>(kFill)));
    graphics->fillRectangle(gcn::Rectangle(0, 0, getWidth(), getHeight()));
    gcn::Font* font = getFont();
    graphics->setFont(font);
    const int fontHeight = font != nullptr ? font->getHeight() : 0;
    // Top of a single centred line. For a height of 40 and a font height of 16 this is 12; a
    // two-line header moves its lines half a font height up and down from there, to 4 and 20.
    const int textY = getHeight() / 2 - fontHeight / 2;
    int textX = 0;
    // textX is the anchor for the alignment, not always the left edge: the text starts at it, is
    // centred on it or ends at it.
    switch (getAlignment()) {
    case gcn::Graphics::LEFT: textX = 4; break;
    case gcn::Graphics::CENTER: textX = getWidth() / 2; break;
    case gcn::Graphics::RIGHT: textX = getWidth() - 4; break;
    default: throw GCN_EXCEPTION("Unknown alignment.");
    }
    graphics->setColor(gcn::Color(0, 0, 0));
    // A pressed header moves its text one pixel right and down.
    const int offset = isPressed() ? 1 : 0;
    if (!mLine2.empty()) {
        DrawLine(graphics, mCached1, getCaption(), textX + offset, textY + offset - fontHeight / 2);
        DrawLine(graphics, mCached2, mLine2, textX + offset, textY + offset + fontHeight / 2);
    } else {
        DrawLine(graphics, mCached1, getCaption(), textX + offset, textY + offset);
    }
}

// ---- TDBGrid

TDBGrid::TDBGrid(gcn::Container* parent, TDBDataSet* dataSet, int headerHeight, int rowHeight, int x, int y,
                 int width, int height, gcn::Font* font)
    : TStyleContainer(parent, x, y, width, height, nullptr), mpDataSet(dataSet)
{
    setBaseColor(gcn::Color(static_cast<int>(kStripColour)));
    setFocusable(false);
    setTabInEnabled(false);
    setTabOutEnabled(false);
    // Leaves the strip, model and list null; the other methods test for that before using them.
    if (dataSet == nullptr)
        return;
    if (font != nullptr)
        setFont(font);
    // Two pixels less than the grid, starting at 1, leaves a one-pixel border on the left and
    // right for the frame that draw paints.
    mpHeaderStrip = std::make_unique<TStyleContainer>(this, 1, 1, width - 2, headerHeight, nullptr);
    mpHeaderStrip->setBaseColor(gcn::Color(static_cast<int>(kStripColour)));
    mpHeaderStrip->setFocusable(false);
    mpModel = std::make_unique<TDBGridListModel>(dataSet);
    mpList = std::make_unique<TDBGridListBox>(mpModel.get(), dataSet, this);
    mpList->setWidth(width - 2);
    mpList->setFocusable(true);
    if (font != nullptr)
        mpList->setFont(font);
    add(mpList.get(), 1, headerHeight);
    // Both setters work on the list and return -1 without it, so they come after its creation.
    // SetHeaderHeight also gives the list its position and view height.
    SetRowHeight(rowHeight);
    SetHeaderHeight(headerHeight);
}

TDBGrid::~TDBGrid()
{
    // The containers hold plain pointers to widgets owned by this object, so each is taken out
    // before its owner destroys it. The headers leave the strip before the strip leaves the grid.
    if (mpHeaderStrip) {
        for (Column& column : mColumns)
            mpHeaderStrip->remove(column.header.get());
        remove(mpHeaderStrip.get());
    }
    if (mpList)
        remove(mpList.get());
}

int TDBGrid::AddColumn(const std::string& line1, const std::string& line2, const std::string& field, int width,
                       int alignment, bool currency)
{
    if (!mpHeaderStrip)
        return -1;
    if (alignment < gcn::Graphics::LEFT || alignment > gcn::Graphics::RIGHT) {
        Logf(LOG_WARN, 0, "Data grid: column '%s' refused: alignment %d is none of 0 (left), 1 (centre), 2 (right)",
             field.c_str(), alignment);
        return -1;
    }
    // A new column starts where the earlier ones end: after widths of 80 and 120 the third is
    // placed at x 200.
    int x = 0;
    for (const Column& column : mColumns)
        x += column.width;
    Column column;
    // A width of -1 takes the rest of the strip: with a strip of 498 and 200 already used, the
    // column gets 298. A column added after it would start at the strip's right edge.
    column.width = width == -1 ? mpHeaderStrip->getWidth() - x : width;
    // The laid-out width is kept apart from the current one, so that each fitting starts from it
    // and repeated fittings do not build on one another.
    column.design = column.width;
    column.field = field;
    column.alignment = alignment;
    column.currency = currency;
    column.header = std::make_unique<THeaderButton>(line1, line2, field);
    column.header->setAlignment(static_cast<gcn::Graphics::Alignment>(alignment));
    column.header->setSize(column.width, mpHeaderStrip->getHeight());
    if (getFont() != nullptr)
        column.header->setFont(getFont());
    mpHeaderStrip->add(column.header.get(), x, 0);
    // Moving the column hands over ownership of the header but leaves the button at its address,
    // so the strip's pointer stays valid even when the vector grows.
    mColumns.push_back(std::move(column));
    mColumnsReady = 0;
    return 0;
}

void TDBGrid::SetColumnCaption(int column, const std::string& text)
{
    // Columns count from 1 here and in SetColumnLocalDecimal, while GetCellText and
    // GetHeaderButton count from 0.
    if (column < 1 || column > static_cast<int>(mColumns.size()))
        throw std::out_of_range("TDBGrid::SetColumnCaption: no column " + std::to_string(column));
    mColumns[static_cast<size_t>(column - 1)].header->SetLine1(text);
}

void TDBGrid::SetColumnLocalDecimal(int column)
{
    if (column < 1 || column > static_cast<int>(mColumns.size()))
        throw std::out_of_range("TDBGrid::SetColumnLocalDecimal: no column " + std::to_string(column));
    mColumns[static_cast<size_t>(column - 1)].localDecimal = true;
}

int TDBGrid::SetHeaderHeight(int height)
{
    if (!mpList)
        return -1;
    // Kept for SetGridHeight, which needs it to work out the list's share: a grid of 300 with a
    // header of 40 leaves a view of 260.
    mHeaderHeight = height;
    mpHeaderStrip->setHeight(height);
    for (Column& column : mColumns)
        column.header->setHeight(height);
    mpList->SetViewHeight(getHeight() - height);
    mpList->setY(height);
    return 0;
}

int TDBGrid::SetRowHeight(int height)
{
    if (!mpList)
        return -1;
    mpList->SetRowHeight(height);
    return 0;
}

int TDBGrid::SetVisibleRows(int64_t rows)
{
    if (!mpList)
        return -1;
    mpList->SetVisibleRows(rows);
    return 0;
}

void TDBGrid::SetGridHeight(int height)
{
    setHeight(height);
    if (mpList)
        mpList->SetViewHeight(height - mHeaderHeight);
}

// Resizes the strip and the list only; the columns keep their widths until FitColumnsToStrip is
// called.
void TDBGrid::SetGridWidth(int width)
{
    setWidth(width);
    if (mpHeaderStrip)
        mpHeaderStrip->setWidth(width - 2);
    if (mpList)
        mpList->setWidth(width - 2);
}

void TDBGrid::FitColumnsToStrip()
{
    if (!mpHeaderStrip || mColumns.empty())
        return;
    const int strip = mpHeaderStrip->getWidth();
    const int count = static_cast<int>(mColumns.size());
    const size_t last = static_cast<size_t>(count - 1);
    // Must come before the widths are chosen, because ColumnNeeds also sets mRowsMeasured, which
    // decides whether needs may widen a column.
    const std::vector<int> needs = ColumnNeeds();
    // From the widths as laid out; a column whose rows need more grows to that (the last takes
    // what is left of the strip, down to its floor: its header, and its rows up to an even share).
    std::vector<int> widths(static_cast<size_t>(count));
    int64_t others = 0;
    for (size_t c = 0; c < last; ++c)
        others += widths[c] = std::max(mColumns[c].design, mRowsMeasured ? needs[c] : 0);
    const int evenShare = strip / count;
    const int lastFloor = std::max(HeaderNeed(*mColumns[last].header), std::min(evenShare, needs[last]));
    if (others + lastFloor > strip) {
        // The others give up what they have above their floors (what their header and rows
        // need, at least kColumnFloor before any row is there), in proportion: a narrow column of
        // short texts (a date, a time) keeps its width while the wide ones give theirs. Only when
        // even the floors are more than the strip do all shrink in proportion.
        const int64_t excess = others + lastFloor - strip;
        int64_t spare = 0;
        // Capping the need at the width makes a column that is already narrower than its need
        // count as 0 instead of lowering the sum.
        for (size_t c = 0; c < last; ++c)
            spare += widths[c] - std::min(widths[c], needs[c]);
        for (size_t c = 0; c < last; ++c) {
            // Each cut is rounded up so that together they cover the excess. With a strip of 500,
            // widths 200 and 200, needs 80 and 150 and a last floor of 120, the excess is 20 and
            // the spare 170; the cuts are 15 and 6, which leaves 185, 194 and 121 for the last.
            if (spare >= excess)
                widths[c] -= static_cast<int>(((widths[c] - std::min(widths[c], needs[c])) * excess + spare - 1) /
                                              std::max<int64_t>(spare, 1));
            else
                widths[c] = static_cast<int>(int64_t{widths[c]} * strip / (others + lastFloor));
        }
    }
    int x = 0;
    bool changed = false;
    for (size_t c = 0; c <= last; ++c) {
        Column& column = mColumns[c];
        // The last column takes the exact remainder, so rounding leaves neither a gap nor an
        // overhang at the strip's end.
        const int width = c == last ? strip - x : widths[c];
        changed = changed || column.width != width || column.header->getX() != x;
        column.width = width;
        column.header->setX(x);
        column.header->setWidth(width);
        x += width;
    }
    // A fitting that moves nothing leaves mColumnsReady as it is.
    if (changed)
        mColumnsReady = 0;
}

// Gives for each column the wider of its header and its cells in the first kFitRows records at
// most. It moves the data set's current record, so it holds the lock over the whole scan, and it
// records in mRowsMeasured whether there were rows to look at.
std::vector<int> TDBGrid::ColumnNeeds() const
{
    std::vector<int> needs(mColumns.size(), 0);
    const gcn::Font* cellFont = mpList ? mpList->getFont() : nullptr;
    int64_t rows = 0;
    mRowsMeasured = false;
    if (mpDataSet != nullptr && cellFont != nullptr) {
        ScopedLock lock(mpDataSet);
        rows = std::min<int64_t>(mpDataSet->RecordCount(), kFitRows);
        mRowsMeasured = rows > 0;
        for (int64_t row = 0; row < rows; ++row) {
            if (mpDataSet->MoveTo(row) == 0)
                break;
            // Measures the text as ColumnText formats it, so currency format and local decimal
            // separator are included in the width.
            for (size_t i = 0; i < mColumns.size(); ++i)
                needs[i] = std::max(needs[i], cellFont->getWidth(ColumnText(mColumns[i])) + kCellPad);
        }
    }
    for (size_t i = 0; i < mColumns.size(); ++i)
        needs[i] = std::max({needs[i], HeaderNeed(*mColumns[i].header), rows > 0 ? 0 : kColumnFloor});
    return needs;
}

int TDBGrid::HeaderNeed(const THeaderButton& header)
{
    // Both lines of a two-line header must fit (the second says what the column is a part of).
    const gcn::Font* font = header.getFont();
    if (font == nullptr)
        return 0;
    return std::max(font->getWidth(header.getCaption()), font->getWidth(header.GetLine2())) + kHeaderPad;
}

void TDBGrid::SetFont(gcn::Font* font)
{
    setFont(font);
    if (mpList)
        mpList->setFont(font);
    for (Column& column : mColumns)
        column.header->setFont(font);
}

int TDBGrid::AddRowColor(const std::string& field, const std::string& value, const gcn::Color& colour)
{
    if (!mpList)
        return -1;
    mpList->AddRowColor(field, value, colour);
    return 0;
}

int TDBGrid::SetSelectionCallback(TDBGridListBox::SelectionCallback callback, void* userData)
{
    if (!mpList)
        return -1;
    mpList->SetSelectionCallback(std::move(callback), userData);
    return 0;
}

int TDBGrid::Open()
{
    if (mpDataSet == nullptr)
        return -1;
    // A data set that is already open is used as it is; the query runs here only when it is not.
    if (!mpDataSet->IsOpened() && mpDataSet->Open() != 0)
        return -1;
    if (mAutoColumns == 1) {
        std::vector<std::string> aliases;
        {
            // The column walk keeps its position in the data set, so it runs under the lock. The
            // names are copied out, and the columns are added only after the lock is released.
            ScopedLock lock(mpDataSet);
            if (mpDataSet->FirstColumn() < 0)
                return -1;
            while (const TDBDataSet::Column* column = mpDataSet->NextColumn())
                aliases.push_back(column->caption.empty() ? column->name : column->caption);
        }
        for (const std::string& alias : aliases)
            AddSimpleColumn(alias, alias, 200, gcn::Graphics::LEFT, false);
    }
    // Set last, since AddColumn resets it to 0.
    mColumnsReady = 1;
    return 0;
}

int TDBGrid::Refresh()
{
    if (mpDataSet == nullptr || !mpList)
        return -1;
    // The query runs on the DB thread; the screen goes on meanwhile. Open replaces the rows as a
    // whole under the data set's lock, so the list never sees them half made (no Close before it).
    wsfwk_sdl2::TApplication* app = gApplication;
    // Only the main and draw threads are taken to hold the GUI lock here; any other caller must
    // not release it.
    const bool holdsGuiLock = app != nullptr && (app->IsMainThread() || app->IsDrawThread());
    if (holdsGuiLock)
        app->UnlockGui();
    const int opened = mpDataSet->Open();
    // The lock is taken back before the result is checked, so a failed query also returns with it
    // held, and the list is not touched without it.
    if (holdsGuiLock)
        app->LockGui();
    if (opened != 0)
        return -1;
    const int64_t count = mpDataSet->RecordCount();
    // Only a selection beyond the new end is moved. If row 45 was selected and 30 rows remain with
    // 10 visible, row 29 is selected with row 20 on top; with no rows left the arguments are -1
    // and 0.
    if (mpList->GetSelectedRow() >= count)
        mpList->SetSelectionAfterRefresh(count - 1, std::max<int64_t>(0, count - mpList->GetVisibleRows()));
    return 0;
}

// Passes the target on unchecked. The callers below may go outside the rows: one up from row 0
// gives -1, and SelectLastRow with 30 rows gives 30 although the last index is 29.
int TDBGrid::MoveSelection(int64_t to)
{
    if (!mpList)
        return -1;
    mpList->SelectRow(to);
    return 0;
}

int TDBGrid::SelectPreviousRow() { return MoveSelection(GetSelectedRow() - 1); }
int TDBGrid::SelectNextRow() { return MoveSelection(GetSelectedRow() + 1); }
int TDBGrid::SelectPreviousPage() { return MoveSelection(GetSelectedRow() - GetVisibleRowCount()); }
int TDBGrid::SelectNextPage() { return MoveSelection(GetSelectedRow() + GetVisibleRowCount()); }
int TDBGrid::SelectFirstRow() { return MoveSelection(0); }
int TDBGrid::SelectLastRow() { return MoveSelection(GetRowCount()); }

void TDBGrid::SelectRow(int64_t row) { MoveSelection(row); }

int TDBGrid::GetRowCount() const
{
    return mpDataSet != nullptr ? static_cast<int>(mpDataSet->RecordCount()) : 0;
}

int64_t TDBGrid::GetVisibleRowCount() const { return mpList ? mpList->GetVisibleRows() : 0; }

void TDBGrid::SetTopRow(int64_t row)
{
    if (mpList)
        mpList->SetFirstVisibleRow(row);
}

// Returns an empty string for a bad row or column, which a caller cannot tell from an empty cell.
// The lock spans both MoveTo and the read, so no other user of the lock can change the current
// record in between.
std::string TDBGrid::GetCellText(int64_t row, int column) const
{
    if (mpDataSet == nullptr || column < 0 || column >= static_cast<int>(mColumns.size()))
        return std::string();
    ScopedLock lock(mpDataSet);
    if (row < 0 || mpDataSet->MoveTo(row) == 0)
        return std::string();
    return ColumnText(mColumns[static_cast<size_t>(column)]);
}

// Reads from the data set's current record, so the caller must have moved to the row and must hold
// the lock.
std::string TDBGrid::ColumnText(const Column& column) const
{
    std::string text = mpDataSet->FieldAsString(mpDataSet->FieldByName(column.field), column.currency);
    if (!column.localDecimal)
        return text;
    // Only a plain number: a sign, digits, one point, digits.
    size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    size_t point = std::string::npos;
    for (; i < text.size(); ++i) {
        // Only the first point is accepted; a second one fails the digit test. With a comma as
        // separator "-12.50" becomes "-12,50", while "1.2.3" or "12 kg" comes back unchanged.
        if (text[i] == '.' && point == std::string::npos)
            point = i;
        else if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return text;
    }
    if (point != std::string::npos)
        text[point] = MyUtils::DecimalSeparator;
    return text;
}

THeaderButton* TDBGrid::GetHeaderButton(int column) const
{
    // The button stays owned by its column; the caller only borrows the pointer.
    return column >= 0 && column < static_cast<int>(mColumns.size()) ? mColumns[static_cast<size_t>(column)].header.get()
                                                                       : nullptr;
}

void TDBGrid::draw(gcn::Graphics* graphics)
{
    if (getFont() != nullptr)
        graphics->setFont(getFont());
    // The background comes first and the frame last, so the children cannot paint over the border.
    stylecomp::FillField(graphics, getWidth(), getHeight(), kFieldColour);
    drawChildren(graphics);
    stylecomp::DrawFieldFrame(graphics, getWidth(), getHeight());
}
