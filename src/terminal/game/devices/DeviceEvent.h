#pragma once
// Device events: SDL user events whose type is kDeviceEventType and whose code is a device class
// bit combined with model bits and event bits. Every driver pushes them from its own thread with
// the codes its loader configured; the modules on the application's event list read them in their
// Ioctl (main thread).
//
// A configured code is read by the rule "code AND mask = mask" (MatchesCode), never by equality,
// so model bits a reader does not list do not matter. A code with fewer bits matches every code
// that contains it, so readers test the most specific codes first (ticket codes before bill codes,
// 0x801 before 0x800 and 0x1) and the communication-OK code (no event bit) last.
#include <cstdint>

namespace devices {

constexpr uint32_t kDeviceEventType = 0x8000;   // SDL_USEREVENT

// ---- device classes (DeviceType class bits) -------------------------------------------------
constexpr int32_t kClassTouch = 0x10000;      // DEVCLASS_TOUCH
constexpr int32_t kClassKeyboard = 0x20000;   // DEVCLASS_KEYBOARD: player key decks, switch inputs
constexpr int32_t kClassBill = 0x40000;       // DEVCLASS_BILL: bill validators (also a coin board's bill channel)
constexpr int32_t kClassCoin = 0x80000;       // DEVCLASS_COIN: coin acceptor and hoppers behind a coin board
constexpr int32_t kClassIdReader = 0x100000;  // DEVCLASS_ID: attendant key and card readers
constexpr int32_t kClassTicket = 0x400000;    // DEVCLASS_TICKET: ticket printers
constexpr int32_t kClassBoard = 0x800000;     // DEVCLASS_BOARD: I/O control boards

// The twelve low bits carry the events; the class and model bits sit above them.
constexpr int32_t kEventBits = 0xFFF;

// ---- device type codes (the values of the type parameters) ----------------------------------
enum DeviceType : int32_t {
    DT_NONE = 0,
    // "TICKET_TYPE"
    DT_PRINTER_ITHACA950 = 0x401000,
    DT_PRINTER_GEN2 = 0x402000,
    // "BILL_ACC_TYPE"
    DT_BILL_ID003 = 0x41000,
    DT_BILL_SSP = 0x42000,
    DT_BILL_MEI = 0x44000,
    DT_BILL_ICT = 0x48000,
    DT_BILL_BSCP = 0x1040000,
    // "COIN_SYS_TYPE"
    DT_COIN_VELTO = 0x81000,
    DT_COIN_BREXAV6 = 0x802000,   // the BrexaV6 I/O board serving as coin system
    // "IOBOARD_TYPE"
    DT_BOARD_CNTSWBAT = 0x801000,
    DT_BOARD_BREXAV6 = 0x802000,
    // "TOUCH_TYPE" (0: the mouse)
    DT_TOUCH_MICROTOUCH = 0x11000,
    DT_TOUCH_ELO = 0x12000,
    DT_TOUCH_EGALAX = 0x14000,
    DT_TOUCH_SYSTEM = 0x18000,
    // "KEYBOARD_TYPE"
    DT_KEYS_ZRN1 = 0x21000,
    DT_KEYS_TRV = 0x24000,
    DT_KEYS_OSKEL = 0x28000,
    DT_KEYS_V2 = 0x20400,
    DT_KEYS_DUNEL = 0x20800,
    // "ADMIN_KEY_TYPE"
    DT_KEY_DS2401 = 0x101000,
    DT_KEY_ONEWIRE_DECK = 0x102000,
    DT_KEY_PYRIT = 0x104000,
    DT_KEY_LOMB = 0x108000,
};

// ---- event bits of the money classes -----------------------------------------------------------
// Bill validators (class 0x40000); no event bit: communication OK.
constexpr int32_t kBillCommError = 0x1;
constexpr int32_t kBillEscrow = 0x2;            // data1 MCID, data2 already-stacked flag
constexpr int32_t kBillStacked = 0x4;           // data1 MCID
constexpr int32_t kBillStackerOpen = 0x8;
constexpr int32_t kBillStackerFull = 0x10;
constexpr int32_t kBillJamAcceptor = 0x20;
constexpr int32_t kBillJamStacker = 0x40;
constexpr int32_t kBillReturned = 0x80;         // data1 MCID or 0
constexpr int32_t kBillPowerUpAcceptor = 0x100; // data1 MCID or 0
constexpr int32_t kBillPowerUpStacker = 0x200;  // data1 MCID or 0
constexpr int32_t kBillStackerClosed = 0x400;
constexpr int32_t kTicketEscrow = 0x802;        // data1 barcode text, data2 its length (ID003) or 0
constexpr int32_t kTicketStacked = 0x804;       // data1 barcode text
constexpr int32_t kTicketReturned = 0x880;      // data1 barcode text or 0
// Coin boards (class 0x80000); no event bit: communication OK.
constexpr int32_t kCoinCommLost = 0x1;
constexpr int32_t kCoinAccepted = 0x2;          // data1 MCID, data2 1
constexpr int32_t kCoinPayDone = 0x4;           // data1 device (1, 2 hopper, 3 recycler)
constexpr int32_t kCoinEmpty = 0x10;            // data1 device, data2 1 hopper / 0 recycler
constexpr int32_t kCoinPaying = 0x20;           // data1 device, data2 pieces ordered
constexpr int32_t kCoinPiecesPaid = 0x40;       // data1 device, data2 pieces paid
constexpr int32_t kCoinEepromGone = 0x80;
constexpr int32_t kCoinEepromData = 0x100;
constexpr int32_t kCoinPowerReset = 0x200;
constexpr int32_t kCoinEepromError = 0x400;
constexpr int32_t kCoinCcTalkUp = 0x800;        // data1 device index 0..4
constexpr int32_t kCoinCcTalkDown = 0x801;      // data1 device index 0..4
// Ticket printers (class 0x400000).
constexpr int32_t kTicketCommError = 0x1;
constexpr int32_t kTicketOperating = 0x2;
constexpr int32_t kTicketResetting = 0x4;
constexpr int32_t kTicketPrinting = 0x10;
constexpr int32_t kTicketPaperLow = 0x20;
constexpr int32_t kTicketError = 0x80;
// Boards (class 0x800000).
constexpr int32_t kBoardInput = 0x40;           // data1 key value, data2 seconds since 1970

// ---- event bits of the input classes -------------------------------------------------------------
// Touch screens (class 0x10000); no event bit: communication OK.
constexpr int32_t kTouchCommError = 0x1;
constexpr int32_t kTouchTarget1 = 0x2;          // calibration: touch target 1 (top left)
constexpr int32_t kTouchTarget2 = 0x4;
constexpr int32_t kTouchTarget3 = 0x8;
constexpr int32_t kTouchTarget4 = 0x10;
constexpr int32_t kTouchSample = 0x20;          // a calibration sample was taken
constexpr int32_t kTouchCalibrated = 0x40;      // calibration finished and saved
constexpr int32_t kTouchCalibError = 0x80;      // data1 1 double click, 2 mis-click, 0 / 3 no matrix or time-out
constexpr int32_t kTouchOperating = 0x100;
constexpr int32_t kTouchInitialising = 0x200;
constexpr int32_t kTouchGesture = 0x1000000 | 0x10000;   // data1 a TouchGesture record
constexpr int32_t kKeyboardKey = 0x1;           // a key pressed: data1 = key code (a board key: cell x, data2 cell y)
constexpr int32_t kKeyboardKeyUp = 0x2;         // a key released
constexpr int32_t kIdError = 0x1;
constexpr int32_t kIdKeyPresented = 0x2;        // data1 = length of the key data, data2 = the key (64 bits) when not 0
constexpr int32_t kIdKeyRemoved = 0x4;

// "code AND mask = mask": every bit of the configured code is set in the event's code.
constexpr bool MatchesCode(int32_t code, int32_t mask)
{
    return (code & mask) == mask;
}

// The class bit is set and none of the twelve event bits: communication with the device is OK,
// whatever its model bits.
constexpr bool IsCommOk(int32_t code, int32_t deviceClass)
{
    return (code & deviceClass) != 0 && (code & kEventBits) == 0;
}

constexpr bool IsDeviceEvent(int32_t code, int32_t deviceClass, int32_t eventBit)
{
    return (code & deviceClass) != 0 && (code & eventBit) != 0;
}

// ---- money channel ids (MCID): the money type a bill or coin event names its channel by ----------
constexpr int kBillChannels = 14;
constexpr int kCoinChannels = 8;
constexpr int32_t kBillMcidBase = 2000;
constexpr int32_t kCoinMcidBase = 3000;
// Bill channel 1..14 → 2000..2026, coin channel 1..8 → 3000..3014; 0 for any other channel.
constexpr int32_t BillMcid(int channel)
{
    return channel >= 1 && channel <= kBillChannels ? kBillMcidBase + 2 * (channel - 1) : 0;
}
constexpr int32_t CoinMcid(int channel)
{
    return channel >= 1 && channel <= kCoinChannels ? kCoinMcidBase + 2 * (channel - 1) : 0;
}
// The channel an MCID names (1..14 or 1..8), 0 when it names none of that kind.
constexpr int BillChannelOf(int32_t mcid)
{
    return mcid >= kBillMcidBase && mcid <= BillMcid(kBillChannels) && (mcid - kBillMcidBase) % 2 == 0
               ? (mcid - kBillMcidBase) / 2 + 1
               : 0;
}
constexpr int CoinChannelOf(int32_t mcid)
{
    return mcid >= kCoinMcidBase && mcid <= CoinMcid(kCoinChannels) && (mcid - kCoinMcidBase) % 2 == 0
               ? (mcid - kCoinMcidBase) / 2 + 1
               : 0;
}

} // namespace devices
