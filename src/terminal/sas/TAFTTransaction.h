#pragma once
// One AFT transfer: what the host's transfer request carries, what the station answers and keeps.
// Its text form (Format/Parse) is the one persistent form of a transfer: the transfer in progress
// and each of the 70 history entries are such a text, nineteen fields joined by "|":
//   code|position|status|receipt status|type|cashable|restricted|non-restricted|flags|asset|
//   ID length|ID|date|time|expiration|pool|cumulative cashable|cumulative restricted|
//   cumulative non-restricted
// (the one-byte fields as two upper-case hexadecimal digits, asset and pool in decimal). The
// transaction ID is taken by its length field, so an ID holding "|" reads back whole.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TAFTTransaction {
public:
    uint8_t transferCode = 0;       // 0x00 full only, 0x01 partial allowed; 0xFE, 0xFF interrogation
    uint8_t transactionIndex = 0;   // the request's index (0 for a transfer)
    std::array<uint8_t, 20> registrationKey{};
    uint8_t receiptDataLength = 0;
    uint8_t bufferPosition = 0;     // 1..70 once in the history
    uint8_t transferStatus = 0xFF;
    uint8_t receiptStatus = 0xFF;
    uint8_t transferType = 0;
    std::string cashable = "0000000000";   // decimal digits, cents
    std::string restricted = "0000000000";
    std::string nonRestricted = "0000000000";
    uint8_t transferFlags = 0;
    uint32_t assetNumber = 0;
    uint8_t transactionIdLength = 0;
    std::string transactionId = std::string(20, '0');
    std::string date = "00000000";         // MMDDYYYY
    std::string time = "000000";           // HHMMSS
    std::string expiration = "00000000";
    uint32_t poolId = 0;
    std::string cumulativeCashable, cumulativeRestricted, cumulativeNonRestricted;

    std::string Format() const;
    // Fills the record from a text; false (logged with the text) when fields 1 to 18 are not all
    // there or a hexadecimal field does not read. The record then keeps what was filled.
    static bool Parse(TAFTTransaction& record, const std::string& text);
    // The three amounts in cents, each read as leading decimal digits (0 when none).
    uint64_t TotalAmount() const;
    static uint64_t AmountOf(const std::string& digits);
    // The log description, amounts formatted by formatAmount (cents → text).
    std::string Describe(const std::function<std::string(uint64_t)>& formatAmount) const;
};

// The texts of the codes; empty for a code the table does not hold.
const char* AFTTransferStatusText(unsigned code);
const char* AFTReceiptStatusText(unsigned code);
const char* AFTTransferTypeText(unsigned code);
const char* AFTRegistrationCodeText(unsigned code);
const char* AFTRegistrationStatusText(unsigned code);
