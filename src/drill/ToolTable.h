// ToolTable: the second page of every drill file, the key to its marks: for each tool used,
// its mark, its name, the size written in the file and the number of holes drawn.
#pragma once

#include "drill/DrillReader.h"

#include <string>

namespace perlido {

class Canvas;

// Prints the page into the open print document. Positions are whole millimetres from the
// top-left corner of the printable area, without print scale or offset; the canvas keeps
// the job's pen, brush (clear) and font.
void printToolTable(Canvas& canvas, const std::string& drillPath, const DrillToolTables& tables,
                    double mmPerPixelX, double mmPerPixelY);

}  // namespace perlido
