// FileFormats: the format each file of a job is read in, decided once when the job starts,
// before any file is read: by the file's content, by the format chosen, or by the user's
// answer for a file that looks RS-274X while RS274D is chosen.
#pragma once

#include "gerber/GerberInFormat.h"
#include "job/GerberTab.h"

#include <array>
#include <string>

namespace perlido {

class Ui;

// The question for a file that holds RS-274X parameter blocks while RS274D is chosen; file
// as the job names files in its messages.
std::string rs274xQuestion(const std::string& file);

// The format one file is read in under choice, the chosen format being chosen. A file that
// cannot be read is left at chosen (the job reports it when it reads it).
GerberFormat decideFileFormat(const std::string& path, FormatChoice choice, GerberFormat chosen, Ui& ui);

// The format of every path slot 1 ... 15 of the tab under its formatChoice (empty slots,
// and slots 0 and 16, hold chosen). Under Ask each file is asked about once, however many
// slots hold it; the answers hold for this job only.
std::array<GerberFormat, 17> decideFileFormats(const GerberTab& tab, GerberFormat chosen, Ui& ui);

// Whether the tab's files are read in both formats.
bool mixedFormats(const GerberTab& tab, const std::array<GerberFormat, 17>& formats);

}  // namespace perlido
