#pragma once
// The counters/switches/battery board's link and command set. A frame is length (data + 5), code,
// sequence number, data and a CRC-16/KERMIT over everything before it, low byte first; it travels
// as lower-case hexadecimal text (either case accepted), two digits a byte, ended by a carriage
// return. A received frame fills a BoardPacket with its code and, as data, its sequence byte
// followed by its own data: data byte 0 is the reply's sequence number. Also the command table
// with the reply lengths, the counter index map, the switch event record and the switch edges with
// their key codes. Pure: no port, no thread.
#include "drv/board/codec/EasySerialProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cntswbat {

using easyserial::BoardPacket;

constexpr size_t kMaxFrame = 128;             // binary frame bytes
constexpr size_t kMaxData = kMaxFrame - 5;    // 123 data bytes
constexpr size_t kFrameOverhead = 5;

struct CntSwBatCommand {
    uint8_t code;
    int32_t replyLength;   // the data count (sequence byte included) a reply with this code has
    const char* name;
};

enum : uint8_t {
    CMD_GET_ID = 0x01, CMD_SET_CFG = 0x03, CMD_GET_RTC = 0x05, CMD_SET_RTC = 0x06, CMD_GET_BAT = 0x07,
    CMD_INC_CNT = 0x09, CMD_CLR_CNT = 0x0A, CMD_GET_CNT_ST = 0x0B, CMD_EN_CNT = 0x0C, CMD_DIS_CNT = 0x0D,
    CMD_CLR_CNT_ER = 0x0E, CMD_GET_SW = 0x0F, CMD_GET_SW_EV = 0x10, CMD_CLR_SW_EV = 0x11, CMD_GET_SW_NV = 0x12,
    CMD_CLR_SW_NV = 0x13, CMD_DUP = 0xF0, CMD_ERR = 0xFF,
};

// The first row whose name contains text; nullptr when none does.
const CntSwBatCommand* FindCommand(const char* text);
// The row of a code; nullptr for a code not in the table.
const CntSwBatCommand* FindCommandByCode(uint8_t code);
// The code of a name the table has (0 for none).
uint8_t CodeOf(const char* name);

// The text of a packet's frame ("0501006520\r" for code 1, sequence 0, no data); empty for more
// than kMaxData data bytes.
std::string EncodeText(const BoardPacket& packet);

// One frame's text as it is read: the length from the first two digits, then the 2L digits.
// Decode results: L, -2 incomplete or not hexadecimal or longer than kMaxFrame, -3 a wrong check.
int FrameLengthOf(const char* twoDigits);   // L, or -1 for a character that is no digit
int DecodeText(const char* text, size_t size, BoardPacket& reply);

// A reply is good after a successful exchange when its data count is its code's reply length and
// its code is neither CMD_DUP nor CMD_ERR (an unknown code is not good).
bool ReplyGood(const BoardPacket& reply);

// The board's counter number of the station's counter index 0..7 (others unchanged).
int MapCounterIndex(int index);

// The key code of input 0..7 changing: set (rising edge) or cleared. Inputs 4..7 are active low.
// Input 3 reports with input 1's codes.
int32_t SwitchCode(int input, bool set);

// One input change, in the order they are reported: every rising edge (inputs 0..7), then every
// falling edge.
struct SwitchEdge {
    int input;
    bool set;
    int32_t code;
};
std::vector<SwitchEdge> SwitchEdges(uint8_t now, uint8_t before);

// The switch event record of a CMD_GET_SW_EV / CMD_GET_SW_NV reply (data bytes 1..9).
struct SwitchRecord {
    uint8_t waiting = 0;   // events still in the board, 0 none
    uint8_t now = 0;
    uint8_t before = 0;
    int year = 2000;       // (byte & 0x3F) + 2000
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// False when the reply carries fewer than the record's nine bytes.
bool DecodeSwitchRecord(const BoardPacket& reply, SwitchRecord& record);

// CMD_GET_BAT: data byte 1 bits 0-1 presence (0 unknown, 1 absent, 2 present, 3 no change), bit 2
// charging, bit 3 battery good; bytes 2-3 the voltage in mV, low byte first.
struct BatteryReading {
    int presence = 0;
    bool charging = false;
    bool good = false;
    uint16_t millivolts = 0;
};
bool DecodeBattery(const BoardPacket& reply, BatteryReading& battery);

} // namespace cntswbat
