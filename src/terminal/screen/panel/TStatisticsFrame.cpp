/*
 * Runs a sliding statistics window for a roulette wheel: recent results, a histogram, hot and cold
 * numbers, and percentage shares for red, black, green, odd, even and zero. Opening it moves the
 * frame from its parked position to its home position, refreshes the captions and reads the
 * current wheel's results from the database. Results can also be pushed in while it exists, either
 * one by one or through a complete reload that clears the widgets first. Database reads run as
 * tasks the caller waits for, and the result list is shared through the client's history under its
 * mutex. Repainting the histogram is handed to the draw thread, guarded by a weak reference to the
 * frame.
 */
#include "screen/panel/TStatisticsFrame.h"

#include "screen/panel/HotColdNumbers.h"

#include "app/ParamMasks.h"
#include "app/TSystemGUI.h"
#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "game/client/TRaravizeClient.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "screen/panel/HotColdNumbers.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <SDL.h>
#include <guichan/actionevent.hpp>

#include <cmath>
#include <map>
#include <mutex>

using station::kReadAll;

namespace {

// The cast gives null when the registered module is missing or of another type, so every caller
// tests the result before using it.
TDBManager* Db() { return dynamic_cast<TDBManager*>(TPanelBase::GetModule(&TPanelBase::Shared::dbManager)); }

TRaravizeClient* Client()
{
    return dynamic_cast<TRaravizeClient*>(TPanelBase::GetModule(&TPanelBase::Shared::gameClient));
}

// An absent application, an absent or null parameter and an empty string all give the fallback, so
// callers need no checks of their own.
int ParamInt(const char* key, int fallback)
{
    if (gApplication == nullptr)
        return fallback;
    wsfwk_sdl2::TAppParam* param = gApplication->GetParam(key, kReadAll);
    if (param == nullptr || param->IsNull() || param->AsString().empty())
        return fallback;
    return static_cast<int>(param->AsInt(fallback));
}

void Post(const char* action)
{
    if (gApplication != nullptr)
        gApplication->PostAction(action, nullptr, wsfwk_sdl2::AHT_ANY);
}

} // namespace

// Turns percentages into whole hundredths of a percent, so the correction is integer arithmetic
// and adds no rounding error of its own. Three shares of 33.333 become 3333 each, which sum to
// 9999; the first one gets the missing 1 and becomes 3334. With all inputs 0, red and odd each
// take the entire 10000.
TStatisticsFrame::Shares TStatisticsFrame::CorrectShares(double red, double black, double green, double odd,
                                                         double even, double zero)
{
    Shares shares;
    // The order matters: indices 0 to 2 are the colour group and 3 to 5 the odd, even and zero
    // group. The loop below corrects index 0 and index 3, and WriteShares reads the same indices.
    const double percent[6] = {red, black, green, odd, even, zero};
    for (size_t i = 0; i < 6; ++i)
        shares.hundredths[i] = std::llround(100.0 * percent[i]);
    // Each group is put right on its first member, so the three always read 100 %.
    for (size_t first : {size_t{0}, size_t{3}}) {
        const int64_t sum = shares.hundredths[first] + shares.hundredths[first + 1] + shares.hundredths[first + 2];
        shares.hundredths[first] += kWhole - sum;
    }
    return shares;
}

// Remembers y as the home position before the frame is moved away, because Show needs it to bring
// the frame back.
TStatisticsFrame::TStatisticsFrame(gcn::Container* parent, const std::string& resourcePath, int x, int y, int width,
                                   int height, int resultCount)
    : TMenuPanelBase(parent, x, y, width, height), mResourcePath(resourcePath), mResultCount(resultCount), mHomeY(y)
{
    setFocusable(false);
    setTabInEnabled(false);
    mpFont = getFont();
    mpInfoLabel = AddLabel(Message(1548, "Statistics is based on last 200 results."), 0, 0, 200, 23,
                           gcn::Color(255, 255, 255));
    mShown = false;
    // Parked below the visible screen until it is shown.
    int parked = ParamInt("ScreenH", 0);
    // Without a positive ScreenH parameter the parent's height serves as the parking position;
    // with neither, the frame stays at 0 and is only hidden.
    if (parked <= 0 && parent != nullptr)
        parked = parent->getHeight();
    setY(parked);
    SetVisible(false);
}

