#pragma once
// A credit amount split into the player's credit kinds. The casino's rules treat the kinds
// differently (restricted credit may be played but never cashed out, cashable credit may be),
// so every amount the ledger, the attendant panels and the host link move is carried split.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace credit {

// Indexes of the kinds; kinds 3 to 5 take part in sums, comparisons and arithmetic only.
enum CreditKind : int {
    NON_RESTRICTED = 0,
    RESTRICTED = 1,
    CASHABLE = 2,
    KIND_3 = 3,
    KIND_4 = 4,
    KIND_5 = 5,
    SUM = 6,   // read-only: the sum of the six kinds
};
constexpr int kKinds = 6;

class CreditError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CreditArray {
public:
    // Six of these still add up without overflowing 64 bits.
    static constexpr int64_t kUnlimited = (int64_t{1} << 60) - 1;

    CreditArray() = default;
    // All kinds 0, then kind = value; kind SUM sets every kind to value. Another kind outside
    // 0..5 throws std::out_of_range.
    CreditArray(int kind, int64_t value);
    // The kinds in index order (non-restricted, restricted, cashable, 3, 4, 5).
    static CreditArray Of(int64_t nonRestricted, int64_t restricted = 0, int64_t cashable = 0, int64_t k3 = 0,
                          int64_t k4 = 0, int64_t k5 = 0);

    // Kind 0..5, or the sum for SUM; anything else throws CreditError "No such credit type".
    int64_t At(int kind) const;
    // As At for 0..6 without the range check.
    int64_t Get(int kind) const { return kind == SUM ? Sum() : mKinds[kind]; }
    // Throws "No such credit type" outside 0..6 and "Cannot alter the sum of all credits!" for SUM.
    int64_t& RefAt(int kind);
    // Throws "Cannot alter the sum of all credits!" for SUM; callers pass 0..5.
    int64_t& Ref(int kind);

    int64_t Sum() const;
    void Clear() { mKinds.fill(0); }
    bool IsZero() const;
    bool IsSumZero() const { return Sum() == 0; }
    // No kind below 0, and allowZero or a sum above 0.
    bool IsPositive(bool allowZero) const;
    // No kind above 0, and allowZero or a sum below 0.
    bool IsNegative(bool allowZero) const;
    void ClampNegatives();
    void FillUnlimited() { mKinds.fill(kUnlimited); }

    // The parts of source that make up amount: restricted first, then non-restricted, then
    // cashable, each as much as the source holds and the rest still needs.
    static CreditArray TakeAmount(const CreditArray& source, int64_t amount);

    CreditArray& operator+=(const CreditArray& other);
    CreditArray& operator-=(const CreditArray& other);
    CreditArray operator+(const CreditArray& other) const;
    CreditArray operator-(const CreditArray& other) const;
    CreditArray operator-() const;

    bool operator==(const CreditArray& other) const { return mKinds == other.mKinds; }
    bool operator!=(const CreditArray& other) const { return !(*this == other); }
    // Kind by kind; < and > also need a strict difference of the sums. Two arrays that differ in
    // opposite directions in two kinds are neither <= nor >= each other.
    bool operator<=(const CreditArray& other) const;
    bool operator>=(const CreditArray& other) const;
    bool operator<(const CreditArray& other) const;
    bool operator>(const CreditArray& other) const;

    // "(nr, r, c, k3, k4, k5)" for logs and test messages.
    std::string ToString() const;

private:
    std::array<int64_t, kKinds> mKinds{};
};

} // namespace credit
