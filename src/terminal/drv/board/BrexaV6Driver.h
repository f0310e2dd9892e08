#pragma once
// The BrexaV6 I/O board's driver. The system devices module creates it when "IOBOARD_TYPE" is
// 0x802000; the money acceptor drives coins, hoppers, the bills behind the board and the lamps
// through the requests below, the system devices the counters and doors. One thread "BrexaV6"
// talks to the board over the board link (115200 baud, address 0xFC, CRC-16/ARC): it connects
// (a fixed port, or "AUTO"/"auto": the candidates probed with CMD_INIT), then polls the board's
// status every 20 ms, sending one queued request on four of five steps, CMD_INIT when the board
// asks for its configuration, flushing the port after 1 s without a good answer and reconnecting
// after 2 s. Answers become device events and the status record the getters read
// (codec/BrexaV6Status.h). Communication established is reported with the first status answer
// after each connection, so the door inputs read then are the board's present ones.
//
// The board is assumed to answer a repeated sequence number with sequence 0 (the link delivers it
// as the answer to the request), and a request answered BUSY is sent again after a 500 ms pause,
// with a fresh sequence number, at most three times, then dropped.
//
// Firmware upgrade: at create, an image at the configured path (OldGamesDir/FIRMWARE/BrexaV6.0.hex)
// with a matching SHA-256 file beside it ("<image>.sha256", its first word the digest in hex) is
// programmed by the installation's script "$HOME_DIR/upgradeBRXv6Firmware.sh", run through the
// command runner as an argument vector, and removed once programmed; an image without a matching
// digest is left alone and logged. With "STATION_SERIAL_PTY_ONLY" no script runs.
//
// Device status files: coin, hopper, switches, buttons, counters, bill and uid (".status",
// ".version", ".port"), "board.temperature", "board.voltage12v", "board.voltage5v".
//
// Threads: requests and getters from any thread (requests only queue, getters read the record
// under its lock and never wait for the board); create and destroy on the loader's thread.
#include "drv/board/codec/BrexaV6Protocol.h"
#include "drv/board/codec/EasySerialProtocol.h"
#include "drv/link/DriverConfig.h"
#include "game/devices/CabinetLights.h"

#include <cstdint>
#include <string>
#include <vector>

namespace board {
class TBoardDriver;
}