// Releases the token that deferred refreshes hold weakly, so a refresh that starts after this
// finds nothing to lock and does not touch the frame.
TStatisticsFrame::~TStatisticsFrame() { mAlive.reset(); }

// The default text is returned as it stands when no message source is registered, so labels are
// still filled.
std::string TStatisticsFrame::Message(int32_t id, const std::string& defaultText) const
{
    auto* texts = dynamic_cast<ILangMessageSource*>(GetModule(&Shared::langMessages));
    return texts != nullptr ? texts->GetMessage(id, defaultText) : defaultText;
}

// Gives an empty id when there is no wheel manager or no current wheel; callers pass that id on to
// the database reads unchanged.
std::string TStatisticsFrame::CurrentWheelId() const
{
    auto* wheels = dynamic_cast<TRNGManager*>(GetModule(&Shared::rngManager));
    RNGDataPtr wheel = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    return wheel ? wheel->GetId() : std::string();
}

// ---- showing and hiding ----------------------------------------------------------------------------

TMessageBox* TStatisticsFrame::NoticeBox() const
{
    // Null without an application or when its GUI is of another type; logic() then leaves notices
    // alone.
    auto* gui = gApplication != nullptr ? dynamic_cast<TSystemGUI*>(gApplication->GetGui()) : nullptr;
    return gui != nullptr ? gui->GetMessageBox() : nullptr;
}

// The text is compared in upper case and in the current language, so only a box for which
// ShowsOnly accepts exactly this notice is hidden. Other messages stay up over the window.
void TStatisticsFrame::logic()
{
    // Bets closing while the window is open: their notice (SIVRO's box) does not stand over it.
    if (isVisible())
        if (TMessageBox* box = NoticeBox();
            box != nullptr && box->isVisible() && box->ShowsOnly(MyUtils::ToUpper(Message(221, "BETS ARE CLOSED"))))
            box->HideNow();
    TMenuPanelBase::logic();
}

int TStatisticsFrame::Show()
{
    // A frame still fading out finishes its hide; the press that came meanwhile is dropped, so the
    // shown flag never says shown about a frame that is about to vanish.
    if (IsHiding())
        return 0;
    // Set only after the fade-out test: a refused Show leaves mShown false, so the next Toggle
    // tries to show again instead of hiding.
    mShown = true;
    setY(mHomeY);
    return TPanelBase::Show();
}

int TStatisticsFrame::Hide()
{
    mShown = false;
    // The second screen comes back when the fade-out starts (OnHideBegin): only a frame that
    // really hides asks for it, and after the request that hid it.
    return TPanelBase::Hide();
}

// Decides by mShown and not by visibility, because a frame that is fading out has mShown false
// while it may still be on screen. Returns 1 even when Show refused the request.
int TStatisticsFrame::Toggle()
{
    if (mShown)
        Hide();
    else
        Show();
    return 1;
}

