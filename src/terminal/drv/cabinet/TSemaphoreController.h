#pragma once
// Tower light controllers: each turns the game client's state into one of its fixed light patterns
// and asks the tower light's sender for it (SetRGBSemaphore), which reaches the board only when the
// pattern changes. The system devices module makes one at load, by "JURISDICTION", and updates it on
// every poll (main thread; no lock).
#include "game/devices/CabinetLights.h"

#include <array>
#include <cstdint>

class TAnyGameClient;

class TSemaphoreController {
public:
    virtual ~TSemaphoreController() = default;
    // Chooses the pattern for the client's state and hands it to the tower light's sender.
    virtual void Update(TAnyGameClient& client) = 0;
    uint8_t GetPattern() const { return mPattern; }
    // The pattern of that number (numbers 0..6; an unused number is all black).
    const devices::LightTable& Pattern(int number) const { return mPatterns[static_cast<size_t>(number)]; }

protected:
    void Choose(uint8_t number);
    uint8_t mPattern = 0;
    std::array<devices::LightTable, 7> mPatterns{};
};

// Locks, errors, handpays, wins and credit; steady green when idle.
class TDefaultSemaphoreController : public TSemaphoreController {
public:
    TDefaultSemaphoreController();
    void Update(TAnyGameClient& client) override;
};

// The French jurisdiction: the door locks, errors, handpays and wins only; off when idle.
class TFranceSemaphoreController : public TSemaphoreController {
public:
    TFranceSemaphoreController();
    void Update(TAnyGameClient& client) override;
};
