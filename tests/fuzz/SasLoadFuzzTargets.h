#pragma once
// The station SAS module's load texts as a fuzz target (listed in FuzzTargets.h's kTargets).
#include <cstddef>
#include <cstdint>

namespace fuzztargets {

// The parameter texts the station's SAS load reads (a currency, a credit coefficient as a whole
// number, the money value it gives, the first three denomination codes) over any bytes: a number
// text is read or refused, never half read; no money value, however large or not a number at
// all, gives a denomination code outside the SAS table.
int SasLoadTexts(const uint8_t* data, size_t size);

} // namespace fuzztargets
