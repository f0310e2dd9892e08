/*
 * Common body of the log viewers: a title, one or more grids over one data set, a filter selector
 * and the buttons. A refresh runs in stages: RefreshLog has the query built and queues a short
 * task, GridRefresh opens the data set on the database thread, and the answer is deferred back to
 * the draw thread, where RefreshDone settles selection and troubles. Refreshes are numbered, so a
 * late answer or an overdue watch can be told from the newest one. Tasks and deferred calls reach
 * the panel only through Life, which the destructor empties first.
 */
#include "menu/logs/TLogBase.h"

#include "db/TDBApplication.h"
#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "gui/IHumanInputDevices.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"

#include <guichan/actionevent.hpp>
#include <guichan/color.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <ctime>
#include <stdexcept>

// What tasks and deferred calls hold of the panel: the panel while it lives (reset first thing in
// its destructor, under the GUI lock that those calls also run under).
struct TLogBase::Life {
    // Null once the panel is gone. Callers test it after locking, since a Life that is locked
    // elsewhere can outlast the panel's own hold on it.
    TLogBase* panel = nullptr;
};

namespace {

const gcn::Color kLogWhite(0xFFFFFF);
constexpr int kLogButtonWidth = 80;
constexpr int kLogButtonHeight = 54;
constexpr int kLogOskelLayout = 5;
constexpr int kOskelLeftX = 572;    // OSKEL's "<-"
constexpr int kOskelRightX = 652;   // OSKEL's "->"

// The shared module comes first, then a search by name. Null is a valid result: the constructor
// falls back to its own waiting time, and GridRefresh asks again.
TDBManager* LogViewerManager()
{
    if (auto* manager = dynamic_cast<TDBManager*>(TPanelBase::GetModule(&TPanelBase::Shared::dbManager)))
        return manager;
    return gApplication != nullptr ? dynamic_cast<TDBManager*>(gApplication->FindModule("DBManager1")) : nullptr;
}

// The grid font: the slim face at 15 points, else the plain one at 14.
std::unique_ptr<gcn::SDLTrueTypeFont> OpenLogGridFont()
{
    const std::string resources = MyUtils::GetResourcePath();
    try {
        return std::make_unique<gcn::SDLTrueTypeFont>(resources + "AppFontSlim.ttf", 15);
    } catch (...) {
    }
    try {
        return std::make_unique<gcn::SDLTrueTypeFont>(resources + "AppFont.ttf", 14);
    } catch (...) {
    }
    // The grids cannot do without a font, so the panel's construction fails here.
    throw std::runtime_error("Can not load font");
}

// The row buttons' arrow font: the bold face, large enough that its strokes stand out.
std::unique_ptr<gcn::SDLTrueTypeFont> OpenLogArrowFont()
{
    try {
        return std::make_unique<gcn::SDLTrueTypeFont>(MyUtils::GetResourcePath() + "AppFontBold.ttf", 26);
    } catch (...) {
        // The arrow font is optional: without it the row buttons keep the font they have.
        return nullptr;
    }
}

// A caption with a blank on two lines (the text before the first blank, then the rest), else one.
void SetPageCaption(TStyleButton2* button, const std::string& text)
{
    // "Next Page" becomes "Next" over "Page", while "NextPage" stays on one line. The second line
    // is cleared in that case, or the one from the previous language would remain.
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) {
        button->SetCaption(text, 0);
        button->SetCaptionLine2("");
        button->mTwoLines = false;
    } else {
        button->SetCaption(text.substr(0, blank), 0);
        button->SetCaptionLine2(text.substr(blank + 1));
        button->mTwoLines = true;
    }
}

} // namespace

