// INSTANCES: registration results, lookups, feature filter, updates and removal.
#include "DbAppFixture.h"

#include <algorithm>

using namespace dbapp;
using Instance = TGameDBSrv::Instance;

namespace {

// Result code and output record of one registration, kept together so a test can compare several
// attempts.
struct Registration {
    int result;
    Instance out;
};

// Registers an instance through the service with fixed values for what the tests don't vary. A
// typeNumber of -1 leaves the number to the service, while a value such as 7 asks for exactly that
// one.
Registration Register(const std::string& type, const std::string& mac, int32_t typeNumber,
                      const std::string& features = "STANDALONE;REMOTE_CONTROL;", int32_t port = 6666,
                      int32_t ssh = -1)
{
    Registration r;
    // The task fills r.out by reference from the DB thread. OnDB waits for the task, so r is
    // complete when it is returned. The caption is only there to satisfy the call and is dropped.
    r.result = OnDB<int>([&](TGameDBSrv* s) {
        std::string caption;
        return s->RegisterInstance(type, mac, "127.0.0.1", port, ssh, "", "", "", features, typeNumber, r.out, caption);
    });
    return r;
}

// The record expected after a refused registration. Register starts from a fresh Instance, so
// these checks hold both when the service leaves the record alone and when it resets it.
void ExpectDefaultRecord(const Instance& i)
{
    EXPECT_EQ(i.ID, "");
    EXPECT_EQ(i.TYPE, "VOID");
    EXPECT_EQ(i.TYPE_NUMBER, -1);
    EXPECT_EQ(i.STATUS, "OFFLINE");
    EXPECT_EQ(i.LISTEN_PORT, 6666);
    EXPECT_FALSE(i.IsValid());
}

// The steps build on each other and their order matters. Result 0 is a new row, 1 the same type
// and address again, 2 an offline row taken over by another address, 3 a number held by an online
// row, and -1 an empty type.
TEST(InstanceRegistration, ResultsFollowTheRowsAlreadyThere)
{
    Registration first = Register("REGT", "mac-a", -1);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.out.ID, "REGT_1");
    EXPECT_TRUE(first.out.IsValid());
    EXPECT_EQ(first.out.MAC_ADDRESS, "mac-a");
    EXPECT_EQ(first.out.SSH_PORT, -1) << "a negative port is sent as NULL and read back as the default";
    // The stored "A;B;" form reads back with a last, empty name.
    EXPECT_EQ(first.out.SUPPORTED_FEATURES, (std::vector<std::string>{"STANDALONE", "REMOTE_CONTROL", ""}));
    // The bound has the size of a time in milliseconds since 1970; a value in seconds would be
    // about a thousand times smaller and fail.
    EXPECT_GT(first.out.LAST_UPDATE_TIMESTAMP, 1700000000000LL);

    Registration again = Register("REGT", "mac-a", -1);
    EXPECT_EQ(again.result, 1);
    EXPECT_EQ(again.out.ID, "REGT_1");

    // A new address with a number nobody holds yet gets that number, although REGT_2 would have
    // been the next one.
    Registration forced = Register("REGT", "mac-b", 7);
    EXPECT_EQ(forced.result, 0);
    EXPECT_EQ(forced.out.ID, "REGT_7");
    EXPECT_EQ(forced.out.TYPE_NUMBER, 7);

    // The status alone decides between refusal and takeover: the same call for mac-c gets 3 while
    // REGT_7 is online and 2 once it is offline.
    Sql("UPDATE INSTANCES SET INSTANCE_STATUS = 'ONLINE' WHERE INSTANCE_ID = 'REGT_7'");
    Registration refused = Register("REGT", "mac-c", 7);
    EXPECT_EQ(refused.result, 3);
    ExpectDefaultRecord(refused.out);

    Sql("UPDATE INSTANCES SET INSTANCE_STATUS = 'OFFLINE' WHERE INSTANCE_ID = 'REGT_7'");
    Registration takeover = Register("REGT", "mac-c", 7);
    EXPECT_EQ(takeover.result, 2);
    EXPECT_EQ(takeover.out.ID, "REGT_7");
    // The takeover keeps the ID and replaces the address, so mac-b no longer names this row.
    EXPECT_EQ(takeover.out.MAC_ADDRESS, "mac-c");

    Registration noType = Register("", "mac-d", -1);
    EXPECT_EQ(noType.result, -1);
    ExpectDefaultRecord(noType.out);
}

TEST(InstanceRegistration, EmptyMacStillGivesTheStationItsId)
{
    Registration r = Register("NOMAC", "", -1);
    // Stops the test here on failure, since the checks below need the row NOMAC_1.
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.out.ID, "NOMAC_1");
    EXPECT_TRUE(r.out.IsValid());
    EXPECT_EQ(r.out.MAC_ADDRESS, "");
    // The record read from the NULL address works with the services that name a row by id and address.
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->TouchInstance("NOMAC_1", ""); }), 0);
    Instance again;
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->GetInstance("NOMAC_1", "", again); }), 0);
    EXPECT_EQ(again.ID, "NOMAC_1");
}

