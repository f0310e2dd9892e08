#pragma once
// The money acceptor module "MoneyAcceptor1" of a cabinet without money devices: bills, coins,
// tickets and hoppers, escrow and ticket printing, loaded by the system devices module.
//
// This build has no device drivers: every device status reads "NONE", nothing is accepted or
// paid, and the payout queries answer as for a station without payout devices.
#include "game/devices/TMoneyAcceptor.h"

#include <cstdint>
#include <string>

class TCabinetMoneyAcceptor : public TMoneyAcceptor {
public:
    TCabinetMoneyAcceptor() = default;

    int32_t Load(void* startData) override;
    int32_t Ioctl(uint32_t code, uint64_t data) override;

    bool HasHopper(int32_t hopper) override;
    bool HasRecycler() override;
    // The value in cents of one coin or bill of the device; 0 without such a device.
    int64_t GetPayoutUnitValue(int32_t device) override;

    // The payout devices' reports, read by the player screen's status overlay; a cabinet with
    // device drivers answers from them.
    // Coins or bills the device reports as not paid; 0 without such a device.
    virtual int64_t GetUnableToPay(int32_t device) const;
    // True while the device reports that it cannot pay.
    virtual bool IsPayoutStalled(int32_t device) const;
    // Coins or bills the device reports as paid out; never below 0.
    virtual int64_t GetPaidOut(int32_t device) const;
    virtual bool IsTestMode() const { return false; }

    const std::string& GetBillAcceptorStatus() const { return mBillAcceptorStatus; }

private:
    std::string mBillAcceptorStatus = "NONE";
    std::string mTicketPrinterStatus = "NONE";
    std::string mCoinAcceptorStatus = "NONE";
    std::string mHopperPayoutStatus = "NONE";
};
