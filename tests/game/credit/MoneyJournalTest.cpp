// The station's money journal on its disk: units written are read back by the next start until
// they are done, in their order and with every field; a torn or damaged line is said in the log
// with its raw text, kept aside, left out and replaced by a damaged record that stays over a stop,
// and loses no other unit; ids are never 0 and never those of an open unit.
#include "game/credit/MoneyJournal.h"

#include "db/LogText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fwk/CapturedLog.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/Text.h"

namespace {

using credit::MoneyJournal;
using credit::TakenUnit;
using credit::UnitKind;

using stationtest::ReadFile;

void AppendBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

TakenUnit Unit(UnitKind kind, int32_t moneyType, int64_t moneyId = 0)
{
    TakenUnit unit;
    unit.kind = kind;
    unit.moneyType = moneyType;
    unit.moneyId = moneyId;
    return unit;
}

// Ids handed out in turn (the journal's own draw is random).
MoneyJournal::IdSource Ids(std::vector<uint64_t> ids)
{
    auto next = std::make_shared<size_t>(0);
    return [ids, next] { return ids[(*next)++ % ids.size()]; };
}

class MoneyJournalTest : public ::testing::Test {
protected:
    stationtest::TempDir dir{"money-journal"};
    std::string path = dir / "money-units.journal";
};

TEST_F(MoneyJournalTest, TheUnitsNotDoneAreReadBackInTheirOrderWithEveryField)
{
    {
        MoneyJournal journal(path, Ids({11, 12, 13, 14}));
        ASSERT_TRUE(journal.Open());
        TakenUnit coin = Unit(UnitKind::Coin, 3008);
        TakenUnit note = Unit(UnitKind::BillConfirm, 2004, 987654321012);
        TakenUnit odd = Unit(UnitKind::CoinNotPaid, 3014);
        TakenUnit later = Unit(UnitKind::BillNotPaid, 2026);
        for (TakenUnit* u : {&coin, &note, &odd, &later})
            ASSERT_TRUE(journal.Add(*u));
        EXPECT_EQ(coin.id, 11u);
        ASSERT_TRUE(journal.Done(odd.id));
        EXPECT_EQ(journal.OpenCount(), 3u);
    }
    // The next start.
    MoneyJournal again(path);
    ASSERT_TRUE(again.Open());
    const std::vector<TakenUnit> open = again.OpenUnits();
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open[0].id, 11u);
    EXPECT_EQ(open[0].kind, UnitKind::Coin);
    EXPECT_EQ(open[0].moneyType, 3008);
    EXPECT_EQ(open[1].id, 12u);
    EXPECT_EQ(open[1].kind, UnitKind::BillConfirm);
    EXPECT_EQ(open[1].moneyId, 987654321012);
    EXPECT_EQ(open[2].id, 14u);
    EXPECT_EQ(open[2].kind, UnitKind::BillNotPaid);
    EXPECT_EQ(open[2].moneyType, 2026);
    EXPECT_EQ(again.BrokenLines(), 0u);
    // Written again with the open units only: the done pair is gone from the file.
    EXPECT_EQ(ReadFile(path), MoneyJournal::UnitLine(open[0]) + "\n" + MoneyJournal::UnitLine(open[1]) + "\n" +
                                  MoneyJournal::UnitLine(open[2]) + "\n");
}

