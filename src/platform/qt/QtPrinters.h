// QtPrinters: the output printers. PngPrinter draws each document straight into a page
// image; PdfPrinter and SystemPrinter record each document and replay it onto a page of one
// PDF file or one print job when the document ends.
#pragma once

#include "platform/PageGeometry.h"
#include "platform/RecordingCanvas.h"
#include "platform/qt/OutputPrinters.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <memory>
#include <string>
#include <vector>

class QPdfWriter;

namespace perlido {

class OutputDevice;
class QtCanvas;

// Document bookkeeping shared by the output printers: title, orientation, the canvas state
// that a document inherits from the one before (the printer canvas keeps its pen, brush and
// font between documents), and the canvas outside a document, which only holds that state.
class DocumentPrinter : public OutputPrinter {
public:
    Orientation orientation() const override { return m_orientation; }
    // Applies from the next document on.
    void setOrientation(Orientation orientation) override { m_orientation = orientation; }
    void setTitle(const std::string& title) override { m_title = title; }

    void beginDoc() override;
    bool endDoc() override;
    void abort() override;
    bool printing() const override { return m_printing; }
    Canvas& canvas() override;
    void setWatch(CancelPoll* watch) override { m_watch = watch; }

protected:
    // Opens a document page in the current orientation and returns its canvas.
    virtual Canvas& openDocument() = 0;
    // Puts the open document on its page (file or job); false when a cancel seen under the
    // watch abandoned it. May throw PerlidoError.
    virtual bool closeDocument() = 0;
    // Discards the open document.
    virtual void dropDocument() = 0;
    virtual Canvas& documentCanvas() = 0;

    const std::string& title() const { return m_title; }
    CancelPoll* watch() const { return m_watch; }

private:
    void keepState(Canvas& from);

    CancelPoll* m_watch = nullptr;
    std::string m_title;
    Orientation m_orientation = Orientation::Portrait;
    bool m_printing = false;
    RecordingCanvas m_idleCanvas;
};

// One PNG file per document, page-001.png, page-002.png ... in the folder (made when
// missing), each the page image at the geometry's paper size and resolution. Each page is
// written in full under a temporary name when its document ends (a cancel seen meanwhile
// abandons it); finish() gives the pages their names and then removes the page files of an
// earlier run that this one did not replace, so the folder holds exactly this output's
// pages. An output without pages leaves the folder as it was.
class PngPrinter : public DocumentPrinter {
public:
    PngPrinter(std::string folder, PageGeometry geometry);
    ~PngPrinter() override;

    DeviceCaps deviceCaps() const override { return geometry().deviceCaps(); }
    int pageWidth() const override { return geometry().widthPx(); }
    int pageHeight() const override { return geometry().heightPx(); }

    void finish() override;
    void discard() override;
    std::vector<std::string> outputs() const override { return m_files; }
    // Full paths of the pages written, in order.
    const std::vector<std::string>& files() const { return m_files; }

protected:
    Canvas& openDocument() override;
    bool closeDocument() override;
    void dropDocument() override;
    Canvas& documentCanvas() override;

private:
    PageGeometry geometry() const;

    std::string m_folder;
    PageGeometry m_geometry;
    std::vector<std::string> m_files;
    std::vector<std::unique_ptr<OutputDevice>> m_pending;  // pages written, not yet named
    int m_docDpi = 0;
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtCanvas> m_canvas;
};

// One multi-page PDF for the whole command: each ended document is one page, in order.
// Pages go into a temporary file beside the target, every write checked, which takes the
// target's name at finish() once every byte is on disk; a failure, discard(), or a command
// that ended no document leaves no file (and an existing file of that name untouched).
// A page handed to the file is written whole: a cancel is not taken while it is written.
class PdfPrinter : public DocumentPrinter {
public:
    PdfPrinter(std::string path, PageGeometry geometry);
    ~PdfPrinter() override;  // finishes; a failure then is lost, so call finish() first

    DeviceCaps deviceCaps() const override { return geometry().deviceCaps(); }
    int pageWidth() const override { return geometry().widthPx(); }
    int pageHeight() const override { return geometry().heightPx(); }

    void finish() override;
    void discard() override;
    std::string outputFile() const override { return m_path; }
    std::vector<std::string> outputs() const override;
    int pageCount() const { return m_pages; }

protected:
    Canvas& openDocument() override;
    bool closeDocument() override;
    void dropDocument() override;
    Canvas& documentCanvas() override { return m_document; }

private:
    PageGeometry geometry() const;
    QPageLayout layout(Orientation orientation) const;

    std::string m_path;
    PageGeometry m_geometry;
    Orientation m_docOrientation = Orientation::Portrait;
    RecordingCanvas m_document;
    int m_pages = 0;
    bool m_written = false;
    std::unique_ptr<OutputDevice> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
};

// A system print queue (CUPS) through QPrinter. All documents ended before finish() go out
// as one print job, one page each; the job is sent at finish().
class SystemPrinter : public DocumentPrinter {
public:
    // Throws PerlidoError when the queue is not known to the print system. An empty name
    // means the default queue.
    SystemPrinter(const std::string& queueName, const PaperSize& paper, int dpi);
    ~SystemPrinter() override;  // finishes; a failure then is lost, so call finish() first

    // The printable area of the queue's page layout, in device pixels at the resolution.
    DeviceCaps deviceCaps() const override;
    int pageWidth() const override;
    int pageHeight() const override;

    void finish() override;
    void discard() override;
    std::vector<std::string> outputs() const override { return {m_queue}; }
    const std::string& queueName() const { return m_queue; }

protected:
    Canvas& openDocument() override;
    bool closeDocument() override;
    void dropDocument() override;
    Canvas& documentCanvas() override { return m_document; }

private:
    QRect printableRect() const;
    [[noreturn]] void fail(const char* message) const;

    std::string m_queue;
    int m_dpi;
    Orientation m_docOrientation = Orientation::Portrait;
    RecordingCanvas m_document;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

}  // namespace perlido
