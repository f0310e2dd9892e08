#include "drv/board/CoinBoard.h"

#include "drv/link/TLineDriver.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/devices/DeviceEvent.h"

#include <algorithm>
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

class TBoardDriver : public drvlink::TLineDriver {
public:
    // Velto: the record is copied. BrexaV6: the record is kept and its codes read at every push.
    explicit TBoardDriver(const drvcfg::VeltoConfig& config)
        : TLineDriver("VELTO", "VELTO"), mVelto(config), mBrexa(nullptr), mSettingsSize(sizeof(drvcfg::VeltoSettings))
    {
        std::memcpy(mSettings.data(), &config.settings, mSettingsSize);
    }
    explicit TBoardDriver(drvcfg::BrexaV6Config* config)
        : TLineDriver("BREXAV6", "BREXAV6"), mBrexa(config), mSettingsSize(sizeof(drvcfg::BrexaV6Settings))
    {
        std::memcpy(mSettings.data(), &config->settings, mSettingsSize);
    }
    ~TBoardDriver() override { Stop(); }

    bool IsBrexa() const { return mBrexa != nullptr; }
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
        Push(Code(IsBrexa() ? int(drvcfg::BX_COMM_OK) : int(drvcfg::VB_COMM_OK)));
    }
    void OnLinkDown() override { Push(Code(IsBrexa() ? int(drvcfg::BX_COMM_LOST) : int(drvcfg::VB_COMM_LOST))); }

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
                if (errorRise[h]) Push(Code(Ev(drvcfg::VB_EMPTY, drvcfg::BX_EMPTY)), h + 1, 1);
            return;
        }
        if (w == "COIN") {
            const int64_t ch = arg(0);
            Push(Code(Ev(drvcfg::VB_COIN, drvcfg::BX_COIN)), ch >= 1 && ch <= 8 ? CoinMcid(static_cast<int>(ch)) : 0, 1);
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
            if (w == "PAYING") Push(Code(Ev(drvcfg::VB_PAYING, drvcfg::BX_PAYING)), device, count);
            else if (w == "PAID") Push(Code(Ev(drvcfg::VB_PIECES_PAID, drvcfg::BX_PIECES_PAID)), device, count);
            else if (w == "DONE") Push(Code(Ev(drvcfg::VB_PAY_DONE, drvcfg::BX_PAY_DONE)), device, 0);
            else Push(Code(Ev(drvcfg::VB_EMPTY, drvcfg::BX_EMPTY)), device, device == 3 ? 0 : 1);
            return;
        }
        if (w == "EEPROM_DATA") {
            const std::optional<std::vector<uint8_t>> bytes = devline::ParseHex(line.Arg(0));
            {
                std::lock_guard<std::mutex> lock(mStatusMutex);
                mEeprom = bytes.value_or(std::vector<uint8_t>());
                if (mEeprom.size() > kMaxEepromBytes) mEeprom.resize(kMaxEepromBytes);
            }
            Push(Code(Ev(drvcfg::VB_EEPROM_DATA, drvcfg::BX_EEPROM_DATA)));
            return;
        }
        if (w == "INPUT") {
            // Input n of the coin board (key value 0x20000 + ((n + 5) << 3) + 1 or 2); the BrexaV6
            // board's inputs carry their own number.
            const int64_t n = arg(0);
            const int state = arg(1) != 0 ? 2 : 1;
            const int64_t key = 0x20000 + ((IsBrexa() ? n : n + 5) << 3) + state;
            Push(Code(Ev(drvcfg::VB_INPUT, drvcfg::BX_INPUT)), static_cast<intptr_t>(key),
                 static_cast<intptr_t>(std::time(nullptr)));
            return;
        }
        struct Simple {
            const char* word;
            int velto;
            int brexa;
            int data;   // 0 none, 1 the number argument, 2 bill MCID, 3 barcode text
        };
        static constexpr Simple kSimple[] = {
            {"EEPROM_GONE", drvcfg::VB_EEPROM_GONE, drvcfg::BX_EEPROM_GONE, 0},
            {"POWER_RESET", drvcfg::VB_POWER_RESET, drvcfg::BX_POWER_RESET, 0},
            {"EEPROM_ERROR", drvcfg::VB_EEPROM_ERROR, drvcfg::BX_EEPROM_ERROR, 0},
            {"CCTALK_UP", drvcfg::VB_CCTALK_UP, drvcfg::BX_CCTALK_UP, 1},
            {"CCTALK_DOWN", drvcfg::VB_CCTALK_DOWN, drvcfg::BX_CCTALK_DOWN, 1},
            {"BILL_ESCROW", drvcfg::VB_BILL_ESCROW, drvcfg::BX_BILL_ESCROW, 2},
            {"BILL_STACKED", drvcfg::VB_BILL_STACKED, drvcfg::BX_BILL_STACKED, 2},
            {"BILL_RETURNED", drvcfg::VB_BILL_RETURNED, drvcfg::BX_BILL_RETURNED, 0},
            {"STACKER_OPEN", drvcfg::VB_BILL_STACKER_OPEN, drvcfg::BX_BILL_STACKER_OPEN, 0},
            {"STACKER_CLOSED", drvcfg::VB_BILL_STACKER_CLOSED, drvcfg::BX_BILL_STACKER_CLOSED, 0},
            {"STACKER_FULL", drvcfg::VB_BILL_STACKER_FULL, drvcfg::BX_BILL_STACKER_FULL, 0},
            {"JAM_ACCEPTOR", drvcfg::VB_BILL_JAM_ACCEPTOR, drvcfg::BX_BILL_JAM_ACCEPTOR, 0},
            {"JAM_STACKER", drvcfg::VB_BILL_JAM_STACKER, drvcfg::BX_BILL_JAM_STACKER, 0},
            {"TICKET_ESCROW", drvcfg::VB_TICKET_ESCROW, drvcfg::BX_TICKET_ESCROW, 1},
            {"TICKET_STACKED", drvcfg::VB_TICKET_STACKED, drvcfg::BX_TICKET_BARCODE, 3},
            {"TICKET_RETURNED", drvcfg::VB_TICKET_RETURNED, drvcfg::BX_TICKET_RETURNED, 0},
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
            Push(Code(IsBrexa() ? s.brexa : s.velto), data1, data2);
            return;
        }
        Logf(LOG_WARN, 0, "%s: unknown line %s dropped", GetName().c_str(), w.c_str());
    }

