// Copying the master's "GetGameState" and "GetCylinderState" replies into the link's records,
// the answers of every getter without a link, and the phase texts.
#include <XmlRpcValue.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/master/MasterGameState.h"
#include "game/master/MasterLink.h"

namespace {

using XmlRpc::XmlRpcValue;

// A reply of n integer items 1000 + index, with the text items as texts.
XmlRpcValue Reply(int n)
{
    XmlRpcValue v;
    v.setSize(n);
    for (int i = 0; i < n; ++i) {
        // These are the places where the parser wants a text; item 43 may be of any type. With
        // them right, a 45-item reply is copied to its end, and a case spoils only the item it is
        // about.
        if (i == 13 || i == 29 || i == 35 || i == 40 || i == 24 || i == 25 || i == 26)
            v[i] = "t" + std::to_string(i);
        else if (i == 43) {
            XmlRpcValue list;
            list[0] = 7;
            list[1] = 8;
            v[i] = list;
        } else
            v[i] = 1000 + i;
    }
    return v;
}

// A snapshot whose fields all differ from the defaults and from what Reply() sends.
MasterGameState Marked()
{
    MasterGameState s;
    // The number 5 and the text "old" mark a field the parser left alone, while a copied number
    // shows as 1000 + index and a zeroed one as 0.
    s.phase = 5;
    s.item1 = 5;
    s.gameId = 5;
    s.winNumber = 5;
    s.item4 = s.item5 = 5;
    s.timeBarPercent = 5;
    s.doorBits = 5;
    s.item8 = s.item9 = s.printScreenFlag = s.luckyNumber = 5;
    s.jackpotPots = {5, 5, 5, 5};
    s.jackpotValues = {5, 5, 5, 5};
    s.jackpotTexts = {"old", "old", "old", "old"};
    s.announcedJackpotLevel = s.bonusSpinFlag = s.bonusSpinPercent = s.item17 = s.item18 = 5;
    s.phaseDetail = 5;
    s.text24 = s.text25 = s.text26 = "old";
    s.afterGameState = 5;
    s.item44 = 5;
    return s;
}

struct ReplyCase {
    const char* name;
    std::function<XmlRpcValue()> reply;
    std::function<void(const MasterGameState&)> check;
};

// GoogleTest finds this function by overload and prints the case's name; without it, a failure
// would show the bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ParseGameState : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ParseGameState, CopiesWhatTheReplyHolds)
{
    MasterGameState s = Marked();
    masterlink::ParseGameState(s, GetParam().reply());
    GetParam().check(s);
}

const ReplyCase kReplies[] = {
    // The round needs items 0 to 3: a reply without them is not copied at all, never read as 0.
    {"ThreeItemsChangeNothing",
     [] { return Reply(3); },
     [](const MasterGameState& s) {
         EXPECT_EQ(s.phase, 5);
         EXPECT_EQ(s.gameId, 5);
         EXPECT_EQ(s.winNumber, 5) << "a missing winning number is no number 0";
         EXPECT_EQ(s.timeBarPercent, 5);
     }},
    {"FourItemsCarryTheRoundAndZeroItemsFourToSix",
     [] { return Reply(4); },
     [](const MasterGameState& s) {
         EXPECT_EQ(s.phase, 1000);
         EXPECT_EQ(s.gameId, 1002);
         EXPECT_EQ(s.winNumber, 1003);
         // The field held 5 before, so the 0 shows that items 4 to 6 are written although the
         // reply ends at item 3.
         EXPECT_EQ(s.item4, 0);
         EXPECT_EQ(s.timeBarPercent, 0);
         EXPECT_EQ(s.doorBits, 5);   // item 7 on: unchanged
     }},
    {"SevenItemsChangeItemsZeroToSixOnly",
     [] { return Reply(7); },
     [](const MasterGameState& s) {
         EXPECT_EQ(s.timeBarPercent, 1006);
         EXPECT_EQ(s.doorBits, 5);
         EXPECT_EQ(s.jackpotPots[0], 5u);
         EXPECT_EQ(s.text24, "old");
     }},
    {"EighteenItemsCopyItem17ButNot18",
     [] { return Reply(18); },
     [](const MasterGameState& s) {
         EXPECT_EQ(s.item17, 1017);
         EXPECT_EQ(s.item18, 5);
         // The low half arrived without its high half.
         EXPECT_EQ(s.jackpotPots[0], 1012u);
         EXPECT_EQ(s.jackpotTexts[0], "t13");
         EXPECT_EQ(s.phaseDetail, 5);
     }},
    {"FullReplyFillsEveryField",
     [] { return Reply(45); },
     [](const MasterGameState& s) {
         // 1007 is 0x3EF and the field holds 8 bits, so 0xEF, or 239, is left.
         EXPECT_EQ(s.doorBits, uint8_t(1007 & 0xFF));
         EXPECT_EQ(s.phaseDetail, 1021);
         // A pot comes as two 32-bit halves that need not be neighbours: pot 0 has its low half in
         // item 12 and its high half in item 20, pot 3 has them in items 38 and 39.
         EXPECT_EQ(s.jackpotPots[0], 1012u + (uint64_t(1020) << 32));
         EXPECT_EQ(s.jackpotValues[1], 1030 + (int64_t(1031) << 32));
         EXPECT_EQ(s.jackpotPots[3], 1038u + (uint64_t(1039) << 32));
         EXPECT_EQ(s.jackpotTexts[3], "t40");
         EXPECT_EQ(s.text25, "t25");
         EXPECT_EQ(s.afterGameState, 1032);
         ASSERT_TRUE(s.list);
         EXPECT_EQ(s.list->size(), 2);
         EXPECT_EQ(s.item44, 1044);
     }},
    {"PotHalvesMinusOneAndOneGiveTwoToThe33rdMinusOne",
     [] {
         XmlRpcValue r = Reply(21);
         // As a low half, -1 is the bits 0xFFFFFFFF, read unsigned as 4294967295; the 1 in the
         // high half adds 4294967296, which gives 8589934591. With the low half sign-extended the
         // sum would be 4294967295.
         r[12] = -1;
         r[20] = 1;
         return r;
     },
     [](const MasterGameState& s) { EXPECT_EQ(s.jackpotPots[0], 8589934591ull); }},
    {"ValueLowHalfIsUnsigned",
     [] {
         XmlRpcValue r = Reply(24);
         // Written as a difference because 2147483648 does not fit an int. Its bits, 0x80000000,
         // have to count as plus 2147483648 in the low half.
         r[22] = int(-2147483647 - 1);
         r[23] = 0;
         return r;
     },
     [](const MasterGameState& s) { EXPECT_EQ(s.jackpotValues[0], 2147483648ll); }},
    {"NegativeHighHalfGivesANegativeValue",
     [] {
         XmlRpcValue r = Reply(32);
         r[30] = 0;
         // Only the high half carries the sign: -1 times 4294967296, plus a low half of 0.
         r[31] = -1;
         return r;
     },
     [](const MasterGameState& s) { EXPECT_EQ(s.jackpotValues[1], -4294967296ll); }},
    {"GameIdIsSignExtended",
     [] {
         XmlRpcValue r = Reply(7);
         r[2] = -5;
         return r;
     },
     [](const MasterGameState& s) { EXPECT_EQ(s.gameId, -5); }},
    {"Item25AsIntegerIsItsDecimalText",
     [] {
         XmlRpcValue r = Reply(27);
         // A number is accepted in place of this text, unlike at item 13, where it stops the copy.
         r[25] = 42;
         return r;
     },
     [](const MasterGameState& s) {
         EXPECT_EQ(s.text25, "42");
         EXPECT_EQ(s.text26, "t26");
     }},
    {"Item25AsDoubleIsSkippedAndTheCopyGoesOn",
     [] {
         XmlRpcValue r = Reply(27);
         // A double leaves text25 alone without ending the copy, so item 26 still arrives.
         r[25] = 4.5;
         return r;
     },
     [](const MasterGameState& s) {
         EXPECT_EQ(s.text25, "old");
         EXPECT_EQ(s.text26, "t26");
     }},
    {"TextWhereANumberBelongsStopsTheCopyThere",
     [] {
         XmlRpcValue r = Reply(45);
         r[9] = "9";
         return r;
     },
     [](const MasterGameState& s) {
         EXPECT_EQ(s.item8, 1008);   // before it: copied
         EXPECT_EQ(s.item9, 5);      // it and everything after: as they were
         EXPECT_EQ(s.printScreenFlag, 5);
         EXPECT_EQ(s.jackpotTexts[0], "old");
         EXPECT_EQ(s.item44, 5);
     }},
    {"NumberWhereATextBelongsStopsTheCopy",
     [] {
         XmlRpcValue r = Reply(45);
         r[13] = 13;
         return r;
     },
     [](const MasterGameState& s) {
         // Only the low half got in: the copy stops at item 13 and does not reach the high half in
         // item 20.
         EXPECT_EQ(s.jackpotPots[0], 1012u);
         EXPECT_EQ(s.jackpotTexts[0], "old");
         EXPECT_EQ(s.announcedJackpotLevel, 5);
     }},
    {"PhaseAsATextChangesNothing",
     [] {
         XmlRpcValue r = Reply(45);
         r[0] = "24";
         return r;
     },
     [](const MasterGameState& s) {
         EXPECT_EQ(s.phase, 5);
         EXPECT_EQ(s.gameId, 5);
         EXPECT_EQ(s.item44, 5);
     }},
    {"ItemOneOfAnotherTypeKeepsTheRoundItemsToo",
     [] {
         XmlRpcValue r = Reply(45);
         // All four round items are checked before the first one is copied, so a bad item 1 also
         // holds back the good phase in item 0.
         r[1] = 1.5;
         return r;
     },
     [](const MasterGameState& s) {
         EXPECT_EQ(s.phase, 5) << "the copy would stop before the game id and the number";
         EXPECT_EQ(s.winNumber, 5);
     }},
    {"ReplyThatIsNoArrayChangesNothing",
     [] { return XmlRpcValue(22); },
     [](const MasterGameState& s) {
         EXPECT_EQ(s.phase, 5);
         EXPECT_EQ(s.gameId, 5);
     }},
    {"Item43IsKeptWhateverItsType",
     [] {
         XmlRpcValue r = Reply(44);
         r[43] = "not a list";
         return r;
     },
     [](const MasterGameState& s) {
         ASSERT_TRUE(s.list);
         EXPECT_EQ(s.list->getType(), XmlRpcValue::TypeString);
     }},
};

// GoogleTest takes only letters, digits and underscores in a parameter name and wants each name
// once, which is why the names in the table have no blanks.
INSTANTIATE_TEST_SUITE_P(Replies, ParseGameState, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

struct VerdictCase {
    const char* name;
    std::function<XmlRpcValue()> reply;
    masterlink::GameStateVerdict::Kind kind;
    const char* told;   // what the log says
    int stoppedAt;      // what ParseGameState answers
};

TEST(GameStateVerdict, SaysWhatMakesAReplyUnusableAndWhereACopyStopped)
{
    using V = masterlink::GameStateVerdict;
    // The last value is -1 for a copy that ran to its end, otherwise the item it stopped at; an
    // unusable reply gives 0. "number as bool" is too short as well, yet it is told as a wrong
    // type: the types of the items present are looked at before the length. A wrong type after
    // item 3 leaves the reply usable.
    const VerdictCase cases[] = {
        {"full", [] { return Reply(45); }, V::Usable, "", -1},
        {"four items", [] { return Reply(4); }, V::Usable, "", -1},
        {"text at item 9", [] { XmlRpcValue r = Reply(45); r[9] = "x"; return r; }, V::Usable, "", 9},
        {"three items", [] { return Reply(3); }, V::TooShort, "3 items", 0},
        {"empty array", [] { XmlRpcValue r; r.setSize(0); return r; }, V::TooShort, "0 items", 0},
        {"phase as text", [] { XmlRpcValue r = Reply(45); r[0] = "23"; return r; }, V::WrongType, "item 0 is a string", 0},
        {"game id as double", [] { XmlRpcValue r = Reply(45); r[2] = 2.0; return r; }, V::WrongType, "item 2 is a double", 0},
        {"number as bool", [] { XmlRpcValue r = Reply(3); r[2] = true; return r; }, V::WrongType, "item 2 is a boolean", 0},
        {"no array", [] { return XmlRpcValue("23"); }, V::NotArray, "no array but a string", 0},
    };
    for (const auto& c : cases) {
        // One reply goes through the check, its description and the parser, so the three have to
        // agree on it.
        const XmlRpcValue reply = c.reply();
        const V v = masterlink::CheckGameStateReply(reply);
        EXPECT_EQ(v.kind, c.kind) << c.name;
        EXPECT_EQ(masterlink::DescribeVerdict(v, reply), c.told) << c.name;
        MasterGameState s = Marked();
        EXPECT_EQ(masterlink::ParseGameState(s, reply), c.stoppedAt) << c.name;
    }
}

TEST(ParseGameState, DefaultsBeforeTheFirstReply)
{
    const MasterGameState s;
    // The text of phase 72 is "Waiting for first status report of roulette". The -1 below keeps a
    // missing number apart from the winning number 0.
    EXPECT_EQ(s.phase, 72);
    EXPECT_EQ(s.winNumber, -1);
    EXPECT_EQ(s.timeBarPercent, 100);
    EXPECT_EQ(s.afterGameState, 20);
    for (const auto& text : s.jackpotTexts)
        EXPECT_EQ(text, "NO_DATA");
}

TEST(ParseCylinderState, CutsEachItemToItsFieldAndStopsAtAWrongType)
{
    MasterCylinderState s;
    XmlRpcValue r;
    // The high byte 0x12 in each item makes a cut visible: an 8-bit field keeps the low byte, so
    // item 7, 0x123B, becomes 0x3B, while spins has 16 bits and keeps item 4 whole as 0x1238.
    for (int i = 0; i < 10; ++i)
        r[i] = 0x1234 + i;
    masterlink::ParseCylinderState(s, r);
    EXPECT_EQ(s.statusBits, 0x34);
    EXPECT_EQ(s.spins, 0x1238);
    EXPECT_EQ(s.slot, 0x3B);        // item 7
    EXPECT_EQ(s.motorSpeed, 0x3C);  // item 8
    EXPECT_EQ(s.serial, 0x3D);      // low 8 bits of item 9

    MasterCylinderState t;
    // Item 4 is copied before the text in item 5 is met, so spins is new while error and serial
    // keep their defaults, 255 and 0.
    r[5] = "x";
    masterlink::ParseCylinderState(t, r);
    EXPECT_EQ(t.spins, 0x1238);
    EXPECT_EQ(t.error, 255);        // stopped here
    EXPECT_EQ(t.serial, 0);

    MasterCylinderState shortOne;
    XmlRpcValue three;
    three[0] = 1;
    three[1] = 2;
    three[2] = 3;
    // Three items are enough here, whereas a game state of three items is dropped whole.
    masterlink::ParseCylinderState(shortOne, three);
    EXPECT_EQ(shortOne.motorRegister, 0);   // missing items read as 0
    EXPECT_EQ(shortOne.slotRate, 3);
}

TEST(MasterLinkGetters, WithoutALinkEachGivesItsNoWheelAnswer)
{
    MasterLinkClient* none = nullptr;
    EXPECT_EQ(whclient_GetPhase(none), -1);
    EXPECT_EQ(whclient_GetPhaseDetail(none), -1);
    EXPECT_EQ(whclient_GetGameId(none), -1);
    EXPECT_EQ(whclient_GetWinNumber(none), -1);
    EXPECT_EQ(whclient_GetTimeBarPercent(none), -1);
    // This flag reads as set without a link, unlike the bonus spin flag, which reads as 0.
    EXPECT_TRUE(whclient_GetPrintscreenFlag(none));
    EXPECT_EQ(whclient_GetLuckyNumber(none), -1);
    // All 64 bits set is what -1 becomes in an unsigned type; a 0 would look like an empty pot.
    EXPECT_EQ(whclient_GetJackpotPot(none, 0), ~uint64_t{0});
    EXPECT_EQ(whclient_GetJackpotLevelValue(none, 0), -1);
    EXPECT_EQ(whclient_GetJackpotLevelText(none, 0), "ERROR");
    EXPECT_EQ(whclient_GetAnnouncedJackpotLevel(none), 0);
    EXPECT_EQ(whclient_GetBonusSpinFlag(none), 0);
    EXPECT_EQ(whclient_GetBonusSpinPercent(none), 0);
    EXPECT_EQ(whclient_GetStateItem18(none), 0);
    EXPECT_EQ(whclient_GetStateText25(none), "");
    EXPECT_EQ(whclient_GetStateItem32(none), -1);
    std::vector<int> list{1};
    EXPECT_EQ(whclient_GetStateList(none, list, 0), -1);
    EXPECT_FALSE(whclient_IsBlowOn(none));
    EXPECT_FALSE(whclient_IsConnected(none));
    // A link that has no cylinder answer yet gives 0, so the two states can be told apart.
    EXPECT_EQ(whclient_GetCylinderSpins(none), 0xFFFF);
    MasterCylinderState untouched;
    // A mark: the call that answers false must not write to the caller's record, so the 7 has to
    // be there afterwards.
    untouched.spins = 7;
    EXPECT_FALSE(whclient_GetCylinderState(none, untouched));
    EXPECT_EQ(untouched.spins, 7);
    EXPECT_EQ(whclient_GetReplyItemCount(none), -1);
    EXPECT_EQ(whclient_SetPollInterval(none, 250), -1);
    EXPECT_EQ(whclient_PreviousState(none), -1);
}

struct PhaseCase {
    int code;
    const char* text;
};

TEST(PhaseText, NamesEachCodeAndCallsTheRestUndefined)
{
    // The pairs sit at the edges of the ranges, such as 19 and 20, 21 and 22, 29 and 30. The codes
    // 50, 100 and 121 have no text of their own. The phase without a link, -1, reads as
    // "Initializing" and not as undefined.
    const PhaseCase cases[] = {
        {0, "Initializing"},          {19, "Initializing"},         {20, "Starting game"},
        {21, "Starting game"},        {22, "Bets open"},            {29, "Bets open"},
        {30, "Reading win number"},   {39, "Reading win number"},   {40, "Finishing game"},
        {49, "Finishing game"},       {50, "Undefined error state"},{51, "Can not open game DB"},
        {71, "Control board communication error"},
        {72, "Waiting for first status report of roulette"},
        {81, "Door was opened"},      {91, "Power failure while in-game"},
        {100, "Undefined error state"}, {121, "Undefined error state"}, {-1, "Initializing"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(whclient_PhaseText(c.code), c.text) << c.code;
}

} // namespace
