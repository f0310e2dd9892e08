/*
 * Turns the board's answers into updates of the status record and a list of effects: device
 * events, log lines, status files and flags that ask the caller to act. DecodeStatusAnswer takes
 * the regular poll and hands parts of it to the helpers above it; DecodeCommandAnswer takes the
 * reply to a single request. Many events come from comparing a new bit or count with the record,
 * so the comparison must run before the record is overwritten, and answers must be decoded in the
 * order they arrive. The Dialect supplies the names, event ids and branches in which the two
 * boards differ.
 */
#include "drv/board/codec/BrexaV6Status.h"

#include "drv/board/codec/VeltoProtocol.h"

#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace brexav6 {

namespace {

using drvcfg::BrexaV6Event;
using easyserial::BoardPacket;

constexpr int32_t kLevelPlain = 0xD00;
constexpr int32_t kLevelAlert = 0xD04;
constexpr int32_t kLevelMemory = 0xD05;

// The position is the error code the board sends, so rows must not move. DecodeStatusAnswer gives
// texts to 128 to 143, 254 and 255 itself; other codes past the table log nothing.
const char* const kCoinErrors[36] = {
    "Empty event",
    "Coin rejected (Sensor module not correctly programmed...)",
    "Coin Inhibited",
    "Multiple window",
    "Wake-up timeout",
    "Timeout error on validation of coin",
    "Timeout in exit detection",
    "Sorter opto timeout",
    "Error of two passing coins too closely together",
    "Acceptor gate not ready",
    "Credit sensor not ready",
    "Sorter not ready",
    "Reject coin not cleared",
    "Sensor module does not work correctly",
    "Coin jam in exit sensor",
    "Sorter opto blocked",
    "Credit sequence error",
    "Coin going backwards",
    "Coin too fast over credit sensor",
    "Coin too slow over credit sensor",
    "The String detector has been activated(C.O.S coin on string)",
    "DCE opto timeout",
    "DCE opto not seen",
    "Coin too fast through the exit detector/Credit sensor reached too early",
    "Reject coin(repeated sequential trip)",
    "Reject string",
    "Reject sensor blocked",
    "Games overload",
    "Max. coin meter pulses exceeded",
    "Accepot gate open not closed",
    "Accept gate closed not oped",
    "Manifold opto timeout",
    "Manifold opto blocked",
    "Manifold not ready",
    "Security status changed",
    "Motor exception",
};

struct BillStatusRow {
    const char* text;
    int32_t level;
    int event;   // -1 none
};
// Indexed by the second bill byte when the first is 0, so rows must keep their places. BillEvent
// replaces the event of row 1 while a ticket is marked as held.
const BillStatusRow kBillStatus[22] = {
    {"Master inhibit active", kLevelPlain, -1},
    {"Bill returned from escrow", kLevelPlain, drvcfg::BX_BILL_RETURNED},
    {"Invalid bill(due to validation fail)", kLevelPlain, -1},
    {"Invalid bill(due to transport problem)", kLevelPlain, -1},
    {"Inhibited bill(on serial)", kLevelPlain, -1},
    {"Inhibited bill(on DIP switches)", kLevelPlain, -1},
    {"Bill jammed in transport(unsafe mode)", kLevelPlain, drvcfg::BX_BILL_JAM_ACCEPTOR},
    {"Bill jammed in stacker", kLevelPlain, drvcfg::BX_BILL_JAM_STACKER},
    {"Bill pulled backwards", kLevelAlert, -1},
    {"Bill tamper", kLevelAlert, -1},
    {"Stacker OK", kLevelPlain, drvcfg::BX_BILL_STACKER_CLOSED},
    {"Stacker Removed", kLevelPlain, drvcfg::BX_BILL_STACKER_OPEN},
    {"Stacker inserted", kLevelPlain, drvcfg::BX_BILL_STACKER_CLOSED},
    {"Stacker faulty", kLevelPlain, drvcfg::BX_BILL_JAM_STACKER},
    {"Stacker full", kLevelPlain, drvcfg::BX_BILL_STACKER_FULL},
    {"Stacker jammed", kLevelPlain, drvcfg::BX_BILL_JAM_STACKER},
    {"Bill jammed in transport(safe mode)", kLevelPlain, drvcfg::BX_BILL_JAM_ACCEPTOR},
    {"Opto fraud detected", kLevelAlert, -1},
    {"String fraud detected", kLevelAlert, -1},
    {"Anti-string mechanism faulty", kLevelAlert, -1},
    {"Barcode detected", kLevelPlain, -1},
    {"Unknown bill type stacked", kLevelAlert, -1},
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 characters is cut. The attribute on the declaration above lets the compiler
// check the arguments against the format.
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Low byte first, without a bounds check: the caller must know that at + 1 lies inside the data.
// Bytes 0x2C, 0x01 give 300.
uint16_t Le16(const std::vector<uint8_t>& d, size_t at) { return static_cast<uint16_t>(d[at] | (d[at + 1] << 8)); }

// Channels count from 1 and the table from 0. A channel outside 1 to 16 gives code 0 instead of a
// read beyond the table.
int32_t BillCode(const DecodeContext& c, int channel) { return channel >= 1 && channel <= 16 ? c.billCodes[channel - 1] : 0; }

// One input event of the status answer: the buttons, the four inputs, the admin locks.
void InputEvent(uint8_t byte, const DecodeContext& c, Effects& out)
{
    // The low seven bits number the input and the top bit is its edge, whose meaning depends on
    // the group. Byte 0x03 is button 3 pressed, key 0x20089; byte 0x83 is its release, key
    // 0x2008A.
    const int input = byte & 0x7F;
    const bool edge = (byte & 0x80) != 0;
    // Stays -1 for an input number that no branch knows, and the event is then dropped at the end.
    int64_t key = -1;
    if (input <= 9) {
        static constexpr int kButtonKeys[10] = {0x70, 0x78, 0x80, 0x88, 0x90, 0x98, 0x100, 0x108, 0x110, 0x118};
        key = 0x20000 + kButtonKeys[input] + (edge ? 2 : 1);   // a clear edge bit: pressed
    } else if (input >= 80 && input <= 83) {
        // The edge bit works the other way round from the buttons: 0xD0 is input 80 with the bit
        // set, so the key is 0x20000 + 0x10 + 1 = 0x20011, meaning on.
        static constexpr int kInputKeys[4] = {0x10, 0x08, 0x20, 0x18};
        key = 0x20000 + kInputKeys[input - 80] + (edge ? 1 : 2);   // a set edge bit: on
    } else if (input == 90 || input == 91) {
        // Both inputs share one key and the edge bit is ignored, so either change gives the same
        // event.
        key = 999999999;
    } else if (input >= 70 && input <= 72) {
        // The locks report a key going in or out instead of an input event, hence the early
        // return. Input 71 is lock 2 and takes the second entry of kAdminLockKeyCodes.
        const int lock = input - 69;
        out.lines.push_back({kLevelPlain, Format("Brexa: ADMIN LOCK %d %s", lock, edge ? "release" : "hold")});
        out.events.push_back({edge ? drvcfg::BX_KEY_OUT : drvcfg::BX_KEY_IN, 0,
                              static_cast<intptr_t>(kAdminLockKeyCodes[lock - 1])});
        return;
    }
    if (key >= 0) out.events.push_back({drvcfg::BX_INPUT, static_cast<intptr_t>(key), static_cast<intptr_t>(c.timeOfDay)});
}

// Reports a device only when its bit differs from the record, so a steady state costs nothing
// however often the board is polled. With all flags at 0, bits 0x09 bring up devices 0 and 3 (coin
// acceptor and bill validator), each with its own event.
void CcTalkDevices(uint8_t bits, const Dialect& dialect, BoardStatus& s, Effects& out)
{
    // Pointers into the record, in the order of the bits; kFiles must follow the same order. The
    // recycler has no file, hence its nullptr.
    uint8_t* flags[5] = {&s.coinAcceptorConnected, &s.hopperConnected[0], &s.hopperConnected[1],
                         &s.billValidatorConnected, &s.billRecyclerConnected};
    static constexpr const char* kFiles[5] = {"coin.status", "hopper.status", "hopper.status", "bill.status", nullptr};
    for (int i = 0; i < 5; ++i) {
        const uint8_t bit = (bits >> i) & 1;
        if (bit == *flags[i]) continue;
        *flags[i] = bit;
        if (kFiles[i]) out.files.push_back({kFiles[i], bit ? "OK" : "ERROR"});
        // The version text comes from the last version answer stored by DecodeCommandAnswer, and
        // is written when the validator goes as well as when it comes.
        if (i == 3)
            out.files.push_back({"bill.version", "v" + std::to_string(s.versionBytes[2]) +
                                                     ", proto: " + std::to_string(s.versionBytes[3])});
        out.events.push_back({bit ? dialect.cctalkUp : dialect.cctalkDown, i, 0});
    }
}

// Reads the two bill bytes as a pair. With a at 0, b is a status code; otherwise a is the channel
// and b tells escrow (1) from stacked (0). Other values of b are ignored. The caller owns
// ticketInEscrow and must keep it between answers, since a return is reported without saying what
// was returned.
void BillEvent(uint8_t a, uint8_t b, const DecodeContext& c, BoardStatus& s, bool& ticketInEscrow, Effects& out)
{
    if (a == 0) {
        if (b >= std::size(kBillStatus)) return;
        const BillStatusRow& row = kBillStatus[b];
        out.lines.push_back({row.level, std::string(c.dialect->statusPrefix) + ":ccTalk:bill: " + row.text});
        int event = row.event;
        // The status text is the same for bills and tickets, so the remembered flag decides which
        // return event goes out.
        if (b == 1 && ticketInEscrow) event = drvcfg::BX_TICKET_RETURNED;
        if (event >= 0) out.events.push_back({event, 0, 0});
        return;
    }
    // Channels 255 and 20 stand for a ticket. This test must precede the general escrow branch,
    // which would drop both as out of range.
    if ((a == 255 || a == 20) && b == 1) {
        ticketInEscrow = true;
        out.events.push_back({drvcfg::BX_TICKET_ESCROW, a, 0});
        return;
    }
    if (b == 1) {
        if (a >= 1 && a <= 16) {
            // Cleared so that a later return of this bill is not reported as a ticket's.
            ticketInEscrow = false;
            out.events.push_back({drvcfg::BX_BILL_ESCROW, BillCode(c, a), 0});
        }
        return;
    }
    if (b == 0) {
        // Quick acceptance: the bill arrives stacked; the escrow event goes first, marked.
        if (s.initConfig.holdInEscrow == 0 && a <= 16) out.events.push_back({drvcfg::BX_BILL_ESCROW, BillCode(c, a), 1});
        // A stacked ticket on channel 20 or 255 passes both tests by and gives no event.
        if (a >= 1 && a <= 16) out.events.push_back({drvcfg::BX_BILL_STACKED, BillCode(c, a), 0});
    }
}

// Needs at least 30 data bytes, which the caller checks. The recycler is device 3 in the events,
// after hoppers 1 and 2.
void Recycler(const std::vector<uint8_t>& d, BoardStatus& s, Effects& out)
{
    const uint8_t bits = d[23];
    s.recyclerFlag0 = bits & 1;
    s.recyclerFlag1 = (bits >> 1) & 1;
    const uint8_t dispensing = (bits >> 2) & 1;
    // A payout counts as done when the dispensing bit falls and no bill is left unpayable. If
    // d[27] is 2 at that moment, no done event follows; the BX_EMPTY below reports the shortage
    // instead.
    if (s.recyclerFlag2 && !dispensing && d[27] == 0) out.events.push_back({drvcfg::BX_PAY_DONE, 3, 0});
    s.recyclerFlag2 = dispensing;
    // Only a request to the caller, raised for each answer in which the bit is set; the text
    // itself arrives through DecodeCommandAnswer.
    if (bits & 8) out.readBarcode = true;
    s.recyclerByte24 = d[24];
    s.recyclerPayoutRemain = d[25];
    // One event per rise, however large: a count going from 1 to 3 gives a single event. A lower
    // count is simply taken over.
    if (s.recyclerBillsPaidOut < d[26]) out.events.push_back({drvcfg::BX_PIECES_PAID, 3, 0});
    s.recyclerBillsPaidOut = d[26];
    // Sent only on the step from 0 to non-zero, so a standing shortage is reported once.
    if (s.recyclerUnableToPay == 0 && d[27] != 0) out.events.push_back({drvcfg::BX_EMPTY, 3, 0});
    s.recyclerUnableToPay = d[27];
    s.recyclerByte28 = d[28];
    s.recyclerStoreToStack = d[29];
}

// Unknown codes come back as the name of row 0, so the log always has a text to print.
const char* BrexaV6Name(uint8_t code) { return FindCommandByCode(code).name; }
const char* VeltoName(uint8_t code) { return velto::FindCommandByCode(code).name; }

} // namespace

const Dialect kBrexaV6Dialect = {"BrexaV6", "BrexaV6", drvcfg::BX_CCTALK_UP, drvcfg::BX_CCTALK_DOWN, kLevelMemory,
                                 BrexaV6Name, false};
// The last field switches the decoders to the Velto branches. The ccTalk event ids and the level
// of the memory failure line differ from the BrexaV6 ones too.
const Dialect kVeltoDialect = {"velto", "coins", drvcfg::VB_CCTALK_UP, drvcfg::VB_CCTALK_DOWN, 0xD01, VeltoName, true};

std::string TemperatureText(int32_t hundredths)
{
    // The sign is taken off first, because integer division would lose it for small values: -50
    // gives 5 tenths and the text "-0.5". Hundredths are cut, not rounded, so -1234 gives "-12.3".
    const char sign = hundredths < 0 ? '-' : '+';
    const int32_t tenths = (hundredths < 0 ? -hundredths : hundredths) / 10;
    return Format("%c%d.%d", sign, tenths / 10, tenths % 10);
}

// Two decimals, though the input has one: 121 gives "12.10".
std::string VoltageText(int32_t tenths) { return Format("%.2f", tenths / 10.0); }

// Works through the answer from front to back, each block reading its bytes only if the answer is
// long enough, so a shorter answer updates just the first part of the record. The caller learns
// through goodExchange whether the answer counted as good.
void DecodeStatusAnswer(const BoardPacket& reply, const DecodeContext& c, BoardStatus& s, bool& ticketInEscrow,
                        Effects& out)
{
    const std::vector<uint8_t>& d = reply.data;
    if (reply.cmd == ANS_ADMIN_KEY_EVENT_RESPONSE && !c.dialect->velto) {
        int64_t key = 0;
        // Builds the key from bytes 1 to 7, the last one highest, with absent bytes read as 0:
        // data 1, 0x34, 0x12 gives key 0x1234. Byte 0 is the direction, so the loop stops before
        // it, which also keeps the unsigned index from wrapping.
        for (size_t i = 7; i >= 1; --i) key = (key << 8) | (i < d.size() ? d[i] : 0);
        const bool in = !d.empty() && d[0] == 1;
        out.events.push_back({in ? drvcfg::BX_KEY_IN : drvcfg::BX_KEY_OUT, 0, static_cast<intptr_t>(key)});
        out.lines.push_back({kLevelPlain, in ? "Brexa: ADMIN Key insert" : "Brexa: ADMIN Key removed"});
        out.goodExchange = true;
        return;
    }
    const Dialect& dialect = *c.dialect;
    // Twelve bytes are the least that the coin and hopper steps need, as they read up to byte 11
    // without further checks. A shorter answer leaves the record untouched and goodExchange unset.
    if (reply.cmd != CMD_STATUS_RQ || d.size() < 12) {
        if (dialect.velto)
            out.lines.push_back({LOG_WARN, Format("velto: status answer 0x%02X with %zu of 12 data bytes not decoded",
                                                  reply.cmd, d.size())});
        return;
    }
    const size_t n = d.size();

    if (dialect.velto) {
        // a. the one button of the answer: byte 3 its index and, in bit 7, pressed
        const uint8_t index = d[3] & 0x7F;
        if ((d[0] & 2) && index <= 7) {
            // Eight keys apart per button, with the odd number for released: byte 3 at 0x82 is
            // button 2 pressed, 41 + 16 + 1 = 58, so key 0x2003A.
            const intptr_t key = 0x20000 + 41 + 8 * index + ((d[3] & 0x80) ? 1 : 0);
            out.events.push_back({drvcfg::VB_INPUT, key, static_cast<intptr_t>(c.epochSeconds)});
        }
    } else {
        // a. input events: the count may claim more than the answer carries
        const size_t claimed = d[3];
        // Event bytes start at 38, so 40 data bytes carry two. The test keeps the unsigned
        // subtraction from wrapping on shorter answers.
        const size_t carried = n > 38 ? n - 38 : 0;
        if (claimed > carried)
            out.lines.push_back({LOG_WARN, Format("BrexaV6: status answer lists %zu input events but carries %zu: "
                                                        "the rest is dropped", claimed, carried)});
        for (size_t i = 0; i < std::min(claimed, carried); ++i) InputEvent(d[38 + i], c, out);
    }
    // b. coin
    if ((d[0] & 1) && d[2] >= 1 && d[2] <= 8) out.events.push_back({drvcfg::BX_COIN, c.coinCodes[d[2] - 1], 1});
    // c. hoppers
    for (int h = 0; h < 2; ++h) {
        s.hopperFlagA[h] = (d[0] >> (2 + h)) & 1;
        // Bits 4 and 5 are the hoppers' errors. Only a newly set bit gives an event: 0x20 in byte
        // 0 reports hopper 2 once and stays silent until the bit has been clear.
        const uint8_t error = (d[0] >> (4 + h)) & 1;
        if (!s.hopperErrorPending[h] && error) out.events.push_back({drvcfg::BX_EMPTY, h + 1, 1});
        s.hopperErrorPending[h] = error;
    }
    s.statusFlag6 = (d[0] >> 6) & 1;
    s.hopperCoinsToGive[0] = Le16(d, 4);
    // The same two bytes read as signed: 0xFFFE becomes -2.
    s.hopperSignedCount[0] = static_cast<int16_t>(Le16(d, 6));
    s.hopperCoinsToGive[1] = Le16(d, 8);
    s.hopperSignedCount[1] = static_cast<int16_t>(Le16(d, 10));
    // d. byte 12
    if (n > 12) {
        const uint8_t b = d[12];
        for (int h = 0; h < 2; ++h) {
            const uint8_t busy = (b >> h) & 1;
            // The fall of the busy bit ends a payout. The old value is needed here, so the record
            // is updated only on the next line.
            if (s.hopperBusy[h] && !busy) out.events.push_back({drvcfg::BX_PAY_DONE, h + 1, 0});
            s.hopperBusy[h] = busy;
            s.hopperFlagB[h] = (b >> (5 + h)) & 1;
        }
        const uint8_t eeprom = (b >> 2) & 1;
        // Only the loss of the EEPROM gives an event; its return just sets the flag.
        if (s.externalEEPROMConnected && !eeprom) out.events.push_back({drvcfg::BX_EEPROM_GONE, 0, 0});
        s.externalEEPROMConnected = eeprom;
        const uint8_t memory = (b >> 3) & 1;
        if (!s.memoryCheckFailed && memory)
            out.lines.push_back({dialect.memoryLevel, std::string(dialect.commandPrefix) +
                                                          ": nonVolatile Memory integrity check FAILURE"});
        s.memoryCheckFailed = memory;
        // Flags and hopper counts read above are already stored at this point, but goodExchange
        // stays unset because both branches return early.
        if (b & 0x10) {
            // Power-up: the board wants its configuration; the rest of the answer is not used.
            out.events.push_back({drvcfg::BX_POWER_RESET, 0, 0});
            if (dialect.velto) {
                out.reconnect = true;
                return;
            }
            // The pending mark goes into the record as well as into the effects, while the Velto
            // branch asks for a new connection instead.
            s.initConfigPending = 1;
            out.initPending = true;
            return;
        }
    }
    // e. coins paid, one event per coin the board counts
    if (n > 16) {
        for (int h = 0; h < 2; ++h) {
            // Hopper 1 has bytes 13 and 14, hopper 2 bytes 15 and 16.
            const int32_t paid = Le16(d, 13 + 2 * static_cast<size_t>(h));
            int32_t& counter = s.hopperCoinsPaid[h];
            // Catches up one coin at a time, and each event carries how many are still to be
            // reported: a counter at 3 and a board count of 5 give two events, with 1 and then 0.
            while (counter >= 0 && counter < paid) {
                ++counter;
                out.events.push_back({drvcfg::BX_PIECES_PAID, h + 1, paid - counter});
            }
            // A negative counter holds events back: it rises by one per answer until it reaches 0,
            // and counting then starts from there. kPaidNotInStep instead takes over the board's
            // count at once, without events, as does a count that has dropped.
            if (counter < 0 && counter != kPaidNotInStep) ++counter;
            else counter = paid;
        }
    }
    // f. working mode, ccTalk devices
    if (n > 18) {
        s.workingMode = d[17];
        CcTalkDevices(d[18], dialect, s, out);
    }
    // g. coin acceptor, bill validator, recycler
    if (n > 29) {
        // Byte 20 is an error code only when byte 19 is 0. Code 130 then reads as coin 3
        // inhibited, 130 - 127.
        if (d[19] == 0) {
            const uint8_t code = d[20];
            std::string text;
            if (code < std::size(kCoinErrors)) text = kCoinErrors[code];
            else if (code >= 128 && code <= 143) text = Format("Coin (%d) inhibited by the inhibitions register", code - 127);
            else if (code == 254) text = "Refund mechanism activated";
            else if (code == 255) text = "Error code not specified";
            if (!text.empty()) out.lines.push_back({kLevelPlain, std::string(dialect.statusPrefix) + ":ccTalk:coin: " + text});
        }
        BillEvent(d[21], d[22], c, s, ticketInEscrow, out);
        Recycler(d, s, out);
    }
    // h. temperature and voltages: a file only when the value changes
    if (n > 33) {
        // High byte first, unlike the hopper counts, and signed: 0x09, 0xC4 is 2500 and written as
        // "+25.0", while 0xFF, 0x38 is -200 and written as "-2.0".
        const int32_t temperature = static_cast<int16_t>((d[30] << 8) | d[31]);
        if (temperature != s.boardTemperature) {
            s.boardTemperature = temperature;
            out.files.push_back({"board.temperature", TemperatureText(temperature)});
        }
        if (d[32] != s.voltage12V) {
            s.voltage12V = d[32];
            out.files.push_back({"board.voltage12v", VoltageText(d[32])});
        }
        if (d[33] != s.voltage5V) {
            s.voltage5V = d[33];
            out.files.push_back({"board.voltage5v", VoltageText(d[33])});
        }
    }
    // i. doors, buttons
    if (n > 37) {
        s.doorSwitches = d[34];
        // High byte first: 1 and 2 give 258.
        s.buttonInputs = d[35] * 256 + d[36];
        s.statusByte37 = d[37];
    }
    // Reached by any answer that passed the length check and did not announce a power-up, however
    // many of the optional blocks it carried.
    out.goodExchange = true;
}

// Needs the request beside the reply, because a plain CMD_OK or CMD_ERR does not say what it
// answers. Events and log lines go to out; EEPROM data, version and barcode also go into the
// record.
void DecodeCommandAnswer(const BoardPacket& request, const BoardPacket& reply, const DecodeContext& c,
                         BoardStatus& s, Effects& out)
{
    const std::vector<uint8_t>& d = reply.data;
    const std::vector<uint8_t>& q = request.data;
    const uint8_t rq = request.cmd;
    const Dialect& dialect = *c.dialect;
    const std::string prefix = dialect.commandPrefix;
    // The amount comes from the request, since the reply only confirms it. Hopper requests carry
    // it in two bytes, low byte first, and the bill request below in one; a request too short for
    // it reports 0.
    if (reply.cmd == CMD_OK && (rq == CMD_H1_PAY || rq == CMD_H2_PAY))
        out.events.push_back({drvcfg::BX_PAYING, rq == CMD_H1_PAY ? 1 : 2, q.size() >= 2 ? Le16(q, 0) : 0});
    if (reply.cmd == CMD_OK && rq == CMD_BILL_DISPENSE_BILLS)
        out.events.push_back({drvcfg::BX_PAYING, 3, q.empty() ? 0 : q[0]});
    // Data starts at byte 3, after two leading bytes and the length. An answer that begins 0, 0, 1
    // is not taken as data and leaves the stored data alone.
    if (rq == CMD_EXT_EEPROM_READ && reply.cmd == CMD_EXT_EEPROM_READ && d.size() >= 3 &&
        !(d[0] == 0 && d[1] == 0 && d[2] == 1)) {
        size_t length = d[2];
        // Trusting the claimed length would read beyond the answer: 10 bytes that claim 12 of data
        // are cut to the 7 after the header.
        if (length > d.size() - 3) {
            out.lines.push_back({LOG_WARN, Format("%s: EEPROM answer claims %zu bytes and carries %zu: cut",
                                                  prefix.c_str(), length, d.size() - 3)});
            length = d.size() - 3;
        }
        // The cast loses nothing, since the length came from one byte and can only have been
        // reduced. Length and data are stored before the event that announces them.
        s.eepromDataLength = static_cast<uint8_t>(length);
        std::memcpy(s.eepromData, d.data() + 3, length);
        out.events.push_back({drvcfg::BX_EEPROM_DATA, 0, 0});
    }
    if (reply.cmd == RES_VERSION_INFO) {
        // Zeroed so that a short answer leaves 0 in the missing places; v[2] is the firmware
        // version and v[3] the protocol version.
        uint8_t v[4] = {};
        if (d.size() < 4)
            out.lines.push_back({LOG_WARN, Format("%s: version answer with %zu of 4 bytes: the rest read as 0",
                                                  prefix.c_str(), d.size())});
        std::copy(d.begin(), d.begin() + static_cast<long>(std::min<size_t>(4, d.size())), v);
        if (dialect.velto) {
            out.lines.push_back({kLevelPlain, Format("coins: Board firmware version=%d, Protocol version=%d", v[2], v[3])});
            // Kept for the "bill.version" file, which is written later, when the status answer
            // shows the validator change.
            std::memcpy(s.versionBytes, v, 4);
            const std::string text = "v" + std::to_string(v[2]) + ", proto: " + std::to_string(v[3]);
            for (const char* f : {"coin.version", "hopper.version"}) out.files.push_back({f, text});
            return;
        }
        out.lines.push_back({kLevelPlain, Format("BrexaV6: Board firmware version=%d, Protocol version=%d (driver "
                                                 "protocol version %d)", v[2], v[3], 3)});
        std::memcpy(s.versionBytes, v, 4);
        // A version answer of fewer than four bytes also ends here, as its protocol version reads
        // as 0. The version files are not written in that case.
        if (v[3] <= 2) {
            out.lines.push_back({kLevelPlain, Format("BrexaV6: ERROR - Minimum supported protocol version is %d", 3)});
            out.reconnect = true;
            return;
        }
        const std::string text = "v" + std::to_string(v[2]) + ", proto: " + std::to_string(v[3]);
        for (const char* f : {"coin.version", "hopper.version", "switches.version", "buttons.version"})
            out.files.push_back({f, text});
        if (c.uidOnBoard) out.files.push_back({"uid.version", text});
    }
    if (reply.cmd == CMD_BILL_READ_BARCODE_DATA) {
        size_t length = d.size();
        // One place in the field is reserved for the terminator written below, so the longest text
        // kept is kBarcodeField - 1 characters.
        if (length > kBarcodeField - 1) {
            out.lines.push_back({LOG_WARN, Format("%s: barcode of %zu characters cut to %zu", prefix.c_str(), length,
                                                  kBarcodeField - 1)});
            length = kBarcodeField - 1;
        }
        std::copy_n(d.begin(), length, s.barcodeText);
        s.barcodeText[length] = '\0';
        // The log gets the masked text only; the full code stays in the record.
        out.lines.push_back({kLevelPlain, prefix + ": Ticket accepted with code: " + MyUtils::MaskString(s.barcodeText)});
        // The event carries a pointer into the record, not a copy, so the record must outlive the
        // event and the next barcode answer overwrites the text.
        out.events.push_back({drvcfg::BX_TICKET_BARCODE, reinterpret_cast<intptr_t>(s.barcodeText), 0});
    }
    const char* requestName = dialect.commandName(rq);
    if (reply.cmd == CMD_ERR) {
        out.lines.push_back({kLevelPlain, Format("%s: COMMAND ERROR %s(%d DATA_L=%zu)", prefix.c_str(), requestName, rq,
                                                 q.size())});
        if (rq == CMD_BILL_DISPENSE_BILLS)
            out.lines.push_back({kLevelPlain, prefix + ": Recycler error, please check what is the problem. Reseting it "
                                                       "is allways a good idea!"});
    }
    if (reply.cmd == CMD_UNKNOWN) {
        out.lines.push_back({kLevelPlain, Format("%s: UNKNOWN COMMAND %s(%d DATA_L=%zu)", prefix.c_str(), requestName,
                                                 rq, q.size())});
        // Tells whoever asked for the EEPROM data that none will come for this request.
        if (rq == CMD_EXT_EEPROM_READ) out.events.push_back({drvcfg::BX_EEPROM_ERROR, 0, 0});
    }
}

} // namespace brexav6
