// The gaming machine setup at work on the Firebird test database and the coins setup's station
// (real key system, scripted money acceptor with a bill recycler, recording command runner, time
// seam): what each right shows, the recycler lines and buttons, the refill mode, the ping test
// through its seam (and once for real to 127.0.0.1), the bill channel check, the bill, key, AFT and
// ticket rows written by a save, the restart request of the BSCP validator and the volume paths.
#include "CoinsFixture.h"

#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TAction.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/CommandRunner.h"
#include "game/client/TAnyGameClient.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/machine/TCoinsConfig.h"
#include "menu/machine/TMachineConfig.h"
#include "support/fwk/WaitFor.h"

#include <guichan/actionevent.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace coinstest {
namespace {

using machine::TMachineConfig;

// Stands in for the panel so that tests can read what the attendant was told. A message is kept as
// "title|line1|line2" and then passed on, so the real message handling still runs.
class NotedMachine : public TMachineConfig {
public:
    explicit NotedMachine(gcn::Container* parent) : TMachineConfig(parent, 0, 0, 820, 1024) {}
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        // The bars stay when a part is empty, so a message without title and second line reads
        // "|PARAMETERS SAVED!|". The timeout is not recorded.
        messages.push_back(title + "|" + line1 + "|" + line2);
        TMachineConfig::ShowMessage(title, line1, line2, timeoutMs);
    }
    // Oldest first, so back() is the latest message. Calling it is valid only once a message has
    // been shown.
    std::vector<std::string> messages;
};

// The ping seam: records the hosts and answers with the code set, or waits until released.
struct PingSeam {
    // Everything here is static because the panel takes the seam as a plain function, which cannot
    // carry an object. The values therefore outlive a test, and the fixture clears hosts and hold
    // before each one.
    static inline std::mutex mutex;
    static inline std::condition_variable released;
    static inline std::vector<std::string> hosts;
    static inline int code = 0, ms = 0;
    static inline bool hold = false;
    // The host is noted before the wait, so a test can see that a ping has begun while it is still
    // held.
    static int Ping(const std::string& host, int& milliseconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        hosts.push_back(host);
        // Returns at once unless hold is set. The wait gives up the mutex, so the test can
        // meanwhile read hosts and clear hold, and the limit of 20 seconds keeps a forgotten
        // release from blocking the worker for good.
        released.wait_for(lock, std::chrono::seconds(20), [] { return !hold; });
        milliseconds = ms;
        return code;
    }
};

