#pragma once
// The money acceptor module "MoneyAcceptor1": it owns the drivers of the station's money devices
// (one ticket printer, one bill validator, one coin board with its coin acceptor, two hoppers and,
// behind the board, a ccTalk bill validator or recycler) and is the one object through which the
// station commands and asks them. The system devices module loads it.
//
// Load finds its modules, adds the "Peripherials" lock group, resets the device status files, then
// chooses and creates the drivers from the device type parameters in one database task (the caller
// waits), registers the money-device parameters, adds the poll and escrow-return tasks and the
// action handlers and switches the acceptors on.
//
// Each device's model is resolved once at load into a kind kept beside its handle, and every
// operation dispatches on that kind (a type with several model bits loads the first model the loader
// tests and is then handled as that model everywhere).
//
// Threads: Load on the system load's thread, the device loading on the DB thread while Load waits;
// Ioctl, the tasks and the action handlers on the main thread. The operations run on their caller's
// thread; every device value is read under its driver's status lock and every request is queued
// under its driver's queue lock. Unload destroys the validator, the printer and the Velto board.
#include "game/devices/TMoneyAcceptor.h"

#include "drv/link/DriverConfig.h"
#include "game/devices/DeviceEvent.h"
#include "game/devices/CabinetLights.h"
#include "game/credit/JoinedWork.h"
#include "game/credit/MoneyParts.h"

#include <array>
#include <chrono>
#include <thread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TLocks;
class IAttendantLedger;
class MoneyUnitBooker;
namespace credit {
struct TakenUnit;
}
class TGameDBSrv;
namespace wsfwk_sdl2 {
class TAppParam;
class TTimedTaskHandler;
}
namespace validator {
class TBillValidatorDriver;
}
namespace ticketdrv {
class TicketPrinter;
}
namespace board {
class TBoardDriver;
}

class TCabinetMoneyAcceptor : public TMoneyAcceptor {
public:
    enum class BillKind { None, Id003, Ict, Mei, Ssp, Bscp };
    enum class CoinKind { None, Velto, BrexaV6 };
    enum class PrinterKind { None, Ithaca950, Gen2 };

    // Station lock ids of the module.
    enum : uint32_t {
        LOCK_PERIPHERIALS = 6000, LOCK_GROUP_BILL = 5, LOCK_GROUP_COIN = 11, LOCK_GROUP_TICKET = 12,
        LOCK_HOPPER_PAYOUT = 7, LOCK_HOPPER_ERROR = 10, LOCK_EXTERNAL_MEMORY = 8, LOCK_CARD_READER = 13,
        LOCK_BILL_STACKER_OPEN = 5001, LOCK_BILL_COMM_FAILED = 5008, LOCK_COIN_COMM_ERROR = 11002,
        LOCK_TICKET_PRINTING = 12007, LOCK_TICKET_COMM_ERROR = 12006,
        // A record of the money journal could not be read: the attendant checks the cash box.
        LOCK_MONEY_RECORD_DAMAGED = 6001,
    };
    // Meters of the money the devices pay out, in credits: coins by the hoppers, bills by the recycler.
    enum : int32_t { METER_COINS_OUT = 401, METER_BILLS_OUT = 324 };

    TCabinetMoneyAcceptor();
    ~TCabinetMoneyAcceptor() override;

    // ---- module --------------------------------------------------------------------------------
    // 0 when loaded; -1 when "DBManager1", "GameClient1" or "CounterSystem1" is missing (then
    // nothing else is done). The start data is not used.
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    // Main thread, every second (the task "TMoneyAcceptor::Poll, 1000").
    int32_t Poll() override;
    int32_t Ioctl(uint32_t code, uint64_t data) override;
    // Switch the loaded acceptors on and off.
    void OnEnable() override;
    void OnDisable() override;

