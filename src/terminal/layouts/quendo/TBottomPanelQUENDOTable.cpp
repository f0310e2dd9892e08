// The QUENDO panel's table and bet buttons: lock and denomination with the credit's money value,
// the repeat, undo, double and view buttons on the board panel in one set per view, the racetrack
// special bets along the bottom edge, the three switch-off parameters and cash-out.
#include "layouts/quendo/TBottomPanelQUENDO.h"

#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/gcn/TWidgetExtra.h"
#include "layouts/quendo/QuendoParams.h"
#include "layouts/quendo/QuendoRules.h"
#include "screen/board/TBoardPanel.h"

TStyleButton2* TBottomPanelQUENDO::TextImageButton(TPanelBase& owner, const char* id, int screenX, int screenY, int w,
                                                   int h, int32_t message, const char* text, bool upper)
{
    const std::string caption = quendo::FirstWord(Message(message, text), upper);
    // The panel's own widgets stand at panel coordinates, a child panel's at its own.
    const int dx = &owner == this ? 0 : owner.getX();
    const int dy = &owner == this ? 0 : owner.getY();
    TStyleButton2* button = owner.AddTextImageButton(id, caption, screenX - dx, screenY - dy, w, h, message);
    button->mPressShiftX = 0;
    button->mPressShiftY = 0;
    mButtons.push_back(button);
    return button;
}

void TBottomPanelQUENDO::MakeTableButtons()
{
    btnLock = TextImageButton(*this, "btnLock", 1482, 154, 111, 42, 676, "Lock", false);
    mLockButtonDisabled = quendo::Param("LOCK_BUTTON_DISABLED", "0", "Is Lock Button(inPlayerGUI) Disabled",
                                        "Can the player lock the playstation.", quendo::kMask79);
    btnDenomi = TextImageButton(*this, "btnDenomi", 1255, 154, 222, 42, 797, "Denomination", false);
    btnDenomi->SetActive(mAllowDenominationSelect != 0);
    btnDenomi->mClickSound.clear();

    // The money of one credit in the lower half of the denomination button, under the button's word;
    // touches go through it to the button.
    const int64_t oneCredit = mpGameClient != nullptr ? mpGameClient->FromVirtualCredits(1) : 1;
    plDenomi = GlyphLabel(this, 1258, 175, 216, 21, quendo::DenominationText(MoneyText(oneCredit), GetCurrency()),
                          "/Fonts/HelveticaBold26px_CreditsNumber", "plDenomi");
    plDenomi->SetAlignment(4);
    plDenomi->SetFitToSize(true);
    plDenomi->setMouseHitMode(gcn::HIT_NOTHING);
    plDenomi->setFocusable(false);

    // The table view's set and the racetrack view's twins on the board panel; the panel hears
    // their presses too.
    struct BoardRow {
        const char* id;
        int x, y;
        int32_t message;
        const char* text;
        bool upper;
        int tag;
    };
    static const BoardRow kRows[] = {
        {"btnRepeat", 167, 834, 696, "Repeat Add", false, 0},  {"btnUndo", 1642, 834, 695, "Delete", false, 0},
        {"btnDoubleUp", 1642, 382, 1717, "Double", true, 0},   {"btnRepeat", 511, 662, 696, "Repeat Add", false, 1},
        {"btnUndo", 1297, 662, 695, "Delete", false, 1},       {"btnDoubleUp", 1297, 550, 1717, "Double", true, 1},
        {"btnTrack", 168, 382, 697, "Track view", false, 0},   {"btnTrack", 511, 550, 698, "Table View", false, 1},
    };
    TPanelBase& board = mpBoard ? static_cast<TPanelBase&>(*mpBoard) : static_cast<TPanelBase&>(*this);
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const BoardRow& row = kRows[i];
        TStyleButton2* b = TextImageButton(board, row.id, row.x, row.y, 111, 111, row.message, row.text, row.upper);
        b->addActionListener(this);
        b->mTwoLines = false;
        b->mClickSound.clear();
        b->SetViewTag(row.tag);
        b->setVisible(row.tag == 0);
        switch (i) {
        case 0:
            btnRepeat = b;
            mLastRepeatTick = 0;
            break;
        case 1: btnUndo = b; break;
        case 2: btnDoubleUp = b; break;
        case 3: mTrackTwins[0] = b; break;
        case 4: mTrackTwins[1] = b; break;
        case 5: mTrackTwins[2] = b; break;
        case 6: btnTrack = b; break;
        default: mTrackTwins[3] = b; break;
        }
    }

    for (const quendo::SpecialBet& bet : quendo::SpecialBets(IsDoubleZero())) {
        TStyleButton2* b = TextImageButton(*this, bet.id, bet.x, bet.y, 111, 50, bet.message, bet.text, bet.upper);
        b->mTwoLines = true;
        b->mClickSound.clear();
        const std::string id = bet.id;
        if (id == "btnNeighb")
            btnNeighb = b;
        else if (id == "btnMax")
            btnMax = b;
        else if (id == "btnFinali")
            btnFinali = b;
        else if (id == "btnSnake")
            btnSnake = b;
        else if (id == "btnBigSeries")
            btnBigSeries = b;
        else if (id == "btnSeries58") {
            btnSeries58 = b;
            if (IsDoubleZero())
                btnZerroGame = b;   // the zero game of the double-zero wheel is the 5/8 button
        } else if (id == "btnZerroGame")
            btnZerroGame = b;
        else if (id == "btnOrphans1")
            btnOrphans1 = b;
        else if (id == "btnOrphans")
            btnOrphans = b;
    }
}

void TBottomPanelQUENDO::MakeCashOut()
{
    mPayoutButtonDisabled =
        quendo::Param("PAYOUT_BUTTON_DISABLED", "0", "Is Payout(inPlayerGUI) Disabled",
                      "Is the payout button disabled. 0-ON with confirmation, 1-OFF, 2-ON without confirmation.",
                      quendo::kMask79);
    mStartButtonDisabled = quendo::Param("START_BUTTON_DISABLED", "0", "Is Start(inPlayerGUI) Disabled",
                                         "Is the start button disabled. 0-ON, 1-OFF", quendo::kMask79);
    btnPay = TextImageButton(*this, "btnPay", 1714, 154, 111, 42, 717, "Cash Out", true);
    btnPay->mTwoLines = true;
    mpBackToMenu = nullptr;
}
