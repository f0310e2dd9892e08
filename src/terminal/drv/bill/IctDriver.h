#pragma once
// The ICT bill validator driver: single bytes both ways. The money acceptor creates it with its
// IctConfig (drv/link/DriverConfig.h) when BILL_ACC_TYPE has the bits 0x48000. One thread "ebadrv"
// keeps the validator enabled, polls it, reports banknotes (eight channels) in escrow, stacked and
// returned, the stacker-open and jam conditions and the state of the link as device events, and
// stacks, returns, enables and disables on request. The configured port is opened as it is (no
// port search).
//
// Device status files: "bill.status", "bill.version".
//
// Threads: every entry point from the loader's threads; requests only queue, getters only read.
#include "drv/link/DriverConfig.h"

namespace billdrv {

class IctDriver;
using IctHandle = IctDriver*;

IctHandle IctCreate(const drvcfg::IctConfig* config);
void IctDestroy(IctHandle handle);

// Queue the request: 0, or -1 without a handle.
int IctStack(IctHandle handle);
int IctReturn(IctHandle handle);
int IctDisable(IctHandle handle);
int IctEnable(IctHandle handle);

// The connected flag; 1 without a handle.
int IctIsConnected(IctHandle handle);

} // namespace billdrv
