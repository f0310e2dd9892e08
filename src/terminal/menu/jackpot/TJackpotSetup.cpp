/*
 * Builds and runs the setup panel of one jackpot level: selectors bound to the level's "J_LEVELn"
 * parameters, live pot figures, and two buttons that reset the pot or set it to a typed amount.
 * The constructor creates the parameters, widgets and listeners; after that logic() refreshes the
 * screen each frame, keeps the FROM and TO selectors consistent and decides which buttons may act.
 * A press goes from action() through PressReset or PressSet to Start, which posts the work to the
 * asynchronous queue; the result returns to the main loop in OnOutcome. mBusy spans that round
 * trip, so one change runs at a time and the shared Flight is not rewritten while the worker reads
 * it.
 */
#include "menu/jackpot/TJackpotSetup.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/GameServices.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "jackpot/TJackpotClient.h"
#include "menu/jackpot/JackpotLevelOptions.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <cstdlib>

using wsfwk_sdl2::TAppParam;

namespace {

const gcn::Color kWhite(255, 255, 255);
const gcn::Color kYellow(255, 255, 0);
const gcn::Color kRed(255, 0, 0);
// How long the message boxes stay up, in milliseconds; each is passed to ShowMessage.
constexpr int kInvalidValueMs = 4000;
constexpr int kFailureMs = 3000;
constexpr int kSetOkMs = 1000;
constexpr int kKeyNeededMs = 3500;
constexpr int kSelectorWidth = 250;
constexpr int kFromToWidth = 110;
// The daily hours' selectors: between their arrows a box of 110 held "00:00" only in letters of a
// few pixels. Each is 40 wider and their row starts 80 further left (nothing else stands there in
// that mode), so it still ends where the others do.
constexpr int kHoursWidth = 150;
// 2 * (150 - 110) = 80. TO moves left by half of it, 40, to make room for its own extra width;
// FROM moves by the full 80, for its own 40 and the 40 that TO has moved.
constexpr int kHoursShift = 2 * (kHoursWidth - kFromToWidth);
constexpr int kSelectorHeight = 30;
constexpr int kCaptionWidth = 130;
constexpr int kToCaptionWidth = 30;

gcn::Color ColourOf(jackpotsetup::Colour c)
{
    switch (c) {
    case jackpotsetup::Colour::Red: return kRed;
    case jackpotsetup::Colour::Yellow: return kYellow;
    default: return kWhite;
    }
}

// The number travels inside the pointer argument itself: nothing is allocated, and a receiver must
// cast it back instead of dereferencing it.
void PostToAll(const char* action, intptr_t value)
{
    if (gApplication != nullptr)
        gApplication->PostAction(action, reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
}

// Labels are written every frame: only a changed text is laid out again.
void SetTextIfChanged(TStyleLabel* label, const std::string& text)
{
    if (label != nullptr && label->getCaption() != text)
        label->SetText(text, 0);
}

// The widget's own flag (isVisible also asks the parents, so a hidden panel would skip it).
void SetVisibleIfChanged(gcn::Widget* widget, bool visible)
{
    if (widget != nullptr)
        widget->setVisible(visible);
}

// Strips spaces and tabs at both ends, so " EUR " becomes "EUR". A text of nothing but blanks
// gives an empty string; without that early return, npos would reach substr as a start position
// and throw.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Takes whole units, not cents, so callers divide by 100.0 first. It is also handed to the option
// builders as a plain function pointer, which is why it stays a free function without captures.
std::string MoneyTextOf(double units) { return MyUtils::FormatMoney(units); }

// Whole-number reading of a text as the panel's rules read it (0 for no number).
long long LeadingInteger(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

void AddOptions(TSetupBase& panel, TStyleSlider* selector, const jackpotsetup::Options& options)
{
    for (const jackpotsetup::Option& o : options)
        panel.AddSelectorOption(selector, o.caption, o.value, o.id);
}

} // namespace

// What the thread of a reset or set needs; shared with that thread, so the panel may go first.
struct TJackpotSetup::Flight {
    // Stays null until Start fills it in; a run that finds it null reports -1, the same as a
    // failed change.
    TJackpotClient* client = nullptr;
    int level = 0;
    bool reset = false;
    // Read only for a set; a reset ignores it.
    int64_t cents = 0;
    std::string doneAction;
};

namespace {

// Runs one reset or set on the asynchronous queue and posts its result to the main loop's queue.
// Owned by the panel's name (GetOwner), it holds nothing of the panel itself.
class LevelChangeRun : public wsfwk_sdl2::TActionHandler {
public:
    // The owner pointer is the tag under which the panel's destructor removes its listeners. The
    // callable must bring its own data, because this object keeps no link to the panel's members.
    LevelChangeRun(void* owner, std::function<int()> run, std::string done)
        : TActionHandler(owner, 1), mRun(std::move(run)), mDone(std::move(done))
    {
    }
    // Runs off the main loop, so it touches no widget. An empty callable counts as failure (-1).
    // The int result is widened to intptr_t and sent as the pointer value, which OnOutcomeAction
    // casts back.
    void Execute(std::string /*name*/, void* /*data*/) override
    {
        const int result = mRun ? mRun() : -1;
        if (gApplication != nullptr)
            gApplication->PostAction(mDone, reinterpret_cast<void*>(static_cast<intptr_t>(result)),
                                     wsfwk_sdl2::AHT_MAIN);
    }

private:
    std::function<int()> mRun;
    std::string mDone;
};

} // namespace

// Order matters here. The mode selector comes first because its parameter later decides which rows
// are visible, the caution labels exist before ShowCaution is called, and the selectors are
// refreshed only after their restrictions are set. SetCaptions comes last, since it writes to
// labels and buttons that must exist by then.
TJackpotSetup::TJackpotSetup(int level, gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height), mLevel(level)
{
    using namespace jackpotsetup;
    // The show hook reloads the parameters when the fade-in starts.
    mNoRefreshOnShow = true;
    // Read once at construction; logic() uses it to choose the colour of the total percentage.
    mDoubleZero = game::ParamInt("IS_DOUBLE_ZERO", game::kReadAll, 0) != 0;

    mpTitleLabel->SetText(Text(674, "Jackpot Setup") + " LEVEL" + std::to_string(mLevel + 1), 0);
    // The captions take 230 pixels: "LEVEL1 Hidden Pot Value:" runs to 206 at the larger screens'
    // font. The values end at 390, left of the selectors' captions.
    mpPotCaption = AddInfoLabel(10, 200, 230, false);
    mpPotValue = AddInfoLabel(240, 200, 150, true);
    mpHiddenPotCaption = AddInfoLabel(10, 230, 230, false);
    mpHiddenPotValue = AddInfoLabel(240, 230, 150, true);
    mpStateCaption = AddInfoLabel(10, 260, 230, false);
    mpStateValue = AddInfoLabel(240, 260, 150, true);
    mpLuckyCaption = AddInfoLabel(10, 290, 230, false);
    mpLuckyValue = AddInfoLabel(240, 290, 150, true);

    // Exactly one leading space whatever blanks the currency text carries, so an amount and its
    // unit join as in "5 EUR".
    mSuffix = " " + Trimmed(GetCurrency());

    // The denomination and the kiosk flag as the game client has them now; the lists stay.
    Denomination denomination;
    bool kiosk = false;
    if (auto* game = dynamic_cast<TAnyGameClient*>(Common().gameClient)) {
        int64_t credits = 1, money = 1;
        game->GetCoefficients(&credits, &money);
        // Money comes first and credits second, the reverse of the argument order of
        // GetCoefficients. Both are raised to at least 1, so a zero or negative coefficient cannot
        // reach the conversions.
        denomination = Denomination{std::max<int64_t>(money, 1), std::max<int64_t>(credits, 1)};
    }
    // A client of this type is asked directly; with another client, or none, the "KIOSK_MODE"
    // parameter decides.
    if (auto* raraviz = dynamic_cast<TRaravizeClient*>(Common().gameClient))
        kiosk = raraviz->IsKioskMode();
    else
        kiosk = game::ParamInt("KIOSK_MODE", game::kReadAll, 0) != 0;

    TStyleSlider* mode = AddLevelSelector(kMode, "_MODE", "0", "Jackpot mode (", Text(1620, "Jackpot Mode"), 410,
                                          100, true);
    AddOptions(*this, mode, ModeOptions(kiosk));
    mpModeParam = mode->GetParam();
    if (mpModeParam != nullptr) {
        // Mode 1 is the lucky-number mode, and its extra lines follow the parameter through this
        // listener. It captures the panel, so it has to be taken off the parameter before the
        // panel is gone; the id is also kept for the deferred first call below.
        mModeListenerId = mpModeParam->AddListener([this](TAppParam* p, int flags) {
            if ((flags & 1) != 0)
                ShowLuckyLines(p->AsInt(0) == 1);
        });
        ListenTo(mpModeParam, mModeListenerId);
    }

    mpTotalPercent = AddLabel("", 525, 140, 250, 23, kWhite);
    mpTotalPercent->setAlignment(gcn::Graphics::RIGHT);

    // The two increment rows differ only in this data. Each names the atomic that mirrors its
    // parameter's value.
    const struct {
        Selector selector;
        const char* suffix;
        const char* caption;
        int textId;
        const char* text;
        int y;
        std::atomic<int>* stored;
    } increments[] = {
        {kPotIncrement, "_INCREMENT_PERCENT_CENTS", "Pot increment (", 1621, "Pot Increment", 200,
         &mStoredPotIncrement},
        {kHiddenIncrement, "_RELOAD_POT_PERCENT_CENTS", "Hidden pot increment (", 1622, "Hidden Pot Increment", 238,
         &mStoredHiddenIncrement},
    };
    for (const auto& inc : increments) {
        TStyleSlider* sel = AddLevelSelector(inc.selector, inc.suffix, "0", inc.caption, Text(inc.textId, inc.text),
                                             410, inc.y, false);
        AddOptions(*this, sel, inc.selector == kPotIncrement ? PotIncrementOptions() : HiddenIncrementOptions());
        if (TAppParam* p = sel->GetParam()) {
            std::atomic<int>* stored = inc.stored;
            // The mirror changes only on notifications that carry bit 16, unlike the mode and
            // caution listeners, which test bit 1. No notification has arrived at this point, so
            // the store after ListenTo gives the mirror its starting value.
            const int id = p->AddListener([stored](TAppParam* param, int flags) {
                if ((flags & 16) != 0)
                    stored->store(static_cast<int>(param->AsInt(0)));
            });
            ListenTo(p, id);
            stored->store(static_cast<int>(p->AsInt(0)));
        }
    }

    mpCaution1 = AddLabel("", 445, 348, 345, 23, kYellow);
    mpCaution2 = AddLabel("", 445, 368, 345, 23, kYellow);
    for (TStyleLabel* caution : {mpCaution1, mpCaution2}) {
        caution->setAlignment(gcn::Graphics::RIGHT);
        caution->SetTextMode(5);
    }
    mpCaution1->SetText(Text(1624, "CAUTION when setting BackPot InitialValue!"), 0);
    mpCaution2->SetText(Text(1625, "If not sure, select OFF."), 0);

    TStyleSlider* initial = AddLevelSelector(kHiddenInitial, "_RELOAD_POT_INIT_CENTS", "0", "Hidden pot initial val (",
                                             Text(1623, "Hidden Pot Initial Value"), 410, 310, false);
    AddOptions(*this, initial, HiddenInitialOptions(denomination, mSuffix, &MoneyTextOf));
    initial->SetCaptionColor(kYellow);
    // The caution lines show for any initial value other than 0. They are set once directly,
    // because the listener reports only later changes.
    if (TAppParam* p = initial->GetParam()) {
        const int id = p->AddListener([this](TAppParam* param, int flags) {
            if ((flags & 1) != 0)
                ShowCaution(param->AsInt(0) != 0);
        });
        ListenTo(p, id);
        ShowCaution(p->AsInt(0) != 0);
    }

    AddOptions(*this,
               AddLevelSelector(kOnBetsOpen, "_LUCKY_WHILE_BETS_OPEN", "0", "On bets open (",
                                Text(1776, "On Bets Open"), 410, 452, false),
               OnBetsOpenOptions());
    AddOptions(*this,
               AddLevelSelector(kMinPot, "_MIN_POT", "0", "Minimum pot (", Text(1627, "Minimum Pot"), 410, 528, false),
               MinPotOptions(denomination, mSuffix));
    for (Selector s : {kEveryMax, kEveryMin}) {
        const bool to = s == kEveryMax;
        TStyleSlider* sel = AddLevelSelector(s, to ? "_EVERY_MAX" : "_EVERY_MIN", "1",
                                             to ? "Play jackpot to (" : "Play jackpot from (",
                                             to ? Text(1604, "TO") : Text(1628, "Play Jackpot   FROM"),
                                             to ? 650 : 410, 490, false);
        AddOptions(*this, sel, EveryOptions());
        // ApplyFromToRule steps these two selectors until they stop moving. With wrap-around, a
        // step past the last entry would land on the first and break the FROM/TO order.
        sel->SetWrapAround(false);
    }

    // The example's lines end where they did; they begin 40 further left, where "example:  3  TO  5
    // => one jackpot" lost its first letters, and shrink to their box in a longer language.
    mpExample1 = AddLabel("", 500, 520, 290, 23, kWhite);
    mpExample2 = AddLabel("", 500, 540, 290, 23, kWhite);
    for (TStyleLabel* line : {mpExample1, mpExample2}) {
        line->setAlignment(gcn::Graphics::RIGHT);
        line->SetTextMode(TStyleLabel::SIZE_SHRINK);
    }
    mpExample1->SetText(Text(1645, "example:  3  TO  5 => one jackpot"), 0);
    mpExample2->SetText(Text(1646, "game every 3 or 4 or 5 games."), 0);

    // This row shares its height, 452, with "On Bets Open". The two never show together, because
    // the restrictions set further down tie them to modes 2 and 1.
    for (Selector s : {kHoursTo, kHoursFrom}) {
        const bool to = s == kHoursTo;
        TStyleSlider* sel = AddLevelSelector(s, to ? "_HOURS_TO" : "_HOURS_FROM", to ? "24:00" : "00:00",
                                             to ? "Hours to (" : "Hours from (",
                                             to ? Text(1604, "TO") : Text(1628, "Play Jackpot   FROM") + " (hour)",
                                             to ? 650 - kHoursShift / 2 : 410 - kHoursShift, 452, true);
        AddOptions(*this, sel, to ? HoursToOptions() : HoursFromOptions());
        sel->SetWrapAround(false);
    }

    AddOptions(*this,
               AddLevelSelector(kMaxPot, "_MAX_POT", "0", "Maximum pot (", Text(1629, "Maximum Pot"), 410, 566, false),
               MaxPotOptions(denomination, mSuffix));
    AddOptions(*this,
               AddLevelSelector(kMinBet, "_MIN_BET_CENTS", "0", "Minimum bet (", Text(1631, "Jackpot Min Bet"), 410,
                                604, true),
               MinBetOptions(denomination, mSuffix, &MoneyTextOf));
    AddOptions(*this,
               AddLevelSelector(kMinPlayers, "_MIN_PLAYERS", "0", "Minimum num players (",
                                Text(1630, "Minimal players"), 410, 642, false),
               MinPlayersOptions());
    AddOptions(*this,
               AddLevelSelector(kTicketFee, "_TICKET_FEE_CENTS", "0", "Ticket fee (", Text(1918, "Ticket Fee [cents]"),
                                410, 680, false),
               TicketFeeOptions(mSuffix));
    AddOptions(*this,
               AddLevelSelector(kTicketFeeCeiling, "_TICKET_FEE_CEILING", "5", "Ticket fee ceiling (",
                                Text(1919, "Ticket Fee Ceiling"), 410, 718, false),
               TicketFeeCeilingOptions(mSuffix));

    // The ids "btnHelp" and "btnMax" are also those of the player keyboard's HELP and MAX keys, so
    // PressReset and PressSet must look at the event's source to tell a touch from a key.
    mpResetButton = AddConfirmButton("btnHelp", Text(1617, "Reset Jackpot"), 80, 400, 140, 54, &GetBigButtonImages(),
                                     "[ HELP ]", kWhite);
    mpSetButton = AddConfirmButton("btnMax", Text(1618, "Set To This Value"), 80, 460, 140, 54, &GetBigButtonImages(),
                                   "[ MAX ]", kWhite);
    mpSetButton->setVisible(true);
    TAppParam* lastValue = game::GetOrSet("JACKPOT_LAST_RESET_TO_VAL", "0", "Jackpot Last Reset Value[cents]",
                                          "Last Jackpot Reset Values in cents.", game::kReadAllStoreGroup, true);
    mpValueEdit = AddParamEdit("", lastValue, 82, 515, 136, 25, 1, 0);
    mpValueEdit->SetText("100");
    mpValueEdit->setVisible(true);
    mpCurrencyLabel = AddLabel(" " + GetCurrency(), 220, 518, 200, 23, kWhite);
    // If the conversion yields nothing this stays 0.0 and the hint falls back to 1.00. A credit of
    // 5 cents also shows 1.00, because the larger value wins, while a credit of 200 cents shows
    // 2.00.
    double oneCredit = 0.0;
    if (const std::optional<int64_t> cents = CreditsToCents(1, denomination))
        oneCredit = static_cast<double>(*cents) / 100.0;
    // Centred under the value's field as before, 40 wider: "Min value: 1,00 EUR" was cut at both ends.
    mpMinHint = AddLabel("Min value: " + MoneyTextOf(std::max(oneCredit, 1.0)) + " " + GetCurrency(), 62, 545, 180, 23,
                         kWhite);
    mpMinHint->setAlignment(gcn::Graphics::CENTER);
    mpMinHint->SetTextMode(TStyleLabel::SIZE_SHRINK);

    mpExitButton->SetCaption(Text(1816, "Back"), 0);
    mpExitButton->setVisible(true);
    mpExitButton->SetActive(true);

    // The lucky-number lines take their first visibility once the panel is complete.
    if (gApplication != nullptr && mpModeParam != nullptr) {
        // The deferred call may run after the panel is destroyed, so it holds only a weak
        // reference and gives up once that has expired. It notifies just this panel's listener,
        // with flag 1, the bit the listener tests.
        std::weak_ptr<int> alive = mAlive;
        TAppParam* modeParam = mpModeParam;
        const int listener = mModeListenerId;
        gApplication->Defer(
            [alive, modeParam, listener] {
                if (!alive.expired())
                    modeParam->NotifyListeners(static_cast<unsigned>(listener), 1);
            },
            true);
    }

    // The rows of the other modes are hidden through the mode.
    const auto unless = [](int wanted) {
        // Builds a restriction that hides a selector unless the mode equals the wanted value; 0
        // means no restriction.
        return [wanted](TAppParam* p) -> int64_t { return p->AsInt(0) == wanted ? 0 : kHiddenRestriction; };
    };
    // The resulting rows: mode 0 shows the minimum pot and minimum players, mode 1 shows "On Bets
    // Open" and the FROM/TO game counts, and mode 2 shows the hours and minimum players. The
    // remaining selectors get no restriction here and do not depend on the mode.
    if (mpModeParam != nullptr) {
        GetSelector(kMinPot)->SetCustomRestrictions(unless(0), mpModeParam);
        for (Selector s : {kOnBetsOpen, kEveryMin, kEveryMax})
            GetSelector(s)->SetCustomRestrictions(unless(1), mpModeParam);
        GetSelector(kMinPlayers)->SetCustomRestrictions(
            [](TAppParam* p) -> int64_t { return p->AsInt(0) == 1 ? kHiddenRestriction : 0; }, mpModeParam);
        for (Selector s : {kHoursFrom, kHoursTo})
            GetSelector(s)->SetCustomRestrictions(unless(2), mpModeParam);
    }
    // Each entry is used without a null check, so every Selector value must have been created
    // above. A new enum entry needs its AddLevelSelector call before this loop.
    for (TStyleSlider* sel : mSelectors)
        sel->RefreshFromParameter();

    // A reset or set runs on a thread of its own; its outcome comes back to the main loop.
    const std::string tag = "JackpotLevelSetup" + std::to_string(mLevel + 1);
    // The level number is part of both action names, for example "JackpotLevelSetup1Run", so the
    // panels of different levels do not receive each other's requests or results.
    mRunAction = tag + "Run";
    mDoneAction = tag + "Done";
    mFlight = std::make_shared<Flight>();
    mFlight->level = mLevel;
    mFlight->doneAction = mDoneAction;
    if (gApplication != nullptr) {
        // The callable captures this shared pointer and not the panel, so a run that outlasts the
        // panel still has valid data.
        std::shared_ptr<Flight> flight = mFlight;
        gApplication->AddActionListener(mRunAction,
                                        new LevelChangeRun(
                                            this,
                                            [flight]() {
                                                TJackpotClient* client = flight->client;
                                                if (client == nullptr)
                                                    return -1;
                                                return flight->reset ? client->JackpotReset(flight->level)
                                                                     : client->jSetToValue(flight->cents, flight->level);
                                            },
                                            mDoneAction),
                                        wsfwk_sdl2::AHT_ASYNC);
        // Registered for the main loop, so OnOutcome may change widgets and mBusy there, while the
        // change itself ran on the asynchronous queue.
        gApplication->AddActionListener(
            mDoneAction, new wsfwk_sdl2::TahMemberLarge<TJackpotSetup>(this, &TJackpotSetup::OnOutcomeAction, nullptr),
            wsfwk_sdl2::AHT_MAIN);
    }
    SetCaptions();
}

// Removes the action listeners first, then the parameter listeners. The parameters outlive the
// panel and some of their callbacks capture it, so one left behind would call into a destroyed
// object. A run still under way keeps its own share of the Flight.
TJackpotSetup::~TJackpotSetup()
{
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
    // The parameters stay with the parameter manager; what this panel hung on them goes with it.
    for (const auto& [param, id] : mListeners)
        param->RemoveListener(id);
}

// Levels count from 0 in the code and from 1 in parameter names: level 0 with "_MODE" gives
// "J_LEVEL1_MODE". These names identify the stored settings, so changing the scheme would cut the
// panel off from the values already saved.
std::string TJackpotSetup::Key(const std::string& suffix) const
{
    return "J_LEVEL" + std::to_string(mLevel + 1) + suffix;
}

std::string TJackpotSetup::LevelPrefix() const { return "LEVEL" + std::to_string(mLevel + 1) + " "; }

// Creates or fetches the level's parameter, binds a selector to it and records it in mSelectors
// under its Selector value, where GetSelector and the refresh loops find it.
TStyleSlider* TJackpotSetup::AddLevelSelector(Selector s, const std::string& suffix, const std::string& def,
                                              const std::string& paramCaption, const std::string& caption, int x,
                                              int y, bool matchByValue)
{
    // paramCaption arrives with an open bracket that is closed here: "Jackpot mode (" becomes
    // "Jackpot mode (LEVEL1)".
    TAppParam* param = game::GetOrSet(Key(suffix), def, paramCaption + "LEVEL" + std::to_string(mLevel + 1) + ")", "",
                                      kLevelParamMask, true);
    // FROM and TO share one row, so they get narrower boxes than the other selectors, and TO also
    // gets a short caption of 30 pixels instead of 130. The hours are the wider variant of that
    // pair.
    const bool fromTo = s == kEveryMax || s == kEveryMin || s == kHoursTo || s == kHoursFrom;
    const bool toRow = s == kEveryMax || s == kHoursTo;
    const bool hours = s == kHoursTo || s == kHoursFrom;
    TStyleSlider* sel = AddParamSelector(caption, param, x, y,
                                         hours ? kHoursWidth : (fromTo ? kFromToWidth : kSelectorWidth), kSelectorHeight,
                                         toRow ? kToCaptionWidth : kCaptionWidth, false, matchByValue);
    mSelectors[static_cast<size_t>(s)] = sel;
    return sel;
}

TStyleLabel* TJackpotSetup::AddInfoLabel(int x, int y, int width, bool right)
{
    TStyleLabel* label = AddLabel("", x, y, width, 23, kWhite);
    label->setAlignment(right ? gcn::Graphics::RIGHT : gcn::Graphics::LEFT);
    return label;
}

// Null when there is no jackpot client or it is of another type; callers must check before using
// it.
TJackpotClient* TJackpotSetup::Client() const { return dynamic_cast<TJackpotClient*>(Common().jackpotClient); }

// Without a key system nobody has any right, so what depends on a right stays refused.
bool TJackpotSetup::HasRight(int position) const
{
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    return keys != nullptr && keys->HasRight(position, 0);
}

bool TJackpotSetup::IsKeyIn() const { return IsAttendantIn(); }

// With no jackpot client this answers false, so it does not block the buttons; Start is what
// catches the missing client.
bool TJackpotSetup::LuckyGameRuns() const
{
    TJackpotClient* client = Client();
    return client != nullptr && client->HasLuckyNumber();
}

// A set bit means the door is closed, a clear bit that it is open. Without a parameter manager the
// initial restriction mask is used.
bool TJackpotSetup::LogicDoorOpen() const
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    const int64_t mask = params != nullptr ? params->GetRestrictions() : wsfwk_sdl2::TParamMan::kInitialRestrictions;
    return (mask & kLogicDoorRestriction) == 0;
}

void TJackpotSetup::ShowLuckyLines(bool lucky)
{
    for (gcn::Widget* w : {static_cast<gcn::Widget*>(mpLuckyCaption), static_cast<gcn::Widget*>(mpLuckyValue),
                           static_cast<gcn::Widget*>(mpExample1), static_cast<gcn::Widget*>(mpExample2)})
        SetVisibleIfChanged(w, lucky);
}

void TJackpotSetup::ShowCaution(bool on)
{
    SetVisibleIfChanged(mpCaution1, on);
    SetVisibleIfChanged(mpCaution2, on);
}

// Brings the selectors in line with the reloaded parameters and asks ApplyFromToRule to take the
// new FROM and TO as its baseline. Without the flag, the next frame would mistake loaded values
// for an attendant's step and shift the other selector.
void TJackpotSetup::AfterRefresh()
{
    for (TStyleSlider* sel : mSelectors)
        if (sel != nullptr)
            sel->RefreshFromParameter();
    mRecordIds = true;
}

// Keeps FROM no higher than TO and, with several levels in use, at least that many games apart.
// mUserTag on each slider holds the id last accepted; a differing id shows which one the attendant
// moved, and the other one then gives way. TO is tested first, so it wins if both changed within
// one frame.
void TJackpotSetup::ApplyFromToRule()
{
    TStyleSlider* from = GetSelector(kEveryMin);
    TStyleSlider* to = GetSelector(kEveryMax);
    if (mRecordIds) {
        // The values just loaded are nobody's step: only note them.
        from->mUserTag = from->GetSelectedId();
        to->mUserTag = to->GetSelectedId();
        mRecordIds = false;
        return;
    }
    // GetValue is the position in the list and GetSelectedId the number the entry stands for. The
    // end checks below use positions, the distance checks use ids.
    const int levels = mLevelsInUse;
    const int toLast = to->GetItemCount() - 1;
    // A step the slider refuses (not editable, at its end) ends a loop instead of spinning it.
    auto stepped = [](TStyleSlider* sel, bool forward) {
        const int before = sel->GetValue();
        if (forward)
            sel->SelectNext();
        else
            sel->SelectPrevious();
        return sel->GetValue() != before;
    };
    if (to->GetSelectedId() != to->mUserTag) {
        const int t = to->GetSelectedId();
        int f = from->GetSelectedId();
        // FROM is already at position 1 and TO has just come down onto it, so TO goes back to its
        // last accepted id. The tags stay as they were, and the next frame sees no change.
        if (from->GetValue() == 1 && t == f) {
            to->SelectValue(std::to_string(to->mUserTag), to->mUserTag);
            return;
        }
        // Recorded before the corrections below. If TO is itself pushed on by SelectNext, its id
        // differs from this tag and the next frame checks the rule again.
        to->mUserTag = t;
        // Pulls FROM down after TO: with TO moved to 4 and FROM at 7, FROM steps back until its id
        // is 4 or less. A TO id of 0 does not pull FROM along.
        while (t > 0 && t < f && stepped(from, false))
            f = from->GetSelectedId();
        // Example with 3 levels, TO at 10 and FROM at 8: the distance 2 is too small, g is 7, and
        // FROM steps back until its id is 7 or less. When g is 0 or below there is no room under
        // TO, so TO moves up one entry instead and later frames repeat the check.
        if (levels > 1 && t - f < levels) {
            const int g = t - levels;
            if (g > 0) {
                while (from->GetSelectedId() > g && stepped(from, false)) {
                }
            } else {
                to->SelectNext();
            }
        }
        // Accepts the corrected FROM, otherwise the next frame would take this adjustment for a
        // step by the attendant.
        from->mUserTag = from->GetSelectedId();
    } else if (from->GetSelectedId() != from->mUserTag) {
        int t = to->GetSelectedId();
        const int f = from->GetSelectedId();
        // The mirror case: TO is at its last entry and FROM has just climbed onto it, so FROM
        // returns to its last accepted id.
        if (to->GetValue() == toLast && f == t) {
            from->SelectValue(std::to_string(from->mUserTag), from->mUserTag);
            return;
        }
        from->mUserTag = f;
        // Pushes TO up behind FROM, and stops at the last entry or when the slider refuses the
        // step.
        while (f > 0 && t < f && to->GetValue() < toLast && stepped(to, true))
            t = to->GetSelectedId();
        if (levels > 1 && t - f < levels) {
            // Example with 3 levels, FROM at 5 and TO at 6: the distance 1 is too small, so TO
            // steps forward until its id is at least 8 or the list ends.
            while (to->GetSelectedId() < f + levels && to->GetValue() < toLast && stepped(to, true)) {
            }
        }
        to->mUserTag = to->GetSelectedId();
    }
}

// Recomputes visibility, activity and captions of both buttons from the current state. The press
// handlers check the conditions again, because these results are only as fresh as the last frame.
void TJackpotSetup::UpdateButtons()
{
    const bool lucky = LuckyGameRuns();
    SetVisibleIfChanged(mpResetButton, HasRight(kRightJackpotReset));
    // Reset follows the lucky-number game every frame, as Set does: it is usable again after it.
    const bool resetActive = !lucky;
    // Only a leading number other than 0 is needed to enable the button: "12x" reads as 12 and
    // passes, "abc" reads as 0 and does not. The strict check of the amount comes in PressSet.
    const bool setActive = !lucky && LeadingInteger(mpValueEdit->getText()) != 0 && LogicDoorOpen();
    if (mpResetButton->IsActive() != resetActive)
        mpResetButton->SetActive(resetActive);
    if (mpSetButton->IsActive() != setActive)
        mpSetButton->SetActive(setActive);
    // A press from before a button could act never counts towards its confirmation.
    if ((!mpResetButton->isVisible() || !resetActive) && mpResetButton->IsArmed() && !IsBusy())
        mpResetButton->Disarm();
    if (!setActive && mpSetButton->IsArmed() && !IsBusy())
        mpSetButton->Disarm();
    if (lucky) {
        const std::string wait = Text(787, "Please wait");
        const std::string line2 = "(" + Text(1633, "game in progress") + ")";
        if (mpSetButton->GetCaption() != wait)
            mpSetButton->SetCaption(wait, 0);
        if (mpSetButton->GetRequestedCaptionLine2() != line2)
            mpSetButton->SetCaptionLine2(line2);
        mpSetButton->mTwoLines = true;
    } else if (!mpSetButton->HasCountdown()) {
        const std::string caption = Text(1618, "Set To This Value");
        if (mpSetButton->GetCaption() != caption)
            mpSetButton->SetCaption(caption, 0);
        mpSetButton->mTwoLines = false;
    }
}

// Does nothing while the panel is off screen. The FROM/TO rule runs first, so the colours and
// texts below are based on the corrected selection.
void TJackpotSetup::logic()
{
    if (!IsShownOnScreen())
        return;
    ApplyFromToRule();

    const std::string currency = GetCurrency();
    // Pots arrive in cents and are divided by 100 for display. Without a client the labels keep
    // their last text.
    if (TJackpotClient* client = Client()) {
        SetTextIfChanged(mpPotValue, MoneyTextOf(static_cast<double>(client->GetLevelPot(mLevel)) / 100.0) + " " + currency);
        SetTextIfChanged(mpHiddenPotValue,
                         MoneyTextOf(static_cast<double>(client->GetLevelHiddenPot(mLevel)) / 100.0) + " " + currency);
        SetTextIfChanged(mpLuckyValue, std::to_string(client->GetLuckyNumber()));
        SetTextIfChanged(mpStateValue, client->GetLevelStatusText(mLevel));
    }

    // The ids are hundredths of a percent: 150 for the pot and 50 for the hidden pot add up to
    // 200, shown as 2 percent.
    const int total = GetSelector(kPotIncrement)->GetSelectedId() + GetSelector(kHiddenIncrement)->GetSelectedId();
    SetTextIfChanged(mpTotalPercent, "Level " + std::to_string(mLevel + 1) + " " + Text(1642, "Total Percent") + " = " +
                                         MoneyTextOf(static_cast<double>(total) / 100.0) + "%");
    mpTotalPercent->SetColor(ColourOf(jackpotsetup::TotalPercentColour(total, mDoubleZero)));

    // Red starts above 100000; exactly 100000 is still yellow.
    const gcn::Color caution = GetSelector(kHiddenInitial)->GetSelectedId() > 100000 ? kRed : kYellow;
    mpCaution1->SetColor(caution);
    mpCaution2->SetColor(caution);

    const int to = GetSelector(kEveryMax)->GetSelectedId();
    const jackpotsetup::Colour example = jackpotsetup::ExampleColour(to);
    // The two lines serve both as the example and as the warning about a low TO value. Both texts
    // are set again each frame, so the example returns once TO is acceptable.
    if (example == jackpotsetup::Colour::White) {
        SetTextIfChanged(mpExample1, Text(1645, "example:  3  TO  5 => one jackpot"));
        SetTextIfChanged(mpExample2, Text(1646, "game every 3 or 4 or 5 games."));
    } else {
        SetTextIfChanged(mpExample1, Text(1643, "CAUTION: NOT SAFE to select"));
        SetTextIfChanged(mpExample2, Text(1644, "TO value below 30!"));
    }
    mpExample1->SetColor(ColourOf(example));
    mpExample2->SetColor(ColourOf(example));

    UpdateButtons();
    TSetupBase::logic();
}

// Handles the two buttons, their keyboard keys and Enter in the value field, and leaves the rest
// to the base class. Events are dropped while the panel is hidden, since the key ids are not
// unique to this panel.
void TJackpotSetup::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    if (id == "btnHelp") {
        PressReset(event);
        return;
    }
    if (id == "btnMax") {
        PressSet(event, false);
        return;
    }
    // An event with an empty id from the value field is its Enter key.
    if (id.empty() && event.getSource() == mpValueEdit) {
        PressSet(event, true);
        return;
    }
    TSetupBase::action(event);
}