    // ---- the game core's interface -----------------------------------------------------------
    bool HasHopper(int32_t hopper) override { return IsHopperOnline(hopper); }
    bool HasRecycler() override { return IsRecyclerOnline(); }
    // The value in cents of one coin (hoppers 1, 2) or bill (recycler 3) of the device; 0 otherwise.
    int64_t GetPayoutUnitValue(int32_t device) override;

    // ---- presence and online checks -------------------------------------------------------------
    bool HasPayinDevice() const override;
    bool HasTicketPrinter() const override;
    bool HasCoinBoard() const override;
    virtual bool IsCoinBoardOnline() const;
    virtual bool IsCoinAcceptorOnline() const;
    virtual bool IsHopperOnline(int hopper) const;
    virtual bool IsBillAcceptorOnline() const;
    virtual bool IsRecyclerOnline() const;
    bool HasBillRecycler() const override { return IsRecyclerOnline(); }

    // ---- payout (main thread) ------------------------------------------------------------------
    // The handler of "HOPER_CashoutButtonPressed" (value: credits): pays the whole currency units
    // of the credits through the devices; the cents and whatever the devices cannot pay stay credit.
    virtual void PayCredits(const std::string& name, void* value, void* owner);
    // Orders a payout of amount cents over the recycler (first, at most 255 bills) and the hoppers
    // (the larger coin first). The cents the devices will not pay (>= 0) when ordered; 0 for an
    // amount <= 0; -1 no board, board offline or no device online, -2 no device configured, -4 a
    // rest without allowRemainder, -5 nothing to pay by the devices (these four start a handpay
    // of the whole cash-out amount).
    virtual int PayViaHopper(int64_t amount, bool ignoreStock, bool allowRemainder);
    // What each device would pay of amount cents (hopper 1, hopper 2, recycler) and the rest.
    struct PayoutSplit {
        std::array<int64_t, 3> count{};
        int64_t rest = 0;
    };
    PayoutSplit SplitPayout(int64_t amount, bool ignoreStock) const;
    // Cancels the device's unpaid rest and hands its value to the attendant's handpay (the
    // credits given back, the device's meter taken off in one transaction): 0 started or nothing
    // unpaid, -1 the device did not clear its count within 5000 checks 1 ms apart, or the ledger
    // refused.
    int DoHandpayForValueNotPaidByHopper(int32_t device) override;
    // The pause between two of those checks (tests make it free).
    void SetPayoutClearPause(std::function<void(unsigned)> pause) { mPayoutClearPause = std::move(pause); }

    // ---- tickets (any thread) -------------------------------------------------------------------
    // true when the printer took the ticket (TicketTexts: TMoneyAcceptor); a real ticket (not
    // testPrint) is then remembered in the "TICKET_P_..." parameters of the station (the caller
    // waits for the database).
    bool PrintTicket(TicketTexts texts, bool testPrint) override;
    // Prints the remembered ticket again, its title marked " (DUPLICATE)" once: 0 printed, 1 the
    // printer refused it or the remembered value is malformed, -3 no ticket was ever tried.
    int ReprintLastTicket() override;
    // The value in words of a value text "EUR 12.50" ("TWELVE EURO AND FIFTY CENTS"); empty for
    // a text of another form.
    static std::string TicketValueInWords(const std::string& value);
    bool IsTicketHeadUp() const override;
    bool IsTicketChassisOpen() const override;
    bool IsTicketPaperLow() const override;
    bool IsTicketPaperLoaded() const override;
    bool TakeTicketPrinted() override;
    bool IsTicketPrinterBusy() const override;
    bool IsTicketPaperJam() const override;
    std::string GetLastTicket() const override;
    std::string GetPrinterStatusText() const override;
    // Only the validator's and the coin acceptor's locks set: they take money in and play no part
    // in a payout.
    bool LocksSparePayout(const TLocks& locks) const override;
    // The bill acceptor's status text (a copy; main thread, where the status is written).
    std::string GetStatusText() const override { return mBillStatus; }

