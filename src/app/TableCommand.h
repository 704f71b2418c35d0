// TableCommand: perlido-print table: loads a table file with its macro library, or imports
// a GAP file, and prints the table list.
#pragma once

#include "app/PrintCommand.h"

namespace perlido {

// options.files[0] is the table file, or a GAP file when its name ends in ".gap" (any
// case). Returns the exit code; the pages printed go to pagesOut when given.
int runTableCommand(const GerberCommandOptions& options, Printer& printer, Ui& ui, int* pagesOut = nullptr);

}  // namespace perlido
