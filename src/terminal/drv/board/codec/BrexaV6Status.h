#pragma once
// The BrexaV6 board's answers turned into its status record and device events: the status poll's
// answer (coins, hoppers paying coin by coin, EEPROM and power-up bits, the ccTalk devices, bills
// and tickets, the recycler, temperature and voltages, doors, buttons, input events), the admin
// key answer and the answers to queued commands. Pure: the caller holds the record's lock around a
// decode and then does what the Effects list, in order (events, log lines, status files).
#include "drv/board/codec/BrexaV6Protocol.h"
#include "drv/board/codec/EasySerialProtocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brexav6 {

constexpr int32_t kPaidNotInStep = -500;   // a hopper counter not yet in step with the board
constexpr int32_t kPaidPayoutStart = -2;   // set by a payout request: two answers pass first
constexpr size_t kBarcodeField = 50;       // 49 characters and the end byte

// The three admin lock switches report with these 56-bit key codes. Their top byte, 0xFE, is a
// family no key carries, and none of them has rights of its own: the key system's table decides.
inline constexpr int64_t kAdminLockKeyCodes[3] = {0xFE00000000A001, 0xFE00000000A002, 0xFE00000000A003};

struct BoardStatus {
    uint8_t versionBytes[4] = {};
    uint8_t coinAcceptorConnected = 0;
    uint8_t hopperConnected[2] = {};
    uint8_t billValidatorConnected = 0;
    uint8_t billRecyclerConnected = 0;
    uint8_t workingMode = 255;
    BoardInitConfig initConfig{};
    uint8_t initConfigPending = 0;
    uint32_t initConfigVersion = 0;   // counts SetBoardInitConfig calls (a CMD_INIT clears only its own)
    uint8_t eepromData[255] = {};
    uint8_t eepromDataLength = 0;
    int32_t boardTemperature = -112;
    int32_t voltage12V = 0;
    int32_t voltage5V = 0;
    uint8_t hopperFlagA[2] = {};
    uint8_t hopperFlagB[2] = {};
    uint8_t hopperErrorPending[2] = {};
    uint8_t hopperBusy[2] = {};
    uint8_t statusFlag6 = 1;
    uint8_t recyclerFlag1 = 0;
    uint8_t recyclerFlag0 = 1;
    uint8_t recyclerFlag2 = 0;
    int32_t recyclerByte24 = 0;
    int32_t recyclerBillsPaidOut = 0;
    int32_t recyclerPayoutRemain = 0;
    int32_t recyclerUnableToPay = 0;
    int32_t recyclerByte28 = 0;
    int32_t recyclerStoreToStack = 0;
    char barcodeText[kBarcodeField] = {};
    uint8_t externalEEPROMConnected = 1;
    uint8_t memoryCheckFailed = 0;
    int32_t hopperCoinsToGive[2] = {};
    int32_t hopperCoinsPaid[2] = {kPaidNotInStep, kPaidNotInStep};
    int32_t hopperSignedCount[2] = {};
    uint8_t doorSwitches = 0;
    int32_t buttonInputs = 0;
    uint8_t statusByte37 = 0;
    uint8_t boardConnected = 1;
};

// How a board speaks in the lines and events the decoding makes: the BrexaV6 board, or the Velto
// coin board, whose status answer has the same bytes 0 to 29 but reports one button in byte 3 (its
// bit in byte 0), goes back to connect on the board reset bit, and whose record puts the ccTalk
// device events at other places.
struct Dialect {
    const char* statusPrefix;    // "BrexaV6" / "velto": the ccTalk lines ("<prefix>:ccTalk:coin: ...")
    const char* commandPrefix;   // "BrexaV6" / "coins": answers to requests, memory failure
    int cctalkUp, cctalkDown;    // the places of the ccTalk device events in the board's record
    int32_t memoryLevel;
    const char* (*commandName)(uint8_t code);
    bool velto;
};
extern const Dialect kBrexaV6Dialect;
extern const Dialect kVeltoDialect;

// What the driver passes with coins and bills, and the time input events carry.
struct DecodeContext {
    const Dialect* dialect = &kBrexaV6Dialect;
    const int32_t* coinCodes = nullptr;   // 8 values, channel 1..8
    const int32_t* billCodes = nullptr;   // 16 values, channel 1..16
    int64_t timeOfDay = 0;
    int64_t epochSeconds = 0;             // the Velto button event's time
    bool uidOnBoard = false;              // "UID_TYPE" names this board: "uid.version" follows
};

struct Effects {
    struct Event {
        int index;   // drvcfg::BrexaV6Event
        intptr_t data1;
        intptr_t data2;
    };
    struct Line {
        int32_t level;
        std::string text;
    };
    struct File {
        std::string name;   // "coin.status"
        std::string value;
    };
    std::vector<Event> events;
    std::vector<Line> lines;
    std::vector<File> files;
    bool goodExchange = false;   // the answer counts as a good exchange
    bool initPending = false;    // the board asked for its configuration
    bool readBarcode = false;    // queue CMD_BILL_READ_BARCODE_DATA
    bool reconnect = false;      // back to the connect state: the BrexaV6's protocol is too old, the
                                 // Velto board was reset (then with no previous state)
};

// The answer to a status poll (a status answer or an admin key answer). ticketInEscrow is the poll
// state's flag. Anything else is taken without effect.
void DecodeStatusAnswer(const easyserial::BoardPacket& reply, const DecodeContext& context, BoardStatus& status,
                        bool& ticketInEscrow, Effects& out);
// The answer to a queued request.
void DecodeCommandAnswer(const easyserial::BoardPacket& request, const easyserial::BoardPacket& reply,
                         const DecodeContext& context, BoardStatus& status, Effects& out);

// "+23.5" for 2350 hundredths; "12.10" for 121 tenths.
std::string TemperatureText(int32_t hundredths);
std::string VoltageText(int32_t tenths);

} // namespace brexav6
