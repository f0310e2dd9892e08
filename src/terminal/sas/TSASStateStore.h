#pragma once
// What the SAS module keeps in memory for the host to read: the SAS meters of each game (0 is the
// machine as a whole; games 0..1000, meter ids 0..1000; only the pairs ever set take room), a small
// per-game configuration ("MAX_BET", "RTP"), the machine's identity and denominations, three idle
// flags, the state of a ticket held by the bill acceptor and the credits waiting for a ticket.
// Safe from any thread: meters and the other values each have a mutex, held for one access (with
// priority inheritance: the channel's latency-class thread reads what the main thread writes).
#include "fwk/platform/PiMutex.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class TSASStateStore {
public:
    static constexpr int kMaxGame = 1000;
    static constexpr uint32_t kMaxMeter = 1000;
    static constexpr size_t kSerialLength = 40;
    static constexpr size_t kMaxDenominations = 20;
    enum BATicketState { kBANone = 0, kBAWaiting = 1, kBAStacked = 2, kBAReturned = 3 };

    // Every value back to its start: meters 0, the defaults above, no configuration.
    void Reset();

    // ---- meters ------------------------------------------------------------------------------
    // 1, or -1 for a meter id above 1000 or a game above 1000; a game of 0 or below is game 0.
    int MeterSet(uint32_t id, uint64_t value, int game);
    // 0, or -1 for a meter id above 1000 or a game outside 0..1000. A meter never set reads 0.
    int MeterGet(uint32_t id, uint64_t* value, int game) const;
    // Adds value to the game's meter and, for a game above 0, to the machine's (game 0) as well,
    // under one hold of the meter mutex. A meter the sum would carry past 2^64 - 1 keeps its value
    // and its index (game * 1000 + id) goes into *refused; the other is still booked. 0 when both
    // took it, -2 when one refused, -1 for an id above 1000 or a game outside 0..1000.
    int MeterAdd(uint32_t id, uint64_t value, int game, uint32_t* refused = nullptr);
    int MeterGetText(uint32_t id, std::string* text, int game) const;
    bool IsMeterEqual(uint32_t id, const std::string& text, int game) const;

    // ---- per-game configuration (games 0..1000; others ignored / empty) ------------------------
    void SetGameConfig(const std::string& key, const std::string& value, int game);
    std::string GetGameConfig(const std::string& key, int game) const;
    void SetRTP(int rtp, int game);
    // A value as a decimal number; 0 when absent, empty, not wholly decimal or above 18 digits.
    uint64_t GetGameConfigNumber(const std::string& key, int game) const;
    // "RTP" as a number; 0 when absent, empty, not wholly decimal or above 9 digits.
    unsigned GetRTP(int game) const;

    // ---- identity and state ------------------------------------------------------------------
    void SetLastAcceptedBill(uint64_t value);
    uint64_t GetLastAcceptedBill() const;
    void SetBillCountryCode(int code);
    int GetBillCountryCode() const;
    // At most 39 characters are kept (the field ends with a zero).
    void SetSerialNumber(const std::string& text);
    std::string GetSerialNumber() const;
    void SetDenomination(uint8_t code);
    uint8_t GetDenomination() const;
    void SetPlayerDenomination(uint8_t code);
    uint8_t GetPlayerDenomination() const;
    // Ignored for no codes or more than 20; a code 0 ends the list.
    void SetEnabledDenominations(const std::vector<uint8_t>& codes);
    std::vector<uint8_t> GetEnabledDenominations() const;
    void SetCreditValue(uint64_t cents);
    uint64_t GetCreditValue() const;
    void SetIdleFlag(int flag, bool on);   // flags 1..3
    // All three idle flags set.
    bool IsIdle() const;
    void SetBATicketState(int state);
    // The state; a read without keep consumes a stacked or returned state (it becomes none).
    int GetBATicketState(bool keep);
    // Goes up by one with every SetBATicketState; the state last set (consumed or not).
    uint64_t GetBATicketSequence() const;
    int GetBATicketLastSet() const;
    void SetTicketCashoutCredits(uint64_t credits);
    uint64_t GetTicketCashoutCredits() const;
    void SetAFTHostCashoutFlag(uint8_t flag);
    uint8_t GetAFTHostCashoutFlag() const;

    // The SAS denomination code of a denomination in currency units (0.05 gives 0x02); 0 when it
    // has none.
    static uint8_t GetDenominationCode(double amount);

private:
    mutable MyUtils::PiMutex mMeterMutex;
    std::unordered_map<uint32_t, uint64_t> mMeters;   // game << 16 | id
    mutable MyUtils::PiMutex mStateMutex;
    std::map<int, std::map<std::string, std::string>> mGameConfig;
    uint64_t mLastBill = 0;
    int mCountryCode = 39;
    std::string mSerial = "no-serial";
    uint8_t mDenomination = 1;
    uint8_t mPlayerDenomination = 1;
    std::vector<uint8_t> mEnabledDenominations{1};
    uint64_t mCreditValue = 1;
    bool mIdle[3] = {true, true, true};
    int mBATicketState = kBANone;
    int mBATicketLastSet = kBANone;
    uint64_t mBATicketSequence = 0;
    uint64_t mTicketCashoutCredits = 0;
    uint8_t mAFTHostCashoutFlag = 0;
};