// Reached twice on the keyboard path: first with the key as source, which is replayed on the
// button, then from the button itself once its confirmation is complete. Only the second kind goes
// on to the checks and the reset.
void TJackpotSetup::PressReset(const gcn::ActionEvent& event)
{
    if (!mpResetButton->isVisible())
        return;
    if (event.getSource() != mpResetButton) {
        // The player keyboard's HELP key presses the button like a touch: the first press arms it.
        if (mpResetButton->IsActive())
            mpResetButton->action(gcn::ActionEvent(mpResetButton, mpResetButton->getActionEventId()));
        return;
    }
    // The earlier change still owns mBusy and the Flight, so a second one has to wait for its
    // answer.
    if (IsBusy()) {
        Logf(LOG_WARN, 0, "Jackpot setup LEVEL%d: reset refused, the last change has not answered yet", mLevel + 1);
        return;
    }
    // Rights and key as they are now, not as the last frame left them.
    if (!IsKeyIn() || !HasRight(kRightJackpotSetup) || !HasRight(kRightJackpotReset)) {
        Logf(LOG_WARN, 0, "Jackpot setup LEVEL%d: reset refused, no authenticated key with rights 12 and 28",
             mLevel + 1);
        ShowMessage("", Text(1799, "Please insert admin key"), "", kKeyNeededMs);
        mpResetButton->Disarm();
        return;
    }
    // A lucky-number game may have started since UpdateButtons last ran, so the check is repeated
    // at the moment of the press.
    if (LuckyGameRuns()) {
        Logf(LOG_WARN, 0, "Jackpot setup LEVEL%d: reset refused while a lucky-number game runs", mLevel + 1);
        mpResetButton->Disarm();
        return;
    }
    // The level's settings are saved before the reset is requested.
    SaveData(true);
    // Set before Start, because a failed Start calls OnOutcome at once and that replaces this
    // text.
    mpResetButton->mConfirmedCaption = Text(787, "Please wait");
    if (!Start(Busy::Reset, 0))
        OnOutcome(-1);
}

