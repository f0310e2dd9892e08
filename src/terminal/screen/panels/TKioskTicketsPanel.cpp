/*
 * Lets the player put together a kiosk order from the bets on the board. When the panel opens with
 * bets laid, OnShowBegin adds a combination, and Recalculate copies the chosen spins and the bets
 * into it, has TKioskOrder work out the totals and refreshes the labels. The radio buttons and the
 * current record mirror each other: Recalculate reads the buttons into the record, RefreshLabels
 * sets the buttons from it. While an order is pending or placed, action ignores input, so the
 * record stays as confirmed.
 */
#include "screen/panels/TKioskTicketsPanel.h"

#include "db/ILangMessageSource.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/util/ImageCache.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/TImage.h"
#include "jackpot/TJackpotClient.h"
#include "screen/panels/TKioskEndPanel.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>
#include <guichan/widgets/container.hpp>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kFontMask = 15 | (4 << 4);   // read from every domain, written for the group
constexpr int kReadAll = 15;
const gcn::Color kWhite(0xffffff);
const gcn::Color kSelectedCaption(0x595959);

// Indexes into mFonts; the constructor gives the sizes and BuildWidgets assigns them to widgets.
enum Font { F1 = 0, F2, F3, F4, F5 };

// The default also covers a missing application, an unknown parameter and a null value.
int64_t ParamInt(const char* name, int64_t def)
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam(name, kReadAll) : nullptr;
    return p != nullptr && !p->IsNull() ? p->AsInt(def) : def;
}

// The image set loaded through the cache; each image keeps the reference LoadCached gave until
// Release.
struct LoadedSet {
    TPanelBase::ButtonImageSet set;
    LoadedSet(const char* normal, const char* highlight, const char* pressed, const char* disabled)
    {
        // A null name leaves that button state without an image, as the yes/no set does for
        // highlight and disabled.
        auto load = [](const char* name) { return name != nullptr ? gcn::TImage::LoadCached(name, true, 1) : nullptr; };
        set.normal = load(normal);
        set.highlight = load(highlight);
        set.pressed = load(pressed);
        set.disabled = load(disabled);
    }
    ~LoadedSet()
    {
        for (gcn::TImage* image : {set.normal, set.highlight, set.pressed, set.disabled})
            stylecomp::ReleaseImage(image);
    }
    // A copy would release the same image references a second time.
    LoadedSet(const LoadedSet&) = delete;
    LoadedSet& operator=(const LoadedSet&) = delete;
};

} // namespace

// The order of steps matters: BuildWidgets needs the level count and the fonts, and Reset works on
// the finished buttons. The summary panel comes last, which is why SetCaptions allows for its
// absence.
TKioskTicketsPanel::TKioskTicketsPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    mpClient = dynamic_cast<TAnyGameClient*>(GetModule(&Shared::gameClient));
    mpBets = dynamic_cast<TBets*>(GetModule(&Shared::bets));
    mpJackpot = dynamic_cast<TJackpotClient*>(GetModule(&Shared::jackpotClient));
    // Capped at four, without a jackpot module 0. Every loop over the level widgets runs to this
    // count, and with 0 the fee row is hidden.
    mJackpotLevels = mpJackpot != nullptr ? std::clamp(mpJackpot->GetEnabledLevels(), 0, TKioskOrder::kMaxCombinations) : 0;

    int64_t size = 15;
    if (gApplication != nullptr) {
        wsfwk_sdl2::TAppParam* p =
            gApplication->GetOrSet("FONT_SZ_GLOBAL", "15", "Global FontSize", "Font size [5..100]", kFontMask, true);
        size = p != nullptr ? p->AsInt(15) : 15;
    }
    // One setting scales the whole panel: 15 gives sizes 25, 20, 21, 27 and 25 for F1 to F5. The
    // limits keep an extreme setting from reaching the font loader.
    const int s = static_cast<int>(std::clamp<int64_t>(size, 5, 100));
    mFonts[F1] = stylecomp::OpenFont("AppFont.ttf", s + 10);
    mFonts[F2] = stylecomp::OpenFont("AppFont.ttf", s + 5);
    mFonts[F3] = stylecomp::OpenFont("AppFont.ttf", s + 6);
    mFonts[F4] = stylecomp::OpenFont("AppFontBold.ttf", s + 12);
    mFonts[F5] = stylecomp::OpenFont("AppFontBold.ttf", s + 10);

    // The handler calls a method of this object, so the destructor has to take it off again.
    if (gApplication != nullptr)
        gApplication->AddActionListener(kSettledAction,
                                        new wsfwk_sdl2::TahMember<TKioskTicketsPanel>(this, &TKioskTicketsPanel::OnOrderSettled),
                                        wsfwk_sdl2::AHT_MAIN);
    BuildWidgets();
    Reset();

    int screenW = static_cast<int>(ParamInt("ScreenW", 0));
    int screenH = static_cast<int>(ParamInt("ScreenH", 0));
    // If either size is missing, both come from the parent, so width and height stay from one
    // source.
    if ((screenW <= 0 || screenH <= 0) && parent != nullptr) {
        screenW = parent->getWidth();
        screenH = parent->getHeight();
    }
    // The summary is a child of the parent, not of this panel, so it can cover the screen and stay
    // visible when this panel hides.
    mpEndPanel = std::make_unique<TKioskEndPanel>(parent, 0, 0, screenW, screenH, "SemiTransBackground.png");
}

