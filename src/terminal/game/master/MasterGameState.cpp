#include "game/master/MasterGameState.h"

#include <XmlRpcValue.h>

#include <functional>
#include <utility>

namespace masterlink {

namespace {

using XmlRpc::XmlRpcValue;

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

} // namespace

int ParseGameState(MasterGameState& s, const XmlRpcValue& reply)
{
    if (reply.getType() != XmlRpcValue::TypeArray)
        return 0;
    const int size = reply.size();
    using Copy = std::function<void(int)>;   // copies item n
    // An integer item; a missing one (only items 0 to 6 are read without being there) reads 0.
    auto num = [&](int n) { return size > n ? IntAt(reply, n) : 0; };
    auto i32 = [&](int32_t& field) { return Copy([&, f = &field](int n) { *f = num(n); }); };
    auto i16 = [&](int16_t& field) { return Copy([&, f = &field](int n) { *f = static_cast<int16_t>(num(n)); }); };
    auto text = [&](std::string& field) { return Copy([&, f = &field](int n) { *f = TextAt(reply, n); }); };
    // A low half replaces the whole 64-bit field; its high half is added in above it.
    auto potLow = [&](int level) { return Copy([&, level](int n) { s.jackpotPots[level] = LowHalf(num(n)); }); };
    auto potHigh = [&](int level) {
        return Copy([&, level](int n) { s.jackpotPots[level] += HighHalf(num(n)); });
    };
    auto valueLow = [&](int level) {
        return Copy([&, level](int n) { s.jackpotValues[level] = static_cast<int64_t>(LowHalf(num(n))); });
    };
    auto valueHigh = [&](int level) {
        return Copy([&, level](int n) { s.jackpotValues[level] += static_cast<int64_t>(HighHalf(num(n))); });
    };
    // Items 0 to 6 are read whatever the length (a missing one reads 0); the rest only when the
    // reply has them, in this order (item 19 is not used).
    const std::pair<int, Copy> items[] = {
        {0, i16(s.phase)},
        {1, i16(s.item1)},
        {2, [&](int n) { s.gameId = num(n); }},
        {3, i16(s.winNumber)},
        {4, i32(s.item4)},
        {5, i32(s.item5)},
        {6, i16(s.timeBarPercent)},
        {7, [&](int n) { s.doorBits = static_cast<uint8_t>(num(n)); }},
        {8, i32(s.item8)},
        {9, i32(s.item9)},
        {10, i32(s.printScreenFlag)},
        {11, i32(s.luckyNumber)},
        {12, potLow(0)},
        {13, text(s.jackpotTexts[0])},
        {14, i32(s.announcedJackpotLevel)},
        {15, i32(s.bonusSpinFlag)},
        {16, i32(s.bonusSpinPercent)},
        {17, i32(s.item17)},
        {18, i32(s.item18)},
        {20, potHigh(0)},
        {21, i32(s.phaseDetail)},
        {22, valueLow(0)},
        {23, valueHigh(0)},
        {24, text(s.text24)},
        {25, [&](int n) {
             // Lenient: a string, or an integer kept as its decimal text; anything else is skipped.
             const XmlRpcValue& v = reply[n];
             if (v.getType() == XmlRpcValue::TypeString)
                 s.text25 = static_cast<const std::string&>(v);
             else if (v.getType() == XmlRpcValue::TypeInt)
                 s.text25 = std::to_string(static_cast<int>(v));
         }},
        {26, text(s.text26)},
        {27, potLow(1)},
        {28, potHigh(1)},
        {29, text(s.jackpotTexts[1])},
        {30, valueLow(1)},
        {31, valueHigh(1)},
        {32, i32(s.afterGameState)},
        {33, potLow(2)},
        {34, potHigh(2)},
        {35, text(s.jackpotTexts[2])},
        {36, valueLow(2)},
        {37, valueHigh(2)},
        {38, potLow(3)},
        {39, potHigh(3)},
        {40, text(s.jackpotTexts[3])},
        {41, valueLow(3)},
        {42, valueHigh(3)},
        {43, [&](int n) { s.list = std::make_shared<const XmlRpcValue>(reply[n]); }},
        {44, i32(s.item44)},
    };
    try {
        for (const auto& [n, copy] : items) {
            if (n > 6 && size <= n)
                break;
            copy(n);
        }
    } catch (const WrongType&) {
        // The fields copied so far keep their new values, the rest their old ones.
    }
    return size;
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