private:
    int Ev(int velto, int brexa) const { return IsBrexa() ? brexa : velto; }
    // The code at a place of the record (the BrexaV6 board's record is read at every push).
    int32_t Code(int index) const { return IsBrexa() ? mBrexa->codes[index] : mVelto.codes[index]; }
    int32_t CoinMcid(int ch) const { return IsBrexa() ? mBrexa->coinMcids[ch - 1] : mVelto.coinMcids[ch - 1]; }
    int32_t BillMcid(int ch) const { return IsBrexa() ? mBrexa->billMcids[ch - 1] : mVelto.billMcids[ch - 1]; }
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
    drvcfg::BrexaV6Config* const mBrexa;
    const size_t mSettingsSize;
    // Under mStatusMutex.
    std::array<uint8_t, 44> mSettings{};
    std::array<uint8_t, kStatusBytes> mStatus{};
    std::array<int, 2> mPaid{kPaidNotStarted, kPaidNotStarted};
    std::vector<uint8_t> mEeprom;
    char mBarcode[64] = {};
};

// ---- create and destroy ----------------------------------------------------------------------------

BoardHandle VeltoCreate(const drvcfg::VeltoConfig& config)
{
    auto* driver = new TBoardDriver(config);
    if (driver->Start(config.port, 0, drvlink::SerialScanList())) return driver;
    delete driver;
    return nullptr;
}

