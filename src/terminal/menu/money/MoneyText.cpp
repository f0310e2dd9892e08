/*
 * Turns amounts into display text; the currency is appended when the panel base has one, so no
 * trailing blank appears otherwise.
 */
#include "menu/money/MoneyText.h"

#include "fwk/base/TextUtils.h"
#include "gui/comp/TPanelBase.h"

namespace menumoney {

std::string MoneyToText(double money) { return MyUtils::FormatMoney(money); }

std::string MoneyWithCurrency(double money)
{
    const std::string& currency = TPanelBase::GetCurrency();
    return currency.empty() ? MoneyToText(money) : MoneyToText(money) + " " + currency;
}

} // namespace menumoney