// Drives the panel by action ids and frames, and looks at what comes out: messages, started
// scripts, acceptor calls and database rows. Command runner and pinger are installed globally, so
// SetUp and TearDown must stay a matching pair.
class MachineWork : public CoinsTest {
protected:
    void SetUp() override
    {
        CoinsTest::SetUp();
        if (IsSkipped())
            return;
        // The runner is a member of this fixture and is handed over by address, so TearDown has to
        // take it out again before the fixture is gone.
        MyUtils::SetCommandRunner(&runner);
        TMachineConfig::SetPinger(&PingSeam::Ping);
        PingSeam::hosts.clear();
        PingSeam::hold = false;
        // By default the station has a recycler with seven bills in store, which is what the Empty
        // to Stacker cases start from.
        acceptor->billRecycler = true;
        acceptor->billsAvailable = 7;
        StoreSetting("IS_SLOT", "0");
        StoreSetting("PLAYBACK_VOLUME", "75");
        // Differs from the stored 75, so a volume script called with 65 shows that this setting
        // was used.
        StoreSetting("USER_PLAYBACK_VOLUME", "65");
        StoreSetting("BILL_ACC_TYPE", "0");
        StoreSetting("COIN_SYS_TYPE", "528384");
        // "0" is REJECT. With all 14 channels rejected, a test sees changes just in the channels
        // it sets itself.
        for (int n = 1; n <= 14; ++n)
            StoreSetting("BILL_" + std::to_string(n) + "_VALUE", "0");
        // Taken before a test can delete or rewrite rows. TearDown writes them back from this
        // copy.
        seedRows = StoredRows(1000, 3999);
        // The level travels in the data pointer itself as a number and is not an address, so it is
        // cast back and never dereferenced.
        app->AddActionListener("OnAudioLevelChange", new wsfwk_sdl2::TahLambda([this](const std::string&, void* data) {
                                   audioLevels.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data)));
                               }),
                               wsfwk_sdl2::AHT_MAIN);
    }
    // The order matters: the panel goes first, then the rows are restored, then the background
    // work is waited for, and the seams are taken out after that.
    void TearDown() override
    {
        panel.reset();
        // The database is the binary's: the next tests get the denomination they start from.
        if (app && !IsSkipped()) {
            // Skipped tests stay out of this block. They took no copy of the rows, so deleting
            // here would leave the table empty for the later tests.
            Denomination(1, 100);
            // The money rows the database started with: the later tests of the binary pay by them.
            stationtest::ExecuteOnOwnConnection("DELETE FROM MONETARY_CONVERSION WHERE MON_C_ID >= 1000 AND MON_C_ID <= 3999");
            // Coefficient, value and type go in as bare numbers and the texts through Quoted. An
            // empty value becomes NULL, since nothing between two commas would not be valid SQL.
            for (const StoredRow& r : seedRows)
                stationtest::ExecuteOnOwnConnection("INSERT INTO MONETARY_CONVERSION (MON_C_ID, MON_C_COEFFICIENT, MON_DESCRIPTION, MON_VALUE, "
                       "MON_CURRENCY, MON_CREDIT_TYPE) VALUES (" +
                       std::to_string(r.id) + ", " + r.coefficient + ", " + Quoted(r.description) + ", " +
                       (r.value.empty() ? "NULL" : r.value) + ", " + Quoted(r.currency) + ", " +
                       std::to_string(r.creditType) + ")");
        }
        // A ping may still be running on a worker, so the queue has to be idle before the pinger
        // and the runner are removed.
        wsfwk_sdl2::TAsyncActionHandler::WaitIdle(20000);
        TMachineConfig::SetPinger(nullptr);
        MyUtils::SetCommandRunner(nullptr);
        CoinsTest::TearDown();
    }
    // Rights are granted before the panel is built or shown. Called again with other rights it
    // keeps the panel, its selectors and its messages, so a test can take a right away from a
    // panel in use.
    NotedMachine& Open(std::initializer_list<int> rights = {36, 37, 41, 42, 43})
    {
        keys->GrantSingleAccess(Rights(rights));
        if (!panel) {
            panel = std::make_unique<NotedMachine>(&top);
            Flush();
        }
        panel->Show();
        Pass();
        panel->logic();
        return *panel;
    }
    // The id goes straight to the panel, whether or not its button is visible or enabled. A press
    // that must do nothing therefore tests the panel's own check and not the hidden button.
    void Press(const std::string& id)
    {
        panel->action(gcn::ActionEvent(panel.get(), id));
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_ASYNC);
    }
    // Handles what is pending before logic() runs, so the labels and buttons that logic() renews
    // follow the latest state.
    void Frame()
    {
        Pass();
        panel->logic();
    }
    // Keeps the detached calls alone and cuts the text after its last slash, so the folder of the
    // scripts does not matter. A call ending in "/set_audio_volume_terminal.sh 40" becomes
    // "set_audio_volume_terminal.sh 40".
    std::vector<std::string> Scripts() const
    {
        std::vector<std::string> out;
        for (const auto& call : runner.Calls())
            if (call.kind == "argv-detached") {
                const size_t slash = call.text.rfind('/');
                out.push_back(call.text.substr(slash == std::string::npos ? 0 : slash + 1));
            }
        return out;
    }
    // Saves rewrite the money rows in the background, so this waits until none is pending before
    // it reads the table. It needs a panel for that; StoredRows can be read without one.
    std::vector<std::string> Rows(int first = 1000, int last = 3999)
    {
        EXPECT_TRUE(PassUntil([&] { return panel->PendingRewrites() == 0; })) << "the rewrite was not answered";
        std::vector<std::string> rows;
        // One line per row, such as "2000 500.000000 'EUR 5' 5.000000 EUR 11": id, coefficient,
        // description, value, currency and credit type.
        for (const StoredRow& r : StoredRows(first, last))
            rows.push_back(std::to_string(r.id) + " " + r.coefficient + " '" + r.description + "' " + r.value + " " +
                           r.currency + " " + std::to_string(r.creditType));
        return rows;
    }
    // Doubles each apostrophe as SQL wants it, so a description like O'K is written as 'O''K' and
    // does not end the text early.
    static std::string Quoted(const std::string& text)
    {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
    std::vector<StoredRow> seedRows;
    MyUtils::RecordingCommandRunner runner;
    std::unique_ptr<NotedMachine> panel;
    // The levels announced by OnAudioLevelChange, in the order they came.
    std::vector<int> audioLevels;
};

