#pragma once
// Cells of rows made in memory (TDBDataSet::SetRows) for the data widgets' tests.
#include "db/TDBDataSet.h"

#include <cstdint>
#include <string>

namespace styletest {

inline TDBDataSet::FieldValue TextCell(const std::string& text)
{
    TDBDataSet::FieldValue v;
    v.type = TDBDataSet::FT_STRING;
    v.text = text;
    return v;
}

inline TDBDataSet::FieldValue NumberCell(int32_t n)
{
    TDBDataSet::FieldValue v;
    v.type = TDBDataSet::FT_INTEGER;
    v.intValue = n;
    return v;
}

} // namespace styletest
