/*
 * Runs the player's bottom panel: it lays out the widgets for the given width, hosts the board
 * module and the statistics window, and turns presses into panel actions. Button presses arrive in
 * action, which offers them to the statistics window first, then handles its own ids and leaves
 * the rest to the base class. Presses on the board or the bare panel arrive in mousePressed and
 * become chip placements. Round events change the state line, the chips and the last win, while
 * logic refreshes the amounts. Most widgets are owned through mOwned, because the widget tree only
 * refers to its children.
 */
#include "layouts/common/TTableBottomPanel.h"

#include "app/TSystemGUI.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/platform/TimeSource.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleLabel.h"
#include "layouts/common/BoardModules.h"
#include "layouts/common/TableWidgets.h"
#include "layouts/common/TTableBoardGraphics.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/panel/TStatisticsFrame.h"
#include "gui/comp/StyleWidgets.h"
#include "fwk/util/ImageCache.h"

#include <guichan/actionevent.hpp>
#include <guichan/mouseevent.hpp>

#include <algorithm>

namespace {

// The number travels in the pointer value itself; nothing is stored at that address, so it must
// not be dereferenced.
int64_t ValueOf(void* data) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(data)); }

const gcn::Color kChipColours[TBottomPanel::kChips] = {
    gcn::Color(110, 110, 110, 255), gcn::Color(40, 90, 200, 255), gcn::Color(30, 150, 60, 255),
    gcn::Color(200, 120, 20, 255),  gcn::Color(170, 30, 40, 255), gcn::Color(120, 40, 160, 255)};

// Ids count from 1 while indices count from 0, so index 0 is btnChip1. The constructor and action
// both use this function, which keeps the two in step.
std::string ChipId(int index) { return "btnChip" + std::to_string(index + 1); }

} // namespace

