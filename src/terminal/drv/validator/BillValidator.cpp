#include "drv/validator/BillValidator.h"

#include "drv/bill/Id003Driver.h"
#include "drv/bill/IctDriver.h"
#include "drv/link/TLineDriver.h"
#include "fwk/base/TLogManager.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

namespace validator {

using drvcfg::ValidatorEvent;

// What the money acceptor holds: one of the drivers below.
class TBillValidatorDriver {
public:
    virtual ~TBillValidatorDriver() = default;
    virtual int Enable() = 0;
    virtual int Disable() = 0;
    virtual int Stack() = 0;
    virtual int Return() = 0;
    virtual bool IsOnline() = 0;
};

namespace {

class TId003Validator final : public TBillValidatorDriver {
public:
    explicit TId003Validator(billdrv::Id003Handle h) : mHandle(h) {}
    ~TId003Validator() override { billdrv::Id003Destroy(mHandle); }
    int Enable() override { return billdrv::Id003Enable(mHandle); }
    int Disable() override { return billdrv::Id003Disable(mHandle); }
    int Stack() override { return billdrv::Id003Stack(mHandle); }
    int Return() override { return billdrv::Id003Return(mHandle); }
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

// The stand-in over our line format (MEI, SSP, BSCP).
class TLineBillValidator final : public TBillValidatorDriver, public drvlink::TLineDriver {
public:
    TLineBillValidator(const std::string& kind, const int32_t* codes, const int32_t* mcids, size_t mcidCount,
                       int32_t escrowWaitMs, std::string config)
        : TLineDriver(kind, kind), mEscrowWaitMs(escrowWaitMs), mConfig(std::move(config))
    {
        for (size_t i = 0; i < drvcfg::kValidatorEvents; ++i) mCodes[i] = codes[i];
        mMcids.assign(mcids, mcids + mcidCount);
    }
    ~TLineBillValidator() override { Stop(); }

    int Enable() override { return Queue(devline::Line{"ENABLE", {}}); }
    int Disable() override { return Queue(devline::Line{"DISABLE", {}}); }
    int Stack() override { return Queue(devline::Line{"STACK", {}}); }
    int Return() override { return Queue(devline::Line{"RETURN", {}}); }
    bool IsOnline() override
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return mHaveStatus && IsLinkUp();
    }

protected:
    void OnLinkUp() override
    {
        if (!mConfig.empty()) Queue(devline::Line{"CONFIG", Split(mConfig)}, true);
        Push(mCodes[drvcfg::VE_COMM_OK]);
    }
    void OnLinkDown() override
    {
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mHaveStatus = false;
        }
        Push(mCodes[drvcfg::VE_COMM_ERROR]);
    }

