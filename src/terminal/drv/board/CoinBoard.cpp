/*
 * Gives callers one set of functions for two kinds of board. Each function turns the opaque handle
 * back into a BrexaV6 or a Velto context, whichever it is, and forwards the call to that driver's
 * function; with neither it returns its fixed answer, mostly -1, 0 or false. Generic requests
 * arrive as a command number with raw data bytes, which are unpacked here into the typed arguments
 * the drivers take. Nothing is stored here except the table of command names, so queueing, locking
 * and board state belong to the drivers.
 */
#include "drv/board/CoinBoard.h"

#include "drv/board/BoardHandle.h"
#include "drv/board/BrexaV6Driver.h"
#include "drv/board/VeltoDriver.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <ctime>

namespace board {

namespace {

// Indexed by the Command value, so the names must stand in the order of the enum. One name too
// many does not compile, but a missing one goes unnoticed and leaves a null pointer at the end of
// the table: add to both lists together.
constexpr const char* kCommandNames[kCommandCount] = {
    "CMD_BILL_STACK", "CMD_BILL_RETURN", "CMD_BILL_DISPENSE_BILLS", "CMD_BILL_DISPENSE_EMERGENCY_STOP",
    "CMD_BILL_EMPTY_STORE_TO_CASHBOX", "CMD_H1_RESET", "CMD_H2_RESET", "CMD_H1_UnPAY", "CMD_H2_UnPAY",
    "CMD_H1_RESUME", "CMD_H2_RESUME", "CMD_H1_REFIL", "CMD_H2_REFIL", "CMD_H1_SET_STOCK", "CMD_H2_SET_STOCK",
    "CMD_H1_PAY", "CMD_H2_PAY", "CMD_H1_TEST_PAY", "CMD_H2_TEST_PAY", "CMD_EXT_EEPROM_POLL",
    "CMD_EXT_EEPROM_WRITE", "CMD_EXT_EEPROM_READ", "CMD_COIN_ACC_ENABLE", "CMD_COIN_ACC_DISABLE",
    "CMD_LIGHTS_SET", "CMD_SEMAPHORE_SET", "CMD_ILLUMINATION_SLIDE_SET", "CMD_SEMAPHORE_SLIDE_SET",
    "CMD_BTN_PWM_SLIDE_SET", "CMD_MAX_PWM_SET", "CMD_INC_CNT", "CMD_CLR_CNT"};

} // namespace

const char* CommandName(int command) { return command >= 0 && command < kCommandCount ? kCommandNames[command] : ""; }

// Counts on each H2 command standing directly after its H1 command in the enum: CMD_H1_PAY is 15
// and CMD_H2_PAY 16, so hopper 2 gives 15 + 1. A new hopper command must be added as such a pair.
int HopperCommand(int h1, int hopper) { return hopper == 1 ? h1 : hopper == 2 ? h1 + 1 : -1; }

// ---- create and destroy ----------------------------------------------------------------------------

namespace {
// The Velto or the BrexaV6 driver behind a handle (null for the other kind or none).
velto::VeltoContext* Velto(BoardHandle h) { return velto::FromBoardHandle(h); }
// A null result is the normal way to learn that the handle is of the other kind, so each caller
// tests it before use.
brexav6::BoardContext* Brexa(BoardHandle h) { return brexav6::FromBoardHandle(h); }
} // namespace

BoardHandle VeltoCreate(const drvcfg::VeltoConfig& config) { return velto::AsBoardHandle(velto::VeltoCreate(config)); }

void VeltoDestroy(BoardHandle handle) { velto::VeltoDestroy(Velto(handle)); }

BoardHandle BrexaV6Create(drvcfg::BrexaV6Config* config) { return brexav6::AsBoardHandle(brexav6::BrexaV6Create(config)); }

void BrexaV6Destroy(BoardHandle handle) { brexav6::BrexaV6Destroy(brexav6::FromBoardHandle(handle)); }

// ---- requests ----------------------------------------------------------------------------------------

namespace {

// Low byte first: 0x2C, 0x01 reads as 0x012C, which is 300. If either byte is missing the result
// is 0, so a request with too little data goes on with a zero argument instead of being refused
// here.
uint16_t Word(const std::vector<uint8_t>& d, size_t at)
{
    return d.size() >= at + 2 ? static_cast<uint16_t>(d[at] | (d[at + 1] << 8)) : 0;
}
uint8_t Byte(const std::vector<uint8_t>& d, size_t at) { return d.size() > at ? d[at] : 0; }

// A request of the generic list on the BrexaV6 driver's own functions.
int BrexaRequest(brexav6::BoardContext* b, int command, const std::vector<uint8_t>& d)
{
    using namespace brexav6;
    // The lamp, semaphore and slide commands have no case and answer -1. They need other arguments
    // than a few bytes and have their own functions: SetLights, SetSemaphore and SendLightTable.
    switch (command) {
    case CMD_BILL_STACK: return StackBill(b);
    case CMD_BILL_RETURN: return ReturnBill(b);
    case CMD_BILL_DISPENSE_BILLS: return DispenseBills(b, Byte(d, 0));
    case CMD_BILL_DISPENSE_EMERGENCY_STOP: return StopDispense(b);
    case CMD_BILL_EMPTY_STORE_TO_CASHBOX: return EmptyBillStoreToCashbox(b);
    case CMD_H1_RESET: case CMD_H2_RESET: return ResetHopperPayout(b, command == CMD_H1_RESET ? 1 : 2, 0);
    // Reset and UnPAY share one driver function and differ only in the count. An UnPAY with a
    // count of 0, or with its data missing, therefore makes exactly the same call as a reset.
    case CMD_H1_UnPAY: case CMD_H2_UnPAY: return ResetHopperPayout(b, command == CMD_H1_UnPAY ? 1 : 2, Word(d, 0));
    case CMD_H1_RESUME: case CMD_H2_RESUME: return ResumeHopper(b, command == CMD_H1_RESUME ? 1 : 2);
    case CMD_H1_REFIL: case CMD_H2_REFIL: return RefillHopper(b, command == CMD_H1_REFIL ? 1 : 2, Word(d, 0));
    case CMD_H1_SET_STOCK: case CMD_H2_SET_STOCK:
        return SetHopperStock(b, command == CMD_H1_SET_STOCK ? 1 : 2, Word(d, 0));
    case CMD_H1_PAY: case CMD_H2_PAY: return HopperPay(b, command == CMD_H1_PAY ? 1 : 2, Word(d, 0));
    case CMD_H1_TEST_PAY: case CMD_H2_TEST_PAY: return HopperTestPay(b, command == CMD_H1_TEST_PAY ? 1 : 2, Word(d, 0));
    case CMD_EXT_EEPROM_POLL: return ExternalEEPROMPoll(b, Byte(d, 0));
    case CMD_EXT_EEPROM_WRITE:
        // The data are the address (two bytes), a length byte and then the bytes to write. The
        // size is tested against 3 first because the subtraction is unsigned and would wrap for
        // shorter data. A length byte of 4 needs at least 7 bytes in all; bytes beyond that are
        // ignored.
        if (d.size() < 3 || d.size() - 3 < d[2]) return -1;
        return ExternalEEPROMWrite(b, Word(d, 0), d.data() + 3, d[2]);
    case CMD_EXT_EEPROM_READ: return ExternalEEPROMRead(b, Word(d, 0), Byte(d, 2));
    case CMD_COIN_ACC_ENABLE: return EnableCoinAcceptor(b);
    case CMD_COIN_ACC_DISABLE: return DisableCoinAcceptor(b);
    case CMD_MAX_PWM_SET: return SetMaxPWM(b, Byte(d, 0), Byte(d, 1), Byte(d, 2));
    // The counter's index is byte 0 and the amount follows in bytes 1 and 2: {2, 0x2C, 0x01} adds
    // 300 to counter 2.
    case CMD_INC_CNT: return IncrementCounter(b, Byte(d, 0), Word(d, 1));
    case CMD_CLR_CNT: return ClearCounter(b, Byte(d, 0));
    default: return -1;
    }
}

// The same on the Velto driver's functions (no counters, no light tables on this board).
int VeltoRequest(velto::VeltoContext* v, int command, const std::vector<uint8_t>& d)
{
    using namespace velto;
    // The data layouts are those of BrexaRequest, so a caller need not know which board it has; a
    // change to one switch belongs in the other too. CMD_MAX_PWM_SET and the two counter commands
    // end in the default here.
    switch (command) {
    case CMD_BILL_STACK: return StackBill(v);
    case CMD_BILL_RETURN: return ReturnBill(v);
    case CMD_BILL_DISPENSE_BILLS: return DispenseBills(v, Byte(d, 0));
    case CMD_BILL_DISPENSE_EMERGENCY_STOP: return StopDispense(v);
    case CMD_BILL_EMPTY_STORE_TO_CASHBOX: return EmptyBillStoreToCashbox(v);
    case CMD_H1_RESET: case CMD_H2_RESET: return ResetHopperPayout(v, command == CMD_H1_RESET ? 1 : 2, 0);
    case CMD_H1_UnPAY: case CMD_H2_UnPAY: return ResetHopperPayout(v, command == CMD_H1_UnPAY ? 1 : 2, Word(d, 0));
    case CMD_H1_RESUME: case CMD_H2_RESUME: return ResumeHopper(v, command == CMD_H1_RESUME ? 1 : 2);
    case CMD_H1_REFIL: case CMD_H2_REFIL: return RefillHopper(v, command == CMD_H1_REFIL ? 1 : 2, Word(d, 0));
    case CMD_H1_SET_STOCK: case CMD_H2_SET_STOCK:
        return SetHopperStock(v, command == CMD_H1_SET_STOCK ? 1 : 2, Word(d, 0));
    case CMD_H1_PAY: case CMD_H2_PAY: return HopperPay(v, command == CMD_H1_PAY ? 1 : 2, Word(d, 0));
    case CMD_H1_TEST_PAY: case CMD_H2_TEST_PAY: return HopperTestPay(v, command == CMD_H1_TEST_PAY ? 1 : 2, Word(d, 0));
    case CMD_EXT_EEPROM_POLL: return ExternalEEPROMPoll(v, Byte(d, 0));
    case CMD_EXT_EEPROM_WRITE:
        // The same layout and the same order of tests as in BrexaRequest: the first test keeps the
        // subtraction from wrapping.
        if (d.size() < 3 || d.size() - 3 < d[2]) return -1;
        return ExternalEEPROMWrite(v, Word(d, 0), d.data() + 3, d[2]);
    case CMD_EXT_EEPROM_READ: return ExternalEEPROMRead(v, Word(d, 0), Byte(d, 2));
    case CMD_COIN_ACC_ENABLE: return EnableCoinAcceptor(v);
    case CMD_COIN_ACC_DISABLE: return DisableCoinAcceptor(v);
    default: return -1;
    }
}

} // namespace

int Request(BoardHandle handle, int command, const std::vector<uint8_t>& data)
{
    // A handle belongs to one kind at most, so the order of the two tests does not change the
    // outcome. A null from both gives -1.
    if (brexav6::BoardContext* b = Brexa(handle)) return BrexaRequest(b, command, data);
    velto::VeltoContext* v = Velto(handle);
    return v ? VeltoRequest(v, command, data) : -1;
}

int SetLights(BoardHandle handle, int lampCode)
{
    if (brexav6::BoardContext* b = Brexa(handle)) {
        // The BrexaV6 call takes an array of entries and their number, so the lamp code goes as an
        // array of one.
        const uint32_t entry = static_cast<uint32_t>(lampCode);
        return brexav6::SetButtonLights(b, &entry, 1);
    }
    velto::VeltoContext* v = Velto(handle);
    return v ? velto::SetLights(v, lampCode) : -1;
}

int SetSemaphore(BoardHandle handle, int red, int green, int blue, int a, int b, int c)
{
    velto::VeltoContext* v = Velto(handle);
    // A BrexaV6 handle also ends here with -1; its tower light is set through SendLightTable.
    if (!v) return -1;
    const int r = velto::SetSemaphore(v, red, green, blue, a, b, c);
    // 253 is -3 as an unsigned byte (256 - 3). Callers of this function must compare with 253 for
    // a full queue, while Request passes on the driver's -3 unchanged.
    return r == -3 ? 253 : r;
}

int SendLightTable(BoardHandle handle, int command, const devices::LightTable& table)
{
    brexav6::BoardContext* b = Brexa(handle);
    if (!b) return -1;
    // Only the start of the table is handed over, without its size, so a LightTable must be large
    // enough for the longest of the three kinds. The command picks the kind; any other command
    // answers -1, and so does a Velto handle.
    switch (command) {
    case CMD_ILLUMINATION_SLIDE_SET: return brexav6::SetIlluminationSlides(b, table.data());
    case CMD_SEMAPHORE_SLIDE_SET: return brexav6::SetSemaphoreSlides(b, table.data());
    case CMD_BTN_PWM_SLIDE_SET: return brexav6::SetButtonPWMSlides(b, table.data());
    default: return -1;
    }
}

int IncCounter(BoardHandle handle, int index, int count)
{
    // Tested while the values are still ints, because the casts below would hide a bad one: a
    // count of 65536 would be cut to 0, and 65537 to 1.
    if (index < 0 || index > 7 || count < 1 || count > 65535) return -1;
    if (brexav6::BoardContext* b = Brexa(handle))
        return brexav6::IncrementCounter(b, static_cast<uint16_t>(index), static_cast<uint16_t>(count));
    return -1;
}

int ClearCounter(BoardHandle handle, int index)
{
    // Without this test the cast to one byte would turn index 256 into 0 and clear the wrong
    // counter.
    if (index < 0 || index > 7) return -1;
    if (brexav6::BoardContext* b = Brexa(handle)) return brexav6::ClearCounter(b, static_cast<uint8_t>(index));
    return -1;
}

int GetBoardSettings(BoardHandle handle, void* block)
{
    // The block has no type of its own: the handle decides which structure is written into it. The
    // caller must provide BoardSettingsSize bytes for this same handle, as a block sized for the
    // Velto board is too short for the BrexaV6 one.
    if (!block) return -1;
    if (brexav6::BoardContext* b = Brexa(handle))
        return brexav6::GetBoardInitConfig(b, static_cast<brexav6::BoardInitConfig*>(block));
    velto::VeltoContext* v = Velto(handle);
    return v ? velto::GetBoardInitConfig(v, static_cast<drvcfg::VeltoSettings*>(block)) : -1;
}
int SetBoardSettings(BoardHandle handle, const void* block)
{
    // The block is read as the structure of the handle's board and replaces the settings as a
    // whole. To change one field, fill the block with GetBoardSettings first, then alter it and
    // hand it back.
    if (!block) return -1;
    if (brexav6::BoardContext* b = Brexa(handle))
        return brexav6::SetBoardInitConfig(b, static_cast<const brexav6::BoardInitConfig*>(block));
    velto::VeltoContext* v = Velto(handle);
    return v ? velto::SetBoardInitConfig(v, static_cast<const drvcfg::VeltoSettings*>(block)) : -1;
}
size_t BoardSettingsSize(BoardHandle handle)
{
    // Must name the same structures as the casts in GetBoardSettings and SetBoardSettings, since
    // callers size their block by it. 0 means there is no board to exchange settings with.
    if (Brexa(handle)) return sizeof(brexav6::BoardInitConfig);
    return Velto(handle) ? sizeof(drvcfg::VeltoSettings) : 0;
}

// ---- status ------------------------------------------------------------------------------------------

// Each getter asks the BrexaV6 or the Velto driver's getter of the same name (b and v below).
#define BOARD_GETTER(type, name, none, brexaCall, veltoCall)            \
    type name(BoardHandle h)                                             \
    {                                                                    \
        if (brexav6::BoardContext* b = Brexa(h)) return brexaCall;        \
        if (velto::VeltoContext* v = Velto(h)) return veltoCall;          \
        return none;                                                     \
    }
// For the hopper flags: the comparison with 0 turns whatever non-zero value the driver gives into
// true. The hopper number goes through unchecked.
#define BOARD_HOPPER_GETTER(type, name, fn)                               \
    type name(BoardHandle h, int hopper)                                 \
    {                                                                    \
        if (brexav6::BoardContext* b = Brexa(h)) return brexav6::fn(b, hopper) != 0; \
        if (velto::VeltoContext* v = Velto(h)) return velto::fn(v, hopper) != 0;     \
        return false;                                                    \
    }
// For hopper counts, where the driver's number must come back as it is; BOARD_HOPPER_GETTER would
// reduce it to 0 or 1.
#define BOARD_HOPPER_COUNT(name, fn)                                      \
    int name(BoardHandle h, int hopper)                                  \
    {                                                                    \
        if (brexav6::BoardContext* b = Brexa(h)) return brexav6::fn(b, hopper); \
        if (velto::VeltoContext* v = Velto(h)) return velto::fn(v, hopper);     \
        return 0;                                                        \
    }
// For getters that have one name in both drivers. The calls are pasted as text into BOARD_GETTER,
// so they work only as long as its two local variables are called b and v.
#define BOARD_SAME(type, name, none, fn) BOARD_GETTER(type, name, none, brexav6::fn(b), velto::fn(v))

// This list ties the names callers use to the drivers' raw flags: a hopper is full by FlagA and
// low by FlagB, while the recycler is low by Flag0, full by Flag1 and paying by Flag2.
// IsRecyclerOnline is written out because the Velto driver has the recycler under another name.
// IsLinkUp and IsBoardConnected ask the same driver getter. The third argument is the answer
// without a handle, which is true for GetFlag6 alone.
BOARD_SAME(bool, IsLinkUp, false, IsBoardConnected)
BOARD_SAME(bool, IsCoinAcceptorOnline, false, IsCoinAcceptorConnected)
BOARD_HOPPER_GETTER(bool, IsHopperOnline, IsHopperConnected)
BOARD_SAME(bool, IsBillValidatorOnline, false, IsBillValidatorConnected)
BOARD_GETTER(bool, IsRecyclerOnline, false, brexav6::IsBillRecyclerConnected(b) != 0, velto::IsPeripheral4Connected(v) != 0)
BOARD_HOPPER_GETTER(bool, IsHopperFull, GetHopperFlagA)
BOARD_HOPPER_GETTER(bool, IsHopperError, GetHopperErrorPending)
BOARD_HOPPER_GETTER(bool, IsHopperLow, GetHopperFlagB)
BOARD_SAME(bool, GetFlag6, true, GetStatusFlag6)
BOARD_HOPPER_COUNT(GetHopperUnpaid, GetHopperCoinsToGive)
BOARD_HOPPER_COUNT(GetHopperStock, GetHopperSignedCount)
BOARD_HOPPER_COUNT(GetHopperPaid, GetHopperCoinsPaid)
BOARD_SAME(bool, IsExternalMemoryPresent, false, IsExternalEEPROMConnected)
BOARD_SAME(bool, IsRecyclerFull, false, GetBillRecyclerFlag1)
BOARD_SAME(bool, IsRecyclerLow, false, GetBillRecyclerFlag0)
BOARD_SAME(bool, IsRecyclerPaying, false, GetBillRecyclerFlag2)
BOARD_SAME(int, GetRecyclerBills, 0, GetBillRecyclerByte24)
BOARD_SAME(int, GetBillRecyclerBillsPayoutRemain, 0, GetBillRecyclerBillsPayoutRemain)
BOARD_SAME(int, GetRecyclerPaidOut, 0, GetBillRecyclerBillsPaidOut)
BOARD_SAME(int, GetBillRecyclerBillsUnableToPay, 0, GetBillRecyclerBillsUnableToPay)
BOARD_SAME(int, GetRecyclerCount5, 0, GetBillRecyclerByte28)
BOARD_SAME(int, GetRecyclerStoreToStack, 0, GetBillRecyclerStoreToStack)
BOARD_SAME(bool, IsBoardConnected, false, IsBoardConnected)
#undef BOARD_SAME
#undef BOARD_GETTER
#undef BOARD_HOPPER_GETTER
#undef BOARD_HOPPER_COUNT

int GetDoorInputs(BoardHandle h)
{
    // A Velto handle gives 0, which looks the same as four clear inputs; IsBrexaV6 tells the two
    // apart.
    brexav6::BoardContext* b = Brexa(h);
    return b ? brexav6::GetDoorSwitches(b) : 0;
}

bool GetHoldInEscrow(BoardHandle h)
{
    if (brexav6::BoardContext* b = Brexa(h)) {
        brexav6::BoardInitConfig config;
        // The driver offers the settings only as a whole, so a copy is fetched to read one field.
        // If the fetch fails, the answer is false and config is not looked at.
        return brexav6::GetBoardInitConfig(b, &config) == 0 && config.holdInEscrow != 0;
    }
    drvcfg::VeltoSettings config;
    // The order of the conditions matters: the handle is tested before the driver is called, and
    // config is read only after a successful fetch.
    return Velto(h) && velto::GetBoardInitConfig(Velto(h), &config) == 0 && config.holdInEscrow != 0;
}

int GetExternalMemoryData(BoardHandle h, uint8_t* buffer, size_t size)
{
    // The drivers take the size as one byte, so it is limited to 255 before the cast: a buffer of
    // 300 bytes would otherwise be passed as 44. A negative driver result becomes 0, so callers
    // can use the return value directly as a number of bytes.
    if (!buffer) return 0;
    if (brexav6::BoardContext* b = Brexa(h))
        return std::max(0, brexav6::GetExternalEEPROMData(b, buffer, static_cast<uint8_t>(std::min<size_t>(size, 255))));
    if (velto::VeltoContext* v = Velto(h))
        return std::max(0, velto::GetExternalEEPROMData(v, buffer, static_cast<uint8_t>(std::min<size_t>(size, 255))));
    return 0;
}

bool IsBrexaV6(BoardHandle h) { return Brexa(h) != nullptr; }
int GetInputBesideDoors(BoardHandle h)
{
    brexav6::BoardContext* b = Brexa(h);
    return b ? brexav6::GetAuxSwitch(b) : 0;
}
int GetFurtherInputs(BoardHandle h)
{
    brexav6::BoardContext* b = Brexa(h);
    return b ? brexav6::GetButtonInputs(b) : 0;
}
int GetMeasurement(BoardHandle h, int which)
{
    brexav6::BoardContext* b = Brexa(h);
    // The only case that gives -111; a which outside 0..2 on a BrexaV6 board gives 0.
    if (!b) return -111;
    switch (which) {
    // Scaled first and then rounded to the nearest whole number, not cut: 23.456 degrees becomes
    // 2346, and a supply of 12.08 V becomes 121.
    case 0: return static_cast<int>(std::lround(brexav6::GetBoardTemperature(b) * 100));
    case 1: return static_cast<int>(std::lround(brexav6::GetBoardVoltage12V(b) * 10));
    case 2: return static_cast<int>(std::lround(brexav6::GetBoardVoltage5V(b) * 10));
    default: return 0;
    }
}

} // namespace board