// The order matters: the data set and the font are made before the grids, which take bare pointers
// to both, and the first grid before any AddGrid of a derived class, which copies its place and
// size.
TLogBase::TLogBase(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height), mLife(std::make_shared<Life>())
{
    mLife->panel = this;
    mShowWaitMessage = true;
    if (gcn::TImage* background = Common().logPanelImage)
        SetBackgroundImage(background);

    mpTitle = AddLabel("LOG SHOW ", 25, 25, width - 50, 23, kLogWhite);
    mpTitle->setAlignment(gcn::Graphics::CENTER);
    // A title with its filter and key ("... [ Showing ALL PARAMETER CHANGES ... ] - press [ PAY ]
    // ...") is wider than a small screen's viewer: shrunk to the line, it reads whole, where a
    // centred text wider than its box lost both ends.
    mpTitle->SetTextMode(TStyleLabel::SIZE_SHRINK);

    mpDataSet = std::make_unique<TDBDataSet>();
    TDBManager* manager = LogViewerManager();
    mpDataSet->SetManager(manager);
    // How long GridRefresh waits before it reports a missing answer; 0 turns the watch off.
    mAnswerWaitMs = manager != nullptr ? manager->callerWaitMs.load() : 5000;

    // Stays -1 when the application is not a TDBApplication.
    int platform = -1;
    if (auto* app = dynamic_cast<TDBApplication*>(gApplication))
        platform = app->GetOwnInstance().TYPE_NUMBER;
    mPlatform = std::to_string(platform);
    mClientId = gApplication != nullptr ? gApplication->GetAppId() : std::string();

    mpFont = OpenLogGridFont();

    // mOwnedGrids owns the grids; mGrids and mpGrid only point to them, with page 0 always the
    // first.
    mGrids.fill(nullptr);
    mOwnedGrids.push_back(std::make_unique<TDBGrid>(this, mpDataSet.get(), kHeaderHeight, kRowHeight, 6, 55, width - 6,
                                                    height - 168, mpFont.get()));
    mpGrid = mOwnedGrids.back().get();
    mGrids[0] = mpGrid;
    if (TDBGridListBox* list = mpGrid->GetListPart()) {
        list->addKeyListener(this);
        list->addActionListener(this);
        mpFocusWidget = list;
    }

    const ButtonImageSet* images = &GetSmallButtonImages();
    const int buttonY = height - 62;
    const bool oskel = LayoutVariant == kLogOskelLayout;
    // OSKEL's row buttons stand at fixed places; on a viewer too narrow for them beside the page
    // buttons (W-170) they stand where the other layouts' do, "<-" still the left one.
    const bool oskelPlaces = oskel && kOskelRightX + kLogButtonWidth <= width - 170;
    // In the OSKEL layout the red and black buttons trade arrows, and action trades their
    // directions to match, so the two must change together. The fixed places need a width of 902
    // (652 + 80 + 170): a viewer 900 wide uses the places counted from the right edge.
    mpRedButton = AddButton("btnRed", oskel ? "->" : "<-",
                            oskelPlaces ? kOskelRightX : (oskel ? width - 250 : width - 330), buttonY, kLogButtonWidth,
                            kLogButtonHeight, images, "[ RED ]", kLogWhite);
    mpBlackButton = AddButton("btnBlack", oskel ? "<-" : "->",
                              oskelPlaces ? kOskelLeftX : (oskel ? width - 330 : width - 250), buttonY,
                              kLogButtonWidth, kLogButtonHeight, images, "[ BLK ]", kLogWhite);
    mpArrowFont = OpenLogArrowFont();
    if (mpArrowFont) {
        mpRedButton->setFont(mpArrowFont.get());
        mpBlackButton->setFont(mpArrowFont.get());
    }
    mpEvenButton = AddButton("btnEven", Text(1750, "PrevPage"), width - 170, buttonY, kLogButtonWidth,
                             kLogButtonHeight, images, "[ EVN ]", kLogWhite);
    mpOddButton = AddButton("btnOdd", Text(1751, "NextPage"), width - 90, buttonY, kLogButtonWidth, kLogButtonHeight,
                            images, "[ ODD ]", kLogWhite);
    // Hidden until Show knows how many pages the derived class has added.
    mpEvenButton->setVisible(false);
    mpOddButton->setVisible(false);
    mpClearButton = AddButton("btnClear", Text(608, "Exit"), 10, buttonY, kLogButtonWidth, kLogButtonHeight, images,
                              "[ CLR ]", kLogWhite);
    mpClearButton->mClickSound = "menu_back.wav";
    mpClearButton->setVisible(false);
    mpClearButton->SetActive(false);
    mpRepeatButton = AddButton("btnRepeat", Text(611, "Refresh"), 90, buttonY, kLogButtonWidth, kLogButtonHeight,
                               images, "[ RPT ]", kLogWhite);
    mpRepeatButton->mClickSound = "menu_validate.wav";

    mFilter = 0;
    mFilterCount = 1;
    mpFilterSelector = std::make_unique<TStyleSlider>(this, 172, height - 62, 178, 53, nullptr, false, false);
    mpFilterSelector->addActionListener(this);
    mpFilterSelector->addKeyListener(this);
    mpFilterSelector->SelectValue("", mFilter);

    ShowRowButtons(true);
    setFocusable(true);
    // A bare pointer: the destructor clears this list before it deletes the selector.
    mActionElements.push_back(mpFilterSelector.get());

    mGridCount = 1;
    mpDateLabel = AddLabel("1.1.2000 00:00:00", 22, height - 88, width - 44, 23, kLogWhite);
    mpDateLabel->setAlignment(gcn::Graphics::CENTER);
    mpDateLabel->setVisible(false);
}