// Each case grants one right alone, or none, so a row that hangs on the wrong right shows up. The
// Coins Setup button is the one shared item: 36, 37 or 42 is enough for it.
TEST_F(MachineWork, EachRightShowsItsRows)
{
    const struct {
        std::vector<int> rights;
        bool payment, bills, coinsRow, coinsButton, recycler;
    } cases[] = {{{}, false, false, false, false, false},   {{36}, false, false, false, true, true},
                 {{37}, false, false, true, true, false},   {{41}, true, false, false, false, false},
                 {{42}, false, false, false, true, false},  {{43}, false, true, false, false, false}};
    for (const auto& c : cases) {
        std::string what = "rights";
        for (int r : c.rights)
            what += " " + std::to_string(r);
        SCOPED_TRACE(what);
        // The panel is built without any rights and the case's rights come afterwards, so the rows
        // must follow the rights when the panel is shown and not those held at construction.
        keys->GrantSingleAccess(Rights({}));
        panel.reset();
        panel = std::make_unique<NotedMachine>(&top);
        Flush();
        std::string rights(51, 'n');
        // The number of the right is its index in the text. Right 36 turns the letter at index 36
        // to 'y'.
        for (int r : c.rights)
            rights[static_cast<size_t>(r)] = 'y';
        keys->GrantSingleAccess(rights);
        panel->Show();
        Frame();
        EXPECT_EQ(panel->GetPaymentTitle()->isVisible(), c.payment);
        EXPECT_EQ(panel->GetMaxCreditsSelector()->isVisible(), c.payment);
        EXPECT_EQ(panel->GetAttendantMaxPayInSelector()->isVisible(), c.payment);
        EXPECT_EQ(panel->GetBillAcceptorTitle()->isVisible(), c.bills);
        EXPECT_EQ(panel->GetBillChannelSelector(7)->isVisible(), c.bills);
        EXPECT_EQ(panel->GetCoinSysTypeSelector()->isVisible(), c.coinsRow);
        EXPECT_EQ(panel->GetCoinsSetupButton()->isVisible(), c.coinsButton);
        EXPECT_EQ(panel->GetBillStatusLabel()->isVisible(), c.recycler);
        EXPECT_EQ(panel->GetFillRecyclerButton()->isVisible(), c.recycler);
        // Never governed by rights.
        EXPECT_TRUE(panel->GetLanguageAudioTitle()->isVisible());
        EXPECT_TRUE(panel->GetLockSelector(0)->isVisible());
        EXPECT_TRUE(panel->GetCoinAcceptorTitle()->isVisible());
        // The id acts only while its button would show.
        Press("btnLock");
        Pass();
        EXPECT_EQ(panel->GetCoinsConfig()->isVisible(), c.coinsButton);
        panel->GetCoinsConfig()->SetVisible(false);
    }
    // Bills without a device type: shown, but not to be changed.
    EXPECT_TRUE(panel->GetBillChannelSelector(1)->isVisible());
    EXPECT_FALSE(panel->GetBillChannelSelector(1)->isEnabled());
    EXPECT_FALSE(panel->GetBillRecycleChannelSelector()->isEnabled());
    // The type is chosen in the selector and not saved, and still the channels unlock with the
    // next frame.
    panel->GetBillAccTypeSelector()->SelectValue("266240", 266240);
    Frame();
    EXPECT_TRUE(panel->GetBillChannelSelector(14)->isEnabled());
}

