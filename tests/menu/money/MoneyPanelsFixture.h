#pragma once
// The attendant money panels on a station of their own on the Firebird test database: the real
// ledger (the stand-alone balance manager behind a test game client), the counter system and the
// attendant key system, a recording "HID1", system devices and money acceptor, a manual clock, and
// a hidden window (Xvfb) of the panels' size. The panels sit in a host menu panel (whose message
// box the counters page takes over). Each test has a station id of its own; rows are read back on a
// connection of the test's own. One currency unit is 100 credits (the key money's conversion).
#include "db/fb/IBPP.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "gui/comp/TMenuPanelBase.h"
#include "menu/money/TCountersPanel.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "support/db/TcpForwarder.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"
#include "support/gui/Screenshot.h"

#include <guichan/widgets/container.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TAdminKeySystem;
class TCounterSystem;
class TDBManager;
namespace gcn {
class Font;
class Widget;
} // namespace gcn

namespace moneytest {

inline constexpr uint64_t kAttendantKey = 0x0000281E0900FF0CULL;   // 12-255-0-9-30-40
inline const char* const kAttendantCode = "12-255-0-9-30-40";

// A rights text (51 characters) granting the positions.
std::string Rights(std::initializer_list<int> granted);

// The counters page, recording the boxes it shows (in its parent's box).
class RecordingCountersPanel : public TCountersPanel {
public:
    using TCountersPanel::TCountersPanel;
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2 + "|" + std::to_string(timeoutMs));
        TCountersPanel::ShowMessage(title, line1, line2, timeoutMs);
    }
    std::vector<std::string> messages;
};

// The station's own ledger; afterJoined runs once inside the next pay-in's transaction, after its
// joined work and before its commit (where a test cuts the link to lose the commit's answer).
class HookedPayinLedger : public TStandaloneBalanceManager {
public:
    int64_t PayIN(int32_t moneyType, double money, int32_t confirm, int64_t* creditsOut, bool forced,
                  const credit::JoinedWork& also) override
    {
        return TStandaloneBalanceManager::PayIN(moneyType, money, confirm, creditsOut, forced,
                                                [this, &also](int64_t credits) {
                                                    if (also)
                                                        also(credits);
                                                    if (afterJoined) {
                                                        const std::function<void()> run = std::move(afterJoined);
                                                        afterJoined = nullptr;
                                                        run();
                                                    }
                                                });
    }
    std::function<void()> afterJoined;
};

// The game client with the station's own ledger.
class LedgerClient : public stationtest::TestGameClient {
public:
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    void ClearAllBets() override { ledger.ClearTableBets(); }
    HookedPayinLedger ledger;
};

// The host the panels sit in: a menu panel whose message box the counters page uses, recording
// what it was asked to show.
class HostPanel : public TMenuPanelBase {
public:
    using TMenuPanelBase::TMenuPanelBase;
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override;
    std::vector<std::string> messages;   // "title|line1|line2|ms"
};

class MoneyPanelsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Parameters of the station set before its modules load (the key system reads
    // "ATTENDANT_MAX_PAYIN" as it loads); a derived fixture adds its own.
    virtual std::map<std::string, std::string> StationParams() const { return {}; }
    // The station's id for a test of that name; a derived fixture may give one of its own (the
    // station overview reads a station's counters under its type and number, "TERMINAL_7").
    virtual std::string StationIdFor(const std::string& testName) const { return "MP_" + testName; }
    // Route the database connection through a forwarder the test can hold.
    virtual bool ThroughLink() const { return false; }
    // The station's application; a derived fixture may give one of its own.
    virtual std::unique_ptr<stationtest::GameTestApp> MakeApp() const
    {
        return std::make_unique<stationtest::GameTestApp>();
    }

    // Key 2 is programmed with these rights and this counter id, and presented.
    void Attend(const std::string& rights, int32_t counterId);
    void PullKey();
    // The posted actions to the queues, the main queue's work and tasks, the deferred calls.
    void Pass();
    // The clock moves on, then a pass.
    void Step(uint32_t ms);
    // One frame: the widgets' logic (main loop) and a drawing (draw thread).
    void Frame();
    // Fades asked for run out (started, the clock past them, a frame).
    void RunOutFades();
    // A panel shown with its fade run out.
    void ShowFully(gcn::Widget& panel);
    static void Press(gcn::Widget& panel, const std::string& id, gcn::Widget* source = nullptr);
    // The database's queued work done (a task of the station's DB thread that returns at once).
    void Settle();
    // Runs SQL on the test's own connection and commits.
    void Sql(const std::string& sql);
    // The station's money rows' money types, in order.
    std::vector<int32_t> MoneyTypes();
    // A counter row of a client: its value, -1 without a row.
    int64_t CounterRow(const std::string& client, int32_t index);
    // Writes (or replaces) a counter row; countingFrom "" leaves it NULL, began "" leaves the time
    // its counting began as the database stamps it.
    void SeedCounter(const std::string& client, int32_t index, int64_t value, const std::string& countingFrom = "",
                     const std::string& began = "");
    // Money text of credits as the panels write it ("5.00").
    static std::string MoneyOf(int64_t credits);
    // Draws the widgets twice onto a magenta canvas and saves the picture.
    guitest::Shot Shoot(const std::string& name);

    const std::string& Station() const { return mStation; }

    MyUtils::InstalledClock clock{5000};
    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureGraphics graphics;
    gcn::SDLTextureLoader loader;
    gcn::TGui gui;
    gcn::Container top;
    std::unique_ptr<stationtest::GameTestApp> app;
    std::unique_ptr<stationtest::ActionLog> actions;
    std::unique_ptr<stationtest::TcpForwarder> link;
    TDBManager* manager = nullptr;       // owned by the application
    LedgerClient* client = nullptr;      // owned by the application
    TCounterSystem* counters = nullptr;  // owned by the application
    TAdminKeySystem* keys = nullptr;     // owned by the application
    std::unique_ptr<gcn::Font> globalFont;
    std::unique_ptr<HostPanel> host;
    IBPP::Database check;

private:
    std::string mStation;
};

} // namespace moneytest
