#pragma once
// The base of the station's SAS module: its parameters, the lock group "SAS Locks" (level 4, id 2)
// in the game client's lock table, holding the host's locks 18 "Online system lock", 21 "Online
// system transaction pending", 19 "Online system down" and 20 "Enhanced validation lock", the
// state store the host reads, the store file of the exception queue ("SAS_exceptions.db" in the
// old-games directory) and the channel, created by Start and ended by Stop.
#include "sas/SASStartData.h"
#include "sas/TSASChannel.h"
#include "sas/TSASExceptions.h"
#include "sas/TSASLink.h"
#include "sas/TSASModuleIF.h"
#include "sas/TSASRomSignature.h"
#include "sas/TSASStateStore.h"
#include "sas/TSASSystemValidation.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TLocks;
class TSASAFTEngine;
class TSASTicketing;
namespace wsfwk_sdl2 {
class TAppParam;
}

// A ticket as the ticketing side hands it to the printer: its eighteen field texts (0 establishment,
// 1 location, 2 city, 3 type, 4 validation bar, 5 validation text, 6 validation caption, 7 date,
// 8 time, 9 ticket number, 10 amount in words, 11 unused, 12 amount, 13 void text, 14 expiry days,
// 15 machine id, 16 and 17 unused).
struct SASTicketData {
    std::array<std::string, 18> fields;
};

// What a game tells the host about itself (long polls 0x53, 0xB4 and 0xB5).
struct SASGameInfo {
    std::string name;
    std::string paytable;
    uint8_t progressiveGroup = 0;
    uint32_t progressiveLevels = 0;
    uint64_t wagerCategories = 0;
};

class TSASModule : public TSASModuleIF, public ISASExceptionStore, public ISASResponder {
public:
    static constexpr int kGroupLevel = 4;
    static constexpr uint32_t kGroupId = 2;
    static constexpr uint32_t kOnlineSystemLock = 18, kOnlineSystemDown = 19, kEnhancedValidationLock = 20,
                              kTransactionPending = 21;
    static constexpr size_t kStoreLimit = 8192;
    // GetLinkStatusText's codes.
    enum LinkStatus { kNotLoaded = 2, kCommunicationLost = 4, kCommunicationOk = 5 };
    // Why a loaded printer cannot print now (kPrinterCanPrint when it can, or without a printer).
    enum PrinterFault {
        kPrinterCanPrint = 0,
        kPrinterPaperOut = 1,
        kPrinterPaperJam = 2,
        kPrinterHeadUp = 3,
        kPrinterChassisOpen = 4,
        kPrinterNotReady = 5,
        // Not the printer's: a ticket cannot have its validation number (system validation with
        // the host away, or the host sent none).
        kTicketValidationMissing = 6,
    };

    // Registers the parameters; with the client's lock table, the lock group, its four locks and
    // the unlock conditions of locks 19 and 20.
    explicit TSASModule(TLocks* clientLocks = nullptr);
    ~TSASModule() override;

    // startData: a SASStartData, copied. -1 without one or for an address of 0 or above 127
    // (nothing else changed); a link-down time of 0 or above 200000 ms becomes 5000. Resets the
    // state the host reads and registers the handpay and cash-out handlers.
    int32_t Load(void* startData) override;
    // Stop, then forgets the handlers. 0.
    int32_t Unload() override;
    // (Re)creates the channel from the start data and opens it (a port that does not open leaves
    // the link down); writes "LINK OK" and the version text. 0; -1 (logged, no channel) while the
    // module's own load keeps the channel closed (see ChannelGate).
    int32_t Start() override;
    // Requests the close, ends and deletes the channel; "LINK DOWN". 0.
    int32_t Stop() override;
    // The link's edges: "SAS_LinkDown" / "SAS_LinkUp" posted once each, the status files written.
    int32_t Poll() override;
    bool HasLockGroup() const { return mLockGroupAdded; }
    const SASStartData& GetStartData() const { return mStart; }

