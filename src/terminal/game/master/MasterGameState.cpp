#include "game/master/MasterGameState.h"

#include <XmlRpcValue.h>

#include <string>

namespace masterlink {

namespace {

using XmlRpc::XmlRpcValue;

// Items 0 to 3 must be integers for the round (phase, item 1, game id, winning number).
constexpr int kRoundItems = 4;

// Stops the copy at an item of the wrong type.
struct WrongType {};

int IntAt(const XmlRpcValue& reply, int n)
{
    const XmlRpcValue& v = reply[n];
    if (v.getType() != XmlRpcValue::TypeInt)
        throw WrongType{};
    return static_cast<int>(v);
}

const std::string& TextAt(const XmlRpcValue& reply, int n)
{
    const XmlRpcValue& v = reply[n];
    if (v.getType() != XmlRpcValue::TypeString)
        throw WrongType{};
    return static_cast<const std::string&>(v);
}

// A 64-bit value sent as two integers: the low half unsigned, the high half signed above it.
uint64_t LowHalf(int low) { return static_cast<uint32_t>(low); }
uint64_t HighHalf(int high) { return static_cast<uint64_t>(static_cast<int64_t>(high) << 32); }

const char* TypeName(XmlRpcValue::Type type)
{
    switch (type) {
    case XmlRpcValue::TypeInvalid: return "an empty value";
    case XmlRpcValue::TypeNil: return "nil";
    case XmlRpcValue::TypeBoolean: return "a boolean";
    case XmlRpcValue::TypeInt: return "an integer";
    case XmlRpcValue::TypeUnsigned: return "an unsigned integer";
    case XmlRpcValue::TypeLongLong: return "a 64-bit integer";
    case XmlRpcValue::TypeDouble: return "a double";
    case XmlRpcValue::TypeString: return "a string";
    case XmlRpcValue::TypeDateTime: return "a date";
    case XmlRpcValue::TypeBase64: return "binary data";
    case XmlRpcValue::TypeArray: return "an array";
    case XmlRpcValue::TypeStruct: return "a struct";
    }
    return "of an unknown type";
}

// Copies item n (which the reply has) into its field; throws WrongType where its type stops the
// copy. Items 0 to 6 that the reply lacks read 0 (num). One switch, no table built per reply: the
// link runs this four times a second for as long as the station runs.
void CopyItem(MasterGameState& s, const XmlRpcValue& reply, int size, int n)
{
    auto num = [&](int i) { return size > i ? IntAt(reply, i) : 0; };
    switch (n) {
    case 0: s.phase = static_cast<int16_t>(num(0)); break;
    case 1: s.item1 = static_cast<int16_t>(num(1)); break;
    case 2: s.gameId = num(2); break;
    case 3: s.winNumber = static_cast<int16_t>(num(3)); break;
    case 4: s.item4 = num(4); break;
    case 5: s.item5 = num(5); break;
    case 6: s.timeBarPercent = static_cast<int16_t>(num(6)); break;
    case 7: s.doorBits = static_cast<uint8_t>(num(7)); break;
    case 8: s.item8 = num(8); break;
    case 9: s.item9 = num(9); break;
    case 10: s.printScreenFlag = num(10); break;
    case 11: s.luckyNumber = num(11); break;
    case 13: s.jackpotTexts[0] = TextAt(reply, 13); break;
    case 14: s.announcedJackpotLevel = num(14); break;
    case 15: s.bonusSpinFlag = num(15); break;
    case 16: s.bonusSpinPercent = num(16); break;
    case 17: s.item17 = num(17); break;
    case 18: s.item18 = num(18); break;
    case 21: s.phaseDetail = num(21); break;
    case 24: s.text24 = TextAt(reply, 24); break;
    case 25: {
        // Lenient: a string, or an integer kept as its decimal text; anything else is skipped.
        const XmlRpcValue& v = reply[25];
        if (v.getType() == XmlRpcValue::TypeString)
            s.text25 = static_cast<const std::string&>(v);
        else if (v.getType() == XmlRpcValue::TypeInt)
            s.text25 = std::to_string(static_cast<int>(v));
        break;
    }
    case 26: s.text26 = TextAt(reply, 26); break;
    case 29: s.jackpotTexts[1] = TextAt(reply, 29); break;
    case 32: s.afterGameState = num(32); break;
    case 35: s.jackpotTexts[2] = TextAt(reply, 35); break;
    case 40: s.jackpotTexts[3] = TextAt(reply, 40); break;
    case 43:
        // Replaced only when it changed (the copy is shared with readers and made anew).
        if (!s.list || !(*s.list == reply[43]))
            s.list = std::make_shared<const XmlRpcValue>(reply[43]);
        break;
    case 44: s.item44 = num(44); break;
    // A low half replaces the whole 64-bit field; its high half is added in above it.
    case 12: s.jackpotPots[0] = LowHalf(num(12)); break;
    case 20: s.jackpotPots[0] += HighHalf(num(20)); break;
    case 27: s.jackpotPots[1] = LowHalf(num(27)); break;
    case 28: s.jackpotPots[1] += HighHalf(num(28)); break;
    case 33: s.jackpotPots[2] = LowHalf(num(33)); break;
    case 34: s.jackpotPots[2] += HighHalf(num(34)); break;
    case 38: s.jackpotPots[3] = LowHalf(num(38)); break;
    case 39: s.jackpotPots[3] += HighHalf(num(39)); break;
    case 22: s.jackpotValues[0] = static_cast<int64_t>(LowHalf(num(22))); break;
    case 23: s.jackpotValues[0] += static_cast<int64_t>(HighHalf(num(23))); break;
    case 30: s.jackpotValues[1] = static_cast<int64_t>(LowHalf(num(30))); break;
    case 31: s.jackpotValues[1] += static_cast<int64_t>(HighHalf(num(31))); break;
    case 36: s.jackpotValues[2] = static_cast<int64_t>(LowHalf(num(36))); break;
    case 37: s.jackpotValues[2] += static_cast<int64_t>(HighHalf(num(37))); break;
    case 41: s.jackpotValues[3] = static_cast<int64_t>(LowHalf(num(41))); break;
    case 42: s.jackpotValues[3] += static_cast<int64_t>(HighHalf(num(42))); break;
    default: break;   // item 19 is not used
    }
}

// The order in which the items are copied: 0 to 18, then 20 to 44 (item 19 is not used).
constexpr int kItemOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22,
                              23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44};

} // namespace

