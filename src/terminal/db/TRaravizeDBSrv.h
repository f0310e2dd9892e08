#pragma once
// The station's database provider: the game SQL services of TGameDBSrv, the win-number statistics
// of TRaravizeBaseDBSrv, and what only a roulette station needs: its registration in a round, the
// win number and win credit of a round, the bets of a round kept in BETS_HISTORY so a station can
// put a player's bets back on the board after a restart, kiosk tickets and the minigame history.
//
// Made by the DB thread through the provider factory; every service runs on the DB thread inside a
// task, on the provider's current statement and the task's transaction. Every value is bound.
#include <array>
#include <cstdint>
#include <string>

#include "db/TRaravizeBaseDBSrv.h"

class IRaravizeBets;

class TRaravizeDBSrv : public TRaravizeBaseDBSrv {
public:
    // The board grid whose cells BETS_HISTORY stores, x-major (X0Y0, X0Y1, ... X25Y10).
    static constexpr int kGridColumns = 26;
    static constexpr int kGridRows = 11;
    static constexpr int kGridCells = kGridColumns * kGridRows;
    // Arguments 6 to 56 of a kiosk ticket: 38 per-number wins, 12 outside bets, the possible win,
    // each a decimal number text ("0.000" for nothing).
    static constexpr size_t kKioskAmounts = 51;
    using KioskAmounts = std::array<std::string, kKioskAmounts>;

    TRaravizeDBSrv() = default;
    ~TRaravizeDBSrv() override = default;

    // Winning number of a round; -4 when it has none yet or on failure.
    int GetWinNumberForGame(uint64_t gameId);
    // Credits the station won in a round; -4 without an answer or on failure.
    int GetWinCreditForGame(const std::string& client, uint64_t gameId);
    // The round the station is registered in; -1 when in none, 0 on failure. When a round came back
    // and wheelHost is given, the address of that round's wheel host is stored there.
    int64_t IsClientInGame(const std::string& client, std::string* wheelHost);
    // The same two look-ups for a caller that must tell a failure from an answer: a failure throws
    // (the task running it fails) instead of giving a value that reads like one. The round the
    // station is registered in, -1 when in none; the winning number of a round, -1 when it has none.
    int64_t RegisteredGameOf(const std::string& client, std::string* wheelHost);
    int WinNumberOf(uint64_t gameId);
    // The procedure's result code unchanged; -4 without an answer or on failure.
    int RegisterClient(const std::string& client, uint64_t gameId, int credits, int languageId);
    int UnregisterClient(const std::string& client, uint64_t gameId);

    // Stores the board's bets ("Bets1") for the round. CREDITS_ON_TABLE: credits (the player's
    // available credit at the close of bets) less the round's credit transfers of the station.
    // lateSeconds not 0: nothing is stored when the round entered its phase 30 more than that many
    // seconds ago by the database's clock.
    // 0 stored; -1 no bets module; -2 the insert failed; -4 other failure; -5 too late.
    int SaveClientBets(const std::string& client, uint64_t gameId, int64_t credits, int lateSeconds);
    // Places the stored bets of the round on the board ("GameClient1"). 0 restored; 1 nothing
    // stored (outputs untouched); -1 no game client; -4 failure.
    int RestoreClientBets(const std::string& client, uint64_t gameId, int64_t* creditsOnTable, int64_t* total);
    // 0, or -2 when the delete failed.
    int DeleteClientBets(const std::string& client, uint64_t gameId);

    // Stores one kiosk ticket. An empty keyword opens a new order; the keyword handed back serves
    // the further tickets of the order. amounts, feeShare: decimal number texts. 0, also when no
    // row came back (outputs untouched); -4 on failure or when an amount is not a decimal number.
    int CreateKioskTicket(const std::string& orderKeyword, const std::string& wheelId, int skipSpins, int spins,
                          const std::string& client, const KioskAmounts& amounts, const std::string& currency,
                          int jackpotMask, const std::string& feeShare, int& ticketId, std::string& keywordOut,
                          std::string& ticketStatus);
    // Stores one side-game result; nothing when bet and win are both 0. 0, or -2.
    int SaveMinigameHistory(const std::string& client, int64_t gameIdOnRaravize, int64_t betCredits,
                            int64_t winCredits, const std::string& resultDescription);

private:
    IRaravizeBets* mBets = nullptr;   // "Bets1", looked up on the first SaveClientBets
};
