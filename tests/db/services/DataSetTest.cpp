// The in-memory result set over the real database: typed cells of every column type, the row
// cap, cursor moves, display texts, and a reader on another thread while it is refilled.
#include "ServicesFixture.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "db/TDBDataSet.h"
#include "fwk/base/TextUtils.h"
#include "support/fwk/WaitFor.h"

namespace dbservicestest {
namespace {

// Pins what a caller of TDBDataSet sees when it runs SQL against a real table. SetUp rebuilds
// DS_TYPES with one filled row and one nearly empty row and gives the shared set its manager; a
// test then sets the SQL, opens the set waited or queued, and reads cells through the cursor. The
// queued opens report through OpenStatuses, which the tests poll until the expected number of
// reports is in. Gates hold the DB thread wherever the order of two opens, or of an open and a
// destruction, must be certain. The last test reads from a second thread while the set is closed
// and reopened.
class DataSetTest : public ServicesTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since Sql and manager belong to the base fixture. A failed
        // ASSERT in SetUp makes gtest skip the test body, so no test runs on a half-built table.
        ServicesTest::SetUp();
        ASSERT_TRUE(Sql("recreate table DS_TYPES (C_TEXT VARCHAR(20), C_SMALL SMALLINT, C_INT INTEGER, "
                        "C_BIG BIGINT, C_NUM NUMERIC(18,2), C_FLOAT FLOAT, C_DOUBLE DOUBLE PRECISION, "
                        "C_TS TIMESTAMP, C_DATE DATE, C_TIME TIME, C_BLOB BLOB SUB_TYPE TEXT, C_BOOL BOOLEAN)"));
        // 9000000000 does not fit 32 bits, so C_BIG cannot pass as a plain integer. 1.5 and 2.25
        // are exact in binary, so FLOAT and DOUBLE come back without rounding.
        ASSERT_TRUE(Sql("insert into DS_TYPES values ('abc', 7, 12, 9000000000, 1234.56, 1.5, 2.25, "
                        "'2024-05-03 14:02:09', '2024-05-03', '09:05:03', 'blob text', true)"));
        // Only C_TEXT is given, so the other eleven columns of this row are NULL.
        ASSERT_TRUE(Sql("insert into DS_TYPES (C_TEXT) values ('second')"));
        set.SetManager(manager.get());
    }

    // gtest builds a new fixture object for each test, so no SQL, rows, columns or row limit carry
    // over from one test to the next.
    TDBDataSet set;
};

