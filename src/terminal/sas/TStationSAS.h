#pragma once
// The station's SAS module "SAS1": the base module bound to this station. Its load finds the
// station modules it works with ("GameClient1", "AdminKeySystem1", "DBManager1", "CounterSystem1",
// "MoneyAcceptor1"), names the station counters behind the SAS meters (SASMeterIds), declares
// the SAS parameters, loads the base, turns the station's actions into SAS exceptions, copies the
// counters into the meter store and sets what the host reads of the machine (country code,
// serial number, denominations, credit value, maximum bet, return to player, paytable).
//
// The port: "AUTO" takes the first candidate line that opens. Critical parameter changes
// ("DBParameterChanged", listened to from construction on) reach the host as exception 0x3C.
#include "sas/TSASChannel.h"
#include "game/credit/JoinedWork.h"
#include "sas/TSASModule.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IAttendantLedger;
class TAnyGameClient;
class TBets;
class TCounterSystem;
class TDBManager;
class TGameDBSrv;

class TStationSAS : public TSASModule {
public:
    static constexpr uint32_t kHandpayLock = 3;
    static constexpr uint64_t kBonusJackpotBit = uint64_t{1} << 62;
    static constexpr uint64_t kBonusTotalMask = kBonusJackpotBit - 1;

    // The station's SAS parameters (declared by LoadConfig, in this order).
    static constexpr int kParameterCount = 120;

    explicit TStationSAS(TLocks* clientLocks = nullptr);
    ~TStationSAS() override;

    // 0 loaded; -2 when one of the five station modules is missing (those after it are not
    // looked up, nothing else happens); -1 when the base refuses the start record; -3 when a
    // database step of the load did not finish for good (logged): not within the load's wait
    // budget, or failed on every try. Anything but 0 keeps the channel closed (Start refuses it,
    // the link counts as lost, the status text says "load failed"): the host never reads the
    // defaults of a machine the station did not read.
    int32_t Load(void* startData) override;
    // How the load waits for each of its database steps: in rounds of roundMs (0: the database
    // manager's caller wait), each round that ends without the step logged, up to budgetMs for the
    // step; a step the database thread failed is submitted again, up to tries times in all.
    void SetLoadStepWaits(unsigned roundMs, unsigned budgetMs, unsigned tries);
    // The defaults: two minutes, which a database thread busy with the station's start-up work
    // meets (the caller wait of five seconds did not), and three tries.
    static constexpr unsigned kLoadStepBudgetMs = 120000;
    static constexpr unsigned kLoadStepTries = 3;
    int32_t Unload() override;
    bool IsPortOpen() { return GetChannel() != nullptr && GetChannel()->Link().IsOpen(); }

    // Declares the SAS parameters and attaches the time-control listener (run once by the load,
    // on the database thread).
    void LoadConfig();
    // "CounterUpdated": the counter (key = id + 12000 * game) copied into the meter store, and
    // the meters computed from it.
    void OnCounterUpdated(const std::string& name, void* data, void* user);

    wsfwk_sdl2::TAppModule* GameClientModule() const { return mpGameClient; }
    bool IsGameStarted() const { return mGameStarted; }
    // Critical parameter changes heard ("DBParameterChanged"), each raised as exception 0x3C.
    int ReportedChanges() const { return mReportedChanges; }

    // The country code of a "BILL_CURRENCY" text (0 when unknown); the credit value in cents of
    // a credit's money value (rounded to the nearest cent).
    static int CountryCodeOf(const std::string& currency);
    static uint64_t CreditValueCents(double money);
    // How many distinct player denominations the first three codes give (a 0 code adds none).
    static int CountDenominations(const uint8_t codes[3]);
    // A whole number parameter text: empty reads as 0; a text that is not a whole number gives
    // false and 0 (the load logs it and goes on with 0).
    static bool ReadNumberText(const std::string& text, long* value);
    // The values 0x1F and 0x53 tell of the machine that the station applies only as it starts (the
    // board's and every stake's maximum bet, which stakes are enabled, the value of a credit, the
    // wheel): the load watches them for the restart that applies a change.
    static std::vector<std::string> IdentityAppliedAtStart();

    // The host locks play (lock 18) and enables it again: refused (1) while the handpay lock (3)
    // holds, else lock 18 is released (0).
    int OnLockRequest() override;
    int OnUnlockRequest() override;
    // The station keeps no sound switch of the host's.
    int OnSoundEnable() override { return 0; }
    int OnSoundDisable() override { return 0; }
    // The host resets the pending handpay: the attendant's payout is committed as the host's
    // (0 paid, 1 refused); 2 with no handpay pending.
    int OnRemoteHandpayReset() override;

