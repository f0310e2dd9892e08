#pragma once
// The ICT validator protocol as data: single bytes both ways, no frame and no check. The bytes
// the host sends, and what each byte from the validator means to the driver. No port, no thread.
#include <cstdint>

namespace ict {

// Host bytes.
enum HostByte : uint8_t {
    H_ACCEPT = 0x02,    // acknowledges power-up; stacks the bill in escrow
    H_STATUS = 0x0C,
    H_REJECT = 0x0F,    // returns the bill in escrow
    H_RESET = 0x30,
    H_ENABLE = 0x3E,
    H_INHIBIT = 0x5E,
};

// Validator bytes.
enum DeviceByte : uint8_t {
    D_STACKED = 0x10, D_RETURNED = 0x11, D_MOTOR = 0x20, D_CRC = 0x21, D_JAM = 0x22, D_BILL_REMOVE = 0x23,
    D_STACKER_OPEN = 0x24, D_SENSOR = 0x25, D_COMM_ERROR = 0x26, D_CHEATED = 0x27, D_STACKER_FAILURE = 0x28,
    D_29 = 0x29, D_INVALID_COMMAND = 0x2A, D_2F = 0x2F, D_READY = 0x3E, D_DISABLED = 0x5E, D_POWER_UP = 0x80,
    D_BILL = 0x81, D_INITIALIZE = 0x8F,
};

// What the driver does with a byte from the validator.
enum class Action {
    None,
    Stacked,        // the announced bill is in the stacker
    Returned,       // the announced bill was given back
    Jam,            // push "jam in acceptor" once per change of the status text
    StackerOpen,    // push "stacker open" once per change of the status text
    AcceptAgain,    // send 0x02 (the validator asks for the power-up acknowledge)
    EnableUnlessInhibited,
    Bill,           // a bill in escrow: its type byte follows
    Unknown,
};
struct ByteMeaning {
    const char* statusText;   // nullptr: the status text stays
    bool clearsEscrow;
    Action action;
};
ByteMeaning Decode(uint8_t byte);

// The channel (1 to 8) of a bill-type byte 0x40..0x47; 0 for any other byte.
int BillChannel(uint8_t byte);

} // namespace ict