    TSASChannel* GetChannel() override { return mpChannel.get(); }
    // The AFT engine while started (null without the station's AFT parameters).
    TSASAFTEngine* AFT() { return mpAft.get(); }
    // Tests drive an engine of their own (no worker) through the polls.
    void SetAFTEngine(std::unique_ptr<TSASAFTEngine> engine);
    // The ticketing engine while started (null without the station's ticket parameters).
    TSASTicketing* Ticketing() { return mpTicketing.get(); }
    void SetTicketing(std::unique_ptr<TSASTicketing> engine);
    // After a 0x72 answer went out: a pending transfer is committed; after the host acknowledged
    // an interrogation of index 0, a completed transfer is acknowledged.
    void AfterSend(const sas::TSASMessage& answer, TSASChannel& channel) override;
    void AfterAck(const sas::TSASMessage& poll, TSASChannel& channel) override;
    TSASStateStore* GetStateStore() override { return &mState; }
    ISASExceptionStore* GetExceptionStore() override { return this; }
    ISASResponder* GetResponder() override { return this; }
    // The long polls the base answers: the pending cash-out (0x57) and the host's validation
    // number (0x58), while "TICKET_VALIDATION_TYPE" is "SYSTEM". Others get no answer here.
    void Answer(const sas::TSASMessage& poll, sas::TSASMessage& answer, TSASChannel& channel) override;
    // The system validation exchange the ticketing side begins and the host answers.
    TSASSystemValidation& SystemValidation() { return mSystemValidation; }

    // 2 "not loaded" (no channel; "load failed" when the module's load refused it), 4
    // "communication lost", 5 "communication ok"; the text into out.
    int GetLinkStatusText(std::string* out);
    // Why the module's own load keeps the channel closed; empty when it does not.
    std::string ChannelRefusal() const;
    // With "TICKET_VALIDATION_TYPE" "ENHANCED": whether "VALIDATION_CONF_SET" reads 1; else true.
    bool IsEnhancedValidationReady();

    // ---- handpay and cash-out ---------------------------------------------------------------
    // The pending handpay: type 1 cancelled credits, 2 jackpot.
    void SetHandpay(uint64_t amount, int type);
    uint64_t GetHandpayAmount() override;
    int GetHandpayType() override;
    // The station cashes out (reason 1 the cash-out button, 2 the cash-out limit) by
    // "SAS_CASHOUT_PRIORITY": "AFT" (host, then ticket), "TICKET" (ticket, host), then what the
    // cabinet has (PayOutByCabinet); anything else a handpay. Nothing while a win waits for the
    // host (0); else 1.
    virtual int CashOut(uint64_t amount, int reason);
    // Main thread: what is left when neither the host nor a ticket takes a cash-out: the player's
    // own (reason 1) by the hoppers when the station has some that pay, else refused while only a
    // ticket that cannot be printed now stands in its way (RefuseCashOutForPrinter, ticketFault
    // when the printer itself can print); else a handpay.
    void PayOutByCabinet(uint64_t credits, int reason, PrinterFault ticketFault = kPrinterCanPrint);
    // A ticket's cash-out that got no validation number (the ticketing worker's refusal): the
    // player's own as PayOutByCabinet with kTicketValidationMissing, on the main thread; any
    // other a handpay of the cash-out amount. Any thread.
    void PayOutWithoutValidation(uint64_t credits, int reason);
    // A cash-out the host did not take up (no answer in time, or its transfer refused): a ticket
    // when one can be printed now (a printer not ready at the press may be by now), else
    // PayOutByCabinet on the main thread. Any thread (the AFT worker).
    void PayOutAfterHost(uint64_t credits, int reason);
    // Main thread: the station's hoppers (or recycler) pay the credits; false when none can. The
    // default has none.
    virtual bool OnHopperPayoutRequest(uint64_t /*credits*/) { return false; }
    // A cash-out is being paid otherwise than by the host (a ticket's pay-out, a handpay asked for
    // or under way): a transfer from the station to the host now could take the same credit a
    // second time. Any thread.
    virtual bool IsCashoutUnderWay();
    // The player's cash-out that only a ticket could pay while the printer cannot print: refused
    // before any credit is taken, the transaction lock released and the player told the reason
    // (OnCashOutRefused). The printer's own fault first; with a printer that can print, why
    // (a validation number not obtained), or kTicketValidationMissing while system validation
    // waits for a host link that is down. False when tickets are off or nothing of the ticket's
    // stands in the way.
    bool RefuseCashOutForPrinter(PrinterFault why = kPrinterCanPrint);
    // The station tells the player; the base only logs.
    virtual void OnCashOutRefused(PrinterFault /*fault*/) {}
    // In-house transfers on, the link up and the credits within "AFT_MAX_PAY_OUT" (logged when not).
    bool CanAFTCashout(uint64_t credits);
    // Asks the host to take the credits (the worker raises 0x6A, or 0x6B for a win).
    bool PayOutViaAFT(uint64_t credits, bool win);
    // Leaves the credits to a ticket while one can be printed and no ticket waits in the acceptor.
    bool PayOutViaTicket(uint64_t credits);
    // A cash-out ticket can be printed: the printer ready, tickets printed and validated.
    bool IsCashoutTicketEnabled();
    void SetAFTCashoutCredits(uint64_t credits);
    uint64_t GetAFTCashoutCredits() const;
    // "AFT_WIN_CREDITS_TO_PAY": 1 stored; 0 without in-house transfers or while another win waits
    // (0 can always be stored).
    int SetAFTWinCredits(uint64_t credits);
    uint64_t GetAFTWinCredits();
    bool IsInHouseEnabled();
    int GetCashoutReason() const { return mCashoutReason.load(); }