TKioskTicketsPanel::~TKioskTicketsPanel()
{
    if (gApplication != nullptr) {
        // Done first, so that no listener or clear task can call into a panel that is being taken
        // apart.
        gApplication->RemoveOwnerListeners(static_cast<TKioskTicketsPanel*>(this), true);
        for (wsfwk_sdl2::TTimedTaskHandler* task : mClearTasks)
            gApplication->RemoveTask(task, true);
    }
    mClearTasks.clear();
    // This object owns the summary but the parent lists it as a child; without the removal the
    // parent would be left with a pointer to a deleted widget.
    if (auto* parent = mpEndPanel ? dynamic_cast<gcn::Container*>(mpEndPanel->getParent()) : nullptr)
        parent->remove(mpEndPanel.get());
}

std::string TKioskTicketsPanel::Message(int32_t id, const char* defaultText) const
{
    // Looks the module up at each call and falls back to the default text, so captions work
    // without it.
    auto* lang = dynamic_cast<ILangMessageSource*>(GetModule(&Shared::langMessages));
    return lang != nullptr ? lang->GetMessage(id, defaultText) : std::string(defaultText);
}

// Creates the widgets with empty captions, which SetCaptions fills at the end. The image sets are
// locals and give their references back on return.
void TKioskTicketsPanel::BuildWidgets()
{
    const LoadedSet kiosk("kioskButtonN.png", "kioskButtonH.png", "kioskButtonP.png", "kioskButtonD.png");
    const LoadedSet yesNo("kioskButtonNO.png", nullptr, "kioskButtonYES.png", nullptr);
    auto at = [&](const std::string& id, const std::string& group, int px, int py, int w, int h,
                  const TPanelBase::ButtonImageSet& images) {
        // The radio buttons get the kScreenX and kScreenY offset here; the AddLabel and AddButton
        // calls below pass their coordinates without it.
        TStyleRadioButton* button =
            AddRadioButtonAt(id, "", group, kScreenX + px, kScreenY + py, w, h, &images, mFonts[F1].get(), 0, 0, kWhite);
        button->mSelectOnPress = false;
        return button;
    };
    for (size_t i = 0; i < mpGameButtons.size(); ++i) {
        // The ids run from "btn1" to "btn10", and the button's index is also the index into
        // kSpinChoices. The shared group makes the spin choices exclusive.
        mpGameButtons[i] = at("btn" + std::to_string(i + 1), "grpGames", 933, 65 + 65 * static_cast<int>(i), 245, 47,
                              kiosk.set);
        mpGameButtons[i]->SetSelectedColour(kSelectedCaption);
    }
    for (int l = 0; l < mJackpotLevels; ++l) {
        const size_t level = static_cast<size_t>(l);
        mpJackpotLabels[level] = AddLabel(this, "", 715, 763 + 55 * l, 215, 26, kWhite, mFonts[F1].get());
        mpJackpotLabels[level]->setAlignment(gcn::Graphics::RIGHT);
        // A group of its own per level, so choosing one level leaves the others alone.
        mpJackpotButtons[level] = at("btnJackpot" + std::to_string(l + 1), "grpJackpot" + std::to_string(l + 1), 945,
                                     755 + 55 * l, 235, 47, yesNo.set);
        // Each level is a yes/no toggle of its own.
        mpJackpotButtons[level]->mDeselectOnClick = true;
    }
    for (int i = 0; i < TKioskOrder::kMaxCombinations; ++i) {
        const size_t c = static_cast<size_t>(i);
        const int column = i % 2;
        // The combinations form a grid of two by two: index 3 sits in column 1 with its top at
        // 442.
        const int top = 122 + 320 * (i / 2);
        mpLayoutButtons[c] = at("btnLayout" + std::to_string(i), "grpLayouts", 128 + 360 * column, top, 245, 47,
                                kiosk.set);
        mpLayoutButtons[c]->SetSelectedColour(kSelectedCaption);
        mpLayoutButtons[c]->SetSelected(false);
        mpLayoutButtons[c]->SetActive(false);
        static constexpr int kRowOffsets[ROW_COUNT] = {50, 75, 100, 150, 175};
        for (int r = 0; r < ROW_COUNT; ++r) {
            // The first combination has no spins before it, so it gets no skip row. Its two label
            // pointers stay null, and code that walks the rows has to test for that.
            if (r == ROW_SKIP && i == 0)
                continue;
            gcn::Font* font = r <= ROW_BET ? mFonts[F2].get() : mFonts[F3].get();
            const int rowY = top + kRowOffsets[r];
            TStyleLabel* caption = AddLabel(this, "", 95 + 360 * column, rowY, 215, 23, kWhite, font);
            caption->setAlignment(gcn::Graphics::LEFT);
            TStyleLabel* value = AddLabel(this, "", 190 + 360 * column, rowY, 215, 23, kWhite, font);
            value->setAlignment(gcn::Graphics::RIGHT);
            mpRowCaptions[c][static_cast<size_t>(r)] = caption;
            mpRowValues[c][static_cast<size_t>(r)] = value;
        }
    }
    auto orderRow = [&](TStyleLabel*& caption, TStyleLabel*& value, int top) {
        caption = AddLabel(this, "", 70, top, 215, 35, kWhite, mFonts[F4].get());
        caption->setAlignment(gcn::Graphics::LEFT);
        value = AddLabel(this, "", 379, top, 215, 35, kWhite, mFonts[F4].get());
        value->setAlignment(gcn::Graphics::RIGHT);
    };
    orderRow(mpFeeCaption, mpFeeValue, 822);
    orderRow(mpTotalCaption, mpTotalValue, 862);
    // Without jackpot levels there is no fee to show; the labels still exist, so SetCaptions and
    // RefreshLabels can write to them.
    if (mJackpotLevels == 0) {
        mpFeeCaption->setVisible(false);
        mpFeeValue->setVisible(false);
    }

    mpClear = AddButton("btnClear", "", 70, 912, 245, 47, &kiosk.set, "[ CLR ]", gcn::Color(0xcc0000));
    mpClear->mClickSound = "menu_back.wav";
    // Carries the id "btnRepeat", which action treats as the confirmation of the order.
    mpConfirm = AddButton("btnRepeat", "", 349, 912, 245, 47, &kiosk.set, "[ RPT ]", gcn::Color(0x1d6700));
    mpConfirm->mClickSound = "menu_validate.wav";
    for (TStyleButton2* button : {mpClear, mpConfirm})
        if (mFonts[F5])
            button->setFont(mFonts[F5].get());

    mpWaitLabel = AddLabel(this, "", 70, 965, 524, 35, kWhite, mFonts[F4].get());
    mpWaitLabel->setAlignment(gcn::Graphics::CENTER);
    mpWaitLabel->setVisible(false);
    SetCaptions();
}

