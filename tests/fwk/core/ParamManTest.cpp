// The parameter manager over an in-memory storage: lookups across domains and masks, creation
// with defaults and where it is stored, restrictions, renaming the own id, removal, Dump.
#include "CoreTestSupport.h"

#include "fwk/core/TActionMan.h"
#include "fwk/core/TParamMan.h"
#include "support/fwk/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace wsfwk_sdl2;
using coretest::CapturedLog;
using coretest::MemoryParamMan;
using coretest::StoredRow;

namespace {

// The part before the underscore is the id's group, so lookups for this id also pass through
// TERMINAL.
const std::string kOwn = "TERMINAL_1";

// Follows the links from p and gives the ids on the way, p's own first. The limit of 8 ends the
// walk should the links form a ring.
std::vector<std::string> ChainOf(TAppParam* p)
{
    std::vector<std::string> ids;
    for (int i = 0; p && i < 8; ++i, p = p->GetLinked())
        ids.push_back(p->GetId());
    return ids;
}

} // namespace

// ---- GetParam across domains -------------------------------------------------------------------

struct LookupCase {
    const char* storedUnder;   // id the storage holds the row under, "" for nowhere
    // Sum of domain bits: 1 the cache, 2 GLOBAL, 4 the group, 8 the own id. 15 allows all four, 14
    // leaves out the cache.
    int mask;
    // Ids the storage hook was called with. The manager asks once, for the highest allowed domain,
    // and the in-memory storage does the falling back to the group and GLOBAL.
    std::vector<std::string> asked;
    std::vector<std::string> chain;   // ids from the returned parameter down its links; empty for NullParam
    size_t cached;
};

// gtest finds this by argument-dependent lookup and prints the case in words; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << "stored under '" << c.storedUnder << "', mask " << c.mask;
}

class ParamLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(ParamLookup, FindsLinksAndCaches)
{
    const LookupCase& c = GetParam();
    MemoryParamMan man(kOwn);
    if (*c.storedUnder)
        man.Put(c.storedUnder, "VOLUME", {"70", "Volume", "Sound volume", 0, ""});
    testing::internal::CaptureStdout();
    TAppParam* p = man.GetParam("VOLUME", c.mask);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(man.asked, c.asked);
    EXPECT_EQ(man.GetCacheSize(), c.cached);
    if (c.chain.empty()) {
        EXPECT_EQ(p, &TAppParam::NullParam);
        if (!c.asked.empty()) {
            EXPECT_EQ(out, "PARAM: No parameter named 'VOLUME' for ID '" + c.asked.back() + "' exists!\n");
        }
        return;
    }
    EXPECT_EQ(ChainOf(p), c.chain);
    EXPECT_EQ(p->GetValue(), "70");
    EXPECT_EQ(p->GetCaption(), "Volume");
    EXPECT_EQ(p->GetSourceId(), c.chain.back());
    EXPECT_FALSE(p->IsStoredValueChanged());
    EXPECT_EQ(out, "");
}

// Mask 15 asks for TERMINAL_1; a row found under GLOBAL gives a TERMINAL_1 parameter linked to
// TERMINAL, linked to GLOBAL, three cached. Mask 6 starts one step lower, at TERMINAL, and caches
// two. Mask 9 asks for TERMINAL_1 too, but the row turns up under TERMINAL, whose bit 4 is not in
// 9, so the answer is NullParam and nothing is cached. Masks 1 and 16 ask nothing, since neither
// bit names a storage domain; 31 behaves as 15.
INSTANTIATE_TEST_SUITE_P(
    Table, ParamLookup,
    testing::Values(
        LookupCase{"GLOBAL", 15, {kOwn}, {kOwn, "TERMINAL", "GLOBAL"}, 3},
        LookupCase{"TERMINAL", 15, {kOwn}, {kOwn, "TERMINAL"}, 2},
        LookupCase{"TERMINAL_1", 15, {kOwn}, {kOwn}, 1},
        LookupCase{"", 15, {kOwn}, {}, 0},
        LookupCase{"GLOBAL", 14, {kOwn}, {kOwn, "TERMINAL", "GLOBAL"}, 3},
        LookupCase{"GLOBAL", 3, {"GLOBAL"}, {"GLOBAL"}, 1},
        LookupCase{"TERMINAL_1", 2, {"GLOBAL"}, {}, 0},
        LookupCase{"TERMINAL", 6, {"TERMINAL"}, {"TERMINAL"}, 1},
        LookupCase{"GLOBAL", 6, {"TERMINAL"}, {"TERMINAL", "GLOBAL"}, 2},
        LookupCase{"TERMINAL", 9, {kOwn}, {}, 0},
        LookupCase{"GLOBAL", 1, {}, {}, 0},
        LookupCase{"GLOBAL", 16, {}, {}, 0},
        LookupCase{"GLOBAL", 31, {kOwn}, {kOwn, "TERMINAL", "GLOBAL"}, 3}));

