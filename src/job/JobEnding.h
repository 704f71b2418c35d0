// JobEnding: how both print jobs end, beyond the end messages of their own: the pages
// produced and abandoned, a cancel before any page, a page on which nothing was drawn, and
// the one way a failure ends a job.
#pragma once

#include "platform/Errors.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

namespace perlido {

class Printer;
class Ui;

// The files' names without their folders, separated by ", ".
std::string fileNamesOf(const std::vector<std::string>& files);

// The line after the end message when pages were abandoned: the pages produced and the
// pages abandoned, each with its files.
std::string pagesLine(const std::vector<std::string>& printed, const std::vector<std::string>& abandoned);

// The message of a job that a cancel ended before its first page.
std::string cancelledBeforeAnyPageMessage();

// The warning for a page on which nothing was drawn; file as the user named it.
std::string emptyPageWarning(const std::string& file);

// How a print job ended.
enum class JobOutcome {
    Finished,         // the output is complete and the end message was shown (pages may have
                      // been abandoned: the report says how many)
    Cancelled,        // a cancel during an extents pass ended the job
    Interrupted,      // the command was stopped (Ctrl+C): nothing was output, no message
    DialogCancelled,  // the print dialog was cancelled: nothing printed, no message
    Failed,           // a failure ended the job; its message was shown, no end message
};

// How a failure ended a print job.
struct JobFailure {
    // The command was stopped (Ctrl+C): the open document and the whole output were dropped
    // and nothing was shown.
    bool interrupted = false;
    std::string message;  // otherwise the message shown, with the file it concerns
    std::string context;  // the file the failure concerns, when known
};

// The end of a job that a failure ended. Under a stop request the open document is given
// up and the output dropped. Otherwise the open document is given up, the output ends as
// after a failure (files stay as they were before the job; pages handed to a print queue
// are sent), and the error box names the file; a failure while sending is added to the
// message.
JobFailure endJobWithFailure(const PerlidoError& error, Printer& printer, Ui& ui);

// Puts a failure into a job's report: Interrupted, or Failed with the message shown and the
// file it concerns (a failure without a file keeps the context the report holds).
void reportFailure(const JobFailure& failure, JobOutcome& outcome, std::string& error, std::string& errorContext);

// Runs the part of a print job that can fail; a PerlidoError, or memory running out, ends
// the job through endJobWithFailure. Empty when body returned.
template <class Body>
std::optional<JobFailure> runToFailure(Printer& printer, Ui& ui, Body&& body)
{
    try {
        body();
        return std::nullopt;
    } catch (const PerlidoError& e) {
        return endJobWithFailure(e, printer, ui);
    } catch (const std::bad_alloc&) {
        return endJobWithFailure(PerlidoError(kOutOfMemory), printer, ui);
    }
}

}  // namespace perlido
