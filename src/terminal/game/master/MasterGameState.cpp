#include "game/master/MasterGameState.h"

#include <XmlRpcValue.h>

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
    auto has = [&](int n) { return size > n; };
    // Items 0 to 6 are read whatever the length; a missing one reads 0.
    auto head = [&](int n) { return has(n) ? IntAt(reply, n) : 0; };
    try {
        s.phase = static_cast<int16_t>(head(0));
        s.item1 = static_cast<int16_t>(head(1));
        s.gameId = head(2);
        s.winNumber = static_cast<int16_t>(head(3));
        s.item4 = head(4);
        s.item5 = head(5);
        s.timeBarPercent = static_cast<int16_t>(head(6));

        if (!has(7)) return size;
        s.doorBits = static_cast<uint8_t>(IntAt(reply, 7));
        if (!has(8)) return size;
        s.item8 = IntAt(reply, 8);
        if (!has(9)) return size;
        s.item9 = IntAt(reply, 9);
        if (!has(10)) return size;
        s.printScreenFlag = IntAt(reply, 10);
        if (!has(11)) return size;
        s.luckyNumber = IntAt(reply, 11);
        if (!has(12)) return size;
        s.jackpotPots[0] = LowHalf(IntAt(reply, 12));
        if (!has(13)) return size;
        s.jackpotTexts[0] = TextAt(reply, 13);
        if (!has(14)) return size;
        s.announcedJackpotLevel = IntAt(reply, 14);
        if (!has(15)) return size;
        s.bonusSpinFlag = IntAt(reply, 15);
        if (!has(16)) return size;
        s.bonusSpinPercent = IntAt(reply, 16);
        if (!has(17)) return size;
        s.item17 = IntAt(reply, 17);
        if (!has(18)) return size;
        s.item18 = IntAt(reply, 18);
        // Item 19 is not used.
        if (!has(20)) return size;
        s.jackpotPots[0] += HighHalf(IntAt(reply, 20));
        if (!has(21)) return size;
        s.phaseDetail = IntAt(reply, 21);
        if (!has(22)) return size;
        s.jackpotValues[0] = static_cast<int64_t>(LowHalf(IntAt(reply, 22)));
        if (!has(23)) return size;
        s.jackpotValues[0] += static_cast<int64_t>(HighHalf(IntAt(reply, 23)));
        if (!has(24)) return size;
        s.text24 = TextAt(reply, 24);
        if (!has(25)) return size;
        {
            // Lenient: a string, or an integer kept as its decimal text; anything else is skipped.
            const XmlRpcValue& v = reply[25];
            if (v.getType() == XmlRpcValue::TypeString)
                s.text25 = static_cast<const std::string&>(v);
            else if (v.getType() == XmlRpcValue::TypeInt)
                s.text25 = std::to_string(static_cast<int>(v));
        }
        if (!has(26)) return size;
        s.text26 = TextAt(reply, 26);
        if (!has(27)) return size;
        s.jackpotPots[1] = LowHalf(IntAt(reply, 27));
        if (!has(28)) return size;
        s.jackpotPots[1] += HighHalf(IntAt(reply, 28));
        if (!has(29)) return size;
        s.jackpotTexts[1] = TextAt(reply, 29);
        if (!has(30)) return size;
        s.jackpotValues[1] = static_cast<int64_t>(LowHalf(IntAt(reply, 30)));
        if (!has(31)) return size;
        s.jackpotValues[1] += static_cast<int64_t>(HighHalf(IntAt(reply, 31)));
        if (!has(32)) return size;
        s.afterGameState = IntAt(reply, 32);
        if (!has(33)) return size;
        s.jackpotPots[2] = LowHalf(IntAt(reply, 33));
        if (!has(34)) return size;
        s.jackpotPots[2] += HighHalf(IntAt(reply, 34));
        if (!has(35)) return size;
        s.jackpotTexts[2] = TextAt(reply, 35);
        if (!has(36)) return size;
        s.jackpotValues[2] = static_cast<int64_t>(LowHalf(IntAt(reply, 36)));
        if (!has(37)) return size;
        s.jackpotValues[2] += static_cast<int64_t>(HighHalf(IntAt(reply, 37)));
        if (!has(38)) return size;
        s.jackpotPots[3] = LowHalf(IntAt(reply, 38));
        if (!has(39)) return size;
        s.jackpotPots[3] += HighHalf(IntAt(reply, 39));
        if (!has(40)) return size;
        s.jackpotTexts[3] = TextAt(reply, 40);
        if (!has(41)) return size;
        s.jackpotValues[3] = static_cast<int64_t>(LowHalf(IntAt(reply, 41)));
        if (!has(42)) return size;
        s.jackpotValues[3] += static_cast<int64_t>(HighHalf(IntAt(reply, 42)));
        if (!has(43)) return size;
        s.list = std::make_shared<const XmlRpcValue>(reply[43]);
        if (!has(44)) return size;
        s.item44 = IntAt(reply, 44);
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
