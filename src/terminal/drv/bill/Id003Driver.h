#pragma once
// The JCM ID003 bill validator driver: the money acceptor creates it with its Id003Config
// (drv/link/DriverConfig.h) when BILL_ACC_TYPE has the bits 0x41000. One thread "ebadrv" polls the
// validator every pass, sets it up after a reset (denominations, security, barcode tickets),
// reports notes and tickets in escrow, stacked and returned, the stacker and jam conditions,
// power-up with an item inside and the state of the link as device events, and holds an item in
// escrow until a stack or return request comes, returning it by itself after the escrow wait.
// The port search ("AUTO"/"auto") runs inside create; a device that is not found leaves the driver
// in its link-lost state, which searches again every second.
//
// Device status files: "bill.status", "bill.version", "bill.port".
//
// Threads: every entry point from the loader's threads; requests only queue, getters only read.
#include "drv/link/DriverConfig.h"

namespace billdrv {

class Id003Driver;
using Id003Handle = Id003Driver*;

// The handle, or null when there is no configuration or creation failed.
Id003Handle Id003Create(const drvcfg::Id003Config* config);
// Stops the thread (within one pass, also during a long wait) and frees everything.
void Id003Destroy(Id003Handle handle);

// Queue the request: 0, or -1 without a handle.
int Id003Stack(Id003Handle handle);
int Id003Stack2(Id003Handle handle);
int Id003Return(Id003Handle handle);
int Id003Reset(Id003Handle handle);
int Id003Disable(Id003Handle handle);
int Id003Enable(Id003Handle handle);

// Copies the last ticket's barcode with its terminating zero (19 bytes); -1 without a handle.
int Id003GetBarcode(Id003Handle handle, char* destination);
// The connected flag; 1 without a handle.
int Id003IsConnected(Id003Handle handle);

} // namespace billdrv
