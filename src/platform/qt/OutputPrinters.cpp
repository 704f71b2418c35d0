// OutputPrinters: printer factory and the Qt application for printing without a window.
#include "platform/qt/OutputPrinters.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/PageGeometry.h"
#include "platform/qt/QtPrinters.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <string>

namespace perlido {

// Matching is exact and case-sensitive, so "PDF" or " pdf" returns false; on false, kind keeps
// whatever value it had before the call.
bool parseOutputKind(const std::string& text, OutputKind& kind)
{
    if (text == "pdf") kind = OutputKind::Pdf;
    else if (text == "png") kind = OutputKind::Png;
    else if (text == "printer") kind = OutputKind::Printer;
    else return false;
    return true;
}

std::unique_ptr<OutputPrinter> makeOutputPrinter(const OutputRequest& request)
{
    // A null result means the paper name is unknown, and the name goes into the error as its
    // detail.
    const PaperSize* paper = findPaper(request.paper);
    if (!paper) throw PerlidoError("用紙サイズが正しくありません", request.paper);
    // Both limits are inclusive: 72 and 2400 pass, while 71 and 2401 throw.
    if (request.dpi < kMinDpi || request.dpi > kMaxDpi)
        throw PerlidoError("解像度が正しくありません", std::to_string(request.dpi));

    PageGeometry geometry;
    geometry.paper = *paper;
    geometry.dpi = request.dpi;
    geometry.orientation = request.orientation;

    std::unique_ptr<OutputPrinter> printer;
    // PDF and PNG take the combined geometry and only the page list. The queue printer takes paper
    // and dpi directly, orientation through a setter, and the whole job (copies, sides, collation,
    // pages).
    switch (request.kind) {
    case OutputKind::Pdf: {
        auto pdf = std::make_unique<PdfPrinter>(request.target, geometry);
        pdf->setPageSelection(request.job.pages);
        pdf->setCalibration(request.calibration);
        printer = std::move(pdf);
        break;
    }
    case OutputKind::Png: {
        auto png = std::make_unique<PngPrinter>(request.target, geometry);
        png->setPageSelection(request.job.pages);
        png->setCalibration(request.calibration);
        printer = std::move(png);
        break;
    }
    case OutputKind::Printer: {
        auto queue = std::make_unique<SystemPrinter>(request.target, *paper, request.dpi);
        queue->setOrientation(request.orientation);
        queue->setJobOptions(request.job);
        queue->setCalibration(request.calibration);
        printer = std::move(queue);
        break;
    }
    }
    return printer;
}

// An empty value counts as unset, so DISPLAY="" does not count as a display.
static bool unset(const char* name)
{
    const char* value = std::getenv(name);
    return !value || !*value;
}

void ensureHeadlessPlatform()
{
    // Offscreen is chosen only when no platform is named and neither display variable has a value.
    // Otherwise Qt keeps its own choice.
    if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Without a session (a batch job, a service) Qt wants a private runtime folder and
    // complains on every start when it has to make one itself.
    if (unset("XDG_RUNTIME_DIR")) {
        // The folder is per user; for example, uid 1000 gives /tmp/runtime-1000.
        const std::string folder = "/tmp/runtime-" + std::to_string(::getuid());
        ::mkdir(folder.c_str(), 0700);
        struct stat st;
        // The mkdir result is ignored, because the folder may already exist. It is used only if
        // lstat shows a real directory (not a link) owned by this user with no group or other
        // permission bits; otherwise XDG_RUNTIME_DIR stays unset.
        if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 0077) == 0)
            setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
}

struct QtPrintSession::Impl {
    std::unique_ptr<QGuiApplication> app;
};

QtPrintSession::QtPrintSession(int& argc, char** argv) : m_impl(std::make_unique<Impl>())
{
    // When an application object already exists, the session makes none and owns nothing, so its
    // destructor leaves that object alone.
    if (QCoreApplication::instance()) return;
    // Must run before the QGuiApplication is built, because Qt reads the platform variables when
    // it is constructed.
    ensureHeadlessPlatform();
    // Qt keeps references to argc and argv, so they must outlive the session.
    m_impl->app = std::make_unique<QGuiApplication>(argc, argv);
}

// Defined here, where Impl is complete; destroying m_impl deletes the application the session
// made.
QtPrintSession::~QtPrintSession() = default;

}  // namespace perlido
