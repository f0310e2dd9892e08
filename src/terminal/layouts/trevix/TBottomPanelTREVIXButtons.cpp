// The TREVIX player screen's button groups up to the stake labels: the ten control buttons, the
// special-bet buttons of both views, undo, cash-out, crown, the wide-bet radios and the labels of
// the credit value and the table limits.
#include "layouts/trevix/TBottomPanelTREVIX.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/TBetStake.h"
#include "game/client/TAnyGameClient.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"
#include "layouts/trevix/TrevixCaptions.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"

#include <guichan/graphics.hpp>

namespace {

// Builds the buttons and labels of the TREVIX player screen at fixed screen coordinates and keeps
// them in the panel's members. A caption is fetched by message number with an English default,
// changed in case, split over two lines where the button has them, and handed to a factory.
// Buttons that lie on the table are moved to the board panel, while the racetrack's own buttons
// and the wide-bet radios start hidden until the view switch shows them. Each widget made is also
// recorded in mMade. Dispatch compares button ids as text, so an id that it handles must be
// changed in both places.
constexpr int kButtonMask = 15 | (4 << 4);
// The minimum-bet line: the straight-up minimum and those of the bet types above it.
constexpr int kMinBetWidth = 300;
const gcn::Color kWhite(255, 255, 255, 255);
const gcn::Color kLabelGrey(0xDC, 0xDC, 0xDC, 255);

// Asks the application for a numeric setting. The text def serves twice: as the default handed to
// GetOrSet and, through atol, as the number returned when there is no application or no parameter,
// so "0" gives 0 on both paths.
int64_t ButtonParam(const char* key, const char* def, const char* caption, const char* description)
{
    wsfwk_sdl2::TAppParam* p =
        gApplication != nullptr ? gApplication->GetOrSet(key, def, caption, description, kButtonMask, true) : nullptr;
    return p != nullptr ? p->AsInt(std::atol(def)) : std::atol(def);
}

// What every button of these groups gets after its factory: the caption drawn where it lies.
void NoTextShift(TStyleButton2* button)
{
    button->mPressShiftX = 0;
    button->mPressShiftY = 0;
}

} // namespace

// Makes one button and, when onBoard is set and a board panel exists, moves it there. x and y are
// always screen coordinates: with a board at y 200, a button asked for at 723 lands at 523 inside
// the board. Without a board the button stays on this panel at the same screen place.
TStyleButton2* TBottomPanelTREVIX::ScreenButton(bool onBoard, const std::string& id, const std::string& caption,
                                                const std::string& line2, int x, int y, int w, int h,
                                                gcn::SDLTrueTypeFont* font, int dx, int dy)
{
    TStyleButton2* button = AddScreenButton(id, caption, x, y, w, h, line2, font, dx, dy, kWhite, 1);
    if (onBoard && mpBoard) {
        // Cut from the skin at the screen rectangle, then set on the board panel at its own place;
        // the presses still reach this panel.
        remove(button);
        mpBoard->add(button, x - mpBoard->getX(), y - mpBoard->getY());
    }
    // Recorded after the move, so a button appears once in mMade whichever panel holds it.
    mMade.push_back(button);
    return button;
}