// The recycler flag picks the wording and shows the in-store line, and "Inhibit" turns the status
// red. Emptying needs a recycler, the status "Idle" and at least one bill together, and the middle
// cases each break one of these.
TEST_F(MachineWork, RecyclerLinesAndEmptyToStacker)
{
    const struct {
        bool recycler;
        const char* status;
        int bills;
        const char* line;
        bool red, inStore, empty;
    } cases[] = {{true, "Idle", 7, "Bill Recycler status: Idle", false, true, true},
                 {true, "Inhibit", 7, "Bill Recycler status: Inhibit", true, true, false},
                 {true, "Idle", 0, "Bill Recycler status: Idle", false, true, false},
                 {false, "Inhibit", 7, "Bill Acceptor status: Inhibit", true, false, false}};
    // The panel stays open over all cases. Changes to the acceptor must reach the labels through a
    // frame alone, without showing the panel again.
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        acceptor->billRecycler = c.recycler;
        acceptor->billStatus = c.status;
        acceptor->billsAvailable = c.bills;
        Frame();
        EXPECT_EQ(panel->GetBillStatusLabel()->getCaption(), c.line);
        EXPECT_EQ(panel->GetBillStatusLabel()->getForegroundColor() == gcn::Color(255, 0, 0), c.red);
        EXPECT_EQ(panel->GetBillInStoreLabel()->isVisible(), c.inStore);
        EXPECT_EQ(panel->GetBillInStoreLabel()->getCaption(), "Bills available to payout: " + std::to_string(c.bills));
        EXPECT_EQ(panel->GetEmptyToStackerButton()->isVisible(), c.empty);
        // Compared as a difference, because the count runs on over the cases. The press is sent
        // even when the button is hidden, and then it must add nothing.
        const int before = acceptor->emptied;
        Press("btnPay");
        EXPECT_EQ(acceptor->emptied, before + (c.empty ? 1 : 0));
    }
    // The keyboard's PAY without right 36 changes nothing.
    acceptor->billRecycler = true;
    acceptor->billStatus = "Idle";
    acceptor->billsAvailable = 7;
    // The acceptor is back in the state that allows emptying, so the missing right is the sole
    // reason left for the press to do nothing. The count stays at 1 from the first case.
    Open({37, 41, 43});
    Press("btnPay");
    EXPECT_EQ(acceptor->emptied, 1);
}

// Switching on acts within the press, while switching off waits: 500 ms after a second press and
// 2000 ms after the panel starts to hide.
TEST_F(MachineWork, RefillModeOnAtOnceOffLater)
{
    Open();
    ASSERT_FALSE(acceptor->testMode);
    Press("btnBigSeries");
    EXPECT_TRUE(acceptor->testMode) << "on at once";
    EXPECT_FALSE(panel->GetRefillModeLabel()->isVisible()) << "the label follows from the next frame";
    Frame();
    EXPECT_TRUE(panel->GetRefillModeLabel()->isVisible());
    EXPECT_TRUE(panel->GetFillRecyclerButton()->isSelected());
    Press("btnBigSeries");
    // Checked at 499 and 501 ms, so a delay that is much shorter or longer than 500 fails on one
    // side.
    clock.Advance(499);
    app->ProcessTask(0);
    EXPECT_TRUE(acceptor->testMode);
    clock.Advance(2);
    app->ProcessTask(0);
    EXPECT_FALSE(acceptor->testMode) << "off 500 ms after the second press";
    Frame();
    EXPECT_FALSE(panel->GetFillRecyclerButton()->isSelected());

    Press("btnBigSeries");
    ASSERT_TRUE(acceptor->testMode);
    // Nobody pressed the button again here, so leaving the panel must by itself end the refill
    // mode.
    panel->OnHideBegin();
    clock.Advance(1999);
    app->ProcessTask(0);
    EXPECT_TRUE(acceptor->testMode);
    clock.Advance(2);
    app->ProcessTask(0);
    EXPECT_FALSE(acceptor->testMode) << "off 2000 ms after the hide began";
}

