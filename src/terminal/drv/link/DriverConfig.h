#pragma once
// Driver configuration records (DriverConfig): what a loader hands a driver's create function. The
// first thing in each record is the port name ("/dev/ttyUSB2", "AUTO" or "auto"); then the device
// event codes the driver pushes, in a fixed order per driver (a driver pushes exactly the code
// found at the place of an event), and the money channel ids (MCIDs) of its channels. The loader
// owns the record and frees it as soon as create returns; only the BrexaV6 board's driver keeps
// its record and reads the codes from it at every push.
//
// The k*Codes tables hold the codes the money acceptor configures; a wrong code silently disables
// a device, so they are written once, here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace drvcfg {

constexpr size_t kPortNameSize = 100;
using PortName = char[kPortNameSize];
// Copies text into a record's port or file name (cut to 99 characters, zero-terminated).
void SetName(char (&field)[kPortNameSize], const std::string& text);

// ---- bill validators ----------------------------------------------------------------------------
// The validator order of the 15 codes (ID003, MEI, SSP and BSCP).
enum ValidatorEvent : int {
    VE_ESCROW, VE_STACKED, VE_RETURNED, VE_STACKER_OPEN, VE_STACKER_CLOSED, VE_STACKER_FULL, VE_JAM_ACCEPTOR,
    VE_JAM_STACKER, VE_POWERUP_ACCEPTOR, VE_POWERUP_STACKER, VE_COMM_ERROR, VE_COMM_OK, VE_TICKET_ESCROW,
    VE_TICKET_STACKED, VE_TICKET_RETURNED, kValidatorEvents
};
// The 15 codes of a validator with these class and model bits.
std::array<int32_t, kValidatorEvents> ValidatorCodes(int32_t classAndModel);
inline constexpr std::array<int32_t, kValidatorEvents> kId003Codes = {
    0x41002, 0x41004, 0x41080, 0x41008, 0x41400, 0x41010, 0x41020, 0x41040,
    0x41100, 0x41200, 0x41001, 0x41000, 0x41802, 0x41804, 0x41880};

// JCM ID003 validator record.
struct Id003Config {
    PortName port{};
    int32_t escrowWaitMs = 30000;   // how long the driver holds a bill waiting for stack or return
    uint8_t denominationMask = 0;   // bit n set: denomination n + 1 accepted
    uint8_t securityMask = 0;       // bit n set: high security for denomination n + 1
    uint8_t acceptTickets = 0;
    uint8_t acceptBanknotes = 0;
    int32_t barcodeLength = 18;
    int32_t barcodeType = 1;
    int32_t codes[kValidatorEvents]{};
    int32_t mcids[9]{};             // channels 1 to 9
    // Channel 9 accepted: the denomination mask covers channels 1 to 8 only; the validator takes
    // the ninth's inhibit in the second byte of its enable command.
    uint8_t channel9Accepted = 1;
};

// ICT validator record: no ticket and no stacker-closed events, no settings.
enum IctEvent : int {
    IE_ESCROW, IE_STACKED, IE_RETURNED, IE_STACKER_OPEN, IE_STACKER_FULL, IE_JAM_ACCEPTOR, IE_JAM_STACKER,
    IE_POWERUP_ACCEPTOR, IE_POWERUP_STACKER, IE_COMM_ERROR, IE_COMM_OK, kIctEvents
};
inline constexpr std::array<int32_t, kIctEvents> kIctCodes = {
    0x48002, 0x48004, 0x48080, 0x48008, 0x48010, 0x48020, 0x48040, 0x48100, 0x48200, 0x48001, 0x48000};
struct IctConfig {
    PortName port{};
    int32_t codes[kIctEvents]{};
    int32_t mcids[8]{};             // channels 1 to 8
    // Bit n set: channel n + 1 is taken. The protocol has no inhibit of its own for a channel: the
    // driver rejects a note of another channel as soon as the validator announces it (one the
    // validator stacks all the same is reported as a note already stacked: escrow marked, stacked).
    uint8_t channelsTaken = 0xFF;
};

// The configuration object of the MEI, SSP and BSCP drivers (each copies what it uses).
struct ValidatorContext {
    std::string port;
    int32_t escrowWaitMs = 15000;   // MEI and BSCP; SSP does not use it
    int32_t codes[kValidatorEvents]{};
    std::vector<int32_t> mcids;     // MEI 14 (index 0..13), SSP 8, BSCP 14
    // BSCP only: bits 0-6 of maskHigh tell whether bill channels 8 to 14 have a value, of maskLow
    // the same of channels 1 to 7.
    uint8_t maskHigh = 0;
    uint8_t maskLow = 0;
    // MEI and SSP: bit n set when bill channel n + 1 is taken; the others are inhibited at the
    // validator (MEI: the note enables of the notes of that channel; SSP: its inhibit bits).
    uint16_t channelsTaken = 0x3FFF;
    uint8_t acceptTickets = 0;
    uint8_t acceptBanknotes = 0;
    int32_t barcodeLength = 18;
    int32_t barcodeType = 1;
};