// The two lookups treat their output differently: GetInstance leaves the record as it was when
// nothing matches, while FindInstances adds to the list it is given.
TEST(InstanceLookup, MissingRowLeavesTheRecordAndFindAppends)
{
    Register("LOOK", "mac-l", -1);
    Instance rec;
    // Marks the record with values no row has, so that any write by the failed lookup would show.
    rec.ID = "kept";
    rec.VALID = true;
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->GetInstance("LOOK_1", "other-mac", rec); }), -1);
    EXPECT_EQ(rec.ID, "kept");
    EXPECT_TRUE(rec.VALID);
    std::vector<Instance> found;
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->FindInstances("LOOK_1", found); }), 1);
    // The second call finds the same single row, yet returns 2: the result is the length of the
    // list, not the number of rows this call added.
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->FindInstances("LOOK_1", found); }), 2);
    EXPECT_EQ(found[1].MAC_ADDRESS, "mac-l");
}

// One filter question and its answer. The ids must be listed in sorted order, because the test
// sorts what it finds before comparing.
struct FeatureCase {
    const char* name;
    std::vector<std::string> required;
    std::vector<std::string> excluded;
    std::vector<std::string> ids;
};

// Test names and failure messages show the case by its name.
void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.name; }

class FeatureFilter : public ::testing::TestWithParam<FeatureCase> {
protected:
    // Runs once before the first case, not once per case, so the fixed IDs are inserted a single
    // time. FT_2 differs from FRNG only in case and FT_3 only by a longer name, which catches a
    // filter that ignores case or matches part of a name.
    static void SetUpTestSuite()
    {
        // Feature names of this suite's own, so rows of other tests never match.
        const char* rows[][2] = {{"FT_1", "FRNG;"},           {"FT_2", "frng;"},
                                 {"FT_3", "FRNGX;"},          {"FT_4", "FREMOTE;FSTANDALONE;"},
                                 {"FT_5", "FRNG;FPLUGIN;"},   {"FT_6", "FREMOTE;FPLUGIN;"},
                                 {"FT_7", "FREMOTE;FRNG;"}};
        for (auto& r : rows)
            SqlBound("INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_MAC_ADDRESS, "
                     "INSTANCE_SUPPORTED_FEATURES) VALUES (?, 'FT', 1, 'm', ?)",
                     {std::string(r[0]), std::string(r[1])});
    }
};

TEST_P(FeatureFilter, KeepsRowsWithEveryRequiredAndNoExcludedFeature)
{
    const FeatureCase& c = GetParam();
    std::vector<Instance> out;
    OnDB<int>([&](TGameDBSrv* s) { return s->GetRegisteredInstances(out, c.required, c.excluded); });
    std::vector<std::string> ids;
    // With both lists empty the service also returns rows left by other tests, so only this
    // suite's IDs are compared.
    for (const Instance& i : out)
        if (i.ID.compare(0, 3, "FT_") == 0) ids.push_back(i.ID);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids);
}

// Traced for RemoteButNoWheelOrPlugin: FREMOTE is held by FT_4, FT_6 and FT_7; FPLUGIN then
// removes FT_6 and FRNG removes FT_7, which leaves FT_4.
INSTANTIATE_TEST_SUITE_P(
    Sets, FeatureFilter,
    ::testing::Values(FeatureCase{"ExactNameOnly", {"FRNG"}, {}, {"FT_1", "FT_5", "FT_7"}},
                      FeatureCase{"RemoteButNoWheelOrPlugin", {"FREMOTE"}, {"FRNG", "FPLUGIN"}, {"FT_4"}},
                      FeatureCase{"TwoRequired", {"FREMOTE", "FRNG"}, {}, {"FT_7"}},
                      FeatureCase{"NoLists", {}, {}, {"FT_1", "FT_2", "FT_3", "FT_4", "FT_5", "FT_6", "FT_7"}}),
    [](const ::testing::TestParamInfo<FeatureCase>& info) { return info.param.name; });

// The flag of UpdateInstance decides the role of the listen port. With false the port helps to
// find the row, with true it is one of the values written.
TEST(InstanceUpdate, ListenPortIsWrittenOrPartOfTheRowsIdentity)
{
    Registration r = Register("UPD", "mac-u", -1, "A;B;", 7000);
    Instance rec = r.out;
    rec.LISTEN_PORT = 7100;
    rec.STATUS = "BUSY";
    // The row holds 7000 and the record 7100, so no row matches. The result is 0 all the same,
    // which is why the status is read back to see whether anything changed.
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->UpdateInstance(rec, false); }), 0);
    EXPECT_EQ(Query("SELECT INSTANCE_STATUS FROM INSTANCES WHERE INSTANCE_ID = 'UPD_1'"), "OFFLINE")
        << "another listen port names another row";
    // The same record now finds its row without the port and writes both 7100 and BUSY.
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->UpdateInstance(rec, true); }), 0);
    EXPECT_EQ(Query("SELECT INSTANCE_STATUS || ' ' || INSTANCE_LISTEN_PORT || ' ' || INSTANCE_SUPPORTED_FEATURES "
                    "FROM INSTANCES WHERE INSTANCE_ID = 'UPD_1'"),
              "BUSY 7100 A;B;;") << "the empty last name writes one more semicolon";
    Instance back;
    OnDB<int>([&](TGameDBSrv* s) { return s->GetInstance("UPD_1", "mac-u", back); });
    // "A;B;" and "A;B;;" both read back as these three names, so the list itself does not grow by
    // the round trip.
    EXPECT_EQ(back.SUPPORTED_FEATURES, (std::vector<std::string>{"A", "B", ""}));
}

