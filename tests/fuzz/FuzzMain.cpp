// One libFuzzer executable per target: FUZZ_TARGET_NAME picks it from fuzztargets::kTargets by its
// corpus folder's name, so the executable's name and the target it runs can never drift apart.
#include "FuzzTargets.h"

#include <cstdlib>
#include <cstring>

namespace {
const fuzztargets::Target& PickedFuzzTarget()
{
    static const fuzztargets::Target* picked = [] {
        for (const fuzztargets::Target& t : fuzztargets::kTargets)
            if (std::strcmp(t.name, FUZZ_TARGET_NAME) == 0)
                return &t;
        std::abort();   // a target listed in the build but not in kTargets
    }();
    return *picked;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return PickedFuzzTarget().run(data, size);
}