    // ---- escrow (any thread: from another thread the work is handed to the main thread) --------
    // The player confirms the bill in escrow (the play button): books and stacks it. 0.
    virtual int32_t ConfirmEscrow();
    virtual bool IsBillInEscrow() const { return mBillInEscrow != 0; }
    // Books the bill as a pending pay-in and stacks it, or returns it when the ledger refuses it.
    void AcceptEscrowBill(int32_t mcid, bool stacked);
    // true when the request was handed to a driver.
    bool StackItem() override;
    bool ReturnItem() override;

    // ---- bill recycler behind the board ------------------------------------------------------
    virtual bool IsRecyclerFull() const;
    virtual bool IsRecyclerLow() const;
    virtual bool IsRecyclerPaying() const;
    virtual int GetRecyclerBillCount() const;
    int GetRecyclerBillsAvailable() const override { return GetRecyclerBillCount(); }
    int GetRecyclerPayoutRemain() const override;
    int GetRecyclerPaidOut() const override;
    int GetRecyclerUnableToPay() const override;
    virtual int GetRecyclerCount5() const;
    int GetRecyclerStoreToStack() const override;
    // true when the board did not take the request (refused it, its link down, its bill validator
    // offline), false when it was queued; false without a board or with a serial validator, which
    // have no recycler to send it to.
    virtual bool DispenseBills(int count);
    // true when the board refused the request, false when it was queued (or nothing was sent).
    virtual bool StopDispense();
    bool EmptyRecyclerToCashbox() override;

    // ---- hoppers and payout devices (1 hopper 1, 2 hopper 2, 3 recycler) -------------------------
    // 0 when handed to the board, -1 without a board or for a device the command does not serve.
    int ResetPayout(int device, int count) override;
    int ResumePayout(int device) override;
    int RefillHopper(int count, int device) override;
    int SetHopperStock(int count, int device) override;
    virtual int PayDevice(int count, int device);
    int TestPayHopper(int count, int device) override;
    bool IsStockFull(int device) const override;
    bool IsStockLow(int device) const override;
    bool HasPayoutError(int device) const override;
    // Coins or bills of the current payout the device has not paid; a recycler count the board does
    // not know (255) counts as 0.
    int64_t GetUnableToPay(int32_t device) const override;
    // The player screen's payout box: true while the device reports a payout error.
    virtual bool IsPayoutStalled(int32_t device) const { return HasPayoutError(device); }
    // Coins or bills paid in the current payout; never below 0.
    int64_t GetPaidOut(int32_t device) const override;
    int GetHopperStock(int hopper) const override;
    virtual bool GetCoinBoardFlag6() const;

    // ---- external memory on the coin board -------------------------------------------------------
    virtual int ExternalEEPROMPoll(int byte);
    virtual bool IsExternalEEPROMConnected() const;
    // -1 for a length above 246; else the board's result (0 without a board).
    virtual int ExternalEEPROMWrite(int address, const uint8_t* data, int length);
    virtual int ExternalEEPROMRead(int address, int length);
    // Copies the last read's data: at most size bytes, at most what was read; the count.
    virtual int GetExternalEEPROMData(uint8_t* buffer, int size) const;
    virtual bool TakeExternalEEPROMDataReady();

