// RecordingPrinter: a printer for tests. Every document keeps its title, orientation,
// canvas operations and how it ended.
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

    void beginDoc() override;
    void endDoc() override;
    void abort() override;
    bool printing() const override { return m_open != nullptr; }
    Canvas& canvas() override;

    const std::deque<RecordedDocument>& documents() const { return m_documents; }
    // Documents that reached paper, in order.
    std::vector<const RecordedDocument*> printedDocuments() const;

private:
    PageGeometry m_geometry;
    std::string m_title;
    std::deque<RecordedDocument> m_documents;
    RecordedDocument* m_open = nullptr;
    RecordingCanvas m_idleCanvas;  // the canvas outside a document
};

}  // namespace perlido
