// Parameter handles on shared value records: change flags and listener calls per operation,
// batches, sharing, number reading and the domain of an id.
#include "fwk/core/Parameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A handle that records every change it is told of.
class CountingParameter : public Parameter {
public:
    using Parameter::Parameter;
    // Written out so that a copy starts with an empty list; the implicit copy constructor would
    // take over the calls recorded by the source.
    CountingParameter(const CountingParameter& other) : Parameter(other) {}
    void OnParamChanged(int flags) override { calls.push_back(flags); }
    std::vector<int> calls;
};

// A parameter with a record holding value "5" and no recorded calls.
void WithValue(CountingParameter& p, const std::string& value = "5")
{
    // The order matters: the first SetValue on a handle without record raises all flags,
    // MarkStored clears them, and as both report to the listener, the list is emptied last.
    p.SetValue(value);
    p.MarkStored();
    p.calls.clear();
}

struct ListenerCase {
    const char* what;
    bool withData;
    std::function<void(CountingParameter&)> op;
    // Bits as the rows show them: 1 value, 2 caption, 4 description, 8 restrictions, 16 stored
    // value; 31 is all five. A change of limits has no bit.
    std::vector<int> calls;   // flags of each listener call
    // What this handle has changed and not yet stored: after SetValue and MarkStored the calls are
    // 1 and 16, yet this is 0.
    int flags;                // the handle's own flags afterwards
};

void PrintTo(const ListenerCase& c, std::ostream* os)
{
    *os << c.what;
}

class ParameterListenerCalls : public testing::TestWithParam<ListenerCase> {};