TEST(ParamMan, RepeatedLookupUsesTheCacheOnlyWhenTheMaskAllowsIt)
{
    // Bit 1 lets the cache answer: 15 and 3 have it and ask the storage once in two calls, 14 and
    // 2 lack it and ask twice.
    struct {
        int mask;
        size_t asksForTwoCalls;
    } cases[] = {{15, 1}, {14, 2}, {3, 1}, {2, 2}};
    for (const auto& c : cases) {
        MemoryParamMan man(kOwn);
        man.Put("GLOBAL", "LANG", {"en", "", "", 0, ""});
        TAppParam* first = man.GetParam("LANG", c.mask);
        // Changed in the table alone, so the second lookup shows where its answer came from: en
        // from the cache, de from the storage. A fresh read updates the cached object in place,
        // which is why first still equals second.
        man.Put("GLOBAL", "LANG", {"de", "", "", 0, ""});
        TAppParam* second = man.GetParam("LANG", c.mask);
        EXPECT_EQ(first, second) << "mask " << c.mask;
        EXPECT_EQ(man.asked.size(), c.asksForTwoCalls) << "mask " << c.mask;
        EXPECT_EQ(second->GetValue(), c.asksForTwoCalls == 2 ? "de" : "en") << "mask " << c.mask;
        // Mask 1 looks in the cache under the own id. Masks 3 and 2 have cached a parameter for
        // GLOBAL alone, so they get NullParam here.
        EXPECT_EQ(man.GetParam("LANG", 1), c.mask & 8 ? first : &TAppParam::NullParam) << "mask " << c.mask;
    }
}

TEST(ParamMan, StorageFailureCountsAsNotFound)
{
    CapturedLog log;
    MemoryParamMan man(kOwn);
    // The row exists, so the NullParam below can come just from the exception, which the manager
    // catches and logs.
    man.Put("GLOBAL", "X", {"1", "", "", 0, ""});
    man.throwOnRequest = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(man.GetParam("X", 15), &TAppParam::NullParam);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("PARAM: No parameter named 'X'"), std::string::npos);
    EXPECT_EQ(log.Count("storage down"), 1);
    EXPECT_EQ(man.GetCacheSize(), 0u);
}

// A check that asks for a missing parameter at every pass (a screen saver's, every second) says
// so once; the asks that follow show as one count every five minutes, each name and id on its own.
TEST(ParamMan, AMissingParameterAskedAgainAndAgainIsSaidOnceAndThenAsACount)
{
    coretest::ManualClock clock(1000);
    MemoryParamMan man(kOwn);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(man.GetParam("TICKETS_TO_PRINT", 15), &TAppParam::NullParam);
        clock.Advance(100);   // 100 s in all: within the first five minutes
    }
    EXPECT_EQ(man.GetParam("OTHER", 15), &TAppParam::NullParam);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(stationtest::Occurrences(out, "PARAM: No parameter named"), 2u) << out;
    EXPECT_EQ(stationtest::Occurrences(out, "PARAM: No parameter named 'TICKETS_TO_PRINT' for ID 'TERMINAL_1' exists!\n"), 1u) << out;
    EXPECT_EQ(stationtest::Occurrences(out, "PARAM: No parameter named 'OTHER' for ID 'TERMINAL_1' exists!\n"), 1u) << out;
    EXPECT_EQ(man.asked.size(), 1001u) << "each ask still looks in the storage: the parameter may come";

    // The loop ended at tick 101000; 200000 more gives 301000, exactly 300 s after the first
    // message at 1000.
    clock.Advance(200000);   // five minutes after the first line
    testing::internal::CaptureStdout();
    EXPECT_EQ(man.GetParam("TICKETS_TO_PRINT", 15), &TAppParam::NullParam);
    EXPECT_EQ(man.GetParam("TICKETS_TO_PRINT", 15), &TAppParam::NullParam);
    out = testing::internal::GetCapturedStdout();
    // The count covers the 999 silent asks of the loop and the one that prints this line. The
    // second ask right after it is silent again, as a new five minutes has begun.
    EXPECT_EQ(out, "PARAM: No parameter named 'TICKETS_TO_PRINT' for ID 'TERMINAL_1' exists! (again 1000 times in the "
                   "last 300 s)\n");

    man.Put("GLOBAL", "TICKETS_TO_PRINT", {"", "", "", 0, ""});
    EXPECT_NE(man.GetParam("TICKETS_TO_PRINT", 15), &TAppParam::NullParam) << "found once it is stored";
}

TEST(ParamMan, StoredRestrictionsAndLimitsComeWithTheValue)
{
    MemoryParamMan man(kOwn);
    man.Put("GLOBAL", "BET_MAX", {"50", "Max bet", "", 6, ">=1|<=100"});
    TAppParam* p = man.GetParam("BET_MAX", 15);
    EXPECT_EQ(p->GetRestrictions(), 6);
    // Gives back the bits that match, 6 & 4 = 4, not a plain true.
    EXPECT_EQ(p->HasRestriction(4), 4);
    EXPECT_EQ(p->GetLimits().GetSource(), ">=1|<=100");
    // 500 lies outside the limits read with the row, so the value stays at 50 and nothing is
    // thrown. The global parameter, read next with mask 2, shows that the shared record was not
    // changed either.
    p->SetValue("500");
    EXPECT_EQ(p->GetValue(), "50");
    EXPECT_EQ(man.GetParam("GLOBAL", "BET_MAX", 2)->GetValue(), "50");
}

