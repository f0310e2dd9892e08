// The SAS module base in the station's application: its load from the start record, the link's
// edges with sas-host on a pty, the store file, the handpay handlers, the host's locks, the
// services (parameters, clock, money text) and the system validation polls.
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "sas/SASMeterIds.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"
#include "support/sas/SasHost.h"
#include "support/sas/SasHostCodec.h"
#include "support/sas/SasHostCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Fixture for the tests below. It holds the application, a scratch directory, an optional game
// client and one module at a time. A test calls Make, then Load and Start, or UpWithHost when a
// live link is needed. The module is registered with the application, so it has to go before the
// application does.
class SasModuleBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder goes in before the application is built and comes out after it is gone, so
        // no status write in between reaches a real file.
        MyUtils::SetStatusFileWriter(&files);
        app = std::make_unique<stationtest::GameTestApp>();
        // The module derives its paths from this parameter: Count expects the status file at VER
        // under the directory, and the store test finds SAS_exceptions.db there.
        app->SetParam("OldGamesDir", dir.path());
    }
    void TearDown() override
    {
        // Drop calls RemoveModule on the application, so it must run before the reset leaves that
        // pointer null.
        Drop();
        app.reset();
        MyUtils::SetStatusFileWriter(nullptr);
    }
    // A module made with or without the game client's lock table.
    TSASModule& Make(bool withClient = true)
    {
        // The client is made on the first call that wants one and kept, so a later Make in the
        // same test hands its module the same lock table.
        if (withClient && client == nullptr) {
            client = new stationtest::TestGameClient();
            client->Register(app.get(), "GameClient1", nullptr);
        }
        // The new module registers under the same name, SAS1, so the previous one has to be out of
        // the application first.
        Drop();
        module = new TSASModule(withClient ? &client->GetLocks() : nullptr);
        module->Register(app.get(), "SAS1", nullptr);
        return *module;
    }
    void Drop()
    {
        // Makes a repeated call harmless, and also a TearDown after a test that made no module.
        if (module == nullptr) return;
        // The order matters: unload while the module is still registered, then take it off the
        // application's list, then delete it. Deleting earlier would leave the application with a
        // pointer to a dead module.
        module->Unload();
        app->RemoveModule(module);
        delete module;
        module = nullptr;
    }
    // Builds a start record for the given port. The defaults, address 1 and 5000 ms, are valid
    // ones, so a test changes only what it is about.
    static SASStartData Start(const std::string& port, uint8_t address = 1, int64_t linkDownMs = 5000)
    {
        SASStartData d;
        std::strncpy(d.port, port.c_str(), sizeof d.port - 1);
        d.portSpeed = 19200;
        d.address = address;
        d.commTimeoutMs = linkDownMs;
        d.responseTimeoutMs = 50;
        return d;
    }
    // Waits until the station's side reads the port, so that a poll sent afterwards finds a
    // reader. It goes through the channel, which exists only between Start and Stop.
    static ::testing::AssertionResult Reading(TSASModule& m)
    {
        if (stationtest::WaitFor([&] { return m.GetChannel()->Link().IsReading(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the link never read its port";
    }
    // Loads and starts the module on the host's pty (link-down time linkDownMs) and brings the
    // link up with a sync poll.
    ::testing::AssertionResult UpWithHost(TSASModule& m, sashost::SasHost& host, int64_t linkDownMs = 5000)
    {
        // A pty that did not open is reported with the host's own error here, instead of as a
        // timeout further down.
        if (!host.IsOpen())
            return ::testing::AssertionFailure() << host.Error();
        SASStartData d = Start(host.Path(), 1, linkDownMs);
        // Start is not tried when Load refuses the record, since the second operand is evaluated
        // only after a result of 0.
        if (m.Load(&d) != 0 || m.Start() != 0)
            return ::testing::AssertionFailure() << "not loaded and started";
        if (::testing::AssertionResult reading = Reading(m); !reading)
            return reading;
        // The wait is stretched by the same factor as the other times in these tests, so a slow
        // machine does not turn a late answer into a missing one.
        host.SetAnswerWait(400 * stationtest::kTimeFactor);
        host.Sync();
        // The link state turns without a call to Poll from here. Poll only posts the change as an
        // action, so a test that wants SAS_LinkUp still has to call it.
        if (!stationtest::WaitFor([&] { return !m.IsLinkDown(); }))
            return ::testing::AssertionFailure() << "the link did not come up after the sync";
        return ::testing::AssertionSuccess();
    }
    // Counts the writes equal to the whole entry, not those that merely contain it. For
    // "sas.version|Connecting.." the recorded write must be the directory, then
    // "/VER|sas.version|Connecting..".
    size_t Count(const std::string& entry) const
    {
        const auto w = files.Writes();
        return static_cast<size_t>(std::count(w.begin(), w.end(), dir.path() + "/VER|" + entry));
    }
    // Returns the text of the newest sas.status write: a write ending in "|sas.status|LINK OK"
    // gives "LINK OK". Later writes overwrite earlier ones in the loop, and the result is empty if
    // there was none.
    std::string LastStatus() const
    {
        std::string last;
        for (const std::string& w : files.Writes())
            if (w.find("|sas.status|") != std::string::npos) last = w.substr(w.rfind('|') + 1);
        return last;
    }

    MyUtils::RecordingStatusFileWriter files;
    stationtest::TempDir dir{"sas-module"};
    std::unique_ptr<stationtest::GameTestApp> app;
    // Null until a Make with a client; tests that use its locks directly must call Make first.
    stationtest::TestGameClient* client = nullptr;
    TSASModule* module = nullptr; // registered with the application
};

// Checks Load alone, with no port opened: which addresses are refused, and which link-down times
// are kept or replaced by 5000 ms.
TEST_F(SasModuleBase, TheStartRecordIsCheckedAndItsLinkDownTimeBounded)
{
    struct Row {
        int address;
        int64_t linkDownMs;
        int32_t result;
        int64_t kept;
    };
    // Addresses 1 and 127 pass while 0 and 128 are refused. A link-down time of 0 or 250000
    // becomes 5000, whereas 1200 and 200000 are kept as given.
    for (const Row r : {Row{0, 5000, -1, 0}, Row{128, 5000, -1, 0}, Row{127, 0, 0, 5000}, Row{127, 250000, 0, 5000},
                        Row{1, 200000, 0, 200000}, Row{1, 1200, 0, 1200}}) {
        TSASModule& m = Make();
        SASStartData d = Start("/dev/pts/9", static_cast<uint8_t>(r.address), r.linkDownMs);
        EXPECT_EQ(m.Load(&d), r.result) << r.address << " " << r.linkDownMs;
        // Refused rows carry 0 as a filler for the kept time, so the comparison is made only after
        // a successful Load.
        if (r.result == 0) {
            EXPECT_EQ(m.GetStartData().commTimeoutMs, r.kept) << r.linkDownMs;
        }
        // The next Make unloads this module once more through Drop, so Unload has to bear being
        // called twice.
        module->Unload();
    }
    // A null record is refused with the same -1 as a bad address and must not be read.
    EXPECT_EQ(Make().Load(nullptr), -1);
}

TEST_F(SasModuleBase, BeforeStartTheLinkIsNotLoadedAndDown)
{
    TSASModule& m = Make();
    SASStartData d = Start("/dev/pts/9");
    ASSERT_EQ(m.Load(&d), 0);
    std::string text;
    // The text speaks of the link, not of the module: Load has succeeded, yet without Start there
    // is no open port to report on.
    EXPECT_EQ(m.GetLinkStatusText(&text), 2);
    EXPECT_EQ(text, "not loaded");
    EXPECT_TRUE(m.IsLinkDown());
    // Load by itself already writes this placeholder; the address and speed replace it once the
    // module is started.
    EXPECT_EQ(Count("sas.version|Connecting.."), 1u);
}

// Follows one link through start, a silent host, a sync, a restart and a stop. Each change must be
// posted once, however often Poll runs.
TEST_F(SasModuleBase, TheLinksEdgesPostOnceEachAndWriteTheStatusFiles)
{
    sashost::SasHost host;
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    // The log listens before the module starts, so the first edge cannot slip by. Drain also
    // empties it, which is why the later check sees SAS_LinkUp alone.
    stationtest::ActionLog posted(*app, {"SAS_LinkDown", "SAS_LinkUp"});
    TSASModule& m = Make();
    SASStartData d = Start(host.Path(), 1);
    ASSERT_EQ(m.Load(&d), 0);
    // Set to 0 beforehand so that the 1 expected after the link is lost can only come from the
    // module.
    app->GetParam("SAS_BILL_ACCEPTOR_ENABLED", 15)->SetValue("0");
    ASSERT_EQ(m.Start(), 0);
    ASSERT_TRUE(Reading(m));
    // Start writes LINK OK although no host has polled yet; the first Poll below turns it into
    // LINK DOWN.
    EXPECT_EQ(LastStatus(), "LINK OK");
    // The version entry is built from the start record: address 1 and port speed 19200 give
    // "1@19200bps".
    EXPECT_EQ(Count("sas.version|1@19200bps"), 1u);

    // No host poll yet: the first Poll reports the link down, the next ones nothing more.
    m.Poll();
    // The second call finds the same state as the first and must stay silent, because edges are
    // reported and not levels.
    m.Poll();
    // The action's value carries the new state, 0 for down here and 1 for up after the sync.
    EXPECT_EQ(posted.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"SAS_LinkDown", 0}}));
    EXPECT_EQ(LastStatus(), "LINK DOWN");
    EXPECT_EQ(app->GetParam("SAS_BILL_ACCEPTOR_ENABLED", 15)->AsString(), "1") << "a lost host re-enables bills";

    host.Sync();
    ASSERT_TRUE(stationtest::WaitFor([&] { return !m.IsLinkDown(); })) << "the link up after the sync poll";
    m.Poll();
    m.Poll();
    EXPECT_EQ(posted.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"SAS_LinkUp", 1}}));
    EXPECT_EQ(LastStatus(), "LINK OK");
    std::string text;
    EXPECT_EQ(m.GetLinkStatusText(&text), 5);
    EXPECT_EQ(text, "communication ok");
    // One write came from Start and one from the link coming up, hence two.
    EXPECT_EQ(Count("sas.version|1@19200bps"), 2u);

    // A start over an open channel replaces it: a new channel waits for the host again.
    ASSERT_EQ(m.Start(), 0);
    ASSERT_NE(m.GetChannel(), nullptr);
    // The old channel was up, so a link that is down here shows that the restart did not carry its
    // state over.
    EXPECT_FALSE(m.GetChannel()->Link().IsUp());
    // Stop gives up the channel as well as the link, so GetChannel is null afterwards and must not
    // be dereferenced.
    m.Stop();
    EXPECT_EQ(LastStatus(), "LINK DOWN");
    EXPECT_EQ(m.GetChannel(), nullptr);
}

