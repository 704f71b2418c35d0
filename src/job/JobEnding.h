// JobEnding: what both print jobs tell the user at their end, beyond the end messages of
// their own: the pages produced and abandoned, a cancel before any page, a page on which
// nothing was drawn.
#pragma once

#include "platform/Errors.h"

#include <string>
#include <vector>

namespace perlido {

class Printer;
class Ui;

// The line after the end message when pages were abandoned: the pages produced and the
// pages abandoned, each with its files.
std::string pagesLine(const std::vector<std::string>& printed, const std::vector<std::string>& abandoned);

// The message of a job that a cancel ended before its first page.
std::string cancelledBeforeAnyPageMessage();

// The warning for a page on which nothing was drawn; file as the user named it.
std::string emptyPageWarning(const std::string& file);

// The end of a job that a failure ended: the open document is given up, the pages finished
// before stay printed (the output is completed), and the error box names the file.
// A failure while completing the output is added to the message. Returns the message shown.
std::string endJobWithFailure(const PerlidoError& error, Printer& printer, Ui& ui);

}  // namespace perlido
