#pragma once
// The attendant money panels the main menu opens whose own builds have not come yet (pay-in,
// counters), and the payout panel's confirmation: stand-ins
// with the constructors and the setters the main menu calls, each saying that it is not
// available. Paying in, the counters and the payout's confirmation do nothing here.
#include "menu/shell/TStandInMenuPanel.h"

#include <cstdint>

// The attendant pay-in ("PayIN").
class TCreditPanel : public TStandInMenuPanel {
public:
    TCreditPanel(gcn::Container* parent, int x, int y, int width, int height);
};

// The periodic (1) and lifetime (2) counters, seen with a key's counter id.
class TCountersPanel : public TStandInMenuPanel {
public:
    enum Mode : int { PERIODIC = 1, LIFETIME = 2 };
    TCountersPanel(gcn::Container* parent, int x, int y, int width, int height);
    void SetCounterMode(int mode) { mCounterMode = mode; }
    void SetKeyCounterId(int32_t id) { mKeyCounterId = id; }
    int GetCounterMode() const { return mCounterMode; }
    int32_t GetKeyCounterId() const { return mKeyCounterId; }

private:
    int mCounterMode = PERIODIC;
    int32_t mKeyCounterId = -1;
};

// The payout panel's confirmation ("Confirm PayOUT"), shown by the main menu for a handpay.
class TPayoutEnd : public TStandInMenuPanel {
public:
    TPayoutEnd(gcn::Container* parent, int x, int y, int width, int height);
};
