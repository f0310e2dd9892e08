#pragma once
// Small helpers shared by the SAS test files.
#include "sas/protocol/TSASMessage.h"

#include <cstdint>
#include <vector>

namespace sastest {

inline std::vector<uint8_t> MessageBytes(const sas::TSASMessage& m)
{
    return std::vector<uint8_t>(m.Data(), m.Data() + m.Length());
}

inline sas::TSASMessage MessageOf(const std::vector<uint8_t>& bytes)
{
    sas::TSASMessage m;
    m.AppendBytes(bytes.data(), static_cast<int>(bytes.size()));
    return m;
}

} // namespace sastest