namespace brexav6 {

class BoardContext;

// The ports "AUTO" tries, in this order (the serial-port opener may replace the list).
const std::vector<std::string>& BrexaV6PortCandidates();

// The handle, also when no board answered (the thread goes on trying); null without a config.
// The driver keeps its own copy of the config.
BoardContext* BrexaV6Create(const drvcfg::BrexaV6Config* config);
void BrexaV6Destroy(BoardContext* context);
// For tests: the context as create makes it, without connecting and without its thread (requests
// queue and stay), and a copy of the requests waiting in its queue.
BoardContext* BrexaV6CreateIdle(const drvcfg::BrexaV6Config* config);
std::vector<easyserial::BoardPacket> QueuedRequests(BoardContext* context);
// The handle as the coin boards' functions (CoinBoard.h) hold it, and back (null for another board).
board::TBoardDriver* AsBoardHandle(BoardContext* context);
BoardContext* FromBoardHandle(board::TBoardDriver* handle);

// Requests: 0 queued, -1 no handle or an argument out of range, -2 board not connected, -3 more
// than 1000 requests wait (only the requests that test the limit).
int SetButtonLights(BoardContext* c, const uint32_t* entries, int16_t count);
int SetIlluminationSlides(BoardContext* c, const devices::LightStep* steps);
int SetSemaphoreSlides(BoardContext* c, const devices::LightStep* steps);
int SetButtonPWMSlides(BoardContext* c, const devices::LightStep* steps);
int SetMaxPWM(BoardContext* c, int illumination, int semaphore, int buttons);
int EnableCoinAcceptor(BoardContext* c);
int DisableCoinAcceptor(BoardContext* c);
int ResetCoinAcceptor(BoardContext* c);
int StackBill(BoardContext* c);    // 0 and nothing queued in quick acceptance
int ReturnBill(BoardContext* c);
int ReadBillBarcode(BoardContext* c);
int DispenseBills(BoardContext* c, uint16_t count);   // -1 above 255
int StopDispense(BoardContext* c);
int EmptyBillStoreToCashbox(BoardContext* c);
int SetWorkingMode(BoardContext* c, uint8_t mode);
int SetSelectorOutput(BoardContext* c, uint8_t value);
int SetStakeTypeLone(BoardContext* c, uint8_t value);
int SetAccumulatedValueBanco(BoardContext* c, uint8_t value);
int SetGameOverSignal(BoardContext* c, uint8_t value);
int SetUpperGameActive(BoardContext* c, uint8_t value);
int ResetHopperPayout(BoardContext* c, uint8_t hopper, uint16_t count);
int ResumeHopper(BoardContext* c, uint8_t hopper);
int RefillHopper(BoardContext* c, uint8_t hopper, uint16_t count);
int SetHopperStock(BoardContext* c, uint8_t hopper, uint16_t count);
int HopperPay(BoardContext* c, uint8_t hopper, uint16_t count);
int HopperTestPay(BoardContext* c, uint8_t hopper, uint16_t count);
int ExternalEEPROMWrite(BoardContext* c, uint16_t address, const uint8_t* data, uint8_t length);
int ExternalEEPROMRead(BoardContext* c, uint16_t address, uint8_t length);
int ExternalEEPROMPoll(BoardContext* c, uint8_t value);
int RequestVersion(BoardContext* c);
int IncrementCounter(BoardContext* c, uint16_t index, uint16_t count);
int ClearCounter(BoardContext* c, uint8_t index);
int RebootBoard(BoardContext* c);

// The board configuration: copied out, or in (the driver then sends CMD_INIT again). 0; -1
// without handle or record.
int GetBoardInitConfig(BoardContext* c, BoardInitConfig* config);
int SetBoardInitConfig(BoardContext* c, const BoardInitConfig* config);

// Getters; 0 without a handle unless said.
uint8_t IsBoardConnected(BoardContext* c);
uint8_t IsCoinAcceptorConnected(BoardContext* c);
uint8_t IsBillValidatorConnected(BoardContext* c);
uint8_t IsBillRecyclerConnected(BoardContext* c);
uint8_t IsHopperConnected(BoardContext* c, int hopper);
uint8_t GetWorkingMode(BoardContext* c);
uint8_t GetDoorSwitches(BoardContext* c);
uint8_t GetAuxSwitch(BoardContext* c);
uint16_t GetButtonInputs(BoardContext* c);
uint8_t GetBillRecyclerFlag0(BoardContext* c);
uint8_t GetBillRecyclerFlag1(BoardContext* c);
uint8_t GetBillRecyclerFlag2(BoardContext* c);
int32_t GetBillRecyclerByte24(BoardContext* c);
int32_t GetBillRecyclerBillsPaidOut(BoardContext* c);
int32_t GetBillRecyclerBillsPayoutRemain(BoardContext* c);
int32_t GetBillRecyclerBillsUnableToPay(BoardContext* c);   // 255: no valid value
int32_t GetBillRecyclerByte28(BoardContext* c);
int32_t GetBillRecyclerStoreToStack(BoardContext* c);
uint8_t GetHopperFlagA(BoardContext* c, int hopper);
uint8_t GetHopperFlagB(BoardContext* c, int hopper);
uint8_t GetHopperErrorPending(BoardContext* c, int hopper);
int32_t GetHopperCoinsToGive(BoardContext* c, int hopper);   // 0 for a hopper other than 1 or 2
int32_t GetHopperCoinsPaid(BoardContext* c, int hopper);     // 0 while the counter is negative
int32_t GetHopperSignedCount(BoardContext* c, int hopper);
uint8_t GetStatusFlag6(BoardContext* c);                     // 1 without a handle
bool IsExternalEEPROMConnected(BoardContext* c);
int GetExternalEEPROMData(BoardContext* c, uint8_t* buffer, uint8_t size);   // -1 without a handle
double GetBoardTemperature(BoardContext* c);                 // -111.0 without a handle
double GetBoardVoltage12V(BoardContext* c);
double GetBoardVoltage5V(BoardContext* c);
// The last ticket's barcode as the board sent it (the text event #24 points at).
const char* GetBarcodeText(BoardContext* c);

} // namespace brexav6