void TKioskTicketsPanel::SetCaptions()
{
    if (mpClear == nullptr)
        return;   // the base's Show before the widgets exist
    mpClear->SetCaption(MyUtils::ToUpper(Message(610, "Clear")), 0);
    mpConfirm->SetCaption(MyUtils::ToUpper(Message(1908, "Confirm")), 0);
    for (size_t i = 0; i < mpGameButtons.size(); ++i) {
        const int spins = TKioskOrder::kSpinChoices[i];
        // A single spin reads "1 Game", the other choices "5 Spins" and so on.
        mpGameButtons[i]->SetCaption(std::to_string(spins) + " " +
                                     (spins == 1 ? Message(768, "Game") : Message(1906, "Spins")));
    }
    for (int l = 0; l < mJackpotLevels; ++l)
        mpJackpotLabels[static_cast<size_t>(l)]->SetText(
            "LEVEL" + std::to_string(l + 1) + " " + Message(944, "Jackpot"), 0);
    // The texts stand in the order of the Row values, as do the values in RefreshLabels; a new row
    // has to be added in both places.
    const std::string rowTexts[ROW_COUNT] = {
        Message(1917, "Skip spins") + ":", Message(1912, "Number of spins") + ":", Message(1913, "Bet per spin") + ":",
        MyUtils::ToUpper(Message(1914, "Price")) + ":", MyUtils::ToUpper(Message(1916, "Possible win")) + ":"};
    for (const auto& captions : mpRowCaptions)
        for (int r = 0; r < ROW_COUNT; ++r)
            if (TStyleLabel* caption = captions[static_cast<size_t>(r)])
                caption->SetText(rowTexts[r], 0);
    mpFeeCaption->SetText(Message(1915, "Jackpot fee") + ":", 0);
    mpTotalCaption->SetText(MyUtils::ToUpper(Message(1920, "Total")) + ":", 0);
    mpWaitLabel->SetText(Message(787, "Please wait..."), 0);
    // Null during the constructor's call; the summary sets its own captions when it is built.
    if (mpEndPanel)
        mpEndPanel->SetCaptions();
}

