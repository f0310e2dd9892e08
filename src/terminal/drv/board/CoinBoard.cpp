#include "drv/board/CoinBoard.h"

#include "drv/board/BoardHandle.h"
#include "drv/board/BrexaV6Driver.h"

#include "drv/link/TLineDriver.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/devices/DeviceEvent.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <ctime>

namespace board {

namespace {

constexpr const char* kCommandNames[kCommandCount] = {
    "CMD_BILL_STACK", "CMD_BILL_RETURN", "CMD_BILL_DISPENSE_BILLS", "CMD_BILL_DISPENSE_EMERGENCY_STOP",
    "CMD_BILL_EMPTY_STORE_TO_CASHBOX", "CMD_H1_RESET", "CMD_H2_RESET", "CMD_H1_UnPAY", "CMD_H2_UnPAY",
    "CMD_H1_RESUME", "CMD_H2_RESUME", "CMD_H1_REFIL", "CMD_H2_REFIL", "CMD_H1_SET_STOCK", "CMD_H2_SET_STOCK",
    "CMD_H1_PAY", "CMD_H2_PAY", "CMD_H1_TEST_PAY", "CMD_H2_TEST_PAY", "CMD_EXT_EEPROM_POLL",
    "CMD_EXT_EEPROM_WRITE", "CMD_EXT_EEPROM_READ", "CMD_COIN_ACC_ENABLE", "CMD_COIN_ACC_DISABLE",
    "CMD_LIGHTS_SET", "CMD_SEMAPHORE_SET", "CMD_ILLUMINATION_SLIDE_SET", "CMD_SEMAPHORE_SLIDE_SET",
    "CMD_BTN_PWM_SLIDE_SET", "CMD_MAX_PWM_SET", "CMD_INC_CNT", "CMD_CLR_CNT"};

bool QueuedWhateverTheLength(int command)
{
    switch (command) {
    case CMD_H1_RESET: case CMD_H2_RESET: case CMD_H1_RESUME: case CMD_H2_RESUME: case CMD_BILL_STACK:
    case CMD_BILL_RETURN: case CMD_BILL_DISPENSE_EMERGENCY_STOP: case CMD_BILL_EMPTY_STORE_TO_CASHBOX: case CMD_CLR_CNT:
        return true;
    default:
        return false;
    }
}

bool StartsPayout(int command)
{
    switch (command) {
    case CMD_BILL_DISPENSE_BILLS: case CMD_H1_PAY: case CMD_H2_PAY: case CMD_H1_TEST_PAY: case CMD_H2_TEST_PAY:
        return true;
    default:
        return false;
    }
}

// The board's status reply, as the stand-in line carries it.
constexpr size_t kStatusBytes = 32;
constexpr int kPaidNotStarted = -2;

} // namespace

const char* CommandName(int command) { return command >= 0 && command < kCommandCount ? kCommandNames[command] : ""; }

int HopperCommand(int h1, int hopper) { return hopper == 1 ? h1 : hopper == 2 ? h1 + 1 : -1; }

// The Velto board stand-in over our line format.
class TVeltoBoard : public TBoardDriver, public drvlink::TLineDriver {
public:
    explicit TVeltoBoard(const drvcfg::VeltoConfig& config)
        : TBoardDriver(Kind::Velto), TLineDriver("VELTO", "VELTO"), mVelto(config),
          mSettingsSize(sizeof(drvcfg::VeltoSettings))
    {
        std::memcpy(mSettings.data(), &config.settings, mSettingsSize);
    }
    ~TVeltoBoard() override { Stop(); }

    size_t SettingsSize() const { return mSettingsSize; }

    int Send(int command, const std::vector<uint8_t>& data)
    {
        if (command < 0 || command >= kCommandCount) return -1;
        if (!IsLinkUp()) return -2;
        if (command == CMD_BILL_STACK || command == CMD_BILL_RETURN) {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            if (!HoldLocked()) return 0;   // the board stacks at once: nothing to order
        }
        if (StartsPayout(command)) {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mStatus[25] = mStatus[26] = mStatus[27] = 0;
            for (size_t at : {size_t{4}, size_t{8}}) mStatus[at] = mStatus[at + 1] = 0;
            mPaid = {kPaidNotStarted, kPaidNotStarted};
        }
        return Queue(devline::Line{"REQ", {CommandName(command), devline::Hex(data)}},
                     QueuedWhateverTheLength(command));
    }