    // ---- acceptance limit, test mode, look-ups ---------------------------------------------------
    // Enables the coin and bill channels whose value in cents is within the limit and inhibits the
    // others on the board; -1 is no limit. Only a change is written to the board.
    virtual void SetInhibitMasks(int32_t limitCents);
    // Switching on is refused while a hopper still owes coins; returns the test mode afterwards.
    bool SetTestMode(bool on) override;
    bool IsTestMode() const override { return mTestMode.load(); }
    virtual board::TBoardDriver* GetCoinBoard() const { return mCoinBoard; }
    virtual int GetCoinValue(int index) const;   // index 0..7, else 0
    virtual int GetBillValue(int index) const;   // index 0..13, else 0
    // Whether the money of a channel is taken (channel 1..14 or 1..8; any other: false): its value
    // is above 0 and its money conversion row credits exactly what that value is worth at the
    // station's denomination. A channel not taken is inhibited on the device where the device can
    // inhibit it, a note of it is returned from escrow, and nothing of it is ever credited. Decided
    // at load; when the rows cannot be read, every channel with a value is taken as its row says.
    bool IsBillChannelTaken(int channel) const;
    // A save of the bill channels takes effect at once, as the panel tells the attendant (no restart
    // is asked for but with a board type that reads its channels at start): the values as stored
    // now and the rows as the save wrote them decide again. The device keeps the inhibits it was
    // given at load until the next start: a note of a channel no longer taken is returned from
    // escrow; one of a channel taken since then is still refused by the device. Main thread.
    void RenewBillChannels() override;
    bool IsCoinChannelTaken(int channel) const;

    // ---- units of money in the cash box and the station's money journal ---------------------------
    // The coins and notes the devices put in the cash box are written to the money journal
    // (OldGamesDir + "/money-units.journal") and booked off the main thread (MoneyUnitBooker.h);
    // the main thread of the running station waits for a coin's or note's booking at most a frame,
    // for a device's payout (which a refusal still cancels) at most the DB manager's callerWaitMs,
    // and only while the database link is up. The units taken and not booked yet (kept in the
    // journal).
    size_t UnitsNotBooked() const;
    MoneyUnitBooker* GetUnitBooker() const { return mUnits.get(); }

    // ---- readiness (the locks' unlock conditions) and the attendant menu -------------------------
    bool IsBillAcceptorReady() const { return HasPayinDevice() && IsBillAcceptorOnline(); }
    bool IsCoinAcceptorReady() const { return HasCoinBoard() && IsCoinAcceptorOnline(); }
    bool IsTicketPrinterUsable() const { return HasTicketPrinter() && IsTicketPrinterReady(); }
    // The printer's readiness: true without a printer type, false with a type but no driver.
    bool IsTicketPrinterReady() const override;
    void OnAttendantMenuOpen() { mAttendantMenuOpen.store(true); }
    void OnAttendantMenuClose() { mAttendantMenuOpen.store(false); }
    bool IsAttendantMenuOpen() const { return mAttendantMenuOpen.load(); }
    // "OnDatabaseLost": the acceptors are switched off at once, not at the next poll (the database
    // lock keeps them off from then on); "OnDatabaseBack": the poll's rule decides at once, so what
    // something else keeps off stays off.
    void OnDatabaseLost() { Disable(); }
    void OnDatabaseBack();

    // ---- the BrexaV6 board as coin system (the system devices module hands it over) --------------
    // Builds the BrexaV6 board's record from the money-device parameters (registering them, the bill
    // values first) and fills this module's channel values, hopper coins and MCIDs and the recycler's
    // bill (channels 1..9 only). Before this module's Load.
    void FillBrexaV6Config(drvcfg::BrexaV6Config& config, const std::string& port, const std::string& oldGamesDir);
    // After this module's Load. A started board becomes the coin system ("Driver loaded"; the
    // hopper-empty handpay setting is registered for it); null leaves the coin system as loaded and
    // says "Velto COM Error".
    void AttachBrexaV6Board(board::TBoardDriver* handle);
    // Lets go of the BrexaV6 board before its driver is destroyed.
    void DetachBrexaV6Board();
    // The board's light actions ("KeyLightSet", "SetRGBIllumination", "SetRGBSemaphore",
    // "SetButtonsPWM"; value: the lamp code or the table). They always drive this module's own
    // coin board, whatever the handler was registered with. Main thread.
    void SetButtonLights(const std::string& name, void* value, void* board);
    void SetIllumination(const std::string& name, void* value, void* board);
    void SetSemaphore(const std::string& name, void* value, void* board);
    void SetButtonsPWM(const std::string& name, void* value, void* board);

