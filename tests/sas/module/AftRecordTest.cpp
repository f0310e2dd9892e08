// The AFT transfer record in its text form and the history ring of 70 entries with the host's
// index rules, kept in the module's parameters.
#include "sas/SASMeterIds.h"
#include "sas/TAFTHistory.h"
#include "sas/TAFTTransaction.h"
#include "sas/TSASModule.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Every field gets a value that would show a mistake in the text form: amounts with leading zeros,
// a pool ID at the 16-bit maximum, and an ID that itself contains the separator. "AB|C|D" is six
// characters long, so transactionIdLength must stay 6 if the ID is edited.
TAFTTransaction SampleTransfer()
{
    TAFTTransaction t;
    t.transferCode = 0x01;
    t.bufferPosition = 0x07;
    t.transferStatus = 0x00;
    t.receiptStatus = 0xFF;
    t.transferType = 0x80;
    t.cashable = "0000001250";
    t.restricted = "0000000000";
    t.nonRestricted = "0000000300";
    t.transferFlags = 0x4B;
    t.assetNumber = 4711;
    t.transactionIdLength = 6;
    t.transactionId = "AB|C|D";
    t.date = "12152025";
    t.time = "120000";
    t.expiration = "00000030";
    t.poolId = 65535;
    t.cumulativeCashable = "99";
    t.cumulativeRestricted = "0";
    t.cumulativeNonRestricted = "12";
    return t;
}

// Comparing the formatted texts covers what Format writes, and it treats records as equal when
// only the letter case of their hexadecimal input differed. The ID and pool ID are also compared
// directly, so a failure there names the field.
void ExpectSame(const TAFTTransaction& a, const TAFTTransaction& b)
{
    EXPECT_EQ(a.Format(), b.Format());
    EXPECT_EQ(a.transactionId, b.transactionId);
    EXPECT_EQ(a.poolId, b.poolId);
}

TEST(AftRecord, TheTextFormReadsBackAsWritten)
{
    const TAFTTransaction t = SampleTransfer();
    const std::string text = t.Format();
    EXPECT_EQ(text, "01|07|00|FF|80|0000001250|0000000000|0000000300|4B|4711|06|AB|C|D|12152025|120000|00000030|"
                    "65535|99|0|12");
    TAFTTransaction back;
    ASSERT_TRUE(TAFTTransaction::Parse(back, text));
    ExpectSame(back, t);
    EXPECT_EQ(back.transactionId, "AB|C|D") << "the ID is taken by its length, never cut at \"|\"";

    // Lower-case hexadecimal reads the same; the amounts stay exactly as written.
    TAFTTransaction lower;
    // Only "ff" and "4b" differ from the text above. Format writes upper case again, so ExpectSame
    // still holds.
    ASSERT_TRUE(TAFTTransaction::Parse(
        lower, "01|07|00|ff|80|0000001250|0000000000|0000000300|4b|4711|06|AB|C|D|12152025|120000|00000030|65535|99|0|12"));
    ExpectSame(lower, t);
    EXPECT_EQ(lower.cashable, "0000001250");
}

TEST(AftRecord, BrokenTextsAreRefusedAndLogged)
{
    stationtest::CapturedLog log;
    const std::string good = SampleTransfer().Format();
    struct Row {
        const char* what;
        std::string text;
        bool parses;
    };
    // The full text has 19 fields. Cutting at the last bar drops "|12" and leaves 18, and cutting
    // at the one before drops "|0|12" and leaves 17. The bars inside the ID lie further left and
    // are not touched.
    const size_t lastBar = good.rfind('|');
    const size_t secondLast = good.rfind('|', lastBar - 1);
    // The two ID rows fail for different reasons. Length 09 asks for nine characters where only
    // "ABC" is left, while length 02 takes "AB" and then meets "C" where a separator must stand.
    const Row rows[] = {
        {"18 fields: the last meter may be missing", good.substr(0, lastBar), true},
        {"17 fields", good.substr(0, secondLast), false},
        {"a hexadecimal field of three characters", "001" + good.substr(2), false},
        {"a hexadecimal field that is no number", "0G" + good.substr(2), false},
        {"an ID shorter than its length", "01|07|00|FF|80|1|0|0|4B|1|09|ABC", false},
        {"an ID length beside no \"|\"", "01|07|00|FF|80|1|0|0|4B|1|02|ABC|x|x|x|1|x|x|x", false},
        {"empty", "", false},
    };
    for (const Row& r : rows) {
        TAFTTransaction t;
        EXPECT_EQ(TAFTTransaction::Parse(t, r.text), r.parses) << r.what;
    }
    // Each of the six refused rows logs exactly one error, the empty text included, and the
    // accepted 18-field row logs none. A new refused row must raise this count.
    EXPECT_EQ(log.Count("ERROR: AFT transaction string invalid:"), 6);
}