TTableBottomPanel::TTableBottomPanel(gcn::Container* parent, int x, int y, int width, int height,
                                         int layoutVariant)
    : TBottomPanel(parent, x, y, width, height), mLayoutVariant(layoutVariant)
{
    // The layout's own parameters: the message boxes' point size.
    if (mpApp != nullptr)
        mpApp->GetOrSet("FONT_SZ_MSG_BOX", "25", "Message box font size", "Font size of the message boxes [5..100]",
                        15 | (4 << 4), true);
    const std::string resources = MyUtils::GetResourcePath();
    const double scale = static_cast<double>(width) / 1920.0;
    // Sizes are given for a width of 1920 and rounded to the nearest pixel: at 1024, S(96) is 51.2
    // and becomes 51, S(50) is 26.7 and becomes 27. Heights scale by the width as well.
    auto S = [&](int v) { return static_cast<int>(v * scale + 0.5); };
    try {
        // The minimum sizes keep text legible on small panels. If loading throws, a font that was
        // not made stays null, which is why the uses below check before setting it.
        mpBigFont = std::make_unique<gcn::SDLTrueTypeFont>(resources + "AppFontBold.ttf", std::max(12, S(30)));
        mpSmallFont = std::make_unique<gcn::SDLTrueTypeFont>(resources + "AppFont.ttf", std::max(10, S(20)));
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "Bottom panel fonts: %s", e.what());
    }
    auto label = [&](const std::string& text, int lx, int ly, int lw, int lh, gcn::Font* font, gcn::Color colour) {
        auto* l = new TStyleLabel(text, colour);
        l->setPosition(lx, ly);
        l->setSize(lw, lh);
        if (font != nullptr)
            l->setFont(font);
        l->setAlignment(gcn::Graphics::LEFT);
        add(l);
        // Adding a widget to the panel does not hand over ownership, so each one is also put in
        // this list, which deletes it in the destructor.
        mOwned.emplace_back(l);
        return l;
    };
    // The layout's board, a module of its own from here on, drawn under the panel's widgets.
    if (mpApp != nullptr) {
        mpBoardModule = layouts::MakeBoardModule(layoutVariant, width, height);
        if (mpBoardModule != nullptr) {
            // Static because its address is handed to the module, so it stays valid after the
            // constructor returns.
            static int loadNow = 1;
            if (mpBoardModule->Register(mpApp, "BoardGraphics1", &loadNow, -1) != 0)
                Logf(LOG_ERROR, 0, "Bottom panel: the board module did not load");
            if (auto* board = dynamic_cast<TBoardGraphics*>(mpBoardModule)) {
                const SDL_Rect area = board->GetBoardRect();
                mpBoardView = new layouts::TBoardView(board);
                // The board's rectangle is in screen coordinates and a child's position is
                // relative to the panel, hence the subtraction: a board at 449 in a panel at 100
                // is placed at 349.
                mpBoardView->setPosition(area.x - x, area.y - y);
                mpBoardView->setSize(area.w, area.h);
                mpBoardView->addMouseListener(this);
                add(mpBoardView);
                mOwned.emplace_back(mpBoardView);
                mpBoardPanel = mpBoardView;
            }
        }
    }
    // A board with a racetrack gets the view button, which switches between the two views.
    auto* boardGraphics = dynamic_cast<TBoardGraphics*>(mpBoardModule);
    // The first track button serves as the test for a racetrack; a board that makes none gets no
    // view button.
    if (boardGraphics != nullptr && boardGraphics->GetTrackButton(0) != nullptr) {
        auto* view = new gcn::Button("TABLE / RACETRACK");
        view->setActionEventId("btnTrackView");
        view->setSize(S(300), S(56));
        view->setPosition(width - S(340), boardGraphics->GetBoardRect().y - y - S(70));
        view->addActionListener(this);
        add(view);
        mOwned.emplace_back(view);
        mpTrackViewButton = view;
    }
    // The layout's statistics window over the whole panel, and its button beside the view button.
    mpStatistics = layouts::MakeStatisticsFrame(layoutVariant, this, width, height);
    if (mpStatistics) {
        // A plain pointer for the base class; mpStatistics remains the owner.
        mpStatisticsFrame = mpStatistics.get();
        auto* statistics = new gcn::Button("STATISTICS");
        statistics->setActionEventId("btnStatistics");
        statistics->setSize(S(300), S(56));
        // Without a board there is no upper edge to sit above, so the middle of the panel is used
        // instead.
        const int top = boardGraphics != nullptr ? boardGraphics->GetBoardRect().y - y : height / 2;
        // At 1920 the button spans from 660 to 360 pixels off the right edge, which leaves 20
        // before the view button at 340.
        statistics->setPosition(width - S(660), top - S(70));
        statistics->addActionListener(this);
        add(statistics);
        mOwned.emplace_back(statistics);
        mpStatisticsButton = statistics;
    }
    const gcn::Color gold(240, 210, 90, 255), white(255, 255, 255, 255);
    const int stripTop = height - S(190);
    label("CREDIT", S(40), stripTop, S(300), S(30), mpSmallFont.get(), gold);
    mpCreditLabel = label("0", S(40), stripTop + S(32), S(360), S(44), mpBigFont.get(), white);
    label("BET", S(40), stripTop + S(90), S(300), S(30), mpSmallFont.get(), gold);
    mpBetLabel = label("0", S(40), stripTop + S(122), S(360), S(44), mpBigFont.get(), white);
    label("WIN", width - S(400), stripTop, S(300), S(30), mpSmallFont.get(), gold);
    mpWinLabel = label("0", width - S(400), stripTop + S(32), S(360), S(44), mpBigFont.get(), white);
    // The state line and the last numbers stay under the board (a layout's own board may reach
    // further down than the table board); over it when the board reaches the screen's bottom.
    const int boardBottom = mpBoardView != nullptr ? mpBoardView->getY() + mpBoardView->getHeight() : 0;
    // The line and the numbers need about 120 pixels at full scale. In a panel 1080 high, a board
    // ending at 1000 leaves too little room, so they move to 124 above the board's top, but not
    // above 0.
    const bool overBoard = mpBoardView != nullptr && boardBottom + S(120) > height;
    // When there is room below, the line sits 8 under the board and no higher than 660: a board
    // ending at 900 puts it at 908, one ending at 600 leaves it at 660.
    const int stateY = overBoard ? std::max(0, mpBoardView->getY() - S(124)) : std::max(S(660), boardBottom + S(8));
    mpStateLabel = label("", S(449), stateY, S(1021), S(50), mpBigFont.get(), gold);
    mpStateLabel->setAlignment(gcn::Graphics::CENTER);

    const int chipSize = S(96);
    // The width counted includes a gap after the last chip, so the visible row sits half a gap, 8
    // pixels at 1920, left of the exact centre.
    const int chipsLeft = (width - kChips * (chipSize + S(16))) / 2;
    for (int i = 0; i < kChips; ++i) {
        auto* chip = new layouts::TChipButton(ChipId(i), kChipColours[i], chipSize);
        chip->setPosition(chipsLeft + i * (chipSize + S(16)), height - chipSize - S(40));
        if (mpSmallFont)
            chip->setFont(mpSmallFont.get());
        chip->addActionListener(this);
        add(chip);
        mOwned.emplace_back(chip);
        // Two arrays point to the same chip: mpChips for the calls specific to this chip class,
        // mpChipButtons for the base class.
        mpChips[i] = chip;
        mpChipButtons[i] = chip;
    }
    // Index 0 is the chip for which mousePressed passes true to PlaceChipAt, so it carries a mark
    // to set it apart from the others.
    mpChips[0]->SetMark("X");

    // The help pictures, as every layout's "btnHelp" opens them.
    auto* help = new gcn::Button("HELP");
    help->setActionEventId("btnHelp");
    help->setPosition(width - S(580), height - S(80));
    help->setSize(S(160), S(50));
    help->addActionListener(this);
    add(help);
    mOwned.emplace_back(help);
    auto* mute = new gcn::Button("SOUND");
    mute->setActionEventId("btnMute");
    mute->setPosition(width - S(400), height - S(80));
    mute->setSize(S(160), S(50));
    mute->addActionListener(this);
    add(mute);
    mOwned.emplace_back(mute);
    mpMuteButton = mute;
    auto* lock = new gcn::Button("LOCK");
    lock->setActionEventId("btnLock");
    lock->setPosition(width - S(220), height - S(80));
    lock->setSize(S(160), S(50));
    lock->addActionListener(this);
    add(lock);
    mOwned.emplace_back(lock);

    mpLastNumbers = new layouts::TLastNumbersBar(S(48));
    mpLastNumbers->setPosition(S(142), stateY + S(8));
    if (mpSmallFont)
        mpLastNumbers->setFont(mpSmallFont.get());
    add(mpLastNumbers);
    mOwned.emplace_back(mpLastNumbers);

    // Covers the whole panel and is made after the other widgets; the half transparent black
    // leaves them visible beneath it.
    mpLockOverlay = new TStyleContainer(this, 0, 0, width, height, nullptr);
    mpLockOverlay->setBackgroundColor(gcn::Color(0, 0, 0, 170));
    mpLockOverlay->setOpaque(true);
    auto* locked = new TStyleLabel("STATION LOCKED", gcn::Color(255, 80, 80, 255));
    if (mpBigFont)
        locked->setFont(mpBigFont.get());
    locked->setSize(width, S(60));
    locked->setPosition(0, height / 2 - S(30));
    locked->setAlignment(gcn::Graphics::CENTER);
    // The label belongs to the overlay and not to the panel, which matters when the widgets are
    // detached in the destructor.
    mpLockOverlay->add(locked);
    mOwned.emplace_back(locked);
    mpLockOverlay->setVisible(false);
    mOwned.emplace_back(mpLockOverlay);

    addMouseListener(this);

    RefreshChipButtons("", nullptr);
    // Starts on the second chip, btnChip2, since index 0 is the marked one.
    SelectChip(1);
    if (mpStatistics)
        RefreshWinNumberHistory(true, true);
}

