#pragma once
// The counters/switches/battery board's driver: eight mechanical counters, eight switch inputs
// (three doors and the keys) and a battery-backed clock. The system devices module creates it
// when "IOBOARD_TYPE" is 0x801000. One thread "CntSwBat" talks to the board over its link
// (CntSwBatLink.h): it connects (CMD_GET_ID; a fixed port, or "AUTO"/"auto": the port search),
// then every 50 ms sends the front queued request (four passes of five) or polls the switch
// events, and every 500 ms asks for the counters' status. Switch changes, link changes and counter
// wire changes become device events; no good exchange for more than 3 s sends it back to connect.
// Communication established is reported with the switch state read after each connection, so the
// doors read then are the board's present ones.
//
// The board is assumed to answer a repeated request (the sequence number and code of the request
// before it) that changes something with CMD_DUP, without carrying it out again; reads are
// answered afresh (the switch event poll always goes out on one fixed sequence number). A DUP
// answer to a queued request sent before therefore counts as done.
//
// Device status files: "switches" and "counters" (".status", ".version", ".port").
// Console lines go to standard output; the port search logs through Logf.
//
// Threads: requests and CntSwBat_GetSwitches from any thread (requests only queue); create and
// destroy on the loader's thread.
#include "drv/board/codec/CntSwBatProtocol.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace cntswbat {

class CntSwBatContext;

// Event codes given to create, in this order (the two unused ones are kept and never pushed).
struct CntSwBatCodes {
    int32_t switchChange = 0;
    int32_t unused1 = 0;
    int32_t unused2 = 0;
    int32_t commOk = 0;
    int32_t commError = 0;
    int32_t wiresOk = 0;
    int32_t wiresError = 0;
};

// The handle; null without a port text or when the port search finds no board.
CntSwBatContext* CntSwBat_Create(const char* port, int connectivityCheck, int halfPulseTime, int32_t switchCode,
                                 int32_t unused1, int32_t unused2, int32_t commOk, int32_t commError,
                                 int32_t wiresOk, int32_t wiresError);
void CntSwBat_Destroy(CntSwBatContext* context);

// Requests: 0 queued, -1 without a handle or with an argument out of range, -2 board not
// connected (all but CntSwBat_SetClock), -3 more than 1000 requests wait (IncrementCounter only).
int CntSwBat_GetSwitchEvents(CntSwBatContext* c);
int CntSwBat_GetSwitchEventsNV(CntSwBatContext* c);
int CntSwBat_IncrementCounter(CntSwBatContext* c, uint16_t index, uint16_t pulses);   // index 0..7, pulses > 0
int CntSwBat_ClearCounter(CntSwBatContext* c, uint16_t index);
int CntSwBat_EnableCounters(CntSwBatContext* c);
int CntSwBat_DisableCounters(CntSwBatContext* c);
int CntSwBat_ClearCounterErrors(CntSwBatContext* c);
int CntSwBat_SetClock(CntSwBatContext* c);   // the host's local time, then the configuration
int CntSwBat_GetSwitchState(CntSwBatContext* c);
int CntSwBat_GetClock(CntSwBatContext* c);
int CntSwBat_GetBattery(CntSwBatContext* c);
int CntSwBat_GetCounterStatus(CntSwBatContext* c);

// The switch byte of the eight inputs (input i in bit i); 0 without a handle.
uint8_t CntSwBat_GetSwitches(CntSwBatContext* c);

// What the driver knows of the board (tests, the operator's pages).
struct CntSwBatInfo {
    bool connected = false;
    std::string pcbName;
    std::time_t firmwareDate = 0;
    std::time_t interfaceDate = 0;
    std::time_t boardTime = 0;
    std::string battery;   // "UNKNOWN", "NOT PRESENT", "PRESENT"
    uint16_t batteryMillivolts = 0;
    bool countersEnabled = false;
    bool commonWiresOk = true;
};
CntSwBatInfo CntSwBat_Info(CntSwBatContext* c);

// For tests: the context as create makes it for a port, without opening it and without its
// thread (requests queue and stay), and a copy of the requests waiting in its queue.
CntSwBatContext* CntSwBat_CreateIdle(const char* port, int connectivityCheck, int halfPulseTime,
                                     const CntSwBatCodes& codes);
std::vector<BoardPacket> CntSwBat_Queued(CntSwBatContext* c);

} // namespace cntswbat