    void OnLine(const devline::Line& line) override
    {
        const std::string& w = line.word;
        if (w == "STATUS") {
            {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                mHaveStatus = true;
            }
            // A bill held past the escrow wait goes back.
            if (mEscrowSince && mEscrowWaitMs > 0 && MsSince(*mEscrowSince) >= mEscrowWaitMs) {
                Logf(LOG_INFO, 0, "%s: no order for the bill in escrow: returning it", GetName().c_str());
                mEscrowSince.reset();
                Queue(devline::Line{"RETURN", {}}, true);
            }
            return;
        }
        struct Row {
            const char* word;
            ValidatorEvent event;
            bool channel;
        };
        static constexpr Row kRows[] = {
            {"ESCROW", drvcfg::VE_ESCROW, true},
            {"STACKED", drvcfg::VE_STACKED, true},
            {"RETURNED", drvcfg::VE_RETURNED, true},
            {"STACKER_OPEN", drvcfg::VE_STACKER_OPEN, false},
            {"STACKER_CLOSED", drvcfg::VE_STACKER_CLOSED, false},
            {"STACKER_FULL", drvcfg::VE_STACKER_FULL, false},
            {"JAM_ACCEPTOR", drvcfg::VE_JAM_ACCEPTOR, false},
            {"JAM_STACKER", drvcfg::VE_JAM_STACKER, false},
            {"POWERUP_ACCEPTOR", drvcfg::VE_POWERUP_ACCEPTOR, true},
            {"POWERUP_STACKER", drvcfg::VE_POWERUP_STACKER, true},
        };
        for (const Row& row : kRows) {
            if (w != row.word) continue;
            intptr_t data1 = 0;
            if (row.channel) {
                const std::optional<int64_t> ch = devline::ParseInt(line.Arg(0));
                if (ch && *ch >= 1 && static_cast<size_t>(*ch) <= mMcids.size()) data1 = mMcids[static_cast<size_t>(*ch - 1)];
            }
            if (row.event == drvcfg::VE_ESCROW) mEscrowSince = Clock::now();
            if (row.event == drvcfg::VE_STACKED || row.event == drvcfg::VE_RETURNED) mEscrowSince.reset();
            Push(mCodes[row.event], data1, 0);
            return;
        }
        if (w == "TICKET_ESCROW" || w == "TICKET_STACKED" || w == "TICKET_RETURNED") {
            const ValidatorEvent event = w == "TICKET_ESCROW"    ? drvcfg::VE_TICKET_ESCROW
                                         : w == "TICKET_STACKED" ? drvcfg::VE_TICKET_STACKED
                                                                 : drvcfg::VE_TICKET_RETURNED;
            if (mCodes[event] == 0) return;
            const std::string& barcode = line.Arg(0);
            intptr_t text = 0;
            {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                const size_t n = std::min(barcode.size(), sizeof mBarcode - 1);
                std::memcpy(mBarcode, barcode.data(), n);
                mBarcode[n] = '\0';
                if (!barcode.empty()) text = reinterpret_cast<intptr_t>(mBarcode);
            }
            if (event == drvcfg::VE_TICKET_ESCROW) mEscrowSince = Clock::now();
            else mEscrowSince.reset();
            Push(mCodes[event], text, 0);
            return;
        }
        Logf(LOG_WARN, 0, "%s: unknown line %s dropped", GetName().c_str(), w.c_str());
    }

private:
    using Clock = std::chrono::steady_clock;
    static long long MsSince(Clock::time_point t)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
    }
    static std::vector<std::string> Split(const std::string& text)
    {
        std::vector<std::string> out;
        size_t start = 0;
        while (start <= text.size()) {
            const size_t end = text.find(' ', start);
            out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    }

    int32_t mCodes[drvcfg::kValidatorEvents];
    std::vector<int32_t> mMcids;
    const int32_t mEscrowWaitMs;
    const std::string mConfig;   // the CONFIG line's arguments, blank-separated; empty: none
    std::optional<Clock::time_point> mEscrowSince;   // driver thread
    bool mHaveStatus = false;                         // under mStatusMutex
    char mBarcode[64] = {};                           // under mStatusMutex; events point at it
};

BillValidatorHandle Started(TLineBillValidator* driver, const std::string& port)
{
    if (driver->Start(port, 0, drvlink::SerialScanList())) return driver;
    delete driver;
    return nullptr;
}

std::string Settings(int denomination, int security, int tickets, int banknotes, int barcodeLength)
{
    return std::to_string(denomination) + " " + std::to_string(security) + " " + std::to_string(tickets) + " " +
           std::to_string(banknotes) + " " + std::to_string(barcodeLength);
}

BillValidatorHandle CreateFromContext(const char* kind, const drvcfg::ValidatorContext& c, bool settings)
{
    const std::string config = settings ? Settings((c.maskHigh << 7) | (c.maskLow & 0x7F), 0, c.acceptTickets,
                                                   c.acceptBanknotes, c.barcodeLength)
                                        : std::string();
    return Started(new TLineBillValidator(kind, c.codes, c.mcids.data(), c.mcids.size(),
                                          std::string(kind) == "SSP" ? 0 : c.escrowWaitMs, config),
                   c.port);
}

} // namespace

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

BillValidatorHandle BillValidatorCreateMei(const drvcfg::ValidatorContext& c) { return CreateFromContext("MEI", c, false); }
BillValidatorHandle BillValidatorCreateSsp(const drvcfg::ValidatorContext& c) { return CreateFromContext("SSP", c, false); }
BillValidatorHandle BillValidatorCreateBscp(const drvcfg::ValidatorContext& c) { return CreateFromContext("BSCP", c, true); }

void BillValidatorDestroy(BillValidatorHandle handle) { delete handle; }

int BillValidatorEnable(BillValidatorHandle handle) { return handle ? handle->Enable() : -1; }
int BillValidatorDisable(BillValidatorHandle handle) { return handle ? handle->Disable() : -1; }
int BillValidatorStack(BillValidatorHandle handle) { return handle ? handle->Stack() : -1; }
int BillValidatorReturn(BillValidatorHandle handle) { return handle ? handle->Return() : -1; }
bool BillValidatorIsOnline(BillValidatorHandle handle) { return handle ? handle->IsOnline() : true; }

} // namespace validator
