// PageGeometry: paper sizes and resolution for printers that are files (PDF, PNG, tests),
// with the device capabilities that follow from them: millimetres per pixel = 25.4 / dpi.
#pragma once

#include "platform/Printer.h"

#include <string>

namespace perlido {

struct PaperSize {
    const char* name;
    double widthMm;   // portrait
    double heightMm;
};

// A4, A3, Letter; nullptr for an unknown name (compared without regard to case).
const PaperSize* findPaper(const std::string& name);

struct PageGeometry {
    PaperSize paper{"A4", 210.0, 297.0};
    int dpi = 600;
    Orientation orientation = Orientation::Portrait;

    // Whole device pixels of the page in the current orientation.
    int widthPx() const;
    int heightPx() const;
    DeviceCaps deviceCaps() const;
};

}  // namespace perlido
