// One libFuzzer executable per target: FUZZ_TARGET_INDEX picks it from fuzztargets::kTargets.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzztargets::kTargets[FUZZ_TARGET_INDEX].run(data, size);
}