TEST(ParamMan, ConcurrentLoadsOfOneNameShareOneParameter)
{
    MemoryParamMan man(kOwn);
    man.Put("GLOBAL", "SHARED", {"1", "", "", 0, ""});
    // Sized before the threads start, so each thread writes its own slot without a lock and no
    // reallocation moves the slots.
    std::vector<TAppParam*> got(6, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = man.GetParam("SHARED", 15); });
    for (auto& t : threads)
        t.join();
    for (TAppParam* p : got) {
        EXPECT_EQ(p, got[0]);
        EXPECT_EQ(p->GetValue(), "1");
    }
    // One chain of TERMINAL_1, TERMINAL and GLOBAL, not one for each thread.
    EXPECT_EQ(man.GetCacheSize(), 3u);
}

// ---- GetOrSet ----------------------------------------------------------------------------------------

struct GetOrSetCase {
    // The low four bits name the domains to read, the same bits shifted left by four the domain to
    // write: 143 = 15 + 128 reads everywhere and writes under the own id (8 << 4), 79 = 15 + 64
    // writes to the group (4 << 4).
    int mask;
    std::string returnedId;      // empty: NullParam
    std::string sourceId;        // id that holds the value
    std::vector<std::string> batch;   // stores handed over at the next Poll
    size_t cached;
    // Domain of the returned parameter, which can differ from the one written to: mask 79 returns
    // the own-id parameter (8) while the value goes to the group (4).
    int domain;
    int writeDomain;
    const char* logged;
};

void PrintTo(const GetOrSetCase& c, std::ostream* os)
{
    *os << "mask " << c.mask;
}

class ParamGetOrSet : public testing::TestWithParam<GetOrSetCase> {};

TEST_P(ParamGetOrSet, MissingNameIsCreatedWhereTheMaskWrites)
{
    const GetOrSetCase& c = GetParam();
    CapturedLog log;
    MemoryParamMan man(kOwn);
    testing::internal::CaptureStdout();
    TAppParam* p = man.GetOrSet("COIN_VALUE", "25", "Coin value", "Value of one coin", c.mask, true);
    const std::string out = testing::internal::GetCapturedStdout();
    // GetOrSet has to look the name up before it creates it, and that miss is expected, so it is
    // not reported.
    EXPECT_EQ(out.find("PARAM: No parameter named"), std::string::npos) << out;
    // Creating just queues the store; Poll hands the queue to OnStoreValues, so the batches are
    // checked after it.
    man.Poll();

    EXPECT_EQ(man.GetCacheSize(), c.cached);
    if (c.returnedId.empty()) {
        EXPECT_EQ(p, &TAppParam::NullParam);
        EXPECT_EQ(log.Count(c.logged), 1);
        EXPECT_EQ(log.LevelOf("Weird GetOrSet"), LOG_SILENT);
        EXPECT_TRUE(man.batches.empty());
        return;
    }
    EXPECT_EQ(p->GetId(), c.returnedId);
    EXPECT_EQ(p->GetSourceId(), c.sourceId);
    EXPECT_EQ(p->GetValue(), "25");
    EXPECT_EQ(p->GetCaption(), "Coin value");
    EXPECT_EQ(p->GetDomain(), c.domain);
    EXPECT_EQ(p->GetWriteDomain(), c.writeDomain);
    EXPECT_TRUE(p->GetNoChangeLog());
    if (c.batch.empty()) {
        EXPECT_TRUE(man.batches.empty());
    } else {
        ASSERT_EQ(man.batches.size(), 1u);
        EXPECT_EQ(man.batches[0], c.batch);
        EXPECT_EQ(man.ValueOf(c.sourceId, "COIN_VALUE"), "25");
    }
    // Asked again, the same parameter comes back without a second store.
    EXPECT_EQ(man.GetOrSet("COIN_VALUE", "99", "", "", c.mask, true), p);
    man.Poll();
    EXPECT_LE(man.batches.size(), 1u);
    EXPECT_EQ(p->GetValue(), "25");
}

// Mask 79 makes a TERMINAL_1 parameter linked to a TERMINAL one that holds the value, two cached.
// Mask 47 links TERMINAL_1 straight to GLOBAL; no group parameter is made, unlike in a lookup that
// finds a global row. The last two masks contradict themselves and are refused: 8 | (2 << 4) would
// write to GLOBAL but read just the own id, 3 | (8 << 4) would write under the own id but read
// GLOBAL.
INSTANTIATE_TEST_SUITE_P(
    Table, ParamGetOrSet,
    testing::Values(GetOrSetCase{137, kOwn, kOwn, {"TERMINAL_1/COIN_VALUE"}, 1, 8, 8, ""},
                    GetOrSetCase{143, kOwn, kOwn, {"TERMINAL_1/COIN_VALUE"}, 1, 8, 8, ""},
                    GetOrSetCase{79, kOwn, "TERMINAL", {"TERMINAL/COIN_VALUE"}, 2, 8, 4, ""},
                    GetOrSetCase{47, kOwn, "GLOBAL", {"GLOBAL/COIN_VALUE"}, 2, 8, 2, ""},
                    GetOrSetCase{35, "GLOBAL", "GLOBAL", {"GLOBAL/COIN_VALUE"}, 1, 2, 2, ""},
                    GetOrSetCase{17, kOwn, kOwn, {}, 1, 1, 1, ""},
                    GetOrSetCase{8 | (2 << 4), "", "", {}, 0, 0, 0,
                                 "PARAMS ERROR: Weird GetOrSet for param 'COIN_VALUE'-> reading only mine but writing global"},
                    GetOrSetCase{3 | (8 << 4), "", "", {}, 0, 0, 0,
                                 "PARAMS ERROR: Weird GetOrSet for param 'COIN_VALUE'-> writing mine but reading something else"}));