    int GetSettings(void* block) const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        std::memcpy(block, mSettings.data(), mSettingsSize);
        return 0;
    }
    int SetSettings(const void* block)
    {
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            std::memcpy(mSettings.data(), block, mSettingsSize);
        }
        if (IsLinkUp()) SendInit();
        return 0;
    }

    uint8_t Byte(size_t at) const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return mStatus[at];
    }
    int Word(size_t at, bool isSigned) const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        const auto v = static_cast<uint16_t>(mStatus[at] | (mStatus[at + 1] << 8));
        return isSigned ? static_cast<int16_t>(v) : v;
    }
    int Paid(int hopper) const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return std::max(0, mPaid[hopper == 1 ? 0 : 1]);
    }
    bool Hold() const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return HoldLocked();
    }
    int EepromData(uint8_t* buffer, size_t size) const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        const size_t n = std::min(size, mEeprom.size());
        if (n) std::memcpy(buffer, mEeprom.data(), n);
        return static_cast<int>(n);
    }

protected:
    void OnLinkUp() override
    {
        SendInit();
        Push(Code(drvcfg::VB_COMM_OK));
    }
    void OnLinkDown() override { Push(Code(drvcfg::VB_COMM_LOST)); }

    void OnLine(const devline::Line& line) override
    {
        const std::string& w = line.word;
        auto arg = [&line](size_t i) { return devline::ParseInt(line.Arg(i)).value_or(0); };
        if (w == "STATUS") {
            const std::optional<std::vector<uint8_t>> bytes = devline::ParseHex(line.Arg(0));
            if (!bytes) {
                Logf(LOG_WARN, 0, "%s: status without its bytes dropped", GetName().c_str());
                return;
            }
            bool errorRise[2] = {false, false};
            {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                const uint8_t before = mStatus[0];
                const size_t n = std::min(bytes->size(), mStatus.size());
                std::copy(bytes->begin(), bytes->begin() + static_cast<long>(n), mStatus.begin());
                for (int h = 0; h < 2; ++h) errorRise[h] = (mStatus[0] & (0x10 << h)) && !(before & (0x10 << h));
            }
            // A hopper's error flag rising is reported as the hopper being empty.
            for (int h = 0; h < 2; ++h)
                if (errorRise[h]) Push(Code(drvcfg::VB_EMPTY), h + 1, 1);
            return;
        }
        if (w == "COIN") {
            const int64_t ch = arg(0);
            Push(Code(drvcfg::VB_COIN), ch >= 1 && ch <= 8 ? CoinMcid(static_cast<int>(ch)) : 0, 1);
            return;
        }
        if (w == "PAYING" || w == "PAID" || w == "DONE" || w == "EMPTY") {
            const int64_t device = arg(0);
            const int64_t count = arg(1);
            if (device == 1 || device == 2) {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                int& paid = mPaid[static_cast<size_t>(device - 1)];
                if (w == "PAYING") paid = 0;
                if (w == "PAID") paid = std::max(paid, 0) + static_cast<int>(count);
            }
            if (w == "PAYING") Push(Code(drvcfg::VB_PAYING), device, count);
            else if (w == "PAID") Push(Code(drvcfg::VB_PIECES_PAID), device, count);
            else if (w == "DONE") Push(Code(drvcfg::VB_PAY_DONE), device, 0);
            else Push(Code(drvcfg::VB_EMPTY), device, device == 3 ? 0 : 1);
            return;
        }
        if (w == "EEPROM_DATA") {
            const std::optional<std::vector<uint8_t>> bytes = devline::ParseHex(line.Arg(0));
            {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                mEeprom = bytes.value_or(std::vector<uint8_t>());
                if (mEeprom.size() > kMaxEepromBytes) mEeprom.resize(kMaxEepromBytes);
            }
            Push(Code(drvcfg::VB_EEPROM_DATA));
            return;
        }
        if (w == "INPUT") {
            // Input n of the coin board (key value 0x20000 + ((n + 5) << 3) + 1 or 2).
            const int64_t n = arg(0);
            const int state = arg(1) != 0 ? 2 : 1;
            const int64_t key = 0x20000 + ((n + 5) << 3) + state;
            Push(Code(drvcfg::VB_INPUT), static_cast<intptr_t>(key),
                 static_cast<intptr_t>(std::time(nullptr)));
            return;
        }
        struct Simple {
            const char* word;
            int velto;
            int data;   // 0 none, 1 the number argument, 2 bill MCID, 3 barcode text
        };
        static constexpr Simple kSimple[] = {
            {"EEPROM_GONE", drvcfg::VB_EEPROM_GONE, 0},
            {"POWER_RESET", drvcfg::VB_POWER_RESET, 0},
            {"EEPROM_ERROR", drvcfg::VB_EEPROM_ERROR, 0},
            {"CCTALK_UP", drvcfg::VB_CCTALK_UP, 1},
            {"CCTALK_DOWN", drvcfg::VB_CCTALK_DOWN, 1},
            {"BILL_ESCROW", drvcfg::VB_BILL_ESCROW, 2},
            {"BILL_STACKED", drvcfg::VB_BILL_STACKED, 2},
            {"BILL_RETURNED", drvcfg::VB_BILL_RETURNED, 0},
            {"STACKER_OPEN", drvcfg::VB_BILL_STACKER_OPEN, 0},
            {"STACKER_CLOSED", drvcfg::VB_BILL_STACKER_CLOSED, 0},
            {"STACKER_FULL", drvcfg::VB_BILL_STACKER_FULL, 0},
            {"JAM_ACCEPTOR", drvcfg::VB_BILL_JAM_ACCEPTOR, 0},
            {"JAM_STACKER", drvcfg::VB_BILL_JAM_STACKER, 0},
            {"TICKET_ESCROW", drvcfg::VB_TICKET_ESCROW, 1},
            {"TICKET_STACKED", drvcfg::VB_TICKET_STACKED, 3},
            {"TICKET_RETURNED", drvcfg::VB_TICKET_RETURNED, 0},
        };
        for (const Simple& s : kSimple) {
            if (w != s.word) continue;
            intptr_t data1 = 0, data2 = 0;
            if (s.data == 1) data1 = static_cast<intptr_t>(arg(0));
            if (s.data == 2) {
                const int64_t ch = arg(0);
                data1 = ch >= 1 && ch <= 16 ? BillMcid(static_cast<int>(ch)) : 0;
                // A bill escrow from the board's ccTalk validator: already stacked unless held.
                if (w == "BILL_ESCROW") data2 = Hold() ? 0 : 1;
            }
            if (s.data == 3) {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                const std::string& barcode = line.Arg(0);
                const size_t n = std::min(barcode.size(), sizeof mBarcode - 1);
                std::memcpy(mBarcode, barcode.data(), n);
                mBarcode[n] = '\0';
                data1 = reinterpret_cast<intptr_t>(mBarcode);
            }
            Push(Code(s.velto), data1, data2);
            return;
        }
        Logf(LOG_WARN, 0, "%s: unknown line %s dropped", GetName().c_str(), w.c_str());
    }

