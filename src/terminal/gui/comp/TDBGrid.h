#pragma once
// A table over the rows of a data set (db/TDBDataSet): a header row of buttons, one per column,
// over a list part of fixed row height. Each column shows one field of the rows by name, in its
// width (the last may take the rest of the grid) and alignment. A touch on a row selects it.
//
// The grid keeps a copy of the display texts of the rows, made by Refresh, so drawing never reads
// the data set; the cells are style labels, rendered again only when their text changes.
//
// Threads: built and refreshed in the GUI logic (the main loop or the draw thread, which hold the
// application's GUI lock); drawn on the draw thread. Refresh releases the GUI lock while the data
// set runs its query on the DB thread and takes it again before it touches a widget.
#include "gui/comp/TStyleContainer.h"

#include <guichan/color.hpp>
#include <guichan/mouselistener.hpp>

#include <memory>
#include <string>
#include <vector>

class TDBDataSet;
class TStyleButton2;
class TStyleLabel;
namespace gcn {
class Font;
}

class TDBGrid : public TStyleContainer, public gcn::MouseListener {
public:
    TDBGrid(gcn::Container* parent, TDBDataSet* dataSet, int headerHeight, int rowHeight, int x, int y, int width,
            int height, gcn::Font* font);
    ~TDBGrid() override;
    TDBGrid(const TDBGrid&) = delete;
    TDBGrid& operator=(const TDBGrid&) = delete;

    // A column showing the field; width -1 takes what is left of the grid's width. alignment: the
    // widget library's gcn::Graphics::LEFT, CENTER or RIGHT; currency: number fields as money.
    void AddSimpleColumn(const std::string& header, const std::string& field, int width, int alignment, bool currency);
    // Re-reads the data set and shows its rows from the first visible one on. The selected row is
    // kept: the row with the same value in the data set's selection column when it has one, else
    // the same row number (the last row when there are fewer now). 0, or -1 when the query failed
    // (the rows shown stay).
    int Refresh();
    // The list part follows: the height less the header row.
    void SetGridHeight(int height);

    int GetRowCount() const { return static_cast<int>(mTexts.size()); }
    int GetVisibleRowCount() const;
    // -1 when none.
    int GetSelectedRow() const { return mSelected; }
    // Selects the row (out of range: none) and scrolls it into view.
    void SelectRow(int row);
    int GetTopRow() const { return mTopRow; }
    void SetTopRow(int row);
    // The text the grid holds for a row and column (empty outside).
    std::string GetCellText(int row, int column) const;
    TStyleButton2* GetHeaderButton(int column) const;
    TStyleContainer* GetListPart() const { return mpList.get(); }

    void mousePressed(gcn::MouseEvent& event) override;

    gcn::Color mSelectedColour{0x30, 0x60, 0xa0, 0xff};

private:
    struct Column {
        std::string field;
        int width = 0;
        int alignment = 0;
        bool currency = false;
        std::unique_ptr<TStyleButton2> header;
    };
    // Widths and x positions of the columns (the -1 column takes the rest).
    void LayOutColumns();
    // The visible rows' labels from the copied texts and the selection.
    void ShowRows();
    // The key of the selected row in the selection column, empty when there is none.
    std::string SelectedKey() const;

    TDBDataSet* mpDataSet;
    int mHeaderHeight;
    int mRowHeight;
    gcn::Font* mpFont;
    std::vector<Column> mColumns;
    std::unique_ptr<TStyleContainer> mpList;
    std::vector<std::vector<std::unique_ptr<TStyleLabel>>> mCells;   // visible rows x columns
    std::vector<std::vector<std::string>> mTexts;                    // every row's column texts
    std::vector<std::string> mKeys;                                  // every row's selection key
    int mSelected = -1;
    int mTopRow = 0;
};
