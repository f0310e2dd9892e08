#include "gui/comp/TDBGrid.h"

#include "db/TDBDataSet.h"
#include "fwk/app/TApplication.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"

#include <guichan/graphics.hpp>
#include <guichan/mouseevent.hpp>

#include <algorithm>

namespace {

const gcn::Color kText(0xff, 0xff, 0xff, 0xff);
const gcn::Color kNoFill(0xff, 0x00, 0xff, 0xff);   // the style label's "no background"

} // namespace

TDBGrid::TDBGrid(gcn::Container* parent, TDBDataSet* dataSet, int headerHeight, int rowHeight, int x, int y,
                 int width, int height, gcn::Font* font)
    : TStyleContainer(parent, x, y, width, height, nullptr), mpDataSet(dataSet), mHeaderHeight(headerHeight),
      mRowHeight(rowHeight > 0 ? rowHeight : 1), mpFont(font)
{
    mpList = std::make_unique<TStyleContainer>(this, 0, headerHeight, width, std::max(0, height - headerHeight), nullptr);
    mpList->addMouseListener(this);
    if (font != nullptr)
        setFont(font);
}

TDBGrid::~TDBGrid()
{
    mpList->removeMouseListener(this);
    mCells.clear();
    for (Column& column : mColumns)
        column.header.reset();
    remove(mpList.get());
}

void TDBGrid::AddSimpleColumn(const std::string& header, const std::string& field, int width, int alignment,
                              bool currency)
{
    Column column;
    column.field = field;
    column.width = width;
    column.alignment = alignment;
    column.currency = currency;
    column.header = std::make_unique<TStyleButton2>(header, kText, "");
    column.header->setActionEventId("grdHeader" + std::to_string(mColumns.size()));
    if (mpFont != nullptr)
        column.header->setFont(mpFont);
    add(column.header.get());
    mColumns.push_back(std::move(column));
    LayOutColumns();
}

void TDBGrid::LayOutColumns()
{
    int used = 0;
    for (const Column& column : mColumns)
        used += column.width > 0 ? column.width : 0;
    const int rest = std::max(0, getWidth() - used);
    int x = 0;
    for (Column& column : mColumns) {
        const int w = column.width >= 0 ? column.width : rest;
        column.header->setPosition(x, 0);
        column.header->setSize(w, mHeaderHeight);
        x += w;
    }
    // The cells follow the columns: made anew at the next ShowRows.
    mCells.clear();
    ShowRows();
}

void TDBGrid::SetGridHeight(int height)
{
    setHeight(height);
    mpList->setHeight(std::max(0, height - mHeaderHeight));
    mCells.clear();
    ShowRows();
}

int TDBGrid::GetVisibleRowCount() const { return mpList->getHeight() / mRowHeight; }

std::string TDBGrid::SelectedKey() const
{
    return mSelected >= 0 && mSelected < static_cast<int>(mKeys.size()) ? mKeys[static_cast<size_t>(mSelected)]
                                                                         : std::string();
}

int TDBGrid::Refresh()
{
    if (mpDataSet == nullptr)
        return -1;
    const std::string keyField = mpDataSet->GetSelectionColumn();
    const std::string selectedKey = SelectedKey();
    const int selectedRow = mSelected;

    // The query runs on the DB thread; the screen goes on meanwhile.
    wsfwk_sdl2::TApplication* app = gApplication;
    const bool holdsGuiLock = app != nullptr && (app->IsMainThread() || app->IsDrawThread());
    if (holdsGuiLock)
        app->UnlockGui();
    const int opened = mpDataSet->Open();
    if (holdsGuiLock)
        app->LockGui();
    if (opened != 0)
        return -1;

    std::vector<std::vector<std::string>> texts;
    std::vector<std::string> keys;
    {
        ScopedLock lock(mpDataSet);
        mpDataSet->First();
        for (; !mpDataSet->IsAtEnd(); mpDataSet->Next()) {
            std::vector<std::string> row;
            row.reserve(mColumns.size());
            for (const Column& column : mColumns)
                row.push_back(mpDataSet->FieldAsString(mpDataSet->FieldByName(column.field), column.currency));
            texts.push_back(std::move(row));
            keys.push_back(keyField.empty() ? std::string()
                                            : mpDataSet->FieldAsString(mpDataSet->FieldByName(keyField), false));
        }
    }
    mTexts.swap(texts);
    mKeys.swap(keys);

    int selected = -1;
    if (!keyField.empty() && selectedRow >= 0) {
        const auto it = std::find(mKeys.begin(), mKeys.end(), selectedKey);
        if (it != mKeys.end())
            selected = static_cast<int>(it - mKeys.begin());
    } else if (selectedRow >= 0 && !mTexts.empty()) {
        selected = std::min(selectedRow, static_cast<int>(mTexts.size()) - 1);
    }
    mTopRow = std::clamp(mTopRow, 0, std::max(0, static_cast<int>(mTexts.size()) - 1));
    SelectRow(selected);
    return 0;
}

void TDBGrid::SelectRow(int row)
{
    mSelected = row >= 0 && row < static_cast<int>(mTexts.size()) ? row : -1;
    const int visible = std::max(1, GetVisibleRowCount());
    if (mSelected >= 0 && mSelected < mTopRow)
        mTopRow = mSelected;
    else if (mSelected >= mTopRow + visible)
        mTopRow = mSelected - visible + 1;
    ShowRows();
}

void TDBGrid::SetTopRow(int row)
{
    mTopRow = std::clamp(row, 0, std::max(0, static_cast<int>(mTexts.size()) - 1));
    ShowRows();
}

std::string TDBGrid::GetCellText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(mTexts.size()) || column < 0 ||
        column >= static_cast<int>(mTexts[static_cast<size_t>(row)].size()))
        return std::string();
    return mTexts[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

TStyleButton2* TDBGrid::GetHeaderButton(int column) const
{
    return column >= 0 && column < static_cast<int>(mColumns.size()) ? mColumns[static_cast<size_t>(column)].header.get()
                                                                       : nullptr;
}

void TDBGrid::ShowRows()
{
    const int visible = GetVisibleRowCount();
    if (static_cast<int>(mCells.size()) != visible) {
        mCells.clear();
        for (int r = 0; r < visible; ++r) {
            std::vector<std::unique_ptr<TStyleLabel>> cells;
            for (const Column& column : mColumns) {
                auto label = std::make_unique<TStyleLabel>("", kText);
                label->setDimension(gcn::Rectangle(column.header->getX(), r * mRowHeight, column.header->getWidth(),
                                                   mRowHeight));
                label->setAlignment(static_cast<gcn::Graphics::Alignment>(column.alignment));
                if (mpFont != nullptr)
                    label->setFont(mpFont);
                mpList->add(label.get());
                cells.push_back(std::move(label));
            }
            mCells.push_back(std::move(cells));
        }
    }
    for (int r = 0; r < visible; ++r) {
        const int row = mTopRow + r;
        const bool selected = row == mSelected;
        for (size_t c = 0; c < mCells[static_cast<size_t>(r)].size(); ++c) {
            TStyleLabel* label = mCells[static_cast<size_t>(r)][c].get();
            label->SetText(GetCellText(row, static_cast<int>(c)), 0);
            label->setBackgroundColor(selected ? mSelectedColour : kNoFill);
        }
    }
}

void TDBGrid::mousePressed(gcn::MouseEvent& event)
{
    if (event.getSource() != mpList.get())
        return;
    const int row = mTopRow + event.getY() / mRowHeight;
    if (row < static_cast<int>(mTexts.size()))
        SelectRow(row);
    event.consume();
}