void VeltoDestroy(BoardHandle handle) { delete handle; }

BoardHandle BrexaV6Create(drvcfg::BrexaV6Config* config)
{
    if (!config) return nullptr;
    static const std::vector<std::string> kScan = {"/dev/ttyUSB3", "/dev/ttyUSB4", "/dev/ttyUSB5",
                                                   "/dev/ttyUSB6", "/dev/ttyUSB7", "/dev/ttyUSB2"};
    auto* driver = new TBoardDriver(config);
    if (!driver->Start(config->port, 0, kScan)) {
        delete driver;
        return nullptr;
    }
    if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current())
        params->CreateParam("BREXAV6_PORT", driver->GetPort(), 1, "", "");
    return driver;
}

void BrexaV6Destroy(BoardHandle handle)
{
    if (!handle) return;
    Logf(LOG_INFO, 0, "%s: Waiting for thread to finish.", handle->GetName().c_str());
    delete handle;
    Logf(LOG_INFO, 0, "BREXAV6: Thread terminated.");
}

// ---- requests ----------------------------------------------------------------------------------------

int Request(BoardHandle handle, int command, const std::vector<uint8_t>& data)
{
    return handle ? handle->Send(command, data) : -1;
}

int SetLights(BoardHandle handle, int lampCode)
{
    if (!handle) return -1;
    const int r = handle->Send(CMD_LIGHTS_SET, {static_cast<uint8_t>(lampCode & 0xFF)});
    return r == -3 ? 0 : r;
}

int SetSemaphore(BoardHandle handle, int red, int green, int blue, int a, int b, int c)
{
    if (!handle) return -1;
    const auto bits = static_cast<uint8_t>((red ? 4 : 0) | (green ? 2 : 0) | (blue ? 1 : 0));
    const int r = handle->Send(CMD_SEMAPHORE_SET, {7, bits, static_cast<uint8_t>(c), static_cast<uint8_t>(b),
                                                   static_cast<uint8_t>(a)});
    return r == -3 ? 253 : r;
}

int SendLightTable(BoardHandle handle, int command, const devices::LightTable& table)
{
    size_t maxSteps = 0;
    switch (command) {
    case CMD_ILLUMINATION_SLIDE_SET: maxSteps = 20; break;
    case CMD_SEMAPHORE_SLIDE_SET: maxSteps = 10; break;
    case CMD_BTN_PWM_SLIDE_SET: maxSteps = 5; break;
    default: return -1;
    }
    std::vector<uint8_t> data;
    for (size_t i = 0; i < maxSteps; ++i) {
        devices::LightStep step = table[i];
        if (command == CMD_BTN_PWM_SLIDE_SET) step.red = step.green = 0;
        const uint8_t bytes[6] = {step.red, step.green, step.blue, step.time, step.slide, step.extra};
        data.insert(data.end(), bytes, bytes + 6);
        if (step.IsLast()) break;
    }
    return Request(handle, command, data);
}

int IncCounter(BoardHandle handle, int index, int count)
{
    if (!handle || index < 0 || index > 7 || count < 1 || count > 65535) return -1;
    return handle->Send(CMD_INC_CNT, {static_cast<uint8_t>(index), static_cast<uint8_t>(count & 0xFF),
                                      static_cast<uint8_t>(count >> 8)});
}

int ClearCounter(BoardHandle handle, int index)
{
    if (!handle || index < 0 || index > 7) return -1;
    return handle->Send(CMD_CLR_CNT, {static_cast<uint8_t>(index)});
}

int GetBoardSettings(BoardHandle handle, void* block) { return handle && block ? handle->GetSettings(block) : -1; }
int SetBoardSettings(BoardHandle handle, const void* block) { return handle && block ? handle->SetSettings(block) : -1; }
size_t BoardSettingsSize(BoardHandle handle) { return handle ? handle->SettingsSize() : 0; }