// Covers the store file from its absence on: the read that creates it, the cache in front of it
// and the write that updates both.
TEST_F(SasModuleBase, AMissingStoreIsCreatedWithOneZeroByteAndReadOnce)
{
    TSASModule& m = Make();
    SASStartData d = Start("/dev/pts/9");
    ASSERT_EQ(m.Load(&d), 0);
    const std::string path = dir / "SAS_exceptions.db";
    // Starts as "x" so that the empty result shows that the read really set the text.
    std::string text = "x";
    ASSERT_TRUE(m.ReadExceptionText(&text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(std::filesystem::file_size(path), 1u);
    // Later reads come from the cache, which writes refresh.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "written behind its back";
    // The file now holds 23 other characters, so an empty text can only have come from the cache.
    ASSERT_TRUE(m.ReadExceptionText(&text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(m.WriteExceptionText("51|;"));
    ASSERT_TRUE(m.ReadExceptionText(&text));
    EXPECT_EQ(text, "51|;");
    // "51|;" is four characters, and with the closing zero five bytes. The 23 bytes written before
    // are gone, so a write replaces the file and does not patch its start.
    EXPECT_EQ(std::filesystem::file_size(path), 5u) << "the text and its zero";
}

// Posts the handpay actions as the game would, then looks at both ends: the module's fields and
// the exceptions the host's general poll reads.
TEST_F(SasModuleBase, HandpayActionsRecordTheHandpayAndRaiseItsException)
{
    sashost::SasHost host;
    // An empty list records nothing. The log is here for Drain, which is called after each post so
    // that the action has reached the module before its state is checked.
    stationtest::ActionLog drain(*app, {});
    TSASModule& m = Make();
    ASSERT_TRUE(UpWithHost(m, host));

    app->PostAction("DoHandpay", nullptr);
    drain.Drain();
    EXPECT_EQ(m.GetHandpayAmount(), 0u) << "an amount of 0 does nothing";
    // Code 0x00 means no exception is queued, so the zero amount has not raised one either.
    EXPECT_EQ(host.GeneralPoll().code, 0x00);
    host.Ack();

    // The amount travels in the action's pointer argument as a plain number and is not an address:
    // 12500 stands for 125.00.
    app->PostAction("DoHandpayJP", reinterpret_cast<void*>(intptr_t{12500}));
    drain.Drain();
    EXPECT_EQ(m.GetHandpayAmount(), 12500u);
    EXPECT_EQ(m.GetHandpayType(), 2) << "a jackpot";
    // Exception 0x51 tells the host that a handpay is pending. Once it is acknowledged, the next
    // general poll must find the queue empty.
    EXPECT_EQ(host.GeneralPoll().code, 0x51);
    host.Ack();
    EXPECT_EQ(host.GeneralPoll().code, 0x00) << "raised once";
    host.Ack();

    app->PostAction("DoHandpay", reinterpret_cast<void*>(intptr_t{300}));
    drain.Drain();
    EXPECT_EQ(m.GetHandpayType(), 1) << "cancelled credits";

    app->PostAction("ONLINE_CashoutLimit", reinterpret_cast<void*>(intptr_t{100}));
    drain.Drain();
    // The cash-out limit action leaves reason 2 behind.
    EXPECT_EQ(m.GetCashoutReason(), 2);
}

TEST_F(SasModuleBase, TheHostsLocksCarryTheirMessagesAndLock19FollowsTheLink)
{
    TSASModule& m = Make();
    ASSERT_TRUE(m.HasLockGroup());
    // This pty path is chosen not to exist, so the port cannot be opened and the link stays down
    // for the whole test.
    SASStartData d = Start("/dev/pts/999999");
    ASSERT_EQ(m.Load(&d), 0);
    ASSERT_EQ(m.Start(), 0);
    m.Poll();   // the port does not open: the link is down
    // The very table Make handed to the module, so locks set here directly are subject to the
    // module's group.
    TLocks& locks = client->GetLocks();
    // Two conditions together hold the lock: this parameter at 1 and the link being down.
    app->GetParam("LOCK_IF_ONLINE_COMMUNICATION_ERROR", 3)->SetValue("1");
    locks.Lock(TSASModule::kOnlineSystemDown);
    // The unlock request is turned down by the module's group, not lost: the same call succeeds
    // below once the parameter is 0.
    locks.Unlock(TSASModule::kOnlineSystemDown);
    EXPECT_TRUE(locks.IsLocked(TSASModule::kOnlineSystemDown)) << "kept while the link is down";
    app->GetParam("LOCK_IF_ONLINE_COMMUNICATION_ERROR", 3)->SetValue("0");
    // The link is still down at this point, so the release is due to the parameter alone.
    locks.Unlock(TSASModule::kOnlineSystemDown);
    EXPECT_FALSE(locks.IsLocked(TSASModule::kOnlineSystemDown)) << "released once the station need not lock";
}

TEST_F(SasModuleBase, WithoutTheGameClientNoLockIsMade)
{
    // A null lock table is a valid argument: the module then has no lock group, yet it still
    // reports enhanced validation as ready.
    TSASModule& m = Make(false);
    EXPECT_FALSE(m.HasLockGroup());
    EXPECT_TRUE(m.IsEnhancedValidationReady());
}

TEST_F(SasModuleBase, TheHostSetsTheClockOnlyWithAValidDateAndWhenAllowed)
{
    // Records clock calls in place of setting the machine's clock. It is local to the test, so it
    // has to be uninstalled again before the test returns.
    MyUtils::RecordingCommandRunner commands;
    MyUtils::SetCommandRunner(&commands);
    TSASModule& m = Make();
    app->SetParam("SAS_TIME_CONTROL", "1");
    std::tm july{};
    // std::tm counts years from 1900 and months from 0, so 126 and 6 mean July 2026.
    july.tm_year = 2026 - 1900;
    july.tm_mon = 6;
    july.tm_mday = 4;
    july.tm_hour = 15;
    july.tm_min = 30;
    // timegm reads the fields as UTC, which makes the expected value, 1783179000, the same in
    // whatever time zone the test runs.
    const std::string fourthOfJuly = std::to_string(timegm(&july));
    struct Row {
        const char* control;
        const char* date;
        const char* time;
        std::string clock;   // the clock call, empty for none
    };
    // Control values 1 and 7 allow the change and 0 forbids it. The other rows fail on the text:
    // month 13, 30 February, hour 24 with minute 60, a date of seven digits, and a letter O in
    // place of a zero.
    for (const Row& r : {Row{"1", "07042026", "153000", fourthOfJuly}, Row{"7", "07042026", "153000", fourthOfJuly},
                         Row{"0", "07042026", "153000", ""}, Row{"1", "13042026", "153000", ""},
                         Row{"1", "02302026", "120000", ""}, Row{"1", "07042026", "246000", ""},
                         Row{"1", "0704202", "153000", ""}, Row{"1", "07O42026", "153000", ""}}) {
        // Cleared for each row, so the count below covers this row's calls only.
        commands.Clear();
        app->SetParam("SAS_TIME_CONTROL", r.control);
        m.SetDateTime(r.date, r.time);
        const auto calls = commands.Calls();
        if (r.clock.empty()) {
            EXPECT_TRUE(calls.empty()) << r.control << " " << r.date << " " << r.time;
        } else {
            ASSERT_EQ(calls.size(), 1u) << r.date << " " << r.time;
            EXPECT_EQ(calls[0].kind, "clock") << "set through the runner, never a shell line";
            EXPECT_EQ(calls[0].text, r.clock);
        }
    }
    MyUtils::SetCommandRunner(nullptr);
    // The host's order is month, day, year; the display order is day, month, year.
    EXPECT_EQ(TSASModule::FormatSASDate("07042026"), "04/07/2026");
}

TEST_F(SasModuleBase, MoneyReadsAsAmountAndInWords)
{
    TSASModule& m = Make();
    app->SetParam("BILL_CURRENCY", "EUR");
    // Amounts are in cents: 12345 is split into 123 and 45, and the flag adds the currency code.
    EXPECT_EQ(m.FormatAmount(12345, true), "123.45 EUR");
    EXPECT_EQ(m.FormatAmount(12345, false), "123.45");
    // Below one unit the text still has a leading zero and two decimals.
    EXPECT_EQ(m.FormatAmount(5, false), "0.05");
    struct Row {
        const char* currency;
        uint64_t cents;
        const char* words;
    };
    // EUR, GBP, GPB and USD have words of their own, and CHF appears as its code. The words do not
    // change with the number: 205 gives "TWO POUNDS AND FIVE CENTS", 100 gives "ONE POUNDS".
    for (const Row& r : {Row{"EUR", 100, "ONE EURO AND NO CENTS"}, Row{"EUR", 1250, "TWELVE EURO AND FIFTY CENTS"},
                         Row{"CHF", 100, "ONE CHF AND NO CENTS"}, Row{"GBP", 205, "TWO POUNDS AND FIVE CENTS"},
                         Row{"GPB", 100, "ONE POUNDS AND NO CENTS"}, Row{"USD", 1, "ZERO DOLLARS AND ONE CENTS"}}) {
        app->SetParam("BILL_CURRENCY", r.currency);
        std::string text;
        EXPECT_EQ(m.GetCurrencyText(r.cents, &text), 1);
        EXPECT_EQ(text, r.words) << r.currency << " " << r.cents;
    }
}

TEST_F(SasModuleBase, ParametersByNameWarnWhenMissing)
{
    stationtest::CapturedLog log;
    TSASModule& m = Make();
    // The largest unsigned 64-bit value, which a signed or narrower conversion could not return
    // intact.
    app->SetParam("SAS_TEST_VALUE", "18446744073709551615");
    // The presets "kept" and -1 show that a getter leaves its output alone when the parameter is
    // missing.
    std::string text = "kept";
    int number = -1;
    uint64_t wide = 0;
    EXPECT_EQ(m.GetParamText("NO_SUCH_PARAMETER", &text), 0);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(m.GetParamInt("NO_SUCH_PARAMETER", &number), 0);
    EXPECT_EQ(number, -1);
    // Two lookups of the missing name, as text and as integer, give one warning each.
    EXPECT_EQ(log.Count("NO_SUCH_PARAMETER does not exist"), 2);
    EXPECT_EQ(m.GetParamInt64("SAS_TEST_VALUE", &wide), 1);
    EXPECT_EQ(wide, 18446744073709551615ull);
    app->SetParam("SAS_TEST_VALUE", "x");
    // The result 1 says that the parameter exists, not that its text was a number; the value
    // itself falls back to 0.
    EXPECT_EQ(m.GetParamInt("SAS_TEST_VALUE", &number), 1);
    EXPECT_EQ(number, 0) << "not a number reads 0";
    EXPECT_TRUE(m.IsParamEqual("SAS_TEST_VALUE", "x"));
    EXPECT_EQ(m.CreateParam("SAS_MADE_HERE", "12", false, 0), 1);
    EXPECT_TRUE(m.IsParamEqual("SAS_MADE_HERE", "12"));
}

TEST_F(SasModuleBase, TheDefaultTicketHooksSettleTheTicketWhateverItWas)
{
    TSASModule& m = Make();
    TSASStateStore& state = *m.GetStateStore();
    // Each hook starts from the other outcome or from waiting, so the final state must be the
    // hook's own doing.
    state.SetBATicketState(TSASStateStore::kBAStacked);
    m.OnTicket_BA_ReturnRequest();
    EXPECT_EQ(state.GetBATicketState(true), TSASStateStore::kBAReturned);
    state.SetBATicketState(TSASStateStore::kBAWaiting);
    m.OnTicket_BA_StackRequest();
    EXPECT_EQ(state.GetBATicketState(true), TSASStateStore::kBAStacked);
}

// 0x57 and 0x58 as a standard host uses them: it asks the pending cash-out and sends a number only
// for one that waits; a number for no cash-out is refused.
TEST_F(SasModuleBase, SystemValidationAnswersOnlyForAWaitingCashout)
{
    stationtest::CapturedLog log;
    sashost::SasHost host;
    TSASModule& m = Make();
    app->SetParam("TICKET_VALIDATION_TYPE", "SYSTEM");
    ASSERT_TRUE(UpWithHost(m, host));
    // BCD as sent on the line: the system ID 05 first, then eight bytes holding the sixteen digits
    // of the validation number.
    const std::vector<uint8_t> number = {0x05, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56};
    // Cuts the address and command in front and the two CRC bytes behind. Answers of two bytes or
    // fewer have no fields and are returned whole.
    auto fields = [](const sashost::Answer& a) {
        return a.bytes.size() > 2 ? std::vector<uint8_t>(a.bytes.begin() + 2, a.bytes.end() - 2) : a.bytes;
    };

    // Nothing waits: type 0x80 and amount 0; a number is refused and changes nothing. A pty may
    // refuse the parity changes: the session goes on all the same.
    for (int i = 0; i < 10; ++i) {
        const sashost::Answer none = host.LongPoll(0x57);
        ASSERT_EQ(none.kind, sashost::Answer::Kind::Framed) << i;
        // The first byte is the cash-out type, the other five are the amount in BCD.
        EXPECT_EQ(fields(none), (std::vector<uint8_t>{0x80, 0, 0, 0, 0, 0}));
        host.Ack();
        const sashost::Answer refused = host.LongPoll(0x58, number, true);
        ASSERT_EQ(refused.kind, sashost::Answer::Kind::Framed) << i;
        EXPECT_EQ(fields(refused), std::vector<uint8_t>{0x80});
        host.Ack();
    }
    // Ten refused numbers have left no trace: the exchange is still idle and no number is stored.
    EXPECT_EQ(m.SystemValidation().GetState(), TSASSystemValidation::kIdle);
    EXPECT_EQ(m.SystemValidation().ReceivedNumber(), "");
    EXPECT_LE(log.Count("refused the change"), 1) << "a refused parity change is logged once";

    // A cash-out of 12.50 waits: the host reads it, then its number is taken.
    m.SystemValidation().Begin(0, 1250);
    const sashost::Answer pending = host.LongPoll(0x57);
    // Type 0 from Begin, then 1250 cents as ten BCD digits, 00 00 00 12 50.
    EXPECT_EQ(fields(pending), (std::vector<uint8_t>{0x00, 0, 0, 0, 0x12, 0x50}));
    // Being asked is what moves the exchange on: it is informed only after the host's 0x57, and
    // the number that follows makes it accepted.
    EXPECT_EQ(m.SystemValidation().GetState(), TSASSystemValidation::kInformed);
    host.Ack();
    EXPECT_EQ(fields(host.LongPoll(0x58, number, true)), std::vector<uint8_t>{0x00});
    host.Ack();
    EXPECT_EQ(m.SystemValidation().GetState(), TSASSystemValidation::kAccepted);
    EXPECT_EQ(m.SystemValidation().ReceivedNumber(), "1234567890123456");
    EXPECT_EQ(m.SystemValidation().ReceivedSystemId(), "05");
    // Taken once: a second number for the same cash-out is refused.
    EXPECT_EQ(fields(host.LongPoll(0x58, number, true)), std::vector<uint8_t>{0x80});
    host.Ack();

    // A host that denies (system ID 0) ends the exchange as well.
    m.SystemValidation().Begin(1, 500);
    // 500 cents read 05 00 in the last two bytes, and the type byte is the 1 given to Begin.
    EXPECT_EQ(fields(host.LongPoll(0x57)), (std::vector<uint8_t>{0x01, 0, 0, 0, 0x05, 0x00}));
    host.Ack();
    // The digits stay as they were, so it is the system ID of 0 alone that makes this a denial.
    std::vector<uint8_t> denial = number;
    denial[0] = 0;
    // Status 0x00 is sent for a denial too. It confirms that the host's message was taken; the
    // outcome is in the state.
    EXPECT_EQ(fields(host.LongPoll(0x58, denial, true)), std::vector<uint8_t>{0x00});
    host.Ack();
    EXPECT_EQ(m.SystemValidation().GetState(), TSASSystemValidation::kDenied);

    // Without system validation the polls are not answered.
    app->SetParam("TICKET_VALIDATION_TYPE", "ENHANCED");
    // The parameter takes effect on a running link, without a restart of the module.
    EXPECT_EQ(host.LongPoll(0x57).kind, sashost::Answer::Kind::None);
    // The host ends with the test body while the module lives until TearDown, so the module lets
    // go of the pty first.
    m.Stop();
}

// What a technician sees of the same exchange at sas-host's prompt, and a silence past the
// link-down time that the host's sync ends.
TEST_F(SasModuleBase, TheHostToolRunsAValidationSessionAndASilence)
{
    sashost::SasHost host;
    sashost::HostShell shell(host);
    TSASModule& m = Make();
    app->SetParam("TICKET_VALIDATION_TYPE", "SYSTEM");
    // A link-down time of 300 ms keeps the test short: the silence of 1500 ms further down is well
    // past it.
    ASSERT_TRUE(UpWithHost(m, host, 300));

    EXPECT_EQ(shell.Execute("cashout"), "pending cash-out: none (type 80)\n");
    // The shell sends the acknowledge only when told to, so it is given after each exchanged
    // answer.
    shell.Execute("ack");
    EXPECT_EQ(shell.Execute("validate 1 1234567890123456"), "validation number refused: no cash-out pending (status 80)\n");
    shell.Execute("ack");
    m.SystemValidation().Begin(0, 1250);
    EXPECT_EQ(shell.Execute("cashout"), "pending cash-out: type 00 (cashable), amount 12.50\n");
    shell.Execute("ack");
    EXPECT_EQ(shell.Execute("validate 1 1234567890123456"), "validation number taken (status 00)\n");
    shell.Execute("ack");
    EXPECT_EQ(m.SystemValidation().ReceivedNumber(), "1234567890123456");
    // Turned down for its form: 123 has three digits where two are the limit. The leading question
    // mark sets such replies apart from the station's answers.
    EXPECT_EQ(shell.Execute("validate 123 1"), "? validate takes a system ID of up to 2 digits and a number of up to 16 digits\n");

    // After the silence the station answers the sync and the poll; a loaded machine may take it
    // longer than the usual answer wait.
    host.SetAnswerWait(2000 * stationtest::kTimeFactor);
    const std::string resync = shell.Execute("resync " + std::to_string(1500 * stationtest::kTimeFactor));
    // The reply begins with the count of chirps, which atoi reads; a text without a leading number
    // would give 0 and fail.
    EXPECT_GT(std::atoi(resync.c_str()), 0) << "the silent host hears chirps: " << resync;
    // Only the prefix is compared, because which exception comes first after the silence does not
    // matter here.
    EXPECT_NE(resync.find("general poll: exception 0x"), std::string::npos) << "answered after the sync: " << resync;
    m.Stop();
}

// The read, control and multi-game polls over the wire: the framing the host checks, the silent
// polls, the negative acknowledge of a bad CRC, the broadcast clock set, and what a technician
// reads with sas-host's meter sweep and control commands.
TEST_F(SasModuleBase, TheHostReadsMetersAndControlsTheStationOverTheLine)
{
    stationtest::CapturedLog log;
    // Installed before the module starts, so the clock polls further down are recorded and leave
    // the machine's clock alone.
    MyUtils::RecordingCommandRunner commands;
    MyUtils::SetCommandRunner(&commands);
    // Gives the station's counters their meter IDs before values are stored under them. The table
    // is shared by the process, so the end of the test resets it.
    SASMeterIds::AssignStationCounters();
    sashost::SasHost host;
    sashost::HostShell shell(host);
    TSASModule& m = Make();
    ASSERT_TRUE(UpWithHost(m, host));
    m.GetStateStore()->MeterSet(SASMeterIds::TotalCoinIn, 1234, 0);
    m.GetStateStore()->MeterSet(SASMeterIds::CurrentCredits, 500, 0);
    using Kind = sashost::Answer::Kind;

    const sashost::Answer cancelled = host.LongPoll(0x10);
    EXPECT_EQ(cancelled.kind, Kind::Framed) << "framed, its CRC low byte first";
    // Two header bytes, four BCD bytes and two CRC bytes.
    ASSERT_EQ(cancelled.bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(cancelled.bytes.begin(), cancelled.bytes.begin() + 6),
              (std::vector<uint8_t>{0x01, 0x10, 0, 0, 0, 0}));
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;   // as sent (CRC included where wanted)
        Kind kind;
    };
    // The first poll would switch real-time reporting on if it were carried out, which is what the
    // check after the loop relies on.
    std::vector<uint8_t> badS = {0x01, 0x0E, 0x01}, badM = {0x01, 0x52, 0x00, 0x00};
    sashost::AppendCrc(badS);
    sashost::AppendCrc(badM);
    // The CRC is computed correctly first and its last byte is then inverted, so the CRC is the
    // only thing wrong with these polls.
    badS.back() ^= 0xFF;
    badM.back() ^= 0xFF;
    std::vector<uint8_t> game1 = {0x01, 0x52, 0x00, 0x01}, rom = {0x01, 0x21, 0x00, 0x00};
    sashost::AppendCrc(game1);
    sashost::AppendCrc(rom);
    for (const Row& r : {Row{"selected game", {0x01, 0x55}, Kind::None}, Row{"coin acceptor", {0x01, 0x47}, Kind::None},
                         Row{"bad CRC on a control poll", badS, Kind::Nack},
                         Row{"bad CRC on a multi-game poll", badM, Kind::Nack},
                         Row{"meters of game 1", game1, Kind::None}, Row{"ROM signature", rom, Kind::None}}) {
        const sashost::Answer a = host.Raw(r.bytes);
        EXPECT_EQ(a.kind, r.kind) << r.what << ": " << sashost::HostShell::Describe(a);
        if (r.kind == Kind::Nack) {
            // A negative acknowledge is the station's address with the top bit set: 0x01 becomes
            // 0x81.
            EXPECT_EQ(a.bytes, std::vector<uint8_t>{0x81}) << r.what;
        }
        host.Ack();
    }
    EXPECT_FALSE(m.GetChannel()->IsRealTimeReporting()) << "a poll with a bad CRC changes nothing";

    // The broadcast clock set is carried out and never answered.
    app->SetParam("SAS_TIME_CONTROL", "1");
    // The data is BCD, month, day, year and then the time: 4 July 2026, 15:30:00.
    EXPECT_EQ(host.Broadcast(0x7F, {0x07, 0x04, 0x20, 0x26, 0x15, 0x30, 0x00}).kind, Kind::None);
    host.Ack();
    // A broadcast gives no answer to wait for, so the recorder is watched until the call arrives.
    ASSERT_TRUE(stationtest::WaitFor([&] { return commands.Calls().size() == 1; })) << "the clock call never came";
    EXPECT_EQ(commands.Calls()[0].text, "1783179000");

    // sas-host's sweep reads the store's meters; its control commands are acknowledged.
    const std::string sweep = shell.Execute("meters");
    // Label, padding and line end are compared as well, so a change to the tool's column layout
    // shows up here.
    EXPECT_NE(sweep.find("coin in              1234\n"), std::string::npos) << sweep;
    EXPECT_NE(sweep.find("credits              500\n"), std::string::npos) << sweep;
    EXPECT_NE(sweep.find("16 of 16 meters read"), std::string::npos) << sweep;
    EXPECT_EQ(shell.Execute("realtime on"), "real-time reporting on: acknowledged\n");
    EXPECT_TRUE(m.GetChannel()->IsRealTimeReporting());
    EXPECT_EQ(shell.Execute("realtime off"), "real-time reporting off: acknowledged\n");
    EXPECT_FALSE(m.GetChannel()->IsRealTimeReporting());
    EXPECT_EQ(shell.Execute("handpayreset"), "handpay reset: no handpay pending (02)\n");
    EXPECT_EQ(shell.Execute("handpay"), "handpay: none pending\n");
    // 125050 cents read 1250.50 in the shell, and type 1 is sent as level 80.
    m.SetHandpay(125050, 1);
    EXPECT_EQ(shell.Execute("handpay"), "handpay: 1250.50, level 80\n");
    EXPECT_EQ(shell.Execute("handpayreset"), "handpay reset: done (00)\n");
    EXPECT_EQ(shell.Execute("bills off"), "bill acceptor off: acknowledged\n");
    // The poll only queues the save. It happens when deferred methods are executed, so the wait
    // has to execute them itself or it would run out.
    EXPECT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        return app->ReadTextParam("SAS_BILL_ACCEPTOR_ENABLED") == "0";
    })) << "saved on the main thread";
    EXPECT_EQ(shell.Execute("rebet on"), "auto rebet on: acknowledged\n");
    // Month 13 is refused, yet the poll is acknowledged, because the acknowledge says that the
    // poll arrived and not that it was carried out.
    EXPECT_EQ(shell.Execute("settime 13012026 100000"), "date and time: acknowledged\n") << "refused by the station, acknowledged";
    EXPECT_EQ(shell.Execute("settime 1301 10"), "? settime takes MMDDYYYY HHMMSS\n");
    EXPECT_EQ(shell.Execute("lock"), "lock: acknowledged\n");
    EXPECT_EQ(shell.Execute("enable"), "enable: acknowledged\n");
    // Both hooks are deferred, like the bill acceptor's save, and the log lines are matched with
    // the module's own spelling.
    EXPECT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        return log.Count("Lock Reqest from SAS") == 1 && log.Count("Unlock Reqest from SAS") == 1;
    })) << "the lock and unlock hooks ran on the main thread, once each";
    EXPECT_EQ(commands.Calls().size(), 1u) << "the refused date never reached the clock";
    // The module stops while the runner is still installed; only then are the runner and the
    // shared meter IDs put back.
    m.Stop();
    MyUtils::SetCommandRunner(nullptr);
    SASMeterIds::ResetToSasOnly();
}

} // namespace
