#pragma once
// The LOMB RFID reader's driver (thread "lomb_rfid_drv"): the reader sends status frames on its own
// (38400 8N1, the driver sends nothing); the driver keeps the card in the field and reports card in
// (data1 0; again for another card even without a no-card frame between), card out (data1 -1),
// communication error (data1 0: when the link is lost, and at every failed reconnection) and
// communication restored (data1 0). 2 s without a good status frame is a lost link; a card in the
// field then goes out with its card-out event, so attendant rights never outlive the card. A frame
// with a wrong CRC or a length below 5 is dropped with a log line. Status files "uid.status",
// "uid.version", "uid.port".
//
// Threads: lomb_rfid_drv_GetCardId from any thread (under the identification lock); everything else on
// the driver's thread; create and destroy on the loader's.
#include <cstdint>

namespace lomb {
struct LombContext;
}
using LombRfidHandle = lomb::LombContext*;

// port: a device path, or "AUTO" / "auto" (/dev/ttyUSB0..6, each unless someone holds it open, and
// only where a status frame comes within two tries). Null without port.
LombRfidHandle lomb_rfid_create(const char* port, int32_t cardInCode, int32_t cardOutCode, int32_t commErrorCode,
                                int32_t commRestoredCode);
void lomb_rfid_destroy(LombRfidHandle handle);
// -1 no handle, or both outputs null; 1 no card; 0 with the index (0) and the 7 identity bytes.
int lomb_rfid_drv_GetCardId(LombRfidHandle handle, int16_t* index, uint8_t* id);
// The handle's own event queue (first in, first out), beside the device events the driver pushes:
// Push 0, or -1 without handle or for code 0; Pop the oldest record's code with its data, 0 when
// the queue is empty, -1 without handle.
int lomb_rfid_drv_PushEvent(LombRfidHandle handle, int32_t code, int64_t data1, int64_t data2);
int32_t lomb_rfid_drv_PopEvent(LombRfidHandle handle, int64_t* data1, int64_t* data2);