// The outcome is computed away from the panel's thread and comes back as a message, so each press
// is followed by PassUntil, which keeps passing until IsPinging is false.
TEST_F(MachineWork, PingOutcomesThroughTheSeam)
{
    StoreSetting("PING_ADDRESS", "wheelhost.local");
    Open();
    // Code 0 reports the time; 1 to 4 have a reason of their own. A code without a text, here 9,
    // still reports the failure but leaves the last line empty.
    const struct {
        int code;
        const char* line2;
        const char* line3;
    } cases[] = {{0, "Host 'wheelhost.local' response ok.", "Took 12ms"},
                 {1, "ERROR - Ping to 'wheelhost.local' was not successful.", "Timed out after 1 second."},
                 {2, "ERROR - Ping to 'wheelhost.local' was not successful.", "Bad host name."},
                 {3, "ERROR - Ping to 'wheelhost.local' was not successful.", "Error executing ping procedure."},
                 {4, "ERROR - Ping to 'wheelhost.local' was not successful.", "Some data was lost along the way."},
                 {9, "ERROR - Ping to 'wheelhost.local' was not successful.", ""}};
    for (const auto& c : cases) {
        PingSeam::code = c.code;
        PingSeam::ms = 12;
        Press("btnLang");
        ASSERT_TRUE(PassUntil([&] { return !panel->IsPinging(); })) << "the ping's outcome did not come back";
        EXPECT_EQ(panel->messages.back(), std::string("PING RESULT|") + c.line2 + "|" + c.line3);
    }
    // Six cases give six recorded hosts. The count is used again below to show that a press did
    // not reach the seam.
    EXPECT_EQ(PingSeam::hosts.size(), 6u);

    // Hostile addresses never reach the ping.
    for (const std::string& host : {std::string("a;b"), std::string(300, 'a')}) {
        StoreSetting("PING_ADDRESS", host);
        Press("btnLang");
        Pass();
        EXPECT_EQ(panel->messages.back(),
                  "PING RESULT|ERROR - Ping to '" + host + "' was not successful.|Bad host name.");
    }
    EXPECT_EQ(PingSeam::hosts.size(), 6u);

    // While a ping waits the panel keeps running its frames, and a second press is ignored.
    StoreSetting("PING_ADDRESS", "127.0.0.1");
    {
        // The worker reads hold under this mutex, so the test changes it under the same one.
        std::lock_guard<std::mutex> lock(PingSeam::mutex);
        PingSeam::hold = true;
    }
    PingSeam::code = 0;
    Press("btnLang");
    // Waits until the worker stands inside the seam. Without this, the frames below might run
    // before the ping had begun and prove nothing.
    ASSERT_TRUE(stationtest::WaitFor([] {
        std::lock_guard<std::mutex> lock(PingSeam::mutex);
        return PingSeam::hosts.size() == 7u;
    }));
    // If the ping ran on this thread, these frames could not go on until the seam's 20 seconds
    // were over.
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    Press("btnLang");
    EXPECT_TRUE(panel->IsPinging());
    {
        std::lock_guard<std::mutex> lock(PingSeam::mutex);
        PingSeam::hold = false;
    }
    // hold is cleared before the wake-up, because the waiter checks it again and would go back to
    // sleep if it were still set.
    PingSeam::released.notify_all();
    ASSERT_TRUE(PassUntil([&] { return !panel->IsPinging(); }));
    EXPECT_EQ(PingSeam::hosts.size(), 7u) << "the press during the ping was ignored";
}

TEST_F(MachineWork, ARealPingToLoopback)
{
    // Takes the fixture's seam out, so that the panel uses its own ping.
    TMachineConfig::SetPinger(nullptr);
    StoreSetting("PING_ADDRESS", "127.0.0.1");
    Open();
    Press("btnLang");
    ASSERT_TRUE(PassUntil([&] { return !panel->IsPinging(); }));
    ASSERT_FALSE(panel->messages.empty());
    // A real ping needs a right from the operating system that a test account may lack. That
    // outcome is skipped and not failed, while any other error message still fails below.
    if (panel->messages.back().find("Error executing ping procedure.") != std::string::npos)
        GTEST_SKIP() << "no raw socket right here";
    // Compares the start of the text alone, since the number of milliseconds differs from run to
    // run.
    EXPECT_EQ(panel->messages.back().rfind("PING RESULT|Host '127.0.0.1' response ok.|Took ", 0), 0u)
        << panel->messages.back();
}

