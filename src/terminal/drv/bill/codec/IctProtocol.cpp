/*
 * Translates the single bytes of the validator without keeping any state: Decode gives the status
 * text, the escrow flag and the driver's action, and after Action::Bill the caller has to pass the
 * next byte to BillChannel instead.
 */
#include "drv/bill/codec/IctProtocol.h"

namespace ict {

ByteMeaning Decode(uint8_t byte)
{
    switch (byte) {
    case D_STACKED: return {nullptr, true, Action::Stacked};
    case D_RETURNED: return {nullptr, true, Action::Returned};
    case D_MOTOR: return {"Device motor failure.", false, Action::None};
    case D_CRC: return {"Device crc error.", false, Action::None};
    case D_JAM: return {"Device jam in acceptor.", true, Action::Jam};
    case D_BILL_REMOVE: return {"Device bill remove.", true, Action::None};
    case D_STACKER_OPEN: return {"Device stacker open.", true, Action::StackerOpen};
    case D_SENSOR: return {"Device sensor failure.", true, Action::None};
    case D_COMM_ERROR: return {"Device reported Communication error, enabling device", true, Action::AcceptAgain};
    case D_CHEATED: return {"Device cheated.", true, Action::None};
    case D_STACKER_FAILURE: return {"Device stacker failure.", true, Action::None};
    case D_29: return {nullptr, true, Action::None};
    case D_INVALID_COMMAND: return {"Device invalid command.", false, Action::None};
    case D_2F: return {nullptr, false, Action::None};
    case D_READY: return {"Device ready.", false, Action::None};
    case D_DISABLED: return {"Device disabled.", false, Action::EnableUnlessInhibited};
    case D_POWER_UP: return {"Device power up.", true, Action::None};
    case D_BILL: return {nullptr, false, Action::Bill};
    case D_INITIALIZE: return {"Device initialize.", true, Action::AcceptAgain};
    // A byte outside the table, a bill type such as 0x41 among them, leaves text and escrow as
    // they are.
    default: return {nullptr, false, Action::Unknown};
    }
}

// 0x40 gives 0x40 - 0x3F = 1 and 0x47 gives 8, so 0 stays free to mean no channel.
int BillChannel(uint8_t byte) { return byte >= 0x40 && byte <= 0x47 ? byte - 0x3F : 0; }

} // namespace ict
