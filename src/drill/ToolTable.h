// ToolTable: the pages after the drawing page of every drill file, the key to its marks:
// for each tool used, its mark, its name, the size written in the file, its slots and routes
// and the number of holes drawn.
#pragma once

#include "drill/DrillReader.h"
#include "platform/Canvas.h"

#include <string>

namespace perlido {


// How many tool table pages a file takes: the first, with a row for each of tools 1 ... 36,
// and one more for every 36 used tools above 36.
int toolTablePageCount(const DrillToolTables& tables);

// The "タイプ" text of a tool: its slots and routes ("スロット 4", "ルート 1"), one text per
// kind that it has; none for a tool that only drills.
std::vector<std::string> toolTypeTexts(const DrillToolTables& tables, int tool);

// Prints page `page` (0 for the first) into the open print document. Positions are whole
// millimetres from the top-left corner of the printable area, without print scale or
// offset; drawn in the job's ink (its brush clear) and font. Page 0 lists T01 ... T36
// in two blocks of 18 rows; every further page lists the next 36 used tools above 36 in
// increasing order in the same grid, with a line saying how their marks are chosen.
void printToolTable(Canvas& canvas, const Paint& ink, const Font& font, const std::string& drillPath, const DrillToolTables& tables,
                    double mmPerPixelX, double mmPerPixelY, int page = 0);

}  // namespace perlido