// Texts are fetched again at each opening, so a language changed since the last one takes effect.
// The data is reread here too, which is why AddWinNumbers may skip its refresh while the frame is
// hidden.
void TStatisticsFrame::OnShowBegin()
{
    Post("HideLadyWindow");
    if (mpInfoLabel != nullptr)
        mpInfoLabel->SetText(Message(1548, "Statistics is based on last 200 results."), 0);
    // One row per caption: the label, the message id, the default text and whether a colon
    // follows. With the default texts "Red" is written as "RED:" and "History" as "HISTORY".
    struct Caption {
        TStyleLabel* label;
        int32_t id;
        const char* text;
        bool colon;
    };
    const Caption captions[] = {
        {mpHistoryCaption, 1549, "History", false},  {mpHotCaption, 1729, "Hot Numbers", false},
        {mpColdCaption, 1730, "Cold Numbers", false}, {mpRedCaption, 1550, "Red", true},
        {mpGreenCaption, 1551, "Green", true},       {mpBlackCaption, 1552, "Black", true},
        {mpOddCaption, 1553, "Odd", true},           {mpZeroCaption, 1554, "Zero", true},
        {mpEvenCaption, 1555, "Even", true},
    };
    for (const Caption& c : captions)
        if (c.label != nullptr)
            c.label->SetText(MyUtils::ToUpper(Message(c.id, c.text)) + (c.colon ? ":" : ""), 0);
    for (TStyleButton2* exit : mpExitButtons)
        if (exit != nullptr)
            exit->SetCaption(Message(608, "Exit"), 0);
    updateCircleBar();
    updateStatProcents();
}

// Counterpart of the HideLadyWindow request in OnShowBegin; the two must stay paired, or the other
// window would remain hidden after this one closes.
void TStatisticsFrame::OnHideBegin() { Post("ShowLadyWindow"); }

void TStatisticsFrame::action(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    if (id == "btnSwipeDown") {
        if (mpHistoryBlock)
            mpHistoryBlock->ScrollDown();
        return;
    }
    if (id == "btnSwipeUp") {
        if (mpHistoryBlock)
            mpHistoryBlock->ScrollUp();
        return;
    }
    // Must be tested before the Toggle below, since any id not handled so far opens or closes the
    // window.
    if (id == stylecomp::kDisabledActionId)
        return;
    Toggle();
}

void TStatisticsFrame::draw(gcn::Graphics* graphics)
{
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    const int outer = textures != nullptr ? textures->getAlpha() : 255;
    // The frame's own opacity is scaled by that of the surrounding graphics: 128 within 128 gives
    // 64 of 255. Without texture graphics the outer value counts as 255 and mAlpha applies alone.
    const int alpha = static_cast<int>(static_cast<float>(mAlpha) * static_cast<float>(outer) / 255.0f);
    // The histogram copies its picture without looking at the graphics' opacity: it fades with the
    // frame through its texture, in both passes, and is left opaque for its other owners.
    SDL_Texture* histogram = mpCircleBar ? mpCircleBar->GetTexture() : nullptr;
    if (histogram != nullptr)
        SDL_SetTextureAlphaMod(histogram, static_cast<Uint8>(alpha));
    TMenuPanelBase::draw(graphics);
    // Drawn again after the base class, so the histogram lies over what the panel has just
    // painted. The graphics' alpha is put back afterwards, or whatever is drawn next would inherit
    // the frame's fade.
    if (mpCircleBar) {
        if (textures != nullptr)
            textures->setAlpha(alpha);
        mpCircleBar->draw(graphics);
        if (textures != nullptr)
            textures->setAlpha(outer);
    }
    if (histogram != nullptr)
        SDL_SetTextureAlphaMod(histogram, 255);
}

// ---- data ------------------------------------------------------------------------------------------

void ReloadWinNumberHistory(TDBManager& db, TRaravizeClient& client, const std::string& wheel, int count)
{
    // The query fills local lists first and takes the history mutex only for the copy. Numbers and
    // game ids are replaced under the same lock, so a reader that holds it sees lists from one
    // read.
    db.ExecuteSync<TRaravizeDBSrv, int>(
        [c = &client, wheel, count](TRaravizeDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            std::vector<int> numbers;
            std::vector<int> gameIds;
            p->GetWinNumberHistory(count, wheel, numbers, gameIds);
            TRaravizeClient::WinNumberHistory& history = c->GetWinNumberHistory();
            std::lock_guard<std::mutex> lock(history.mutex);
            history.numbers.assign(numbers.begin(), numbers.end());
            history.gameIds.assign(gameIds.begin(), gameIds.end());
            return 0;
        },
        -1, db.callerWaitMs.load());
}