// The last argument of UpdateInstanceStatus2 lists statuses that must not be overwritten. ONLINE
// survives while it is listed and becomes LOST with an empty list; both calls return 0, so only
// the row tells them apart.
TEST(InstanceUpdate, StatusTwoKeepsListedStatuses)
{
    Register("ST2", "mac-s", -1);
    Sql("UPDATE INSTANCES SET INSTANCE_STATUS = 'ONLINE' WHERE INSTANCE_ID = 'ST2_1'");
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->UpdateInstanceStatus2("ST2_1", "mac-s", "LOST", {"ONLINE"}); }), 0);
    EXPECT_EQ(Query("SELECT INSTANCE_STATUS FROM INSTANCES WHERE INSTANCE_ID = 'ST2_1'"), "ONLINE");
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->UpdateInstanceStatus2("ST2_1", "mac-s", "LOST", {}); }), 0);
    EXPECT_EQ(Query("SELECT INSTANCE_STATUS FROM INSTANCES WHERE INSTANCE_ID = 'ST2_1'"), "LOST");
    std::string caption;
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->UpdateInstanceStatus("ST2_1", "ST2", "1", "ONLINE", caption); }),
              0);
    EXPECT_EQ(Query("SELECT INSTANCE_STATUS FROM INSTANCES WHERE INSTANCE_ID = 'ST2_1'"), "ONLINE");
    // Unlike the call above, this one reports an unknown ID, with -1.
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->UpdateInstanceStatus("NOPE_1", "ST2", "1", "ONLINE", caption); }),
              -1);
}

// The address is part of a row's identity for DeleteInstance, whereas DeleteInstanceById needs the
// ID only.
TEST(InstanceUpdate, MacChangeTouchAndDeletes)
{
    Register("MV", "mac-1", -1);
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->UpdateInstanceMac("MV_1", "mac-1", "mac-2"); }), 0);
    EXPECT_EQ(Query("SELECT INSTANCE_MAC_ADDRESS FROM INSTANCES WHERE INSTANCE_ID = 'MV_1'"), "mac-2");
    // Returns 0 although the old address matches nothing, so the row count below is the real
    // check.
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->DeleteInstance("MV_1", "mac-1"); }), 0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INSTANCES WHERE INSTANCE_ID = 'MV_1'"), 1) << "old address names no row";
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->DeleteInstanceById("MV_1"); }), 0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM INSTANCES WHERE INSTANCE_ID = 'MV_1'"), 0);
}

TEST(InstanceUpdate, ClientDataGoesWithEveryTableAndOthersStay)
{
    Sql("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('CD_1', 'X', 'v')");
    // The second client's row shows that the delete is limited to the client it names.
    Sql("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('CD_2', 'X', 'v')");
    Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME) VALUES ('A', 'CD_1', 'N')");
    Sql("INSERT INTO CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, CREDIT_VALUE) VALUES (-1, 'RARAVIZE', 'CD_1', 5)");
    Sql("INSERT INTO DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE) VALUES ('CD_1', 1, 5)");
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->DeleteClientData("CD_1"); }), 0);
    // Counts cannot be negative, so a sum of 0 means that all four tables are empty for CD_1.
    // RDB$DATABASE is Firebird's system table with exactly one row, which makes the select return
    // one row.
    EXPECT_EQ(QueryInt("SELECT (SELECT COUNT(*) FROM CONFIGURATION WHERE CLIENT_IP = 'CD_1') + "
                       "(SELECT COUNT(*) FROM COMMAND_QUEUE WHERE CMD_FOR = 'CD_1') + "
                       "(SELECT COUNT(*) FROM CREDIT_TRANSFERS WHERE TO_IP = 'CD_1') + "
                       "(SELECT COUNT(*) FROM DIGITAL_COUNTERS WHERE CLIENT_IP = 'CD_1') FROM RDB$DATABASE"),
              0);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CONFIGURATION WHERE CLIENT_IP = 'CD_2'"), 1);
}

// The first check holds only while no GLOBAL RARAVIZE_NAME is stored, so no earlier test may leave
// one behind.
TEST(InstanceUpdate, MachineIdComesFromTheGlobalNameWithoutAReplicationNode)
{
    EXPECT_EQ(OnDB<std::string>([](TGameDBSrv* s) { return s->GetMachineID(); }), "");
    Sql("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', 'RARAVIZE_NAME', "
        "'CASINO-7')");
    EXPECT_EQ(OnDB<std::string>([](TGameDBSrv* s) { return s->GetMachineID(); }), "CASINO-7");
}

} // namespace
