/*
 * Turns plain arguments into what the panel shows or permits: texts, picture names, button places,
 * limits and the state of jackpot and lucky number displays. The functions keep nothing between
 * calls, so each result follows from its arguments alone and there is no required order. Some
 * build on others: picture paths are put together from the folder and name helpers, and a lucky
 * hint is drawn from the list of kinds that fit the number. Animation planning applies nothing
 * itself but returns the changes for the caller to carry out.
 */
#include "layouts/quendo/QuendoRules.h"

#include "fwk/base/Utf8.h"

#include <cstdlib>

namespace quendo {

// Without a space, find gives npos and substr keeps the whole text; a leading space gives an empty
// word. "Place Bets" with upper set gives "PLACE".
std::string FirstWord(const std::string& text, bool upper)
{
    const std::string cased = upper ? MyUtils::ToUpper(text) : MyUtils::ToLower(text);
    return cased.substr(0, cased.find(' '));
}

// Lower case covers the money text too, while the currency keeps its own case.
std::string DenominationText(const std::string& money, const std::string& currency)
{
    return MyUtils::ToLower("1 credit = " + money) + " " + currency + " ";
}

std::string LimitText(const std::string& message, const std::string& money, const std::string& currency)
{
    return MyUtils::ToUpper(message + ": ") + money + " " + currency;
}

int MessageBoxFontSize(const std::string& stored, int fallback, bool* usedDefault)
{
    char* end = nullptr;
    const long value = std::strtol(stored.c_str(), &end, 10);
    // The empty test is needed because strtol on "" also stops at the terminator and would pass as
    // a number. Trailing characters fail, so "12px" takes the fallback.
    const bool number = !stored.empty() && end != nullptr && *end == '\0';
    // Both ends count: 5 and 100 are accepted, 4 and 101 are not. The fallback itself is not range
    // checked.
    const bool ok = number && value >= 5 && value <= 100;
    if (usedDefault != nullptr)
        *usedDefault = !ok;
    return ok ? static_cast<int>(value) : fallback;
}

// The picture matching the decimal separator comes second. Every text other than "," is handled as
// a dot.
Separators PotSeparators(const std::string& decimalSeparator, const std::string& dotImage,
                         const std::string& commaImage)
{
    if (decimalSeparator == ",")
        return {dotImage, commaImage};
    return {commaImage, dotImage};
}

CurrencyPlace CurrencyPlaceOf(int32_t sign)
{
    if (sign == 0)
        return CurrencyPlace::Prefix;
    if (sign == 1)
        return CurrencyPlace::Suffix;
    return CurrencyPlace::None;
}

// 0 keeps the defaults, 1 gives the gold level alone with a heading and one pot, and every other
// value adds silver. Only 2 asks for two pots; 3, for example, has both levels' pictures but no
// pots.
JackpotShape JackpotShapeOf(int64_t enable)
{
    JackpotShape s;
    if (enable == 0)
        return s;
    s.display = true;
    if (enable == 1) {
        s.heading = true;
        s.pots = 1;
        s.background = "Jackpot/Background.png";
        s.goldGameAtlas = "Jackpot/JackpotGame/JackpotGame";
        s.goldBetAtlas = "Jackpot/Bet/Bet";
        return s;
    }
    s.silver = true;
    s.pots = enable == 2 ? 2 : 0;
    s.background = "Jackpot/Background2.png";
    s.goldGameAtlas = "Jackpot/JackpotGame/JackpotGameGold";
    s.goldBetAtlas = "Jackpot/Bet/BetGold";
    s.silverGameAtlas = "Jackpot/JackpotGame/JackpotGameSilver";
    s.silverBetAtlas = "Jackpot/Bet/BetSilver";
    return s;
}

std::string MiniTrackFolder(bool doubleZero) { return doubleZero ? "/MiniTrack/00/" : "/MiniTrack/0/"; }

// Pads to two digits to match the picture names: 7 gives "07", 37 stays "37".
std::string MiniTrackName(int number) { return (number <= 9 ? "0" : "") + std::to_string(number); }

std::string MiniTrackPicture(bool doubleZero, const std::string& state, int number)
{
    return MiniTrackFolder(doubleZero) + "/" + state + "/" + MiniTrackName(number) + ".png";
}

std::vector<SpecialBet> SpecialBets(bool doubleZero)
{
    std::vector<SpecialBet> bets = {
        {"btnNeighb", 166, 969, 694, "Neighbours", false},
        {"btnMax", 281, 977, 693, "Crown", false},
        {"btnFinali", 394, 986, 1726, "Finali", true},
        {"btnSnake", 507, 994, 1747, "Snake", false},
    };
    // Both wheels fill the same four places on the right, but with different message numbers and
    // captions, and partly different button names. A moved place has to be changed in both
    // branches.
    if (doubleZero) {
        bets.push_back({"btnBigSeries", 1415, 986, 1716, "Double Zero Game", false});
        bets.push_back({"btnSeries58", 1301, 994, 1715, "Zero Game", false});
        bets.push_back({"btnOrphans1", 1530, 977, 1745, "Orphans plain", false});
        bets.push_back({"btnOrphans", 1644, 969, 1746, "Orphans cheval", false});
    } else {
        bets.push_back({"btnSeries58", 1301, 994, 692, "Serie 5/8", false});
        bets.push_back({"btnBigSeries", 1415, 986, 689, "Big series", false});
        bets.push_back({"btnZerroGame", 1530, 977, 688, "Zero game", false});
        bets.push_back({"btnOrphans", 1644, 969, 691, "Orphans", false});
    }
    return bets;
}

// A zero chip is blank in the first position and "X" in the others.
std::string ChipCaption(int64_t value, int index)
{
    if (value == kMaxChip)
        return "max";
    if (value == 0)
        return index == 0 ? "" : "X";
    return std::to_string(value);
}

std::vector<MeterPlace> SplitMeterPlaces()
{
    return {
        {3, false, 95, 0},    {3, true, 250, 425},  {4, false, 95, 205}, {4, true, 300, 375},
        {5, false, 95, 205},  {5, true, 300, 375},  {0, false, 1250, 0}, {1, false, 1250, 0},
        {2, false, 1250, 0},  {0, true, 1449, 390}, {1, true, 1449, 390}, {2, true, 1449, 390},
    };
}

int OdometerDecimals(int64_t centsOfOneCredit) { return centsOfOneCredit <= 1 ? 2 : 1; }

// Limits the width to 0 to 10 and reports whether that changed it: 12 gives 10 with clamped true,
// 10 stays with clamped false.
int64_t LateralWidth(int64_t stored, bool* clamped)
{
    const int64_t width = stored < 0 ? 0 : stored > 10 ? 10 : stored;
    if (clamped != nullptr)
        *clamped = width != stored;
    return width;
}

EraserCaption EraserCaptionFor(int result, int64_t betCredit)
{
    if (result == 0)
        return {1718, "Clear All", false};
    if (result == 1)
        return {695, "Clear", true};
    // A refusal is shown only while credits are bet; -1 with no bet falls through to the plain
    // caption.
    if (result == -1 && betCredit != 0)
        return {1719, "Denied", false};
    return {695, "Clear", false};
}

bool CashOutAllowed(const CashOutFacts& facts)
{
    return facts.cashOut >= 1 && facts.lockLevel == 0 && facts.betCredit == 0 && facts.wonCredit == 0 &&
           facts.payoutPossible && facts.mode != 1;
}

// Drops the part of the pot below a whole credit before applying the fraction: 1234 cents at 100
// per credit and 1/2 gives 1200, then 600. An invalid numerator or denominator makes the fraction
// 1/1.
int64_t PotTarget(int64_t potCents, int64_t creditCents, int64_t numerator, int64_t denominator)
{
    if (numerator <= 0 || denominator <= 0)
        numerator = denominator = 1;
    const int64_t whole = creditCents > 0 ? potCents / creditCents * creditCents : potCents;
    return whole * numerator / denominator;
}

bool AnnounceWindowOpen(int phase, uint32_t betsOpenTick, uint32_t now, bool announceOnTerminal)
{
    if (phase >= 22 && phase <= 49)
        return true;
    // A tick of 0 means no opening time is known. The unsigned difference stays right when the
    // counter wraps: from 0xFFFFFF00 to 0x00000F00 is 4096 ms, enough for both delays.
    return betsOpenTick != 0 && now - betsOpenTick >= (announceOnTerminal ? 4000u : 2000u);
}

// Returns only differences from the current visibility, +1 to show and -1 to hide, so an animation
// that is missing or already right gets no change.
AnimationPlan PlanAnimations(const AnimationFacts& f)
{
    AnimationPlan plan;
    auto hidden = [&](Animation a) { return f.exists[a] && !f.visible[a]; };
    if (f.goldMode == 0) {
        // The random mode announces the level's game without a lucky number and hides nothing.
        if (f.announced == 1 && hidden(GoldGame) && f.announceGold)
            plan.change[GoldGame] = +1;
        else if (f.announced == 2 && hidden(SilverGame) && f.announceSilver)
            plan.change[SilverGame] = +1;
        return plan;
    }
    if (!f.hasLucky || !f.window || !f.anyAnnounce) {
        for (int a = 0; a < 4; ++a)
            if (f.exists[a] && f.visible[a])
                plan.change[a] = -1;
        return plan;
    }
    // Starting the gold game also brings up a hidden silver game, whereas starting the silver game
    // hides the gold one.
    if (f.announced == 1 && hidden(GoldGame) && f.announceGold) {
        plan.change[GoldGame] = +1;
        if (hidden(SilverGame))
            plan.change[SilverGame] = +1;
    } else if (f.announced == 2 && hidden(SilverGame) && f.announceSilver) {
        if (f.exists[GoldGame] && f.visible[GoldGame])
            plan.change[GoldGame] = -1;
        plan.change[SilverGame] = +1;
    }
    // The announced level, in every frame of its announcement (not only the one that starts it).
    plan.level = f.announced == 1 ? 0 : f.announced == 2 ? 1 : -1;
    const Animation bet = plan.level == 0 ? GoldBet : SilverBet;
    if (plan.level < 0) {
        // Nothing announced: no level's minimum to compare with, the bet animations stay hidden.
        for (Animation a : {GoldBet, SilverBet})
            if (f.exists[a] && f.visible[a])
                plan.change[a] = -1;
    } else if (f.betReaches) {
        if (hidden(bet))
            plan.change[bet] = +1;
    } else if (f.exists[bet] && f.visible[bet]) {
        plan.change[bet] = -1;
    }
    return plan;
}

// Gives the lucky number's own stake when it may be known. With the hint on or no number, it gives
// the first stake from 0 to 36 that reaches the minimum; if none does, the stake on 36, which is
// then below the minimum too. Numbers outside the vector count as 0.
int64_t AnnouncedBetCents(const std::vector<int64_t>& straightCents, int lucky, bool hintOn, int64_t minBetCents)
{
    auto at = [&](int n) { return n >= 0 && static_cast<size_t>(n) < straightCents.size() ? straightCents[static_cast<size_t>(n)] : 0; };
    if (lucky >= 0 && !hintOn)
        return at(lucky);
    for (int n = 0; n <= 36; ++n)
        if (at(n) >= minBetCents)
            return at(n);
    return at(36);
}

LuckyView LuckyNumberView(bool hasLucky, bool window, int goldMode, bool hintOn, int number, bool questionMark)
{
    LuckyView view;
    if (!hasLucky || !window) {
        view.setCaption = true;
        view.hideHint = true;
        return view;
    }
    if (goldMode == 0) {
        view.setCaption = true;
        view.caption = "?";
        return view;
    }
    // The caption is left alone here so that the number is not given away; 0 and negative numbers
    // get no hint.
    if (hintOn) {
        view.offerHint = number > 0;
        return view;
    }
    view.hideHint = true;
    view.setCaption = true;
    if (number == 37) {
        view.caption = "00";
        view.face = LuckyView::Green;
    } else if (number == -1 || number == -3) {
        view.caption = questionMark ? "?" : "";
    } else {
        view.caption = std::to_string(number);
        view.face = LuckyView::Colour;
    }
    return view;
}

// Number 14 with colour 0 gives 2, 4, 7, 8. Numbers outside 1 to 36 skip the first two kinds, but
// 6 or 7 is added for every number, so the list is never empty and ChooseLuckyHint can safely take
// a remainder by its size.
std::vector<int> LuckyHintKinds(int number, int colour)
{
    std::vector<int> kinds;
    if (number >= 1 && number <= 36) {
        kinds.push_back(number <= 12 ? 1 : number <= 24 ? 2 : 3);
        kinds.push_back(number <= 18 ? 4 : 5);
    }
    kinds.push_back(number >= 1 && number <= 35 && number % 2 == 1 ? 6 : 7);
    if (colour == 0)
        kinds.push_back(8);
    else if (colour == 1)
        kinds.push_back(9);
    return kinds;
}

int ChooseLuckyHint(int number, int colour, int randomValue)
{
    const std::vector<int> kinds = LuckyHintKinds(number, colour);
    const int r = randomValue < 0 ? -randomValue : randomValue;
    return kinds[static_cast<size_t>(r) % kinds.size()];
}

int LuckyHintState(int kind) { return kind == 6 ? 7 : kind == 7 ? 6 : kind; }

int64_t LuckyBetCredits(int64_t minBetCents, int64_t centsPerCredit)
{
    if (centsPerCredit <= 0 || minBetCents <= centsPerCredit)
        return 1;
    // Rounds up so that the credits cover the minimum: 250 cents at 100 per credit gives 349 / 100
    // = 3.
    return (minBetCents + centsPerCredit - 1) / centsPerCredit;
}

// Sign 1 puts the currency after the money and 0 before it, as in CurrencyPlaceOf; other signs
// give no text unless credits are shown.
std::string LuckyBetText(bool inCredits, int32_t currencySign, const std::string& minBetMessage,
                         const std::string& creditMessage, int64_t credits, const std::string& money,
                         const std::string& currency)
{
    if (inCredits)
        return MyUtils::ToUpper(minBetMessage + ": " + std::to_string(credits) + " " + MyUtils::ToLower(creditMessage));
    if (currencySign == 1)
        return MyUtils::ToUpper(minBetMessage + ": " + money + " " + MyUtils::ToUpper(currency));
    if (currencySign == 0)
        return MyUtils::ToUpper(minBetMessage + ": " + MyUtils::ToUpper(currency) + " " + money);
    return "";
}

} // namespace quendo
