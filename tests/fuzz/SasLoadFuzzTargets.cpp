/*
 * Feeds one block of arbitrary bytes to the station's SAS load readers and checks what each
 * answers. The same bytes serve in turn as a text, as the raw bits of a double and as three
 * denomination codes, the last two when the block is long enough. A broken expectation aborts the
 * process, which a fuzzer reports as a crash, so returning 0 means that this input passed.
 */
#include "SasLoadFuzzTargets.h"

#include "sas/TSASStateStore.h"
#include "sas/TStationSAS.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzztargets {

namespace {
void LoadFuzzCheck(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz target: broken: %s\n", what);
    std::abort();
}

// Works out independently which texts ReadNumberText has to accept: " -12" is whole, "12 " and "+"
// are not. The digits may run past the range of a long and still count. NUL needs its own test
// because strchr also finds the set's terminator.
bool WholeNumber(const std::string& text)
{
    // What strtol takes whole: blanks, one sign, at least one digit, nothing after.
    size_t i = 0;
    while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i]) != nullptr && text[i] != '\0') ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > digits && i == text.size();
}
} // namespace

int SasLoadTexts(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const int country = TStationSAS::CountryCodeOf(text);
    LoadFuzzCheck(country >= 0 && country <= 999, "a country code of three digits or none");

    // Starts at -1 so that a reader that leaves its output untouched fails the check for 0 below.
    long coefficient = -1;
    const bool read = TStationSAS::ReadNumberText(text, &coefficient);
    LoadFuzzCheck(read == (text.empty() || WholeNumber(text)), "a number text read whole or refused");
    if (!read || text.empty()) LoadFuzzCheck(coefficient == 0, "a refused or empty text reads as 0");

    // The coefficient's money at the credit values a station has, and as the bytes of any double.
    for (const double credit : {0.01, 0.05, 0.10, 0.29, 1.0, 100.0}) {
        const double money = static_cast<double>(coefficient) * credit;
        LoadFuzzCheck(TSASStateStore::GetDenominationCode(money) <= 0x1F, "a denomination code of the table");
        (void)TStationSAS::CreditValueCents(money);
    }
    if (size >= sizeof(double)) {
        double money = 0;
        // Copied byte by byte because data need not be aligned for a double; NaN and the
        // infinities can come up here too.
        std::memcpy(&money, data, sizeof money);
        LoadFuzzCheck(TSASStateStore::GetDenominationCode(money) <= 0x1F, "any double gives a code of the table");
    }
    // CountDenominations gets no size, so all three bytes must exist before the call.
    if (size >= 3) {
        const int count = TStationSAS::CountDenominations(data);
        LoadFuzzCheck(count >= 1 && count <= 3, "one to three player denominations");
    }
    return 0;
}

} // namespace fuzztargets
