#pragma once
// The coin boards' drivers: the Velto coins-and-hoppers board and the BrexaV6 I/O board share their
// request functions and status getters, each taking the driver handle first. A request is queued
// for the board's driver thread and answers 0 when queued, -1 without a handle or with a bad
// argument, -2 while the board link is down and -3 when more than 1000 requests wait (the reset,
// resume, stack, return, stop and empty requests are queued whatever the queue length). 16-bit
// values go low byte first.
//
// Either board's handle is its driver (BrexaV6Driver.h, VeltoDriver.h: these functions call its
// requests and getters of the same names).
#include "drv/link/DriverConfig.h"
#include "game/devices/CabinetLights.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace board {

class TBoardDriver;
using BoardHandle = TBoardDriver*;

enum Command : int {
    CMD_BILL_STACK, CMD_BILL_RETURN, CMD_BILL_DISPENSE_BILLS, CMD_BILL_DISPENSE_EMERGENCY_STOP,
    CMD_BILL_EMPTY_STORE_TO_CASHBOX,
    CMD_H1_RESET, CMD_H2_RESET, CMD_H1_UnPAY, CMD_H2_UnPAY, CMD_H1_RESUME, CMD_H2_RESUME, CMD_H1_REFIL,
    CMD_H2_REFIL, CMD_H1_SET_STOCK, CMD_H2_SET_STOCK, CMD_H1_PAY, CMD_H2_PAY, CMD_H1_TEST_PAY, CMD_H2_TEST_PAY,
    CMD_EXT_EEPROM_POLL, CMD_EXT_EEPROM_WRITE, CMD_EXT_EEPROM_READ,
    CMD_COIN_ACC_ENABLE, CMD_COIN_ACC_DISABLE,
    CMD_LIGHTS_SET, CMD_SEMAPHORE_SET, CMD_ILLUMINATION_SLIDE_SET, CMD_SEMAPHORE_SLIDE_SET, CMD_BTN_PWM_SLIDE_SET,
    CMD_MAX_PWM_SET, CMD_INC_CNT, CMD_CLR_CNT, kCommandCount
};
// "CMD_H2_UnPAY", ... ("" for a value outside the list).
const char* CommandName(int command);
// The hopper request of hopper 1 or 2 (h1 for hopper 1, h1 + 1 for hopper 2); -1 for another hopper.
int HopperCommand(int h1, int hopper);

constexpr size_t kMaxEepromBytes = 246;

// Create and destroy. VeltoCreate copies the record (null when "AUTO" finds no board);
// BrexaV6Create is the BrexaV6 driver's create (it copies the record, sets the cache parameter
// "BREXAV6_PORT" and returns the handle also when no board answered yet).
BoardHandle VeltoCreate(const drvcfg::VeltoConfig& config);
void VeltoDestroy(BoardHandle handle);
BoardHandle BrexaV6Create(drvcfg::BrexaV6Config* config);
void BrexaV6Destroy(BoardHandle handle);

// Any request with its data bytes.
int Request(BoardHandle handle, int command, const std::vector<uint8_t>& data = {});
// Lamps: the Velto board's CMD_LIGHTS_SET with the lamp code (-3 for a code that is no lamp's), the
// BrexaV6 board's button lamp. -1 no board, -2 link down.
int SetLights(BoardHandle handle, int lampCode);
// Velto tower light: CMD_SEMAPHORE_SET with 7, the colour bits (4 red, 2 green, 1 blue, each when its
// argument is not 0), c, b and a. -1 no board, -2 link down, 253 queue full.
int SetSemaphore(BoardHandle handle, int red, int green, int blue, int a, int b, int c);
// BrexaV6 light tables: the steps up to and including the last, at most 20 (illumination),
// 10 (tower light) or 5 (buttons, whose bytes 0 and 1 go as 0).
int SendLightTable(BoardHandle handle, int command, const devices::LightTable& table);

// BrexaV6 mechanical counters: index 0..7, count 1..65535 (low byte first), CMD_INC_CNT and
// CMD_CLR_CNT. 0 queued, -1 without a handle or for a bad argument, -2 while the link is down, -3
// (adding only) when more than 1000 requests wait.
int IncCounter(BoardHandle handle, int index, int count);
int ClearCounter(BoardHandle handle, int index);

// The settings block (40 bytes Velto, 44 BrexaV6): get copies the driver's, set stores it and marks
// it changed, after which the driver sends its initialisation again. 0, -1 without handle or block.
int GetBoardSettings(BoardHandle handle, void* block);
int SetBoardSettings(BoardHandle handle, const void* block);
size_t BoardSettingsSize(BoardHandle handle);

// Status getters, under the status lock; 0 (false) without a handle unless said.
bool IsLinkUp(BoardHandle handle);
bool IsCoinAcceptorOnline(BoardHandle handle);
bool IsHopperOnline(BoardHandle handle, int hopper);       // hopper 1 for 1, hopper 2 for any other
bool IsBillValidatorOnline(BoardHandle handle);
bool IsRecyclerOnline(BoardHandle handle);
bool IsHopperFull(BoardHandle handle, int hopper);
bool IsHopperLow(BoardHandle handle, int hopper);
bool IsHopperError(BoardHandle handle, int hopper);
bool GetFlag6(BoardHandle handle);                          // true without a handle
int GetHopperUnpaid(BoardHandle handle, int hopper);
int GetHopperStock(BoardHandle handle, int hopper);
int GetHopperPaid(BoardHandle handle, int hopper);          // 0 while the payout has not started
bool IsExternalMemoryPresent(BoardHandle handle);
bool IsRecyclerFull(BoardHandle handle);
bool IsRecyclerLow(BoardHandle handle);
bool IsRecyclerPaying(BoardHandle handle);
int GetRecyclerBills(BoardHandle handle);
int GetBillRecyclerBillsPayoutRemain(BoardHandle handle);
int GetRecyclerPaidOut(BoardHandle handle);
int GetBillRecyclerBillsUnableToPay(BoardHandle handle);    // 255: the recycler has no count
int GetRecyclerCount5(BoardHandle handle);
int GetRecyclerStoreToStack(BoardHandle handle);
bool GetHoldInEscrow(BoardHandle handle);
// Copies the last external memory read into buffer: min(size, length) bytes; the count.
int GetExternalMemoryData(BoardHandle handle, uint8_t* buffer, size_t size);
bool IsBoardConnected(BoardHandle handle);
// The BrexaV6 board's four door inputs, raw bits 0..3 as the board has them.
int GetDoorInputs(BoardHandle handle);
// The BrexaV6 board's other inputs and readings: the input beside the doors (0 or 1), its button
// inputs, and its measurements as whole numbers: 0 the temperature in hundredths of a degree, 1 and
// 2 the 12 V and 5 V supplies in tenths of a volt (-111 without a BrexaV6 board). 0 for the inputs
// without a BrexaV6 board.
int GetInputBesideDoors(BoardHandle handle);
int GetFurtherInputs(BoardHandle handle);
int GetMeasurement(BoardHandle handle, int which);   // which 0..2
bool IsBrexaV6(BoardHandle handle);

} // namespace board