// Reads everything first and changes the client and the widgets only when all reads succeeded. The
// list shown has up to count results, while the hot and cold order is taken over kHistoryCount;
// separateHotCold makes the "x" counts use that same span through a second read.
void TStatisticsFrame::ReloadResults(int count, bool separateHotCold, bool storeHistory)
{
    TDBManager* db = Db();
    TRaravizeClient* client = Client();
    if (db == nullptr || client == nullptr)
        return;
    const std::string wheel = CurrentWheelId();
    struct Read {
        std::vector<int> numbers;
        std::vector<int> gameIds;
        std::vector<int> hotCold;
        std::vector<int> lastResults;   // the results the hot and cold counts are taken over
    };
    // Shared with the task: a read that outlives the caller's wait writes into its own copy.
    auto read = std::make_shared<Read>();
    const int result = db->ExecuteSync<TRaravizeDBSrv, int>(
        [read, wheel, count, separateHotCold](TRaravizeDBSrv* p, IBPP::Ptr<IBPP::IStatement>&,
                                              IBPP::Ptr<IBPP::ITransaction>&) {
            if (p->GetWinNumberHistory(count, wheel, read->numbers, read->gameIds) != 0)
                return -1;
            if (separateHotCold) {
                std::vector<int> ids;
                if (p->GetWinNumberHistory(kHistoryCount, wheel, read->lastResults, ids) != 0)
                    return -2;
            }
            // The code depends on the mode: -2 is this load when there was no second history read,
            // otherwise -2 belongs to that read and this load gives -3.
            if (p->LoadHotCold(kHistoryCount, wheel, read->hotCold) != 0)
                return separateHotCold ? -3 : -2;
            return 0;
        },
        -1, db->callerWaitMs.load());
    if (result != 0) {
        Logf(LOG_WARN, 0, "Statistics window: the results of wheel '%s' could not be read (%d); the window keeps "
                          "what it shows", wheel.c_str(), result);
        return;
    }
    if (storeHistory) {
        TRaravizeClient::WinNumberHistory& history = client->GetWinNumberHistory();
        std::lock_guard<std::mutex> lock(history.mutex);
        history.numbers.assign(read->numbers.begin(), read->numbers.end());
        history.gameIds.assign(read->gameIds.begin(), read->gameIds.end());
    }
    client->SetHotColdNumbers(read->hotCold);
    // The widgets add to what they hold, so they must be emptied before the new results go in, or
    // old ones would remain among them.
    ClearData();
    std::vector<int32_t> numbers(read->numbers.begin(), read->numbers.end());
    std::vector<std::string> texts;
    texts.reserve(numbers.size());
    // Texts are paired with numbers by index; a number without a game id gets an empty text, which
    // keeps the two lists equally long.
    for (size_t k = 0; k < numbers.size(); ++k)
        texts.push_back(k < read->gameIds.size() ? MyUtils::IntToStr(read->gameIds[k]) : std::string());
    AddWinNumbers(numbers, texts);
    const std::vector<int>& over = separateHotCold ? read->lastResults : read->numbers;
    FillHotCold(read->hotCold, std::vector<int32_t>(over.begin(), over.end()));
}