// ---- status ------------------------------------------------------------------------------------------

namespace {
bool Bit(BoardHandle h, size_t at, int bit) { return h && (h->Byte(at) & (1 << bit)) != 0; }
int HopperIndex(int hopper) { return hopper == 1 ? 0 : 1; }
} // namespace

bool IsLinkUp(BoardHandle h) { return h && h->IsLinkUp(); }
bool IsCoinAcceptorOnline(BoardHandle h) { return Bit(h, 18, 0); }
bool IsHopperOnline(BoardHandle h, int hopper) { return Bit(h, 18, 1 + HopperIndex(hopper)); }
bool IsBillValidatorOnline(BoardHandle h) { return Bit(h, 18, 3); }
bool IsRecyclerOnline(BoardHandle h) { return Bit(h, 18, 4); }
bool IsHopperFull(BoardHandle h, int hopper) { return Bit(h, 0, 2 + HopperIndex(hopper)); }
bool IsHopperError(BoardHandle h, int hopper) { return Bit(h, 0, 4 + HopperIndex(hopper)); }
bool IsHopperLow(BoardHandle h, int hopper) { return Bit(h, 12, 5 + HopperIndex(hopper)); }
bool GetFlag6(BoardHandle h) { return !h || Bit(h, 0, 6); }
int GetHopperUnpaid(BoardHandle h, int hopper) { return h ? h->Word(hopper == 1 ? 4 : 8, false) : 0; }
int GetHopperStock(BoardHandle h, int hopper) { return h ? h->Word(hopper == 1 ? 6 : 10, true) : 0; }
int GetHopperPaid(BoardHandle h, int hopper) { return h ? h->Paid(hopper) : 0; }
bool IsExternalMemoryPresent(BoardHandle h) { return h && h->IsLinkUp() && Bit(h, 12, 2); }
bool IsRecyclerFull(BoardHandle h) { return Bit(h, 23, 1); }
bool IsRecyclerLow(BoardHandle h) { return Bit(h, 23, 0); }
bool IsRecyclerPaying(BoardHandle h) { return Bit(h, 23, 2); }
int GetRecyclerBills(BoardHandle h) { return h ? h->Byte(24) : 0; }
int GetBillRecyclerBillsPayoutRemain(BoardHandle h) { return h ? h->Byte(25) : 0; }
int GetRecyclerPaidOut(BoardHandle h) { return h ? h->Byte(26) : 0; }
int GetBillRecyclerBillsUnableToPay(BoardHandle h) { return h ? h->Byte(27) : 0; }
int GetRecyclerCount5(BoardHandle h) { return h ? h->Byte(28) : 0; }
int GetRecyclerStoreToStack(BoardHandle h) { return h ? h->Byte(29) : 0; }
bool GetHoldInEscrow(BoardHandle h) { return h && h->Hold(); }
int GetExternalMemoryData(BoardHandle h, uint8_t* buffer, size_t size)
{
    return h && buffer ? h->EepromData(buffer, size) : 0;
}
bool IsBoardConnected(BoardHandle h) { return h && h->Byte(h->IsBrexa() ? 15 : 13) != 0; }
bool IsBrexaV6(BoardHandle h) { return h && h->IsBrexa(); }
int GetDoorInputs(BoardHandle h) { return h && h->IsBrexa() ? h->Byte(16) & 0x0F : 0; }
int GetInputBesideDoors(BoardHandle h) { return h && h->IsBrexa() ? (h->Byte(16) >> 4) & 1 : 0; }
int GetFurtherInputs(BoardHandle h) { return h && h->IsBrexa() ? h->Byte(17) : 0; }
int GetMeasurement(BoardHandle h, int which)
{
    static constexpr size_t kAt[] = {19, 21, 30};
    if (!h || !h->IsBrexa()) return -111;
    return which >= 0 && which < 3 ? h->Word(kAt[which], true) : 0;
}

} // namespace board
