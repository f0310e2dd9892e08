#pragma once
// The base of the operator menu's log viewers: a menu panel that shows the rows of one query in a
// data grid, with up to 15 column pages over the same rows, a title, a date line, a filter selector
// and six buttons (Exit, kept hidden and reached by its key; Refresh; the row buttons; the page
// buttons, shown only with more than one page, whose keys move a screenful of rows otherwise).
// Each viewer gives its query (BuildQuery, with every outside value bound to a "?"), its title,
// its columns and its filter options.
//
// The road of a refresh: RefreshLog builds the query and queues a one-shot 30 ms task; the task
// hands the query to the database thread with copies of its text and values (TDBDataSet::OpenAsync)
// and returns at once; the rows are put in place under the data set's lock when they come, and a
// deferred call on the draw thread then settles the selection and runs AfterGridRefresh. No GUI
// thread ever waits for the database. A newer refresh supersedes an older one, whose late rows are
// dropped. A query that fails, or that does not answer within the answer bound, leaves the grid
// empty with one log line (until a refresh succeeds again); a late answer still comes in.
//
// While rows are loading the grid takes no key, touch or selection (the cursor is not moved under a
// running query). Tasks and deferred calls hold the panel weakly: nothing of them runs once the
// panel is gone.
//
// The "btnHelp" key steps the filter through the selector's items in selector order; a viewer
// whose title asks for PAY sets mPayStepsFilter so that "btnPay" does the same.
//
// Threads: built on the draw thread; logic, action, Show, RefreshLog, BuildQuery and the timed
// tasks on the main loop under the GUI lock; the settling call and AfterGridRefresh on the draw
// thread under the same lock; the query on the database thread.
#include "db/TDBDataSet.h"
#include "gui/comp/TMenuPanelBase.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDBGrid;
class TStyleButton2;
class TStyleLabel;
class TStyleSlider;
namespace gcn {
class SDLTrueTypeFont;
}
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TLogBase : public TMenuPanelBase {
public:
    static constexpr int kMaxGrids = 15;
    static constexpr uint32_t kRefreshDelayMs = 30;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kRowHeight = 30;
    static constexpr int kWaitMessageMs = 1000;

    // Throws the text "Can not load font" when neither grid font can be opened.
    TLogBase(gcn::Container* parent, int x, int y, int width, int height);
    ~TLogBase() override;

    // ---- what the viewers give
    // Sets the data set's SQL text and values for the current filter and writes the title; forced
    // only for the Refresh button. 0.
    virtual int BuildQuery(bool /*forced*/) { return 0; }
    // Run by Show and after every page switch. 0.
    virtual int UpdateHeader() { return 0; }
    // Draw thread, after the first grid's rows came in (or the query failed): selects row 0.
    virtual void AfterGridRefresh();
    // A further page over the same rows (the first page's rectangle, header, rows and font),
    // hidden; null once there are 15.
    virtual TDBGrid* AddGrid();
    // The station filter 0 selects: its number (the selector's item 0 is renamed at once) and the
    // client id of its rows. The title and the rows follow at the next show.
    virtual void SetPlatformFilter(int platform, const std::string& clientId);

    // ---- the refresh
    void RefreshLog(bool forced);
    // The one-shot task's body: the query handed to the database thread.
    void GridRefresh();
    // For a viewer's own timed task; the arguments are not used.
    void OnRefresh(wsfwk_sdl2::TTimedTaskHandler* task, void* data);

    void ShowRowButtons(bool show);

    int Show() override;
    void SetCaptions() override;
    void logic() override;
    void action(const gcn::ActionEvent& event) override;

    // How long a query may take before the grid is emptied and the delay logged (the late answer
    // still comes in). Default: the database manager's bound for its callers.
    void SetAnswerWaitMs(uint32_t ms) { mAnswerWaitMs = ms; }

    // ---- inspection
    TStyleLabel* GetTitle() const { return mpTitle; }
    TStyleLabel* GetDateLabel() const { return mpDateLabel; }
    // The line under the grid with the selected row's message whole (empty while it fits its cell).
    TStyleLabel* GetWholeLine() const { return mpWholeLine; }
    TDBDataSet* GetDataSet() const { return mpDataSet.get(); }
    TDBGrid* GetGrid(int page) const
    {
        return page >= 0 && page < kMaxGrids ? mGrids[static_cast<size_t>(page)] : nullptr;
    }
    int GetGridCount() const { return mGridCount; }
    int GetCurrentGrid() const { return mCurrentGrid; }
    TStyleSlider* GetFilterSelector() const { return mpFilterSelector.get(); }
    TStyleButton2* GetButton(const std::string& id) const;
    int GetFilter() const { return mFilter; }
    const std::string& GetPlatform() const { return mPlatform; }
    const std::string& GetClientId() const { return mClientId; }
    // Refreshes handed to the database so far, and those whose rows (or failure) came in.
    uint64_t GetRefreshesStarted() const { return mStarted.load(); }
    uint64_t GetRefreshesSettled() const { return mSettled.load(); }

protected:
    // The message of the menu language, the default when there is none.
    std::string Text(int id, const std::string& defaultText) const;
    // A player keyboard is configured (the titles then name the key that changes the filter).
    static bool PlayerKeyboard();
    // The next item of the selector after the current filter's, wrapping; selected and refreshed.
    void StepFilter();
    bool IsShownOnScreen() const;
    // The selected row's text of that column (0-based), the message, shown whole on two lines
    // under the grid when its cell is too narrow for it (a long message, cut at the viewer's right
    // edge, above all on a small screen's viewer).
    void ShowWholeTextOf(int column);

    // Declared first: the grids and the selector use them until they are gone.
    std::unique_ptr<gcn::SDLTrueTypeFont> mpFont;
    // The row buttons' arrows ("<-", "->"): two thin strokes in the caption font were too faint on
    // the blue button to read; null when the bold face cannot be opened (the caption font then).
    std::unique_ptr<gcn::SDLTrueTypeFont> mpArrowFont;
    std::unique_ptr<TDBDataSet> mpDataSet;

    TStyleLabel* mpTitle = nullptr;
    TDBGrid* mpGrid = nullptr;
    std::string mPlatform;
    std::string mClientId;
    std::unique_ptr<TStyleSlider> mpFilterSelector;
    int mFilter = 0;
    int mFilterCount = 1;
    TStyleButton2* mpBlackButton = nullptr;
    TStyleButton2* mpRedButton = nullptr;
    TStyleButton2* mpOddButton = nullptr;
    TStyleButton2* mpEvenButton = nullptr;
    TStyleButton2* mpClearButton = nullptr;
    TStyleButton2* mpRepeatButton = nullptr;
    std::array<TDBGrid*, kMaxGrids> mGrids{};
    int mCurrentGrid = 0;
    int mGridCount = 1;
    bool mShowWaitMessage = true;
    TStyleLabel* mpDateLabel = nullptr;
    TStyleLabel* mpWholeLine = nullptr;
    // "btnPay" steps the filter as "btnHelp" does.
    bool mPayStepsFilter = false;

private:
    struct Life;
    // The whole line's column (-1: none) and what it was last worked out from.
    int mWholeColumn = -1;
    struct WholeFrom {
        const TDBGrid* grid = nullptr;
        int64_t row = -1;
        uint64_t settled = 0;
        int width = 0;
        bool operator==(const WholeFrom&) const = default;
    };
    WholeFrom mWholeFrom;
    void UpdateWholeLine();
    // Draw thread: the refresh of that number came in (0), failed (-1) or was superseded.
    void RefreshDone(uint64_t number, int status);
    // Main thread: the refresh of that number has not answered within the bound.
    void AnswerOverdue(uint64_t number);
    void SwitchPage(bool forward);
    void ReportTrouble(const std::string& what);

    std::vector<std::unique_ptr<TDBGrid>> mOwnedGrids;
    std::shared_ptr<Life> mLife;
    uint32_t mAnswerWaitMs = 0;
    std::atomic<uint64_t> mStarted{0};
    std::atomic<uint64_t> mSettled{0};
    uint64_t mNewest = 0;          // the number of the newest refresh handed over
    uint64_t mAnswered = 0;        // the number of the newest refresh that came in or failed
    bool mInTrouble = false;       // a failure or delay was logged; cleared by the next success
};
