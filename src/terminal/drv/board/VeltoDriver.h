#pragma once
// The Velto coins-and-hoppers board's driver ("veltodrv"). The money acceptor creates it when
// "COIN_SYS_TYPE" is 0x81000 and drives coins, hoppers, the bills behind the board, its lamps and
// the tower light through the requests below. One thread talks to the board over the board link
// (19200 baud, address 0xFC, CRC-16/ARC): first the firmware upload (below), then it connects
// (CMD_INIT, an attempt every 5 s) and polls the board's status every 20 ms, sending one queued
// request on four of five steps, CMD_INIT again on three steps of four after the configuration
// changed, flushing the port after 3 s without a good answer and reconnecting after 4 s. Answers
// become device events and the status record the getters read (codec/BrexaV6Status.h, Velto
// dialect: the board answers with the same status bytes 0 to 29).
//
// The board is assumed to answer as the BrexaV6 board does: a repeated sequence number with
// sequence 0, and a request answered BUSY is sent again after a 500 ms pause, with a fresh
// sequence number, at most three times, then dropped.
//
// Firmware upload: an image at the configured path (OldGamesDir/FIRMWARE/Coins_Hoppers.hex) with a
// matching SHA-256 file beside it ("<image>.sha256", its first word the digest in hex) is copied
// to the board's boot loader (CMD_REBOOT, then its greeting of at least four bytes unless the board
// answered the reboot) by the driver itself, and renamed "<image>.upgraded_YYYY-MM-DD_HH-MM" (the
// digest file likewise) once copied; an image without a matching digest is left alone and logged.
// The port goes through the serial-port opener, so with "STATION_SERIAL_PTY_ONLY" only a pty (a
// simulated board) ever gets it.
//
// Device status files: coin, hopper and bill (".status", ".version", ".port").
//
// Threads: requests and getters from any thread (requests only queue, getters read the record
// under its lock and never wait for the board); create and destroy on the loader's thread.
#include "drv/board/codec/EasySerialProtocol.h"
#include "drv/link/DriverConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace board {
class TBoardDriver;
}

namespace velto {

class VeltoContext;

// The ports "AUTO" tries, in this order (the serial-port opener may replace the list).
const std::vector<std::string>& VeltoPortCandidates();

// The handle, also when a fixed port does not open yet (the thread goes on trying); null when
// "AUTO" finds no board.
VeltoContext* VeltoCreate(const drvcfg::VeltoConfig& config);
void VeltoDestroy(VeltoContext* context);
// For tests: the context as create makes it, without its thread (requests queue and stay), and a
// copy of the requests waiting in its queue.
VeltoContext* VeltoCreateIdle(const drvcfg::VeltoConfig& config);
std::vector<easyserial::BoardPacket> QueuedRequests(VeltoContext* context);
// The handle as the coin boards' functions (CoinBoard.h) hold it, and back (null for another board).
board::TBoardDriver* AsBoardHandle(VeltoContext* context);
VeltoContext* FromBoardHandle(board::TBoardDriver* handle);

// Requests: 0 queued, -1 no handle or an argument out of range, -2 board not connected, -3 more
// than 1000 requests wait (only the requests that test the limit).
int SetLights(VeltoContext* c, int32_t lampCode);   // -3 also for a code that is no lamp's
int SetSemaphore(VeltoContext* c, int red, int green, int blue, int a, int b, int d);
int EnableCoinAcceptor(VeltoContext* c);
int DisableCoinAcceptor(VeltoContext* c);
int ResetCoinAcceptor(VeltoContext* c);
int StackBill(VeltoContext* c);    // 0 and nothing queued in fast acceptance
int ReturnBill(VeltoContext* c);
int ReadBillBarcode(VeltoContext* c);
int DispenseBills(VeltoContext* c, uint16_t count);   // -1 above 255
int StopDispense(VeltoContext* c);
int EmptyBillStoreToCashbox(VeltoContext* c);
int SetWorkingMode(VeltoContext* c, uint8_t mode);
int SetSelectorOutput(VeltoContext* c, uint8_t value);
int SetStakeTypeLone(VeltoContext* c, uint8_t value);
int SetAccumulatedValueBanco(VeltoContext* c, uint8_t value);
int SetGameOverSignal(VeltoContext* c, uint8_t value);
int SetUpperGameActive(VeltoContext* c, uint8_t value);
int ResetHopperPayout(VeltoContext* c, uint8_t hopper, uint16_t count);
int ResumeHopper(VeltoContext* c, uint8_t hopper);
int RefillHopper(VeltoContext* c, uint8_t hopper, uint16_t count);
int SetHopperStock(VeltoContext* c, uint8_t hopper, uint16_t count);
int HopperPay(VeltoContext* c, uint8_t hopper, uint16_t count);
int HopperTestPay(VeltoContext* c, uint8_t hopper, uint16_t count);
int ExternalEEPROMWrite(VeltoContext* c, uint16_t address, const uint8_t* data, uint8_t length);   // length <= 246
int ExternalEEPROMRead(VeltoContext* c, uint16_t address, uint8_t length);                       // length <= 246
int ExternalEEPROMPoll(VeltoContext* c, uint8_t value);
int RequestVersion(VeltoContext* c);

// The board configuration: copied out, or in (the driver then sends CMD_INIT again). 0; -1
// without handle or record.
int GetBoardInitConfig(VeltoContext* c, drvcfg::VeltoSettings* config);
int SetBoardInitConfig(VeltoContext* c, const drvcfg::VeltoSettings* config);

// Getters; 0 without a handle unless said. A hopper argument whose low byte is 1 reads hopper 1,
// any other hopper 2 (GetHopperCoinsToGive: 0 for anything but 1 and 2).
uint8_t IsBoardConnected(VeltoContext* c);
uint8_t IsCoinAcceptorConnected(VeltoContext* c);
uint8_t IsHopperConnected(VeltoContext* c, int hopper);
uint8_t IsBillValidatorConnected(VeltoContext* c);
uint8_t IsPeripheral4Connected(VeltoContext* c);
uint8_t GetWorkingMode(VeltoContext* c);
uint8_t GetHopperFlagA(VeltoContext* c, int hopper);
uint8_t GetHopperFlagB(VeltoContext* c, int hopper);
uint8_t GetHopperErrorPending(VeltoContext* c, int hopper);
int32_t GetHopperCoinsToGive(VeltoContext* c, int hopper);
int32_t GetHopperCoinsPaid(VeltoContext* c, int hopper);   // 0 while the counter is negative
int32_t GetHopperSignedCount(VeltoContext* c, int hopper);
uint8_t GetStatusFlag6(VeltoContext* c);                   // 1 without a handle
uint8_t GetBillRecyclerFlag0(VeltoContext* c);
uint8_t GetBillRecyclerFlag1(VeltoContext* c);
uint8_t GetBillRecyclerFlag2(VeltoContext* c);
int32_t GetBillRecyclerByte24(VeltoContext* c);
int32_t GetBillRecyclerByte28(VeltoContext* c);
int32_t GetBillRecyclerStoreToStack(VeltoContext* c);
int32_t GetBillRecyclerBillsPaidOut(VeltoContext* c);
int32_t GetBillRecyclerBillsPayoutRemain(VeltoContext* c);
int32_t GetBillRecyclerBillsUnableToPay(VeltoContext* c);
bool IsExternalEEPROMConnected(VeltoContext* c);
int GetExternalEEPROMData(VeltoContext* c, uint8_t* buffer, uint8_t size);   // -1 without a handle
uint8_t GetProtocolVersion(VeltoContext* c);

} // namespace velto
