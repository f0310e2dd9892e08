#pragma once
// The table widget of the attendant menu: the rows of a data set (db/TDBDataSet) as a page of text
// rows under a strip of column header buttons, in a grey field with a black frame. The rows, the
// selected row and touch scrolling belong to the list part (TDBGridListBox); the grid holds the
// columns, lays out header and list, and re-runs the query on request.
//
// A header button shows one or two caption lines, rendered once and then drawn from their cached
// textures until a caption changes; pressing it only shows it pressed (the grid does not sort).
//
// Threads: built by its panel; drawn and refreshed on the draw thread, its input handled in the
// main loop's GUI step, all holding the application's GUI lock. Refresh releases that lock while
// the data set runs its query on the DB thread (the list leaves the rows alone meanwhile) and
// takes it again before it touches a widget.
#include "gui/comp/TDBGridListBox.h"
#include "gui/comp/TStyleContainer.h"

#include <guichan/widgets/button.hpp>

#include <memory>
#include <string>
#include <vector>

class TDBDataSet;
namespace gcn {
class Font;
class SDLTexture;
}

class THeaderButton : public gcn::Button {
public:
    static constexpr unsigned kFill = 0x569292;

    THeaderButton(const std::string& line1, const std::string& line2, const std::string& field);
    ~THeaderButton() override;
    THeaderButton(const THeaderButton&) = delete;
    THeaderButton& operator=(const THeaderButton&) = delete;

    // Line 1 is the button's caption.
    void SetLine1(const std::string& text) { setCaption(text); }
    const std::string& GetField() const { return mField; }
    const std::string& GetLine2() const { return mLine2; }

    void draw(gcn::Graphics* graphics) override;

private:
    // One caption line: drawn from its texture, rendered again only when its text changed.
    struct Line {
        std::string text;
        std::unique_ptr<gcn::SDLTexture> texture;
    };
    void DrawLine(gcn::Graphics* graphics, Line& cache, const std::string& text, int x, int y);

    std::string mField;
    std::string mLine2;
    Line mCached1;
    Line mCached2;
};

class TDBGrid : public TStyleContainer {
public:
    static constexpr unsigned kFieldColour = 0xA3A3A3;
    static constexpr unsigned kStripColour = 0xFEFEFE;

    // The grid at (x, y) in the parent. Without a data set it is an empty grey frame and the column
    // and navigation operations do nothing (-1 where they return a value).
    TDBGrid(gcn::Container* parent, TDBDataSet* dataSet, int headerHeight, int rowHeight, int x, int y, int width,
            int height, gcn::Font* font);
    ~TDBGrid() override;
    TDBGrid(const TDBGrid&) = delete;
    TDBGrid& operator=(const TDBGrid&) = delete;

    struct Column {
        int width = 0;
        int design = 0;   // the width as laid out (FitColumnsToStrip starts from it)
        std::string field;
        int alignment = 0;   // 0 left, 1 centre, 2 right
        bool currency = false;
        // A decimal number the data set gives as text ("82.28", a figure cast to a text by the
        // query) shown with the station's decimal separator, as the other figures are.
        bool localDecimal = false;
        std::unique_ptr<THeaderButton> header;
    };

