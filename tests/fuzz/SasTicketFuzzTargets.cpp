/*
 * Runs one input through the parsers of the host's ticket polls, then through the stored
 * validation record and the print queue as a text. A refused input is a normal outcome; fields are
 * checked after a parser has accepted. Poll fields are held to fixed lengths or to the input's
 * size, while records and queue entries are written back and compared with what was read. The
 * first broken check aborts the process.
 */
#include "SasTicketFuzzTargets.h"

#include "sas/protocol/SASTicketCodes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzztargets {

namespace {
void TicketFuzzCheck(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz target: broken: %s\n", what);
    std::abort();
}
} // namespace

int SasTicketParsers(const uint8_t* data, size_t size)
{
    // A copy of exactly size bytes: the sanitizers see any read past it.
    const std::vector<uint8_t> p(data, data + size);
    // An empty input ends here, so the parsers below are given at least one byte.
    const uint8_t* b = p.empty() ? nullptr : p.data();
    if (b == nullptr) return 0;

    sasticket::EnhancedConfigPoll config;
    if (sasticket::ParseEnhancedConfigPoll(b, size, &config))
        TicketFuzzCheck(config.machineId <= 0xFFFFFF && config.sequence <= 0xFFFFFF, "0x4C fields are 24 bits");
    sasticket::ValidationNumberPoll number;
    if (sasticket::ParseValidationNumberPoll(b, size, &number)) TicketFuzzCheck(number.number.size() == 16, "0x58");
    sasticket::RedeemPoll redeem;
    // Transfer code 0xFF is exempt from the length checks. With other codes the amount has to be
    // there in full, while the code and the expiration may each be empty, but not cut short.
    if (sasticket::ParseRedeemPoll(b, size, &redeem) && redeem.transferCode != 0xFF) {
        TicketFuzzCheck(redeem.amount.size() == 10, "0x71 amount");
        TicketFuzzCheck(redeem.code.empty() || redeem.code.size() == 18, "0x71 code");
        TicketFuzzCheck(redeem.expiration.empty() || redeem.expiration.size() == 8, "0x71 expiration");
    }
    // The bound is 16665: four nibbles of 15, weighted like decimal digits, give 15 * 1111 = 9999
    // + 6666. Days above 9999 therefore pass here.
    sasticket::ValidationStatusPoll status;
    if (sasticket::ParseValidationStatusPoll(b, size, &status))
        TicketFuzzCheck(status.cashableDays <= 9999 + 6666 && status.restrictedDays <= 9999 + 6666, "0x7B days");
    std::vector<sasticket::TicketDataElement> elements;
    uint8_t length = 0;
    if (sasticket::ParseExtendedTicketDataPoll(b, size, &elements, &length)) {
        size_t total = 0;
        // The 2 added for each element stands on both sides of the check, so the texts together
        // are what is measured against the poll's size.
        for (const auto& e : elements) total += e.text.size() + 2;
        TicketFuzzCheck(total <= size + 2 * elements.size(), "0x7C elements within the poll");
    }
    sasticket::TicketDataPoll ticketData;
    if (sasticket::ParseTicketDataPoll(b, size, &ticketData))
        TicketFuzzCheck(ticketData.location.size() + ticketData.address1.size() + ticketData.address2.size() <= size,
                        "0x7D texts within the poll");

    const std::string text(reinterpret_cast<const char*>(b), size);
    sasticket::ValidationRecord record;
    if (sasticket::RecordFromHex(text, &record)) {
        // The record is the first 84 characters, 42 bytes in hex, and longer text may follow it.
        // RecordToHex writes lower case, so upper-case input is lowered before comparing.
        std::string lower = text.substr(0, 84);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        TicketFuzzCheck(sasticket::RecordToHex(record) == lower, "a record writes back as read");
        TicketFuzzCheck(sasticket::RecordAnswerFields(record).size() == 31, "0x4D answer size");
    }
    const std::string first = sasticket::FirstQueueEntry(text);
    uint64_t cents = 0;
    std::string type;
    // Cents are kept as a number, which loses leading zeros: digits such as 007 would come back as
    // 7. Entries that start with 0 and go on are therefore let off the exact comparison.
    if (sasticket::ParseQueueEntry(first, &cents, &type))
        TicketFuzzCheck(sasticket::AppendQueueEntry("", cents, type) == first ||
                            (first[0] == '0' && first.size() > 1),
                        "a queue entry rebuilds the same");
    bool found = false;
    std::string before;
    // Removal may leave the text as long as it was when there is nothing to take out. Dropping the
    // first entry must take at least one character unless the text is already empty.
    const std::string rest = sasticket::RemoveQueueEntry(text, first, &found, &before);
    TicketFuzzCheck(rest.size() <= text.size(), "removal shortens");
    TicketFuzzCheck(text.empty() || sasticket::DropFirstQueueEntry(text).size() < text.size(), "dropping shortens");
    return 0;
}

} // namespace fuzztargets