    // The store file, kept within 8192 bytes: the first read takes the file (a missing one is
    // created holding a zero byte), later reads are served from the cache every write refreshes.
    bool ReadExceptionText(std::string* text) override;
    bool WriteExceptionText(const std::string& text) override;
    std::string StorePath() const;
    // Where the store file lives without a load (Load takes "OldGamesDir").
    void SetStoreDirectory(const std::string& directory) { mOldGamesDir = directory; }
    // The settings the channel is opened with (filled by Start from the start data once loaded;
    // as set here for a module never loaded).
    TSASChannelSettings& ChannelSettings() { return mChannelSettings; }

    // ---- the meter bridge ----------------------------------------------------------------------
    // Books value into the meter of the game and, for a game above 0, the machine's; then runs
    // OnMeterIncrement (id, value) on the main thread and waits for it. 0 done (and for a value
    // of 0: nothing is booked, quietly); -1 an id above 1000 or a game outside 0..1000 (nothing
    // changes, no hook); -2 a sum that would wrap (logged; the other meter still takes it, no
    // hook runs); -3 the hook was refused because the station is closing (the meters keep the
    // addition until the counter's next update brings them back).
    int MeterAdd(uint16_t id, uint64_t value, int game);
    // Sets the game's meter (only that one) to 0 and runs OnMeterReset (id, game) on the main
    // thread, waiting. 0, or -1 for an id above 1000 or a game outside 0..1000.
    int MeterReset(uint16_t id, int game);
    // The attendant paid a handpay of paidCredits: it becomes the reported handpay (type 0); with
    // ticket printing ("TICKET_VALIDATION" "1") and no handpay receipts, the no-receipt handpay
    // meters count it (cents and 1).
    void ValidateHandpay(uint64_t paidCredits);
    // The attendant cancelled the handpay: none is pending any more.
    void ResetHandpay();

    // ---- the host's requests: each queues its hook for the main thread and answers at once ------
    int LockRequest();           // long poll 0x01; 0
    int UnlockRequest();         // 0x02; 0
    int SoundEnable();           // 0x04; 0
    int SoundDisable();          // 0x03; 0
    int BillAcceptorRequest(bool enable);   // 0x06 (enable) and 0x07: SetBillAcceptorEnabled; 0
    // 0x94: 0 with a handpay pending, else 2; the hook is queued either way.
    int RemoteHandpayReset();
    // The ticket validation buffer is full; 1.
    int TicketBufferFull();