    // ---- what loading chose, for the operator menu and tests ------------------------------------
    BillKind GetBillKind() const { return mBillKind; }
    CoinKind GetCoinKind() const { return mCoinKind; }
    PrinterKind GetPrinterKind() const { return mPrinterKind; }
    validator::TBillValidatorDriver* GetBillDriver() const { return mBillDriver; }
    ticketdrv::TicketPrinter* GetTicketPrinter() const { return mPrinter; }
    const std::string& GetBillAcceptorStatus() const { return mBillStatus; }
    const std::string& GetTicketPrinterStatus() const { return mPrinterStatus; }
    const std::string& GetCoinAcceptorStatus() const { return mCoinStatus; }
    const std::string& GetHopperStatus() const { return mHopperStatus; }
    std::string GetCoinStatusText() const override { return mCoinStatus; }
    std::string GetHopperStatusText() const override { return mHopperStatus; }
    int GetHopperCoin(int hopper) const { return hopper == 1 ? mHopperCoin[0] : mHopperCoin[1]; }
    int GetHopperMcid(int hopper) const { return hopper == 1 ? mHopperMcid[0] : mHopperMcid[1]; }
    int GetRecyclerBillValue() const { return mRecyclerBillValue; }
    int GetRecyclerMcid() const { return mRecyclerMcid; }
    uint32_t GetAcceptanceLimit() const { return mAcceptanceLimit; }
    bool IsHostBillAcceptorEnabled() const { return mHostBillAcceptor.load(); }
    bool IsAftBillAcceptorEnabled() const { return mAftBillAcceptor.load(); }
    int64_t GetEscrowConfirmationWait() const { return mEscrowWaitSec; }
    int GetEmptyHopperHandpay() const { return mEmptyHopperHandpay; }
    wsfwk_sdl2::TTimedTaskHandler* GetReturnTask() const { return mpReturnTask; }

    // The models the loaders test, in their order, and their texts.
    static BillKind BillKindOf(int32_t type);
    static PrinterKind PrinterKindOf(int32_t type);
    static CoinKind CoinKindOf(int32_t type);   // Velto only: the BrexaV6 board is attached later

    // The port of a device on the BrexaV6 board's serial adapter: read the board's port (read() is
    // asked again every 300 ms through wait() while it is empty, at most 20 s by the time seam),
    // take its number n after "/dev/ttyUSB" (0 when there is none) and answer "/dev/ttyUSB<n - k>",
    // or "AUTO" when n < k. *number gets n.
    static std::string DerivePortFromBrexaV6(const std::function<std::string()>& read,
                                             const std::function<void(unsigned)>& wait, int offset,
                                             int* number = nullptr);

