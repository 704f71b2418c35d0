// QtPrinters: the output printers. PngPrinter records each document and draws it into a
// page image when the document ends; PdfPrinter and SystemPrinter write each document into
// one PDF file while it is drawn (the print queue is sent that file).
#pragma once

#include "platform/PageGeometry.h"
#include "platform/PdfWriter.h"
#include "platform/RecordingCanvas.h"
#include "platform/qt/OutputPrinters.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <memory>
#include <string>
#include <vector>

namespace perlido {

class OutputDevice;
class OutputFile;
class QtCanvas;
class QtPdfFonts;
class RasterCanvas;
class QtTextPainter;

// The PDF file of a PDF printer or a print job: its temporary file, the writer and the
// fonts, made with the first page.
struct PdfPages {
    PdfPages();
    ~PdfPages();
    // Starts a page (and the file, before the first); throws PerlidoError when the file
    // cannot be made.
    void beginPage(const std::string& target, const PdfPageBox& box);
    // Ends the open page, whose document is named title (its outline entry) and label;
    // false (the page dropped) when a cancel is seen under watch.
    bool endPage(CancelPoll* watch, const std::string& title, const std::string& label = {});
    void dropPage();
    // Writes the end of the file (named jobName, else after its first page) and closes it;
    // returns false when it holds no page (it is removed then).
    bool complete(CancelPoll* watch, const std::string& jobName = {});
    void discard() noexcept;

    std::unique_ptr<OutputFile> file;
    std::unique_ptr<QtPdfFonts> fonts;
    std::unique_ptr<PdfWriter> writer;
    std::string firstTitle;
};

// What draws a PNG page: the page device of our own (the default), or the Qt canvas on a
// page image (kept to compare the two).
enum class PageDevice { Raster, Qt };

// Document bookkeeping shared by the output printers: title, orientation, the canvas state
// that a document inherits from the one before (the printer canvas keeps its pen, brush and
// font between documents), and the canvas outside a document, which only holds that state.
class DocumentPrinter : public OutputPrinter {
public:
    Orientation orientation() const override { return m_orientation; }
    // Applies from the next document on.
    void setOrientation(Orientation orientation) override { m_orientation = orientation; }
    void setTitle(const std::string& title) override { m_title = title; }
    void setPageLabel(const std::string& label) override { m_label = label; }
    void setJobName(const std::string& name) override { m_jobName = name; }

    void beginDoc() override;
    bool endDoc() override;
    void abort() override;
    bool printing() const override { return m_printing; }
    Canvas& canvas() override;
    void setWatch(CancelPoll* watch) override { m_watch = watch; }

    // Pages outside the list are drawn to nowhere and leave no trace in the output (PDF and
    // PNG; a print queue is told the list instead). Pages count from 1 in the order begun.
    void setPageSelection(const PageRanges& pages) { m_selection = pages; }
    std::optional<Calibration> calibration() const override { return m_calibration; }
    void setCalibration(const std::optional<Calibration>& c) { m_calibration = c; }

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
    const std::string& pageLabel() const { return m_label; }
    const std::string& jobName() const { return m_jobName; }
    CancelPoll* watch() const { return m_watch; }

private:
    CancelPoll* m_watch = nullptr;
    std::string m_title;
    std::string m_label;
    std::string m_jobName;
    Orientation m_orientation = Orientation::Portrait;
    bool m_printing = false;
    RecordingCanvas m_idleCanvas;
    PageRanges m_selection;
    std::optional<Calibration> m_calibration;
    int m_documentsBegun = 0;
    bool m_skipping = false;  // the open document is not among the selected pages
    std::unique_ptr<Canvas> m_nowhere;  // its canvas
};

// One PNG file per document, page-001.png, page-002.png ... in the folder (made when
// missing), each the page image at the geometry's paper size and resolution. Each page is
// written in full under a temporary name when its document ends (a cancel seen meanwhile
// abandons it); finish() gives the pages their names and then removes the page files of an
// earlier run that this one did not replace, so the folder holds exactly this output's
// pages. An output without pages, or one a failure ended, leaves the folder as it was.
class PngPrinter : public DocumentPrinter {
public:
    PngPrinter(std::string folder, PageGeometry geometry, PageDevice device = PageDevice::Raster);
    ~PngPrinter() override;