TLogBase::~TLogBase()
{
    // From here on no task or deferred call of this panel runs.
    mLife->panel = nullptr;
    mLife.reset();
    // Cleared before the widgets it points to are deleted.
    mActionElements.clear();
    mpFilterSelector.reset();
    // The grids go here, in the destructor's body, while the data set and the font they were given
    // still exist.
    mpGrid = nullptr;
    mGrids.fill(nullptr);
    mOwnedGrids.clear();
    // The row buttons outlive this part of the panel: they let go of its arrow font first.
    if (mpArrowFont) {
        mpRedButton->setFont(nullptr);
        mpBlackButton->setFont(nullptr);
    }
}

std::string TLogBase::Text(int id, const std::string& defaultText) const
{
    TLangMessages* lang = stylecomp::FindLangMessages();
    return lang != nullptr ? lang->GetMessage(id, defaultText, GetMenuLanguage()) : defaultText;
}

bool TLogBase::PlayerKeyboard()
{
    IHumanInputDevices* hid = FindHumanInputDevices();
    return hid != nullptr && hid->GetKeyboardType() != 0;
}

// A widget's own flag stays set when only a parent is hidden, so the whole chain is checked. logic
// and action both ask this first, which keeps a viewer on a hidden page from reading rows or
// taking keys.
bool TLogBase::IsShownOnScreen() const
{
    for (const gcn::Widget* w = this; w != nullptr; w = w->getParent())
        if (!w->isVisible())
            return false;
    return true;
}

TStyleButton2* TLogBase::GetButton(const std::string& id) const
{
    // By the id each was made with (an inactive button sends another id).
    const std::pair<const char*, TStyleButton2*> buttons[] = {
        {"btnBlack", mpBlackButton}, {"btnRed", mpRedButton},     {"btnOdd", mpOddButton},
        {"btnEven", mpEvenButton},   {"btnClear", mpClearButton}, {"btnRepeat", mpRepeatButton},
    };
    for (const auto& [name, button] : buttons)
        if (id == name)
            return button;
    return nullptr;
}

void TLogBase::ShowRowButtons(bool show)
{
    mpBlackButton->setVisible(show);
    mpRedButton->setVisible(show);
}

// ---------------------------------------------------------------- pages