TEST_P(ParameterListenerCalls, OperationReportsTheseFlags)
{
    const ListenerCase& c = GetParam();
    CountingParameter p("TERMINAL_1");
    if (c.withData)
        WithValue(p);
    c.op(p);
    EXPECT_EQ(p.calls, c.calls);
    EXPECT_EQ(p.GetFlags(), c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParameterListenerCalls,
    testing::Values(
        ListenerCase{"new value", true, [](CountingParameter& p) { p.SetValue("6"); }, {1}, 1},
        ListenerCase{"same value", true, [](CountingParameter& p) { p.SetValue("5"); }, {}, 0},
        ListenerCase{"value refused by limits", true,
                     [](CountingParameter& p) {
                         // Unlike Constrain, which would turn 10 into 9, SetValue refuses a value
                         // outside the limits: 5 stays and no call is made.
                         p.SetLimits(">=1|<=9");
                         p.SetValue("10");
                         EXPECT_EQ(p.GetValue(), "5");
                     },
                     {}, 0},
        ListenerCase{"first value of a handle without record", false, [](CountingParameter& p) { p.SetValue("x"); },
                     {31, 31}, 31},
        ListenerCase{"batch of value, caption, restrictions", true,
                     [](CountingParameter& p) {
                         p.BeginUpdate();
                         p.SetValue("6");
                         p.SetCaption("Cap");
                         p.SetRestrictions(4);
                         EXPECT_EQ(p.EndUpdate(), 11);
                     },
                     {11}, 11},
        ListenerCase{"batch on a handle without record", false,
                     [](CountingParameter& p) {
                         // SetValue goes first because it creates the record; the other setters do
                         // nothing without one. The batch makes one call of 31, where a lone
                         // SetValue makes two.
                         p.BeginUpdate();
                         p.SetValue("6");
                         p.SetCaption("Cap");
                         p.SetRestrictions(4);
                         EXPECT_EQ(p.EndUpdate(), 31);
                     },
                     {31}, 31},
        ListenerCase{"nested batch reports once at the outer end", true,
                     [](CountingParameter& p) {
                         // The inner EndUpdate returns 0 and leaves the description bit waiting,
                         // so the outer one gives 4 + 1 = 5.
                         p.BeginUpdate();
                         p.BeginUpdate();
                         p.SetDescription("d");
                         EXPECT_EQ(p.EndUpdate(), 0);
                         p.SetValue("7");
                         EXPECT_EQ(p.EndUpdate(), 5);
                     },
                     {5}, 5},
        ListenerCase{"unmatched EndUpdate", true, [](CountingParameter& p) { EXPECT_EQ(p.EndUpdate(), 0); }, {}, 0},
        ListenerCase{"stored after a change", true,
                     [](CountingParameter& p) {
                         // The first MarkStored reports 16 because the stored value moves from 5
                         // to 6; the second finds nothing to change and stays silent.
                         p.SetValue("6");
                         p.MarkStored();
                         p.MarkStored();
                     },
                     {1, 16}, 0},
        ListenerCase{"revert", true,
                     [](CountingParameter& p) {
                         // Going back to the stored 5 is itself a value change, hence the second
                         // call of 1, but nothing is left to store.
                         p.SetValue("6");
                         p.Revert();
                         EXPECT_EQ(p.GetValue(), "5");
                     },
                     {1, 1}, 0},
        ListenerCase{"setters without record do nothing", false,
                     [](CountingParameter& p) {
                         p.SetCaption("c");
                         p.SetDescription("d");
                         p.SetRestrictions(8);
                         p.SetLimits("=1");
                         EXPECT_TRUE(p.IsNull());
                     },
                     {}, 0},
        ListenerCase{"release", true, [](CountingParameter& p) { p.ReleaseData(); }, {}, 31}));

TEST(Parameter, CopyStartsWithAllFlagsAndSharesTheRecord)
{
    CountingParameter a("GLOBAL");
    WithValue(a);
    CountingParameter b(a);
    EXPECT_EQ(b.GetFlags(), 31);
    EXPECT_EQ(a.calls, std::vector<int>{31}) << "the record's listeners learn of the attach";
    EXPECT_EQ(b.GetId(), "GLOBAL");
    b.SetValue("9");
    EXPECT_EQ(a.GetValue(), "9");
    EXPECT_EQ(a.calls, (std::vector<int>{31, 1}));
    EXPECT_EQ(a.GetFlags(), 0) << "only the handle that changed gathers the flag";
}

TEST(Parameter, AttachingAnotherRecordReportsTheDifference)
{
    CountingParameter a, b;
    WithValue(a, "1");
    WithValue(b, "1");
    b.SetCaption("other");
    b.calls.clear();
    // The records are compared by content: both hold value 1, so only the caption differs and the
    // result is 2. From here on a uses b's record, so the second call finds no difference.
    EXPECT_EQ(a.ShareData(b), 2);
    EXPECT_EQ(a.ShareData(b), 0) << "the same record again";
    EXPECT_EQ(b.calls, std::vector<int>{2});

    Parameter source("G");
    source.SetValue("v");
    source.SetDescription("d");
    source.SetRestrictions(1);
    source.SetLimits("=\"v\"|=\"w\"");
    CountingParameter target("T");
    target.SetValue("old");
    target.calls.clear();
    // CopyFrom writes into the target's own record, unlike ShareData, so the data pointers stay
    // different. Value, description and restrictions differ, 1 + 4 + 8 = 13; the limits are copied
    // without a bit.
    EXPECT_EQ(target.CopyFrom(source), 1 | 4 | 8);
    EXPECT_EQ(target.calls, std::vector<int>{13});
    EXPECT_EQ(target.GetLimits().GetSource(), "=\"v\"|=\"w\"");
    EXPECT_NE(target.GetData(), source.GetData());
    EXPECT_EQ(target.GetId(), "T");
}

TEST(Parameter, RecordsLiveAsLongAsAHandle)
{
    const int before = ParameterData::GetInstanceCount();
    {
        Parameter a;
        a.SetValue("x");
        Parameter b(a);
        EXPECT_EQ(ParameterData::GetInstanceCount(), before + 1);
        // Releasing one handle only drops its share; b keeps the record until the block ends and b
        // is destroyed.
        a.ReleaseData();
        EXPECT_EQ(ParameterData::GetInstanceCount(), before + 1);
        EXPECT_EQ(b.GetValue(), "x");
    }
    EXPECT_EQ(ParameterData::GetInstanceCount(), before);
}

struct NumberCase {
    const char* value;
    long asInt;
    double asDouble;
    bool isInt;
    bool isDouble;
};

class ParameterNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(ParameterNumbers, ReadAsNumbers)
{
    const NumberCase& c = GetParam();
    Parameter p;
    // The empty row leaves the handle without a record, so both reads give the fallback 7.
    if (*c.value)
        p.SetValue(c.value);
    EXPECT_EQ(p.AsInt(7), c.asInt);
    EXPECT_DOUBLE_EQ(p.AsDouble(7.0), c.asDouble);
    EXPECT_EQ(p.IsInt(), c.isInt);
    EXPECT_EQ(p.IsDouble(), c.isDouble);
}

// AsInt takes the leading digits, so -1e3 reads as -1; with no digits or on overflow it gives 0,
// not the fallback. AsDouble falls back to 7 when nothing can be read or the number overflows.
// IsInt and IsDouble need the whole text to be a number in range.
INSTANTIATE_TEST_SUITE_P(Table, ParameterNumbers,
                         testing::Values(NumberCase{"", 7, 7.0, true, true}, NumberCase{"42", 42, 42.0, true, true},
                                         NumberCase{" -42", -42, -42.0, true, true},
                                         NumberCase{"12abc", 12, 12.0, false, false},
                                         NumberCase{"abc", 0, 7.0, false, false},
                                         NumberCase{"2.5x", 2, 2.5, false, false},
                                         NumberCase{"-1e3", -1, -1000.0, false, true},
                                         NumberCase{"+8", 8, 8.0, true, true},
                                         NumberCase{"99999999999999999999", 0, 1e20, false, true},
                                         NumberCase{"1e999", 1, 7.0, false, false},
                                         NumberCase{"inf", 0, 7.0, false, false},
                                         NumberCase{"0x10", 0, 0.0, false, false}));

TEST(Parameter, AsDoubleKeepsDoublePrecision)
{
    Parameter p;
    p.SetValue("0.1");
    // Compared exactly: a value that had passed through float would come back as about 0.100000001
    // and fail.
    EXPECT_EQ(p.AsDouble(), 0.1);
    p.SetValue("123456789.123456789");
    EXPECT_EQ(p.AsDouble(), 123456789.123456789);
}

// The rows fix which rule wins: GLOBAL stays GLOBAL even as the application's own id, and an empty
// id means CACHE only if the application's id is not empty too. TERMINAL, the part of TERMINAL_1
// before the underscore, is its group; TERMINAL_2 is OTHER.
TEST(Parameter, IdDomainTable)
{
    struct {
        const char* id;
        const char* appId;
        int domain;
    } cases[] = {{"GLOBAL", "TERMINAL_1", GLOBAL}, {"TERMINAL_1", "TERMINAL_1", APPLICATION},
                 {"", "TERMINAL_1", CACHE},         {"TERMINAL", "TERMINAL_1", GROUP},
                 {"TERMINAL_2", "TERMINAL_1", OTHER}, {"", "", APPLICATION},
                 {"GLOBAL", "GLOBAL", GLOBAL}};
    for (const auto& c : cases)
        EXPECT_EQ(Parameter(c.id).GetIdDomain(c.appId), c.domain) << "'" << c.id << "' for '" << c.appId << "'";
}

} // namespace
