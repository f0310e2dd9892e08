/*
 * Shows how often each wheel number won over the latest results, as a table and, when a factory is
 * installed, as a bar over the wheel picture. While the panel is on screen, drawLogic drives
 * everything: it takes over finished results, then starts a new database read when one is
 * requested or the interval has passed. The read's completion only fills the mutex-guarded
 * mPending; widgets change later, when drawLogic passes the numbers to Apply. A failed read leaves
 * the previous figures standing.
 */
#include "menu/statistics/TStatisticsPanel.h"

#include "db/TDBManager.h"
#include "db/TRaravizeBaseDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TimeSource.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/gcn/TImage.h"
#include "menu/statistics/StatisticsBar.h"
#include "menu/statistics/WinShares.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

namespace statistics {
namespace {

constexpr int kReadAll = 15;
constexpr int kBarSize = 356;
constexpr int kWheelSize = 557;

// The fallback serves three cases alike: no application, no such parameter, or a parameter that is
// null.
int IntParam(const char* name, int fallback)
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam(name, kReadAll) : nullptr;
    return p != nullptr && !p->IsNull() ? static_cast<int>(p->AsInt(fallback)) : fallback;
}

} // namespace

TStatisticsPanel::TStatisticsPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height)
{
    mNoRefreshOnShow = true;
    const bool doubleZero = DoubleZero();
    mpTitleLabel->SetText(Text(914, "WIN NUMBER PERCENTAGE"), 0);
    // The button holds the picture for itself.
    gcn::TImage* wheel = gcn::TImage::LoadCached(doubleZero ? "/00_StatisticsWheel.png" : "/StatisticsWheel.png");
    ButtonImageSet pictures;
    // One picture serves all four states, so the wheel looks the same pressed or disabled.
    pictures.normal = pictures.highlight = pictures.pressed = pictures.disabled = wheel;
    mpWheelButton = AddButton("btnRepeat", "", 10, 73, kWheelSize, kWheelSize, &pictures, "", gcn::Color(0xFFFFFF));
    if (wheel != nullptr)
        gcn::TImage::Release(wheel);

    mpNumberTable = new TStyleListBox(this, width - 260, 65, 240, 580, 4, 19, 0, 0);
    moveToTop(mpNumberTable);
    mpNumberTable->setVisible(true);

    // An empty factory leaves mpBar null, which Apply tests for.
    if (const StatisticsBarFactory& make = GetStatisticsBarFactory()) {
        const int screenW = IntParam("ScreenW", 0);
        const bool wide = screenW == 1280 || screenW == 1920;
        const int parentX = parent != nullptr ? parent->getX() : 0;
        const int parentY = parent != nullptr ? parent->getY() : 0;
        // The factory wants screen coordinates, so the parent's position is added to the panel's
        // own. At width 1280 or 1920 the offset 110 centres the bar on the wheel: 110 + 356/2 =
        // 288, against 10 + 557/2 = 288.5.
        mpBar = make(this, parentX + x + (wide ? 110 : 212), parentY + y + (wide ? 175 : 205), kBarSize, kBarSize,
                     doubleZero, nullptr);
    }
    SetCaptions();
}

TStatisticsPanel::~TStatisticsPanel()
{
    // The bar's widget is a child of this panel, so it goes first, while the container still
    // exists.
    mpBar.reset();
    if (mpNumberTable != nullptr) {
        remove(mpNumberTable);
        delete mpNumberTable;
    }
}

bool TStatisticsPanel::DoubleZero() const { return IntParam("IS_DOUBLE_ZERO", 0) != 0; }

// Gives an empty id when there is no wheel manager or no current instance; the history query is
// then still made, with that empty id.
std::string TStatisticsPanel::CurrentWheelId() const
{
    auto* wheels = dynamic_cast<TRNGManager*>(GetModule(&Shared::rngManager));
    RNGDataPtr current = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    return current != nullptr ? current->GetId() : std::string();
}

bool TStatisticsPanel::IsRefreshing() const
{
    std::lock_guard<std::mutex> lock(mPending->mutex);
    return mPending->running;
}

void TStatisticsPanel::StartRefresh()
{
    auto* db = dynamic_cast<TDBManager*>(GetModule(&Shared::dbManager));
    // Leaving before running is set matters: no completion would come to clear it, and every later
    // refresh would be turned away.
    if (db == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(mPending->mutex);
        if (mPending->running)
            return;
        // Set under the same lock as the test, so two callers cannot both start a read.
        mPending->running = true;
    }
    const int count = DoubleZero() ? kDoubleZeroResults : kSingleZeroResults;
    const std::string wheel = CurrentWheelId();
    auto numbers = std::make_shared<std::vector<int>>();
    // The callbacks capture this shared state and copies of the values, not the panel, so a read
    // that ends after the panel's destruction still writes to live memory.
    std::shared_ptr<Pending> pending = mPending;
    db->Submit<TRaravizeBaseDBSrv, int>(
        [numbers, count, wheel](TRaravizeBaseDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            std::vector<int> gameIds;
            return p->GetWinNumberHistory(count, wheel, *numbers, gameIds);
        },
        -1,
        [numbers, pending, wheel](TaskOutcome outcome, const int& result) {
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->running = false;
            // Set on failure too; ok then tells drawLogic to drop the result without calling
            // Apply.
            pending->arrived = true;
            pending->ok = outcome == TaskOutcome::Committed && result == 0;
            if (pending->ok)
                pending->numbers = std::move(*numbers);
            else
                Logf(LOG_WARN, 0, "Statistics: the results of wheel '%s' could not be read; the figures stay",
                     wheel.c_str());
        });
}

