// Application parameters: listeners by priority, links, reload, save and the announcements
// of stored changes.
#include "CoreTestSupport.h"

#include "fwk/core/TActionMan.h"
#include "fwk/core/TAppParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wsfwk_sdl2;
using coretest::MemoryParamMan;
using coretest::StoredRow;

namespace {

// One listener run as recorded. The defaulted comparison lets a test compare a whole sequence at
// once, so the order and number of runs are checked along with the flags.
struct Call {
    int listener;
    int flags;
    bool operator==(const Call&) const = default;
};

// gtest finds this by argument-dependent lookup and prints a failed comparison as #3(1) instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Call& c)
{
    return os << "#" << c.listener << "(" << c.flags << ")";
}

// A cached own-id parameter "P" with value "5" and three recording listeners (priorities 0, 0, 5).
class AppParamFixture : public testing::Test {
protected:
    void SetUp() override
    {
        man.Put("TERMINAL_1", "P", {"5", "Cap", "Desc", 0, ""});
        param = man.GetParam("P", 15);
        ASSERT_FALSE(param->IsNull());
        for (int i = 1; i <= 3; ++i) {
            ids.push_back(param->AddListener([this, i](TAppParam*, int flags) { calls.push_back({i, flags}); },
                                             i == 3 ? 5 : 0));
        }
    }
    MemoryParamMan man;
    TAppParam* param = nullptr;
    std::vector<int> ids;
    std::vector<Call> calls;
};

TEST_F(AppParamFixture, ListenersRunByPriorityThenOrderOfAdding)
{
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    // A first argument of 0 runs the whole list; another number runs just the listener with that
    // id, as the 2 below does.
    param->NotifyListeners(0, 1);
    EXPECT_EQ(calls, (std::vector<Call>{{3, 1}, {1, 1}, {2, 1}}));
    calls.clear();
    param->NotifyListeners(2, 1);
    EXPECT_EQ(calls, (std::vector<Call>{{2, 1}}));
}

TEST_F(AppParamFixture, ListenerCallsPerOperation)
{
    // The cases share one parameter and run in this order, each starting from the value the one
    // before left: 5, 5, 6, 6, 2.5, 8, 9. Moving a case alters what counts as a change in those
    // after it.
    struct {
        const char* what;
        std::function<void()> op;
        std::vector<int> flagsPerListener;   // every listener is called once with each
    } cases[] = {
        {"reload of an unchanged stored value", [&] { param->Reload(); }, {0}},
        {"same value", [&] { param->SetValue("5"); }, {}},
        {"new value", [&] { param->SetValue("6"); }, {1}},
        {"SetInt to the same", [&] { param->SetInt(6); }, {}},
        {"SetDouble", [&] { param->SetDouble(2.5); }, {1}},
        {"save after a change",
         [&] {
             param->SetValue("8");
             calls.clear();
             param->Save(TAppParam::SAVE_SYNC);
         },
         {16}},
        {"reload after the storage changed",
         [&] {
             // Put alters the table without telling the parameter, so the reload finds 9 against
             // the held 8 and reports 17: the 1 seen on a new value plus the 16 seen on a save.
             man.Put("TERMINAL_1", "P", {"9", "Cap", "Desc", 0, ""});
             param->Reload();
         },
         {17}},
    };
    for (auto& c : cases) {
        calls.clear();
        c.op();
        std::vector<Call> expected;
        for (int flags : c.flagsPerListener) {
            for (int l : {3, 1, 2})
                expected.push_back({l, flags});
        }
        EXPECT_EQ(calls, expected) << c.what;
    }
    EXPECT_EQ(param->GetValue(), "9");
    EXPECT_EQ(param->GetFlags(), 17) << "after a reload the flags hold exactly what the reload changed";
}

TEST_F(AppParamFixture, ListenerReturningTrueStopsTheRest)
{
    // Fourth to be added, so it gets id 4, and its priority 1 places it between listener 3
    // (priority 5) and listeners 1 and 2 (priority 0).
    param->AddListener([](TAppParam*, int) { return true; }, 1);
    param->SetValue("7");
    EXPECT_EQ(calls, (std::vector<Call>{{3, 1}}));
    calls.clear();
    param->RemoveListener(4);
    param->SetValue("8");
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(AppParamFixture, SaveAsksTheStorageFirstThenReportsTheStore)
{
    std::vector<std::string> order;
    param->AddListener([&](TAppParam*, int flags) {
        // SetValue notifies with 1, so the report of the store is picked out by its 16. ValueOf
        // locks the manager's mutex, which OnStoreValue holds while it writes: the listeners have
        // to run after that hook has returned, or this would deadlock.
        if (flags & 16)
            order.push_back(man.ValueOf("TERMINAL_1", "P"));
    });
    param->SetValue("12");
    param->Save(TAppParam::SAVE_NOT_LOGGED);
    EXPECT_EQ(order, std::vector<std::string>{"12"});
    ASSERT_EQ(man.storeCalls.size(), 1u);
    EXPECT_EQ(man.storeCalls[0], (std::pair<std::string, int>{"TERMINAL_1/P", 2}));
    EXPECT_FALSE(param->IsStoredValueChanged());
}

TEST(AppParam, SaveRefusals)
{
    MemoryParamMan man;
    // Save throws plain C strings, not std::exception, so they are caught as const char*; an empty
    // result means nothing was thrown.
    auto thrown = [](TAppParam& p) -> std::string {
        try {
            p.Save(0);
        } catch (const char* text) {
            return text;
        }
        return "";
    };
    EXPECT_EQ(thrown(TAppParam::NullParam), "Cannot save null parameter!");
    TAppParam empty("EMPTY", std::string("TERMINAL_1"));
    EXPECT_EQ(thrown(empty), "Cannot save null parameter!");
    TAppParam fixed("FIXED", std::string("TERMINAL_1"));
    // The value comes first, so that the null check does not answer in place of the read-only one.
    fixed.SetValue("1");
    fixed.SetReadOnly(true);
    EXPECT_EQ(thrown(fixed), "Parameter is read only!");
    EXPECT_TRUE(man.storeCalls.empty());
}

TEST(AppParam, NullParamStaysEmpty)
{
    // NullParam is one shared object that failed lookups return, so a value that stuck to it would
    // show up in unrelated callers. The source holds a real value, so that Assign and LinkTo have
    // something to pass on.
    TAppParam source("SRC", std::string("GLOBAL"));
    source.SetValue("leak");
    TAppParam::NullParam.SetValue("leak");
    TAppParam::NullParam.SetInt(5);
    TAppParam::NullParam.Assign(source);
    TAppParam::NullParam.LinkTo(&source);
    EXPECT_TRUE(TAppParam::NullParam.IsNull());
    EXPECT_EQ(TAppParam::NullParam.GetValue(), "");
    EXPECT_EQ(TAppParam::NullParam.AsInt(3), 3);
}

TEST(AppParam, LinkedParameterSharesTheGlobalValue)
{
    MemoryParamMan man;
    TAppParam global("LANG", std::string("GLOBAL"));
    global.SetValue("en");
    TAppParam own("LANG", std::string("TERMINAL_1"));
    int globalCalls = 0;
    global.AddListener([&](TAppParam*, int) { ++globalCalls; });
    // From here own keeps its id but reads and writes the record of global, so a listener of
    // global hears changes made through either.
    own.LinkTo(&global);
    EXPECT_EQ(own.GetValue(), "en");
    EXPECT_EQ(own.GetSourceId(), "GLOBAL");
    EXPECT_EQ(own.GetSourceIdDomain("TERMINAL_1"), GLOBAL);
    own.SetValue("de");
    EXPECT_EQ(global.GetValue(), "de");
    global.SetValue("fr");
    EXPECT_EQ(own.GetValue(), "fr");
    EXPECT_EQ(globalCalls, 3) << "the link itself, then both changes";

    TAppParam other("LANG", std::string("TERMINAL_2"));
    other.LinkTo(nullptr);
    other.LinkTo(&TAppParam::NullParam);
    EXPECT_FALSE(other.IsLinked());
    // Unlinking leaves own without a value rather than with a copy of the shared one; global is
    // not touched.
    own.Unlink();
    EXPECT_FALSE(own.IsLinked());
    EXPECT_TRUE(own.IsNull());
    EXPECT_EQ(global.GetValue(), "fr");
}

TEST(AppParam, ReportedStoredChangesAreAnnounced)
{
    // The set is static and outlives the test, which is why the last line takes the name out
    // again.
    TAppParam::ReportedNames.insert("BILL_ENABLE");
    MemoryParamMan man;
    TActionMan bus;
    man.SetActionBus(&bus);
    std::vector<void*> announced;
    bus.AddActionListener("DBParameterChanged",
                          new TahLambda([&](const std::string&, void* data) { announced.push_back(data); }),
                          AHT_MAIN);
    // A posted action reaches the listener in two steps: the posts are processed, then the
    // AHT_MAIN queue it is registered for is run. The list is emptied on the way out, so a check
    // sees just what came since the last one.
    auto announcements = [&] {
        bus.ProcessPostedActions();
        bus.ExecuteQueued(AHT_MAIN);
        auto out = announced;
        announced.clear();
        return out;
    };

    TAppParam reported("BILL_ENABLE", std::string("TERMINAL_1"));
    TAppParam plain("BILL_LIMIT", std::string("TERMINAL_1"));
    EXPECT_TRUE(reported.IsReported());
    EXPECT_FALSE(plain.IsReported());
    reported.SetValue("1");   // a fresh record: 31, not announced
    plain.SetValue("1");
    EXPECT_TRUE(announcements().empty());

    reported.SetValue("0");
    plain.SetValue("0");
    reported.Save(0);
    plain.Save(0);
    EXPECT_EQ(announcements(), std::vector<void*>{&reported});

    TAppParam global("BILL_ENABLE", std::string("GLOBAL"));
    global.SetValue("1");
    TAppParam linked("BILL_ENABLE", std::string("TERMINAL_2"));
    linked.LinkTo(&global);
    announcements();
    global.SetValue("0");
    global.MarkStored();
    EXPECT_EQ(announcements(), std::vector<void*>{&global}) << "the linked one stays silent";
    TAppParam::ReportedNames.erase("BILL_ENABLE");
}

TEST(AppParam, WatchedNameTellsTheManagerOfStoredChanges)
{
    MemoryParamMan man;
    TAppParam p("JURISDICTION", std::string("GLOBAL"));
    p.SetValue("A");
    man.WatchParam("JURISDICTION");
    p.SetValue("B");
    EXPECT_EQ(man.watchedCalls, 0) << "only stored changes count";
    p.MarkStored();
    EXPECT_EQ(man.watchedCalls, 1);
    man.UnwatchParam("JURISDICTION");
    p.SetValue("C");
    p.MarkStored();
    EXPECT_EQ(man.watchedCalls, 1);
}

TEST(AppParam, ReloadingAWatchedNameCountsOnlyAChangedStoredValue)
{
    MemoryParamMan man;
    man.Put("GLOBAL", "COIN_3_VALUE", {"20", "", "", 0, ""});
    // The row lies under GLOBAL, so this returns the station's own parameter, linked down to the
    // global one; reloading it still has to notice a change in the global row.
    TAppParam* p = man.GetParam("COIN_3_VALUE", 15);
    ASSERT_EQ(p->AsString(), "20");
    man.WatchParam("COIN_3_VALUE");
    p->Reload();
    p->Reload();
    EXPECT_EQ(man.watchedCalls, 0) << "the same stored value read again";
    man.Put("GLOBAL", "COIN_3_VALUE", {"50", "", "", 0, ""});
    p->Reload();
    EXPECT_EQ(p->AsString(), "50");
    EXPECT_EQ(man.watchedCalls, 1) << "stored elsewhere meanwhile";
}

TEST(AppParam, CopyListenersGivesNewIds)
{
    TAppParam a("A", std::string("X")), b("A", std::string("Y"));
    std::vector<int> order;
    a.AddListener([&](TAppParam*, int) { order.push_back(1); }, 0);
    a.AddListener([&](TAppParam*, int) { order.push_back(2); }, 9);
    b.AddListener([&](TAppParam*, int) { order.push_back(0); }, 5);
    // Both parameters have a listener with id 1, so the copies need new ids: in b the priority 9
    // listener becomes 2 and the priority 0 one 3. The runs then follow the priorities 9, 5, 0,
    // which record 2, 0, 1.
    b.CopyListeners(a);
    EXPECT_EQ(b.GetListenerCount(), 3u);
    b.NotifyListeners(0, 1);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    order.clear();
    b.NotifyListeners(3, 1);   // the copied priority-0 listener got id 3
    EXPECT_EQ(order, std::vector<int>{1});
}

} // namespace
