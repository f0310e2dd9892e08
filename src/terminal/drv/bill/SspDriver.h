#pragma once
// The ITL SSP bill validator driver: the money acceptor creates it with its SspConfig
// (drv/link/DriverConfig.h) when BILL_ACC_TYPE has the bits 0x42000. One thread "sspcontrol" resets
// and enables the validator, polls it and turns every event of each poll reply into device events
// (credit, stacked, rejected, notes cleared at reset); the cassette, stacker and jam events send it
// through an error state (8 s) into a new start. Channels are the validator's own numbers (0 to 8),
// each with the money code at that place of the record.
//
// Requests are taken after a good poll: enable and disable are carried out (the disable's poll
// reply evaluated like any other), reset runs the start sequence, stack and return go back to
// polling (the validator stacks a credited note by itself). Polls failing for 5 s report the loss,
// clear the connected flag and run the start sequence again.
//
// Threads: every entry point from the loader's threads; requests only queue, getters only read.
#include "drv/link/DriverConfig.h"

namespace billdrv {

class SspDriver;
using SspHandle = SspDriver*;

// The handle, or null (with the communication-error event) when no validator answers on the port.
SspHandle SspCreate(const drvcfg::SspConfig* config);
// Stops the thread (within one pass, also during the 64 s wait after a reset) and frees everything.
void SspDestroy(SspHandle handle);

// Queue the request: 0, or -1 without a handle.
int SspStack(SspHandle handle);
int SspReturn(SspHandle handle);
int SspEnable(SspHandle handle);
int SspDisable(SspHandle handle);
int SspReset(SspHandle handle);

// The connected flag; 1 without a handle.
int SspIsConnected(SspHandle handle);
// The low 8 bits of the money code of the channel being reported (channel 0 outside a push); -1
// without a handle.
int SspGetNoteCode(SspHandle handle);
// 0; -1 without a handle.
int SspGetStatus(SspHandle handle);

} // namespace billdrv