    // ---- hooks, run on the main thread; the defaults only log -----------------------------------
    virtual int OnLockRequest();
    virtual int OnUnlockRequest();
    virtual int OnSoundEnable();
    virtual int OnSoundDisable();
    virtual int OnRemoteHandpayReset();
    virtual int OnTicketBufferFull();
    // The station counter of the same id grows by value / is reset for the game.
    virtual int OnMeterIncrement(uint16_t id, uint64_t value);
    virtual int OnMeterReset(uint16_t id, int game);

    // ---- services (any thread; they take no module mutex) --------------------------------------
    // A parameter by name, looked up in every domain: 1 with its text (out may be null), 0 with a
    // warning when there is none (out untouched).
    int GetParamText(const std::string& name, std::string* out);
    // The value as a number (0 when it is not one); 1, or 0 with a warning when there is none.
    int GetParamInt(const std::string& name, int* out);
    int GetParamInt64(const std::string& name, uint64_t* out);
    // Creates the parameter (station domain when station, else the cache) or sets it; 1. logChanges
    // 0 keeps the store out of the change log: what the host link keeps for itself (the AFT
    // engine's transfer state and history, the ticket data it was sent) goes there; only what the
    // host configures (the AFT registration) is logged.
    int CreateParam(const std::string& name, const std::string& value, bool station, int logChanges);
    bool IsParamEqual(const std::string& name, const std::string& value);
    // Now (the station keeps UTC) as MMDDYYYY and HHMMSS.
    void GetDateTimeText(std::string* date, std::string* time);
    // The host sets the clock (long poll 0x7F): MMDDYYYY and HHMMSS. Nothing while
    // "SAS_TIME_CONTROL" is "0"; a date or time out of range is refused with a log line; otherwise
    // the clock is set through the command runner (refused on development machines).
    void SetDateTime(const std::string& date, const std::string& time);
    // MMDDYYYY as DD/MM/YYYY.
    static std::string FormatSASDate(const std::string& date);
    // cents / 100 with two decimals, and " " and "BILL_CURRENCY" withCurrency.
    std::string FormatAmount(uint64_t cents, bool withCurrency);
    // The amount in words with the currency's word, for tickets; 1.
    int GetCurrencyText(uint64_t cents, std::string* out);
    // Player messages and sounds; the base prints them (the station shows them its own way).
    virtual void ShowMessage(const std::string& text, int timeMs);
    virtual void HideMessage();
    virtual void PlaySound(const std::string& name);
    // The answers the module gives the host about its games (the station is one game, 0).
    virtual int GetGameIndex(unsigned /*sasGame*/) { return 0; }
    virtual bool IsLegacyBonusSupported(int /*game*/) { return false; }
    virtual bool IsValidationExtensionSupported(int game) { return game == 0; }
    virtual bool IsTournamentSupported(int /*game*/) { return false; }
    virtual bool IsJackpotMultiplierSupported(int /*game*/) { return false; }
    // A game's name, paytable and figures; the station leaves them empty and zero.
    virtual void GetGameInfo(int /*index*/, SASGameInfo* /*info*/) {}
    // The host enables or disables auto rebet (long poll 0xAA); the station keeps no such setting.
    virtual int SetAutoRebet(bool /*enable*/) { return 0; }
    // The ROM signature of the program for the host's seed (long poll 0x21). The first ask starts
    // the pass over the program's file; false until it is over (the poll then goes unanswered and
    // the host asks again). Any thread.
    bool RomSignature(uint16_t seed, uint16_t* signature);
    // The file the signature covers: the running program unless set (before the first ask).
    void SetProgramImage(const std::string& path) { mProgramImage = path; }
    // "SAS_BILL_ACCEPTOR_ENABLED" becomes "1" or "0" and is saved (main thread); nothing without
    // the parameter.
    void SetBillAcceptorEnabled(bool enabled);

