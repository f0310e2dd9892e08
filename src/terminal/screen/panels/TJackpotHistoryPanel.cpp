/*
 * Shows the past jackpot wins as a three-column table that closes on a touch or after a while. The
 * constructor builds the widgets for one of two layouts and a paused repeating task. Show reads
 * the wins from the database, fills the table and restarts that task; its runs are counted in
 * mHideRuns, and both the task and a touch close the panel through AutoHide.
 */
#include "screen/panels/TJackpotHistoryPanel.h"

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/client/TAnyGameClient.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/gcn/TImage.h"

#include <guichan/graphics.hpp>

#include <algorithm>
#include <cstdio>

namespace {

// Looks up the language source on every call, so a text fetched again follows the current
// language; without a source the given default is returned.
std::string HistoryMessage(int32_t id, const std::string& text)
{
    auto* lang = dynamic_cast<ILangMessageSource*>(TPanelBase::GetModule(&TPanelBase::Shared::langMessages));
    return lang != nullptr ? lang->GetMessage(id, text) : text;
}

// Column 0 has no x because Show sets a position for the other two only.
struct HistoryColumns {
    int width0, x1, width1, x2, width2;
};

} // namespace

TJackpotHistoryPanel::TJackpotHistoryPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height)
{
    mQuendo = LayoutVariant == 8;
    mpDBManager = gApplication != nullptr ? dynamic_cast<TDBManager*>(gApplication->FindModule("DBManager1")) : nullptr;
    // Without the database manager nothing below is built, so the other methods have to test the
    // list, the glyph captions and the task before using them.
    if (mpDBManager == nullptr) {
        std::printf("Cannot get pDBMngr\n");
        SetVisible(false);
        return;
    }
    if (gcn::TImage* background = gcn::TImage::LoadCached("JackpotHistory.png", true, 1)) {
        SetBackgroundImage(background);
        stylecomp::ReleaseImage(background);
    }
    mpFontBold = stylecomp::OpenFont("AppFontBold.ttf", 22);
    const std::string title = MyUtils::ToUpper(HistoryMessage(1557, "Jackpot History"));
    if (mQuendo) {
        SDL_Renderer* renderer = gApplication->GetGui() != nullptr ? gApplication->GetGui()->GetRenderer() : nullptr;
        mpTitleGlyph = std::make_unique<TStyleGlyphLabel>(this, renderer, 162, 298, 1594, 80, title,
                                                          "/Fonts/HelveticaBold40px_InfoText", "TStatisticsFrame::CloseLabel");
        mpTitleGlyph->SetAlignment(4);
        mpHintGlyph = std::make_unique<TStyleGlyphLabel>(
            this, renderer, 162, 903, 1594, 32, MyUtils::ToUpper(HistoryMessage(1564, "Touch anywhere to close")),
            "/Fonts/HelveticaBold40px_InfoText", "TStatisticsFrame::CloseLabel");
        mpHintGlyph->SetAlignment(4);
        mpHintGlyph->SetFitToSize(true);
    } else {
        mpTitleFont = stylecomp::OpenFont("AppFontBold.ttf", 36);
        mpTitleLabel = AddLabel(this, title, 0, 370, width, 45, gcn::Color(205, 165, 0), mpTitleFont.get());
        mpTitleLabel->SetAlignment(4);
        // Centred over the list (at the left it stood on the screen's edge).
        mpTitleLabel->setAlignment(gcn::Graphics::CENTER);
        mpTitleLabel->SetShadow(true, 1, gcn::Color(255, 255, 255, 255));
    }
    // The narrower dress's columns take 1260 pixels: the list stands 10 from the panel's left edge
    // (at 150 its winners ran 130 pixels off the 1280-pixel screen).
    if (mQuendo)
        mpList = std::make_unique<TStyleListBox>(this, 170, 400, 1594, 514, 3, kRows, 0, 0);
    else
        mpList = std::make_unique<TStyleListBox>(this, kListMargin, 500, width - 2 * kListMargin, 514, 3, kRows, 0, 0);
    mpList->requestMoveToTop();
    mpList->Show();

    // An invisible button over the whole panel: it has no caption or image, and a touch anywhere
    // on it ends up in action.
    mpCloseButton = AddButton("btnClose", "", 0, 0, width, height, nullptr, "", gcn::Color(255, 255, 255, 255));
    mpCloseButton->mClickSound = "menu_back.wav";

    // The task repeats for the panel's whole life and is paused and restarted rather than made
    // anew for each opening.
    mpHideTask = new wsfwk_sdl2::TtthMember<TJackpotHistoryPanel>(this, &TJackpotHistoryPanel::AutoHide, 1000,
                                                                  wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                                                  "TJackpotHistoryPanel::Hide, 1000");
    // A refused task was not taken over by the application, so it is deleted here; the null
    // pointer then tells the other methods that there is no timer.
    if (gApplication->AddTask(mpHideTask, 0) == nullptr) {
        delete mpHideTask;
        mpHideTask = nullptr;
    } else {
        mpHideTask->Pause();
    }
    SetVisible(false);
}

