#pragma once
// Money texts of the attendant money panels: an amount in currency units with the station's
// currency decimal places ("SYSTEM_CURRENCY_DECIMAL_PLACES", read when the system loads) in the
// station's number format, and the same followed by a blank and the currency's text
// ("BILL_CURRENCY", as the panel base keeps it).
#include <string>

namespace menumoney {

std::string MoneyToText(double money);
// MoneyToText, a blank and the currency; without a currency text the amount alone.
std::string MoneyWithCurrency(double money);

} // namespace menumoney