    // Has the acceptor give the ticket back / stack it and waits (100 ms steps, at most 20 s on the
    // tick seam, the close request ends it) for the outcome the station reports: true when it was
    // returned (stacked); a wait that runs out is logged. The outcome is read by the acceptor
    // state's sequence, so another reader taking the state first never turns a done ticket into a
    // failure.
    bool Ticket_BA_Return();
    bool Ticket_BA_Stack();
    // The most looks of one wait, however the clock moves (200: 20 s of real time).
    uint32_t mBAWaitPolls = 200;
    // A parameter written at once (not batched); the station writes its row before answering.
    virtual bool StoreParamNow(const std::string& name, const std::string& value);
    // Several parameters written at once, together (one transaction where the station can).
    virtual bool StoreParamsNow(const std::vector<std::pair<std::string, std::string>>& values);
    // The parameter text the next ticket pay-out books with it (in the booking's own transaction
    // where the station can); an empty name: none.
    void SetTicketPayOutJoin(const std::string& name, const std::string& value);
    std::pair<std::string, std::string> GetTicketPayOutJoin() const;
    // Default hooks of the bill acceptor's ticket: log, then the ticket counts as returned (3) or
    // stacked (2).
    virtual int OnTicket_BA_ReturnRequest();
    virtual int OnTicket_BA_StackRequest();
    // The bill acceptor holds a ticket for the host to redeem. Without a ticketing side that asks
    // the host, redemption is off: the ticket is given back (queued OnTicket_BA_ReturnRequest).
    virtual void RedeemTicket(const std::string& validationCode);

    // ---- idle, bets, handpay request -----------------------------------------------------------
    // The three idle flags; a station adds its own conditions.
    virtual bool IsIdle() { return mState.IsIdle(); }
    // Any thread: the station cannot move the credit now (it is held while a round is settled).
    // An AFT transfer waits for it (a booking then would not show in the credit the host reads when
    // the transfer is reported complete); the runners look again on the main thread.
    virtual bool IsCreditHeld() { return false; }
    virtual bool HasBetsOnTable() { return false; }
    // Whether an AFT transfer of a kind (1 to the station, 2 to the host, 8 bonus; 4 printer) can
    // be done now: 0 possible, 1 credits bet on the table, 3 a transfer under way, 4 not available.
    int GetAFTTransferAvailability(int kind);
    // Asks for an AFT lock (pending, action 2) and queues OnHandpayRequest; 1.
    int HandpayRequest(uint64_t amount, int kind);
    // Main thread: the station starts the handpay. The default only prints.
    virtual void OnHandpayRequest(uint64_t amount, int kind);
    // Main thread: an AFT win cash-out to the host failed; the win goes to the attendant, or with
    // nothing to pay the AFT lock ends.
    void AFTHostWinCashoutFailed(uint64_t credits);

    // ---- the AFT lock ------------------------------------------------------------------------
    enum AFTLockStatus : uint8_t { kAFTLocked = 0x00, kAFTLockPending = 0x40, kAFTNotLocked = 0xFF };
    // Queues OnAFTLockRequest (action) and marks the lock: 0 locked, 1 pending for bets on the
    // table, 2 pending for another reason.
    void AFTLockRequest(int action);
    // Ends the lock (the pending conditions are forgotten); OnAFTUnlockRequest is queued unless it
    // was not locked.
    void AFTUnlockRequest();
    uint8_t GetAFTLockStatus() const;
    // The AFT engine's cancel of the lock (bill acceptor released, the message hidden later); a
    // plain AFTUnlockRequest while no engine runs.
    void CancelAFTLock();
    // The engine's side of the lock: it forgets its pending conditions on every unlock, and
    // cancels the lock its own way. Set and cleared by the engine (null: none).
    void SetAFTLockHooks(std::function<void()> clearPending, std::function<void()> cancel);
    virtual int OnAFTLockRequest(int action);
    virtual int OnAFTUnlockRequest();

