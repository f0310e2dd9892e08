/*
 * Answers three questions from a ticket's texts: which layout it takes, whether its barcode has
 * the accepted form, and whether it is the demo ticket.
 */
#include "drv/ticket/codec/TicketFields.h"

#include <algorithm>

namespace ticket {

bool IsHandpayOrVoid(const std::string& typeText)
{
    return typeText.find("HANDPAY") != std::string::npos || typeText.find("VOID") != std::string::npos;
}

bool IsBarcode(const std::string& text)
{
    return text.size() == kBarcodeSize && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsDemoNumber(const std::string& validation) { return validation == kDemoNumber; }

} // namespace ticket
