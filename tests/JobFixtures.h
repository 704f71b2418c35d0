// The two print jobs over files written into a temporary folder, printed on an A4 600 dpi
// recorder with a scripted user.
#pragma once

#include "TestSupport.h"

#include "aperture/ApertureTable.h"
#include "drill/DrillJob.h"
#include "gerber/ParameterHandler.h"
#include "job/GerberJob.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"

#include <string>
#include <vector>

namespace perlido::test {

// The texts of the messages shown, in order.
inline std::vector<std::string> messageTextsOf(const ScriptedUi& ui)
{
    std::vector<std::string> out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
}

// A Gerber job; D10 is a round aperture of 0.2 mm.
struct GerberJobFixture {
    TempDir dir;
    GerberTab tab;
    GerberInFormat format;
    ApertureTable table;
    ScriptedUi ui;
    RecordingPrinter printer;
    IgnoreParameters params;
    bool keepSnaps = false;

    GerberJobFixture()
    {
        table.setShape(1, "丸");
        table.setSize(1, "0.2");
    }
    // The file in row's path slot, with its name in the grid.
    void addFile(int row, const std::string& name, const std::string& text)
    {
        tab.paths[std::size_t(row)] = dir.write(name, text);
        tab.cell(row, GerberTab::ColFileName) = name;
    }
    GerberJobReport run()
    {
        GerberJob job(tab, format, table, ui, printer, params);
        job.keepSnapPoints(keepSnaps);
        return job.run();
    }
    std::vector<std::string> messageTexts() const { return messageTextsOf(ui); }
};

// A drill job, optionally composing Gerber files through composer.
struct DrillJobFixture {
    TempDir dir;
    DrillTab tab;
    DrillInFormat format;
    ScriptedUi ui;
    RecordingPrinter printer;
    DrillComposer* composer = nullptr;
    bool keepSnaps = false;

    // Appends a drill file (over gerber, when given); its path.
    std::string add(const std::string& name, const std::string& text, const std::string& gerber = "")
    {
        tab.drillFiles.push_back(dir.write(name, text));
        tab.compositionList.push_back(gerber);
        return tab.drillFiles.back();
    }
    DrillJobReport run()
    {
        DrillJob job(tab, format, ui, printer, composer);
        job.keepSnapPoints(keepSnaps);
        return job.run();
    }
    std::vector<std::string> messages() const { return messageTextsOf(ui); }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const RecordedDocument& d : printer.documents()) out.push_back(d.title);
        return out;
    }
};

}  // namespace perlido::test
