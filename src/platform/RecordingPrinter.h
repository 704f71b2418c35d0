// RecordingPrinter: a printer for tests. Every document keeps its title, orientation,
// canvas operations and how it ended. Ending a document under a job's watch counts as a
// writing step of one unit per canvas operation, so that a test can cancel while a page is
// written; finish() can be made to fail as a full disk does.
#pragma once

#include "platform/PageGeometry.h"
#include "platform/Printer.h"
#include "platform/RecordingCanvas.h"

#include <deque>
#include <string>

namespace perlido {

struct RecordedDocument {
    enum class State { Open, Ended, Aborted };
    std::string title;
    std::string label;
    Orientation orientation = Orientation::Portrait;
    State state = State::Open;
    RecordingCanvas canvas;
};

class RecordingPrinter : public Printer {
public:
    explicit RecordingPrinter(PageGeometry geometry = {}) : m_geometry(geometry) {}

    const PageGeometry& geometry() const { return m_geometry; }
    DeviceCaps deviceCaps() const override { return m_geometry.deviceCaps(); }
    int pageWidth() const override { return m_geometry.widthPx(); }
    int pageHeight() const override { return m_geometry.heightPx(); }
    Orientation orientation() const override { return m_geometry.orientation; }
    void setOrientation(Orientation o) override { m_geometry.orientation = o; }
    void setTitle(const std::string& title) override { m_title = title; }
    void setPageLabel(const std::string& label) override { m_label = label; }

    void beginDoc() override;
    bool endDoc() override;
    void abort() override;
    bool printing() const override { return m_open != nullptr; }
    Canvas& canvas() override;
    void setWatch(CancelPoll* watch) override { m_watch = watch; }
    void finish() override;
    void discard() override { ++discards; }

    std::string outputFile() const override { return outputFileName; }
    std::optional<Calibration> calibration() const override { return calibrationFactors; }

    // Script: the message finish() throws, when not empty; the file the output replaces.
    std::string finishFailure;
    std::string outputFileName;
    std::optional<Calibration> calibrationFactors;  // the printer's calibration, if any
    // Observations.
    int finishes = 0;   // finish() calls that completed the output
    int discards = 0;
    bool watched() const { return m_watch != nullptr; }

    const std::deque<RecordedDocument>& documents() const { return m_documents; }
    // Documents that reached paper, in order.
    std::vector<const RecordedDocument*> printedDocuments() const;

private:
    PageGeometry m_geometry;
    std::string m_title;
    std::string m_label;
    std::deque<RecordedDocument> m_documents;
    RecordedDocument* m_open = nullptr;
    CancelPoll* m_watch = nullptr;
    RecordingCanvas m_idleCanvas;  // the canvas outside a document
};

}  // namespace perlido
