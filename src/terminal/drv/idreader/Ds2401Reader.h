#pragma once
// The DS2401 attendant key on a 1-Wire bus behind a serial port ("ds2401drv"). Its thread sends a
// reset pulse about every 50 ms; a key that answers with its presence and was not held yet has its
// ROM read and checked (CRC-8; a ROM of zeros is a short circuit) and is reported as inserted
// (data1 0); the first pass without presence reports it removed (data1 its index, 0). The key's
// serial number is read through ds2401drv_GetId. Status files "uid.status", "uid.version",
// "uid.port".
//
// Threads: ds2401drv_GetId from any thread; the bus on the driver's thread; create and destroy on
// the loader's.
#include "drv/link/DriverConfig.h"

#include <cstdint>

namespace ds2401drv {
struct Ds2401Context;
}
using Ds2401Handle = ds2401drv::Ds2401Context*;

// 1 for a null handle place or configuration; -1 (the handle left empty) when the port does not
// open or the search ("AUTO" / "auto") finds no adapter; 0 with the handle stored and the thread
// started.
int ds2401drv_Create(Ds2401Handle* handle, const drvcfg::Ds2401Config* config);
void ds2401drv_Destroy(Ds2401Handle handle);
// -1 no handle, or both outputs null; 1 no key; 0 with the index (0) and the 7 ID bytes, the last
// serial byte first and the family code last.
int ds2401drv_GetId(Ds2401Handle handle, int16_t* index, uint8_t* id);
