// DesktopPrinter: the printer of the desktop program. It keeps the choices of the print
// and printer set-up dialogs (printer, paper, orientation) in a QPrinter between jobs;
// after the print dialog it prints through a system print queue or into one PDF file, and
// the job's output is complete (sent or written) once finish() has run.
#pragma once

#include "platform/PageGeometry.h"
#include "platform/RecordingCanvas.h"
#include "platform/qt/OutputPrinters.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QPrinter;

namespace perlido {

class DesktopPrinter : public OutputPrinter {
public:
    static constexpr int kDpi = 600;

    DesktopPrinter();
    ~DesktopPrinter() override;

    // The printer the dialogs edit.
    QPrinter& setup() { return *m_setup; }

    // Makes the output of the next job from the dialogs' choice: the PDF file when "print to
    // file" was chosen, else the chosen print queue. Throws PerlidoError when the queue
    // cannot be reached or no file name was given.
    void startOutput();
    bool hasOutput() const { return m_output != nullptr; }
    // The page set-up's paper and orientation at the printing resolution, as the next job
    // would print on them (the paper's name is left empty).
    PageGeometry pageSetup() const;
    // The print dialog's copies, collation, two-sided choice and page range, as a job sends
    // them.
    JobOptions jobOptions() const;
    // Where a queue's calibration is looked up when its job starts.
    using CalibrationLookup = std::function<std::optional<Calibration>(const std::string& queue)>;
    void setCalibrationLookup(CalibrationLookup lookup) { m_calibrationLookup = std::move(lookup); }
    std::optional<Calibration> calibration() const override;

    DeviceCaps deviceCaps() const override;
    int pageWidth() const override;
    int pageHeight() const override;
    Orientation orientation() const override;
    // Kept for the following jobs too, as a printer keeps its orientation.
    void setOrientation(Orientation orientation) override;
    void setTitle(const std::string& title) override;
    void setPageLabel(const std::string& label) override;
    void setJobName(const std::string& name) override;
    void beginDoc() override;
    bool endDoc() override;
    void abort() override;
    bool printing() const override;
    Canvas& canvas() override;
    void setWatch(CancelPoll* watch) override;

    // Writes the PDF or sends the print job, then forgets the output: the next job asks
    // the print dialog again. Throws PerlidoError when that fails.
    void finish() override;
    // Drops the job's output: no file is written, no job is sent.
    void discard() override;
    // The chosen output's own ending after a failure, then the output is forgotten.
    void finishAfterFailure() override;
    std::string outputFile() const override { return m_output ? m_output->outputFile() : std::string(); }
    std::vector<std::string> outputs() const override { return m_lastOutputs; }

private:
    OutputPrinter& output() const;

    std::unique_ptr<QPrinter> m_setup;
    // The chosen paper's name: the output printer's PaperSize points at it, so it lives
    // (declared first, destroyed last) as long as the printer does.
    std::string m_paperName;
    std::unique_ptr<OutputPrinter> m_output;
    std::vector<std::string> m_lastOutputs;
    RecordingCanvas m_idleCanvas;  // the canvas while there is no output
    CancelPoll* m_watch = nullptr;
    CalibrationLookup m_calibrationLookup;
};

}  // namespace perlido