TTableBottomPanel::~TTableBottomPanel()
{
    // The panel listens to itself and to the board view, and both registrations end before any
    // widget is deleted.
    removeMouseListener(this);
    if (mpBoardView != nullptr)
        mpBoardView->removeMouseListener(this);
    // The base class's pointer is cleared before the window it refers to is destroyed.
    mpStatisticsFrame = nullptr;
    if (mpStatistics && mpStatistics->getParent() == this)
        remove(mpStatistics.get());
    mpStatistics.reset();
    for (auto& widget : mOwned) {
        // Widgets whose parent is not the panel are passed over here; the overlay's label is one
        // of them.
        if (widget->getParent() == this)
            remove(widget.get());
    }
    // Detaches the label from the overlay while both still exist, so neither refers to the other
    // when they are deleted.
    if (mpLockOverlay != nullptr)
        mpLockOverlay->clear();
    // Children before their containers: the overlay's label goes first.
    for (auto it = mOwned.rbegin(); it != mOwned.rend(); ++it)
        it->reset();
    mOwned.clear();
    mpLockOverlay = nullptr;
}

bool TTableBottomPanel::IsAfterGameDone()
{
    // True once the wins have been on show for the full display time: shown at tick 5000 with a
    // display time of 3000, it holds from 8000 on. It turns false again when the next bets open.
    return mRoundShown && MyUtils::GetTicks() - mRoundShownAt >= kWinDisplayMs;
}

