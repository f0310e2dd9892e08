#pragma once
// The jackpot client "JackpotClient1": jackpot levels, pots, wins and their automatic reset, the
// lucky number, the master's announcements and the kiosk ticket fees.
//
// This build has no jackpot controller. The stand-in reports four available levels, of which
// "JACKPOT_ENABLE" (read at load) are in use; the levels' modes, pots and minimum bets, the lucky
// number and the announcements are what the controller would tell, set through the setters below
// (tests, the demo). The ticket fees are the installation's parameters. Levels are counted from 0
// here; the parameters name them from 1.
//
// Threads: any; the values sit behind one mutex.
#include "fwk/app/TAppModule.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class TJackpotClient : public wsfwk_sdl2::TAppModule {
public:
    static constexpr int kMaxLevels = 4;
    static constexpr int64_t kDefaultTicketFeeCents = 100;
    static constexpr int64_t kDefaultTicketFeeCeiling = 100;

    TJackpotClient() = default;

    // Reads "JACKPOT_ENABLE" and makes the ticket fee parameters of the four levels known.
    int32_t Load(void* startData) override;

    int GetAvailableLevels() const;
    // At most the available levels.
    int GetEnabledLevels() const;
    // Levels are in use and, only then asked, the jackpot's database is connected (the stand-in's
    // jackpot database is the station's "DBManager1", taken at load).
    bool IsAvailable() const;
    // What IsAvailable asks for the connection (tests); the load sets it to the database manager's.
    void SetConnectionProbe(std::function<bool()> probe);
    // 0 random jackpot; -1 for a level that does not exist.
    int GetMode(int level) const;
    // Hundredths of the currency; 0 for a level that does not exist.
    int64_t GetLevelPot(int level) const;
    // The bet on the winning number a level needs to be won (cents); 0 for a level that does not exist.
    int64_t GetMinBetCents(int level) const;

    bool HasLuckyNumber() const;
    // The current lucky number 0 to 37; -1 when none.
    int32_t GetLuckyNumber() const;
    // The lucky number the jackpot controller announced (0 to 37, -1 none).
    void SetLuckyNumber(int32_t number);

    bool ShowAnnounce() const;
    bool IsLevel1Announced() const;
    bool ShowAnnounceLevel1() const;
    bool IsLevel2Announced() const;
    bool ShowAnnounceLevel2() const;

    // "J_LEVEL<level + 1>_TICKET_FEE_CENTS" (default 100): the fee of a kiosk ticket's share in the
    // level; 0 for a level outside 0 to 3. A negative value counts as 0 (logged).
    int64_t GetTicketFeeCents(int level) const;
    // "J_LEVEL<level + 1>_TICKET_FEE_CEILING" (default 100): one fee for each started ceiling of
    // the ticket price, in currency units; 0 one fee per ticket. A negative value counts as 0.
    int64_t GetTicketFeeCeiling(int level) const;
    static std::string TicketFeeCentsName(int level);
    static std::string TicketFeeCeilingName(int level);

    // ---- what a jackpot controller would tell (the stand-in's setters) -------------------------
    // Available levels (0 to 4) and those in use (at most the available ones).
    void SetLevels(int available, int enabled);
    void SetLevel(int level, int mode, int64_t pot, int64_t minBetCents);
    void SetAnnouncements(bool show, bool level1, bool showLevel1, bool level2, bool showLevel2);

    // Resets every level in the "WIN" state; the stand-in's levels never win.
    void JackpotAutomaticReset();

private:
    struct Level {
        int mode = 0;
        int64_t pot = 0;
        int64_t minBetCents = 0;
    };
    int64_t NonNegativeParam(const std::string& name, int64_t def) const;

    mutable std::mutex mMutex;
    std::function<bool()> mConnected;   // null: no jackpot database
    int mAvailable = kMaxLevels;
    int mEnabled = 0;
    std::array<Level, kMaxLevels> mLevels{};
    int32_t mLuckyNumber = -1;
    bool mShowAnnounce = false;
    bool mLevel1Announced = false;
    bool mShowAnnounceLevel1 = false;
    bool mLevel2Announced = false;
    bool mShowAnnounceLevel2 = false;
};
