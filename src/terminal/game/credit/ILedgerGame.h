#pragma once
// What the station's ledger needs of the game it books for: the credit types it books into, the
// conversions between credits and money, the limits, the lock table, the board's bets and the bet
// credit shown, the credit poll, the game-event list and the game module itself (disabled while a
// payment-blocking lock is set). The game client ("GameClient1") implements it; the ledger finds
// it by module name and reaches the game through nothing else.
//
// Threads: as the game client's own operations (see game/client/TAnyGameClient.h): the ledger
// calls them on the caller's thread and inside its database tasks on the DB thread.
#include <cstdint>
#include <string>

class TLocks;

// One line of the game-event list: the lines the last-games module prints on a round's screenshot.
// The ledger, the round and the jackpot clients append them.
struct GameEvent {
    // Kinds as the writers use them.
    enum Kind : int64_t { SEPARATOR = 0, INFO = 1, PAYMENT = 2, ERROR = 3, BALANCE = 4 };
    std::string text;
    int64_t kind = INFO;
    int32_t value = 0;   // the credit amount the line is about (not shown)
};

class ILedgerGame {
public:
    static constexpr const char* ModuleName = "GameClient1";

    // ---- credit types the ledger books into (10 restricted, 12 non-restricted, 11 cashable) ----
    virtual int32_t GetRestrictedCreditType() const = 0;
    virtual int32_t GetNonRestrictedCreditType() const = 0;
    virtual int32_t GetCashableCreditType() const = 0;
    virtual int32_t GetWinCreditType() const = 0;

    // ---- conversions and limits ------------------------------------------------------------------
    virtual double CreditsToMoney(int64_t credits) const = 0;
    virtual int64_t MoneyToCredits(double money) const = 0;
    virtual void SetCoefficients(int64_t creditCoefficient, int64_t moneyCoefficient) = 0;
    virtual void GetCoefficients(int64_t* creditCoefficient, int64_t* moneyCoefficient) const = 0;
    // "MAX_CREDITS" and "MAX_WIN_LIMIT".
    virtual int64_t GetMaxCredits() const = 0;
    virtual int64_t GetMaxWinLimit() const = 0;
    virtual bool IsDemo() const = 0;
    // The word for credit in the current language.
    virtual std::string GetCreditName(bool lowerCase = false) = 0;

    // ---- the station's lock table and the game module --------------------------------------------
    virtual TLocks& GetLocks() = 0;
    // Disables the game module (no bets) while a payment-blocking lock is set.
    virtual void DisableGame() = 0;

    // ---- the board and the credit shown ---------------------------------------------------------
    virtual void ClearAllBets() = 0;
    // The bets on the table while there are any, else the bet credit held for display.
    virtual int64_t GetBetCredit() = 0;
    // Holds the committed bets for display; clears the held bet credit and the table bets.
    virtual void HoldGuiBetCredit() = 0;
    virtual void ClearBetCredit() = 0;

    // ---- the credit poll ------------------------------------------------------------------------
    virtual bool IsCreditPollEnabled() = 0;
    // Asks the ledger to reload the player's credits (sync: on the DB thread, waiting).
    virtual int RefreshCredits(bool sync) = 0;

    // ---- the game-event list --------------------------------------------------------------------
    virtual void AddGameEvent(const std::string& text, int64_t kind, int32_t value) = 0;

protected:
    ~ILedgerGame() = default;
};