TEST_F(DataSetTest, EveryColumnTypeBecomesItsTypedCell)
{
    // Nulls last puts the row with C_INT 12 first: the cursor stands on the filled row after Open,
    // and one Next reaches the NULL row.
    set.SetSQL("select * from DS_TYPES order by C_INT nulls last");
    ASSERT_EQ(set.Open(), 0);
    EXPECT_FALSE(set.IsLoading());
    EXPECT_EQ(set.RecordCount(), 2);
    EXPECT_EQ(set.FieldCount(), 12);

    struct Case {
        const char* column;
        int32_t type;
        std::string display;
    };
    // The expected numbers go through MyUtils instead of being spelled out, so the test does not
    // depend on the separators in use. BIGINT and NUMERIC share FT_LARGEINT, BOOLEAN arrives as
    // the integer 1, the time text starts with a blank, and the text blob is delivered as a null
    // cell.
    const std::vector<Case> cases = {
        {"C_TEXT", TDBDataSet::FT_STRING, "abc"},
        {"C_SMALL", TDBDataSet::FT_INTEGER, MyUtils::IntToStr(7)},
        {"C_INT", TDBDataSet::FT_INTEGER, MyUtils::IntToStr(12)},
        {"C_BIG", TDBDataSet::FT_LARGEINT, MyUtils::FloatToStr(0, true, 9000000000.0)},
        {"C_NUM", TDBDataSet::FT_LARGEINT, MyUtils::FloatToStr(0, true, 1234.56)},
        {"C_FLOAT", TDBDataSet::FT_FLOAT, MyUtils::FormatDouble(1.5)},
        {"C_DOUBLE", TDBDataSet::FT_DOUBLE, MyUtils::FormatDouble(2.25)},
        {"C_TS", TDBDataSet::FT_TIMESTAMP, "2024:05:03 14:02:09"},
        {"C_DATE", TDBDataSet::FT_DATE, "2024:05:03"},
        {"C_TIME", TDBDataSet::FT_TIME, " 09:05:03"},
        {"C_BLOB", TDBDataSet::FT_NULL, ""},
        {"C_BOOL", TDBDataSet::FT_INTEGER, MyUtils::IntToStr(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        TDBDataSet::FieldValue* value = set.FieldByName(c.column);
        // Fatal, because the next lines dereference the value.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(set.FieldAsString(value, false), c.display);
        EXPECT_EQ(value->column, set.FieldIndex(c.column));
    }
    EXPECT_DOUBLE_EQ(set.FieldByName("C_NUM")->AsDouble(), 1234.56);
    // The second argument asks for currency format. The same C_NUM cell gave the plain FloatToStr
    // text in the loop above, where it was false.
    EXPECT_EQ(set.FieldAsString(set.FieldByName("C_NUM"), true), MyUtils::FormatCurrency(1234.56));
    EXPECT_EQ(set.FieldAsString(set.FieldByName("C_DOUBLE"), true), MyUtils::FormatCurrency(2.25));

    // The second row: NULL cells are null values with empty texts and -1 conversions.
    ASSERT_EQ(set.Next(), 1);
    // A stored -1 converts to the same numbers as a NULL, so a caller that must tell them apart
    // has to look at the type.
    TDBDataSet::FieldValue* null = set.FieldByName("C_INT");
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->type, TDBDataSet::FT_NULL);
    EXPECT_EQ(set.FieldAsString(null, true), "");
    EXPECT_EQ(null->AsInt(), -1);
    EXPECT_EQ(null->AsInt64(), -1);
    EXPECT_DOUBLE_EQ(null->AsDouble(), -1.0);
    EXPECT_FLOAT_EQ(null->AsFloat(), -1.0f);
}

TEST_F(DataSetTest, RowsAreCappedAtTenThousandOrTheOwnLimit)
{
    ASSERT_TRUE(Sql("recreate table DS_MANY (N INTEGER)"));
    // Inserts 0 to 11999, which is 2000 rows more than the cap, so a capped load differs from a
    // full one.
    ASSERT_TRUE(Sql("execute block as declare i integer = 0; begin while (i < 12000) do begin "
                    "insert into DS_MANY values (:i); i = i + 1; end end"));
    struct Case {
        int32_t maxRows;
        int64_t loaded;
    };
    // -1 means no limit of its own, and the general cap of 10000 applies. 50 lowers the cap, 0
    // really loads nothing rather than everything, and 20000 cannot raise it.
    for (const Case& c : {Case{-1, 10000}, Case{50, 50}, Case{0, 0}, Case{20000, 10000}}) {
        SCOPED_TRACE(c.maxRows);
        set.Close();
        set.SetSQL("select N from DS_MANY order by N");
        set.SetMaxRows(c.maxRows);
        ASSERT_EQ(set.Open(), 0);
        EXPECT_EQ(set.RecordCount(), c.loaded);
    }
}

TEST_F(DataSetTest, CursorWalksRowsAndStopsAtTheEnds)
{
    set.SetSQL("select C_TEXT as NAME from DS_TYPES order by C_TEXT");   // abc, second
    ASSERT_EQ(set.Open(), 0);
    // Next and Prior return 1 if the cursor moved and 0 if it could not. With two rows the
    // positions are 0, 1 and the end position behind them, so two Next calls succeed and the third
    // returns 0.
    EXPECT_EQ(set.Prior(), 0) << "on the first row";
    EXPECT_EQ(set.FieldByName("NAME")->text, "abc");
    EXPECT_EQ(set.Next(), 1);
    EXPECT_EQ(set.FieldByName("NAME")->text, "second");
    EXPECT_EQ(set.Next(), 1) << "onto the end position";
    EXPECT_TRUE(set.IsAtEnd());
    // The end position has no row under it, so look-ups by name and by index both give null there;
    // callers must check before they dereference.
    EXPECT_EQ(set.FieldByName("NAME"), nullptr);
    EXPECT_EQ(set.FieldByIndex(0), nullptr);
    EXPECT_EQ(set.Next(), 0);
    EXPECT_EQ(set.Prior(), 1);
    EXPECT_EQ(set.FieldByName("NAME")->text, "second");
    EXPECT_EQ(set.Last(), 2);
    EXPECT_EQ(set.First(), 0);
    EXPECT_EQ(set.FieldByName("NAME")->text, "abc");
    EXPECT_EQ(set.FieldByIndex(-1), nullptr);
    EXPECT_EQ(set.FieldByName("NO_SUCH"), nullptr);
    // Straight to a row by its index; out of range: the first row or the end position.
    EXPECT_EQ(set.MoveTo(1), 1);
    EXPECT_EQ(set.FieldByName("NAME")->text, "second");
    EXPECT_EQ(set.MoveTo(-3), 1);
    EXPECT_EQ(set.FieldByName("NAME")->text, "abc");
    EXPECT_EQ(set.MoveTo(2), 0);
    EXPECT_TRUE(set.IsAtEnd());
    EXPECT_EQ(set.MoveTo(99), 0);
    EXPECT_EQ(set.Prior(), 1) << "from the end position back onto the last row";

    // FirstColumn only starts the walk; the first NextColumn call delivers column 0, and null
    // marks the end.
    ASSERT_EQ(set.FirstColumn(), 0);
    TDBDataSet::Column* column = set.NextColumn();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->name, "NAME");
    EXPECT_EQ(set.NextColumn(), nullptr);
}

