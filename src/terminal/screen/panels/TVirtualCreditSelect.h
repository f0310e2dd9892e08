#pragma once
// The denomination and stake chooser. By "DENOMINATION_MODE" it offers nothing (0), up to three
// denominations (1: how many base credits one displayed credit is worth, the coefficients
// "VIRTUAL_CREDIT_COEFF_1" to "_3") or the stakes of "Bets1" (2). It lives two ways:
//  - pop-up (only while selecting during play is off): "VirtualCreditSelectShow" fades it in when
//    the offer rule says yes; a touch or the matching key applies the choice and fades it out;
//  - stepping (only while selecting during play is on): SelectNext, SelectHigher and SelectLower
//    move to the next denomination or stake without showing the panel.
// It keeps no denomination of its own: the game client's coefficient is the current one.
//
// A coefficient of 0 (or below) is not in use: its button is hidden, no step lands on it and
// nothing divides by it; where coefficient 1 is to become current, the base credit (1) does.
//
// Threads: the three action handlers run on the draw thread (queue 1); logic, action and the
// layouts' stepping calls in the GUI logic of the main loop. They take turns on the GUI lock.
#include "gui/comp/TPanelBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TAnyGameClient;
class TBets;
class TRaravizeClient;
namespace gcn {
class SDLTrueTypeFont;
}

class TVirtualCreditSelect : public TPanelBase {
public:
    static constexpr int kDenominations = 3;
    static constexpr int kStakeSlots = 8;
    static constexpr int kCreationWidth = 148;

    // Reads the parameters, makes coefficient 1 the client's, builds and places the buttons and
    // registers its handlers. The layout hides it and makes it unfocusable.
    TVirtualCreditSelect(gcn::Container* parent, int x, int y, int width, int height, bool allowSelectWhilePlaying);
    ~TVirtualCreditSelect() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    int Hide() override;
    void OnShowBegin() override;
    void OnShowEnd() override;
    void OnHideBegin() override {}

    void SelectNext();
    void SelectHigher();
    void SelectLower();
    bool CanSelectHigher() const;
    bool CanSelectLower() const;
    // Makes the coefficient of the index (taken modulo 3) current under the divisibility rule;
    // nothing while a round is active.
    void SelectCoefficient(int index);
    // The offer rule (it may make coefficient 1 current on the way).
    bool ShouldOffer();

    void OnVirtualCreditSelectShow();
    void OnBetsOpen();
    void OnPayOutCompleted();

    // The chooser's layout for a LayoutVariant: the span W (-1: the panel's width) and left edge X0
    // of the placement, the buttons' y (and the second denomination's), size and font size.
    struct Placement {
        int span;
        int left;
        int y;
        int secondY;
        int width;
        int height;
        int pointSize;
    };
    static Placement PlacementFor(int layoutVariant);

    // ---- read by the layouts and tests ----------------------------------------------------------
    int64_t mMode = 0;
    int8_t mDenominationCount = 2;
    int8_t mStakeCount = 0;
    std::array<TStyleButton2*, kDenominations> mpDenominationButtons{};
    std::array<TStyleButton2*, kStakeSlots> mpStakeButtons{};
    std::array<int64_t, kDenominations> mCoefficients{};
    bool mAllowSelectWhilePlaying = true;
    bool mAllowIndivisible = true;

private:
    int64_t Credit() const;
    int64_t CurrentCoefficient() const;
    bool BetsOnTable() const;
    // Not in use: 0 or below, or 1 in the second or third place.
    bool OutOfUse(int index) const;
    // The credit divides by the coefficient (never for one of 0 or below).
    bool Divisible(int index) const;
    bool AnyDivisible() const;
    // The coefficient of the index becomes the client's (the base credit for one of 0 or below).
    void MakeCurrent(int index);
    void WriteTexts();
    void PlaceDenominationButtons(int width);
    void PlaceStakeButtons(int width);
    std::string MoneyText(int64_t credits) const;
    std::string DenominationText(int index) const;
    std::string Message(int32_t id, const char* defaultText) const;

    TAnyGameClient* mpClient = nullptr;
    TRaravizeClient* mpRoulette = nullptr;
    TBets* mpBets = nullptr;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpFont;
};