private:
    // The code at a place of the record.
    int32_t Code(int index) const { return mVelto.codes[index]; }
    int32_t CoinMcid(int ch) const { return mVelto.coinMcids[ch - 1]; }
    int32_t BillMcid(int ch) const { return mVelto.billMcids[ch - 1]; }
    // Under mStatusMutex: the record's hold flag as the board has it now.
    bool HoldLocked() const
    {
        constexpr size_t kHold = offsetof(drvcfg::VeltoSettings, holdInEscrow);
        static_assert(kHold == offsetof(drvcfg::BrexaV6Settings, holdInEscrow), "same place in both blocks");
        return mSettings[kHold] != 0;
    }
    void SendInit()
    {
        std::vector<uint8_t> block;
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            block.assign(mSettings.begin(), mSettings.begin() + static_cast<long>(mSettingsSize));
        }
        Queue(devline::Line{"INIT", {devline::Hex(block)}}, true);
    }

    const drvcfg::VeltoConfig mVelto{};
    const size_t mSettingsSize;
    // Under mStatusMutex.
    std::array<uint8_t, 44> mSettings{};
    std::array<uint8_t, kStatusBytes> mStatus{};
    std::array<int, 2> mPaid{kPaidNotStarted, kPaidNotStarted};
    std::vector<uint8_t> mEeprom;
    char mBarcode[64] = {};
};