// Makes the control buttons of both views and reads the two settings that switch the lock and the
// cash-out off. Repeat and the view button exist twice, once for each view, and each pair shares
// an id, so a press is handled alike whichever twin is on screen.
void TBottomPanelTREVIX::MakeControlButtons()
{
    // Lower-cases before splitting, so both halves of the caption come out in the same case.
    auto split = [this](int32_t id, const char* text) {
        return trevix::SplitCaption(MyUtils::ToLower(Message(id, text)));
    };

    // The lock has no caption, only its picture, and the same picture serves the normal and the
    // pressed state.
    btnLock = ScreenButton(false, "btnLock", "", "", 1199, 134, 68, 68, GetFont(App14));
    btnLock->SetImageNormal(Picture("Lock_Button.png"));
    btnLock->SetImagePressed(Picture("Lock_Button.png"));
    btnLock->SetImageHighlight(nullptr);
    btnLock->SetImageDisabled(nullptr);
    btnLock->SetImagePosition(25, 33);
    NoTextShift(btnLock);
    mLockButtonDisabled = ButtonParam("LOCK_BUTTON_DISABLED", "0", "Is Lock Button(inPlayerGUI) Disabled",
                                   "Can the player lock the playstation.");

    btnDenomi = ScreenButton(false, "btnDenomi", "0.05", "", 6, 7, 84, 49, GetFont(Bold15));
    // Replaces the "0.05" given to the factory with the real amount, which depends on the credit
    // mode and the stake.
    btnDenomi->SetCaption(DenominationText(), 0);
    btnDenomi->mClickSound.clear();
    btnDenomi->setVisible(mAllowDenominationSelect != 0);
    NoTextShift(btnDenomi);

    auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages);
    btnLang = ScreenButton(false, "btnLang", "", "", 8, 158, 80, 43, nullptr);
    // Without a language module the button gets -1, as there is no current language to take.
    btnLang->mLanguage = lang != nullptr ? lang->GetCurrentLanguage() : -1;
    btnLang->SetCaption(Message(3, "SELECT LANGUAGE"), 0);
    NoTextShift(btnLang);

    auto help = split(677, "Help");
    btnHelp = ScreenButton(false, "btnHelp", help.first, help.second, 1192, 7, 80, 49, GetFont(App14));
    btnHelp->mClickSound = "menu_select.wav";
    btnHelp->mTwoLines = true;
    NoTextShift(btnHelp);
    mpHelpButton = btnHelp;

    auto repeat = split(696, "Repeat Add");
    btnRepeat = ScreenButton(true, "btnRepeat", repeat.first, repeat.second, 1180, 723, 90, 94, GetFont(Bold14), 0, 3);
    btnRepeat->mClickSound.clear();
    btnRepeat->mTwoLines = true;
    NoTextShift(btnRepeat);
    // Dispatch measures its 200 ms gate against a second repeat from this tick.
    mLastRepeatTick = 0;

    auto clear = split(695, "Delete");
    btnClear = ScreenButton(true, "btnClear", clear.first, clear.second, 1180, 817, 90, 94, GetFont(Bold14), 0, -3);
    btnClear->mClickSound.clear();
    btnClear->mTwoLines = true;
    NoTextShift(btnClear);
    // Clear and undo carry tag 2, the racetrack's own buttons tag 1. The view switch names neither
    // clear nor undo, so it leaves their visibility alone.
    btnClear->SetViewTag(2);

    auto neighb = split(694, "Neighbours");
    btnNeighb = ScreenButton(false, "btnNeighb", neighb.first, neighb.second, 550, 925, 90, 90, GetFont(App14));
    btnNeighb->mClickSound.clear();
    btnNeighb->mTwoLines = true;
    NoTextShift(btnNeighb);

    auto track = split(697, "Track view");
    btnTrack = ScreenButton(true, "btnTrack", track.first, track.second, 10, 723, 90, 94, GetFont(Bold14));
    btnTrack->mClickSound.clear();
    btnTrack->mTwoLines = true;
    NoTextShift(btnTrack);

    // The racetrack view's twins: pictures of their own, hidden until the view changes.
    auto twin = [this](const char* id, const std::pair<std::string, std::string>& caption, int x, int dy,
                       const char* picture) {
        // The id is that of the board's button, not one of its own: Dispatch then needs no
        // separate case for the twin.
        TStyleButton2* b = ScreenButton(true, id, caption.first, caption.second, x, 721, 94, 98, GetFont(Bold14), 0, dy);
        const std::string base(picture);
        // The picture name is the base plus a letter, so "MesaButton" gives MesaButtonN.png for
        // both normal and highlight, MesaButtonH.png for pressed and MesaButtonD.png for disabled.
        b->SetImageHighlight(Picture(base + "N.png"));
        b->SetImagePressed(Picture(base + "H.png"));
        b->SetImageNormal(Picture(base + "N.png"));
        b->SetImageDisabled(Picture(base + "D.png"));
        b->mClickSound.clear();
        b->mTwoLines = true;
        // OnTableTrackToggle shows the twins and OnTableTrackFinish hides them again once the
        // board view is back.
        b->setVisible(false);
        NoTextShift(b);
        b->SetViewTag(1);
        return b;
    };
    btnRepeatTrack = twin("btnRepeat", repeat, 1178, 3, "RepetirButton");
    btnTrackTrack = twin("btnTrack", split(698, "Table View"), 8, 0, "MesaButton");

    // The value has three cases, not two: CashOutAllowed and PayPressed refuse at 1, while
    // PayPressed opens the pay-out panel at 0 and starts the pay-out directly at 2.
    mPayoutButtonDisabled = ButtonParam("PAYOUT_BUTTON_DISABLED", "0", "Is Payout(inPlayerGUI) Disabled",
                                     "Is the payout button disabled. 0-ON with confirmation, 1-OFF, 2-ON without confirmation.");
}

