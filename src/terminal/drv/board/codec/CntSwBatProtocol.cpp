/*
 * Turns board requests into hexadecimal text frames and turns reply text back into packets and
 * typed records. A request is built as bytes, closed with a CRC and then written as digits; a
 * reply goes the other way, and its CRC is checked before the packet is filled. The command table
 * then tells whether the reply has the size its code calls for, and the record decoders read fixed
 * offsets from data whose byte 0 is the sequence number. Nothing is kept between calls, so the
 * caller supplies the earlier switch state when it wants edges.
 */
#include "drv/board/codec/CntSwBatProtocol.h"

#include "fwk/util/Checksums.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace cntswbat {

namespace {

// VOID_VOID (code 0, -1) ends the table; it is not a command.
constexpr CntSwBatCommand kCommands[] = {
    {0x01, 10, "CMD_GET_ID"},     {0x02, 2, "CMD_GET_CFG"},     {0x03, 1, "CMD_SET_CFG"},
    {0x04, 1, "CMD_SAVE_CFG"},    {0x05, 7, "CMD_GET_RTC"},     {0x06, 1, "CMD_SET_RTC"},
    {0x07, 4, "CMD_GET_BAT"},     {0x08, 3, "CMD_GET_CNT"},     {0x09, 1, "CMD_INC_CNT"},
    {0x0A, 1, "CMD_CLR_CNT"},     {0x0B, 3, "CMD_GET_CNT_ST"},  {0x0C, 1, "CMD_EN_CNT"},
    {0x0D, 1, "CMD_DIS_CNT"},     {0x0E, 1, "CMD_CLR_CNT_ER"},  {0x0F, 2, "CMD_GET_SW"},
    {0x10, 10, "CMD_GET_SW_EV"},  {0x11, 1, "CMD_CLR_SW_EV"},   {0x12, 10, "CMD_GET_SW_NV"},
    {0x13, 1, "CMD_CLR_SW_NV"},   {0x14, 5, "CMD_GET_RND"},     {0xF0, 0, "CMD_DUP"},
    {0xFF, 0, "CMD_ERR"},
};

int Nibble(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Returns an int so that -1 stays apart from the byte 0xFF; callers test the sign before
// narrowing.
int HexByte(const char* two)
{
    const int high = Nibble(two[0]), low = Nibble(two[1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

uint16_t FrameCrc(const uint8_t* bytes, size_t size) { return CRC16_Kermit(0, bytes, static_cast<uint16_t>(size)); }

// Key codes of the key deck: 0x20000 | key | 1 pressed, 2 released.
constexpr int32_t kRising[8] = {0x20009, 0x20011, 0x20019, 0x20011, 0x2002A, 0x20032, 0x2003A, 0x20042};
// Inputs 4 to 7 have the endings swapped: input 4 falling gives 0x20029, a press, while input 0
// falling gives 0x2000A, a release.
constexpr int32_t kFalling[8] = {0x2000A, 0x20012, 0x2001A, 0x20012, 0x20029, 0x20031, 0x20039, 0x20041};

} // namespace

// Matching is by substring, so row order matters: "CMD_GET_CNT" also occurs in "CMD_GET_CNT_ST"
// and finds code 0x08 only because that row comes first.
const CntSwBatCommand* FindCommand(const char* text)
{
    for (const CntSwBatCommand& c : kCommands)
        if (std::strstr(c.name, text)) return &c;
    return nullptr;
}

const CntSwBatCommand* FindCommandByCode(uint8_t code)
{
    for (const CntSwBatCommand& c : kCommands)
        if (c.code == code) return &c;
    return nullptr;
}

uint8_t CodeOf(const char* name)
{
    const CntSwBatCommand* c = FindCommand(name);
    return c ? c->code : 0;
}

std::string EncodeText(const BoardPacket& packet)
{
    const size_t n = packet.data.size();
    if (n > kMaxData) return {};
    uint8_t frame[kMaxFrame] = {};
    const size_t length = n + kFrameOverhead;
    frame[0] = static_cast<uint8_t>(length);
    frame[1] = packet.cmd;
    frame[2] = packet.seq;
    std::copy(packet.data.begin(), packet.data.end(), frame + 3);
    // The CRC covers the length byte too, so the header must be complete before this point.
    const uint16_t crc = FrameCrc(frame, length - 2);
    frame[length - 2] = static_cast<uint8_t>(crc & 0xFF);
    frame[length - 1] = static_cast<uint8_t>(crc >> 8);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length + 1);
    for (size_t i = 0; i < length; ++i) {
        text += kDigits[frame[i] >> 4];
        text += kDigits[frame[i] & 0x0F];
    }
    text += '\r';
    return text;
}

int FrameLengthOf(const char* twoDigits) { return HexByte(twoDigits); }

int DecodeText(const char* text, size_t size, BoardPacket& reply)
{
    if (size < 2) return -2;
    const int length = HexByte(text);
    // The text must already hold all 2L digits; whatever follows them, such as the carriage
    // return, is ignored.
    if (length < 0 || static_cast<size_t>(length) > kMaxFrame || size < 2 * static_cast<size_t>(length)) return -2;
    uint8_t frame[kMaxFrame] = {};
    for (int i = 0; i < length; ++i) {
        const int b = HexByte(text + 2 * i);
        if (b < 0) return -2;
        frame[i] = static_cast<uint8_t>(b);
    }
    if (length > 1) {
        const uint16_t crc = FrameCrc(frame, static_cast<size_t>(length) - 2);
        if (frame[length - 2] != (crc & 0xFF) || frame[length - 1] != (crc >> 8)) return -3;
    }
    reply.cmd = frame[1];
    // Data starts at the sequence byte, so a 5-byte frame yields one data byte, matching the
    // table's reply length of 1. The packet's own seq field is left as it was.
    if (length > 4) reply.data.assign(frame + 2, frame + length - 2);
    else reply.data.clear();
    return length;
}

bool ReplyGood(const BoardPacket& reply)
{
    // Both codes have table rows with length 0, so without this test an empty reply carrying one
    // of them would pass.
    if (reply.cmd == CMD_DUP || reply.cmd == CMD_ERR) return false;
    const CntSwBatCommand* row = FindCommandByCode(reply.cmd);
    return row && static_cast<int32_t>(reply.data.size()) == row->replyLength;
}

// Apply this once only: station index 3 becomes 5, and mapping 5 again would give 7.
int MapCounterIndex(int index)
{
    static constexpr int kBoardCounter[8] = {0, 1, 2, 5, 3, 7, 4, 6};
    return index >= 0 && index < 8 ? kBoardCounter[index] : index;
}

int32_t SwitchCode(int input, bool set) { return input >= 0 && input < 8 ? (set ? kRising : kFalling)[input] : 0; }

// For now 0x12 and before 0x03, input 4 rises (0x2002A) and is listed first, then input 0 falls
// (0x2000A); input 1 is set in both and yields nothing.
std::vector<SwitchEdge> SwitchEdges(uint8_t now, uint8_t before)
{
    std::vector<SwitchEdge> edges;
    for (int i = 0; i < 8; ++i)
        if ((now >> i & 1) && !(before >> i & 1)) edges.push_back({i, true, kRising[i]});
    for (int i = 0; i < 8; ++i)
        if (!(now >> i & 1) && (before >> i & 1)) edges.push_back({i, false, kFalling[i]});
    return edges;
}

bool DecodeSwitchRecord(const BoardPacket& reply, SwitchRecord& r)
{
    const std::vector<uint8_t>& d = reply.data;
    if (d.size() < 10) return false;
    r.waiting = d[1];
    r.now = d[2];
    r.before = d[3];
    r.year = (d[4] & 0x3F) + 2000;
    r.month = d[5];
    r.day = d[6];
    r.hour = d[7];
    r.minute = d[8];
    r.second = d[9];
    return true;
}

bool DecodeBattery(const BoardPacket& reply, BatteryReading& b)
{
    const std::vector<uint8_t>& d = reply.data;
    if (d.size() < 4) return false;
    b.presence = d[1] & 3;
    b.charging = (d[1] >> 2) & 1;
    b.good = (d[1] >> 3) & 1;
    // Bytes 0x68, 0x10 give 0x1068, which is 4200 mV.
    b.millivolts = static_cast<uint16_t>(d[2] | d[3] << 8);
    return true;
}

} // namespace cntswbat
