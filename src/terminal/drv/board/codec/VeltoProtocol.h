#pragma once
// The Velto coins-and-hoppers board's command set: the command table (code, reply length, name)
// with its two lookups, the 25 bytes of CMD_INIT built from the board configuration, and the lamp
// payload of CMD_LIGHTS_SET. The board speaks the board link of the BrexaV6 (codec/EasySerialProtocol.h)
// at 19200 baud. Pure: no port, no thread.
#include "drv/link/DriverConfig.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velto {

struct VeltoCommand {
    uint8_t code;
    int32_t replyLength;   // the data length an answer with this code must have at least
    const char* name;
};

// Row 0 ("VOID_VOID", reply length -1) answers a lookup that finds nothing.
const VeltoCommand& FindCommand(const char* text);    // first row whose name contains text
const VeltoCommand& FindCommandByCode(uint8_t code);  // first row with the code
uint8_t CodeOf(const char* name);

enum : uint8_t {
    CMD_STATUS_RQ = 0x11, CMD_GET_VERSION = 0x01, CMD_VERSION_INFO = 0x02, CMD_INIT = 0xE0, CMD_REBOOT = 0xF0,
    CMD_ERR = 0x4B, CRC_ERR = 0x4C, BUSY_RESPONSE = 0x4E, CMD_UNKNOWN = 0x54, CMD_OK = 0x50, CMD_H1_PAY = 0x18,
    CMD_H2_PAY = 0x19, CMD_BILL_DISPENSE_BILLS = 0x94, CMD_EXT_EEPROM_READ = 0xA1, CMD_BILL_READ_BARCODE_DATA = 0x97,
    CMD_LIGHTS_SET = 0xC2, CMD_SEMAPHORE_SET = 0xC3,
};

// The Velto settings within the BrexaV6 board's wider block (the fields they share), and back.
drvcfg::BrexaV6Settings Widen(const drvcfg::VeltoSettings& v);
drvcfg::VeltoSettings Narrow(const drvcfg::BrexaV6Settings& w);

constexpr size_t kInitDataSize = 25;
// Sorter ways' coin codes, hoppers, the two init values, coin channel codes, recycle channel,
// escrow mode, bill enables (the first 25 bytes of the BrexaV6 board's CMD_INIT).
std::array<uint8_t, kInitDataSize> InitData(const drvcfg::VeltoSettings& config);

// Lamp codes: lamp k (0..7) off with 41 + 8k, on with 42 + 8k; -1 for any other code.
int LampOf(int lampCode, bool* on);
// The CMD_LIGHTS_SET payload: the lamp byte (bit k lamp k; bit-reversed for protocol version 7),
// then the values of lamps 7 down to 0.
std::array<uint8_t, 9> LightsPayload(uint8_t lampBits, const uint8_t (&values)[8], uint8_t protocolVersion);

} // namespace velto
