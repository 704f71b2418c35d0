// Printer: the print documents of a job. One document is one printed page; it reaches
// paper or file only at endDoc(), and abort() discards it. The output as a whole (a PDF
// file, PNG pages, a print queue's job) is complete only after finish().
#pragma once

#include "platform/Canvas.h"
#include "platform/PrintOptions.h"

#include <optional>

#include <string>

namespace perlido {

class CancelPoll;

enum class Orientation { Portrait, Landscape };

// The printer's device capabilities: physical size of the printable area in millimetres
// and in device pixels (HORZSIZE, HORZRES, VERTSIZE, VERTRES).
struct DeviceCaps {
    double horzSizeMm = 0;
    int horzRes = 0;
    double vertSizeMm = 0;
    int vertRes = 0;
};

class Printer {
public:
    virtual ~Printer() = default;

    virtual DeviceCaps deviceCaps() const = 0;
    // Printable area in device pixels in the current orientation.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    virtual Orientation orientation() const = 0;
    virtual void setOrientation(Orientation orientation) = 0;
    virtual void setTitle(const std::string& title) = 0;
    // The short label of the next document's page (a PDF's page label); empty: its title.
    virtual void setPageLabel(const std::string&) {}
    // The name of the whole output (a PDF's document title); empty: the first page's title.
    virtual void setJobName(const std::string&) {}

    virtual void beginDoc() = 0;
    // True when the document reached its page; false when a cancel seen while it was being
    // put on its page abandoned it (as abort() does).
    virtual bool endDoc() = 0;
    virtual void abort() = 0;
    virtual bool printing() const = 0;

    // The job's poll while a job runs (nullptr after it): long steps of the printer (a page
    // painted or written) show their progress through it, keep the windows answering and,
    // in endDoc(), take a cancel. Set it to nullptr for a page that cannot be cancelled.
    virtual void setWatch(CancelPoll*) {}

    // Completes the output: renames the written file into place, sends the print job.
    // Throws PerlidoError when that fails; the earlier output then stays as it was.
    // Calling it again does nothing; printing after it starts a new output.
    virtual void finish() {}
    // Drops everything printed since the output began: nothing is written or sent, and an
    // earlier output stays as it was.
    virtual void discard() {}
    // Ends the output of a job that a failure ended. What only a finished output may replace
    // (a PDF file, PNG pages) is dropped, so the files of before stay as they were; pages
    // handed on to a print queue are sent, as paper already printed stays printed.
    virtual void finishAfterFailure() { finish(); }
    // The file the output replaces (a PDF file); empty for other outputs.
    virtual std::string outputFile() const { return {}; }

    // The drawing surface of the open document.
    virtual Canvas& canvas() = 0;

    // The factors by which board pages on this printer are stretched to print true to size;
    // nothing for a printer used as it is.
    virtual std::optional<Calibration> calibration() const { return std::nullopt; }
};

}  // namespace perlido