TEST_F(DataSetTest, EmptyResultsAndFailuresChangeNothing)
{
    TDBDataSet fresh;
    EXPECT_EQ(fresh.Open(), -1) << "no manager";
    fresh.SetManager(manager.get());
    EXPECT_EQ(fresh.Open(), -1) << "no SQL";
    EXPECT_EQ(fresh.FieldIndex("C_TEXT"), -1);
    EXPECT_EQ(fresh.FirstColumn(), -1);

    // A query without rows is a success with 0, unlike the -1 for a missing manager or SQL.
    fresh.SetSQL("select C_TEXT from DS_TYPES where 1 = 0");
    EXPECT_EQ(fresh.Open(), 0);
    EXPECT_EQ(fresh.RecordCount(), 0);
    EXPECT_EQ(fresh.IsEmpty(), 1);
    EXPECT_EQ(fresh.FieldByName("C_TEXT"), nullptr);
    EXPECT_EQ(fresh.FieldIndex("C_TEXT"), -1) << "columns come with rows";
    EXPECT_EQ(fresh.Next(), 0);
    EXPECT_EQ(fresh.Prior(), 0);

    // Loads two rows first, so that the failing query below has something it could wrongly clear.
    set.SetSQL("select C_TEXT from DS_TYPES");
    ASSERT_EQ(set.Open(), 0);
    set.SetSQL("select NO_SUCH_COLUMN from DS_TYPES");
    EXPECT_EQ(set.Open(), -1);
    EXPECT_TRUE(set.IsLoading()) << "readers keep showing nothing after a failed query";
    EXPECT_EQ(set.RecordCount(), 2) << "the rows stay as they were";
}

TEST_F(DataSetTest, SameAliasTwiceSharesOneColumn)
{
    set.SetSQL("select C_TEXT as X, C_INT as X from DS_TYPES where C_INT = 12");
    ASSERT_EQ(set.Open(), 0);
    // Both select columns are counted, but the name X leads to index 0 alone. The first value,
    // abc, stays there, the 12 does not replace it, and index 1 has no cell.
    EXPECT_EQ(set.FieldCount(), 2);
    ASSERT_EQ(set.FieldIndex("X"), 0);
    EXPECT_EQ(set.FieldByIndex(0)->text, "abc");
    EXPECT_EQ(set.FieldByIndex(1), nullptr);
    // Reopening keeps the column indexes.
    set.Close();
    // X now comes second in the select list but keeps index 0 from the first open, and the new
    // name Y gets 1. An index looked up once by name thus stays valid over a reopen.
    set.SetSQL("select C_INT as Y, C_TEXT as X from DS_TYPES where C_INT = 12");
    ASSERT_EQ(set.Open(), 0);
    EXPECT_EQ(set.FieldIndex("X"), 0);
    EXPECT_EQ(set.FieldIndex("Y"), 1);
}