TEST(ParamMan, GetOrSetOfAStoredNameKeepsTheStoredValue)
{
    MemoryParamMan man(kOwn);
    man.Put("GLOBAL", "CURRENCY", {"EUR", "Currency", "", 0, ""});
    TAppParam* p = man.GetOrSet("CURRENCY", "USD", "Currency", "", 143, false);
    man.Poll();
    EXPECT_EQ(p->GetValue(), "EUR");
    EXPECT_EQ(ChainOf(p), (std::vector<std::string>{kOwn, "TERMINAL", "GLOBAL"}));
    EXPECT_EQ(p->GetDomain(), APPLICATION);
    EXPECT_EQ(p->GetWriteDomain(), APPLICATION);
    EXPECT_TRUE(man.batches.empty());
}

TEST(ParamMan, CreateParamTwiceQueuesTwice)
{
    MemoryParamMan man(kOwn);
    TAppParam* a = man.CreateParam(kOwn, "POWER_STATE", "POWER_ON", false, "Power", "", false);
    // Same id and name, so the existing parameter is updated and returned. It is queued again
    // without merging: the batch lists it twice, and both entries write the value held at the time
    // of the poll, APP_QUIT.
    TAppParam* b = man.CreateParam(kOwn, "POWER_STATE", "APP_QUIT", false, "", "", true);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetValue(), "APP_QUIT");
    EXPECT_EQ(a->GetCaption(), "Power") << "an empty caption leaves the old one";
    EXPECT_TRUE(a->GetNoChangeLog());
    EXPECT_EQ(a->GetDomain(), APPLICATION);
    man.Poll();
    ASSERT_EQ(man.batches.size(), 1u);
    EXPECT_EQ(man.batches[0], (std::vector<std::string>{"TERMINAL_1/POWER_STATE", "TERMINAL_1/POWER_STATE"}));
    man.Poll();
    EXPECT_EQ(man.batches.size(), 1u) << "an empty list is not handed over";

    TAppParam* g = man.CreateParam("RARAVIZE_NAME", "Main", GLOBAL, "", "", false);
    EXPECT_EQ(g->GetId(), "GLOBAL");
    EXPECT_EQ(g->GetDomain(), GLOBAL);
    // CACHE keeps the parameter under the own id but queues nothing, so the last batch holds just
    // the global one.
    TAppParam* c = man.CreateParam("SCRATCH", "1", CACHE, "", "", false);
    EXPECT_EQ(c->GetId(), kOwn);
    man.Poll();
    EXPECT_EQ(man.batches.back(), std::vector<std::string>{"GLOBAL/RARAVIZE_NAME"});
}

TEST(ParamMan, AddParamToCacheRefusals)
{
    MemoryParamMan man(kOwn);
    testing::internal::CaptureStdout();
    // The accepted parameter comes from new because the cache keeps the pointer; the ones after it
    // are refused, so they can live on the stack.
    auto* first = new TAppParam("DUP", kOwn);
    EXPECT_NE(man.AddParamToCache(first), man.CacheEnd());
    TAppParam second("DUP", kOwn);
    EXPECT_EQ(man.AddParamToCache(&second), man.CacheEnd());
    TAppParam cacheOnly("EMPTYID", std::string());
    EXPECT_EQ(man.AddParamToCache(&cacheOnly), man.CacheEnd());
    // Null and NullParam are refused without a message: the expected output has lines for the
    // duplicate, the empty id and the cache search, no more.
    EXPECT_EQ(man.AddParamToCache(nullptr), man.CacheEnd());
    EXPECT_EQ(man.AddParamToCache(&TAppParam::NullParam), man.CacheEnd());
    // Here bit 1 alone is no usable domain, although GetParam with mask 1 does search the cache
    // under the own id.
    EXPECT_EQ(man.GetParamFromCache("DUP", 1, false), &TAppParam::NullParam);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "application::Parameter \"DUP\" of ID TERMINAL_1 already exists in this application.\n"
              "application::Parameter \"EMPTYID\" domain cannot be CACHE.\n"
              "application::Parameter \"DUP\" searched in cache with no proper domain.\n");
    EXPECT_EQ(man.GetParamFromCache("DUP", 8, false), first);
}

