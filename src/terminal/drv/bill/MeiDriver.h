#pragma once
// The MEI bill validator driver (EBDS, extended note reporting): the money acceptor creates it with
// its MeiConfig (drv/link/DriverConfig.h) when BILL_ACC_TYPE has the bits 0x44000. One thread
// "meicontrol" soft-resets the validator and learns its notes (at most 14 distinct values, one
// channel each, in the order the validator lists them), polls it, reports notes and barcode
// tickets in escrow, stacked and returned, the cassette, stacker-full and jam conditions and the
// state of the link as device events, and stacks or returns the item in escrow when asked,
// returning it by itself after the escrow wait.
//
// Where the validator stops answering (polls failing for 5 s in the idle or error state), the loss
// is reported, the connected flag cleared and the start sequence run again; a start that fails is
// tried again every 5 s. The stack and return sequences wait at most 10 s for each step, then go to
// the error state.
//
// Device status files: "bill.status", "bill.version".
//
// Threads: every entry point from the loader's threads; requests only queue, getters only read.
#include "drv/link/DriverConfig.h"

namespace billdrv {

class MeiDriver;
using MeiHandle = MeiDriver*;

// The handle, or null (with the communication-error event) when no validator answers on the port.
MeiHandle MeiCreate(const drvcfg::MeiConfig* config);
// Stops the thread (within one pass, also during the 16 s wait after a reset) and frees everything.
void MeiDestroy(MeiHandle handle);

// Queue the request: 0, or -1 without a handle.
int MeiStack(MeiHandle handle);
int MeiReturn(MeiHandle handle);
int MeiEnable(MeiHandle handle);
int MeiDisable(MeiHandle handle);
int MeiReset(MeiHandle handle);

// The connected flag; 1 without a handle.
int MeiIsConnected(MeiHandle handle);
// The low 8 bits of the money code of the current note; -1 without a handle.
int MeiGetNoteCode(MeiHandle handle);
// 0; -1 without a handle.
int MeiGetStatus(MeiHandle handle);

} // namespace billdrv
