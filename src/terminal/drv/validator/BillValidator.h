#pragma once
// The bill validator drivers: one create function per model, each taking its configuration record
// (drv/link/DriverConfig.h), copying what it needs and returning an opaque handle, or null when
// the driver cannot be set up (its port cannot be opened). The driver's thread pushes the record's
// codes as device events; requests are queued for it.
//
// The drivers are those of drv/bill (Id003Driver.h, IctDriver.h, MeiDriver.h, SspDriver.h,
// BscpDriver.h); MEI, SSP and BSCP get their records made from a ValidatorContext here.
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

// Queue the request for the driver thread: 0 when queued, -1 without a handle.
int BillValidatorEnable(BillValidatorHandle handle);
int BillValidatorDisable(BillValidatorHandle handle);
int BillValidatorStack(BillValidatorHandle handle);
int BillValidatorReturn(BillValidatorHandle handle);
// Whether the validator answers: true without a handle; else the driver's connected flag.
bool BillValidatorIsOnline(BillValidatorHandle handle);

} // namespace validator