// A payout a device made carries the credits it pays out; one whose line has no amount to book is
// left out as damaged (kept aside), never read as a payout of nothing.
TEST_F(MoneyJournalTest, APayoutIsReadBackWithItsCreditsAndOneWithoutAnAmountIsLeftOut)
{
    {
        MoneyJournal journal(path, Ids({21, 22, 23}));
        ASSERT_TRUE(journal.Open());
        TakenUnit coins = Unit(UnitKind::CoinsPaidOut, 3000);
        coins.credits = 1250;
        TakenUnit notes = Unit(UnitKind::BillsPaidOut, 2004);
        notes.credits = 4000;
        TakenUnit nothing = Unit(UnitKind::CoinsPaidOut, 3002);
        for (TakenUnit* u : {&coins, &notes, &nothing})
            ASSERT_TRUE(journal.Add(*u));
    }
    MoneyJournal again(path);
    ASSERT_TRUE(again.Open());
    const std::vector<TakenUnit> open = again.OpenUnits();
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open[0].kind, UnitKind::CoinsPaidOut);
    EXPECT_EQ(open[0].moneyType, 3000);
    EXPECT_EQ(open[0].credits, 1250);
    EXPECT_EQ(open[1].kind, UnitKind::BillsPaidOut);
    EXPECT_EQ(open[1].credits, 4000);
    EXPECT_EQ(open[2].kind, UnitKind::Damaged) << "the payout of nothing stands as a damaged record";
    EXPECT_EQ(open[2].moneyType, 3002);
    EXPECT_EQ(again.BrokenLines(), 1u);
    EXPECT_TRUE(credit::IsPayoutUnit(UnitKind::BillsPaidOut));
    EXPECT_FALSE(credit::IsPayoutUnit(UnitKind::Coin));
}

TEST_F(MoneyJournalTest, TheFileIsEmptiedWhenTheLastUnitIsDone)
{
    MoneyJournal journal(path, Ids({5, 6}));
    ASSERT_TRUE(journal.Open());
    TakenUnit a = Unit(UnitKind::Coin, 3008);
    TakenUnit b = Unit(UnitKind::Bill, 2004);
    ASSERT_TRUE(journal.Add(a));
    ASSERT_TRUE(journal.Add(b));
    ASSERT_TRUE(journal.Done(a.id));
    EXPECT_FALSE(ReadFile(path).empty());
    ASSERT_TRUE(journal.Done(b.id));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_TRUE(journal.Done(b.id)) << "a unit done twice is no fault";
    MoneyJournal again(path);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.OpenCount(), 0u);
}

struct BrokenCase {
    const char* name;
    // The file's bytes made from three good lines a, b, c (each with its end of line).
    std::string (*make)(const std::string& a, const std::string& b, const std::string& c);
    std::vector<uint64_t> survivors;   // the ids read back
    const char* said;                  // in the log line
    int32_t damagedType;               // the money type the damaged record keeps (0: none shown)
};

class BrokenJournal : public MoneyJournalTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenJournal, ABrokenLineIsSaidKeptAsideReplacedByADamagedRecordAndLosesNoOtherUnit)
{
    const BrokenCase& c = GetParam();
    TakenUnit a = Unit(UnitKind::Coin, 3008);
    TakenUnit b = Unit(UnitKind::Coin, 3010);
    TakenUnit d = Unit(UnitKind::CoinNotPaid, 3012);
    a.id = 1;
    b.id = 2;
    d.id = 3;
    const std::string bytes =
        c.make(MoneyJournal::UnitLine(a) + "\n", MoneyJournal::UnitLine(b) + "\n", MoneyJournal::UnitLine(d) + "\n");
    AppendBytes(path, bytes);

