/*
 * Puts five bill validator drivers behind one interface, so the caller need not know which one it
 * works with. Each Create function hands a configuration to its driver and wraps the handle that
 * comes back; the functions at the end forward to the wrapper through virtual calls. Id003 and Ict
 * take a finished configuration, while the Mei, Ssp and Bscp ones are filled from the shared
 * context. A wrapper owns its driver handle until BillValidatorDestroy.
 */
#include "drv/validator/BillValidator.h"

#include "drv/bill/BscpDriver.h"
#include "drv/bill/IctDriver.h"
#include "drv/bill/Id003Driver.h"
#include "drv/bill/MeiDriver.h"
#include "drv/bill/SspDriver.h"

#include <cstring>

namespace validator {

// What the money acceptor holds: one of the drivers below.
class TBillValidatorDriver {
public:
    // Virtual because BillValidatorDestroy deletes through this base, and the derived destructors
    // are what give the driver handles back.
    virtual ~TBillValidatorDriver() = default;
    virtual int Enable() = 0;
    virtual int Disable() = 0;
    virtual int Stack() = 0;
    virtual int Return() = 0;
    virtual bool IsOnline() = 0;
};

namespace {

// Owns the handle and destroys it with itself. A copy would destroy the same handle twice, so this
// and the other four wrappers are to be held by pointer only. The methods do not check the handle,
// as the Create functions wrap only non-null ones.
class TId003Validator final : public TBillValidatorDriver {
public:
    explicit TId003Validator(billdrv::Id003Handle h) : mHandle(h) {}
    ~TId003Validator() override { billdrv::Id003Destroy(mHandle); }
    int Enable() override { return billdrv::Id003Enable(mHandle); }
    int Disable() override { return billdrv::Id003Disable(mHandle); }
    int Stack() override { return billdrv::Id003Stack(mHandle); }
    int Return() override { return billdrv::Id003Return(mHandle); }
    // The driver answers with an int; any nonzero value counts as online.
    bool IsOnline() override { return billdrv::Id003IsConnected(mHandle) != 0; }

private:
    billdrv::Id003Handle mHandle;
};

class TIctValidator final : public TBillValidatorDriver {
public:
    explicit TIctValidator(billdrv::IctHandle h) : mHandle(h) {}
    ~TIctValidator() override { billdrv::IctDestroy(mHandle); }
    int Enable() override { return billdrv::IctEnable(mHandle); }
    int Disable() override { return billdrv::IctDisable(mHandle); }
    int Stack() override { return billdrv::IctStack(mHandle); }
    int Return() override { return billdrv::IctReturn(mHandle); }
    bool IsOnline() override { return billdrv::IctIsConnected(mHandle) != 0; }

private:
    billdrv::IctHandle mHandle;
};

class TMeiValidator final : public TBillValidatorDriver {
public:
    explicit TMeiValidator(billdrv::MeiHandle h) : mHandle(h) {}
    ~TMeiValidator() override { billdrv::MeiDestroy(mHandle); }
    int Enable() override { return billdrv::MeiEnable(mHandle); }
    int Disable() override { return billdrv::MeiDisable(mHandle); }
    int Stack() override { return billdrv::MeiStack(mHandle); }
    int Return() override { return billdrv::MeiReturn(mHandle); }
    bool IsOnline() override { return billdrv::MeiIsConnected(mHandle) != 0; }

private:
    billdrv::MeiHandle mHandle;
};

class TSspValidator final : public TBillValidatorDriver {
public:
    explicit TSspValidator(billdrv::SspHandle h) : mHandle(h) {}
    ~TSspValidator() override { billdrv::SspDestroy(mHandle); }
    int Enable() override { return billdrv::SspEnable(mHandle); }
    int Disable() override { return billdrv::SspDisable(mHandle); }
    int Stack() override { return billdrv::SspStack(mHandle); }
    int Return() override { return billdrv::SspReturn(mHandle); }
    bool IsOnline() override { return billdrv::SspIsConnected(mHandle) != 0; }

private:
    billdrv::SspHandle mHandle;
};

class TBscpValidator final : public TBillValidatorDriver {
public:
    explicit TBscpValidator(billdrv::BscpHandle h) : mHandle(h) {}
    ~TBscpValidator() override { billdrv::BscpDestroy(mHandle); }
    int Enable() override { return billdrv::BscpEnable(mHandle); }
    int Disable() override { return billdrv::BscpDisable(mHandle); }
    int Stack() override { return billdrv::BscpStack(mHandle); }
    int Return() override { return billdrv::BscpReturn(mHandle); }
    bool IsOnline() override { return billdrv::BscpIsConnected(mHandle) != 0; }

private:
    billdrv::BscpHandle mHandle;
};

// The context's money codes into a record's; places the context does not fill get -1 (no money).
template <size_t N>
void CopyMcids(const drvcfg::ValidatorContext& c, int32_t (&mcids)[N])
{
    // N comes from the record's array, so a longer list is cut off and a shorter one filled up:
    // with N = 4 and two codes, the result is those two, then -1 and -1.
    for (size_t i = 0; i < N; ++i) mcids[i] = i < c.mcids.size() ? c.mcids[i] : -1;
}

} // namespace

// When the driver gives no handle, the result is null, which the functions at the end of the file
// accept. The other Create functions do the same.
BillValidatorHandle BillValidatorCreateId003(const drvcfg::Id003Config& c)
{
    const billdrv::Id003Handle h = billdrv::Id003Create(&c);
    return h ? new TId003Validator(h) : nullptr;
}

BillValidatorHandle BillValidatorCreateIct(const drvcfg::IctConfig& c)
{
    const billdrv::IctHandle h = billdrv::IctCreate(&c);
    return h ? new TIctValidator(h) : nullptr;
}

BillValidatorHandle BillValidatorCreateMei(const drvcfg::ValidatorContext& c)
{
    drvcfg::MeiConfig config;
    config.escrowWaitMs = c.escrowWaitMs;
    drvcfg::SetName(config.port, c.port);
    // The size is the record's, so the context's codes must be at least as large and laid out
    // alike.
    std::memcpy(config.codes, c.codes, sizeof config.codes);
    CopyMcids(c, config.mcids);
    // Keeps bits 0 to 13: 0x4001 becomes 0x0001.
    config.channelsTaken = c.channelsTaken & 0x3FFF;
    const billdrv::MeiHandle h = billdrv::MeiCreate(&config);
    return h ? new TMeiValidator(h) : nullptr;
}

// The context's escrowWaitMs is not carried over here, unlike for Mei and Bscp.
BillValidatorHandle BillValidatorCreateSsp(const drvcfg::ValidatorContext& c)
{
    drvcfg::SspConfig config;
    drvcfg::SetName(config.port, c.port);
    std::memcpy(config.codes, c.codes, sizeof config.codes);
    CopyMcids(c, config.mcids);
    // Nine bits are kept here, against fourteen for Mei: 0x0201 becomes 0x0001.
    config.channelsTaken = c.channelsTaken & 0x01FF;
    const billdrv::SspHandle h = billdrv::SspCreate(&config);
    return h ? new TSspValidator(h) : nullptr;
}

BillValidatorHandle BillValidatorCreateBscp(const drvcfg::ValidatorContext& c)
{
    drvcfg::BscpConfig config;
    // Each of the two masks is cut to its low seven bits, so 0xFF becomes 0x7F.
    config.enableA = c.maskLow & 0x7F;
    config.enableB = c.maskHigh & 0x7F;
    config.escrowWaitMs = c.escrowWaitMs;
    drvcfg::SetName(config.port, c.port);
    std::memcpy(config.codes, c.codes, sizeof config.codes);
    CopyMcids(c, config.mcids);
    const billdrv::BscpHandle h = billdrv::BscpCreate(&config);
    return h ? new TBscpValidator(h) : nullptr;
}

// Deleting null does nothing, so the result of a failed Create may be passed. The handle must not
// be used afterwards.
void BillValidatorDestroy(BillValidatorHandle handle) { delete handle; }

// For a null handle these four return -1; otherwise the driver's own result passes through
// unchanged.
int BillValidatorEnable(BillValidatorHandle handle) { return handle ? handle->Enable() : -1; }
int BillValidatorDisable(BillValidatorHandle handle) { return handle ? handle->Disable() : -1; }
int BillValidatorStack(BillValidatorHandle handle) { return handle ? handle->Stack() : -1; }
int BillValidatorReturn(BillValidatorHandle handle) { return handle ? handle->Return() : -1; }
// A null handle reads as online, so a true here does not prove that a validator exists.
bool BillValidatorIsOnline(BillValidatorHandle handle) { return handle ? handle->IsOnline() : true; }

} // namespace validator
