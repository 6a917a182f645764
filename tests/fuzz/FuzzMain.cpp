// One fuzz target: ZB_FUZZ_ENTRY names the reader it feeds (see FuzzTargets.h).
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::ZB_FUZZ_ENTRY(data, size);
}