    // Builds the Velto record from the money-device parameters (registering them) and fills this
    // module's channel values, hopper coins and MCIDs. DB thread during loading.
    // recycleChannels: the channels a recycler may take (the BrexaV6 board's 1..9).
    void FillVeltoConfig(drvcfg::VeltoConfig& config, const std::string& port, const std::string& oldGamesDir,
                         int recycleChannels = devices::kBillChannels);

protected:
    // Device loading: the database task of Load. DB thread.
    void LoadDevices(TGameDBSrv* db);

private:
    void AddLocks(TLocks& locks);
    // Reads the credits each bill and coin row gives one unit (rounded as the pay-in rounds them).
    // DB thread during loading; main thread after a save (waits for the DB thread).
    void ReadConversionRows();
    // Decides the taken channels from the values and the rows read; logs each channel that has a
    // value but is not taken, and why.
    void DecideBillChannels();
    void DecideCoinChannels();
    bool ChannelTaken(int32_t mcid, int64_t cents, const char* kind, int channel) const;
    // A coin or note already in the cash box whose channel is not taken: nothing is credited; the
    // unit is recorded (a money record of its own kind and the cash-box meter, one transaction), the
    // station is locked for the attendant (lock, its description naming the channel) and the line
    // says why. Main thread.
    void RecordMoneyNotPaid(bool coin, int32_t mcid, uint32_t lock);
    // The journal and its booker (Load), the meters a unit's booking joins, and what follows a
    // unit's booking on the main thread (also for a unit of an earlier run).
    void OpenMoneyJournal(const std::string& oldGamesDir);
    // Locks the station for the attendant while the journal holds damaged records (after a start);
    // Poll settles them once the attendant has cleared the lock.
    void TellDamagedRecords();
    void TakeUnit(credit::TakenUnit unit);
    credit::JoinedWork UnitMeters(const credit::TakenUnit& unit) const;
    void AfterUnitBooked(const credit::TakenUnit& unit, const credit::Booking& booking, bool alreadyBooked,
                         bool replayed);
    // How long the caller waits for the unit's booking before it goes on in the background.
    unsigned UnitWaitMs(const credit::TakenUnit& unit) const;
    void NameMoneyNotPaid(uint32_t lock, bool coin, int channel);
    // Poll: a named lock the attendant released gets its own description back.
    void ForgetPaidLocks();
    // Money-in events (main thread).
    void OnBillEscrow(int32_t mcid, bool stacked);
    void OnBillStacked(int32_t mcid);
    void OnCoinAccepted(int32_t mcid, bool stacked);
    // A device reports paying count pieces: the payout goes into the money journal and is booked
    // (the devices' meters with it) as the units in the cash box are; with the database away it
    // waits in the journal, also over a stop, and the event is dealt with at once.
    void BookDevicePayment(int32_t device, int32_t count);
    // What follows a payout's booking (main thread): inEvent, the booking ended within the device's
    // event, whose payment a refusal still cancels; later, a refusal locks for the attendant.
    void AfterPayoutBooked(const credit::TakenUnit& unit, const credit::Booking& booking, bool alreadyBooked,
                           int32_t device, int32_t count, bool inEvent);
    // A payment the station cannot book (or refused at once): cancelled on the device, the player
    // keeps the credits.
    void CancelDevicePayment(int32_t device, int32_t count, int32_t mcid);
    // A device stopped with pieces unpaid: a handpay of the rest, or lock 7 and a wait for refill.
    void OnDeviceEmpty(int32_t device);
    // The recycler stopped (payment done or empty) with bills unpaid: a handpay of their value, or
    // the general lock for the attendant when it cannot start.
    void OnRecyclerStopped();
    void StartWholeHandpay() const;
    // Poll: lock 7 held while a hopper still owes coins, released 3 s after it was set at the earliest.
    void RunPayoutLockRule();
    // The station may take money (the poll's five conditions).
    bool MayTakeMoney() const;
    void OnPrinterError();
    void OnCcTalkChange(int32_t device, bool up);
    void RememberTicket(const TicketTexts& texts);
    void SwitchAcceptors(bool on);
    // Sends the remembered lamp code and tower light step to the Velto board again.
    void ResendLights();
    void SendSemaphore(const devices::LightStep& step);
    // Off the main thread (the host link's threads): hands call to the main thread and answers
    // true; on the main thread (or without an application) false, and the caller goes on.
    bool HandedToMainThread(std::function<void()> call);
    IAttendantLedger* Ledger() const;
    int64_t LogCode() const;
    std::string CreditMoneyText(int64_t credits) const;
    void LoadPrinter(TGameDBSrv* db);
    void LoadBillValidator(TGameDBSrv* db);
    void LoadCoinBoard(TGameDBSrv* db);
    int32_t ReadType(TGameDBSrv* db, const char* key) const;
    std::string ReadText(const char* key) const;
    void WriteStatus(const char* file, const std::string& text) const;
    // The board asked by the board kinds (no board: null).
    board::TBoardDriver* Board() const { return mCoinKind == CoinKind::None ? nullptr : mCoinBoard; }
    // The board that answers for the ccTalk bill validator and recycler: none with a serial validator.
    board::TBoardDriver* BillBoard() const;
    bool SerialValidator() const { return mBillKind != BillKind::None; }
    int HopperRequest(int h1Command, int device, int count, bool withCount);