// ---- create and destroy ----------------------------------------------------------------------------

namespace {
// The Velto stand-in or the BrexaV6 driver behind a handle (null for the other kind or none).
TVeltoBoard* Velto(BoardHandle h)
{
    return h && h->BoardKind() == TBoardDriver::Kind::Velto ? static_cast<TVeltoBoard*>(h) : nullptr;
}
brexav6::BoardContext* Brexa(BoardHandle h) { return brexav6::FromBoardHandle(h); }
} // namespace

BoardHandle VeltoCreate(const drvcfg::VeltoConfig& config)
{
    auto* driver = new TVeltoBoard(config);
    if (driver->Start(config.port, 0, drvlink::SerialScanList())) return driver;
    delete driver;
    return nullptr;
}

void VeltoDestroy(BoardHandle handle) { delete Velto(handle); }

BoardHandle BrexaV6Create(drvcfg::BrexaV6Config* config) { return brexav6::AsBoardHandle(brexav6::BrexaV6Create(config)); }

void BrexaV6Destroy(BoardHandle handle) { brexav6::BrexaV6Destroy(brexav6::FromBoardHandle(handle)); }

// ---- requests ----------------------------------------------------------------------------------------

namespace {

uint16_t Word(const std::vector<uint8_t>& d, size_t at)
{
    return d.size() >= at + 2 ? static_cast<uint16_t>(d[at] | (d[at + 1] << 8)) : 0;
}
uint8_t Byte(const std::vector<uint8_t>& d, size_t at) { return d.size() > at ? d[at] : 0; }

// A request of the generic list on the BrexaV6 driver's own functions.
int BrexaRequest(brexav6::BoardContext* b, int command, const std::vector<uint8_t>& d)
{
    using namespace brexav6;
    switch (command) {
    case CMD_BILL_STACK: return StackBill(b);
    case CMD_BILL_RETURN: return ReturnBill(b);
    case CMD_BILL_DISPENSE_BILLS: return DispenseBills(b, Byte(d, 0));
    case CMD_BILL_DISPENSE_EMERGENCY_STOP: return StopDispense(b);
    case CMD_BILL_EMPTY_STORE_TO_CASHBOX: return EmptyBillStoreToCashbox(b);
    case CMD_H1_RESET: case CMD_H2_RESET: return ResetHopperPayout(b, command == CMD_H1_RESET ? 1 : 2, 0);
    case CMD_H1_UnPAY: case CMD_H2_UnPAY: return ResetHopperPayout(b, command == CMD_H1_UnPAY ? 1 : 2, Word(d, 0));
    case CMD_H1_RESUME: case CMD_H2_RESUME: return ResumeHopper(b, command == CMD_H1_RESUME ? 1 : 2);
    case CMD_H1_REFIL: case CMD_H2_REFIL: return RefillHopper(b, command == CMD_H1_REFIL ? 1 : 2, Word(d, 0));
    case CMD_H1_SET_STOCK: case CMD_H2_SET_STOCK:
        return SetHopperStock(b, command == CMD_H1_SET_STOCK ? 1 : 2, Word(d, 0));
    case CMD_H1_PAY: case CMD_H2_PAY: return HopperPay(b, command == CMD_H1_PAY ? 1 : 2, Word(d, 0));
    case CMD_H1_TEST_PAY: case CMD_H2_TEST_PAY: return HopperTestPay(b, command == CMD_H1_TEST_PAY ? 1 : 2, Word(d, 0));
    case CMD_EXT_EEPROM_POLL: return ExternalEEPROMPoll(b, Byte(d, 0));
    case CMD_EXT_EEPROM_WRITE:
        if (d.size() < 3 || d.size() - 3 < d[2]) return -1;
        return ExternalEEPROMWrite(b, Word(d, 0), d.data() + 3, d[2]);
    case CMD_EXT_EEPROM_READ: return ExternalEEPROMRead(b, Word(d, 0), Byte(d, 2));
    case CMD_COIN_ACC_ENABLE: return EnableCoinAcceptor(b);
    case CMD_COIN_ACC_DISABLE: return DisableCoinAcceptor(b);
    case CMD_MAX_PWM_SET: return SetMaxPWM(b, Byte(d, 0), Byte(d, 1), Byte(d, 2));
    case CMD_INC_CNT: return IncrementCounter(b, Byte(d, 0), Word(d, 1));
    case CMD_CLR_CNT: return ClearCounter(b, Byte(d, 0));
    default: return -1;
    }
}

} // namespace