// Works like PressReset, but Enter in the value field starts the change directly, without the
// button's arming press. Inactive or hidden buttons refuse both ways.
void TJackpotSetup::PressSet(const gcn::ActionEvent& event, bool enter)
{
    if (!mpSetButton->isVisible() || !mpSetButton->IsActive())
        return;
    // Enter counts only while the value field has the focus.
    if (enter) {
        if (GetFocusedWidget(this) != mpValueEdit)
            return;
    } else if (event.getSource() != mpSetButton) {
        // The player keyboard's MAX key presses the button like a touch: the first press arms it.
        mpSetButton->action(gcn::ActionEvent(mpSetButton, mpSetButton->getActionEventId()));
        return;
    }
    if (IsBusy()) {
        Logf(LOG_WARN, 0, "Jackpot setup LEVEL%d: set refused, the last change has not answered yet", mLevel + 1);
        return;
    }
    if (!IsKeyIn() || !HasRight(kRightJackpotSetup)) {
        Logf(LOG_WARN, 0, "Jackpot setup LEVEL%d: set refused, no authenticated key with right 28", mLevel + 1);
        ShowMessage("", Text(1799, "Please insert admin key"), "", kKeyNeededMs);
        mpSetButton->Disarm();
        return;
    }
    if (!LogicDoorOpen() || LuckyGameRuns()) {
        Logf(LOG_WARN, 0, "Jackpot setup LEVEL%d: set refused, logic door closed or a lucky-number game runs",
             mLevel + 1);
        mpSetButton->Disarm();
        return;
    }
    const std::string text = mpValueEdit->getText();
    const std::optional<int64_t> cents = jackpotsetup::SetAmountCents(text);
    // No amount came out of the text: the attendant sees it back in the message, and nothing is
    // posted.
    if (!cents) {
        Logf(LOG_WARN, 0, "Jackpot setup LEVEL%d: \"%s\" is no pot value (a whole amount from 1)", mLevel + 1,
             text.c_str());
        ShowMessage("Invalid value", "", text, kInvalidValueMs);
        return;
    }
    PostToAll("ToggleKeyboard", -1);
    // Remembered for OnOutcome: a set started with Enter shows its success in a message box,
    // because the attendant was not working with the button.
    mSetByEnter = enter;
    mpSetButton->mConfirmedCaption = Text(787, "Please wait");
    if (!Start(Busy::Set, *cents))
        OnOutcome(-1);
}