TEST_F(MachineWork, BillChannelsMustBeMultiplesOfTheMoneyUnit)
{
    // At 5:12, 5 EUR are 12 credits. Bills of 5 and 10 give 12 and 24 whole credits, but 2 EUR
    // would be 4.8, so channel 3 is refused.
    Denomination(5, 12);
    StoreSetting("BILL_ACC_TYPE", "266240");
    stationtest::ExecuteOnOwnConnection("DELETE FROM MONETARY_CONVERSION WHERE MON_C_ID >= 1000 AND MON_C_ID < 3000");
    Open();
    panel->GetBillChannelSelector(1)->SelectValue("5", 5);
    panel->GetBillChannelSelector(2)->SelectValue("10", 10);
    panel->GetBillChannelSelector(3)->SelectValue("2", 2);
    // One wrong channel stops the whole save: channels 1 and 2 would fit, and yet nothing of them
    // is stored either.
    Press("btnRepeat");
    EXPECT_EQ(panel->messages.back(), "ERROR||\"Bill Channel 3\" must be dividable by 5 EUR");
    EXPECT_EQ(panel->GetBillChannelSelector(1)->GetParam()->GetStoredValue(), "0") << "nothing stored";
    Pass();
    EXPECT_TRUE(StoredRows(1000, 2999).empty()) << "no rows touched";

    // At 5:10 one EUR is 2 credits, so the 2 EUR bill gives 4 and passes. The selectors still hold
    // the choices made above.
    Denomination(5, 10);
    // The first press lists the changes as old > new and stores nothing. The same press again
    // confirms them.
    Press("btnRepeat");
    EXPECT_EQ(panel->messages.back(), "MONEY TAKEN CHANGES|Bill Channel 1: REJECT > 5 EUR, Bill Channel 2: REJECT > 10 "
                                      "EUR, Bill Channel 3: REJECT > 2 EUR|Press Save again to store it.");
    Press("btnRepeat");
    EXPECT_EQ(panel->GetBillChannelSelector(3)->GetParam()->GetStoredValue(), "2");
    EXPECT_EQ(Rows(1000, 2999).size(), 3u) << "the three channels saved";
}