// MEI (EBDS) validator record: the money codes of channels 0 to 13 (the note table's values in
// the order the validator lists them).
struct MeiConfig {
    int32_t escrowWaitMs = 15000;
    PortName port{};
    int32_t codes[kValidatorEvents]{};
    int32_t mcids[14]{};
    uint16_t channelsTaken = 0x3FFF;   // bit n: channel n taken (its notes enabled)
};
// BSCP validator record: enable byte A (channels 1 to 7 in bits 0-6) and B (channels 8 to 14), the
// money codes of channels 1 to 14.
struct BscpConfig {
    uint8_t enableB = 0;
    uint8_t enableA = 0;
    int32_t escrowWaitMs = 15000;
    PortName port{};
    int32_t codes[kValidatorEvents]{};
    int32_t mcids[14]{};
};
// ITL SSP validator record: the money codes of channels 0 to 8 as the validator numbers them.
struct SspConfig {
    PortName port{};
    int32_t codes[kValidatorEvents]{};
    int32_t mcids[9]{};
    uint16_t channelsTaken = 0x01FF;   // bit n: the validator's channel n taken (sent as its inhibits)
};

// ---- ticket printers -----------------------------------------------------------------------------
// The six codes of both printers' create functions, in this order.
enum PrinterEvent : int { PE_OPERATING, PE_RESETTING, PE_COMM_ERROR, PE_ERROR, PE_PRINTING, PE_PAPER_LOW, kPrinterEvents };
inline constexpr std::array<int32_t, kPrinterEvents> kPrinterCodes = {0x400002, 0x400004, 0x401001,
                                                                      0x400080, 0x400010, 0x400020};

// ---- coin boards ---------------------------------------------------------------------------------
// The part of a coin board's record that the board gets in its initialisation command: the
// settings block of GetBoardSettings / SetBoardSettings (40 bytes on the Velto board).
struct VeltoSettings {
    uint8_t coinEnabled[8]{};
    uint8_t coinWays[5]{};          // the coin value each selector way takes (255 all others, 0 off)
    uint8_t billEnabled[9]{};
    uint16_t recycleChannel = 0;
    uint8_t holdInEscrow = 0;
    uint16_t hopper1Capacity = 0;
    uint16_t hopper2Capacity = 0;
    uint8_t hopper1Way = 0;
    uint8_t hopper2Way = 0;
    int32_t setting = 100;          // sent divided by 10
    uint8_t settingByte = 0xD0;
};
static_assert(sizeof(VeltoSettings) == 40, "the Velto board's settings block is 40 bytes");

// The BrexaV6 board's block (44 bytes): the Velto fields, the counters' pulse time and sense
// flag, and the PWM maxima of the illumination, the tower light and the button lamps.
struct BrexaV6Settings {
    uint8_t coinEnabled[8]{};
    uint8_t coinWays[5]{};
    uint8_t billEnabled[9]{};
    uint16_t recycleChannel = 0;
    uint8_t holdInEscrow = 0;
    uint16_t hopper1Capacity = 0;
    uint16_t hopper2Capacity = 0;
    uint8_t hopper1Way = 0;
    uint8_t hopper2Way = 0;
    int32_t setting = 100;
    uint8_t settingByte = 0xD0;
    uint8_t counterPulseTime = 0;
    uint8_t counterSenseConnect = 0;
    uint8_t pwmMax[3]{};            // illumination, tower light, button lamps
};
static_assert(sizeof(BrexaV6Settings) == 44, "the BrexaV6 board's settings block is 44 bytes");

// The 27 codes of the Velto board record, in this order.
enum VeltoEvent : int {
    VB_INPUT, VB_COIN, VB_PAYING, VB_PIECES_PAID, VB_PAY_DONE, VB_EMPTY, VB_COMM_OK, VB_COMM_LOST, VB_EEPROM_GONE,
    VB_POWER_RESET, VB_EEPROM_DATA, VB_EEPROM_ERROR,
    // the ccTalk bill validator behind the board, validator order without the communication codes
    VB_BILL_ESCROW, VB_BILL_STACKED, VB_BILL_RETURNED, VB_BILL_STACKER_OPEN, VB_BILL_STACKER_CLOSED,
    VB_BILL_STACKER_FULL, VB_BILL_JAM_ACCEPTOR, VB_BILL_JAM_STACKER, VB_BILL_POWERUP_ACCEPTOR,
    VB_BILL_POWERUP_STACKER, VB_TICKET_ESCROW, VB_TICKET_STACKED, VB_TICKET_RETURNED,
    VB_CCTALK_UP, VB_CCTALK_DOWN, kVeltoEvents
};
inline constexpr std::array<int32_t, kVeltoEvents> kVeltoCodes = {
    0x800040, 0x81002, 0x81020, 0x81040, 0x81004, 0x81010, 0x81000, 0x81001, 0x81080, 0x81200,
    0x81100,  0x81400, 0xC1002, 0xC1004, 0xC1080, 0xC1008, 0xC1400, 0xC1010, 0xC1020, 0xC1040,
    0xC1100,  0xC1200, 0xC1802, 0xC1804, 0xC1880, 0x81800, 0x81801};