// Gives the amount for the denomination button with the currency behind it. Below mode 2 it is the
// worth of one virtual credit, from mode 2 on the worth of the stake's minimum, with 0 when there
// is no stake. Without a game client the number is used unconverted, so a minimum of 5 goes to
// MoneyText as 5. The currency is added after the lower-casing and keeps its own case.
std::string TBottomPanelTREVIX::DenominationText() const
{
    const int64_t mode = mpCreditSelect ? mpCreditSelect->mMode : 0;
    int64_t credits = mpGameClient != nullptr ? mpGameClient->FromVirtualCredits(1) : 1;
    if (mode >= 2) {
        TBetStake* stake = CurrentStake();
        const int64_t minimum = stake != nullptr ? static_cast<int64_t>(stake->GetMinimal(1)) : 0;
        credits = mpGameClient != nullptr ? mpGameClient->FromVirtualCredits(minimum) : minimum;
    }
    return MyUtils::ToLower(MoneyText(credits)) + " " + GetCurrency();
}

// Makes the special-bet buttons twice: for the bottom row of the screen and, hidden, for the
// racetrack. The wheel decides the set, since a double-zero wheel has other games, places and line
// counts. The members are filled in both cases, so the view switch can use the same list for
// either wheel.
void TBottomPanelTREVIX::MakeSpecialButtons()
{
    auto screen = [this](const char* id, int x, int32_t textId, const char* text) {
        auto caption = trevix::SplitCaption(MyUtils::ToLower(Message(textId, text)));
        TStyleButton2* b = ScreenButton(false, id, caption.first, caption.second, x, 925, 90, 90, GetFont(App14));
        b->mClickSound.clear();
        b->mTwoLines = true;
        NoTextShift(b);
        return b;
    };
    // Tells the track helper whether a caption is split over two lines or kept whole on one.
    enum class Lines { One, Split };
    auto track = [this](const char* id, int x, int y, int w, int h, int32_t textId, const char* text, Lines lines,
                        int alignment) {
        const std::string upper = MyUtils::ToUpper(Message(textId, text));
        const auto caption =
            lines == Lines::Split ? trevix::SplitCaption(upper) : std::pair<std::string, std::string>(upper, "");
        // Goes through the track factory instead of ScreenButton, so the move to the board and the
        // entry in mMade are repeated here.
        TStyleButton2* b = AddTrackButton(id, caption.first, x, y, w, h, caption.second, GetFont(App18), 0, 0, kWhite, 1);
        if (mpBoard) {
            remove(b);
            mpBoard->add(b, x - mpBoard->getX(), y - mpBoard->getY());
        }
        mMade.push_back(b);
        b->mClickSound.clear();
        b->mTwoLines = lines == Lines::Split;
        b->setVisible(false);
        NoTextShift(b);
        b->setAlignment(static_cast<gcn::Graphics::Alignment>(alignment));
        b->SetViewTag(1);
        // With the four pictures removed the button carries no image of its own in any state; its
        // caption and alignment are what place it on the racetrack.
        b->SetImageNormal(nullptr);
        b->SetImagePressed(nullptr);
        b->SetImageDisabled(nullptr);
        b->SetImageHighlight(nullptr);
        return b;
    };
    constexpr int kLeft = gcn::Graphics::LEFT, kCentre = gcn::Graphics::CENTER, kRight = gcn::Graphics::RIGHT;

    // Single zero: five buttons, each 90 wide, fill the row from x 10 to 460. The wide-bet radios
    // use the same five places, which is why the two sets trade visibility with the view.
    if (!IsDoubleZero()) {
        btnZerroGame = screen("btnZerroGame", 370, 688, "Zero game");
        btnBigSeries = screen("btnBigSeries", 100, 689, "Big series");
        btnOrphans1 = screen("btnOrphans1", 280, 690, "Orphans plain");
        btnOrphans = screen("btnOrphans", 190, 691, "Orphans cheval");
        btnSeries58 = screen("btnSeries58", 10, 692, "Serie 5/8");
        btnZeroGameTrack = track("btnZeroGameTrack", 463, 533, 211, 29, 688, "Zero game", Lines::One, kCentre);
        btnBigSeriesTrack = track("btnBigSeriesTrack", 264, 534, 115, 49, 689, "Big series", Lines::Split, kLeft);
        btnOrphansTrackPlain =
            track("btnOrphansTrackPlain", 256, 684, 115, 49, 690, "Orphans plain", Lines::Split, kLeft);
        btnOrphansTrackCheval =
            track("btnOrphansTrackCheval", 945, 594, 109, 53, 691, "Orphans cheval", Lines::Split, kRight);
        btnSeries58Track = track("btnSeries58Track", 612, 704, 211, 29, 692, "Serie 5/8", Lines::One, kCentre);
        return;
    }
    // A double-zero wheel: the zero-game members stand for the double-zero game's buttons.
    // 1715 is asked for with one default only ("Zero Game"), so that the stored text does not
    // depend on which of the two buttons asked first.
    btnSeries58 = screen("btnSeries58", 10, 1715, "Zero Game");
    // The ids stay those of the single-zero games, so Dispatch still calls Series58 for the zero
    // game and BigSeries for the double-zero game.
    btnBigSeries = screen("btnBigSeries", 100, 1716, "Double Zero Game");
    // Two members now point to one widget. Code that walks the members meets it twice, which does
    // no harm for setting visibility but would for deleting or adding.
    btnZerroGame = btnBigSeries;
    btnOrphans1 = screen("btnOrphans1", 280, 690, "Orphans plain");
    btnOrphans = screen("btnOrphans", 190, 691, "Orphans cheval");
    btnBigSeriesTrack = track("btnBigSeriesTrack", 528, 698, 226, 28, 1716, "Double Zero Game", Lines::One, kCentre);
    btnZeroGameTrack = btnBigSeriesTrack;
    btnOrphansTrackPlain = track("btnOrphansTrackPlain", 231, 619, 200, 28, 690, "Orphans plain", Lines::One, kLeft);
    btnOrphansTrackCheval =
        track("btnOrphansTrackCheval", 848, 619, 200, 28, 691, "Orphans cheval", Lines::One, kRight);
    btnSeries58Track = track("btnSeries58Track", 528, 546, 226, 28, 1715, "Zero Game", Lines::One, kCentre);
}