TJackpotHistoryPanel::~TJackpotHistoryPanel()
{
    // The task calls into this panel, so it has to go before the members it uses do.
    if (gApplication != nullptr && mpHideTask != nullptr)
        gApplication->RemoveTask(mpHideTask, true);
    mpHideTask = nullptr;
    // The list and glyph captions belong to unique_ptrs, so they are taken out of the container
    // before those pointers free them. The parent test skips a child that is no longer attached
    // here.
    for (gcn::Widget* child : {static_cast<gcn::Widget*>(mpList.get()), static_cast<gcn::Widget*>(mpHintGlyph.get()),
                               static_cast<gcn::Widget*>(mpTitleGlyph.get())})
        if (child != nullptr && child->getParent() == this)
            remove(child);
}

std::string TJackpotHistoryPanel::AmountText(int32_t cents) const
{
    if (mShowCredits) {
        auto* client = dynamic_cast<TAnyGameClient*>(GetModule(&Shared::gameClient));
        // The client converts from money, hence the division by 100.0; without a client the number
        // of cents itself is shown as the credits.
        const int64_t credits = client != nullptr ? client->MoneyToCredits(cents / 100.0) : cents;
        return MyUtils::IntToStr(credits) + " " + MyUtils::ToLower(HistoryMessage(709, "Credit"));
    }
    wsfwk_sdl2::TAppParam* places =
        gApplication != nullptr ? gApplication->GetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", 15) : nullptr;
    // Two decimals apply when the parameter is missing or null. 123456 cents go into the
    // formatting as 1234.56.
    const int decimals = static_cast<int>(places != nullptr && !places->IsNull() ? places->AsInt(2) : 2);
    return MyUtils::FloatToStr(decimals, true, cents / 100.0) + " " + MyUtils::ToUpper(GetCurrency());
}