TEST(AftRecord, TheDescriptionNamesTheDirectionAmountsAndId)
{
    // Turns cents into text with two decimals: 1250 gives "12.50", and 5 gives "0.05" because a
    // remainder below 10 gets a leading zero.
    auto money = [](uint64_t cents) { return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100); };
    TAFTTransaction t;
    t.transferType = 0x00;
    t.cashable = "0000001250";
    t.transactionIdLength = 2;
    t.transactionId = "T7";
    EXPECT_EQ(t.Describe(money), "to gaming machine:  cashable:12.50 TransactionID=T7");
    t.cashable = "0";
    // transactionId still holds "T7" here. The length of 0 alone keeps the ID out of the
    // description, and with no amount above zero a single "0.00" is printed.
    t.transactionIdLength = 0;
    EXPECT_EQ(t.Describe(money), "to gaming machine:  0.00");
    t.transferType = 0x90;
    t.restricted = "5";
    t.nonRestricted = "100";
    EXPECT_EQ(t.Describe(money), "Win from gaming machine to host:  restricted:0.05 non restricted:1.00");
    t.transferType = 0x20;
    EXPECT_EQ(t.Describe(money), "");
    // The total does not depend on the transfer type: 0 + 5 + 100 = 105, although type 0x20 has no
    // description.
    EXPECT_EQ(t.TotalAmount(), 105u);
    EXPECT_EQ(TAFTTransaction::AmountOf("12ab"), 12u) << "leading digits";
    EXPECT_STREQ(AFTTransferStatusText(0xC1), "Unsupported transfer code");
    EXPECT_STREQ(AFTTransferStatusText(0x02), "");
}

class AftHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time source and the meter IDs are set through static calls and so outlive a single
        // test, which is why TearDown must undo both.
        MyUtils::SetTimeSource(&clock);
        app = std::make_unique<stationtest::GameTestApp>();
        SASMeterIds::AssignStationCounters();
        module = new TSASModule();
        module->Register(app.get(), "SAS1", nullptr);
        module->CreateParam("AFT_CURRENT", "0", true, 1);
        module->CreateParam("AFT_CURRENT_TRANSACTION", "", true, 1);
        module->CreateParam("AFT_TRANSFER_STATUS", "1", true, 1);
        module->CreateParam("AFT_TRANSFER_FLAGS", "0", true, 1);
    }
    void TearDown() override
    {
        // The module is taken out of the application before it is deleted, while both still exist.
        // The time source goes last, because it points at the clock member, which dies with the
        // fixture.
        app->RemoveModule(module);
        delete module;
        app.reset();
        SASMeterIds::ResetToSasOnly();
        MyUtils::SetTimeSource(nullptr);
    }
    // Ends a transfer whose ID is the number.
    void Finish(int n)
    {
        TAFTTransaction t;
        t.transferStatus = 0x00;
        t.transactionId = "ID" + std::to_string(n);
        // Parse cuts the ID by this length, so it must match the text or the stored entry would
        // not read back.
        t.transactionIdLength = static_cast<uint8_t>(t.transactionId.size());
        // The first flag keeps the transfer in the ring, the second asks for its flags to be
        // remembered. A fresh TAFTHistory per call works because the state lives in the module's
        // parameters, not in the object.
        TAFTHistory(*module).StoreTransaction(t, true, false);
    }
    std::string IdAt(unsigned index)
    {
        TAFTTransaction t;
        // "none" separates an absent entry from one that loads with an empty ID.
        return TAFTHistory(*module).LoadTransaction(index, t) ? t.transactionId : "none";
    }
    std::string Param(const std::string& name)
    {
        std::string text;
        module->GetParamText(name, &text);
        return text;
    }

    // The second value is 15 December 2025, 12:00:00 UTC in Unix seconds, which the date and time
    // checks below rely on.
    MyUtils::ManualTimeSource clock{1000, 1765800000};
    std::unique_ptr<stationtest::GameTestApp> app;
    TSASModule* module = nullptr;
};