// A save rewrites the rows of the bill channels it changes, and nothing else: a save of the volume
// alone leaves every row as it is (also rows of channels rejected here, which another station may
// take), and a changed bill value is shown and stored at the second press. The denomination action
// rewrites the key, AFT and ticket rows and the rows of the channels this station takes.
TEST_F(MachineWork, ASaveRewritesOnlyTheRowsOfTheBillsItChanges)
{
    Denomination(1, 100);
    StoreSetting("BILL_ACC_TYPE", "266240");
    StoreSetting("BILL_1_VALUE", "5");
    StoreSetting("BILL_3_VALUE", "10");
    stationtest::ExecuteOnOwnConnection("DELETE FROM MONETARY_CONVERSION WHERE MON_C_ID >= 1000 AND MON_C_ID < 4000");
    // Fills in the six columns in the order of the list, so the calls below give the values alone.
    const auto insert = [](const std::string& values) {
        stationtest::ExecuteOnOwnConnection("INSERT INTO MONETARY_CONVERSION (MON_C_ID, MON_C_COEFFICIENT, MON_DESCRIPTION, "
                                            "MON_VALUE, MON_CURRENCY, MON_CREDIT_TYPE) VALUES (" + values + ")");
    };
    // Lies in the range of the key, AFT and ticket rows but matches none that the panel writes. It
    // has to survive the saves and disappear with the denomination action.
    insert("1007, 1, 'old', 1, 'OLD', 12");
    // The coefficient is the bill in credits: 5 EUR x 100 = 500. Channel ids go up in twos from
    // 2000, so channel 1 has 2000, channel 3 has 2004 and channel 4 has 2006.
    insert("2000, 500, 'EUR 5', 5, 'EUR', 11");
    insert("2004, 1000, 'EUR 10', 10, 'EUR', 11");
    insert("2006, 2000, 'EUR 20', 20, 'EUR', 11");   // channel 4, rejected here
    // A row of the coins range, which a save of this panel must leave alone.
    insert("3000, 20, 'EUR 20cent', 0.2, 'EUR', 10");
    const std::vector<std::string> before = {
        "1007 1.000000 'old' 1.000000 OLD 12",           "2000 500.000000 'EUR 5' 5.000000 EUR 11",
        "2004 1000.000000 'EUR 10' 10.000000 EUR 11",    "2006 2000.000000 'EUR 20' 20.000000 EUR 11",
        "3000 20.000000 'EUR 20cent' 0.200000 EUR 10",
    };
    Open();
    // A save without changes needs no second press and goes straight to the saved message.
    Press("btnRepeat");
    EXPECT_EQ(panel->messages.back(), "|PARAMETERS SAVED!|") << "nothing to confirm";
    EXPECT_EQ(Rows(), before);

    // The volume alone, saved.
    panel->GetPlaybackVolumeSelector()->SelectValue("80", 80);
    Press("btnRepeat");
    EXPECT_EQ(panel->messages.back(), "|PARAMETERS SAVED!|");
    EXPECT_EQ(panel->GetPlaybackVolumeSelector()->GetParam()->GetStoredValue(), "80");
    EXPECT_EQ(Rows(), before) << "a volume save rewrites no row";
    EXPECT_EQ(acceptor->billRenewals, 0) << "nothing for the acceptor to decide again";

    // A bill value: shown, then stored at the second press with its row alone.
    panel->GetBillChannelSelector(1)->SelectValue("20", 20);
    Press("btnRepeat");
    EXPECT_EQ(panel->messages.back(), "MONEY TAKEN CHANGES|Bill Channel 1: 5 EUR > 20 EUR|Press Save again to store it.");
    EXPECT_EQ(panel->GetBillChannelSelector(1)->GetParam()->GetStoredValue(), "5") << "not stored yet";
    EXPECT_EQ(Rows(), before);
    Press("btnRepeat");
    EXPECT_EQ(panel->GetBillChannelSelector(1)->GetParam()->GetStoredValue(), "20");
    std::vector<std::string> expected = before;
    // 20 EUR x 100 credits = 2000. The row keeps its id 2000 because the id belongs to the
    // channel, not to the bill.
    expected[1] = "2000 2000.000000 'EUR 20' 20.000000 EUR 11";
    EXPECT_EQ(Rows(), expected);
    // The acceptor is told after the rewrite has come back, so this keeps passing until the call
    // arrives.
    EXPECT_TRUE(PassUntil([&] { return acceptor->billRenewals == 1; }))
        << "the acceptor was not told to credit the saved value (no restart is asked for)";

    // A refused insert leaves the rows of before, and the attendant is told once.
    stationtest::ExecuteOnOwnConnection("CREATE EXCEPTION E_MACHINE_PANEL 'refused for the test'");
    // Refuses the row of channel 3 alone, so the rewrite fails in the database after the save
    // itself has been accepted.
    stationtest::ExecuteOnOwnConnection("CREATE TRIGGER T_MACHINE_PANEL FOR MONETARY_CONVERSION BEFORE INSERT AS BEGIN "
           "IF (NEW.MON_C_ID = 2004) THEN EXCEPTION E_MACHINE_PANEL; END");
    panel->GetBillChannelSelector(3)->SelectValue("20", 20);
    // The first press shows the change and the second one stores it, so the rewrite starts with
    // the second.
    Press("btnRepeat");
    Press("btnRepeat");
    // Rows waits for the answer of the rewrite. It has to be read before the trigger is dropped,
    // otherwise the insert might still succeed.
    const std::vector<std::string> after = Rows();
    stationtest::ExecuteOnOwnConnection("DROP TRIGGER T_MACHINE_PANEL");
    stationtest::ExecuteOnOwnConnection("DROP EXCEPTION E_MACHINE_PANEL");
    // The old 10 EUR row under 2004 is still there, so a failed rewrite must not leave the channel
    // without a row. The setting itself keeps the new 20, as the rows of the denomination action
    // show further down.
    EXPECT_EQ(after, expected);
    EXPECT_EQ(panel->messages.back(), "ERROR|Bill values not applied to money conversion|");
    EXPECT_EQ(log->Count("were not rewritten"), 1);

    // The denomination action takes the stored values, never an unsaved selector (the coins setup,
    // the panel's child, rewrites its own rows on the same action): the key, AFT and ticket rows
    // (1007 goes with their range) and channels 1 and 3; channel 4's row stays.
    panel->GetBillChannelSelector(1)->SelectValue("50", 50);
    Denomination(2, 5);
    app->PostAction("UpdateMCIDConfigurationAfterDenomiChange", nullptr, wsfwk_sdl2::AHT_ANY);
    Pass();
    const std::vector<std::string> rows = Rows(1000, 2999);
    // At 2:5 one EUR is 5 / 2 = 2.5 credits, so the 20 EUR rows get 20 x 2.5 = 50. Row 2006 keeps
    // its 2000 from the earlier denomination because its channel is rejected on this station.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "1001 2.500000 'Key Restricted' 1.000000 EUR 10",
                        "1002 2.500000 'Key Cashable' 1.000000 EUR 11",
                        "1003 2.500000 'AFT Restricted' 1.000000 EUR 10",
                        "1004 2.500000 'AFT Cashable' 1.000000 EUR 11",
                        "1005 2.500000 'Ticket Restricted' 1.000000 EUR 10",
                        "1006 2.500000 'Ticket Cashable' 1.000000 EUR 11",
                        "1009 2.500000 'Key Non-Restricted' 1.000000 EUR 12",
                        "1011 2.500000 'AFT Non-Restricted' 1.000000 EUR 12",
                        "1013 2.500000 'Ticket Non-Restricted' 1.000000 EUR 12",
                        "2000 50.000000 'EUR 20' 20.000000 EUR 11",
                        "2004 50.000000 'EUR 20' 20.000000 EUR 11",
                        "2006 2000.000000 'EUR 20' 20.000000 EUR 11",
                    }));
}

