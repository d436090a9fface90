// libFuzzer entry for the harness fuzzReadFen (see fuzz_targets.h).
#include <cstdio>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine's diagnostics would drown the fuzzer's own report.
    if (!freopen("/dev/null", "w", stdout)) return 0;
    prepareFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadFen(data, size);
}