TEST_F(AftHistory, TheRingWrapsAfterSeventyAndTheHostIndexesFollowIt)
{
    TAFTHistory history(*module);
    EXPECT_EQ(IdAt(0xFF), "none") << "nothing yet";
    EXPECT_EQ(history.GetLastTransactionId(), "");
    // Index 0 while the first transfer ever is in progress: that transfer, pending.
    TAFTTransaction pending;
    pending.transferStatus = 0x40;
    pending.transactionIdLength = 2;
    pending.transactionId = "P1";
    module->CreateParam("AFT_CURRENT_TRANSACTION", pending.Format(), true, 1);
    TAFTTransaction t;
    ASSERT_TRUE(history.LoadTransaction(0, t));
    EXPECT_EQ(t.transferStatus, 0x40);
    EXPECT_EQ(history.GetLastTransactionId(), "") << "the transfer in progress never counts as the newest";

    // Transfers 1 to 70 fill slots 1 to 70. The 71st wraps to slot 1 and overwrites ID1, so
    // "AFT_CURRENT" ends at 1.
    for (int n = 1; n <= 71; ++n)
        Finish(n);
    EXPECT_EQ(Param("AFT_CURRENT"), "1");
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "2");
    EXPECT_EQ(Param("AFT_CURRENT_TRANSACTION"), "");
    struct Row {
        unsigned index;
        const char* id;
    };
    // 0xFF is the newest entry and lower values count back from it across the wrap: slot 1, then
    // 70, then 69. Index 0 now gives the newest too, since no transfer is in progress any more. 1
    // to 70 address slots directly, and 71 and 128 lie outside both ranges.
    for (const Row& r : {Row{0xFF, "ID71"}, Row{0xFE, "ID70"}, Row{0x00, "ID71"}, Row{1, "ID71"}, Row{2, "ID2"},
                         Row{70, "ID70"}, Row{71, "none"}, Row{128, "none"}, Row{0xFD, "ID69"}})
        EXPECT_EQ(IdAt(r.index), r.id) << r.index;
    EXPECT_EQ(history.GetLastTransactionId(), "ID71");
    ASSERT_TRUE(history.LoadTransaction(0xFF, t));
    // Finish never sets bufferPosition, so the 1 comes from the history itself.
    EXPECT_EQ(t.bufferPosition, 1) << "the entry knows its slot";

    // With "AFT_CURRENT" 0 (never reset in use, but a station may start so) 0xFF is slot 70.
    module->CreateParam("AFT_CURRENT", "0", true, 1);
    EXPECT_EQ(IdAt(0xFF), "ID70");
    // An entry that does not parse is absent.
    module->CreateParam("AFT_HISTORY_70", "garbage", true, 1);
    EXPECT_EQ(IdAt(70), "none");
}

TEST_F(AftHistory, AnEndedTransferWithoutKeepLeavesTheRingAndRemembersFlagsOnlyWhenAsked)
{
    TAFTTransaction t;
    t.transferFlags = 0x03;
    TAFTHistory(*module).StoreTransaction(t, false, false);
    EXPECT_EQ(Param("AFT_CURRENT"), "0");
    // The status began at 1. A transfer that is not kept ends at 0, while the kept ones in the
    // ring test end at 2.
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "0");
    EXPECT_EQ(Param("AFT_TRANSFER_FLAGS"), "0");
    TAFTHistory(*module).StoreTransaction(t, false, true);
    // The flags are stored as decimal text.
    EXPECT_EQ(Param("AFT_TRANSFER_FLAGS"), "3");
    t.transferFlags = 0x02;   // bit 0 clear: not remembered
    TAFTHistory(*module).StoreTransaction(t, false, true);
    EXPECT_EQ(Param("AFT_TRANSFER_FLAGS"), "3");
}

TEST_F(AftHistory, CumulativeMetersFollowTheTransferType)
{
    TSASStateStore& store = *module->GetStateStore();
    // The three meters hold different values, so reading the wrong one shows up at once.
    store.MeterSet(SASMeterIds::InHouseCashableInCents, 500, 0);
    store.MeterSet(SASMeterIds::BonusCashableInCents, 70, 0);
    store.MeterSet(SASMeterIds::InHouseCashableOutCents, 9, 0);
    struct Row {
        uint8_t type;
        const char *c, *r, *n;
    };
    // Type 0x00 reads the in-house in meter, 0x11 the bonus meter and 0x90 the in-house out meter.
    // For 0x11 the restricted text stays empty rather than "0", and 0x20 gives "0" throughout.
    for (const Row& r : {Row{0x00, "500", "0", "0"}, Row{0x11, "70", "", "0"}, Row{0x90, "9", "0", "0"},
                         Row{0x20, "0", "0", "0"}}) {
        TAFTTransaction t;
        t.transferType = r.type;
        TAFTHistory(*module).FillCumulativeMeters(t);
        // The cast makes a failure print the type as a number, since a uint8_t would be streamed
        // as a character.
        EXPECT_EQ(t.cumulativeCashable, r.c) << int(r.type);
        EXPECT_EQ(t.cumulativeRestricted, r.r) << int(r.type);
        EXPECT_EQ(t.cumulativeNonRestricted, r.n) << int(r.type);
        // The same call also stamps date and time from the clock, as month, day, year and as
        // hours, minutes, seconds, even for type 0x20.
        EXPECT_EQ(t.date, "12152025");
        EXPECT_EQ(t.time, "120000");
    }
}

} // namespace
