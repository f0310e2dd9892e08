#pragma once
// The PYRIT RFID card reader driver ("rfid_drv"): its thread asks the reader about every 200 ms,
// keeps the card in the field (index and ID) and reports card inserted (data1: the card's index, 1
// to 10 from the known-card table, else 0), card removed (the same index) and reader error (after
// 15 s without a good answer; the polling goes on). A card already held raises nothing until the
// reader has said "no card"; an all-zero ID is no card. Status files "uid.status", "uid.version".
//
// Threads: rfid_drv_GetId from any thread (under the ID lock); everything else on the driver's
// thread; create and destroy on the loader's.
#include <cstdint>

namespace rfiddrv {
struct PyritContext;
}
using RfidDrvHandle = rfiddrv::PyritContext*;

// Opens the port (9600 8N1; no search) and starts the thread "rfid_drv"; null when the port does
// not open. knownCards: ten entries of 8 bytes, or null.
RfidDrvHandle rfid_drv_Create(const char* port, int32_t insertedCode, int32_t removedCode, int32_t errorCode,
                              const uint8_t* knownCards);
void rfid_drv_Destroy(RfidDrvHandle handle);
// -1 no handle, or both outputs null; 1 no card; 0 with the index and the 8 ID bytes.
int rfid_drv_GetId(RfidDrvHandle handle, int16_t* index, uint8_t* id);
