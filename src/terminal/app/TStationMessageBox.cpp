/*
 * Shows a grid of text cells on a panel for a set time and then fades it out. Callers fill the
 * cells, and ShowFor turns the wanted time into the tick count at which the fade begins. Both
 * logic() and draw() run UpdateTimer, which derives the opacity from that tick count and hides the
 * box at the end. Texts with a message id are looked up at each drawing, so a box already on
 * screen follows a change of language.
 */
#include "app/TStationMessageBox.h"

#include "db/ILangMessageSource.h"
#include "fwk/platform/TimeSource.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/graphics.hpp>

#include <algorithm>

// Columns and rows are raised to at least 1 because draw() divides by both. The cell store is
// sized from the members, not from the raw arguments, and so relies on mColumns and mRows being
// declared before mCells.
TStationMessageBox::TStationMessageBox(gcn::Container* parent, int x, int y, int w, int h, int columns, int rows,
                                       gcn::SDLTrueTypeFont* font, int topOffset, int margin)
    : TStyleContainer(parent, x, y, w, h, font),
      mColumns(std::max(1, columns)),
      mRows(std::max(1, rows)),
      mpFont(font),
      mTopOffset(topOffset),
      mMargin(margin),
      mCells(static_cast<size_t>(mColumns * mRows))
{
    setBaseColor(gcn::Color(20, 28, 48, 230));
    setBackgroundColor(gcn::Color(20, 28, 48, 230));
    setOpaque(true);
    setVisible(false);
}

TStationMessageBox::~TStationMessageBox() = default;

// Cells lie row by row: with 3 columns, column 2 of row 1 is index 5. A place outside the grid
// gives null, which SetText ignores and GetShownText answers with an empty text.
TStationMessageBox::Cell* TStationMessageBox::CellAt(int column, int row)
{
    if (column < 0 || column >= mColumns || row < 0 || row >= mRows)
        return nullptr;
    return &mCells[static_cast<size_t>(row * mColumns + column)];
}

const TStationMessageBox::Cell* TStationMessageBox::CellAt(int column, int row) const
{
    return const_cast<TStationMessageBox*>(this)->CellAt(column, row);
}

void TStationMessageBox::ShowMessage(const std::string& line1, const std::string& line2, const std::string& line3,
                                     int32_t ms, int32_t id1, int32_t id2, int32_t id3)
{
    ClearTexts();
    SetText(0, 1, line1, id1);
    SetText(0, 2, line2, id2);
    SetText(0, 3, line3, id3);
    ShowFor(ms);
}

void TStationMessageBox::SetText(int column, int row, const std::string& text, int textId, Align align)
{
    if (Cell* cell = CellAt(column, row)) {
        cell->text = text;
        cell->id = textId;
        cell->align = align;
    }
}

void TStationMessageBox::ClearTexts()
{
    for (Cell& cell : mCells)
        cell = Cell{};
}

void TStationMessageBox::ShowFor(int32_t ms)
{
    // A time of 0 or less leaves mTimed false, so UpdateTimer never hides the box and it stays
    // until HideMessage. The opacity is reset so that a box rewritten during its fade is fully
    // shown again.
    mTimed = ms > 0;
    mHideAt = MyUtils::GetTicks() + static_cast<uint32_t>(std::max<int32_t>(ms, 0));
    mAlpha = 255;
    setVisible(true);
    if (getParent() != nullptr)
        requestMoveToTop();
}

void TStationMessageBox::HideMessage()
{
    mTimed = false;
    setVisible(false);
}

void TStationMessageBox::SetTextArea(int x, int y, int w, int h)
{
    mAreaX = x;
    mAreaY = y;
    mAreaW = w;
    mAreaH = h;
}

std::string TStationMessageBox::GetShownText(int column, int row) const
{
    const Cell* cell = CellAt(column, row);
    if (cell == nullptr)
        return {};
    if (cell->id > 0 && mpMessages != nullptr)
        return mpMessages->GetMessage(cell->id, cell->text);
    return cell->text;
}

void TStationMessageBox::UpdateTimer()
{
    if (!isVisible() || !mTimed)
        return;
    const uint32_t now = MyUtils::GetTicks();
    // The signed difference stays right when the 32-bit tick counter wraps: with mHideAt at 0x10
    // and now at 0xFFFFFFF0 it is -32, still 32 ms to go.
    const int32_t past = static_cast<int32_t>(now - mHideAt);
    if (past < 0) {
        mAlpha = 255;
        return;
    }
    if (past >= static_cast<int32_t>(kFadeMs)) {
        mTimed = false;
        setVisible(false);
        return;
    }
    // 50 ms into the 200 ms fade this gives 255 - 63 = 192.
    mAlpha = 255 - (255 * past) / static_cast<int32_t>(kFadeMs);
}

void TStationMessageBox::logic()
{
    UpdateTimer();
    TStyleContainer::logic();
}

void TStationMessageBox::draw(gcn::Graphics* graphics)
{
    UpdateTimer();
    if (!isVisible())
        return;
    auto* textureGraphics = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    const int alphaBefore = textureGraphics != nullptr ? textureGraphics->getAlpha() : 255;
    // The fade multiplies the opacity the caller had set, and that value is put back at the end so
    // that widgets drawn later are unaffected.
    if (textureGraphics != nullptr)
        textureGraphics->setAlpha(alphaBefore * mAlpha / 255);
    TStyleContainer::draw(graphics);
    if (mpFont != nullptr) {
        graphics->setFont(mpFont);
        graphics->setColor(gcn::Color(255, 255, 255, 255));
        const int areaW = mAreaW < 0 ? getWidth() - mAreaX : mAreaW;
        const int areaH = mAreaH < 0 ? getHeight() - mAreaY : mAreaH;
        const int rowH = std::max(1, (areaH - mTopOffset) / mRows);
        const int colW = std::max(1, areaW / mColumns);
        for (int row = 0; row < mRows; ++row) {
            for (int column = 0; column < mColumns; ++column) {
                const std::string text = GetShownText(column, row);
                if (text.empty())
                    continue;
                const Cell* cell = CellAt(column, row);
                const int y = mAreaY + mTopOffset + row * rowH + (rowH - mpFont->getHeight()) / 2;
                const int left = mAreaX + column * colW + mMargin;
                const int right = mAreaX + (column + 1) * colW - mMargin;
                if (cell->align == LEFT)
                    graphics->drawText(text, left, y, gcn::Graphics::LEFT);
                else if (cell->align == RIGHT)
                    graphics->drawText(text, right, y, gcn::Graphics::RIGHT);
                else
                    graphics->drawText(text, (left + right) / 2, y, gcn::Graphics::CENTER);
            }
        }
    }
    if (textureGraphics != nullptr)
        textureGraphics->setAlpha(alphaBefore);
}
