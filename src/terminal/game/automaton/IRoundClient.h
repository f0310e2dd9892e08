#pragma once
// What the round automaton asks of the game client: the round operations it drives (register,
// open, save and commit, calculate and pay, unregister, recover). The automaton decides when;
// the client does the bookkeeping and the money. The station's client is reached through an
// adapter (RoundClientFor); tests hand the automaton a recording client of their own.
//
// Threads: every operation is called on the main thread from the automaton's poll; the ones
// that touch the database wait for the DB thread.
#include <cstdint>
#include <string>

namespace wsfwk_sdl2 {
class TAppModule;
}

class IRoundClient {
public:
    virtual ~IRoundClient() = default;

    // The client's bets-open flag takes the value of "KIOSK_MODE": closed, except in kiosk mode.
    virtual void CloseBetsUnlessKiosk() = 0;
    // Clears the last round's wins and moves the board's bets to the last-game bets; 0 after
    // moving bets, 1 when the board held none (kiosk mode: 0, the board is left alone).
    virtual int PrepareNewGame() = 0;
    // The round's bookkeeping when betting opens (once: a second call while open does nothing).
    virtual void OnBetsOpen() = 0;
    // Stores and commits the round's bets when betting closes; the client's result.
    virtual int SaveBets() = 0;
    // Computes and pays the round's wins: negative when the payment failed, else the win.
    virtual int64_t CalculateWins(int winNumber) = 0;
    // The round's win in base credits, set by CalculateWins before the payment.
    virtual int64_t GetLastWin() = 0;
    // Credits that were on the table in the last calculated round.
    virtual int64_t GetLastGameBet() = 0;
    // What RegisterClient and UnregisterClient answer when the database gave no answer (its link
    // down, a bounded wait that ended, a step that failed as a whole): that says nothing of the
    // registration, which the database decides once it answers again.
    static constexpr int kNoAnswer = -5678;
    // 0 when the station was registered in / unregistered from the round; kNoAnswer, or the
    // database's refusal.
    virtual int RegisterClient(int64_t gameId) = 0;
    virtual int UnregisterClient(int64_t gameId) = 0;
    // Puts the bets saved for the registered round back on the board: 0 when bets were placed.
    virtual int RecoverBets() = 0;
    // Reads the saved bets back and gives their credit back to the balance; keepOnBoard false
    // clears the board again.
    virtual int RestoreBetsCredit(bool keepOnBoard) = 0;
    // Whether the database shows the round's wins as paid.
    virtual bool WereWinsHandled(int64_t gameId) = 0;
    // Puts the last round's bets on the board again, or doubles the bets on the board (draw thread).
    virtual void RepeatOrDoubleAll() = 0;
    virtual bool IsKioskMode() = 0;
    // The game-event list (the last-games module prints it on the round's screenshot).
    virtual void AddGameEvent(const std::string& text, int64_t kind, int32_t value) = 0;
    // The credit type the round's wins are paid into.
    virtual int32_t GetWinCreditType() = 0;
    // The round cannot be settled now for want of the database: its link is down (not closed on
    // purpose), or a booking of the round waits for the database to tell whether it committed. The
    // round is held meanwhile and recovered from what the database holds once it answers.
    virtual bool IsRoundHeldForDatabase() { return false; }
};