int Request(BoardHandle handle, int command, const std::vector<uint8_t>& data)
{
    if (brexav6::BoardContext* b = Brexa(handle)) return BrexaRequest(b, command, data);
    TVeltoBoard* v = Velto(handle);
    return v ? v->Send(command, data) : -1;
}

int SetLights(BoardHandle handle, int lampCode)
{
    if (brexav6::BoardContext* b = Brexa(handle)) {
        const uint32_t entry = static_cast<uint32_t>(lampCode);
        return brexav6::SetButtonLights(b, &entry, 1);
    }
    TVeltoBoard* v = Velto(handle);
    if (!v) return -1;
    const int r = v->Send(CMD_LIGHTS_SET, {static_cast<uint8_t>(lampCode & 0xFF)});
    return r == -3 ? 0 : r;
}

int SetSemaphore(BoardHandle handle, int red, int green, int blue, int a, int b, int c)
{
    TVeltoBoard* v = Velto(handle);
    if (!v) return -1;
    const auto bits = static_cast<uint8_t>((red ? 4 : 0) | (green ? 2 : 0) | (blue ? 1 : 0));
    const int r = v->Send(CMD_SEMAPHORE_SET, {7, bits, static_cast<uint8_t>(c), static_cast<uint8_t>(b),
                                              static_cast<uint8_t>(a)});
    return r == -3 ? 253 : r;
}

int SendLightTable(BoardHandle handle, int command, const devices::LightTable& table)
{
    brexav6::BoardContext* b = Brexa(handle);
    if (!b) return -1;
    switch (command) {
    case CMD_ILLUMINATION_SLIDE_SET: return brexav6::SetIlluminationSlides(b, table.data());
    case CMD_SEMAPHORE_SLIDE_SET: return brexav6::SetSemaphoreSlides(b, table.data());
    case CMD_BTN_PWM_SLIDE_SET: return brexav6::SetButtonPWMSlides(b, table.data());
    default: return -1;
    }
}

int IncCounter(BoardHandle handle, int index, int count)
{
    if (index < 0 || index > 7 || count < 1 || count > 65535) return -1;
    if (brexav6::BoardContext* b = Brexa(handle))
        return brexav6::IncrementCounter(b, static_cast<uint16_t>(index), static_cast<uint16_t>(count));
    TVeltoBoard* v = Velto(handle);
    if (!v) return -1;
    return v->Send(CMD_INC_CNT, {static_cast<uint8_t>(index), static_cast<uint8_t>(count & 0xFF),
                                 static_cast<uint8_t>(count >> 8)});
}

int ClearCounter(BoardHandle handle, int index)
{
    if (index < 0 || index > 7) return -1;
    if (brexav6::BoardContext* b = Brexa(handle)) return brexav6::ClearCounter(b, static_cast<uint8_t>(index));
    TVeltoBoard* v = Velto(handle);
    return v ? v->Send(CMD_CLR_CNT, {static_cast<uint8_t>(index)}) : -1;
}