// Returns true when the press has been dealt with, and the caller then stops. The open and close
// ids are tested before the visibility check, because the open button has to work while the window
// is hidden.
bool TTableBottomPanel::RouteToStatistics(const gcn::ActionEvent& event)
{
    if (!mpStatistics)
        return false;
    const std::string& id = event.getId();
    if (id == "btnStatistics") {
        // Raised above its siblings before it is toggled, so it is not opened beneath widgets
        // added later.
        mpStatistics->requestMoveToTop();
        mpStatistics->Toggle();
        return true;
    }
    if (id == "btnCloseStatistics") {
        // Only closes: a close press never opens the window.
        mpStatistics->requestMoveToBottom();
        if (mpStatistics->IsShown())
            mpStatistics->Toggle();
        return true;
    }
    // While the window is visible, every other usable id goes to it and not to the panel, so a
    // press on btnChip2 does not select a chip then. Empty and disabled ids are left to the panel.
    if (!mpStatistics->isVisible() || id.empty() || id == stylecomp::kDisabledActionId)
        return false;
    mpStatistics->action(event);
    return true;
}

void TTableBottomPanel::action(const gcn::ActionEvent& event)
{
    // Has to come first, as an open window takes over presses the code below would otherwise act
    // on.
    if (RouteToStatistics(event))
        return;
    const std::string& id = event.getId();
    for (int i = 0; i < kChips; ++i) {
        if (id == ChipId(i)) {
            SelectChip(i);
            if (mpApp != nullptr)
                mpApp->PlaySound("chip_select.wav", 0);
            return;
        }
    }
    if (id == "btnMute") {
        ToggleMute();
        // The caption is chosen after the toggle, so it shows the new state: nonzero reads SOUND
        // and zero reads MUTED.
        if (auto* button = dynamic_cast<gcn::Button*>(mpMuteButton))
            button->setCaption(mMuteState != 0 ? "SOUND" : "MUTED");
        return;
    }
    if (id == "btnLock") {
        ToggleLock();
        return;
    }
    if (id == "btnHelp") {
        if (mpApp != nullptr)
            mpApp->PostAction("ShowHelp", nullptr, wsfwk_sdl2::AHT_ANY);
        return;
    }
    if (id == "btnTrackView") {
        // The board switches on the draw thread (3: the other view).
        if (mpApp != nullptr)
            mpApp->PostAction("ToggleTrackMode", reinterpret_cast<void*>(intptr_t{3}), wsfwk_sdl2::AHT_ANY);
        return;
    }
    // Ids not matched above belong to the base class; a new button of this panel has to be handled
    // before this call.
    TBottomPanel::action(event);
}