// Returns null for an index out of range and also for the skip row of combination 0, which has no
// label.
TStyleLabel* TKioskTicketsPanel::GetValueLabel(int combination, Row row) const
{
    if (combination < 0 || combination >= TKioskOrder::kMaxCombinations || row < 0 || row >= ROW_COUNT)
        return nullptr;
    return mpRowValues[static_cast<size_t>(combination)][static_cast<size_t>(row)];
}

void TKioskTicketsPanel::Reset()
{
    mOrder.Reset();
    mPlaced = false;
    for (TStyleRadioButton* button : mpLayoutButtons)
        button->SetActive(false);
    // Every available level starts out chosen, so the player has to switch a jackpot off to avoid
    // its fee.
    for (TStyleRadioButton* button : mpJackpotButtons)
        if (button != nullptr)
            button->SetSelected(true);
    mpGameButtons[0]->SetSelected(true);
    // Calls the order's own Recalculate, not the panel's, which would capture the board into
    // record 0 and mark it as captured although the order is empty.
    mOrder.Recalculate(LevelFees(), ChosenLevels());
    RefreshLabels();
}

void TKioskTicketsPanel::OnShowBegin()
{
    // Opening the panel without bets adds nothing and shows the order as it stands.
    if (mpClient != nullptr && mpClient->GetBetCredit() > 0) {
        if (mOrder.Add())
            mpGameButtons[0]->SetSelected(true);
        else
            Logf(LOG_INFO, 0, "Kiosk tickets: the order holds %d combinations already; none added",
                 TKioskOrder::kMaxCombinations);
    }
    Recalculate();
}

// The position in the list is the level number, which has to agree with the bits of ChosenLevels.
// The list is empty without a jackpot module.
std::vector<TKioskOrder::LevelFee> TKioskTicketsPanel::LevelFees() const
{
    std::vector<TKioskOrder::LevelFee> fees;
    for (int l = 0; l < mJackpotLevels && mpJackpot != nullptr; ++l)
        fees.push_back(TKioskOrder::LevelFee{mpJackpot->GetTicketFeeCents(l), mpJackpot->GetTicketFeeCeiling(l)});
    return fees;
}

int TKioskTicketsPanel::ChosenLevels() const
{
    int mask = 0;
    for (int l = 0; l < mJackpotLevels; ++l)
        if (TStyleRadioButton* button = mpJackpotButtons[static_cast<size_t>(l)]; button != nullptr && button->isSelected())
            mask |= 1 << l;
    return mask;
}