    // The station's play lock while an AFT transfer is under way (lock 21), whatever the action.
    int OnAFTLockRequest(int action) override;
    int OnAFTUnlockRequest() override;
    // Posts "CashOutRefused" with the printer's fault for the player's message.
    void OnCashOutRefused(PrinterFault fault) override;
    // Hands the amount (0: the cash-out amount) to the attendant; with nothing that could be
    // handed over, the AFT lock the request asked for is given up.
    void OnHandpayRequest(uint64_t amount, int kind) override;
    // The ledger's hoppers, when the station has some that pay cash-outs.
    bool OnHopperPayoutRequest(uint64_t credits) override;
    // Also while the attendant pays a cash-out handpay the host link asked for.
    bool IsCashoutUnderWay() override;
    bool HasBetsOnTable() override;
    // The three idle flags, and the operator menu not on screen.
    bool IsIdle() override;
    // A round's settlement holds the credit: the win is counted up on the screen while the credit
    // poll is off. Money the devices take meanwhile shows at once; an AFT transfer and a cash-out
    // wait until it is over. Any thread.
    bool IsCreditHeld() override;
    // The station is one game, game 1, always selected and enabled (game 0 is the machine); both
    // map to the store's game 0. Its paytable is the module's paytable identifier.
    int GetNumberOfGames() override { return 1; }
    int GetSelectedGame() override { return 1; }
    void GetEnabledGames(std::vector<int>* games) override { *games = {1}; }
    void GetGameInfo(int index, SASGameInfo* info) override;
    // "HideAFTMessage" (0) to the player screen; the station shows no host text.
    void ShowMessage(const std::string& /*text*/, int /*timeMs*/) override {}
    void HideMessage() override;
    // The bookings through the ledger (main thread). Each kind is booked under its money type, in
    // the order cashable, restricted, non-restricted; a refused kind ends the hook with false,
    // and the kinds booked before it are booked back first, so a refusal moves no money.
    bool AFTPayIn(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game) override;
    bool AFTPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game) override;
    // Win credits of each kind, without a round; with jackpot the total goes to a handpay.
    // "AFT_Bonus" carries the total (value) and the flag (owner slot: 1 jackpot).
    bool AFTExternalBonusAward(const std::string& reason, uint64_t c, uint64_t r, uint64_t n, uint64_t* before,
                               uint64_t* after, bool jackpot, int game) override;
    // kind 1 cashable, 5 restricted, 6 non-restricted; any other kind books nothing.
    bool TicketPayIn(uint64_t credits, int kind, uint64_t* before, uint64_t* after, int game) override;
    bool TicketPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int game) override;
    // Fifteen of the ticket's texts through the money acceptor, each freed of control characters
    // and the printers' delimiters.
    bool TicketPrint(const SASTicketData& ticket, std::string* result) override;
    // The ticketing side's parameter written at once: its row in its own transaction, then the
    // cache (false, logged, when the row was not written; the cache then keeps the old value).
    bool StoreParamNow(const std::string& name, const std::string& value) override;
    bool StoreParamsNow(const std::vector<std::pair<std::string, std::string>>& values) override;
    int OnTicket_BA_ReturnRequest() override;
    int OnTicket_BA_StackRequest() override;
    // Mirrors the money acceptor's printer into the module, then the base's poll.
    int32_t Poll() override;
    // "AFT_Bonus"'s value: the total in the low 62 bits, bit 62 set for a jackpot.
    static int64_t EncodeBonus(uint64_t total, bool jackpot)
    {
        return static_cast<int64_t>((total & kBonusTotalMask) | (jackpot ? kBonusJackpotBit : 0));
    }
    static uint64_t BonusTotal(int64_t value) { return static_cast<uint64_t>(value) & kBonusTotalMask; }
    static bool IsBonusJackpot(int64_t value) { return (static_cast<uint64_t>(value) & kBonusJackpotBit) != 0; }
    // The credits the player has, bets on the table not counted.
    uint64_t AvailableCredits();

    // The station counters behind the meters (the counter system's increment and reset).
    int OnMeterIncrement(uint16_t id, uint64_t value) override;
    int OnMeterReset(uint16_t id, int game) override;
    // The marker row of the database, read and cleared directly (bounded waits; 0 when the
    // database did not answer).
    int ReadAFTMarker(std::string* marker) override;
    int ClearAFTMarker() override;

protected:
    std::string ChannelPort() override;