void TStatisticsPanel::drawLogic(gcn::Graphics* graphics)
{
    if (IsShownOnScreen()) {
        std::vector<int> arrived;
        bool take = false;
        {
            // The numbers are moved out under the lock and applied after it, so redrawing never
            // holds up a completion. Results that arrive while the panel is hidden wait here until
            // it is shown.
            std::lock_guard<std::mutex> lock(mPending->mutex);
            if (mPending->arrived) {
                mPending->arrived = false;
                take = mPending->ok;
                arrived = std::move(mPending->numbers);
            }
        }
        if (take)
            Apply(std::move(arrived));
        const uint32_t now = MyUtils::GetTicks();
        if (mRefreshDue || now - mLastRefresh > kRefreshMs) {
            mRefreshDue = false;
            mLastRefresh = now;
            StartRefresh();
        }
    }
    TSetupBase::drawLogic(graphics);
}

void TStatisticsPanel::Apply(std::vector<int> numbers)
{
    mShown = std::move(numbers);
    if (mpBar != nullptr) {
        mpBar->Clear();
        // The maximum is the number of results actually read, which may be fewer than requested.
        // For 5, 5, 17 it is 3, and AddValue runs three times, twice with 5.
        mpBar->SetMaximum(static_cast<int>(mShown.size()));
        for (int n : mShown)
            mpBar->AddValue(n);
        mpBar->Render();
    }
    mpTitleLabel->SetText(Text(914, "WIN NUMBER PERCENTAGE") + " (" + Text(1573, "Based on last") + " " +
                              MyUtils::IntToStr(static_cast<int64_t>(mShown.size())) + " " +
                              Text(1574, "results") + ".)",
                          0);
    UpdateTable();
}

void TStatisticsPanel::UpdateTable()
{
    const bool doubleZero = DoubleZero();
    const std::vector<ShareCell> cells = WinShares(mShown, doubleZero, IntParam("SYSTEM_CURRENCY_DECIMAL_PLACES", 2));
    // Each pair (number 50, share 70) starts where the one before it ends: the table's own even
    // columns of 60 put the second pair's shares 10 pixels past the table's right edge.
    constexpr int kNumberW = 50;
    constexpr int kShareW = 70;
    for (size_t n = 0; n < cells.size(); ++n) {
        // Nineteen rows fit one pair of columns. Cell 20 goes to column 2, row 1, with pairX 120;
        // its share starts at 170 and ends at 240, exactly the table's width.
        const int column = n < 19 ? 0 : 2;
        const int row = static_cast<int>(n % 19);
        const int pairX = (column / 2) * (kNumberW + kShareW);
        mpNumberTable->SetCellX(column, row, pairX);
        mpNumberTable->SetCellX(column + 1, row, pairX + kNumberW);
        mpNumberTable->SetCellWidth(column, row, kNumberW);
        mpNumberTable->SetCellText(column, row, cells[n].number, 0);
        mpNumberTable->SetCellAlignment(column, row, gcn::Graphics::RIGHT);
        mpNumberTable->SetCellWidth(column + 1, row, kShareW);
        mpNumberTable->SetCellText(column + 1, row, cells[n].share, 0);
        mpNumberTable->SetCellAlignment(column + 1, row, gcn::Graphics::LEFT);
    }
}

void TStatisticsPanel::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    if (id == "btnClear") {
        TPanelBase::Hide();
        return;
    }
    // The wheel picture itself carries this id, so pressing it asks for a refresh.
    if (id != "btnRepeat")
        return;
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    // The right is checked at each press; a missing key system refuses as well.
    if (keys == nullptr || !keys->HasRight(kRightStatistics, 0)) {
        Logf(LOG_WARN, 0, "Statistics: refresh refused: the present key lacks the right");
        return;
    }
    RequestRefresh();
    ShowMessage("", Text(787, "Please wait..."), "", 1000);
}

void TStatisticsPanel::SetCaptions()
{
    // The base goes first, so that whatever it writes to the title or the button is replaced by
    // this panel's texts.
    TSetupBase::SetCaptions();
    mpTitleLabel->SetText(Text(914, "WIN NUMBER PERCENTAGE"), 0);
    mpSaveButton->SetCaption(Text(611, "Refresh"), 0);
}

} // namespace statistics
