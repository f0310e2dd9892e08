/*
 * Holds the fixed vocabulary for talking to the board: one table links command codes and names,
 * and a few conversions turn settings into the bytes the board expects. The lookups take the first
 * matching row and fall back on row 0, so the order of the table is part of the behaviour.
 * InitData uses CoinWayCode for the sorter ways but a separate code list for the coin channels.
 * Nothing here keeps state, so calls may come in any order.
 */
#include "drv/board/codec/BrexaV6Protocol.h"

#include "drv/board/codec/CommandTable.h"

#include <cstring>

namespace brexav6 {

namespace {

// Put a new row below any row it could shadow: one with the same code, or one whose name contains
// a text that callers search for.
constexpr BrexaV6Command kCommands[] = {
    {0x00, -1, "VOID_VOID"},
    {0x11, 12, "CMD_STATUS_RQ"},
    {0x12, 12, "ANS_ADMIN_KEY_EVENT_RESPONSE"},
    {0xBF, 0, "CMD_COIN_ACC_ENABLE"},
    {0xAC, 0, "CMD_COIN_ACC_DISABLE"},
    {0xC0, 0, "CMD_COIN_ACC_RESET"},
    {0x90, 0, "CMD_BILL_STACK"},
    {0x93, 0, "CMD_BILL_RETURN"},
    {0x94, 0, "CMD_BILL_DISPENSE_BILLS"},
    {0x95, 0, "CMD_BILL_DISPENSE_EMERGENCY_STOP"},
    {0x96, 0, "CMD_BILL_EMPTY_STORE_TO_CASHBOX"},
    {0x97, 0, "CMD_BILL_READ_BARCODE_DATA"},
    {0x18, 0, "CMD_H1_PAY"},
    {0x19, 0, "CMD_H2_PAY"},
    {0x20, 0, "CMD_H1_RESUME"},
    {0x21, 0, "CMD_H2_RESUME"},
    {0x22, 0, "CMD_H1_TEST_PAY"},
    {0x23, 0, "CMD_H2_TEST_PAY"},
    {0x28, 0, "CMD_H1_REFIL"},
    {0x29, 0, "CMD_H2_REFIL"},
    {0x30, 0, "CMD_H1_UnPAY"},
    {0x31, 0, "CMD_H2_UnPAY"},
    {0x38, 0, "CMD_H1_SET_STOCK"},
    {0x39, 0, "CMD_H2_SET_STOCK"},
    {0x50, 0, "CMD_INC_CNT"},
    {0x51, 0, "CMD_CLR_CNT"},
    {0xD0, 0, "CMD_H1_RESET"},
    {0xD1, 0, "CMD_H2_RESET"},
    {0xC2, 0, "CMD_LIGHTS_SET"},
    {0xC3, 0, "CMD_ILLUMINATION_SLIDE_SET"},
    {0xC4, 0, "CMD_SEMAPHORE_SLIDE_SET"},
    {0xC5, 0, "CMD_BTN_PWM_SLIDE_SET"},
    {0xC6, 0, "CMD_MAX_PWM_SET"},
    {0xA0, 0, "CMD_EXT_EEPROM_WRITE"},
    {0xA1, 0, "CMD_EXT_EEPROM_READ"},
    {0xA2, 0, "CMD_EXT_EEPROM_POLL"},
    {0xE0, 0, "CMD_INIT"},
    {0xE1, 0, "CMD_SET_WORKING_MODE"},
    {0xE2, 0, "CMD_SELECTOR_OUTPUT_SET"},
    {0xE3, 0, "CMD_SET_STAKE_TYPE_LONE"},
    {0xE4, 0, "CMD_SET_ACCUMULATED_VALUE_BANCO"},
    {0xE5, 0, "CMD_SET_GAME_OVER_SIGNAL"},
    {0xE6, 0, "CMD_SET_UPPER_GAME_ACTIVE"},
    {0x01, 6, "CMD_GET_VERSION"},
    {0x4B, 0, "CMD_ERR"},
    {0x4C, 0, "RES_CRC_ERROR"},
    {0x4E, 0, "RES_BUSY"},
    {0x54, 0, "CMD_UNKNOWN"},
    {0x50, 0, "CMD_OK"},
    {0x02, 0, "RES_VERSION_INFO"},
    {0xF0, 0, "CMD_REBOOT"},
};

// The position is the lamp index, so the order must stay. The values are the status decoder's
// button keys without their 0x20000 base.
constexpr uint16_t kLampKeys[10] = {112, 120, 128, 136, 144, 152, 256, 264, 272, 280};
// One code per coin channel, by position; the first six equal what CoinWayCode gives for 5 to 200.
constexpr uint8_t kChannelCoinCodes[8] = {12, 11, 9, 6, 5, 2, 30, 31};

} // namespace

const BrexaV6Command& FindCommand(const char* text) { return boardcodec::FindRowByName(kCommands, text); }

const BrexaV6Command& FindCommandByCode(uint8_t code) { return boardcodec::FindRowByCode(kCommands, code); }

uint8_t CodeOf(const char* name) { return FindCommand(name).code; }

uint8_t CoinWayCode(uint8_t value)
{
    switch (value) {
    case 5: return 12;
    case 10: return 11;
    case 20: return 9;
    case 50: return 6;
    case 100: return 5;
    case 200: return 2;
    // 255 passes through unchanged, while an unlisted value, 0 included, becomes 250.
    case 255: return 255;
    default: return 250;
    }
}

std::array<uint8_t, kInitDataSize> InitData(const BoardInitConfig& c)
{
    // Zeroed first, because byte 23 is built by OR-ing bits and bytes 27 to 29 are not written
    // below.
    std::array<uint8_t, kInitDataSize> d{};
    for (int i = 0; i < 5; ++i) d[i] = CoinWayCode(c.coinWays[i]);
    // Low byte first: a capacity of 500 goes out as 0xF4, 0x01.
    d[5] = static_cast<uint8_t>(c.hopper1Capacity & 0xFF);
    d[6] = static_cast<uint8_t>(c.hopper1Capacity >> 8);
    d[7] = c.hopper1Way;
    d[8] = static_cast<uint8_t>(c.hopper2Capacity & 0xFF);
    d[9] = static_cast<uint8_t>(c.hopper2Capacity >> 8);
    d[10] = c.hopper2Way;
    // Sent in tens and cut to one byte: 250 goes out as 25, and 2560 would wrap to 0.
    d[11] = static_cast<uint8_t>((c.setting / 10) & 0xFF);
    d[12] = c.settingByte;
    for (int i = 0; i < 8; ++i) d[13 + i] = c.coinEnabled[i] ? kChannelCoinCodes[i] : 0;
    d[21] = static_cast<uint8_t>(c.recycleChannel & 0xFF);
    d[22] = c.holdInEscrow ? 1 : 0;
    // The first eight bill channels share byte 23, lowest bit first: indexes 0 and 2 enabled give
    // 5. The ninth has byte 24 to itself.
    for (int i = 0; i < 8; ++i)
        if (c.billEnabled[i]) d[23] = static_cast<uint8_t>(d[23] | (1 << i));
    d[24] = c.billEnabled[8] ? 1 : 0;
    d[25] = c.counterPulseTime;
    d[26] = c.counterSenseConnect;
    // Bytes 27-29: the reserved bytes of the configuration, always 0 (the PWM limits that the
    // record keeps there go to the board through CMD_MAX_PWM_SET).
    return d;
}

int LampIndex(uint16_t keyCode)
{
    for (int i = 0; i < 10; ++i)
        if (kLampKeys[i] == keyCode) return i;
    return -1;
}

} // namespace brexav6