TDBGrid* TLogBase::AddGrid()
{
    // The first page already counts as one. Callers have to expect null at the limit.
    if (mGridCount >= kMaxGrids) {
        Logf(LOG_WARN, 0, "Log viewer: no room for a page beyond %d", kMaxGrids);
        return nullptr;
    }
    // Each page is another view of the same rows, in the same place. The row height is taken from
    // the first grid as it is now, so a change made there before this call carries over.
    TDBGridListBox* first = mpGrid->GetListPart();
    mOwnedGrids.push_back(std::make_unique<TDBGrid>(this, mpDataSet.get(), kHeaderHeight,
                                                    first != nullptr ? first->GetRowHeight() : kRowHeight,
                                                    mpGrid->getX(), mpGrid->getY(), mpGrid->getWidth(),
                                                    mpGrid->getHeight(), mpFont.get()));
    TDBGrid* grid = mOwnedGrids.back().get();
    if (TDBGridListBox* list = grid->GetListPart()) {
        list->addKeyListener(this);
        list->addActionListener(this);
    }
    grid->setVisible(false);
    mGrids[static_cast<size_t>(mGridCount)] = grid;
    ++mGridCount;
    return grid;
}

// Turns to the next or previous page in a ring: of three pages, forward from the last gives 3,
// then 0, and back from the first gives -1, then 2. It needs two pages or more, because with one
// the old and the new grid are the same and the last step would hide it. action calls it only
// while the page button is visible, and Show makes the buttons visible only when there is more
// than one page.
void TLogBase::SwitchPage(bool forward)
{
    int shown = -1;
    for (int i = 0; i < mGridCount; ++i) {
        if (mGrids[static_cast<size_t>(i)] != nullptr && mGrids[static_cast<size_t>(i)]->isVisible()) {
            shown = i;
            break;
        }
    }
    if (shown < 0)
        return;
    int next = shown + (forward ? 1 : -1);
    if (next >= mGridCount)
        next = 0;
    if (next < 0)
        next = mGridCount - 1;
    TDBGrid* from = mGrids[static_cast<size_t>(shown)];
    TDBGrid* to = mGrids[static_cast<size_t>(next)];
    // Set before UpdateHeader, since a title may name the page.
    mCurrentGrid = next;
    to->setVisible(true);
    // Scroll position and selection move along, so the same record stays in view while its other
    // columns appear.
    to->SetTopRow(from->GetTopRow());
    to->SelectRow(from->GetSelectedRow());
    from->setVisible(false);
    mpFocusWidget = to->GetListPart();
    UpdateHeader();
}

// ---------------------------------------------------------------- refresh

void TLogBase::RefreshLog(bool forced)
{
    // The query is built now, with the filter as it stands, and read a moment later by the task
    // below. Only the Refresh button passes forced as true from this class.
    BuildQuery(forced);
    if (mShowWaitMessage)
        ShowMessage("", Text(787, "Please wait..."), "", kWaitMessageMs);
    if (gApplication == nullptr)
        return;
    std::weak_ptr<Life> life = mLife;
    auto* task = new wsfwk_sdl2::TtthLambda(
        [life] {
            if (auto held = life.lock(); held && held->panel != nullptr)
                held->panel->GridRefresh();
        },
        kRefreshDelayMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, "TLogBase::GridRefresh, 30");
    // AddTask takes over the task only when it accepts it; a refused one is deleted here.
    if (gApplication->AddTask(task, 0) == nullptr)
        delete task;
}

void TLogBase::OnRefresh(wsfwk_sdl2::TTimedTaskHandler* /*task*/, void* /*data*/) { RefreshLog(false); }