void TTableBottomPanel::OnChipSelected(int index)
{
    // The index is used without a range check, so callers must pass one from 0 to kChips - 1.
    Logf(LOG_INFO, 0, "Player screen: chip %d selected (%lld)", index, static_cast<long long>(mChipValues[index]));
    // The base has told the board and the game client already.
    for (int i = 0; i < kChips; ++i)
        if (mpChips[i] != nullptr)
            mpChips[i]->SetSelected(i == index);
}

void TTableBottomPanel::mousePressed(gcn::MouseEvent& event)
{
    // Presses that began on another widget, such as a chip or a button, are not bets and are
    // ignored.
    if (event.getSource() != this && event.getSource() != mpBoardView)
        return;
    if (mpApp != nullptr && mpApp->FindModule("Playboard1") != nullptr)
        return;   // the play board takes the touches on the board
    int ax = 0, ay = 0;
    // Event positions are relative to the widget pressed. With the board view at 449, 120 on the
    // screen, a press at 10, 20 inside it becomes 459, 140.
    static_cast<gcn::Widget*>(event.getSource())->getAbsolutePosition(ax, ay);
    layouts::PlaceChipAt(mpApp, ax + event.getX(), ay + event.getY(), mSelectedChip == 0);
}

void TTableBottomPanel::SetStateText(const std::string& text)
{
    if (mpStateLabel != nullptr)
        mpStateLabel->SetText(text, 0);
    // What the player sees, also in the log (and the service console).
    Logf(LOG_INFO, 0, "Player screen: %s", text.c_str());
}

void TTableBottomPanel::SetStateLineShown(bool shown)
{
    // Returns when nothing changes, so repeated calls with the same value do not fill the log.
    if (mpStateLabel == nullptr || mpStateLabel->isVisible() == shown)
        return;
    mpStateLabel->setVisible(shown);
    Logf(LOG_INFO, 0, "Player screen: state line %s", shown ? "shown" : "hidden under a status box");
}

bool TTableBottomPanel::IsStateLineShown() const { return mpStateLabel != nullptr && mpStateLabel->isVisible(); }

void TTableBottomPanel::OnBetsOpen()
{
    // Ends the previous round's state: IsAfterGameDone is false until wins are shown again, and
    // the cleared win reaches its label at the next RefreshAmounts.
    mRoundShown = false;
    mLastWin = 0;
    SetStateText("PLACE YOUR BETS");
    RefreshChipButtons("", nullptr);
    for (auto* chip : mpChips)
        if (chip != nullptr)
            chip->setEnabled(true);
}

void TTableBottomPanel::OnBetsClosed()
{
    // The base class closes first; after that the chips are disabled, and they stay so until
    // OnBetsOpen enables them.
    TBottomPanel::OnBetsClosed();
    SetStateText("NO MORE BETS");
    for (auto* chip : mpChips)
        if (chip != nullptr)
            chip->setEnabled(false);
}

void TTableBottomPanel::OnWinNumber(const std::string& /*name*/, void* value)
{
    const auto number = static_cast<int32_t>(ValueOf(value));
    // Accepted values are 0 to 37, where 37 stands for 00. Anything else, such as -1, changes
    // neither the last numbers nor the state line.
    if (number < 0 || number > 37)
        return;
    if (mpLastNumbers != nullptr)
        mpLastNumbers->Push(number);
    // Colour 1 is red, 0 is black and every other value reads as green. The number 14 thus gives
    // NUMBER 14 RED, and 37 is written as 00.
    const int colour = GetNumberColor(number);
    SetStateText("NUMBER " + std::string(number == 37 ? "00" : std::to_string(number)) +
                 (colour == 1 ? " RED" : colour == 0 ? " BLACK" : " GREEN"));
}

void TTableBottomPanel::OnWinsCalculated(const std::string& /*name*/, void* /*value*/)
{
    // The action carries the winning number; the win itself is the game client's once paid.
}