GameStateVerdict CheckGameStateReply(const XmlRpcValue& reply)
{
    GameStateVerdict v;
    if (reply.getType() != XmlRpcValue::TypeArray) {
        v.kind = GameStateVerdict::NotArray;
        return v;
    }
    v.items = reply.size();
    for (int n = 0; n < kRoundItems && n < v.items; ++n) {
        if (reply[n].getType() != XmlRpcValue::TypeInt) {
            v.kind = GameStateVerdict::WrongType;
            v.badItem = n;
            return v;
        }
    }
    if (v.items < kRoundItems)
        v.kind = GameStateVerdict::TooShort;
    return v;
}

std::string DescribeVerdict(const GameStateVerdict& v, const XmlRpcValue& reply)
{
    switch (v.kind) {
    case GameStateVerdict::Usable: break;
    case GameStateVerdict::NotArray: return std::string("no array but ") + TypeName(reply.getType());
    case GameStateVerdict::TooShort: return std::to_string(v.items) + (v.items == 1 ? " item" : " items");
    case GameStateVerdict::WrongType:
        return "item " + std::to_string(v.badItem) + " is " + TypeName(reply[v.badItem].getType());
    }
    return std::string();
}

int ParseGameState(MasterGameState& s, const XmlRpcValue& reply)
{
    if (!CheckGameStateReply(reply).IsUsable())
        return 0;
    const int size = reply.size();
    for (int n : kItemOrder) {
        if (n > 6 && size <= n)
            break;
        try {
            CopyItem(s, reply, size, n);
        } catch (const WrongType&) {
            // The fields copied so far keep their new values, the rest their old ones.
            return n;
        }
    }
    return -1;
}

void ParseCylinderState(MasterCylinderState& s, const XmlRpcValue& reply)
{
    if (reply.getType() != XmlRpcValue::TypeArray)
        return;
    const int size = reply.size();
    auto item = [&](int n) { return size > n ? IntAt(reply, n) : 0; };
    try {
        s.statusBits = static_cast<uint8_t>(item(0));
        s.winNumber = static_cast<uint8_t>(item(1));
        s.slotRate = static_cast<uint8_t>(item(2));
        s.motorRegister = static_cast<uint8_t>(item(3));
        s.spins = static_cast<uint16_t>(item(4));
        s.error = static_cast<uint8_t>(item(5));
        s.item6 = static_cast<uint8_t>(item(6));
        s.slot = static_cast<uint8_t>(item(7));
        s.motorSpeed = static_cast<uint8_t>(item(8));
        s.serial = static_cast<uint16_t>(item(9) & 0xFF);
    } catch (const WrongType&) {
    }
}

} // namespace masterlink
