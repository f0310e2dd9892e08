#pragma once
// The DUNEL key deck's driver (thread "keyboard_drv"): each byte the deck sends is a key press,
// pushed as the key-pressed event with the board position of the deck's key table (data1 x, data2
// y); lamp, brightness and door frames are queued and written between two key bytes. No polling,
// no supervision: a silent deck gives no events and "keyboard.status" stays "OK". A port that does
// not open leaves the driver running without one (frames dropped unsent). Status files
// "keyboard.status", "keyboard.version".
//
// Threads: the frame operations from any thread (the lamp state is kept under the queue lock);
// everything else on the driver thread; create and destroy on the loader's.
#include <cstdint>

namespace dunel {
struct DunelContext;
}
using DunelHandle = dunel::DunelContext*;

// Queues all lamps dark and brightness 100, opens the port (9600 8N1) and starts the thread; null
// without port. The released and error codes are kept and never pushed.
DunelHandle DUNEL_Create(const char* port, int32_t pressedCode, int32_t releasedCode, int32_t errorCode);
void DUNEL_Destroy(DunelHandle handle);
// 0 queued; -1 without handle or with an argument out of range.
int DUNEL_SetChipLamp(DunelHandle handle, int chip);    // chip 0..3: lamp 62, 58, 59 or 60 lit, then all lamps sent
int DUNEL_SetLevel(DunelHandle handle, int percent);    // 0..100
int DUNEL_OpenSmallDoor(DunelHandle handle);
int DUNEL_OpenBigDoor(DunelHandle handle);
int DUNEL_SendCommandOL(DunelHandle handle);
int DUNEL_SendLamps(DunelHandle handle);
// Sets a lamp's three bits (values other than 0 and 1 leave a bit alone); nothing is sent. -1
// without handle or for a lamp outside 1..64.
int DUNEL_SetLamp(DunelHandle handle, int lamp, int a, int b, int c);
// The lamp of a roulette number (0 → 1, 37 → 2, 1..36 → number + 2; others unchanged).
int DUNEL_NumberLamp(int number);
