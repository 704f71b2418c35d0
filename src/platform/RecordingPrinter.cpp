// RecordingPrinter: document bookkeeping.
#include "platform/RecordingPrinter.h"

#include "platform/CancelPoll.h"
#include "platform/Errors.h"

namespace perlido {

void RecordingPrinter::beginDoc()
{
    // A deque keeps m_open valid as more documents are appended. Title, label and orientation are
    // copied as they stand at this moment.
    m_documents.emplace_back();
    m_open = &m_documents.back();
    m_open->title = m_title;
    m_open->label = m_label;
    m_open->orientation = m_geometry.orientation;
}

bool RecordingPrinter::endDoc()
{
    // With no open document there is nothing to end, and the call fails.
    if (!m_open) return false;
    // Cancel is polled once per recorded operation as the writing step. A cancel aborts the
    // document, which then never appears in printedDocuments().
    if (m_watch) {
        m_watch->beginPhase(JobProgress::Phase::Writing, m_open->canvas.size(), 1);
        for (std::size_t i = 0; i < m_open->canvas.size(); ++i) {
            if (m_watch->cancelled()) {
                abort();
                return false;
            }
        }
    }
    m_open->state = RecordedDocument::State::Ended;
    m_open = nullptr;
    return true;
}

void RecordingPrinter::finish()
{
    if (!finishFailure.empty()) throw PerlidoError(finishFailure, "recorded.pdf");
    ++finishes;
}

void RecordingPrinter::abort()
{
    if (!m_open) return;
    m_open->state = RecordedDocument::State::Aborted;
    m_open = nullptr;
}

Canvas& RecordingPrinter::canvas()
{
    // Outside a document, drawing goes to m_idleCanvas and belongs to no document.
    return m_open ? static_cast<Canvas&>(m_open->canvas) : m_idleCanvas;
}

std::vector<const RecordedDocument*> RecordingPrinter::printedDocuments() const
{
    std::vector<const RecordedDocument*> out;
    for (const RecordedDocument& d : m_documents)
        if (d.state == RecordedDocument::State::Ended) out.push_back(&d);
    return out;
}

}  // namespace perlido
