#pragma once
// The texts of one ticket as both printer drivers take them, in this order (1-based, as the
// printers' layouts name them): 1 validation number, 2 title, 3 and 4 sub-title lines, 5 amount,
// 6 amount in words, 7 ticket type text (chooses the layout), 8 date, 9 time, 10 ticket number,
// 11 validation number again, 12 void-after value, 13 machine identification, 14 barcode data
// (18 digits), 15 void-after caption and 16 validation caption (GEN2 only).
#include <array>
#include <cstddef>
#include <string>

namespace ticket {

constexpr int kFields = 16;
constexpr size_t kBarcodeSize = 18;

// The validation number of the operator menu's test ticket: printed like any other ticket, never
// recorded in "TICKET_PRINT_TRY" or "TICKET_PRINT_DONE".
inline constexpr const char* kDemoNumber = "010123456789098769";
inline constexpr const char* kNoLastTicket = "NO_LAST_TICKET";

struct TicketFields {
    std::array<std::string, kFields> text;
    const std::string& Field(int k) const { return text[static_cast<size_t>(k - 1)]; }
    std::string& Field(int k) { return text[static_cast<size_t>(k - 1)]; }
};

// The handpay/void layout when field 7 holds "HANDPAY" or "VOID" (case-sensitive), else the
// cashable one.
bool IsHandpayOrVoid(const std::string& typeText);

// Whether field 14 is a barcode the printers take: exactly 18 digits.
bool IsBarcode(const std::string& text);

bool IsDemoNumber(const std::string& validation);

} // namespace ticket
