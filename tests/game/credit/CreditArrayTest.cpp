// The credit array: reading and writing kinds, the partial order, arithmetic and the split of an
// amount by kind; and the kinds the money and credit type codes stand for.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "game/credit/CreditArray.h"
#include "game/credit/MoneyCodes.h"

using credit::CreditArray;
using credit::CreditError;

namespace {

// Arguments stand in the order of the kind index: non-restricted 0, restricted 1, cashable 2, then
// the further kinds 3 to 5.
CreditArray A(int64_t nr, int64_t r = 0, int64_t c = 0, int64_t k3 = 0, int64_t k4 = 0, int64_t k5 = 0)
{
    return CreditArray::Of(nr, r, c, k3, k4, k5);
}

// Returns the message of the CreditError that f throws. The text for no error matches none of the
// expected messages, so a call that fails to throw shows up as a difference; an exception of an
// unrelated type passes through and fails the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CreditError& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(CreditArrayAccess, SumIsReadOnlyAndBadKindsAreErrors)
{
    CreditArray a = A(1, 2, 3);
    // Index 6 stands for the sum of the kinds 0 to 5, here 1 + 2 + 3. It can be read like a kind
    // but has no value of its own to write to.
    EXPECT_EQ(a.At(6), 6);
    EXPECT_EQ(a.Get(6), 6);
    EXPECT_EQ(a.At(2), 3);
    EXPECT_EQ(ErrorOf([&] { a.At(7); }), "No such credit type");
    EXPECT_EQ(ErrorOf([&] { a.At(-1); }), "No such credit type");
    EXPECT_EQ(ErrorOf([&] { a.RefAt(7); }), "No such credit type");
    // A different message from the one for index 7, because 6 is a valid index for reading and
    // only the writing is refused.
    EXPECT_EQ(ErrorOf([&] { a.RefAt(6); }), "Cannot alter the sum of all credits!");
    EXPECT_EQ(ErrorOf([&] { a.Ref(6); }), "Cannot alter the sum of all credits!");
    // Kind 5 is a normal place to write to. The sum follows at once: 1 + 2 + 3 + 4 = 10.
    a.RefAt(5) = 4;
    EXPECT_EQ(a.Sum(), 10) << "the further kinds count in the sum";
    EXPECT_EQ(a, A(1, 2, 3, 0, 0, 4)) << "a refused write changed nothing";
}

TEST(CreditArrayAccess, ConstructorSetsOneKindOrAll)
{
    EXPECT_EQ(CreditArray(credit::CASHABLE, 9), A(0, 0, 9));
    // As a constructor argument 6 means every kind gets the amount, not that the sum becomes 7:
    // six kinds of 7 make 42.
    const CreditArray all(6, 7);
    EXPECT_EQ(all, A(7, 7, 7, 7, 7, 7));
    EXPECT_EQ(all.Sum(), 42);
    // 0 to 6 are the valid values, so 7 and -1 are the first ones outside on either side.
    EXPECT_THROW(CreditArray(7, 1), std::out_of_range);
    EXPECT_THROW(CreditArray(-1, 1), std::out_of_range);
}

TEST(CreditArrayAccess, UnlimitedKindsStillAddUp)
{
    CreditArray a;
    a.FillUnlimited();
    // This is 2^60 - 1. Six of them make 6917529027641081850, which still fits below the int64
    // limit of 9223372036854775807. A fill value at the limit itself would overflow as soon as two
    // kinds were added.
    EXPECT_EQ(a.Get(0), 1152921504606846975);
    EXPECT_EQ(a.Sum(), 6 * 1152921504606846975) << "no overflow";
    EXPECT_GT(a.Sum(), 0);
}

// All five results are written out for each pair, because in a partial order none of them can be
// taken as the opposite of another.
struct OrderCase {
    const char* what;
    CreditArray left, right;
    bool le, ge, lt, gt, eq;
};

TEST(CreditArrayOrder, ComparesKindByKindAndNeedsAStrictSumForLessAndGreater)
{
    // In the case of opposite directions, (2, 0, 0) against (0, 2, 0), each side is bigger in one
    // kind, so both <= and >= are false. Code that reads !(a <= b) as a > b would be wrong here.
    const OrderCase cases[] = {
        {"one kind bigger", A(1), A(1, 0, 1), true, false, true, false, false},
        {"equal", A(1), A(1), true, true, false, false, true},
        {"opposite directions", A(2), A(0, 2), false, false, false, false, false},
        {"bigger everywhere", A(3, 3, 3, 1), A(1, 1, 1), false, true, false, true, false},
        {"further kinds count", A(0, 0, 0, 0, 0, 1), A(0), false, true, false, true, false},
        {"negative kinds", A(-1, 0, 0), A(0), true, false, true, false, false},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.left <= c.right, c.le);
        EXPECT_EQ(c.left >= c.right, c.ge);
        EXPECT_EQ(c.left < c.right, c.lt);
        EXPECT_EQ(c.left > c.right, c.gt);
        EXPECT_EQ(c.left == c.right, c.eq);
        EXPECT_EQ(c.left != c.right, !c.eq);
    }
}

TEST(CreditArrayArithmetic, WorksKindByKind)
{
    CreditArray a = A(1, 2, 3, 4, 5, 6);
    const CreditArray b = A(10, 20, 30, 40, 50, 60);
    EXPECT_EQ(a + b, A(11, 22, 33, 44, 55, 66));
    EXPECT_EQ(b - a, A(9, 18, 27, 36, 45, 54));
    EXPECT_EQ(-a, A(-1, -2, -3, -4, -5, -6));
    // Adding b and then taking 1 from each kind gives 1 + 10 - 1 = 10 for the first and 6 + 60 - 1
    // = 65 for the last, so all six kinds are seen to take part.
    a += b;
    a -= A(1, 1, 1, 1, 1, 1);
    EXPECT_EQ(a, A(10, 21, 32, 43, 54, 65));
    a.Clear();
    EXPECT_TRUE(a.IsZero());
}