TEST(DataSetValueTest, ConversionsByType)
{
    struct Case {
        const char* what;
        TDBDataSet::FieldValue value;
        int32_t asInt;
        int64_t asInt64;
        double asDouble;
    };
    auto text = [](const std::string& t) {
        TDBDataSet::FieldValue v;
        v.type = TDBDataSet::FT_STRING;
        v.text = t;
        return v;
    };
    TDBDataSet::FieldValue integer;
    integer.type = TDBDataSet::FT_INTEGER;
    integer.intValue = -3;
    TDBDataSet::FieldValue big;
    big.type = TDBDataSet::FT_INT64;
    big.int64Value = 5000000000;
    TDBDataSet::FieldValue largeInt;
    largeInt.type = TDBDataSet::FT_LARGEINT;
    largeInt.doubleValue = 12.5;
    // -1 stands for "does not convert". Text converts only if it is all digits, and never to
    // double; 5000000000 is too big for AsInt but fits AsInt64; a large integer keeps its value as
    // a double, so only AsDouble gives it.
    const std::vector<Case> cases = {
        {"text 12", text("12"), 12, 12, -1.0},
        {"text -5 has a sign", text("-5"), -1, -1, -1.0},
        {"empty text", text(""), -1, -1, -1.0},
        {"text 1.5", text("1.5"), -1, -1, -1.0},
        {"integer", integer, -3, -3, -3.0},
        {"64-bit integer", big, -1, 5000000000, -1.0},
        {"large integer", largeInt, -1, -1, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.AsInt(), c.asInt);
        EXPECT_EQ(c.value.AsInt64(), c.asInt64);
        EXPECT_DOUBLE_EQ(c.value.AsDouble(), c.asDouble);
    }
    EXPECT_EQ(TDBDataSet::FieldAsString(big, false), MyUtils::IntToStr(5000000000));
}

// The statuses a data set's queued opens report, in the order they come (on the DB thread).
struct OpenStatuses {
    TDBDataSet::OpenDone Record(int which)
    {
        // The returned function keeps a pointer to this object, so the OpenStatuses must outlive
        // every queued open that still can report to it. The number tells the reports of several
        // opens apart.
        return [this, which](int status) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.emplace_back(which, status);
        };
    }
    size_t Count()
    {
        // Reports arrive on the DB thread while the test polls. The tests read seen without the
        // lock only after Count has shown that the last outstanding report is in.
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    }
    std::mutex mutex;
    std::vector<std::pair<int, int>> seen;
};

TEST_F(DataSetTest, AQueuedOpenPutsItsRowsInPlaceAndTheNewestWins)
{
    OpenStatuses statuses;
    TDBDataSet fresh;
    EXPECT_EQ(fresh.OpenAsync(statuses.Record(0)), -1) << "no manager";
    set.SetSQL("select C_TEXT from DS_TYPES where C_TEXT = ?");
    // These values belong to open 1. Open 2 gets "second", and the later "no such" belongs to no
    // open at all, so the row found at the end shows which values were used.
    set.SetParams({std::string("abc")});
    ASSERT_EQ(set.OpenAsync(statuses.Record(1)), 0);
    EXPECT_TRUE(set.IsLoading()) << "from the moment it is asked for";
    // The text and values were copied: changing them now is the next open's business.
    set.SetParams({std::string("second")});
    ASSERT_EQ(set.OpenAsync(statuses.Record(2)), 0);
    set.SetParams({std::string("no such")});
    ASSERT_TRUE(stationtest::WaitFor([&] { return statuses.Count() == 2; })) << "both opens to report";
    EXPECT_EQ(statuses.seen, (std::vector<std::pair<int, int>>{{1, TDBDataSet::kSuperseded}, {2, 0}}));
    EXPECT_FALSE(set.IsLoading());
    ASSERT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.FieldByName("C_TEXT")->text, "second") << "the newer open's rows";

    // A failing query: the rows stay, marked loading.
    set.SetSQL("select NO_SUCH_COLUMN from DS_TYPES");
    ASSERT_EQ(set.OpenAsync(statuses.Record(3)), 0);
    ASSERT_TRUE(stationtest::WaitFor([&] { return statuses.Count() == 3; })) << "the failed open to report";
    // A failed query reports -1, the same value a waited Open returns.
    EXPECT_EQ(statuses.seen.back(), std::make_pair(3, -1));
    EXPECT_TRUE(set.IsLoading());
    EXPECT_EQ(set.RecordCount(), 1);

    // A waited open after a queued one: the queued one's late rows do not replace it.
    set.SetSQL("select C_TEXT from DS_TYPES order by C_TEXT");
    set.SetParams({});
    stationtest::Gate release("the test to release the DB thread");
    // Keeps the DB thread busy, so that open 4 is certainly still queued when the SQL changes and
    // the waited open is asked for.
    manager->ExecuteAsync([&](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
        release.Wait();
    });
    ASSERT_EQ(set.OpenAsync(statuses.Record(4)), 0);
    set.SetSQL("select C_TEXT from DS_TYPES where C_TEXT = 'abc'");
    // Must come before the waited Open, which cannot finish while the DB thread sits in the gate.
    release.Open();
    ASSERT_EQ(set.Open(), 0);
    ASSERT_TRUE(stationtest::WaitFor([&] { return statuses.Count() == 4; }));
    EXPECT_EQ(statuses.seen.back(), std::make_pair(4, TDBDataSet::kSuperseded));
    // The superseded query would have given two rows, so one row proves that the waited open's
    // result stayed.
    EXPECT_EQ(set.RecordCount(), 1);
}

