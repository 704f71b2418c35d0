// gerber_fuzz: feeds arbitrary bytes to the drawing pass (both input formats, both arc
// modes, every standard shape, RS-274X parameter blocks and macros) and replays the drawing
// list, looking for crashes, hangs, overflows and writes past any table.
#include "GerberFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    perlido::runGerberFuzzInput(data, size);
    return 0;
}