void TLogBase::GridRefresh()
{
    if (mpGrid == nullptr || gApplication == nullptr)
        return;
    // The database module may not have been there when the panel was made, so it is looked for
    // again at each refresh.
    if (mpDataSet->GetManager() == nullptr)
        mpDataSet->SetManager(LogViewerManager());
    // Every refresh gets its own number, which its answer and its watch carry; mNewest tells them
    // whether a later one has started since.
    const uint64_t number = ++mNewest;
    ++mStarted;
    std::weak_ptr<Life> life = mLife;
    // The callback runs on the database thread, so it captures no panel pointer and touches no
    // widget; it only passes number and status on.
    const int queued = mpDataSet->OpenAsync([life, number](int status) {
        // Database thread: the rows (if any) are in place; the rest belongs to the draw thread.
        if (gApplication == nullptr)
            return;
        gApplication->DeferToDraw(
            [life, number, status] {
                if (auto held = life.lock(); held && held->panel != nullptr)
                    held->panel->RefreshDone(number, status);
            },
            true);
    });
    // Settled with status 0, as a read without rows, so it is not reported as trouble. It goes
    // through DeferToDraw like a real answer, and RefreshDone therefore never runs inside this
    // call.
    if (queued != 0) {
        // Nothing to read (no query, or no database): no rows.
        mpDataSet->Empty();
        gApplication->DeferToDraw(
            [life, number] {
                if (auto held = life.lock(); held && held->panel != nullptr)
                    held->panel->RefreshDone(number, 0);
            },
            true);
        return;
    }
    if (mAnswerWaitMs == 0)
        return;
    // One watch per refresh. It is not cancelled when the answer comes; AnswerOverdue finds out by
    // the number that there is nothing left to do.
    auto* watch = new wsfwk_sdl2::TtthLambda(
        [life, number] {
            if (auto held = life.lock(); held && held->panel != nullptr)
                held->panel->AnswerOverdue(number);
        },
        mAnswerWaitMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, "TLogBase::AnswerOverdue");
    if (gApplication->AddTask(watch, 0) == nullptr)
        delete watch;
}

// Logs the first failure of a run only; RefreshDone ends the run when the newest refresh succeeds.
// A database that is away for an hour thus gives one line, not one per refresh.
void TLogBase::ReportTrouble(const std::string& what)
{
    if (mInTrouble)
        return;
    mInTrouble = true;
    Logf(LOG_WARN, 0, "Log viewer '%s': %s; the grid stays empty until a refresh reads the rows",
         mpTitle->getCaption().c_str(), what.c_str());
}

// With refreshes 4 and 5 started, the watch of 4 does nothing, and that of 5 acts only if no
// answer numbered 5 has come in. mAnswered is left alone, so an answer to 5 that arrives after all
// is still taken by RefreshDone and ends the trouble.
void TLogBase::AnswerOverdue(uint64_t number)
{
    // Only the newest refresh counts, and only while it has not come in.
    if (number != mNewest || mAnswered >= number)
        return;
    mpDataSet->Empty();
    ReportTrouble("the database did not answer within " + std::to_string(mAnswerWaitMs) + " ms");
}

void TLogBase::RefreshDone(uint64_t number, int status)
{
    // A newer read has taken this one's place and will settle the grid; this one is neither
    // counted nor allowed to move the selection.
    if (status == TDBDataSet::kSuperseded)
        return;
    // The larger value is kept so that an older answer coming in late cannot set the mark back.
    mAnswered = std::max(mAnswered, number);
    if (status == 0) {
        // Only the newest refresh can end the trouble; the success of an older one says nothing
        // about the rows now asked for.
        if (mInTrouble && number == mNewest) {
            mInTrouble = false;
            Logf(LOG_INFO, 0, "Log viewer '%s': the rows are read again", mpTitle->getCaption().c_str());
        }
        const int64_t count = mpDataSet->RecordCount();
        for (int i = 0; i < mGridCount; ++i) {
            TDBGrid* grid = mGrids[static_cast<size_t>(i)];
            // On a narrower screen than the columns were laid out for, they share the strip by what
            // the rows now read need.
            if (grid != nullptr)
                grid->FitColumnsToStrip();
            TDBGridListBox* list = grid != nullptr ? grid->GetListPart() : nullptr;
            // Brings back a selection that lies past the end. With 10 rows left, 8 of them visible
            // and row 14 selected, it passes 9 and 2; with no rows it passes -1, for no selection,
            // and 0.
            if (list != nullptr && list->GetSelectedRow() >= count)
                list->SetSelectionAfterRefresh(count - 1, std::max<int64_t>(0, count - list->GetVisibleRows()));
        }
    } else {
        // Emptied so that rows of an earlier query cannot be taken for the answer to this one.
        mpDataSet->Empty();
        ReportTrouble("the query failed (refused, or the database is out of reach)");
    }
    // Part of the key by which UpdateWholeLine sees that the rows may have changed, so it is
    // raised after a failure too.
    ++mSettled;
    AfterGridRefresh();
}