    DeviceCaps deviceCaps() const override { return geometry().deviceCaps(); }
    int pageWidth() const override { return geometry().widthPx(); }
    int pageHeight() const override { return geometry().heightPx(); }

    void finish() override;
    void discard() override;
    void finishAfterFailure() override { discard(); }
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
    QImage newPageImage(const PageGeometry& g) const;  // white, at the page's size

    std::string m_folder;
    PageGeometry m_geometry;
    std::vector<std::string> m_files;
    std::vector<std::unique_ptr<OutputDevice>> m_pending;  // pages written, not yet named
    PageDevice m_device;
    PageGeometry m_docGeometry;  // of the open document
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtCanvas> m_canvas;
    RecordingCanvas m_document;  // the page, for the page device
};

// One multi-page PDF for the whole command: each ended document is one page, in order.
// A page is written (compressed, into a temporary file beside the target) while it is
// drawn, so memory does not hold it; a document abandoned (a cancel, an aperture question
// answered No) is cut back out of the file. The file takes the target's name at finish()
// once every byte is on disk; a failure, discard(), or a command that ended no document
// leaves no file (and an existing file of that name untouched). The new file keeps the mode
// of the file it replaces; a symbolic link is written through to its target.
class PdfPrinter : public DocumentPrinter {
public:
    PdfPrinter(std::string path, PageGeometry geometry);
    ~PdfPrinter() override;  // drops an output not finished

    DeviceCaps deviceCaps() const override { return geometry().deviceCaps(); }
    int pageWidth() const override { return geometry().widthPx(); }
    int pageHeight() const override { return geometry().heightPx(); }

    void finish() override;
    void discard() override;
    void finishAfterFailure() override { discard(); }
    std::string outputFile() const override { return m_path; }
    std::vector<std::string> outputs() const override;
    int pageCount() const { return m_pages.writer ? m_pages.writer->pageCount() : 0; }

protected:
    Canvas& openDocument() override;
    bool closeDocument() override;
    void dropDocument() override;
    Canvas& documentCanvas() override { return m_pages.writer->canvas(); }

private:
    PageGeometry geometry() const;

    std::string m_path;
    PageGeometry m_geometry;
    bool m_written = false;
    PdfPages m_pages;
};

// A system print queue (CUPS). The pages are written as one PDF file, as the PDF printer
// writes it, each page on the queue's paper with the drawing in its printable area; at
// finish() the file goes to the queue as one print job.
class SystemPrinter : public DocumentPrinter {
public:
    // Throws PerlidoError when the queue is not known to the print system. An empty name
    // means the default queue.
    SystemPrinter(const std::string& queueName, const PaperSize& paper, int dpi);
    ~SystemPrinter() override;  // a job not finished is not sent

    // The printable area of the queue's page layout, in device pixels at the resolution.
    DeviceCaps deviceCaps() const override;
    int pageWidth() const override;
    int pageHeight() const override;

    void finish() override;
    void discard() override;
    std::vector<std::string> outputs() const override { return {m_queue}; }
    const std::string& queueName() const { return m_queue; }

    // Copies, collation, sides and the page list sent with the job.
    void setJobOptions(const JobOptions& options) { m_jobOptions = options; }
    // The attributes the job is created with (name and value, as the print system takes
    // them): no scaling by the print system, the paper, the options, and the orientation
    // when every page has the same.
    std::vector<std::pair<std::string, std::string>> jobAttributes() const;

protected:
    Canvas& openDocument() override;
    bool closeDocument() override;
    void dropDocument() override;
    Canvas& documentCanvas() override { return m_pages.writer->canvas(); }

private:
    QRect printableRect() const;
    QPageLayout pageLayout() const;
    [[noreturn]] void fail(const char* message) const;

    std::string m_queue;
    int m_dpi;
    std::string m_media;  // the paper as the print system names it
    std::unique_ptr<QPrinter> m_printer;  // the queue's paper and margins
    PdfPages m_pages;
    JobOptions m_jobOptions;
    std::vector<Orientation> m_pageOrientations;  // of the pages written, in order
};

}  // namespace perlido
