/*
 * Looks up rows of a constant command table by name or code and packs the payloads of the board's
 * initialisation and lamp commands. Lookups hand out references into the static table, so nobody
 * has to free a row. The initialisation bytes are not laid out here: the settings are widened to
 * the BrexaV6 form, packed by that board's codec and cut to their first 25 bytes. No state is kept
 * between calls.
 */
#include "drv/board/codec/VeltoProtocol.h"

#include "drv/board/codec/BrexaV6Protocol.h"
#include "drv/board/codec/CommandTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace velto {

namespace {

// Row order matters, since a name lookup takes the first row containing the text:
// "CMD_BILL_DISPENSE" gives 0x94, not 0x95. Row 0 must stay first as the answer for nothing found.
constexpr VeltoCommand kCommands[] = {
    {0x00, -1, "VOID_VOID"},
    {0x11, 12, "CMD_STATUS_RQ"},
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
    {0xD0, 0, "CMD_H1_RESET"},
    {0xD1, 0, "CMD_H2_RESET"},
    {0xC2, 0, "CMD_LIGHTS_SET"},
    {0xC3, 0, "CMD_SEMAPHORE_SET"},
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
    {0x4C, 0, "CRC_ERR"},
    {0x4E, 0, "BUSY_RESPONSE"},
    {0x54, 0, "CMD_UNKNOWN"},
    {0x50, 0, "CMD_OK"},
    {0x02, 0, "CMD_VERSION_INFO"},
    {0xF0, 0, "CMD_REBOOT"},
};
static_assert(std::size(kCommands) == 45, "the Velto board's table has 45 rows");

} // namespace

const VeltoCommand& FindCommand(const char* text) { return boardcodec::FindRowByName(kCommands, text); }

const VeltoCommand& FindCommandByCode(uint8_t code) { return boardcodec::FindRowByCode(kCommands, code); }

// An unknown name gives 0x00, the code of row 0; no other row uses that code.
uint8_t CodeOf(const char* name) { return FindCommand(name).code; }

namespace {
// Serves both directions. A field not listed here keeps the target's own default, so a new shared
// field must be added here.
template <class To, class From>
void CopyShared(To& to, const From& from)
{
    std::copy(std::begin(from.coinEnabled), std::end(from.coinEnabled), to.coinEnabled);
    std::copy(std::begin(from.coinWays), std::end(from.coinWays), to.coinWays);
    std::copy(std::begin(from.billEnabled), std::end(from.billEnabled), to.billEnabled);
    to.recycleChannel = from.recycleChannel;
    to.holdInEscrow = from.holdInEscrow;
    to.hopper1Capacity = from.hopper1Capacity;
    to.hopper2Capacity = from.hopper2Capacity;
    to.hopper1Way = from.hopper1Way;
    to.hopper2Way = from.hopper2Way;
    to.setting = from.setting;
    to.settingByte = from.settingByte;
}
} // namespace

drvcfg::BrexaV6Settings Widen(const drvcfg::VeltoSettings& v)
{
    drvcfg::BrexaV6Settings w;
    CopyShared(w, v);
    return w;
}

drvcfg::VeltoSettings Narrow(const drvcfg::BrexaV6Settings& w)
{
    drvcfg::VeltoSettings v;
    CopyShared(v, w);
    return v;
}

std::array<uint8_t, kInitDataSize> InitData(const drvcfg::VeltoSettings& config)
{
    // The BrexaV6 board's configuration begins with the same fields in the same order.
    const auto full = brexav6::InitData(Widen(config));
    std::array<uint8_t, kInitDataSize> d{};
    // Needs at least 25 packed bytes from the BrexaV6 codec.
    std::copy_n(full.begin(), kInitDataSize, d.begin());
    return d;
}

int LampOf(int lampCode, bool* on)
{
    // Only the low 16 bits count. Code 58 is 42 + 8 * 2, so it gives lamp 2 with on set to true; a
    // code that matches no lamp leaves on untouched.
    const int low = lampCode & 0xFFFF;
    for (int k = 0; k < 8; ++k) {
        if (low != 41 + 8 * k && low != 42 + 8 * k) continue;
        if (on) *on = low == 42 + 8 * k;
        return k;
    }
    return -1;
}

std::array<uint8_t, 9> LightsPayload(uint8_t lampBits, const uint8_t (&values)[8], uint8_t protocolVersion)
{
    std::array<uint8_t, 9> p{};
    uint8_t first = lampBits;
    // Version 7 wants the bits mirrored, bit b moving to bit 7 - b: 0x06 becomes 0x60.
    if (protocolVersion == 7) {
        first = 0;
        for (int b = 0; b < 8; ++b)
            if (lampBits & (1 << b)) first = static_cast<uint8_t>(first | (0x80 >> b));
    }
    p[0] = first;
    // values[7] lands in p[1] and values[0] in p[8].
    for (int k = 7; k >= 0; --k) p[static_cast<size_t>(8 - k)] = values[k];
    return p;
}

} // namespace velto