// The flag passed to IsPositive and IsNegative says whether an array of zeros counts as well.
struct SignCase {
    const char* what;
    CreditArray value;
    bool positive, positiveOrZero, negative, negativeOrZero, zero, sumZero;
};

TEST(CreditArraySign, LooksAtEveryKindAndTheSum)
{
    // One kind above zero is enough for positive, as long as no kind is below it. (5, -5) is
    // neither positive nor negative, and its sum is zero although the array is not, so IsSumZero
    // cannot stand in for IsZero.
    const SignCase cases[] = {
        {"all zero", A(0), false, true, false, true, true, true},
        {"one positive", A(0, 0, 5), true, true, false, false, false, false},
        {"one negative", A(0, -5), false, false, true, true, false, false},
        {"mixed, sum zero", A(5, -5), false, false, false, false, false, true},
    };
    for (const SignCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.IsPositive(false), c.positive);
        EXPECT_EQ(c.value.IsPositive(true), c.positiveOrZero);
        EXPECT_EQ(c.value.IsNegative(false), c.negative);
        EXPECT_EQ(c.value.IsNegative(true), c.negativeOrZero);
        EXPECT_EQ(c.value.IsZero(), c.zero);
        EXPECT_EQ(c.value.IsSumZero(), c.sumZero);
    }
    // Clamping does not keep the total: the sum is 2 before and 6 after, because the negative
    // kinds are dropped and not set off against the others.
    CreditArray clamp = A(-3, 4, -1, 2);
    clamp.ClampNegatives();
    EXPECT_EQ(clamp, A(0, 4, 0, 2));
}

// The part is what is taken from the source, split by kind.
struct TakeCase {
    const char* what;
    CreditArray source;
    int64_t amount;
    CreditArray part;
};

TEST(CreditArraySplit, TakesRestrictedThenNonRestrictedThenCashable)
{
    // Taking 6 from (5, 3, 10) uses the 3 restricted and then 3 of the 5 non-restricted. When
    // there is too little the result is simply smaller, 3 instead of 10, without an error, so a
    // caller who needs the full amount has to check the sum. The further kinds are passed over
    // even if nothing else is there.
    const TakeCase cases[] = {
        {"restricted and non-restricted", A(5, 3, 10), 6, A(3, 3)},
        {"reaches cashable", A(5, 3, 10), 9, A(5, 3, 1)},
        {"restricted alone", A(5, 3, 10), 2, A(0, 2)},
        {"more than there is", A(1, 1, 1), 10, A(1, 1, 1)},
        {"nothing asked", A(5, 3, 10), 0, A(0)},
        {"further kinds never used", A(0, 0, 0, 9, 9, 9), 5, A(0)},
    };
    for (const TakeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CreditArray::TakeAmount(c.source, c.amount), c.part);
    }
}

TEST(MoneyCodes, KindOfEveryMoneyTypeTheStationProduces)
{
    // A money type code and the kind of credit it has to turn into.
    struct Case {
        int32_t code;
        int kind;
    };
    const Case cases[] = {
        {1001, credit::RESTRICTED},     {1002, credit::CASHABLE},       {1003, credit::RESTRICTED},
        {1004, credit::CASHABLE},       {1005, credit::RESTRICTED},     {1006, credit::CASHABLE},
        {1009, credit::NON_RESTRICTED}, {1011, credit::NON_RESTRICTED}, {1013, credit::NON_RESTRICTED},
        {1015, credit::NON_RESTRICTED}, {1016, credit::CASHABLE},       {1017, credit::RESTRICTED},
        {2000, credit::CASHABLE},       {2026, credit::CASHABLE},       {3000, credit::CASHABLE},
        {3014, credit::CASHABLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(credit::MoneyTypeKind(c.code), c.kind) << c.code;
    // These three types are booked under another code of the same kind: 1015 and 1009 are both
    // non-restricted, 1016 and 1002 cashable, 1017 and 1001 restricted. Booking therefore does not
    // move money between kinds.
    EXPECT_EQ(credit::MoneyTypeBookedAs(1015), 1009);
    EXPECT_EQ(credit::MoneyTypeBookedAs(1016), 1002);
    EXPECT_EQ(credit::MoneyTypeBookedAs(1017), 1001);
    // A code without such a replacement comes back unchanged.
    EXPECT_EQ(credit::MoneyTypeBookedAs(2004), 2004);
}

TEST(MoneyCodes, CreditTypesAndTheirKinds)
{
    // STREQ compares the characters; EXPECT_EQ on C strings would compare the pointers.
    EXPECT_STREQ(credit::CreditTypeText(10), "Restricted credit");
    EXPECT_STREQ(credit::CreditTypeText(11), "Cashable credit");
    EXPECT_STREQ(credit::CreditTypeText(12), "Non-restricted credit");
    EXPECT_STREQ(credit::CreditTypeText(15), "Banco");
    // An unknown code still gives a text that can be shown, not a null pointer.
    EXPECT_STREQ(credit::CreditTypeText(9), "Unknown credit type");
    EXPECT_EQ(credit::CreditTypeKind(10), credit::RESTRICTED);
    EXPECT_EQ(credit::CreditTypeKind(11), credit::CASHABLE);
    EXPECT_EQ(credit::CreditTypeKind(12), credit::NON_RESTRICTED);
    // -1 means the type has no kind. It must be checked before it is used as an index, since
    // At(-1) throws.
    EXPECT_EQ(credit::CreditTypeKind(13), -1);
}

} // namespace