// Takes the widgets' state into the current record and then updates totals and labels. It runs
// when the panel opens and at the start of each accepted action.
void TKioskTicketsPanel::Recalculate()
{
    int spins = 1;
    for (size_t i = 0; i < mpGameButtons.size(); ++i)
        if (mpGameButtons[i]->isSelected()) {
            spins = TKioskOrder::kSpinChoices[i];
            break;
        }
    TKioskOrder::Combination& current = mOrder.CurrentCombination();
    current.spins = spins;
    // The bets are read once per record. The board may since have been cleared for the next
    // combination, and reading it again would overwrite the stored bets.
    if (!current.captured) {
        CaptureBets(current);
        current.captured = true;
    }
    for (int j = mOrder.Current(); j < TKioskOrder::kMaxCombinations; ++j) {
        TStyleRadioButton* button = mpLayoutButtons[static_cast<size_t>(j)];
        // Opens one slot beyond the stored combinations: with one stored, buttons 0 and 1 are
        // active, and action takes the second as a request to add.
        const bool open = j <= mOrder.Count();
        button->SetCaption((open ? Message(1921, "Combination") : Message(1792, "Add combination")) + " " +
                           std::to_string(j + 1));
        button->SetActive(open);
    }
    mOrder.Recalculate(LevelFees(), ChosenLevels());
    RefreshLabels();
}

// Without a client the credits are returned unchanged; a credit coefficient of 0 or less gives 0
// instead of a division by zero.
int64_t TKioskTicketsPanel::CreditsToCents(int64_t credits) const
{
    if (mpClient == nullptr)
        return credits;
    int64_t creditCoefficient = 1, moneyCoefficient = 1;
    mpClient->GetCoefficients(&creditCoefficient, &moneyCoefficient);
    if (creditCoefficient <= 0)
        return 0;
    // Rounded to the nearest cent.
    const int64_t scaled = credits * moneyCoefficient * 100;
    const int64_t half = creditCoefficient / 2;
    // Integer division cuts towards zero, so negative amounts are rounded on their absolute value.
    // With coefficients 3 and 1, 2 credits scale to 200 and give 67 cents, and -2 credits give
    // -67.
    return scaled >= 0 ? (scaled + half) / creditCoefficient : -((-scaled + half) / creditCoefficient);
}

void TKioskTicketsPanel::CaptureBets(TKioskOrder::Combination& combination)
{
    // Whatever cannot be read keeps its value from Reset: without a client everything, with a
    // client other than roulette the win per spin, without the bets module the single fields.
    if (mpClient == nullptr)
        return;
    combination.betPerSpinCents = CreditsToCents(mpClient->GetBetCredit());
    if (auto* roulette = dynamic_cast<TRaravizeClient*>(mpClient))
        combination.winPerSpinCents = CreditsToCents(roulette->GetMaxPossibleWin());
    if (mpBets == nullptr)
        return;
    for (int n = 0; n < TKioskOrder::kNumbers; ++n)
        combination.numberWins[static_cast<size_t>(n)] = TKioskOrder::Decimal3(mpBets->GetPossibleWin(n));
    for (int i = 0; i < TKioskOrder::kOutsideFields; ++i) {
        const TKioskOrder::OutsideField& field = TKioskOrder::kOutside[static_cast<size_t>(i)];
        // The board's credits become cents and then a database text, for example 250 cents as
        // "2.500".
        combination.outsideBets[static_cast<size_t>(i)] =
            TKioskOrder::CentsText3(CreditsToCents(mpBets->GetBet(field.x, field.y)));
    }
}

// For the labels only, with the currency and its configured number of decimals. Ticket texts come
// from CentsText3 and Decimal3, which do not depend on these settings.
std::string TKioskTicketsPanel::MoneyText(int64_t cents) const
{
    const int64_t places = ParamInt("SYSTEM_CURRENCY_DECIMAL_PLACES", 2);
    return MyUtils::FloatToStr(static_cast<int>(places), true, static_cast<double>(cents) / 100.0) + " " +
           MyUtils::TrimCopy(GetCurrency());
}