void TLogBase::AfterGridRefresh()
{
    // Reached after failed reads as well. Only the first page's grid moves to its first row; the
    // others keep their selection until SwitchPage hands them one.
    if (mpGrid != nullptr)
        mpGrid->SelectFirstRow();
}

// ---------------------------------------------------------------- panel

void TLogBase::SetPlatformFilter(int platform, const std::string& clientId)
{
    // Changes the station without reading anything: id and number take effect when the query and
    // the title are next built.
    mPlatform = std::to_string(platform);
    mClientId = clientId;
    mpFilterSelector->SetItemCaption("Only PLATF. " + mPlatform, "", 0);
}

int TLogBase::Show()
{
    char text[50] = {};
    const std::time_t now = MyUtils::GetNow();
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(text, sizeof text, "%F %R", &local);
    mpDateLabel->SetText(text, 0);

    // Every showing starts on the first page, whichever page was open when the viewer was hidden.
    for (int i = 0; i < mGridCount; ++i)
        if (TDBGrid* grid = mGrids[static_cast<size_t>(i)]) {
            // A viewer placed on a narrower screen than its columns were laid out for.
            grid->FitColumnsToStrip();
            grid->setVisible(i == 0);
        }
    mpFocusWidget = mpGrid->GetListPart();
    mCurrentGrid = 0;
    UpdateHeader();
    mpOddButton->setVisible(mGridCount > 1);
    mpEvenButton->setVisible(mGridCount > 1);
    const int result = TPanelBase::Show();
    // The rows are read anew at each showing.
    RefreshLog(false);
    return result;
}

void TLogBase::SetCaptions()
{
    // The arrows of the row buttons are the same in every language and are not written here.
    SetPageCaption(mpEvenButton, Text(1750, "PrevPage"));
    SetPageCaption(mpOddButton, Text(1751, "NextPage"));
    mpRepeatButton->SetCaption(Text(611, "Refresh"), 0);
}

void TLogBase::logic()
{
    if (!IsShownOnScreen())
        return;
    // The selector is polled, so a change is noticed however it was made. A hidden selector is
    // ignored and mFilter keeps its value.
    if (mpFilterSelector != nullptr && mpFilterSelector->isVisible() && mpFilterSelector->GetSelectedId() != mFilter) {
        mFilter = mpFilterSelector->GetSelectedId();
        RefreshLog(false);
    }
    UpdateWholeLine();
    TMenuPanelBase::logic();
}

// Turns on a line under the grid that repeats a cell too long for its column. The column counts
// from 0 here, as an index into GetColumns, while SetColumnCaption counts from 1. A second call
// only changes the column, since the label is made once.
void TLogBase::ShowWholeTextOf(int column)
{
    mWholeColumn = column;
    if (mpWholeLine != nullptr)
        return;
    // Between the grid's foot and the row buttons: two lines of the grid's font.
    const int top = mpGrid->getY() + mpGrid->getHeight() + 2;
    const int foot = getHeight() - 62 - 2;
    mpWholeLine = AddLabel("", 10, top, getWidth() - 20, std::max(0, foot - top), kLogWhite);
    mpWholeLine->setFont(mpFont.get());
    mpWholeLine->setAlignment(gcn::Graphics::LEFT);
    mpWholeLine->SetWordWrap(true);
}

