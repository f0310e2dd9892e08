#pragma once
// The counters/switches/battery board's driver: the cabinet's door and key switches and the
// mechanical counters. A stand-in speaking our line format with tools/device-sim ("STATUS
// <switches> <counters connected>", "SWITCH <input> <state>", "COUNTERS <0/1>" from the board;
// "INIT", "INC", "CLR", "CLR_ERR", "EN_CNT" to it).
#include <cstdint>
#include <string>

namespace board {

class TCntSwBatDriver;

// Starts the driver thread "CntSwBat"; null when the port cannot be opened ("AUTO" or "auto":
// the serial scan; none found logs "CntSwBat: AUTOCONFIG FAILED!"). It reports the switch code with
// data1 0x20000 | (input << 3) | (1 or 2) and data2 the time; the two unused codes are kept only.
TCntSwBatDriver* CntSwBatCreate(const std::string& port, bool senseConnect, int halfPulseMs, int32_t switchCode,
                                int32_t unused1, int32_t unused2, int32_t commOk, int32_t commLost,
                                int32_t countersConnected, int32_t countersDisconnected);
void CntSwBatDestroy(TCntSwBatDriver* handle);

// The eight switch inputs (input 8 + i as bit i); 0 without a handle.
int CntSwBat_GetSwitches(TCntSwBatDriver* handle);
// Counter index 0..7, count 1..65535: 0 queued, -1 without a handle or a bad argument, -2 when the
// driver is not running, -3 when 1001 or more requests wait.
int CntSwBatIncCounter(TCntSwBatDriver* handle, int index, int count);
int CntSwBatClearCounter(TCntSwBatDriver* handle, int index);
int CntSwBatClearCounterError(TCntSwBatDriver* handle);
int CntSwBatEnableCounters(TCntSwBatDriver* handle);

} // namespace board