    std::atomic<bool> mTestMode{false};
    std::atomic<bool> mExternalDataReady{false};
    wsfwk_sdl2::TAppModule* mpCounterSystem = nullptr;
    wsfwk_sdl2::TAppModule* mpDBManager = nullptr;
    wsfwk_sdl2::TAppModule* mpGameClient = nullptr;
    wsfwk_sdl2::TAppModule* mpAdminKeySystem = nullptr;
    wsfwk_sdl2::TAppModule* mpLangMessages = nullptr;
    wsfwk_sdl2::TAppModule* mpSas = nullptr;
    std::string mBillStatus = "NONE";
    std::string mPrinterStatus = "NONE";
    std::string mCoinStatus = "NONE";
    std::string mHopperStatus = "NONE";
    std::array<int32_t, 14> mBillValues{};
    std::array<bool, 10> mBillEnabled{};
    std::array<int32_t, 8> mCoinValues{};
    std::array<bool, 8> mCoinEnabled{};
    std::array<bool, 14> mBillTaken{};
    std::array<bool, 8> mCoinTaken{};
    // The credits one unit of each money type's row gives (bills and coins); empty when unread.
    std::optional<std::map<int32_t, int64_t>> mRowCredits;
    // The locks whose description names units accepted and not paid, by lock id: the description
    // they had and the channels named (main thread).
    struct NamedLock {
        std::string description;
        std::set<int> channels;
    };
    std::map<uint32_t, NamedLock> mNamedLocks;
    int32_t mBillType = 0;
    BillKind mBillKind = BillKind::None;
    validator::TBillValidatorDriver* mBillDriver = nullptr;
    int64_t mEscrowWaitSec = 0;
    int64_t mLastEscrowConfirmation = 0;
    int64_t mBillInEscrow = 0;
    wsfwk_sdl2::TTimedTaskHandler* mpReturnTask = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpPollTask = nullptr;
    int32_t mRecyclerBillValue = 0;
    int32_t mRecyclerMcid = 0;
    int32_t mCoinType = 0;
    CoinKind mCoinKind = CoinKind::None;
    board::TBoardDriver* mCoinBoard = nullptr;
    int64_t mEscrowPaymentId = -1;
    // A stacked event came since the last escrow event: another one is the device repeating itself.
    bool mBillStackedSinceEscrow = false;
    std::array<int32_t, 2> mHopperCoin{};
    std::array<int32_t, 2> mHopperMcid{};
    int32_t mEmptyHopperHandpay = 0;
    ticketdrv::TicketPrinter* mPrinter = nullptr;
    int32_t mPrinterType = 0;
    PrinterKind mPrinterKind = PrinterKind::None;
    uint32_t mAcceptanceLimit = 0xFFFFFFFFu;
    std::atomic<bool> mAttendantMenuOpen{false};
    TLocks* mpTicketLocks = nullptr;
    TLocks* mpBillLocks = nullptr;
    std::atomic<bool> mHostBillAcceptor{true};
    std::atomic<bool> mAftBillAcceptor{true};
    // The listeners this module put on parameters the application owns: taken off again when the
    // module goes (or loads again), so a change never reaches a module that is gone.
    std::vector<std::pair<wsfwk_sdl2::TAppParam*, int>> mParamListeners;
    void RemoveParamListeners();
    std::string mVerDir;
    std::function<void(unsigned)> mPayoutClearPause = [](unsigned ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    // The last lamp code and tower light step the light senders posted (main thread).
    std::optional<int> mLastLampCode;
    std::optional<devices::LightStep> mLastSemaphore;
    // The barcode of the ticket event being handled, copied out of the driver's buffer.
    char mBarcode[64] = {};
    std::unique_ptr<MoneyUnitBooker> mUnits;
};
