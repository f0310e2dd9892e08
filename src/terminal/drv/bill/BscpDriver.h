#pragma once
// The BSCP bill validator driver (EBDS frames, omnibus messages carrying the enables of 14 channels
// in enable bytes A and B): the money acceptor creates it with its BscpConfig (drv/link/DriverConfig.h)
// when BILL_ACC_TYPE has the bits 0x1040000. One thread "bscpcontrol" polls the validator, reports
// notes in escrow, stacked, returned and rejected, the cassette, jam and stacker-full conditions and
// the loss of communication (polls failing for 5 s) as device events, writes each condition to the
// status file, and stacks or returns the note in escrow when asked, returning it by itself after the
// escrow wait. The stack and return sequences wait at most 10 s for each step, then start over.
//
// Device status files: "bill.status", "bill.version".
//
// Threads: every entry point from the loader's threads; requests only queue, getters only read.
#include "drv/link/DriverConfig.h"

namespace billdrv {

class BscpDriver;
using BscpHandle = BscpDriver*;

// The handle, or null (with the communication-error event) when no validator answers on the port.
BscpHandle BscpCreate(const drvcfg::BscpConfig* config);
void BscpDestroy(BscpHandle handle);

// Queue the request: 0, or -1 without a handle.
int BscpStack(BscpHandle handle);
int BscpReturn(BscpHandle handle);
int BscpEnable(BscpHandle handle);
int BscpDisable(BscpHandle handle);
int BscpReset(BscpHandle handle);

// The connected flag (0 until the first start sequence ends); 1 without a handle.
int BscpIsConnected(BscpHandle handle);
// The low 8 bits of the money code of the current note; -1 without a handle.
int BscpGetNoteCode(BscpHandle handle);
// 0; -1 without a handle.
int BscpGetStatus(BscpHandle handle);

} // namespace billdrv
