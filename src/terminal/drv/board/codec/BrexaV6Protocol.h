#pragma once
// The BrexaV6 I/O board's command set: the command table (code, reply length, name) with its two
// lookups, the CMD_INIT data built from the board configuration, and the key codes of its button
// lamps. Pure: no port, no thread.
#include "drv/link/DriverConfig.h"

#include <array>
#include <cstdint>

namespace brexav6 {

// The board configuration the driver keeps and sends with CMD_INIT (coin and bill enables, sorter
// ways, hoppers, the two init values, the counters' pulse time and check).
using BoardInitConfig = drvcfg::BrexaV6Settings;

struct BrexaV6Command {
    uint8_t code;
    int32_t replyLength;   // the data length a reply with this code must have at least
    const char* name;
};

// Row 0 ("VOID_VOID", reply length -1) answers a lookup that finds nothing.
const BrexaV6Command& FindCommand(const char* text);   // first row whose name contains text
const BrexaV6Command& FindCommandByCode(uint8_t code); // first row with the code (0x50: CMD_INC_CNT)
uint8_t CodeOf(const char* name);

// The codes the driver and its peer compare with.
enum : uint8_t {
    CMD_STATUS_RQ = 0x11, ANS_ADMIN_KEY_EVENT_RESPONSE = 0x12, CMD_GET_VERSION = 0x01, RES_VERSION_INFO = 0x02,
    CMD_INIT = 0xE0, CMD_REBOOT = 0xF0, CMD_ERR = 0x4B, RES_CRC_ERROR = 0x4C, RES_BUSY = 0x4E, CMD_UNKNOWN = 0x54,
    CMD_OK = 0x50, CMD_H1_PAY = 0x18, CMD_H2_PAY = 0x19, CMD_BILL_DISPENSE_BILLS = 0x94,
    CMD_EXT_EEPROM_READ = 0xA1, CMD_BILL_READ_BARCODE_DATA = 0x97,
};

constexpr size_t kInitDataSize = 30;
// The board's code of a coin value (5 -> 12, 10 -> 11, 20 -> 9, 50 -> 6, 100 -> 5, 200 -> 2,
// 255 -> 255, anything else 250).
uint8_t CoinWayCode(uint8_t value);
std::array<uint8_t, kInitDataSize> InitData(const BoardInitConfig& config);

// The lamp index of a button key code (112 -> 0 ... 280 -> 9); -1 for a key without a lamp.
int LampIndex(uint16_t keyCode);

} // namespace brexav6