    // ---- what an AFT booking carries besides the money ----------------------------------------------
    // Set by the AFT engine for one runner call and read by the hook on the main thread. Per kind
    // (0 cashable, 1 restricted, 2 non-restricted) the SAS meters that the kind's money counts
    // (game 0), and the marker that names the transfer: a hook that books through a ledger keeps
    // both in each kind's own database transaction, so a stop can never separate the money from
    // its meters or from the knowledge that it was booked (kindsBooked then tells which kinds are
    // in; after a restart the engine finds the marker and never books a kind twice).
    struct AFTBooking {
        std::vector<std::pair<uint16_t, uint64_t>> meters[3];
        std::string transfer;      // the transfer's marker text without the kinds (TSASAFTEngine)
        unsigned kindsDone = 0;    // kinds booked before (a transfer resumed after a restart)
        unsigned kindsBooked = 0;  // kinds in (kindsDone with them), kept by the hook as it books and gives back
        bool metersCounted = false;   // the hook counted the meters with the money
        bool creditHeld = false;      // not booked: the station's credit was held (try again later)
        // Not known to be booked: its commit's answer was lost with the database link; the marker
        // tells once the database is back (the transfer waits for it, never refused meanwhile).
        bool inDoubt = false;
    };
    // The booking of the runner call under way (main thread, inside the hook); null when none.
    const AFTBooking* CurrentAFTBooking() const { return mpAftBooking; }
    AFTBooking* CurrentAFTBooking() { return mpAftBooking; }
    // The marker of the last booked transfer: 1 with its text (empty when none), 0 when it cannot be
    // read now. The default keeps it in the parameter "AFT_BOOKED_TRANSFER", written after the hook.
    virtual int ReadAFTMarker(std::string* marker);
    // Clears the marker once the transfer is ended in the history; 1 done, 0 not.
    virtual int ClearAFTMarker();

    // ---- money hooks and their runners -----------------------------------------------------------
    // The runners hand the hook to the main thread and wait for its answer (false when it did not
    // run: the station is closing). For a game above 0 the hook runs for game 0 too after a
    // successful first call. The pay-in and pay-out runners end the AFT lock afterwards.
    // booking (may be null) is what the hook books with the money; without a hook that counted its
    // meters, the runner counts them and keeps the marker after the hook answered true.
    bool RunAFTPayIn(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game,
                     AFTBooking* booking = nullptr);
    bool RunAFTPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game,
                      AFTBooking* booking = nullptr);
    bool RunAFTExternalBonusAward(const std::string& reason, uint64_t c, uint64_t r, uint64_t n, uint64_t* before,
                                  uint64_t* after, bool jackpot, int game, AFTBooking* booking = nullptr);
    int RunAFTHostWinCashoutFailed(uint64_t credits);
    bool RunTicketPayIn(uint64_t credits, int kind, uint64_t* before, uint64_t* after, int game);
    bool RunTicketPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game);
    bool RunTicketPrint(const SASTicketData& ticket, std::string* result);
    // Main thread. The defaults move only the credit meter and answer false: a module without
    // booking hooks refuses every transfer.
    virtual bool AFTPayIn(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game);
    virtual bool AFTPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game);
    virtual bool AFTExternalBonusAward(const std::string& reason, uint64_t c, uint64_t r, uint64_t n,
                                       uint64_t* before, uint64_t* after, bool jackpot, int game);
    virtual bool TicketPayIn(uint64_t credits, int kind, uint64_t* before, uint64_t* after, int game);
    virtual bool TicketPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game);
    virtual bool TicketPrint(const SASTicketData& ticket, std::string* result);

    // ---- the ticket printer as the station's poll mirrors it (any thread) -------------------------
    bool IsTicketPrinterBusy() const;
    void SetTicketPrinterBusy(bool busy);
    // Reads and clears the one-shot printed flag.
    bool TakeTicketPrinted();
    void SetTicketPrinted();
    bool IsTicketPrinterReady() const;
    void SetTicketPrinterReady(bool ready);
    static PrinterFault PrinterFaultOf(bool hasPrinter, bool ready, bool paperLoaded, bool paperJam, bool headUp,
                                       bool chassisOpen);
    PrinterFault GetTicketPrinterFault() const;
    void SetTicketPrinterFault(PrinterFault fault);
    std::string GetLastTicketText() const;
    void SetLastTicketText(const std::string& text);

