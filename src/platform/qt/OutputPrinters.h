// OutputPrinters: the printers a command can print to (a PDF file, PNG page files, a system
// print queue), made from a plain request, and the Qt start-up they need. This header holds
// no Qt type, so the command line can use it as plain C++.
#pragma once

#include "platform/Printer.h"
#include "platform/PrintOptions.h"

#include <optional>

#include <memory>
#include <string>
#include <vector>

namespace perlido {

// A printer whose output is complete only when the command has finished with it.
class OutputPrinter : public Printer {
public:
    // What the command produced, for its closing message: the files written (PDF, PNG) or
    // the queue the job went to.
    virtual std::vector<std::string> outputs() const = 0;
};

enum class OutputKind { Pdf, Png, Printer };

struct OutputRequest {
    OutputKind kind = OutputKind::Pdf;
    // PDF: the file; PNG: the folder for the page files; printer: the queue name (empty:
    // the system's default queue).
    std::string target;
    std::string paper = "A4";  // A4, A3, Letter
    int dpi = 600;
    Orientation orientation = Orientation::Portrait;
    // Copies, sides and collation go to a print queue with the job; the page list selects
    // the pages of every output (a print queue is told it, PDF and PNG leave the others out).
    JobOptions job;
    // Board pages stretched by these factors (a queue's measured calibration).
    std::optional<Calibration> calibration;
};

// "pdf", "png", "printer"; false for anything else.
bool parseOutputKind(const std::string& text, OutputKind& kind);

// Lowest and highest resolution a request may ask for. A page image at the highest is
// about 2 GB for A3, so the PNG printer refuses more.
inline constexpr int kMinDpi = 72;
inline constexpr int kMaxDpi = 2400;

// Makes the printer of a request. Throws PerlidoError for an unknown paper name, a
// resolution out of range, or a print queue that cannot be reached.
std::unique_ptr<OutputPrinter> makeOutputPrinter(const OutputRequest& request);

// Chooses Qt's off-screen platform when there is no display (neither DISPLAY nor
// WAYLAND_DISPLAY set) and no platform was chosen; call before the Qt application is made.
void ensureHeadlessPlatform();

// The Qt application object the printers need (fonts, print support), made off-screen when
// there is no display. Does nothing when an application object exists already. Keep it
// alive as long as printers are used.
class QtPrintSession {
public:
    QtPrintSession(int& argc, char** argv);
    ~QtPrintSession();
    QtPrintSession(const QtPrintSession&) = delete;
    QtPrintSession& operator=(const QtPrintSession&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace perlido
