// The entry point of one fuzz target: PERLIDO_FUZZ_INPUT names the reader's input function
// (set per target in CMakeLists.txt).
#include "FuzzInputs.h"
#include "GerberFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    perlido::PERLIDO_FUZZ_INPUT(data, size);
    return 0;
}