protected:
    // A module with a load of its own (the station's) opens no channel before that load has done
    // every step: the host would read defaults, not the machine. Open: Start opens the channel (a
    // plain base module always). Loading: Start refuses. Refused: the load failed for good; Start
    // refuses, Poll reports the link lost (even before the base was loaded) and the status text
    // says "load failed". Main thread.
    enum class ChannelGate { Open, Loading, Refused };
    void SetChannelGate(ChannelGate gate, const std::string& why = std::string());
    // The line the channel opens; the start data's port unless the station resolves it.
    virtual std::string ChannelPort() { return mStart.port; }
    void WriteStatus(const std::string& file, const std::string& text);
    std::string VersionText() const;
    wsfwk_sdl2::TApplication* App() const;

    TLocks* mpClientLocks;
    bool mLockGroupAdded = false;
    wsfwk_sdl2::TAppParam* mpOnlineDownLock = nullptr;
    wsfwk_sdl2::TAppParam* mpValidationConfSet = nullptr;
    wsfwk_sdl2::TAppParam* mpBillAcceptorParam = nullptr;
    int mValidationListener = 0;
    TSASStateStore mState;
    TSASChannelSettings mChannelSettings;
    SASStartData mStart;
    bool mLoaded = false;
    std::string mOldGamesDir;
    std::atomic<bool> mLinkDown{false};
    bool mHandlersAdded = false;
    std::unique_ptr<TSASAFTEngine> mpAft;   // declared before the channel: destroyed after it
    std::unique_ptr<TSASTicketing> mpTicketing;   // likewise
    std::pair<std::string, std::string> mTicketPayOutJoin;   // under mAftMutex
    std::unique_ptr<TSASChannel> mpChannel;

    TSASSystemValidation mSystemValidation;
    std::mutex mRomMutex;
    std::string mProgramImage = "/proc/self/exe";
    TSASRomSignature mRomSignature;
    std::mutex mHandpayMutex;
    uint64_t mHandpayAmount = 0;
    int mHandpayType = 0;
    std::atomic<int> mCashoutReason{0};
    // Cash-outs handed to the main thread (PayOutAfterHost, HandpayRequest) and not yet run.
    std::atomic<int> mCabinetQueued{0};

    mutable std::mutex mAftMutex;   // the AFT lock status and the printer state
    uint8_t mAFTLockStatus = kAFTNotLocked;
    uint64_t mAFTCashoutCredits = 0;
    std::function<void()> mClearPendingLock, mCancelLock;
    bool mPrinterBusy = false, mPrinterReady = false, mTicketPrinted = false;
    PrinterFault mPrinterFault = kPrinterCanPrint;
    std::string mLastTicketText = std::string(16, '0');

private:
    void OnValidationConfSet();
    void OnHandpay(const std::string& name, void* data, void* user);
    void OnHandpayJackpot(const std::string& name, void* data, void* user);
    void OnCashoutButtonPressed(const std::string& name, void* data, void* user);
    void OnCashoutLimit(const std::string& name, void* data, void* user);

    // Runs a money hook with booking as the current booking, then counts what the hook left.
    bool RunAFTBooking(AFTBooking* booking, const std::function<bool()>& hook);

    std::mutex mStoreMutex;
    std::string mStoreCache;   // the text as read or written last
    bool mStoreLoaded = false;
    AFTBooking* mpAftBooking = nullptr;   // main thread, during a runner's hook
    mutable std::mutex mGateMutex;   // the gate is read by the menu's status text too
    ChannelGate mGate = ChannelGate::Open;
    std::string mGateWhy;
};