    // A column after the others: width -1 takes the rest of the header strip. An alignment
    // outside 0..2 is refused with a warning (-1). 0 when added.
    int AddColumn(const std::string& line1, const std::string& line2, const std::string& field, int width,
                  int alignment, bool currency);
    int AddSimpleColumn(const std::string& caption, const std::string& field, int width, int alignment, bool currency)
    {
        return AddColumn(caption, "", field, width, alignment, currency);
    }
    // Line 1 of the header of the column (1-based); std::out_of_range for a column that does not exist.
    void SetColumnCaption(int column, const std::string& text);
    // The column's texts are decimal numbers shown with the station's decimal separator (1-based;
    // std::out_of_range as above).
    void SetColumnLocalDecimal(int column);
    // The text of the column in the data set's current record, as the list shows it.
    std::string ColumnText(const Column& column) const;
    int SetHeaderHeight(int height);
    int SetRowHeight(int height);
    int SetVisibleRows(int64_t rows);
    // The grid's height; the list takes what the header leaves.
    void SetGridHeight(int height);
    // The grid's width; the header strip and the list follow (columns already added keep theirs).
    void SetGridWidth(int width);
    // The columns share the header strip by what they need: from the widths as laid out, a column
    // whose header or first kFitRows rows need more grows to that, and the last takes the rest of
    // the strip. Where that is more than the strip (a grid narrower than its columns were laid out
    // for), the others give up what they have above their floors (what their header and rows need,
    // at least kColumnFloor before any row is there) in proportion; only when the floors alone are
    // more do all shrink in proportion. The last keeps at least its header and up to an even share.
    // The data set's cursor moves (draw thread, as the list's drawing does).
    static constexpr int kColumnFloor = 96;
    static constexpr int kHeaderPad = 8;
    static constexpr int kCellPad = 6;   // a cell's text starts 4 in and is cut a pixel early
    static constexpr int64_t kFitRows = 40;
    void FitColumnsToStrip();
    // What each column's header and first rows' texts need (see FitColumnsToStrip).
    std::vector<int> ColumnNeeds() const;
    // The width a header needs: its longer line and the pad.
    static int HeaderNeed(const THeaderButton& header);
    bool RowsMeasured() const { return mRowsMeasured; }
    int AddRowColor(const std::string& field, const std::string& value, const gcn::Color& colour);
    int SetSelectionCallback(TDBGridListBox::SelectionCallback callback, void* userData);

    // Opens the data set when it is not open; with automatic columns on, one column per data-set
    // column (its alias as caption and field, 200 wide). -1 without a data set, or without columns
    // in automatic mode.
    int Open();
    // Runs the query again with the GUI lock released. The selection keeps its position; past the
    // new last row it goes to the last row, with the last page shown (no callback). -1 when the
    // query failed: the rows stay marked loading and the page is drawn without rows.
    int Refresh();

    // Each ends in the list's SelectRow; -1 without a data set.
    int SelectPreviousRow();
    int SelectNextRow();
    int SelectPreviousPage();
    int SelectNextPage();
    int SelectFirstRow();
    int SelectLastRow();

    // ---- the same operations under the names the log viewers use
    void SetHeight(int height) { SetGridHeight(height); }
    // The font of the grid, its row list and its header buttons.
    void SetFont(gcn::Font* font);
    int SetRowSelectHandler(TDBGridListBox::SelectionCallback handler, void* context)
    {
        return SetSelectionCallback(std::move(handler), context);
    }
    // The selection a screenful of rows up or down.
    int PageUp() { return SelectPreviousPage(); }
    int PageDown() { return SelectNextPage(); }

    int GetRowCount() const;
    int64_t GetVisibleRowCount() const;
    int64_t GetSelectedRow() const { return mpList ? mpList->GetSelectedRow() : -1; }
    void SelectRow(int64_t row);
    int64_t GetTopRow() const { return mpList ? mpList->GetFirstVisibleRow() : 0; }
    void SetTopRow(int64_t row);
    // The text of a row's column as the list shows it (empty outside).
    std::string GetCellText(int64_t row, int column) const;
    // 0-based; null outside.
    THeaderButton* GetHeaderButton(int column) const;
    const std::vector<Column>& GetColumns() const { return mColumns; }
    TDBGridListBox* GetListPart() const { return mpList.get(); }

    void draw(gcn::Graphics* graphics) override;

    // 1: Open adds a column per data-set column. Panels set it.
    int mAutoColumns = 0;
    int mColumnsReady = 0;
    mutable bool mRowsMeasured = false;   // the last ColumnNeeds read rows

private:
    int MoveSelection(int64_t to);

    TDBDataSet* mpDataSet;
    int mHeaderHeight = 0;
    std::unique_ptr<TStyleContainer> mpHeaderStrip;
    std::unique_ptr<TDBGridListModel> mpModel;
    std::unique_ptr<TDBGridListBox> mpList;
    std::vector<Column> mColumns;
};