void TStatisticsFrame::updateCircleBar()
{
    TDBManager* db = Db();
    TRaravizeClient* client = Client();
    if (db == nullptr || client == nullptr)
        return;
    // A history block that shows the game ids (the kiosk window's, with its 500 entries) keeps
    // what the bottom panel gave it: this read has no texts and only the last 200 results.
    TStyleNumberBlock* history = mpHistoryBlock && mpHistoryBlock->mShowText == 0 ? mpHistoryBlock.get() : nullptr;
    // Leaves before the database read when there is no widget to fill.
    if (!mpCircleBar && !mpLastNumbersBar && history == nullptr)
        return;
    const std::string wheel = CurrentWheelId();
    // Must run before the lock below: the task takes the same mutex while this thread waits for
    // it, so holding it here would stall the task.
    ReloadWinNumberHistory(*db, *client, wheel, kHistoryCount);

    TRaravizeClient::WinNumberHistory& results = client->GetWinNumberHistory();
    std::lock_guard<std::mutex> lock(results.mutex);
    // This bar is not cleared or refilled; it only receives the last entry of the list.
    if (mpLastNumbersBar && !results.numbers.empty())
        mpLastNumbersBar->PushNumber(results.numbers.back(), 0);
    if (mpCircleBar) {
        mpCircleBar->Clear();
        // The scale follows the number of results actually read: with 150 stored results the
        // maximum is 150, not 200.
        mpCircleBar->SetMaximum(static_cast<int>(results.numbers.size()));
    }
    if (history != nullptr)
        history->Clear();
    for (const int32_t number : results.numbers) {
        if (mpCircleBar)
            mpCircleBar->AddNumber(number);
        if (history != nullptr)
            history->AddNumber(number);
    }
    if (mpCircleBar)
        mpCircleBar->Render();
}

void TStatisticsFrame::updateStatProcents()
{
    TDBManager* db = Db();
    if (db == nullptr)
        return;
    // All six labels are required, because WriteShares uses them without testing; a layout lacking
    // one skips the read as well.
    for (TStyleLabel* label : {mpRedShare, mpGreenShare, mpBlackShare, mpOddShare, mpZeroShare, mpEvenShare})
        if (label == nullptr)
            return;
    const std::string wheel = CurrentWheelId();
    // Shared with the task for the same reason as in ReloadResults: a late read must not write
    // into a stack frame that has gone.
    auto read = std::make_shared<std::array<double, 6>>();
    const int result = db->ExecuteSync<TRaravizeDBSrv, int>(
        [read, wheel](TRaravizeDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            // The six values land in the order CorrectShares expects: red, black, green, odd,
            // even, zero.
            std::array<double, 6>& v = *read;
            return p->GetWinNumberStatistics(kShareCount, v[0], v[1], v[2], v[3], v[4], v[5], wheel);
        },
        -1, db->callerWaitMs.load());
    // A failed read counts as no row: every share 0 before the correction.
    const std::array<double, 6> v = result == 0 ? *read : std::array<double, 6>{};
    if (result != 0)
        Logf(LOG_WARN, 0, "Statistics: the shares of wheel '%s' could not be read (%d)", wheel.c_str(), result);
    WriteShares(CorrectShares(v[0], v[1], v[2], v[3], v[4], v[5]));
}

// Hundredths become percent again here, so 4865 is formatted from 48.65. The number of decimals
// comes from the currency setting, with 2 as the default. All six labels must exist.
void TStatisticsFrame::WriteShares(const Shares& shares)
{
    const int decimals = ParamInt("SYSTEM_CURRENCY_DECIMAL_PLACES", 2);
    auto text = [&](size_t i) {
        return MyUtils::FloatToStr(decimals, true, static_cast<double>(shares.hundredths[i]) / 100.0) + "%";
    };
    // hundredths: red, black, green, odd, even, zero
    mpRedShare->SetText(text(0), 0);
    mpGreenShare->SetText(text(2), 0);
    mpBlackShare->SetText(text(1), 0);
    mpOddShare->SetText(text(3), 0);
    mpZeroShare->SetText(text(5), 0);
    mpEvenShare->SetText(text(4), 0);
}

void TStatisticsFrame::AddWinNumber(int number, const std::string& text)
{
    AddWinNumbers({number}, {text});
}