// Called on each pass of logic while the viewer is shown, so it returns early unless something it
// depends on has changed.
void TLogBase::UpdateWholeLine()
{
    if (mWholeColumn < 0 || mpWholeLine == nullptr)
        return;
    const TDBGrid* grid = GetGrid(mCurrentGrid);
    if (grid == nullptr || mWholeColumn >= static_cast<int>(grid->GetColumns().size()))
        return;
    // Worked out again only when the selection, the rows or the column's width changed.
    const WholeFrom from{grid, grid->GetSelectedRow(), mSettled.load(),
                         grid->GetColumns()[static_cast<size_t>(mWholeColumn)].width};
    if (from == mWholeFrom)
        return;
    mWholeFrom = from;
    std::string text = from.row >= 0 ? grid->GetCellText(from.row, mWholeColumn) : std::string();
    // A text that fits its cell, padding included, can be read in the grid already, so the line
    // stays blank.
    if (mpFont != nullptr && mpFont->getWidth(text) + TDBGrid::kCellPad <= from.width)
        text.clear();
    if (text != mpWholeLine->getCaption())
        mpWholeLine->SetText(text, 0);
}

void TLogBase::StepFilter()
{
    const int count = mpFilterSelector->GetItemCount();
    // Without items the filter counts through mFilterCount, 0, 1, 2 and back to 0 for three; the
    // max keeps the remainder from dividing by zero.
    if (count == 0) {
        mFilter = (mFilter + 1) % std::max(1, mFilterCount);
    } else {
        // Follows the order of the items, not of their ids: with 3, 0, 1, 2 in the selector, 3 is
        // followed by 0 and 2 by 3. A filter that is not among them counts as the first item, so
        // the step goes to the second.
        int at = 0;
        for (int i = 0; i < count; ++i)
            if (mpFilterSelector->GetItem(i).mId == mFilter)
                at = i;
        mFilter = mpFilterSelector->GetItem((at + 1) % count).mId;
    }
    // Selector and mFilter are set together, so logic sees no difference and does not refresh a
    // second time.
    mpFilterSelector->SelectValue("", mFilter);
    RefreshLog(false);
}

void TLogBase::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    const bool oskel = LayoutVariant == kLogOskelLayout;
    TDBGrid* current = GetGrid(mCurrentGrid);
    // The order of the tests matters: with visible page buttons ODD and EVEN turn the column page,
    // and only when these are hidden do the same ids reach the branches further down, which scroll
    // the rows by a screenful.
    if (id == "btnOdd" && mpOddButton->isVisible()) {
        SwitchPage(true);
    } else if (id == "btnEven" && mpEvenButton->isVisible()) {
        SwitchPage(false);
    } else if (id == "btnRed") {
        // The direction follows the arrow drawn on the button, which the constructor swaps for the
        // OSKEL layout.
        if (current != nullptr)
            oskel ? current->SelectNextRow() : current->SelectPreviousRow();
    } else if (id == "btnBlack") {
        if (current != nullptr)
            oskel ? current->SelectPreviousRow() : current->SelectNextRow();
    } else if (id == "btnRepeat") {
        RefreshLog(true);
    } else if (id == "btnClear") {
        Hide();
    } else if (id == "btnEven") {
        if (current != nullptr)
            current->PageUp();
    } else if (id == "btnOdd") {
        if (current != nullptr)
            current->PageDown();
    } else if (id == "btnHelp" || (id == "btnPay" && mPayStepsFilter)) {
        // HELP steps the filter in every viewer, PAY only where mPayStepsFilter is set; otherwise
        // PAY goes on to the base class.
        StepFilter();
    } else {
        TMenuPanelBase::action(event);
    }
}