int GetBoardSettings(BoardHandle handle, void* block)
{
    if (!block) return -1;
    if (brexav6::BoardContext* b = Brexa(handle))
        return brexav6::GetBoardInitConfig(b, static_cast<brexav6::BoardInitConfig*>(block));
    TVeltoBoard* v = Velto(handle);
    return v ? v->GetSettings(block) : -1;
}
int SetBoardSettings(BoardHandle handle, const void* block)
{
    if (!block) return -1;
    if (brexav6::BoardContext* b = Brexa(handle))
        return brexav6::SetBoardInitConfig(b, static_cast<const brexav6::BoardInitConfig*>(block));
    TVeltoBoard* v = Velto(handle);
    return v ? v->SetSettings(block) : -1;
}
size_t BoardSettingsSize(BoardHandle handle)
{
    if (Brexa(handle)) return sizeof(brexav6::BoardInitConfig);
    TVeltoBoard* v = Velto(handle);
    return v ? v->SettingsSize() : 0;
}

// ---- status ------------------------------------------------------------------------------------------

namespace {
bool Bit(BoardHandle h, size_t at, int bit)
{
    TVeltoBoard* v = Velto(h);
    return v && (v->Byte(at) & (1 << bit)) != 0;
}
int VeltoByte(BoardHandle h, size_t at)
{
    TVeltoBoard* v = Velto(h);
    return v ? v->Byte(at) : 0;
}
int HopperIndex(int hopper) { return hopper == 1 ? 0 : 1; }
} // namespace

// Each getter asks the BrexaV6 driver's getter, or reads the Velto stand-in's status bytes.
#define BOARD_GETTER(type, name, brexaCall, veltoExpr) \
    type name(BoardHandle h)                           \
    {                                                  \
        if (brexav6::BoardContext* b = Brexa(h)) return brexaCall;  \
        return veltoExpr;                              \
    }
#define BOARD_HOPPER_GETTER(type, name, brexaCall, veltoExpr) \
    type name(BoardHandle h, int hopper)                      \
    {                                                         \
        if (brexav6::BoardContext* b = Brexa(h)) return brexaCall;  \
        return veltoExpr;                                     \
    }

BOARD_GETTER(bool, IsLinkUp, brexav6::IsBoardConnected(b) != 0, Velto(h) && Velto(h)->IsLinkUp())
BOARD_GETTER(bool, IsCoinAcceptorOnline, brexav6::IsCoinAcceptorConnected(b) != 0, Bit(h, 18, 0))
BOARD_HOPPER_GETTER(bool, IsHopperOnline, brexav6::IsHopperConnected(b, hopper) != 0, Bit(h, 18, 1 + HopperIndex(hopper)))
BOARD_GETTER(bool, IsBillValidatorOnline, brexav6::IsBillValidatorConnected(b) != 0, Bit(h, 18, 3))
BOARD_GETTER(bool, IsRecyclerOnline, brexav6::IsBillRecyclerConnected(b) != 0, Bit(h, 18, 4))
BOARD_HOPPER_GETTER(bool, IsHopperFull, brexav6::GetHopperFlagA(b, hopper) != 0, Bit(h, 0, 2 + HopperIndex(hopper)))
BOARD_HOPPER_GETTER(bool, IsHopperError, brexav6::GetHopperErrorPending(b, hopper) != 0, Bit(h, 0, 4 + HopperIndex(hopper)))
BOARD_HOPPER_GETTER(bool, IsHopperLow, brexav6::GetHopperFlagB(b, hopper) != 0, Bit(h, 12, 5 + HopperIndex(hopper)))
BOARD_GETTER(bool, GetFlag6, brexav6::GetStatusFlag6(b) != 0, !Velto(h) || Bit(h, 0, 6))
BOARD_HOPPER_GETTER(int, GetHopperUnpaid, brexav6::GetHopperCoinsToGive(b, hopper),
                    Velto(h) ? Velto(h)->Word(hopper == 1 ? 4 : 8, false) : 0)
