/*
 * Fills two parts of the configuration records: a text cut to its fixed-size field, and a
 * validator's event codes made from its class and model bits.
 */
#include "drv/link/DriverConfig.h"

#include "game/devices/DeviceEvent.h"

#include <cstring>

namespace drvcfg {

void SetName(char (&field)[kPortNameSize], const std::string& text)
{
    const size_t n = std::min(text.size(), kPortNameSize - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

std::array<int32_t, kValidatorEvents> ValidatorCodes(int32_t classAndModel)
{
    using namespace devices;
    // The places must follow ValidatorEvent, since drivers pick a code by its place; the bare
    // class and model bits stand at VE_COMM_OK.
    return {classAndModel | kBillEscrow,          classAndModel | kBillStacked,
            classAndModel | kBillReturned,        classAndModel | kBillStackerOpen,
            classAndModel | kBillStackerClosed,   classAndModel | kBillStackerFull,
            classAndModel | kBillJamAcceptor,     classAndModel | kBillJamStacker,
            classAndModel | kBillPowerUpAcceptor, classAndModel | kBillPowerUpStacker,
            classAndModel | kBillCommError,       classAndModel,
            classAndModel | kTicketEscrow,        classAndModel | kTicketStacked,
            classAndModel | kTicketReturned};
}

} // namespace drvcfg