private:
    // Runs a load step on the database thread and waits for it (SetLoadStepWaits); false (logged)
    // when it did not finish for good. A step given up on before it started never runs; one
    // running is waited for to its end (it works on this module).
    bool RunDatabaseStep(const char* what, std::function<void()> step);
    // The load failed for good: logged, and the channel stays closed (the base's gate).
    int32_t FailLoad(int32_t result, const std::string& why);
    // The kinds of one transfer (moneyTypes cashable, restricted, non-restricted) booked as one
    // movement, in one transaction: with an AFT booking under way the kinds' SAS meters and the
    // transfer's marker join it, and a kind the booking says is in already is not booked again.
    // lastJoined (may be empty) joins it too. True when booked (or nothing was left to book).
    bool BookKinds(bool in, const int32_t moneyTypes[3], const uint64_t amounts[3], const char* what,
                   const credit::JoinedWork& lastJoined = {});
    // After a booking that did not commit: true (logged, the booking marked in doubt with the kinds
    // done before it) when the ledger holds a booking whose commit's answer was lost.
    bool NoteInDoubt(AFTBooking* booking, unsigned done, const char* what);
    // The print queue's text the ticketing engine handed over for the next ticket pay-out, written
    // in the booking's transaction (a refused write rolls the booking back); empty without one.
    credit::JoinedWork TicketPayOutJoinedWork();
    bool WriteTicketParamRow(TGameDBSrv* p, const std::string& name, const std::string& value);
    void CacheTicketParam(const std::string& name, const std::string& value);
    // DB thread, inside a booking's task: the marker row in that transaction. False when refused.
    bool WriteAFTMarkerInTask(const std::string& marker);
    // The work joined to a transfer's money: the SAS meters of meterKinds counted (or, back, taken
    // back) and the marker naming every kind in (marked). Empty without a booking.
    credit::JoinedWork AftWork(const AFTBooking* booking, unsigned meterKinds, unsigned marked, bool back);
    // A movement refused after an earlier run booked some of its kinds (done): those go back with
    // their meters in one transaction. The kinds still in afterwards (0 given back, done not).
    unsigned GiveBackKinds(IAttendantLedger& ledger, TAnyGameClient& client, bool in, const int32_t moneyTypes[3],
                           const uint64_t amounts[3], const AFTBooking& booking, unsigned done, const char* what);
    // After the money: the module's meter copy and what the booking holds now.
    void NoteAftMetersCounted(AFTBooking* booking, unsigned kinds);
    // The credit meters the host reads (0x1A, 0x27, 0x74, and the engines' own reads) are the
    // ledger's credit: the ledger tells the sink of every change in the step that makes it (on
    // the thread that makes it). The sink outlives neither this module's load nor the ledger's
    // hold of it: unloading disarms it without touching the ledger, which may be gone by then.
    struct CreditSink;
    void ListenToCredits();
    void StopListeningToCredits();
    void AddHandlers();
    void OnCriticalParameterChanged(const std::string& name, void* data, void* user);
    void OnExceptionEvent(const std::string& name, void* data, void* user);
    void OnLockBill(const std::string& name, void* data, void* user);
    void OnBillStacked(const std::string& name, void* data, void* user);
    void OnVirtualCreditCoefficientChanged(const std::string& name, void* data, void* user);
    // "OnBetsStakeChange": the maximum bet of the stake now played with; a new one is raised as
    // exception 0x3C.
    void OnStakeChanged(const std::string& name, void* data, void* user);
    // The maximum bet the game plays with as the host reads it ("MAX_BET" of game 0): the bets'
    // current stake's straight-up limit in virtual credits, empty when it has none.
    std::string PlayedMaxBetText() const;
    void OnTicketReturned(const std::string& name, void* data, void* user);
    // "TicketAcceptedNotConfirmed" (value: the barcode text).
    void OnTicketAcceptedNotConfirmed(const std::string& name, void* data, void* user);
    void OnTicketStacked(const std::string& name, void* data, void* user);
    void OnAttendantHandpayDone(const std::string& name, void* data, void* user);
    void OnAttendantHandpayCanceled(const std::string& name, void* data, void* user);
    void OnCalculateWins(const std::string& name, void* data, void* user);
    void OnClientAfterBet();
    void OnUnregisterFromGame();
    void OnTimeControlChanged(wsfwk_sdl2::TAppParam* param, int flags);
    void ClearIdleFlag1() { mState.SetIdleFlag(1, false); }
    void SetIdleFlag1() { mState.SetIdleFlag(1, true); }
    void ClearIdleFlag3() { mState.SetIdleFlag(3, false); }
    void SetIdleFlag3() { mState.SetIdleFlag(3, true); }

    wsfwk_sdl2::TAppModule* mpGameClient = nullptr;
    wsfwk_sdl2::TAppModule* mpAdminKeys = nullptr;
    TDBManager* mpDBManager = nullptr;
    TCounterSystem* mpCounters = nullptr;
    wsfwk_sdl2::TAppModule* mpMoneyAcceptor = nullptr;
    TBets* mpBets = nullptr;   // "Bets1" when the station has it (found by the load)
    bool mGameStarted = false;
    int mEnabledDenominationCount = 1;
    int mReportedChanges = 0;
    bool mStationHandlersAdded = false;
    // A handpay this module asked for in place of a cash-out it could not pay (ticket, AFT, host
    // win): its end, paid or cancelled, releases the transaction lock that cash-out raised.
    std::atomic<bool> mCashoutHandpay{false};
    // The cash-out's pending lock goes with its handpay (not a lock the host holds for a transfer).
    void ReleaseCashoutLock(const char* how);
    std::shared_ptr<CreditSink> mpCreditSink;
    wsfwk_sdl2::TAppParam* mpTimeControl = nullptr;
    int mTimeControlListener = 0;
    unsigned mLoadRoundMs = 0;
    unsigned mLoadBudgetMs = kLoadStepBudgetMs;
    unsigned mLoadTries = kLoadStepTries;
};