TEST(ParamMan, CreateFromEnv)
{
    MemoryParamMan man(kOwn);
    unsetenv("CORE_TEST_UNSET");
    setenv("CORE_TEST_SET", "  10.5.10.7  ", 1);
    // Values are trimmed, so blanks alone leave nothing: the message is printed, yet the call
    // returns 0 and makes a parameter with an empty value.
    setenv("CORE_TEST_EMPTY", "   ", 1);
    struct {
        const char* variable;
        // How an unset variable is treated: 0 prints and fails with -1, 2 prints but returns 0, 1
        // returns 0 in silence.
        int optional;
        int result;
        const char* printed;
        const char* value;   // null: no parameter made
    } cases[] = {
        {"CORE_TEST_UNSET", 0, -1, "PARAMS ERROR: Please set 'CORE_TEST_UNSET' environment variable\n", nullptr},
        {"CORE_TEST_UNSET", 2, 0, "PARAMS ERROR: Please set 'CORE_TEST_UNSET' environment variable\n", nullptr},
        {"CORE_TEST_UNSET", 1, 0, "", nullptr},
        {"CORE_TEST_SET", 0, 0, "", "10.5.10.7"},
        {"CORE_TEST_EMPTY", 0, 0, "PARAMS ERROR: Error reading environment variable 'CORE_TEST_EMPTY' \n", ""},
    };
    for (const auto& c : cases) {
        // The optional number is part of the name, so the three runs on the unset variable do not
        // share a parameter.
        const std::string name = std::string("P_") + c.variable + std::to_string(c.optional);
        testing::internal::CaptureStdout();
        EXPECT_EQ(man.CreateFromEnv(c.variable, name, c.optional), c.result) << name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << name;
        TAppParam* p = man.GetParam(name, 1);
        if (c.value)
            EXPECT_EQ(p->GetValue(), c.value) << name;
        else
            EXPECT_EQ(p, &TAppParam::NullParam) << name;
    }
    man.Poll();
    EXPECT_TRUE(man.batches.empty()) << "environment parameters are never stored";
    unsetenv("CORE_TEST_SET");
    unsetenv("CORE_TEST_EMPTY");
}

// ---- restrictions ------------------------------------------------------------------------------------

TEST(ParamMan, RestrictionChangesTellListenersAndPostOnce)
{
    MemoryParamMan man(kOwn);
    TActionMan bus;
    man.SetActionBus(&bus);
    int posted = 0;
    bus.AddActionListener("OnRestrictionsChange", new TahLambda([&](const std::string&, void* d) {
                              EXPECT_EQ(d, nullptr);
                              ++posted;
                          }),
                          AHT_MAIN_END);
    std::vector<uint64_t> seen;
    // The true asks for a call at once with the present mask, which is the 1025 that seen starts
    // with.
    man.AddRestrictionsListener([&](uint64_t mask) { seen.push_back(mask); }, true);
    EXPECT_EQ(man.GetRestrictions(), 1025);

    // Setting a bit that is set, or clearing one that is clear, changes nothing and tells nobody.
    // From 1025: adding 4 gives 1029, the repeat is ignored, adding 2 gives 1031, clearing 4 gives
    // 1027, and the repeat is ignored.
    struct {
        int64_t bits;
        bool on;
        int64_t mask;
    } steps[] = {{4, true, 1029}, {4, true, 1029}, {2, true, 1031}, {4, false, 1027}, {4, false, 1027}};
    for (const auto& s : steps) {
        man.SetRestriction(s.bits, s.on);
        EXPECT_EQ(man.GetRestrictions(), s.mask);
    }
    bus.ProcessPostedActions();
    bus.ExecuteQueued(AHT_MAIN_END);
    EXPECT_EQ(seen, (std::vector<uint64_t>{1025, 1029, 1031, 1027}));
    // One post for each of the three changes; the call made on registering posts nothing.
    EXPECT_EQ(posted, 3);
}