    stationtest::CapturedLog log;
    MoneyJournal journal(path, Ids({40, 41}));
    ASSERT_TRUE(journal.Open());
    std::vector<uint64_t> ids;
    for (const TakenUnit& u : journal.OpenUnits())
        if (u.kind != UnitKind::Damaged)
            ids.push_back(u.id);
    EXPECT_EQ(ids, c.survivors);
    EXPECT_EQ(journal.BrokenLines(), 1u);
    // In place of the line, a record of its own that no money is booked for.
    const std::vector<TakenUnit> open = journal.OpenUnits();
    ASSERT_EQ(open.size(), c.survivors.size() + 1);
    EXPECT_EQ(open.back().kind, UnitKind::Damaged);
    EXPECT_EQ(open.back().id, 40u);
    EXPECT_EQ(open.back().moneyType, c.damagedType);
    EXPECT_EQ(log.Count("Money journal " + path + ": line "), 1);
    EXPECT_EQ(log.Count(c.said), 1);
    EXPECT_GE(log.LevelOf(c.said), static_cast<int>(LOG_ERROR));
    // The broken line is kept as it stood, for a person to look at.
    const std::string kept = ReadFile(path + ".broken");
    EXPECT_FALSE(kept.empty());
    EXPECT_NE(bytes.find(kept.substr(0, kept.size() - 1)), std::string::npos) << kept;
    // The log carries the raw line (its control characters written out), for the station's log
    // in the database.
    EXPECT_EQ(log.Count("\"" + dblog::Printable(kept.substr(0, kept.size() - 1)) + "\""), 1);

    // A unit added now is a line of its own: the next start reads it, every survivor and the
    // damaged record (a stop does not lose it).
    TakenUnit next = Unit(UnitKind::Bill, 2004);
    ASSERT_TRUE(journal.Add(next));
    MoneyJournal again(path);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.OpenCount(), c.survivors.size() + 2);
    EXPECT_EQ(again.BrokenLines(), 0u);
    size_t damaged = 0;
    for (const TakenUnit& u : again.OpenUnits())
        damaged += u.kind == UnitKind::Damaged && u.id == 40u && u.moneyType == c.damagedType;
    EXPECT_EQ(damaged, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BrokenJournal,
    ::testing::Values(
        // The station stopped while it wrote the last line.
        BrokenCase{"torn_last_line",
                   [](const std::string& a, const std::string& b, const std::string& c) {
                       return a + b + c.substr(0, c.size() / 2);
                   },
                   {1, 2}, "is torn", 0},
        // A character of the middle line changed on the disk: its CRC tells.
        BrokenCase{"damaged_middle_line",
                   [](const std::string& a, const std::string& b, const std::string& c) {
                       std::string changed = b;
                       changed[9] = changed[9] == '0' ? '4' : '0';
                       return a + changed + c;
                   },
                   {1, 3}, "is damaged", 0},
        // Only its CRC changed: what the line still shows is kept with the record.
        BrokenCase{"wrong_crc",
                   [](const std::string& a, const std::string& b, const std::string& c) {
                       std::string changed = b;
                       char& digit = changed[changed.size() - 2];
                       digit = digit == 'a' ? 'b' : 'a';
                       return a + changed + c;
                   },
                   {1, 3}, "is damaged", 3010},
        BrokenCase{"garbage_line",
                   [](const std::string& a, const std::string& b, const std::string& c) {
                       return a + "\x01\x02 not a record\n" + b + c;
                   },
                   {1, 2, 3}, "is damaged", 0}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST_F(MoneyJournalTest, AnIdIsNeverZeroNorThatOfAnOpenUnit)
{
    MoneyJournal journal(path, Ids({0, 7, 7, 0, 9}));
    ASSERT_TRUE(journal.Open());
    TakenUnit a = Unit(UnitKind::Coin, 3008);
    TakenUnit b = Unit(UnitKind::Coin, 3008);
    ASSERT_TRUE(journal.Add(a));
    ASSERT_TRUE(journal.Add(b));
    EXPECT_EQ(a.id, 7u);
    EXPECT_EQ(b.id, 9u);
}

TEST_F(MoneyJournalTest, AJournalThatCannotBeWrittenSaysSoAndTakesNothing)
{
    stationtest::CapturedLog log;
    MoneyJournal journal(dir / "no-such-folder/money-units.journal");
    EXPECT_FALSE(journal.Open());
    TakenUnit a = Unit(UnitKind::Coin, 3008);
    EXPECT_FALSE(journal.Add(a));
    EXPECT_EQ(log.Count("cannot be written"), 1);
}

} // namespace