int TJackpotHistoryPanel::Show()
{
    if (mpDBManager == nullptr || !mpList)
        return 0;
    // Empties the rows of the previous opening, so that a shorter history leaves no old wins below
    // it. Row 0 holds the headings and is kept. Column 0 tells whether a row is in use, since a
    // filled row has an amount there.
    for (int r = 1; r < kRows; ++r)
        if (!mpList->GetCellText(0, r).empty())
            for (int c = 0; c < 3; ++c)
                mpList->SetCellText(c, r, "", 0);
    std::vector<int32_t> amounts;
    std::vector<std::string> winners, times;
    // The read fills this frame's vectors: once the bound is up it is let go, never left to write here.
    const TaskResult<int> read = mpDBManager->ExecuteOnCallersData<TGameDBSrv, int>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->jGetHistory("", amounts, winners, times);
        },
        -1, mpDBManager->BoundedWaitMs(), false, true, false);
    // A read that did not commit may have filled the lists in part; emptying them makes the panel
    // open with the headings alone.
    if (!read.Committed()) {
        amounts.clear();
        winners.clear();
        times.clear();
    }
    // The captions are fetched again at each opening, so a language change since the construction
    // shows.
    if (mQuendo) {
        mpHintGlyph->SetText(MyUtils::ToUpper(HistoryMessage(1564, "Touch anywhere to close")), 0);
        mpTitleGlyph->SetText(MyUtils::ToUpper(HistoryMessage(1557, "Jackpot History")), 0);
    } else if (mpTitleLabel != nullptr) {
        mpTitleLabel->SetText(MyUtils::ToUpper(HistoryMessage(1557, "Jackpot History")), 0);
    }
    // The columns leave gaps of 10 pixels: the first set covers 0 to 300, 310 to 610 and 620 to
    // 1590 of a list 1594 wide, the second 0 to 200, 210 to 610 and 620 to 1260.
    const HistoryColumns columns = mQuendo ? HistoryColumns{300, 310, 300, 620, 970} : HistoryColumns{200, 210, 400, 620, 640};
    // The shortest of the three lists sets the limit, so no index below runs past the end of
    // another.
    const size_t n = std::min<size_t>({amounts.size(), winners.size(), times.size(), size_t{kShownWins}});
    // Runs to n inclusive because row 0 is the heading and win j - 1 stands in row j: three wins
    // fill rows 0 to 3, and with none the heading is still written.
    for (size_t j = 0; j <= n; ++j) {
        const int row = static_cast<int>(j);
        mpList->SetCellWidth(0, row, columns.width0);
        mpList->SetCellX(1, row, columns.x1);
        mpList->SetCellWidth(1, row, columns.width1);
        mpList->SetCellX(2, row, columns.x2);
        mpList->SetCellWidth(2, row, columns.width2);
        for (int c = 0; c < 3; ++c) {
            mpList->SetCellAlignment(c, row, gcn::Graphics::CENTER);
            mpList->SetCellFont(c, row, mpFontBold.get());
        }
        if (j == 0) {
            for (int c = 0; c < 3; ++c)
                mpList->SetCellHeight(c, 0, 40);
            mpList->SetCellText(0, 0, HistoryMessage(1558, "Jackpot Value"), 0);
            mpList->SetCellText(1, 0, HistoryMessage(1559, "Jackpot Time"), 0);
            mpList->SetCellText(2, 0, HistoryMessage(1560, "Jackpot Winners"), 0);
            if (mQuendo)
                for (int c = 0; c < 3; ++c)
                    mpList->SetCellColor(c, 0, gcn::Color(192, 192, 192));
            continue;
        }
        // Odd rows are light and even rows darker, starting with a light row 1 under the headings.
        const gcn::Color colour = j % 2 == 1 ? gcn::Color(242, 242, 242, 255) : gcn::Color(128, 128, 128, 255);
        for (int c = 0; c < 3; ++c)
            mpList->SetCellColor(c, row, colour);
        mpList->SetCellText(0, row, AmountText(amounts[j - 1]), 0);
        mpList->SetCellText(1, row, times[j - 1], 0);
        mpList->SetCellText(2, row, winners[j - 1], 0);
    }
    if (mpHideTask != nullptr) {
        // Counting starts over, so reopening the panel gives it the full time again, even if it
        // was still open.
        mHideRuns = 0;
        mpHideTask->Restart();
    }
    return TPanelBase::Show();
}

void TJackpotHistoryPanel::AutoHide()
{
    if (mpHideTask == nullptr)
        return;
    // Counts first, so the panel closes on run number kHideAfterRuns itself; earlier runs just
    // return.
    if (++mHideRuns < kHideAfterRuns)
        return;
    // The task would otherwise go on forever; it rests until the next Show.
    mpHideTask->Pause();
    TPanelBase::Hide();
}

void TJackpotHistoryPanel::action(const gcn::ActionEvent& /*event*/)
{
    if (mpHideTask != nullptr)
        mHideRuns = kHideAfterRuns - 1;
    AutoHide();
}

void TJackpotHistoryPanel::draw(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    // The glyph captions get the panel's current alpha before the base draws, so they fade along
    // with it. They exist in one layout only, hence the tests.
    const int alpha = GetAlpha();
    if (mpHintGlyph)
        mpHintGlyph->SetAlpha(alpha);
    if (mpTitleGlyph)
        mpTitleGlyph->SetAlpha(alpha);
    TPanelBase::draw(graphics);
}