void TKioskTicketsPanel::RefreshLabels()
{
    const int currentIndex = mOrder.Current();
    mpLayoutButtons[static_cast<size_t>(currentIndex)]->SetSelected(true);
    const int spins = mOrder.At(currentIndex).spins;
    const auto* choice = std::find(TKioskOrder::kSpinChoices.begin(), TKioskOrder::kSpinChoices.end(), spins);
    // A record that has had no spins set holds 0, which is not among the choices, so the first
    // button is used.
    const size_t gameIndex =
        choice != TKioskOrder::kSpinChoices.end() ? static_cast<size_t>(choice - TKioskOrder::kSpinChoices.begin()) : 0;
    // Needed after a switch of combination: the next Recalculate reads this button back into the
    // current record and would otherwise store the previous combination's spins there.
    mpGameButtons[gameIndex]->SetSelected(true);

    for (int m = 0; m < TKioskOrder::kMaxCombinations; ++m) {
        const TKioskOrder::Combination& c = mOrder.At(m);
        const std::string values[ROW_COUNT] = {std::to_string(c.skipSpins), std::to_string(c.spins),
                                               MoneyText(c.betPerSpinCents), MoneyText(c.PriceCents()),
                                               MoneyText(c.PossibleWinCents())};
        // Records beyond the count get their texts too but stay hidden.
        const bool shown = m < mOrder.Count();
        for (int r = 0; r < ROW_COUNT; ++r) {
            const size_t row = static_cast<size_t>(r);
            // Null for the skip row of the first combination; caption and value are created
            // together, so one test covers both.
            if (TStyleLabel* value = mpRowValues[static_cast<size_t>(m)][row]) {
                value->SetText(values[r], 0);
                value->setVisible(shown);
                mpRowCaptions[static_cast<size_t>(m)][row]->setVisible(shown);
            }
        }
    }
    mpFeeValue->SetText(MoneyText(mOrder.FeeCents()), 0);
    mpTotalValue->SetText(MoneyText(mOrder.TotalCents()), 0);
    UpdateConfirm();
}

void TKioskTicketsPanel::UpdateConfirm()
{
    // An empty order cannot be confirmed, nor can one that is pending or placed, which prevents a
    // second submission of the same order.
    mpConfirm->SetActive(mOrder.Count() > 0 && !mPending && !mPlaced);
    mpWaitLabel->setVisible(static_cast<bool>(mPending));
}

void TKioskTicketsPanel::logic()
{
    // A hidden panel skips the base's work altogether.
    if (isVisible())
        TMenuPanelBase::logic();
}

void TKioskTicketsPanel::action(const gcn::ActionEvent& event)
{
    // The order on its way to the database, or stored, stays as it was sent.
    if (!isVisible() || mPending || mPlaced)
        return;
    // Comes before the id is examined, for two reasons: the spin and jackpot buttons have no
    // branch below and take effect here, and a switch of combination first saves the spins of the
    // one being left.
    Recalculate();
    const std::string& id = event.getId();
    if (id == "btnClear") {
        if (gApplication != nullptr)
            gApplication->PostAction("OnKioskTicketClearAll", nullptr, wsfwk_sdl2::AHT_ANY);
        Reset();
        Hide();
    } else if (id == "btnRepeat") {
        OnTicketConfirmation();
    } else if (id.compare(0, 9, "btnLayout") == 0) {
        // The digits follow the nine characters of "btnLayout", so "btnLayout2" gives 2.
        const int n = std::atoi(id.c_str() + 9);
        if (n < 0 || n >= TKioskOrder::kMaxCombinations)
            return;
        // A stored bet means the slot is in use and can be selected. A slot with no bet is a
        // request to add, and the record itself is created by OnShowBegin when the panel opens
        // again.
        if (mOrder.At(n).betPerSpinCents > 0) {
            mOrder.MakeCurrent(n);
            RefreshLabels();
        } else {
            // Adding: the player lays the next bets on the cleared board and opens the panel again.
            if (gApplication != nullptr)
                gApplication->PostAction("OnKioskTicketClearAll", nullptr, wsfwk_sdl2::AHT_ANY);
            Hide();
        }
    }
}