TEST_F(MachineWork, ChangedBillsOnTheBscpValidatorAskForARestart)
{
    StoreSetting("BILL_ACC_TYPE", "17039360");
    Open();
    Press("btnRepeat");
    // Saving alone must not ask for a restart on this device type. The lock is checked before a
    // bill changes, since it stays set afterwards.
    EXPECT_FALSE(client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED)) << "no bill changed";
    panel->GetBillChannelSelector(2)->SelectValue("20", 20);
    Press("btnRepeat");   // the change shown
    Press("btnRepeat");
    // Still true after the save has stored the value, so it tells that bills were changed and not
    // that a change is waiting to be saved.
    EXPECT_TRUE(panel->BillValuesChanged());
    EXPECT_TRUE(client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED));
    EXPECT_EQ(panel->messages.back(),
              "PARAMETERS SAVED!|You must RESTART THE GAMING MACHINE|for the changes to take effect.");
    // The rows are not looked at here. The call waits until the rewrite has been answered, so that
    // it does not run on into the teardown.
    Rows();
}

TEST_F(MachineWork, VolumePaths)
{
    // The first script comes from the delayed step, the second from leaving the panel. After a
    // save the second repeats the new volume and the level is announced once; unsaved, it goes to
    // the fixture's USER_PLAYBACK_VOLUME of 65 and nothing is announced.
    const struct {
        const char* what;
        const char* step;
        bool save;
        std::vector<std::string> scripts;
        std::vector<int> posted;
    } cases[] = {
        {"saved 40", "40", true, {"set_audio_volume_terminal.sh 40", "set_audio_volume_terminal.sh 40"}, {40}},
        {"left unsaved", "40", false, {"set_audio_volume_terminal.sh 40", "set_audio_volume_terminal.sh 65"}, {}},
        {"MUTE saved", "00", true, {"set_audio_volume_terminal.sh 0", "set_audio_volume_terminal.sh 0"}, {0}},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The panel and the records live on over the cases, so both lists are emptied to hold this
        // case alone.
        runner.Clear();
        audioLevels.clear();
        // Puts the stored volume back, because the case before may have saved another one.
        StoreSetting("PLAYBACK_VOLUME", "75");
        panel->Show();
        panel->OnShowBegin();
        Frame();
        // MUTE is the text "00" with the number 0, and the script must be called with 0.
        panel->GetPlaybackVolumeSelector()->SelectValue(c.step, std::atoi(c.step));
        clock.Advance(499);
        app->ProcessTask(0);
        EXPECT_TRUE(Scripts().empty());
        clock.Advance(2);
        app->ProcessTask(0);
        // An ASSERT, since the comparison of the whole list below would be hard to read if the
        // delayed step had not run exactly once.
        ASSERT_EQ(Scripts().size(), 1u) << "about 500 ms after the last step";
        if (c.save)
            Press("btnRepeat");
        // Hiding is started by hand, as in the refill mode test, and the Pass after it handles
        // what it posts before the records are compared.
        panel->OnHideBegin();
        Pass();
        EXPECT_EQ(Scripts(), c.scripts);
        EXPECT_EQ(audioLevels, c.posted);
    }
}

} // namespace
} // namespace coinstest