BOARD_HOPPER_GETTER(int, GetHopperStock, brexav6::GetHopperSignedCount(b, hopper),
                    Velto(h) ? Velto(h)->Word(hopper == 1 ? 6 : 10, true) : 0)
BOARD_HOPPER_GETTER(int, GetHopperPaid, brexav6::GetHopperCoinsPaid(b, hopper), Velto(h) ? Velto(h)->Paid(hopper) : 0)
BOARD_GETTER(bool, IsExternalMemoryPresent, brexav6::IsExternalEEPROMConnected(b),
             Velto(h) && Velto(h)->IsLinkUp() && Bit(h, 12, 2))
BOARD_GETTER(bool, IsRecyclerFull, brexav6::GetBillRecyclerFlag1(b) != 0, Bit(h, 23, 1))
BOARD_GETTER(bool, IsRecyclerLow, brexav6::GetBillRecyclerFlag0(b) != 0, Bit(h, 23, 0))
BOARD_GETTER(bool, IsRecyclerPaying, brexav6::GetBillRecyclerFlag2(b) != 0, Bit(h, 23, 2))
BOARD_GETTER(int, GetRecyclerBills, brexav6::GetBillRecyclerByte24(b), VeltoByte(h, 24))
BOARD_GETTER(int, GetBillRecyclerBillsPayoutRemain, brexav6::GetBillRecyclerBillsPayoutRemain(b), VeltoByte(h, 25))
BOARD_GETTER(int, GetRecyclerPaidOut, brexav6::GetBillRecyclerBillsPaidOut(b), VeltoByte(h, 26))
BOARD_GETTER(int, GetBillRecyclerBillsUnableToPay, brexav6::GetBillRecyclerBillsUnableToPay(b), VeltoByte(h, 27))
BOARD_GETTER(int, GetRecyclerCount5, brexav6::GetBillRecyclerByte28(b), VeltoByte(h, 28))
BOARD_GETTER(int, GetRecyclerStoreToStack, brexav6::GetBillRecyclerStoreToStack(b), VeltoByte(h, 29))
BOARD_GETTER(bool, IsBoardConnected, brexav6::IsBoardConnected(b) != 0, VeltoByte(h, 13) != 0)
BOARD_GETTER(int, GetDoorInputs, brexav6::GetDoorSwitches(b), 0)
#undef BOARD_GETTER
#undef BOARD_HOPPER_GETTER

bool GetHoldInEscrow(BoardHandle h)
{
    if (brexav6::BoardContext* b = Brexa(h)) {
        brexav6::BoardInitConfig config;
        return brexav6::GetBoardInitConfig(b, &config) == 0 && config.holdInEscrow != 0;
    }
    return Velto(h) && Velto(h)->Hold();
}

int GetExternalMemoryData(BoardHandle h, uint8_t* buffer, size_t size)
{
    if (!buffer) return 0;
    if (brexav6::BoardContext* b = Brexa(h))
        return std::max(0, brexav6::GetExternalEEPROMData(b, buffer, static_cast<uint8_t>(std::min<size_t>(size, 255))));
    TVeltoBoard* v = Velto(h);
    return v ? v->EepromData(buffer, size) : 0;
}

bool IsBrexaV6(BoardHandle h) { return Brexa(h) != nullptr; }
int GetInputBesideDoors(BoardHandle h)
{
    brexav6::BoardContext* b = Brexa(h);
    return b ? brexav6::GetAuxSwitch(b) : 0;
}
int GetFurtherInputs(BoardHandle h)
{
    brexav6::BoardContext* b = Brexa(h);
    return b ? brexav6::GetButtonInputs(b) : 0;
}
int GetMeasurement(BoardHandle h, int which)
{
    brexav6::BoardContext* b = Brexa(h);
    if (!b) return -111;
    switch (which) {
    case 0: return static_cast<int>(std::lround(brexav6::GetBoardTemperature(b) * 100));
    case 1: return static_cast<int>(std::lround(brexav6::GetBoardVoltage12V(b) * 10));
    case 2: return static_cast<int>(std::lround(brexav6::GetBoardVoltage5V(b) * 10));
    default: return 0;
    }
}

} // namespace board
