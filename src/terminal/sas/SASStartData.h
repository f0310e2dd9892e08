#pragma once
// What the system devices module hands the SAS module's Load: the host link's port and timing.
#include <cstdint>

struct SASStartData {
    char port[20] = {};                 // the first 19 characters of the SAS port, zero-terminated
    int64_t portSpeed = 0;              // bit/s
    uint8_t address = 0;                // the station's address on the host's line (1..127)
    int64_t commTimeoutMs = 0;          // silence after which the link counts as down
    int64_t responseTimeoutMs = 0;
};