void TTableBottomPanel::OnWinsShown()
{
    TBottomPanel::OnWinsShown();
    // This client type reports its last win directly; with any other client the won credit is
    // taken. Without a client the win keeps its previous value.
    if (auto* client = dynamic_cast<TRaravizeClient*>(mpGameClient))
        mLastWin = client->GetLastWin();
    else if (mpGameClient != nullptr)
        mLastWin = mpGameClient->GetWonCredit();
    // Adds to the line OnWinNumber wrote, so NUMBER 14 RED stays readable in front of the win. A
    // round without a win leaves the line as it is.
    if (mLastWin > 0)
        SetStateText(GetStateText() + "  -  YOU WIN " + AmountText(mLastWin));
    // Starts the display time that IsAfterGameDone measures.
    mRoundShown = true;
    mRoundShownAt = MyUtils::GetTicks();
}

void TTableBottomPanel::OnClientLock()
{
    TBottomPanel::OnClientLock();
}

void TTableBottomPanel::OnClientUnlock() { TBottomPanel::OnClientUnlock(); }

void TTableBottomPanel::RefreshAmounts()
{
    if (mpGameClient == nullptr)
        return;
    TBalanceManager* balance = mpGameClient->GetBalanceManager();
    // While the credit is held, the amount already on screen stays: with 500 shown and a balance
    // of 700, the label keeps 500 until the hold ends. A negative mShownCredit means there is no
    // amount to keep, so the balance is read even then. Without a balance manager the credit is 0.
    const int64_t credit =
        mCreditHeld && mShownCredit >= 0 ? mShownCredit : balance != nullptr ? balance->GetCredits().Sum() : 0;
    // The caption is compared first, so a label is only rewritten when its text differs, although
    // this runs on every pass of logic.
    if (mpCreditLabel != nullptr && mpCreditLabel->getCaption() != AmountText(credit))
        mpCreditLabel->SetText(AmountText(credit), 0);
    const std::string bet = AmountText(mpGameClient->GetBetCredit());
    if (mpBetLabel != nullptr && mpBetLabel->getCaption() != bet)
        mpBetLabel->SetText(bet, 0);
    const std::string win = AmountText(mLastWin);
    if (mpWinLabel != nullptr && mpWinLabel->getCaption() != win)
        mpWinLabel->SetText(win, 0);
    // Remembers the amounts shown, so the log gets one line per change. The stored credit is also
    // the value a later hold keeps on screen.
    if (credit != mShownCredit || mpGameClient->GetBetCredit() != mShownBet) {
        mShownCredit = credit;
        mShownBet = mpGameClient->GetBetCredit();
        Logf(LOG_INFO, 0, "Player screen: credit %s, bet %s", AmountText(credit).c_str(),
             AmountText(mShownBet).c_str());
    }
}

void TTableBottomPanel::logic()
{
    // Amounts are brought up to date before the base class's own step runs.
    RefreshAmounts();
    TBottomPanel::logic();
}

std::string TTableBottomPanel::GetCreditText() const { return mpCreditLabel != nullptr ? mpCreditLabel->getCaption() : ""; }
std::string TTableBottomPanel::GetBetText() const { return mpBetLabel != nullptr ? mpBetLabel->getCaption() : ""; }
std::string TTableBottomPanel::GetWinText() const { return mpWinLabel != nullptr ? mpWinLabel->getCaption() : ""; }
std::string TTableBottomPanel::GetStateText() const { return mpStateLabel != nullptr ? mpStateLabel->getCaption() : ""; }

std::vector<int32_t> TTableBottomPanel::GetLastNumbers() const
{
    // The caller gets its own copy, empty if there is no bar, so later numbers do not change it.
    return mpLastNumbers != nullptr ? mpLastNumbers->GetNumbers() : std::vector<int32_t>{};
}

void TTableBottomPanel::GetChipButtonCentre(int index, int* x, int* y) const
{
    *x = *y = -1;
    // For an index outside the chips, or a chip not made, both results stay at -1. Otherwise they
    // are screen coordinates, with halves rounded down: a chip at 100 with a width of 51 has its
    // centre at 125.
    if (index < 0 || index >= kChips || mpChips[index] == nullptr)
        return;
    int ax = 0, ay = 0;
    mpChips[index]->getAbsolutePosition(ax, ay);
    *x = ax + mpChips[index]->getWidth() / 2;
    *y = ay + mpChips[index]->getHeight() / 2;
}