TEST_F(DataSetTest, AQueuedOpenOfADataSetThatIsGoneCallsNobody)
{
    OpenStatuses statuses;
    stationtest::Gate release("the test to release the DB thread");
    manager->ExecuteAsync([&](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
        release.Wait();
    });
    // Held by pointer so that the test can destroy the set in the middle, while its open waits
    // behind the gate.
    auto gone = std::make_unique<TDBDataSet>();
    gone->SetManager(manager.get());
    gone->SetSQL("select C_TEXT from DS_TYPES");
    ASSERT_EQ(gone->OpenAsync(statuses.Record(1)), 0);
    // The set goes before the gate opens; the other way round the open might run while the set
    // still exists.
    gone.reset();
    release.Open();
    // A task queued after the open has run once the open has.
    EXPECT_EQ((manager->ExecuteSync<TGameDBSrv, int>(
                  [](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) { return 1; }, 0,
                  stationtest::BoundMs())),
              1);
    // The callback is dropped altogether and does not even get kSuperseded, so a caller must not
    // wait for a report from a set it has destroyed.
    EXPECT_EQ(statuses.Count(), 0u);
}

TEST_F(DataSetTest, AReaderNeverSeesAHalfFilledResult)
{
    ASSERT_TRUE(Sql("recreate table DS_MANY (N INTEGER)"));
    ASSERT_TRUE(Sql("execute block as declare i integer = 0; begin while (i < 500) do begin "
                    "insert into DS_MANY values (:i); i = i + 1; end end"));
    set.SetSQL("select N from DS_MANY order by N");

    std::atomic<bool> stop{false};
    std::atomic<int> partial{0};
    std::atomic<int> reads{0};
    // The draw thread's way: skip while loading, else hold the lock while walking the rows.
    std::thread reader([&] {
        while (!stop.load()) {
            if (set.IsLoading())
                continue;
            // One lock covers the count and the whole walk. The cursor is part of the set, so
            // without the lock a refill could change rows or position between two steps.
            ScopedLock lock(&set);
            const int64_t count = set.RecordCount();
            // Zero is allowed because the other thread closes the set before each reopen; any
            // other count than 500 is a partly filled result.
            if (count != 0 && count != 500)
                ++partial;
            int64_t seen = 0;
            for (set.First(); !set.IsAtEnd(); set.Next()) {
                TDBDataSet::FieldValue* v = set.FieldByIndex(0);
                // N equals the row's position, so a missing, repeated or misplaced row shows up as
                // a difference from seen.
                if (!v || v->intValue != seen)
                    ++partial;
                ++seen;
            }
            ++reads;
        }
    });
    for (int i = 0; i < 20; ++i) {
        set.Close();
        ASSERT_EQ(set.Open(), 0);
    }
    // The reader may find no gap during the twenty refills. The set stays loaded after them, so it
    // gets its five walks, and zero partial results then rest on real reads.
    while (reads.load() < 5)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(partial.load(), 0);
}

} // namespace
} // namespace dbservicestest