TEST(ParamMan, IdsAndBits)
{
    MemoryParamMan man("TERMINAL_1");
    EXPECT_EQ(man.GetGroupId("KIOSK_4"), "KIOSK");
    // An id without an underscore falls back to the group of the own id, TERMINAL.
    EXPECT_EQ(man.GetGroupId("GLOBAL"), "TERMINAL");
    struct {
        int domain;
        const char* id;
    } cases[] = {{1, "KIOSK_4"}, {2, "GLOBAL"}, {4, "KIOSK"}, {8, "KIOSK_4"}, {16, "KIOSK_4"}, {3, ""}, {0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(man.IdForDomain(c.domain, "KIOSK_4"), c.id) << c.domain;
    EXPECT_EQ(TParamMan::HighestBit(0), 0);
    // Both helpers return the bit's value, not its index: 137 = 128 + 8 + 1 gives 128, 12 = 8 + 4
    // gives 4.
    EXPECT_EQ(TParamMan::HighestBit(15), 8);
    EXPECT_EQ(TParamMan::HighestBit(137), 128);
    EXPECT_EQ(TParamMan::LowestBit(12), 4);
    EXPECT_EQ(TParamMan::LowestBit(0), 0);
    // With no underscore in either id, the whole own id serves as the group.
    MemoryParamMan noUnderscore("STANDALONE");
    EXPECT_EQ(noUnderscore.GetGroupId("X"), "STANDALONE");
}

// ---- renaming the own id -------------------------------------------------------------------------------

TEST(ParamMan, RenameIdKeepsParametersTheirQueuedStoresAndListeners)
{
    MemoryParamMan man("");
    // The true keeps this from being queued on creation, so the one entry in the batch comes from
    // QueueForStore.
    TAppParam* early = man.CreateParam("", "MACAddress", "00:11", true, "", "", false);
    ASSERT_NE(early, &TAppParam::NullParam);
    int calls = 0;
    early->AddListener([&](TAppParam*, int flags) { calls += flags == 1; });
    man.QueueForStore(early);

    // The new id comes first, the old one second. The rename runs before SetOwnId because the old
    // id is read from GetOwnId.
    man.RenameId(kOwn, man.GetOwnId());
    man.SetOwnId(kOwn);

    EXPECT_EQ(early->GetId(), kOwn) << "the object callers hold is the one renamed";
    EXPECT_EQ(man.GetParam("MACAddress", 1), early);
    man.Poll();
    ASSERT_EQ(man.batches.size(), 1u);
    // Queued under the empty id, stored under the new one: the queue follows the parameter, and
    // the id is read at the poll.
    EXPECT_EQ(man.batches[0], std::vector<std::string>{"TERMINAL_1/MACAddress"});
    early->SetValue("00:22");
    EXPECT_EQ(calls, 1);
}

TEST(ParamMan, RenameOntoAnIdInUseKeepsBothPointersWorking)
{
    MemoryParamMan man("");
    TAppParam* early = man.CreateParam("", "LANG", "en", true, "", "", false);
    TAppParam* later = man.CreateParam(kOwn, "LANG", "de", false, "", "", false);
    man.QueueForStore(early);
    testing::internal::CaptureStdout();
    // early would now take the id and name that later holds. One parameter stays in the cache and
    // both pointers lead to its record, so the one a caller got first still works: it reads de,
    // the value already under the new id, and what it writes is seen through later.
    man.RenameId(kOwn, "");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(man.GetCacheSize(), 1u);
    EXPECT_EQ(early->GetValue(), "de");
    early->SetValue("fr");
    EXPECT_EQ(later->GetValue(), "fr");
    man.Poll();
    EXPECT_EQ(man.batches[0], (std::vector<std::string>{"TERMINAL_1/LANG", "TERMINAL_1/LANG"}));
}

// ---- removal ---------------------------------------------------------------------------------------------

TEST(ParamMan, RemoveAndDeleteParameters)
{
    MemoryParamMan man(kOwn);
    man.Put("GLOBAL", "TAX", {"19", "", "", 0, ""});
    TAppParam* own = man.GetParam("TAX", 15);
    TAppParam* global = man.GetParam("GLOBAL", "TAX", 2);
    ASSERT_EQ(ChainOf(own).size(), 3u);
    man.QueueForStore(global);
    man.QueueForStore(global);

    // Same name but not in the cache, which gives -2; arguments that name no parameter give -1.
    TAppParam stray("TAX", std::string("TERMINAL_9"));
    EXPECT_EQ(man.RemoveParam(nullptr), -1);
    EXPECT_EQ(man.RemoveParam(&TAppParam::NullParam), -1);
    EXPECT_EQ(man.RemoveParam("", 15), -1);
    EXPECT_EQ(man.RemoveParam(&stray), -2);

    EXPECT_EQ(man.RemoveParam(global), 0);
    EXPECT_EQ(man.GetCacheSize(), 2u);
    // The parameters that shared its record still read it, and nothing reaches the removed one.
    EXPECT_EQ(own->GetValue(), "19");
    EXPECT_EQ(own->GetSourceId(), "TERMINAL");
    man.Poll();
    EXPECT_TRUE(man.batches.empty()) << "no queued store of a removed parameter is left";

    // DeleteParam removes the row from the storage as well as the parameter from the cache.
    // RemoveParam above left the storage alone, as deleted lists just this one.
    EXPECT_EQ(man.DeleteParam("TAX", 8), 0);
    EXPECT_EQ(man.deleted, std::vector<std::string>{"TERMINAL_1/TAX"});
    EXPECT_EQ(man.GetCacheSize(), 1u);
}

// ---- diagnostics -------------------------------------------------------------------------------------------

TEST(ParamMan, DumpMasksSecretsAndCutsLongValues)
{
    MemoryParamMan man(kOwn);
    setenv("CORE_TEST_DBPASS", "hunter2", 1);
    man.CreateFromEnv("CORE_TEST_DBPASS", "DBPass", 0);
    unsetenv("CORE_TEST_DBPASS");
    man.CreateParam("DBUser", "sysdba", CACHE, "", "", false);
    TAppParam* key = man.CreateParam("HOST_KEY", "0123456789abcdef", CACHE, "", "", false);
    key->SetSecret(true);
    man.CreateParam("LONG", std::string(50, 'x'), CACHE, "Long one", "", false);
    testing::internal::CaptureStdout();
    man.Dump();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("hunter2"), std::string::npos);
    EXPECT_EQ(out.find("sysdba"), std::string::npos);
    EXPECT_EQ(out.find("0123456789abcdef"), std::string::npos);
    // A long value is cut to 40 characters: 37 of the 50 and three dots.
    EXPECT_NE(out.find("\"" + std::string(37, 'x') + "...\""), std::string::npos);
    EXPECT_NE(out.find(" #  : Name"), std::string::npos);
    EXPECT_NE(out.find(std::string(149, '=')), std::string::npos);
    EXPECT_NE(out.find("# od data instances: "), std::string::npos);
    EXPECT_NE(out.find("0   : DBPass"), std::string::npos);
}

// ---- who changes ------------------------------------------------------------------------------------------

TEST(ParamMan, QueuedStoresGoToTheStorageUnderTheAuthorThatQueuedThem)
{
    MemoryParamMan man(kOwn);
    TAppParam* volume = man.CreateParam("VOLUME", "70", APPLICATION, "", "", false);
    {
        // The author holds for the life of the scope object and is noted when a store is queued,
        // so it still applies at a poll that runs after the scope has ended.
        TParamMan::ChangeAuthorScope attendant("Key 1 - Demo Attendant");
        EXPECT_EQ(TParamMan::GetChangeAuthor(), "Key 1 - Demo Attendant");
        man.CreateParam("VOLUME_A", "80", APPLICATION, "", "", false);
        man.CreateParam("VOLUME_B", "81", APPLICATION, "", "", false);
        {
            TParamMan::ChangeAuthorScope file("command file command_file");
            man.CreateParam("OUT_OF_ORDER", "0", APPLICATION, "", "", false);
        }
        EXPECT_EQ(TParamMan::GetChangeAuthor(), "Key 1 - Demo Attendant") << "the outer author again";
    }
    EXPECT_EQ(TParamMan::GetChangeAuthor(), "");
    man.Poll();
    // The queue is cut into a new batch where the author changes, in the order of queuing: VOLUME
    // with no author, two of the attendant, one of the command file.
    EXPECT_EQ(man.batches, (std::vector<std::vector<std::string>>{{"TERMINAL_1/VOLUME"},
                                                                  {"TERMINAL_1/VOLUME_A", "TERMINAL_1/VOLUME_B"},
                                                                  {"TERMINAL_1/OUT_OF_ORDER"}}));
    EXPECT_EQ(man.batchAuthors, (std::vector<std::string>{"", "Key 1 - Demo Attendant", "command file command_file"}));
    EXPECT_EQ(TParamMan::GetChangeAuthor(), "") << "the poll leaves no author behind";

    // A store queued again for its author (a retry) keeps it, whoever runs the poll.
    man.QueueForStore(volume, "Key 2 - Floor manager");
    man.batches.clear();
    man.batchAuthors.clear();
    man.Poll();
    EXPECT_EQ(man.batchAuthors, std::vector<std::string>{"Key 2 - Floor manager"});

    // Queued twice, the later author is the one whose value goes; a parameter removed takes its
    // author with it.
    TAppParam* twice = man.CreateParam("TWICE", "1", APPLICATION, "", "", false);
    {
        TParamMan::ChangeAuthorScope attendant("Key 1 - Demo Attendant");
        // CreateParam queued it without an author. This second entry brings the earlier one under
        // the attendant too, so both go in one batch.
        man.QueueForStore(twice);
    }
    TAppParam* gone = nullptr;
    {
        TParamMan::ChangeAuthorScope attendant("Key 3 - Gone");
        gone = man.CreateParam("GONE", "1", APPLICATION, "", "", false);
    }
    EXPECT_EQ(man.RemoveParam(gone), 0);
    man.batches.clear();
    man.batchAuthors.clear();
    man.Poll();
    EXPECT_EQ(man.batches, (std::vector<std::vector<std::string>>{{"TERMINAL_1/TWICE", "TERMINAL_1/TWICE"}}));
    EXPECT_EQ(man.batchAuthors, (std::vector<std::string>{"Key 1 - Demo Attendant"}));
}

TEST(ParamMan, GetOrDefaultShowsTheDefaultAndStoresOnlyWhenSaved)
{
    MemoryParamMan man(kOwn);
    man.Put("GLOBAL", "STORED", {"7", "Stored", "", 0, ""});
    TAppParam* stored = man.GetOrDefault(kOwn, "STORED", "1", "Stored", "", 143, true);
    EXPECT_EQ(stored->GetValue(), "7") << "a stored value wins";
    TAppParam* fresh = man.GetOrDefault("WHEEL_1", "GAME_TIME", "30", "Game time", "", 15 | (4 << 4), true);
    ASSERT_FALSE(fresh->IsNull());
    EXPECT_EQ(fresh->GetValue(), "30");
    EXPECT_EQ(fresh->GetWriteDomain(), GROUP);
    man.Poll();
    EXPECT_TRUE(man.batches.empty()) << "nothing written for showing it";
    EXPECT_TRUE(man.storeCalls.empty());
    EXPECT_FALSE(man.Has("WHEEL", "GAME_TIME"));
    EXPECT_TRUE(fresh->IsStoredValueChanged()) << "a save stores the value shown";
    // What an editor marks as changed: not the default it shows, a value set in its place, and the
    // default again once set back.
    EXPECT_FALSE(fresh->IsEdited()) << "the default shown is no editor's change";
    EXPECT_FALSE(stored->IsEdited());
    fresh->SetValue("35");
    EXPECT_TRUE(fresh->IsEdited());
    // 30 is the default shown, so setting it back ends the edit, while the storage still has no
    // row: IsEdited compares with what was shown, IsStoredValueChanged with what is stored.
    fresh->SetValue("30");
    EXPECT_FALSE(fresh->IsEdited());
    EXPECT_TRUE(fresh->IsStoredValueChanged()) << "still to be stored";
    stored->SetValue("8");
    EXPECT_TRUE(stored->IsEdited());
    fresh->Save(TAppParam::SAVE_SYNC);
    ASSERT_EQ(man.storeCalls.size(), 1u);
    EXPECT_FALSE(fresh->IsEdited());
    EXPECT_FALSE(fresh->IsStoredValueChanged());
    EXPECT_NE(man.storeCalls[0].first.find("/GAME_TIME"), std::string::npos);
    EXPECT_EQ(man.GetOrDefault("WHEEL_1", "GAME_TIME", "45", "", "", 15 | (4 << 4), true), fresh);
}

TEST(ParamMan, AttendantKeyCodesAreSecret)
{
    MemoryParamMan man(kOwn);
    // The name as a whole has to be KEY_, digits, _CODE: nothing or an X in place of the digits
    // fails, and so does the MY_ in front.
    const std::pair<const char*, bool> names[] = {{"KEY_1_CODE", true},   {"KEY_10_CODE", true},
                                                  {"KEY_1_RIGHTS", false}, {"KEY__CODE", false},
                                                  {"KEY_X_CODE", false},   {"MY_KEY_1_CODE", false}};
    for (const auto& [name, secret] : names)
        EXPECT_EQ(man.CreateParam(name, "12-255-0-9-30-40", GLOBAL, "", "", false)->IsSecret(), secret) << name;
}

// ---- values a restart applies --------------------------------------------------------------------

// A value the station reads only as it starts waits for the restart while what it would read at
// the next start (its own row, else the global one) differs from what it plays with: a change
// undone needs no restart, a global change under the station's own row changes nothing, and a
// restart with the station's own row applies it (reading the global row then is no change).
// A name watched without the value it plays with waits for the restart after any change.
struct RestartCase {
    const char* what;
    const char* stationAtStart;   // the station's own row at the start, nullptr for none
    bool applied;                 // watched with the value played with
    // Steps: "station=V" (stored as the station's own row, as the service console does),
    // "global=V" (the global row stored by the station), "elsewhere=V" (the global row stored by
    // another program, read again as its refresh command does), "read global" (the global row
    // read on its own); each with the pending state after it.
    std::vector<std::pair<const char*, bool>> steps;
    bool asked;      // the restart was asked for on the way
    bool released;   // and no longer asked for after
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.what; }

class RestartPending : public testing::TestWithParam<RestartCase> {};

TEST_P(RestartPending, OnlyWhileTheStoredValueDiffersFromThePlayedOne)
{
    const RestartCase& c = GetParam();
    const std::string name = "MAX_BET_35_1";
    MemoryParamMan man(kOwn);
    man.Put("GLOBAL", name, {"30", "", "", 0, ""});
    if (c.stationAtStart != nullptr)
        man.Put(kOwn, name, {c.stationAtStart, "", "", 0, ""});
    // The start: the game reads its limit (every domain, written globally), the station watches it.
    TAppParam* played = man.GetOrSet(name, "30", "", "", 15 | (GLOBAL << 4));
    ASSERT_FALSE(played->IsNull());
    // WatchAppliedParam compares later stored values with the one in use now; WatchParam has
    // nothing to compare with, so a change stays pending even when undone.
    if (c.applied)
        man.WatchAppliedParam(name);
    else
        man.WatchParam(name);
    EXPECT_FALSE(man.IsRestartPending()) << "at the start";
    for (const auto& [step, pending] : c.steps) {
        SCOPED_TRACE(step);
        const std::string text = step;
        // A step without an equals sign gives npos, and npos + 1 wraps to 0, so value is the whole
        // text; the read branch does not use it.
        const std::string value = text.substr(text.find('=') + 1);
        if (text.rfind("station=", 0) == 0) {
            // Nothing here calls Poll, so Save is what writes the row and reports the store, not
            // the entry CreateParam queued.
            man.CreateParam(kOwn, name, value, false, "", "", false)->Save(0);
        } else if (text.rfind("global=", 0) == 0) {
            man.CreateParam("GLOBAL", name, value, false, "", "", false)->Save(0);
        } else if (text.rfind("elsewhere=", 0) == 0) {
            // Put goes round the manager, so the change is noticed at the reload.
            man.Put("GLOBAL", name, {value, "", "", 0, ""});
            man.GetParam("GLOBAL", name, GLOBAL)->Reload();
        } else {
            // Where the station has its own row, the lookup at the start stopped there and this
            // can be the first read of the global row; a record that merely appears must not pass
            // for a change.
            ASSERT_FALSE(man.GetParam("GLOBAL", name, GLOBAL)->IsNull());
        }
        EXPECT_EQ(man.IsRestartPending(), pending);
    }
    EXPECT_EQ(man.watchedCalls > 0, c.asked) << "the restart asked for";
    EXPECT_EQ(man.appliedCalls > 0, c.released) << "no longer asked for";
}

// The global row starts at 30. First case: the station plays with 30, so 50 and 60 wait for a
// restart and 30 ends the wait. Third: the station's 50 hides the global 70, but 70 as its own row
// differs from the 50 played with. Fifth: it plays with 50, and reading the global 30 beneath is
// no change. Sixth: without a value to compare, even the return to 30 leaves the restart pending.
INSTANTIATE_TEST_SUITE_P(
    WatchedValues, RestartPending,
    testing::Values(
        RestartCase{"the station's own row set and set back", nullptr, true,
                    {{"station=50", true}, {"station=60", true}, {"station=30", false}}, true, true},
        RestartCase{"the global row changed, the station has none", nullptr, true, {{"global=50", true}}, true, false},
        RestartCase{"the global row changed under the station's own", "50", true,
                    {{"global=70", false}, {"station=70", true}}, true, false},
        RestartCase{"the global row changed by another program and back", nullptr, true,
                    {{"elsewhere=50", true}, {"elsewhere=30", false}}, true, true},
        RestartCase{"after the restart that applied the station's row", "50", true,
                    {{"read global", false}, {"elsewhere=30", false}}, false, false},
        RestartCase{"watched without the value played with: until the restart", nullptr, false,
                    {{"station=50", true}, {"station=30", true}, {"read global", true}}, true, false},
        RestartCase{"watched without the value played with, the global row read after a restart", "50", false,
                    {{"read global", false}}, false, false}));