// Appends results in the order given to whichever widgets exist; texts may be shorter than
// numbers, and the missing ones are empty.
void TStatisticsFrame::AddWinNumbers(const std::vector<int32_t>& numbers, const std::vector<std::string>& texts)
{
    for (size_t i = 0; i < numbers.size(); ++i) {
        const int number = numbers[i];
        if (mpCircleBar)
            mpCircleBar->AddNumber(number);
        if (mpHistoryBlock)
            mpHistoryBlock->AddNumberWithText(number, i < texts.size() ? texts[i] : std::string());
        if (mpLastNumbersBar)
            mpLastNumbersBar->PushNumber(number, 0);
    }
    // A hidden frame needs no repaint or share query now, as OnShowBegin does both when it opens.
    if (numbers.empty() || !isVisible())
        return;
    // The histogram paints with the renderer, which only the draw thread may use: a caller on the
    // main loop (the player-gone reload) hands the repaint over, and a frame gone by then is skipped.
    std::weak_ptr<TStatisticsFrame*> alive = mAlive;
    // Captures only the weak token and not this, since the call may run after the frame has been
    // destroyed.
    auto refresh = [alive]() {
        if (std::shared_ptr<TStatisticsFrame*> frame = alive.lock()) {
            (*frame)->updateStatProcents();
            if ((*frame)->mpCircleBar)
                (*frame)->mpCircleBar->Render();
        }
    };
    // Without an application there is no draw queue to hand over to, so the refresh runs at once
    // on the calling thread.
    if (gApplication != nullptr)
        gApplication->DeferToDraw(refresh);
    else
        refresh();
}

void TStatisticsFrame::AddHotNumber(int number, const std::string& text)
{
    if (mpHotBlock != nullptr)
        mpHotBlock->AddNumberWithText(number, text);
}

void TStatisticsFrame::AddColdNumber(int number, const std::string& text)
{
    if (mpColdBlock != nullptr)
        mpColdBlock->AddNumberWithText(number, text);
}

// Empties the contents only; the histogram is not rendered here, so a caller that wants the change
// painted must have Render called afterwards, as AddWinNumbers does for a visible frame.
void TStatisticsFrame::ClearData()
{
    for (TStyleNumberBlock* block : {mpHistoryBlock.get(), mpHotBlock, mpColdBlock})
        if (block != nullptr)
            block->Clear();
    if (mpLastNumbersBar)
        mpLastNumbersBar->Clear();
    if (mpCircleBar)
        mpCircleBar->Clear();
}

void TStatisticsFrame::FillHotCold(const std::vector<int>& hotCold, const std::vector<int32_t>& history)
{
    // Counts how often each number occurs in the given results. For 7, 7, 12 the texts are "2x"
    // for 7 and "1x" for 12; a hot or cold number absent from the results reads "0x", because the
    // map lookup starts it at 0.
    std::map<int, int> seen;
    for (const int32_t number : history)
        ++seen[number];
    auto text = [&](int number) { return MyUtils::IntToStr(seen[number]) + "x"; };
    // Each block's mCount is passed as the number of places wanted; a missing block asks for 0.
    const hotcold::HotAndCold split =
        hotcold::Split(hotCold, ParamInt("IS_DOUBLE_ZERO", 0) != 0, mpHotBlock != nullptr ? mpHotBlock->mCount : 0,
                       mpColdBlock != nullptr ? mpColdBlock->mCount : 0);
    if (mpColdBlock != nullptr) {
        mpColdBlock->Clear();
        // Each number enters at the front: the coldest goes in last, to stand first.
        for (auto it = split.cold.rbegin(); it != split.cold.rend(); ++it)
            AddColdNumber(*it, text(*it));
    }
    if (mpHotBlock != nullptr) {
        mpHotBlock->Clear();
        // Entering at the front leaves the list backwards: 17, 4, 9 stands as 9, 4, 17. With five
        // places the reversal then gives two blanks followed by 17, 4, 9.
        for (int number : split.hot)
            AddHotNumber(number, text(number));
        // Reversed over the whole count: with fewer numbers than places the blanks come first,
        // as in the bottom panel's bars.
        mpHotBlock->Reverse();
    }
}
