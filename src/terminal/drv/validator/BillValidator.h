#pragma once
// The bill validator drivers: one create function per model, each taking its configuration record
// (drv/link/DriverConfig.h), copying what it needs and returning an opaque handle, or null when
// the driver cannot be set up (its port cannot be opened). The driver's thread pushes the record's
// codes as device events; requests are queued for it.
//
// JCM ID003 and ICT are the real drivers (drv/bill/Id003Driver.h, IctDriver.h). MEI, SSP and BSCP
// are stand-ins: they speak our line format with tools/device-sim (words STATUS, ESCROW, STACKED,
// RETURNED, STACKER_OPEN, STACKER_CLOSED, STACKER_FULL, JAM_ACCEPTOR, JAM_STACKER, POWERUP_ACCEPTOR,
// POWERUP_STACKER, TICKET_ESCROW, TICKET_STACKED, TICKET_RETURNED from the device; ENABLE, DISABLE,
// STACK, RETURN and CONFIG to it), not a validator's protocol.
#include "drv/link/DriverConfig.h"

namespace validator {

class TBillValidatorDriver;
using BillValidatorHandle = TBillValidatorDriver*;

BillValidatorHandle BillValidatorCreateId003(const drvcfg::Id003Config& config);
BillValidatorHandle BillValidatorCreateIct(const drvcfg::IctConfig& config);
BillValidatorHandle BillValidatorCreateMei(const drvcfg::ValidatorContext& config);
BillValidatorHandle BillValidatorCreateSsp(const drvcfg::ValidatorContext& config);
BillValidatorHandle BillValidatorCreateBscp(const drvcfg::ValidatorContext& config);
// Stops the driver thread and frees the handle; nothing without a handle.
void BillValidatorDestroy(BillValidatorHandle handle);

// Queue the request for the driver thread: 0 when queued, -1 without a handle, -3 when more
// than 1000 requests wait (stand-ins).
int BillValidatorEnable(BillValidatorHandle handle);
int BillValidatorDisable(BillValidatorHandle handle);
int BillValidatorStack(BillValidatorHandle handle);
int BillValidatorReturn(BillValidatorHandle handle);
// Whether the validator answers: true without a handle; the driver's connected flag (ID003, ICT),
// false while a stand-in has no status yet.
bool BillValidatorIsOnline(BillValidatorHandle handle);

} // namespace validator