// Hands one change to the asynchronous queue and returns false if it cannot. Even then mBusy is
// set, because the caller follows with OnOutcome(-1), which needs to know which change failed.
bool TJackpotSetup::Start(Busy what, int64_t cents)
{
    TJackpotClient* client = Client();
    if (gApplication == nullptr || client == nullptr) {
        Logf(LOG_ERROR, 0, "Jackpot setup LEVEL%d: no jackpot client", mLevel + 1);
        mBusy = what;
        return false;
    }
    // Writing the Flight without a lock relies on the callers having checked IsBusy, so that no
    // earlier run is still reading it. It must be complete before PostAction below.
    mFlight->client = client;
    mFlight->reset = what == Busy::Reset;
    mFlight->cents = cents;
    mBusy = what;
    Logf(LOG_INFO, 0, what == Busy::Reset ? "Jackpot setup LEVEL%d: reset requested"
                                          : "Jackpot setup LEVEL%d: set to %lld cents requested",
         mLevel + 1, static_cast<long long>(cents));
    gApplication->PostAction(mRunAction, nullptr, wsfwk_sdl2::AHT_ASYNC);
    return true;
}

void TJackpotSetup::OnOutcomeAction(const std::string& /*name*/, void* data, void* /*user*/)
{
    OnOutcome(static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

// Closes the change opened by Start; 0 is success and anything else a failure. mBusy is cleared
// first, so a new press is possible again, and a result with no change pending is ignored.
void TJackpotSetup::OnOutcome(int result)
{
    const Busy what = mBusy;
    mBusy = Busy::None;
    if (what == Busy::None)
        return;
    TStyleConfirmButton2* button = what == Busy::Reset ? mpResetButton : mpSetButton;
    // The "_PRESS3" suffix marks a button that is already showing its confirmed caption. In that
    // state a new mConfirmedCaption would not appear by itself, so the caption is set directly, or
    // the button is disarmed on failure.
    const bool acknowledging = button->getActionEventId() == button->GetBaseActionId() + "_PRESS3";
    if (result == 0) {
        button->mConfirmedCaption = what == Busy::Reset ? "Reset OK!" : "Jackpot set OK!";
        if (acknowledging)
            button->SetCaption(button->mConfirmedCaption, 0);
        Logf(LOG_INFO, 0, "Jackpot setup LEVEL%d: %s", mLevel + 1, what == Busy::Reset ? "reset done" : "pot set");
        if (what == Busy::Set && mSetByEnter && GetFocusedWidget(this) == mpValueEdit)
            ShowMessage("", "Jackpot set to value OK!", "", kSetOkMs);
        return;
    }
    // Replaces the "Please wait" left by the press, so a failed change does not leave it as the
    // confirmed caption.
    button->mConfirmedCaption = "OK!";
    if (acknowledging)
        button->Disarm();
    Logf(LOG_ERROR, 0, "Jackpot setup LEVEL%d: %s failed", mLevel + 1, what == Busy::Reset ? "reset" : "set");
    if (what == Busy::Reset)
        ShowMessage("ERROR: Can not reset Jackpot.", "", "Please wait 1 minute and try again.", kFailureMs);
    else
        ShowMessage("ERROR: Can not set Jackpot value.", "Make sure jackpot is Reset and not in WIN status.",
                    "Or, wait 1 minute and try again.", kFailureMs);
}

// Reloads the parameters each time the panel appears, in place of the base class's own refresh
// that mNoRefreshOnShow turns off. "HideIPs" is paired with the "ShowIPs" sent in OnHideBegin.
void TJackpotSetup::OnShowBegin()
{
    PostToAll("HideIPs", 0);
    Refresh();
}

void TJackpotSetup::OnHideBegin()
{
    PostToAll("ShowIPs", 0);
    TSetupBase::OnHideBegin();
}

// Writes all texts again in the current language. The base class goes first, so that "Back" is
// what remains on the exit button.
void TJackpotSetup::SetCaptions()
{
    TSetupBase::SetCaptions();
    mpExitButton->SetCaption(Text(1816, "Back"), 0);
    mpTitleLabel->SetText(Text(674, "Jackpot Setup") + " LEVEL" + std::to_string(mLevel + 1), 0);
    mpPotCaption->SetText(LevelPrefix() + Text(1638, "Pot Value") + ":", 0);
    mpHiddenPotCaption->SetText(LevelPrefix() + Text(1639, "Hidden Pot Value") + ":", 0);
    mpStateCaption->SetText(LevelPrefix() + Text(1641, "Jackpot state") + ":", 0);
    mpLuckyCaption->SetText(Text(1640, "Lucky Number") + ":", 0);
    // An armed button is showing its confirmation text, which a language change must not replace.
    if (!mpResetButton->IsArmed())
        mpResetButton->SetCaption(Text(1617, "Reset Jackpot"), 0);
    if (!mpSetButton->IsArmed())
        mpSetButton->SetCaption(Text(1618, "Set To This Value"), 0);
    // One row per selector: the text id, the English fallback and a suffix added after
    // translation. The fallbacks repeat those in the constructor, so a changed wording has to be
    // made in both places.
    const struct {
        Selector s;
        int id;
        const char* text;
        const char* extra;
    } captions[] = {
        {kMode, 1620, "Jackpot Mode", ""},
        {kPotIncrement, 1621, "Pot Increment", ""},
        {kHiddenIncrement, 1622, "Hidden Pot Increment", ""},
        {kHiddenInitial, 1623, "Hidden Pot Initial Value", ""},
        {kOnBetsOpen, 1776, "On Bets Open", ""},
        {kMinPot, 1627, "Minimum Pot", ""},
        {kEveryMax, 1604, "TO", ""},
        {kEveryMin, 1628, "Play Jackpot   FROM", ""},
        {kHoursTo, 1604, "TO", ""},
        {kHoursFrom, 1628, "Play Jackpot   FROM", " (hour)"},
        {kMaxPot, 1629, "Maximum Pot", ""},
        {kMinBet, 1631, "Jackpot Min Bet", ""},
        {kMinPlayers, 1630, "Minimal players", ""},
        {kTicketFee, 1918, "Ticket Fee [cents]", ""},
        {kTicketFeeCeiling, 1919, "Ticket Fee Ceiling", ""},
    };
    for (const auto& c : captions)
        if (TStyleSlider* sel = GetSelector(c.s))
            sel->SetCaption(Text(c.id, c.text) + c.extra);
    mpCaution1->SetText(Text(1624, "CAUTION when setting BackPot InitialValue!"), 0);
    mpCaution2->SetText(Text(1625, "If not sure, select OFF."), 0);
}

// Saves only for an authenticated key with the setup right; otherwise it logs, optionally tells
// the attendant, and returns 0 without reaching the base class. PressReset also saves through
// here.
int TJackpotSetup::SaveData(bool showMessage)
{
    if (!IsKeyIn() || !HasRight(kRightJackpotSetup)) {
        Logf(LOG_WARN, 0, "Jackpot setup LEVEL%d: not saved, no authenticated key with right 28", mLevel + 1);
        if (showMessage)
            ShowMessage("", Text(1799, "Please insert admin key"), Text(707, "for the changes to take effect."),
                        kKeyNeededMs);
        return 0;
    }
    return TSetupBase::SaveData(showMessage);
}

std::string TJackpotSetup::Validate(const std::string& /*domainId*/) { return ""; }

void TJackpotSetup::AfterSaveData(const std::string& /*domainId*/) {}