// Velto coins-and-hoppers board record.
struct VeltoConfig {
    PortName port{};
    PortName firmware{};            // OldGamesDir + "/FIRMWARE/Coins_Hoppers.hex"
    VeltoSettings settings;
    int32_t codes[kVeltoEvents]{};
    int32_t coinMcids[8]{};
    int32_t billMcids[16]{};        // channels 1 to 14; 0 for 15 and 16
    // The bill validator on the board's ccTalk bus is the station's: the board writes "bill.status"
    // and "bill.version". False when the station drives a validator of its own ("BILL_ACC_TYPE"),
    // whose driver writes the bill's files: the board's firmware version is not the validator's.
    bool billFiles = true;
};

// The 29 codes of the BrexaV6 board record, in this order.
enum BrexaV6Event : int {
    BX_INPUT, BX_COIN, BX_PAYING, BX_PIECES_PAID, BX_PAY_DONE, BX_EMPTY, BX_COMM_OK, BX_COMM_LOST, BX_EEPROM_GONE,
    BX_POWER_RESET, BX_EEPROM_DATA, BX_EEPROM_ERROR, BX_BILL_ESCROW, BX_BILL_STACKED, BX_BILL_RETURNED,
    BX_BILL_STACKER_OPEN, BX_BILL_STACKER_CLOSED, BX_BILL_STACKER_FULL, BX_BILL_JAM_ACCEPTOR, BX_BILL_JAM_STACKER,
    BX_BILL_POWERUP_ACCEPTOR, BX_BILL_POWERUP_STACKER, BX_TICKET_ESCROW, BX_TICKET_BARCODE, BX_TICKET_RETURNED,
    BX_KEY_IN, BX_KEY_OUT, BX_CCTALK_UP, BX_CCTALK_DOWN, kBrexaV6Events
};
inline constexpr std::array<int32_t, kBrexaV6Events> kBrexaV6Codes = {
    0x802040, 0x882002, 0x882020, 0x882040, 0x882004, 0x882010, 0x802000, 0x802001, 0x882080, 0x882200,
    0x882100, 0x882400, 0x842002, 0x842004, 0x842080, 0x842008, 0x842400, 0x842010, 0x842020, 0x842040,
    0x842100, 0x842200, 0x842802, 0x842804, 0x842880, 0x902002, 0x902004, 0x882800, 0x882801};

// BrexaV6 board record. Its driver keeps a reference and reads the codes at every push, so the
// record stays allocated while the board runs.
struct BrexaV6Config {
    PortName port{};
    PortName firmware{};            // OldGamesDir + "/FIRMWARE/BrexaV6.0.hex"
    std::string oldGamesDir;
    BrexaV6Settings settings;
    int32_t codes[kBrexaV6Events]{};
    int32_t coinMcids[8]{};
    int32_t billMcids[16]{};
    bool billFiles = true;          // as VeltoConfig::billFiles
};

// The codes of the counters/switches board's create function, in its argument order.
enum CntSwBatEvent : int {
    CS_SWITCH, CS_UNUSED_1, CS_UNUSED_2, CS_COMM_OK, CS_COMM_LOST, CS_COUNTERS_CONNECTED, CS_COUNTERS_DISCONNECTED,
    kCntSwBatEvents
};
inline constexpr std::array<int32_t, kCntSwBatEvents> kCntSwBatCodes = {0x801040, 0x801022, 0x801024, 0x801000,
                                                                        0x801001, 0x801030, 0x801028};

// The DS2401 key reader on a 1-Wire bus behind a serial port: its port ("AUTO" or "auto" searches)
// and the key-inserted and key-removed codes.
struct Ds2401Config {
    char port[500]{};
    int32_t insertedCode = 0;
    int32_t removedCode = 0;
};
inline constexpr int32_t kDs2401InsertedCode = 0x101002, kDs2401RemovedCode = 0x101004;

} // namespace drvcfg
