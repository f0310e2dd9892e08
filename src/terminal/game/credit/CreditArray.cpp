/*
 * Does arithmetic and comparison on an amount held as six separate kinds. The total is added up on
 * demand and not stored, so it cannot drift from the kinds. The checked accessors test the index
 * and then delegate to the unchecked ones. The binary plus and minus copy the left side and reuse
 * the compound operators, and the strict comparisons combine the weak ones with the sums.
 */
#include "game/credit/CreditArray.h"

#include <algorithm>

namespace credit {
namespace {

const char* const kNoSuchType = "No such credit type";
const char* const kSumIsReadOnly = "Cannot alter the sum of all credits!";

} // namespace

CreditArray::CreditArray(int kind, int64_t value)
{
    // SUM does not share the value out: each kind gets all of it, so a value of 5 gives a sum of
    // 30.
    if (kind == SUM) {
        mKinds.fill(value);
        return;
    }
    // A negative kind turns into a huge size_t in the cast, so at() rejects it as well.
    mKinds.at(static_cast<size_t>(kind)) = value;   // std::out_of_range for any other kind
}

CreditArray CreditArray::Of(int64_t nonRestricted, int64_t restricted, int64_t cashable, int64_t k3, int64_t k4,
                            int64_t k5)
{
    CreditArray a;
    a.mKinds = {nonRestricted, restricted, cashable, k3, k4, k5};
    return a;
}

int64_t CreditArray::At(int kind) const
{
    if (kind < 0 || kind > SUM)
        throw CreditError(kNoSuchType);
    return Get(kind);
}

int64_t& CreditArray::RefAt(int kind)
{
    if (kind < 0 || kind > SUM)
        throw CreditError(kNoSuchType);
    return Ref(kind);
}

// The sum has no slot of its own to refer to, hence the exception. Other indexes are not checked
// here, so one that may be out of range has to go through RefAt.
int64_t& CreditArray::Ref(int kind)
{
    if (kind == SUM)
        throw CreditError(kSumIsReadOnly);
    return mKinds[kind];
}

int64_t CreditArray::Sum() const
{
    int64_t sum = 0;
    for (int64_t v : mKinds)
        sum += v;
    return sum;
}

bool CreditArray::IsZero() const
{
    return std::all_of(mKinds.begin(), mKinds.end(), [](int64_t v) { return v == 0; });
}

bool CreditArray::IsPositive(bool allowZero) const
{
    // One negative kind decides the answer whatever the sum: 5 and -1 add up to 4 but are not
    // positive.
    if (std::any_of(mKinds.begin(), mKinds.end(), [](int64_t v) { return v < 0; }))
        return false;
    // With no kind below 0, a sum above 0 means that at least one kind is above 0. An all-zero
    // array passes only with allowZero, and then IsNegative(true) accepts it too.
    return allowZero || Sum() > 0;
}

bool CreditArray::IsNegative(bool allowZero) const
{
    if (std::any_of(mKinds.begin(), mKinds.end(), [](int64_t v) { return v > 0; }))
        return false;
    return allowZero || Sum() < 0;
}

void CreditArray::ClampNegatives()
{
    // Raising a negative kind to 0 also raises the sum: 5 and -3 add up to 2 before and 5 after.
    for (int64_t& v : mKinds)
        v = std::max<int64_t>(v, 0);
}

CreditArray CreditArray::TakeAmount(const CreditArray& source, int64_t amount)
{
    CreditArray part;
    if (amount == 0)
        return part;
    // With 50 non-restricted, 30 restricted and 40 cashable, an amount of 100 takes 30 restricted,
    // 50 non-restricted and 20 cashable. If the source holds less in these three kinds, the part
    // simply sums to less than amount, so a caller that needs the full amount must compare the
    // sum. A negative amount takes nothing.
    int64_t missing = amount;
    for (int kind : {RESTRICTED, NON_RESTRICTED, CASHABLE}) {
        if (missing <= 0)
            break;
        part.mKinds[kind] = std::min(missing, source.mKinds[kind]);
        missing -= part.mKinds[kind];
    }
    return part;
}

CreditArray& CreditArray::operator+=(const CreditArray& other)
{
    for (int i = 0; i < kKinds; ++i)
        mKinds[i] += other.mKinds[i];
    return *this;
}

CreditArray& CreditArray::operator-=(const CreditArray& other)
{
    for (int i = 0; i < kKinds; ++i)
        mKinds[i] -= other.mKinds[i];
    return *this;
}

CreditArray CreditArray::operator+(const CreditArray& other) const
{
    CreditArray r(*this);
    r += other;
    return r;
}

CreditArray CreditArray::operator-(const CreditArray& other) const
{
    CreditArray r(*this);
    r -= other;
    return r;
}

CreditArray CreditArray::operator-() const
{
    CreditArray r;
    for (int i = 0; i < kKinds; ++i)
        r.mKinds[i] = -mKinds[i];
    return r;
}

bool CreditArray::operator<=(const CreditArray& other) const
{
    for (int i = 0; i < kKinds; ++i)
        if (mKinds[i] > other.mKinds[i])
            return false;
    return true;
}

bool CreditArray::operator>=(const CreditArray& other) const
{
    for (int i = 0; i < kKinds; ++i)
        if (mKinds[i] < other.mKinds[i])
            return false;
    return true;
}

bool CreditArray::operator<(const CreditArray& other) const
{
    // Once no kind is larger, a smaller sum proves that some kind is strictly smaller; equal
    // arrays fail on the sum.
    return *this <= other && Sum() < other.Sum();
}

bool CreditArray::operator>(const CreditArray& other) const
{
    return *this >= other && Sum() > other.Sum();
}

std::string CreditArray::ToString() const
{
    std::string text = "(";
    for (int i = 0; i < kKinds; ++i) {
        if (i)
            text += ", ";
        text += std::to_string(mKinds[i]);
    }
    return text + ")";
}

} // namespace credit