// Makes undo, cash-out, crown, the wide-bet radios and the three stake labels. The labels read the
// game client and the current stake, and are written again when the stake, the denomination or the
// language changes.
void TBottomPanelTREVIX::MakeStakeGroup()
{
    auto lower = [this](int32_t id, const char* text) {
        return trevix::SplitCaption(MyUtils::ToLower(Message(id, text)));
    };
    auto undo = lower(1714, "Undo");
    btnUndo = ScreenButton(true, "btnUndo", undo.first, undo.second, 10, 817, 90, 94, GetFont(Bold14), 0, 10);
    btnUndo->mClickSound.clear();
    btnUndo->mTwoLines = true;
    NoTextShift(btnUndo);
    btnUndo->SetViewTag(2);

    // The whole text is kept beside its halves because the choice of font is made on the unsplit
    // caption: a long one gets Bold14, a shorter one Bold20.
    const std::string payText = MyUtils::ToUpper(Message(717, "Cash Out"));
    auto pay = trevix::SplitCaption(payText);
    btnPay = ScreenButton(false, "btnPay", pay.first, pay.second, 6, 60, 83, 94,
                          GetFont(trevix::PayCaptionIsLong(payText) ? Bold14 : Bold20));
    btnPay->mTwoLines = true;
    NoTextShift(btnPay);

    auto crown = lower(693, "Crown");
    btnMax = ScreenButton(false, "btnMax", crown.first, crown.second, 460, 925, 90, 90, GetFont(App14));
    btnMax->mClickSound.clear();
    btnMax->mTwoLines = true;
    NoTextShift(btnMax);

    // One wide-bet radio: its id, its x position, and the message number with the default text of
    // its caption.
    struct Wide {
        const char* id;
        int x;
        int32_t textId;
        const char* text;
    };
    static const Wide kWide[] = {{"btnWideBet0", 10, 1701, "+0"},
                                 {"btnWideBet1", 100, 1702, "+1"},
                                 {"btnWideBet2", 190, 1703, "+2"},
                                 {"btnWideBet4", 280, 1704, "+4"},
                                 {"btnWideBet6", 370, 1705, "+6"}};
    // The index is the place in the row, not the width: "+4" has index 3. The tables in Dispatch,
    // SetCaptions and OnTableTrackToggle follow the same order, so a row added or moved here must
    // be changed there as well.
    for (size_t i = 0; i < std::size(kWide); ++i) {
        const Wide& w = kWide[i];
        TStyleRadioButton* r = AddTrackRadioButton(w.id, MyUtils::ToLower(Message(w.textId, w.text)), "grpWideBets",
                                                   w.x, 925, 90, 90, nullptr, 0, 0, kWhite, 1);
        r->setVisible(false);
        mMade.push_back(r);
        btnWideBet[i] = r;
    }
    // "+0" starts selected, so a first switch to the racetrack sets a lateral width of 0 unless
    // another radio has been chosen before.
    btnWideBet[0]->SetSelected(true);

    auto label = [this](const std::string& text, int x, int y, int alignment) {
        TStyleLabel* l = AddLabel(text, x, y, 159, 13, kLabelGrey);
        l->setAlignment(static_cast<gcn::Graphics::Alignment>(alignment));
        l->setVisible(true);
        l->setFont(GetFont(App11));
        mMade.push_back(l);
        return l;
    };
    const int64_t one = mpGameClient != nullptr ? mpGameClient->FromVirtualCredits(1) : 1;
    // The currency stands outside the lower-casing, so its code keeps its case.
    plCreditValue = label(MyUtils::ToLower("1 credit = " + MoneyText(one)) + " " + GetCurrency(), 105, 223,
                          gcn::Graphics::LEFT);
    TBetStake* stake = CurrentStake();
    plMinBet = label(MinBetLine(stake), 1015, 223, gcn::Graphics::RIGHT);
    // The minimums of the other bet types follow the straight-up one: the line reaches left over
    // the free space beside the limits, and a longer one shrinks into it.
    plMinBet->setX(1015 + 159 - kMinBetWidth);
    // The right edge does not move: 1015 + 159 is 1174, and the new left edge of 874 plus 300 is
    // 1174 again, in line with the maximum-bet label below.
    plMinBet->setWidth(kMinBetWidth);
    plMinBet->SetTextMode(TStyleLabel::SIZE_SHRINK);
    plMaxBet = label(MaxBetLine(stake), 1015, 236, gcn::Graphics::RIGHT);
    // The mp members are second names for the same three labels; both names must change together
    // if a label is ever replaced.
    mpCreditValueLabel = plCreditValue;
    mpMinBetLabel = plMinBet;
    mpMaxBetLabel = plMaxBet;
    Logf(LOG_SILENT, 0, "Labels OK!");
}
