#pragma once
// Freely placed number lights over a background picture: up to 38 lights (numbers 0 to 36 and 37
// for 00), each lit while a bet of a family it watches covers its number, or put into a state from
// outside. State 0 off, 1 lit by the bets, 2 set from outside and kept while the bets change,
// 3 set from outside until the next draw; each state has its own picture.
//
// Threads: SetLight and SetLightState from the layouts' GUI logic, draw on the draw thread; the
// two never overlap.
#include "gui/comp/TStyleContainer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace gcn {
class Graphics;
class Image;
}
class TBets;

// One light of a TStyleLights2 (owned by it). It holds a reference on each of its pictures and
// gives them back when it goes.
class TNumberLight {
public:
    static constexpr int kStates = 4;

    TNumberLight(int number, int x, int y, const std::array<gcn::Image*, kStates>& images, uint32_t ignoreMask);
    ~TNumberLight();
    TNumberLight(const TNumberLight&) = delete;
    TNumberLight& operator=(const TNumberLight&) = delete;

    // State 1 when one of the number's winning kinds lies outside the ignore mask, else 0; a
    // light in state 2 keeps it.
    void Refresh(uint32_t winningKinds);
    void Draw(gcn::Graphics* graphics) const;
    void SetState(int state);

    int GetNumber() const { return mNumber; }
    int GetX() const { return mX; }
    int GetY() const { return mY; }
    int GetState() const { return mState; }
    int GetPreviousState() const { return mPreviousState; }
    uint32_t GetIgnoreMask() const { return mIgnoreMask; }
    gcn::Image* GetImage(int state) const;

private:
    int mNumber;
    int mX;
    int mY;
    uint32_t mIgnoreMask;
    std::array<gcn::Image*, kStates> mImages{};
    int mState = 0;
    int mPreviousState = 0;
};

class TStyleLights2 : public TStyleContainer {
public:
    static constexpr int kSlots = 38;

    // Not focusable, left out of tab navigation; background may be null. Finds "Bets1".
    TStyleLights2(gcn::Image* background, gcn::Container* parent, int x, int y, int width, int height);
    ~TStyleLights2() override;

    // Refreshes the lights from the bets, then the background at (0, 0) and every light's picture
    // for its state at its place.
    void draw(gcn::Graphics* graphics) override;
    // Every light back to state 0; the lights stay.
    void clear() override;

    // 0 for a number above 37; else replaces any light of that number and answers 1.
    int SetLight(int x, int y, int number, gcn::Image* image0, gcn::Image* image1, gcn::Image* image2,
                 gcn::Image* image3, uint32_t ignoreMask);
    // 0 for a number of 38 or more or without a light; else sets the state and answers 1.
    int SetLightState(int number, int state);

    TNumberLight* GetLight(int number) const;
    TBets* GetBets() const { return mpBets; }
    // How many times the winning kinds of a number were asked of the bets module.
    uint64_t GetKindsComputations() const { return mKindsComputations; }

private:
    // What the winning kinds of a number are computed from: the stake in use, the wheel and every
    // cell's bet, bet type and covered numbers.
    struct CellSnapshot {
        bool present = false;
        int32_t bet = 0;
        int betType = 0;
        uint64_t numberMask = 0;
        bool operator==(const CellSnapshot&) const = default;
    };
    // The winning kinds are a full pass over the board per bet family and number, far too much
    // for every frame: they are kept per number and asked again only after the board changed.
    // Compares the board with the one the kept kinds were computed from; a change drops them.
    void SyncKinds();
    uint32_t WinningKinds(int number);

    TBets* mpBets = nullptr;
    const void* mpKindsStake = nullptr;
    bool mKindsDoubleZero = false;
    std::vector<CellSnapshot> mKindsBoard;
    std::array<uint32_t, kSlots> mKinds{};
    std::array<bool, kSlots> mKindsKnown{};
    uint64_t mKindsComputations = 0;
    gcn::Image* mpLightsBackground = nullptr;
    std::array<std::unique_ptr<TNumberLight>, kSlots> mLights;
};
