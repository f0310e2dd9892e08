#pragma once
// The body of the data grid (TDBGrid): one page of the data set's rows below the grid's header
// strip, the selected row and its key value handed to the panel, and the page scrolled by touch:
// a drag moves it one row per row boundary the finger crosses, a quick release flings it on over
// 1200 ms, easing out.
//
// The rows are not copied: every draw reads the visible rows of the data set straight by index,
// under the data set's lock. While the data set is loading (a refresh runs its query on the DB
// thread with the GUI lock released) nothing walks the rows: the page is drawn without rows, and
// selection, presses, keys and gestures are ignored.
//
// Threads: drawing on the draw thread, input in the main loop's GUI step, both holding the
// application's GUI lock.
#include "db/TDBDataSet.h"

#include <guichan/color.hpp>
#include <guichan/listmodel.hpp>
#include <guichan/widgets/listbox.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TDBGrid;

// Gives the library's list box a nominal size; the list draws the real rows itself.
class TDBGridListModel : public gcn::ListModel {
public:
    static constexpr int kNominalElements = 1000;

    explicit TDBGridListModel(TDBDataSet* dataSet) : mpDataSet(dataSet) {}
    int getNumberOfElements() override { return mpDataSet != nullptr ? kNominalElements : 0; }
    std::string getElementAt(int /*i*/) override { return std::string(); }

private:
    TDBDataSet* mpDataSet;
};

class TDBGridListBox : public gcn::ListBox {
public:
    // Called after every selection with the user data and the selected row's key value (null when
    // there is none: no row, or the data set has no key field).
    using SelectionCallback = std::function<long(void* userData, const TDBDataSet::FieldValue* key)>;
    struct RowColour {
        std::string field;
        std::string value;
        gcn::Color colour;
    };

    static constexpr uint32_t kFlingMs = 1200;
    static constexpr double kMinFlingSpeed = 100.0;   // pixels per second; a release must be faster

    static constexpr unsigned kText = 0x000000;
    static constexpr unsigned kBackground = 0xFCFCFC;
    static constexpr unsigned kSelectedText = 0x101010;
    static constexpr unsigned kSelectedBackground = 0xFFFFD0;
    static constexpr int kTop = 4;   // the first row's y

    TDBGridListBox(TDBGridListModel* model, TDBDataSet* dataSet, TDBGrid* grid);

    // Clamps the row into the data set (-1 when it is empty), moves the page so that the row is on
    // it, selects it, looks up its key value and calls the selection callback. Ignored while the
    // data set is loading.
    void SelectRow(int64_t row);
    int64_t GetSelectedRow() const { return mSelected; }
    // The selection after a refresh (no key look-up, no callback): the caller clamps.
    void SetSelectionAfterRefresh(int64_t selected, int64_t firstVisible);

    void SetViewHeight(int height);
    void SetRowHeight(int height);
    void SetVisibleRows(int64_t rows) { mVisibleRows = rows; }
    int GetViewHeight() const { return mViewHeight; }
    int GetRowHeight() const { return mRowHeight; }
    int64_t GetVisibleRows() const { return mVisibleRows; }
    int64_t GetFirstVisibleRow() const { return mFirstVisible; }
    void SetFirstVisibleRow(int64_t row) { mFirstVisible = row > 0 ? row : 0; }

    void AddRowColor(const std::string& field, const std::string& value, const gcn::Color& colour);
    void SetSelectionCallback(SelectionCallback callback, void* userData);
    const std::optional<TDBDataSet::FieldValue>& GetKeyValue() const { return mKeyValue; }

    bool IsFlinging() const { return mFlinging; }
    // One step of a running fling at the clock's time (done at the start of every draw).
    void FlingStep();

    // 1-based number of the row drawn in bold; -1 for none (the totals log sets the row count).
    int64_t mBoldRow = -1;

    void draw(gcn::Graphics* graphics) override;
    // Keeps the view height (the library would size the list to its nominal model).
    void logic() override;
    void mousePressed(gcn::MouseEvent& event) override;
    void mouseWheelMovedUp(gcn::MouseEvent& event) override;
    void mouseWheelMovedDown(gcn::MouseEvent& event) override;
    // Touch drags arrive as gestures; a mouse drag does nothing.
    void mouseDragged(gcn::MouseEvent& event) override;
    // Arrows, page keys, Home and End move the selection through SelectRow; Enter and Space fire
    // the list's action.
    void keyPressed(gcn::KeyEvent& event) override;
    // The carrier of touch gestures (key value 10000) that began on the list.
    void keyReleased(gcn::KeyEvent& event) override;

private:
    bool Loading() const;
    void RecomputeVisibleRows();
    void DrawRows(gcn::Graphics* graphics);

    TDBDataSet* mpDataSet;
    TDBGrid* mpGrid;
    int mViewHeight = 0;
    int mRowHeight = 1;
    int64_t mVisibleRows = 0;
    int64_t mFirstVisible = 0;
    int64_t mSelected = -1;
    std::vector<RowColour> mRowColours;
    SelectionCallback mCallback;
    void* mpUserData = nullptr;
    std::optional<TDBDataSet::FieldValue> mKeyValue;
    int mPressY = 0;
    int mFingerRow = 0;
    float mFlingVelocity = 0.0f;
    bool mFlinging = false;
    uint32_t mFlingStart = 0;
    int64_t mFlingBaseRow = 0;
};
