/*
 * Holds the layouts' start-up defaults in one constant table, built on first use, and finds a row
 * by position alone: variant n is row n - 1, so a new row must keep the order of the variant
 * numbers.
 */
#include "app/FlavourTable.h"

namespace station {

const std::vector<FlavourDefaults>& FlavourTable()
{
    static const std::vector<FlavourDefaults> kTable = {
        {"TREVIX", 1, "/TREVIX", "/OEM_SKIN1/", true, -1, 1280, 1024},
        {"PALVIN", 2, "/PALVIN", "/OEM_SKIN2/", false, -1, 1024, 768},
        {"PALVIN2", 3, "/PALVIN2", "/OEM_SKIN2/", false, 1, 1280, 1024},
        {"SIVRO", 4, "/SIVRO", "/OEM_SKIN2/", false, 0, 1280, 1024},
        {"OSKEL", 5, "/OSKEL", "/OEM_SKIN2/", false, 0, 1024, 768},
        {"MARLET", 6, "/MARLET", nullptr, false, -1, 1024, 768},
        {"KORVA", 7, "/KORVA", "/OEM_SKIN1/", false, -1, 1920, 1080},
        {"QUENDO", 8, "/QUENDO", "/OEM_SKIN1/", false, -1, 1920, 1080},
        {"TOLVANE", 9, "/KORVA", "/OEM_SKIN1/", false, -1, 1920, 1080},   // the KORVA screens
    };
    return kTable;
}

const FlavourDefaults* DefaultsFor(int variant)
{
    const std::vector<FlavourDefaults>& table = FlavourTable();
    // Variant 4 reads index 3, SIVRO; 0 and 10 give null. The pointer stays valid because the
    // table is static and constant.
    return variant >= 1 && variant <= static_cast<int>(table.size()) ? &table[variant - 1] : nullptr;
}

} // namespace station
